// Frames, handles, close buttons and hit codes of docked and floating
// windows; where a drag lands; keeping frames on the screen; sizing limits.
#include <gtest/gtest.h>

#include "toolbar/TBDockMetrics.h"

namespace {

bool IsRect(const TRect& r, int l, int t, int right, int b) { return RectsEqual(r, MakeRect(l, t, right, b)); }

}  // namespace

TEST(DockMetrics, DragHandlesAndGripOffsetsByStyleAndCloseButton) {
  struct {
    bool close;
    TTBDragHandleStyle style;
    int size, offset;
  } cases[] = {{false, dhDouble, 9, 4}, {false, dhNone, 0, 0}, {false, dhSingle, 6, 3},
               {true, dhDouble, 14, 5}, {true, dhNone, 14, 0}, {true, dhSingle, 14, 7}};
  for (auto& c : cases) {
    EXPECT_EQ(DragHandleSize(c.close, c.style), c.size);
    EXPECT_EQ(DragHandleOffset(c.close, c.style), c.offset);
  }
}

TEST(DockMetrics, TheDockedFrameIsTwoPixelsAroundPlusTheHandleWhereDraggingIsAllowed) {
  EXPECT_EQ(DockedBorderSize(false, true, 6, false).x, 0);
  TPoint s = DockedBorderSize(true, false, 6, false);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 4);
  s = DockedBorderSize(true, true, 6, false);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 4);
  s = DockedBorderSize(true, true, 9, true);
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 13);
  TPoint tl, br;
  DockedNCArea(true, 6, false, tl, br);
  EXPECT_EQ(tl.x, 8);
  EXPECT_EQ(tl.y, 2);
  EXPECT_EQ(br.x, 2);
  DockedNCArea(true, 6, true, tl, br);
  EXPECT_EQ(tl.x, 2);
  EXPECT_EQ(tl.y, 8);
}

TEST(DockMetrics, TheDockedCloseButtonIsElevenPixels) {
  EXPECT_TRUE(IsRect(DockedCloseButtonRect(14, false, 100), 3, 2, 14, 13));
  EXPECT_TRUE(IsRect(DockedCloseButtonRect(14, true, 30), 21, 3, 32, 14));
}

TEST(DockMetrics, DockedHitCodes) {
  const TRect client = MakeRect(16, 2, 96, 24);
  const TRect close = DockedCloseButtonRect(14, false, 80);
  EXPECT_EQ(DockedHitTest(MakePoint(20, 10), client, true, true, close), kTBHitClient);
  EXPECT_EQ(DockedHitTest(MakePoint(5, 5), client, true, true, close), kTBHitCloseButton);
  EXPECT_EQ(DockedHitTest(MakePoint(5, 5), client, true, false, close), kTBHitDragHandle);
  EXPECT_EQ(DockedHitTest(MakePoint(5, 5), client, false, true, close), kTBHitDragHandle);
  EXPECT_EQ(DockedHitTest(MakePoint(5, 20), client, true, true, close), kTBHitDragHandle);
  EXPECT_TRUE(InDragHandleCursorArea(MakePoint(7, 10), 6, false));
  EXPECT_FALSE(InDragHandleCursorArea(MakePoint(8, 10), 6, false));
  EXPECT_TRUE(InDragHandleCursorArea(MakePoint(40, 7), 6, true));
}

TEST(DockMetrics, FloatingCaptionAndCloseButton) {
  const TPoint border = MakePoint(3, 3);
  TPoint tl, br;
  FloatingNCArea(border, true, 16, tl, br);
  EXPECT_EQ(tl.y, 19);
  EXPECT_EQ(br.y, 3);
  FloatingNCArea(border, false, 16, tl, br);
  EXPECT_EQ(tl.y, 3);
  EXPECT_TRUE(IsRect(FloatingCaptionRect(border, 100, 16, true), 3, 3, 88, 18));
  EXPECT_TRUE(IsRect(FloatingCaptionRect(border, 100, 16, false), 3, 3, 103, 18));
  EXPECT_TRUE(IsRect(FloatingCloseButtonRect(border, 100, 16), 88, 3, 103, 18));
}

