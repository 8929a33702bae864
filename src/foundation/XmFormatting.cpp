/*
 * Turns numbers, byte counts and durations into text and parses integers back, beside helpers for
 * colours, byte order and cutting strings. The functions keep no state of their own, but decimals
 * and grouped thousands follow the global FormatSettings. The parsers for a single base hand over
 * to TryStrToInt64Base, and the functions that cut fields rest on FirstDelimiterPos. Positions
 * handed out count from 1, which leaves 0 free to mean no match or no error.
 */
#include "foundation/XmFormatting.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/FoundationStrings.h"
#include "rtl/FloatText.h"
#include "rtl/RtlStrings.h"

// ---------------------------------------------------------------------------
// Colours

TColorGradient MakeColorGradient(uint32_t startColor, uint32_t endColor, int32_t steps) {
  return {startColor, endColor, steps};
}

uint32_t TColorGradient::ColorAt(int32_t i) const {
  // System colours are negative as a signed TColor.
  if (static_cast<int32_t>(StartColor) < 0 || static_cast<int32_t>(EndColor) < 0 || Steps < 2) throw ERangeError();
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double s = (StartColor >> shift) & 0xFF, e = (EndColor >> shift) & 0xFF;
    // With three steps from 0 to 255 the middle one is 127.5 and becomes 128. The step i is not
    // checked itself; it fails when a component leaves the range.
    double v = std::nearbyint(s + (e - s) / (Steps - 1) * i);  // half to even
    if (!(v >= 0 && v <= 255)) throw ERangeError();
    result |= static_cast<uint32_t>(v) << shift;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Byte sizes

namespace {

// The value rounded to `precision` significant digits, then written with
// `digits` decimals; more integer digits than `precision` give exponent form.
String FormatFixedWithPrecision(double value, int precision, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
  double rounded = std::strtod(buf, nullptr);
  double magnitude = std::fabs(rounded);
  // The test is on the rounded value: at precision 3, 1023 has become 1020 and 999.7 has become
  // 1000, and both take the exponent form.
  if (magnitude >= std::pow(10.0, precision)) return FloatToTextExponent(rounded, precision, 3, FormatSettings);
  return FloatToTextFixed(rounded, std::clamp(digits, 0, 18), false, FormatSettings);
}

}  // namespace

String FormatByteSize(int64_t count, int digits) {
  if (count < 1024) return IntToStr(count) + L" " + LoadStr(SBytes);
  static const int units[] = {SKiB, SMiB, SGiB, STiB, SPiB, SEiB};
  int unit = 0;
  int64_t limit = int64_t(1) << 20;
  while (unit < 5 && count >= limit) {
    ++unit;
    // The limit stays at 2^60 once the last unit is reached, as a further shift would overflow.
    // 5242880 passes 2^20 but not 2^30, so it ends as MiB with the value 5.
    limit = unit < 5 ? limit << 10 : limit;
  }
  double value = static_cast<double>(count) / std::ldexp(1.0, 10 * (unit + 1));
  return FormatFixedWithPrecision(value, unit == 5 ? 10 : 3, digits) + L" " + LoadStr(units[unit]);
}

// ---------------------------------------------------------------------------
// Thousands

String InsertThousandsSeparators(std::wstring_view number, wchar_t separator) {
  String s(number);
  size_t start = 0;
  while (start < s.size() && s[start] == L'0') ++start;
  if (start >= s.size()) return s;
  int count = 0;
  // Goes from right to left so that an insertion does not move the characters still to be visited:
  // 1234567 becomes 1234,567 and then 1,234,567. No separator follows a leading minus, so -123456
  // becomes -123,456.
  for (size_t i = s.size(); i-- > start;) {
    ++count;
    if (count % 3 == 0 && i > 0 && !(i == 1 && s[0] == L'-')) s.insert(i, 1, separator);
  }
  return s;
}

String FormatWithThousands(std::wstring_view format, std::initializer_list<TVarRec> args) {
  return FormatWithThousands(format, args.begin(), args.size());
}

// Has Format write the conversions one at a time, each with its single argument, so that grouping
// touches that piece alone.
String FormatWithThousands(std::wstring_view format, const TVarRec* args, size_t count) {
  auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  String result;
  size_t pos = 0;
  int64_t index = 0;
  while (pos < format.size()) {
    size_t p = format.find(L'%', pos);
    if (p == std::wstring_view::npos) break;
    if (p + 1 < format.size() && format[p + 1] == L'%') {
      result.append(format.substr(pos, p + 1 - pos));  // "%%" is one "%", as in Format
      pos = p + 2;
      continue;
    }
    size_t q = p + 1;
    while (q < format.size() && !isLetter(format[q])) ++q;
    if (q >= format.size()) break;  // a "%" without a letter stays as it is
    result.append(format.substr(pos, p - pos));
    String conv(format.substr(p, q + 1 - p));
    size_t colon = conv.find(L':');
    if (colon != String::npos) {
      String idx = conv.substr(1, colon - 1);
      if (!idx.empty()) {
        int32_t v;
        if (!TryStrToInt(idx, v)) throw EConvertError(LoadStr(SInvalidFormat), {conv.substr(0, colon + 1)});
        // An explicit index also moves the count on: after %2:d the next plain conversion takes
        // index 3.
        index = v;
      }
      conv.erase(1, colon);
    }
    if (index < 0 || static_cast<size_t>(index) >= count) throw EConvertError(LoadStr(SArgumentMissing), {conv});
    wchar_t& letter = conv.back();
    bool group = letter == L't' || letter == L'k';
    if (letter == L't') letter = L'd';
    if (letter == L'k') letter = L'u';
    String text = Format(conv, &args[index], 1);
    if (group) text = InsertThousandsSeparators(text, FormatSettings.ThousandSeparator);
    result += text;
    pos = q + 1;
    ++index;
  }
  result.append(format.substr(std::min(pos, format.size())));
  return result;
}

// ---------------------------------------------------------------------------
// Numbers as text

String IntToOct(int64_t value, int minDigits) {
  // Negated as unsigned, since the magnitude of the smallest int64 does not fit the signed type.
  uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  String digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + (m & 7)));
    m >>= 3;
  } while (m);
  // The minus does not count towards minDigits: -8 with four digits is -0010.
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), L'0');
  return value < 0 ? L"-" + digits : digits;
}

