// Events of keys and of the header's mouse under real messages: each fires
// once, at its moment, with the key, column and points it is about.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

// Three 100-px columns, a 24-px header, five rows.
class TreeEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 420, 300);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(100);
    tree_->Header().SetHeight(24);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible + hoColumnResize);
    tree_->SetRootNodeCount(5);
    form_->Show();
    Settle();
  }
  void TearDown() override {
    SetModifiers(0);
    delete form_;
  }
  HWND W() { return tree_->Handle(); }
  TLazyTreeCore& T() { return tree_->Core(); }
  POINT HeaderScreen(int x) {
    POINT p{x, -12};
    ClientToScreen(W(), &p);
    return p;
  }
  void HeaderDown(int x) {
    const POINT s = HeaderScreen(x);
    SendMessageW(W(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  }
  void HeaderMoveTo(int x) { SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, -12)); }
  void HeaderUp(int x) { SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(x, -12)); }
  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(TreeEvents, KeyActionSeesEachKeyFirstAndMayChangeOrDropIt) {
  tree_->SetFocusedNode(T().GetFirst());
  std::vector<WORD> seen;
  tree_->OnKeyAction = [&](TBaseLazyTree*, WORD& key, TShiftState& shift, bool& doDefault) {
    seen.push_back(key);
    if (key == VK_DOWN && (shift & ssShift)) doDefault = false;  // dropped
    if (key == VK_DOWN && (shift & ssCtrl)) {                       // becomes End
      key = VK_END;
      shift = 0;
    }
  };
  {
    TModifiers m(ssShift);
    SendKey(W(), VK_DOWN);
  }
  EXPECT_EQ(tree_->FocusedNode(), T().GetFirst());
  {
    TModifiers m(ssCtrl);
    SendKey(W(), VK_DOWN);
  }
  EXPECT_EQ(tree_->FocusedNode(), T().GetLast());
  SendKey(W(), VK_UP);
  EXPECT_EQ(tree_->FocusedNode()->Index, 3u);
  EXPECT_EQ(seen, (std::vector<WORD>{VK_DOWN, VK_DOWN, VK_UP}));
}

TEST_F(TreeEvents, ColumnWidthTrackingFiresBeforeDuringAndAfterInOrder) {
  tree_->OnBeforeColumnWidthTracking = [&](TLTHeader*, TColumnIndex column, TShiftState) {
    log_.push_back("before " + std::to_string(column));
  };
  tree_->OnColumnWidthTracking = [&](TLTHeader*, TColumnIndex column, TShiftState, POINT& track, POINT p,
                                     bool& allowed) {
    log_.push_back("track " + std::to_string(column) + " " + std::to_string(track.x) + " " + std::to_string(p.x));
    allowed = p.x <= 160;  // no wider than 160
  };
  tree_->OnAfterColumnWidthTracking = [&](TLTHeader*, TColumnIndex column) {
    log_.push_back("after " + std::to_string(column));
  };
  HeaderDown(99);  // on the splitter of column 0
  EXPECT_EQ(log_, (std::vector<std::string>{"before 0"}));
  // The first move starts the tracking; from then on the width follows the
  // mouse from the track point, the column's other (left) edge.
  HeaderMoveTo(140);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 100);
  HeaderMoveTo(150);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 150);
  HeaderMoveTo(190);  // refused: the width stays
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 150);
  HeaderUp(190);
  EXPECT_EQ(log_, (std::vector<std::string>{"before 0", "track 0 0 150", "track 0 0 190", "after 0"}));
  // Escape ends a tracking too, with its after event.
  log_.clear();
  HeaderDown(250);  // column 1's right edge: 150 + 100
  HeaderMoveTo(255);
  SendKey(W(), VK_ESCAPE);
  EXPECT_EQ(log_, (std::vector<std::string>{"before 1", "after 1"}));
  EXPECT_TRUE(tree_->Header().States.Empty() || !tree_->Header().States.Contains(hsColumnWidthTracking));
  // A press that never moved ends without tracking: no after event.
  log_.clear();
  HeaderDown(250);
  SendKey(W(), VK_ESCAPE);
  EXPECT_EQ(log_, (std::vector<std::string>{"before 1"}));
}

