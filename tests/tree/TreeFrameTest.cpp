// The tree window's frame under real messages: update brackets and
// redraw, loading, the window's theme, border and bevels, copying settings,
// scaling, the frame's messages, the tree-view queries, scrolling and the
// mouse's presses, states and hot tracking.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <functional>
#include <map>

#include "gui/GuiTestUtil.h"
#include "gui/PopupMenus.h"
#include "gui/StdCtrls.h"
#include "gui/TestStyle.h"
#include "rtl/WinClasses.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"
#include "TreeOnForm.h"

using namespace guitest;

namespace {

// Drives a tree window on a form with real messages and direct calls, then compares its state,
// ranges, window styles and painted pixels with values worked out separately. The fixture adds
// helpers that count frame paints, measure text through GDI and change whole option sets. Tests
// let the tree settle where sizes or painting matter, and read the window handle again after a
// step that may make a new window. Pixel tests paint into a bitmap, some of them filled first with
// a marker colour, so that painted and untouched places can be told apart. Header pixel tests
// first leave the themes state, so that the header's own colours decide the result.
class TreeFrame : public TreeOnForm {
 protected:
  // The frame paints (WM_NCPAINT) the tree gets while `run` runs.
  int FramePaints(const std::function<void()>& run) {
    int frames = 0;
    // The counting procedure refers to this call's local variables, so the old procedure must be
    // back before the method returns. It passes each message on, which means the tree still
    // behaves as usual while being counted.
    auto previous = tree_->WindowProc;
    tree_->WindowProc = [&](TMessage& m) {
      if (m.Msg == WM_NCPAINT) ++frames;
      previous(m);
    };
    run();
    tree_->WindowProc = previous;
    return frames;
  }
  RECT Client() {
    RECT r;
    GetClientRect(W(), &r);
    return r;
  }
  // The x of a node's text in the main column of a tree without images.
  int TextX(PLazyNode node, int cellLeft = 0) {
    // With a margin of 4, one level of indent of 18 and a text margin of 4 this gives 4 + 18 + 4 +
    // 2 = 28. A main column that does not begin at 0 passes its left edge as cellLeft.
    return cellLeft + Core().Margin() + tree_->IndentLevels(node) * Core().Indent() + Core().TextMargin() + 2;
  }
  // The width of a text in the tree's font, as the system measures it.
  int TextWidth(const String& s) {
    HDC dc = GetDC(nullptr);
    // The old font goes back before the device context is released; the tree's font handle still
    // belongs to the tree's font. Tests use this width to work out the range the tree should
    // report.
    HGDIOBJ old = SelectObject(dc, tree_->Font()->Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
  }
  // Right to left with 200 rows (a vertical bar), the classic look, flat
  // header buttons 24 px high on a red background.
  void ShowRightToLeftHeader() {
  tree_->Header().SetHeight(24);
  tree_->Header().SetBackground(clRed);
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  tree_->Header().SetStyle(hsFlatButtons);
  // The many rows are there to force the vertical bar, whose place beside the client area matters
  // once the tree reads right to left.
  tree_->SetRootNodeCount(200);
  tree_->SetBiDiMode(bdRightToLeft);
  // Without the themes state the header paints with its own background, and the callers look for
  // exactly that red. Settle comes last so that layout and painting have caught up with all the
  // settings above.
  Core().DoStateChange({}, {tsUseThemes});
  Settle();
  }
  TLTPaintOptions Paint() { return Core().PaintOptions(); }
  // Replaces the whole set. To change one option, a caller has to add it to or take it from the
  // current set, as SetPaintOptionsGhosted does.
  void SetPaint(TLTPaintOptions o) { Core().TreeOptions().SetPaintOptions(o); }
  void SetSelection(TLTSelectionOptions o) { Core().TreeOptions().SetSelectionOptions(o); }
  void SetMisc(TLTMiscOptions o) { Core().TreeOptions().SetMiscOptions(o); }
  void SetPaintOptionsGhosted(bool on) {
    SetPaint(on ? Paint() + toGhostedIfUnfocused : Paint() - toGhostedIfUnfocused);
  }
};

// ---------------------------------------------------------------------------
// Clearing and the horizontal range

TEST_F(TreeFrame, ClearScrollsBackAndTheRangeFollowsTheRowsShownNow) {
  const String wide(120, L'W');
  // Rows 0 to 29 are wide and rows 30 to 59 narrow, so the end of the list shows narrow rows only,
  // provided fewer than 30 rows fit in the window.
  text_ = [&](PLazyNode n, TColumnIndex) { return n->Index < 30 ? wide : String(L"x"); };
  tree_->SetRootNodeCount(60);
  Settle();
  // The full width of a top-level row: the left margin, one step of indent, the text, and a text
  // margin on both sides of it.
  const int widest = Core().Indent() + TextWidth(wide) + 2 * Core().TextMargin() + Core().Margin();
  EXPECT_EQ(tree_->RangeX(), widest);
  tree_->SetOffsetX(-50);
  ASSERT_EQ(tree_->OffsetX(), -50);
  // The rows at the bottom are narrow: the range and the offset follow.
  tree_->SetOffsetY(-1000000);
  ASSERT_LT(tree_->OffsetY(), 0);
  // The same sum for the short text. A row this narrow leaves nothing to scroll sideways, so the
  // earlier offset of -50 must fall back to 0.
  const int narrow = Core().Indent() + TextWidth(L"x") + 2 * Core().TextMargin() + Core().Margin();
  EXPECT_EQ(tree_->RangeX(), narrow);
  EXPECT_EQ(tree_->OffsetX(), 0);
  // Back at the top the wide rows are shown again, which makes -50 a possible offset once more.
  // Clear then has something to reset.
  tree_->SetOffsetXY(0, 0);
  tree_->SetOffsetX(-50);
  ASSERT_EQ(tree_->OffsetX(), -50);
  tree_->Clear();
  EXPECT_EQ(tree_->OffsetX(), 0);
  EXPECT_EQ(tree_->OffsetY(), 0);
  EXPECT_LE(tree_->RangeX(), Client().right);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  // Holds in two ways: Windows has no data for a horizontal bar, or the range fits into one page.
  // Either way there is nothing to scroll.
  EXPECT_FALSE(GetScrollInfo(W(), SB_HORZ, &si) && si.nMax > static_cast<int>(si.nPage));
}

TEST_F(TreeFrame, CollapsingAWideChildNarrowsTheRange) {
  // A node whose parent is not the hidden root is the child, and it alone gets the wide text. The
  // range can therefore only be wide while the child is shown.
  text_ = [this](PLazyNode n, TColumnIndex) {
    return n->Parent != Core().RootNode() ? String(200, L'M') : String(L"top");
  };
  tree_->SetRootNodeCount(1);
  PLazyNode top = Core().GetFirst();
  Core().SetChildCount(top, 1);
  Core().ToggleNode(top);
  Settle();
  const int64_t expanded = tree_->RangeX();
  Core().ToggleNode(top);
  // The range is read straight after this direct update, without letting the tree settle first.
  // The result must then equal the sum for "top" alone, with no trace of the child's width.
  tree_->UpdateHorizontalScrollBar(true);
  EXPECT_LT(tree_->RangeX(), expanded);
  EXPECT_EQ(tree_->RangeX(), Core().Indent() + TextWidth(L"top") + 2 * Core().TextMargin() + Core().Margin());
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(TreeFrame, ARootCountSetWhileLoadingMakesItsNodesWhenLoaded) {
  tree_->BeginLoading();
  tree_->SetRootNodeCount(5);
  // During loading the count is only noted in this state; EndLoading makes the nodes and clears
  // it.
  EXPECT_TRUE(Core().HasState(tsNeedRootCountUpdate));
  tree_->EndLoading();
  EXPECT_FALSE(Core().HasState(tsNeedRootCountUpdate));
  int count = 0;
  for (PLazyNode n = Core().GetFirst(); n; n = Core().GetNextSibling(n)) ++count;
  EXPECT_EQ(count, 5);
  EXPECT_FALSE(Core().IsEmpty());
  // The hidden root counts itself, so five nodes give 5 + 1 = 6. By the same rule the two nodes
  // further down give 3.
  EXPECT_EQ(Core().RootNode()->TotalCount, 6u);
  // The same count again changes nothing; another count takes effect.
  tree_->SetRootNodeCount(5);
  EXPECT_EQ(Core().RootNode()->TotalCount, 6u);
  tree_->SetRootNodeCount(2);
  EXPECT_EQ(Core().RootNode()->TotalCount, 3u);
}

// Column positions read while loading make the order once the tree is
// loaded; a tree that orders its columns by reading direction takes its own.
TEST_F(TreeFrame, ColumnPositionsReadWhileLoadingMakeTheOrderWhenLoaded) {
  using Order = std::vector<TColumnIndex>;
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "toAutoBidiColumnOrdering" : "without the option");
    tree_->Header().Columns().Clear();
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(40);
    auto& options = tree_->TreeOptions();
    options.SetAutoOptions(automatic ? options.AutoOptions() + toAutoBidiColumnOrdering
                                     : options.AutoOptions() - toAutoBidiColumnOrdering);
    tree_->SetBiDiMode(bdRightToLeft);
    tree_->BeginLoading();
    TLazyTreeColumns& columns = tree_->Header().Columns();
    // Column 0 goes to place 2, column 1 to place 0 and column 2 to place 1, which read by place
    // is the order 1, 2, 0. With automatic ordering these places are dropped and right to left
    // gives 2, 1, 0.
    columns[0].SetPosition(2);
    columns[1].SetPosition(0);
    columns[2].SetPosition(1);
    tree_->EndLoading();
    EXPECT_EQ(columns.PositionToIndex(), automatic ? (Order{2, 1, 0}) : (Order{1, 2, 0}));
    // Undone at the end of each round, so that the second round's switch to right to left is a
    // real change again.
    tree_->SetBiDiMode(bdLeftToRight);
  }
}

// While loading the main column is stored as read; once loaded it lies
// within the columns.
TEST_F(TreeFrame, AMainColumnReadWhileLoadingIsClampedWhenLoaded) {
  struct Case {
    TColumnIndex read, expected;
  };
  // Three columns allow the indexes 0 to 2: 5 comes down to 2, -4 goes up to 0, and 1 stays as it
  // is.
  for (const Case c : {Case{5, 2}, Case{-4, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.read);
    tree_->Header().Columns().Clear();
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(40);
    // Starts from a valid column other than 5 and -4, so that those values, read back before
    // EndLoading, must come from the call made while loading.
    tree_->Header().SetMainColumn(1);
    tree_->BeginLoading();
    tree_->Header().SetMainColumn(c.read);
    EXPECT_EQ(tree_->Header().MainColumn(), c.read);
    tree_->EndLoading();
    EXPECT_EQ(tree_->Header().MainColumn(), c.expected);
  }
}

TEST_F(TreeFrame, ALoadedReadOnlyTreeStillGetsItsNodes) {
  tree_->BeginLoading();
  // The option is set before the count and inside the loading bracket, so the nodes have to be
  // made while the tree is already read-only. The option itself must survive that; the total of 4
  // is three nodes and the root.
  SetMisc(Core().MiscOptions() + toReadOnly);
  tree_->SetRootNodeCount(3);
  tree_->EndLoading();
  EXPECT_NE(Core().GetFirst(), nullptr);
  EXPECT_EQ(Core().RootNode()->TotalCount, 4u);
  EXPECT_TRUE(Core().MiscOptions().Contains(toReadOnly));
}

// ---------------------------------------------------------------------------
// Update brackets and redraw

TEST_F(TreeFrame, AnUpdateBracketLeavesAHiddenTreeHidden) {
  // Windows turns a window's drawing off and on by clearing and setting WS_VISIBLE. An EndUpdate
  // that turned drawing on regardless would thus show a tree that was hidden before the bracket.
  tree_->Hide();
  ASSERT_FALSE(IsWindowVisible(W()));
  tree_->BeginUpdate();
  tree_->SetRootNodeCount(10);
  tree_->EndUpdate();
  EXPECT_FALSE(IsWindowVisible(W()));
  // A shown tree gets its drawing back.
  tree_->Show();
  tree_->BeginUpdate();
  EXPECT_FALSE(GetWindowLongW(W(), GWL_STYLE) & WS_VISIBLE);  // drawing off
  tree_->EndUpdate();
  EXPECT_TRUE(IsWindowVisible(W()));
}

// ---------------------------------------------------------------------------
// The window's theme

bool ExplorerLookPossible() { return VistaOrLater && IsThemeActive(); }

TEST_F(TreeFrame, TheExplorerLookComesWithTheWindowAndItsRecreation) {
  if (!ExplorerLookPossible()) GTEST_SKIP() << "no visual styles here";
  TLazyStringTree other(nullptr);
  // Set before the window exists, so the two theme states checked below must come from making the
  // window, not from a later option change.
  other.TreeOptions().SetPaintOptions(other.TreeOptions().PaintOptions() + toThemeAware + toUseExplorerTheme);
  other.SetParent(form_);
  other.HandleNeeded();
  EXPECT_TRUE(other.Core().HasState(tsUseThemes));
  EXPECT_TRUE(other.Core().HasState(tsUseExplorerTheme));
  other.RecreateWnd();
  const HWND recreated = other.Handle();
  EXPECT_TRUE(other.Core().HasState(tsUseExplorerTheme));
  // The theme change the tree caused itself makes no new window.
  PumpMessagesUntil([] { return false; }, 700);
  EXPECT_EQ(other.Handle(), recreated);
  // The tree is a local object, so it is taken off the form before it ends with this scope.
  other.SetParent(nullptr);
}

TEST_F(TreeFrame, AThemeChangeMakesTheWindowAgainAfterHalfASecond) {
  const HWND before = W();
  SendMessageW(W(), WM_THEMECHANGED, 0, 0);
  // The themes state follows the message at once, while the handle is still the old one: only the
  // new window is put off.
  EXPECT_EQ(Core().HasState(tsUseThemes), IsThemeActive() && Paint().Contains(toThemeAware));
  EXPECT_EQ(W(), before);
  EXPECT_TRUE(WaitFor([&] { return tree_->Handle() != before; }, 3000));
  // Cancelling the mode stops a pending re-creation.
  const HWND again = W();
  SendMessageW(W(), WM_THEMECHANGED, 0, 0);
  SendMessageW(W(), WM_CANCELMODE, 0, 0);
  // Waits past the half second; a re-creation that was still pending would have changed the handle
  // by then.
  PumpMessagesUntil([] { return false; }, 800);
  EXPECT_EQ(W(), again);
}

// ---------------------------------------------------------------------------
// Mode changes and the focus

TEST_F(TreeFrame, LosingTheFocusOrTheModeStopsAnArmedClickEdit) {
  SetMisc(Core().MiscOptions() + toEditable + toEditOnClick);
  tree_->EditDelay = 100;
  tree_->SetRootNodeCount(3);
  PLazyNode first = Core().GetFirst();
  for (UINT message : {UINT(WM_KILLFOCUS), UINT(WM_CANCELMODE)}) {
    SetFocus(W());
    // The node has the focus before the click, and the assertion below makes sure that the click
    // really armed an edit. Without that, finding no pending edit later would prove nothing.
    tree_->SetFocusedNode(first);
    Settle();
    Click(W(), TextX(first) + 4, RowY(0));
    ASSERT_TRUE(Core().HasState(tsEditPending));
    SendMessageW(W(), message, 0, 0);
    EXPECT_FALSE(Core().HasState(tsEditPending));
    // Three times the edit delay of 100 ms, so a timer left running would have opened the editor
    // by now.
    PumpMessagesUntil([] { return false; }, 300);
    EXPECT_FALSE(tree_->IsEditing()) << message;
    // A press that leaves before its release arms nothing.
    SetFocus(W());
    // Here the message arrives between press and release. The release then belongs to no press the
    // tree still knows, and it must not arm the edit by itself.
    SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(TextX(first) + 4, RowY(0)));
    SendMessageW(W(), message, 0, 0);
    SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(TextX(first) + 4, RowY(0)));
    EXPECT_FALSE(Core().HasState(tsEditPending)) << message;
    // Ends an edit that may still be open, so the second message starts from the same state as the
    // first.
    tree_->CancelEditNode();
  }
}

