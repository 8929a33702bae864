// The dock form of a control drag, with the real mouse: a control drags
// itself to dock sites; what the source and the sites see, in order, where
// the control would land and where it ends up.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gui/ControlDrag.h"
#include "gui/ExtCtrls.h"
#include "gui/GuiTestUtil.h"
#include "gui/TestDockSite.h"
#include "gui/RealPointer.h"
#include "gui/ScreenCopy.h"

using namespace guitest;

namespace {

std::string PointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Drags itself: a press starts the dock form of a drag.
class TDockingBox : public TCustomControl, public IControlDragSource {
 public:
  TDockingBox(TComponent* owner, TLog* log) : TCustomControl(owner), log_(log) {}
  TDragDockObject* Supply = nullptr;
  static std::string Name(TControl* c) {
    if (!c) return "none";
    std::string name;
    for (wchar_t ch : c->Name()) name += static_cast<char>(ch);
    return name;
  }
  POINT LastMove{-1, -1};  // where the last mouse move over the box was, in its client coordinates
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_MOUSEMOVE) LastMove = {static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
    if (ControlDragMessage(this, m)) return;
    if (m.Msg == WM_LBUTTONDOWN) {
      BeginControlDrag(this, this, false, -1, dkDock);
      m.Result = 0;
      return;
    }
    TCustomControl::WndProc(m);
  }
  void DoStartDrag(TDragObject*&) override { log_->push_back("start drag"); }
  void DoEndDrag(TControl*, int, int) override { log_->push_back("end drag"); }
  void DragCanceled() override { log_->push_back("cancelled"); }
  void DoStartDock(TDragDockObject*& object) override {
    log_->push_back("start dock");
    object = Supply;
  }
  void DoEndDock(TControl* target, int x, int y) override {
    log_->push_back("end dock " + Name(target) + " " + PointText(x, y));
  }

 private:
  TLog* log_;
};

class ControlDock : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  void TearDown() override { Destroy(); }
  void Build() {
    log_.clear();
    form_ = new TForm(nullptr);
    form_->SetBounds(30, 30, 480, 300);
    box_ = new TDockingBox(form_, &log_);
    box_->SetName(L"box");
    box_->SetParent(form_);
    box_->SetBounds(10, 10, 80, 40);
    site_ = new TTestDockSite(form_, &log_);
    site_->SetName(L"site");
    site_->SetParent(form_);
    site_->SetBounds(250, 20, 150, 200);
    form_->Show();
    SetFocus(form_->Handle());
    Settle();
  }
  void Destroy() {
    PressPointerButtons(MOUSEEVENTF_LEFTUP);
    Settle();
    delete form_;
    form_ = nullptr;
  }
  POINT OnScreen(TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
  // Moves the pointer over the box and waits until the box has the move
  // there: a press sent sooner lands wherever the pointer was.
  void PointAtBox(int x, int y) {
    box_->LastMove = {-1, -1};
    press_ = OnScreen(box_, x, y);
    MovePointerTo(press_);
    ASSERT_TRUE(WaitFor([&] { return box_->LastMove.x == x && box_->LastMove.y == y; }));
  }
  // Presses on the box and moves past the drag threshold.
  void StartDock() {
    PointAtBox(20, 20);
    PressPointerButtons(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitFor([&] { return !log_.empty(); }));
    MovePointerTo({press_.x + 15, press_.y + 10});
    ASSERT_TRUE(WaitFor([&] { return ControlDragging(); }));
  }
  bool Ended() { return !log_.empty() && log_.back().starts_with("end"); }
  TLog log_;
  TForm* form_ = nullptr;
  TDockingBox* box_ = nullptr;
  TTestDockSite* site_ = nullptr;
  POINT press_{};
};

}  // namespace

