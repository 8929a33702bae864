// The tree window under real messages: frame and header, tree-view
// messages from outside, keys, mouse, header mouse, painting into memory
// bitmaps, 64-bit scrolling, and the two ways the program uses the tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "gui/RealPointer.h"
#include "gui/ScreenCopy.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Rows read "Row <index>/<column>".
class TreeWindow : public TreeOnForm {
 protected:
  // Columns captioned "Column <index>".
  void AddColumns(std::initializer_list<int> widths) {
    for (int w : widths) {
      TLazyTreeColumn& c = tree_->Header().Columns().Add();
      c.SetWidth(w);
      c.SetText(L"Column " + std::to_wstring(c.Index()));
    }
  }
  void ShowHeader(int height = 24) {
    tree_->Header().SetHeight(height);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
    Settle();
  }
  RECT Client() {
    RECT r;
    GetClientRect(W(), &r);
    return r;
  }
  // A screen point in the header at client x (the header is above y 0).
  POINT HeaderScreen(int x) {
    POINT p{x, -tree_->Header().Height() / 2};
    ClientToScreen(W(), &p);
    return p;
  }
  void HeaderDown(int x, bool dbl = false) {
    POINT s = HeaderScreen(x);
    SendMessageW(W(), dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  }
  void HeaderMoveTo(int x) {
    SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, -tree_->Header().Height() / 2));
  }
  void HeaderUp(int x) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(x, -tree_->Header().Height() / 2)); }
  // A row's top plus 5 px.
  int RowY(int row) { return row * static_cast<int>(tree_->Tree().DefaultNodeHeight()) + 5; }
};

TEST(TreeWindowDefaults, AFreshTreeHasItsDefaultSizeAndNoNodes) {
  TLazyStringTree tree(nullptr);
  EXPECT_EQ(tree.Width(), 200);
  EXPECT_EQ(tree.Height(), 100);
  EXPECT_EQ(tree.Tree().DefaultNodeHeight(), 18u);
  EXPECT_EQ(tree.Tree().Indent(), 18);
  EXPECT_EQ(tree.Tree().Margin(), 4);
  EXPECT_EQ(tree.Tree().TextMargin(), 4);
  EXPECT_EQ(tree.RootNodeCount(), 0u);
  EXPECT_TRUE(tree.DoubleBuffered());
  EXPECT_TRUE(tree.TabStop());
}

TEST_F(TreeWindow, DialogCodeAsksForArrowsAndCharactersAndTabsWhenWanted) {
  EXPECT_EQ(SendMessageW(W(), WM_GETDLGCODE, 0, 0), 0x81);
  tree_->WantTabs = true;
  EXPECT_EQ(SendMessageW(W(), WM_GETDLGCODE, 0, 0), 0x83);
}

TEST_F(TreeWindow, TheHeaderTakesItsHeightFromTheClientAreaAndAnswersAsBorder) {
  AddColumns({100, 100, 100});
  const RECT before = Client();
  ShowHeader(24);
  const RECT after = Client();
  EXPECT_EQ(before.bottom - after.bottom, 24);
  POINT s = HeaderScreen(30);
  EXPECT_EQ(SendMessageW(W(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)), HTBORDER);
  POINT c{30, 10};
  ClientToScreen(W(), &c);
  EXPECT_EQ(SendMessageW(W(), WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), HTCLIENT);
  tree_->Header().SetOptions(tree_->Header().Options() - hoVisible);
  Settle();
  EXPECT_EQ(Client().bottom, before.bottom);
}

