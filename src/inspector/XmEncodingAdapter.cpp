/*
 * Translates through the document's encoding: each byte becomes one character, and text gives back
 * bytes only for characters the encoding knows.
 */
#include "inspector/XmEncodingAdapter.h"

String TXmEncodingAdapter::GetString(const TBytes& bytes) const {
  const TCharMap& map = encoding_.CharMap();
  String s;
  s.reserve(bytes.size());
  for (uint8_t b : bytes) s += map[b];
  return s;
}

TBytes TXmEncodingAdapter::GetBytes(std::wstring_view text) const {
  TBytes bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    uint8_t b;
    if (encoding_.TryCharToByte(c, b)) bytes.push_back(b);
  }
  return bytes;
}
