#pragma once
// Ids of the texts of the filter characters dialog.
enum CharFilterStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/CharFilterStrings.def"
#undef KOV_STR
};
