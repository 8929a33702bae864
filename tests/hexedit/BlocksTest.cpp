// Blocks of offset ranges over the reference view: 1000 bytes in 63 rows of
// 16 (the last holding 8), hex bytes 24 pixels apart from x 96 (digits 16
// wide), text cells 8 wide from 488, rows 16 high from y 28.
#include <gtest/gtest.h>

#include "hexedit/TestSectionHost.h"
#include "hexedit/XmHexEditBlocks.h"

namespace {

// Turns ranges of byte offsets into blocks of pixel rectangles and compares them with tables
// worked out by hand for one reference view. The fixture lays that view out before each test; a
// test that changes the columns or the scrolling has to update the layout before asking for
// blocks. The blocks then go on to the functions that build region rectangles and outlines.
// Offsets and rows include their last one, while the right and bottom edges of a rectangle lie
// just outside it.
TLayoutInput BlocksReferenceView(TVisibleColumns columns = vcHexAndText) {
  TLayoutInput in;
  in.CharWidth = 8;
  in.FontLineHeight = 16;
  in.ClientWidth = 800;
  in.ClientHeight = 600;
  in.DataSize = 1000;
  in.VisibleColumns = columns;
  return in;
}

// A block as the tables write it.
struct Block {
  TBlockRect Hex, Text;
  int64_t FirstRow, LastRow, FirstOffset, LastOffset;
  int SectionNo;
};

void ExpectBlocks(const TSectionBlocks& got, const std::vector<Block>& want) {
  // Stops here on a wrong count, since the loop would index past the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "block " << i);
    EXPECT_EQ(got[i].HexRect, want[i].Hex);
    EXPECT_EQ(got[i].TextRect, want[i].Text);
    EXPECT_EQ(got[i].FirstRow, want[i].FirstRow);
    EXPECT_EQ(got[i].LastRow, want[i].LastRow);
    EXPECT_EQ(got[i].FirstOffset, want[i].FirstOffset);
    EXPECT_EQ(got[i].LastOffset, want[i].LastOffset);
    EXPECT_EQ(got[i].SectionNo, want[i].SectionNo);
  }
}

struct BlocksFixture : testing::Test {
  // The host is declared before the sections, which are given its address and so must be made
  // after it and destroyed before it.
  TTestSectionHost host{1000, 16};
  TStreamSections sections{&host};
  TXmHexEditLayout layout;
  void SetUp() override { Relayout(vcHexAndText); }
  void Relayout(TVisibleColumns columns) {
    layout.Update(BlocksReferenceView(columns));
    layout.CompleteUpdate(sections.RowCount(), 8);
  }
  // The rows are asked of the sections, so a fold moves them. topRow is the row drawn at y 28.
  TSectionBlocks Blocks(int64_t first, int64_t last, int64_t topRow = 0) {
    return RangeBlocks({layout, sections, topRow}, sections.OffsetToRow(first), sections.OffsetToRow(last), first,
                       last);
  }
  // Folds [160, 480) into row 10.
  void Fold() { ASSERT_NE(sections.AddRawSection(160, 479, true), nullptr); }
};

