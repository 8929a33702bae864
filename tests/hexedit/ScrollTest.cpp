// Scroll ranges: the 64-bit row range on a 31-bit scroll bar, and the
// horizontal range in byte-column units, worked out by hand.
#include <gtest/gtest.h>

#include "hexedit/XmHexEditLayout.h"

namespace {

constexpr int64_t Max32 = 2147483647;

TEST(VertScrollTest, TwoToTheFortyRows) {
  const int64_t rows = int64_t{1} << 40;
  TVertScrollMapping v;
  v.Update(rows, 35, true, false);
  EXPECT_EQ(v.MaxTopRow, rows - 1);
  EXPECT_EQ(v.VertPage, 35);
  EXPECT_EQ(v.RangeMax, Max32);
  // (2^40 - 1) / (2,147,483,647 - 34) = 512.0000083...
  EXPECT_DOUBLE_EQ(v.VertScale, 1099511627775.0 / 2147483613.0);
  EXPECT_TRUE(v.Enabled);
  EXPECT_TRUE(v.Shown);
  // The last top row puts the thumb at the end of its track, and back.
  EXPECT_EQ(v.PositionOfRow(rows - 1), 2147483613);
  EXPECT_EQ(v.RowOfPosition(2147483613), rows - 1);
  EXPECT_EQ(v.RowOfPosition(0), 0);
  EXPECT_EQ(v.RowOfPosition(1), 512);
  // 2^30 * 512.0000083... = 549,755,822,847.50008...
  EXPECT_EQ(v.RowOfPosition(int64_t{1} << 30), 549755822848);
  EXPECT_EQ(v.ScrollTarget(TScrollCode::ThumbTrack, 0, 0, 1 << 30), 549755822848);
  EXPECT_EQ(v.ScrollTarget(TScrollCode::Bottom, 0, 0, 0), rows - 1);
}

TEST(VertScrollTest, SmallRangesAreNotScaled) {
  TVertScrollMapping v;
  v.Update(100, 35, true, false);
  EXPECT_EQ(v.MaxTopRow, 99);
  EXPECT_EQ(v.RangeMax, 133);
  EXPECT_EQ(v.VertScale, 1.0);
  EXPECT_EQ(v.PositionOfRow(50), 50);
  EXPECT_EQ(v.RowOfPosition(64), 64);

  // Just past 32 bits the range is compressed only a little.
  v.Update(Max32 + 1, 10, true, false);
  EXPECT_EQ(v.RangeMax, Max32);
  EXPECT_EQ(v.PositionOfRow(Max32), Max32 - 9);
}

TEST(VertScrollTest, FewerThanTwoRows) {
  struct Case {
    int64_t Rows;
    bool Allowed, Always, Enabled, Shown;
  } cases[] = {
      {1, true, false, false, false},
      {1, true, true, false, true},
      {2, true, false, true, true},
      {2, false, true, true, false},
  };
  for (const Case& c : cases) {
    TVertScrollMapping v;
    v.Update(c.Rows, 35, c.Allowed, c.Always);
    EXPECT_EQ(v.Enabled, c.Enabled) << c.Rows;
    EXPECT_EQ(v.Shown, c.Shown) << c.Rows;
    EXPECT_EQ(v.VertScale, 1.0);
  }
}

TEST(VertScrollTest, RequestsAndClamping) {
  TVertScrollMapping v;
  v.Update(100, 35, true, false);
  struct Case {
    TScrollCode Code;
    int64_t Target;
  } cases[] = {
      {TScrollCode::LineUp, 9},          {TScrollCode::LineDown, 11},     {TScrollCode::PageUp, -25},
      {TScrollCode::PageDown, 45},       {TScrollCode::ThumbPosition, 40}, {TScrollCode::ThumbTrack, 41},
      {TScrollCode::Top, 0},             {TScrollCode::Bottom, 99},       {TScrollCode::EndScroll, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(v.ScrollTarget(c.Code, 10, 40, 41), c.Target) << int(c.Code);
  EXPECT_EQ(v.ClampTopRow(-25), 0);
  EXPECT_EQ(v.ClampTopRow(200), 99);
  EXPECT_EQ(v.ClampTopRow(50), 50);
}

TEST(VertScrollTest, KeepingTheCaretInView) {
  EXPECT_EQ(ScrollToCaretTopRow(5, 10, 35), 5);
  EXPECT_EQ(ScrollToCaretTopRow(50, 10, 35), 16);
  EXPECT_EQ(ScrollToCaretTopRow(44, 10, 35), 10);
  EXPECT_EQ(ScrollToCaretTopRow(45, 10, 35), 11);
  EXPECT_EQ(ScrollToCaretCenteredTopRow(100, 10, 35), 83);
  EXPECT_EQ(ScrollToCaretCenteredTopRow(20, 10, 35), 10);
  EXPECT_EQ(ScrollToCaretCenteredTopRow(3, 10, 35), -14);  // SetTopRow clamps it
}

TLayoutInput View(int clientWidth, int group, TVisibleColumns columns, int leftCol = 0) {
  TLayoutInput in;
  in.CharWidth = 8;
  in.FontLineHeight = 16;
  in.ClientWidth = clientWidth;
  in.ClientHeight = 600;
  in.DataSize = 1000;
  in.BytesPerRow = 16;
  in.ByteGroupSize = group;
  in.VisibleColumns = columns;
  in.LeftCol = leftCol;
  return in;
}

TEST(HorzScrollTest, Ranges) {
  struct Case {
    int ClientWidth, Group;
    TVisibleColumns Columns;
    int HexScrollUnits;
    int64_t MaxLeftCol, RangeMax;
    bool Enabled;
  } cases[] = {
      // Everything fits into 88 cells.
      {800, 1, vcHexAndText, 0, 0, 15, false},
      // 25 cells: 8 hex bytes fit; 14 bytes must scroll before the text shows.
      {300, 1, vcHexAndText, 14, 14, 29, true},
      // 25 cells in groups of 4: whole groups only, so the hex part is 16.
      {300, 4, vcHexAndText, 16, 16, 31, true},
      // Text alone in 6 cells: 10 bytes to scroll, no hex part.
      {150, 1, vcText, 0, 10, 25, true},
      // Hex alone in 25 cells: 8 bytes fit, 8 hidden; ScrollColumnsToBytes(0, 8) adds none.
      {300, 1, vcHex, 8, 8, 23, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ClientWidth << " g" << c.Group << " v" << int(c.Columns));
    TXmHexEditLayout l;
    l.Update(View(c.ClientWidth, c.Group, c.Columns));
    l.CompleteUpdate(63, 8);
    l.UpdateHorzScroll(true, false);
    EXPECT_EQ(l.HexScrollUnits, c.HexScrollUnits);
    EXPECT_EQ(l.MaxLeftCol, c.MaxLeftCol);
    EXPECT_EQ(l.HorzPage, 16);
    EXPECT_EQ(l.HorzRangeMax, c.RangeMax);
    EXPECT_EQ(l.HorzEnabled, c.Enabled);
    EXPECT_EQ(l.HorzShown, c.Enabled);
  }
}

TEST(HorzScrollTest, ShownWhenAlwaysOrScrolled) {
  TXmHexEditLayout l;
  l.Update(View(800, 1, vcHexAndText));
  l.UpdateHorzScroll(true, true);
  EXPECT_TRUE(l.HorzShown);
  EXPECT_FALSE(l.HorzEnabled);
  l.UpdateHorzScroll(false, true);
  EXPECT_FALSE(l.HorzShown);
  l.Update(View(800, 1, vcHexAndText, 3));
  l.UpdateHorzScroll(true, false);
  EXPECT_TRUE(l.HorzEnabled);
  EXPECT_TRUE(l.HorzShown);
}

TEST(HorzScrollTest, LeftColClampsToWholeGroupsInTheHexPart) {
  TXmHexEditLayout l;
  l.Update(View(300, 4, vcHexAndText));
  l.UpdateHorzScroll(true, false);
  struct Case {
    int64_t Value;
    int Clamped;
  } cases[] = {{-5, 0}, {7, 4}, {15, 12}, {16, 16}, {100, 16}};
  for (const Case& c : cases) EXPECT_EQ(l.ClampLeftCol(c.Value), c.Clamped) << c.Value;

  TXmHexEditLayout text;
  text.Update(View(150, 4, vcText));
  text.UpdateHorzScroll(true, false);
  EXPECT_EQ(text.ClampLeftCol(7), 7);  // no hex part: single bytes
}

TEST(HorzScrollTest, Requests) {
  TXmHexEditLayout l;
  l.Update(View(300, 4, vcHexAndText, 4));
  l.UpdateHorzScroll(true, false);
  struct Case {
    TScrollCode Code;
    int64_t Target;
  } cases[] = {
      {TScrollCode::LineUp, 0},          {TScrollCode::LineDown, 8},        {TScrollCode::PageUp, -12},
      {TScrollCode::ThumbPosition, 5},   {TScrollCode::ThumbTrack, 9},      {TScrollCode::Top, 0},
      {TScrollCode::Bottom, 16},         {TScrollCode::EndScroll, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(l.HorzScrollTarget(c.Code, 5, 9), c.Target) << int(c.Code);
  // Page right: the unit under the right edge, here inside the hex column.
  EXPECT_EQ(l.HorzScrollTarget(TScrollCode::PageDown, 0, 0), l.XToColumn(300));

  // In the text part the steps are single bytes.
  l.Update(View(300, 4, vcHexAndText, 16));
  l.UpdateHorzScroll(true, false);
  EXPECT_EQ(l.HorzScrollTarget(TScrollCode::LineDown, 0, 0), 17);
  EXPECT_EQ(l.HorzScrollTarget(TScrollCode::LineUp, 0, 0), 15);
}

}  // namespace
