// Wheel panning's pictures, cursors and window shape, and the toggle
// animation's plan: which strips slide, which way and how far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/LazyTreesAnimation.h"
#include "tree/LazyTreesPanning.h"

namespace {

TEST(Panning, PictureFollowsTheDirectionsThatCanScroll) {
  EXPECT_STREQ(PanningImageName(true, true), L"LT_MOVEALL");
  EXPECT_STREQ(PanningImageName(true, false), L"LT_MOVEEW");
  EXPECT_STREQ(PanningImageName(false, true), L"LT_MOVENS");
}

TEST(Panning, CursorNamesTheDirectionOfTheMouseFromTheOrigin) {
  struct Case {
    bool h, v;
    int dx, dy;
    const wchar_t* name;
  } cases[] = {
      {true, true, 0, 0, L"LT_MOVEALL"},   {true, true, 7, -7, L"LT_MOVEALL"},  // resting
      {false, true, 7, 7, L"LT_MOVENS"},   {true, false, -7, 0, L"LT_MOVEEW"},
      {true, true, -9, -9, L"LT_MOVENW"},  {true, true, -9, 0, L"LT_MOVEW"},   {true, true, -9, 9, L"LT_MOVESW"},
      {true, true, 9, -9, L"LT_MOVENE"},   {true, true, 9, 8, L"LT_MOVEE"},    {true, true, 9, 9, L"LT_MOVESE"},
      {true, true, 8, -20, L"LT_MOVEN"},   {true, true, -8, 20, L"LT_MOVES"},  // the middle band is straight
      {false, true, 30, -8, L"LT_MOVEN"},  {false, true, -30, 8, L"LT_MOVES"},  // vertical only: by y
      {true, false, -8, 30, L"LT_MOVEW"},  {true, false, 8, -30, L"LT_MOVEE"},  // horizontal only: by x
  };
  for (const Case& c : cases)
    EXPECT_STREQ(PanningCursorName(c.h, c.v, c.dx, c.dy), c.name) << c.h << c.v << " " << c.dx << "," << c.dy;
}

TEST(Panning, WindowShapeIsTheRunsOfNonFuchsiaPixels) {
  const uint32_t F = PanningTransparentPixel, X = 0x202020;
  // The alpha byte of a DIB pixel does not make it opaque.
  const std::vector<uint32_t> row{F, X, X, F | 0xFF000000u, F, X, F, X};
  const auto runs = OpaqueRuns(row.data(), static_cast<int>(row.size()), F);
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 3}, {5, 6}, {7, 8}}));
  const std::vector<uint32_t> empty{F, F, F};
  EXPECT_TRUE(OpaqueRuns(empty.data(), 3, F).empty());
}

TToggleAnimationInput Input(bool expanding, int64_t rowTop, int64_t delta) {
  TToggleAnimationInput in;
  in.Expanding = expanding;
  in.RowTop = rowTop;
  in.RowBottom = rowTop + 18;
  in.NodeHeight = 18;
  in.HeightDelta = delta;
  in.ClientWidth = 300;
  in.ClientHeight = 180;
  in.RangeY = 18 * 20;
  in.Advanced = true;
  in.AutoScrollOnExpand = true;
  return in;
}

TEST(ToggleAnimation, OpeningChildrenThatFitSlidesTheRowsBelowDown) {
  const TToggleAnimationPlan p = PlanToggleAnimation(Input(true, 36, 54));
  ASSERT_TRUE(p.Run);
  EXPECT_EQ(p.R1, (TTreeRect{0, 54, 300, 180}));
  EXPECT_EQ(p.Mode1, TStripScroll::ssDown);
  EXPECT_EQ(p.Distance1, 54);
  EXPECT_EQ(p.Mode2, TStripScroll::ssNone);
  EXPECT_FALSE(p.RepaintAll);
  // More children than room below: the strip slides only to the bottom.
  TToggleAnimationInput in = Input(true, 36, 500);
  in.Advanced = false;
  EXPECT_EQ(PlanToggleAnimation(in).Distance1, 180 - 54);
}

