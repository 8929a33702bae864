#pragma once
// Ids of the hex edit control's texts.
enum HexEditStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "hexedit/HexEditStrings.def"
#undef KOV_STR
};
