#pragma once
// Ids of the texts of the main window's dockable panels.
enum MainPanelsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/MainPanelsStrings.def"
#undef KOV_STR
};
