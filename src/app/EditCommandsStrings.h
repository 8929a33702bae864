#pragma once
// Ids of the texts of the command table and the edit and view dialogs.
enum EditCommandsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/EditCommandsStrings.def"
#undef KOV_STR
};
