// Where popups go on their monitor.
#include <gtest/gtest.h>

#include "toolbar/TBPopupPlacement.h"

namespace {

const TRect kMonitor = MakeRect(0, 0, 1000, 800);

TTBPopupPositionRec Rec(TRect item, int w, int h, bool submenu) {
  TTBPopupPositionRec rec;
  rec.MonitorRect = kMonitor;
  rec.ParentItemRect = item;
  rec.W = w;
  rec.H = h;
  rec.PositionAsSubmenu = submenu;
  rec.NCSizeX = rec.NCSizeY = submenu ? 3 : 0;
  return rec;
}

TTBPopupParent Parent(bool vertical = false) {
  TTBPopupParent p;
  p.Exists = true;
  p.Vertical = vertical;
  return p;
}

}  // namespace

TEST(Placement, SubmenusTurnLeftAtTheRightEdgeAndBackWhenThereIsNoRoom) {
  // A submenu of an item that ends near the right edge opens to its left.
  TTBPopupPositionRec rec = Rec(MakeRect(700, 100, 900, 120), 200, 100, true);
  FirstPopupPosition(poSubmenu, MakePoint(0, 0), false, rec);
  EXPECT_EQ(rec.X, 897);
  bool opposite = false;
  FitPopupPosition(Parent(), rec, opposite);
  EXPECT_TRUE(opposite);
  EXPECT_EQ(rec.X, 700 + 3 - 200);
  EXPECT_EQ(rec.Y, 97);
  EXPECT_EQ(rec.AnimDir, tbadLeft);
  // Its own submenu goes on to the left, though there is room on the right.
  TTBPopupPositionRec sub = Rec(MakeRect(503, 150, 703, 170), 200, 100, true);
  sub.Opposite = true;
  FirstPopupPosition(poSubmenu, MakePoint(0, 0), false, sub);
  opposite = false;
  FitPopupPosition(Parent(), sub, opposite);
  EXPECT_TRUE(opposite);
  EXPECT_EQ(sub.X, 503 + 3 - 200);
  // Until there is no room: then it goes right again.
  TTBPopupPositionRec edge = Rec(MakeRect(100, 150, 300, 170), 200, 100, true);
  edge.Opposite = true;
  FirstPopupPosition(poSubmenu, MakePoint(0, 0), false, edge);
  opposite = false;
  FitPopupPosition(Parent(), edge, opposite);
  EXPECT_FALSE(opposite);
  EXPECT_FALSE(edge.Opposite);
  EXPECT_EQ(edge.X, 297);
  EXPECT_EQ(edge.AnimDir, tbadRight);
}

TEST(Placement, AMenuBarPopupThatWouldReachBelowTheScreenOpensAbove) {
  TTBPopupPositionRec rec = Rec(MakeRect(50, 700, 90, 720), 150, 200, false);
  FirstPopupPosition(poBelow, MakePoint(0, 0), false, rec);
  EXPECT_EQ(rec.Y, 720);
  bool opposite = false;
  FitPopupPosition(Parent(), rec, opposite);
  EXPECT_EQ(rec.X, 50);
  EXPECT_EQ(rec.Y, 500);
  EXPECT_EQ(rec.AnimDir, tbadUp);
  // No room above either: kept on the screen, bottom-aligned.
  TTBPopupPositionRec tall = Rec(MakeRect(50, 100, 90, 120), 150, 750, false);
  FirstPopupPosition(poBelow, MakePoint(0, 0), false, tall);
  FitPopupPosition(Parent(), tall, opposite);
  EXPECT_EQ(tall.Y, 50);
}

TEST(Placement, ARightAlignedContextMenuAtTheLeftEdgeOpensRightOfThePoint) {
  TTBPopupPositionRec rec;
  rec.MonitorRect = kMonitor;
  rec.ParentItemRect = MakeRect(5, 300, 5, 300);
  rec.W = 120;
  rec.H = 80;
  rec.Alignment = tbpaRight;
  FirstPopupPosition(poAtPoint, MakePoint(5, 300), false, rec);
  EXPECT_EQ(rec.X, -115);
  bool opposite = false;
  FitPopupPosition(TTBPopupParent{}, rec, opposite);
  EXPECT_EQ(rec.X, 5);
  EXPECT_EQ(rec.Y, 300);
  EXPECT_EQ(rec.AnimDir, tbadDown | tbadRight);
  // Centred: half left of the point.
  rec.Alignment = tbpaCenter;
  FirstPopupPosition(poAtPoint, MakePoint(500, 300), false, rec);
  EXPECT_EQ(rec.X, 440);
  // At the bottom right corner: up and to the left of the point.
  rec.Alignment = tbpaLeft;
  rec.ParentItemRect = MakeRect(990, 790, 990, 790);
  FirstPopupPosition(poAtPoint, MakePoint(990, 790), false, rec);
  FitPopupPosition(TTBPopupParent{}, rec, opposite);
  EXPECT_EQ(rec.X, 870);
  EXPECT_EQ(rec.Y, 710);
  EXPECT_EQ(rec.AnimDir, tbadUp | tbadLeft);
}

TEST(Placement, APopupThatWouldStillCoverItsToolbarItemGoesBesideIt) {
  // A toolbar at the bottom of the screen, the item at the right edge: the
  // popup cannot go below, and above it would not fit either.
  TTBPopupPositionRec rec = Rec(MakeRect(940, 600, 1000, 622), 300, 700, false);
  FirstPopupPosition(poBelow, MakePoint(0, 0), false, rec);
  bool opposite = false;
  TTBPopupParent bar = Parent();
  bar.ShownViewers = {MakeRect(880, 600, 940, 622), MakeRect(940, 600, 1000, 622)};
  FitPopupPosition(bar, rec, opposite);
  EXPECT_EQ(rec.Y, 100);  // kept on the screen, over the item
  EXPECT_EQ(rec.X, 640);  // so it moves left of the item
  EXPECT_FALSE(RectsOverlap(MakeRect(rec.X, rec.Y, rec.X + rec.W, rec.Y + rec.H), rec.ParentItemRect));
  // An item at the left edge: never left of the monitor.
  TTBPopupPositionRec left = Rec(MakeRect(0, 600, 60, 622), 300, 700, false);
  FirstPopupPosition(poBelow, MakePoint(0, 0), false, left);
  FitPopupPosition(bar, left, opposite);
  EXPECT_EQ(left.X, 60);
}

TEST(Placement, VerticalToolbarsOpenBesideTheItem) {
  // Left of the item first; no room there: right of it.
  TTBPopupPositionRec rec = Rec(MakeRect(0, 200, 24, 224), 150, 100, false);
  FirstPopupPosition(poBesideVertical, MakePoint(0, 0), false, rec);
  EXPECT_EQ(rec.X, -150);
  bool opposite = false;
  TTBPopupParent bar = Parent(true);
  FitPopupPosition(bar, rec, opposite);
  EXPECT_EQ(rec.X, 24);
  EXPECT_EQ(rec.Y, 200);
  EXPECT_EQ(rec.AnimDir, tbadRight);
}

TEST(Placement, DropDownsAlignRightWhenTheSystemSaysSo) {
  TTBPopupPositionRec rec = Rec(MakeRect(200, 20, 260, 40), 150, 100, false);
  FirstPopupPosition(poBelow, MakePoint(0, 0), true, rec);
  EXPECT_EQ(rec.X, 110);
  FirstPopupPosition(poChevronHorizontal, MakePoint(0, 0), false, rec);
  EXPECT_EQ(rec.X, 110);
  EXPECT_EQ(rec.Y, 40);
}
