#pragma once
// Ids of the GUI class library's texts.
enum GuiStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "gui/GuiStrings.def"
#undef KOV_STR
};
