/*
 * Converts between UTF-16 text and ANSI bytes through one replaceable codec. AnsiCodec returns the
 * codec set by SetAnsiCodec, else a system codec created on first use. The table codec maps one
 * character to one byte and back; the Windows codec asks the system for the length first, then
 * converts.
 */
#include "tools/XmAnsiCodec.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page has no character.
const uint16_t k1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Not owned: whoever sets a codec must keep it alive until it is replaced.
TAnsiCodec* g_codec = nullptr;

TAnsiCodec& SystemCodec() {
#ifdef _WIN32
  static TWinCodePageCodec codec(CP_ACP);
#else
  static TWindows1252Codec codec;
#endif
  return codec;
}

}  // namespace

TAnsiCodec& AnsiCodec() { return g_codec ? *g_codec : SystemCodec(); }

// Returns the previous codec, null for the system's, so a caller can pass it back to restore it.
TAnsiCodec* SetAnsiCodec(TAnsiCodec* codec) {
  TAnsiCodec* old = g_codec;
  g_codec = codec;
  return old;
}

std::string TWindows1252Codec::Encode(std::wstring_view s) {
  std::string r;
  r.reserve(s.size());
  for (wchar_t ch : s) {
    char b = '?';
    // The first two tests leave 0x80..0x9F for the table index. U+0081 has an empty slot and
    // passes through as byte 0x81; U+0080 has a filled one, is not found below and becomes '?'.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF) || (ch < 0xA0 && !k1252High[ch - 0x80])) {
      b = static_cast<char>(ch);
    } else {
      // U+20AC is in slot 0 and gives byte 0x80.
      for (int i = 0; i < 32; ++i)
        if (k1252High[i] && k1252High[i] == ch) b = static_cast<char>(0x80 + i);
    }
    r += b;
  }
  return r;
}

String TWindows1252Codec::Decode(std::string_view bytes) {
  String r;
  r.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative without this cast.
    const uint8_t b = static_cast<uint8_t>(c);
    // Undefined bytes map to the C1 control of the same value, as Windows does.
    r += static_cast<wchar_t>(b >= 0x80 && b < 0xA0 && k1252High[b - 0x80] ? k1252High[b - 0x80] : b);
  }
  return r;
}

#ifdef _WIN32
std::string TWinCodePageCodec::Encode(std::wstring_view s) {
  // The API reports a zero length as an error.
  if (s.empty()) return {};
  // No look-alike substitutes: a character the code page lacks becomes '?'.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(codePage_, flags, s.data(), static_cast<int>(s.size()), nullptr, 0, "?", nullptr);
  if (n == 0) {  // code pages that take no flags
    // Changed in the variable so that the converting call below uses the same flags as the count.
    flags = 0;
    n = WideCharToMultiByte(codePage_, flags, s.data(), static_cast<int>(s.size()), nullptr, 0, "?", nullptr);
  }
  std::string r(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage_, flags, s.data(), static_cast<int>(s.size()), r.data(), n, "?", nullptr);
  return r;
}

String TWinCodePageCodec::Decode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The explicit length means no terminator is expected or counted.
  const int n = MultiByteToWideChar(codePage_, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  String r(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage_, 0, bytes.data(), static_cast<int>(bytes.size()), r.data(), n);
  return r;
}

// Resolves CP_ACP to the actual number.
uint32_t TWinCodePageCodec::CodePage() { return codePage_ == CP_ACP ? GetACP() : codePage_; }
#endif
