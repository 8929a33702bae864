// The layout of views over viewer descriptors: wrapping, separators, the
// chevron, tall popups and their scrolling.
#include <gtest/gtest.h>

#include "toolbar/TBItem.h"
#include "toolbar/TBLayout.h"

namespace {

TTBLayoutViewer Button(int w = 30, int h = 22) {
  TTBLayoutViewer v;
  v.ToolbarSize = true;
  v.Width = w;
  v.Height = h;
  return v;
}

TTBLayoutViewer Separator(bool toolbar = true) {
  TTBLayoutViewer v;
  v.Separator = true;
  v.ToolbarSize = toolbar;
  v.Width = toolbar ? 6 : 0;
  v.Height = toolbar ? 6 : 9;
  return v;
}

TTBLayoutViewer MenuItem(int w, int h = 20) {
  TTBLayoutViewer v;
  v.Width = w;
  v.Height = h;
  return v;
}

TTBLayoutParams Toolbar(int wrap = 0) {
  TTBLayoutParams p;
  p.IsToolbar = true;
  p.WrapOffset = wrap;
  return p;
}

TTBLayoutParams Popup(int maxHeight = 0) {
  TTBLayoutParams p;
  p.IsPopup = true;
  p.MaxHeight = maxHeight;
  return p;
}

std::vector<bool> Shown(const std::vector<TTBLayoutViewer>& v) {
  std::vector<bool> s;
  for (auto& x : v) s.push_back(x.Show);
  return s;
}

bool SameRect(const TRect& r, int l, int t, int right, int b) { return RectsEqual(r, MakeRect(l, t, right, b)); }

}  // namespace

TEST(Layout, AButtonThatWouldCrossTheWrapLengthStartsANewLine) {
  std::vector<TTBLayoutViewer> v(7, Button());
  TTBLayoutResult r;
  EXPECT_TRUE(CalculatePositions(v, Toolbar(100), r));
  // 3 per line: 90 fits in 100, 120 does not.
  EXPECT_EQ(r.WrappedLines, 2);
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 60, 0, 90, 22));
  EXPECT_TRUE(SameRect(v[3].BoundsRect, 0, 22, 30, 44));
  EXPECT_TRUE(SameRect(v[6].BoundsRect, 0, 44, 30, 66));
  EXPECT_EQ(r.TotalSize.x, 100);  // a wrapped view is as long as its wrap length
  EXPECT_EQ(r.TotalSize.y, 66);
  EXPECT_EQ(r.ContentSize.x, 90);  // its lines are as long as their items
  EXPECT_EQ(r.ContentSize.y, 66);
  EXPECT_EQ(r.BaseSize.x, 210);
  EXPECT_EQ(r.BaseSize.y, 22);
  // The same input again changes nothing.
  EXPECT_FALSE(CalculatePositions(v, Toolbar(100), r));
}

TEST(Layout, TheContentSizeIsTheLengthOfTheLongestLineWithTheMarginsAlongAnyWrap) {
  struct {
    TTBViewOrientation orientation;
    int wrap;
    TPoint total, content;
  } cases[] = {
      // Floating margins (4, 2, 4, 1): 3 of 5 buttons in 100, lines 98 long.
      {tbvoFloating, 110, MakePoint(110, 47), MakePoint(98, 47)},
      {tbvoFloating, 0, MakePoint(158, 25), MakePoint(158, 25)},
      // Vertical: columns of 3 in 80, 66 long.
      {tbvoVertical, 80, MakePoint(60, 80), MakePoint(60, 66)},
  };
  for (const auto& c : cases) {
    std::vector<TTBLayoutViewer> v(5, Button(30, 22));
    TTBLayoutParams p = Toolbar(c.wrap);
    p.Orientation = c.orientation;
    if (c.orientation == tbvoFloating) p.Margins = MakeRect(4, 2, 4, 1);
    TTBLayoutResult r;
    CalculatePositions(v, p, r);
    EXPECT_EQ(r.TotalSize.x, c.total.x) << c.wrap;
    EXPECT_EQ(r.TotalSize.y, c.total.y) << c.wrap;
    EXPECT_EQ(r.ContentSize.x, c.content.x) << c.wrap;
    EXPECT_EQ(r.ContentSize.y, c.content.y) << c.wrap;
  }
}

