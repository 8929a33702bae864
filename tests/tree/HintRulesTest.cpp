// The rules of the tree's hints that need no window: when a cell's text
// counts as cut off, keeping a hint on the desktop, the animation the
// system default means, the size of a multi-line tooltip.
#include <gtest/gtest.h>

#include "tree/LazyTreesHintsRules.h"

TEST(HintRules, TextCountsAsCutOffOnlyWhenItPassesAColumnOrClientEdge) {
  // Column 100..200 (exclusive), client 300 x 180.
  struct Case {
    TTreeRect text;
    TTreePoint margin;
    bool cutOff;
  } cases[] = {
      {{110, 20, 198, 38}, {0, 0}, false},   // ends one pixel inside the column's last pixel
      {{110, 20, 199, 38}, {0, 0}, false},   // ends on the last pixel
      {{110, 20, 200, 38}, {0, 0}, true},    // one pixel past it
      {{110, 20, 197, 38}, {3, 0}, true},    // the content margin counts
      {{99, 20, 150, 38}, {0, 0}, true},     // starts left of the column
      {{110, 170, 150, 181}, {0, 0}, true},  // runs below the client area
      {{110, 170, 150, 180}, {0, 0}, false},
      {{110, 170, 150, 178}, {0, 3}, true},  // with the bottom margin
      {{110, -1, 150, 17}, {0, 0}, true},    // starts above the client area
  };
  for (const Case& c : cases)
    EXPECT_EQ(TooltipTextCutOff(c.text, c.margin, 100, 200, 300, 180), c.cutOff)
        << c.text.Left << "," << c.text.Top << "," << c.text.Right << "," << c.text.Bottom;
  // A column wider than the client: the client's edge decides.
  EXPECT_TRUE(TooltipTextCutOff({10, 0, 301, 18}, {0, 0}, 0, 500, 300, 180));
  EXPECT_FALSE(TooltipTextCutOff({10, 0, 300, 18}, {0, 0}, 0, 500, 300, 180));
  // A column scrolled partly out on the left: the client's left edge decides.
  EXPECT_FALSE(TooltipTextCutOff({0, 0, 40, 18}, {0, 0}, -30, 100, 300, 180));
}

TEST(HintRules, AHintIsMovedBackOntoTheDesktop) {
  const TTreeRect desktop{0, 0, 1280, 1024};
  struct Case {
    TTreeRect in, out;
  } cases[] = {
      {{100, 100, 300, 120}, {100, 100, 300, 120}},        // inside: unchanged
      {{1200, 100, 1400, 120}, {1080, 100, 1280, 120}},    // past the right edge
      {{100, 1010, 300, 1030}, {100, 1004, 300, 1024}},    // past the bottom
      {{1250, 1020, 1350, 1040}, {1180, 1004, 1280, 1024}},  // both
      {{-20, -5, 80, 15}, {0, 0, 100, 20}},                // left of and above it
      {{-100, 10, 1500, 30}, {0, 10, 1600, 30}},           // wider than the desktop: its left edge shows
  };
  for (const Case& c : cases) EXPECT_EQ(KeepHintInDesktop(c.in, desktop), c.out) << c.in.Left << "," << c.in.Top;
  // A desktop that does not start at 0 (a monitor left of the primary one).
  EXPECT_EQ(KeepHintInDesktop({-2000, 50, -1900, 70}, {-1280, 0, 1280, 1024}), (TTreeRect{-1280, 50, -1180, 70}));
}

TEST(HintRules, TheSystemDefaultAnimationFollowsTheSystemsTooltipSettings) {
  struct Case {
    THintAnimationType wanted;
    bool animationOn, fadeOn, canBlend;
    THintAnimationType effective;
  } cases[] = {
      {hatSystemDefault, false, true, true, hatNone},  // animation off: none, whatever fading says
      {hatSystemDefault, true, true, true, hatFade},
      {hatSystemDefault, true, false, true, hatSlide},
      {hatSystemDefault, true, true, false, hatSlide},  // no blending: the fade slides
      {hatFade, false, false, false, hatSlide},         // an explicit choice ignores the system
      {hatFade, false, false, true, hatFade},
      {hatNone, true, true, true, hatNone},
      {hatSlide, false, false, true, hatSlide},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveHintAnimation(c.wanted, c.animationOn, c.fadeOn, c.canBlend), c.effective)
        << static_cast<int>(c.wanted) << c.animationOn << c.fadeOn << c.canBlend;
}

TEST(HintRules, AMultiLineTooltipShowsOnlyWhenItsTextDoesNotFitTheCell) {
  // Text measured at 20,40 in a tree of 18-px rows, a 100-px column, client 300 x 180, margin 4.
  const TTreeRect fits{20, 40, 110, 56};
  EXPECT_EQ(MultiLineTooltipRect(fits, 4, false, true, 18, 100, 300, 180), (TTreeRect{}));
  // Two lines are taller than the row: shown, widened by the margin and one pixel.
  EXPECT_EQ(MultiLineTooltipRect({20, 40, 110, 72}, 4, false, true, 18, 100, 300, 180),
            (TTreeRect{20, 40, 115, 72}));
  // Right to left: the left edge moves out instead.
  EXPECT_EQ(MultiLineTooltipRect({20, 40, 110, 72}, 4, true, true, 18, 100, 300, 180),
            (TTreeRect{17, 40, 111, 72}));
  // Past the client's bottom (3 pixels of slack), or without columns: shown.
  EXPECT_NE(MultiLineTooltipRect({20, 170, 110, 184}, 4, false, true, 18, 100, 300, 180), (TTreeRect{}));
  EXPECT_EQ(MultiLineTooltipRect({20, 168, 110, 182}, 4, false, true, 18, 100, 300, 180), (TTreeRect{}));
  EXPECT_NE(MultiLineTooltipRect(fits, 4, false, false, 18, 100, 300, 180), (TTreeRect{}));
}
