// Columns, header arithmetic, hit tests, row geometry and the selection
// rules of the tree window's portable half.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tree/LazyTreesStringTree.h"
#include "tree/LazyTreesHeaderPopup.h"
#include "tree/LazyTreesView.h"

namespace {

// A view without a window over a string tree whose texts are 7 px a character.
class TTestView : public TLazyTreeView {
 public:
  // Builds the string tree with this view as its host and hands it over. The client of 400 × 180
  // px shows ten rows of the default 18 px, and most pixel numbers in the tests rest on these
  // sizes.
  TTestView() {
    auto core = std::make_unique<TLazyStringTreeCore>(this);
    // Index counts among siblings, so children repeat the texts of top-level nodes. Up to index 9
    // a text has six characters and is 42 px wide.
    core->OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = L"Node " + std::to_wstring(n->Index);
    };
    SetCore(std::move(core));
    SetViewClientSize(400, 180);
  }
  // The cast holds because the constructor installs exactly this core type.
  TLazyStringTreeCore& Tree() { return static_cast<TLazyStringTreeCore&>(Core()); }
  // Tests that need percentage limits applied at once set this to true. While it is false, such a
  // change only marks the header as needing scaling.
  bool TreeHasWindow() override { return window; }
  TTreeSize TextExtent(TCanvas*, std::wstring_view text) override {
    return {static_cast<int32_t>(7 * text.size()), 16};
  }
  int TextHeight(TCanvas*) override { return 16; }
  TBiDiMode BiDiMode() override { return bidi; }
  // Records the request instead of painting. ColumnNone stands for the whole header.
  void InvalidateHeader(TColumnIndex column, bool) override { headerRepaints.push_back(column); }
  bool window = false;
  TBiDiMode bidi = bdLeftToRight;
  std::vector<TColumnIndex> headerRepaints;
};

// Appends the columns, so a new column's index and position agree until a test moves something.
void AddColumns(TTestView& v, int count, int width = 50) {
  for (int i = 0; i < count; ++i) v.Header().Columns().Add().SetWidth(width);
}

}  // namespace

TEST(Columns, NewColumnsTakePositionsInOrderAndMovingReordersTheLefts) {
  TTestView v;
  AddColumns(v, 3);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c[i].Position(), static_cast<TColumnPosition>(i));
    EXPECT_EQ(c[i].ContentLeft(), 50 * i);
  }
  c[1].SetWidth(70);
  // Column 0 goes to the end, so 1 and 2 move up: column 1 starts at 0 with its 70 px, column 2 at
  // 70 and column 0 at 70 + 50 = 120.
  c[0].SetPosition(2);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  EXPECT_EQ(c[1].ContentLeft(), 0);
  EXPECT_EQ(c[2].ContentLeft(), 70);
  EXPECT_EQ(c[0].ContentLeft(), 120);
  // A hidden column keeps its position but gives up its width.
  c[2].SetOptions(c[2].Options() - coVisible);
  EXPECT_EQ(c[0].ContentLeft(), 70);
  // The visible columns are 70 and 50 px wide; the hidden one adds nothing.
  EXPECT_EQ(c.TotalWidth(), 120);
}

TEST(Columns, HitTestsAtEdgesAndBeyondTheColumns) {
  TTestView v;
  AddColumns(v, 3);
  TLazyTreeColumns& c = v.Header().Columns();
  EXPECT_EQ(c.ColumnFromPosition(TTreePoint{49, 5}), 0);
  EXPECT_EQ(c.ColumnFromPosition(TTreePoint{50, 5}), 1);  // a right edge belongs to the next column
  EXPECT_EQ(c.ColumnFromPosition(TTreePoint{149, 5}), 2);
  EXPECT_EQ(c.ColumnFromPosition(TTreePoint{150, 5}), ColumnInvalid);
  EXPECT_EQ(c.ColumnFromPosition(TTreePoint{-1, 5}), ColumnInvalid);
  // This overload takes a position, not a point. Three columns have positions 0 to 2, and a
  // position beyond them gives ColumnNone, where a point beside the columns gives ColumnInvalid.
  EXPECT_EQ(c.ColumnFromPosition(TColumnPosition{3}), ColumnNone);
}

TEST(Columns, ScrollWidthRoundsHalvesToEvenAndFallsBackToTheIndent) {
  TTestView v;
  v.Header().Columns().Add().SetWidth(50);
  v.Header().Columns().Add().SetWidth(51);
  // The average of 50 and 51 is 50.5 and goes to the even neighbour 50, where rounding up would
  // give 51.
  EXPECT_EQ(v.Header().Columns().GetScrollWidth(), 50);
  // Fixed columns do not count for the average. With both of them fixed there is nothing to
  // average, and the indent is used.
  for (int i = 0; i < 2; ++i) v.Header().Columns()[i].SetOptions(v.Header().Columns()[i].Options() + coFixed);
  EXPECT_EQ(v.Header().Columns().GetScrollWidth(), v.Core().Indent());
}

TEST(Columns, DeletingAColumnMovesTheSortColumnAlong) {
  TTestView v;
  AddColumns(v, 3);
  v.Header().SetSortColumn(2);
  // The sort column is kept by index, so removing a column before it has to lower the index from 2
  // to 1 to stay on the same column.
  v.Header().Columns().Delete(1);
  EXPECT_EQ(v.Header().SortColumn(), 1);
  v.Header().Columns().Delete(1);
  EXPECT_EQ(v.Header().SortColumn(), ColumnNone);
  // One column is left. An index above the last is held at the last, here 0, while a negative one
  // means no sort column.
  v.Header().SetSortColumn(7);
  EXPECT_EQ(v.Header().SortColumn(), 0);
  v.Header().SetSortColumn(-5);
  EXPECT_EQ(v.Header().SortColumn(), ColumnNone);
}

TEST(Columns, DeletingAColumnLosesOnlyAFocusOnThatColumn) {
  struct Case {
    TColumnIndex focused, deleted, expected;
  };
  // The second and third rows delete a column after the focused one, which must leave the focus
  // alone.
  const Case cases[] = {{1, 1, ColumnNone}, {0, 1, 0}, {0, 2, 0}, {0, 0, ColumnNone}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.focused) + " focused, " + std::to_string(k.deleted) + " deleted");
    TTestView v;
    AddColumns(v, 3);
    v.Core().SetFocusedColumn(k.focused);
    v.Header().Columns().Delete(k.deleted);
    EXPECT_EQ(v.Core().FocusedColumn(), k.expected);
  }
  // Clearing removes every column, and with them the focus.
  TTestView v;
  AddColumns(v, 3);
  v.Core().SetFocusedColumn(2);
  v.Header().Columns().Clear();
  EXPECT_EQ(v.Core().FocusedColumn(), ColumnNone);
}

TEST(Columns, WidthLimitsClampAndMinAboveMaxIsPulledDown) {
  TTestView v;
  AddColumns(v, 1);
  TLazyTreeColumn& c = v.Header().Columns()[0];
  // 10 is the minimum a new column starts with.
  c.SetWidth(3);
  EXPECT_EQ(c.Width(), 10);
  c.SetMaxWidth(40);
  c.SetWidth(100);
  EXPECT_EQ(c.Width(), 40);
  // The order of calls matters: the maximum of 40 is set already, so the new minimum gives way and
  // the maximum stays.
  c.SetMinWidth(80);  // above the maximum: pulled to it
  EXPECT_EQ(c.MinWidth(), 40);
  c.SetMinWidth(-4);
  EXPECT_EQ(c.MinWidth(), 0);
}

TEST(Header, SplitterAreaIsTwoPixelsAroundTheBottomEdge) {
  TTestView v;
  v.Header().SetOptions(v.Header().Options() + hoVisible);
  // y counts from the header's bottom edge, with the header itself at negative values. Hits are
  // checked at -2 and 1 and misses at -3 and 3.
  for (int y : {-2, 1}) EXPECT_TRUE(v.Header().InHeaderSplitterArea({10, y})) << y;
  for (int y : {-3, 3}) EXPECT_FALSE(v.Header().InHeaderSplitterArea({10, y})) << y;
}

TEST(Header, ASplitterIsFoundFourPixelsRightOfAnEdgeButNotFive) {
  TTestView v;
  AddColumns(v, 3);
  // The edge of column 0 is at 50. The zone reaches further to the right than to the left: 54
  // still hits and 55 does not, 48 hits and 47 does not.
  TColumnIndex c = ColumnNone;
  EXPECT_TRUE(v.Header().FindSplitterColumn({54, 5}, c));
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(v.Header().FindSplitterColumn({55, 5}, c));
  EXPECT_TRUE(v.Header().FindSplitterColumn({48, 5}, c));  // 2 pixels into the column
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(v.Header().FindSplitterColumn({47, 5}, c));
  // 52 lies well within the zone, so the miss comes from the missing option alone.
  v.Header().Columns()[0].SetOptions(v.Header().Columns()[0].Options() - coResizable);
  EXPECT_FALSE(v.Header().FindSplitterColumn({52, 5}, c));
}

TEST(Header, ResizeColumnsSharesTheRestInTurns) {
  TTestView v;
  AddColumns(v, 3, 100);
  TLazyTreeColumns& c = v.Header().Columns();
  // 7 over three columns is 2 each with 1 left over, which goes to the first column.
  EXPECT_EQ(v.Header().ResizeColumns(7, 0, 2), 7);
  EXPECT_EQ((std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}), (std::vector<int>{103, 102, 102}));
  // The same call again gives 2, 3 and 2: the odd pixel now goes to the second column, so repeated
  // small changes do not pile up on the first one.
  EXPECT_EQ(v.Header().ResizeColumns(7, 0, 2), 7);
  EXPECT_EQ((std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}), (std::vector<int>{105, 105, 104}));
  // Limits hold: only what the room allows is changed.
  c[0].SetMaxWidth(106);
  c[1].SetMaxWidth(105);
  c[2].SetMaxWidth(104);
  // The columns are 105, 105 and 104 px wide, so the limits leave 1 + 0 + 0 px of room. The result
  // is what was really changed, not what was asked for.
  EXPECT_EQ(v.Header().ResizeColumns(10, 0, 2), 1);
}