TEST_F(TreeWindow, TreeViewMessagesAnswerOnlyForLiveNodes) {
  tree_->SetRootNodeCount(3);
  PLazyNode first = tree_->Tree().GetFirst();
  tree_->Tree().SetChildCount(first, 2);
  tree_->Tree().ToggleNode(first);
  tree_->SetFocusedNode(first);
  tree_->SetSelected(first, true);
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(first);
  wchar_t text[32] = {};
  item.pszText = text;
  item.cchTextMax = 32;
  ASSERT_EQ(SendMessageW(W(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 1);
  // Focused, selected and expanded, no state image, no overlay.
  EXPECT_EQ(item.state, 0x23u | (0u << 12) | (0u << 8));
  EXPECT_EQ(item.stateMask, 0xFF2Fu);
  EXPECT_STREQ(text, L"Row 0/-1");
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = reinterpret_cast<HTREEITEM>(tree_->Tree().GetFirstChild(first));
  ASSERT_EQ(SendMessageW(W(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.top, 18);
  EXPECT_EQ(SendMessageW(W(), TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(W(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(first)),
            reinterpret_cast<LRESULT>(tree_->Tree().GetFirstChild(first)));

  // A freed node, a made-up handle and a missing record all get 0.
  PLazyNode last = tree_->Tree().GetLastChild(tree_->Tree().RootNode());
  tree_->Tree().DeleteNode(last);
  for (LPARAM handle : {reinterpret_cast<LPARAM>(last), LPARAM{0x12345678}}) {
    item.hItem = reinterpret_cast<HTREEITEM>(handle);
    EXPECT_EQ(SendMessageW(W(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    *reinterpret_cast<LPARAM*>(&r) = handle;
    EXPECT_EQ(SendMessageW(W(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(SendMessageW(W(), TVM_GETNEXTITEM, TVGN_NEXT, handle), 0);
  }
  EXPECT_EQ(SendMessageW(W(), TVM_GETITEMW, 0, 0), 0);
  EXPECT_EQ(SendMessageW(W(), TVM_GETITEMRECT, 0, 0), 0);
}

TEST_F(TreeWindow, RightExpandsThenEntersAndLeftCollapsesThenLeaves) {
  tree_->SetRootNodeCount(2);
  PLazyNode first = tree_->Tree().GetFirst();
  tree_->Tree().SetChildCount(first, 2);
  tree_->SetFocusedNode(first);
  SendKey(W(), VK_RIGHT);
  EXPECT_TRUE(tree_->Tree().GetExpanded(first));
  EXPECT_EQ(tree_->FocusedNode(), first);
  SendKey(W(), VK_RIGHT);
  EXPECT_EQ(tree_->FocusedNode(), tree_->Tree().GetFirstChild(first));
  SendKey(W(), VK_LEFT);
  EXPECT_EQ(tree_->FocusedNode(), first);
  EXPECT_TRUE(tree_->Tree().GetExpanded(first));
  SendKey(W(), VK_LEFT);
  EXPECT_FALSE(tree_->Tree().GetExpanded(first));
  SendKey(W(), VK_DOWN);
  EXPECT_EQ(tree_->FocusedNode(), tree_->Tree().GetNextSibling(first));
  EXPECT_TRUE(tree_->Selected(tree_->FocusedNode()));
  EXPECT_EQ(tree_->Tree().SelectedCount(), 1);
}

TEST_F(TreeWindow, AnAnimatedToggleSlidesTheRowsAndEndsWithTheNewRowsPainted) {
  tree_->Tree().SetAnimationDuration(40);
  ASSERT_TRUE(tree_->Tree().AnimationOptions().Contains(toAnimatedToggle));
  tree_->SetRootNodeCount(3);
  PLazyNode first = tree_->Tree().GetFirst();
  tree_->Tree().SetChildCount(first, 4);
  UpdateWindow(W());
  // A click on the node's button.
  Click(W(), tree_->ButtonX(1) + 2, RowY(0));
  EXPECT_TRUE(tree_->Tree().GetExpanded(first));
  EXPECT_FALSE(tree_->Tree().HasState(tsInAnimation));
  Settle();
  // Row 5 now holds the second top-level node.
  EXPECT_EQ(tree_->Tree().GetNodeAt(0, RowY(5)), tree_->Tree().GetNextSibling(first));
  Click(W(), tree_->ButtonX(1) + 2, RowY(0));
  EXPECT_FALSE(tree_->Tree().GetExpanded(first));
  EXPECT_FALSE(tree_->Tree().HasState(tsInAnimation));
}

TEST_F(TreeWindow, EndShowsTheLastNodeOfContentBeyondThirtyTwoBits) {
  tree_->Tree().SetDefaultNodeHeight(60000);
  tree_->SetRootNodeCount(40000);
  tree_->SetFocusedNode(tree_->Tree().GetFirst());
  Settle();
  EXPECT_EQ(tree_->RangeY(), int64_t{40000} * 60000);
  SendKey(W(), VK_END);
  PLazyNode last = tree_->Tree().GetLast();
  EXPECT_EQ(tree_->FocusedNode(), last);
  // The row is taller than the client: its top is shown.
  TTreeRect r = tree_->Tree().GetDisplayRect(last, ColumnNone, false);
  EXPECT_EQ(r.Top, 0);
  // The scroll bar is scaled into its 32 bits and follows.
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_GT(tree_->VerticalScrollScale(), 1);
  EXPECT_EQ(si.nPos, -tree_->OffsetY() / tree_->VerticalScrollScale());
  // The bar's end is the content's end.
  SendMessageW(W(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(tree_->OffsetY(), tree_->ClientHeight() - tree_->RangeY());
  si.fMask = SIF_ALL;
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_GE(si.nPos + static_cast<int>(si.nPage), si.nMax);
  EXPECT_EQ(tree_->Tree().GetNodeAt(0, tree_->ClientHeight() - 1), last);
  SendMessageW(W(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(tree_->OffsetY(), 0);
  si.fMask = SIF_ALL;
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(TreeWindow, ClicksSelectAndShiftExtendsAndColumnClicksNeedOneColumn) {
  AddColumns({120, 120, 120});
  tree_->Tree().TreeOptions().SetSelectionOptions(tree_->Tree().SelectionOptions() + toMultiSelect + toFullRowSelect);
  tree_->SetRootNodeCount(20);
  std::vector<TColumnIndex> clicks;
  tree_->OnColumnClick = [&](TBaseLazyTree*, TColumnIndex c, TShiftState) { clicks.push_back(c); };
  Click(W(), 150, RowY(2));
  EXPECT_EQ(tree_->FocusedNode()->Index, 2u);
  // Without toExtendedFocus a click focuses the main column, wherever it hit.
  EXPECT_EQ(tree_->FocusedColumn(), 0);
  {
    TModifiers shift(ssShift);
    SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(30, RowY(5)));
    SendMessageW(W(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(30, RowY(5)));
  }
  EXPECT_EQ(tree_->Tree().SelectedCount(), 4);
  // Down in column 0, up in column 2: no column click.
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, RowY(1)));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(300, RowY(1)));
  EXPECT_EQ(clicks, (std::vector<TColumnIndex>{1, 0}));
  EXPECT_EQ(tree_->Tree().SelectedCount(), 1);
}

TEST_F(TreeWindow, TheHeaderSortsOnClicksResizesAtSplittersAndMovesDraggedColumns) {
  AddColumns({100, 100, 100});
  ShowHeader(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoDblClickResize);
  tree_->SetRootNodeCount(5);
  std::vector<TColumnIndex> clicked;
  tree_->OnHeaderClick = [&](TLTHeader* h, const TLTHeaderHitInfo& hit) {
    clicked.push_back(hit.Column);
    if (hit.HitPosition.Contains(hhiOnColumn)) h->SetSortColumn(hit.Column);
  };
  HeaderDown(150);
  HeaderUp(150);
  EXPECT_EQ(clicked, std::vector<TColumnIndex>{1});
  EXPECT_EQ(tree_->Header().SortColumn(), 1);
  // Down in one column and up in another is a click on no column.
  HeaderDown(150);
  HeaderUp(250);
  EXPECT_EQ(clicked, (std::vector<TColumnIndex>{1, ColumnNone}));
  EXPECT_EQ(tree_->Header().SortColumn(), 1);

  // The splitter right of column 0 drags its width: the first move starts
  // the tracking, then the width runs from the column's left edge.
  HeaderDown(101);
  HeaderMoveTo(121);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 100);
  HeaderMoveTo(141);
  HeaderUp(141);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 141);
  EXPECT_EQ(clicked.size(), 2u);
  // Escape ends a tracking where it is.
  HeaderDown(142);
  HeaderMoveTo(160);
  HeaderMoveTo(181);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 181);
  SendKey(W(), VK_ESCAPE);
  EXPECT_FALSE(tree_->Header().States.Contains(hsColumnWidthTracking));
  HeaderMoveTo(200);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 181);
  tree_->Header().Columns()[0].SetWidth(140);

  // Position 0 dropped on the right half of position 2.
  std::vector<std::pair<TColumnIndex, int>> dragged;
  tree_->OnHeaderDragged = [&](TLTHeader*, TColumnIndex c, int old) { dragged.emplace_back(c, old); };
  HeaderDown(50);
  HeaderMoveTo(120);
  HeaderMoveTo(330);
  HeaderUp(330);
  EXPECT_EQ(tree_->Header().Columns().PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(dragged[0], std::make_pair(TColumnIndex{0}, 0));
  EXPECT_EQ(clicked.size(), 2u);
  // A drag ended with Escape moves nothing.
  HeaderDown(50);
  HeaderMoveTo(200);
  SendKey(W(), VK_ESCAPE);
  EXPECT_EQ(tree_->Header().Columns().PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
}

TEST_F(TreeWindow, ADoubleClickOnASplitterFitsTheColumnToTheRowsInView) {
  AddColumns({300, 100});
  ShowHeader(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoDblClickResize);
  TLazyTreeColumn& c = tree_->Header().Columns()[0];
  c.SetOptions(c.Options() + coSmartResize);
  tree_->SetRootNodeCount(1000);
  // Row 500 is far out of view and very wide.
  tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
    s = n->Index == 500 ? String(100, L'W') : L"ab";
  };
  HeaderDown(300, true);
  EXPECT_LT(c.Width(), 100);
  c.SetOptions(c.Options() - coSmartResize);
  HeaderDown(c.Width(), true);
  EXPECT_GT(c.Width(), 300);
}

TEST_F(TreeWindow, PaintingShowsTheEmptyListMessageSelectionAndFocus) {
  tree_->SetEmptyListMessage(L"Nothing here");
  auto empty = Paint(tree_);
  EXPECT_GT(CountColor(empty.get(), {0, 0, 200, 30}, ColorToRGB(clGrayText)), 10);

  tree_->SetEmptyListMessage(String());
  tree_->SetRootNodeCount(10);
  tree_->SetFocus();
  PLazyNode second = tree_->Tree().GetNext(tree_->Tree().GetFirst());
  tree_->SetFocusedNode(second);
  tree_->SetSelected(second, true);
  Settle();
  auto bmp = Paint(tree_);
  const COLORREF highlight = ColorToRGB(clHighlight);
  const int h = static_cast<int>(tree_->Tree().DefaultNodeHeight());
  EXPECT_GT(CountColor(bmp.get(), {0, h, 200, 2 * h}, highlight), 100);
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 200, h}, highlight), 0);
  EXPECT_EQ(CountColor(bmp.get(), {0, 2 * h, 200, 10 * h}, highlight), 0);
  // The text of row 1 is drawn in the selection text colour.
  EXPECT_GT(CountColor(bmp.get(), {0, h, 200, 2 * h}, ColorToRGB(clHighlightText)), 10);
}

TEST_F(TreeWindow, DottedTreeLinesStayContinuousOverOddRowHeights) {
  tree_->Tree().SetDefaultNodeHeight(17);
  tree_->Tree().TreeOptions().SetPaintOptions(tree_->Tree().PaintOptions() + toShowTreeLines + toShowRoot);
  tree_->SetRootNodeCount(1);
  tree_->Tree().SetChildCount(tree_->Tree().GetFirst(), 6);
  tree_->FullExpand();
  Settle();
  auto bmp = Paint(tree_);
  // The children's vertical line runs at x = indent + indent / 2 through rows 1 to 5.
  const int x = tree_->Tree().Indent() + tree_->Tree().Indent() / 2;
  const COLORREF line = ColorToRGB(tree_->Colors.TreeLineColor);
  int longestGap = 0, gap = 0;
  for (int y = 17; y < 17 * 6; ++y) {
    if (PixelOf(bmp.get(), x, y) == line) gap = 0;
    else longestGap = std::max(longestGap, ++gap);
  }
  EXPECT_EQ(longestGap, 1);
}

TEST_F(TreeWindow, TheSortGlyphAndHotLookOfTheHeader) {
  AddColumns({150, 150});
  ShowHeader(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoHotTrack);
  tree_->Header().SetSortColumn(1);
  tree_->Header().SetSortDirection(sdDescending);
  // The header painted into a bitmap: the sort glyph's black pixels sit in
  // column 1 only.
  TBitmap bmp(500, 24, pf32bit);
  tree_->PaintHeader(bmp.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(CountColor(&bmp, {0, 0, 145, 24}, RGB(0, 0, 0)) > 0, true);  // caption text
  tree_->Header().SetSortColumn(ColumnNone);
  TBitmap plain(500, 24, pf32bit);
  tree_->PaintHeader(plain.Canvas()->Handle(), 0, 0);
  // The glyph stands right of the caption in column 1 only.
  auto differing = [&](const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += PixelOf(&bmp, x, y) != PixelOf(&plain, x, y);
    return n;
  };
  EXPECT_GT(differing({150, 0, 300, 24}), 8);
  EXPECT_EQ(differing({0, 0, 150, 24}), 0);
  // The hot column goes cold within 50 ms of the mouse leaving.
  POINT s = HeaderScreen(50);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(s.x, s.y));
  EXPECT_EQ(tree_->Header().Columns().HoverIndex, 0);
  SetCursorPos(0, 0);
  EXPECT_TRUE(WaitFor([&] { return tree_->Header().Columns().HoverIndex == ColumnNone; }, 1000));
}

// The search-result list: rows by index, texts drawn in runs by the owner,
// a double click reading the focused node.
TEST_F(TreeWindow, TheSearchListDrawsItsOwnRunsAndReadsTheFocusedNodeOnDoubleClick) {
  AddColumns({100, 250, 120});
  ShowHeader(24);
  for (int i = 0; i < 3; ++i) {
    TLazyTreeColumn& c = tree_->Header().Columns()[i];
    c.SetOptions(c.Options() + coSmartResize);
  }
  tree_->Tree().TreeOptions().SetSelectionOptions(tree_->Tree().SelectionOptions() + toFullRowSelect);
  tree_->SetRootNodeCount(100000);
  int runs = 0;
  tree_->Tree().OnDrawText = [&](TLazyTreeCore*, TCanvas* canvas, PLazyNode, TColumnIndex column, const String& text,
                                 const TTreeRect& r, bool& defaultDraw) {
    if (column != 1) return;
    defaultDraw = false;
    // Three runs: before, the match in red, after.
    const size_t third = text.size() / 3;
    int x = static_cast<int>(r.Left);
    for (int run = 0; run < 3; ++run) {
      String part = text.substr(run * third, run == 2 ? String::npos : third);
      canvas->Font()->SetColor(run == 1 ? clRed : clWindowText);
      canvas->TextOut(x, static_cast<int>(r.Top), part);
      x += canvas->TextWidth(part);
      ++runs;
    }
  };
  auto bmp = Paint(tree_);
  EXPECT_GE(runs, 3 * 10);
  EXPECT_GT(CountColor(bmp.get(), {100, 0, 350, 100}, RGB(255, 0, 0)), 5);
  uint32_t read = UINT32_MAX;
  tree_->OnDblClick = [&](TObject*) { read = tree_->FocusedNode() ? tree_->FocusedNode()->Index : UINT32_MAX; };
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, RowY(3)));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(200, RowY(3)));
  SendMessageW(W(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, RowY(3)));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(200, RowY(3)));
  EXPECT_EQ(read, 3u);
  SendKey(W(), VK_END);
  EXPECT_EQ(tree_->FocusedNode()->Index, 99999u);
}

// The disk tree: nodes carrying objects, fully expanded, sorted by header
// clicks, reporting focus changes at once.
TEST_F(TreeWindow, TheDiskTreeSortsByHeaderClicksAndReportsFocusChangesAtOnce) {
  struct TDisk : TObject {
    String Name;
    int64_t Size;
    TDisk(String n, int64_t s) : Name(std::move(n)), Size(s) {}
  };
  std::vector<std::unique_ptr<TDisk>> disks;
  AddColumns({160, 100, 70, 160});
  tree_->Header().Columns()[2].SetAlignment(taRightJustify);
  ShowHeader(20);
  tree_->Tree().SetNodeDataSize(sizeof(TObject*));
  auto add = [&](PLazyNode parent, const wchar_t* name, int64_t size) {
    disks.push_back(std::make_unique<TDisk>(name, size));
    PLazyNode n = tree_->Tree().AddChild(parent);
    *tree_->Tree().GetNodeData<TObject*>(n) = disks.back().get();
    return n;
  };
  auto diskOf = [&](PLazyNode n) { return static_cast<TDisk*>(*tree_->Tree().GetNodeData<TObject*>(n)); };
  tree_->Tree().OnGetText = [&](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
    s = c == 2 ? std::to_wstring(diskOf(n)->Size) : diskOf(n)->Name;
  };
  tree_->Tree().OnCompareNodes = [&](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex c, int32_t& r) {
    if (c == 2) r = diskOf(a)->Size < diskOf(b)->Size ? -1 : diskOf(a)->Size > diskOf(b)->Size;
    else r = diskOf(a)->Name.compare(diskOf(b)->Name);
  };
  // As the dialog does: a new column ascending (size descending), the same column flips.
  tree_->OnHeaderClick = [&](TLTHeader* h, const TLTHeaderHitInfo& hit) {
    if (hit.Column == h->SortColumn()) {
      h->SetSortDirection(h->SortDirection() == sdAscending ? sdDescending : sdAscending);
    } else {
      h->SetSortColumn(hit.Column);
      h->SetSortDirection(hit.Column == 2 ? sdDescending : sdAscending);
    }
    tree_->SortTree(h->SortColumn(), h->SortDirection());
  };
  PLazyNode d0 = add(nullptr, L"Disk B", 500);
  add(d0, L"Volume Z", 20);
  add(d0, L"Volume A", 30);
  add(nullptr, L"Disk A", 100);
  tree_->FullExpand();
  int changes = 0;
  tree_->Tree().OnChange = [&](TLazyTreeCore*, PLazyNode) { ++changes; };
  HeaderDown(20);
  HeaderUp(20);
  EXPECT_EQ(diskOf(tree_->Tree().GetFirst())->Name, L"Disk A");
  EXPECT_EQ(diskOf(tree_->Tree().GetFirstChild(tree_->Tree().GetLastChild(tree_->Tree().RootNode())))->Name, L"Volume A");
  HeaderDown(20);
  HeaderUp(20);
  EXPECT_EQ(diskOf(tree_->Tree().GetFirst())->Name, L"Disk B");
  HeaderDown(300);
  HeaderUp(300);
  EXPECT_EQ(tree_->Header().SortDirection(), sdDescending);
  EXPECT_EQ(diskOf(tree_->Tree().GetFirst())->Name, L"Disk B");
  // Focus moves by click: OnChange comes without waiting for a timer.
  const int before = changes;
  Click(W(), 40, RowY(1));
  EXPECT_GT(changes, before);
  EXPECT_EQ(tree_->FocusedNode(), tree_->Tree().GetFirstChild(tree_->Tree().GetFirst()));
}

}  // namespace

namespace {

// What the header menu showed while its loop ran (read from a timer inside it).
struct TShownMenu {
  int count = -1;
  std::vector<std::wstring> captions;
  std::vector<UINT> states;
  std::vector<WPARAM> keys;  // posted to pick an item; none closes the menu
  int ticks = 0;
  DWORD openedAt = 0;
  bool acted = false;
  // Each item's picture (hbmpItem): its size and pixels (0xAARRGGBB, top
  // row first); none: empty.
  std::vector<SIZE> pictureSizes;
  std::vector<std::vector<uint32_t>> pictures;
  // Pixels of the menu window on the screen, by colour, read until
  // `painted` holds for them (read only when it is given).
  std::function<bool(const std::vector<COLORREF>&)> painted;
  std::vector<COLORREF> screen;
  bool grabbed = false;
};

std::vector<uint32_t> PixelsOf(HBITMAP b, SIZE& size) {
  BITMAP bm{};
  GetObjectW(b, sizeof(bm), &bm);
  size = {bm.bmWidth, bm.bmHeight};
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, b, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return px;
}

std::vector<COLORREF> ScreenOfWindow(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  const guitest::TScreenCopy copy(r);
  std::vector<COLORREF> out;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) {
      const uint32_t p = copy.Pixel(x, y);  // 0x00RRGGBB
      out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  return out;
}
TShownMenu* shownMenu = nullptr;

void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
  if (!shownMenu) return;  // a tick left over from a menu that closed
  TShownMenu& s = *shownMenu;
  HWND w = FindWindowW(L"#32768", nullptr);
  if (!w || !IsWindowVisible(w)) {
    if (++s.ticks > 100) EndMenu();  // never shown: do not hang
    return;
  }
  if (s.count < 0) {
    auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
    s.count = GetMenuItemCount(menu);
    for (int i = 0; i < s.count; ++i) {
      wchar_t text[128] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      s.captions.push_back(text);
      s.states.push_back(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION));
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_BITMAP;
      GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
      SIZE size{};
      s.pictures.push_back(info.hbmpItem ? PixelsOf(info.hbmpItem, size) : std::vector<uint32_t>{});
      s.pictureSizes.push_back(size);
    }
    s.openedAt = GetTickCount();
    return;  // painted by the next tick
  }
  // The menu's pixels reach the screen some ticks after it opened; it stays
  // open until they do (or the ticks run out and the checks see the last read).
  if (s.painted && !s.grabbed) {
    s.screen = ScreenOfWindow(w);
    s.grabbed = s.painted(s.screen) || ++s.ticks > 250;
    if (!s.grabbed) return;
  }
  // Held open for a screenshot when asked.
  const char* hold = getenv("KOV_TREE_MENU_HOLD_MS");
  if (!s.acted && (!hold || GetTickCount() - s.openedAt >= static_cast<DWORD>(atoi(hold)))) {
    s.acted = true;
    if (s.keys.empty()) {
      EndMenu();
    } else {
      for (WPARAM k : s.keys) {
        PostMessageW(w, WM_KEYDOWN, k, 0);
        PostMessageW(w, WM_KEYUP, k, 0);
      }
    }
  }
}

// A right click on the header at screen point `s`; returns what its menu
// showed (the keys posted to it pick an item).
TShownMenu ShowHeaderMenu(HWND w, POINT s, std::vector<WPARAM> keys = {},
                          std::function<bool(const std::vector<COLORREF>&)> painted = nullptr) {
  TShownMenu shown;
  shown.keys = std::move(keys);
  shown.painted = std::move(painted);
  shownMenu = &shown;
  // The pointer away from where the menu opens: left over one of its items
  // by an earlier test, it would choose that item before the keys come.
  const POINT corner = guitest::ScreenCorner();
  guitest::MovePointerTo(corner);
  EXPECT_TRUE(guitest::PointerArrivedAt(corner));
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadOpenMenu);
  SendMessageW(w, WM_NCRBUTTONUP, HTBORDER, MAKELPARAM(s.x, s.y));
  KillTimer(nullptr, timer);
  shownMenu = nullptr;
  return shown;
}

}  // namespace

