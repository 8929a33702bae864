/*
 * Converts between integers and text and between UTF-16 and UTF-8, folds and compares text, and
 * raises errors whose messages mostly come from LoadStr. Integer reading runs in layers:
 * ParseInteger yields a sign and a 64-bit magnitude, the TryStrTo functions check it against their
 * type's range, and the StrTo functions turn a failure into EConvertError or a default. Both UTF-8
 * directions replace malformed input with U+FFFD instead of failing.
 */
#include "rtl/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <limits>

#include "rtl/RtlStrings.h"

#ifdef _WIN32
#include <windows.h>
#endif

TFormatSettings FormatSettings;

// The UTF-8 copy is rebuilt from Message on each call, so the returned pointer holds until the
// next what() or the end of the object. The conversion allocates and can throw, which noexcept
// would turn into termination; hence the fixed text.
const char* Exception::what() const noexcept {
  try {
    what_ = StringToUtf8(Message);
  } catch (...) {
    return "Exception";
  }
  return what_.c_str();
}

void Abort() { throw EAbort(); }

ERangeError::ERangeError() : Exception(LoadStr(SRangeError)) {}

void AssertionFailed(const char* expr, const char* file, int line) {
  String text = Utf8ToString(expr);
  throw EAssertionFailed(text + L" (" + Utf8ToString(file) + L", line " + IntToStr(line) + L")");
}

String SysErrorMessage(uint32_t errorCode) {
#ifdef _WIN32
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores its own allocation in `buffer`, which LocalFree must
  // release. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed.
  DWORD len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, errorCode, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  String text;
  if (len && buffer) text.assign(buffer, len);
  if (buffer) LocalFree(buffer);
  // System messages end in a line break, which has no place inside the message RaiseOSError
  // builds.
  return TrimRight(text);
#else
  return Utf8ToString(std::strerror(static_cast<int>(errorCode)));
#endif
}

void RaiseOSError(uint32_t errorCode) {
  if (errorCode == 0) throw EOSError(LoadStr(SUnkOSError), 0);
  throw EOSError(Format(LoadStr(SOSError), {static_cast<int>(errorCode), SysErrorMessage(errorCode)}), errorCode);
}

#ifdef _WIN32
void RaiseLastOSError() { RaiseOSError(GetLastError()); }
#endif

// ---------------------------------------------------------------------------
// Integer conversions

String UIntToStr(uint64_t value) {
  wchar_t buf[24];
  int i = 24;
  // Digits come out lowest first, so the buffer fills from its end; testing after the step makes 0
  // give "0". The largest value takes 20 of the 24 places.
  do {
    buf[--i] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value);
  return String(buf + i, buf + 24);
}

String IntToStr(int64_t value) {
  // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 2^63 no int64_t can
  // hold.
  if (value < 0) return L"-" + UIntToStr(0 - static_cast<uint64_t>(value));
  return UIntToStr(static_cast<uint64_t>(value));
}

String IntToHexBits(uint64_t value, int digits) {
  static const wchar_t hex[] = L"0123456789ABCDEF";
  wchar_t buf[16];
  int i = 16;
  do {
    buf[--i] = hex[value & 15];
    value >>= 4;
  } while (value);
  String s(buf + i, buf + 16);
  // `digits` only pads and never cuts: 255 with 4 gives "00FF", 0x12345 with 4 stays "12345".
  if (digits > static_cast<int>(s.size())) s.insert(0, static_cast<size_t>(digits) - s.size(), L'0');
  return s;
}

