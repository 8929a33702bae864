// Character maps of the system's code pages.
#include <windows.h>

#include <mutex>

#include "data/XmEncodings.h"

namespace {

// What DOS showed for the control codes of code page 437, for systems whose
// conversion ignores the request for glyph characters.
const wchar_t kOemGlyphs[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The maps have exactly one entry per byte, so a page with multi-byte characters, such as 932, is
// refused even when it is installed.
bool SingleByteCodePage(UINT cp) {
  CPINFO info;
  return IsValidCodePage(cp) && GetCPInfo(cp, &info) && info.MaxCharSize == 1;
}

// The locale gives its code page as text. Text that is no positive number leaves the fallback in
// place, and so does a page that fails the single-byte test. The fallback is tested too, so 0
// tells the caller that neither page can be used.
uint32_t LocaleCodePage(LCTYPE type, uint32_t fallback) {
  wchar_t buf[16];
  uint32_t cp = fallback;
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, type, buf, 16) > 0) {
    int32_t v;
    if (TryStrToInt(buf, v) && v > 0) cp = static_cast<uint32_t>(v);
  }
  if (!SingleByteCodePage(cp)) cp = fallback;
  return SingleByteCodePage(cp) ? cp : 0;
}

// Bytes are judged by the character they map to, not by their own value: byte 0x01 shown as U+263A
// is no control character, while one mapped to U+0001 is. The explicit length of 256 carries the
// call past the NUL at index 0.
void MarkControls(const TCharMap& map, TControlChars& controls) {
  WORD types[256] = {};
  GetStringTypeW(CT_CTYPE1, map.data(), 256, types);
  for (int i = 0; i < 256; ++i) controls[static_cast<size_t>(i)] = (types[i] & C1_CNTRL) != 0;
}

struct Tables {
  TCharMap map{};
  TControlChars controls{};
};

enum { csAnsi, csOem, csMac, csEbcdic };

// Each set is built on first use under its own flag, and simultaneous callers wait for it.
// Afterwards the tables are only read, so the reference needs no lock. The index is not checked:
// set must be one of the four constants.
const Tables& Get(int set) {
  static Tables tables[4];
  static std::once_flag once[4];
  std::call_once(once[set], [set] {
    Tables& t = tables[set];
    switch (set) {
      case csAnsi: BuildCharMap(GetAnsiCodePage(), t.map, t.controls); break;
      case csOem: BuildCharMap(437, t.map, t.controls); break;
      case csMac:
        if (uint32_t cp = MacCodePage())
          BuildCharMap(cp, t.map, t.controls);
        else
          GetBuiltInMacCharMap(t.map, t.controls);
        break;
      case csEbcdic:
        if (uint32_t cp = EbcdicCodePage())
          BuildCharMap(cp, t.map, t.controls);
        else
          GetBuiltInEbcdicCharMap(t.map, t.controls);
        break;
    }
  });
  return tables[set];
}

}  // namespace

// A multi-byte system page, such as 932 or UTF-8, gives 1252 instead.
uint32_t GetAnsiCodePage() {
  UINT acp = GetACP();
  return SingleByteCodePage(acp) ? acp : 1252;
}

uint32_t MacCodePage() { return LocaleCodePage(LOCALE_IDEFAULTMACCODEPAGE, 10000); }
uint32_t EbcdicCodePage() { return LocaleCodePage(LOCALE_IDEFAULTEBCDICCODEPAGE, 500); }

void BuildCharMap(uint32_t codePage, TCharMap& map, TControlChars& controlChars) {
  char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  int n = MultiByteToWideChar(codePage, MB_USEGLYPHCHARS, bytes, 256, map.data(), 256);
  // Any result but one character per byte discards the whole conversion for an identity map, where
  // 0xE4 becomes U+00E4.
  if (n != 256) {
    for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<wchar_t>(i);
  }
  if (codePage == 437) {
    // Some systems return the control codes themselves instead of glyphs.
    for (int i = 1; i < 32; ++i)
      if (map[static_cast<size_t>(i)] == static_cast<wchar_t>(i)) map[static_cast<size_t>(i)] = kOemGlyphs[i];
    if (map[0x7F] == 0x7F) map[0x7F] = 0x2302;
  }
  // Must follow the glyph replacement, because it classifies the finished map.
  MarkControls(map, controlChars);
}

void GetAnsiCharMap(TCharMap& map) { map = Get(csAnsi).map; }
void GetAnsiControlChars(TControlChars& c) { c = Get(csAnsi).controls; }
void GetOemCharMap(TCharMap& map) { map = Get(csOem).map; }
void GetOemControlChars(TControlChars& c) { c = Get(csOem).controls; }
void GetMacCharMap(TCharMap& map) { map = Get(csMac).map; }
void GetMacControlChars(TControlChars& c) { c = Get(csMac).controls; }
void GetEbcdicCharMap(TCharMap& map) { map = Get(csEbcdic).map; }
void GetEbcdicControlChars(TControlChars& c) { c = Get(csEbcdic).controls; }

// For an unknown charset both outputs stay untouched.
bool GetCharSetTables(int charset, TCharMap& map, TControlChars& controls) {
  switch (charset) {
    case 0: GetAnsiCharMap(map); GetAnsiControlChars(controls); return true;
    case 1: GetOemCharMap(map); GetOemControlChars(controls); return true;
    case 2: GetMacCharMap(map); GetMacControlChars(controls); return true;
    case 3: GetEbcdicCharMap(map); GetEbcdicControlChars(controls); return true;
    default: return false;
  }
}