// Over a site that takes the dock, the control lands where the site
// proposed and the end names the site with the point in its client
// coordinates; a refusing site, or a target of the other kind of drag, is
// left and the drag ends without a target.
TEST_F(ControlDock, ADropOnADockSiteDocksTheControlOtherwiseItStays) {
  struct Case {
    const char* name;
    bool dockSite, accept;
    TLog events;
    bool docked;
  } cases[] = {
      {"dock site", true, true, {"start dock", "site over", "site drop", "end dock site 40,60"}, true},
      {"refusing dock site", true, false, {"start dock", "site over", "site leave", "end dock none 60,70"}, false},
      {"plain drag target", false, true, {"start dock", "end dock none 60,70"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destroy();
    Build();
    site_->DockSite = c.dockSite;
    site_->Accept = c.accept;
    TDragDockObject own(box_);
    box_->Supply = &own;
    StartDock();
    EXPECT_EQ(ControlDragObject(), &own);
    const POINT over = OnScreen(site_, 40, 60);
    MovePointerTo(over);
    ASSERT_TRUE(WaitFor([&] { return own.DragPos.x == over.x && own.DragPos.y == over.y; }));
    Settle();
    // Where the control would land: the site's proposal, else its own
    // rectangle moved with the mouse.
    RECT expected;
    GetWindowRect(box_->Handle(), &expected);
    OffsetRect(&expected, over.x - press_.x, over.y - press_.y);
    if (c.dockSite && c.accept) expected = site_->Proposed;
    EXPECT_TRUE(EqualRect(&own.DockRect, &expected));
    EXPECT_EQ(own.Floating, !(c.dockSite && c.accept));
    // The release position counts in the box's coordinates when nothing docks it.
    const POINT boxPoint = box_->ScreenToClient(over);
    PressPointerButtons(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return Ended(); }));
    TLog events = c.events;
    if (!c.docked) events.back() = "end dock none " + PointText(boxPoint.x, boxPoint.y);
    EXPECT_EQ(log_, events);
    EXPECT_EQ(box_->Parent(), c.docked ? static_cast<TWinControl*>(site_) : form_);
    EXPECT_FALSE(ControlDragging());
    EXPECT_EQ(ControlDragObject(), nullptr);
    // The drag took the mouse and gave it back.
    EXPECT_NE(GetCapture(), box_->Handle());
  }
}

TEST_F(ControlDock, EscapeCancelsTheDockAndTheSiteSeesItLeave) {
  StartDock();
  MovePointerTo(OnScreen(site_, 30, 30));
  ASSERT_TRUE(WaitFor([&] { return log_.back() == "site over"; }));
  INPUT key[2] = {};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = VK_ESCAPE;
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, key, sizeof(INPUT));
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  ASSERT_EQ(log_.size(), 5u);
  EXPECT_EQ(TLog(log_.begin(), log_.begin() + 4), (TLog{"start dock", "site over", "site leave", "cancelled"}));
  EXPECT_TRUE(log_[4].starts_with("end dock none")) << log_[4];
  EXPECT_EQ(box_->Parent(), form_);
  EXPECT_NE(GetCapture(), box_->Handle());
}

