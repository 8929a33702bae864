// The tree window's mouse and scrolling under real messages: the column a
// press focuses, the button states, right and middle clicks, double clicks,
// hot tracking and the mouse leaving, and the offsets, bars and the rows
// and columns brought into view.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "gui/Menus.h"
#include "tree/LazyTreesWindow.h"
#include "TreeOnForm.h"

using namespace guitest;

namespace {

// Drives a tree window with mouse, key and scroll messages and checks the focus, selection, hot
// node, offsets and update region they leave. The fixture gives cells predictable texts, appends
// columns and turns a row and column into a client point, which the tests pass back as message
// coordinates. Messages are sent synchronously, so a check can follow its message directly. Tests
// that scroll under the mouse also place the real pointer, because the tree looks there rather
// than at the last message. Where repainting is checked, pending paint is flushed first so that
// the update region belongs to the step under test.
class TreeMouse : public TreeOnForm {
 protected:
  // Names repeat after five nodes: node 3 reads "delta-0" in column 0, and node 5 starts again
  // with "alpha-0". Column 2 shares no first letter with them, so a search that read the wrong
  // column would find nothing.
  String RowText(PLazyNode n, TColumnIndex c) override {
    const wchar_t* names[] = {L"alpha", L"bravo", L"charlie", L"delta", L"echo"};
    if (c == 2) return L"zulu" + std::to_wstring(n->Index);
    return String(names[n->Index % 5]) + L"-" + std::to_wstring(c);
  }
  // Appends to the columns already there, so a test can call it twice to mix widths.
  void Columns(int count, int width = 120) {
    for (int i = 0; i < count; ++i) tree_->Header().Columns().Add().SetWidth(width);
  }
  // A point on a node's text in a column (client coordinates).
  POINT OnText(int row, TColumnIndex column) {
    // Both bounds stay 0 for a negative column, so in a tree without columns the text is measured
    // from the client's left edge.
    int64_t left = 0, right = 0;
    if (column >= 0) tree_->Header().Columns().GetColumnBounds(column, left, right);
    // The row must hold a node, since its depth sets the indent below.
    PLazyNode node = Core().GetNodeAt(0, RowY(row));
    // Steps past both margins and 3 pixels more, to land inside the text and not on its edge.
    int x = static_cast<int>(left) + Core().Margin() + Core().TextMargin() + 3;
    // The indent applies in the main column or in a tree without columns. Elsewhere the text
    // starts right after the margins, whatever the node's depth.
    if (column == tree_->Header().MainColumn() || column < 0) x += tree_->IndentLevels(node) * Core().Indent();
    return {x, RowY(row)};
  }
  // SendMessageW returns after the window has handled the message. The keys go in wParam as the
  // buttons and modifiers held, and p must be in client coordinates.
  void Send(UINT msg, POINT p, WPARAM keys = 0) { SendMessageW(W(), msg, keys, MAKELPARAM(p.x, p.y)); }
  // The mouse at a client point (the tree follows it when it scrolls).
  bool CursorAt(POINT p) {
    // Converts p in place, so the comparison below is in screen coordinates as well.
    ClientToScreen(W(), &p);
    SetCursorPos(p.x, p.y);
    // Polls until the system reports the pointer at the point. A timeout gives false, which
    // callers assert on before relying on the position.
    return WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == p.x && c.y == p.y;
    }, 1000);
  }
};

// ---------------------------------------------------------------------------
// The column a press focuses

TEST_F(TreeMouse, APressFocusesTheMainColumnUnlessTheFocusIsExtended) {
  Columns(3);
  tree_->SetRootNodeCount(5);
  struct Case {
    TLTSelectionOptions selection;
    TLTMiscOptions misc;
    TColumnIndex focused;
  };
  const Case cases[] = {
      {{}, {}, 0},                                   // the content of column 2: the main column
      {{toFullRowSelect}, {}, 0},                    // a full row: the main column
      {{toFullRowSelect, toExtendedFocus}, {}, 2},   // extended focus: the column hit
      {{toExtendedFocus}, {}, 2},                    // the content hit, extended
      {{}, {toGridExtensions}, 0},                   // grid extensions without extended focus
  };
  for (const Case& c : cases) {
    tree_->TreeOptions().SetSelectionOptions(c.selection);
    tree_->TreeOptions().SetMiscOptions(c.misc);
    // Column 1 is expected by none of the cases, so a click that left the focused column alone
    // would fail in all of them.
    Core().SetFocusedColumn(1);
    Click(W(), OnText(3, 2).x, OnText(3, 2).y);
    EXPECT_EQ(tree_->FocusedColumn(), c.focused) << c.selection.Bits() << " " << c.misc.Bits();
  }
}