String BytesToHexText(std::span<const uint8_t> bytes, bool lowerCase) {
  const wchar_t* hex = lowerCase ? L"0123456789abcdef" : L"0123456789ABCDEF";
  String s;
  s.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += L' ';
    s += hex[bytes[i] >> 4];
    s += hex[bytes[i] & 15];
  }
  return s;
}

// Reads until a character is no digit of the base or the value would overflow, and returns what it
// has by then, so the caller must look at errorPos to tell a partial value from a whole one. 12x
// in base 10 gives 12 and errorPos 3.
int64_t TryStrToInt64Base(std::wstring_view text, int base, int& errorPos, bool stopAtBlank) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == L' ') ++i;
  if (i >= n) {
    errorPos = static_cast<int>(n) + 1;
    return 0;
  }
  bool negative = false;
  if (text[i] == L'-' || text[i] == L'+') negative = text[i++] == L'-';
  int64_t value = 0;
  bool anyDigit = false;
  const int64_t minV = std::numeric_limits<int64_t>::min(), maxV = std::numeric_limits<int64_t>::max();
  for (; i < n; ++i) {
    wchar_t c = text[i];
    if (c == L' ') {
      // Here 12 34 gives 12 with errorPos 3; without stopAtBlank the blank is passed over and the
      // value is 1234.
      if (stopAtBlank) break;
      continue;
    }
    int d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else break;
    if (d >= base) break;
    // Negative values are built downwards, so the smallest int64 can be read without passing
    // through its magnitude, which would overflow.
    if (negative) {
      if (value < (minV + d) / base) break;
      value = value * base - d;
    } else {
      // Checked before multiplying: in base 10, 922337203685477580 still takes a 7 and reaches the
      // largest int64, while for an 8 the limit is one lower and the digit is refused.
      if (value > (maxV - d) / base) break;
      value = value * base + d;
    }
    anyDigit = true;
  }
  errorPos = (i >= n && anyDigit) ? 0 : static_cast<int>(i) + 1;
  return value;
}

int64_t TryOctStrToInt64(std::wstring_view text, int& errorPos) { return TryStrToInt64Base(text, 8, errorPos, true); }
int64_t TryDecStrToInt64(std::wstring_view text, int& errorPos) { return TryStrToInt64Base(text, 10, errorPos, true); }
int64_t TryHexStrToInt64(std::wstring_view text, int& errorPos, bool stopAtBlank) {
  return TryStrToInt64Base(text, 16, errorPos, stopAtBlank);
}

int64_t OctStrToInt64(std::wstring_view text) {
  int pos;
  int64_t v = TryOctStrToInt64(text, pos);
  if (pos != 0) throw EConvertError(LoadStr(SInvalidInteger), {text});
  return v;
}

// ---------------------------------------------------------------------------
// Integer arithmetic

int64_t CeilToInt64(double x) {
  // Cutting goes toward zero, so 1 is added for a positive rest alone: 1.2 gives 2, -1.5 gives -1.
  // The value has to fit int64, as the cast is undefined beyond it.
  double i = std::trunc(x);
  return static_cast<int64_t>(i) + (x - i > 0 ? 1 : 0);
}

int64_t FloorToInt64(double x) {
  double i = std::trunc(x);
  return static_cast<int64_t>(i) - (x - i < 0 ? 1 : 0);
}

int64_t MaxOfInt64Array(std::span<const int64_t> values) {
  if (values.empty()) throw ERangeError();
  return *std::max_element(values.begin(), values.end());
}

