#pragma once
// Ids of the data layer's texts.
enum DataStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "data/DataStrings.def"
#undef KOV_STR
};