TEST(Header, MaxWidthPercentShrinksTheFixedColumnsProportionally) {
  TTestView v;
  // The percentage is applied at once only when the tree has a window.
  v.window = true;
  AddColumns(v, 3, 80);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 2; ++i) c[i].SetOptions(c[i].Options() + coFixed);
  // The second value is the maximum width in percent: 25 % of 400 px is 100 px. The two fixed
  // columns need 160 and are cut to 50 each, while the third is not fixed and keeps its 80.
  v.Header().SetFixedAreaConstraints({0, 25, 0, 0});
  EXPECT_EQ(c[0].Width(), 50);
  EXPECT_EQ(c[1].Width(), 50);
  EXPECT_EQ(c[2].Width(), 80);
}

TEST(Header, HeightLimits) {
  TTestView v;
  v.window = true;
  // Below the default minimum, so the height becomes 10.
  v.Header().SetHeight(5);
  EXPECT_EQ(v.Header().Height(), 10);
  v.SetViewClientSize(400, 80);
  // Set before the limit because the header's own height counts as well: 50 % of the 80 px client
  // plus the 20 px header is the 50 expected below.
  v.Header().SetHeight(20);
  v.Header().SetFixedAreaConstraints({50, 0, 0, 0});
  v.Header().SetHeight(70);
  EXPECT_EQ(v.Header().Height(), 50);
}

// A new default height moves a header still at the old default, within
// the height limits; a header set to another height stays.
TEST(Header, ANewDefaultHeightMovesOnlyAHeaderAtTheOldOne) {
  TTestView v;
  v.window = true;
  TLTHeader& h = v.Header();
  EXPECT_EQ(h.DefaultHeight(), 19);
  // The height still equals the old default of 19, so the header moves along to 24.
  h.SetDefaultHeight(24);
  EXPECT_EQ(h.DefaultHeight(), 24);
  EXPECT_EQ(h.Height(), 24);
  // 30 is no longer the default. From here on the header must ignore new defaults, which the two
  // checks of the height at 30 confirm.
  h.SetHeight(30);
  h.SetDefaultHeight(20);
  EXPECT_EQ(h.DefaultHeight(), 20);
  EXPECT_EQ(h.Height(), 30);
  // The default height is held within the same limits as the height: 100 becomes 40 and, further
  // down, 2 becomes 10.
  h.SetMaxHeight(40);
  h.SetDefaultHeight(100);
  EXPECT_EQ(h.DefaultHeight(), 40);
  h.SetDefaultHeight(2);
  EXPECT_EQ(h.DefaultHeight(), 10);
  EXPECT_EQ(h.Height(), 30);
}

// Style and background: a change repaints the whole header, the same value
// nothing.
TEST(Header, StyleAndBackgroundRepaintTheHeaderWhenTheyChange) {
  TTestView v;
  TLTHeader& h = v.Header();
  h.SetStyle(hsPlates);
  h.SetBackground(0x123456);
  h.SetStyle(hsPlates);
  h.SetBackground(0x123456);
  EXPECT_EQ(h.Style(), hsPlates);
  EXPECT_EQ(h.Background(), 0x123456);
  // Four setter calls but two entries, both for the whole header, so the repeated values asked for
  // nothing.
  EXPECT_EQ(v.headerRepaints, (std::vector<TColumnIndex>{ColumnNone, ColumnNone}));
}

// Assign takes the other header's settings through their setters; the
// height limits, the default height and the splitter tolerance stay.
TEST(Header, AssignCopiesTheSettingsButNotTheHeightLimits) {
  TTestView a, b;
  // Both views act as if they had a window, so the header settings take effect as they are set.
  a.window = b.window = true;
  AddColumns(a, 3, 60);
  TLTHeader& from = a.Header();
  from.Columns()[1].SetText(L"Size");
  from.SetAutoSizeIndex(2);
  from.SetBackground(0x123456);
  // Changing the font cuts the link to the tree's font, which is why the copy is expected with
  // ParentFont off.
  from.Font.Name = L"Arial";
  // These limits differ from the defaults on purpose. If Assign took them over, the checks for 10,
  // 10000 and 19 at the end would fail.
  from.SetMinHeight(12);
  from.SetMaxHeight(200);
  from.SetDefaultHeight(25);
  // 31 differs from the source's default height and lies within the target's own limits, so it
  // must arrive unchanged.
  from.SetHeight(31);
  from.SetMainColumn(1);
  from.SetOptions(from.Options() + hoVisible + hoHotTrack);
  from.SetSortColumn(2);
  from.SetSortDirection(sdDescending);
  from.SetStyle(hsFlatButtons);
  from.SplitterHitTolerance = 5;
  from.FixedAreaConstraints().SetMaxHeightPercent(60);
  TLTHeader& to = b.Header();
  to.Assign(from);
  ASSERT_EQ(to.Columns().Count(), 3);
  EXPECT_TRUE(to.Columns().Equals(from.Columns()));
  EXPECT_EQ(to.AutoSizeIndex(), 2);
  EXPECT_EQ(to.Background(), 0x123456);
  EXPECT_EQ(to.Font.Name, L"Arial");
  EXPECT_FALSE(to.ParentFont);
  EXPECT_EQ(to.Height(), 31);
  EXPECT_EQ(to.MainColumn(), 1);
  EXPECT_EQ(to.Options(), from.Options());
  EXPECT_EQ(to.SortColumn(), 2);
  EXPECT_EQ(to.SortDirection(), sdDescending);
  EXPECT_EQ(to.Style(), hsFlatButtons);
  EXPECT_EQ(to.FixedAreaConstraints().MaxHeightPercent(), 60);
  EXPECT_EQ(to.MinHeight(), 10);
  EXPECT_EQ(to.MaxHeight(), 10000);
  EXPECT_EQ(to.DefaultHeight(), 19);
  EXPECT_EQ(to.SplitterHitTolerance, 8);
  // A header following its tree's font makes the copy follow its own tree's.
  from.ParentFont = true;
  to.Assign(from);
  EXPECT_TRUE(to.ParentFont);
}

TEST(HitTest, PositionsAcrossARow) {
  TTestView v;
  // Root lines and buttons give a top-level node an indentation slot of its own, 18 px wide, in
  // front of the margin and the label.
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowRoot + toShowButtons);
  v.Tree().SetRootNodeCount(3);
  v.Tree().SetChildCount(v.Tree().GetFirst(), 2);
  // The ranges are brought up to date after the nodes are set, before points are tested against
  // them.
  v.UpdateRanges();
  THitInfo hit;
  v.GetHitTestInfoAt(-3, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, THitPositions{hiToLeft});
  EXPECT_EQ(hit.HitNode, nullptr);
  // Node 0 has children: its own slot (0..17) holds the button.
  v.GetHitTestInfoAt(2, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemButton}));
  // The button is 9 px wide and starts at 5, so 12 is on the button itself while 2 was only in its
  // slot.
  v.GetHitTestInfoAt(12, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemButton, hiOnItemButtonExact}));
  // Node 1 has none: its indentation is just indentation.
  v.GetHitTestInfoAt(5, 18 + 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemIndent}));
  // Label: 18 indent + 4 margin, "Node 0" 42 px and the text margins 2 x 4.
  v.GetHitTestInfoAt(18 + 4 + 49, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemLabel}));
  EXPECT_EQ(hit.HitNode, v.Tree().GetFirst());
  v.GetHitTestInfoAt(18 + 4 + 50, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemRight}));
  // The first node is collapsed, so three rows end at 54 and y 170 lies below them.
  v.GetHitTestInfoAt(30, 170, true, hit);
  EXPECT_TRUE(hit.HitPositions.Contains(hiNowhere));
}

TEST(HitTest, ColumnsAndScrolledContent) {
  TTestView v;
  AddColumns(v, 3, 200);
  v.Tree().SetRootNodeCount(100);
  v.UpdateRanges();
  // Three columns of 200 px and a hundred rows of 18 px.
  EXPECT_EQ(v.RangeX(), 600);
  EXPECT_EQ(v.RangeY(), 1800);
  // Offsets are zero or negative: this scrolls 150 px to the right and fifty rows down, so node 50
  // is the top row.
  v.SetOffsetXY(-150, -18 * 50);
  THitInfo hit;
  v.GetHitTestInfoAt(60, 3, true, hit);
  EXPECT_EQ(hit.HitColumn, 1);  // 60 + 150 lies in the second column
  EXPECT_EQ(hit.HitNode->Index, 50u);
  // The hit point is reported in content coordinates, 60 + 150, and not where the client was hit.
  EXPECT_EQ(hit.HitPoint.X, 210);
  // Offsets are clamped to the ranges.
  v.SetOffsetXY(-10000, -100000);
  // The furthest offset is the client size minus the range, here -200 across and -1620 down, so
  // the content's end meets the client's edge.
  EXPECT_EQ(v.OffsetX(), 400 - 600);
  EXPECT_EQ(v.OffsetY(), 180 - 1800);
  v.SetOffsetXY(50, 50);
  EXPECT_EQ(v.OffsetX(), 0);
  EXPECT_EQ(v.OffsetY(), 0);
}

TEST(HitTest, OffsetsBeyondThirtyTwoBits) {
  TTestView v;
  // Together with the node count this makes a range of 2,400,000,000 px, more than a signed 32-bit
  // number holds.
  v.Tree().SetDefaultNodeHeight(60000);
  v.Tree().SetRootNodeCount(40000);
  v.UpdateRanges();
  // One factor is 64 bits wide, otherwise the product would overflow in int before the comparison.
  EXPECT_EQ(v.RangeY(), int64_t{40000} * 60000);
  v.SetOffsetY(-v.RangeY());
  EXPECT_EQ(v.OffsetY(), 180 - v.RangeY());
  // The last node alone is 60000 px high, so at the lowest offset it fills the whole client and is
  // both the top node and the one hit.
  EXPECT_EQ(v.TopNode()->Index, 39999u);
  THitInfo hit;
  v.GetHitTestInfoAt(30, 100, true, hit);
  EXPECT_EQ(hit.HitNode->Index, 39999u);
}