// Traced for 20 to 75: offset 20 is byte 4 of row 1, so hex starts at 96 + 4 * 24 = 192. Rows 2
// and 3 are whole and share a block. Offset 75 is byte 11 of row 4, so hex ends at 96 + 11 * 24 +
// 16 = 376.
TEST_F(BlocksFixture, RangesSplitIntoPartialFirstRowFullRowsAndPartialLastRow) {
  struct Case {
    const char* Name;
    int64_t First, Last, TopRow;
    std::vector<Block> Want;
  } cases[] = {
      {"partial, full, partial",
       20,
       75,
       0,
       {{{192, 44, 472, 60}, {520, 44, 616, 60}, 1, 1, 20, 31, 1},
        {{96, 60, 472, 92}, {488, 60, 616, 92}, 2, 3, 32, 63, 1},
        {{96, 92, 376, 108}, {488, 92, 584, 108}, 4, 4, 64, 75, 1}}},
      {"inside one row", 20, 25, 0, {{{192, 44, 328, 60}, {520, 44, 568, 60}, 1, 1, 20, 25, 1}}},
      {"whole rows only", 16, 47, 0, {{{96, 44, 472, 76}, {488, 44, 616, 76}, 1, 2, 16, 47, 1}}},
      {"from row start to mid-row", 16, 40, 0,
       {{{96, 44, 472, 60}, {488, 44, 616, 60}, 1, 1, 16, 31, 1},
        {{96, 60, 304, 76}, {488, 60, 560, 76}, 2, 2, 32, 40, 1}}},
      // The short last row of the data is a block of its own.
      {"to the data end",
       990,
       999,
       60,
       {{{432, 44, 472, 60}, {600, 44, 616, 60}, 61, 61, 990, 991, 1},
        {{96, 60, 280, 76}, {488, 60, 552, 76}, 62, 62, 992, 999, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectBlocks(Blocks(c.First, c.Last, c.TopRow), c.Want);
  }
}

TEST_F(BlocksFixture, AFoldedSectionGivesItsLabelAndNumbersTheSections) {
  // The twenty rows of 160 to 479 become one, so offset 480 stands in row 11 instead of 30.
  // Numbering counts the fold as a section: 1 before it, 2 for it, 3 after it.
  Fold();
  // Left and right are both -8, so the rectangle is empty, yet it keeps the height of row 10: 28 +
  // 10 * 16 = 188.
  const TBlockRect noText{-8, 188, -8, 204};
  ExpectBlocks(Blocks(150, 500), {{{240, 172, 472, 188}, {536, 172, 616, 188}, 9, 9, 150, 159, 1},
                                  {{96, 188, 96 + 156, 204}, noText, 10, 10, 160, 479, 2},
                                  {{96, 204, 472, 220}, {488, 204, 616, 220}, 11, 11, 480, 495, 3},
                                  {{96, 220, 208, 236}, {488, 220, 528, 236}, 12, 12, 496, 500, 3}});
  // With only the text column shown the label stands there.
  Relayout(vcText);
  TSectionBlocks blocks = Blocks(160, 479);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0].HexRect.IsEmpty());
  EXPECT_EQ(blocks[0].HexRect.Left, -8);
  EXPECT_EQ(blocks[0].TextRect, (TBlockRect{96, 188, 96 + 156, 204}));
  // The frame starts one pixel above the label's own rectangle, at 187 instead of 188; the other
  // edges agree.
  EXPECT_EQ(SectionLabelFrame(layout, 0, 10), (TBlockRect{96, 187, 252, 204}));
}

TEST_F(BlocksFixture, AHiddenColumnGetsAnEmptyRectangleLeftOfTheClient) {
  Relayout(vcHex);
  ExpectBlocks(Blocks(20, 25), {{{192, 44, 328, 60}, {-8, 44, -8, 60}, 1, 1, 20, 25, 1}});
  Relayout(vcText);
  // Text alone starts at the data area's left edge.
  ExpectBlocks(Blocks(20, 25), {{{-8, 44, -8, 60}, {128, 44, 176, 60}, 1, 1, 20, 25, 1}});
}

TEST_F(BlocksFixture, ScrolledBytesAreCutAtTheFirstVisibleOne) {
  TLayoutInput in = BlocksReferenceView();
  // Four bytes scrolled off move everything left by 4 * 24 = 96 pixels, so the text column starts
  // at 392 instead of 488. Of 18 to 22, bytes 2 to 6 of the row, hex shows just 4 to 6, from 96 to
  // 160.
  in.LeftCol = 4;
  layout.Update(in);
  layout.CompleteUpdate(sections.RowCount(), 8);
  ASSERT_EQ(layout.HexColumnX(4, 0), 96);
  ExpectBlocks(Blocks(18, 22), {{{96, 44, 160, 60}, {408, 44, 448, 60}, 1, 1, 18, 22, 1}});
  // Wholly scrolled out of the hex column: empty there, still in the text
  // column, which moved left with the hex column's end.
  ExpectBlocks(Blocks(16, 19), {{{-8, 44, -8, 60}, {392, 44, 424, 60}, 1, 1, 16, 19, 1}});
}

TEST_F(BlocksFixture, RegionRectanglesBridgeRowsThatOverlap) {
  // Three blocks, one below the other. Shrinking them by a pixel opens gaps of two pixels between
  // them, such as 59 to 61, and the bridges fill these over the width both neighbours share.
  TSectionBlocks blocks = Blocks(20, 75);
  // Touching rectangles need no bridge.
  EXPECT_EQ(BlocksRegionRects(blocks, false, 0),
            (TRectArray{{192, 44, 472, 60}, {96, 60, 472, 92}, {96, 92, 376, 108}}));
  // Shrunk by a pixel, a bridge joins each pair where they overlap horizontally.
  EXPECT_EQ(BlocksRegionRects(blocks, true, -1), (TRectArray{{521, 45, 615, 59},
                                                             {489, 61, 615, 91},
                                                             {489, 93, 583, 107},
                                                             {521, 59, 615, 61},
                                                             {489, 91, 583, 93}}));
  // Two pieces that share no column stay apart.
  EXPECT_EQ(BlocksRegionRects(Blocks(28, 35), false, -1), (TRectArray{{385, 45, 471, 59}, {97, 61, 183, 75}}));
  // Empty rectangles of a hidden column contribute nothing.
  Relayout(vcHex);
  EXPECT_TRUE(BlocksRegionRects(Blocks(20, 75), true, -1).empty());
  // BlockRects does keep the empty rectangle, so its result still has one entry per block.
  EXPECT_EQ(BlockRects(Blocks(20, 25), true), (TRectArray{{-8, 44, -8, 60}}));
}

TEST_F(BlocksFixture, OutlineExtendsOneRowBeyondTheCutOrStretchesAtAFold) {
  // With the fold, row r from 11 on starts at 480 + (r - 11) * 16; row 37, for instance, starts at
  // 896.
  Fold();
  struct Case {
    const char* Name;
    int64_t Start, Length, FirstRow, LastRow, FirstOffset, LastOffset;
    TOutlineExtension Want;
  } cases[] = {
      {"inside the rows", 50, 10, 3, 3, 50, 59, {50, 59, false, false}},
      {"starts two rows up, ends two rows down", 20, 100, 3, 5, 48, 95, {32, 111, false, false}},
      {"starts and ends in the neighbouring rows", 40, 70, 3, 5, 48, 95, {40, 109, false, false}},
      {"a folded section above", 100, 500, 11, 14, 480, 543, {480, 559, true, false}},
      {"a folded section below", 100, 100, 7, 9, 112, 159, {100, 159, false, true}},
      {"into the short last row", 890, 110, 37, 42, 896, 991, {890, 999, false, false}},
      {"nothing below the last row", 980, 20, 43, 43, 992, 999, {980, 999, false, false}},
  };
  // Traced for start 20, length 100, with 48 to 95 visible: the range ends at 119, but the outline
  // goes no further than the neighbouring rows, 32 to 47 and 96 to 111, which gives 32 and 111.
  // Next to a fold it stays at the visible edge and sets the stretch flag instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineExtension e =
        OutlineExtension(sections, 16, 1000, c.Start, c.Length, c.FirstRow, c.LastRow, c.FirstOffset, c.LastOffset);
    EXPECT_EQ(e.First, c.Want.First);
    EXPECT_EQ(e.Last, c.Want.Last);
    EXPECT_EQ(e.StretchTop, c.Want.StretchTop);
    EXPECT_EQ(e.StretchBottom, c.Want.StretchBottom);
  }
}

