#pragma once
// Ids of the texts of the foundation's forms and controls.
enum FormsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "foundation/FormsStrings.def"
#undef KOV_STR
};
