// Hit testing over the reference view (8 x 16 cells, 800 x 600, 16 bytes per
// row): OffsetLeft 16, OffsetRight 80, fold glyph 83..92, hex 96..472 with
// 24 pixels per byte, text 488..616, header 6..22, rows from 28.
#include <gtest/gtest.h>

#include "hexedit/TestSectionHost.h"
#include "hexedit/XmHexEditHitTest.h"

namespace {

struct HitFixture : testing::Test {
  TTestSectionHost host{1000, 16};
  TStreamSections sections{&host};
  TXmHexEditLayout layout;
  THitTestState state;

  void SetUp() override { Relayout(vcHexAndText, 1000); }
  void Relayout(TVisibleColumns columns, int64_t size) {
    TLayoutInput in;
    in.CharWidth = 8;
    in.FontLineHeight = 16;
    in.ClientWidth = 800;
    in.ClientHeight = 600;
    in.DataSize = size;
    in.VisibleColumns = columns;
    layout.Update(in);
    layout.CompleteUpdate(sections.RowCount(), 0);
  }
  // Folds [160, 480) into row 10; rows 11.. hold [480, 1000).
  void Fold() { ASSERT_NE(sections.AddRawSection(160, 479, true), nullptr); }
};

struct Case {
  int X, Y;
  THitRegion Region;
  int64_t Column, Row;
  bool Nibble;
};

void Check(const HitFixture& f, const Case& c, bool clamp) {
  SCOPED_TRACE(testing::Message() << "x " << c.X << " y " << c.Y);
  int64_t column = -7, row = -7;
  bool nibble = !c.Nibble;
  EXPECT_EQ(HitTest(f.layout, f.sections, f.state, c.X, c.Y, column, row, nibble, clamp), c.Region);
  EXPECT_EQ(column, c.Column);
  EXPECT_EQ(row, c.Row);
  EXPECT_EQ(nibble, c.Nibble);
}

void CheckBoundary(const HitFixture& f, const Case& c, bool clamp, bool plainRounding) {
  SCOPED_TRACE(testing::Message() << "boundary x " << c.X << " y " << c.Y);
  int64_t column = -7, row = -7;
  bool zone = !c.Nibble;
  EXPECT_EQ(HitTestBoundary(f.layout, f.sections, f.state, c.X, c.Y, column, row, zone, clamp, plainRounding),
            c.Region);
  EXPECT_EQ(column, c.Column);
  EXPECT_EQ(row, c.Row);
  EXPECT_EQ(zone, c.Nibble);
}

TEST_F(HitFixture, Areas) {
  const Case cases[] = {
      {5, 100, hrBorder, 0, 4, false},
      {20, 100, hrOffsetArea, 2, 4, false},
      {85, 100, hrGap, 0, 4, false},  // one section: no fold glyphs
      {96, 28, hrHex, 0, 0, false},
      {104, 28, hrHex, 0, 0, true},   // second digit
      {112, 30, hrHex, 0, 0, false},  // the separator belongs to the byte before it
      {120, 44, hrHex, 1, 1, false},
      {471, 28, hrHex, 15, 0, true},
      {480, 28, hrColumnGap, 0, 0, false},
      {488, 28, hrText, 0, 0, false},
      {500, 60, hrText, 1, 2, false},
      {616, 28, hrText, 16, 0, false},  // after the row's last byte
      {700, 28, hrBeyondText, 0, 0, false},
      {800, 28, hrNone, 0, 0, false},
      {300, 3, hrBorder, 0, 0, false},
      {300, 10, hrOffsetArea, 0, 0, false},
      {300, 25, hrGap, 0, 0, false},
      {120, 10000, hrHex, 1, 62, false},  // below the last row: the last row
      {400, 10000, hrHex, 8, 62, false},  // limited to one past its 8 bytes
  };
  for (const Case& c : cases) Check(*this, c, false);
}

TEST_F(HitFixture, RowsFollowTheTopRow) {
  state.TopRow = 5;
  Check(*this, {96, 28, hrHex, 0, 5, false}, false);
  Check(*this, {96, 43, hrHex, 0, 5, false}, false);
  Check(*this, {96, 44, hrHex, 0, 6, false}, false);
}

TEST_F(HitFixture, FoldedSectionsAndGlyphs) {
  Fold();
  Relayout(vcHexAndText, 1000);
  const int row10 = 28 + 10 * 16;  // 188; its glyph spans 191..199
  const Case cases[] = {
      {100, row10, hrSectionLabel, 0, 10, false},
      {200, row10, hrSectionLabel, 1, 10, false},  // right half of the 156-pixel label
      {300, row10, hrSectionHeader, 1, 10, false},
      {500, row10, hrSectionHeader, 1, 10, false},
      {20, row10, hrOffsetArea, 2, 10, false},
      {85, 191, hrFoldGlyph, 0, 10, false},
      {85, 199, hrFoldGlyph, 0, 10, false},
      {85, 200, hrGap, 0, 0, false},     // below the glyph
      {85, 31, hrFoldGlyph, 0, 0, false},
      {85, 47, hrGap, 0, 0, false},      // row 1 starts no section
      {85, 207, hrFoldGlyph, 0, 11, false},
      {96, 28 + 11 * 16, hrHex, 0, 11, false},
  };
  for (const Case& c : cases) Check(*this, c, false);
}

TEST_F(HitFixture, ClampedToTheActiveColumn) {
  const Case hexCases[] = {
      {50, 60, hrHex, 0, 2, false},
      {700, 60, hrHex, 16, 2, false},
      {104, 60, hrHex, 0, 2, true},
      {96, -100, hrHex, 0, 0, false},
  };
  for (const Case& c : hexCases) Check(*this, c, true);

  // Row arithmetic truncates towards zero: 8 pixels above the rows is still the top row.
  state.TopRow = 5;
  Check(*this, {96, 20, hrHex, 0, 5, false}, true);
  Check(*this, {96, 10, hrHex, 0, 4, false}, true);
  state.TopRow = 0;

  state.CaretRegion = crText;
  const Case textCases[] = {
      {50, 60, hrText, 0, 2, false},
      {700, 60, hrText, 16, 2, false},
      {500, 60, hrText, 1, 2, false},
  };
  for (const Case& c : textCases) Check(*this, c, true);
}

TEST_F(HitFixture, EmptyDataGivesTheFirstCell) {
  host.DataSize = 0;
  TStreamSections empty{&host};
  TXmHexEditLayout l;
  TLayoutInput in;
  in.CharWidth = 8;
  in.FontLineHeight = 16;
  in.ClientWidth = 800;
  in.ClientHeight = 600;
  l.Update(in);
  l.CompleteUpdate(empty.RowCount(), 0);
  int64_t column = -1, row = -1;
  bool nibble = true;
  EXPECT_EQ(HitTest(l, empty, state, 200, 300, column, row, nibble, false), hrHex);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_FALSE(nibble);
  EXPECT_EQ(HitTest(l, empty, state, 520, 28, column, row, nibble, false), hrText);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
}

TEST_F(HitFixture, SingleColumnViews) {
  Relayout(vcHex, 1000);
  Check(*this, {500, 28, hrNone, 0, 0, false}, false);  // no text column to be right of
  Check(*this, {300, 28, hrHex, 8, 0, true}, false);
  Relayout(vcText, 1000);
  Check(*this, {100, 28, hrText, 0, 0, false}, false);
  Check(*this, {90, 28, hrGap, 0, 0, false}, false);
  Check(*this, {300, 28, hrBeyondText, 0, 0, false}, false);
}

TEST_F(HitFixture, BoundaryInTheHexColumn) {
  // Byte 0's cell starts at 96; 0.6 and 1.6 cells are 4.8 and 12.8 pixels.
  const Case cases[] = {
      {96, 28, hrHex, 0, 0, false},
      {98, 28, hrHex, 0, 0, false},   // 0.3 cell: before the byte
      {100, 28, hrHex, 0, 0, false},
      {101, 28, hrHex, 0, 0, true},
      {104, 28, hrHex, 0, 0, true},   // 1.0 cell: the low nibble
      {108, 28, hrHex, 0, 0, true},
      {109, 28, hrHex, 1, 0, false},
      {110, 28, hrHex, 1, 0, false},  // 1.8 cells: before the next byte
      {112, 28, hrHex, 1, 0, false},
      {471, 28, hrHex, 16, 0, false},
  };
  for (const Case& c : cases) CheckBoundary(*this, c, false, false);
}

TEST_F(HitFixture, BoundaryClampedDuringADrag) {
  // Without the low nibble: half-way rounding at one full cell.
  CheckBoundary(*this, {103, 28, hrHex, 0, 0, false}, true, false);
  CheckBoundary(*this, {104, 28, hrHex, 1, 0, false}, true, false);
  CheckBoundary(*this, {700, 28, hrHex, 16, 0, false}, true, false);

  // Caret on the low nibble, dragging to the right of where the drag began.
  state.LowNibble = true;
  state.MouseSelecting = true;
  state.MouseDownX = 50;
  CheckBoundary(*this, {101, 28, hrHex, 0, 0, true}, true, false);
  CheckBoundary(*this, {109, 28, hrHex, 1, 0, false}, true, false);
  // Left of the drag's start the byte is not taken.
  state.MouseDownX = 200;
  CheckBoundary(*this, {109, 28, hrHex, 0, 0, false}, true, false);
  // Plain rounding ignores the nibble.
  CheckBoundary(*this, {104, 28, hrHex, 1, 0, false}, true, true);
}

TEST_F(HitFixture, BoundaryInTheTextColumn) {
  // Column = Round(x - 488 + 3) div 8.
  const Case cases[] = {
      {488, 28, hrText, 0, 0, false},
      {492, 28, hrText, 0, 0, false},
      {493, 28, hrText, 1, 0, false},
      {501, 28, hrText, 2, 0, false},
      {616, 28, hrText, 16, 0, false},
  };
  for (const Case& c : cases) CheckBoundary(*this, c, false, false);
  state.CaretRegion = crText;
  CheckBoundary(*this, {300, 28, hrText, 0, 0, false}, true, false);
}

TEST_F(HitFixture, BoundaryOnAFoldedRow) {
  Fold();
  Relayout(vcHexAndText, 1000);
  const int row10 = 28 + 10 * 16;
  CheckBoundary(*this, {300, row10, hrSectionHeader, 1, 10, false}, false, false);
  CheckBoundary(*this, {300, row10, hrSectionLabel, 1, 10, false}, true, false);
  CheckBoundary(*this, {100, row10, hrSectionLabel, 0, 10, false}, true, false);
}

}  // namespace