TEST(Rows, ButtonOffsetLineImageAndAlignment) {
  TTestView v;
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowRoot + toShowTreeLines + toShowButtons);
  EXPECT_EQ(v.ButtonX(1), 5);   // Indent 18, button 9: Round(4.5) = 4, + 1
  // One level deeper adds the indent of 18 to the 5 of the first level.
  EXPECT_EQ(v.ButtonX(2), 23);
  v.Tree().SetRootNodeCount(3);
  PLazyNode first = v.Tree().GetFirst();
  v.Tree().SetChildCount(first, 2);
  // Expanded before the lines are asked for, so the children lie below their parent.
  v.Tree().ToggleNode(first);
  TLineImage image;
  v.DetermineLineImage(first, image);
  // The first node has nothing above it, so its line starts here and runs down and to the right.
  EXPECT_EQ(image, TLineImage{ltBottomRight});
  PLazyNode child = v.Tree().GetFirstChild(first);
  v.DetermineLineImage(child, image);
  // One entry per level, the outermost first. The parent has siblings below, so its line passes
  // by; the child has one sibling below and branches off.
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopDownRight}));
  v.DetermineLineImage(v.Tree().GetNextSibling(child), image);
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopRight}));
  v.DetermineLineImage(v.Tree().GetLastChild(v.Tree().RootNode()), image);
  // The last top-level node ends the line: it comes from above and goes right, with nothing below
  // it.
  EXPECT_EQ(image, TLineImage{ltTopRight});
  int vAlign = 0, buttonTop = 0;
  v.ComputeVerticalAlignment(first, false, false, vAlign, buttonTop);
  EXPECT_EQ(vAlign, 9);  // MulDiv(18 - 9, 50, 100) = 5, + 9 div 2
  EXPECT_EQ(buttonTop, 4);
}

TEST(Rows, PageWalksStopBeforeTheClientIsFull) {
  TTestView v;
  v.Tree().SetRootNodeCount(50);
  PLazyNode n0 = v.Tree().GetFirst();
  // Rows 0 to 9 take exactly the 180 px of the client, and node 10 would start at its lower edge.
  // One page up from there leads back to node 0.
  EXPECT_EQ(v.PageDownTarget(n0)->Index, 9u);
  EXPECT_EQ(v.PageUpTarget(v.PageDownTarget(n0))->Index, 0u);
  // The last node has no page below it and is its own target.
  EXPECT_EQ(v.PageDownTarget(v.Tree().GetLast())->Index, 49u);
}

TEST(Selection, ShiftClickWithoutAnchorSelectsFromTheFirstNode) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  THitInfo hit;
  v.GetHitTestInfoAt(30, 18 * 4 + 3, true, hit);
  // The selection checks that follow mean something only if the click really lands on a label.
  ASSERT_TRUE(hit.HitPositions.Contains(hiOnItemLabel));
  // Nothing was clicked before, so there is no anchor yet. The range runs from node 0 to node 4,
  // five nodes, and the focus goes to the clicked one.
  v.ClickSelect(hit, {.Shift = true});
  EXPECT_EQ(v.Tree().SelectedCount(), 5);
  EXPECT_TRUE(v.Tree().Selected(v.Tree().GetFirst()));
  EXPECT_EQ(v.Tree().FocusedNode()->Index, 4u);
  // A plain click leaves one node selected.
  v.GetHitTestInfoAt(30, 18 * 7 + 3, true, hit);
  v.ClickSelect(hit, {});
  EXPECT_EQ(v.Tree().SelectedCount(), 1);
  // Ctrl toggles.
  v.GetHitTestInfoAt(30, 3, true, hit);
  // The first click adds node 0 to the selected node 7 and the second takes it out again, so one
  // node remains.
  v.ClickSelect(hit, {.Ctrl = true});
  v.ClickSelect(hit, {.Ctrl = true});
  EXPECT_EQ(v.Tree().SelectedCount(), 1);
  EXPECT_FALSE(v.Tree().Selected(v.Tree().GetFirst()));
  // Shift+click now spans from the anchor.
  v.GetHitTestInfoAt(30, 18 * 9 + 3, true, hit);
  v.ClickSelect(hit, {.Shift = true});
  // Only a lower bound is checked: the shortest range that could be meant, 7 to 9, already has
  // three nodes.
  EXPECT_GE(v.Tree().SelectedCount(), 3);
}

TEST(Selection, ARubberBandMovedBackReleasesNodes) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  v.UpdateRanges();
  THitInfo hit;
  v.GetHitTestInfoAt(300, 2, true, hit);  // right of the labels: free space
  // A click in free space selects nothing but starts a rubber band, because multi-selection is on.
  v.ClickSelect(hit, {});
  ASSERT_TRUE(v.RubberBandActive());
  // The band now runs from y 2 to 92, which touches rows 0 to 5. Moved back to y 38 it touches
  // rows 0 to 2, and the nodes it leaves must be released.
  v.UpdateRubberBand(10, 18 * 5 + 2);
  EXPECT_EQ(v.Tree().SelectedCount(), 6);
  v.UpdateRubberBand(10, 18 * 2 + 2);
  EXPECT_EQ(v.Tree().SelectedCount(), 3);
  v.EndRubberBand();
  EXPECT_FALSE(v.RubberBandActive());
}

TEST(Animation, StepsCoverTheDistanceInTheTimeAndEndWithAZeroStep) {
  uint32_t now = 0;
  // The clock is a counter of the test, so the run depends on the number of readings and not on
  // the speed of the machine.
  auto tick = [&] { return now++; };  // every reading moves the clock on by 1 ms
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    return true;
  }, tick);
  ASSERT_FALSE(calls.empty());
  // A last call with step 0 and size 0 tells the callback that the animation is over. It adds
  // nothing to the distance summed up below.
  EXPECT_EQ(calls.back(), std::make_pair(0u, 0u));
  uint32_t moved = 0;
  for (auto& c : calls) moved += c.second;
  EXPECT_EQ(moved, 100u);
  // Beyond the 200 ms this leaves room for two clock readings in each of a hundred steps of one
  // pixel.
  EXPECT_LE(now, 200u + 2 * 100u);

  // Slow steps (9 ms of work each) make the rest larger: the animation
  // still ends in its time (each clock reading costs 1 ms more).
  calls.clear();
  now = 0;
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    // The callback moves the test's clock itself, which has the effect of slow work.
    now += 9;
    return true;
  }, tick);
  // With 9 ms or more for a step, about twenty fit into 200 ms, so a hundred steps of one pixel
  // can no longer be meant.
  EXPECT_LT(calls.size(), 30u);
  // The entry before the last is the last real step, since the last one is the closing call. It
  // must have grown beyond one pixel.
  EXPECT_GT(calls[calls.size() - 2].second, 1u);
  EXPECT_LE(now, 200u + 9u + 2 * calls.size());
  EXPECT_EQ(calls.back(), std::make_pair(0u, 0u));

  // The callback can stop it; nothing runs for no time.
  calls.clear();
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    // False for the first real step and true for the closing call. Stopping therefore still gives
    // two calls: the step that was refused and the final one with size 0.
    return size == 0;
  }, tick);
  EXPECT_EQ(calls.size(), 2u);
  calls.clear();
  // Without a duration not even the closing call is made, so a callback must not count on it for
  // cleaning up here.
  Animate(100, 0, [&](uint32_t, uint32_t) { return true; }, tick);
  EXPECT_TRUE(calls.empty());
}

