#pragma once
// Ids of the data inspector's texts.
enum InspectorStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "inspector/InspectorStrings.def"
#undef KOV_STR
};