TEST(Layout, ASeparatorBetweenGroupsThatDoNotFitBecomesALineBreak) {
  // [40][40] | [40][40] in 120: the second group does not fit after the first.
  std::vector<TTBLayoutViewer> v{Button(40), Button(40), Separator(), Button(40), Button(40)};
  TTBLayoutResult r;
  CalculatePositions(v, Toolbar(120), r);
  EXPECT_TRUE(v[2].LineSep);
  EXPECT_TRUE(v[2].Show);
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 0, 22, 120, 28));  // across the whole view, 6 thick
  EXPECT_TRUE(SameRect(v[3].BoundsRect, 0, 28, 40, 50));
  EXPECT_EQ(r.TotalSize.y, 50);
  EXPECT_EQ(r.WrappedLines, 1);
  // Wide enough: the separator stays on the line.
  CalculatePositions(v, Toolbar(200), r);
  EXPECT_FALSE(v[2].LineSep);
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 80, 0, 86, 22));  // full line thickness
  EXPECT_EQ(r.WrappedLines, 0);
}

TEST(Layout, AfterAWrapWithoutSeparatorTheNextSeparatorBreaks) {
  std::vector<TTBLayoutViewer> v{Button(40), Button(40), Button(40), Separator(), Button(20), Button(20)};
  TTBLayoutResult r;
  CalculatePositions(v, Toolbar(100), r);
  // The third button wraps; the separator behind it breaks the line again.
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 0, 22, 40, 44));
  EXPECT_TRUE(v[3].LineSep);
  EXPECT_TRUE(SameRect(v[4].BoundsRect, 0, 50, 20, 72));
  // Unless it asks not to.
  v[3].ItemStyle = tbisNoLineBreak;
  CalculatePositions(v, Toolbar(100), r);
  EXPECT_FALSE(v[3].LineSep);
  EXPECT_TRUE(SameRect(v[4].BoundsRect, 46, 22, 66, 44));
}

TEST(Layout, SeparatorsFirstLastOrDoubledAreNeverShown) {
  std::vector<TTBLayoutViewer> v{Separator(), Button(), Separator(), Separator(), Button(), Separator()};
  TTBLayoutResult r;
  CalculatePositions(v, Toolbar(), r);
  EXPECT_EQ(Shown(v), (std::vector<bool>{false, true, true, false, true, false}));
  // A hidden item between two separators leaves one of them.
  std::vector<TTBLayoutViewer> w{Button(), Separator(), Button(), Separator(), Button()};
  w[2].Candidate = false;
  CalculatePositions(w, Toolbar(), r);
  EXPECT_EQ(Shown(w), (std::vector<bool>{true, true, false, false, true}));
}

TEST(Layout, TheChevronHidesTheLowestPrioritiesAndKeepsOneItem) {
  TTBLayoutViewer chevron = Button(12);
  chevron.IsChevron = true;
  std::vector<TTBLayoutViewer> v{Button(), Button(), Separator(), Button(), Button(), chevron};
  TTBLayoutParams p = Toolbar();
  p.ChevronOffset = 80;
  p.ChevronSize = 12;
  TTBLayoutResult r;
  CalculatePositions(v, p, r);
  // 126 in 68: the last two buttons go, then the trailing separator with them.
  EXPECT_EQ(Shown(v), (std::vector<bool>{true, true, false, false, false, true}));
  EXPECT_TRUE(v[4].OffEdge && v[3].OffEdge && !v[1].OffEdge);
  EXPECT_TRUE(r.ChevronUsed && r.ChevronEnabled);
  EXPECT_TRUE(SameRect(v[5].BoundsRect, 68, 0, 80, 22));
  // Priorities first: the first button has the lowest.
  p.UsePriorityList = true;
  p.PriorityOrder = {4, 3, 1, 0};
  CalculatePositions(v, p, r);
  EXPECT_EQ(Shown(v), (std::vector<bool>{false, false, false, true, true, true}));
  // No room at all: one item stays.
  p.ChevronOffset = 14;
  CalculatePositions(v, p, r);
  EXPECT_EQ(Shown(v), (std::vector<bool>{false, false, false, false, true, true}));
  // Only control items behind the chevron: it has nothing to list.
  for (auto& x : v) x.IsControl = !x.IsChevron;
  CalculatePositions(v, p, r);
  EXPECT_TRUE(r.ChevronUsed);
  EXPECT_FALSE(r.ChevronEnabled);
}