TEST(ColumnSizing, SpringColumnsShareWidthChangesWithTheirFractions) {
  TTestView v;
  AddColumns(v, 3, 100);
  TLazyTreeColumns& c = v.Header().Columns();
  v.Header().SetOptions(v.Header().Options() + hoAutoSpring);
  c[0].SetOptions(c[0].Options() + coAutoSpring);
  c[2].SetOptions(c[2].Options() + coAutoSpring);
  // Reads the widths anew at each call, so one lambda serves before and after a change.
  auto widths = [&] { return std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}; };
  // The first size change only records the width.
  v.Header().DistributeSpringWidth();
  v.SetViewClientSize(403, 180);
  // 3 px over two spring columns is 1.5 each. One whole pixel is added and the half is kept as the
  // column's rest.
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(widths(), (std::vector<int>{101, 100, 101}));
  EXPECT_FLOAT_EQ(c[0].SpringRest(), 0.5f);
  v.SetViewClientSize(404, 180);
  v.Header().DistributeSpringWidth();
  // 1 px more is 0.5 each. With the rest of 0.5 that makes a whole pixel, and the rest goes back
  // to 0.
  EXPECT_EQ(widths(), (std::vector<int>{102, 100, 102}));
  EXPECT_FLOAT_EQ(c[2].SpringRest(), 0.0f);
  // Shrinking takes pixels off; a hidden spring column takes no share.
  c[2].SetOptions(c[2].Options() - coVisible);
  // From 404 to 394 is -10 px. Column 0 is the one visible spring column and takes it all: 102 -
  // 10 = 92.
  v.SetViewClientSize(394, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(c[0].Width(), 92);
  // The width limits hold; without hoAutoSpring nothing moves.
  c[0].SetMinWidth(90);
  // -14 px would bring the column from 92 to 78, but its minimum stops it at 90.
  v.SetViewClientSize(380, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(c[0].Width(), 90);
  v.Header().SetOptions(v.Header().Options() - hoAutoSpring);
  // 120 px more room that nobody takes, since the header option is off although the column still
  // has its own.
  v.SetViewClientSize(500, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(c[0].Width(), 90);
}

TEST(HeaderPopup, ItemsShowAndHideColumns) {
  TTestView v;
  AddColumns(v, 3);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 3; ++i) c[i].SetText(L"C" + std::to_wstring(i));
  TLTHeaderPopupContent menu;
  std::vector<std::pair<TColumnIndex, bool>> changes;
  menu.OnColumnChange = [&](TObject* sender, TColumnIndex column, bool visible) {
    // The event names the tree passed to MenuItemClicked as its sender, not the menu.
    EXPECT_EQ(sender, &v.Tree());
    changes.emplace_back(column, visible);
  };
  // Writes the menu as text: a plus for a checked item, which is a visible column, and an
  // exclamation mark for a disabled one.
  auto shown = [&] {
    std::wstring s;
    for (const TLTPopupItem& i : menu.Items)
      s += (i.Separator ? L"-" : i.Caption) + (i.Checked ? L"+" : L"") + (i.Enabled ? L"" : L"!") + L" ";
    return s;
  };
  // The index given to MenuItemClicked counts the items built here. The list is rebuilt after a
  // click, since its check marks and enabled states are those of the last build.
  menu.BuildItems(v.Header(), &v.Tree());
  EXPECT_EQ(shown(), L"C0+ C1+ C2+ ");
  menu.MenuItemClicked(v.Header(), &v.Tree(), 1);
  EXPECT_FALSE(c[1].Visible());
  EXPECT_EQ(changes, (std::vector<std::pair<TColumnIndex, bool>>{{1, false}}));
  menu.BuildItems(v.Header(), &v.Tree());
  EXPECT_EQ(shown(), L"C0+ C1 C2+ ");
  // The last visible column's item is disabled, unless every column may go.
  menu.MenuItemClicked(v.Header(), &v.Tree(), 2);
  menu.BuildItems(v.Header(), &v.Tree());
  EXPECT_EQ(shown(), L"C0+! C1 C2 ");
  // The item is disabled, so the click must not hide the last visible column.
  menu.MenuItemClicked(v.Header(), &v.Tree(), 0);
  EXPECT_TRUE(c[0].Visible());
  // The option takes effect with the next BuildItems, which enables the item again.
  menu.Options = {poAllowHideAll};
  menu.BuildItems(v.Header(), &v.Tree());
  menu.MenuItemClicked(v.Header(), &v.Tree(), 0);
  EXPECT_FALSE(c[0].Visible());
  // Clicking a hidden column's item shows it again.
  menu.BuildItems(v.Header(), &v.Tree());
  menu.MenuItemClicked(v.Header(), &v.Tree(), 1);
  EXPECT_TRUE(c[1].Visible());
  EXPECT_EQ(changes.back(), (std::pair<TColumnIndex, bool>{1, true}));
}

TEST(HeaderPopup, OrderHandlerAndFitItem) {
  TTestView v;
  AddColumns(v, 3);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 3; ++i) c[i].SetText(L"C" + std::to_wstring(i));
  // The display order is now 1, 2, 0, which the menu follows unless told to use the original
  // order.
  c[0].SetPosition(2);
  TLTHeaderPopupContent menu;
  auto captions = [&] {
    std::wstring s;
    for (const TLTPopupItem& i : menu.Items) s += (i.Separator ? L"-" : i.Caption) + (i.Enabled ? L"" : L"!") + L" ";
    return s;
  };
  menu.BuildItems(v.Header(), &v.Tree());
  EXPECT_EQ(captions(), L"C1 C2 C0 ");
  menu.Options = {poOriginalOrder, poResizeToFitItem};
  // The handler decides item by item: column 1 gets no item at all, column 2 gets one that cannot
  // be clicked. Columns it does not mention keep the normal item.
  menu.OnAddHeaderPopupItem = [](TObject*, TColumnIndex column, TAddPopupItemType& cmd) {
    if (column == 1) cmd = apHidden;
    if (column == 2) cmd = apDisabled;
  };
  menu.BuildItems(v.Header(), &v.Tree());
  // This gives the indexes for the clicks below: 0 is the fit item, 1 the separator, 2 column 0
  // and 3 the disabled column 2.
  EXPECT_EQ(captions(), L"&Resize All Columns To Fit - C0 C2! ");
  EXPECT_EQ(menu.Items[0].Name, TLTHeaderPopupContent::ResizeToFitItemName);
  int fits = 0;
  menu.OnResizeToFit = [&] { ++fits; };
  menu.MenuItemClicked(v.Header(), &v.Tree(), 0);
  menu.MenuItemClicked(v.Header(), &v.Tree(), 1);  // the separator does nothing
  menu.MenuItemClicked(v.Header(), &v.Tree(), 3);  // nor does a disabled item
  EXPECT_EQ(fits, 1);
  EXPECT_TRUE(c[2].Visible());
}

// ---------------------------------------------------------------------------
// Columns: properties, parent links, copies, display order, right to left

