// The tree window's cells as painted into memory bitmaps: selections by
// the grid and the alignment, the cell being edited, empty cells taken in,
// grid lines and their exceptions, rows left out of drag pictures, the
// empty list's message, the explorer look, right-to-left trees; and the
// string tree's text information and form data, tree files and the draw
// tree's hints and margins.
#include <gtest/gtest.h>
#include <windows.h>

#include <uxtheme.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/GuiTestUtil.h"
#include "gui/StdCtrls.h"
#include "rtl/WinClasses.h"
#include "tree/LazyTreesDrawTree.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"
#include "TreeOnForm.h"

using namespace guitest;

namespace {

constexpr COLORREF Blue = RGB(0, 0, 255), Red = RGB(255, 0, 0), Black = RGB(0, 0, 0), White = RGB(255, 255, 255);

class CellPaint : public TreeOnForm {
 protected:
  String RowText(PLazyNode, TColumnIndex) override { return L"ab"; }
  void BeforeShow() override {
    normalTextOnly_ = true;
    tree_->SetColor(clWhite);
    tree_->Font()->SetColor(clBlack);
    // One selection colour, focused or not, without a border of its own.
    for (auto* c : {&tree_->Colors.FocusedSelectionColor, &tree_->Colors.UnfocusedSelectionColor,
                    &tree_->Colors.FocusedSelectionBorderColor, &tree_->Colors.UnfocusedSelectionBorderColor})
      *c = clBlue;
    tree_->Colors.GridLineColor = clRed;
    tree_->Colors.TreeLineColor = clRed;
  }
  void SetUp() override {
    TreeOnForm::SetUp();
    // The classic look, whatever the system's.
    Core().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
  }
  // The client area as the tree paints it (child windows left out).
  std::unique_ptr<TBitmap> Painted(TLTInternalPaintOptions options = {poBackground, poColumnColor,
                                                                      poDrawFocusRect, poDrawSelection,
                                                                      poDrawDropMark, poGridLines}) {
    RECT r;
    GetClientRect(W(), &r);
    auto bmp = std::make_unique<TBitmap>(r.right, r.bottom, pf32bit);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect(r);
    tree_->PaintTree(bmp->Canvas(), r, {0, 0}, options);
    return bmp;
  }
  int Count(TBitmap* b, RECT r, COLORREF c) { return CountColor(b, r, c); }
  RECT RowRect(int row, int left = 0, int right = 10000) { return {left, row * Row(), right, (row + 1) * Row()}; }
  // The leftmost and rightmost x of a colour in a rectangle (-1: none).
  std::pair<int, int> Span(TBitmap* b, RECT r, COLORREF c) {
    int lo = -1, hi = -1;
    for (int y = r.top; y < std::min<int>(r.bottom, b->Height()); ++y)
      for (int x = r.left; x < std::min<int>(r.right, b->Width()); ++x)
        if (PixelOf(b, x, y) == c) {
          if (lo < 0 || x < lo) lo = x;
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
};

// ---------------------------------------------------------------------------
// Selections

TEST_F(CellPaint, TheSelectionHugsTheContentByItsAlignmentUnlessTheGridExtendsIt) {
  AddColumns({200, 200});
  tree_->SetRootNodeCount(3);
  PLazyNode first = Core().GetFirst();
  tree_->SetSelected(first, true);
  const int textWidth = Core().DoGetNodeWidth(first, 0);
  struct Case {
    TAlignment alignment;
    bool grid;
    int left, right;  // the blue span in column 0
  };
  const int content = Core().Margin() + Core().Indent() * tree_->IndentLevels(first);
  const int centreLeft = (content + 200 - textWidth) / 2;
  const Case cases[] = {
      {taLeftJustify, false, content, content + textWidth - 1},
      {taRightJustify, false, 200 - textWidth, 199},
      {taCenter, false, centreLeft, centreLeft + textWidth - 1},
      {taCenter, true, 0, 199},
  };
  for (const Case& c : cases) {
    tree_->Header().Columns()[0].SetAlignment(c.alignment);
    tree_->TreeOptions().SetMiscOptions(c.grid ? TLTMiscOptions{toGridExtensions} : TLTMiscOptions{});
    auto bmp = Painted();
    const auto span = Span(bmp.get(), RowRect(0, 0, 200), Blue);
    EXPECT_EQ(span.first, c.left) << static_cast<int>(c.alignment) << c.grid;
    EXPECT_EQ(span.second, c.right) << static_cast<int>(c.alignment) << c.grid;
  }
}

// A full-row selection ends above the row's bottom line, which the
// horizontal grid line keeps: dots on the tree's colour, as in every row.
TEST_F(CellPaint, AFullRowSelectionLeavesTheBottomLineToTheHorizontalGridLine) {
  tree_->TreeOptions().SetPaintOptions({toShowHorzGridLines});
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  tree_->SetRootNodeCount(3);
  tree_->SetSelected(Core().GetNext(Core().GetFirst()), true);
  const int w = tree_->ClientWidth();
  // Above the line: the selection (a line further up, clear of the focus
  // rectangle's dots along its edge).
  const RECT above{0, 2 * Row() - 3, w, 2 * Row() - 2}, line{0, 2 * Row() - 1, w, 2 * Row()};
  auto bmp = Painted();
  EXPECT_GT(Count(bmp.get(), above, Blue), w / 2);
  EXPECT_EQ(Count(bmp.get(), line, Blue), 0);
  EXPECT_GE(Count(bmp.get(), line, Red), w / 2 - 1);
  EXPECT_GE(Count(bmp.get(), line, White), w / 2 - 1);
  // Painted without grid lines, the plain selection still leaves it.
  auto noLines = Painted({poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark});
  EXPECT_GT(Count(noLines.get(), above, Blue), w / 2);
  EXPECT_EQ(Count(noLines.get(), line, Blue), 0);
}

TEST_F(CellPaint, TheCellBeingEditedShowsNeitherSelectionNorContent) {
  tree_->TreeOptions().SetMiscOptions({toEditable});
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  tree_->SetFocusedNode(first);
  tree_->SetSelected(first, true);
  auto before = Painted();
  EXPECT_GT(Count(before.get(), RowRect(0), Blue), 0);
  ASSERT_TRUE(tree_->EditNode(first, ColumnNone));
  auto editing = Painted();
  EXPECT_EQ(Count(editing.get(), RowRect(0), Blue), 0);
  EXPECT_EQ(Count(editing.get(), RowRect(0), Black), 0);
  // The other rows paint as ever.
  EXPECT_GT(Count(editing.get(), RowRect(1), Black), 0);
  tree_->CancelEditNode();
}

TEST_F(CellPaint, AnExplorerLookPaintsTheThemesSelectionWhereItIsThere) {
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  tree_->SetSelected(first, true);
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  HTHEME theme = OpenThemeData(W(), L"Explorer::TreeView");
  if (!theme) GTEST_SKIP() << "no explorer tree-view theme here";
  CloseThemeData(theme);
  Core().DoStateChange({tsUseExplorerTheme});
  auto bmp = Painted();
  // The theme draws the row, not the plain selection colour.
  EXPECT_LT(Count(bmp.get(), RowRect(0), Blue), tree_->ClientWidth() * Row() / 2);
}

// ---------------------------------------------------------------------------
// Spanning, lines and grid lines

TEST_F(CellPaint, ATextCellTakesInTheEmptyCellsAfterItUnderAutoSpanColumns) {
  AddColumns({80, 80, 80});
  text_ = [](PLazyNode, TColumnIndex c) { return c == 0 ? String(40, L'W') : c == 1 ? String() : String(L"x"); };
  tree_->SetRootNodeCount(1);
  auto clipped = Painted();
  EXPECT_EQ(Count(clipped.get(), RowRect(0, 82, 158), Black), 0);
  tree_->TreeOptions().SetAutoOptions({toAutoSpanColumns});
  auto spanned = Painted();
  EXPECT_GT(Count(spanned.get(), RowRect(0, 82, 158), Black), 0);
  // The cell after the empty one keeps its own text.
  EXPECT_GT(Count(spanned.get(), RowRect(0, 160, 240), Black), 0);
  // A click in the empty cell hits the text cell.
  THitInfo hit;
  tree_->GetHitTestInfoAt(120, RowY(0), true, hit);
  EXPECT_EQ(hit.HitColumn, 0);
}

TEST_F(CellPaint, TreeLinesHideUnderThemesWhenAsked) {
  tree_->TreeOptions().SetPaintOptions({toShowTreeLines, toShowRoot, toHideTreeLinesIfThemed});
  tree_->SetRootNodeCount(3);
  const RECT indent{0, 0, Core().Indent(), 3 * Row()};
  auto classic = Painted();
  EXPECT_GT(Count(classic.get(), indent, Red), 0);
  Core().DoStateChange({tsUseThemes});
  auto themed = Painted();
  EXPECT_EQ(Count(themed.get(), indent, Red), 0);
}

// The dots of the tree lines follow from row to row whatever a cell's paint
// event did to the brush origin before them.
TEST_F(CellPaint, TreeLineDotsKeepTheirPlaceWhenAPaintEventMovesTheBrushOrigin) {
  tree_->TreeOptions().SetPaintOptions({toShowTreeLines, toShowRoot, toShowButtons});
  tree_->SetRootNodeCount(4);
  const RECT indent{0, 0, Core().Indent(), 4 * Row()};
  auto plain = Painted();
  ASSERT_GT(Count(plain.get(), indent, Red), 0);
  tree_->OnBeforeCellPaint = [](TBaseLazyTree*, TCanvas* canvas, PLazyNode, TColumnIndex, TLTCellPaintMode,
                                const RECT&, RECT&) { SetBrushOrgEx(canvas->Handle(), 1, 0, nullptr); };
  auto moved = Painted();
  tree_->OnBeforeCellPaint = nullptr;
  for (int y = indent.top; y < indent.bottom; ++y)
    for (int x = indent.left; x < indent.right; ++x)
      ASSERT_EQ(PixelOf(moved.get(), x, y), PixelOf(plain.get(), x, y)) << "at " << x << "," << y;
}

TEST_F(CellPaint, VerticalGridLinesStopAtTheWindowsEdgeAndSkipTheAutoResizedLastColumn) {
  AddColumns({100, 100, 100});
  tree_->TreeOptions().SetPaintOptions({toShowVertGridLines});
  tree_->SetRootNodeCount(2);
  auto bmp = Painted();
  for (int x : {99, 199, 299}) EXPECT_GT(Count(bmp.get(), {x, 0, x + 1, Row()}, Red), 0) << x;
  tree_->Header().SetOptions(tree_->Header().Options() + hoAutoResize);
  tree_->Header().SetAutoSizeIndex(2);
  Settle();
  auto resized = Painted();
  const int last = tree_->ClientWidth() - 1;
  EXPECT_GT(Count(resized.get(), {99, 0, 100, Row()}, Red), 0);
  EXPECT_EQ(Count(resized.get(), {last, 0, last + 1, Row()}, Red), 0);
}

TEST_F(CellPaint, BandsLeaveTheIndentationOutOfTheHorizontalGridLine) {
  tree_->TreeOptions().SetPaintOptions({toShowHorzGridLines, toShowRoot});
  tree_->SetRootNodeCount(3);
  const int bottom = Row() - 1;
  auto normal = Painted();
  EXPECT_GT(Count(normal.get(), {2, bottom, Core().Indent() - 2, bottom + 1}, Red), 0);
  EXPECT_GT(Count(normal.get(), {Core().Indent(), bottom, 200, bottom + 1}, Red), 0);
  tree_->LineMode = lmBands;
  auto bands = Painted();
  EXPECT_EQ(Count(bands.get(), {2, bottom, Core().Indent() - 2, bottom + 1}, Red), 0);
  EXPECT_GT(Count(bands.get(), {Core().Indent(), bottom, 200, bottom + 1}, Red), 0);
}

TEST_F(CellPaint, ADragPictureOfTheSelectionLeavesTheOtherRowsOut) {
  tree_->SetRootNodeCount(4);
  PLazyNode second = Core().GetNextSibling(Core().GetFirst());
  tree_->SetSelected(second, true);
  auto bmp = Painted({poDrawSelection, poSelectedOnly});
  const COLORREF fuchsia = RGB(255, 0, 255);
  EXPECT_EQ(Count(bmp.get(), RowRect(0, 0, 300), fuchsia), 300 * Row());
  EXPECT_EQ(Count(bmp.get(), RowRect(1, 0, 300), fuchsia), 0);
  EXPECT_EQ(Count(bmp.get(), RowRect(2, 0, 300), fuchsia), 300 * Row());
}

TEST_F(CellPaint, TheEmptyListMessageScrollsWithTheColumns) {
  AddColumns({400, 400});
  tree_->SetEmptyListMessage(L"Nothing found");
  const COLORREF gray = ColorToRGB(clGrayText);
  auto atStart = Painted();
  const int x0 = Span(atStart.get(), {0, 0, 800, 40}, gray).first;
  ASSERT_GE(x0, 0);
  tree_->SetOffsetX(-100);
  ASSERT_EQ(tree_->OffsetX(), -100);
  auto scrolled = Painted();
  // The text's first pixels left the view with the columns.
  const int x1 = Span(scrolled.get(), {0, 0, 800, 40}, gray).first;
  EXPECT_TRUE(x1 < 0 || x1 > x0) << x1;
  tree_->SetOffsetX(-2);
  auto little = Painted();
  EXPECT_EQ(Span(little.get(), {0, 0, 800, 40}, gray).first, x0 - 2);
}

// ---------------------------------------------------------------------------
// Invalidating

TEST_F(CellPaint, InvalidatingANodeAColumnAndRepaintingANode) {
  AddColumns({100, 150});
  tree_->SetRootNodeCount(5);
  PLazyNode third = Core().GetFirst();
  third = Core().GetNextSibling(Core().GetNextSibling(third));
  UpdateWindow(W());
  const TTreeRect r = tree_->InvalidateNode(third);
  EXPECT_EQ(r.Top, 2 * Row());
  EXPECT_EQ(r.Bottom, 3 * Row());
  RECT update;
  ASSERT_TRUE(GetUpdateRect(W(), &update, FALSE));
  EXPECT_EQ(update.top, 2 * Row());
  tree_->BeginUpdate();
  EXPECT_EQ(tree_->InvalidateNode(third), (TTreeRect{-1, -1, -1, -1}));
  tree_->EndUpdate();
  UpdateWindow(W());
  tree_->InvalidateColumn(1);
  ASSERT_TRUE(GetUpdateRect(W(), &update, FALSE));
  EXPECT_EQ(update.left, 100);
  EXPECT_EQ(update.right, std::min(250, tree_->ClientWidth()));
  UpdateWindow(W());
  int painted = 0;
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&) { painted += n == third; };
  tree_->RepaintNode(third);
  EXPECT_EQ(painted, 1);
  EXPECT_FALSE(GetUpdateRect(W(), &update, FALSE));
}

// A paint covers what the system asks for: the rows of the update
// rectangle, and nothing at all when nothing is invalid.
TEST_F(CellPaint, APaintCoversTheUpdateRectangleOnlyAndAnEmptyOneNothing) {
  AddColumns({100, 150});
  tree_->SetRootNodeCount(8);
  UpdateWindow(W());
  std::vector<uint32_t> rows;
  int paints = 0;
  tree_->OnBeforePaint = [&](TBaseLazyTree*, TCanvas*) { ++paints; };
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&) { rows.push_back(n->Index); };
  RECT part{120, 3 * Row() + 2, 200, 5 * Row() - 2};
  InvalidateRect(W(), &part, FALSE);
  UpdateWindow(W());
  EXPECT_EQ(rows, (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(paints, 1);
  // A paint message with nothing to paint.
  rows.clear();
  paints = 0;
  RedrawWindow(W(), nullptr, nullptr, RDW_INTERNALPAINT);
  UpdateWindow(W());
  EXPECT_EQ(paints, 0);
  EXPECT_TRUE(rows.empty());
}

// Painting a part of the window gives the pixels the whole window has
// there: rows, column colours, grid lines and the room below the rows,
// with a picture tiled or fixed behind them, and an empty tree's message.
TEST_F(CellPaint, APartOfTheWindowPaintsAsTheWholeWindowDoesThere) {
  AddColumns({90, 120, 100});
  tree_->Header().Columns()[1].SetColor(clYellow);
  tree_->Header().Columns()[1].SetOptions(tree_->Header().Columns()[1].Options() - coParentColor);
  tree_->TreeOptions().SetPaintOptions(Core().PaintOptions() + toShowHorzGridLines + toShowVertGridLines +
                                       toFullVertGridLines);
  tree_->Background.SetSize(13, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) SetPixelV(tree_->Background.Canvas()->Handle(), x, y, RGB(x * 19, y * 36, 90));
  struct Case {
    uint32_t rows;
    TLTPaintOptions extra;
    const wchar_t* message;  // shown only while the tree is empty
  };
  const Case cases[] = {
      {6, {}, L""},
      {6, {toShowBackground}, L""},
      {6, {toShowBackground, toStaticBackground}, L""},
      // Wrapped to several lines, so that the parts cut through it.
      {0, {}, L"Nothing is listed here yet: the list fills as soon as the search finds something. "
              L"Until then this message stands where the rows would be."},
  };
  // The last starts an odd number of pixels below the last row.
  const RECT parts[] = {{37, 5, 211, 3 * Row() + 4}, {101, 4 * Row() + 3, 260, 9 * Row()}, {5, 7 * Row(), 333, 300},
                        {5, 6 * Row() + 3, 333, 300}};
  for (const Case& c : cases) {
    tree_->SetRootNodeCount(0);
    tree_->SetRootNodeCount(c.rows);
    if (c.rows > 0) tree_->SetSelected(Core().GetFirst(), true);
    tree_->SetEmptyListMessage(c.message);
    tree_->TreeOptions().SetPaintOptions((Core().PaintOptions() - toShowBackground - toStaticBackground) + c.extra);
    auto whole = Painted();
    if (c.rows == 0) {
      ASSERT_GT(Count(whole.get(), {0, 0, 400, 60}, ColorToRGB(clGrayText)), 0);
    }
    for (const RECT& p : parts) {
      SCOPED_TRACE(std::to_string(c.rows) + " rows, options " + std::to_string(c.extra.Bits()) + " at " +
                   std::to_string(p.left) + "," + std::to_string(p.top));
      RECT client;
      GetClientRect(W(), &client);
      TBitmap part(client.right, client.bottom, pf32bit);
      part.Canvas()->Brush()->SetColor(clFuchsia);
      part.Canvas()->FillRect(client);
      tree_->PaintTree(part.Canvas(), p, {p.left, p.top},
                       {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
      int differing = 0;
      for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x) differing += PixelOf(&part, x, y) != PixelOf(whole.get(), x, y);
      EXPECT_EQ(differing, 0);
    }
  }
}

// WM_PRINTCLIENT paints the client area without the columns' colours, and
// nothing for a hidden tree asked to check visibility.
TEST_F(CellPaint, PrintingTheClientAreaLeavesColumnColoursOutAndAHiddenTreeOnRequest) {
  AddColumns({100, 100});
  tree_->Header().Columns()[1].SetColor(clYellow);
  tree_->Header().Columns()[1].SetOptions(tree_->Header().Columns()[1].Options() - coParentColor);
  tree_->SetRootNodeCount(3);
  ASSERT_GT(Count(Painted().get(), RowRect(1, 150, 195), RGB(255, 255, 0)), 0);
  RECT client;
  GetClientRect(W(), &client);
  TBitmap bmp(client.right, client.bottom, pf32bit);
  auto print = [&](LPARAM flags) {
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect(client);
    SendMessageW(W(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), flags);
  };
  print(PRF_CLIENT);
  EXPECT_EQ(Count(&bmp, RowRect(1, 150, 195), RGB(255, 255, 0)), 0);
  EXPECT_EQ(Count(&bmp, RowRect(1, 150, 195), White), 45 * Row());
  tree_->Hide();
  print(PRF_CLIENT | PRF_CHECKVISIBLE);
  EXPECT_EQ(Count(&bmp, client, RGB(255, 0, 255)), client.right * client.bottom);
  print(PRF_CLIENT);
  EXPECT_EQ(Count(&bmp, RowRect(1, 150, 195), White), 45 * Row());
}

// The selection shows unless hidden: toHideSelection hides it while the
// tree lacks the focus, toAlwaysHideSelection always; toPopupMode shows the
// focused colours without the focus.
TEST_F(CellPaint, HiddenSelectionsFollowTheFocusAndTheOptions) {
  tree_->Colors.UnfocusedSelectionColor = clLime;
  tree_->Colors.UnfocusedSelectionBorderColor = clLime;
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  tree_->SetRootNodeCount(3);
  tree_->SetSelected(Core().GetFirst(), true);
  // Another control to take the focus (the form would hand it to the tree).
  auto* other = new TEdit(form_);
  other->SetParent(form_);
  other->SetBounds(0, 370, 40, 20);
  const COLORREF lime = RGB(0, 255, 0);
  struct Case {
    TLTPaintOptions options;
    bool focused;
    COLORREF shown;  // at the row's right end, past the text
  };
  const Case cases[] = {
      {{}, true, Blue},
      {{}, false, lime},
      {{toHideSelection}, true, Blue},
      {{toHideSelection}, false, White},
      {{toAlwaysHideSelection}, true, White},
      {{toAlwaysHideSelection}, false, White},
      {{toPopupMode}, false, Blue},
      {{toPopupMode, toAlwaysHideSelection}, false, White},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options.Bits()) + (c.focused ? " focused" : " unfocused"));
    if (c.focused) tree_->SetFocus();
    else other->SetFocus();
    Settle();
    ASSERT_EQ(GetFocus() == W(), c.focused);
    tree_->TreeOptions().SetPaintOptions((Core().PaintOptions() - toHideSelection - toAlwaysHideSelection -
                                          toPopupMode) + c.options);
    auto bmp = Painted();
    EXPECT_EQ(PixelOf(bmp.get(), 400, Row() / 2), c.shown);
  }
}

// A paint started from inside a paint event does nothing.
TEST_F(CellPaint, APaintStartedWhilePaintingDoesNothing) {
  tree_->SetRootNodeCount(3);
  RECT client;
  GetClientRect(W(), &client);
  TBitmap inner(client.right, client.bottom, pf32bit);
  inner.Canvas()->Brush()->SetColor(clFuchsia);
  inner.Canvas()->FillRect(client);
  int before = 0, rows = 0;
  tree_->OnBeforePaint = [&](TBaseLazyTree* t, TCanvas*) {
    ++before;
    t->PaintTree(inner.Canvas(), client, {0, 0}, {poBackground});
  };
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode, const RECT&) { ++rows; };
  Painted();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(Count(&inner, client, RGB(255, 0, 255)), client.right * client.bottom);
  EXPECT_FALSE(Core().HasState(tsPainting));
}

// A paint event that raises ends that paint only: the next one paints.
TEST_F(CellPaint, APaintAfterAFailedOnePaints) {
  tree_->SetRootNodeCount(3);
  int rows = 0;
  bool fail = true;
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode, const RECT&) {
    if (std::exchange(fail, false)) throw Exception(L"paint failed");
    ++rows;
  };
  std::vector<String> reported;
  Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(e.Message); };
  for (int i = 0; i < 2; ++i) {
    InvalidateRect(W(), nullptr, FALSE);
    UpdateWindow(W());
  }
  Application->OnException = nullptr;
  tree_->OnAfterItemPaint = nullptr;
  EXPECT_EQ(reported, std::vector<String>{L"paint failed"});
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(Core().HasState(tsPainting));
}

