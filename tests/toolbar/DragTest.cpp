// Dragging toolbars with real input: a driver thread moves the mouse while
// the main thread runs the drag loop (smooth drags, the default).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "gui/ExtCtrls.h"
#include "gui/GuiTestUtil.h"
#include "toolbar/DocksFormTest.h"
#include "toolbar/TBDockGalleryForm.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"

using namespace guitest;
using namespace tbtest;

namespace {

// Where every window of the form is: parent, rows, offsets and bounds.
struct TPlace {
  TWinControl* Parent;
  int Row, Pos, EffRow, EffPos;
  RECT Bounds;
  bool operator==(const TPlace& o) const {
    return Parent == o.Parent && Row == o.Row && Pos == o.Pos && EffRow == o.EffRow && EffPos == o.EffPos &&
           EqualRect(&Bounds, &o.Bounds);
  }
};

class Drag : public TDocksFormTest {
 protected:
  std::map<String, TPlace> Places() {
    std::map<String, TPlace> m;
    for (TTBCustomDockableWindow* w :
         std::initializer_list<TTBCustomDockableWindow*>{Form->MenuBar, Form->Standard, Form->ViewBar,
                                                         Form->Navigator, Form->Palette, Form->Tools}) {
      RECT r;
      GetWindowRect(w->Floating() ? w->FloatingWindowParent()->Handle() : w->Handle(), &r);
      m[w->Name()] = {w->Parent(), w->DockRow(), w->DockPos(), w->EffectiveDockRow(), w->EffectiveDockPos(), r};
    }
    for (TTBDock* d : {Form->TopDock, Form->BottomDock, Form->LeftDock, Form->RightDock}) {
      RECT r;
      GetWindowRect(d->Handle(), &r);
      m[d->Name()] = {d->Parent(), 0, 0, 0, 0, r};
    }
    return m;
  }
  // Requested: also the rows and offsets asked for (a drag that starts
  // makes the candidate docks take their arranged places as requests).
  void ExpectSamePlaces(const std::map<String, TPlace>& before, bool requested = true) {
    auto now = Places();
    for (auto& [name, p] : before) {
      TPlace q = now[name];
      if (!requested) {
        q.Row = p.Row;
        q.Pos = p.Pos;
      }
      EXPECT_TRUE(p == q) << StringToUtf8(name) << ": row " << p.Row << "->" << q.Row << " pos " << p.Pos << "->"
                          << q.Pos << " eff " << p.EffRow << "," << p.EffPos << "->" << q.EffRow << "," << q.EffPos
                          << " left " << p.Bounds.left << "->" << q.Bounds.left << " top " << p.Bounds.top << "->"
                          << q.Bounds.top << " width " << p.Bounds.right - p.Bounds.left << "->"
                          << q.Bounds.right - q.Bounds.left;
    }
  }
  // The middle of a docked window's drag handle (screen).
  POINT Grip(TTBCustomDockableWindow* w) {
    RECT r;
    GetWindowRect(w->Handle(), &r);
    return {r.left + 4, (r.top + r.bottom) / 2};
  }
  // A point on a floating frame's caption (screen).
  POINT Caption(TTBCustomDockableWindow* w) {
    RECT r;
    GetWindowRect(w->FloatingWindowParent()->Handle(), &r);
    return {r.left + 12, r.top + w->GetFloatingBorderSize().y + 4};
  }
  // A point inside the empty left dock's edge, halfway down.
  POINT LeftDockSpot() {
    RECT r;
    GetWindowRect(Form->LeftDock->Handle(), &r);
    return {r.left + 1, (r.top + r.bottom) / 2};
  }
  POINT FormCentre() {
    RECT r;
    GetWindowRect(Form->Client->Handle(), &r);
    return Center(r);
  }
  // A key the user types goes to the program in the foreground. Without a
  // window manager, Wine's X driver now and then loses the X focus while a
  // new floating frame appears in the middle of a drag, and makes the
  // desktop the foreground window (Windows never does); the form is then
  // put in front again before the key.
  void KeyToForm(TDriver& d, WORD vk) {
    d.OnMain([&] {
      if (GetForegroundWindow() != Form->Handle()) SetForegroundWindow(Form->Handle());
      return 0;
    });
    d.WaitFor([&] { return GetActiveWindow() == Form->Handle(); }, "the form in front");
    d.Key(vk);
  }
  // Presses the left button at `at`, where `hit` is the answer of the
  // window to drag (its floating frame when it floats) to a hit test, and
  // waits until the drag has begun. The press waits until that window is
  // under the pointer and answers so: on a loaded machine a press that came
  // sooner could land on something else, and a press on a button or the
  // close button tracks it, ignoring Escape while the button is held.
  void PressToDrag(TDriver& d, TTBCustomDockableWindow* w, POINT at, int hit) {
    d.MoveTo(at);
    d.WaitForHit([w] { return w->Floating() ? w->FloatingWindowParent()->Handle() : w->Handle(); }, at, hit,
                 "the drag handle under the pointer", [w] {
                   if (w->Floating()) w->UpdateVisibility();
                 });
    d.LeftDown();
    d.WaitFor([&] { return w->DragMode(); }, "the drag begun");
  }
  POINT PressOnGrip(TDriver& d, TTBCustomDockableWindow* w) {
    const POINT at = d.OnMainPoint([&] { return Grip(w); });
    PressToDrag(d, w, at, kTBHitDragHandle);
    return at;
  }
  POINT PressOnCaption(TDriver& d, TTBCustomDockableWindow* w) {
    const POINT at = d.OnMainPoint([&] { return Caption(w); });
    PressToDrag(d, w, at, kTBHitFloatingCaption);
    return at;
  }
  void Expect(const std::vector<std::string>& problems) {
    for (auto& p : problems) ADD_FAILURE() << p;
  }
};

}  // namespace

