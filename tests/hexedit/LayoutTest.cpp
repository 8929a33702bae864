// Layout metrics and column geometry. The reference view: 8 x 16 pixel
// cells, an 800 x 600 client area, 1000 bytes, 16 bytes per row. By hand:
// offset digits 8, OffsetLeft 16, OffsetRight 80, DataLeft 96, 98 cells
// across, AvailChars 88; hex 47 characters (96..472), gap 16, text 488..616;
// header 6..22, rows from 28; 35 full rows of (600 - 28) / 16 = 35.75.
#include <gtest/gtest.h>

#include "hexedit/XmHexEditLayout.h"

namespace {

// Inputs for the view worked out above. Fields not set here keep TLayoutInput's own defaults.
// Tests copy this and alter one or two fields, so a changed number here shifts nearly all the
// expected pixels below.
TLayoutInput Reference() {
  TLayoutInput in;
  in.CharWidth = 8;
  in.FontLineHeight = 16;
  in.ClientWidth = 800;
  in.ClientHeight = 600;
  in.DataSize = 1000;
  in.BytesPerRow = 16;
  in.ByteGroupSize = 1;
  return in;
}

// Runs both steps of a relayout in their order: Update derives the metrics from the input, then
// CompleteUpdate takes the row count. One row is enough here, because the tests using this helper
// look at geometry and not at the change reports.
TXmHexEditLayout LayoutOf(const TLayoutInput& in) {
  TXmHexEditLayout l;
  l.Update(in);
  l.CompleteUpdate(1, 0);
  return l;
}

TEST(LayoutTest, ReferenceMetrics) {
  TXmHexEditLayout l = LayoutOf(Reference());
  EXPECT_EQ(l.CharWidth, 8);
  EXPECT_EQ(l.LineHeight, 16);
  EXPECT_EQ(l.OffsetDigits, 8);
  EXPECT_EQ(l.OffsetLeft, 16);
  EXPECT_EQ(l.OffsetRight, 80);
  EXPECT_EQ(l.OffsetGap, 16);
  EXPECT_EQ(l.ColumnGap, 16);
  EXPECT_EQ(l.HeaderGap, 6);
  EXPECT_EQ(l.DataLeft, 96);
  EXPECT_EQ(l.CellsAcross, 98);
  EXPECT_EQ(l.AvailChars, 88);
  // The fitted count is worked out even though fitting is off, so it differs from BytesPerRow. 21
  // bytes need 62 hex characters, 2 for the gap and 21 for text, 85 in all; 22 would need 89 of
  // the 88 available.
  EXPECT_EQ(l.FittedBytesPerRow, 21);  // (88 + 1 - 2) div 4
  EXPECT_EQ(l.BytesPerRow, 16);
  EXPECT_EQ(l.HexCharsPerRow, 47);
  EXPECT_EQ(l.TextCharsPerRow, 16);
  EXPECT_EQ(l.HexLeft, 96);
  EXPECT_EQ(l.HexRight, 472);
  EXPECT_EQ(l.TextLeft, 488);
  EXPECT_EQ(l.TextRight, 616);
  EXPECT_EQ(l.HeaderTop, 6);
  EXPECT_EQ(l.HeaderBottom, 22);
  EXPECT_EQ(l.RowsTop, 28);
  // The glyph is 9 pixels square. In the 16-pixel gap after the offsets and in the 16-pixel row
  // alike, (16 - 9) div 2 = 3 pixels stay free before it: 80 + 3 and 28 + 3.
  EXPECT_EQ(l.FoldLeft, 83);
  EXPECT_EQ(l.FoldRight, 92);
  EXPECT_EQ(l.FoldTop, 31);
  EXPECT_EQ(l.FoldBottom, 40);
  EXPECT_EQ(l.FullyVisibleRows, 35);
  // One more than the full rows, because the cut-off row at the bottom (0.75 of a row) is counted
  // too.
  EXPECT_EQ(l.VisibleRows, 36);
  EXPECT_EQ(l.GroupWidth, 24);
  EXPECT_EQ(l.FullyVisibleHexBytes, 16);
  EXPECT_EQ(l.PartlyVisibleHexBytes, 16);
  EXPECT_EQ(l.FullyVisibleTextChars, 16);
  EXPECT_EQ(l.VisibleByteColumns, 16);
  EXPECT_EQ(l.RowBitmapWidth, 392);  // 47 * 8 + 16
  EXPECT_EQ(l.SpacingLength, 51);
  ASSERT_EQ(l.Spacing.size(), 51u);
  for (int w : l.Spacing) EXPECT_EQ(w, 8);
  EXPECT_EQ(l.SectionHeaderWidth(), 156);  // 19 cells + 4
}

// The digits must hold the last offset, which is the size less one, and never drop below 8. The
// sizes therefore sit in pairs on either side of a new digit. Empty data has no last offset and
// gets the minimum. Each extra digit moves OffsetRight by one 8-pixel cell.
TEST(LayoutTest, OffsetDigitsFollowTheLastOffset) {
  struct Case {
    int64_t Size;
    TOffsetBase Base;
    int Digits;
  } cases[] = {
      {0, obHex, 8},
      {1, obHex, 8},
      {4294967296ll, obHex, 8},      // last offset FFFFFFFF
      {4294967297ll, obHex, 9},      // last offset 100000000
      {4294967297ll, obDec, 10},     // 4294967296
      {4294967297ll, obOct, 11},     // 40000000000
      {100000000, obDec, 8},         // 99999999
      {100000001, obDec, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    TLayoutInput in = Reference();
    in.DataSize = c.Size;
    in.OffsetBase = c.Base;
    TXmHexEditLayout l = LayoutOf(in);
    EXPECT_EQ(l.OffsetDigits, c.Digits);
    EXPECT_EQ(l.OffsetRight, 16 + 8 * c.Digits);
  }
}

TEST(LayoutTest, BytesPerRowIsWholeGroupsAndFittedRowsStayInRange) {
  // Requested matters only with Fit off: it is cut to whole groups, so 17 becomes 16, but is never
  // less than one group, so 3 becomes 4. With Fit on the width decides. A group of 4 in both
  // columns takes 8 digits, a separator and 4 text characters, hence the 13.
  struct Case {
    int ClientWidth, CharWidth, Group;
    TVisibleColumns Columns;
    bool Fit;
    int Requested, Expected;
  } cases[] = {
      {800, 8, 4, vcHexAndText, false, 17, 16},
      {800, 8, 4, vcHexAndText, false, 3, 4},
      {800, 8, 1, vcHexAndText, true, 16, 21},
      {800, 8, 4, vcHexAndText, true, 16, 24},   // (88 + 1 - 2) div 13 = 6 groups
      {800, 8, 1, vcText, true, 16, 88},
      {800, 8, 2, vcHex, true, 16, 34},          // (88 + 1) div 5 = 17 groups
      {100, 8, 4, vcHexAndText, true, 16, 4},    // too narrow: still one group
      // Very wide: at most the whole groups under 4096.
      {40000, 2, 16, vcHexAndText, true, 16, 4096},
      {40000, 2, 3, vcHexAndText, true, 16, 4095},
      {40000, 2, 1, vcText, true, 16, 4096},
      {40000, 2, 5, vcHex, true, 16, 4095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ClientWidth << " g" << c.Group << " fit " << c.Fit);
    TLayoutInput in = Reference();
    in.ClientWidth = c.ClientWidth;
    in.CharWidth = c.CharWidth;
    in.ByteGroupSize = c.Group;
    in.VisibleColumns = c.Columns;
    in.FitRows = c.Fit;
    in.BytesPerRow = c.Requested;
    EXPECT_EQ(LayoutOf(in).BytesPerRow, c.Expected);
  }
}

// 300 pixels are 37 cells, 12 of which go to the offsets and margins as in the reference view,
// leaving 25. The hex column is cut at the client edge, and the text column would start beyond it,
// so no text character counts as visible.
TEST(LayoutTest, PartlyVisibleHexBytesInANarrowWindow) {
  TLayoutInput in = Reference();
  in.ClientWidth = 300;
  TXmHexEditLayout l = LayoutOf(in);
  EXPECT_EQ(l.AvailChars, 25);
  EXPECT_EQ(l.HexRight, 300);
  EXPECT_EQ(l.TextLeft, 488);
  EXPECT_EQ(l.TextRight, 488);  // raised to its left edge
  EXPECT_EQ(l.FullyVisibleHexBytes, 8);   // byte 8 spans 288..304
  EXPECT_EQ(l.PartlyVisibleHexBytes, 9);
  EXPECT_EQ(l.FullyVisibleTextChars, 0);
  EXPECT_EQ(l.VisibleByteColumns, 0);
  EXPECT_EQ(l.RowBitmapWidth, 300);
}

// LeftCol counts bytes across both columns, hex first and then text. In the first case one group
// of 4 hides 9 characters, leaving 26 * 8 = 208 pixels, so hex ends at 304. In the second, 18 uses
// up the 16 hex bytes and hides 2 of the text, and the gap goes with the hex column.
TEST(LayoutTest, ScrolledColumns) {
  struct Case {
    TVisibleColumns Columns;
    int Group, LeftCol;
    int HexLeft, HexRight, TextLeft, TextRight;
    int64_t FirstTextByte;
  } cases[] = {
      {vcHexAndText, 4, 4, 96, 304, 320, 448, 0},   // 9 of 35 hex characters hidden
      {vcHexAndText, 1, 18, 96, 96, 96, 208, 2},    // hex gone, two text bytes hidden
      {vcText, 1, 3, 96, 96, 96, 200, 3},
      {vcHex, 2, 2, 96, 368, 368, 368, 0},          // 5 of 39 hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Columns) << " L" << c.LeftCol);
    TLayoutInput in = Reference();
    in.VisibleColumns = c.Columns;
    in.ByteGroupSize = c.Group;
    in.LeftCol = c.LeftCol;
    TXmHexEditLayout l = LayoutOf(in);
    EXPECT_EQ(l.HexLeft, c.HexLeft);
    EXPECT_EQ(l.HexRight, c.HexRight);
    EXPECT_EQ(l.TextLeft, c.TextLeft);
    EXPECT_EQ(l.TextRight, c.TextRight);
    EXPECT_EQ(l.FirstTextByte(), c.FirstTextByte);
  }
}

// Group size 4 scrolled by one group: bytes 4.. start at x 96, 72 pixels per group.
struct GroupFixture : testing::Test {
  TXmHexEditLayout l;
  void SetUp() override {
    TLayoutInput in = Reference();
    in.ByteGroupSize = 4;
    in.LeftCol = 4;
    l = LayoutOf(in);
    l.UpdateHorzScroll(true, false);
  }
};

// Bytes within a group touch, 16 pixels each, and 8 pixels separate groups. Part 0 and 1 are the
// two digits and part 2 is the end of the byte. Columns scrolled out are not clamped: byte 0 lies
// one group left of byte 4, at 96 - 72 = 24.
TEST_F(GroupFixture, HexColumnX) {
  struct Case {
    int64_t Column;
    int Part, X;
  } cases[] = {
      {4, 0, 96}, {4, 1, 104}, {4, 2, 112}, {5, 1, 120}, {7, 2, 160}, {8, 0, 168}, {3, 0, 72}, {0, 0, 24},
  };
  for (const Case& c : cases) EXPECT_EQ(l.HexColumnX(c.Column, c.Part), c.X) << c.Column << "/" << c.Part;
}

// Remainder counts pixels from the byte's start and Part is the cell within it. At 165, byte 7
// starts at 144, so the remainder is 21 and the separator still belongs to byte 7. The right edge,
// 304, stays on byte 15. Rounding goes up early: 4 pixels into byte 4 already gives 5.
TEST_F(GroupFixture, HexXToColumn) {
  struct Case {
    int X;
    int64_t Column;
    int Remainder, Part;
    int64_t Rounded;
  } cases[] = {
      {96, 4, 0, 0, 4},   {100, 4, 4, 0, 5},  {104, 4, 8, 1, 5},   {121, 5, 9, 1, 6},
      {165, 7, 21, 2, 8}, {168, 8, 0, 0, 8},  {304, 15, 16, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    // Both start at -1 so that a call which leaves its output unset shows up, since zero is a
    // valid answer.
    int remainder = -1, part = -1;
    EXPECT_EQ(l.HexXToColumn(c.X, remainder), c.Column);
    EXPECT_EQ(remainder, c.Remainder);
    EXPECT_EQ(l.HexXToColumnPart(c.X, part), c.Column);
    EXPECT_EQ(part, c.Part);
    EXPECT_EQ(l.HexXToColumnRounded(c.X), c.Rounded);
  }
}

// Column numbers run on from the hex bytes into the text: 330 is one cell into the text, so 16 + 1
// = 17. The gap counts as the first text column, and anything past the text gives the end of the
// scroll range.
TEST_F(GroupFixture, XToColumnOverBothColumns) {
  struct Case {
    int X;
    int64_t Column;
  } cases[] = {
      {50, 4},    // left of the hex column: LeftCol
      {121, 5},
      {310, 16},  // the gap between the columns
      {320, 16},  // first text cell counts from BytesPerRow
      {330, 17},
      {448, 32},
  };
  for (const Case& c : cases) EXPECT_EQ(l.XToColumn(c.X), c.Column) << c.X;
  EXPECT_EQ(l.XToColumn(500), l.HorzRangeMax);
}

// With LeftCol 18 the text starts at x 96 with its third byte, so x 120 is three cells on, 18 + 3
// = 21.
TEST(LayoutTest, XToColumnWithTheHexColumnScrolledOut) {
  TLayoutInput in = Reference();
  in.LeftCol = 18;
  TXmHexEditLayout l = LayoutOf(in);
  EXPECT_EQ(l.XToColumn(100), 18);
  EXPECT_EQ(l.XToColumn(120), 21);
  int remainder = -1;
  EXPECT_EQ(l.HexXToColumn(100, remainder), 0);  // no hex column to hit
  EXPECT_EQ(remainder, 0);
}

// Turns a distance in character cells, measured from a starting column, into bytes rounded up to
// whole groups. In the last case 40 characters reach into the fifth group, which ends at byte 20,
// and 20 less the starting 16 leaves 4.
TEST_F(GroupFixture, ScrollColumnsToBytes) {
  struct Case {
    int64_t Cells, Column, Bytes;
  } cases[] = {
      {9, 0, 4},   // exactly one group with its separator
      {10, 0, 8},  // a character into the next group takes all of it
      {0, 4, 0},
      {3, 16, 4},  // from the text column: 35 + 2 + 3 = 40 = 4 groups and 4
  };
  for (const Case& c : cases) EXPECT_EQ(l.ScrollColumnsToBytes(c.Cells, c.Column), c.Bytes);
  TLayoutInput in = Reference();
  in.VisibleColumns = vcText;
  // A text-only view has no hex groups to convert, so the answer is zero.
  EXPECT_EQ(LayoutOf(in).ScrollColumnsToBytes(9, 0), 0);
}

TEST(LayoutTest, ClampToVisibleCellsAndClipToColumn) {
  TLayoutInput in = Reference();
  in.ClientWidth = 300;
  TXmHexEditLayout narrow = LayoutOf(in);
  // Column and row are changed in place. The column may reach the count of visible bytes, one past
  // the last of them, while the row stops on the last visible one: from top row 10, 35 full rows
  // end at 44. Partly lets the cut-off byte and row count as well.
  struct Case {
    int64_t Column, Row;
    bool Text, Partly;
    int64_t ExpectColumn, ExpectRow;
  } cases[] = {
      {20, 100, false, false, 8, 44},  // 8 full hex bytes, rows 10..44
      {20, 100, false, true, 9, 45},
      {-3, 2, false, false, 0, 10},
      {5, 20, true, false, 0, 20},     // no text cell visible
  };
  for (const Case& c : cases) {
    int64_t column = c.Column, row = c.Row;
    narrow.ClampToVisibleCells(column, row, c.Text, c.Partly, 10);
    EXPECT_EQ(column, c.ExpectColumn);
    EXPECT_EQ(row, c.ExpectRow);
  }

  TXmHexEditLayout l = LayoutOf(Reference());
  int64_t column = 40, row = 0;
  l.ClampToVisibleCells(column, row, true, false, 0);
  EXPECT_EQ(column, 16);
  int left = 0, right = 1000;
  l.ClipToColumn(left, right, false);
  EXPECT_EQ(left, 96);
  EXPECT_EQ(right, 472);
  // A range already inside the column must come back unchanged; only ends that stick out are
  // pulled in.
  left = 500;
  right = 510;
  l.ClipToColumn(left, right, true);
  EXPECT_EQ(left, 500);
  EXPECT_EQ(right, 510);
  left = 0;
  right = 1000;
  l.ClipToColumn(left, right, true);
  EXPECT_EQ(left, 488);
  EXPECT_EQ(right, 616);
}

// The result reads as false for hex and true for text. A section label belongs to neither column,
// so the visible columns decide: text only when the text column stands alone.
TEST(LayoutTest, CaretRegionOfHit) {
  EXPECT_FALSE(TXmHexEditLayout::CaretRegionOfHit(hrHex, vcHexAndText));
  EXPECT_TRUE(TXmHexEditLayout::CaretRegionOfHit(hrText, vcHexAndText));
  EXPECT_TRUE(TXmHexEditLayout::CaretRegionOfHit(hrSectionLabel, vcText));
  EXPECT_FALSE(TXmHexEditLayout::CaretRegionOfHit(hrSectionLabel, vcHexAndText));
  try {
    // A region with no caret column is refused with an exception rather than mapped to a default.
    TXmHexEditLayout::CaretRegionOfHit(hrGap, vcHexAndText);
    FAIL() << "no exception";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message, L"Range check error");
  }
}

// One layout object is carried through all the steps, and each report compares with the state left
// by the steps before, so their order matters. Update reports changed cell size and bytes per row;
// CompleteUpdate tells whether the view changed, which also covers the row count and the full
// rows.
TEST(LayoutTest, ChangesReportedByARelayout) {
  TXmHexEditLayout l;
  TLayoutInput in = Reference();
  TLayoutUpdate u = l.Update(in);
  EXPECT_EQ(u.Changes, lcBytesPerRow | lcCharWidth | lcLineHeight);
  EXPECT_TRUE(u.RowBitmapResize);
  // 1000 bytes at 16 per row make 62.5 rows, so 63 with the short last one.
  EXPECT_TRUE(l.CompleteUpdate(63, 8));

  u = l.Update(in);  // nothing changed
  EXPECT_EQ(u.Changes, 0);
  EXPECT_FALSE(u.RowBitmapResize);
  EXPECT_FALSE(l.CompleteUpdate(63, 8));

  u = l.Update(in);
  EXPECT_TRUE(l.CompleteUpdate(64, 8));  // the row count alone changes the view

  in.RowWidthSet = true;  // set to the same width: still told
  u = l.Update(in);
  EXPECT_EQ(u.Changes, lcBytesPerRow);
  EXPECT_TRUE(l.CompleteUpdate(64, 8));
  in.RowWidthSet = false;

  in.ExtraLineSpacing = 2;
  u = l.Update(in);
  EXPECT_EQ(u.Changes, lcLineHeight);
  EXPECT_TRUE(u.CharCellChanged);
  EXPECT_EQ(l.LineHeight, 18);

  in.ClientHeight = 300;
  u = l.Update(in);
  // A new window height sets no change flag; it shows only in the result of CompleteUpdate.
  EXPECT_EQ(u.Changes, 0);
  EXPECT_TRUE(l.CompleteUpdate(64, 8));  // fewer full rows

  in.ClientWidth = 200;  // the row bitmap is kept when it would shrink
  u = l.Update(in);
  EXPECT_FALSE(u.RowBitmapResize);
  in.ClientWidth = 800;
  u = l.Update(in);
  // Growing back counts as a resize although this width was reached before, because the narrow
  // layout in between is what it is compared with.
  EXPECT_TRUE(u.RowBitmapResize);
}

// Zero cell sizes are raised to 1, since positions and row counts are divided by them. With no
// room at all the requested 16 bytes per row still stand, and no column's right edge falls left of
// its left edge.
TEST(LayoutTest, DegenerateFontAndWindowDoNotFail) {
  TLayoutInput in = Reference();
  in.CharWidth = 0;
  in.FontLineHeight = 0;
  in.ClientWidth = 0;
  in.ClientHeight = 0;
  TXmHexEditLayout l = LayoutOf(in);
  EXPECT_EQ(l.CharWidth, 1);
  EXPECT_EQ(l.LineHeight, 1);
  EXPECT_EQ(l.BytesPerRow, 16);
  EXPECT_GE(l.HexRight, l.HexLeft);
  EXPECT_GE(l.TextRight, l.TextLeft);
}

}  // namespace
