#include "inspector/XmEncodingAdapter.h"

String TXmEncodingAdapter::GetString(const TBytes& bytes) const {
  const TCharMap& map = encoding_.CharMap();
  String s;
  s.reserve(bytes.size());
  for (uint8_t b : bytes) s += map[b];
  return s;
}

TBytes TXmEncodingAdapter::GetBytes(std::wstring_view text) const {
  const TCharMap& map = encoding_.CharMap();
  const TInverseCharMap& inverse = encoding_.InverseCharMap();
  TBytes bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    // The inverse map gives byte 0 for every character it lacks; only a
    // byte that maps back to the character is one of the set's.
    const uint8_t b = inverse[static_cast<uint16_t>(c)];
    if (map[b] == c) bytes.push_back(b);
  }
  return bytes;
}
