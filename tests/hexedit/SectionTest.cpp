// Rows and offsets through sections, with folded sections; expected rows are
// worked out by hand from 16 bytes per row.
#include <gtest/gtest.h>

#include <memory>

#include "hexedit/XmHexEditSections.h"
#include "hexedit/TestSectionHost.h"

namespace {

// 1000 bytes: [0,160) rows 0..9, [160,480) folded into row 10, [480,1000)
// rows 11..43 (520 bytes, the last row holding 8).
struct FoldedFixture : testing::Test {
  // The host stands before the list because the list is given its address on construction. Members
  // are destroyed in reverse order, so the host also outlives the list.
  TTestSectionHost host{1000, 16};
  TStreamSections sections{&host};
  // Both offsets are inclusive: 160..479 is 479 - 160 + 1 = 320 bytes, or 20 rows of 16 when
  // unfolded. A fatal failure in SetUp keeps the test body from running, so the tests can index
  // sections 0..2 without checking again.
  void SetUp() override { ASSERT_NE(sections.AddRawSection(160, 479, true), nullptr); }
};

TEST(SectionTest, EmptyDataHasOneSectionWithOneRow) {
  TTestSectionHost host{0, 16};
  TStreamSections sections{&host};
  EXPECT_EQ(sections.Count(), 1);
  EXPECT_TRUE(sections.IsEmpty());
  EXPECT_EQ(sections.RowCount(), 1);
  EXPECT_EQ(sections.OffsetToRow(0), 1);  // the data size maps to RowCount
  EXPECT_EQ(sections.LastColumnInRow(0), 0);
  EXPECT_EQ(sections.RowToOffset(0), 0);
  // Starts at a value that neither lookup returns, so both the 0 on success and the -1 on failure
  // must have been written by the call.
  int index = -2;
  // With no data, offset 0 is also the end position. It still belongs to the single empty section,
  // while offset 1 lies past the end and is refused.
  EXPECT_TRUE(sections.FindSectionByOffset(0, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(sections.FindSectionByOffset(1, index));
  EXPECT_EQ(index, -1);
}

// 17 bytes fill row 0 and put one byte into row 1. Offset 17, the data size, is still a valid
// position: it gives row 2, equal to RowCount, and column 17 mod 16 = 1. Offsets -1 and 18 lie
// outside and give -1 for both.
TEST(SectionTest, SingleSectionRowsAndColumns) {
  TTestSectionHost host{17, 16};
  TStreamSections sections{&host};
  EXPECT_EQ(sections.RowCount(), 2);
  struct Case {
    int64_t Offset, Row, Column;
  } cases[] = {
      {0, 0, 0}, {15, 0, 15}, {16, 1, 0}, {17, 2, 1}, {-1, -1, -1}, {18, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Offset);
    EXPECT_EQ(sections.OffsetToRow(c.Offset), c.Row);
    EXPECT_EQ(sections.OffsetToColumn(c.Offset), c.Column);
  }
  EXPECT_EQ(sections.LastColumnInRow(0), 15);
  EXPECT_EQ(sections.LastColumnInRow(1), 0);
  // Row 2 is the end row. It holds no bytes and so has no last column, yet RowToOffset below still
  // maps it to the data size. Row 3 is the first row refused there.
  EXPECT_EQ(sections.LastColumnInRow(2), -1);
  EXPECT_EQ(sections.LastColumnInRow(-1), -1);
  EXPECT_EQ(sections.RowToOffset(1), 16);
  EXPECT_EQ(sections.RowToOffset(2), 17);
  EXPECT_EQ(sections.RowToOffset(3), -1);

  // A size that is an exact multiple of the row width must not gain an empty extra row: 16 bytes
  // are one row, where 17 were two.
  TTestSectionHost host16{16, 16};
  TStreamSections full{&host16};
  EXPECT_EQ(full.RowCount(), 1);
}

TEST_F(FoldedFixture, AddingSplitsIntoThreeSections) {
  ASSERT_EQ(sections.Count(), 3);
  // The fold takes one row whatever its size, so the last section starts at row 10 + 1 = 11. Its
  // 520 bytes need 32 full rows and one of 8 bytes, hence 33 rows and 11 + 33 = 44 in total.
  struct Expect {
    int64_t Start, Size, FirstRow, RowCount;
    bool Collapsed;
  } expected[] = {{0, 160, 0, 10, false}, {160, 320, 10, 1, true}, {480, 520, 11, 33, false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TVisualSection* s = sections.GetItem(i);
    EXPECT_EQ(s->GetStartOffset(), expected[i].Start);
    EXPECT_EQ(s->GetSize(), expected[i].Size);
    EXPECT_EQ(s->GetFirstRow(), expected[i].FirstRow);
    EXPECT_EQ(s->GetRowCount(), expected[i].RowCount);
    EXPECT_EQ(s->GetCollapsed(), expected[i].Collapsed);
  }
  EXPECT_EQ(sections.RowCount(), 44);
  // At least one relayout is required, but the exact number is left open.
  EXPECT_GE(host.Changes, 1);
  EXPECT_THROW(sections.GetItem(3), EListError);
}

TEST_F(FoldedFixture, OffsetsToRowsAndColumns) {
  // Offsets inside the fold all give row 10, column 0. Behind it, rows count from the section
  // start: 999 - 480 = 519 = 32 * 16 + 7, so row 11 + 32 = 43, column 7. The end offset 1000 gives
  // row 44, column 520 mod 16 = 8.
  struct Case {
    int64_t Offset, Row, Column;
  } cases[] = {
      {0, 0, 0},    {15, 0, 15},  {16, 1, 0},   {159, 9, 15}, {160, 10, 0},  {300, 10, 0},
      {479, 10, 0}, {480, 11, 0}, {481, 11, 1}, {496, 12, 0}, {999, 43, 7}, {1000, 44, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Offset);
    EXPECT_EQ(sections.OffsetToRow(c.Offset), c.Row);
    EXPECT_EQ(sections.OffsetToColumn(c.Offset), c.Column);
  }
}

TEST_F(FoldedFixture, RowsToOffsetsAndRowQueries) {
  // Row 43 starts at 480 + 32 * 16 = 992 and ends at byte 999, so its last column is 7. The folded
  // row reports 0 as its last column although it stands for 320 bytes.
  struct Case {
    int64_t Row, Offset, LastColumn;
    bool FirstRow, Collapsed;
  } cases[] = {
      {0, 0, 15, true, false},     {9, 144, 15, false, false}, {10, 160, 0, true, true},
      {11, 480, 15, true, false},  {12, 496, 15, false, false}, {43, 992, 7, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    EXPECT_EQ(sections.RowToOffset(c.Row), c.Offset);
    EXPECT_EQ(sections.LastColumnInRow(c.Row), c.LastColumn);
    EXPECT_EQ(sections.IsSectionFirstRow(c.Row), c.FirstRow);
    int width = -1;
    EXPECT_EQ(sections.IsRowCollapsed(c.Row, &width), c.Collapsed);
    // The header width is reported for expanded rows too, so the width alone doesn't tell that a
    // row is folded. Row 50, which doesn't exist, gives 0 below.
    EXPECT_EQ(width, host.HeaderWidth);
  }
  EXPECT_EQ(sections.RowToOffset(44), 1000);
  EXPECT_EQ(sections.RowToOffset(45), -1);
  EXPECT_EQ(sections.RowToOffset(-1), -1);
  int width = -1;
  EXPECT_FALSE(sections.IsRowCollapsed(50, &width));
  EXPECT_EQ(width, 0);

  // Every offset maps back to the start of its row.
  for (int64_t x = 0; x <= 1000; ++x) {
    // Three formulas, one for each section: 20 gives 16, 300 gives 160, and 500 gives 480 + 20 /
    // 16 * 16 = 496. The end offset 1000 maps to row 44 and back to itself.
    int64_t rowStart = x < 160 ? x - x % 16 : x < 480 ? 160 : x < 1000 ? 480 + (x - 480) / 16 * 16 : 1000;
    ASSERT_EQ(sections.RowToOffset(sections.OffsetToRow(x)), rowStart) << x;
  }
}

TEST_F(FoldedFixture, ExpandingAndCollapsingMoveLaterRows) {
  EXPECT_FALSE(sections.ExpandSectionAt(160));  // the first byte leaves it folded
  EXPECT_TRUE(sections.GetItem(1)->GetCollapsed());
  // SetUp has already caused relayouts, so the test compares against the count at this point and
  // not against zero.
  int before = host.Changes;
  EXPECT_TRUE(sections.ExpandSectionAt(161));
  EXPECT_FALSE(sections.GetItem(1)->GetCollapsed());
  EXPECT_GT(host.Changes, before);
  // The fold gives back 20 rows for its one: 44 - 1 + 20 = 63. The section behind it moves from
  // row 11 to 10 + 20 = 30.
  EXPECT_EQ(sections.RowCount(), 63);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 30);
  EXPECT_EQ(sections.OffsetToRow(300), 18);  // 10 + 140 div 16
  // The section is already expanded, so there is nothing to change and the result is false.
  EXPECT_FALSE(sections.ExpandSectionAt(161));
  // Folding through the section itself, not through the list, must still renumber the rows of the
  // sections behind it.
  sections.GetItem(1)->SetCollapsed(true);
  EXPECT_EQ(sections.RowCount(), 44);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 11);
}

// 4800 bytes are 300 rows, and 1600..3199 is rows 100..199. Folded, those 100 rows become one: the
// total drops to 201 and the third section moves from row 200 to 101. Unfolding must restore both
// numbers exactly.
TEST(SectionTest, CollapsingAHundredRowSectionRemovesNinetyNineRows) {
  TTestSectionHost host{4800, 16};
  TStreamSections sections{&host};
  ASSERT_NE(sections.AddRawSection(1600, 3199, false), nullptr);
  ASSERT_EQ(sections.Count(), 3);
  EXPECT_EQ(sections.RowCount(), 300);
  sections.GetItem(1)->SetCollapsed(true);
  EXPECT_EQ(sections.RowCount(), 201);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 101);
  sections.GetItem(1)->SetCollapsed(false);
  EXPECT_EQ(sections.RowCount(), 300);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 200);
}

TEST_F(FoldedFixture, AddingOverEverythingOrOutsideTheData) {
  EXPECT_EQ(sections.AddRawSection(900, 1000, false), nullptr);  // one past the end
  EXPECT_EQ(sections.AddRawSection(10, 8, false), nullptr);      // negative count
  EXPECT_EQ(sections.Count(), 3);
  EXPECT_EQ(sections.RowCount(), 44);

  // The new section covers all three old ones, which disappear along with the fold. The 1000 bytes
  // then take 62 full rows and one partial row, 63 in all.
  ASSERT_NE(sections.AddRawSection(0, 999, false), nullptr);
  EXPECT_EQ(sections.Count(), 1);
  EXPECT_EQ(sections.RowCount(), 63);
  EXPECT_FALSE(sections.GetItem(0)->GetCollapsed());
}

TEST_F(FoldedFixture, RefusedInsertionLeavesTheSectionWithTheCaller) {
  // 990 + 20 = 1010 runs past the 1000 bytes of data. InsertSection gets the pointer itself, so a
  // refusal has to leave it filled, and the caller still owns the section.
  std::unique_ptr<TVisualSection> section = std::make_unique<TRAWSection>(&host, 990, 20, 0, false);
  EXPECT_EQ(sections.InsertSection(section), -1);
  EXPECT_NE(section, nullptr);
  section = std::make_unique<TRAWSection>(&host, -1, 5, 0, false);
  EXPECT_EQ(sections.InsertSection(section), -1);
  // A section without bytes inside data would leave its bytes to nobody.
  section = std::make_unique<TRAWSection>(&host, 500, 0, 0, false);
  EXPECT_EQ(sections.InsertSection(section), -1);
  EXPECT_EQ(sections.Count(), 3);
  // A null pointer is refused with -1 like an unsuitable range.
  std::unique_ptr<TVisualSection> none;
  EXPECT_EQ(sections.InsertSection(none), -1);
}

TEST_F(FoldedFixture, SplittingAFoldedSectionGivesTwoFoldedSections) {
  // The parts 160..299 and 300..479 each stay folded into a row of their own, 10 and 11. The last
  // section therefore moves to row 12 and the total grows from 44 to 45.
  sections.SplitAt(300);
  ASSERT_EQ(sections.Count(), 4);
  EXPECT_TRUE(sections.GetItem(1)->GetCollapsed());
  EXPECT_TRUE(sections.GetItem(2)->GetCollapsed());
  EXPECT_EQ(sections.GetItem(2)->GetStartOffset(), 300);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 11);
  EXPECT_EQ(sections.GetItem(3)->GetFirstRow(), 12);
  EXPECT_EQ(sections.RowCount(), 45);
  sections.SplitAt(300);  // already a start
  sections.SplitAt(1000);  // the end
  EXPECT_EQ(sections.Count(), 4);
}