TEST(DockMetrics, FloatingHitCodesWithAndWithoutEightCorners) {
  TTBFloatingHitInput in;
  in.WindowSize = MakePoint(106, 60);
  in.BorderSize = MakePoint(3, 3);
  in.SmallCaptionHeight = 16;
  in.ClientRect = MakeRect(3, 19, 103, 57);
  struct {
    int x, y;
    bool eight;
    int code;
  } cases[] = {
      {50, 30, true, kTBHitClient},       {20, 10, true, kTBHitFloatingCaption},
      {95, 10, true, kTBHitCloseButton}, {1, 30, true, kTBHitLeft},
      {1, 5, true, kTBHitTopLeft},        {1, 50, true, kTBHitBottomLeft},
      {103, 30, true, kTBHitRight},       {104, 5, true, kTBHitTopRight},
      {104, 55, true, kTBHitBottomRight}, {50, 1, true, kTBHitTop},
      {10, 1, true, kTBHitTopLeft},       {50, 58, true, kTBHitBottom},
      {100, 58, true, kTBHitBottomRight}, {1, 5, false, kTBHitLeft},
      {50, 1, false, kTBHitTop},          {1, 1, false, kTBHitTop},
      {104, 30, false, kTBHitRight},      {50, 58, false, kTBHitBottom},
  };
  for (auto& c : cases) {
    in.Point = MakePoint(c.x, c.y);
    in.EightCorner = c.eight;
    EXPECT_EQ(FloatingHitTest(in), c.code) << c.x << "," << c.y << " eight " << c.eight;
  }
  in.Resizable = false;
  in.Point = MakePoint(1, 30);
  EXPECT_EQ(FloatingHitTest(in), kTBHitNowhere);
  in.ShowCaption = false;
  in.Point = MakePoint(20, 10);
  EXPECT_EQ(FloatingHitTest(in), kTBHitNowhere);
}

TEST(DockMetrics, ADockIsHitNearItsEdgeInProportionToTheGrip) {
  // An empty top dock along the top of a form at y = 100.
  const TRect dock = MakeRect(0, 100, 500, 100);
  const TPoint start = MakePoint(101, 23);
  // Gripped at the middle (my = 25 * 11 / 22 = 12): the cursor from y =
  // 100 - 3 + 12 - 25 = 84 up to 103 + 12 = 115 (not included), and the
  // outline (11 above the cursor, 23 high) must reach into the grown edge
  // (97 to 103): y from 86 to 113.
  const TPoint grip = MakePoint(50, 11);
  auto outline = [&](int x, int y) { return OutlineAtCursor(MakePoint(x, y), grip, start, start); };
  struct {
    int y;
    bool hit;
  } cases[] = {{84, false}, {85, false}, {86, true}, {113, true}, {114, false}};
  for (auto& c : cases)
    EXPECT_EQ(DockHitByCursor(dock, false, MakePoint(200, c.y), grip, start, outline(200, c.y)), c.hit) << c.y;
  // Gripped at the top the area lies higher: up to 103.
  const TPoint top = MakePoint(50, 0);
  auto outlineTop = [&](int y) { return OutlineAtCursor(MakePoint(200, y), top, start, start); };
  EXPECT_TRUE(DockHitByCursor(dock, false, MakePoint(200, 102), top, start, outlineTop(102)));
  EXPECT_FALSE(DockHitByCursor(dock, false, MakePoint(200, 103), top, start, outlineTop(103)));
  EXPECT_FALSE(DockHitByCursor(dock, false, MakePoint(200, 74), top, start, outlineTop(74)));
  // A vertical dock also wants the cursor within its height.
  const TRect left = MakeRect(0, 100, 0, 300);
  EXPECT_TRUE(DockHitByCursor(left, true, MakePoint(5, 150), grip, start, outline(5, 150)));
  EXPECT_FALSE(DockHitByCursor(left, true, MakePoint(5, 310), grip, start, outline(5, 310)));
}

TEST(DockMetrics, TheOutlineKeepsTheCursorsProportionalPlace) {
  const TPoint start = MakePoint(101, 23);
  TRect r = OutlineAtCursor(MakePoint(300, 200), MakePoint(50, 11), start, MakePoint(24, 101));
  EXPECT_TRUE(IsRect(r, 300 - 11, 200 - 50, 300 - 11 + 24, 200 - 50 + 101));
  r = OutlineAtCursor(MakePoint(300, 200), MakePoint(0, 0), start, MakePoint(24, 101));
  EXPECT_EQ(r.left, 300);
}

