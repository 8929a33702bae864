// Caret and selection arithmetic over the reference view: 1000 bytes in 63
// rows of 16 (the last holding 8), hex bytes 24 pixels apart from x 96, text
// from 488, rows 16 pixels high from y 28.
#include <gtest/gtest.h>

#include "hexedit/TestSectionHost.h"
#include "hexedit/XmHexEditCaret.h"

namespace {

// Checks which cells the caret may occupy, the data offset and pixels each one stands for, and the
// selection a requested length gives. Most tests share a fixture that lays out the input built
// here and takes its row count from the sections. A test that needs a folded range adds it itself,
// which moves up the rows behind it.
TLayoutInput ReferenceView(int clientWidth = 800) {
  TLayoutInput in;
  in.CharWidth = 8;
  in.FontLineHeight = 16;
  in.ClientWidth = clientWidth;
  in.ClientHeight = 600;
  in.DataSize = 1000;
  return in;
}

// sections is built with the address of host, so host has to be declared first. The end passed in
// Fold is inclusive: the 20 rows of [160, 480) become one, and offset 480 then starts row 11.
struct CaretFixture : testing::Test {
  TTestSectionHost host{1000, 16};
  TStreamSections sections{&host};
  TXmHexEditLayout layout;
  void SetUp() override {
    layout.Update(ReferenceView());
    layout.CompleteUpdate(sections.RowCount(), 8);
  }
  // Folds [160, 480) into row 10.
  void Fold() { ASSERT_NE(sections.AddRawSection(160, 479, true), nullptr); }
};

TEST_F(CaretFixture, ClampCaretCell) {
  struct Case {
    TCaretCell In;
    bool Low;
    TCaretCell Out;
    bool OutLow;
  } cases[] = {
      {{5, 3}, true, {5, 3}, true},
      {{16, 3}, true, {16, 3}, true},   // after the row's last byte
      {{17, 3}, true, {16, 3}, false},
      {{3, 70}, true, {8, 62}, false},  // beyond the last row: its end
      {{-2, -5}, true, {0, 0}, true},
      {{9, 62}, true, {8, 62}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.In.Column << "," << c.In.Row);
    // low goes in by reference and may be cleared: {17, 3} comes back as {16, 3} with low false,
    // while {-2, -5} becomes {0, 0} and keeps it true.
    bool low = c.Low;
    EXPECT_EQ(ClampCaretCell(sections, c.In, low), c.Out);
    EXPECT_EQ(low, c.OutLow);
  }
  TTestSectionHost emptyHost{0, 16};
  TStreamSections empty{&emptyHost};
  bool low = true;
  EXPECT_EQ(ClampCaretCell(empty, {4, 2}, low), (TCaretCell{0, 0}));
  EXPECT_FALSE(low);
}

TEST_F(CaretFixture, CellOffsets) {
  EXPECT_EQ(CellOffset(sections, {5, 3}), 53);
  EXPECT_EQ(CellOffset(sections, {16, 0}), 16);
  Fold();
  EXPECT_EQ(CellOffset(sections, {0, 10}), 160);
  EXPECT_EQ(CellOffset(sections, {1, 10}), 480);  // after the folded section
  EXPECT_EQ(CellOffset(sections, {3, 11}), 483);
}

TEST_F(CaretFixture, CaretPixels) {
  // Cell {2, 1} lies at 96 + 2 * 24 = 144, and Low adds one 8 pixel character. Forward steps back
  // to the end of byte 1, 96 + 24 + 16 = 136, except in column 0. Rows out of view are clamped:
  // row 62 would be at 1020 and gives 600 + 16, row 2 under top row 5 would be at -20 and gives
  // -16.
  struct Case {
    TCaretCell Cell;
    bool Low, Forward;
    int64_t TopRow;
    int HexX, TextX, Y;
  } cases[] = {
      {{2, 1}, false, false, 0, 144, 504, 44},
      {{2, 1}, true, false, 0, 152, 504, 44},    // second digit
      {{2, 1}, false, true, 0, 136, 504, 44},    // trails the last selected byte
      {{0, 1}, false, true, 0, 96, 488, 44},
      {{16, 1}, false, false, 0, 472, 616, 44},  // after the row's last byte
      {{8, 62}, false, false, 0, 280, 552, 616}, // below the client area
      {{2, 2}, false, false, 5, 144, 504, -16},  // above the rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Cell.Column << "," << c.Cell.Row);
    TCaretPixels p = CaretPixels(layout, sections, c.Cell, c.Low, c.Forward, c.TopRow);
    EXPECT_EQ(p.HexX, c.HexX);
    EXPECT_EQ(p.TextX, c.TextX);
    EXPECT_EQ(p.Y, c.Y);
    EXPECT_FALSE(p.OnHeader);
  }
}

TEST_F(CaretFixture, CaretPixelsParkedRightOfANarrowView) {
  TXmHexEditLayout narrow;
  narrow.Update(ReferenceView(300));
  // Column 12 would be at 96 + 12 * 24 = 384, beyond the width of 300, so the caret waits at 300 +
  // 16.
  TCaretPixels p = CaretPixels(narrow, sections, {12, 0}, false, false, 0);
  EXPECT_EQ(p.HexX, 316);
  EXPECT_EQ(p.TextX, 316);
}

TEST_F(CaretFixture, CaretOnAFoldedHeaderRow) {
  Fold();
  TCaretPixels p = CaretPixels(layout, sections, {0, 10}, false, false, 0);
  EXPECT_TRUE(p.OnHeader);
  EXPECT_EQ(p.HexX, 96);
  EXPECT_EQ(p.Y, 188);
  p = CaretPixels(layout, sections, {1, 10}, false, false, 0);
  EXPECT_EQ(p.HexX, 96 + 156);
}

TEST_F(CaretFixture, CellPositionInColumn) {
  int x = -1, y = -1;
  // Row 4 is counted from top row 2, so y is 28 + 2 * 16 = 60.
  EXPECT_EQ(GetCellPositionInColumn(layout, 3, 4, crHex, 2, x, y), hrHex);
  EXPECT_EQ(x, 168);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(GetCellPositionInColumn(layout, 3, 4, crText, 2, x, y), hrText);
  EXPECT_EQ(x, 512);
  TLayoutInput in = ReferenceView();
  in.VisibleColumns = vcHex;
  TXmHexEditLayout hexOnly;
  hexOnly.Update(in);
  x = -1;
  // The result still names the text column when it is hidden; only the untouched x tells that
  // there is no position.
  EXPECT_EQ(GetCellPositionInColumn(hexOnly, 3, 4, crText, 2, x, y), hrText);
  EXPECT_EQ(x, -1);
}

TEST(SelectionTest, LengthRequests) {
  struct Case {
    int64_t SelStart, Anchor, Value;
    bool Extending;
    int64_t Size, Start, Length;
  } cases[] = {
      {4, 4, -10, true, 100, 0, 4},   // backwards past offset 0
      {4, 4, -3, true, 100, 1, 3},
      {4, 4, 10, true, 100, 4, 10},
      {95, 95, 10, true, 100, 95, 5}, // cut at the end
      {1, 4, 0, true, 100, 1, 0},
      {30, 30, 200, false, 100, 30, 70},
      {30, 30, -5, false, 100, 30, 0},
      {0, 0, 7, false, 0, 0, 0},      // empty data keeps length 0
      {0, 0, -7, true, 0, 0, 0},
      {150, 150, 1, false, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SelStart << " " << c.Anchor << " " << c.Value);
    // Extending lets a negative Value run backwards, so -3 from 4 gives start 1 and length 3;
    // otherwise it counts as 0. The range is kept within Size: 95 + 10 leaves 5 bytes, and start
    // 150 becomes 100.
    TSelectionRange r = SelectionForLength(c.SelStart, c.Anchor, c.Value, c.Extending, c.Size);
    EXPECT_EQ(r.Start, c.Start);
    EXPECT_EQ(r.Length, c.Length);
  }
}

TEST_F(CaretFixture, CaretCellOfOffset) {
  struct Case {
    int64_t Offset;
    bool AfterRowEnd;
    TCaretCell Cell;
  } cases[] = {
      {20, false, {4, 1}},
      {32, false, {0, 2}},
      {32, true, {16, 1}},   // a forward selection ending at a row start
      {0, true, {0, 0}},
      {1000, false, {8, 62}},
  };
  for (const Case& c : cases) EXPECT_EQ(CaretCellOfOffset(sections, c.Offset, c.AfterRowEnd), c.Cell) << c.Offset;

  // Offset 32 is both {16, 1} and {0, 2}; the old cell decides between them.
  TCaretCell old{16, 1};
  EXPECT_EQ(CaretCellOfOffset(sections, 32, false, &old), old);  // still the same offset: kept
  // 16 + 17 is the requested 33, but column 17 is no caret cell, so the old cell is dropped.
  TCaretCell invalid{17, 1};
  EXPECT_EQ(CaretCellOfOffset(sections, 33, false, &invalid), (TCaretCell{1, 2}));

  Fold();
  EXPECT_EQ(CaretCellOfOffset(sections, 480, true), (TCaretCell{1, 10}));
  EXPECT_EQ(CaretCellOfOffset(sections, 300, false), (TCaretCell{0, 10}));

  TTestSectionHost fullHost{32, 16};
  TStreamSections full{&fullHost};
  // There is no row 2 to hold offset 32, so the caret stays behind row 1 even with AfterRowEnd
  // false.
  EXPECT_EQ(CaretCellOfOffset(full, 32, false), (TCaretCell{16, 1}));  // after a full last row
  TTestSectionHost emptyHost{0, 16};
  TStreamSections empty{&emptyHost};
  EXPECT_EQ(CaretCellOfOffset(empty, 0, false), (TCaretCell{0, 0}));
}

}  // namespace
