/*
 * Makes an enumerator of each KOV_STR entry in the .def list.
 */
#pragma once
enum SearchStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/SearchStrings.def"
#undef KOV_STR
};