TEST_F(TreeFrame, LosingTheFocusLeavesTheMouseAndSearchStates) {
  tree_->SetRootNodeCount(3);
  tree_->SetIncrementalSearch(isAll);
  SetFocus(W());
  SendMessageW(W(), WM_KEYDOWN, 'R', 1);
  SendMessageW(W(), WM_CHAR, L'R', 1);
  // The buffer must hold something first, or finding it empty after the focus is lost would say
  // nothing.
  ASSERT_FALSE(Core().SearchBuffer().empty());
  // These eleven states are put in by hand, as if each action were under way. Intersects is false
  // only when none of them is left, so a single state that stays behind fails the test.
  const TLazyTreeStates left{tsEditPending, tsNodeHeightTracking, tsNodeHeightTrackPending, tsIncrementalSearching,
                             tsLeftButtonDown, tsMiddleButtonDown, tsOLEDragPending, tsRightButtonDown,
                             tsScrolling, tsScrollPending, tsVCLDragPending};
  Core().SetTreeStates(Core().TreeStates() + left);
  SendMessageW(W(), WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(Core().TreeStates().Intersects(left));
  EXPECT_TRUE(Core().SearchBuffer().empty());
}

// ---------------------------------------------------------------------------
// Border, bevels and the frame's messages

TEST_F(TreeFrame, TheBorderStyleAndCtl3DChooseTheFrameAndMakeTheWindowAgain) {
  struct Case {
    TBorderStyle style;
    bool ctl3D;
    bool clientEdge, border;
  };
  // The order matters: each case differs from the one before in style or in Ctl3D, which is why
  // each one must bring a new window. A single border shows as WS_BORDER without Ctl3D and as the
  // client edge with it, never as both.
  for (const Case& c : {Case{TBorderStyle::bsSingle, false, false, true}, Case{TBorderStyle::bsNone, false, false, false},
                        Case{TBorderStyle::bsSingle, true, true, false}}) {
    const HWND before = W();
    tree_->SetCtl3D(c.ctl3D);
    tree_->SetBorderStyle(c.style);
    EXPECT_NE(W(), before);
    EXPECT_EQ((GetWindowLongW(W(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, c.clientEdge);
    EXPECT_EQ((GetWindowLongW(W(), GWL_STYLE) & WS_BORDER) != 0, c.border);
  }
  // Ctl3D without a border makes no new window.
  tree_->SetBorderStyle(TBorderStyle::bsNone);
  const HWND none = W();
  tree_->SetCtl3D(false);
  EXPECT_EQ(W(), none);
}

TEST_F(TreeFrame, BorderWidthAndBevelsTakeTheirRoomFromTheClientAndTheHeader) {
  AddColumns({100, 100});
  tree_->Header().SetHeight(20);
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  Settle();
  const RECT before = Client();
  const RECT headerBefore = tree_->HeaderRect();
  tree_->SetBorderWidth(3);
  tree_->SetBevelKind(bkFlat);
  // Only the outer bevel is drawn, so the bevel width of 2 is taken once on a side, not twice.
  tree_->SetBevelInner(bvNone);
  tree_->SetBevelOuter(bvLowered);
  tree_->SetBevelWidth(2);
  // Each edge is one bit, numbered by its enum value. Clearing the right one leaves the bevel on
  // the left, the top and the bottom.
  tree_->SetBevelEdges(AllBevelEdges & ~(1u << static_cast<int>(beRight)));
  Settle();
  const RECT after = Client();
  // 3 of border width everywhere, 2 of bevel on three sides.
  EXPECT_EQ(before.right - after.right, 3 + 3 + 2);
  EXPECT_EQ(before.bottom - after.bottom, 2 * 3 + 2 * 2);
  const RECT header = tree_->HeaderRect();
  // At the left and top the header moves in by border and bevel, 5 px. At the right, where there
  // is no bevel, it loses just the 3 of the border.
  EXPECT_EQ(header.left - headerBefore.left, 3 + 2);
  EXPECT_EQ(header.top - headerBefore.top, 3 + 2);
  EXPECT_EQ(headerBefore.right - header.right, 3);
}

TEST_F(TreeFrame, TheNonClientBorderIsPaintedInTheBorderColourInsideTheBevel) {
  tree_->SetBorderStyle(TBorderStyle::bsNone);
  tree_->Colors.BorderColor = clRed;
  tree_->SetBorderWidth(4);
  tree_->SetBevelKind(bkTile);
  tree_->SetBevelInner(bvNone);
  tree_->SetBevelOuter(bvLowered);
  tree_->SetBevelWidth(1);
  Settle();
  TBitmap bmp(tree_->Width(), tree_->Height(), pf32bit);
  // Fuchsia marks what the border painting leaves alone; it is none of the colours expected of the
  // border or the bevel.
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect({0, 0, bmp.Width(), bmp.Height()});
  tree_->PaintNonClientBorder(bmp.Canvas()->Handle());
  const COLORREF red = RGB(255, 0, 0);
  // A lowered outer bevel: shadow at the top left, highlight at the bottom right.
  EXPECT_EQ(PixelOf(&bmp, 5, 0), static_cast<COLORREF>(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(PixelOf(&bmp, 5, bmp.Height() - 1), static_cast<COLORREF>(GetSysColor(COLOR_BTNHIGHLIGHT)));
  // The bevel takes pixel 0 and the border width of 4 the pixels 1 to 4, counted from the left,
  // top and right edges. Pixel 6, checked last, is already inside the client area.
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(PixelOf(&bmp, 10, d), red) << d;
    EXPECT_EQ(PixelOf(&bmp, d, 10), red) << d;
    EXPECT_EQ(PixelOf(&bmp, bmp.Width() - 1 - d, 10), red) << d;
  }
  // Inside the border the client area is left alone.
  EXPECT_EQ(PixelOf(&bmp, 6, 10), RGB(255, 0, 255));
}

TEST_F(TreeFrame, TheClassLibrarysNotificationsAsTheFrameAnswersThem) {
  struct Case {
    UINT message;
    bool recreated;
    LRESULT result;
  };
  for (const Case& c : {Case{CM_BASE + 80, false, 0}, Case{CM_BASE + 81, true, 0}, Case{CM_BASE + 2000, false, 1},
                        Case{CM_CTL3DCHANGED, true, 0}}) {
    // Read anew for each case, because two of the messages replace the window and the next one has
    // to go to its successor.
    const HWND before = W();
    EXPECT_EQ(SendMessageW(W(), c.message, 0, 0), c.result) << std::hex << c.message;
    EXPECT_EQ(W() != before, c.recreated) << std::hex << c.message;
  }
  // A system colour change loads the shared check strips again.
  const int loads = SharedImageStripLoads();
  SendMessageW(W(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_GT(SharedImageStripLoads(), loads);
}

TEST_F(TreeFrame, BorderChangesMakeTheWindowAgainUnderAStyleThatPaintsBorders) {
  guitest::TTestStyle style;
  SetStyleServices(&style);
  // Taken after the style is installed, so only the border change can account for a different
  // handle.
  HWND before = W();
  tree_->SetBorderWidth(2);
  EXPECT_NE(W(), before);
  // Without borders in the style's hands only the frame is computed again.
  tree_->StyleElements = tree_->StyleElements & ~seBorder;
  before = W();
  tree_->SetBorderWidth(3);
  EXPECT_EQ(W(), before);
  // The style is a local object; it has to be taken out of service before it goes out of scope.
  SetStyleServices(nullptr);
}

// What an application style paints of the tree decides its look: a change
// repaints the rows and the frame with the header; the same value nothing.
TEST_F(TreeFrame, NewStyleElementsRepaintTheRowsAndTheFrame) {
  AddColumns({100});
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  Settle();
  // Empties the update region, so that what Invalidated reports comes from the assignment alone.
  // The same is done before the second assignment.
  UpdateWindow(W());
  EXPECT_GT(FramePaints([&] {
              // Assigned inside the counted run, since the frame's paint may follow at once.
              // Invalidated is asked before Settle, which would paint the rows and clear the
              // answer.
              tree_->StyleElements = seFont | seBorder;
              EXPECT_TRUE(Invalidated());
              Settle();
            }),
            0);
  UpdateWindow(W());
  tree_->StyleElements = seFont | seBorder;
  EXPECT_FALSE(Invalidated());
}

TEST_F(TreeFrame, EnablingRedrawsTheFrameAndAColourChangeStaysWithTheTree) {
  Settle();
  EXPECT_GT(FramePaints([&] {
              // Sent directly, so the test sees only how the tree answers the message; sending it
              // does not itself enable or disable a window.
              SendMessageW(W(), WM_ENABLE, FALSE, 0);
              Settle();
            }),
            0);
  // A child that follows its parent's colour is not told of the tree's.
  auto* child = new TEdit(form_);
  child->SetParent(tree_);
  // From here the child takes its colour from its parent. That makes it the control that would
  // turn yellow if the tree passed its change on.
  child->SetParentColor(true);
  const TColor before = child->Color();
  tree_->SetColor(clYellow);
  EXPECT_EQ(child->Color(), before);
}

TEST_F(TreeFrame, TheFocusRepaintsUnlessAGhostedTreeHasNoSelection) {
  tree_->SetRootNodeCount(3);
  auto* other = new TEdit(form_);
  other->SetParent(form_);
  other->SetAlign(alBottom);
  Settle();
  SetPaintOptionsGhosted(true);
  // A ghosted tree shows its selection differently with and without the focus. With nothing
  // selected there is nothing to draw anew, so the first round expects no repaint and the second
  // expects one.
  for (bool selected : {false, true}) {
    tree_->SetSelected(Core().GetFirst(), selected);
    other->SetFocus();
    Settle();
    // Clears what losing the focus left to paint, so that only gaining it is measured.
    UpdateWindow(W());
    SetFocus(W());
    EXPECT_EQ(Invalidated(), selected) << selected;
  }
}

TEST_F(TreeFrame, ADestroyedWindowCancelsAHintAnimationUnderWay) {
  Core().SetTreeStates(Core().TreeStates() + tsInAnimation);
  tree_->RecreateWnd();
  EXPECT_TRUE(Core().HasState(tsCancelHintAnimation));
  // The state was set by hand and no animation runs that could end it, so both states are taken
  // off again here.
  Core().SetTreeStates(Core().TreeStates() - TLazyTreeStates{tsInAnimation, tsCancelHintAnimation});
}

TEST_F(TreeFrame, ASizeChangeRunsInTheSizingStateButNotWhileTheWindowIsMade) {
  std::vector<std::pair<TLazyTreeState, bool>> log;
  Core().OnStateChange = [&](TLazyTreeCore*, TLazyTreeStates enter, TLazyTreeStates leave) {
    // Only these two states are logged, with true for entering and false for leaving, in the order
    // in which they happen. Other state changes during a resize would blur the checks on the first
    // and last entry.
    for (TLazyTreeState s : {tsSizing, tsWindowCreating}) {
      if (enter.Contains(s)) log.emplace_back(s, true);
      if (leave.Contains(s)) log.emplace_back(s, false);
    }
  };
  form_->SetBounds(0, 0, 450, 350);
  Settle();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), std::make_pair(tsSizing, true));
  EXPECT_EQ(log.back(), std::make_pair(tsSizing, false));
  log.clear();
  tree_->RecreateWnd();
  Settle();
  // The sizes of a window being made are not handled.
  bool creating = false, sizedWhileCreating = false;
  for (auto [state, enter] : log) {
    if (state == tsWindowCreating) creating = enter;
    if (state == tsSizing && creating) sizedWhileCreating = true;
  }
  // Makes sure that the creating state was seen at all; without it the next check would pass on an
  // empty log.
  EXPECT_NE(std::find(log.begin(), log.end(), std::make_pair(tsWindowCreating, true)), log.end());
  EXPECT_FALSE(sizedWhileCreating);
  EXPECT_FALSE(Core().HasState(tsWindowCreating));
}

// The last button goes without its right edge only where a bevel takes its
// place: flat buttons, hoAutoResize and a bevelled tree; every other button
// keeps its edge.
TEST_F(TreeFrame, TheLastHeaderButtonLeavesItsRightEdgeToTheBevel) {
  AddColumns({100, 100});
  tree_->Header().SetHeight(24);
  // The second column takes up the spare width, so the first one stays 100 px wide and its right
  // edge stays at x = 99.
  tree_->Header().SetAutoSizeIndex(1);
  Core().DoStateChange({}, {tsUseThemes});
  struct Case {
    TLTHeaderStyle style;
    bool autoResize;
    TBevelKind bevel;
    bool edge;
  };
  // The first case meets every condition for dropping the edge. Each of the others changes just
  // one of them: the style, the auto resize or the bevel.
  const Case cases[] = {
      {hsFlatButtons, true, bkFlat, false}, {hsThickButtons, true, bkFlat, true},
      {hsFlatButtons, false, bkFlat, true}, {hsFlatButtons, true, bkNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + (c.autoResize ? " auto " : " ") +
                 std::to_string(static_cast<int>(c.bevel)));
    tree_->Header().SetStyle(c.style);
    tree_->Header().SetOptions(c.autoResize ? tree_->Header().Options() + hoVisible + hoAutoResize
                                            : tree_->Header().Options() + hoVisible - hoAutoResize);
    tree_->SetBevelKind(c.bevel);
    Settle();
    int64_t left = 0, right = 0;
    tree_->Header().Columns().GetColumnBounds(1, left, right);
    TBitmap bmp(static_cast<int>(right) + 20, 24, pf32bit);
    tree_->PaintHeader(bmp.Canvas()->Handle(), 0, 0);
    // The first button's edge, and the last button's rightmost pixels.
    const COLORREF edge = PixelOf(&bmp, 99, 12);
    EXPECT_EQ(PixelOf(&bmp, static_cast<int>(right) - 1, 12) == edge, c.edge);
  }
}

TEST_F(TreeFrame, PrintingTheWindowPaintsTheHeaderToo) {
  AddColumns({200, 200});
  tree_->Header().SetHeight(24);
  tree_->Header().SetBackground(clRed);
  tree_->Header().SetOptions(tree_->Header().Options() + hoVisible);
  tree_->Header().SetStyle(hsFlatButtons);
  Core().DoStateChange({}, {tsUseThemes});
  Settle();
  TBitmap bmp(tree_->Width(), tree_->Height(), pf32bit);
  // Blue stands for not painted. The red found below must then come from the print, and blue that
  // remains after the second request shows that nothing was printed.
  bmp.Canvas()->Brush()->SetColor(clBlue);
  bmp.Canvas()->FillRect({0, 0, bmp.Width(), bmp.Height()});
  // Only the non-client part is asked for, and that is where the header is painted. The bitmap has
  // the size of the whole window, so window coordinates are also bitmap coordinates.
  SendMessageW(W(), WM_PRINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), PRF_NONCLIENT);
  const RECT h = tree_->HeaderRect();
  // The strip right of the last column shows the header's background.
  EXPECT_EQ(PixelOf(&bmp, h.right - 5, (h.top + h.bottom) / 2), RGB(255, 0, 0));
  // Asked to check visibility, a hidden tree prints nothing.
  tree_->Hide();
  bmp.Canvas()->FillRect({0, 0, bmp.Width(), bmp.Height()});
  SendMessageW(W(), WM_PRINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), PRF_NONCLIENT | PRF_CHECKVISIBLE);
  EXPECT_EQ(PixelOf(&bmp, h.right - 5, (h.top + h.bottom) / 2), RGB(0, 0, 255));
}

TEST_F(TreeFrame, ARightToLeftHeaderLinesItsColumnsUpWithTheCellsBesideALeftScrollBar) {
  AddColumns({100, 100});
  ShowRightToLeftHeader();
  RECT window, client;
  GetWindowRect(W(), &window);
  GetClientRect(W(), &client);
  POINT origin{0, 0};
  ClientToScreen(W(), &origin);
  // With the bar on the left, the client area begins further right than the header does. If it did
  // not, header and cells would line up anyway and the test would show nothing.
  ASSERT_GT(origin.x - window.left, tree_->HeaderRect().left) << "the vertical bar is not on the left";
  TBitmap bmp(tree_->Width(), tree_->Height(), pf32bit);
  SendMessageW(W(), WM_PRINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), PRF_NONCLIENT);
  const RECT h = tree_->HeaderRect();
  const int y = (h.top + h.bottom) / 2;
  // The columns end where the cells end: at the client's right edge, in
  // window coordinates.
  const int clientRight = origin.x - window.left + client.right;
  int64_t left = 0, right = 0;
  tree_->Header().Columns().GetColumnBounds(tree_->Header().Columns().GetLastVisibleColumn(), left, right);
  ASSERT_EQ(right, client.right);
  EXPECT_NE(PixelOf(&bmp, clientRight - 5, y), RGB(255, 0, 0));
  const int firstLeft = clientRight - 200;
  EXPECT_NE(PixelOf(&bmp, firstLeft + 5, y), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(&bmp, firstLeft - 5, y), RGB(255, 0, 0));
}

TEST_F(TreeFrame, RightToLeftAFixedColumnStandsWithTheOthersAtTheRightEnd) {
  AddColumns({100, 100});
  TLazyTreeColumns& columns = tree_->Header().Columns();
  columns[0].SetOptions(columns[0].Options() + coFixed);
  ShowRightToLeftHeader();
  const int right = Client().right;
  // Leaves room for the points at right - 250 and at 50, which both have to lie in the empty strip
  // left of the 200 px block.
  ASSERT_GT(right, 300);
  // The two columns one block, ending at the client's right edge.
  const int64_t expected[2][2] = {{right - 200, right - 100}, {right - 100, right}};
  for (TColumnIndex c = 0; c < 2; ++c) {
    int64_t l = 0, r = 0;
    columns.GetColumnBounds(c, l, r);
    EXPECT_EQ(l, expected[c][0]) << c;
    EXPECT_EQ(r, expected[c][1]) << c;
  }
  // The header finds them there (header points: y from the header's top),
  // and nothing in the strip left of them.
  EXPECT_EQ(columns.ColumnFromPosition(TTreePoint{right - 150, 12}, true), 0);
  EXPECT_EQ(columns.ColumnFromPosition(TTreePoint{right - 50, 12}, true), 1);
  EXPECT_EQ(columns.ColumnFromPosition(TTreePoint{right - 250, 12}, true), ColumnInvalid);
  EXPECT_EQ(columns.ColumnFromPosition(TTreePoint{50, 12}, true), ColumnInvalid);
  // So do the rows.
  THitInfo hit;
  tree_->GetHitTestInfoAt(right - 150, RowY(0), true, hit);
  EXPECT_EQ(hit.HitColumn, 0);
  tree_->GetHitTestInfoAt(right - 50, RowY(0), true, hit);
  EXPECT_EQ(hit.HitColumn, 1);
  tree_->GetHitTestInfoAt(50, RowY(0), true, hit);
  EXPECT_LT(hit.HitColumn, 0);
  // The fixed column's splitter (its left edge, right to left) is where it is drawn.
  TColumnIndex split = ColumnNone;
  // This point counts y from the top of the client area, so -12 is the middle of the 24 px header
  // above it. The column search further up took +12 for the same height.
  EXPECT_TRUE(tree_->Header().FindSplitterColumn(TTreePoint{right - 200, -12}, split));
  EXPECT_EQ(split, 0);
  // Painted: the strip left of the block shows the header's background.
  RECT window;
  GetWindowRect(W(), &window);
  POINT origin{0, 0};
  ClientToScreen(W(), &origin);
  TBitmap bmp(tree_->Width(), tree_->Height(), pf32bit);
  SendMessageW(W(), WM_PRINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), PRF_NONCLIENT);
  const RECT h = tree_->HeaderRect();
  // x0 turns client positions into window positions, which the printed bitmap uses. It is greater
  // than 0 because the frame and the scroll bar stand left of the client area.
  const int y = (h.top + h.bottom) / 2, x0 = origin.x - window.left;
  // Both samples lie in the fixed column, 5 px inside its left and its right edge. The next two
  // lie 5 px left of the block and far out in the strip.
  EXPECT_NE(PixelOf(&bmp, x0 + right - 195, y), RGB(255, 0, 0));
  EXPECT_NE(PixelOf(&bmp, x0 + right - 105, y), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(&bmp, x0 + right - 205, y), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(&bmp, x0 + 50, y), RGB(255, 0, 0));
}

// ---------------------------------------------------------------------------
// Copying, scaling, focus and form data

TEST_F(TreeFrame, AssignCopiesTheSettingsAndMakesFreshNodes) {
  TLazyStringTree source(nullptr);
  source.TreeOptions().SetPaintOptions({toShowButtons, toHotTrack});
  source.TreeOptions().SetSelectionOptions({toFullRowSelect, toMultiSelect});
  source.Core().SetIndent(25);
  source.Core().SetDefaultNodeHeight(22);
  source.Colors.GridLineColor = clLime;
  source.Header().Columns().Add().SetWidth(77);
  source.Header().Columns().Add().SetWidth(88);
  source.SetBorderStyle(TBorderStyle::bsNone);
  source.SetBorderWidth(2);
  source.SetEmptyListMessage(L"nothing");
  source.SelectionCurveRadius = 5;
  source.SetRootNodeCount(7);
  // One node of the source is initialised on purpose: if Assign copied the nodes instead of making
  // new ones, that state would show up in the target.
  source.Core().InitNode(source.Core().GetFirst());
  // A tree without a window: nothing paints (and so initialises) its rows.
  TLazyStringTree target(nullptr);
  // The target starts with two nodes of its own, which the seven new ones have to replace, not
  // join.
  target.SetRootNodeCount(2);
  target.Assign(&source);
  TLazyTreeCore& core = target.Core();
  EXPECT_EQ(core.PaintOptions(), (TLTPaintOptions{toShowButtons, toHotTrack}));
  EXPECT_EQ(core.SelectionOptions(), (TLTSelectionOptions{toFullRowSelect, toMultiSelect}));
  EXPECT_EQ(core.Indent(), 25);
  EXPECT_EQ(core.DefaultNodeHeight(), 22u);
  EXPECT_EQ(static_cast<TColor>(target.Colors.GridLineColor), clLime);
  ASSERT_EQ(target.Header().Columns().Count(), 2);
  EXPECT_EQ(target.Header().Columns()[1].Width(), 88);
  EXPECT_EQ(target.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(target.BorderWidth(), 2);
  EXPECT_EQ(target.EmptyListMessage(), L"nothing");
  EXPECT_EQ(static_cast<int>(target.SelectionCurveRadius), 5);
  // Seven new nodes, none of them initialised.
  EXPECT_EQ(target.RootNodeCount(), 7u);
  int count = 0;
  // Walks with the NoInit calls, so that counting does not itself set the state it checks for.
  for (PLazyNode n = core.GetFirstNoInit(); n; n = core.GetNextNoInit(n), ++count)
    EXPECT_FALSE(n->States.Contains(vsInitialized));
  EXPECT_EQ(count, 7);
}

// The header comes along whole: its images and popup menu too, which a
// header stream does not carry; its height limits stay the target's.
TEST_F(TreeFrame, AssignCopiesTheHeaderWithItsImagesAndPopupMenu) {
  auto* images = new TImageList(form_);
  auto* menu = new TCustomPopupMenu(form_);
  TLazyStringTree source(nullptr);
  source.Header().Columns().Add().SetWidth(70);
  source.Header().SetImages(images);
  source.SetHeaderPopupMenu(menu);
  source.Header().SetStyle(hsPlates);
  source.Header().SetBackground(clRed);
  // A limit the copy must not take over: the target still reports its own 10000 below, not this
  // 30.
  source.Header().SetMaxHeight(30);
  tree_->Assign(&source);
  EXPECT_EQ(tree_->Header().Images(), images);
  EXPECT_EQ(tree_->HeaderPopupMenu(), menu);
  EXPECT_EQ(tree_->Header().Style(), hsPlates);
  EXPECT_EQ(tree_->Header().Background(), static_cast<TLTColor>(clRed));
  ASSERT_EQ(tree_->Header().Columns().Count(), 1);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 70);
  EXPECT_EQ(tree_->Header().MaxHeight(), 10000);
  // The copy hears of their end as the source does.
  delete images;
  delete menu;
  EXPECT_EQ(tree_->Header().Images(), nullptr);
  EXPECT_EQ(tree_->HeaderPopupMenu(), nullptr);
  EXPECT_EQ(source.Header().Images(), nullptr);
}

TEST_F(TreeFrame, AssignRefusesOtherObjectsAndReadOnlyTrees) {
  TObject plain;
  EXPECT_THROW(tree_->Assign(&plain), EConvertError);
  TLazyStringTree source(nullptr);
  source.Core().SetIndent(30);
  SetMisc(Core().MiscOptions() + toReadOnly);
  EXPECT_THROW(tree_->Assign(&source), EConvertError);
  // The source's indent of 30 must not have arrived, so the refusal has to come before this
  // setting is copied.
  EXPECT_NE(Core().Indent(), 30);
}

TEST_F(TreeFrame, ScalingUnderAutoChangeScaleScalesRowsIndentAndHeader) {
  AddColumns({100, 60});
  tree_->Header().SetHeight(20);
  // An aligned control gets its size from its parent, which would override the height that scaling
  // gives it.
  tree_->SetAlign(alNone);
  tree_->SetBounds(10, 10, 200, 120);
  const int height = tree_->Height();
  // Without the option only the control's size scales.
  Core().TreeOptions().SetAutoOptions(Core().AutoOptions() - toAutoChangeScale);
  tree_->ChangeScale(3, 2);
  // The row height keeps its 18 while the tree itself grows by 3/2, from 120 to 180. The column
  // widths stay as they were too.
  EXPECT_EQ(Core().DefaultNodeHeight(), 18u);
  EXPECT_EQ(tree_->Height(), MulDiv(height, 3, 2));
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 100);
  Core().TreeOptions().SetAutoOptions(Core().AutoOptions() + toAutoChangeScale);
  const int headerHeight = tree_->Header().Height();
  // Now 2/1 reaches everything: rows and indent go from 18 to 36 and the columns from 100 and 60
  // to 200 and 120.
  tree_->ChangeScale(2, 1);
  EXPECT_EQ(Core().DefaultNodeHeight(), 36u);
  EXPECT_EQ(Core().Indent(), 36);
  // The header scales its height (and may grow further to fit its scaled font).
  EXPECT_GE(tree_->Header().Height(), 2 * headerHeight);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 200);
  EXPECT_EQ(tree_->Header().Columns()[1].Width(), 120);
}

