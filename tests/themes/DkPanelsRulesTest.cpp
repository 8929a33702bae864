// Dockable panels' and the multi-dock's arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "themes/TBTDkPanelsRules.h"

namespace {

std::vector<int> Sizes(const std::vector<TDPSplitItem>& items) {
  std::vector<int> s;
  for (const TDPSplitItem& it : items) s.push_back(it.Size);
  return s;
}

std::vector<int> Positions(const std::vector<TDPSplitItem>& items) {
  std::vector<int> s;
  for (const TDPSplitItem& it : items) s.push_back(it.Pos);
  return s;
}

// A panel's minimum is never 0 (its smallest client plus its border).
TDPSplitItem Item(int size, int min = 12, int max = 0, int total = 100000) {
  TDPSplitItem it;
  it.Size = size;
  it.Min = min;
  it.Max = max;
  DPClampSplitItem(it, total);
  return it;
}

}  // namespace

TEST(DkPanelsRules, SizeSettersKeepTheirLimits) {
  EXPECT_EQ(DPMinClientSize(3), 8);
  EXPECT_EQ(DPMinClientSize(-100), 8);
  EXPECT_EQ(DPMinClientSize(8), 8);
  EXPECT_EQ(DPMinClientSize(40), 40);
  EXPECT_EQ(DPDockedSize(10, 32), 32);
  EXPECT_EQ(DPDockedSize(375, 32), 375);
  // Floating: only negative values are cut while docked; floating also the minimum.
  EXPECT_EQ(DPFloatingSize(-5, true, 32), 0);
  EXPECT_EQ(DPFloatingSize(10, true, 32), 10);
  EXPECT_EQ(DPFloatingSize(10, false, 32), 32);
  EXPECT_EQ(DPFloatingSize(0, false, 32), 32);
}

TEST(DkPanelsRules, StoredSizesOutsideTheUsableRangeCountAsAbsent) {
  struct {
    int value;
    bool usable;
  } const cases[] = {{5, true},         {0, true},        {32767, true}, {32768, false},
                     {-1, false},       {INT_MIN, false}, {INT_MAX, false}};
  for (const auto& c : cases) EXPECT_EQ(DPStoredSizeUsable(c.value), c.usable) << c.value;
}

TEST(DkPanelsRules, DockedBorderFollowsTheDockAndRotation) {
  const int C = 17;
  struct {
    TDPDockSide side;
    TDPCaptionRotation rotation;
    bool showCaption;
    bool vertical;
    TDPSize border;
  } const cases[] = {
      {dpsRight, dpcrAuto, true, false, {4, C + 4}},   // caption band on top
      {dpsLeft, dpcrAuto, true, false, {4, C + 4}},
      {dpsBottom, dpcrAuto, true, true, {C + 4, 4}},   // band on the left: no height lost
      {dpsTop, dpcrAuto, true, true, {C + 4, 4}},
      {dpsBottom, dpcrAlwaysHorz, true, false, {4, C + 4}},
      {dpsRight, dpcrAlwaysVert, true, true, {C + 4, 4}},
      {dpsRight, dpcrAuto, false, false, {4, 4}},
      {dpsNone, dpcrAlwaysVert, true, false, {0, 0}},  // floating: no docked frame
  };
  for (const auto& c : cases) {
    const bool vert = DPVertCaption(c.rotation, c.side);
    EXPECT_EQ(vert, c.vertical) << c.side << " " << c.rotation;
    EXPECT_EQ(DPDockedBorder(c.side, c.showCaption, vert, C), c.border) << c.side << " " << c.rotation;
  }
}

TEST(DkPanelsRules, ConstraintsAddTheBorderToSetLimitsOnly) {
  TDPLimits l;
  l.MaxWidth = 999;  // the caller's value stays where the panel sets none
  DPConstrain(32, 40, 0, 100, {4, 21}, l);
  EXPECT_EQ(l.MinWidth, 36);
  EXPECT_EQ(l.MinHeight, 61);
  EXPECT_EQ(l.MaxWidth, 999);
  EXPECT_EQ(l.MaxHeight, 121);
}