TEST_F(TreeWindow, ARightClickOnTheHeaderShowsTheColumnMenu) {
  AddColumns({100, 100, 100});
  ShowHeader(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoAutoColumnPopupMenu + hoDblClickResize);
  tree_->SetRootNodeCount(5);
  std::vector<std::pair<TColumnIndex, bool>> changes;
  tree_->OnColumnVisibilityChanged = [&](TBaseLazyTree*, TColumnIndex c, bool v) { changes.emplace_back(c, v); };
  tree_->Header().Columns()[2].SetOptions(tree_->Header().Columns()[2].Options() - coVisible);
  const POINT s = HeaderScreen(50);
  TShownMenu shown = ShowHeaderMenu(W(), s);
  ASSERT_EQ(shown.count, 5);
  EXPECT_EQ(shown.captions[0], L"&Resize All Columns To Fit");
  EXPECT_TRUE(shown.states[1] & MF_SEPARATOR);
  EXPECT_EQ(shown.captions[2], L"Column 0");
  EXPECT_TRUE(shown.states[2] & MF_CHECKED);
  EXPECT_TRUE(shown.states[3] & MF_CHECKED);
  EXPECT_FALSE(shown.states[4] & MF_CHECKED);  // the hidden column
  EXPECT_TRUE(changes.empty());

  // Picked with the keyboard: the hidden column comes back.
  ShowHeaderMenu(W(), s, {VK_UP, VK_RETURN});
  EXPECT_TRUE(tree_->Header().Columns()[2].Visible());
  EXPECT_EQ(changes, (std::vector<std::pair<TColumnIndex, bool>>{{2, true}}));

  // Without the option and without a menu of its own, a right click shows nothing.
  tree_->Header().SetOptions(tree_->Header().Options() - hoAutoColumnPopupMenu);
  EXPECT_EQ(SendMessageW(W(), WM_NCRBUTTONUP, HTBORDER, MAKELPARAM(s.x, s.y)), 0);
}

