#pragma once
// Ids of the texts of the options dialog.
enum OptionsStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/OptionsStrings.def"
#undef KOV_STR
};
