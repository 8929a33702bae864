// The portable parts of the Explorer entries, the update check and the
// about window.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "app/AboutModel.h"
#include "app/ExplorerEntries.h"
#include "app/ShellOpen.h"
#include "app/UpdateCheck.h"

namespace {

using Strings = std::vector<String>;
using namespace std::literals;

// The switch counts only as the first parameter, compared after trimming and without regard to
// letter case. Once it is found the result is true whatever follows: a flag is set only by the
// word true, so "yes", "1" and a missing parameter all mean off instead of an error.
TEST(ExplorerContextMenuCommand, ParsesOnlyTheFirstParameter) {
  struct Case {
    Strings Params;
    bool Result, Open, ReadOnly;
  };
  const Case cases[] = {
      {{L"/setexplorercontextmenu", L"True", L"False"}, true, true, false},
      {{L"  /SetExplorerContextMenu ", L" true ", L"TRUE"}, true, true, true},
      {{L"/setexplorercontextmenu", L"yes", L"1"}, true, false, false},
      {{L"/setexplorercontextmenu"}, true, false, false},
      {{L"/setexplorercontextmenu", L"False", L"True"}, true, false, true},
      {{L"a.bin", L"/setexplorercontextmenu", L"True", L"True"}, false, false, false},
      {{L"/setexplorercontextmenuX", L"True", L"True"}, false, false, false},
      {{}, false, false, false},
  };
  for (const Case& c : cases) {
    // Both flags start as false, so a rejected command line must not turn either of them on, even
    // when True follows the switch in the wrong place.
    bool open = false, readOnly = false;
    EXPECT_EQ(ParseExplorerContextMenuCommand(c.Params, open, readOnly), c.Result) << c.Params.size();
    EXPECT_EQ(open, c.Open);
    EXPECT_EQ(readOnly, c.ReadOnly);
  }
}

// The builder writes the same words True and False that the parser accepts. The quotes around the
// program path and around %1 keep a path with blanks in one argument.
TEST(ExplorerContextMenuCommand, BuildsWhatItParses) {
  EXPECT_EQ(BuildExplorerContextMenuCommand(true, false), L"/setexplorercontextmenu True False");
  EXPECT_EQ(BuildExplorerContextMenuCommand(false, true), L"/setexplorercontextmenu False True");
  EXPECT_EQ(ExplorerOpenCommand(L"C:\\Program Files\\Kov\\Kov.exe"), L"\"C:\\Program Files\\Kov\\Kov.exe\" \"%1\"");
  EXPECT_EQ(ExplorerOpenReadOnlyCommand(L"C:\\K\\Kov.exe"), L"\"C:\\K\\Kov.exe\" /readonly \"%1\"");
}

TEST(CompareVersions, ComparesFieldByField) {
  EXPECT_LT(CompareVersions(L"2.3.0.0", L"2.3.0.1"), 0);
  EXPECT_GT(CompareVersions(L"2.3.0.1", L"2.3.0.0"), 0);
  EXPECT_EQ(CompareVersions(L"2.3.0.0", L"2.3.0.0"), 0);
  // The result is the difference of the first fields that are not equal: 10 - 9 = 1 here and 3 - 1
  // = 2 below. Fields compare as numbers, since as text "10" would sort before "9".
  EXPECT_EQ(CompareVersions(L"1.10.0.0", L"1.9.0.0"), 1);
  EXPECT_EQ(CompareVersions(L"3.0.0.0", L"1.99.99.99"), 2);
  // A version needs exactly four unsigned numbers. Too few or too many fields, an empty field, a
  // sign and a trailing blank all raise EConvertError.
  for (const wchar_t* bad : {L"2.3.x.0", L"1.2.3", L"1.2.3.4.5", L"", L"1..2.3", L"1.2.3.", L"-1.2.3.4", L"1.2.3.4 "})
    EXPECT_THROW(CompareVersions(bad, L"1.0.0.0"), EConvertError) << bad;
}

TEST(ParseVersionInfo, SplitsHeaderAndChangesWithAnyLineBreak) {
  for (const wchar_t* text : {L"1.2.3.4\r\nx\r\ny\r\nhttps://h/kov.zip\r\nz\r\n\r\n* one\r\ntwo\r\n",
                              L"1.2.3.4\nx\ny\nhttps://h/kov.zip\nz\n\n* one\ntwo"}) {
    TVersionInfo info = ParseVersionInfo(text);
    EXPECT_EQ(info.Version, L"1.2.3.4");
    EXPECT_EQ(info.DownloadAddress, L"https://h/kov.zip");
    ASSERT_EQ(info.Lines.size(), 8u);
    EXPECT_EQ(info.FirstChangeLine, 6u);
    EXPECT_EQ(info.Lines[6], L"* one");
  }
  // The header ends at the first empty line, even before line 3.
  TVersionInfo early = ParseVersionInfo(L"1.0.0.0\r\n\r\nchange\r\n\r\nmore");
  // The empty line has index 1, so the changes start at 2. The second empty line belongs to the
  // changes and does not move that start.
  EXPECT_EQ(early.FirstChangeLine, 2u);
  EXPECT_EQ(early.Lines.size(), 5u);
  TVersionInfo shortOne = ParseVersionInfo(L"1.0.0.0\r\nx");
  EXPECT_EQ(shortOne.DownloadAddress, L"");
  // Without an empty line there are no changes: the index equals the number of lines, 2 here, and
  // a loop from it to the end runs zero times.
  EXPECT_EQ(shortOne.FirstChangeLine, shortOne.Lines.size());
}

// A marker counts only when a blank follows it, so "*x" and "only" stay plain text with indent 0.
// The indents rise by 9 per level: 3, 12, 21. Blanks around the line and after the marker are
// dropped, those inside the text are kept.
TEST(ParseChangeLine, MakesBulletsOfMarkers) {
  struct Case {
    const wchar_t* Line;
    TChangeLine Expected;
  };
  const Case cases[] = {
      {L"* a", {L"a", 3}},     {L"o b", {L"b", 12}},     {L"- c", {L"c", 21}},   {L"*x", {L"*x", 0}},
      {L"  *   a b  ", {L"a b", 3}}, {L"other", {L"other", 0}}, {L"", {L"", 0}}, {L"only", {L"only", 0}},
      {L"O big", {L"O big", 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseChangeLine(c.Line), c.Expected) << c.Line;
}

// The low ten bits of a language id are the primary language, the bits above them the sublanguage.
// 0x0007 has sublanguage 0 and is cut to "de"; 0x0407 has sublanguage 1 and keeps all three
// letters.
TEST(UpdateLanguageSuffix, CutsNeutralLanguagesToTwoLetters) {
  EXPECT_EQ(UpdateLanguageSuffix(0x0409, L"ENU"), L".enu");
  EXPECT_EQ(UpdateLanguageSuffix(0x0007, L"DEU"), L".de");
  EXPECT_EQ(UpdateLanguageSuffix(0x0407, L"DEU"), L".deu");
}

TEST(EvaluateUpdate, TakesStableUnlessBetaIsIncludedAndNewer) {
  const String stable = L"1.0.0.1\r\na\r\nb\r\nhttps://x/s\r\n\r\n* s";
  const String beta = L"1.1.0.0\r\na\r\nb\r\nhttps://x/b\r\n\r\n* b";
  // The beta text is present and newer, but the last argument leaves betas out, so the stable file
  // decides both the version and the address.
  TUpdateCheckResult r = EvaluateUpdate(L"1.0.0.0", stable, beta, false);
  EXPECT_FALSE(r.Beta);
  EXPECT_TRUE(r.UpdateAvailable);
  EXPECT_EQ(r.Info.DownloadAddress, L"https://x/s");
  r = EvaluateUpdate(L"1.0.0.0", stable, beta, true);
  EXPECT_TRUE(r.Beta);
  EXPECT_EQ(r.Info.Version, L"1.1.0.0");
  EXPECT_FALSE(EvaluateUpdate(L"1.0.0.1", stable, std::nullopt, false).UpdateAvailable);
  EXPECT_FALSE(EvaluateUpdate(L"1.0.0.2", stable, beta, false).UpdateAvailable);
  // A missing or broken beta file does not matter while betas are not included.
  EXPECT_NO_THROW(EvaluateUpdate(L"1.0.0.0", stable, String(L"garbage"), false));
  EXPECT_THROW(EvaluateUpdate(L"1.0.0.0", stable, String(L"garbage"), true), EConvertError);
  EXPECT_THROW(EvaluateUpdate(L"1.0.0.0", L"<html>", std::nullopt, false), EConvertError);
}

TEST(ShellOpenableAddress, OnlyAbsoluteWebAddresses) {
  struct Case {
    const wchar_t* Address;
    bool Open;
  };
  const Case cases[] = {
      {L"http://example.org/kov.zip", true},  {L"HTTPS://EXAMPLE.ORG/", true},
      {L"https://h", true},                   {L"file:///C:/windows/notepad.exe", false},
      {L"C:\\x.exe", false},                  {L"\\\\server\\share", false},
      {L"javascript:alert(1)", false},        {L"mailto:a@b.c", false},
      {L"", false},                           {L"http://", false},
      {L"http:///C:/x.exe", false},           {L"https://h/a b", false},
      {L"ftp://h/x", false},                  {L"http:\\\\server\\x.exe", false},
      {L"https://h/x\r\nfile:///c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShellOpenableAddress(c.Address), c.Open) << c.Address;
}

// Credits add 88 to the height, 273 against 185, and the third value stays 38 below the height:
// 273 - 38 = 235 and 185 - 38 = 147. The width drops to 381 only when both credits and extension
// are missing.
TEST(AboutLayout, WidthByCreditsOrExtensionHeightByCredits) {
  EXPECT_EQ(AboutWindowLayout(true, false), (TAboutLayout{441, 273, 235, true}));
  EXPECT_EQ(AboutWindowLayout(true, true), (TAboutLayout{441, 273, 235, true}));
  EXPECT_EQ(AboutWindowLayout(false, true), (TAboutLayout{441, 185, 147, false}));
  EXPECT_EQ(AboutWindowLayout(false, false), (TAboutLayout{381, 185, 147, false}));
}

TEST(AboutBlend, RisesToFullTurnsAndFallsToZero) {
  int alpha = 0, inc = 2;
  std::vector<int> seen;
  // 260 steps are a little more than the expected list needs: 128 values up, 128 down and the two
  // that start the next round make 258. The resize below cuts the surplus.
  for (int i = 0; i < 260; ++i) {
    seen.push_back(alpha);
    NextBlendStep(alpha, inc);
  }
  std::vector<int> expected;
  for (int a = 0; a <= 254; a += 2) expected.push_back(a);
  // The step after 254 would be 256 and is held at 255, which makes the way down odd. After 1 the
  // next value would be -1 and is held at 0, so the next rise is even again.
  for (int a = 255; a >= 1; a -= 2) expected.push_back(a);
  expected.push_back(0);
  expected.push_back(2);
  seen.resize(expected.size());
  EXPECT_EQ(seen, expected);
}

// The match is on the whole id, not on the primary language: 1031 is 0x0407 and is listed, while
// 0x0409 and 0x0807 are not. Without a translator text an unlisted language gives an empty string,
// not the main developer.
TEST(AboutTranslators, OnlyTheListedLanguageIdsNameTheMainDeveloper) {
  EXPECT_EQ(AboutTranslators(9, L"Dev", String(L"T")), L"Dev");
  EXPECT_EQ(AboutTranslators(7, L"Dev", String(L"T")), L"Dev");
  EXPECT_EQ(AboutTranslators(1031, L"Dev", std::nullopt), L"Dev");
  // Other English and German variants name the translators.
  EXPECT_EQ(AboutTranslators(0x0409, L"Dev", String(L"T")), L"T");
  EXPECT_EQ(AboutTranslators(0x0807, L"Dev", String(L"T")), L"T");
  EXPECT_EQ(AboutTranslators(0x0409, L"Dev", std::nullopt), L"");
  EXPECT_EQ(AboutTranslators(0x040C, L"Dev", String(L"Jean")), L"Jean");
  EXPECT_EQ(AboutTranslators(0x040C, L"Dev", std::nullopt), L"");
  // The sv suffix keeps the null character inside the text, where a plain pointer would end before
  // it. It is dropped from the result, and all three kinds of line break become CR LF.
  EXPECT_EQ(TranslatorNamesFromResource(L"A\nB\r\nC\rD\0"sv), L"A\r\nB\r\nC\r\nD");
  EXPECT_EQ(TranslatorNamesFromResource(L""), L"");
}

// Equal names merge into one heading, a different name gets its own section, and an empty name
// drops that section together with its blank lines.
TEST(AboutCredits, TranslatorLineOnlyForSomeoneElse) {
  EXPECT_EQ(AboutCreditsText(L"Dev", L"Dev", {L"c1", L"c2"}), L"Main developer and translator: Dev\r\n\r\nc1\r\nc2");
  EXPECT_EQ(AboutCreditsText(L"Dev", L"Jean", {L"c1"}), L"Main developer: Dev\r\n\r\nTranslator:\r\nJean\r\n\r\nc1");
  EXPECT_EQ(AboutCreditsText(L"Dev", L"", {L"c1"}), L"Main developer: Dev\r\n\r\nc1");
}

// A random source that plays a script, then counts up modulo the range.
class TScriptedRandom {
 public:
  std::deque<int> Script;
  // Scripted values are returned as they are, without regard to the range, so a script has to list
  // values that are valid for each draw in the order in which the rain makes them.
  int operator()(int range) {
    if (!Script.empty()) {
      int v = Script.front();
      Script.pop_front();
      return v;
    }
    return counter_++ % range;
  }

 private:
  int counter_ = 0;
};

TEST(MatrixRain, ColumnListDealsEveryColumnOncePerRun) {
  for (int columns : {1, 7, 10, 13, 1024, 1500}) {
    // The shift leaves 24 bits of the unsigned state, so the cast to int cannot become negative
    // and the remainder is a valid draw.
    TMatrixRain rain([n = 0u](int range) mutable { return static_cast<int>((n = n * 1103515245u + 12345u) >> 8) % range; });
    rain.Resize(columns * 10, 150, 10, 15);
    ASSERT_EQ(rain.Columns(), columns);
    const auto& list = rain.ColumnList();
    ASSERT_EQ(list.size(), 1024u);
    // Each run of as many entries as there are columns must hold no column twice. The last run may
    // be cut short: with 10 columns 1024 entries make 102 full runs and one of 4. With 1500
    // columns the only run is cut to 1024 different columns.
    for (size_t run = 0; run < list.size(); run += columns) {
      std::set<int> seen(list.begin() + run, list.begin() + std::min(list.size(), run + columns));
      EXPECT_EQ(seen.size(), std::min<size_t>(columns, list.size() - run));
      EXPECT_GE(*seen.begin(), 0);
      EXPECT_LT(*seen.rbegin(), columns);
    }
  }
  // A partly visible cell is rounded to the nearest count. Truncation would give 10 columns
  // instead of 11.
  TMatrixRain rounded([](int) { return 0; });
  rounded.Resize(150, 150, 14, 16);  // 10.7 and 9.4 cells
  EXPECT_EQ(rounded.Columns(), 11);
  EXPECT_EQ(rounded.Rows(), 9);
}

TEST(MatrixRain, DropsDrawFallAndRestartFromTheColumnList) {
  TScriptedRandom random;
  // std::ref makes the rain draw from this very object. With a copy, the scripts set later in the
  // test would never reach it.
  TMatrixRain rain(std::ref(random));
  rain.Resize(100, 40, 10, 10);  // 10 columns, 4 rows
  for (TMatrixDrop& d : rain.Drops()) d = TMatrixDrop{0, 1000, 2, 0, 0, 0};  // erasing drops far below
  // A reference, so the checks below see what each tick does to the drop and the test can place it
  // by hand.
  TMatrixDrop& d = rain.Drops()[0];
  d = TMatrixDrop{30, 20, 0, 1, 0, 0};  // a white drop that waits one tick per move
  auto first = rain.Tick();
  // Drop 0 only counts up; the others erase and restart, taking the list in order.
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](auto& x) { return x.X == 30 && x.Y == 20; }), 0);
  EXPECT_EQ(d.Speed, 1);
  // Drop 0 is handled first and so takes the single scripted glyph; the other drops go on with the
  // counter.
  random.Script = {7};
  auto second = rain.Tick();
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0], (TMatrixDraw{TMatrixDraw::White, 30, 20, 7}));
  EXPECT_EQ(d.Y, 30);
  rain.Tick();
  random.Script = {9};
  auto fourth = rain.Tick();
  EXPECT_EQ(fourth[0], (TMatrixDraw{TMatrixDraw::White, 30, 30, 9}));
  // The white glyph moves on, so the place it leaves is redrawn in green with the same glyph 7
  // that was drawn there two ticks before.
  EXPECT_EQ(fourth[1], (TMatrixDraw{TMatrixDraw::Green, 30, 20, 7}));
  EXPECT_EQ(d.Y, 40);
  // Below the client area plus one cell it restarts: kind, length, next
  // listed column, a row above the top and (1 in 6) a delay.
  d.Y = 50;
  // A drop moves once Speed has reached Length. Setting them equal saves the tick that would only
  // count.
  d.Speed = d.Length;
  random.Script = {3, 1, 0, 0, 5, 1};  // glyph; kind 1, length 0, row -1, a delay (5 of 0-5) of 2
  rain.Tick();
  EXPECT_EQ(d.Kind, 1);
  EXPECT_EQ(d.Length, 0);
  EXPECT_EQ(d.Y, -10);
  EXPECT_EQ(d.Delay, 2);
  EXPECT_EQ(d.LastWhite, TMatrixDrop::kNoGlyph);
  EXPECT_EQ(d.X % 10, 0);
  // Remembered to show that waiting and moving keep the column; only a restart takes the next one
  // from the list.
  int restartedX = d.X;
  // Delayed: draws in place twice, then moves.
  for (int i = 0; i < 2; ++i) {
    rain.Tick();
    EXPECT_EQ(d.Y, -10);
  }
  rain.Tick();
  EXPECT_EQ(d.Y, 0);
  EXPECT_EQ(d.X, restartedX);
  // No delay when the sixth value is not drawn.
  d.Y = 50;
  // Five values are enough: the fifth is 4 and not 5, so no length of a delay is drawn.
  random.Script = {3, 2, 0, 0, 4};
  rain.Tick();
  EXPECT_EQ(d.Delay, 0);
  EXPECT_EQ(d.Kind, 2);
}

TEST(MatrixRain, RestartsWalkTheColumnList) {
  TScriptedRandom random;
  TMatrixRain rain(std::ref(random));
  rain.Resize(100, 40, 10, 10);
  // 50 entries are five full runs of the ten columns, starting at the front of the list. The
  // comparison at the end also requires exactly 50 drops.
  std::vector<int> expected(rain.ColumnList().begin(), rain.ColumnList().begin() + 50);
  std::vector<int> got;
  // With all drops far below the window a single tick restarts each of them, in the order in which
  // they are stored.
  for (TMatrixDrop& d : rain.Drops()) d = TMatrixDrop{0, 1000, 2, 0, 0, 0};
  rain.Tick();
  for (TMatrixDrop& d : rain.Drops()) got.push_back(d.X / 10);
  EXPECT_EQ(got, expected);
}

}  // namespace