// ---------------------------------------------------------------------------
// Right to left

// The dots of a tree line go on from row to row over rows of odd height,
// left to right and mirrored alike.
TEST_F(CellPaint, TreeLineDotsRunOnAcrossRowsOfOddHeightInBothDirections) {
  tree_->TreeOptions().SetPaintOptions({toShowTreeLines, toShowRoot});
  Core().SetDefaultNodeHeight(17);
  tree_->SetRootNodeCount(4);
  for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(mode == bdLeftToRight ? "left to right" : "right to left");
    tree_->SetBiDiMode(mode);
    Settle();
    // A new window takes the system's look again: back to the classic one.
    Core().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
    auto bmp = Painted();
    // The top-level nodes' line: the column of the indentation with the
    // most line pixels.
    const int indent = static_cast<int>(Core().Indent());
    const int from = mode == bdLeftToRight ? 0 : tree_->ClientWidth() - indent;
    int lineX = -1, most = 0;
    for (int x = from; x < from + indent; ++x) {
      const int n = Count(bmp.get(), {x, 0, x + 1, 4 * Row()}, Red);
      if (n > most) most = n, lineX = x;
    }
    ASSERT_GE(lineX, 0);
    // From the first node's middle down to the last one's: every other pixel.
    int breaks = 0;
    for (int y = RowY(0) + 1; y < RowY(3); ++y)
      breaks += (PixelOf(bmp.get(), lineX, y) == Red) == (PixelOf(bmp.get(), lineX, y - 1) == Red);
    EXPECT_EQ(breaks, 0) << "line at x " << lineX;
  }
}

