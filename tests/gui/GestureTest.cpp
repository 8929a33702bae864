// Gestures through the control's seam: WM_GESTURE messages whose details a
// played source gives, as a touch screen would; what the handler sees and
// who frees the details.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <vector>

#include "gui/Gestures.h"
#include "gui/GuiTestUtil.h"
#include "gui/PlayedGestures.h"

using namespace guitest;

namespace {

// A control that offers its gestures to OnGesture and notes what reaches its
// default procedure.
class TTouchBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TGestureEvent OnGesture;
  int Defaults = 0;
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_GESTURE && GestureMessage(Handle(), m, [this](const TGestureEventInfo& info, bool& handled) {
          if (OnGesture) OnGesture(this, info, handled);
        }))
      return;
    TCustomControl::WndProc(m);
  }
  void DefaultHandler(TMessage& m) override {
    if (m.Msg == WM_GESTURE) ++Defaults;
    TCustomControl::DefaultHandler(m);
  }
};

class Gestures : public ::testing::Test {
 protected:
  void SetUp() override {
    box_ = new TTouchBox(form_.get());
    box_->SetParent(form_.get());
    box_->SetBounds(20, 30, 200, 150);
    form_->Show();
  }
  TTestForm<> form_;
  TTouchBox* box_ = nullptr;
  TPlayedGestures played_;
};

}  // namespace

// Each gesture's arguments become the event's fields, the location in the
// control's client coordinates.
TEST_F(Gestures, TheDetailsOfEachGestureReachTheHandlerInClientCoordinates) {
  const POINT at = box_->ClientToScreen({30, 40});
  struct Case {
    const char* name;
    DWORD id, flags;
    ULONGLONG arguments;
    TGestureID expectedId;
    TInteractiveGestureFlags expectedFlags;
    int distance;
    double angle;
    POINTS inertia;
    POINT tap;
  } cases[] = {
      {"zoom", GID_ZOOM, GF_BEGIN, 120, igiZoom, gfBegin, 120, 0, {}, {}},
      {"pan", GID_PAN, 0, 64, igiPan, 0, 64, 0, {}, {}},
      {"pan going on", GID_PAN, GF_INERTIA | GF_END, (PackedPoint(-7, 12) << 32) | 15, igiPan, gfInertia | gfEnd, 15, 0,
       {-7, 12}, {}},
      {"rotate", GID_ROTATE, GF_END, GID_ROTATE_ANGLE_TO_ARGUMENT(1.0), igiRotate, gfEnd, 0, 1.0, {}, {}},
      {"two-finger tap", GID_TWOFINGERTAP, 0, 50, igiTwoFingerTap, 0, 50, 0, {}, {}},
      {"press and tap", GID_PRESSANDTAP, 0, PackedPoint(10, -5), igiPressAndTap, 0, 0, 0, {}, {40, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGestureEventInfo seen;
    TObject* sender = nullptr;
    box_->OnGesture = [&](TObject* s, const TGestureEventInfo& info, bool& handled) {
      EXPECT_FALSE(handled);
      sender = s;
      seen = info;
      handled = true;
    };
    SendMessageW(box_->Handle(), WM_GESTURE, c.id, played_.Play(c.id, c.flags, at, c.arguments));
    EXPECT_EQ(sender, box_);
    EXPECT_EQ(seen.GestureID, c.expectedId);
    EXPECT_EQ(seen.Flags, c.expectedFlags);
    EXPECT_EQ(seen.Location.x, 30);
    EXPECT_EQ(seen.Location.y, 40);
    EXPECT_EQ(seen.Distance, c.distance);
    EXPECT_NEAR(seen.Angle, c.angle, 1e-3);
    EXPECT_EQ(seen.InertiaVector.x, c.inertia.x);
    EXPECT_EQ(seen.InertiaVector.y, c.inertia.y);
    EXPECT_EQ(seen.TapLocation.x, c.tap.x);
    EXPECT_EQ(seen.TapLocation.y, c.tap.y);
  }
}

// A handled gesture is freed by the seam and goes no further; an unhandled
// one, the begin and end markers and details that cannot be read go to the
// default procedure, which frees them, without the handler.
TEST_F(Gestures, OnlyAHandledGestureStopsAtTheControl) {
  const POINT at = box_->ClientToScreen({5, 5});
  struct Case {
    const char* name;
    DWORD id;
    bool known, handle;
    int events;
    bool closedHere;
  } cases[] = {
      {"handled", GID_ZOOM, true, true, 1, true},
      {"unhandled", GID_PAN, true, false, 1, false},
      {"begin marker", GID_BEGIN, true, true, 0, false},
      {"end marker", GID_END, true, true, 0, false},
      {"unreadable details", GID_ZOOM, false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int events = 0;
    box_->OnGesture = [&](TObject*, const TGestureEventInfo&, bool& handled) {
      ++events;
      handled = c.handle;
    };
    box_->Defaults = 0;
    played_.Closed.clear();
    const LPARAM handle = c.known ? played_.Play(c.id, 0, at, 0) : 0x7777;
    SendMessageW(box_->Handle(), WM_GESTURE, c.id, handle);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(played_.Closed, c.closedHere ? std::vector<LPARAM>{handle} : std::vector<LPARAM>{});
    EXPECT_EQ(box_->Defaults, c.closedHere ? 0 : 1);
  }
}
