// Colour arithmetic and the gradient cache of the themes.
#include <gtest/gtest.h>

#include <cmath>

#include "themes/TBTColors.h"

namespace {

TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }
int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

// A fixed scheme, so system colours resolve the same on every machine.
uint32_t TestSysColor(int index) { return index == 15 ? 0x00C0C0C0 : index == 20 ? 0x00FFFFFF : 0x00102030; }

class Colors : public ::testing::Test {
 protected:
  void SetUp() override { SetSysColorSource(TestSysColor); }
  void TearDown() override { SetSysColorSource(nullptr); }
};

}  // namespace

TEST_F(Colors, MixWeighsTheFirstColourBy255ths) {
  struct Case {
    TColor c1, c2;
    int w1;
    TColor expected;
  } cases[] = {
      {clWhite, clWhite, 0, 0x00FEFEFE},      // weights sum to 255: 255 with 255 gives 254
      {clWhite, clWhite, 128, 0x00FEFEFE},
      {clWhite, clWhite, 255, 0x00FEFEFE},
      {clWhite, clBlack, 128, 0x007F7F7F},
      {Rgb(200, 100, 50), clBlack, 255, Rgb(199, 99, 49)},  // C1 loses at most one per channel
      {clBlack, Rgb(10, 20, 30), 0, Rgb(9, 19, 29)},
      {clBtnFace, clBtnHighlight, 0, 0x00FEFEFE},  // system colours resolved first
      {Rgb(255, 0, 0), Rgb(0, 0, 255), 128, Rgb(127, 0, 126)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorMix(c.c1, c.c2, c.w1), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << std::dec << c.w1;
}

TEST_F(Colors, ShiftClampsEachChannel) {
  EXPECT_EQ(ColorShift(clWhite, 32), clWhite);
  EXPECT_EQ(ColorShift(clBlack, -32), clBlack);
  EXPECT_EQ(ColorShift(Rgb(10, 250, 128), 10), Rgb(20, 255, 138));
  EXPECT_EQ(ColorShift(Rgb(10, 250, 128), -20), Rgb(0, 230, 108));
  EXPECT_EQ(ColorShift(clBtnFace, 24), Rgb(216, 216, 216));
}

TEST_F(Colors, MixPercentSwitchesToPerMilleAt100AndRounds) {
  struct Case {
    TColor c1, c2;
    int w1;
    TColor expected;
  } cases[] = {
      {clWhite, clBlack, 50, Rgb(128, 128, 128)},   // (50 * 255 + 50) / 100
      {Rgb(101, 0, 0), clBlack, 50, Rgb(51, 0, 0)}, // 50.5 rounds up
      {clWhite, clBlack, 99, Rgb(252, 252, 252)},
      {clWhite, clBlack, 100, Rgb(26, 26, 26)},     // 100 per mille, not 100 percent
      {clWhite, clBlack, 1000, clWhite},
      {Rgb(0, 0, 200), Rgb(0, 0, 100), 500, Rgb(0, 0, 150)},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorMixPercent(c.c1, c.c2, c.w1), c.expected) << c.w1;
}

TEST_F(Colors, LuminanceAndDarkness) {
  EXPECT_EQ(ColorLuminance(clWhite), 255);
  EXPECT_EQ(ColorLuminance(clBlack), 0);
  EXPECT_EQ(ColorLuminance(Rgb(0, 255, 0)), 149);  // 150 * 255 / 256
  EXPECT_TRUE(ColorIsDark(Rgb(60, 60, 60), 100));
  EXPECT_FALSE(ColorIsDark(Rgb(120, 120, 120), 100));
  EXPECT_EQ(ColorToPixel(Rgb(0x11, 0x22, 0x33)), 0xFF112233u);
}

TEST_F(Colors, DistanceUsesTheWeightedSpace) {
  EXPECT_NEAR(ColorDistance(clBlack, clWhite), std::sqrt(195.0 * 195 + 390.0 * 390 + 65.0 * 65), 0.01);
  EXPECT_NEAR(ColorDistance(Rgb(0, 10, 0), clBlack), 15.2941, 0.001);
  EXPECT_FLOAT_EQ(ColorDistance(Rgb(1, 2, 3), Rgb(1, 2, 3)), 0.0f);
}

TEST_F(Colors, ContrastThresholdGrowsOnDarkBackgrounds) {
  // Gray 60 lies about 104 from black: enough for 100 without adjusting,
  // not with it (black doubles the threshold).
  EXPECT_TRUE(ColorsContrast(Rgb(60, 60, 60), clBlack, false, 100));
  EXPECT_FALSE(ColorsContrast(Rgb(60, 60, 60), clBlack, true, 100));
  EXPECT_TRUE(ColorsContrast(Rgb(120, 120, 120), clBlack, true, 100));
}

TEST_F(Colors, EnsureContrastLeavesAContrastingColourResolvedOnly) {
  TColor c = clBtnText;  // resolves to 0x102030 in the test scheme
  EnsureColorContrast(c, clWhite, 100);
  EXPECT_EQ(c, 0x00102030);
  c = clBlack;
  EnsureColorContrast(c, clWhite, 100);
  EXPECT_EQ(c, clBlack);
}

TEST_F(Colors, EnsureContrastMovesAWeakColourToTheThreshold) {
  struct Case {
    TColor c, background;
    int threshold;
    float adjusted;
  } cases[] = {
      {Rgb(128, 128, 128), Rgb(144, 144, 144), 100, 100},  // darkened along the line through black
      {Rgb(200, 200, 200), Rgb(190, 190, 190), 100, 100},  // lightened towards white
      {Rgb(20, 20, 20), clBlack, 60, 120},                  // black doubles the threshold
      {Rgb(100, 100, 100), Rgb(110, 110, 110), 30, 0},      // a darkish background raises it a little
  };
  for (const Case& k : cases) {
    TColor c = k.c;
    EnsureColorContrast(c, k.background, k.threshold);
    const float b = ColorDistance(k.background, 0);
    const float d = b < 220 ? (2 - b / 220) * k.threshold : static_cast<float>(k.threshold);
    if (k.adjusted) {
      EXPECT_FLOAT_EQ(d, k.adjusted);
    }
    EXPECT_NEAR(ColorDistance(c, k.background), d, 1.6) << std::hex << k.c << " on " << k.background;
    EXPECT_NE(c, k.c);
  }
}

TEST_F(Colors, EnsureContrastKeepsAColourWhoseFootPointRoundsPastTheThreshold) {
  // The colour lies exactly at the threshold in single precision, a hair
  // beyond it in double: the square root's argument is negative. The sound
  // answer is the colour itself, not the black a NaN would give.
  struct Case {
    TColor c, background;
    int threshold;
  } cases[] = {{0x000041, 0xF66441, 136}, {0x000089, 0xA15889, 117}, {0x000072, 0xC57772, 179}};
  for (const Case& k : cases) {
    TColor c = k.c;
    EnsureColorContrast(c, k.background, k.threshold);
    EXPECT_EQ(c, k.c) << std::hex << k.c;
  }
}

// ---------------------------------------------------------------------------

TEST(GradientCache, EndsExactlyOnBothColoursAlsoWhenAChannelFalls) {
  TGradientCache cache;
  // Red falls by 10 over M = 4 steps: truncating division would end at C1 - 9.
  const auto& g = cache.Get(5, Rgb(100, 0, 50), Rgb(90, 255, 51));
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g.front(), Rgb(100, 0, 50));
  EXPECT_EQ(g.back(), Rgb(90, 255, 51));
  const int reds[5] = {100, 98, 95, 93, 90};  // C1 + floor((2 - 10 i) / 4)
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Red(g[static_cast<size_t>(i)]), reds[i]) << i;
  for (int i = 1; i < 5; ++i) EXPECT_GE(Green(g[static_cast<size_t>(i)]), Green(g[static_cast<size_t>(i - 1)]));
  EXPECT_EQ(Blue(g[1]), 50);
  EXPECT_EQ(Blue(g[2]), 51);
  // A repaint finds it instead of adding another.
  EXPECT_EQ(cache.Find(5, Rgb(100, 0, 50), Rgb(90, 255, 51)), 0);
  cache.Get(5, Rgb(100, 0, 50), Rgb(90, 255, 51));
  EXPECT_EQ(cache.Count(), 1);
}

TEST(GradientCache, ASingleBandIsTheMiddleColourAndIsFoundAgain) {
  TGradientCache cache;
  const auto& g = cache.Get(1, Rgb(100, 0, 255), Rgb(91, 10, 0));
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0], Rgb(95, 5, 127));  // C1 + floor(delta / 2) per channel
  cache.Get(1, Rgb(100, 0, 255), Rgb(91, 10, 0));
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.Find(1, Rgb(100, 0, 255), Rgb(91, 10, 0)), 0);
}

TEST(GradientCache, TheSeventeenthGradientTakesTheOldestSlot) {
  TGradientCache cache;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(cache.Add(10 + i, clBlack, clWhite), i);
  EXPECT_EQ(cache.Count(), 16);
  EXPECT_EQ(cache.Get(99, clBlack, clWhite).size(), 99u);
  EXPECT_EQ(cache.Count(), 16);
  EXPECT_EQ(cache.Find(10, clBlack, clWhite), -1);
  EXPECT_EQ(cache.Find(99, clBlack, clWhite), 0);
  EXPECT_EQ(cache.Find(11, clBlack, clWhite), 1);
  cache.Clear();
  EXPECT_EQ(cache.Find(11, clBlack, clWhite), -1);
}
