#pragma once
// Ids of the texts of the structure view.
enum StructureStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/StructureStrings.def"
#undef KOV_STR
};
