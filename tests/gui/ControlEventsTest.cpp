// A control's context-menu requests, whole wheel messages and size
// requests, under real messages.
#include <gtest/gtest.h>

#include <vector>

#include "gui/ExtCtrls.h"
#include "gui/GuiTestUtil.h"
#include "gui/PopupMenus.h"
#include "gui/StdCtrls.h"

using namespace guitest;

namespace {

class TRecordingMenu : public TCustomPopupMenu {
 public:
  explicit TRecordingMenu(TComponent* owner, std::vector<String>* log) : TCustomPopupMenu(owner), log_(log) {}
  void Popup(int x, int y) override {
    TCustomPopupMenu::Popup(x, y);
    log_->push_back(L"menu " + std::to_wstring(x) + L"," + std::to_wstring(y));
  }

 private:
  std::vector<String>* log_;
};

LPARAM ScreenPoint(TControl* c, POINT client) {
  const POINT s = c->ClientToScreen(client);
  return MAKELPARAM(s.x, s.y);
}

}  // namespace

// The handler comes first with the point in its control's coordinates
// ((-1, -1) from the keyboard); Handled shows no menu and keeps the request
// from the parent; otherwise the menu follows.
TEST(ControlEvents, ContextPopupComesBeforeTheMenuAndCanTakeTheRequest) {
  TTestForm<> f;
  std::vector<String> log;
  auto* menu = new TRecordingMenu(f.get(), &log);
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  panel->SetBounds(10, 20, 200, 100);
  f->Show();
  bool handle = true;
  panel->OnContextPopup = [&](TObject* s, POINT p, bool& handled) {
    EXPECT_EQ(s, panel);
    log.push_back(L"panel " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    handled = handle;
  };
  f->OnContextPopup = [&](TObject*, POINT, bool&) { log.push_back(L"form"); };
  const POINT origin = panel->ClientToScreen({0, 0});
  const String originText = std::to_wstring(origin.x) + L"," + std::to_wstring(origin.y);
  struct Case {
    bool withMenu, handled, keyboard;
    std::vector<String> expected;
  };
  const std::vector<Case> cases = {
      {true, true, false, {L"panel 30,40"}},
      {true, false, false, {L"panel 30,40", L"menu " + std::to_wstring(origin.x + 30) + L"," +
                                                std::to_wstring(origin.y + 40)}},
      {true, false, true, {L"panel -1,-1", L"menu " + originText}},
      {false, true, false, {L"panel 30,40"}},
      // Unhandled without a menu: the system passes the request to the parent.
      {false, false, false, {L"panel 30,40", L"form"}},
  };
  for (const Case& c : cases) {
    log.clear();
    panel->SetPopupMenu(c.withMenu ? menu : nullptr);
    handle = c.handled;
    SendMessageW(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()),
                 c.keyboard ? MAKELPARAM(-1, -1) : ScreenPoint(panel, {30, 40}));
    EXPECT_EQ(log, c.expected) << c.withMenu << c.handled << c.keyboard;
  }
}

// A control without a window asks its own handler first, then its parent's
// handler and menu when it has no menu of its own.
TEST(ControlEvents, ContextPopupOfAControlWithoutAWindowFallsBackToItsParent) {
  TTestForm<> f;
  std::vector<String> log;
  auto* menu = new TRecordingMenu(f.get(), &log);
  auto* label = new TLabel(f.get());
  label->SetParent(f.get());
  label->SetBounds(10, 100, 100, 20);
  f->SetPopupMenu(menu);
  f->Show();
  label->OnContextPopup = [&](TObject* s, POINT p, bool&) {
    EXPECT_EQ(s, label);
    log.push_back(L"label " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
  };
  bool handle = false;
  f->OnContextPopup = [&](TObject*, POINT p, bool& handled) {
    log.push_back(L"form " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    handled = handle;
  };
  SendMessageW(f->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f->Handle()), ScreenPoint(f.get(), {20, 110}));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], L"label 10,10");
  EXPECT_EQ(log[1], L"form 20,110");
  EXPECT_EQ(menu->PopupComponent, f.get());
  log.clear();
  handle = true;
  SendMessageW(f->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f->Handle()), ScreenPoint(f.get(), {20, 110}));
  EXPECT_EQ(log, (std::vector<String>{L"label 10,10", L"form 20,110"}));
}

