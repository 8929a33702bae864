#pragma once
// Numbers, byte counts, durations and byte arrays as text and back; digit
// grouping, byte order, string cutting and code-page text.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "rtl/DateTimeText.h"
#include "rtl/SysUtils.h"

struct TPoint64 {
  int64_t X = 0;
  int64_t Y = 0;
  bool operator==(const TPoint64&) const = default;
};
inline TPoint64 Point64(int64_t x, int64_t y) { return {x, y}; }

struct TColorGradient {
  uint32_t StartColor = 0;  // 0x00BBGGRR
  uint32_t EndColor = 0;
  int32_t Steps = 0;
  // Colour of step `i`; fails with ERangeError for system colours, fewer
  // than two steps or a component outside 0..255.
  uint32_t ColorAt(int32_t i) const;
};
TColorGradient MakeColorGradient(uint32_t startColor, uint32_t endColor, int32_t steps);

// "512 bytes", "1.50 KiB": the count in the largest binary unit that fits,
// rounded to three significant digits (ten for EiB) and shown with `digits`
// decimals; four integer digits (1000 to 1023 of a unit) come out in
// exponent form.
String FormatByteSize(int64_t count, int digits);

// Format with two more conversions: "%t" (signed) and "%k" (unsigned) write
// an integer with the thousands separator of FormatSettings.
String FormatWithThousands(std::wstring_view format, std::initializer_list<TVarRec> args);
String FormatWithThousands(std::wstring_view format, const TVarRec* args, size_t count);
// Inserts thousands separators into the text of one formatted number.
String InsertThousandsSeparators(std::wstring_view number, wchar_t separator);

// Octal digits, at least `minDigits` (and at least one). Negative values are
// written as "-" and the octal digits of their magnitude.
String IntToOct(int64_t value, int minDigits);
// "0A FF": two hexadecimal digits per byte, separated by one blank.
String BytesToHexText(std::span<const uint8_t> bytes, bool lowerCase);

// Parses an integer of base 8, 10 or 16; errorPos is 0 when the whole text
// was a number, else the 1-based position where parsing stopped.
int64_t TryStrToInt64Base(std::wstring_view text, int base, int& errorPos, bool stopAtBlank);
int64_t TryOctStrToInt64(std::wstring_view text, int& errorPos);
int64_t TryDecStrToInt64(std::wstring_view text, int& errorPos);
int64_t TryHexStrToInt64(std::wstring_view text, int& errorPos, bool stopAtBlank);
int64_t OctStrToInt64(std::wstring_view text);

int64_t CeilToInt64(double x);
int64_t FloorToInt64(double x);
int64_t MaxOfInt64Array(std::span<const int64_t> values);
int64_t MinOfInt64Array(std::span<const int64_t> values);

uint16_t SwapEndian16(uint16_t value);
uint32_t SwapEndian32(uint32_t value);
uint64_t SwapEndian64(uint64_t value);
// As SwapEndian64; a result that is negative as Int64 fails with ERangeError.
int64_t SwapEndianInt64(int64_t value);
void ReverseBytes(std::span<uint8_t> bytes);

// Replaces length(source) characters of `dest` at 1-based `index` by source.
void OverwriteString(std::wstring_view source, String& dest, int index);
// Removes every character of code 1 to 32.
String DeleteWhitespace(std::wstring_view text);
// Smallest 1-based position of any of the delimiter strings; 0 if none.
int FirstDelimiterPos(const std::vector<String>& delimiters, std::wstring_view text);
// 1-based position of the last character that is one of `delimiters`.
int LastDelimiterPos(std::wstring_view delimiters, std::wstring_view text);
// The n-th field (from 1); empty when the text has fewer fields or n < 1.
String GetDelimitedField(std::wstring_view text, int n, const std::vector<String>& delimiters, bool trim);
std::vector<String> SplitAtDelimiters(std::wstring_view text, const std::vector<String>& delimiters);

// A duration where the system has no duration text of its own: the
// milliseconds as a time of day (whole days dropped) through a date-time
// picture such as "HH:mm:ss".
String FormatDurationOfDay(int64_t milliseconds, std::wstring_view picture,
                           const TDateFormatSettings& fs = DateFormatSettings);

// Milliseconds of a span of 100-nanosecond ticks, limited as the rest of the
// duration code expects (±922337203685477).
double DurationTicksToMilliseconds(int64_t ticks);

#ifdef _WIN32
// Style 0: the shell's interval text ("Exceedingly long" beyond 2^32 - 1 ms);
// style 1: the locale's duration text, raising the system's error when that
// fails; where the system has no duration formatting, "HH:mm:ss" of the
// time of day.
String FormatDuration(int64_t ticks, int style);
// The system's duration formatting (GetDurationFormat), bound at run time;
// null where the system has none. Returns the previous one (tests replace it).
using TDurationFormatFunction = int(__stdcall*)(unsigned long locale, unsigned long flags, const void* time,
                                                unsigned long long duration, const wchar_t* format,
                                                wchar_t* buffer, int size);
TDurationFormatFunction SetDurationFormatFunction(TDurationFormatFunction function);
int GetLocaleAnsiCodePage(uint32_t locale, bool zeroIfUnknown);
bool IsValidInCodePage(std::string_view bytes, uint32_t codePage);
bool CanConvertToCodePage(std::wstring_view text, uint32_t codePage);
String CodePageToUnicode(std::string_view bytes, uint32_t codePage, uint32_t flags);
#endif
