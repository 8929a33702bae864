#pragma once
// One code point as UTF-8, for the encoders of other texts beside UTF-16's
// (StringToUtf8 in SysUtils.h).
#include <cstdint>
#include <string>

// A surrogate or a value past U+10FFFF, which UTF-8 cannot carry, as U+FFFD.
void AppendUtf8(std::string& out, uint32_t cp);
