#pragma once
// Types shared by the hex edit control and its portable helpers (text
// formats, layout, sections, hit testing, scrolling).
#include <cstdint>

#include "rtl/SysUtils.h"

enum TOffsetBase : uint8_t { obHex = 0, obDec = 1, obOct = 2 };
enum TVisibleColumns : uint8_t { vcHexAndText = 0, vcText = 1, vcHex = 2 };
enum TCaretRegion : uint8_t { crHex = 0, crText = 1 };

// What a client point hits.
enum THitRegion : uint8_t {
  hrNone = 0,
  hrBorder = 1,
  hrGap = 2,
  hrColumnGap = 3,
  hrBeyondText = 4,
  hrSectionHeader = 5,
  hrOffsetArea = 6,
  hrFoldGlyph = 7,
  hrSectionLabel = 8,
  hrHex = 9,
  hrText = 10,
};

constexpr int MinBytesPerRow = 1;
constexpr int MaxBytesPerRow = 4096;
constexpr int MinByteGroupSize = 1;
constexpr int MaxByteGroupSize = 16;

KOV_DECLARE_EXCEPTION(EHexEditError, Exception);
KOV_DECLARE_EXCEPTION(EHexConversionError, EHexEditError);

// Pascal-style integer helpers: div and mod truncate towards zero in C++ as
// they do in the layout rules; these are the other roundings the rules use.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
// Round half to even, as the scroll mappings need.
int64_t RoundHalfEven(double value);
