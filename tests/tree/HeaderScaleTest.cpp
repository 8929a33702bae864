// Scaling the header by M/D: the platform's MulDiv rounding of the font's
// point size, the height and the column widths, and the limits each value
// still obeys.
#include <gtest/gtest.h>

#include "tree/LazyTrees.Utils.h"
#include "tree/LazyTreesColumns.h"

namespace {

// A tree with a window, 400 pixels of client height, at a chosen resolution.
class TScaleOwner : public TLTHeaderOwner {
 public:
  bool TreeHasWindow() override { return true; }
  int HeaderClientHeight() override { return 400; }
  int HeaderClientWidth() override { return 600; }
  int HeaderFontPixelsPerInch() override { return ppi; }
  void HeaderFontChanged() override { ++fontChanges; }
  int ppi = 96, fontChanges = 0;
};

}  // namespace

TEST(TreeMulDiv, RoundsHalfAwayFromZeroAsThePlatformDoes) {
  struct Case {
    int64_t a, b, c;
    int result;
  } cases[] = {
      {5, 1, 2, 3},   {-5, 1, 2, -3},  {5, -1, 2, -3}, {-5, -1, 2, 3}, {5, 1, -2, -3},
      {7, 1, 3, 2},   {8, 1, 3, 3},    {-7, 1, 3, -2}, {-8, 1, 3, -3}, {0, 5, 7, 0},
      {-11, 72, 96, -8}, {-13, 72, 96, -10},  // -9.75
      {1, 1, 0, -1},  {INT32_MAX, 2, 1, -1}, {INT32_MAX, 2, 2, INT32_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreeMulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

TEST(HeaderScale, FontHeightAndWidthsScaleWithTheirOwnRounding) {
  struct Case {
    int m, d, ppi;
    int fontHeight, height;
    std::vector<int> widths;
    int newFontHeight, newHeight;
    std::vector<int> newWidths;
  } cases[] = {
      // 8 pt at 96 dpi (-11 px) to 12 pt (-16 px); 19 * 1.5 = 28.5 rounds up.
      {3, 2, 96, -11, 19, {100, 45, 33}, -16, 29, {150, 68, 50}},
      // Halving: 8 pt to 4 pt (-5.33 px: -5); 19 / 2 = 9.5 rounds to 10.
      {1, 2, 96, -11, 19, {100, 45, 33}, -5, 10, {50, 23, 17}},
      // The point size rounds first: -13 px is 9.75 pt, taken as 10 pt.
      {5, 4, 96, -13, 20, {81}, -17, 25, {101}},
      // At 120 dpi -11 px is 6.6 pt, taken as 7 pt; 9 pt is 15 px.
      {5, 4, 120, -11, 20, {81}, -15, 25, {101}},
      // Shrinking below the minimum height stops at it (10); a width at the
      // column's minimum (10) stays.
      {1, 3, 96, -11, 19, {10, 31}, -4, 10, {10, 10}},
      // A positive (cell) height scales through a negative point size.
      {2, 1, 96, 16, 30, {64}, 32, 60, {128}},
      // 1/1 changes nothing.
      {1, 1, 96, -11, 19, {100, 45}, -11, 19, {100, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d) + " at " + std::to_string(c.ppi));
    TScaleOwner owner;
    owner.ppi = c.ppi;
    TLTHeader header(&owner);
    header.SetHeight(c.height);
    for (int w : c.widths) header.Columns().Add().SetWidth(w);
    header.Font.Height = c.fontHeight;
    header.ApplyScale(c.m, c.d);
    EXPECT_EQ(header.Font.Height, c.newFontHeight);
    EXPECT_EQ(owner.fontChanges, 1);
    EXPECT_EQ(header.Height(), c.newHeight);
    std::vector<int> widths;
    for (TColumnIndex i = 0; i < header.Columns().Count(); ++i) widths.push_back(header.Columns()[i].Width());
    EXPECT_EQ(widths, c.newWidths);
  }
}

TEST(HeaderScale, AParentFontIsTheTreesToScaleAndColumnLimitsHold) {
  TScaleOwner owner;
  TLTHeader header(&owner);
  header.ParentFont = true;
  header.Font.Height = -11;
  TLazyTreeColumn& c = header.Columns().Add();
  c.SetWidth(100);
  c.SetMaxWidth(120);
  header.ApplyScale(2, 1);
  EXPECT_EQ(header.Font.Height, -11);
  EXPECT_EQ(owner.fontChanges, 0);
  EXPECT_EQ(header.Height(), 38);
  EXPECT_EQ(c.Width(), 120);
}
