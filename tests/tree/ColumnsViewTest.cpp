// Columns, header arithmetic, hit tests, row geometry and the selection
// rules of the tree window's portable half.
#include <gtest/gtest.h>

#include "tree/LazyTreesStringTree.h"
#include "tree/LazyTreesHeaderPopup.h"
#include "tree/LazyTreesView.h"

namespace {

// A view without a window over a string tree whose texts are 7 px a character.
class TTestView : public TLazyTreeView {
 public:
  TTestView() {
    auto core = std::make_unique<TLazyStringTreeCore>(this);
    core->OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
      s = L"Node " + std::to_wstring(n->Index);
    };
    SetCore(std::move(core));
    SetViewClientSize(400, 180);
  }
  TLazyStringTreeCore& Tree() { return static_cast<TLazyStringTreeCore&>(Core()); }
  bool TreeHasWindow() override { return window; }
  TTreeSize TextExtent(TCanvas*, std::wstring_view text) override {
    return {static_cast<int32_t>(7 * text.size()), 16};
  }
  int TextHeight(TCanvas*) override { return 16; }
  bool window = false;
};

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
  c[0].SetPosition(2);
  EXPECT_EQ(c.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  EXPECT_EQ(c[1].ContentLeft(), 0);
  EXPECT_EQ(c[2].ContentLeft(), 70);
  EXPECT_EQ(c[0].ContentLeft(), 120);
  // A hidden column keeps its position but gives up its width.
  c[2].SetOptions(c[2].Options() - coVisible);
  EXPECT_EQ(c[0].ContentLeft(), 70);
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
  EXPECT_EQ(c.ColumnFromPosition(TColumnPosition{3}), ColumnNone);
}

TEST(Columns, ScrollWidthRoundsHalvesToEvenAndFallsBackToTheIndent) {
  TTestView v;
  v.Header().Columns().Add().SetWidth(50);
  v.Header().Columns().Add().SetWidth(51);
  EXPECT_EQ(v.Header().Columns().GetScrollWidth(), 50);
  for (int i = 0; i < 2; ++i) v.Header().Columns()[i].SetOptions(v.Header().Columns()[i].Options() + coFixed);
  EXPECT_EQ(v.Header().Columns().GetScrollWidth(), v.Core().Indent());
}

TEST(Columns, DeletingAColumnMovesTheSortColumnAlong) {
  TTestView v;
  AddColumns(v, 3);
  v.Header().SetSortColumn(2);
  v.Header().Columns().Delete(1);
  EXPECT_EQ(v.Header().SortColumn(), 1);
  v.Header().Columns().Delete(1);
  EXPECT_EQ(v.Header().SortColumn(), ColumnNone);
  v.Header().SetSortColumn(7);
  EXPECT_EQ(v.Header().SortColumn(), 0);
  v.Header().SetSortColumn(-5);
  EXPECT_EQ(v.Header().SortColumn(), ColumnNone);
}

TEST(Columns, WidthLimitsClampAndMinAboveMaxIsPulledDown) {
  TTestView v;
  AddColumns(v, 1);
  TLazyTreeColumn& c = v.Header().Columns()[0];
  c.SetWidth(3);
  EXPECT_EQ(c.Width(), 10);
  c.SetMaxWidth(40);
  c.SetWidth(100);
  EXPECT_EQ(c.Width(), 40);
  c.SetMinWidth(80);  // above the maximum: pulled to it
  EXPECT_EQ(c.MinWidth(), 40);
  c.SetMinWidth(-4);
  EXPECT_EQ(c.MinWidth(), 0);
}

TEST(Header, SplitterAreaIsTwoPixelsAroundTheBottomEdge) {
  TTestView v;
  v.Header().SetOptions(v.Header().Options() + hoVisible);
  for (int y : {-2, 1}) EXPECT_TRUE(v.Header().InHeaderSplitterArea({10, y})) << y;
  for (int y : {-3, 3}) EXPECT_FALSE(v.Header().InHeaderSplitterArea({10, y})) << y;
}