TEST(Columns, ButtonPropertiesTellTheHeaderOnlyWhenTheyChange) {
  // A case pairs one setter with one value that differs from the default, so its first call is a
  // real change and its second is not.
  struct Case {
    const char* name;
    std::function<void(TLazyTreeColumn&)> set;
  };
  const Case cases[] = {
      {"style", [](TLazyTreeColumn& c) { c.SetStyle(vsOwnerDraw); }},
      {"layout", [](TLazyTreeColumn& c) { c.SetLayout(blGlyphTop); }},
      {"check type", [](TLazyTreeColumn& c) { c.SetCheckType(ctRadioButton); }},
      {"check state", [](TLazyTreeColumn& c) { c.SetCheckState(csCheckedNormal); }},
      {"check box", [](TLazyTreeColumn& c) { c.SetCheckBox(true); }},
      {"reading order", [](TLazyTreeColumn& c) { c.SetBiDiMode(bdRightToLeft); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    AddColumns(v, 3);
    TLazyTreeColumn& c = v.Header().Columns()[1];
    // Adding the columns may have recorded repaints of its own, so the list starts empty.
    v.headerRepaints.clear();
    k.set(c);
    // The repaint is asked for the changed column by its index, not for the whole header.
    EXPECT_EQ(v.headerRepaints, std::vector<TColumnIndex>{1});
    v.headerRepaints.clear();
    k.set(c);  // the same value again
    EXPECT_TRUE(v.headerRepaints.empty());
  }
  TTestView v;
  AddColumns(v, 1);
  TLazyTreeColumn& c = v.Header().Columns()[0];
  // All five are set on one column before any is read, so a setter that disturbed another property
  // would show.
  c.SetStyle(vsOwnerDraw);
  c.SetLayout(blGlyphRight);
  c.SetCheckBox(true);
  c.SetCheckType(ctTriStateCheckBox);
  c.SetCheckState(csMixedNormal);
  EXPECT_EQ(c.Style(), vsOwnerDraw);
  EXPECT_EQ(c.Layout(), blGlyphRight);
  EXPECT_TRUE(c.CheckBox());
  EXPECT_EQ(c.CheckType(), ctTriStateCheckBox);
  EXPECT_EQ(c.CheckState(), csMixedNormal);
}

TEST(Columns, ReadingOrderFollowsTheTreeUntilSetOwnAndColourLikewise) {
  TTestView v;
  // Set before the columns are added, because a new column copies the order the tree has at that
  // moment.
  v.bidi = bdRightToLeft;
  AddColumns(v, 2);
  TLazyTreeColumns& c = v.Header().Columns();
  // A new column takes the tree's order (coParentBidiMode is in the default set).
  EXPECT_EQ(c[0].BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(c[0].UseRightToLeftReading());
  // Its own order drops the link; the tree's changes no longer reach it.
  c[0].SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(c[0].Options().Contains(coParentBidiMode));
  EXPECT_FALSE(c[0].UseRightToLeftReading());
  v.bidi = bdRightToLeftReadingOnly;
  // Both columns are told about the tree's change. Only the one that still has the link takes it
  // over.
  for (int i = 0; i < 2; ++i) c[i].ParentBiDiModeChanged();
  EXPECT_EQ(c[0].BiDiMode(), bdLeftToRight);
  EXPECT_EQ(c[1].BiDiMode(), bdRightToLeftReadingOnly);
  // Turning the link on again copies the tree's order at once.
  c[0].SetOptions(c[0].Options() + coParentBidiMode);
  EXPECT_EQ(c[0].BiDiMode(), bdRightToLeftReadingOnly);
  // Colour: its own drops coParentColor, the link copies the tree's again.
  c[1].SetColor(0x123456);
  EXPECT_FALSE(c[1].Options().Contains(coParentColor));
  // The column has its own colour by now, so the notice from the tree must leave it alone.
  c[1].ParentColorChanged();
  EXPECT_EQ(c[1].Color(), 0x123456);
  c[1].SetOptions(c[1].Options() + coParentColor);
  EXPECT_EQ(c[1].Color(), TreeColorWindow);
}

TEST(Columns, RectBoundsAndDisplayName) {
  TTestView v;
  AddColumns(v, 3, 60);
  v.Header().SetHeight(20);
  TLazyTreeColumns& c = v.Header().Columns();
  c[0].SetPosition(2);  // order: 1, 2, 0
  int64_t left = 0, right = 0;
  // Two columns of 60 px stand before column 0, so its bounds are 120 and 180.
  c[0].GetAbsoluteBounds(left, right);
  EXPECT_EQ(left, 120);
  EXPECT_EQ(right, 180);
  // The rectangle has the header's height of 20 px and the horizontal bounds from above.
  EXPECT_EQ(c[0].GetRect(), (TTreeRect{120, 0, 180, 20}));
  c[0].SetText(L"Größe");  // Latin-1 only: the caption itself
  EXPECT_EQ(c[0].GetDisplayName(), L"Größe");
  c[0].SetText(L"Имя");
  // A caption with characters beyond Latin-1 is replaced by the word Column and the column's
  // index.
  EXPECT_EQ(c[0].GetDisplayName(), L"Column 0");
  c[2].SetText(L"\u20AC");
  // Column 2 stands at position 1 here, so the number in the name is the index and not the
  // position.
  EXPECT_EQ(c[2].GetDisplayName(), L"Column 2");
}

TEST(Columns, AssignCopiesTheSettingsAndEqualsComparesThem) {
  TTestView a, b;
  AddColumns(a, 3);
  AddColumns(b, 1);
  TLazyTreeColumns& ca = a.Header().Columns();
  TLazyTreeColumn& src = ca[1];
  src.SetText(L"Size");
  src.Hint = L"bytes";
  src.SetWidth(77);
  src.SetMinWidth(20);
  src.SetMaxWidth(300);
  src.SetAlignment(taRightJustify);
  src.SetCaptionAlignment(taCenter);
  src.SetMargin(6);
  src.SetSpacing(5);
  src.SetImageIndex(4);
  src.SetLayout(blGlyphBottom);
  src.SetStyle(vsOwnerDraw);
  src.SetColor(0x00FF00);
  src.Tag = 42;
  src.SetOptions(src.Options() - coDraggable + coSmartResize);
  src.SetCheckBox(true);
  src.DefaultSortDirection = sdDescending;
  // Moving column 0 to the end brings the source to position 0, the one position a collection with
  // a single column can also give.
  ca[0].SetPosition(2);  // order: 1, 2, 0
  TLazyTreeColumn& dst = b.Header().Columns()[0];
  EXPECT_FALSE(dst.Equals(src));
  dst.Assign(src);
  EXPECT_EQ(dst.Text(), L"Size");
  EXPECT_EQ(dst.Hint, L"bytes");
  EXPECT_EQ(dst.Width(), 77);
  EXPECT_EQ(dst.CaptionAlignment(), taCenter);
  EXPECT_EQ(dst.Color(), 0x00FF00);
  EXPECT_EQ(dst.Options(), src.Options());
  // Check box and default sort direction are not copied.
  EXPECT_FALSE(dst.CheckBox());
  // The source was set to descending, so ascending is the target's own default and not a copied
  // value.
  EXPECT_EQ(dst.DefaultSortDirection, sdAscending);
  // The position is the source's, within what the collection has (one column).
  EXPECT_EQ(dst.Position(), 0u);
  // Equal up to the position (0 here, 0 there too after the move of column 0).
  EXPECT_TRUE(dst.Equals(src));
  // The columns were equal although check box and default sort direction differ, so Equals leaves
  // these two out. The tag does take part.
  dst.Tag = 1;
  EXPECT_FALSE(dst.Equals(src));

  // The collection: the same count, order and columns.
  TTestView c;
  // The target starts without columns, so count, order and settings must come from the source.
  c.Header().Columns().Assign(ca);
  TLazyTreeColumns& cc = c.Header().Columns();
  ASSERT_EQ(cc.Count(), 3);
  EXPECT_EQ(cc.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  EXPECT_EQ(cc[0].ContentLeft(), ca[0].ContentLeft());
  EXPECT_TRUE(cc.Equals(ca));
  cc[2].SetWidth(99);
  EXPECT_FALSE(cc.Equals(ca));
  // Three columns against one: a different count is enough to be unequal.
  EXPECT_FALSE(cc.Equals(b.Header().Columns()));
}

TEST(Columns, MovingAFixedColumnAmongNonFixedOnesClearsItsFixedOption) {
  TTestView v;
  AddColumns(v, 4);
  TLazyTreeColumns& c = v.Header().Columns();
  // Columns 0 and 1 form the fixed block at the left, 2 and 3 scroll.
  for (int i = 0; i < 2; ++i) c[i].SetOptions(c[i].Options() + coFixed);
  // Column 0 (fixed) goes between the non-fixed 2 and 3.
  c[0].SetPosition(2);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0, 3}));
  // Column 0 now has the non-fixed column 2 before it. Keeping the option would leave a fixed
  // column among the scrolling ones, so the move drops it.
  EXPECT_FALSE(c[0].Fixed());
  // A non-fixed column moved into the fixed block becomes fixed.
  c[3].SetPosition(0);
  // The same rule the other way round: at position 0 it stands before the fixed column 1 and has
  // to join the block.
  EXPECT_TRUE(c[3].Fixed());
}

TEST(Columns, PositionsFromTheColumnsAndTheOrderOfAReadingDirection) {
  TTestView v;
  AddColumns(v, 3, 40);
  TLazyTreeColumns& c = v.Header().Columns();
  // True lays the columns out from the last to the first, so column 0 comes after two of 40 px, at
  // 80. False restores the order of the indexes.
  c.ResetColumnOrder(true);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{2, 1, 0}));
  EXPECT_EQ(c[0].ContentLeft(), 80);
  EXPECT_EQ(c[2].Position(), 0u);
  c.ResetColumnOrder(false);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{0, 1, 2}));
  // Loaded positions wait for RebuildPositionArray.
  struct TLoadingView : TTestView {
    // While the tree reports that it is loading, SetPosition notes the value in the column but
    // does not reorder the collection.
    bool TreeLoading() override { return loading; }
    bool loading = true;
  } l;
  AddColumns(l, 3, 40);
  TLazyTreeColumns& lc = l.Header().Columns();
  lc[0].SetPosition(2);
  lc[1].SetPosition(0);
  lc[2].SetPosition(1);
  EXPECT_EQ(lc.PositionToIndex(), (std::vector<TColumnIndex>{0, 1, 2}));  // not yet
  // Recalculating the lefts must not write the old order back into the columns, or the loaded
  // positions would be lost before they are used.
  lc.RecalcColumnLefts(true);
  EXPECT_EQ(lc[1].Position(), 0u);  // still waiting: the loaded position stays
  l.loading = false;
  // Called after loading has ended. It sorts the columns by their noted positions: column 1 has 0,
  // column 2 has 1 and column 0 has 2.
  lc.RebuildPositionArray();
  EXPECT_EQ(lc.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  EXPECT_EQ(lc[1].ContentLeft(), 0);
  EXPECT_EQ(lc[0].ContentLeft(), 80);
}

TEST(Columns, RightToLeftHitTestsAndBoundsShiftByTheRoomRightOfTheColumns) {
  TTestView v;
  AddColumns(v, 2, 100);  // 200 px of columns in a 400 px client
  v.UpdateRanges();
  TLazyTreeColumns& c = v.Header().Columns();
  // The room right of the columns, from the view's own geometry.
  const int64_t shift = v.ClientWidth() - c.TotalWidth();
  // The expected values below are written for a shift of 200, so a different client or column
  // width must stop the test here.
  ASSERT_EQ(shift, 200);
  // From right to left the columns keep their order but start at 200: x 250 is 50 px into column
  // 0, 350 lies in column 1 and 400 is past the end.
  struct Case {
    TBiDiMode mode;
    int64_t x;
    TColumnIndex expected;
  };
  const Case cases[] = {{bdLeftToRight, 50, 0},
                        {bdLeftToRight, 250, ColumnInvalid},
                        {bdRightToLeft, 250, 0},
                        {bdRightToLeft, 350, 1},
                        {bdRightToLeft, 400, ColumnInvalid},
                        {bdRightToLeftReadingOnly, 50, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.mode)) + " at " + std::to_string(k.x));
    // The direction is switched on the same view without recalculating anything, so the shift has
    // to be worked out at the time of the call.
    v.bidi = k.mode;
    EXPECT_EQ(c.ColumnFromPosition(TTreePoint{k.x, 5}), k.expected);
    int64_t left = 0, right = 0;
    EXPECT_EQ(c.ColumnAndBoundsAt(TTreePoint{k.x, 5}, left, right), k.expected);
    // Right to left for reading alone turns the text but does not move the columns, so it has no
    // shift.
    const int64_t s = k.mode == bdRightToLeft ? shift : 0;
    c.GetColumnBounds(1, left, right);
    EXPECT_EQ(left, 100 + s);
    EXPECT_EQ(right, 200 + s);
  }
}

// ---------------------------------------------------------------------------
// Fixed-area constraints

TEST(FixedAreaConstraints, LimitsAdjustEachOtherClampAndReportOnlyChanges) {
  TTestView v;
  // Two objects are tested: this one belongs to the header and reports to it, the other stands
  // alone and reports to the test.
  TLTFixedAreaConstraints& f = v.Header().FixedAreaConstraints();
  int changes = 0;
  TLTFixedAreaConstraints own;
  own.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &own);
    ++changes;
  };
  own.SetMinWidthPercent(50);
  own.SetMaxWidthPercent(30);  // below the minimum: the minimum follows
  EXPECT_EQ(own.MinWidthPercent(), 30);
  own.SetMaxHeightPercent(30);
  own.SetMinHeightPercent(60);  // above the maximum: the maximum follows
  EXPECT_EQ(own.MaxHeightPercent(), 60);
  // Four setter calls gave four events, though two of them moved the other limit as well. The
  // limit that follows reports nothing of its own.
  EXPECT_EQ(changes, 4);
  own.SetMinHeightPercent(60);  // unchanged: no event
  EXPECT_EQ(changes, 4);
  // With the other limit at 0 nothing follows.
  own.SetMaxWidthPercent(0);
  own.SetMinWidthPercent(70);
  EXPECT_EQ(own.MaxWidthPercent(), 0);
  // Percentages stay within 0..100.
  own.SetMaxHeightPercent(250);
  EXPECT_EQ(own.MaxHeightPercent(), 100);
  own.SetMinHeightPercent(-5);
  EXPECT_EQ(own.MinHeightPercent(), 0);
  changes = 0;
  // Four values change but one event is fired. The constructor's second argument is the maximum
  // width, hence the 20 below.
  own.Assign(TLTFixedAreaConstraints(10, 20, 5, 15));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(own.MaxWidthPercent(), 20);
  // The header's own object: a change without a window waits for it.
  v.Header().States.Exclude(hsNeedScaling);
  f.SetMaxWidthPercent(40);
  // This view has no window, so the percentage cannot be applied yet and the header notes that
  // scaling is due.
  EXPECT_TRUE(v.Header().States.Contains(hsNeedScaling));
  // A copy takes the values, not the header's handler.
  TLTFixedAreaConstraints copy(f);
  EXPECT_EQ(copy.MaxWidthPercent(), 40);
  // Were the handler copied, changes to the copy would act on the header it was taken from.
  EXPECT_FALSE(copy.OnChange);
}