TEST_F(FoldedFixture, RowWidthChangeRecomputesFirstRows) {
  // The host must hold the new width before LayoutChanged, because the rows are computed from it.
  // At 8 bytes per row the first section takes 160 / 8 = 20 rows, the fold still one, and the last
  // 520 / 8 = 65.
  host.BytesPerRow = 8;
  sections.LayoutChanged(1);
  EXPECT_EQ(sections.GetItem(1)->GetFirstRow(), 20);
  EXPECT_EQ(sections.GetItem(2)->GetFirstRow(), 21);
  EXPECT_EQ(sections.RowCount(), 86);  // 20 + 1 + 65
  EXPECT_EQ(sections.RowToOffset(21), 480);
  // 999 lies 519 bytes into the last section, and 519 / 8 = 64 rows below its first row 21.
  EXPECT_EQ(sections.OffsetToRow(999), 85);
}

TEST(SectionTest, FollowsInsertionsAppendsAndDeletions) {
  TTestSectionHost host{100, 16};
  TStreamSections sections{&host};
  // Each edit follows the same order: announce it while the host still has the old size, then
  // change the size, then call StreamChanged.
  sections.BeforeInsert(50, 10);
  host.DataSize = 110;
  sections.StreamChanged();
  EXPECT_EQ(sections.GetItem(0)->GetSize(), 110);
  EXPECT_EQ(sections.RowCount(), 7);
  sections.BeforeAppend(110, 5);
  host.DataSize = 115;
  sections.StreamChanged();
  EXPECT_EQ(sections.GetItem(0)->GetSize(), 115);
  // Deleting everything removes the section before the change ...
  sections.BeforeDelete(0, 115);
  EXPECT_EQ(sections.Count(), 0);
  host.DataSize = 0;
  // ... and one empty section comes back after it.
  sections.StreamChanged();
  EXPECT_EQ(sections.Count(), 1);
  EXPECT_TRUE(sections.IsEmpty());
  EXPECT_EQ(sections.RowCount(), 1);
  // Appending to empty data grows its single section.
  sections.BeforeAppend(0, 3);
  host.DataSize = 3;
  sections.StreamChanged();
  EXPECT_EQ(sections.GetItem(0)->GetSize(), 3);
  EXPECT_EQ(sections.RowCount(), 1);
}

