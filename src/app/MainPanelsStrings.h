#pragma once
// Ids of the texts of the main window's dockable panels.
enum MainFormPanelsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/MainFormPanelsStrings.def"
#undef KOV_STR
};