// OnMouseWheel sees the whole message before the notches; Handled stops the
// notch events and keeps the wheel from the parent.
TEST(ControlEvents, MouseWheelComesBeforeTheNotchesAndCanTakeTheMessage) {
  TTestForm<> f;
  f->Show();
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  std::vector<String> log;
  bool handle = true;
  panel->OnMouseWheel = [&](TObject* s, TShiftState shift, int delta, POINT p, bool& handled) {
    EXPECT_EQ(s, panel);
    log.push_back(L"wheel " + std::to_wstring(delta) + ((shift & ssShift) ? L"+shift" : L"") + L" " +
                  std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    handled = handle;
  };
  panel->OnMouseWheelDown = [&](TObject*, TShiftState, POINT, bool&) { log.push_back(L"down"); };
  panel->OnMouseWheelUp = [&](TObject*, TShiftState, POINT, bool&) { log.push_back(L"up"); };
  int parentWheels = 0;
  auto old = f->WindowProc;
  f->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_MOUSEWHEEL) ++parentWheels;
    old(m);
  };
  SendMessageW(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-2 * WHEEL_DELTA)), MAKELPARAM(300, 200));
  EXPECT_EQ(log, (std::vector<String>{L"wheel -240+shift 300,200"}));
  EXPECT_EQ(parentWheels, 0);
  // A handled half notch is not carried to the next message.
  SendMessageW(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  log.clear();
  handle = false;
  SendMessageW(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 3 / 2), MAKELPARAM(5, 6));
  EXPECT_EQ(log, (std::vector<String>{L"wheel 180 5,6", L"up"}));
  // The notch events left it unhandled: on to the parent.
  EXPECT_EQ(parentWheels, 1);
  f->WindowProc = old;
}

// OnCanResize: a refusal keeps size and place (no OnResize), a changed size
// is the one taken; moves alone do not ask; a size from outside is asked too.
TEST(ControlEvents, CanResizeRefusesOrChangesANewSize) {
  TTestForm<> f;
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  panel->SetBounds(10, 10, 100, 50);
  f->Show();
  std::vector<String> log;
  enum { allow, refuse, widen } mode = refuse;
  panel->OnCanResize = [&](TObject* s, int& w, int& h, bool& resize) {
    EXPECT_EQ(s, panel);
    log.push_back(std::to_wstring(w) + L"x" + std::to_wstring(h));
    if (mode == refuse) resize = false;
    if (mode == widen) w = std::max(w, 150);
  };
  int resizes = 0;
  panel->OnResize = [&](TObject*) { ++resizes; };
  auto windowSize = [&] {
    RECT r;
    GetWindowRect(panel->Handle(), &r);
    return std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top);
  };

  panel->SetBounds(20, 20, 120, 60);
  EXPECT_EQ(log, (std::vector<String>{L"120x60"}));
  EXPECT_EQ(panel->Left(), 10);
  EXPECT_EQ(panel->Width(), 100);
  EXPECT_EQ(windowSize(), L"100x50");
  EXPECT_EQ(resizes, 0);

  panel->SetBounds(30, 30, 100, 50);  // a move: no question
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(panel->Left(), 30);

  mode = widen;
  panel->SetBounds(30, 30, 80, 40);
  EXPECT_EQ(panel->Width(), 150);
  EXPECT_EQ(panel->Height(), 40);
  EXPECT_EQ(windowSize(), L"150x40");
  EXPECT_EQ(resizes, 1);

  // A size the window gets from outside the library.
  log.clear();
  mode = refuse;
  SetWindowPos(panel->Handle(), nullptr, 0, 0, 70, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(log, (std::vector<String>{L"70x70"}));
  EXPECT_EQ(windowSize(), L"150x40");
  EXPECT_EQ(panel->Width(), 150);
  mode = widen;
  SetWindowPos(panel->Handle(), nullptr, 0, 0, 70, 70, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(windowSize(), L"150x70");
  EXPECT_EQ(panel->Height(), 70);
}