TEST_F(CellPaint, ARightToLeftTreeIndentsAndAlignsFromTheRight) {
  tree_->TreeOptions().SetPaintOptions({toShowButtons, toShowRoot});
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  Core().SetChildCount(first, 2);
  tree_->SetBiDiMode(bdRightToLeft);
  Settle();
  // The new window took the system's look again: back to the classic one.
  Core().DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
  EXPECT_TRUE(GetWindowLongW(W(), GWL_EXSTYLE) & WS_EX_RTLREADING);
  const int w = tree_->ClientWidth();
  auto bmp = Painted();
  // The text stands at the right, after the margin and the indentation.
  const auto text = Span(bmp.get(), RowRect(1), Black);
  const int textRight = w - 1 - Core().Margin() - Core().Indent() - Core().TextMargin();
  EXPECT_LE(text.second, textRight);
  EXPECT_GT(text.second, textRight - 4);
  EXPECT_GT(text.first, w / 2);
  // The first node's button lies in its indentation at the right.
  THitInfo hit;
  tree_->GetHitTestInfoAt(w - Core().Indent() / 2, RowY(0), true, hit);
  EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemButton));
  tree_->GetHitTestInfoAt(text.second - 2, RowY(0), true, hit);
  EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemLabel));
  tree_->GetHitTestInfoAt(10, RowY(0), true, hit);
  EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemRight));
  Click(W(), w - Core().Indent() / 2, RowY(0));
  EXPECT_TRUE(Core().GetExpanded(first));
  // Under the indentation's mirror the button shows (its frame in the
  // line colour).
  auto expanded = Painted();
  EXPECT_GT(Count(expanded.get(), {w - Core().Indent(), 0, w, Row()}, Red), 0);
}