namespace {

// Parses [blanks][sign]("$"|"0x"|"0X")?digits to magnitude and sign.
bool ParseInteger(std::wstring_view s, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  negative = false;
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
  unsigned base = 10;
  if (i < s.size() && s[i] == L'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    wchar_t c = s[i];
    unsigned d;
    if (c >= L'0' && c <= L'9') d = static_cast<unsigned>(c - L'0');
    else if (base == 16 && c >= L'a' && c <= L'f') d = static_cast<unsigned>(c - L'a' + 10);
    else if (base == 16 && c >= L'A' && c <= L'F') d = static_cast<unsigned>(c - L'A' + 10);
    else return false;
    // Tests before multiplying whether v * base + d still fits. At v = 1844674407370955161 in
    // decimal, a digit 5 passes and gives 2^64 - 1, while a 6 lowers the limit to
    // 1844674407370955160 and fails.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  magnitude = v;
  return true;
}

}  // namespace

bool TryStrToInt64(std::wstring_view s, int64_t& value) {
  bool neg;
  uint64_t m;
  if (!ParseInteger(s, neg, m)) return false;
  if (neg) {
    // The negative side reaches one further: 2^63 is allowed, and 0 - m then has the bit pattern
    // of INT64_MIN.
    if (m > uint64_t(1) << 63) return false;
    value = static_cast<int64_t>(0 - m);
  } else {
    if (m > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    value = static_cast<int64_t>(m);
  }
  return true;
}

bool TryStrToUInt64(std::wstring_view s, uint64_t& value) {
  bool neg;
  uint64_t m;
  if (!ParseInteger(s, neg, m) || (neg && m != 0)) return false;
  value = m;
  return true;
}

bool TryStrToInt(std::wstring_view s, int32_t& value) {
  int64_t v;
  // Hexadecimal text is held to the signed range too: "$FFFFFFFF" is 4294967295 and fails instead
  // of reading as -1.
  if (!TryStrToInt64(s, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::wstring_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(LoadStr(SInvalidInteger), {s});
  return v;
}

int64_t StrToInt64(std::wstring_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(LoadStr(SInvalidInteger), {s});
  return v;
}

int32_t StrToIntDef(std::wstring_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::wstring_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Text helpers

namespace {
bool IsBlank(wchar_t c) { return c <= L' '; }
wchar_t FoldUpper(wchar_t c) {
  // ASCII is folded by hand and so does not depend on the C locale, as towupper does.
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
}  // namespace

String TrimLeft(std::wstring_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return String(s.substr(b));
}

String TrimRight(std::wstring_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return String(s.substr(0, e));
}

String Trim(std::wstring_view s) { return TrimLeft(TrimRight(s)); }

String UpperCase(std::wstring_view s) {
  String r(s);
  for (auto& c : r) c = FoldUpper(c);
  return r;
}

String LowerCase(std::wstring_view s) {
  String r(s);
  for (auto& c : r) {
    if (c < 0x80) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    } else {
      c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
  }
  return r;
}

int CompareText(std::wstring_view a, std::wstring_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding to upper case decides where signs between the two cases sort: "_" (0x5F) comes after
    // "B" (0x42) and so after "b".
    wchar_t x = FoldUpper(a[i]), y = FoldUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::wstring_view a, std::wstring_view b) { return CompareText(a, b) == 0; }

int CompareStr(std::wstring_view a, std::wstring_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string StringToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(s[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
      uint32_t d = static_cast<uint16_t>(s[i + 1]);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        // Each half carries 10 bits of the offset from 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A half without its partner goes on as it is, and AppendUtf8 replaces
        // it.
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

String Utf8ToString(std::string_view s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    uint32_t c;
    int extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out += wchar_t(0xFFFD); ++i; continue; }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= s.size() || (static_cast<uint8_t>(s[j]) & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (static_cast<uint8_t>(s[j]) & 0x3F);
    }
    // The least code point that needs each length; anything lower is an overlong form, such as C0
    // 80 for 0, and is refused.
    static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += wchar_t(0xFFFD);
      // A broken sequence is skipped up to the byte that broke it, which is then read afresh: E2
      // 82 41 gives U+FFFD and "A". A complete one with a forbidden value is skipped whole.
      i = ok ? j : (j > i + 1 ? j : i + 1);
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i = j;
  }
  return out;
}

int64_t CeilDiv(int64_t a, int64_t b) {
  // Both cases are undefined in C++ and must be caught before the division.
  if (b == 0 || (a == std::numeric_limits<int64_t>::min() && b == -1)) throw ERangeError();
  // The remainder takes the sign of a, so equal signs of r and b mean a positive quotient that was
  // cut down: 7 / 2 goes from 3 to 4, -7 / 2 stays -3.
  int64_t q = a / b, r = a % b;
  // Truncation already rounds up when the exact quotient is negative.
  if (r != 0 && ((r > 0) == (b > 0))) ++q;
  return q;
}
