/*
 * Exercises the text side of the configuration storage: INI parsing and writing, path rules, the
 * codecs for strings, numbers and dates, folder names, and the choice of a storage place. Most
 * cases sit in tables of input and expected result that a loop feeds to one function, so a new
 * case is usually one more row. Inputs are literals in memory, and the storage choice asks lambdas
 * instead of a disk. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/XmMemIniFile.h"
#include "foundation/XmPersistentConfig.h"
#include "foundation/XmStartupTools.h"

namespace {

TEST(XmMemIniFile, ParsesCommentsBlanksDuplicatesAndStrayLines) {
  TMemIniFile ini;
  // The input mixes CR LF, a lone LF and a lone CR as line ends. The orphan line stands before the
  // first header, so it belongs to no section and is lost, while the stray line inside a section
  // is kept for GetText.
  ini.SetText(
      L"orphan=dropped\r\n"
      L"; a comment\r\n"
      L"\r\n"
      L"  [ \\Position\\FormMain\\ ]  \r\n"
      L"Left = 10\r\n"
      L"left=20\n"
      L"no equals here\r"
      L"Name=a=b\r\n"
      L"[\\]\r\n"
      L"WriteProtected=1");
  EXPECT_EQ(ini.ReadSections(), (std::vector<String>{L"\\Position\\FormMain\\", L"\\"}));
  EXPECT_EQ(ini.ReadString(L"\\position\\formmain\\", L"LEFT", L"x"), L"10");  // first of duplicates
  // The line splits at its first equals sign, so the value may contain further ones.
  EXPECT_EQ(ini.ReadString(L"\\Position\\FormMain\\", L"Name", L""), L"a=b");
  // Both duplicates are listed, but the line without an equals sign is not a value and does not
  // appear.
  EXPECT_EQ(ini.ReadSection(L"\\Position\\FormMain\\"), (std::vector<String>{L"Left", L"left", L"Name"}));
  EXPECT_FALSE(ini.ValueExists(L"\\Position\\FormMain\\", L"orphan"));
  EXPECT_EQ(ini.ReadString(L"\\", L"WriteProtected", L""), L"1");
  // Stray lines and duplicates are written back as they were read.
  EXPECT_EQ(ini.GetText(),
            L"[\\Position\\FormMain\\]\r\nLeft=10\r\nleft=20\r\nno equals here\r\nName=a=b\r\n\r\n"
            L"[\\]\r\nWriteProtected=1\r\n\r\n");
}

TEST(XmMemIniFile, WritesUtf8WithBomAndReadsEveryEncoding) {
  TMemIniFile ini;
  ini.WriteString(L"\\A\\", L"V", L"\u00e4\u20ac");
  ini.WriteString(L"\\", L"W", L"1");
  ini.WriteString(L"\\a\\", L"v", L"2");  // same section and value, other letter case
  std::string bytes = ini.EncodeBytes();
  EXPECT_EQ(bytes, "\xEF\xBB\xBF[\\A\\]\r\nV=2\r\n\r\n[\\]\r\nW=1\r\n\r\n");

  // The UTF-16 rows contain zero bytes, so they need an explicit length: 2 bytes of mark plus 3
  // units of 2 bytes make 8. The last row expects a code page that maps E4 to a-umlaut, such as
  // Windows-1252.
  struct Row {
    std::string bytes;
    const wchar_t* text;
  } rows[] = {
      {"\xEF\xBB\xBFx=\xC3\xA4", L"x=\u00e4"},
      {std::string("\xFF\xFEx\0=\0\xE4\0", 8), L"x=\u00e4"},
      {std::string("\xFE\xFF\0x\0=\0\xE4", 8), L"x=\u00e4"},
      {"x=\xE4", L"x=\u00e4"},  // no mark: the ANSI code page
  };
  for (const auto& r : rows) EXPECT_EQ(TMemIniFile::DecodeBytes(r.bytes), r.text);
}

TEST(XmMemIniFile, EraseAndDelete) {
  TMemIniFile ini;
  ini.SetText(L"[a]\nx=1\ny=2\n[b]\nz=3\n");
  ini.DeleteKey(L"A", L"X");
  EXPECT_EQ(ini.ReadSection(L"a"), (std::vector<String>{L"y"}));
  ini.EraseSection(L"B");
  EXPECT_FALSE(ini.SectionExists(L"b"));
  // The switch takes effect on data already loaded. Section "a" still holds y, so the lookup fails
  // just because "A" no longer matches it.
  ini.CaseSensitive = true;
  EXPECT_FALSE(ini.ValueExists(L"A", L"y"));
}

// A normalized path starts and ends with a backslash and has its outer blanks trimmed; empty text
// becomes the root.
TEST(XmConfigText, NormalizePath) {
  struct Row {
    const wchar_t* in;
    const wchar_t* out;
  } rows[] = {{L"", L"\\"},         {L"\\", L"\\"},       {L"  \\  ", L"\\"},  {L"A\\B", L"\\A\\B\\"},
              {L"\\A\\B", L"\\A\\B\\"}, {L"A\\B\\", L"\\A\\B\\"}, {L" Position\\FormMain ", L"\\Position\\FormMain\\"}};
  for (const auto& r : rows) EXPECT_EQ(NormalizePath(r.in), r.out) << r.in;
  // IsSafePath is handed the cleaning function. With this one "a.b" would turn into "a_b", so a
  // path holding that part is refused.
  auto safe = [](std::wstring_view s) { return XmStartup::MakeFolderNameSafe(s, false); };
  EXPECT_TRUE(IsSafePath(L"\\", safe));
  EXPECT_TRUE(IsSafePath(L"\\Position\\FormMain\\", safe));
  // An empty part between two backslashes is accepted, whereas a missing leading backslash is not.
  EXPECT_TRUE(IsSafePath(L"\\a\\\\b\\", safe));
  EXPECT_FALSE(IsSafePath(L"\\a.b\\", safe));
  EXPECT_FALSE(IsSafePath(L"a\\", safe));
  EXPECT_FALSE(IsSafePath(L"", safe));
}

// Plain text is stored as it is. Outer blanks, enclosing quotes or an empty value call for a pair
// of double quotes. Apostrophes and control characters call for runs in apostrophes with #code
// between them: it's becomes 'it'#39's'. A value that starts with such a character gets an empty
// run first, because the decoder knows this form by its leading apostrophe; a bare #65 stays
// literal text.
TEST(XmConfigText, EncodeStringTable) {
  struct Row {
    const wchar_t* value;
    const wchar_t* stored;
  } rows[] = {
      {L"Hello", L"Hello"},
      {L" x", L"\" x\""},
      {L"it's", L"\"'it'#39's'\""},
      {L"\tab", L"\"''#9'ab'\""},
      {L"", L"\"\""},
      {L"\"quoted\"", L"\"\"quoted\"\""},
      {L"a\r\nb", L"\"'a'#13#10'b'\""},
      {L"#65", L"#65"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(EncodeString(r.value), r.stored) << r.value;
    EXPECT_EQ(DecodeString(EncodeString(r.value)), r.value) << r.value;
  }
}

// The expected value is a String, since "''#" without digits decodes to one NUL character, which a
// plain pointer could not express. Two adjoining runs simply join: 'a''b' gives ab, not an escaped
// apostrophe. A single double quote is no pair and stays.
TEST(XmConfigText, DecodeStringTable) {
  struct Row {
    const wchar_t* stored;
    String value;
  } rows[] = {{L"''#65", L"A"},     {L"''#", String(1, L'\0')}, {L"#65", L"#65"}, {L"\"\"", L""},
              {L"\"abc\"", L"abc"}, {L"'a''b'", L"ab"},         {L"\"", L"\""},   {L"'x'#66#67", L"xBC"}};
  for (const auto& r : rows) EXPECT_EQ(DecodeString(r.stored), r.value) << r.stored;
  // The three faults are an unclosed run, a letter outside a run and a trailing blank. The message
  // is compared too, so the exception is caught by hand, and a normal return has to be reported as
  // a failure.
  for (const wchar_t* bad : {L"'abc", L"'a'x", L"'a' "}) {
    try {
      DecodeString(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EPersistentConfig& e) {
      EXPECT_EQ(e.Message, L"A string from the configuration is faulty and could therefore not be decoded");
    }
  }
  // 65535 is the largest UTF-16 code unit. One more raises a range error instead of the error for
  // faulty text.
  EXPECT_THROW(DecodeString(L"''#65536"), ERangeError);
}

TEST(XmConfigText, NumbersAndDates) {
  // The form is fixed: 15 significant digits, a point, and an exponent with a sign and four
  // digits. The parser also takes shorter text such as -2.5, but no comma and no hexadecimal.
  EXPECT_EQ(FormatConfigFloat(1.5), L"1.50000000000000E+0000");
  EXPECT_EQ(FormatConfigFloat(-1234.5), L"-1.23450000000000E+0003");
  EXPECT_DOUBLE_EQ(ParseConfigFloat(L"1.50000000000000E+0000"), 1.5);
  EXPECT_DOUBLE_EQ(ParseConfigFloat(L"-2.5"), -2.5);
  EXPECT_THROW(ParseConfigFloat(L"1,5"), EConvertError);
  EXPECT_THROW(ParseConfigFloat(L"0x10"), EConvertError);
  EXPECT_THROW(ParseConfigFloat(L""), EConvertError);

  struct IntRow {
    const wchar_t* text;
    int64_t value;
  } ints[] = {{L"0x1F", 31}, {L"0X1f", 31}, {L"$1F", 31}, {L"-12", -12}, {L"9223372036854775807", INT64_MAX}};
  for (const auto& r : ints) EXPECT_EQ(ParseConfigInt64(r.text), r.value) << r.text;
  // The last entry is INT64_MAX plus one, which has to fail rather than wrap around.
  for (const wchar_t* bad : {L"0x", L"abc", L"", L"1.5", L"9223372036854775808"})
    EXPECT_THROW(ParseConfigInt64(bad), EConvertError) << bad;

  EXPECT_EQ(FormatConfigCurrency(15000), L"15000");
  EXPECT_EQ(ParseConfigCurrency(L"15000"), 15000);
  EXPECT_EQ(ParseConfigCurrency(L"1.4999"), 1);

  // Dates are doubles that count days from 1899-12-30, with the time of day as the fraction: 2 is
  // 1900-01-01 and 0.5 is noon.
  double dt = EncodeDateTime(2026, 12, 12, 7, 5, 9, 42);
  EXPECT_EQ(FormatConfigDateTime(dt), L"2026-12-12T07:05:09.042");
  EXPECT_DOUBLE_EQ(ParseConfigDateTime(L"2026-12-12T07:05:09.042"), dt);
  EXPECT_EQ(FormatConfigDate(0), L"1899-12-30");
  EXPECT_EQ(FormatConfigDate(2), L"1900-01-01");
  EXPECT_DOUBLE_EQ(ParseConfigDate(L"1900-01-01"), 2);
  EXPECT_DOUBLE_EQ(ParseConfigTime(L"12:00:00.000"), 0.5);
  EXPECT_DOUBLE_EQ(ParseConfigTime(L"06:00"), 0.25);
  EXPECT_THROW(ParseConfigDate(L"2026-02-30"), EConvertError);
  EXPECT_THROW(ParseConfigTime(L"24:00:00"), EConvertError);

  uint8_t bytes[3] = {0x00, 0xAB, 0x7F}, back[3] = {};
  EXPECT_EQ(BinaryToConfigHex(bytes, 3), L"00AB7F");
  EXPECT_TRUE(ConfigHexToBinary(L"00ab7F", back, 3));
  EXPECT_EQ(std::memcmp(bytes, back, 3), 0);
  uint8_t four[4];
  // The digit count has to fit the buffer exactly: six digits are three bytes, so a request for
  // four is refused.
  EXPECT_FALSE(ConfigHexToBinary(L"00AB7F", four, 4));
  EXPECT_FALSE(ConfigHexToBinary(L"00AG7F", back, 3));
}

TEST(XmStartupTools, SafeFolderNamesAndPaths) {
  // Outer blanks are trimmed even when removeSpaces is false; the flag takes out the inner ones as
  // well. A tab disappears, while punctuation such as a point or a slash turns into an underscore.
  struct Row {
    const wchar_t* name;
    bool removeSpaces;
    const wchar_t* safe;
  } rows[] = {
      {L"  \u00c9cole & Soci\u00e9t\u00e9  ", false, L"Ecole _ Societe"},
      {L"My Company", true, L"MyCompany"},
      {L"Kov", false, L"Kov"},
      {L"a.b/c", false, L"a_b_c"},
      {L"\u00c6ther\u00d8", false, L"_ther"},  // no decomposition: "_" or deleted
      {L"\u041a\u043e\u0432", false, L"___"},
      {L"x\ty", false, L"xy"},
      // Letters outside Windows-1252 take their best fit.
      {L"\u0141\u00f3d\u017a", false, L"Lodz"},
      {L"Ko\u010d Ka\u015f", true, L"KocKas"},
      {L"\uff2b\uff4f\uff56", false, L"Kov"},  // full-width forms
      {L"Cafe\u0301", false, L"Cafe"},          // a lone mark goes like the others
      {L"\u0110uro", false, L"_uro"},           // D with stroke fits to Eth
  };
  for (const auto& r : rows) EXPECT_EQ(XmStartup::MakeFolderNameSafe(r.name, r.removeSpaces), r.safe) << r.name;

  using namespace XmStartup;
  // Empty text stays empty; a backslash added here would turn "no folder" into the root of the
  // current drive.
  EXPECT_EQ(AddTrailingBackslash(L""), L"");
  EXPECT_EQ(AddTrailingBackslash(L"C:\\a"), L"C:\\a\\");
  EXPECT_EQ(RemoveTrailingBackslash(L"C:\\a\\"), L"C:\\a");
  EXPECT_EQ(ExtractFileNamePart(L"C:\\a\\b.exe"), L"b.exe");
  EXPECT_EQ(ExtractFileNamePart(L"C:"), L"");
  EXPECT_EQ(ExtractFileFolder(L"C:\\a\\b.exe"), L"C:\\a\\");
  EXPECT_EQ(GetLangsFolder(L"C:\\a\\b.exe"), L"C:\\a\\Langs\\");
  EXPECT_EQ(ReplaceExtension(L"C:\\a\\Kov.exe", L""), L"C:\\a\\Kov");
  EXPECT_EQ(ReplaceExtension(L"C:\\a\\Kov", L"DEU"), L"C:\\a\\Kov.DEU");
  // A path that ends in a backslash names no file, so the result is empty instead of a file that
  // consists of an extension.
  EXPECT_EQ(ReplaceExtension(L"C:\\a\\", L"x"), L"");

  struct Install {
    const wchar_t* location;
    const wchar_t* program;
    bool installed;
  } installs[] = {
      {L"C:\\Program Files\\Kov\\", L"C:\\Program Files\\Kov\\Kov.exe", true},
      {L"c:\\program files\\KOV\\", L"C:\\Program Files\\Kov\\Kov.exe", true},  // no letter case in paths
      {L"C:\\Program Files\\Kov\\", L"D:\\Copy\\Kov.exe", false},
      {L"", L"C:\\Kov.exe", false},
  };
  for (const auto& r : installs) EXPECT_EQ(IsSameInstallFolder(r.location, r.program), r.installed) << r.location;
}

TEST(XmStorageChoice, Matrix) {
  // exists: class index * 10 + location of every existing configuration.
  struct Row {
    // In the codes, 2 is class 0 at the portable place, 10 is class 1 for the current user and 11
    // is class 1 for all users. Where both classes have a configuration at the same place, class 0
    // wins.
    bool portable;
    std::vector<int> existing;
    int cls;
    TStorageLocation loc;
    bool created;
  } rows[] = {
      {true, {}, 0, slPortableSingleUserSettings, true},
      {true, {2, 10}, 0, slPortableSingleUserSettings, false},
      {true, {0, 10}, 0, slPortableSingleUserSettings, true},  // a portable copy never looks elsewhere
      {false, {}, 0, slCurrentUserSettings, true},
      {false, {2}, 0, slCurrentUserSettings, true},  // an installed copy ignores "Settings" beside it
      {false, {10}, 1, slCurrentUserSettings, false},
      {false, {10, 0}, 0, slCurrentUserSettings, false},  // the INI file wins
      {false, {11, 1}, 0, slAllUsersSettings, false},
      {false, {11}, 1, slAllUsersSettings, false},
  };
  // Class 1 cannot store at the portable place, so a portable copy is left with class 0.
  auto supports = [](int cls, TStorageLocation l) { return cls == 0 || l != slPortableSingleUserSettings; };
  for (const auto& r : rows) {
    auto exists = [&](int cls, TStorageLocation l) {
      return std::find(r.existing.begin(), r.existing.end(), cls * 10 + l) != r.existing.end();
    };
    auto c = ChooseStorageCandidate(r.portable, supports, exists);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->ClassIndex, r.cls);
    EXPECT_EQ(c->Location, r.loc);
    EXPECT_EQ(c->Created, r.created);
  }
  // When no class supports the portable place, the result is empty; the choice does not fall back
  // to the user's folders.
  EXPECT_FALSE(ChooseStorageCandidate(true, [](int, TStorageLocation l) { return l != slPortableSingleUserSettings; },
                                      [](int, TStorageLocation) { return false; })
                   .has_value());
}

}  // namespace