TEST_F(FoldedFixture, DeletionAcrossSectionsNeverLeavesANegativeSize) {
  // The first section keeps 0..99, the fold loses all its bytes and disappears, and the last
  // section loses its first 20 bytes and starts at 100.
  sections.BeforeDelete(100, 400);  // bytes 100..499
  host.DataSize = 600;
  sections.StreamChanged();
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.GetItem(0)->GetSize(), 100);
  EXPECT_EQ(sections.GetItem(1)->GetStartOffset(), 100);
  EXPECT_EQ(sections.GetItem(1)->GetSize(), 500);
  // 100 bytes need 7 rows, the last one holding 4. The next section still opens a new row, so
  // offset 100 is at column 0 of row 7.
  EXPECT_EQ(sections.GetItem(1)->GetFirstRow(), 7);
  EXPECT_EQ(sections.RowCount(), 39);  // 7 + 32
}

TEST_F(FoldedFixture, SectionDetailsClippedToTheView) {
  host.TopRow = 5;
  host.VisibleRows = 10;
  TSectionDetails d = sections.BuildSectionDetails(5, 14);
  // Rows 5..14 cut the outer sections. The first begins above the view, so its block starts at row
  // 5, offset 80, and is not marked as a section start. The last shows 4 rows of 16 bytes,
  // 480..543.
  struct Expect {
    int Section;
    int64_t FirstRow, LastRow, FirstOffset, LastOffset;
    bool Start;
  } expected[] = {{0, 5, 9, 80, 159, false}, {1, 10, 10, 160, 479, true}, {2, 11, 14, 480, 543, true}};
  ASSERT_EQ(d.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d[i].Section, sections.GetItem(expected[i].Section));
    EXPECT_EQ(d[i].FirstRow, expected[i].FirstRow);
    EXPECT_EQ(d[i].LastRow, expected[i].LastRow);
    EXPECT_EQ(d[i].FirstOffset, expected[i].FirstOffset);
    EXPECT_EQ(d[i].LastOffset, expected[i].LastOffset);
    EXPECT_EQ(d[i].IsSectionStart, expected[i].Start);
  }
  // The folded section keeps its neighbours apart.
  EXPECT_EQ(TStreamSections::MergeSectionDetails(d).size(), 3u);
  EXPECT_TRUE(TStreamSections::MergeSectionDetails({}).empty());
}

