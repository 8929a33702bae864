// Which messages on their way through the application close a shown hint.
#include <gtest/gtest.h>

#include "gui/ExtCtrls.h"
#include "gui/GuiTestUtil.h"
#include "gui/Hints.h"

using namespace guitest;

TEST(HintMessages, KeysClicksWheelNonClientMouseAndCommandsCloseAHint) {
  THintWindow window(nullptr);
  struct Case {
    UINT message;
    bool closes;
  };
  const Case cases[] = {
      {WM_KEYDOWN, true},       {WM_KEYUP, true},        {WM_CHAR, true},        {WM_SYSKEYDOWN, true},
      {WM_LBUTTONDOWN, true},   {WM_RBUTTONUP, true},    {WM_MOUSEWHEEL, true},  {WM_MOUSEHWHEEL, true},
      {WM_NCMOUSEMOVE, true},   {WM_NCLBUTTONDOWN, true}, {WM_COMMAND, true},
      {WM_MOUSEMOVE, false},    {WM_PAINT, false},       {WM_TIMER, false},      {WM_NULL, false},
  };
  for (const Case& c : cases) {
    MSG m{};
    m.message = c.message;
    EXPECT_EQ(window.IsHintMsg(m), c.closes) << std::hex << c.message;
  }
}

// Through the message loop: a posted key closes the application's hint, a
// posted mouse move within the control does not; the hint's window is made
// by the first wait for a hint.
TEST(HintMessages, APostedKeyClosesTheShownHint) {
  // The application's hint settings come back however the test ends.
  struct TRestore {
    bool show = Application->ShowHint();
    decltype(Application->HintShowPause) showPause = Application->HintShowPause;
    decltype(Application->HintHidePause) hidePause = Application->HintHidePause;
    ~TRestore() {
      Application->CancelHint();
      Application->SetShowHint(show);
      Application->HintShowPause = showPause;
      Application->HintHidePause = hidePause;
    }
  } restore;
  // A new hint manager: its window is made when a hint is first waited
  // for, not with it; a key before then makes none.
  Application->SetShowHint(false);
  Application->SetShowHint(true);
  ASSERT_NE(ApplicationHintWindow(), nullptr);
  EXPECT_FALSE(ApplicationHintWindow()->HandleAllocated());
  Application->CancelHint();
  EXPECT_FALSE(ApplicationHintWindow()->HandleAllocated());
  Application->HintShowPause = 30;
  Application->HintHidePause = 5000;
  TTestForm<> f;
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  panel->SetBounds(10, 10, 200, 100);
  panel->Hint = L"A panel";
  panel->ShowHint = true;
  f->Show();
  SetForegroundWindow(f->Handle());
  Settle();
  auto shown = [] {
    THintWindow* w = ApplicationHintWindow();
    return w && w->HandleAllocated() && IsWindowVisible(w->Handle());
  };
  const POINT s = panel->ClientToScreen({50, 50});
  SetCursorPos(s.x, s.y);
  SendMessageW(panel->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
  ASSERT_TRUE(WaitFor(shown));
  PostMessageW(panel->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(52, 50));
  Application->ProcessMessages();
  EXPECT_TRUE(shown());
  PostMessageW(panel->Handle(), WM_KEYDOWN, VK_SHIFT, 1);
  Application->ProcessMessages();
  EXPECT_FALSE(shown());
}