TEST(DockMetrics, FloatingOutlinesStayReachable) {
  const TRect work = MakeRect(0, 0, 800, 600);
  const TPoint border = MakePoint(3, 3);
  // Far off to the left and above: pulled back to overlap the shrunk work
  // area, the top no higher than 4 pixels of frame.
  TRect r = ClampFloatingOutline(MakeRect(-500, -300, -400, -250), work, border, 19);
  EXPECT_EQ(r.right, 7);
  EXPECT_EQ(r.top, -15);
  r = ClampFloatingOutline(MakeRect(900, 700, 1000, 750), work, border, 19);
  EXPECT_EQ(r.left, 793);
  EXPECT_EQ(r.top, 593);
  r = ClampFloatingOutline(MakeRect(100, 100, 200, 150), work, border, 19);
  EXPECT_TRUE(IsRect(r, 100, 100, 200, 150));
}

TEST(DockMetrics, RowsAreChosenByQuartersAndFullRowsByHalves) {
  const std::vector<int> rows{26, 0, 28};
  const std::vector<bool> full{false, false, false};
  struct {
    int centre;
    int row;
    bool before;
  } cases[] = {{0, 0, true},   {5, 0, true},   {6, 0, false}, {19, 0, false}, {20, 2, true},
               {32, 2, true},  {33, 2, false}, {46, 2, false}, {47, 3, false}, {100, 3, false}};
  for (auto& c : cases) {
    TTBRowChoice r = RowFromCentre(rows, full, c.centre, false);
    EXPECT_EQ(r.Row, c.row) << c.centre;
    EXPECT_EQ(r.NewRowBefore, c.before) << c.centre;
  }
  // A full-size first row (a menu bar): its first half means a new row
  // before it, its second half the next row.
  const std::vector<bool> menu{true, false, false};
  EXPECT_TRUE(RowFromCentre(rows, menu, 12, false).NewRowBefore);
  TTBRowChoice r = RowFromCentre(rows, menu, 13, false);
  EXPECT_EQ(r.Row, 2);
  EXPECT_TRUE(r.NewRowBefore);
  r = RowFromCentre(rows, full, 10, true);
  EXPECT_EQ(r.Row, 0);
  EXPECT_TRUE(r.NewRowBefore);
}

TEST(DockMetrics, SplittingStartsAtTenPixelsNotNine) {
  EXPECT_FALSE(StartsSplitting(9));
  EXPECT_FALSE(StartsSplitting(-9));
  EXPECT_TRUE(StartsSplitting(10));
  EXPECT_TRUE(StartsSplitting(-10));
}

TEST(DockMetrics, MoveOnScreenPullsFramesIntoTheWorkArea) {
  const TRect work = MakeRect(0, 0, 800, 600);
  // Partly off: left alone unless asked to move it anyway.
  EXPECT_TRUE(IsRect(MoveRectOnScreen(MakeRect(750, 10, 850, 60), work, true), 750, 10, 850, 60));
  EXPECT_TRUE(IsRect(MoveRectOnScreen(MakeRect(750, 10, 850, 60), work, false), 700, 10, 800, 60));
  // Fully off: moved in.
  EXPECT_TRUE(IsRect(MoveRectOnScreen(MakeRect(-300, 900, -200, 950), work, true), 0, 550, 100, 600));
  // Larger than the work area: the left and top edges win.
  EXPECT_TRUE(IsRect(MoveRectOnScreen(MakeRect(-50, -50, 950, 650), work, false), 0, 0, 1000, 700));
}

TEST(DockMetrics, SizingMovesOnlyTheHandlesEdgesWithinTheLimits) {
  const TRect start = MakeRect(100, 100, 300, 200);
  const TPoint minSize = MakePoint(50, 40), none = MakePoint(0, 0);
  EXPECT_TRUE(IsRect(SizingRect(start, twshRight, 30, 99, minSize, none), 100, 100, 330, 200));
  EXPECT_TRUE(IsRect(SizingRect(start, twshTopLeft, 20, 10, minSize, none), 120, 110, 300, 200));
  // Below the minimum: the moving edge stops at it.
  EXPECT_TRUE(IsRect(SizingRect(start, twshLeft, 190, 0, minSize, none), 250, 100, 300, 200));
  EXPECT_TRUE(IsRect(SizingRect(start, twshBottom, 0, -90, minSize, none), 100, 100, 300, 140));
  // Above a positive maximum likewise; 0 is no maximum.
  EXPECT_TRUE(IsRect(SizingRect(start, twshBottomRight, 500, 500, minSize, MakePoint(250, 0)), 100, 100, 350, 700));
}
