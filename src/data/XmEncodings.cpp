#include "data/XmEncodings.h"

#include <algorithm>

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

TXmEncoding::TXmEncoding(const TCharMap& charMap, const String& encodingName)
    : charMap_(charMap), inverse_(65536, 0), encodingName_(encodingName) {
  // Ascending, so where bytes share a character the highest byte wins.
  for (int b = 0; b < 256; ++b) inverse_[static_cast<uint16_t>(charMap_[static_cast<size_t>(b)])] = static_cast<uint8_t>(b);
  maxCharSize_ = 1;
  isSingleByte_ = true;
}

int TXmEncoding::GetByteCount(const wchar_t*, int charCount) const { return charCount; }

int TXmEncoding::GetBytes(const wchar_t* chars, int charCount, uint8_t* bytes, int byteCount) const {
  int n = std::max(0, std::min(charCount, byteCount));
  for (int i = 0; i < n; ++i) bytes[i] = inverse_[static_cast<uint16_t>(chars[i])];
  return n;
}

int TXmEncoding::GetCharCount(const uint8_t*, int byteCount) const { return byteCount; }

int TXmEncoding::GetChars(const uint8_t* bytes, int byteCount, wchar_t* chars, int charCount) const {
  int n = std::max(0, std::min(charCount, byteCount));
  for (int i = 0; i < n; ++i) chars[i] = charMap_[bytes[i]];
  return n;
}

std::unique_ptr<TEncoding> TXmEncoding::Clone() const { return std::make_unique<TXmEncoding>(charMap_, encodingName_); }
