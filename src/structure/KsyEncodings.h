#pragma once
// The text encodings descriptions name, between their bytes and UTF-8.
#include <string>

// True for an encoding the interpreter decodes (names compared as the
// language does: without regard to case).
bool KsyKnownEncoding(const std::string& encoding);
// Bytes to UTF-8; bytes that do not decode become U+FFFD.
std::string KsyDecode(const std::string& bytes, const std::string& encoding);
// UTF-8 to bytes; false when a character has no bytes in the encoding.
bool KsyEncode(const std::string& utf8, const std::string& encoding, std::string& out);
