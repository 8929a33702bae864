#pragma once
// Ids of the themed toolbar layer's texts.
enum ThemesStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "themes/ThemesStrings.def"
#undef KOV_STR
};
