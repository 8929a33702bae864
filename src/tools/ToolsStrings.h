#pragma once
// Ids of the tools' texts.
enum ToolsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "tools/ToolsStrings.def"
#undef KOV_STR
};