TEST_F(TreeWindow, AColumnMenuSharedByTwoTreesFitsTheTreeItPoppedUpFor) {
  // The program's own menu serves this tree and a second one below it.
  TLTHeaderPopupMenu menu(nullptr);
  menu.Options = {poResizeToFitItem};
  auto* second = new TLazyStringTree(form_);
  second->SetParent(form_);
  second->SetAlign(alBottom);
  second->SetHeight(150);
  std::vector<TLTHeader*> fitted;
  for (TLazyStringTree* t : {tree_, second}) {
    for (int i = 0; i < 2; ++i) t->Header().Columns().Add().SetWidth(100);
    t->Header().SetHeight(24);
    t->Header().SetOptions(t->Header().Options() + hoVisible);
    t->SetRootNodeCount(3);
    t->SetHeaderPopupMenu(&menu);
    t->OnAfterAutoFitColumns = [&](TLTHeader* header) { fitted.push_back(header); };
  }
  Settle();
  // The fit item is the first: picked on each tree in turn.
  ShowHeaderMenu(W(), HeaderScreen(50), {VK_DOWN, VK_RETURN});
  POINT s{50, -12};
  ClientToScreen(second->Handle(), &s);
  ShowHeaderMenu(second->Handle(), s, {VK_DOWN, VK_RETURN});
  EXPECT_EQ(fitted, (std::vector<TLTHeader*>{&tree_->Header(), &second->Header()}));
  for (TLazyStringTree* t : {tree_, second}) t->SetHeaderPopupMenu(nullptr);
}

