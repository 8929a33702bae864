// Colour rules of the painting, checked against values worked out by hand
// from the channel weights 195/255, 390/255 and 65/255.
#include <gtest/gtest.h>

#include "hexedit/XmHexEditColors.h"

namespace {

constexpr TRgbValue kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST(HexEditColors, DistanceWeighsGreenMostAndBlueLeast) {
  struct Case {
    TRgbValue A, B;
    float Want;
  } cases[] = {
      {kBlack, kWhite, 440.851f},     // sqrt(195^2 + 390^2 + 65^2)
      {kBlack, RgbValue(255, 0, 0), 195.0f},
      {kBlack, RgbValue(0, 255, 0), 390.0f},
      {kBlack, RgbValue(0, 0, 255), 65.0f},
      {RgbValue(10, 20, 30), RgbValue(10, 20, 30), 0.0f},
      {RgbValue(0, 0, 255), RgbValue(255, 0, 0), 205.549f},  // sqrt(195^2 + 65^2)
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ColorDistance(c.A, c.B), c.Want, 0.01f) << std::hex << c.A << " " << c.B;
    EXPECT_NEAR(ColorDistance(c.B, c.A), c.Want, 0.01f);
  }
  EXPECT_NEAR(ColorBrightness(kWhite), 440.851f, 0.01f);
}

TEST(HexEditColors, BlendMixesAlphaOver256OfTheColourIntoTheBase) {
  struct Case {
    TRgbValue Color, Base;
    uint8_t Alpha;
    TRgbValue Want;
  } cases[] = {
      {RgbValue(255, 0, 0), kWhite, 60, RgbValue(254, 194, 194)},  // (195*255 + 60*255) div 256 = 254
      {kWhite, kBlack, 255, RgbValue(254, 254, 254)},              // the division by 256 never reaches 255
      {RgbValue(0x56, 0x34, 0x12), RgbValue(0x21, 0x43, 0x65), 0, RgbValue(0x20, 0x42, 0x64)},
      {RgbValue(100, 100, 100), RgbValue(100, 100, 100), 128, RgbValue(99, 99, 99)},
  };
  for (const Case& c : cases) {
    TRgbValue color = c.Color;
    BlendColor(color, c.Base, c.Alpha);
    EXPECT_EQ(color, c.Want) << std::hex << c.Color << " on " << c.Base;
  }
}

TEST(HexEditColors, DarkBackgroundsRaiseTheThreshold) {
  struct Case {
    float Brightness, Threshold, Want;
  } cases[] = {{0, 100, 200}, {110, 100, 150}, {219, 100, 100.4545f}, {220, 100, 100}, {441, 100, 100}};
  for (const Case& c : cases) EXPECT_NEAR(ContrastThreshold(c.Brightness, c.Threshold), c.Want, 0.001f);
  // Grey 0x80 lies 221.3 from black: enough for 200 plainly, not after the
  // raise black's darkness demands (400).
  EXPECT_TRUE(HasContrast(RgbValue(128, 128, 128), kBlack, false, 200));
  EXPECT_FALSE(HasContrast(RgbValue(128, 128, 128), kBlack, true, 200));
  EXPECT_TRUE(HasContrast(kBlack, kWhite, true, 440));
  EXPECT_FALSE(HasContrast(kWhite, kWhite, false, 0));  // distance 0 is not above 0
}

TEST(HexEditColors, MoveToContrastStopsAtTheThresholdOnTheColoursLine) {
  struct Case {
    const char* Name;
    TRgbValue Color, Background;
    float Threshold;
    TRgbValue Want;
  } cases[] = {
      // Towards black: 255 * (1 - 180 / 440.85) = 150.9.
      {"white on white", kWhite, kWhite, 180, RgbValue(151, 151, 151)},
      // Black background doubles the threshold to 360; towards white: 255 * (1 - 80.85 / 440.85) = 208.2.
      {"black on black", kBlack, kBlack, 180, RgbValue(208, 208, 208)},
      // Yellow differs from white only in blue (distance 65): the point on the
      // line through yellow 180 away is 436.03 - sqrt(180^2 - 65^2) = 268.2 from black.
      {"yellow on white", RgbValue(255, 255, 0), kWhite, 180, RgbValue(157, 157, 0)},
      {"grey on dark red", RgbValue(128, 128, 128), RgbValue(128, 0, 0), 100, RgbValue(99, 99, 99)},
      // Already farther than the threshold from every point of its line: kept.
      {"white on tan", kWhite, RgbValue(0x60, 0xA0, 0xC0), 180, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRgbValue color = c.Color;
    MoveToContrast(color, c.Background, c.Threshold);
    EXPECT_EQ(color, c.Want) << std::hex << color;
  }
}

TEST(HexEditColors, EnsureContrastMovesOnlyColoursTooClose) {
  TRgbValue color = kBlack;
  EnsureContrast(color, kWhite, 180);
  EXPECT_EQ(color, kBlack);
  color = RgbValue(250, 250, 250);
  EnsureContrast(color, kWhite, 180);
  EXPECT_EQ(color, RgbValue(151, 151, 151));
  EXPECT_GT(ColorDistance(color, kWhite), 179.0f);
}

}  // namespace