TEST(FixedAreaConstraints, AMinimumWidensTheFixedColumnsAndTheSetterHoldsThem) {
  TTestView v;
  // With a window the limits change the widths at once and are not put off.
  v.window = true;
  AddColumns(v, 3, 40);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 2; ++i) c[i].SetOptions(c[i].Options() + coFixed);
  // 50 % of the 400 px client: the two fixed columns share 200 px.
  v.Header().FixedAreaConstraints().SetMinWidthPercent(50);
  // The columns had 40 px each, so the minimum widens the pair from 80 to 200.
  EXPECT_EQ(c[0].Width() + c[1].Width(), 200);
  // A fixed column cannot be made narrower than the minimum allows.
  c[0].SetWidth(10);
  EXPECT_EQ(c[0].Width() + c[1].Width(), 200);
  // A maximum of 60 % holds the other way.
  v.Header().FixedAreaConstraints().SetMaxWidthPercent(60);
  c[0].SetWidth(500);
  // 60 % of 400 px is 240, so the 500 asked for is cut until the pair fits.
  EXPECT_EQ(c[0].Width() + c[1].Width(), 240);
}

// ---------------------------------------------------------------------------
// Column sizing

TEST(ColumnSizing, ShrinkingBeyondTheRoomChangesOnlyWhatTheMinimumsAllow) {
  TTestView v;
  AddColumns(v, 3, 50);
  TLazyTreeColumns& c = v.Header().Columns();
  c[0].SetMinWidth(35);
  c[1].SetMinWidth(35);  // 15 + 15 px of room
  // Both columns end at their minimum after 15 px each. The result of -30 tells the caller that 70
  // px were not taken, and column 2 outside the given range is not touched.
  EXPECT_EQ(v.Header().ResizeColumns(-100, 0, 1), -30);
  EXPECT_EQ(c[0].Width(), 35);
  EXPECT_EQ(c[1].Width(), 35);
  EXPECT_EQ(c[2].Width(), 50);
}

TEST(ColumnSizing, GrowingDuringARescaleStopsAtTheMaximums) {
  TTestView v;
  AddColumns(v, 2, 50);
  TLazyTreeColumns& c = v.Header().Columns();
  c[0].SetMaxWidth(60);
  c[1].SetMaxWidth(70);
  // The state is set by hand to act as if the header were being rescaled. The maximums still hold:
  // 10 and 20 px of room give 30 of the 100 asked for.
  v.Header().States.Include(hsScaling);
  EXPECT_EQ(v.Header().ResizeColumns(100, 0, 1), 30);
  v.Header().States.Exclude(hsScaling);
  EXPECT_EQ(c[0].Width(), 60);
  EXPECT_EQ(c[1].Width(), 70);
}

TEST(ColumnSizing, TheAutoSizeColumnTakesTheRoomTheOthersLeave) {
  TTestView v;
  AddColumns(v, 3, 100);
  TLTHeader& h = v.Header();
  TLazyTreeColumns& c = h.Columns();
  h.SetAutoSizeIndex(1);
  // Switching the option on sizes the column at once: 400 minus twice 100 leaves 200.
  h.SetOptions(h.Options() + hoAutoResize);
  EXPECT_EQ(c[1].Width(), 400 - 200);
  // Its own width cannot be set; another column's change is made up by it.
  c[1].SetWidth(50);
  EXPECT_EQ(c[1].Width(), 200);
  c[0].SetWidth(150);
  // 400 - 150 - 100 = 150, so the columns fill the client again.
  EXPECT_EQ(c[1].Width(), 150);
  EXPECT_EQ(c.TotalWidth(), 400);
  // Within its limits.
  c[1].SetMinWidth(120);
  // Only 400 - 250 - 100 = 50 px would be left, less than the minimum. The column stops at 120 and
  // the columns together are wider than the client.
  c[0].SetWidth(250);
  EXPECT_EQ(c[1].Width(), 120);
  // A hidden column leaves its room too.
  c[0].SetWidth(100);
  c[2].SetOptions(c[2].Options() - coVisible);
  // Column 0 takes 100 and the hidden column nothing, so 300 of the 400 px are left.
  EXPECT_EQ(c[1].Width(), 300);
}

// ---------------------------------------------------------------------------
// Click selection: press and release

namespace {
// Collects indexes in tree order. Index counts among siblings, so the result is unambiguous for
// the flat lists used with it.
std::vector<uint32_t> SelectedIndexes(TTestView& v) {
  std::vector<uint32_t> out;
  for (PLazyNode n = v.Tree().GetFirst(); n; n = v.Tree().GetNext(n))
    if (v.Tree().Selected(n)) out.push_back(n->Index);
  return out;
}
// Walks the top level only and returns null when there is no such index.
PLazyNode NodeAt(TTestView& v, uint32_t index) {
  PLazyNode n = v.Tree().GetFirst();
  while (n && n->Index != index) n = v.Tree().GetNextSibling(n);
  return n;
}
// x 30 lies within the label and y 3 px into the row. This holds for rows of 18 px in a view that
// is not scrolled.
THitInfo LabelHit(TTestView& v, uint32_t row) {
  THitInfo hit;
  v.GetHitTestInfoAt(30, 18 * row + 3, true, hit);
  return hit;
}
}  // namespace

