#pragma once
// Touch gestures as a control sees them. Windows sends a control WM_GESTURE
// with a handle to the gesture's details; the details are read through a
// replaceable source, so that a test can play gestures a display without a
// touch screen never makes.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "gui/Controls.h"

// The gestures Windows recognises (the message's own numbers).
enum TGestureID : int {
  igiZoom = GID_ZOOM,
  igiPan = GID_PAN,
  igiRotate = GID_ROTATE,
  igiTwoFingerTap = GID_TWOFINGERTAP,
  igiPressAndTap = GID_PRESSANDTAP
};

// Where in its course a gesture is (bits of the message's flags).
enum TInteractiveGestureFlag : uint8_t { gfBegin = GF_BEGIN, gfInertia = GF_INERTIA, gfEnd = GF_END };
using TInteractiveGestureFlags = uint8_t;

struct TGestureEventInfo {
  TGestureID GestureID = igiZoom;
  POINT Location{};  // client coordinates of the control
  TInteractiveGestureFlags Flags = 0;
  double Angle = 0;  // rotate: radians
  POINTS InertiaVector{};  // pan with gfInertia: the direction and speed it goes on with
  int Distance = 0;  // zoom and two-finger tap: between the fingers; pan: between the fingers of a two-finger pan
  POINT TapLocation{};  // press and tap: where the second finger tapped, client coordinates
};

using TGestureEvent = std::function<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;

// Reads and frees the details behind a WM_GESTURE handle.
class TGestureSource {
 public:
  virtual ~TGestureSource() = default;
  virtual bool GetInfo(HGESTUREINFO handle, GESTUREINFO& info) = 0;
  virtual void Close(HGESTUREINFO handle) = 0;
};

// The source in force: the system's (GetGestureInfo, CloseGestureInfoHandle)
// unless one was set.
TGestureSource& GestureSource();
// Puts `source` in force (null: the system's again); returns the one before,
// null for the system's.
TGestureSource* SetGestureSource(TGestureSource* source);

// The details of a WM_GESTURE sent to `wnd`. False when they cannot be read,
// and for the begin and end markers of a touch sequence, which belong to the
// default window procedure.
bool DecodeGesture(HWND wnd, LPARAM lParam, TGestureEventInfo& info);

// Handles a WM_GESTURE: the decoded gesture goes to `doGesture` with Handled
// preset false. A handled gesture's details are freed here and the message is
// done (true); otherwise false, and the caller passes the message on to the
// default procedure, which frees them.
bool GestureMessage(HWND wnd, TMessage& m, const std::function<void(const TGestureEventInfo&, bool&)>& doGesture);
