#include "rtl/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "rtl/FloatText.h"

String FloatToStr(double value, const TFormatSettings& fs) {
  if (value == 0 && std::signbit(value)) return L"-0";
  return FloatToTextGeneral(value, 15, 0, fs);
}

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || (c >= 1 && c < L' '); }

bool SameLetters(std::wstring_view a, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= a.size()) return false;
    wchar_t c = a[i];
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (c != static_cast<wchar_t>(word[i])) return false;
  }
  return i == a.size();
}

// The decimal text is rounded once, straight to T: going through a double
// first would round twice and could land one step off.
template <class T>
bool TryTextToBinaryFloat(std::wstring_view text, T& value, const TFormatSettings& fs) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  std::wstring_view s = text.substr(b, e - b);
  if (s.empty()) return false;

  bool negative = false;
  size_t i = 0;
  if (s[0] == L'+' || s[0] == L'-') {
    negative = s[0] == L'-';
    i = 1;
  }
  std::wstring_view rest = s.substr(i);
  if (SameLetters(rest, "INF")) {
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (SameLetters(rest, "NAN")) {
    value = std::numeric_limits<T>::quiet_NaN();
    return true;
  }

  // Rebuild the number in the form the C++ parser reads, and note the decimal
  // magnitude to tell an overflow from an underflow. Written by index into
  // room sized once (each character of the text gives at most one): appended
  // a character at a time, it cost a call per digit wherever the compiler
  // kept the append out of line (2.6x the time in the unity build). Typed
  // numbers fit the buffer on the stack.
  char local[64];
  std::string longText;
  char* ascii = local;
  if (s.size() + 1 > sizeof local) {
    longText.resize(s.size() + 1);
    ascii = longText.data();
  }
  size_t length = 0;
  const auto put = [ascii, &length](char c) { ascii[length++] = c; };
  int intDigits = 0, fracDigits = 0;
  int firstSignificant = std::numeric_limits<int>::min();  // position relative to the point
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i, ++intDigits) {
    put(static_cast<char>(s[i]));
    if (s[i] != L'0' && firstSignificant == std::numeric_limits<int>::min()) firstSignificant = intDigits;
  }
  if (i < s.size() && s[i] == fs.DecimalSeparator) {
    put('.');
    for (++i; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
      ++fracDigits;
      put(static_cast<char>(s[i]));
      if (s[i] != L'0' && firstSignificant == std::numeric_limits<int>::min()) firstSignificant = -fracDigits;
    }
  }
  if (intDigits + fracDigits == 0) return false;
  long long exponent = 0;
  if (i < s.size() && (s[i] == L'E' || s[i] == L'e')) {
    put('e');
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) expNegative = s[i++] == L'-';
    if (expNegative) put('-');
    size_t start = i;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
      put(static_cast<char>(s[i]));
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - L'0');
    }
    if (i == start) return false;
    if (expNegative) exponent = -exponent;
  }
  ascii[length] = '\0';
  if (i != s.size()) return false;

  T v = 0;
  std::errc ec{};
  if constexpr (std::is_same_v<T, long double>) {
    // Not every standard library reads extended precision with from_chars;
    // the C parser does (the program keeps the C locale's ".").
    char* end = nullptr;
    errno = 0;
    v = std::strtold(ascii, &end);
    if (end != ascii + length) return false;
    if (errno == ERANGE) ec = std::errc::result_out_of_range;
  } else {
    auto [ptr, error] = std::from_chars(ascii, ascii + length, v);
    if (ptr != ascii + length) return false;
    ec = error;
  }
  if (ec == std::errc::result_out_of_range) {
    if (firstSignificant == std::numeric_limits<int>::min()) {
      v = 0;
    } else {
      // Decimal exponent of the leading digit: large means overflow.
      long long magnitude = (firstSignificant >= 0 ? intDigits - 1 - firstSignificant : firstSignificant) + exponent;
      if (magnitude > 0) return false;
      v = 0;
    }
  } else if (ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool TryStrToFloat(std::wstring_view text, double& value, const TFormatSettings& fs) {
  return TryTextToBinaryFloat(text, value, fs);
}

bool TryStrToSingle(std::wstring_view text, float& value, const TFormatSettings& fs) {
  return TryTextToBinaryFloat(text, value, fs);
}

bool TryStrToExtended(std::wstring_view text, long double& value, const TFormatSettings& fs) {
  return TryTextToBinaryFloat(text, value, fs);
}

bool TryScanIntegerText(std::wstring_view s, TIntegerText& parts) {
  size_t i = 0;
  while (i < s.size() && s[i] == L' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  bool hex = false;
  if (i < s.size() && (s[i] == L'$' || s[i] == L'x' || s[i] == L'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  const uint64_t base = hex ? 16 : 10;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    wchar_t c = s[i];
    uint64_t d;
    if (c >= L'0' && c <= L'9') d = static_cast<uint64_t>(c - L'0');
    else if (hex && c >= L'a' && c <= L'f') d = static_cast<uint64_t>(c - L'a' + 10);
    else if (hex && c >= L'A' && c <= L'F') d = static_cast<uint64_t>(c - L'A' + 10);
    else return false;
    if (v > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  parts.Negative = negative;
  parts.Hex = hex;
  parts.Magnitude = v;
  return true;
}

namespace {

// Shared by both widths: `bits` is 32 or 64.
bool TryTextToIntBits(std::wstring_view s, int bits, int64_t& value) {
  TIntegerText parts;
  if (!TryScanIntegerText(s, parts)) return false;
  const uint64_t unsignedMax = bits == 64 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFu;
  const uint64_t signedMax = unsignedMax >> 1;
  // Hexadecimal digits may fill the width (two's complement), but once
  // negated the magnitude must stay in range like a decimal one, or
  // "-$80000001" would wrap to a positive value.
  const uint64_t limit = parts.Negative ? signedMax + 1 : parts.Hex ? unsignedMax : signedMax;
  if (parts.Magnitude > limit) return false;
  uint64_t v = parts.Negative ? 0 - parts.Magnitude : parts.Magnitude;
  if (bits == 32) value = static_cast<int32_t>(static_cast<uint32_t>(v));
  else value = static_cast<int64_t>(v);
  return true;
}

}  // namespace

bool TryTextToInt32(std::wstring_view text, int32_t& value) {
  int64_t v;
  if (!TryTextToIntBits(text, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool TryTextToInt64(std::wstring_view text, int64_t& value) { return TryTextToIntBits(text, 64, value); }

bool TryTextToUInt64(std::wstring_view text, uint64_t& value) {
  TIntegerText parts;
  if (!TryScanIntegerText(text, parts) || parts.Negative) return false;
  value = parts.Magnitude;
  return true;
}