// A press may keep the selection as it is because the user could be starting to drag it. What the
// click means is then carried out at the release, so both moments are compared.
TEST(ClickSelection, ModifiersAndAPendingDragDecideAtPressAndAtRelease) {
  struct Case {
    const char* name;
    uint32_t row;
    TClickShift shift;
    bool dragPending;
    std::vector<uint32_t> afterPress, afterRelease;
  };
  // Nodes 2 and 4 selected, 4 focused, the range anchored at 2.
  const Case cases[] = {
      {"a press on a selected node that may be dragged keeps the others", 4, {}, true, {2, 4}, {4}},
      {"without a drag the selection is that node at once", 4, {}, false, {4}, {4}},
      {"an unselected node replaces the selection", 6, {}, true, {6}, {6}},
      {"Ctrl on a selected node that may be dragged toggles at release", 4, {.Ctrl = true}, true, {2, 4}, {2}},
      {"Ctrl without a drag toggles at once", 4, {.Ctrl = true}, false, {2}, {2}},
      {"Ctrl adds an unselected node", 6, {.Ctrl = true}, false, {2, 4, 6}, {2, 4, 6}},
      {"Shift selects from the anchor", 6, {.Shift = true}, false, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
      {"Ctrl+Shift adds the range from the anchor", 7, {.Shift = true, .Ctrl = true}, false, {2, 3, 4, 5, 6, 7},
       {2, 3, 4, 5, 6, 7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
    v.Tree().SetRootNodeCount(10);
    v.UpdateRanges();
    // Node 2 is selected before node 4 because the first one becomes the anchor, which is asserted
    // below and from which the Shift cases count.
    v.Tree().SetSelected(NodeAt(v, 2), true);
    v.Tree().SetSelected(NodeAt(v, 4), true);
    v.Tree().SetFocusedNode(NodeAt(v, 4));
    ASSERT_EQ(v.Tree().RangeAnchor(), NodeAt(v, 2));
    // No mouse handling runs here, so the state of a possible drag is set by hand.
    if (k.dragPending) v.Tree().DoStateChange({tsOLEDragPending});
    const THitInfo hit = LabelHit(v, k.row);
    ASSERT_TRUE(hit.HitPositions.Contains(hiOnItemLabel));
    v.ClickSelect(hit, k.shift);
    EXPECT_EQ(SelectedIndexes(v), k.afterPress);
    EXPECT_EQ(v.Tree().FocusedNode(), NodeAt(v, k.row));
    // Taken back before the release, as when the button comes up without a drag having started.
    v.Tree().DoStateChange({}, {tsOLEDragPending});
    v.FinishClickSelection(hit);
    EXPECT_EQ(SelectedIndexes(v), k.afterRelease);
    // Both mark work left for the release. If one stayed set, the next click would carry out a
    // step that belongs to this one.
    EXPECT_FALSE(v.Tree().TreeStates().Intersects({tsClearPending, tsToggleFocusedSelection}));
  }
}

TEST(ClickSelection, CtrlSetsTheAnchorAndAltSelectsTheMainColumnsNodeEvenWhereRulesRefuse) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  v.UpdateRanges();
  v.ClickSelect(LabelHit(v, 1), {});
  v.ClickSelect(LabelHit(v, 7), {.Ctrl = true});
  // Were the anchor still at node 1, the Shift click on 9 would select nine nodes and not the
  // three from 7.
  EXPECT_EQ(v.Tree().RangeAnchor(), NodeAt(v, 7));
  v.ClickSelect(LabelHit(v, 9), {.Shift = true});
  EXPECT_EQ(SelectedIndexes(v), (std::vector<uint32_t>{7, 8, 9}));
  // Alt on the main column takes even a disabled node. Alt is no modifier
  // for the selection and makes no label hit, so it is the reduction of a
  // multi-selection (a click beside the nodes) that takes the node.
  TTestView s;
  s.Tree().TreeOptions().SetSelectionOptions(s.Tree().SelectionOptions() + toMultiSelect);
  s.Tree().SetRootNodeCount(10);
  s.UpdateRanges();
  NodeAt(s, 6)->States.Include(vsDisabled);
  // A plain click on the disabled node is refused, which shows that the selection after the next
  // click is due to Alt.
  s.ClickSelect(LabelHit(s, 6), {});
  EXPECT_TRUE(SelectedIndexes(s).empty());
  s.ClickSelect(LabelHit(s, 6), {.Alt = true});
  EXPECT_EQ(SelectedIndexes(s), std::vector<uint32_t>{6});
}

TEST(ClickSelection, TheRubberBandWaitsForTheDragThresholdAndEscapeEndsIt) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  v.UpdateRanges();
  THitInfo hit;
  v.GetHitTestInfoAt(300, 2, true, hit);  // right of the labels
  v.ClickSelect(hit, {});
  // The press only prepares the band. It counts as mouse selecting already, but drawing has not
  // begun.
  EXPECT_TRUE(v.Tree().HasState(tsDrawSelPending));
  EXPECT_TRUE(v.IsMouseSelecting());
  // Within the threshold nothing is drawn or selected.
  v.UpdateRubberBand(300 - v.MouseDragThreshold(), 2 + v.MouseDragThreshold());
  // A move of exactly the threshold is still too short, so the limit itself does not start the
  // band.
  EXPECT_TRUE(v.Tree().HasState(tsDrawSelPending));
  EXPECT_EQ(v.Tree().SelectedCount(), 0);
  v.UpdateRubberBand(10, 18 * 3 + 2);
  EXPECT_TRUE(v.Tree().HasState(tsDrawSelecting));
  EXPECT_EQ(SelectedIndexes(v), (std::vector<uint32_t>{0, 1, 2, 3}));
  // Cancelling ends the band but keeps what it selected up to then.
  v.CancelMouseSelection();
  EXPECT_FALSE(v.IsMouseSelecting());
  EXPECT_EQ(SelectedIndexes(v), (std::vector<uint32_t>{0, 1, 2, 3}));
  // Ctrl held from the start toggles what the band covers.
  v.ClickSelect(hit, {.Ctrl = true});
  // The band covers rows 0 to 5. Nodes 0 to 3 were selected and drop out, 4 and 5 were not and
  // come in.
  v.UpdateRubberBand(10, 18 * 5 + 2);
  EXPECT_EQ(SelectedIndexes(v), (std::vector<uint32_t>{4, 5}));
  v.EndRubberBand();
}

TEST(ClickSelection, TheRubberBandTakesANodeWhereItsContentStandsByAlignmentDirectionAndSpan) {
  // Texts are "Node N": six characters of 7 px, and the cell adds a text
  // margin on each side.
  struct Case {
    const char* name;
    TAlignment alignment;
    TBiDiMode bidi;
    bool columns, autoSpan;
    int64_t bandLeft, bandRight;  // the band's horizontal extent
    bool expected;
  };
  // This view is used for its margins and options alone, so the expected places follow the tree's
  // defaults.
  TTestView probe;
  // With the text margin of 4 px this is 42 + 8 = 50.
  const int64_t width = 6 * 7 + 2 * probe.Tree().TextMargin();
  const int64_t indent = probe.Tree().Margin() +
                         (probe.Tree().PaintOptions().Contains(toShowRoot) ? probe.Tree().Indent() : 0);
  const int64_t client = 400;
  // Without columns the content lies in the client width; with columns in
  // the main column 0 (100 px), spanning the empty column 1 (100 px) when
  // the option says so.
  const int64_t leftStart = indent, leftEnd = leftStart + width;
  // The content is centred in the room right of the indentation. With an indentation of 22 that is
  // 22 + (400 - 22 - 50) / 2 = 186.
  const int64_t centreStart = indent + (client - indent - width) / 2;
  const int64_t rightStart = client - width;
  const int64_t rtlEnd = client - indent;  // left-justified mirrored: ends at the indentation
  // With the same numbers the text starts at 36 when centred in its own cell and at 86 when it
  // spans both columns. The bands are placed so that they meet one of the two places and miss the
  // other.
  const int64_t cellCentre = indent + (100 - indent - width) / 2;
  const int64_t spanCentre = indent + (200 - indent - width) / 2;
  const Case cases[] = {
      {"left: over the text", taLeftJustify, bdLeftToRight, false, false, leftEnd - 5, 300, true},
      {"left: right of the text", taLeftJustify, bdLeftToRight, false, false, leftEnd + 5, 300, false},
      {"centred: over the text", taCenter, bdLeftToRight, false, false, centreStart + 5, centreStart + 10, true},
      {"centred: left of the text", taCenter, bdLeftToRight, false, false, leftStart, centreStart - 5, false},
      {"right: over the text", taRightJustify, bdLeftToRight, false, false, rightStart + 5, rightStart + 10, true},
      {"right: left of the text", taRightJustify, bdLeftToRight, false, false, leftStart, rightStart - 5, false},
      {"right to left: over the text", taLeftJustify, bdRightToLeft, false, false, rtlEnd - 10, rtlEnd - 5, true},
      {"right to left: left of the text", taLeftJustify, bdRightToLeft, false, false, 100, rtlEnd - width - 5,
       false},
      {"cell centred: over the text", taCenter, bdLeftToRight, true, false, cellCentre + 5, cellCentre + 10, true},
      {"cell centred: right of the text", taCenter, bdLeftToRight, true, false, spanCentre + 5, spanCentre + 10,
       false},
      {"spanning: over the text", taCenter, bdLeftToRight, true, true, spanCentre + 5, spanCentre + 10, true},
      {"spanning: where the cell alone has it", taCenter, bdLeftToRight, true, true, cellCentre + 2,
       spanCentre - 5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The limits are calculated, so this guards against margins that would turn a band inside out
    // and make its case meaningless.
    ASSERT_LT(k.bandLeft, k.bandRight);
    TTestView v;
    v.bidi = k.bidi;
    v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
    if (k.autoSpan) v.Tree().TreeOptions().SetAutoOptions(v.Tree().AutoOptions() + toAutoSpanColumns);
    if (k.columns) {
      AddColumns(v, 3, 100);
      // Brings the columns to 400 px in total, the width of the client.
      v.Header().Columns()[2].SetWidth(200);
      v.Header().Columns()[0].SetAlignment(k.alignment);
      v.Header().SetOptions(v.Header().Options() + hoVisible);
      // Column 1 has to be empty, since the main column spans only over a neighbour without text.
      v.Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
        s = c == 1 ? L"" : L"Node " + std::to_wstring(n->Index);
      };
    } else {
      // Without columns the alignment is a property of the tree, not of a column.
      v.Tree().SetAlignment(k.alignment);
    }
    v.Tree().SetRootNodeCount(10);
    v.UpdateRanges();
    // Drawn from the right end at the first row down to the fourth.
    v.StartRubberBand(k.bandRight, 2, {});
    // The band ends 2 px into the fourth row, so nodes 0 to 3 are touched vertically in every case
    // and the horizontal extent alone decides.
    v.UpdateRubberBand(k.bandLeft, 18 * 3 + 2);
    ASSERT_TRUE(v.Tree().HasState(tsDrawSelecting));
    EXPECT_EQ(SelectedIndexes(v), k.expected ? (std::vector<uint32_t>{0, 1, 2, 3}) : std::vector<uint32_t>{});
    v.EndRubberBand();
  }
}

TEST(Selection, AlwaysSelectNodeKeepsACandidateAndSelectsItWhenTheSelectionEmpties) {
  // Top-level A, B, C; A has the only child a0.
  struct Case {
    const char* name;
    bool option;
    int deselect;  // 0..2 top-level, 3 = a0
    int expected;  // the node selected afterwards, -1 none
  };
  const Case cases[] = {
      {"the next sibling first", true, 1, 2},
      {"the previous sibling for the last one", true, 2, 1},
      {"the parent of an only child", true, 3, 0},
      {"without the option nothing", false, 1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    if (k.option)
      v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toAlwaysSelectNode);
    v.Tree().SetRootNodeCount(3);
    PLazyNode a = v.Tree().GetFirst(), b = v.Tree().GetNextSibling(a), c = v.Tree().GetNextSibling(b);
    v.Tree().SetChildCount(a, 1);
    // Expanded so that the child a0 is shown like the other nodes when it is selected.
    v.Tree().FullExpand();
    PLazyNode nodes[] = {a, b, c, v.Tree().GetFirstChild(a)};
    v.Tree().SetSelected(nodes[k.deselect], true);
    // Deselected inside an update bracket: its end selects the candidate.
    v.Tree().BeginUpdate();
    v.Tree().SetSelected(nodes[k.deselect], false);
    // Within the update the selection is really empty. A candidate is only remembered and becomes
    // selected when the update ends.
    EXPECT_EQ(v.Tree().SelectedCount(), 0);
    v.Tree().EndUpdate();
    if (k.expected < 0) {
      EXPECT_EQ(v.Tree().SelectedCount(), 0);
    } else {
      // Exactly one node, so the candidate takes the place of the old selection and is not added
      // to it.
      EXPECT_EQ(v.Tree().SelectedCount(), 1);
      EXPECT_TRUE(v.Tree().Selected(nodes[k.expected]));
    }
  }
}

TEST(ClickSelection, AClickBesideTheNodesKeepsTheSelectionOnlyUnderAlwaysSelectNode) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "always select" : "plain");
    TTestView v;
    TLTSelectionOptions selection = v.Tree().SelectionOptions() + toMultiSelect;
    if (option) selection = selection + toAlwaysSelectNode;
    v.Tree().TreeOptions().SetSelectionOptions(selection);
    v.Tree().SetRootNodeCount(3);
    v.UpdateRanges();
    v.Tree().SetSelected(NodeAt(v, 1), true);
    THitInfo hit;
    // Three rows end at y 54, so 90 is free space below the nodes.
    v.GetHitTestInfoAt(30, 18 * 5, true, hit);  // below the three rows
    ASSERT_TRUE(hit.HitPositions.Contains(hiNowhere));
    v.ClickSelect(hit, {});
    v.FinishClickSelection(hit);
    // Read after press and release, since the selection may be cleared at either of them.
    EXPECT_EQ(SelectedIndexes(v), option ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
  }
}

