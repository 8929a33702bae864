#pragma once
// Ids of the colour set's texts.
enum TBTColorSetsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "themes/TBTColorSetsStrings.def"
#undef KOV_STR
};
