/*
 * Follows a command line from raw text to the files it asks to open: the text is split into
 * parameters, the current folder and this program's path are put in front, and that list becomes
 * open requests with full paths, read-only flags and offsets. Names are resolved against the
 * folder in the first item, so the order of the list matters throughout. The switches that create
 * a configuration are tested apart from this, through a callback that records what would be
 * carried out. Most of the rules stand as tables of input and expected result.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/AppStrings.h"

namespace {

using Strings = std::vector<String>;

// A quote switches grouping on or off wherever it stands and is itself dropped, so pre"fix
// with"post x gives "prefix withpost" and "x". Inside quotes a blank is kept, even as a whole
// parameter, and an unclosed quote runs to the end of the text.
TEST(SplitCommandLine, SplitsAsTheProgramsOwnParameters) {
  struct Case {
    const wchar_t* Text;
    Strings Expected;
  };
  const Case cases[] = {
      {L"Kov.exe a.bin", {L"Kov.exe", L"a.bin"}},
      {L"\"C:\\Program Files\\Kov.exe\" \"my file.bin\" /readonly",
       {L"C:\\Program Files\\Kov.exe", L"my file.bin", L"/readonly"}},
      // Pairs of quotes before a parameter are skipped; inside one they group nothing.
      {L"   \"\"  x", {L"x"}},
      {L"a \"\" b", {L"a", L"b"}},
      {L"a\"\"b", {L"ab"}},
      {L"pre\"fix with\"post x", {L"prefix withpost", L"x"}},
      {L"\"unterminated quote", {L"unterminated quote"}},
      // Every character up to the blank separates.
      {L"a\tb\x01" L"c\r\nd", {L"a", L"b", L"c", L"d"}},
      {L"a \" \" b", {L"a", L" ", L"b"}},
      {L"", {}},
      {L"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.Text), c.Expected) << c.Text;
}

// The first two items are there whatever the line holds, even when it is empty. The first
// parameter of the line is always taken for a program path and dropped, so files start at the
// third item.
TEST(CommandLineItems, AreTheFolderThisProgramAndTheLinesParameters) {
  // The line's own program path gives way to this program's.
  EXPECT_EQ(CommandLineItems(L"C:\\work", L"C:\\Kov\\Kov.exe", L"\"D:\\old\\Kov.exe\" \"a b.bin\" /readonly"),
            (Strings{L"C:\\work", L"C:\\Kov\\Kov.exe", L"a b.bin", L"/readonly"}));
  EXPECT_EQ(CommandLineItems(L"C:\\work", L"C:\\Kov.exe", L"Kov.exe"), (Strings{L"C:\\work", L"C:\\Kov.exe"}));
  EXPECT_EQ(CommandLineItems(L"C:\\work", L"C:\\Kov.exe", L""), (Strings{L"C:\\work", L"C:\\Kov.exe"}));
}

TEST(ResolvePath, NamesThatAreNotAbsoluteResolveAgainstTheFolder) {
  struct Case {
    const wchar_t* Folder;
    const wchar_t* Name;
    const wchar_t* Expected;
  };
  const Case cases[] = {
      {L"C:\\a\\b", L"f.bin", L"C:\\a\\b\\f.bin"},
      {L"C:\\a\\b\\", L"f.bin", L"C:\\a\\b\\f.bin"},
      {L"C:\\a\\b", L"sub\\f.bin", L"C:\\a\\b\\sub\\f.bin"},
      {L"C:\\a\\b", L"..\\f.bin", L"C:\\a\\f.bin"},
      {L"C:\\a\\b", L".\\x\\.\\f.bin", L"C:\\a\\b\\x\\f.bin"},
      {L"C:\\a", L"..\\..\\..\\f", L"C:\\f"},
      {L"C:/a/b", L"c/d", L"C:\\a\\b\\c\\d"},
      // Rooted and drive-relative names.
      {L"C:\\a", L"\\f", L"C:\\f"},
      {L"C:\\a", L"c:f", L"C:\\a\\f"},
      {L"C:\\a", L"D:f", L"D:\\f"},
      {L"\\\\srv\\share\\dir", L"..\\f", L"\\\\srv\\share\\f"},
      {L"\\\\srv\\share\\dir", L"\\f", L"\\\\srv\\share\\f"},
      // Absolute names stay where they are, tidied.
      {L"C:\\a", L"D:\\x\\.\\y\\..\\z", L"D:\\x\\z"},
      {L"C:\\a", L"\\\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"C:\\a", L"\\\\?\\C:\\x\\..", L"\\\\?\\C:\\x\\.."},
      {L"C:\\a", L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
      // Without a usable folder a relative name is left alone.
      {L"", L"f.bin", L"f.bin"},
      {L"relative", L"f.bin", L"f.bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.Folder, c.Name), c.Expected) << c.Folder << L" " << c.Name;
}

TEST(ProcessCommandLine, FilesWithTheirReadOnlyFlagAndOffset) {
  // A request is the full path, the read-only flag and the offset, where -1 stands for no offset
  // given.
  struct Case {
    Strings Params;
    std::vector<TOpenRequest> Files;
    size_t Errors;
  };
  const wchar_t* f = L"C:\\work\\f.bin";
  const wchar_t* g = L"C:\\work\\g.bin";
  // An offset belongs to the file directly before it, and a second one in a row is taken as a
  // name. Being rooted, such a name lands on the folder's drive: /offset:2 becomes C:\offset:2.
  // The hexadecimal $C80000000 is 200 times 2^28, which equals the expected 50 times 2^30. One
  // more than INT64_MAX overflows and counts as an error.
  const Case cases[] = {
      {{L"f.bin", L"/offset:16"}, {{f, false, 16}}, 0},
      {{L"f.bin", L"/offset:$10"}, {{f, false, 16}}, 0},
      {{L"f.bin", L"/offset:0x10"}, {{f, false, 16}}, 0},
      // Offsets beyond 32 bits reach into large files and disks.
      {{L"f.bin", L"/offset:$C80000000"}, {{f, false, int64_t(50) << 30}}, 0},
      {{L"f.bin", L"/offset:9223372036854775807"}, {{f, false, INT64_MAX}}, 0},
      {{L"f.bin", L"/offset:  16  "}, {{f, false, 16}}, 0},
      // Negative offsets are passed on (the caret then stays where it is).
      {{L"f.bin", L"/offset:-5"}, {{f, false, -5}}, 0},
      {{L"f.bin", L"g.bin", L"/offset:7"}, {{f, false, -1}, {g, false, 7}}, 0},
      // "/readonly" anywhere, in any letter case, for every file of the line.
      {{L"f.bin", L" /READONLY ", L"g.bin"}, {{f, true, -1}, {g, true, -1}}, 0},
      {{L"/readonly"}, {}, 0},
      {{}, {}, 0},
      // The switch is recognised only as written: otherwise it is a name.
      {{L"f.bin", L"/Offset:16"}, {{f, false, -1}, {L"C:\\Offset:16", false, -1}}, 0},
      {{L"sub\\f.bin", L"..\\g.bin"}, {{L"C:\\work\\sub\\f.bin", false, -1}, {L"C:\\g.bin", false, -1}}, 0},
      {{L"D:\\data\\f.bin"}, {{L"D:\\data\\f.bin", false, -1}}, 0},
      // A bad offset is reported and its file opens without one.
      {{L"f.bin", L"/offset:abc", L"g.bin"}, {{f, false, -1}, {g, false, -1}}, 1},
      {{L"f.bin", L"/offset:9223372036854775808"}, {{f, false, -1}}, 1},
      {{L"f.bin", L"/offset:"}, {{f, false, -1}}, 1},
      // An offset with no file before it is a file name (whose opening then
      // fails as any missing file's does).
      {{L"/offset:16", L"f.bin"}, {{L"C:\\offset:16", false, -1}, {f, false, -1}}, 0},
      {{L"f.bin", L"/offset:1", L"/offset:2"}, {{f, false, 1}, {L"C:\\offset:2", false, -1}}, 0},
  };
  for (const Case& c : cases) {
    // Folder and program path have to come first, because ProcessCommandLine reads the parameters
    // from the third item on.
    Strings items{L"C:\\work", L"C:\\Program Files\\Kov\\Kov.exe"};
    items.insert(items.end(), c.Params.begin(), c.Params.end());
    TCommandLineRequests r = ProcessCommandLine(items);
    String line;
    for (const String& p : c.Params) line += p + L" ";
    EXPECT_EQ(r.Files, c.Files) << line;
    EXPECT_EQ(r.Errors.size(), c.Errors) << line;
  }
}

TEST(ProcessCommandLine, ABadOffsetIsNamedInItsReport) {
  TCommandLineRequests r = ProcessCommandLine({L"C:\\w", L"Kov.exe", L"f.bin", L"/offset:1x"});
  ASSERT_EQ(r.Errors.size(), 1u);
  // The report quotes the switch as it was written, but names the file by its resolved path.
  EXPECT_EQ(r.Errors[0], Format(LoadStr(SInvalidOffsetSwitch), {L"/offset:1x", L"C:\\w\\f.bin"}));
}

// Lists shorter than the two leading items must be accepted as well, the empty one included.
TEST(ProcessCommandLine, AListWithoutParametersOpensNothing) {
  EXPECT_TRUE(ProcessCommandLine({}).Files.empty());
  EXPECT_TRUE(ProcessCommandLine({L"C:\\w"}).Files.empty());
  EXPECT_TRUE(ProcessCommandLine({L"C:\\w", L"Kov.exe"}).Files.empty());
}

TEST(ConfigCreationSwitches, AreRecognisedTrimmedInAnyLetterCase) {
  EXPECT_TRUE(HasConfigCreationSwitch({L"f.bin", L"  /CreateConfig:normal "}));
  // Recognition looks at the switch name and its colon, not at the value, so "bogus" still counts
  // here and is refused later, when the switches are processed.
  EXPECT_TRUE(HasConfigCreationSwitch({L"/createdefaultconfig:bogus"}));
  EXPECT_FALSE(HasConfigCreationSwitch({L"/createconfig", L"createconfig:normal", L"f.bin"}));
  using S = TConfigCreationSwitch;
  // The first field is true for /createconfig and false for /createdefaultconfig. The value is
  // trimmed and compared without regard to letter case, and other parameters in between are
  // skipped.
  EXPECT_EQ(ParseConfigCreationSwitches({L"/createconfig: ReadOnly "}),
            (std::vector<S>{{true, ptPreserveThenReadOnly}}));
  EXPECT_EQ(ParseConfigCreationSwitches({L"/CREATEDEFAULTCONFIG:normal", L"x", L"/createconfig:readonly"}),
            (std::vector<S>{{false, ptPreserve}, {true, ptPreserveThenReadOnly}}));
  EXPECT_EQ(ParseConfigCreationSwitches({L"f.bin"}), std::vector<S>{});
}

// False tells the caller to go on with a normal start, both after an invalid value and when there
// is no such switch. What came before the invalid switch has been applied by then and is not
// undone.
TEST(ConfigCreationSwitches, AnInvalidValueStopsThereAndTheStartIsANormalOne) {
  std::vector<TConfigCreationSwitch> applied;
  auto apply = [&](const TConfigCreationSwitch& s) { applied.push_back(s); };
  // Carried out in order up to the invalid one; none after it.
  EXPECT_FALSE(ProcessConfigCreationSwitches(
      {L"/createdefaultconfig:readonly", L"/createconfig:bogus", L"/createconfig:normal"}, apply));
  EXPECT_EQ(applied, (std::vector<TConfigCreationSwitch>{{false, ptPreserveThenReadOnly}}));
  applied.clear();
  EXPECT_FALSE(ProcessConfigCreationSwitches({L"f.bin"}, apply));
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(ProcessConfigCreationSwitches({L"/createconfig:normal", L"f.bin", L" /CreateDefaultConfig: ReadOnly"},
                                            apply));
  EXPECT_EQ(applied, (std::vector<TConfigCreationSwitch>{{true, ptPreserve}, {false, ptPreserveThenReadOnly}}));
}

// An exception thrown by the callback is caught for that switch alone: the following one is still
// applied and the result stays true. The callback throws before it records, so the failed switch
// is missing from the list.
TEST(ConfigCreationSwitches, AFailingSwitchDoesNotStopTheNext) {
  std::vector<TConfigCreationSwitch> applied;
  auto apply = [&](const TConfigCreationSwitch& s) {
    if (s.PersistenceType == ptPreserveThenReadOnly) throw Exception(L"no read-only configuration here");
    applied.push_back(s);
  };
  EXPECT_TRUE(ProcessConfigCreationSwitches({L"/createdefaultconfig:readonly", L"/createconfig:normal"}, apply));
  EXPECT_EQ(applied, (std::vector<TConfigCreationSwitch>{{true, ptPreserve}}));
}

}  // namespace