TEST_F(Drag, TheGripTakesAToolbarFromTheTopDockToTheLeftOne) {
  TTBToolbar* nav = Form->Navigator;
  const HWND h = nav->Handle();
  const int topBefore = Form->TopDock->Height();
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnGrip(d, nav);
    d.Glide(from, d.OnMainPoint([&] { return LeftDockSpot(); }));
    d.WaitFor([&] { return nav->CurrentDock() == Form->LeftDock; }, "docked left while dragging");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
  }));
  EXPECT_EQ(nav->CurrentDock(), Form->LeftDock);
  EXPECT_EQ(nav->View()->Orientation(), tbvoVertical);
  EXPECT_GT(nav->Height(), nav->Width());
  EXPECT_EQ(nav->Handle(), h);
  EXPECT_EQ(Form->LeftDock->Width(), nav->Width());
  EXPECT_LT(Form->TopDock->Height(), topBefore);
  EXPECT_EQ(nav->LastDock(), Form->LeftDock);
  EXPECT_FALSE(nav->DragMode());
}

TEST_F(Drag, DraggedToTheMiddleItFloatsAndADoubleClickOnTheCaptionBringsItBack) {
  TTBToolbar* nav = Form->Navigator;
  const int row = nav->EffectiveDockRow(), pos = nav->EffectiveDockPos();
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnGrip(d, nav);
    d.Glide(from, d.OnMainPoint([&] { return FormCentre(); }));
    d.WaitFor([&] { return nav->Floating(); }, "floating while dragged over the form");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr && nav->Floating(); }, "floating");
  }));
  ASSERT_TRUE(nav->Floating());
  EXPECT_TRUE(IsWindowVisible(nav->FloatingWindowParent()->Handle()));
  EXPECT_EQ(nav->LastDock(), Form->TopDock);
  EXPECT_EQ(nav->DockRow(), row);
  EXPECT_EQ(nav->DockPos(), pos);
  Expect(Drive([&](TDriver& d) {
    d.DoubleClick(d.OnMainPoint([&] { return Caption(nav); }));
    d.WaitFor([&] { return nav->Docked(); }, "docked again");
  }));
  EXPECT_EQ(nav->CurrentDock(), Form->TopDock);
  EXPECT_EQ(nav->EffectiveDockRow(), row);
  EXPECT_EQ(nav->EffectiveDockPos(), pos);
  EXPECT_EQ(nav->FloatingWindowParent(), nullptr);
}

TEST_F(Drag, WithControlHeldNothingDocksAndReleasingItDocksAtOnce) {
  TTBToolbar* nav = Form->Navigator;
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnGrip(d, nav);
    d.Key(VK_CONTROL, false);
    d.Glide(from, d.OnMainPoint([&] { return LeftDockSpot(); }));
    d.Check(d.OnMain([&] { return static_cast<intptr_t>(nav->Floating()); }) != 0, "floating over the dock");
    d.KeyUp(VK_CONTROL);
    d.WaitFor([&] { return nav->CurrentDock() == Form->LeftDock; }, "docked when Control went up");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
  }));
  EXPECT_EQ(nav->CurrentDock(), Form->LeftDock);
}