TEST_F(TreeWindow, TheColumnMenuShowsEachColumnsImageFromTheHeaderList) {
  AddColumns({100, 100, 100});
  ShowHeader(24);
  tree_->Header().SetOptions(tree_->Header().Options() + hoAutoColumnPopupMenu + hoShowImages);
  // A lime image and a red one whose top-left 4 x 4 corner is transparent.
  TImageList images(16, 16);
  TBitmap strip(32, 16, pf24bit);
  strip.Canvas()->Brush()->SetColor(clLime);
  strip.Canvas()->FillRect({0, 0, 16, 16});
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect({16, 0, 32, 16});
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect({16, 0, 20, 4});
  images.AddMasked(&strip, clFuchsia);
  tree_->Header().SetImages(&images);
  tree_->Header().Columns()[0].SetImageIndex(0);
  tree_->Header().Columns()[1].SetImageIndex(1);
  const POINT s = HeaderScreen(50);
  auto showsBoth = [](const std::vector<COLORREF>& screen) {
    return std::count(screen.begin(), screen.end(), RGB(0, 255, 0)) >= 200 &&
           std::count(screen.begin(), screen.end(), RGB(255, 0, 0)) >= 200;
  };
  TShownMenu shown = ShowHeaderMenu(W(), s, {}, showsBoth);
  ASSERT_EQ(shown.count, 3);
  // Column 0: all lime; column 1: red, its clear corner in the menu's
  // colour; column 2 has no image and no picture.
  ASSERT_EQ(shown.pictureSizes[0].cx, 16);
  ASSERT_EQ(shown.pictureSizes[0].cy, 16);
  EXPECT_EQ(std::count(shown.pictures[0].begin(), shown.pictures[0].end(), 0xFF00FF00u), 256);
  ASSERT_EQ(shown.pictures[1].size(), 256u);
  EXPECT_EQ(shown.pictures[1][8 * 16 + 8], 0xFFFF0000u);
  const COLORREF menu = GetSysColor(COLOR_MENU);
  EXPECT_EQ(shown.pictures[1][1 * 16 + 1],
            0xFF000000u | (GetRValue(menu) << 16) | (GetGValue(menu) << 8) | GetBValue(menu));
  EXPECT_EQ(std::count(shown.pictures[1].begin(), shown.pictures[1].end(), 0xFFFF0000u), 256 - 16);
  EXPECT_TRUE(shown.pictures[2].empty());
  // And the menu on the screen shows them.
  EXPECT_GE(std::count(shown.screen.begin(), shown.screen.end(), RGB(0, 255, 0)), 200);
  EXPECT_GE(std::count(shown.screen.begin(), shown.screen.end(), RGB(255, 0, 0)), 200);

  // Without hoShowImages the items carry no pictures.
  tree_->Header().SetOptions(tree_->Header().Options() - hoShowImages);
  shown = ShowHeaderMenu(W(), s);
  ASSERT_EQ(shown.count, 3);
  for (const auto& p : shown.pictures) EXPECT_TRUE(p.empty());
  tree_->Header().SetImages(nullptr);
}