TEST(SectionTest, ExpandedNeighboursMergeIntoOneBlock) {
  TTestSectionHost host{1000, 16};
  // The sections take 10 + 20 + 33 = 63 rows, more than the host's default of 50 visible rows, so
  // the view is enlarged to hold them all.
  host.VisibleRows = 100;
  TStreamSections sections{&host};
  ASSERT_NE(sections.AddRawSection(160, 479, false), nullptr);
  TSectionDetails d = sections.BuildSectionDetails(0, 62);
  ASSERT_EQ(d.size(), 3u);
  TSectionDetails merged = TStreamSections::MergeSectionDetails(d);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].FirstRow, 0);
  EXPECT_EQ(merged[0].LastRow, 62);
  EXPECT_EQ(merged[0].FirstOffset, 0);
  EXPECT_EQ(merged[0].LastOffset, 999);
}

TEST_F(FoldedFixture, SectionAtOffset) {
  int64_t start = 0;
  int index = 0;
  EXPECT_EQ(sections.SectionAtOffset(300, start, index), sections.GetItem(1));
  EXPECT_EQ(start, 160);
  EXPECT_EQ(index, 1);
  // The end offset lies in no byte range but belongs to the last section, so a position behind the
  // last byte still finds one.
  EXPECT_EQ(sections.SectionAtOffset(1000, start, index), sections.GetItem(2));
  EXPECT_EQ(sections.SectionAtOffset(-1, start, index), nullptr);
  // A failed lookup overwrites both outputs with -1, so values from an earlier call don't survive
  // it.
  EXPECT_EQ(start, -1);
  EXPECT_EQ(index, -1);
}

}  // namespace
