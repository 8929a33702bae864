/*
 * Pins down how sector size texts are parsed, merged, sorted and looked up. Parsing yields a
 * positive 32-bit size or raises ERangeError. ForShowing joins stored entries with the presets,
 * lets a preset win over a stored entry of equal size, and returns them in sorted order. The
 * lookups give an index into Items, or -1. Texts reduces a history to its captions so that a whole
 * order can be compared at once.
 */
#include <gtest/gtest.h>

#include "app/EditCommandsStrings.h"
#include "app/SectorSizeHistory.h"

namespace {

std::vector<String> Texts(const TSectorSizeHistory& h) {
  std::vector<String> v;
  for (const auto& e : h.Items) v.push_back(e.Text);
  return v;
}

}  // namespace

TEST(SectorSizeHistory, ParsingTakesTheFirstWordAsA32BitSizeAboveZero) {
  const std::pair<const wchar_t*, int32_t> cases[] = {
      {L"512", 512},
      {L"  1024 my disk  ", 1024},
      {L"2048 (CD/DVD)", 2048},
      {L"2147483647", 2147483647},
      {L"0", 0},
      {L"-512", 0},
      {L"abc", 0},
      {L"", 0},
      {L"   ", 0},
      {L"512abc", 0},
      {L"3000000000", 0},  // never wraps into a 32-bit value
      {L"2147483648", 0},
  };
  for (auto [text, size] : cases) {
    // A size of 0 in the table marks text that must raise the error, since no valid size is 0.
    if (size > 0) {
      EXPECT_EQ(ParseSectorSize(text), size) << text;
      continue;
    }
    try {
      ParseSectorSize(text);
      // Reached only if nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << text;
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message, L"SectorSize must be in the range of 1 to 2147483647.") << text;
    }
  }
}

TEST(SectorSizeHistory, ShowingListsPresetsAndNewSizesInOrder) {
  TSectorSizeHistory stored;
  stored.Items = {
      {L"1024 my disk", 1024, true},
      {L"512", 512, true},  // a size the presets have: dropped
      {L"512 (hard disks/floppy disks)", 512, false},
      {L"100 first", 100, true},
      {L"100 second", 100, true},  // the first of each size wins
  };
  TSectorSizeHistory shown = TSectorSizeHistory::ForShowing(stored);
  EXPECT_EQ(Texts(shown), (std::vector<String>{L"100 first", L"256 (some old floppy disks)",
                                               L"512 (hard disks/floppy disks)", L"1024 my disk", L"2048 (CD/DVD)",
                                               L"2352 (RAW-CD/DVD)", L"4096 (some modern hard disks)"}));
  EXPECT_TRUE(shown.Items[0].UserDefined);
  EXPECT_FALSE(shown.Items[1].UserDefined);
  EXPECT_TRUE(shown.Items[3].UserDefined);
  EXPECT_EQ(shown.Items[3].SectorSize, 1024);
}

// Ordinal order compares character codes: "1024 B" precedes "1024 a" because B is 0x42 and a is
// 0x61, and the bare "1024" comes first as a prefix of the others.
TEST(SectorSizeHistory, EqualSizesSortByTheirDescriptionOrdinally) {
  TSectorSizeHistory h;
  h.Items = {{L"1024 b", 1024, true}, {L"1024 B", 1024, true}, {L"8 z", 8, true}, {L"1024", 1024, true},
             {L"1024 a", 1024, true}};
  h.Sort();
  EXPECT_EQ(Texts(h), (std::vector<String>{L"8 z", L"1024", L"1024 B", L"1024 a", L"1024 b"}));
}

TEST(SectorSizeHistory, LookupsBySizeAndText) {
  TSectorSizeHistory h = TSectorSizeHistory::Presets();
  // The five presets take indexes 0 to 4, so this entry lands at 5. Size 512 then occurs at 1 and
  // 5, which tells a search for the last match from one for the first.
  h.Items.push_back({L"512 Mine", 512, true});
  EXPECT_EQ(h.LastIndexOfSize(512), 5);
  EXPECT_EQ(h.LastIndexOfSize(2048), 2);
  EXPECT_EQ(h.LastIndexOfSize(1000), -1);
  EXPECT_EQ(h.IndexOfText(L"512 MINE"), 5);
  EXPECT_EQ(h.IndexOfText(L"2048 (cd/dvd)"), 2);
  EXPECT_EQ(h.IndexOfText(L"2048"), -1);
}
