#include "hexedit/XmHexEditPrintLayout.h"

#include <gtest/gtest.h>

namespace {

// A page of 80 columns of 10-pixel characters, 20-pixel lines.
TPrintMetrics Metrics(int groupSize = 1, TVisibleColumns columns = vcHexAndText) {
  TPrintMetrics m;
  m.CharWidth = 10;
  m.LineHeight = 20;
  m.Printable = {100, 50, 900, 1050};
  m.OffsetDigits = 8;
  m.GroupSize = groupSize;
  m.Columns = columns;
  return m;
}

TEST(PrintLayout, MarginsCountFromThePapersEdge) {
  TPrintPage page;
  page.Width = 1000;
  page.Height = 1400;
  page.UnprintableLeft = 30;
  page.UnprintableTop = 40;
  page.UnprintableRight = 200;
  page.UnprintableBottom = 0;
  page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 100;
  EXPECT_EQ(PrintableRect(page), (TPrintRect{70, 60, 1000, 1300}));
}

TEST(PrintLayout, BytesThatFitByVisibleColumns) {
  // 80 characters: 8 offset digits and 2 blanks leave 70 for the data.
  struct Case {
    int Group;
    TVisibleColumns Columns;
    int Fit;
  };
  const Case cases[] = {
      {1, vcHexAndText, (70 - 2 + 1) / 4},      // 17: three characters of hex, one of text, a gap
      {4, vcHexAndText, (70 - 2 + 1) / 13 * 4},  // 20
      {1, vcHex, (70 + 1) / 3},                  // 23
      {8, vcHex, (70 + 1) / 17 * 8},             // 32
      {1, vcText, 70},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintBytesFit(Metrics(c.Group, c.Columns)), c.Fit) << c.Group;
  // A page narrower than one group still takes one.
  TPrintMetrics narrow = Metrics(16);
  narrow.Printable.Right = narrow.Printable.Left + 150;
  EXPECT_EQ(PrintBytesFit(narrow), 16);
  // A font without a width is taken as one pixel wide: 140 data characters.
  narrow.CharWidth = 0;
  EXPECT_EQ(PrintBytesFit(narrow), (140 - 2 + 1) / 49 * 16);
}

TEST(PrintLayout, ColumnsAndRows) {
  TPrintLayout l = CalcPrintLayout(Metrics(), 17, 16);
  EXPECT_EQ(l.OffsetX, 100);
  EXPECT_EQ(l.HexX, 100 + 10 * 10);
  EXPECT_EQ(l.HexChars, 16 * 3 - 1);
  EXPECT_EQ(l.TextX, l.HexX + 47 * 10 + 20);
  EXPECT_EQ(l.HeaderY, 50);
  EXPECT_EQ(l.FirstRowY, 50 + 20 + 5);
  EXPECT_EQ(l.LinesPerPage, (1050 - 75) / 20);
  // A part group: its separator and digits.
  EXPECT_EQ(CalcPrintLayout(Metrics(4), 20, 10).HexChars, 2 * 9 - 1 + 2 * 2 + 1);
  EXPECT_EQ(CalcPrintLayout(Metrics(4), 20, 3).HexChars, 6);
  // Without the hex column the text starts where the data does.
  TPrintLayout text = CalcPrintLayout(Metrics(1, vcText), 70, 16);
  EXPECT_EQ(text.HexX, 200);
  EXPECT_EQ(text.TextX, 200);
  // Nothing can make a line empty or a page hold no line.
  TPrintMetrics low = Metrics();
  low.Printable.Bottom = low.Printable.Top + 10;
  TPrintLayout tiny = CalcPrintLayout(low, 17, 0);
  EXPECT_EQ(tiny.BytesPerLine, 1);
  EXPECT_EQ(tiny.LinesPerPage, 1);
}

TEST(PrintLayout, OneByteAtOffset100PrintsOneRowAtOffset96) {
  TPrintLayout l = CalcPrintLayout(Metrics(), 17, 16);
  EXPECT_EQ(PrintPageCount(l, 100, 100), 1);
  EXPECT_EQ(PrintFirstLine(l, 100), PrintLastLine(l, 100));
  TPrintRow row = PrintRowAt(l, 1, PrintFirstLine(l, 100), 100, 100);
  EXPECT_EQ(row, (TPrintRow{96, 100, 1, 4 * 3, 4}));
}

TEST(PrintLayout, ASelectionFromTheSixthByteOfAGroupedRow) {
  TPrintLayout l = CalcPrintLayout(Metrics(4), 20, 16);
  TPrintRow row = PrintRowAt(l, 4, 0, 6, 40);
  EXPECT_EQ(row.Start, 6);
  EXPECT_EQ(row.Count, 10);
  EXPECT_EQ(row.HexPos, 1 * 9 + 2 * 2);
  TPrintRow next = PrintRowAt(l, 4, 1, 6, 40);
  EXPECT_EQ(next, (TPrintRow{16, 16, 16, 0, 0}));
  TPrintRow last = PrintRowAt(l, 4, 2, 6, 40);
  EXPECT_EQ(last.Count, 9);
}

TEST(PrintLayout, FittedRowsTakeAShortRangeWhole) {
  EXPECT_EQ(FittedBytesPerLine(17, 0, 9), 10);
  EXPECT_EQ(FittedBytesPerLine(17, 0, 99), 17);
  // The range's start within its line counts.
  EXPECT_EQ(FittedBytesPerLine(17, 20, 24), 5 + 20 % 17);
}

TEST(PrintLayout, PagesOfAWholeRange) {
  TPrintLayout l = CalcPrintLayout(Metrics(), 17, 16);
  ASSERT_EQ(l.LinesPerPage, 48);
  EXPECT_EQ(PrintPageCount(l, 0, 16 * 48 - 1), 1);
  EXPECT_EQ(PrintPageCount(l, 0, 16 * 48), 2);
  EXPECT_EQ(PrintPageCount(l, 15, 16 * 48 + 1), 2);
  EXPECT_EQ(PrintPageCount(l, 0, 16 * 48 * 3 - 1), 3);
  EXPECT_EQ(PrintPageCount(l, 0, -1), 0);
}

}  // namespace
