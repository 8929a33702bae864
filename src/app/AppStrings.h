/*
 * Turns the KOV_STR entries of AppStrings.def into enumerators with their ids, dropping the texts.
 */
#pragma once
enum AppStringId : int {
#define KOV_STR(name, id, text) name = id,
#include "app/AppStrings.def"
#undef KOV_STR
};