TEST_F(TreeEvents, HeaderMouseEventsReportHeaderCoordinates) {
  tree_->OnHeaderMouseDown = [&](TLTHeader*, TMouseButton button, TShiftState, int x, int y) {
    log_.push_back("down " + std::to_string(button == mbLeft) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  tree_->OnHeaderMouseUp = [&](TLTHeader*, TMouseButton button, TShiftState, int x, int y) {
    log_.push_back("up " + std::to_string(button == mbLeft) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  tree_->OnHeaderMouseMove = [&](TLTHeader*, TShiftState, int x, int y) {
    log_.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  };
  const POINT s = HeaderScreen(130);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(s.x, s.y));
  HeaderDown(150);
  HeaderUp(155);
  EXPECT_EQ(log_, (std::vector<std::string>{"move 130 12", "down 1 150 12", "up 1 155 12"}));
  // A move below the header is not the header's.
  log_.clear();
  SendMessageW(W(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 40));
  EXPECT_TRUE(log_.empty());
}

// Clicks in the header by button: the hit, the column, the button and the
// modifiers the click events report, the press and release events, and the
// menu a right click asks for.
TEST_F(TreeEvents, HeaderClicksReportTheirHitButtonAndColumn) {
  TLazyTreeColumns& columns = tree_->Header().Columns();
  columns[2].SetOptions(columns[2].Options() - coAllowClick);
  tree_->Header().SetOptions(tree_->Header().Options() - hoDrag + hoHeaderClickAutoSort);
  auto hitText = [](const TLTHeaderHitInfo& h) {
    std::string s = h.HitPosition.Contains(hhiNoWhere) ? "nowhere" : "column";
    return s + " " + std::to_string(h.Column) + " " + std::to_string(static_cast<int>(h.Button)) +
           ((h.Shift & ssDouble) ? " double" : "");
  };
  tree_->OnHeaderClick = [&](TLTHeader*, const TLTHeaderHitInfo& h) { log_.push_back("click " + hitText(h)); };
  tree_->OnHeaderDblClick = [&](TLTHeader*, const TLTHeaderHitInfo& h) { log_.push_back("dbl " + hitText(h)); };
  tree_->OnHeaderMouseDown = [&](TLTHeader*, TMouseButton b, TShiftState, int x, int) {
    log_.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x));
  };
  tree_->OnHeaderMouseUp = [&](TLTHeader*, TMouseButton b, TShiftState, int x, int) {
    log_.push_back("up " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x));
  };
  std::vector<std::string> menus;
  tree_->OnGetPopupMenu = [&](TBaseLazyTree*, PLazyNode n, TColumnIndex c, POINT, bool&, TCustomPopupMenu*&) {
    menus.push_back(std::string(n ? "node " : "header ") + std::to_string(c));
  };
  auto nc = [&](UINT msg, int x) {
    const POINT s = HeaderScreen(x);
    SendMessageW(W(), msg, HTBORDER, MAKELPARAM(s.x, s.y));
  };
  const int left = static_cast<int>(mbLeft), right = static_cast<int>(mbRight), middle = static_cast<int>(mbMiddle);
  struct Case {
    const char* name;
    std::vector<UINT> messages;
    int x;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"left on a column", {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}, 150,
       {"down " + std::to_string(left) + " 150", "click column 1 " + std::to_string(left),
        "up " + std::to_string(left) + " 150"}},
      {"left on a column that takes no clicks", {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}, 250,
       {"down " + std::to_string(left) + " 250", "click nowhere -1 " + std::to_string(left),
        "up " + std::to_string(left) + " 250"}},
      {"left beside the columns", {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}, 350,
       {"down " + std::to_string(left) + " 350", "click nowhere -1 " + std::to_string(left),
        "up " + std::to_string(left) + " 350"}},
      {"right", {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP}, 50,
       {"down " + std::to_string(right) + " 50", "click column 0 " + std::to_string(right),
        "up " + std::to_string(right) + " 50"}},
      {"middle", {WM_NCMBUTTONDOWN, WM_NCMBUTTONUP}, 50,
       {"down " + std::to_string(middle) + " 50", "click column 0 " + std::to_string(middle),
        "up " + std::to_string(middle) + " 50"}},
      {"left double", {WM_NCLBUTTONDBLCLK}, 150, {"dbl column 1 " + std::to_string(left) + " double"}},
      {"right double", {WM_NCRBUTTONDBLCLK}, 150, {"dbl column 1 " + std::to_string(right) + " double"}},
      {"middle double", {WM_NCMBUTTONDBLCLK}, 50, {"dbl column 0 " + std::to_string(middle) + " double"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    for (UINT msg : k.messages) nc(msg, k.x);
    EXPECT_EQ(log_, k.expected);
  }
  // Only the left click on a column that takes clicks sorted.
  EXPECT_EQ(tree_->Header().SortColumn(), 1);
  // The right click asked the owner for the header's menu (no node).
  EXPECT_EQ(menus, std::vector<std::string>{"header 0"});
}

// Under a fixed column the edge between the fixed area and the scrolling
// columns can be dragged below the header too, down to the last row.
TEST_F(TreeEvents, TheFixedAreasEdgeSizesFromTheRowsToo) {
  TLazyTreeColumns& columns = tree_->Header().Columns();
  columns[0].SetOptions(columns[0].Options() + coFixed);
  const int rowsBottom = static_cast<int>(T().DefaultNodeHeight()) * 5;
  auto cursorIsSplit = [&](int y) {
    POINT s{99, y};
    ClientToScreen(W(), &s);
    SetCursorPos(s.x, s.y);
    WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == s.x && c.y == s.y;
    }, 1000);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(W(), WM_SETCURSOR, reinterpret_cast<WPARAM>(W()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() != LoadCursorW(nullptr, IDC_ARROW);
  };
  EXPECT_TRUE(cursorIsSplit(rowsBottom / 2));
  EXPECT_FALSE(cursorIsSplit(rowsBottom + 10));  // below the rows
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(99, rowsBottom / 2));
  EXPECT_TRUE(tree_->Header().States.Contains(hsColumnWidthTrackPending));
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, rowsBottom / 2));
  SendMessageW(W(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, rowsBottom / 2));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(130, rowsBottom / 2));
  EXPECT_EQ(columns[0].Width(), 130);
  EXPECT_TRUE(T().SelectedCount() == 0);  // the press was the edge's, not a row's
  // A non-fixed column's edge is the header's only.
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(229, rowsBottom / 2));
  EXPECT_FALSE(tree_->Header().States.Contains(hsColumnWidthTrackPending));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(229, rowsBottom / 2));
}