TEST_F(TreeMouse, TheIncrementalSearchMatchesTheMainColumnAfterAClickElsewhere) {
  Columns(3);
  tree_->SetRootNodeCount(5);
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  tree_->SetIncrementalSearch(isAll);
  // Without extended focus this click in column 2 puts the focus on row 0 and on the main column,
  // which is the one the search then has to read.
  Click(W(), OnText(0, 2).x, OnText(0, 2).y);
  // Sent messages bypass the message loop, so no WM_CHAR is generated from the key press. The test
  // sends both itself.
  SendMessageW(W(), WM_KEYDOWN, 'D', 1);
  SendMessageW(W(), WM_CHAR, L'd', 1);
  // "delta" stands in column 0 of row 3; column 2 holds only "zulu".
  EXPECT_EQ(tree_->FocusedNode(), Core().GetNodeAt(0, RowY(3)));
}

// ---------------------------------------------------------------------------
// Button states, right and middle clicks

TEST_F(TreeMouse, ButtonStatesLiveFromPressToReleaseAndWhileADoubleClickIsHandled) {
  tree_->SetRootNodeCount(3);
  std::vector<std::string> seen;
  tree_->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
    // Picks the state belonging to the button, so the log shows whether it was already set when
    // the handler ran.
    const TLazyTreeState s = b == mbLeft ? tsLeftButtonDown : b == mbRight ? tsRightButtonDown : tsMiddleButtonDown;
    seen.push_back(std::string("down ") + (Core().HasState(s) ? "in" : "out"));
  };
  tree_->OnDblClick = [&](TObject*) { seen.push_back(Core().HasState(tsLeftDblClick) ? "dbl in" : "dbl out"); };
  const POINT p = OnText(1, ColumnNone);
  // Presses the three buttons before releasing one, so the states have to coexist and not replace
  // each other.
  for (UINT down : {UINT(WM_LBUTTONDOWN), UINT(WM_RBUTTONDOWN), UINT(WM_MBUTTONDOWN)}) Send(down, p);
  EXPECT_TRUE(Core().TreeStates().Contains(tsLeftButtonDown));
  EXPECT_TRUE(Core().TreeStates().Contains(tsRightButtonDown));
  EXPECT_TRUE(Core().TreeStates().Contains(tsMiddleButtonDown));
  for (UINT up : {UINT(WM_LBUTTONUP), UINT(WM_RBUTTONUP), UINT(WM_MBUTTONUP)}) Send(up, p);
  EXPECT_FALSE(Core().TreeStates().Intersects({tsLeftButtonDown, tsRightButtonDown, tsMiddleButtonDown}));
  // This one message yields the last two log entries: OnDblClick runs first with the double-click
  // state set, then OnMouseDown without the left-button state.
  Send(WM_LBUTTONDBLCLK, p, MK_LBUTTON);
  Send(WM_LBUTTONUP, p);
  EXPECT_FALSE(Core().HasState(tsLeftDblClick));
  // A double click's own press is no button-down state.
  const std::vector<std::string> expected{"down in", "down in", "down in", "dbl in", "down out"};
  EXPECT_EQ(seen, expected);
}

