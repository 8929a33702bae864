// The checksum panel's rows: the match rule, lower-case results, the copied
// texts, and no rows after a cancelled run.
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "tools/XmChecksumResults.h"

using namespace toolstest;

namespace {

std::vector<TChecksumRow> RunOver(const std::string& bytes, std::initializer_list<TCheckNumberGenerator*> gens,
                                  const String& expected, bool lowerCase) {
  TTestView view(bytes);
  TCheckNumberGenerators list;
  for (auto* g : gens) list.Add(g);
  if (!list.CalculateChecksums(&view, 0)) return {};
  return ChecksumRows(list, expected, lowerCase);
}

}  // namespace

TEST(ChecksumResults, TheMatchRuleIgnoresBlanksBreaksAndLetterCase) {
  struct TCase {
    const wchar_t* result;
    const wchar_t* expected;
    bool match;
  };
  for (const TCase c : {TCase{L"CBF43926", L"cb f4 39 26", true}, TCase{L"CBF43926", L"\tCBF4\r\n3926 ", true},
                        TCase{L"CBF43926", L"CBF43927", false}, TCase{L"CBF43926", L"CBF4392", false},
                        TCase{L"CBF43926", L"0xCBF43926", false}, TCase{L"", L"  ", true},
                        TCase{L"ABCDEF", L"\u00E1bcdef", false}})
    EXPECT_EQ(ChecksumMatches(c.result, c.expected), c.match) << StringToUtf8(c.expected);
  EXPECT_FALSE(HasExpectedChecksum(L" \t\r\n"));
  EXPECT_TRUE(HasExpectedChecksum(L" 0 "));
}

TEST(ChecksumResults, RowsShowMatchImagesOnlyWithAnExpectedValue) {
  TCRC32Generator crc32;
  TCRC16Generator crc16;
  TSHA256Generator sha;
  const String sha123 = L"15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225";
  // An expected SHA-256 typed in lower case with blanks matches the upper-case result.
  String typed;
  for (size_t i = 0; i < sha123.size(); i += 2) typed += sha123.substr(i, 2) + L" ";
  auto rows = RunOver("123456789", {&crc32, &crc16, &sha}, typed, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (TChecksumRow{L"CRC-32", L"CBF43926", L"Ethernet and PKZIP", ciDiffers}));
  EXPECT_EQ(rows[1], (TChecksumRow{L"CRC-16", L"BB3D", L"", ciDiffers}));
  EXPECT_EQ(rows[2].Result, UpperCase(sha123));
  EXPECT_EQ(rows[2].Image, ciMatch);

  rows = RunOver("123456789", {&crc32}, L"   ", true);
  EXPECT_EQ(rows[0], (TChecksumRow{L"CRC-32", L"cbf43926", L"Ethernet and PKZIP", ciNone}));
  // Lower case shown still matches an upper-case expectation.
  rows = RunOver("123456789", {&crc32}, L"CBF43926", true);
  EXPECT_EQ(rows[0].Image, ciMatch);
}

TEST(ChecksumResults, ACancelledRunListsNothing) {
  TCRC32Generator crc;
  TScriptedProgress progress;
  progress.CancelAt = 1;
  TProgressScope scope(&progress);
  // Without rows, no reset CRC can read as zero or match an expected zero.
  EXPECT_TRUE(RunOver(std::string(1000, 'a'), {&crc}, L"00000000", false).empty());
}

TEST(ChecksumResults, CopiedTextsOfTheSelectedRows) {
  const std::vector<TChecksumRow> rows = {{L"CRC-32", L"CBF43926", L"Ethernet and PKZIP", ciNone},
                                          {L"CRC-16", L"BB3D", L"", ciNone}};
  EXPECT_EQ(ChecksumCopyText(rows), L"CBF43926\r\nBB3D");
  EXPECT_EQ(ChecksumCopyDetailedText(rows), L"CRC-32 (Ethernet and PKZIP): CBF43926\r\nCRC-16: BB3D");
  EXPECT_EQ(ChecksumCopyDetailedText({rows[1]}), L"CRC-16: BB3D");
  // A cancelled digest's empty result leaves nothing to copy.
  EXPECT_EQ(ChecksumCopyText({{L"SHA-1", L"", L"", ciNone}}), L"");
  EXPECT_EQ(ChecksumCopyText({}), L"");
}