TEST(Layout, AnEmptyViewIs23By22) {
  std::vector<TTBLayoutViewer> none;
  TTBLayoutResult r;
  CalculatePositions(none, Toolbar(), r);
  EXPECT_EQ(r.BaseSize.x, 23);
  EXPECT_EQ(r.BaseSize.y, 22);
  EXPECT_EQ(r.TotalSize.x, 23);
  EXPECT_EQ(r.TotalSize.y, 22);
  std::vector<TTBLayoutViewer> hidden{Button()};
  hidden[0].Candidate = false;
  CalculatePositions(hidden, Popup(), r);
  EXPECT_EQ(r.TotalSize.y, 22);
}

TEST(Layout, PopupMenuItemsStackAtTheWidestWidth) {
  std::vector<TTBLayoutViewer> v{MenuItem(80), Separator(false), MenuItem(120), MenuItem(60)};
  TTBLayoutResult r;
  CalculatePositions(v, Popup(), r);
  EXPECT_TRUE(SameRect(v[0].BoundsRect, 0, 0, 120, 20));
  EXPECT_TRUE(SameRect(v[1].BoundsRect, 0, 20, 120, 29));
  EXPECT_TRUE(SameRect(v[3].BoundsRect, 0, 49, 120, 69));
  EXPECT_EQ(r.TotalSize.x, 120);
  EXPECT_EQ(r.TotalSize.y, 69);
  EXPECT_FALSE(r.ShowUpArrow || r.ShowDownArrow);
}

TEST(Layout, ToolbarItemsInAPopupRunAcrossAndMenuItemsStartBelowThem) {
  std::vector<TTBLayoutViewer> v{Button(30), Button(30), MenuItem(100), Button(30)};
  TTBLayoutResult r;
  CalculatePositions(v, Popup(), r);
  EXPECT_TRUE(SameRect(v[1].BoundsRect, 30, 0, 60, 22));
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 0, 22, 100, 42));
  EXPECT_TRUE(SameRect(v[3].BoundsRect, 0, 42, 30, 64));
}

TEST(Layout, ThirtyItemsWithRoomForTwentyScroll) {
  std::vector<TTBLayoutViewer> v(30, MenuItem(100, 20));
  TTBLayoutParams p = Popup(400);
  TTBLayoutResult r;
  CalculatePositions(v, p, r);
  EXPECT_FALSE(r.ShowUpArrow);
  EXPECT_TRUE(r.ShowDownArrow);
  EXPECT_EQ(r.TotalSize.y, 400);
  // Whatever reaches the bottom band (381 on) is clipped.
  EXPECT_TRUE(v[18].Show);
  EXPECT_FALSE(v[19].Show);
  EXPECT_TRUE(v[19].Clipped);
  EXPECT_TRUE(v[29].Clipped);
  // One step down: the first cut item ends at the band.
  std::vector<TRect> content;
  for (int i = 0; i < 30; ++i) content.push_back(MakeRect(0, i * 20, 100, i * 20 + 20));
  int off = ScrollStepOffset(content, 600, 400, 0, true);
  EXPECT_EQ(off, 19);  // item 19 (380..400) ends at 381
  p.ScrollOffset = off;
  CalculatePositions(v, p, r);
  EXPECT_TRUE(r.ShowUpArrow && r.ShowDownArrow);
  EXPECT_TRUE(v[0].Clipped);  // under the up arrow now
  EXPECT_TRUE(v[1].Clipped);  // at 1..21, in the band
  EXPECT_TRUE(v[2].Show);
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 0, 21, 100, 41));
  // Up again: the last item cut at the top starts at the band.
  EXPECT_EQ(ScrollStepOffset(content, 600, 400, off, false), 1);
  EXPECT_EQ(ScrollStepOffset(content, 600, 400, 1, false), 0);
  // The end: clamped to content - height, no down arrow.
  EXPECT_EQ(ScrollStepOffset(content, 600, 400, 199, true), 200);
  p.ScrollOffset = 1000;
  CalculatePositions(v, p, r);
  EXPECT_EQ(r.ScrollOffset, 200);
  EXPECT_FALSE(r.ShowDownArrow);
  EXPECT_TRUE(v[29].Show);
  // Bringing an item into view.
  EXPECT_EQ(ScrollIntoViewOffset(content[25], 600, 400, 0), 520 - 381);
  EXPECT_EQ(ScrollIntoViewOffset(content[2], 600, 400, 139), 21);
  EXPECT_EQ(ScrollIntoViewOffset(content[10], 600, 400, 139), 139);
}

