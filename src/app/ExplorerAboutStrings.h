#pragma once
// Ids of the texts of the Explorer entries, the update check and the about window.
enum ExplorerAboutStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/ExplorerAboutStrings.def"
#undef KOV_STR
};