TEST_F(TreeFrame, ATreeTakesTheFocusOnlyOnAnEnabledVisibleForm) {
  EXPECT_TRUE(tree_->CanFocus());
  form_->SetEnabled(false);
  EXPECT_FALSE(tree_->CanFocus());
  form_->SetEnabled(true);
  // The form is enabled again before it is hidden, so each refusal has one cause only.
  form_->Hide();
  EXPECT_FALSE(tree_->CanFocus());
  form_->Show();
  Core().SetAlignment(taCenter);
  EXPECT_EQ(tree_->GetControlsAlignment(), taCenter);
}

TEST_F(TreeFrame, LegacyOptionNamesSetTheOptionsOfTheSameNames) {
  // Options that are not in the legacy list below. They have to be gone afterwards, since reading
  // the list replaces the option sets and does not add to them.
  SetPaint({toShowRoot, toShowTreeLines});
  Core().TreeOptions().SetAutoOptions({toAutoScroll});
  TNameFiler filer;
  // One old list feeds four of today's sets: each known name goes to the set that holds its
  // option, and the unknown name is skipped without an error.
  filer.Sets[L"Options"] = {L"voShowButtons", L"voMultiSelect", L"voNoSuchOption", L"voGridExtensions",
                            L"voAutoSpanColumns"};
  tree_->DefineProperties(filer);
  EXPECT_EQ(Paint(), TLTPaintOptions{toShowButtons});
  EXPECT_EQ(Core().SelectionOptions(), TLTSelectionOptions{toMultiSelect});
  EXPECT_EQ(Core().MiscOptions(), TLTMiscOptions{toGridExtensions});
  EXPECT_EQ(Core().AutoOptions(), TLTAutoOptions{toAutoSpanColumns});
  EXPECT_TRUE(Core().AnimationOptions().Empty());
  // "Options" is never written.
  EXPECT_FALSE(filer.Stored[L"Options"]);
}

