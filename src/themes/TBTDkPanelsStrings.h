#pragma once
// Ids of the dockable panels' texts.
enum TBTDkPanelsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "themes/TBTDkPanelsStrings.def"
#undef KOV_STR
};
