#pragma once
// Ids of the run-time library's texts.
enum RtlStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "rtl/RtlStrings.def"
#undef KOV_STR
};