// The hot button goes back to normal once the mouse has left the header:
// the hover timer finds it elsewhere.
TEST_F(TreeEvents, LeavingTheHeaderClearsTheHotButtonOnTheNextTimerTick) {
  tree_->Header().SetOptions(tree_->Header().Options() + hoHotTrack);
  POINT s = HeaderScreen(150);
  SetCursorPos(s.x, s.y);
  SendMessageW(W(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(s.x, s.y));
  EXPECT_EQ(tree_->Header().Columns().HoverIndex, 1);
  POINT away{150, 100};
  ClientToScreen(W(), &away);
  SetCursorPos(away.x, away.y);
  EXPECT_TRUE(WaitFor([&] { return tree_->Header().Columns().HoverIndex == ColumnNone; }, 2000));
}

// Without hot tracking the header still follows the column under the mouse:
// a press on a column that takes no capture (no column drag) survives a
// small move and the hover timer's tick, and its release clicks and sorts.
TEST_F(TreeEvents, AClickWithASmallMoveCountsWithoutHotTracking) {
  tree_->Header().SetOptions(tree_->Header().Options() - hoDrag - hoHotTrack + hoHeaderClickAutoSort);
  tree_->Header().Columns()[1].SetText(L"Size");
  std::vector<TColumnIndex> clicked;
  tree_->OnHeaderClick = [&](TLTHeader*, const TLTHeaderHitInfo& h) { clicked.push_back(h.Column); };
  const POINT s = HeaderScreen(150), moved = HeaderScreen(153);
  SetCursorPos(moved.x, moved.y);
  ASSERT_TRUE(WaitFor([&] {
    POINT c;
    return GetCursorPos(&c) && c.x == moved.x && c.y == moved.y;
  }, 1000));
  SendMessageW(W(), WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(s.x, s.y));
  SendMessageW(W(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(moved.x, moved.y));
  EXPECT_EQ(tree_->Header().Columns().HoverIndex, 1);
  // The header timer's tick, with the mouse still on the pressed column.
  SendMessageW(W(), WM_TIMER, 3, 0);
  EXPECT_EQ(tree_->Header().Columns().DownIndex, 1);
  SendMessageW(W(), WM_NCLBUTTONUP, HTBORDER, MAKELPARAM(moved.x, moved.y));
  EXPECT_EQ(clicked, std::vector<TColumnIndex>{1});
  EXPECT_EQ(tree_->Header().SortColumn(), 1);
  // Hovered, but not drawn hot: the caption keeps the header's font colour.
  tree_->Colors.HeaderHotColor = clRed;
  T().DoStateChange({}, {tsUseThemes});
  TBitmap bmp(400, 24, pf32bit);
  tree_->PaintHeader(bmp.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(CountColor(&bmp, {100, 0, 200, 24}, RGB(255, 0, 0)), 0);
  tree_->Header().SetOptions(tree_->Header().Options() + hoHotTrack);
  tree_->PaintHeader(bmp.Canvas()->Handle(), 0, 0);
  EXPECT_GT(CountColor(&bmp, {100, 0, 200, 24}, RGB(255, 0, 0)), 0);
}
