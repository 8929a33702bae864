#pragma once
// Modifier states and shortcuts: a key code in the low byte with modifier
// bits above it, and their texts ("Ctrl+O", "Shift+Ctrl+Z"). Portable: the
// toolbar framework's shortcut search is tested natively.
#include <cstdint>
#include <string_view>

#include "rtl/SysUtils.h"

enum TShiftFlag : uint32_t {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint32_t;

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

TShortCut ShortCut(uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut sc, uint16_t& key, TShiftState& shift);
// "Ctrl+O", "Shift+Ctrl+Z", "F3", "Del"; empty for scNone.
String ShortCutToText(TShortCut sc);
// The inverse of ShortCutToText; scNone for a text it does not know.
TShortCut TextToShortCut(std::wstring_view text);