TEST(Header, ASplitterIsFoundFourPixelsRightOfAnEdgeButNotFive) {
  TTestView v;
  AddColumns(v, 3);
  TColumnIndex c = ColumnNone;
  EXPECT_TRUE(v.Header().FindSplitterColumn({54, 5}, c));
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(v.Header().FindSplitterColumn({55, 5}, c));
  EXPECT_TRUE(v.Header().FindSplitterColumn({48, 5}, c));  // 2 pixels into the column
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(v.Header().FindSplitterColumn({47, 5}, c));
  v.Header().Columns()[0].SetOptions(v.Header().Columns()[0].Options() - coResizable);
  EXPECT_FALSE(v.Header().FindSplitterColumn({52, 5}, c));
}

TEST(Header, ResizeColumnsSharesTheRestInTurns) {
  TTestView v;
  AddColumns(v, 3, 100);
  TLazyTreeColumns& c = v.Header().Columns();
  EXPECT_EQ(v.Header().ResizeColumns(7, 0, 2), 7);
  EXPECT_EQ((std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}), (std::vector<int>{103, 102, 102}));
  EXPECT_EQ(v.Header().ResizeColumns(7, 0, 2), 7);
  EXPECT_EQ((std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}), (std::vector<int>{105, 105, 104}));
  // Limits hold: only what the room allows is changed.
  c[0].SetMaxWidth(106);
  c[1].SetMaxWidth(105);
  c[2].SetMaxWidth(104);
  EXPECT_EQ(v.Header().ResizeColumns(10, 0, 2), 1);
}

TEST(Header, MaxWidthPercentShrinksTheFixedColumnsProportionally) {
  TTestView v;
  v.window = true;
  AddColumns(v, 3, 80);
  TLazyTreeColumns& c = v.Header().Columns();
  for (int i = 0; i < 2; ++i) c[i].SetOptions(c[i].Options() + coFixed);
  v.Header().SetFixedAreaConstraints({0, 25, 0, 0});
  EXPECT_EQ(c[0].Width(), 50);
  EXPECT_EQ(c[1].Width(), 50);
  EXPECT_EQ(c[2].Width(), 80);
}

TEST(Header, HeightLimits) {
  TTestView v;
  v.window = true;
  v.Header().SetHeight(5);
  EXPECT_EQ(v.Header().Height(), 10);
  v.SetViewClientSize(400, 80);
  v.Header().SetHeight(20);
  v.Header().SetFixedAreaConstraints({50, 0, 0, 0});
  v.Header().SetHeight(70);
  EXPECT_EQ(v.Header().Height(), 50);
}

TEST(HitTest, PositionsAcrossARow) {
  TTestView v;
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowRoot + toShowButtons);
  v.Tree().SetRootNodeCount(3);
  v.Tree().SetChildCount(v.Tree().GetFirst(), 2);
  v.UpdateRanges();
  THitInfo hit;
  v.GetHitTestInfoAt(-3, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, THitPositions{hiToLeft});
  EXPECT_EQ(hit.HitNode, nullptr);
  // Node 0 has children: its own slot (0..17) holds the button.
  v.GetHitTestInfoAt(2, 5, true, hit);
  EXPECT_EQ(hit.HitPositions, (THitPositions{hiOnItem, hiOnItemButton}));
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
  v.GetHitTestInfoAt(30, 170, true, hit);
  EXPECT_TRUE(hit.HitPositions.Contains(hiNowhere));
}

