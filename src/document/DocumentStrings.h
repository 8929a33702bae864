#pragma once
// Ids of the document's texts.
enum DocumentStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "document/DocumentStrings.def"
#undef KOV_STR
};
