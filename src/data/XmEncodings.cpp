#include "data/XmEncodings.h"

#include <algorithm>

#include "data/DataStrings.h"

std::vector<uint8_t> TEncoding::GetBytes(const String& s) const {
  int n = GetByteCount(s.data(), static_cast<int>(s.size()));
  std::vector<uint8_t> out(static_cast<size_t>(n));
  out.resize(static_cast<size_t>(GetBytes(s.data(), static_cast<int>(s.size()), out.data(), n)));
  return out;
}

String TEncoding::GetString(const uint8_t* bytes, int byteCount) const {
  int n = GetCharCount(bytes, byteCount);
  String out(static_cast<size_t>(n), L'\0');
  out.resize(static_cast<size_t>(GetChars(bytes, byteCount, out.data(), n)));
  return out;
}

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character at chars[0] as the user sees it in a message, such as
// "X" (U+0058); a surrogate pair is one character, control characters and
// lone surrogates are shown by number only.
String DescribeChar(const wchar_t* chars, int count) {
  uint32_t code = static_cast<uint16_t>(chars[0]);
  int units = 1;
  if (count >= 2 && IsHighSurrogate(chars[0]) && IsLowSurrogate(chars[1])) {
    code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint16_t>(chars[1]) - 0xDC00);
    units = 2;
  }
  const String number = L"U+" + IntToHex(code, code > 0xFFFF ? 5 : 4);
  const bool printable = code >= 0x20 && !(code >= 0x7F && code < 0xA0) && !(code >= 0xD800 && code <= 0xDFFF);
  if (!printable) return number;
  return L"\"" + String(chars, static_cast<size_t>(units)) + L"\" (" + number + L")";
}

}  // namespace

String CharSetDisplayName(int index) {
  switch (index) {
    case 0: return LoadStr(SCharSetAnsi);
    case 1: return LoadStr(SCharSetOem);
    case 2: return LoadStr(SCharSetMac);
    case 3: return LoadStr(SCharSetEbcdic);
    default: return String();
  }
}

TXmEncoding::TXmEncoding(const TCharMap& charMap, const String& encodingName)
    : charMap_(charMap), inverse_(65536, 0), encodingName_(encodingName) {
  // Ascending, so where bytes share a character the highest byte wins.
  for (int b = 0; b < 256; ++b) inverse_[static_cast<uint16_t>(charMap_[static_cast<size_t>(b)])] = static_cast<uint8_t>(b);
  maxCharSize_ = 1;
  isSingleByte_ = true;
}

int TXmEncoding::GetByteCount(const wchar_t*, int charCount) const { return charCount; }

bool TXmEncoding::TryCharToByte(wchar_t c, uint8_t& byte) const {
  // The inverse map holds 0 for every character it lacks; only a byte that
  // maps back to the character is one of the set's.
  const uint8_t b = inverse_[static_cast<uint16_t>(c)];
  if (charMap_[b] != c) return false;
  byte = b;
  return true;
}

int TXmEncoding::GetBytes(const wchar_t* chars, int charCount, uint8_t* bytes, int byteCount) const {
  int n = std::max(0, std::min(charCount, byteCount));
  for (int i = 0; i < n; ++i) {
    if (TryCharToByte(chars[i], bytes[i])) continue;
    // A character the set lacks is refused by name rather than written as 0:
    // a silent zero byte would corrupt the data without the user knowing.
    const String character = DescribeChar(chars + i, charCount - i);
    if (encodingName_.empty()) throw EEncodingError(Format(LoadStr(SCharNotInUnnamedCharSet), {character}));
    throw EEncodingError(Format(LoadStr(SCharNotInCharSet), {character, encodingName_}));
  }
  return n;
}

int TXmEncoding::GetCharCount(const uint8_t*, int byteCount) const { return byteCount; }

int TXmEncoding::GetChars(const uint8_t* bytes, int byteCount, wchar_t* chars, int charCount) const {
  int n = std::max(0, std::min(charCount, byteCount));
  for (int i = 0; i < n; ++i) chars[i] = charMap_[bytes[i]];
  return n;
}

std::unique_ptr<TEncoding> TXmEncoding::Clone() const { return std::make_unique<TXmEncoding>(charMap_, encodingName_); }