TEST_F(Drag, EscapePutsEverythingBackWhereTheDragStartedDocked) {
  TTBToolbar* bar = Form->ViewBar;
  const HWND h = bar->Handle();
  auto before = Places();
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnGrip(d, bar);
    const POINT left = d.OnMainPoint([&] { return LeftDockSpot(); });
    d.Glide(from, left);
    d.WaitFor([&] { return bar->CurrentDock() == Form->LeftDock; }, "docked left on the way");
    d.Glide(left, d.OnMainPoint([&] { return FormCentre(); }));
    d.WaitFor([&] { return bar->Floating(); }, "floating on the way");
    KeyToForm(d, VK_ESCAPE);
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
    d.LeftUp();
  }));
  EXPECT_EQ(bar->CurrentDock(), Form->TopDock);
  EXPECT_EQ(bar->Handle(), h);
  EXPECT_EQ(bar->FloatingWindowParent(), nullptr);
  EXPECT_EQ(bar->LastDock(), Form->TopDock);
  EXPECT_EQ(GetCapture(), nullptr);
  ExpectSamePlaces(before);
}

TEST_F(Drag, EscapePutsAFloatingToolbarBackOnItsPlace) {
  TTBToolbar* pal = Form->Palette;
  ASSERT_TRUE(FloatingFrameInFront(pal));
  TTBDock* lastBefore = pal->LastDock();
  auto before = Places();
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnCaption(d, pal);
    d.Glide(from, d.OnMainPoint([&] { return LeftDockSpot(); }));
    d.WaitFor([&] { return pal->CurrentDock() == Form->LeftDock; }, "docked on the way");
    KeyToForm(d, VK_ESCAPE);
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
    d.LeftUp();
  }));
  EXPECT_TRUE(pal->Floating());
  EXPECT_TRUE(IsWindowVisible(pal->FloatingWindowParent()->Handle()));
  EXPECT_EQ(pal->LastDock(), lastBefore);
  EXPECT_EQ(Form->LeftDock->Width(), 0);
  ExpectSamePlaces(before);
}

TEST_F(Drag, AWindowThatMayNotFloatStaysWhereItWasWhenDroppedOutsideTheDocks) {
  TTBToolbar* nav = Form->Navigator;
  nav->SetDockMode(dmCannotFloat);
  auto before = Places();
  Expect(Drive([&](TDriver& d) {
    const POINT from = PressOnGrip(d, nav);
    d.Glide(from, d.OnMainPoint([&] { return FormCentre(); }));
    d.WaitFor([&] { return GetCursor() == LoadCursorW(nullptr, IDC_NO); }, "the no-entry cursor over the form");
    d.LeftUp();
    d.WaitFor([&] { return GetCapture() == nullptr; }, "the drag ended");
  }));
  EXPECT_FALSE(nav->Floating());
  EXPECT_EQ(nav->DockRow(), before[L"Navigator"].Row);
  EXPECT_EQ(nav->DockPos(), before[L"Navigator"].Pos);
  ExpectSamePlaces(before, false);
}

// Each capture loop ends on WM_QUIT and leaves it queued for the program's
// own loop, with its exit code.
TEST_F(Drag, AQuitEndsTheDragTheSizingAndTheCloseButtonLoops) {
  TTBToolbar* nav = Form->Navigator;
  TTBToolbar* pal = Form->Palette;
  const std::vector<std::pair<const char*, std::function<void()>>> loops = {
      {"drag", [&] { nav->BeginMoving(2, 5); }},
      {"sizing", [&] { pal->BeginSizing(twshRight); }},
      {"close button", [&] {
         RECT r;
         GetWindowRect(nav->Handle(), &r);
         TrackCloseButton(nav->Handle(), MakeRect(r.left, r.top, r.left + 10, r.top + 10), [](bool) {});
       }}};
  for (const auto& [name, run] : loops) {
    TTimer quit(nullptr);
    quit.SetInterval(50);
    quit.OnTimer = [&](TObject*) {
      quit.SetEnabled(false);
      PostQuitMessage(42);
    };
    run();
    EXPECT_EQ(GetCapture(), nullptr) << name;
    EXPECT_FALSE(nav->DragMode()) << name;
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << name;
    EXPECT_EQ(msg.wParam, 42u) << name;
  }
  EXPECT_EQ(nav->CurrentDock(), Form->TopDock);
  EXPECT_TRUE(pal->Floating());
}
