/*
 * Checks how paths are taken apart, which byte strings count as UTF-8, and how text that arrives
 * in pieces is decoded, using literal inputs and expected results. The decoder rows each get a
 * fresh decoder, take their pieces in order and end with Finish, because bytes held back from the
 * last piece come out there.
 */
#include <gtest/gtest.h>

#include "foundation/XmHttp.h"
#include "foundation/XmSystem.h"

namespace {

TEST(XmSystemPaths, Table) {
  // A bare drive stays as it is: "C:\" would name the root instead of the drive's current folder.
  EXPECT_EQ(AddTrailingBackslash(L"C:"), L"C:");
  EXPECT_EQ(AddTrailingBackslash(L"C:\\Dir"), L"C:\\Dir\\");
  EXPECT_EQ(AddTrailingBackslash(L"C:\\Dir\\"), L"C:\\Dir\\");
  EXPECT_EQ(AddTrailingBackslash(L""), L"");
  EXPECT_EQ(ExtractFolderPart(L"C:file.txt"), L"C:");
  EXPECT_EQ(ExtractFolderPart(L"file.txt"), L"");
  EXPECT_EQ(ExtractFolderPart(L"C:\\a\\b.txt"), L"C:\\a\\");
  EXPECT_EQ(ExtractNamePart(L"C:\\a\\b.txt:Zone.Identifier", true), L"b.txt");
  EXPECT_EQ(ExtractNamePart(L"C:\\a\\b.txt:Zone.Identifier", false), L"b.txt:Zone.Identifier");
  EXPECT_EQ(ExtractNamePart(L"C:b.txt", true), L"b.txt");
  EXPECT_EQ(GetFilterExtension(L"Text files|*.txt"), L".txt");
  EXPECT_EQ(GetFilterExtension(L"All files|*.*"), L".*");
  EXPECT_EQ(GetFilterExtension(L"No pattern"), L"");
}

// The invalid rows include an overlong form (C0 80), a surrogate (ED A0 80) and a value above
// U+10FFFF (F4 90 80 80).
TEST(XmDownloadText, Utf8Validation) {
  struct Row {
    std::string bytes;
    bool valid;
  } rows[] = {{"", true},          {"abc", true},          {"\xC3\xA4", true},      {"\xE2\x82\xAC", true},
              {"\xF0\x9F\x98\x80", true}, {"\xC3", false},  {"\xC0\x80", false},     {"\xED\xA0\x80", false},
              {"\xF4\x90\x80\x80", false}, {"caf\xE9", false}, {"\x80", false}};
  for (const auto& r : rows) EXPECT_EQ(IsValidUtf8(r.bytes), r.valid) << r.bytes;
}

TEST(XmDownloadText, CharactersSplitBetweenPiecesStayWhole) {
  // The ANSI stand-in marks its output so the test sees which way a piece went.
  auto ansi = [](std::string_view b) {
    String s = L"<";
    for (char c : b) s += static_cast<wchar_t>(static_cast<uint8_t>(c));
    return s + L">";
  };
  struct Row {
    std::vector<std::string> pieces;
    String text;
  } rows[] = {
      {{"Gr\xC3", "\xBC\xC3\x9F" "e"}, L"Gr\u00fc\u00dfe"},
      {{"\xE2", "\x82", "\xAC!"}, L"\u20ac!"},
      {{"\xF0\x9F", "\x98\x80"}, String{wchar_t(0xD83D), wchar_t(0xDE00)}},  // UTF-16 units on every build
      {{"caf\xE9"}, L"caf<\xE9>"},               // a lone lead byte at the end is ANSI text
      {{"caf\xE9", "s"}, L"caf<\xE9s>"},
      {{"ok", "caf\xE9 x"}, L"ok<caf\xE9 x>"},   // only the bad piece falls back
      {{"", "a"}, L"a"},
  };
  for (const auto& r : rows) {
    TDownloadTextDecoder d(ansi);
    String text;
    // With "caf\xE9" and "s", E9 could begin a longer character, so it must wait; "s" disproves
    // that and both bytes go to the ANSI function together.
    for (const auto& p : r.pieces) text += d.Decode(p);
    text += d.Finish();
    EXPECT_EQ(text, r.text);
  }
}

}  // namespace
