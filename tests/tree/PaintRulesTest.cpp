// The line brush patterns, band line images and where the pieces of a
// background picture land.
#include <gtest/gtest.h>

#include "tree/LazyTreesPaintRules.h"

namespace {
using Pieces = std::vector<TLTBackgroundPiece>;
}

TEST(PaintRules, DottedRowsAlternateAndSolidRowsPaintEveryPixel) {
  const TLTLineStyleBits dotted = DottedLineBits();
  for (size_t row = 0; row < dotted.size(); ++row) EXPECT_EQ(dotted[row], row % 2 ? 0xAA : 0x55) << row;
  for (uint16_t row : SolidLineBits()) EXPECT_EQ(row, 0);
}

TEST(PaintRules, BandsOpenALeftEdgePerLevelAndCloseTheNodesOwn) {
  struct Case {
    TLineImage image;
    bool open;
    TLineImage bands;
  };
  const Case cases[] = {
      // A middle child under a parent that has a next sibling.
      {{ltTopDown, ltTopDownRight}, false, {ltLeft, ltLeftBottom}},
      // The last child of a last top-level node: the empty outer level
      // continues the child's band.
      {{ltNone, ltTopRight}, false, {ltLeftBottom, ltLeftBottom}},
      // A pass-through level above a pass-through level that ends.
      {{ltTopDown, ltNone, ltTopRight}, false, {ltLeftBottom, ltLeftBottom, ltLeftBottom}},
      // A pass-through level above one that goes on opens its own band.
      {{ltNone, ltTopDown, ltBottomRight}, false, {ltLeft, ltLeft, ltLeftBottom}},
      // An expanded node with visible children keeps every level open.
      {{ltTopDown, ltTopDownRight}, true, {ltLeft, ltLeft}},
      {{ltRight}, false, {ltLeftBottom}},
      {{}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BandLineImage(c.image, c.open), c.bands);
}

TEST(PaintRules, TiledPiecesStartAtTheOffsetAndWrapOnBothAxes) {
  struct Case {
    TTreeRect r;
    TTreePoint offset, pictureOffset;
    TTreeSize picture;
    Pieces pieces;
  };
  const Case cases[] = {
      // Exactly one picture.
      {{0, 0, 10, 5}, {0, 0}, {0, 0}, {10, 5}, {{{0, 0, 10, 5}, {0, 0}}}},
      // Offsets 3 and 2 into a 10 x 5 picture over 12 x 6: the rest of a row
      // of the picture, then its start; the same downwards.
      {{0, 0, 12, 6},
       {1, 1},
       {2, 1},
       {10, 5},
       {{{0, 0, 7, 3}, {3, 2}}, {{7, 0, 12, 3}, {0, 2}}, {{0, 3, 7, 6}, {3, 0}}, {{7, 3, 12, 6}, {0, 0}}}},
      // Negative positions wrap to the picture's end, never below 0.
      {{0, 0, 4, 2}, {-1, -7}, {0, 0}, {10, 5}, {{{0, 0, 1, 2}, {9, 3}}, {{1, 0, 4, 2}, {0, 3}}}},
      // A rectangle that starts right of 0 counts from its own left.
      {{20, 10, 22, 11}, {0, 0}, {0, 0}, {10, 5}, {{{20, 10, 22, 11}, {0, 0}}}},
      // Nothing to paint with, or nothing to paint.
      {{0, 0, 10, 10}, {0, 0}, {0, 0}, {0, 5}, {}},
      {{5, 0, 5, 10}, {0, 0}, {0, 0}, {10, 5}, {}},
  };
  for (const Case& c : cases) {
    const Pieces got = TiledBackgroundPieces(c.r, c.offset, c.picture, c.pictureOffset);
    EXPECT_EQ(got, c.pieces) << c.r.Left << "," << c.r.Top;
  }
}

TEST(PaintRules, AStaticPictureShowsOnlyWhereItMeetsTheArea) {
  TLTBackgroundPiece piece;
  // A 20 x 10 picture at (300, 14); the area is a row 18 high at y 18.
  ASSERT_TRUE(StaticBackgroundPiece({0, 0, 400, 18}, {0, 18}, {20, 10}, {300, 14}, piece));
  EXPECT_EQ(piece.Target, (TTreeRect{300, 0, 320, 6}));
  EXPECT_EQ(piece.Source.X, 0);
  EXPECT_EQ(piece.Source.Y, 4);
  // The row above it holds the picture's top.
  ASSERT_TRUE(StaticBackgroundPiece({0, 0, 400, 18}, {0, 0}, {20, 10}, {300, 14}, piece));
  EXPECT_EQ(piece.Target, (TTreeRect{300, 14, 320, 18}));
  EXPECT_EQ(piece.Source.Y, 0);
  // Rows below it, or left of it, get none.
  EXPECT_FALSE(StaticBackgroundPiece({0, 0, 400, 18}, {0, 24}, {20, 10}, {300, 14}, piece));
  EXPECT_FALSE(StaticBackgroundPiece({0, 0, 300, 18}, {0, 0}, {20, 10}, {300, 14}, piece));
}
