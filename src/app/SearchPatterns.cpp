/*
 * Turns what the user typed into the bytes a search compares, one function per kind of input. Each
 * either returns the finished pattern or throws an exception whose message comes from the string
 * resources, so no partial pattern gets out. Integers, singles and doubles share LowBytes for
 * their byte order. AddToHistory stands apart and only reorders remembered texts.
 */
#include "app/SearchPatterns.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cwctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/RecentLists.h"
#include "app/SearchStrings.h"
#include "hexedit/XmHexEditText.h"
#include "rtl/FloatBytes.h"
#include "rtl/NumberText.h"
#include "rtl/RtlStrings.h"

std::vector<uint8_t> TextPattern(const String& text, bool unicode, const TXmEncoding& encoding) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * (unicode ? 2 : 1));
  for (wchar_t c : text) {
    if (unicode) {
      // Low byte first: U+20AC becomes AC 20. A character held as a surrogate pair passes through
      // as two units, giving four bytes.
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
      continue;
    }
    uint8_t b = 0;
    // Byte 0 stands for "no byte" in this pattern form: a typed text never
    // searches for NUL bytes.
    if (!encoding.TryCharToByte(c, b) || b == 0)
      throw EPatternError(LoadStr(SPatternNotInEncoding), {encoding.EncodingName()});
    bytes.push_back(b);
  }
  return bytes;
}

std::vector<uint8_t> HexPattern(const String& text, bool allowEmpty) {
  try {
    return TXmHexTextFormats::HexTextToBytes(text, allowEmpty);
  } catch (const EHexConversionError&) {
    // The parser's own texts do not name the pattern; say which one failed.
    bool invalid = false;
    // Tells the two failures apart: "12 G4" holds a character that is neither blank nor digit and
    // is quoted back, while blanks alone end in the "no hex" message. The c < 128 test admits
    // ASCII digits only.
    for (wchar_t c : text)
      if (!(c >= 1 && c <= 32) && !(c < 128 && iswxdigit(c))) invalid = true;
    if (invalid) throw EHexConversionError(LoadStr(SPatternInvalidHex), {text});
    throw EHexConversionError(LoadStr(SPatternNoHex));
  }
}

namespace {

std::vector<uint8_t> LowBytes(uint64_t value, int width, bool bigEndian) {
  std::vector<uint8_t> bytes(width);
  // Takes the value from its low end, so a negative number keeps its two's complement form: -2 in
  // two bytes is FE FF, or FF FE once reversed.
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  if (bigEndian) std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

int SmallestWidth(int64_t v) {
  // Non-negative values are measured against the unsigned limits, negative ones against the
  // signed: 200 fits one byte (C8), -200 needs two (38 FF).
  if (v >= 0) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFFLL) return 4;
    return 8;
  }
  if (v >= INT8_MIN) return 1;
  if (v >= INT16_MIN) return 2;
  if (v >= INT32_MIN) return 4;
  return 8;
}

[[noreturn]] void RaiseOverflow() { throw EPatternError(LoadStr(SFloatOverflow)); }

}  // namespace

std::vector<uint8_t> IntegerPattern(const String& text, TIntegerWidth width, bool bigEndian, bool allowEmpty) {
  if (allowEmpty && Trim(text).empty()) return {};
  const int64_t v = StrToInt64(Trim(text));
  int bytes = 8;
  switch (width) {
    case TIntegerWidth::Any: bytes = SmallestWidth(v); break;
    case TIntegerWidth::Bits8: bytes = 1; break;
    case TIntegerWidth::Bits16: bytes = 2; break;
    case TIntegerWidth::Bits32: bytes = 4; break;
    case TIntegerWidth::Bits64: bytes = 8; break;
  }
  // Any has already picked a width that fits, and 64 bits hold every int64_t; shifting by 64 below
  // would also be undefined.
  if (width != TIntegerWidth::Any && bytes < 8) {
    const int bits = bytes * 8;
    // For 8 bits this is -128 to 255, so -1 and 255 are both accepted and both give FF.
    const int64_t lo = -(int64_t(1) << (bits - 1)), hi = (int64_t(1) << bits) - 1;
    if (v < lo || v > hi) throw EPatternError(LoadStr(SIntegerOutOfRange), {text, bits});
  }
  return LowBytes(static_cast<uint64_t>(v), bytes, bigEndian);
}

std::vector<uint8_t> FloatPattern(const String& text, TFloatFormat format, bool allowEmpty,
                                  const TFormatSettings& fs) {
  if (allowEmpty && Trim(text).empty()) return {};
  double value = 0;
  if (!TryStrToFloat(text, value, fs)) throw EConvertError(LoadStr(SInvalidFloat), {text});
  switch (format) {
    case TFloatFormat::Single: {
      const float f = static_cast<float>(value);
      // Only a finite number that turns infinite in the narrowing is refused, such as 1e39. Lost
      // precision is accepted silently, so the pattern holds the nearest single.
      if (std::isinf(f) && !std::isinf(value)) RaiseOverflow();
      return LowBytes(std::bit_cast<uint32_t>(f), 4, false);
    }
    case TFloatFormat::Real48: {
      std::vector<uint8_t> bytes(6);
      if (!TryDoubleToReal48(value, bytes.data())) RaiseOverflow();
      return bytes;
    }
    // Extended: on 64-bit Windows the extended type is the double, so its
    // pattern is the double's 8 bytes.
    default: return LowBytes(std::bit_cast<uint64_t>(value), 8, false);
  }
}

void AddToHistory(std::vector<String>& items, const String& text) {
  TTextHistory history;
  // The old entries go in first and in their order, so that Add can match the new text against
  // them.
  for (const auto& item : items) history.Append(item);
  history.Add(text);
  items = history.Items();
}