TEST(HitTest, ColumnsAndScrolledContent) {
  TTestView v;
  AddColumns(v, 3, 200);
  v.Tree().SetRootNodeCount(100);
  v.UpdateRanges();
  EXPECT_EQ(v.RangeX(), 600);
  EXPECT_EQ(v.RangeY(), 1800);
  v.SetOffsetXY(-150, -18 * 50);
  THitInfo hit;
  v.GetHitTestInfoAt(60, 3, true, hit);
  EXPECT_EQ(hit.HitColumn, 1);  // 60 + 150 lies in the second column
  EXPECT_EQ(hit.HitNode->Index, 50u);
  EXPECT_EQ(hit.HitPoint.X, 210);
  // Offsets are clamped to the ranges.
  v.SetOffsetXY(-10000, -100000);
  EXPECT_EQ(v.OffsetX(), 400 - 600);
  EXPECT_EQ(v.OffsetY(), 180 - 1800);
  v.SetOffsetXY(50, 50);
  EXPECT_EQ(v.OffsetX(), 0);
  EXPECT_EQ(v.OffsetY(), 0);
}

TEST(HitTest, OffsetsBeyondThirtyTwoBits) {
  TTestView v;
  v.Tree().SetDefaultNodeHeight(60000);
  v.Tree().SetRootNodeCount(40000);
  v.UpdateRanges();
  EXPECT_EQ(v.RangeY(), int64_t{40000} * 60000);
  v.SetOffsetY(-v.RangeY());
  EXPECT_EQ(v.OffsetY(), 180 - v.RangeY());
  EXPECT_EQ(v.TopNode()->Index, 39999u);
  THitInfo hit;
  v.GetHitTestInfoAt(30, 100, true, hit);
  EXPECT_EQ(hit.HitNode->Index, 39999u);
}

TEST(Rows, ButtonOffsetLineImageAndAlignment) {
  TTestView v;
  v.Tree().TreeOptions().SetPaintOptions(v.Tree().PaintOptions() + toShowRoot + toShowTreeLines + toShowButtons);
  EXPECT_EQ(v.ButtonX(1), 5);   // Indent 18, button 9: Round(4.5) = 4, + 1
  EXPECT_EQ(v.ButtonX(2), 23);
  v.Tree().SetRootNodeCount(3);
  PLazyNode first = v.Tree().GetFirst();
  v.Tree().SetChildCount(first, 2);
  v.Tree().ToggleNode(first);
  TLineImage image;
  v.DetermineLineImage(first, image);
  EXPECT_EQ(image, TLineImage{ltBottomRight});
  PLazyNode child = v.Tree().GetFirstChild(first);
  v.DetermineLineImage(child, image);
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopDownRight}));
  v.DetermineLineImage(v.Tree().GetNextSibling(child), image);
  EXPECT_EQ(image, (TLineImage{ltTopDown, ltTopRight}));
  v.DetermineLineImage(v.Tree().GetLastChild(v.Tree().RootNode()), image);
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
  EXPECT_EQ(v.PageDownTarget(n0)->Index, 9u);
  EXPECT_EQ(v.PageUpTarget(v.PageDownTarget(n0))->Index, 0u);
  EXPECT_EQ(v.PageDownTarget(v.Tree().GetLast())->Index, 49u);
}

TEST(Selection, ShiftClickWithoutAnchorSelectsFromTheFirstNode) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  THitInfo hit;
  v.GetHitTestInfoAt(30, 18 * 4 + 3, true, hit);
  ASSERT_TRUE(hit.HitPositions.Contains(hiOnItemLabel));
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
  v.ClickSelect(hit, {.Ctrl = true});
  v.ClickSelect(hit, {.Ctrl = true});
  EXPECT_EQ(v.Tree().SelectedCount(), 1);
  EXPECT_FALSE(v.Tree().Selected(v.Tree().GetFirst()));
  // Shift+click now spans from the anchor.
  v.GetHitTestInfoAt(30, 18 * 9 + 3, true, hit);
  v.ClickSelect(hit, {.Shift = true});
  EXPECT_GE(v.Tree().SelectedCount(), 3);
}