TEST_F(CellPaint, ARightToLeftTreeShowsTheRightEndOfWideContentFirst) {
  text_ = [](PLazyNode, TColumnIndex) { return String(200, L'W'); };
  tree_->SetRootNodeCount(3);
  tree_->SetBiDiMode(bdRightToLeft);
  Settle();
  ASSERT_GT(tree_->RangeX(), tree_->ClientWidth());
  EXPECT_EQ(tree_->OffsetX(), 0);
  EXPECT_EQ(tree_->EffectiveOffsetX(), tree_->RangeX() - tree_->ClientWidth());
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_HORZ, &si);
  EXPECT_EQ(si.nPos, tree_->EffectiveOffsetX());
  // A step to the left shows more of the left part.
  SendMessageW(W(), WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(tree_->EffectiveOffsetX(), tree_->RangeX() - tree_->ClientWidth() - tree_->ScrollBarOptions.HorizontalIncrement);
}

TEST_F(CellPaint, AutoBidiOrderingTurnsTheColumnsRoundWithTheMode) {
  AddColumns({50, 60, 70});
  tree_->TreeOptions().SetAutoOptions({toAutoBidiColumnOrdering});
  tree_->SetBiDiMode(bdRightToLeft);
  const auto& order = tree_->Header().Columns().PositionToIndex();
  EXPECT_EQ(order, (std::vector<TColumnIndex>{2, 1, 0}));
  tree_->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(tree_->Header().Columns().PositionToIndex(), (std::vector<TColumnIndex>{0, 1, 2}));
}

