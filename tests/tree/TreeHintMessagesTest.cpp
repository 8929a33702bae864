// The messages that close the tree's visible hint, through the message
// loop: keys and the mouse over the header keep it, a command closes it.
#include "TreeOwnerEventsFixture.h"
#include "tree/LazyTreesHints.h"

using namespace guitest;

namespace {

// One 60-px column; each node has a hint.
class TreeHintMessages : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    hints_ = Application->ShowHint();
    Application->SetShowHint(true);
    Application->HintShowPause = 30;
    Application->HintHidePause = 5000;
    Build(1, 60, {}, 3);
    tree_->ShowHint = true;
    tree_->HintMode = hmHint;
    tree_->HintAnimation = hatNone;
    tree_->Tree().OnGetHint = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle&, String& s) {
      s = L"A node's hint";
    };
    form_->SetBounds(100, 100, 420, 300);
    // A hint shows only for a window of the foreground process.
    SetForegroundWindow(form_->Handle());
    ASSERT_TRUE(guitest::WaitFor([&] { return GetForegroundWindow() == form_->Handle(); })) << "never in front";
    Settle();
  }
  void TearDown() override {
    Application->CancelHint();
    TreeOwnerEventsFixture::TearDown();
    Application->SetShowHint(hints_);
  }
  static HWND ShownHint() {
    HWND h = FindWindowW(L"TLazyTreeHintWindow", nullptr);
    return h && IsWindowVisible(h) ? h : nullptr;
  }
  bool ShowHintOfRow() {
    // On the first row's text.
    const TTreeRect text = tree_->Tree().GetDisplayRect(tree_->Tree().GetFirst(), 0, true);
    const int x = static_cast<int>(text.Left) + 6, y = RowHeight() / 2;
    const POINT s = tree_->ClientToScreen({x, y});
    SetCursorPos(s.x, s.y);
    EXPECT_TRUE(WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == s.x && c.y == s.y;
    })) << "the pointer never got there";  // the hint reads it from the system
    SendMessageW(W(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return WaitFor([] { return ShownHint() != nullptr; });
  }
  bool hints_ = false;
};

}  // namespace

TEST_F(TreeHintMessages, KeysAndHeaderMovesKeepTheHintACommandClosesIt) {
  ASSERT_TRUE(ShowHintOfRow());
  const POINT header = HeaderScreen(20);
  for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) PostMessageW(W(), message, 'A', 1);
  PostMessageW(W(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(header.x, header.y));
  Application->ProcessMessages();
  EXPECT_NE(ShownHint(), nullptr);
  PostMessageW(form_->Handle(), WM_COMMAND, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(ShownHint(), nullptr);
}

// A hidden window answers as any hint window: a key would close it.
TEST_F(TreeHintMessages, AHiddenWindowAnswersAsAnyHintWindow) {
  ASSERT_TRUE(ShowHintOfRow());
  auto* window = dynamic_cast<TLazyTreeHintWindow*>(TWinControl::FindControl(ShownHint()));
  ASSERT_NE(window, nullptr);
  MSG key{};
  key.message = WM_KEYDOWN;
  EXPECT_FALSE(window->IsHintMsg(key));
  Application->CancelHint();
  ASSERT_EQ(ShownHint(), nullptr);
  EXPECT_TRUE(window->IsHintMsg(key));
}