TEST(Layout, VerticalToolbarsRunDownAndWrapRightToLeft) {
  std::vector<TTBLayoutViewer> v(3, Button(24, 30));
  TTBLayoutParams p = Toolbar(70);
  p.Orientation = tbvoVertical;
  TTBLayoutResult r;
  CalculatePositions(v, p, r);
  EXPECT_EQ(r.BaseSize.x, 24);
  EXPECT_EQ(r.BaseSize.y, 90);
  EXPECT_EQ(r.TotalSize.x, 48);
  // The first column is the right one.
  EXPECT_TRUE(SameRect(v[0].BoundsRect, 24, 0, 48, 30));
  EXPECT_TRUE(SameRect(v[1].BoundsRect, 24, 30, 48, 60));
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 0, 0, 24, 30));
}

TEST(Layout, LinesAreCentredStretchedAndRightAligned) {
  std::vector<TTBLayoutViewer> v{Button(30, 22), Button(30, 16), Button(30, 16)};
  v[1].ItemStyle = tbisStretch;
  v[2].ItemStyle = tbisRightAlign;
  TTBLayoutParams p = Toolbar();
  p.StartSize = MakePoint(200, 30);  // the toolbar's own size
  TTBLayoutResult r;
  CalculatePositions(v, p, r);
  EXPECT_TRUE(SameRect(v[0].BoundsRect, 0, 4, 30, 26));  // centred in 30
  EXPECT_TRUE(SameRect(v[1].BoundsRect, 30, 0, 60, 30));  // stretched across
  EXPECT_TRUE(SameRect(v[2].BoundsRect, 170, 7, 200, 23));  // at the end
}

TEST(Layout, FloatingViewsKeepTheirMargins) {
  std::vector<TTBLayoutViewer> v{Button()};
  TTBLayoutParams p = Toolbar();
  p.Orientation = tbvoFloating;
  p.Margins = MakeRect(4, 2, 4, 1);
  TTBLayoutResult r;
  CalculatePositions(v, p, r);
  EXPECT_TRUE(SameRect(v[0].BoundsRect, 4, 2, 34, 24));
  EXPECT_EQ(r.TotalSize.x, 38);
  EXPECT_EQ(r.TotalSize.y, 25);
}

TEST(Layout, SameWidthViewersTakeTheWidestWidth) {
  std::vector<TTBLayoutViewer> v{Button(30), Button(50), Button(20)};
  v[0].UsesSameWidth = v[2].UsesSameWidth = true;
  TTBLayoutResult r;
  CalculatePositions(v, Toolbar(), r);
  EXPECT_EQ(RectWidth(v[0].BoundsRect), 30);
  EXPECT_EQ(RectWidth(v[2].BoundsRect), 30);
  EXPECT_EQ(RectWidth(v[1].BoundsRect), 50);
}
