#pragma once
// Ids of the texts of the main window's toolbars.
enum MainToolbarsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/MainToolbarsStrings.def"
#undef KOV_STR
};