TEST(Selection, ARubberBandMovedBackReleasesNodes) {
  TTestView v;
  v.Tree().TreeOptions().SetSelectionOptions(v.Tree().SelectionOptions() + toMultiSelect);
  v.Tree().SetRootNodeCount(10);
  v.UpdateRanges();
  THitInfo hit;
  v.GetHitTestInfoAt(300, 2, true, hit);  // right of the labels: free space
  v.ClickSelect(hit, {});
  ASSERT_TRUE(v.RubberBandActive());
  v.UpdateRubberBand(10, 18 * 5 + 2);
  EXPECT_EQ(v.Tree().SelectedCount(), 6);
  v.UpdateRubberBand(10, 18 * 2 + 2);
  EXPECT_EQ(v.Tree().SelectedCount(), 3);
  v.EndRubberBand();
  EXPECT_FALSE(v.RubberBandActive());
}

TEST(Animation, StepsCoverTheDistanceInTheTimeAndEndWithAZeroStep) {
  uint32_t now = 0;
  auto tick = [&] { return now++; };  // every reading moves the clock on by 1 ms
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    return true;
  }, tick);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(0u, 0u));
  uint32_t moved = 0;
  for (auto& c : calls) moved += c.second;
  EXPECT_EQ(moved, 100u);
  EXPECT_LE(now, 200u + 2 * 100u);

  // Slow steps (9 ms of work each) make the rest larger: the animation
  // still ends in its time (each clock reading costs 1 ms more).
  calls.clear();
  now = 0;
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    now += 9;
    return true;
  }, tick);
  EXPECT_LT(calls.size(), 30u);
  EXPECT_GT(calls[calls.size() - 2].second, 1u);
  EXPECT_LE(now, 200u + 9u + 2 * calls.size());
  EXPECT_EQ(calls.back(), std::make_pair(0u, 0u));

  // The callback can stop it; nothing runs for no time.
  calls.clear();
  Animate(100, 200, [&](uint32_t step, uint32_t size) {
    calls.emplace_back(step, size);
    return size == 0;
  }, tick);
  EXPECT_EQ(calls.size(), 2u);
  calls.clear();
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
  auto widths = [&] { return std::vector<int>{c[0].Width(), c[1].Width(), c[2].Width()}; };
  // The first size change only records the width.
  v.Header().DistributeSpringWidth();
  v.SetViewClientSize(403, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(widths(), (std::vector<int>{101, 100, 101}));
  EXPECT_FLOAT_EQ(c[0].SpringRest(), 0.5f);
  v.SetViewClientSize(404, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(widths(), (std::vector<int>{102, 100, 102}));
  EXPECT_FLOAT_EQ(c[2].SpringRest(), 0.0f);
  // Shrinking takes pixels off; a hidden spring column takes no share.
  c[2].SetOptions(c[2].Options() - coVisible);
  v.SetViewClientSize(394, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(c[0].Width(), 92);
  // The width limits hold; without hoAutoSpring nothing moves.
  c[0].SetMinWidth(90);
  v.SetViewClientSize(380, 180);
  v.Header().DistributeSpringWidth();
  EXPECT_EQ(c[0].Width(), 90);
  v.Header().SetOptions(v.Header().Options() - hoAutoSpring);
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
    EXPECT_EQ(sender, &v.Tree());
    changes.emplace_back(column, visible);
  };
  auto shown = [&] {
    std::wstring s;
    for (const TLTPopupItem& i : menu.Items)
      s += (i.Separator ? L"-" : i.Caption) + (i.Checked ? L"+" : L"") + (i.Enabled ? L"" : L"!") + L" ";
    return s;
  };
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
  menu.MenuItemClicked(v.Header(), &v.Tree(), 0);
  EXPECT_TRUE(c[0].Visible());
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
  menu.OnAddHeaderPopupItem = [](TObject*, TColumnIndex column, TAddPopupItemType& cmd) {
    if (column == 1) cmd = apHidden;
    if (column == 2) cmd = apDisabled;
  };
  menu.BuildItems(v.Header(), &v.Tree());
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
