/*
 * Converts text between the bytes of a named encoding and UTF-8. The encoding's name is first
 * reduced to an enum value; decoding then turns bytes into code points and appends each as UTF-8,
 * while encoding walks the code points of UTF-8 text and writes their bytes. One UTF-8 reader
 * serves both directions, so malformed UTF-8 is replaced in the same way whether it is the source
 * bytes or the text to encode. A name that is not recognised is handled as UTF-8, so a caller that
 * must refuse it has to ask KsyKnownEncoding first.
 */
#include "structure/KsyEncodings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "rtl/Utf8.h"

namespace {

enum class TKsyEnc { Unknown, Utf8, Ascii, Latin1, Cp1252, Utf16Le, Utf16Be, Cp437 };

// Case, hyphens and underscores are dropped before comparing, so "ISO-8859-1" and "iso8859_1" both
// become "iso88591". Spaces are kept, so "UTF 8" is Unknown. A new spelling must be listed here in
// its reduced form.
TKsyEnc EncodingOf(const std::string& name) {
  std::string n;
  // The cast matters: std::tolower is undefined for a negative char other than EOF.
  for (char c : name)
    if (c != '-' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "utf8") return TKsyEnc::Utf8;
  if (n == "ascii" || n == "usascii") return TKsyEnc::Ascii;
  if (n == "iso88591" || n == "latin1") return TKsyEnc::Latin1;
  if (n == "windows1252" || n == "cp1252") return TKsyEnc::Cp1252;
  if (n == "utf16le") return TKsyEnc::Utf16Le;
  if (n == "utf16be") return TKsyEnc::Utf16Be;
  if (n == "cp437" || n == "ibm437") return TKsyEnc::Cp437;
  return TKsyEnc::Unknown;
}

// windows-1252's 0x80..0x9F (0 where the code page has no character).
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// IBM PC code page 437's 0x80..0xFF.
constexpr std::array<uint16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Code points of UTF-8 text. A malformed sequence gives one U+FFFD for its
// longest start that could have begun a character (E2 82 then "A": one,
// then "A"), as the usual decoders and the reference runtime give them.
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int need = 0;
    uint32_t cp = 0;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    // A stray continuation byte and the leads C0, C1 and F5 to FF match no branch, so need stays 0
    // and that one byte gives one U+FFFD.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    size_t next = i + 1;
    bool ok = need > 0;
    // Each continuation byte adds six bits: E2 82 AC starts with cp 2, then 2 * 64 + 2 = 0x82,
    // then 0x82 * 64 + 0x2C = 0x20AC.
    for (int k = 0; ok && k < need; ++k, ++next) {
      const uint8_t c = next < s.size() ? static_cast<uint8_t>(s[next]) : 0;
      if (next >= s.size() || c < low || c > high) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
      // Just the second byte has a narrowed range; later ones take the full 80 to BF.
      low = 0x80, high = 0xBF;
    }
    out.push_back(ok ? cp : 0xFFFD);
    // On failure next is at the byte that did not fit, which is read again as a possible start. ED
    // A0 80 therefore gives three U+FFFD: A0 is refused after ED, then A0 and 80 each stand alone.
    i = next;
  }
  return out;
}

}  // namespace

bool KsyKnownEncoding(const std::string& encoding) { return EncodingOf(encoding) != TKsyEnc::Unknown; }

std::string KsyDecode(const std::string& bytes, const std::string& encoding) {
  std::string out;
  switch (EncodingOf(encoding)) {
    case TKsyEnc::Utf8:
    case TKsyEnc::Unknown:
      for (uint32_t cp : CodePoints(bytes)) AppendUtf8(out, cp);
      return out;
    case TKsyEnc::Ascii:
    case TKsyEnc::Latin1:
      // Latin-1 needs no table, as its byte values are the code points.
      for (char c : bytes) AppendUtf8(out, static_cast<uint8_t>(c));
      return out;
    case TKsyEnc::Cp1252:
      for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        // Slots that hold 0 pass the byte through as its own code point: 0x80 gives U+20AC, but
        // 0x81 gives U+0081.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? (kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : b) : b);
      }
      return out;
    case TKsyEnc::Cp437:
      for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        AppendUtf8(out, b >= 0x80 ? kCp437High[b - 0x80] : b);
      }
      return out;
    case TKsyEnc::Utf16Le:
    case TKsyEnc::Utf16Be: {
      // Both byte orders share this branch and differ in how two bytes make a unit. A byte order
      // mark is not looked for; it comes out as U+FEFF.
      const bool le = EncodingOf(encoding) == TKsyEnc::Utf16Le;
      std::vector<uint16_t> units;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
        units.push_back(le ? static_cast<uint16_t>(a | b << 8) : static_cast<uint16_t>(b | a << 8));
      }
      for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // A high surrogate counts only with a low one right after it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i skips the second half. A half without
        // its partner becomes U+FFFD.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
          ++i;
        } else {
          AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        }
      }
      // An odd last byte was left out of the units and shows as one U+FFFD.
      if (bytes.size() % 2) AppendUtf8(out, 0xFFFD);
      return out;
    }
  }
  return out;
}

// The out string must not be the same object as utf8, since it is cleared before the text is read.
// On false it holds the bytes written before the character that did not fit, so its content is of
// use only after true.
bool KsyEncode(const std::string& utf8, const std::string& encoding, std::string& out) {
  out.clear();
  const TKsyEnc enc = EncodingOf(encoding);
  for (uint32_t cp : CodePoints(utf8)) {
    switch (enc) {
      case TKsyEnc::Utf8:
      case TKsyEnc::Unknown:
        AppendUtf8(out, cp);
        break;
      case TKsyEnc::Ascii:
        if (cp >= 0x80) return false;
        out += static_cast<char>(cp);
        break;
      case TKsyEnc::Latin1:
        if (cp >= 0x100) return false;
        out += static_cast<char>(cp);
        break;
      case TKsyEnc::Cp1252:
      case TKsyEnc::Cp437: {
        // These ranges equal their code points. Taking them first also keeps U+0000 from matching
        // the table's empty slots.
        if (cp < 0x80 || (enc == TKsyEnc::Cp1252 && cp >= 0xA0 && cp < 0x100)) {
          out += static_cast<char>(cp);
          break;
        }
        const uint16_t* table = enc == TKsyEnc::Cp1252 ? kCp1252High.data() : kCp437High.data();
        const size_t n = enc == TKsyEnc::Cp1252 ? kCp1252High.size() : kCp437High.size();
        const uint16_t* hit = std::find(table, table + n, static_cast<uint16_t>(cp));
        // The search compared just the low 16 bits, so a larger code point may have hit by chance;
        // U+120AC would look like U+20AC without this test.
        if (cp > 0xFFFF || hit == table + n) return false;
        out += static_cast<char>(0x80 + (hit - table));
        break;
      }
      case TKsyEnc::Utf16Le:
      case TKsyEnc::Utf16Be: {
        auto put = [&](uint16_t u) {
          const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
          if (enc == TKsyEnc::Utf16Le) out += lo, out += hi;
          else out += hi, out += lo;
        };
        if (cp >= 0x10000) {
          // The reverse of the pairing in KsyDecode: 0x1F600 leaves 0xF600, whose upper bits 0x3D
          // give D83D and lower ten bits 0x200 give DE00.
          put(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
          put(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
          put(static_cast<uint16_t>(cp));
        }
        break;
      }
    }
  }
  return true;
}
