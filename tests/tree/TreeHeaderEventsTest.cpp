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
  // The width follows the mouse from the press: the track point is the
  // column's left edge as far left of the press as the column is wide.
  HeaderMoveTo(150);
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 151);
  HeaderMoveTo(190);  // refused: the width stays
  EXPECT_EQ(tree_->Header().Columns()[0].Width(), 151);
  HeaderUp(190);
  EXPECT_EQ(log_, (std::vector<std::string>{"before 0", "track 0 -1 150", "track 0 -1 190", "after 0"}));
  // Escape ends a tracking too, with its after event.
  log_.clear();
  HeaderDown(250);  // column 1's right edge: 151 + 100
  SendKey(W(), VK_ESCAPE);
  EXPECT_EQ(log_, (std::vector<std::string>{"before 1", "after 1"}));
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