int64_t MinOfInt64Array(std::span<const int64_t> values) {
  if (values.empty()) throw ERangeError();
  return *std::min_element(values.begin(), values.end());
}

// ---------------------------------------------------------------------------
// Byte order

uint16_t SwapEndian16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t SwapEndian32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
uint64_t SwapEndian64(uint64_t v) {
  return (static_cast<uint64_t>(SwapEndian32(static_cast<uint32_t>(v))) << 32) | SwapEndian32(static_cast<uint32_t>(v >> 32));
}
int64_t SwapEndianInt64(int64_t value) {
  uint64_t r = SwapEndian64(static_cast<uint64_t>(value));
  // For example 0x80 swaps to 0x8000000000000000, one above the largest int64.
  if (r > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw ERangeError();
  return static_cast<int64_t>(r);
}
void ReverseBytes(std::span<uint8_t> bytes) { std::reverse(bytes.begin(), bytes.end()); }

// ---------------------------------------------------------------------------
// Strings

void OverwriteString(std::wstring_view source, String& dest, int index) {
  if (index < 1) index = 1;
  size_t at = std::min(static_cast<size_t>(index - 1), dest.size());
  // An index past the end appends, and a source longer than the rest makes dest grow: XY at 3
  // turns abc into abXY. The source must not be a view into dest, whose characters move here
  // before the insertion.
  dest.erase(at, source.size());
  dest.insert(at, source);
}

String DeleteWhitespace(std::wstring_view text) {
  String r;
  r.reserve(text.size());
  for (wchar_t c : text)
    if (c < 1 || c > 32) r += c;
  return r;
}

int FirstDelimiterPos(const std::vector<String>& delimiters, std::wstring_view text) {
  size_t best = std::wstring_view::npos;
  for (const auto& d : delimiters) {
    // An empty delimiter would be found at the start of every text.
    if (d.empty()) continue;
    size_t p = text.find(d);
    if (p < best) best = p;
  }
  return best == std::wstring_view::npos ? 0 : static_cast<int>(best) + 1;
}

int LastDelimiterPos(std::wstring_view delimiters, std::wstring_view text) {
  for (size_t i = text.size(); i-- > 0;)
    if (text[i] != 0 && delimiters.find(text[i]) != std::wstring_view::npos) return static_cast<int>(i) + 1;
  return 0;
}

String GetDelimitedField(std::wstring_view text, int n, const std::vector<String>& delimiters, bool trim) {
  if (n < 1) return String();
  std::wstring_view rest = text;
  int p;
  for (;;) {
    if (trim)
      while (!rest.empty() && rest.front() <= L' ') rest.remove_prefix(1);
    p = FirstDelimiterPos(delimiters, rest);
    --n;
    if (n == 0 || p == 0) break;
    rest.remove_prefix(static_cast<size_t>(p));
  }
  // In a;b;c field 2 ends at a delimiter and is b, and field 3 is the rest of the text; for field
  // 4 the delimiters run out while n is still 1, which gives an empty string.
  if (p != 0) return String(rest.substr(0, static_cast<size_t>(p - 1)));
  return n == 0 ? String(rest) : String();
}

std::vector<String> SplitAtDelimiters(std::wstring_view text, const std::vector<String>& delimiters) {
  std::vector<String> fields;
  std::wstring_view rest = text;
  for (;;) {
    while (!rest.empty() && rest.front() <= L' ') rest.remove_prefix(1);
    int p = FirstDelimiterPos(delimiters, rest);
    if (p == 0) break;
    fields.emplace_back(rest.substr(0, static_cast<size_t>(p - 1)));
    rest.remove_prefix(static_cast<size_t>(p));
  }
  // Empty fields between delimiters are kept, but an empty one at the end is not: a;;b; gives a,
  // an empty field and b.
  if (!rest.empty()) fields.emplace_back(rest);
  return fields;
}

// ---------------------------------------------------------------------------
// Durations

double DurationTicksToMilliseconds(int64_t ticks) {
  double ms = static_cast<double>(ticks) * 0.0001;
  return std::clamp(ms, -922337203685477.0, 922337203685477.0);
}

String FormatDurationOfDay(int64_t milliseconds, std::wstring_view picture, const TDateFormatSettings& fs) {
  // A span before zero reads as the time of day of its distance from zero.
  uint64_t total = milliseconds < 0 ? 0 - static_cast<uint64_t>(milliseconds) : static_cast<uint64_t>(milliseconds);
  // 90061001 ms are one day and 3661001 ms, which read as 1 hour, 1 minute, 1 second and 1
  // millisecond.
  uint64_t ofDay = total % 86400000;
  TDateTimeFields f;
  f.Hour = static_cast<int>(ofDay / 3600000);
  f.Minute = static_cast<int>(ofDay / 60000 % 60);
  f.Second = static_cast<int>(ofDay / 1000 % 60);
  f.Millisecond = static_cast<int>(ofDay % 1000);
  return FormatDateTimeFields(picture, f, fs);
}
