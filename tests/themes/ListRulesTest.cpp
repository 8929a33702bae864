// The list items' arithmetic: scroll bar zones and thumb, dragging, rows,
// keys, wheel, auto-scroll, and completing typed text from the entries.
#include <gtest/gtest.h>

#include <vector>

#include "themes/TBTListRules.h"

namespace {

struct TZones {
  int length, thickness, position, range, window;
  TSBSpan prev, pagePrev, handle, pageNext, next, empty;
};

void ExpectSpan(const TSBSpan& got, const TSBSpan& want, int row, const char* what) {
  EXPECT_EQ(got.Start, want.Start) << row << " " << what;
  EXPECT_EQ(got.End, want.End) << row << " " << what;
}

}  // namespace

TEST(ListRules, ScrollBarZones) {
  // A 160-pixel bar of 16-pixel buttons has a 128-pixel track.
  const TZones cases[] = {
      // 8 of 20 rows: thumb rnd(8 x 128 / 20) = rnd(51.2) = 51, at rnd(128 x 0 / 20).
      {160, 16, 0, 20, 8, {0, 16}, {16, 16}, {16, 67}, {67, 144}, {144, 160}, {0, 0}},
      // At the end (position 12): offset rnd(128 x 12 / 20) = rnd(76.8) = 77.
      {160, 16, 12, 20, 8, {0, 16}, {16, 93}, {93, 144}, {144, 144}, {144, 160}, {0, 0}},
      // 8 of 1000: rnd(1.024) is raised to 8; offset rnd(120 x 496 / 992) = 60.
      {160, 16, 496, 1000, 8, {0, 16}, {16, 76}, {76, 84}, {84, 144}, {144, 160}, {0, 0}},
      // Halves go to even: 8 x 100 / 64 = 12.5 -> 12.
      {132, 16, 0, 64, 8, {0, 16}, {16, 16}, {16, 28}, {28, 116}, {116, 132}, {0, 0}},
      // All rows fit: no thumb, the track is empty space.
      {160, 16, 0, 5, 5, {0, 16}, {0, 0}, {0, 0}, {0, 0}, {144, 160}, {16, 144}},
      // A track of 12 pixels or less has no thumb either.
      {44, 16, 0, 20, 8, {0, 16}, {0, 0}, {0, 0}, {0, 0}, {28, 44}, {16, 28}},
      // Too short for two whole buttons: each gets (L - 2) div 2.
      {30, 16, 0, 20, 8, {0, 14}, {0, 0}, {0, 0}, {0, 0}, {16, 30}, {14, 16}},
  };
  for (const TZones& c : cases) {
    const int row = static_cast<int>(&c - cases);
    const TSBLayout l = ScrollBarLayout(c.length, c.thickness, c.position, c.range, c.window);
    ExpectSpan(l.Zones[sbzPrev], c.prev, row, "prev");
    ExpectSpan(l.Zones[sbzPagePrev], c.pagePrev, row, "page prev");
    ExpectSpan(l.Zones[sbzHandle], c.handle, row, "handle");
    ExpectSpan(l.Zones[sbzPageNext], c.pageNext, row, "page next");
    ExpectSpan(l.Zones[sbzNext], c.next, row, "next");
    ExpectSpan(l.Zones[sbzEmpty], c.empty, row, "empty");
  }
}

TEST(ListRules, ThumbIsAtLeastEightPixelsAndFollowsTheDrag) {
  for (int range = 9; range <= 2000; range += 7) {
    const TSBLayout l = ScrollBarLayout(160, 16, 0, range, 8);
    const TSBSpan h = l.Zones[sbzHandle];
    EXPECT_GE(h.End - h.Start, 8) << range;
    EXPECT_EQ(l.Track(), 128) << range;
  }
  // A proportional thumb: pixels map onto the whole range.
  EXPECT_EQ(ScrollBarDragPosition(0, 32, 128, 20, 8), 5);  // rnd(32 x 20 / 128)
  EXPECT_EQ(ScrollBarDragPosition(6, -32, 128, 20, 8), 1);
  // A thumb at its minimum: the rest of the track maps onto range - window.
  EXPECT_EQ(ScrollBarDragPosition(0, 60, 128, 1000, 8), 496);  // rnd(60 x 992 / 120)
  // Dragging the whole track reaches the last page, which clamping keeps.
  EXPECT_EQ(ClampScrollPosition(ScrollBarDragPosition(0, 200, 128, 1000, 8), 1000, 8), 992);
  EXPECT_EQ(ClampScrollPosition(-3, 20, 8), 0);
  EXPECT_EQ(ClampScrollPosition(5, 4, 8), 0);  // a page bigger than the range
}