TEST(DkPanelsRules, DockedHitCodes) {
  // A right-docked panel at x 100..300, y 0..400, caption on top, C 17.
  TDPHitInput in;
  in.Left = 100;
  in.Top = 0;
  in.Right = 300;
  in.Bottom = 400;
  in.Side = dpsRight;
  in.C = 17;
  struct {
    int x, y, code;
  } const cases[] = {
      {100, 200, 10},    // HTLEFT: the free edge toward the form
      {102, 200, 10},
      {103, 200, 2000},  // the rest of the frame drags
      {297, 5, 2001},    // the close button at the top right
      {277, 5, 2001},    // right - (C + 4)
      {276, 5, 2000},
      {277, 22, 2001},
      {277, 23, 2000},   // top + (C + 4)
      {298, 5, 0},       // the outer two pixels are nothing
      {200, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DPDockedHitTest(in, c.x, c.y), c.code) << c.x << "," << c.y;
  // Each dock has its own resize edge; a non-resizable panel has none.
  struct {
    TDPDockSide side;
    int x, y, code;
  } const edges[] = {{dpsTop, 200, 398, 15}, {dpsBottom, 200, 2, 12}, {dpsLeft, 298, 200, 11},
                     {dpsRight, 298, 200, 0}, {dpsTop, 200, 2, 0}};
  for (const auto& e : edges) {
    TDPHitInput t = in;
    t.Side = e.side;
    t.ShowCaption = false;
    EXPECT_EQ(DPDockedHitTest(t, e.x, e.y), e.code) << e.side;
    t.Resizable = false;
    EXPECT_EQ(DPDockedHitTest(t, e.x, e.y), 0) << e.side;
  }
  // Split lines, tried right, bottom, left, top; the resize edge first.
  TDPHitInput s = in;
  s.Side = dpsRight;
  s.SplitEdges[dpeTop] = s.SplitEdges[dpeBottom] = true;
  EXPECT_EQ(DPDockedHitTest(s, 200, 1), kDPHitSplitTop);
  EXPECT_EQ(DPDockedHitTest(s, 200, 399), kDPHitSplitBottom);
  EXPECT_EQ(DPDockedHitTest(s, 101, 399), 10);
  s.SplitEdges[dpeRight] = true;
  EXPECT_EQ(DPDockedHitTest(s, 299, 399), kDPHitSplitRight);
  // A vertical caption: the close button at the bottom left, K = C - 4.
  TDPHitInput v = in;
  v.Side = dpsBottom;
  v.Resizable = false;
  v.VertCaption = true;
  EXPECT_EQ(DPDockedHitTest(v, 105, 397), 2001);
  EXPECT_EQ(DPDockedHitTest(v, 115, 397), 2000);
  EXPECT_EQ(DPDockedHitTest(v, 105, 384), 2000);
  v.CloseButton = false;
  EXPECT_EQ(DPDockedHitTest(v, 105, 397), 2000);
}

TEST(DkPanelsRules, CloseButtonRectangle) {
  EXPECT_EQ(DPCloseButtonRect(false, false, 200, 300, 17), (TDPRect{186, 2, 202, 18}));
  EXPECT_EQ(DPCloseButtonRect(true, true, 200, 300, 17), (TDPRect{186, 2, 202, 18}));
  EXPECT_EQ(DPCloseButtonRect(true, false, 200, 300, 17), (TDPRect{2, 286, 18, 302}));
}

TEST(DkPanelsRules, EdgeDragLimits) {
  struct {
    int newSize, parent, current, border, min, max, expected;
  } const cases[] = {
      {200, 800, 150, 4, 32, 0, 200},    // free
      {1000, 800, 150, 4, 32, 0, 918},   // all but 32 of the client area
      {10, 800, 150, 4, 32, 0, 36},      // the minimum client size
      {300, 800, 150, 4, 32, 100, 104},  // a maximum above the minimum
      {300, 800, 150, 4, 32, 20, 300},   // a maximum below the minimum counts not
      {300, 800, 150, 4, 32, 32, 300},   // nor one equal to it
      {INT_MAX, INT_MAX, INT_MAX, 4, 32, 0, INT_MAX},  // no overflow on the way
  };
  for (const auto& c : cases)
    EXPECT_EQ(DPDockedSizingLimit(c.newSize, c.parent, c.current, c.border, c.min, c.max), c.expected)
        << c.newSize << " max " << c.max;
}

TEST(DkPanelsRules, RowSharesTheLengthInProportion) {
  struct {
    std::vector<TDPSplitItem> items;
    int total;
    std::vector<int> sizes;
  } cases[] = {
      {{Item(100), Item(100), Item(100)}, 330, {110, 110, 110}},
      {{Item(100), Item(100), Item(100)}, 331, {110, 111, 110}},
      {{Item(100), Item(100), Item(100)}, 300, {100, 100, 100}},
      {{Item(100), Item(100), Item(100)}, 270, {90, 90, 90}},
      // One reaches its maximum: the rest goes to the others in the next
      // pass (2.5 each, rounded halves to even).
      {{Item(100, 12, 105), Item(100), Item(100)}, 330, {105, 112, 113}},
      // The minima do not fit: every panel at its minimum, the row overflows.
      {{Item(100, 60), Item(100, 60), Item(100, 60)}, 150, {60, 60, 60}},
      // The maxima do not fill it.
      {{Item(10, 12, 50), Item(10, 12, 70)}, 300, {50, 70}},
      // Shrinking stops at a minimum.
      {{Item(100, 95), Item(100), Item(100)}, 240, {95, 72, 73}},
      {{}, 300, {}},
  };
  for (auto& c : cases) {
    DPSpreadSplitItems(c.items, c.total);
    EXPECT_EQ(Sizes(c.items), c.sizes) << c.total;
  }
  std::vector<TDPSplitItem> row{Item(100), Item(100), Item(100)};
  DPSpreadSplitItems(row, 331);
  EXPECT_EQ(Positions(row), (std::vector<int>{0, 110, 221}));
}

TEST(DkPanelsRules, ClampOfAnItem) {
  TDPSplitItem none = Item(500, 32, 0, 300);  // no maximum: the length
  EXPECT_EQ(none.Max, 300);
  EXPECT_EQ(none.Size, 300);
  TDPSplitItem tight = Item(5, 40, 0, 30);  // the length below the minimum
  EXPECT_EQ(tight.Max, 40);
  EXPECT_EQ(tight.Size, 40);
}

TEST(DkPanelsRules, SplitDragPassesTheExcessOn) {
  struct {
    std::vector<TDPSplitItem> items;
    int k, d, applied;
    std::vector<int> sizes;
  } cases[] = {
      {{Item(100, 10), Item(100, 10), Item(100, 10)}, 0, 30, 30, {130, 70, 100}},
      // Panel 2 gives 10, panel 3 the remaining 20.
      {{Item(100, 10), Item(100, 90), Item(100, 10)}, 0, 30, 30, {130, 90, 80}},
      // No panel below can give more: the line stops.
      {{Item(100, 10), Item(100, 90), Item(100, 95)}, 0, 30, 15, {115, 90, 95}},
      // Upward: panel 1 shrinks to its minimum; nothing above it gives more.
      {{Item(100, 80), Item(100, 10), Item(100, 10)}, 0, -30, -20, {80, 120, 100}},
      // The line between 2 and 3 moved up: 2 gives 10, 1 the rest.
      {{Item(100, 10), Item(100, 90), Item(100, 10)}, 1, -30, -30, {80, 90, 130}},
      // A maximum on the growing side passes the growth backward.
      {{Item(100, 10), Item(100, 10, 110), Item(100, 10)}, 1, 30, 30, {120, 110, 70}},
      {{Item(100), Item(100)}, 0, 0, 0, {100, 100}},
  };
  for (auto& c : cases) {
    const std::vector<int> start = Sizes(c.items);
    EXPECT_EQ(DPDragSplit(c.items, start, c.k, c.d), c.applied) << c.k << " " << c.d;
    EXPECT_EQ(Sizes(c.items), c.sizes) << c.k << " " << c.d;
    int before = 0, after = 0;
    for (int s : start) before += s;
    for (int s : Sizes(c.items)) after += s;
    EXPECT_EQ(after, before) << "the total stays";
  }
}