// ---------------------------------------------------------------------------
// The string tree's text information and form data

TEST_F(CellPaint, TextInformationIsCentredOnTheTextsHeight) {
  Core().SetDefaultNodeHeight(40);
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  TFont font;
  RECT r;
  String text;
  tree_->GetTextInfo(first, ColumnNone, &font, r, text);
  EXPECT_EQ(text, L"ab");
  const int textHeight = tree_->Tree().TextHeight();
  ASSERT_GT(textHeight, 0);
  const int delta = (40 - textHeight) / 2;
  EXPECT_EQ(r.top, delta);
  EXPECT_EQ(r.bottom, 40 - delta);
  // The grid line's pixel is not the text's.
  tree_->TreeOptions().SetPaintOptions(tree_->TreeOptions().PaintOptions() + toShowHorzGridLines);
  tree_->GetTextInfo(first, ColumnNone, &font, r, text);
  EXPECT_EQ(r.top, (39 - textHeight) / 2);
  // A bold font from OnPaintText comes back with its own height.
  tree_->Tree().OnPaintText = [](TLazyTreeCore*, TCanvas* canvas, PLazyNode, TColumnIndex, TVSTTextType) {
    canvas->Font()->SetHeight(-30);
  };
  tree_->GetTextInfo(first, ColumnNone, &font, r, text);
  EXPECT_EQ(font.Height(), -30);
  EXPECT_GT(r.bottom - r.top, textHeight);
}

TEST_F(CellPaint, AMultiLineNodesTextInformationKeepsToItsCell) {
  AddColumns({120, 100});
  tree_->SetRootNodeCount(1);
  PLazyNode first = Core().GetFirst();
  text_ = [](PLazyNode, TColumnIndex) { return String(60, L'W'); };
  Core().InitNode(first);
  TFont font;
  RECT single, multi;
  String text;
  tree_->GetTextInfo(first, 0, &font, single, text);
  EXPECT_GT(single.right, 120);  // one line runs on
  first->States.Include(vsMultiline);
  tree_->GetTextInfo(first, 0, &font, multi, text);
  EXPECT_LE(multi.right, 120);
}

TEST_F(CellPaint, TheDefaultTextIsFormDataOnlyWhenChangedAndOldStringOptionsAreRead) {
  TNameFiler writer;
  writer.Writing = true;
  tree_->DefineProperties(writer);
  EXPECT_FALSE(writer.Stored[L"WideDefaultText"]);
  EXPECT_FALSE(writer.Stored[L"StringOptions"]);
  tree_->Tree().SetDefaultText(L"Item");
  tree_->DefineProperties(writer);
  EXPECT_TRUE(writer.Stored[L"WideDefaultText"]);
  EXPECT_EQ(writer.Strings[L"WideDefaultText"], L"Item");
  TLazyStringTree other(nullptr);
  TNameFiler reader;
  reader.Strings = writer.Strings;
  reader.Sets[L"StringOptions"] = {L"soShowStaticText", L"soUnknown"};
  other.DefineProperties(reader);
  EXPECT_EQ(other.Tree().DefaultText(), L"Item");
  EXPECT_EQ(other.Tree().StringOptions(), TLTStringOptions{toShowStaticText});
}

