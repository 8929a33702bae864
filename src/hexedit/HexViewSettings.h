#pragma once
// The program-wide view settings that every new document window copies into
// its hex edit control. The main window loads and keeps them; they are plain
// values here so that loading and checking them needs no window.
#include <cstdint>

#include "hexedit/XmHexEditTypes.h"

// A colour as stored: RGB in the low three bytes, or 0xFF0000nn for system
// colour nn, or "none" (keep the usual colour).
using TViewColor = int32_t;
constexpr TViewColor ViewColorNone = 0x1FFFFFFF;
constexpr TViewColor ViewColorDefault = 0x20000000;
constexpr TViewColor ViewSystemColor(int index) { return static_cast<TViewColor>(0xFF000000u | unsigned(index)); }
// Whether a stored number names a colour (system colour indexes up to 30).
constexpr bool IsValidViewColor(int64_t value, bool allowNone) {
  if (value >= 0 && value <= 0xFFFFFF) return true;
  if (allowNone && (value == ViewColorNone || value == ViewColorDefault)) return true;
  return value >= static_cast<int32_t>(0xFF000000u) && value <= static_cast<int32_t>(0xFF00001Eu);
}

// Font styles as a set: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
constexpr uint8_t ViewFontStyleMask = 0x0F;

struct THexViewFont {
  String Name = L"Courier New";
  int Size = 10;           // points
  uint8_t Charset = 1;     // DEFAULT_CHARSET
  uint8_t Pitch = 0;       // 0 default, 1 variable, 2 fixed
  uint8_t Style = 0;
  bool operator==(const THexViewFont&) const = default;
};

struct THexViewSettings {
  TViewColor OffsetBackColor = ViewSystemColor(5);   // window
  TViewColor OffsetForeColor = 0xBF0000;             // dark blue
  TViewColor DataBackColor = ViewSystemColor(5);     // window
  TViewColor DataForeColor = ViewSystemColor(8);     // window text
  TViewColor OddHexColForeColor = 0x606080;
  TViewColor SelColor = ViewSystemColor(13);         // highlight
  TViewColor SelTextColor = ViewSystemColor(14);     // highlight text
  // The look of changed bytes: none keeps the background, red text.
  TViewColor ModifiedBackColor = ViewColorNone;
  TViewColor ModifiedForeColor = 0x0000FF;
  uint8_t ModifiedStyle = 0;
  THexViewFont Font;
  int BytesPerRow = 16;
  bool FitRows = false;
  TOffsetBase OffsetBase = obHex;
  int ByteGroupSize = 1;
  bool LowerCaseHexLetters = false;
  uint8_t Charset = 0;  // 0 Windows ANSI, 1 DOS/IBM OEM, 2 Macintosh, 3 EBCDIC
  bool FirstHexViewMaximized = true;
  bool operator==(const THexViewSettings&) const = default;
};