// A site freed while the drag is over it is forgotten: the drag goes on
// and ends without a target, and nothing more reaches the freed site.
TEST_F(ControlDock, ASiteFreedUnderTheDragIsForgotten) {
  StartDock();
  MovePointerTo(OnScreen(site_, 30, 30));
  ASSERT_TRUE(WaitFor([&] { return log_.back() == "site over"; }));
  const POINT away = OnScreen(box_, 60, 200);
  delete site_;
  site_ = nullptr;
  const size_t before = log_.size();
  MovePointerTo(away);
  ASSERT_TRUE(WaitFor([&] { return ControlDragObject()->DragPos.x == away.x && ControlDragObject()->DragPos.y == away.y; }));
  PressPointerButtons(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  ASSERT_EQ(log_.size(), before + 1);
  EXPECT_TRUE(log_.back().starts_with("end dock none")) << log_.back();
  EXPECT_EQ(box_->Parent(), form_);
}

// A release before the threshold ends the dock at once: no site was asked,
// and the box has its own dock object, which follows nothing.
TEST_F(ControlDock, AReleaseBeforeTheThresholdEndsWithoutATarget) {
  PointAtBox(20, 20);
  PressPointerButtons(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(WaitFor([&] { return !log_.empty(); }));
  auto* object = dynamic_cast<TDragDockObject*>(ControlDragObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Control, box_);
  EXPECT_FALSE(ControlDragging());
  EXPECT_EQ(GetCapture(), box_->Handle());
  PressPointerButtons(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  EXPECT_EQ(log_, (TLog{"start dock", "end dock none 20,20"}));
  EXPECT_NE(GetCapture(), box_->Handle());
}

namespace {

// The screen's pixels in a band at a rectangle's top: rows 0 to 3, columns
// 4 to 11 (clear of the left edge).
std::vector<COLORREF> TopBand(const RECT& r) {
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 12; ++x) pixels.push_back(GetPixel(dc, r.left + x, r.top + y));
  ReleaseDC(nullptr, dc);
  return pixels;
}

// Waits, pumping messages, until the screen shows that band of `r` in the
// colour of the control painted there: read sooner, it may still show what
// was there before the form.
bool TopBandShows(const RECT& r, TControl* c) {
  const COLORREF colour = ColorToRGB(c->Color());
  const uint32_t pixel = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
  const RECT band{r.left + 4, r.top, r.left + 12, r.top + 4};
  return PumpUntilScreenShows(
      band,
      [&](const TScreenCopy& shot) {
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x)
            if (shot.Pixel(x, y) != pixel) return false;
        return true;
      },
      30000, [](MSG& msg) { Application->DispatchOne(msg); });
}

// Per row of the band, how many pixels show inverted against `before`; -1
// for a pixel that is neither as before nor inverted.
std::vector<int> InvertedPerRow(const std::vector<COLORREF>& before, const std::vector<COLORREF>& now) {
  std::vector<int> rows(4, 0);
  for (size_t i = 0; i < before.size(); ++i) {
    if (now[i] == (before[i] ^ 0xFFFFFF)) ++rows[i / 8];
    else if (now[i] != before[i]) return {-1};
  }
  return rows;
}

}  // namespace

// While the control would float, a thick half-tone frame shows where it
// would land; over a dock site a thin one shows the site's proposal; each
// is taken away when the frame moves on and when the drag ends.
TEST_F(ControlDock, TheDockRectangleShowsThickWhileFloatingThinOverASite) {
  const POINT press = OnScreen(box_, 20, 20);
  const POINT floating = OnScreen(form_, 150, 180);
  RECT floatRect;
  GetWindowRect(box_->Handle(), &floatRect);
  OffsetRect(&floatRect, floating.x - press.x, floating.y - press.y);
  RECT siteRect{0, 0, site_->ClientWidth(), site_->ClientHeight()};
  MapWindowPoints(site_->Handle(), nullptr, reinterpret_cast<POINT*>(&siteRect), 2);
  ASSERT_TRUE(TopBandShows(floatRect, form_));
  ASSERT_TRUE(TopBandShows(siteRect, site_));
  const auto floatBefore = TopBand(floatRect), siteBefore = TopBand(siteRect);
  StartDock();
  auto moveTo = [&](POINT p) {
    MovePointerTo(p);
    ASSERT_TRUE(WaitFor([&] {
      TDragObject* o = ControlDragObject();
      return o && o->DragPos.x == p.x && o->DragPos.y == p.y;
    }));
  };
  const std::vector<int> thick{4, 4, 4, 0}, thin{4, 0, 0, 0}, none{0, 0, 0, 0};
  moveTo(floating);
  EXPECT_EQ(InvertedPerRow(floatBefore, TopBand(floatRect)), thick);
  moveTo(OnScreen(site_, 40, 60));
  EXPECT_EQ(InvertedPerRow(siteBefore, TopBand(siteRect)), thin);
  EXPECT_EQ(InvertedPerRow(floatBefore, TopBand(floatRect)), none);
  moveTo(floating);
  EXPECT_EQ(InvertedPerRow(siteBefore, TopBand(siteRect)), none);
  EXPECT_EQ(InvertedPerRow(floatBefore, TopBand(floatRect)), thick);
  PressPointerButtons(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  EXPECT_EQ(InvertedPerRow(floatBefore, TopBand(floatRect)), none);
}

// A dock over the controls inside a dock site reaches the site; a dock
// site inside the moving control is never a target.
TEST_F(ControlDock, TheSiteUnderItsControlsTakesTheDockButNotOneInsideTheMovingControl) {
  auto* held = new TPanel(form_);
  held->SetParent(site_);
  held->SetBounds(10, 10, 100, 100);
  TLog insideLog;
  auto* inside = new TTestDockSite(form_, &insideLog);
  inside->SetParent(box_);
  inside->SetBounds(40, 0, 40, 40);
  Settle();
  StartDock();
  const POINT overInside = OnScreen(inside, 20, 20);
  MovePointerTo(overInside);
  ASSERT_TRUE(WaitFor([&] { return ControlDragObject()->DragPos.x == overInside.x; }));
  MovePointerTo(OnScreen(held, 30, 30));
  ASSERT_TRUE(WaitFor([&] { return log_.back() == "site over"; }));
  PressPointerButtons(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(WaitFor([&] { return Ended(); }));
  EXPECT_EQ(log_, (TLog{"start dock", "site over", "site drop", "end dock site 40,40"}));
  EXPECT_TRUE(insideLog.empty());
  EXPECT_EQ(box_->Parent(), site_);
}