TEST(Selection, ConstraintsAndDisabledNodesRefuseAdditionsWithoutAnEvent) {
  // A with children a0 and a1, B with child b0; a0 is selected first.
  struct Case {
    const char* name;
    // The level constraint compares depth and takes b0 under another parent. The sibling
    // constraint wants the same parent and refuses it.
    TLTSelectionOption constraint;
    std::vector<std::string> taken, refused;
  };
  const Case cases[] = {
      {"the first node's level", toLevelSelectConstraint, {"a1", "b0"}, {"B"}},
      {"the range anchor's parent", toSiblingSelectConstraint, {"a1"}, {"b0", "B"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect + k.constraint);
    v.Tree().SetRootNodeCount(2);
    PLazyNode a = v.Tree().GetFirst(), b = v.Tree().GetNextSibling(a);
    v.Tree().SetChildCount(a, 2);
    v.Tree().SetChildCount(b, 1);
    v.Tree().FullExpand();
    std::map<std::string, PLazyNode> nodes{{"B", b},
                                           {"a0", v.Tree().GetFirstChild(a)},
                                           {"a1", v.Tree().GetLastChild(a)},
                                           {"b0", v.Tree().GetFirstChild(b)}};
    // The first selected node sets the measure for both constraints: it gives the level and, as
    // the anchor, the parent.
    v.Tree().SetSelected(nodes["a0"], true);
    int added = 0;
    v.Tree().OnAddToSelection = [&](TLazyTreeCore*, PLazyNode) { ++added; };
    for (const std::string& name : k.refused) {
      // AddToSelection is called directly, so the rules must hold there and not just in the
      // handling of clicks.
      v.Tree().AddToSelection(nodes[name]);
      EXPECT_FALSE(v.Tree().Selected(nodes[name])) << name;
    }
    // Already selected, or disabled: no change either.
    v.Tree().AddToSelection(nodes["a0"]);
    nodes["a1"]->States.Include(vsDisabled);
    v.Tree().AddToSelection(nodes["a1"]);
    EXPECT_FALSE(v.Tree().Selected(nodes["a1"]));
    // Counts the refused nodes, the repeated a0 and the disabled a1 together: none of them may
    // have fired the event.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(v.Tree().SelectedCount(), 1);
    // a1 is among the nodes to be taken below. That it can be selected now shows that the disabled
    // state alone had kept it out.
    nodes["a1"]->States.Exclude(vsDisabled);
    for (const std::string& name : k.taken) {
      v.Tree().AddToSelection(nodes[name]);
      EXPECT_TRUE(v.Tree().Selected(nodes[name])) << name;
    }
    EXPECT_EQ(added, static_cast<int>(k.taken.size()));
  }
}

// ---------------------------------------------------------------------------
// Tree lines

TEST(Rows, ThemedTreesHideTheirLinesOnRequestAndTheExplorerLookDropsAParentsConnector) {
  TTestView v;
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowRoot + toShowTreeLines);
  v.Tree().SetRootNodeCount(3);
  PLazyNode first = v.Tree().GetFirst();
  v.Tree().SetChildCount(first, 2);
  TLineImage image;
  v.DetermineLineImage(first, image);
  // The starting point for comparison: without a theme a parent still has its connector.
  EXPECT_EQ(image, TLineImage{ltBottomRight});
  // The explorer theme: a node with children shows its glyph alone.
  v.Tree().DoStateChange({tsUseThemes, tsUseExplorerTheme});
  v.DetermineLineImage(first, image);
  EXPECT_EQ(image, TLineImage{ltNone});
  v.DetermineLineImage(v.Tree().GetFirstChild(first), image);
  // The children keep their lines under the explorer theme; the connector is dropped for the
  // parent alone.
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopDownRight}));
  // toHideTreeLinesIfThemed: no lines at all while themed.
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toHideTreeLinesIfThemed);
  v.DetermineLineImage(v.Tree().GetFirstChild(first), image);
  // The array keeps one entry per level although nothing is drawn, so the levels can still be
  // counted from it.
  EXPECT_EQ(image, (TLineImage{ltNone, ltNone}));
  v.Tree().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
  v.DetermineLineImage(v.Tree().GetFirstChild(first), image);
  // The option is still set. Without the theme it has no effect and the lines are back.
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopDownRight}));
}

TEST(Rows, ChildrenAboveLinesRunDownToTheParentBelowThem) {
  // Top-level A, B, C; A has one child, B three. With the children above,
  // a line joins a node to the previous sibling above it and, below the top
  // level, down to its parent.
  struct Case {
    const char* name;
    // Without root lines the array has no entry for the top level, so a top-level node gets an
    // empty one and a child has one entry less.
    bool showRoot;
    int parent, child;  // top-level index, child index or -1
    TLineImage expected;
  };
  const Case cases[] = {
      {"first top-level node", true, 0, -1, {ltBottomRight}},
      {"middle top-level node", true, 1, -1, {ltTopDownRight}},
      {"last top-level node", true, 2, -1, {ltTopRight}},
      {"first child of a parent with a sibling above", true, 1, 0, {ltTopDown, ltBottomRight}},
      {"later child", true, 1, 2, {ltTopDown, ltTopDownRight}},
      {"only child of the first node", true, 0, 0, {ltNone, ltBottomRight}},
      {"without root lines a top-level node has none", false, 1, -1, {}},
      {"without root lines a child has its own only", false, 1, 1, {ltTopDownRight}},
      {"without root lines a first child still runs down", false, 0, 0, {ltBottomRight}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    TLTPaintOptions paint = v.Tree().PaintOptions() + toShowTreeLines;
    // Set or removed explicitly, so a case does not depend on whether the option is among the
    // defaults.
    paint = k.showRoot ? paint + toShowRoot : paint - toShowRoot;
    v.Tree().TreeOptions().SetPaintOptions(paint);
    v.Tree().SetRootNodeCount(3);
    PLazyNode a = v.Tree().GetFirst(), b = v.Tree().GetNextSibling(a);
    v.Tree().SetChildCount(a, 1);
    v.Tree().SetChildCount(b, 3);
    v.Tree().FullExpand();
    v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toChildrenAbove);
    // Turns the case's numbers into a node: a top-level node first, then as many siblings along
    // its children as the child index says.
    PLazyNode node = k.parent == 0 ? a : k.parent == 1 ? b : v.Tree().GetNextSibling(b);
    if (k.child >= 0) {
      node = v.Tree().GetFirstChild(node);
      for (int i = 0; i < k.child; ++i) node = v.Tree().GetNextSibling(node);
    }
    TLineImage image;
    v.DetermineLineImage(node, image);
    EXPECT_EQ(image, k.expected);
  }
  // A lone top-level node stands by itself.
  TTestView v;
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowTreeLines + toShowRoot + toChildrenAbove);
  v.Tree().SetRootNodeCount(1);
  TLineImage image;
  v.DetermineLineImage(v.Tree().GetFirst(), image);
  // With no sibling and no children there is nothing to join above or below, so just the short
  // line to the right is left.
  EXPECT_EQ(image, TLineImage{ltRight});
}

TEST(Focus, AFocusedNodeScrollsIntoViewCentredOnRequestOrNotAtAll) {
  // 50 rows of 18 px in a client 180 px high; node 30 gets the focus.
  struct Case {
    const char* name;
    TLTSelectionOptions selection;
    TLTAutoOptions autoOn;
  };
  const Case cases[] = {
      {"into view", {}, {}},
      {"centred", {toCenterScrollIntoView}, {}},
      {"not at all", {}, {toDisableAutoscrollOnFocus}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TTestView v;
    // An empty set adds nothing, so the plain case runs with the tree's default options.
    v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + k.selection);
    v.Tree().TreeOptions().SetAutoOptions(v.Tree().AutoOptions() + k.autoOn);
    v.Tree().SetRootNodeCount(50);
    v.UpdateRanges();
    v.Tree().SetFocusedNode(NodeAt(v, 30));
    // Offsets are zero or negative, so adding one turns the row's place in the content into its
    // place in the client.
    const int64_t top = 30 * 18 + v.OffsetY();  // the row's top in the client area
    if (!k.autoOn.Empty()) {
      // The focus moves but the view stays at the top, although row 30 starts at 540, far below
      // the client.
      EXPECT_EQ(v.OffsetY(), 0);
    } else if (!k.selection.Empty()) {
      // Compares the row's middle with the client's middle at 90 and allows half a row either way.
      EXPECT_LE(std::abs(top + 9 - 90), 9);
    } else {
      EXPECT_GE(top, 0);
      EXPECT_LE(top + 18, 180);
      // The row's lower edge must lie within the last 18 px. For the least scrolling that is an
      // offset of 558 - 378 = 180, just at the client's edge.
      EXPECT_GT(top + 18, 180 - 18);  // scrolled no further than needed
    }
  }
}

TEST(Focus, AutoExpandOpensTheNewFocusAndClosesTheSiblingThatHadIt) {
  TTestView v;
  v.Tree().TreeOptions().SetAutoOptions(v.Tree().AutoOptions() + toAutoExpand);
  v.Tree().SetRootNodeCount(3);
  PLazyNode a = v.Tree().GetFirst(), b = v.Tree().GetNextSibling(a);
  v.Tree().SetChildCount(a, 2);
  v.Tree().SetChildCount(b, 2);
  v.Tree().SetFocusedNode(a);
  EXPECT_TRUE(v.Tree().GetExpanded(a));
  // Moving the focus to a sibling opens the new node and closes the old one, so only one of the
  // two is open at a time.
  v.Tree().SetFocusedNode(b);
  EXPECT_TRUE(v.Tree().GetExpanded(b));
  EXPECT_FALSE(v.Tree().GetExpanded(a));
  // Into a child: the parent stays open (not a sibling).
  v.Tree().SetFocusedNode(v.Tree().GetFirstChild(b));
  EXPECT_TRUE(v.Tree().GetExpanded(b));
}