// ---------------------------------------------------------------------------
// Tree files

TEST_F(CellPaint, ATreeGoesToAFileAndComesBack) {
  tree_->SetRootNodeCount(3);
  PLazyNode first = Core().GetFirst();
  Core().SetChildCount(first, 2);
  Core().ToggleNode(first);
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const String file = String(dir) + L"kov-tree-file-" + std::to_wstring(GetCurrentProcessId()) + L".tree";
  tree_->SaveToFile(file);
  TLazyStringTree other(nullptr);
  other.LoadFromFile(file);
  EXPECT_EQ(other.RootNodeCount(), 3u);
  EXPECT_EQ(other.Core().ChildCount(other.Core().GetFirst()), 2u);
  // The file is closed again: it can be deleted.
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_THROW(other.LoadFromFile(file), EFOpenError);
  EXPECT_EQ(other.RootNodeCount(), 3u);
}

TEST_F(CellPaint, AFailedSaveLeavesTheOldFileAsItWas) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const String folder = String(dir) + L"kov-tree-save-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const String file = folder + L"\\nodes.tree";
  auto bytesOf = [](const String& name) {
    TFileStream s(name, fmOpenRead);
    std::string b(static_cast<size_t>(s.GetSize()), '\0');
    s.ReadBuffer(b.data(), static_cast<int32_t>(b.size()));
    return b;
  };
  auto filesIn = [&] {
    int n = 0;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do n += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(h, &found));
    FindClose(h);
    return n;
  };
  tree_->SetRootNodeCount(3);
  tree_->SaveToFile(file);
  const std::string old = bytesOf(file);
  ASSERT_FALSE(old.empty());
  // A save that fails halfway: the application's node data cannot be written.
  tree_->SetRootNodeCount(20);
  int saved = 0;
  Core().OnSaveNode = [&](TLazyTreeCore*, PLazyNode, TStream* stream) {
    stream->WriteBuffer("data", 4);
    if (++saved == 10) throw EWriteError(L"disk full");
  };
  EXPECT_THROW(tree_->SaveToFile(file), EWriteError);
  EXPECT_EQ(saved, 10);
  EXPECT_EQ(bytesOf(file), old);
  EXPECT_EQ(filesIn(), 1);  // nothing left beside it
  // A whole save replaces it.
  Core().OnSaveNode = nullptr;
  tree_->SaveToFile(file);
  EXPECT_EQ(filesIn(), 1);
  TLazyStringTree other(nullptr);
  other.LoadFromFile(file);
  EXPECT_EQ(other.RootNodeCount(), 20u);
  // A folder that does not exist: the file's own name in the error.
  try {
    tree_->SaveToFile(folder + L"\\missing\\nodes.tree");
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message.find(L"missing"), String::npos);
  }
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

// ---------------------------------------------------------------------------
// The draw tree

TEST(DrawTreeHints, HintsOfADrawTreeAreOwnerDrawnUnlessTheEventSaysOtherwise) {
  TLazyDrawTree draw(nullptr);
  draw.SetRootNodeCount(1);
  PLazyNode node = draw.Core().GetFirst();
  EXPECT_EQ(draw.HintKindOf(node, ColumnNone), vhkOwnerDraw);
  TLTHintKind seen = vhkText;
  draw.OnGetHintKind = [&](TBaseLazyTree*, PLazyNode, TColumnIndex, TLTHintKind& kind) {
    seen = kind;
    kind = vhkText;
  };
  EXPECT_EQ(draw.HintKindOf(node, ColumnNone), vhkText);
  EXPECT_EQ(seen, vhkOwnerDraw);
  TLazyStringTree strings(nullptr);
  strings.SetRootNodeCount(1);
  EXPECT_EQ(strings.HintKindOf(strings.Core().GetFirst(), ColumnNone), vhkText);
}

TEST(DrawTreeMargins, ContentMarginsComeFromTheEventByTheirKind) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TLazyDrawTree* draw = new TLazyDrawTree(&form);
  draw->SetParent(&form);
  draw->SetAlign(alClient);
  draw->SetRootNodeCount(1);
  form.Show();
  PLazyNode node = draw->Core().GetFirst();
  EXPECT_EQ(draw->ContentMarginOfCell(node, ColumnNone, ccmtAllSides).x, 0);
  std::vector<TLTCellContentMarginType> asked;
  draw->OnGetCellContentMargin = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode, TColumnIndex,
                                     TLTCellContentMarginType type, POINT& margin) {
    EXPECT_NE(canvas, nullptr);
    EXPECT_EQ(margin.x, 0);
    asked.push_back(type);
    margin = type == ccmtTopLeftOnly ? POINT{3, 2} : type == ccmtBottomRightOnly ? POINT{5, 4} : POINT{8, 6};
  };
  const POINT all = draw->ContentMarginOfCell(node, ColumnNone, ccmtAllSides);
  EXPECT_EQ(all.x, 8);
  EXPECT_EQ(all.y, 6);
  const TTreeRect plain = draw->Core().GetDisplayRect(node, ColumnNone, true);
  const TTreeRect inner = draw->Core().GetDisplayRect(node, ColumnNone, true, false, true);
  EXPECT_EQ(inner.Left - plain.Left, 3);
  EXPECT_EQ(inner.Top - plain.Top, 2);
  EXPECT_EQ(plain.Bottom - inner.Bottom, 4);
  EXPECT_NE(std::find(asked.begin(), asked.end(), ccmtTopLeftOnly), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), ccmtBottomRightOnly), asked.end());
}

