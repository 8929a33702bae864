/*
 * Turns INI file bytes into text, the text into an ordered list of sections and lines, and the
 * list back into bytes. Reading goes from DecodeBytes to SetText, writing through EncodeBytes,
 * which takes its text from GetText; no file is opened here. Lookups scan in file order and take
 * the first match, with names compared under CaseSensitive, so that flag should be settled before
 * SetText merges sections of the same name.
 */
#include "foundation/XmMemIniFile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A trailing odd byte is dropped. Little endian 41 00 gives lo = 0x41 and hi = 0, so the unit
// 0x0041; surrogate pairs pass through as two separate units.
String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String s;
  s.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<uint8_t>(bytes[i + (bigEndian ? 1 : 0)]);
    auto hi = static_cast<uint8_t>(bytes[i + (bigEndian ? 0 : 1)]);
    s += static_cast<wchar_t>(lo | (hi << 8));
  }
  return s;
}

String DecodeAnsi(std::string_view bytes) {
#ifdef _WIN32
  if (bytes.empty()) return String();
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  String s(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), s.data(), n);
  return s;
#else
  static const wchar_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  String s;
  s.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    // Only bytes 0x80 to 0x9F need the table, 0x80 taking high[0]; each other byte equals its
    // character code.
    s += (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : static_cast<wchar_t>(b);
  }
  return s;
#endif
}

}  // namespace

String TMemIniFile::DecodeBytes(std::string_view bytes) {
  // The mark is cut off before decoding so that it does not become the first character of the
  // text.
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToString(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return DecodeAnsi(bytes);
}

std::string TMemIniFile::EncodeBytes() const { return "\xEF\xBB\xBF" + StringToUtf8(GetText()); }

// Lines starting with ";" are not stored, so reading a file and writing it again loses them.
void TMemIniFile::SetText(std::wstring_view text) {
  sections_.clear();
  Section* current = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(L"\r\n", pos);
    std::wstring_view raw = text.substr(pos, end == std::wstring_view::npos ? std::wstring_view::npos : end - pos);
    // CR LF counts as one break, and so does a lone CR or LF; a position past the size ends the
    // loop.
    if (end == std::wstring_view::npos) pos = text.size() + 1;
    else pos = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    String line = Trim(raw);
    if (line.empty() || line[0] == L';') continue;
    if (line.front() == L'[' && line.back() == L']' && line.size() >= 2) {
      String name = Trim(std::wstring_view(line).substr(1, line.size() - 2));
      // A repeated heading continues the earlier section. push_back may move the sections in
      // memory, so current is taken afresh after it.
      current = Find(name);
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    if (!current) continue;  // lines before the first section are dropped
    // The first "=" splits the line: "key = a=b" becomes the name "key" and the value "a=b".
    size_t eq = line.find(L'=');
    if (eq == String::npos) current->lines.push_back({line, String(), false});
    else current->lines.push_back({TrimRight(std::wstring_view(line).substr(0, eq)), TrimLeft(std::wstring_view(line).substr(eq + 1)), true});
  }
}

String TMemIniFile::GetText() const {
  String out;
  for (const auto& s : sections_) {
    out += L"[" + s.name + L"]\r\n";
    for (const auto& l : s.lines) out += l.hasValue ? l.name + L"=" + l.value + L"\r\n" : l.name + L"\r\n";
    out += L"\r\n";
  }
  return out;
}

const TMemIniFile::Section* TMemIniFile::Find(std::wstring_view section) const {
  for (const auto& s : sections_)
    if (Same(s.name, section)) return &s;
  return nullptr;
}

TMemIniFile::Section* TMemIniFile::Find(std::wstring_view section) {
  return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->Find(section));
}

const TMemIniFile::Line* TMemIniFile::FindLine(const Section& s, std::wstring_view name) const {
  for (const auto& l : s.lines)
    if (l.hasValue && Same(l.name, name)) return &l;
  return nullptr;
}

bool TMemIniFile::SectionExists(std::wstring_view section) const { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(std::wstring_view section, std::wstring_view name) const {
  const Section* s = Find(section);
  return s && FindLine(*s, name);
}

String TMemIniFile::ReadString(std::wstring_view section, std::wstring_view name, std::wstring_view def) const {
  const Section* s = Find(section);
  const Line* l = s ? FindLine(*s, name) : nullptr;
  return l ? l->value : String(def);
}

// The value is kept as given, but blanks around it last only until the text is parsed again,
// because SetText trims them.
void TMemIniFile::WriteString(std::wstring_view section, std::wstring_view name, std::wstring_view value) {
  Section* s = Find(section);
  if (!s) {
    sections_.push_back({String(section), {}});
    s = &sections_.back();
  }
  if (auto* l = const_cast<Line*>(FindLine(*s, name))) l->value = value;
  else s->lines.push_back({String(name), String(value), true});
}

// Removes the first match only; a later duplicate of the name is then the one ReadString finds.
void TMemIniFile::DeleteKey(std::wstring_view section, std::wstring_view name) {
  Section* s = Find(section);
  if (!s) return;
  auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) { return l.hasValue && Same(l.name, name); });
  if (it != s->lines.end()) s->lines.erase(it);
}

void TMemIniFile::EraseSection(std::wstring_view section) {
  std::erase_if(sections_, [&](const Section& s) { return Same(s.name, section); });
}

std::vector<String> TMemIniFile::ReadSections() const {
  std::vector<String> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

// Lines without "=" are left out and a duplicate name appears each time, so ValueCount counts
// duplicates too.
std::vector<String> TMemIniFile::ReadSection(std::wstring_view section) const {
  std::vector<String> names;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (l.hasValue) names.push_back(l.name);
  return names;
}

size_t TMemIniFile::ValueCount(std::wstring_view section) const { return ReadSection(section).size(); }
