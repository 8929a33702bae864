#include "foundation/XmStartupTools.h"

#include "foundation/XmBestFit1252.h"

namespace XmStartup {

namespace {

// The base letter of an accented letter of Windows-1252 (0 where a character
// has no decomposition into letter and mark).
wchar_t BaseLetter(wchar_t c) {
  static const char latin1[] =
      "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0"   // C0..DF
      "aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";   // E0..FF
  if (c >= 0xC0 && c <= 0xFF) return static_cast<wchar_t>(static_cast<unsigned char>(latin1[c - 0xC0]));
  switch (c) {
    case 0x160: return L'S';
    case 0x161: return L's';
    case 0x17D: return L'Z';
    case 0x17E: return L'z';
    case 0x178: return L'Y';
  }
  return 0;
}

// The characters of Windows-1252 bytes 80..9F (0: no character).
constexpr wchar_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Windows-1252 byte of a character, or -1 when it has none.
int ToCp1252(wchar_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] && kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

wchar_t FromCp1252(int b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b); }

bool IsKept(int b) {
  return b == ' ' || b == '-' || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool IsDeleted(int b) {
  switch (b) {
    case 0x5E: case 0x60: case 0x88: case 0x98: case 0xA8: case 0xAF: case 0xB4: case 0xB7: case 0xB8:
    case 0x8A: case 0x8E: case 0x9A: case 0x9E: case 0x9F:
      return true;
    case 0xC6: case 0xD0: case 0xD7: case 0xDE: case 0xDF: case 0xE6: case 0xF0: case 0xF7: case 0xFE:
      return false;
  }
  return b >= 0xC0 && b <= 0xFF;
}

}  // namespace

String MakeFolderNameSafe(std::wstring_view name, bool removeSpaces) {
  // Windows-1252 with best fit ("L" for L with stroke), then accented
  // letters split into base letter and mark, whose mark is deleted: only the
  // base letter remains. The ring of "a with ring" and the caron of "s with
  // caron" go like the other marks, although the system's conversion gives
  // them bytes outside the deleted class ("_"): the folder name keeps the
  // base letter alone, as for every accented letter.
  std::vector<int> bytes;
  bytes.reserve(name.size());
  for (wchar_t c : name) {
    int b = ToCp1252(c);
    if (b < 0) b = BestFit1252(c);
    if (b < 0) b = '?';
    if (wchar_t base = BaseLetter(FromCp1252(b))) b = base;
    bytes.push_back(b);
  }
  size_t b = 0, e = bytes.size();
  while (b < e && bytes[b] <= 32) ++b;
  while (e > b && bytes[e - 1] <= 32) --e;
  String out;
  for (size_t i = b; i < e; ++i) {
    int c = bytes[i];
    if (c == ' ' && removeSpaces) continue;
    if (c < 32 || IsDeleted(c)) continue;
    out += IsKept(c) ? static_cast<wchar_t>(c) : L'_';
  }
  return out;
}

String AddTrailingBackslash(std::wstring_view path) {
  String s(path);
  if (!s.empty() && s.back() != L'\\') s += L'\\';
  return s;
}

String RemoveTrailingBackslash(std::wstring_view path) {
  String s(path);
  if (!s.empty() && s.back() == L'\\') s.pop_back();
  return s;
}

String ExtractFileNamePart(std::wstring_view path) {
  size_t p = path.find_last_of(L"\\:");
  return String(p == std::wstring_view::npos ? path : path.substr(p + 1));
}

String ExtractFileFolder(std::wstring_view path) {
  return String(path.substr(0, path.size() - ExtractFileNamePart(path).size()));
}

String GetLangsFolder(std::wstring_view path) { return ExtractFileFolder(path) + L"Langs\\"; }

bool IsSameInstallFolder(std::wstring_view installLocation, std::wstring_view programFile) {
  if (installLocation.empty()) return false;
  // Letter case is ignored, as Windows ignores it in folder names: an
  // installed copy must not pass for a portable one over "program files".
  String location = AddTrailingBackslash(ExtractFileFolder(installLocation));
  String folder = AddTrailingBackslash(ExtractFileFolder(programFile));
  return SameText(location, folder);
}

String ReplaceExtension(std::wstring_view path, std::wstring_view ext) {
  String name = ExtractFileNamePart(path);
  if (name.empty()) return String();
  String folder(path.substr(0, path.size() - name.size()));
  size_t dot = name.rfind(L'.');
  if (dot != String::npos) name.resize(dot);
  if (!ext.empty() && ext.front() != L'.') name += L'.';
  return folder + name + String(ext);
}

}  // namespace XmStartup
