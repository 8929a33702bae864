#pragma once
// Ids of the foundation services' texts.
enum FoundationStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "foundation/FoundationStrings.def"
#undef KOV_STR
};