// The log records the order of events, not just their number: the mouse-up event comes first, a
// node click follows if the option is set, and the menu request ends the sequence.
TEST_F(TreeMouse, RightClickSelectionHandlesTheReleaseAndTheNodeMenuComesLast) {
  tree_->SetRootNodeCount(4);
  std::vector<std::string> log;
  tree_->OnNodeClick = [&](TBaseLazyTree*, const THitInfo&) { log.push_back("node click"); };
  tree_->OnNodeDblClick = [&](TBaseLazyTree*, const THitInfo&) { log.push_back("node double click"); };
  tree_->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("mouse up"); };
  tree_->OnGetPopupMenu = [&](TBaseLazyTree*, PLazyNode, TColumnIndex, POINT, bool&, TCustomPopupMenu*&) {
    log.push_back("menu");
  };
  const POINT p = OnText(2, ColumnNone);
  // Without the option a right click selects nothing.
  Send(WM_RBUTTONDOWN, p, MK_RBUTTON);
  Send(WM_RBUTTONUP, p);
  EXPECT_EQ(tree_->Tree().SelectedCount(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"mouse up", "menu"}));
  log.clear();
  tree_->TreeOptions().SetSelectionOptions({toRightClickSelect});
  Send(WM_RBUTTONDOWN, p, MK_RBUTTON);
  Send(WM_RBUTTONUP, p);
  EXPECT_TRUE(tree_->Selected(Core().GetNodeAt(0, p.y)));
  EXPECT_EQ(log, (std::vector<std::string>{"mouse up", "node click", "menu"}));
  log.clear();
  // No release follows, so neither a mouse-up nor a menu entry joins the log.
  Send(WM_RBUTTONDBLCLK, p, MK_RBUTTON);
  EXPECT_EQ(log, (std::vector<std::string>{"node double click"}));
}

TEST_F(TreeMouse, MiddleClickSelectionSelectsWithTheMiddleButton) {
  tree_->SetRootNodeCount(4);
  const POINT p = OnText(1, ColumnNone);
  // The first press and release run without the option and must leave the selection empty.
  Send(WM_MBUTTONDOWN, p, MK_MBUTTON);
  Send(WM_MBUTTONUP, p);
  EXPECT_EQ(tree_->Tree().SelectedCount(), 0);
  tree_->TreeOptions().SetSelectionOptions({toMiddleClickSelect});
  int clicks = 0;
  // Installed after the first pair of messages, so the count covers just the click made with the
  // option set.
  tree_->OnNodeClick = [&](TBaseLazyTree*, const THitInfo&) { ++clicks; };
  Send(WM_MBUTTONDOWN, p, MK_MBUTTON);
  Send(WM_MBUTTONUP, p);
  EXPECT_TRUE(tree_->Selected(Core().GetNodeAt(0, p.y)));
  EXPECT_EQ(tree_->FocusedNode(), Core().GetNodeAt(0, p.y));
  EXPECT_EQ(clicks, 1);
}

// Alt makes no label hit, so the press is no click on the node; what it
// does is the reduction of the selection on the main column: the node hit
// becomes the only one selected.
TEST_F(TreeMouse, AnAltPressMakesTheNodeTheOnlySelectionAndTheSimpleRectangleIgnoresTheLabel) {
  tree_->SetRootNodeCount(4);
  tree_->TreeOptions().SetSelectionOptions({toMultiSelect});
  const POINT p = OnText(1, ColumnNone);
  PLazyNode first = Core().GetFirst();
  // Selecting another node beforehand tells replacing from adding: one selected node that is not
  // this one means the old selection was dropped.
  tree_->SetSelected(first, true);
  {
    // The block ends the modifier's lifetime after the release, so the hit tests below run without
    // it.
    TModifiers alt(ssAlt);
    Send(WM_LBUTTONDOWN, p, MK_LBUTTON);
    Send(WM_LBUTTONUP, p);
  }
  EXPECT_EQ(tree_->Tree().SelectedCount(), 1);
  EXPECT_FALSE(tree_->Selected(first));
  EXPECT_TRUE(tree_->Selected(Core().GetNodeAt(0, p.y)));
  bool label = false, cell = false;
  THitInfo hit;
  tree_->GetHitTestInfoAt(p.x, p.y, true, hit);
  tree_->ClassifyClick(hit, false, label, cell);
  EXPECT_TRUE(label);
  // The hit record stays the same and just the options change. The label flag going from true to
  // false shows that ClassifyClick reads the options when called and overwrites its results.
  tree_->TreeOptions().SetSelectionOptions({toMultiSelect, toSimpleDrawSelection});
  tree_->ClassifyClick(hit, false, label, cell);
  EXPECT_FALSE(label);
  EXPECT_FALSE(cell);
  // Grid extensions make any real column's cell a hit.
  tree_->Header().Columns().Add().SetWidth(300);
  tree_->TreeOptions().SetMiscOptions({toGridExtensions});
  // The single column spans 0 to 300, so x 280 lies in its cell but well to the right of the short
  // text.
  tree_->GetHitTestInfoAt(280, p.y, true, hit);
  tree_->ClassifyClick(hit, false, label, cell);
  EXPECT_TRUE(cell);
}

