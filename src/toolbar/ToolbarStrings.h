#pragma once
// Ids of the toolbar framework's texts.
#include "rtl/ResStr.h"

enum ToolbarStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "toolbar/ToolbarStrings.def"
#undef KOV_STR
};