TEST(ToggleAnimation, OpeningChildrenThatDoNotFitBelowSlidesUpAndDown) {
  // Row at 108..126, 3 children of 18: the last ends at 180 + 0 -> fits below? 126 + 54 = 180: fits.
  EXPECT_EQ(PlanToggleAnimation(Input(true, 108, 54)).Mode2, TStripScroll::ssNone);
  // 5 children (90 px) from the row at 108: the row moves up by 126 + 1 + 90 - 180 = 37, the part below down by 53.
  const TToggleAnimationPlan p = PlanToggleAnimation(Input(true, 108, 90));
  ASSERT_TRUE(p.Run);
  EXPECT_TRUE(p.RepaintAll);
  EXPECT_EQ(p.R1, (TTreeRect{0, 127, 300, 180}));
  EXPECT_EQ(p.Mode1, TStripScroll::ssDown);
  EXPECT_EQ(p.Distance1, 53);
  EXPECT_EQ(p.R2, (TTreeRect{0, 0, 300, 127}));
  EXPECT_EQ(p.Mode2, TStripScroll::ssUp);
  EXPECT_EQ(p.Distance2, 37);
  // Too many to fit at all: the row goes to the top (108 px up), the rest down.
  const TToggleAnimationPlan big = PlanToggleAnimation(Input(true, 108, 1000));
  EXPECT_EQ(big.Distance1, 109);  // R1 = the part above, carrying the larger distance
  EXPECT_EQ(big.Mode1, TStripScroll::ssUp);
  EXPECT_EQ(big.Distance2, 53);
  // A row at the very top cannot move up: the simple slide.
  EXPECT_EQ(PlanToggleAnimation(Input(true, 0, 1000)).Mode2, TStripScroll::ssNone);
}

TEST(ToggleAnimation, ClosingSlidesTheRestUpOrThePartAboveDownWhenScrolledToTheEnd) {
  const TToggleAnimationPlan simple = PlanToggleAnimation(Input(false, 36, -54));
  ASSERT_TRUE(simple.Run);
  EXPECT_EQ(simple.R1, (TTreeRect{0, 54, 300, 180}));
  EXPECT_EQ(simple.Mode1, TStripScroll::ssUp);
  EXPECT_EQ(simple.Distance1, 54);
  // Scrolled to the end (range 360, offset -180): closing 54 px would leave room below,
  // so the rows above slide down by 54 into it.
  TToggleAnimationInput in = Input(false, 36, -54);
  in.OffsetY = -180;
  const TToggleAnimationPlan advanced = PlanToggleAnimation(in);
  ASSERT_TRUE(advanced.Run);
  EXPECT_EQ(advanced.R1, (TTreeRect{0, 0, 300, 54}));
  EXPECT_EQ(advanced.Mode1, TStripScroll::ssDown);
  EXPECT_EQ(advanced.Distance1, 54);
  EXPECT_TRUE(advanced.RepaintAll);
  // Only 20 px scrolled: the part above moves 20 px, no more.
  in.OffsetY = -20;
  in.RangeY = 200;
  EXPECT_EQ(PlanToggleAnimation(in).Distance1, 20);
  // A row below the window animates nothing.
  EXPECT_FALSE(PlanToggleAnimation(Input(false, 190, -54)).Run);
}

TEST(ToggleAnimation, TheSecondStripArrivesWithTheFirst) {
  // 53 px against 37: steps of 1..4 px in any order add up to the same end.
  for (int stepSize : {1, 2, 3, 4}) {
    double remainder = 0;
    const double scale = 37.0 / 53.0;
    int64_t first = 0, second = 0;
    while (first < 53) {
      const int64_t step = std::min<int64_t>(stepSize, 53 - first);
      second += SecondStripStep(step, scale, remainder);
      first += step;
    }
    EXPECT_EQ(second, 37) << stepSize;
  }
}

}  // namespace
