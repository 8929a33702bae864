// Colour sets: the built-in grid, names of colours, grid sizes reaching palettes.
#include <gtest/gtest.h>

#include "themes/TBTColorSets.h"
#include "themes/TBTColors.h"

namespace {

// Red goes in the low byte, so Rgb(255, 102, 0) is the number 0x0066FF, the reverse of the order
// in which the hex names are written.
TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }

TColor g_btnFace = 0;
// Index 15 is the button face, so setting g_btnFace decides what clBtnFace resolves to; every
// other system colour gets one fixed value. The variable keeps its value between tests, so a test
// that relies on it sets it first.
uint32_t FaceSource(int index) { return index == 15 ? static_cast<uint32_t>(g_btnFace) : 0x00102030; }

class ColorSets : public ::testing::Test {
 protected:
  void SetUp() override { SetSysColorSource(FaceSource); }
  // The source is global: without this, later tests in the same program would still resolve system
  // colours through FaceSource.
  void TearDown() override { SetSysColorSource(nullptr); }
  TTBTDefaultColorSet set_{nullptr};
};

struct TRecordingPalette : TTBTColorSetPalette {
  // No uint8_t can be -1, so a size that never arrived can't pass for one that did.
  int cols = -1, rows = -1;
  void SetColCount(uint8_t v) override { cols = v; }
  void SetRowCount(uint8_t v) override { rows = v; }
};

}  // namespace

TEST_F(ColorSets, TheDefaultGridHasFortyNamedColoursAndNothingOutside) {
  EXPECT_EQ(set_.ColCount(), 8);
  EXPECT_EQ(set_.RowCount(), 5);
  struct Case {
    int col, row;
    TColor color;
    const wchar_t* name;
  } cases[] = {
      {0, 0, Rgb(0, 0, 0), L"Black"},         {1, 1, Rgb(255, 102, 0), L"Orange"},
      {7, 0, Rgb(51, 51, 51), L"Gray-80%"},   {6, 2, Rgb(128, 0, 128), L"Violet"},
      {7, 3, Rgb(192, 192, 192), L"Gray-25%"}, {4, 4, Rgb(204, 255, 255), L"Light Turquoise"},
      {7, 4, Rgb(255, 255, 255), L"White"},   {8, 0, clNone, L""},
      {0, 5, clNone, L""},                    {-1, 0, clNone, L""},
  };
  for (const Case& c : cases) {
    // Neither starting value is a valid answer, so the cells outside the grid pass only if the
    // call overwrites both with clNone and an empty name.
    TColor color = 12345;
    String name = L"x";
    set_.GetColorInfo(c.col, c.row, color, name);
    EXPECT_EQ(color, c.color) << c.col << "," << c.row;
    EXPECT_EQ(name, c.name) << c.col << "," << c.row;
  }
  // Every cell a different colour, so a colour names exactly one cell.
  std::vector<TColor> seen;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 8; ++col) {
      TColor color;
      String name;
      set_.GetColorInfo(col, row, color, name);
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(std::count(seen.begin(), seen.end(), color), 0) << col << "," << row;
      seen.push_back(color);
    }
}

TEST_F(ColorSets, ColorToNameNamesCellsAndFallsBackToHexInRedGreenBlueOrder) {
  g_btnFace = Rgb(192, 192, 192);
  EXPECT_EQ(set_.ColorToName(Rgb(255, 102, 0)), L"Orange");
  // As a number this colour is 0x123456; the text starts with the low byte, red.
  EXPECT_EQ(set_.ColorToName(Rgb(0x56, 0x34, 0x12)), L"#563412");
  EXPECT_EQ(set_.ColorToName(Rgb(0xAB, 0xCD, 0xEF)), L"#ABCDEF");
  EXPECT_EQ(set_.ColorToName(clNone), L"None");
  // A system colour is resolved first.
  EXPECT_EQ(set_.ColorToName(clBtnFace), L"Gray-25%");
  // Only the source changes here, so the same clBtnFace must be resolved anew at each call.
  g_btnFace = Rgb(1, 2, 3);
  EXPECT_EQ(set_.ColorToName(clBtnFace), L"#010203");
  // High bits (a palette-relative colour) are cut off.
  EXPECT_EQ(set_.ColorToName(static_cast<TColor>(0x02000000 | Rgb(0, 0, 128))), L"Dark Blue");
}

TEST_F(ColorSets, ACustomSetAsksItsEventAndNamesUnnamedCellsByHex) {
  TTBTCustomColorSet set(nullptr);
  set.SetGridSize(2, 1);
  set.OnGetColorInfo = [](TTBTCustomColorSet*, int col, int, TColor& color, String& name) {
    if (col == 0) {
      color = clBtnFace;  // resolved before comparing
      name = L"Face";
    } else {
      color = Rgb(1, 2, 3);  // no name: the hex text
    }
  };
  g_btnFace = Rgb(9, 9, 9);
  EXPECT_EQ(set.ColorToName(Rgb(9, 9, 9)), L"Face");
  EXPECT_EQ(set.ColorToName(Rgb(1, 2, 3)), L"#010203");
  // With no event handler assigned, a cell inside the grid still comes back as clNone without a
  // name.
  TTBTCustomColorSet empty(nullptr);
  empty.SetGridSize(3, 3);
  TColor c = 0;
  String n = L"x";
  empty.GetColorInfo(0, 0, c, n);
  EXPECT_EQ(c, clNone);
  EXPECT_TRUE(n.empty());
}

TEST_F(ColorSets, GridSizesReachEveryPaletteAsBytes) {
  TRecordingPalette a, b;
  set_.AddPalette(&a);
  set_.AddPalette(&b);
  set_.SetColCount(10);
  EXPECT_EQ(a.cols, 10);
  // Only the column count was set, yet the palette knows the rows too.
  EXPECT_EQ(b.rows, 5);
  set_.SetRowCount(300);
  // The set keeps the full int; the narrowing to 300 - 256 = 44 shows only in the palette.
  EXPECT_EQ(set_.RowCount(), 300);
  EXPECT_EQ(a.rows, 44);  // 300 as a byte
  set_.RemovePalette(&b);
  set_.SetColCount(3);
  EXPECT_EQ(a.cols, 3);
  // A removed palette keeps the last size it was given.
  EXPECT_EQ(b.cols, 10);
}

TEST(ColorSetsStartup, TheDefaultSetLivesBetweenCountedStartAndStop) {
  // This holds only if every earlier start in the same process was matched by a stop.
  EXPECT_EQ(DefaultColorSet, nullptr);
  TBTColorSetsStartup();
  TBTColorSetsStartup();
  ASSERT_NE(DefaultColorSet, nullptr);
  TBTColorSetsShutdown();
  EXPECT_NE(DefaultColorSet, nullptr);
  TBTColorSetsShutdown();
  EXPECT_EQ(DefaultColorSet, nullptr);
}