TEST_F(TreeFrame, TheColumnsTravelThroughTheirFormData) {
  AddColumns({70, 90});
  tree_->Header().Columns()[1].SetText(L"Second");
  TMemoryStream data;
  TNameFiler writer;
  writer.Writing = true;
  // The stream carries the data from one tree to the other: the writer fills it here and a second
  // filer hands it to a new tree.
  writer.Binary[L"Columns"] = &data;
  tree_->DefineProperties(writer);
  EXPECT_TRUE(writer.Stored[L"Columns"]);
  TLazyStringTree other(nullptr);
  TNameFiler reader;
  reader.Binary[L"Columns"] = &data;
  other.DefineProperties(reader);
  ASSERT_EQ(other.Header().Columns().Count(), 2);
  EXPECT_EQ(other.Header().Columns()[1].Text(), L"Second");
  EXPECT_EQ(other.Header().Columns()[0].Width(), 70);
  TNameFiler empty;
  other.Header().Columns().Clear();
  // With no columns left there is nothing to store, and the filer must be told so.
  other.DefineProperties(empty);
  EXPECT_FALSE(empty.Stored[L"Columns"]);
}

TEST_F(TreeFrame, PropertiesOfTheLookRepaintOnAChangeOnly) {
  tree_->SetRootNodeCount(3);
  struct Case {
    const char* name;
    std::function<void()> same, change;
  };
  TBitmap picture(8, 8, pf32bit);
  // "same" assigns the value the tree already has at this point, so the table also pins down the
  // starting values. Background has no such value to assign, and its "same" does nothing.
  const Case cases[] = {
      {"ButtonStyle", [&] { tree_->ButtonStyle = bsRectangle; }, [&] { tree_->ButtonStyle = bsTriangle; }},
      {"ButtonFillMode", [&] { tree_->ButtonFillMode = fmTreeColor; }, [&] { tree_->ButtonFillMode = fmWindowColor; }},
      {"LineStyle", [&] { tree_->LineStyle = lsDotted; }, [&] { tree_->LineStyle = lsSolid; }},
      {"LineMode", [&] { tree_->LineMode = lmNormal; }, [&] { tree_->LineMode = lmBands; }},
      {"SelectionCurveRadius", [&] { tree_->SelectionCurveRadius = 0; }, [&] { tree_->SelectionCurveRadius = 4; }},
      {"BackgroundOffsetX", [&] { tree_->BackgroundOffsetX = 0; }, [&] { tree_->BackgroundOffsetX = 3; }},
      {"BackgroundOffsetY", [&] { tree_->BackgroundOffsetY = 0; }, [&] { tree_->BackgroundOffsetY = 3; }},
      {"Background", [] {}, [&] { tree_->SetBackground(&picture); }},
  };
  for (const Case& c : cases) {
    // Paints what the case before left open; otherwise its repaint would be taken for one caused
    // by the unchanged value.
    UpdateWindow(W());
    c.same();
    EXPECT_FALSE(Invalidated()) << c.name;
    c.change();
    EXPECT_TRUE(Invalidated()) << c.name;
  }
  EXPECT_EQ(tree_->Background.Width(), 8);
}