// ---------------------------------------------------------------------------
// Double clicks

TEST_F(TreeMouse, ADoubleClickTogglesOnTheNodeNotBesideIt) {
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  // The node needs children, or there would be nothing to expand.
  Core().SetChildCount(first, 2);
  tree_->TreeOptions().SetMiscOptions({toToggleOnDblClick});
  const POINT text = OnText(0, ColumnNone);
  // Ten pixels from the right edge is beyond the short label. The assertion on the hit positions
  // confirms that before the double click relies on it.
  const POINT right{tree_->ClientWidth() - 10, text.y};
  THitInfo hit;
  tree_->GetHitTestInfoAt(right.x, right.y, true, hit);
  ASSERT_TRUE(hit.HitPositions.Contains(hiOnItemRight));
  Send(WM_LBUTTONDBLCLK, right, MK_LBUTTON);
  EXPECT_FALSE(Core().GetExpanded(first));
  Send(WM_LBUTTONDBLCLK, text, MK_LBUTTON);
  EXPECT_TRUE(Core().GetExpanded(first));
  // Under full-row selection the whole row toggles.
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  // The node is expanded from the step before, so a successful toggle shows here as a collapse.
  Send(WM_LBUTTONDBLCLK, right, MK_LBUTTON);
  EXPECT_FALSE(Core().GetExpanded(first));
}

TEST_F(TreeMouse, AColumnDoubleClickNeedsThePressInTheSameColumn) {
  Columns(2, 150);
  tree_->SetRootNodeCount(3);
  std::vector<TColumnIndex> clicks;
  tree_->OnColumnDblClick = [&](TBaseLazyTree*, TColumnIndex c, TShiftState) { clicks.push_back(c); };
  // The press lands in column 0 and the double click in column 1, so no column event may fire.
  Send(WM_LBUTTONDOWN, OnText(1, 0), MK_LBUTTON);
  Send(WM_LBUTTONUP, OnText(1, 0));
  Send(WM_LBUTTONDBLCLK, OnText(1, 1), MK_LBUTTON);
  EXPECT_TRUE(clicks.empty());
  Send(WM_LBUTTONDOWN, OnText(1, 1), MK_LBUTTON);
  Send(WM_LBUTTONUP, OnText(1, 1));
  Send(WM_LBUTTONDBLCLK, OnText(1, 1), MK_LBUTTON);
  // Exactly one entry: the mismatched attempt added none, and the matching one reports column 1
  // once.
  EXPECT_EQ(clicks, std::vector<TColumnIndex>{1});
}

// ---------------------------------------------------------------------------
// Hot tracking and the mouse leaving

TEST_F(TreeMouse, CheckBoxesTrackTheHotNodeWithoutHotTracking) {
  tree_->SetRootNodeCount(3);
  tree_->TreeOptions().SetMiscOptions({toCheckSupport});
  // Flushes pending painting, so the invalidation checked below comes from the mouse move.
  UpdateWindow(W());
  Send(WM_MOUSEMOVE, OnText(1, ColumnNone));
  EXPECT_EQ(Core().CurrentHotNode(), Core().GetNodeAt(0, RowY(1)));
  EXPECT_TRUE(Invalidated());
}