TEST_F(BlocksFixture, StretchingMovesOnlyTheInactiveColumnsOuterEdges) {
  TSectionBlocks blocks = Blocks(20, 75);
  // Hex is the active column here, so text is stretched: one row height of 16 beyond the client
  // area at the top and at the bottom.
  StretchOutlineBlocks(blocks, true, true, crHex, layout);
  EXPECT_EQ(blocks.front().TextRect.Top, -16);
  EXPECT_EQ(blocks.back().TextRect.Bottom, 600 + 16);
  EXPECT_EQ(blocks.front().HexRect.Top, 44);
  EXPECT_EQ(blocks.back().HexRect.Bottom, 108);
  // Built afresh, because stretching changes the blocks in place.
  blocks = Blocks(20, 75);
  StretchOutlineBlocks(blocks, false, true, crText, layout);
  EXPECT_EQ(blocks.front().HexRect.Top, 44);
  EXPECT_EQ(blocks.back().HexRect.Bottom, 616);
  EXPECT_EQ(blocks.back().TextRect.Bottom, 108);
  // An empty list has no first or last block to stretch and must come back empty.
  TSectionBlocks none;
  StretchOutlineBlocks(none, true, true, crHex, layout);
  EXPECT_TRUE(none.empty());
}

TEST_F(BlocksFixture, RangesOutsideTheDataGiveNoBlocks) {
  EXPECT_TRUE(Blocks(30, 20).empty());
  TTestSectionHost emptyHost{0, 16};
  TStreamSections empty{&emptyHost};
  // With ends that are included, 0 to -1 is how a range of no bytes is written.
  EXPECT_TRUE(RangeBlocks({layout, empty, 0}, 0, 0, 0, -1).empty());
}

}  // namespace
