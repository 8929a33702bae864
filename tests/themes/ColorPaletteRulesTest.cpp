// The colour palette's arithmetic: grid size, cells and swatches, the cell
// under a point, and the keys' moves (reading order, edges, empty cells).
#include <gtest/gtest.h>

#include <set>

#include "themes/TBTColorPaletteRules.h"

TEST(ColorPaletteRules, GridSizeCellsAndSwatches) {
  int w = 0, h = 0;
  PaletteSize(8, 5, w, h);
  EXPECT_EQ(w, 148);
  EXPECT_EQ(h, 94);
  PaletteSize(8, 0, w, h);  // no cells: the margin alone
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(PaletteCellRect(0, 8), (TPaletteRect{2, 2, 20, 20}));
  EXPECT_EQ(PaletteCellRect(9, 8), (TPaletteRect{20, 20, 38, 38}));  // row 1, column 1
  EXPECT_EQ(PaletteCellRect(39, 8), (TPaletteRect{128, 74, 146, 92}));
  EXPECT_EQ(PaletteSwatchRect(0, 8), (TPaletteRect{5, 5, 17, 17}));
  EXPECT_EQ(PaletteCellRect(3, 0), TPaletteRect{});
}

TEST(ColorPaletteRules, CellUnderAPoint) {
  const struct {
    int x, y, cols, rows, cell;
  } cases[] = {
      {2, 2, 8, 5, 0},      {19, 19, 8, 5, 0},   {20, 19, 8, 5, 1},  {19, 20, 8, 5, 8},
      {145, 91, 8, 5, 39},  {146, 50, 8, 5, -1}, {50, 92, 8, 5, -1}, {1, 10, 8, 5, -1},
      {10, 1, 8, 5, -1},    {-5, 10, 8, 5, -1},  {10, 10, 0, 5, -1}, {10, 10, 8, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PaletteCellAt(c.x, c.y, c.cols, c.rows), c.cell) << c.x << "," << c.y;
}

TEST(ColorPaletteRules, KeysMoveInReadingOrderAndLeaveTheGridOnlyUpOrDown) {
  using enum TPaletteKey;
  const auto all = [](int) { return true; };
  const struct {
    TPaletteKey key;
    int from, to;
  } full[] = {
      {Right, -1, 0}, {Down, -1, 0},  {Home, -1, 0},  {Left, -1, 39},  {Up, -1, 39},   {End, -1, 39},
      {Right, 0, 1},  {Right, 7, 8},  {Left, 8, 7},   {Left, 0, 0},    {Right, 39, 39}, {Down, 3, 11},
      {Up, 11, 3},    {Up, 5, -1},    {Down, 35, -1}, {Home, 22, 0},   {End, 22, 39},
  };
  for (const auto& c : full)
    EXPECT_EQ(PaletteKeyTarget(c.key, c.from, 8, 5, all), c.to) << static_cast<int>(c.key) << " from " << c.from;

  // A 3 x 3 grid whose middle column has empty cells at 1 and 4.
  const std::set<int> empty{1, 4};
  const auto valid = [&](int i) { return !empty.contains(i); };
  const struct {
    TPaletteKey key;
    int from, to;
  } holes[] = {
      {Right, 0, 2}, {Left, 2, 0}, {Up, 7, -1}, {Down, 0, 3}, {Right, 3, 5}, {Up, 8, 5},
  };
  for (const auto& c : holes)
    EXPECT_EQ(PaletteKeyTarget(c.key, c.from, 3, 3, valid), c.to) << static_cast<int>(c.key) << " from " << c.from;

  // No valid cell at all, or no grid: nothing to move to.
  const auto none = [](int) { return false; };
  EXPECT_EQ(PaletteKeyTarget(Home, -1, 8, 5, none), -1);
  EXPECT_EQ(PaletteKeyTarget(Right, 0, 0, 5, all), -1);
}