TEST_F(TreeMouse, TheMouseLeavingClearsTheHotNodeAndTheHeaderHover) {
  Columns(2, 150);
  tree_->SetRootNodeCount(3);
  // Adds the option to the current set, leaving the other paint options as they were.
  tree_->TreeOptions().SetPaintOptions(tree_->TreeOptions().PaintOptions() + toHotTrack);
  std::vector<std::pair<PLazyNode, PLazyNode>> changes;
  tree_->OnHotChange = [&](TBaseLazyTree*, PLazyNode o, PLazyNode n) { changes.emplace_back(o, n); };
  int left = 0;
  tree_->OnMouseLeave = [&](TObject*) { ++left; };
  Send(WM_MOUSEMOVE, OnText(1, 0));
  PLazyNode hot = Core().GetNodeAt(0, RowY(1));
  ASSERT_EQ(Core().CurrentHotNode(), hot);
  // Both indexes are set by hand to existing columns, so the reset to ColumnNone is visible.
  tree_->Header().Columns().HoverIndex = 1;
  tree_->Header().Columns().DownIndex = 0;
  // Sent directly, so the test does not depend on the real pointer leaving the window.
  SendMessageW(W(), CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Core().CurrentHotNode(), nullptr);
  ASSERT_FALSE(changes.empty());
  // The last entry is compared because the move onto the node may have been reported as a change
  // as well.
  EXPECT_EQ(changes.back(), std::make_pair(hot, PLazyNode{nullptr}));
  EXPECT_EQ(tree_->Header().Columns().HoverIndex, ColumnNone);
  EXPECT_EQ(tree_->Header().Columns().DownIndex, ColumnNone);
  EXPECT_EQ(left, 1);
}

TEST_F(TreeMouse, TheHotCursorShowsOnlyWhereRowsTrackTheMouse) {
  tree_->SetRootNodeCount(3);
  tree_->HotCursor = crHandPoint;
  // Check support is enough to give the tree a hot node, which separates having one from showing
  // the hot cursor.
  tree_->TreeOptions().SetMiscOptions({toCheckSupport});
  Send(WM_MOUSEMOVE, OnText(1, ColumnNone));
  ASSERT_NE(Core().CurrentHotNode(), nullptr);
  EXPECT_EQ(tree_->ClientCursor(), tree_->Cursor());
  // No further mouse move is sent: turning the option on is enough to change the cursor returned
  // for the same hot node.
  tree_->TreeOptions().SetPaintOptions(tree_->TreeOptions().PaintOptions() + toHotTrack);
  EXPECT_EQ(tree_->ClientCursor(), crHandPoint);
}

// ---------------------------------------------------------------------------
// Scrolling

TEST_F(TreeMouse, TheBottomNodeAndTheRoomBelowTheLastNode) {
  tree_->SetRootNodeCount(100);
  const int rows = tree_->ClientHeight() / Row();
  // The last pixel line inside the client area is one less than its height.
  EXPECT_EQ(tree_->BottomNode(), Core().GetNodeAt(0, tree_->ClientHeight() - 1));
  PLazyNode target = Core().GetFirst();
  // Fifty steps from the first node reach index 50, far enough down that the tree must scroll to
  // put it at the bottom.
  for (int i = 0; i < 50; ++i) target = Core().GetNextSibling(target);
  tree_->SetBottomNode(target);
  const TTreeRect r = Core().GetDisplayRect(target, ColumnNone, false);
  // The rectangle's bottom is exclusive, so flush with the view means equal to the client height.
  EXPECT_EQ(r.Bottom, tree_->ClientHeight());
  EXPECT_EQ(tree_->BottomNode(), target);
  EXPECT_GE(rows, 5);
  const int64_t range = tree_->RangeY();
  tree_->SetBottomSpace(40);
  EXPECT_EQ(tree_->RangeY(), range + 40);
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_VERT, &si);
  // The bar's maximum must follow the new range, including the 40 pixels of added room.
  EXPECT_EQ(si.nMax, range + 40);
}