// Painted unbuffered, straight into the target, the tree gives the pixels
// of its row bitmap, and leaves the target's clip and origins as they were:
// dotted tree lines on odd and even places, selections plain and blended,
// column colours and grid lines, a picture behind the rows, an empty tree's
// message; partial windows, target points, a target with its own origins
// and clip, which shows what a target without them shows at the same place.
TEST_F(CellPaint, UnbufferedPaintingGivesTheBufferedPixelsAndLeavesTheTargetAsItWas) {
  tree_->Background.SetSize(13, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) SetPixelV(tree_->Background.Canvas()->Handle(), x, y, RGB(x * 19, y * 36, 90));
  const TLTPaintOptions lines{toShowTreeLines, toShowRoot, toShowButtons};
  struct Case {
    const char* name;
    uint32_t rows;  // each with two children, all expanded; 0: the empty tree's message
    bool columns;
    TLTPaintOptions paint;
    TLTSelectionOptions selection;
    RECT window;
    POINT target, viewport;
    bool clip;  // the target clipped to a band before the call
  };
  const int row = Row();
  RECT client;
  GetClientRect(W(), &client);
  const Case cases[] = {
      {"lines, whole window", 4, false, lines, {}, client, {0, 0}, {0, 0}, false},
      {"lines, odd window", 4, false, lines, {}, {37, 5, 211, 5 * row + 4}, {37, 5}, {0, 0}, false},
      {"lines, odd window moved", 4, false, lines, {}, {37, 5, 211, 5 * row + 4}, {4, 9}, {0, 0}, false},
      {"selection, viewport", 4, false, lines, {toFullRowSelect}, {3, 1, 300, 200}, {10, 20}, {7, 3}, false},
      {"blended selection, viewport", 4, false, lines + toUseBlendedSelection, {}, {1, 2, 300, 200}, {10, 21},
       {5, 4}, false},
      {"columns, grid lines", 3, true, lines + toShowHorzGridLines + toShowVertGridLines + toFullVertGridLines, {},
       {41, 3, 333, 300}, {2, 7}, {3, 1}, false},
      // As a parent's print chain hands it on: the dots below the rows keep
      // the rows' phase.
      {"columns, grid lines, odd origin", 3, true,
       lines + toShowHorzGridLines + toShowVertGridLines + toFullVertGridLines, {}, {41, 3, 333, 300}, {2, 7}, {2, 1},
       false},
      {"picture below the rows, clipped", 2, false, lines + toShowBackground, {}, {5, 3, 400, 300}, {1, 1}, {2, 2},
       true},
      {"empty tree", 0, false, {}, {}, {9, 7, 400, 300}, {3, 5}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_->Header().Columns().Clear();
    if (c.columns) {
      AddColumns({90, 120, 100});
      tree_->Header().Columns()[1].SetColor(clYellow);
      tree_->Header().Columns()[1].SetOptions(tree_->Header().Columns()[1].Options() - coParentColor);
      tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
    }
    tree_->TreeOptions().SetPaintOptions(c.paint);
    tree_->TreeOptions().SetSelectionOptions(c.selection);
    tree_->SetRootNodeCount(0);
    tree_->SetRootNodeCount(c.rows);
    tree_->SetEmptyListMessage(c.rows ? L"" : L"Nothing is listed here yet: the list fills as the search finds it.");
    for (PLazyNode n = Core().GetFirst(); n; n = Core().GetNextSibling(n)) {
      Core().SetChildCount(n, 2);
      if (!Core().GetExpanded(n)) Core().ToggleNode(n);
    }
    if (c.rows) tree_->SetSelected(Core().GetNextSibling(Core().GetFirst()), true);
    Settle();
    // The canvas every cell's paint events got.
    HDC cellCanvas = nullptr;
    tree_->OnBeforeCellPaint = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode, TColumnIndex, TLTCellPaintMode,
                                   const RECT&, RECT&) { cellCanvas = canvas->Handle(); };
    const RECT band{0, 30, 500, 140};
    auto paintAt = [&](TLTInternalPaintOptions options, POINT target, POINT viewport) {
      auto bmp = std::make_unique<TBitmap>(client.right + 20, client.bottom + 20, pf32bit);
      bmp->Canvas()->Brush()->SetColor(clFuchsia);
      bmp->Canvas()->FillRect({0, 0, client.right + 20, client.bottom + 20});
      HDC dc = bmp->Canvas()->Handle();
      SetViewportOrgEx(dc, viewport.x, viewport.y, nullptr);
      SetBrushOrgEx(dc, 3, 5, nullptr);
      if (c.clip) SelectClipRgn(dc, RectRegion(band));
      tree_->PaintTree(bmp->Canvas(), c.window, target, options);
      return bmp;
    };
    auto paint = [&](TLTInternalPaintOptions options) { return paintAt(options, c.target, c.viewport); };
    TLTInternalPaintOptions options{poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark,
                                    poGridLines};
    auto buffered = paint(options);
    ASSERT_TRUE(c.rows == 0 || cellCanvas != nullptr);
    EXPECT_NE(cellCanvas, buffered->Canvas()->Handle());
    auto unbuffered = paint(options + poUnbuffered);
    HDC dc = unbuffered->Canvas()->Handle();
    if (c.rows) {
      EXPECT_EQ(cellCanvas, dc);
    }
    tree_->OnBeforeCellPaint = nullptr;
    // The same window at the same device place of a target without origins.
    auto plain = paintAt(options, {c.target.x + c.viewport.x, c.target.y + c.viewport.y}, {0, 0});
    // The target as it was.
    POINT p;
    GetViewportOrgEx(dc, &p);
    EXPECT_EQ(p.x, c.viewport.x);
    EXPECT_EQ(p.y, c.viewport.y);
    GetWindowOrgEx(dc, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    GetBrushOrgEx(dc, &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 5);
    const TOwnedRegion clip(EmptyRegion());
    ASSERT_EQ(GetClipRgn(dc, clip), c.clip ? 1 : 0);
    if (c.clip) {
      EXPECT_TRUE(EqualRgn(clip, RectRegion(band)));
    }
    // The same pixels wherever the target receives the window.
    const int left = c.target.x + c.viewport.x, top = c.target.y + c.viewport.y;
    int differing = 0, differingFromPlain = 0, other = 0;
    for (int y = top; y < top + c.window.bottom - c.window.top; ++y)
      for (int x = left; x < left + c.window.right - c.window.left; ++x) {
        const COLORREF b = PixelOf(buffered.get(), x, y);
        differing += PixelOf(unbuffered.get(), x, y) != b;
        differingFromPlain += PixelOf(plain.get(), x, y) != b;
        other += b != RGB(255, 0, 255);
      }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differingFromPlain, 0);
    EXPECT_GT(other, 0);
  }
}

// ---------------------------------------------------------------------------
// Cell paint events, grid line styles, the explorer row, invalidation

