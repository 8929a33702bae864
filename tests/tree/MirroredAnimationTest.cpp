// The toggle animation's plan when children are shown above their parent:
// the rows above the toggled row slide while the offset keeps the row in
// place, and the row slides by whatever the offset cannot take.
#include <gtest/gtest.h>

#include "tree/LazyTreesAnimation.h"

namespace {

// Each case runs PlanToggleAnimation with the same 18 px row in a 300 by 180 client and compares
// the complete plan, so a new case needs only its geometry and the expected strips.
TEST(ToggleAnimationAbove, ThePartAboveSlidesAndTheRowMovesOnlyByWhatTheOffsetCannotTake) {
  using enum TStripScroll;
  struct Case {
    const char* what;
    bool expanding;
    // The delta is signed, positive for opening and negative for closing. The offset is zero at
    // the top and negative when scrolled. A range of 90 in a client 180 high leaves nothing to
    // scroll.
    int64_t rowTop, delta, offset, range;
    bool autoScrollOnExpand;
    // The distance is capped by the strip: with the row at 36 and a delta of 54, the strip 0 to 36
    // moves only 36.
    TTreeRect r1;
    TStripScroll mode1;
    int64_t distance1;
    // A second strip is planned only when the offset takes a part of the change. Closing by 54 at
    // offset -20, the offset can rise by 20 to 0, so the rows above come down 20 and the row goes
    // up the other 34.
    TTreeRect r2;
    TStripScroll mode2;
    int64_t distance2;
  } cases[] = {
      {"open, room to scroll: the rows above go up", true, 90, 54, -100, 540, false,  //
       {0, 0, 300, 90}, ssUp, 54, {}, ssNone, 0},
      {"open near the top: the rows above leave at the top", true, 36, 54, 0, 540, false,  //
       {0, 0, 300, 36}, ssUp, 36, {}, ssNone, 0},
      {"open in a tree that fits: the row and the rest go down", true, 54, 54, 0, 90, false,  //
       {0, 54, 300, 180}, ssDown, 54, {}, ssNone, 0},
      {"open scrolling into view: the offset stays, the row goes down", true, 90, 54, -100, 540, true,  //
       {0, 90, 300, 180}, ssDown, 54, {}, ssNone, 0},
      {"close, scrolled: the rows above come down over the children", false, 90, -54, -100, 540, false,  //
       {0, 0, 300, 90}, ssDown, 54, {}, ssNone, 0},
      {"close, scrolled, scrolling into view set: the same", false, 90, -54, -100, 540, true,  //
       {0, 0, 300, 90}, ssDown, 54, {}, ssNone, 0},
      {"close at the top: the row and the rest go up", false, 90, -54, 0, 540, false,  //
       {0, 90, 300, 180}, ssUp, 54, {}, ssNone, 0},
      {"close scrolled 20 px: the rows above come down 20, the row goes up 34", false, 90, -54, -20, 540, false,
       {0, 90, 300, 180}, ssUp, 34, {0, 0, 300, 90}, ssDown, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TToggleAnimationInput in;
    in.ChildrenAbove = true;
    in.Expanding = c.expanding;
    in.RowTop = c.rowTop;
    in.RowBottom = c.rowTop + 18;
    in.NodeHeight = 18;
    in.HeightDelta = c.delta;
    in.ClientWidth = 300;
    in.ClientHeight = 180;
    in.OffsetY = c.offset;
    in.RangeY = c.range;
    in.Advanced = true;
    in.AutoScrollOnExpand = c.autoScrollOnExpand;
    const TToggleAnimationPlan p = PlanToggleAnimation(in);
    ASSERT_TRUE(p.Run);
    EXPECT_TRUE(p.RepaintAll);
    EXPECT_EQ(p.R1, c.r1);
    EXPECT_EQ(p.Mode1, c.mode1);
    EXPECT_EQ(p.Distance1, c.distance1);
    EXPECT_EQ(p.Mode2, c.mode2);
    EXPECT_EQ(p.Distance2, c.distance2);
    // Without a second strip the content of R2 is left open, so it is compared only when Mode2
    // asks for one.
    if (c.mode2 != ssNone) {
      EXPECT_EQ(p.R2, c.r2);
    }
  }
}

TEST(ToggleAnimationAbove, ARowOutsideTheWindowAnimatesNothing) {
  TToggleAnimationInput in;
  in.ChildrenAbove = true;
  in.ClientWidth = 300;
  in.ClientHeight = 180;
  in.NodeHeight = 18;
  in.RangeY = 540;
  in.OffsetY = -100;
  for (bool expanding : {true, false}) {
    in.Expanding = expanding;
    // The sign has to follow the direction, or the input would describe a toggle that cannot
    // happen.
    in.HeightDelta = expanding ? 54 : -54;
    // At -40 the row ends at -22, above the window; at 190 it starts below the client height of
    // 180.
    for (int64_t top : {-40, 190}) {
      in.RowTop = top;
      in.RowBottom = top + 18;
      EXPECT_FALSE(PlanToggleAnimation(in).Run) << top;
    }
  }
}

}  // namespace