TEST_F(TreeMouse, HorizontalBarStepsAndThumbTracking) {
  // Two columns of 60, the first made fixed, and one of 1000 give a content width of 1120, which
  // leaves room for the line and page steps.
  Columns(2, 60);
  tree_->Header().Columns()[0].SetOptions(tree_->Header().Columns()[0].Options() + coFixed);
  tree_->Header().Columns().Add().SetWidth(1000);
  tree_->SetRootNodeCount(3);
  tree_->ScrollBarOptions.HorizontalIncrement = 7;
  SendMessageW(W(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(tree_->OffsetX(), -7);
  SendMessageW(W(), WM_HSCROLL, SB_PAGERIGHT, 0);
  // A page is the client width less the fixed column's 60. With a client 400 wide, the offset
  // would go from -7 to -347.
  EXPECT_EQ(tree_->OffsetX(), -7 - (tree_->ClientWidth() - 60));
  SendMessageW(W(), WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(tree_->OffsetX(), 0);
  SCROLLINFO si{sizeof si, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  SetScrollPos(W(), SB_HORZ, 100, FALSE);
  // The low word carries the scroll code and the high word the thumb position.
  SendMessageW(W(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
  EXPECT_TRUE(Core().HasState(tsThumbTracking));
  SendMessageW(W(), WM_HSCROLL, SB_ENDSCROLL, 0);
  EXPECT_FALSE(Core().HasState(tsThumbTracking));
  // The vertical bar sets and clears the same state as the horizontal one.
  SendMessageW(W(), WM_VSCROLL, SB_THUMBTRACK, 0);
  EXPECT_TRUE(Core().HasState(tsThumbTracking));
  SendMessageW(W(), WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_FALSE(Core().HasState(tsThumbTracking));
  (void)si;
}

TEST_F(TreeMouse, AColumnIsBroughtIntoViewOrCentred) {
  Columns(5, 200);
  tree_->SetRootNodeCount(3);
  const int w = tree_->ClientWidth();
  // Five columns exist, so index 9 is refused.
  EXPECT_FALSE(tree_->ScrollIntoView(TColumnIndex{9}, false));
  EXPECT_TRUE(tree_->ScrollIntoView(TColumnIndex{3}, false));
  // Column 3 ends at 800: its right edge meets the client's.
  EXPECT_EQ(tree_->OffsetX(), w - 800);
  EXPECT_TRUE(tree_->ScrollIntoView(TColumnIndex{0}, false));
  EXPECT_EQ(tree_->OffsetX(), 0);
  // Column 2 spans 400 to 600. In a client 400 wide, centring its middle at 200 would give an
  // offset of -300.
  EXPECT_TRUE(tree_->ScrollIntoView(TColumnIndex{2}, true));
  // Centred: the column's middle (500) at the client's middle.
  EXPECT_EQ(tree_->OffsetX(), -(500 - w / 2));
}

TEST_F(TreeMouse, ANodeScrolledIntoViewEndsFlushWithTheBottomAndLeavesRoomForTheBar) {
  // Node 40 is wider than the view; the others are narrow.
  tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex, TVSTTextType, String& s) {
    s = n->Index == 40 ? String(300, L'W') : String(L"n");
  };
  tree_->SetRootNodeCount(100);
  PLazyNode narrow = Core().GetFirst();
  for (int i = 0; i < 30; ++i) narrow = Core().GetNextSibling(narrow);
  EXPECT_TRUE(tree_->ScrollIntoView(narrow, false, false));
  EXPECT_EQ(Core().GetDisplayRect(narrow, ColumnNone, false).Bottom, tree_->ClientHeight());
  // Back to the origin, so the second part starts from the same position as the first.
  tree_->SetOffsetXY(0, 0);
  // The wide row must not have brought the bar yet, or the change in client height below would
  // prove nothing.
  ASSERT_FALSE(GetWindowLongW(W(), GWL_STYLE) & WS_HSCROLL);
  PLazyNode wide = Core().GetFirst();
  for (int i = 0; i < 40; ++i) wide = Core().GetNextSibling(wide);
  // Taken before scrolling, because the bar that appears reduces the client height.
  const int client = tree_->ClientHeight();
  EXPECT_TRUE(tree_->ScrollIntoView(wide, false, false));
  // The bar the wide row brought took its room: the row still ends flush.
  EXPECT_TRUE(GetWindowLongW(W(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(tree_->ClientHeight(), client - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(Core().GetDisplayRect(wide, ColumnNone, false).Bottom, tree_->ClientHeight());
}

TEST_F(TreeMouse, ScrollingMovesTheBitsRightOfFixedColumnsAndAPictureRepaintsAll) {
  // One fixed column of 80 followed by three of 300 makes 980 in all, and just the part right of
  // 80 scrolls sideways.
  Columns(1, 80);
  tree_->Header().Columns()[0].SetOptions(tree_->Header().Columns()[0].Options() + coFixed);
  Columns(3, 300);
  tree_->SetRootNodeCount(50);
  // Away from the rows: a row under the mouse would repaint as the hot one.
  ASSERT_TRUE(CursorAt({tree_->ClientWidth() + 40, tree_->ClientHeight() + 40}));
  // Empties the update region, so what is read after the scroll was caused by the scroll.
  UpdateWindow(W());
  tree_->SetOffsetX(-30);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(W(), &update, FALSE));
  // Only the strip the content left behind at the right repaints.
  EXPECT_GE(update.left, 80);
  EXPECT_EQ(update.right, tree_->ClientWidth());
  // The content moved 30 pixels, so the exposed strip is about that wide, with 2 pixels of
  // tolerance.
  EXPECT_LE(update.right - update.left, 30 + 2);
  UpdateWindow(W());
  tree_->SetOffsetY(-2 * Row());
  ASSERT_TRUE(GetUpdateRect(W(), &update, FALSE));
  // Moving up by two rows exposes two rows at the bottom, with one pixel of tolerance.
  EXPECT_GE(update.top, tree_->ClientHeight() - 2 * Row() - 1);
  // A background picture stays where it is: everything repaints.
  tree_->Background.SetSize(16, 16);
  tree_->TreeOptions().SetPaintOptions(tree_->TreeOptions().PaintOptions() + toShowBackground);
  // Flushes the repaint that the new picture and option may have requested, which would otherwise
  // hide what the scroll itself invalidates.
  UpdateWindow(W());
  // The move is a single row, from -2 to -3, yet the update region must run from top to bottom.
  tree_->SetOffsetY(-3 * Row());
  ASSERT_TRUE(GetUpdateRect(W(), &update, FALSE));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, tree_->ClientHeight());
}

TEST_F(TreeMouse, ScrollingReportsItsDeltasAndTracksTheNodeUnderTheMouse) {
  tree_->SetRootNodeCount(100);
  tree_->TreeOptions().SetSelectionOptions({toFullRowSelect});
  std::vector<std::pair<int64_t, int64_t>> deltas;
  tree_->OnScroll = [&](TBaseLazyTree*, int64_t dx, int64_t dy) { deltas.emplace_back(dx, dy); };
  // The real pointer and the message below use the same point, so the node found after scrolling
  // can be compared with the one found by the move.
  ASSERT_TRUE(CursorAt({50, RowY(2)}));
  Send(WM_MOUSEMOVE, {50, RowY(2)});
  ASSERT_EQ(Core().CurrentHotNode(), Core().GetNodeAt(0, RowY(2)));
  tree_->SetOffsetY(-3 * Row());
  EXPECT_EQ(deltas, (std::vector<std::pair<int64_t, int64_t>>{{0, -3 * Row()}}));
  // Row 2 of the view now shows node 5.
  EXPECT_EQ(Core().CurrentHotNode()->Index, 5u);
  // The same offsets again: nothing.
  tree_->SetOffsetY(-3 * Row());
  EXPECT_EQ(deltas.size(), 1u);
  // Inside an update bracket the window's bits wait, but the owner hears of
  // the scroll and the node under the mouse follows at once.
  UpdateWindow(W());
  tree_->BeginUpdate();
  tree_->SetOffsetY(-6 * Row());
  // The checks inside the bracket do not stop the test when they fail, so EndUpdate still runs.
  EXPECT_EQ(deltas.size(), 2u);
  // Guards the index below, since a failed size check does not end the test.
  if (deltas.size() == 2) {
    EXPECT_EQ(deltas[1], (std::pair<int64_t, int64_t>{0, -3 * Row()}));
  }
  // The pointer is still over view row 2 and six rows are scrolled away, which gives node 8.
  EXPECT_EQ(Core().CurrentHotNode()->Index, 8u);
  EXPECT_FALSE(Invalidated());
  tree_->EndUpdate();
}

}  // namespace