// The cell paint event gets the content rectangle left after the margin,
// the indentation and the images, the rectangle its measuring pass gets;
// what it does to that rectangle moves the text and the selection, not the
// images.
TEST_F(CellPaint, TheCellPaintEventGetsTheContentAfterMarginIndentAndImages) {
  tree_->TreeOptions().SetPaintOptions({toShowRoot});
  TImageList images(16, 16);
  TBitmap square(16, 16, pf24bit);
  square.Canvas()->Brush()->SetColor(clLime);
  square.Canvas()->FillRect({0, 0, 16, 16});
  images.AddMasked(&square, clFuchsia);
  tree_->SetImages(&images);
  tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode, TLTImageKind kind, TColumnIndex, bool&, int& index) {
    if (kind == ikNormal || kind == ikSelected) index = 0;
  };
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  const TTreeRect text = Core().GetDisplayRect(first, ColumnNone, true);
  auto plain = Painted();
  RECT content{};
  int shift = 0;
  tree_->OnBeforeCellPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, TColumnIndex, TLTCellPaintMode mode,
                                 const RECT&, RECT& r) {
    if (mode != cpmPaint || n != first) return;
    content = r;
    r.left += shift;
  };
  Painted();
  EXPECT_EQ(content.left, text.Left);
  EXPECT_EQ(content.right, tree_->ClientWidth());
  EXPECT_EQ(content.top, 0);
  EXPECT_EQ(content.bottom, Row());
  // Moving the content along moves the text, and leaves the image where it was.
  shift = 30;
  auto moved = Painted();
  tree_->OnBeforeCellPaint = nullptr;
  tree_->SetImages(nullptr);
  const RECT image{0, 0, static_cast<LONG>(text.Left), Row()};
  EXPECT_EQ(Count(moved.get(), image, RGB(0, 255, 0)), Count(plain.get(), image, RGB(0, 255, 0)));
  EXPECT_GT(Count(plain.get(), image, RGB(0, 255, 0)), 0);
  const auto plainText = Span(plain.get(), RowRect(0), Black), movedText = Span(moved.get(), RowRect(0), Black);
  ASSERT_GE(plainText.first, 0);
  EXPECT_EQ(movedText.first, plainText.first + 30);
}

// Grid lines in the rows are drawn in the line style, as below the rows:
// solid lines run unbroken, dotted ones leave their gaps in the tree's
// colour over a coloured column too.
TEST_F(CellPaint, GridLinesInTheRowsFollowTheLineStyleAndLeaveGapsInTheTreesColour) {
  AddColumns({100, 100});
  tree_->Header().Columns()[0].SetColor(clYellow);
  tree_->Header().Columns()[0].SetOptions(tree_->Header().Columns()[0].Options() - coParentColor);
  tree_->TreeOptions().SetPaintOptions({toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines});
  tree_->SetRootNodeCount(4);
  const int rows = 4 * Row();
  struct Case {
    const char* name;
    TLTLineStyle style;
    bool solid;
  };
  const Case cases[] = {{"solid", lsSolid, true}, {"dotted", lsDotted, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_->LineStyle = c.style;
    auto bmp = Painted({poBackground, poColumnColor, poGridLines});
    // Column 0's vertical line, each row's bottom pixel left to the horizontal line.
    int dots = 0, gaps = 0, other = 0;
    for (int row = 0; row < 4; ++row)
      for (int y = row * Row(); y < (row + 1) * Row() - 1; ++y) {
        const COLORREF p = PixelOf(bmp.get(), 99, y);
        dots += p == Red;
        gaps += p == White;
        other += p != Red && p != White;
      }
    EXPECT_EQ(dots + gaps, rows - 4);
    if (c.solid) {
      EXPECT_EQ(gaps, 0);
    } else {
      // Every other pixel, each row starting with a dot.
      EXPECT_EQ(dots - gaps, 4 * (Row() % 2 == 0 ? 1 : 0));
    }
    EXPECT_EQ(other, 0);
    // The horizontal line under the first row, across the coloured column.
    int hDots = 0, hOther = 0;
    for (int x = 0; x < 98; ++x) {
      const COLORREF p = PixelOf(bmp.get(), x, Row() - 1);
      hDots += p == Red;
      hOther += p != Red && p != White;
    }
    EXPECT_EQ(hDots, c.solid ? 98 : 49);
    EXPECT_EQ(hOther, 0);
  }
  tree_->LineStyle = lsDotted;
}

// The explorer look's full row ends a pixel before the columns' end under
// vertical grid lines: the last line stands beside it, on the tree's colour.
TEST_F(CellPaint, TheExplorerRowStopsBeforeTheLastVerticalGridLine) {
  AddColumns({100, 100});
  tree_->TreeOptions().SetPaintOptions({toShowVertGridLines});
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  tree_->SetRootNodeCount(2);
  tree_->SetSelected(Core().GetFirst(), true);
  Core().DoStateChange({tsUseExplorerTheme});
  auto bmp = Painted({poBackground, poColumnColor, poDrawSelection, poGridLines});
  Core().DoStateChange({}, {tsUseExplorerTheme});
  // Inside the row, clear of its rounded corners.
  int selected = 0, other = 0;
  for (int y = 3; y < Row() - 3; ++y) {
    selected += PixelOf(bmp.get(), 150, y) != White;
    const COLORREF p = PixelOf(bmp.get(), 199, y);
    other += p != Red && p != White;
  }
  EXPECT_EQ(selected, Row() - 6);
  EXPECT_EQ(other, 0);
}

// Invalidating from a node down leaves a node that was never initialised
// as it is: no initialisation, and nothing to repaint for it.
TEST_F(CellPaint, InvalidatingBelowANodeNeverInitialisesIt) {
  // Far below the window: not painted, so not initialised.
  tree_->SetRootNodeCount(1000);
  int initialised = 0;
  Core().OnInitNode = [&](TLazyTreeCore*, PLazyNode, PLazyNode, TLazyNodeInitStates&) { ++initialised; };
  PLazyNode last = Core().GetLastNoInit();
  ASSERT_FALSE(last->States.Contains(vsInitialized));
  ValidateRect(W(), nullptr);
  tree_->InvalidateToBottom(last);
  EXPECT_EQ(initialised, 0);
  EXPECT_FALSE(last->States.Contains(vsInitialized));
  EXPECT_FALSE(Invalidated());
  // An initialised node in the window invalidates from its row down.
  PLazyNode first = Core().GetFirst();
  ASSERT_TRUE(first->States.Contains(vsInitialized));
  ValidateRect(W(), nullptr);
  tree_->InvalidateToBottom(first);
  EXPECT_TRUE(Invalidated());
  Core().OnInitNode = nullptr;
}


}  // namespace
