#pragma once
// Numbers as the user reads and types them: floats in the general format
// with the format settings' decimal separator, integers in decimal or in
// hexadecimal after "$", "x", "X", "0x" or "0X".
#include <cstdint>
#include <string_view>

#include "rtl/SysUtils.h"

// The general format with 15 significant digits: the shorter of fixed and
// scientific notation, no trailing zeros, an exponent of the form "E39" or
// "E-7". Negative zero keeps its sign ("-0") so that its bytes survive a
// round trip through the text; infinities and NaN give "INF", "-INF", "NAN".
String FloatToStr(double value, const TFormatSettings& fs = FormatSettings);

// Reads [blanks] [sign] digits [separator digits] [E [sign] digits] [blanks]
// with the settings' decimal separator, or "INF" / "NAN" with an optional
// sign. The decimal value is rounded to the nearest double; a value too large
// for a double fails, one too small for it becomes a zero of its sign.
bool TryStrToFloat(std::wstring_view text, double& value, const TFormatSettings& fs = FormatSettings);
// The same text rounded directly to the nearest binary32 (ties to even).
bool TryStrToSingle(std::wstring_view text, float& value, const TFormatSettings& fs = FormatSettings);
// The same text in the precision of `long double` (extended precision where
// the platform has it), whose range reaches beyond that of a double.
bool TryStrToExtended(std::wstring_view text, long double& value, const TFormatSettings& fs = FormatSettings);

// Integers of a given width: leading blanks, an optional sign, then decimal
// digits or a hexadecimal number after "$", "x", "X", "0x" or "0X". Decimal
// text must fit the signed range; hexadecimal text may use every bit of the
// width and reads as two's complement ("$80000000" is INT32_MIN); with a "-"
// in front it is a magnitude that must fit the signed range ("-$80000000" is
// INT32_MIN, "-$80000001" fails). Nothing may follow the digits.
bool TryTextToInt32(std::wstring_view text, int32_t& value);
bool TryTextToInt64(std::wstring_view text, int64_t& value);
// The same form without "-", over the whole unsigned 64-bit range.
bool TryTextToUInt64(std::wstring_view text, uint64_t& value);

// The parts of an integer in the form above: sign, base and magnitude. Fails
// on any other text and on a magnitude beyond 64 bits; range checks are the
// caller's.
struct TIntegerText {
  bool Negative = false;
  bool Hex = false;
  uint64_t Magnitude = 0;
};
bool TryScanIntegerText(std::wstring_view text, TIntegerText& parts);
