#pragma once
// Ids of the texts of the main window's toolbars.
enum MainFormToolbarsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/MainFormToolbarsStrings.def"
#undef KOV_STR
};