// ---------------------------------------------------------------------------
// Tree-view queries

TEST_F(TreeFrame, TreeViewItemQueriesNeedTheHandleAndReportCountsImagesAndStates) {
  TImageList images(16, 16);
  // 64 px make four images of 16 px, with the indexes 0 to 3 that the callback below hands out.
  TBitmap strip(64, 16, pf32bit);
  images.AddMasked(&strip, clNone);
  tree_->SetImages(&images);
  tree_->SetStateImages(&images);
  tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode, TLTImageKind kind, TColumnIndex, bool&, int& index) {
    index = kind == ikNormal ? 1 : kind == ikSelected ? 2 : kind == ikState ? 3 : 0;
  };
  tree_->SetRootNodeCount(2);
  PLazyNode first = Core().GetFirst();
  Core().SetChildCount(first, 3);
  Core().SetDropTargetNode(first);
  first->States.Include(vsCutOrCopy);
  TVITEMW item{};
  item.hItem = reinterpret_cast<HTREEITEM>(first);
  item.mask = TVIF_CHILDREN | TVIF_STATE;
  // The mask lacks TVIF_HANDLE, so the tree cannot tell which item is meant and answers 0,
  // although hItem is filled in.
  EXPECT_EQ(SendMessageW(W(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.mask |= TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ASSERT_EQ(SendMessageW(W(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(item.cChildren, 3);
  EXPECT_EQ(item.iImage, 1);
  EXPECT_EQ(item.iSelectedImage, 2);
  EXPECT_EQ(item.stateMask, 0xFF2Fu);
  // State and overlay images count from 1 here, as 0 means none: state image 3 is stored as 4 in
  // bits 12 and up, overlay image 0 as 1 in bits 8 and up. With the cut and drop bits this makes
  // 0x410C.
  EXPECT_EQ(item.state, static_cast<UINT>(TVIS_CUT | TVIS_DROPHILITED | (4 << 12) | (1 << 8)));
  Core().SetDropTargetNode(nullptr);
  // A hidden node answers no rectangle.
  PLazyNode second = Core().GetNextSibling(first);
  Core().InitNode(second);
  second->States.Exclude(vsVisible);
  // The message takes the item's handle from the first bytes of the rectangle and writes its
  // answer to the same place. The handle must therefore be stored again before each call.
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = reinterpret_cast<HTREEITEM>(second);
  EXPECT_EQ(SendMessageW(W(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 0);
  *reinterpret_cast<HTREEITEM*>(&r) = reinterpret_cast<HTREEITEM>(first);
  EXPECT_EQ(SendMessageW(W(), TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  // The image list is a local object, so the tree has to let go of it before the test ends.
  tree_->SetImages(nullptr);
  tree_->SetStateImages(nullptr);
}

TEST_F(TreeFrame, TheFirstVisibleItemIsTheTreesFirstNotTheTopRow) {
  tree_->SetRootNodeCount(100);
  tree_->SetOffsetY(-10 * Row());
  // Ten rows down, the top row is another node than the first. Without this the two possible
  // answers to the query could not be told apart.
  ASSERT_NE(tree_->TopNode(), Core().GetFirst());
  EXPECT_EQ(SendMessageW(W(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(Core().GetFirst()));
}

}  // namespace