TEST(ListRules, RowsWidthAndOffset) {
  EXPECT_EQ(ListVisibleRows(20, 8), 8);
  EXPECT_EQ(ListVisibleRows(5, 8), 5);
  EXPECT_EQ(ListVisibleRows(0, 8), 1);  // an empty list keeps one row
  EXPECT_EQ(ListViewerWidth(50, 0, 32, 0), 50);
  EXPECT_EQ(ListViewerWidth(20, 0, 32, 0), 32);
  EXPECT_EQ(ListViewerWidth(50, 16, 32, 60), 60);
  EXPECT_EQ(ListViewerWidth(50, 16, 32, 20), 66);  // a maximum under the minimum counts not
  EXPECT_EQ(ListOffsetShowing(3, 5, 8), 3);
  EXPECT_EQ(ListOffsetShowing(15, 0, 8), 8);
  EXPECT_EQ(ListOffsetShowing(7, 0, 8), 0);
}

TEST(ListRules, KeysMoveWithinTheList) {
  struct {
    TListKey key;
    int hover, want;
  } const cases[] = {
      {TListKey::Down, 19, 19},     {TListKey::Up, 0, 0},      {TListKey::Down, -1, 0},
      {TListKey::Up, -1, 0},        {TListKey::PageDown, 3, 11}, {TListKey::PageDown, 15, 19},
      {TListKey::PageUp, 5, 0},     {TListKey::Home, 12, 0},   {TListKey::End, 2, 19},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListKeyTarget(c.key, c.hover, 20, 8), c.want) << &c - cases;
  EXPECT_EQ(ListKeyTarget(TListKey::Down, -1, 0, 1), -1);
}

TEST(ListRules, WheelTurnsWholeNotchesIntoRows) {
  int acc = 0;
  EXPECT_EQ(TakeWheelRows(acc, 240), 2);
  EXPECT_EQ(acc, 0);
  EXPECT_EQ(TakeWheelRows(acc, 60), 0);
  EXPECT_EQ(TakeWheelRows(acc, 60), 1);
  EXPECT_EQ(TakeWheelRows(acc, -200), -1);
  EXPECT_EQ(acc, -80);  // the remainder keeps its sign
  EXPECT_EQ(TakeWheelRows(acc, -40), -1);
  EXPECT_EQ(acc, 0);
}

TEST(ListRules, AutoScrollSpeedsUpWithDistance) {
  struct {
    int d, rows, interval;
  } const cases[] = {{1, 1, 150}, {5, 1, 150}, {10, 1, 100}, {15, 1, 100}, {30, 2, 100},
                     {40, 2, 100}, {50, 2, 100}, {51, 4, 100}, {60, 4, 100}};
  for (const auto& c : cases) {
    const TAutoScrollStep s = ListAutoScrollStep(c.d);
    EXPECT_EQ(s.Rows, c.rows) << c.d;
    EXPECT_EQ(s.Interval, c.interval) << c.d;
  }
}

TEST(ListRules, CompletionTakesTheShortestEntryTypedTextStarts) {
  const std::vector<String> widths = {L"8",   L"16",  L"24",  L"32",   L"48",  L"64",
                                      L"128", L"256", L"512", L"1024", L"4096"};
  const std::vector<String> names = {L"Western", L"WIN", L"win32", L"Wi"};
  struct {
    const std::vector<String>* list;
    const wchar_t* typed;
    int want;
  } const cases[] = {
      {&widths, L"1", 1},     // 16 before 128 and 1024: shortest
      {&widths, L"12", 6},    // 128
      {&widths, L"40", 10},   // 4096
      {&widths, L"16", 1},    // exact
      {&widths, L"9", -1},    // none
      {&widths, L"", -1},     // nothing typed
      {&widths, L"1024x", -1},
      {&names, L"w", 3},      // "Wi", in the list's own case
      {&names, L"wIn", 1},    // the first of the equally short ones, the exact one
      {&names, L"wes", 0},
  };
  for (const auto& c : cases) {
    const auto& list = *c.list;
    EXPECT_EQ(FindCompletion(static_cast<int>(list.size()), [&](int i) { return std::wstring_view(list[i]); },
                             c.typed),
              c.want)
        << &c - cases;
  }
  // An exact entry ends the search: later entries are never looked at.
  int looked = 0;
  const std::vector<String> dup = {L"16", L"16", L"1"};
  FindCompletion(3, [&](int i) { ++looked; return std::wstring_view(dup[i]); }, L"16");
  EXPECT_EQ(looked, 1);
}
