#include "app/SearchGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchStart, NewContinuedAndReplaceRuns) {
  EXPECT_EQ(NewSearchStart(TSearchDirection::All, 40, 4), 0);
  EXPECT_EQ(NewSearchStart(TSearchDirection::Forward, 40, 4), 44);
  EXPECT_EQ(NewSearchStart(TSearchDirection::Backward, 40, 4), 40);
  // The caret moved away from the last hit: from the caret.
  EXPECT_EQ(ContinuedSearchStart(100, 4, 40, false, false), 100);
  // Still on the hit but nothing selected: from the caret too.
  EXPECT_EQ(ContinuedSearchStart(40, 0, 40, false, false), 40);
  // On the hit: the searcher's own position, or the selection when asked.
  EXPECT_EQ(ContinuedSearchStart(40, 4, 40, false, false), -1);
  EXPECT_EQ(ContinuedSearchStart(40, 4, 40, true, false), 44);
  EXPECT_EQ(ContinuedSearchStart(40, 4, 40, true, true), 40);
  EXPECT_EQ(ReplaceStart(TSearchDirection::All, 40), 0);
  EXPECT_EQ(ReplaceStart(TSearchDirection::Forward, 40), 40);
  EXPECT_EQ(ReplaceStart(TSearchDirection::Backward, 40), 40);
}

TEST(ExcerptWindow, ThirtyTwoBytesFromSixteenBeforeTheHit) {
  struct Row {
    int64_t hit, size, start;
    int count, pos;
  } rows[] = {
      {5, 1000, 0, 32, 5},      // near the start: from 0
      {100, 1000, 84, 32, 16},  // in the middle
      {990, 1000, 974, 26, 16}, // near the end: shorter
      {0, 1, 0, 1, 0},
  };
  for (const auto& r : rows) {
    const auto w = ExcerptWindow(r.hit, r.size);
    EXPECT_EQ(w.Start, r.start) << r.hit;
    EXPECT_EQ(w.Count, r.count) << r.hit;
    EXPECT_EQ(w.HitPos, r.pos) << r.hit;
  }
  // Bytes deleted since the search: the hit is beyond the data.
  EXPECT_FALSE(ExcerptWindow(1000, 1000).Valid());
  EXPECT_FALSE(ExcerptWindow(5, 0).Valid());
  EXPECT_FALSE(ExcerptWindow(-1, 10).Valid());
}

TEST(ExcerptSplit, TextColumnCutsTheHitAtTheEnd) {
  auto s = SplitTextExcerpt(L"abcdefgh", 3, 2);
  EXPECT_EQ(s.Before, L"abc");
  EXPECT_EQ(s.Hit, L"de");
  EXPECT_EQ(s.After, L"fgh");
  s = SplitTextExcerpt(L"abcdefgh", 6, 20);
  EXPECT_EQ(s.Before, L"abcdef");
  EXPECT_EQ(s.Hit, L"gh");
  EXPECT_EQ(s.After, L"");
}

// Grouped hex text as the hex edit writes it: groups aligned to the stream
// offset of the first byte.
String HexText(const std::vector<int>& bytes, int64_t offset, int group) {
  String t;
  const wchar_t* digits = L"0123456789ABCDEF";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && (offset + static_cast<int64_t>(i)) % group == 0) t += L' ';
    t += digits[bytes[i] >> 4];
    t += digits[bytes[i] & 15];
  }
  return t;
}

TEST(ExcerptSplit, HexColumnBoldsExactlyTheHitsDigitsInAnyGroupPhase) {
  const std::vector<int> bytes = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44};
  struct Row {
    int group;
    int64_t start;  // stream offset of the excerpt's first byte
    int pos, len;
    const wchar_t* before;
    const wchar_t* hit;
  } rows[] = {
      {1, 0, 3, 2, L"AA BB CC ", L"DD EE"},
      {2, 0, 3, 2, L"AABB CC", L"DD EE"},
      {4, 0, 3, 2, L"AABBCC", L"DD EE"},
      {4, 1, 3, 2, L"AABBCC ", L"DDEE"},
      {4, 3, 0, 3, L"", L"AA BBCC"},
      {8, 5, 2, 4, L"AABB", L"CC DDEEFF"},
      {8, 0, 7, 2, L"AABBCCDDEEFF11", L"22 33"},
      {2, 1, 0, 1, L"", L"AA"},
  };
  for (const auto& r : rows) {
    const String text = HexText(bytes, r.start, r.group);
    const auto s = SplitHexExcerpt(text, r.start, r.group, r.pos, r.len);
    EXPECT_EQ(s.Before, r.before) << "group " << r.group << " start " << r.start << " text " << text.size();
    EXPECT_EQ(s.Hit, r.hit) << "group " << r.group << " start " << r.start;
    EXPECT_EQ(s.Before + s.Hit + s.After, text);
  }
  // The hit runs past the excerpt: cut at the text's end.
  const String text = HexText(bytes, 0, 4);
  const auto s = SplitHexExcerpt(text, 0, 4, 8, 30);
  EXPECT_EQ(s.Hit, L"3344");
  EXPECT_EQ(s.After, L"");
}

TEST(PromptPosition, BelowTheHitOrAboveItNearTheBottom) {
  const TScreenRect work{0, 0, 1024, 768};
  // Hit row from y 100 to 116: the box stands below it.
  EXPECT_EQ(PromptPosition({50, 100}, {90, 116}, 300, 120, work), (TScreenPoint{90, 116}));
  // Near the bottom: above the hit's first row.
  EXPECT_EQ(PromptPosition({50, 700}, {90, 716}, 300, 120, work), (TScreenPoint{90, 580}));
  // Two rows high hit near the bottom.
  EXPECT_EQ(PromptPosition({50, 660}, {90, 692}, 300, 120, work), (TScreenPoint{90, 540}));
  // Near the right edge: kept on the screen.
  EXPECT_EQ(PromptPosition({900, 100}, {1000, 116}, 300, 120, work), (TScreenPoint{724, 116}));
}

}  // namespace
