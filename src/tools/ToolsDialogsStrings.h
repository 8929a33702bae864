#pragma once
// Ids of the texts of the tools' dialogs and windows.
enum ToolsDialogsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "tools/ToolsDialogsStrings.def"
#undef KOV_STR
};
