#pragma once
// Ids of the spin edit item's texts.
enum TBTSpinEditStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "themes/TBTSpinEditStrings.def"
#undef KOV_STR
};
