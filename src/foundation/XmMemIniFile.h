#pragma once
// An INI file held in memory: read once, changed in memory, written once.
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

class TMemIniFile {
 public:
  explicit TMemIniFile(String fileName = String()) : fileName_(std::move(fileName)) {}

  const String& FileName() const { return fileName_; }
  void SetFileName(String name) { fileName_ = std::move(name); }
  // Section and value names match without letter case when not set.
  bool CaseSensitive = false;

  // Text from file bytes: the byte-order mark chooses UTF-8 or UTF-16 (little
  // or big endian); without one the system ANSI code page (Windows-1252 in
  // the portable build).
  static String DecodeBytes(std::string_view bytes);
  // UTF-8 with byte-order mark, lines ending with CR LF.
  std::string EncodeBytes() const;

  void SetText(std::wstring_view text);
  String GetText() const;
  void Clear() { sections_.clear(); }

  bool SectionExists(std::wstring_view section) const;
  bool ValueExists(std::wstring_view section, std::wstring_view name) const;
  // The first value of that name; `def` when there is none.
  String ReadString(std::wstring_view section, std::wstring_view name, std::wstring_view def) const;
  // Replaces the first value of that name, or adds it at the section's end
  // (creating the section at the end of the file).
  void WriteString(std::wstring_view section, std::wstring_view name, std::wstring_view value);
  void DeleteKey(std::wstring_view section, std::wstring_view name);
  void EraseSection(std::wstring_view section);
  std::vector<String> ReadSections() const;
  // Names of the section's values in file order.
  std::vector<String> ReadSection(std::wstring_view section) const;
  size_t ValueCount(std::wstring_view section) const;

 private:
  struct Line {
    String name;
    String value;
    bool hasValue;  // a line without "=" is kept as it stands in `name`
  };
  struct Section {
    String name;
    std::vector<Line> lines;
  };
  bool Same(std::wstring_view a, std::wstring_view b) const { return CaseSensitive ? a == b : SameText(a, b); }
  const Section* Find(std::wstring_view section) const;
  Section* Find(std::wstring_view section);
  const Line* FindLine(const Section& s, std::wstring_view name) const;

  String fileName_;
  std::vector<Section> sections_;
};
