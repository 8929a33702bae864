/*
 * Turns the handle that comes with a WM_GESTURE into a TGestureEventInfo and offers it to a
 * callback. GestureMessage has DecodeGesture read the details through the source in force, and
 * closes the handle through that source only once the callback reports the gesture handled. The
 * source pointer is shared by the whole program and not owned, so a source that was set must live
 * until it is replaced.
 */
#include "gui/Gestures.h"

#include <utility>

namespace {

class TSystemGestureSource final : public TGestureSource {
 public:
  bool GetInfo(HGESTUREINFO handle, GESTUREINFO& info) override {
    info = {};
    info.cbSize = sizeof(info);
    return GetGestureInfo(handle, &info) != FALSE;
  }
  void Close(HGESTUREINFO handle) override { CloseGestureInfoHandle(handle); }
};

TSystemGestureSource systemSource;
TGestureSource* current = nullptr;

// A point packed into 32 bits of the arguments (x low, y high).
POINTS PointsOf(uint32_t bits) {
  // The halves are signed: a low word of 0xFFF6 becomes x = -10.
  return {static_cast<SHORT>(LOWORD(bits)), static_cast<SHORT>(HIWORD(bits))};
}

}  // namespace

TGestureSource& GestureSource() { return current ? *current : systemSource; }

TGestureSource* SetGestureSource(TGestureSource* source) { return std::exchange(current, source); }

bool DecodeGesture(HWND wnd, LPARAM lParam, TGestureEventInfo& info) {
  GESTUREINFO gi{};
  gi.cbSize = sizeof(gi);
  if (!GestureSource().GetInfo(reinterpret_cast<HGESTUREINFO>(lParam), gi)) return false;
  // GID_BEGIN (1) and GID_END (2) lie below GID_ZOOM (3), so this range test turns them away.
  if (gi.dwID < GID_ZOOM || gi.dwID > GID_PRESSANDTAP) return false;
  info = {};
  info.GestureID = static_cast<TGestureID>(gi.dwID);
  info.Flags = static_cast<TInteractiveGestureFlags>(gi.dwFlags & (GF_BEGIN | GF_INERTIA | GF_END));
  POINT location{gi.ptsLocation.x, gi.ptsLocation.y};
  // Converted before the switch, because the press-and-tap case adds its offset to this point to
  // get client coordinates.
  ScreenToClient(wnd, &location);
  info.Location = location;
  const auto low = static_cast<uint32_t>(gi.ullArguments);
  const auto high = static_cast<uint32_t>(gi.ullArguments >> 32);
  switch (gi.dwID) {
    case GID_ZOOM:
    case GID_TWOFINGERTAP: info.Distance = static_cast<int>(low); break;
    case GID_PAN:
      info.Distance = static_cast<int>(low);
      if (gi.dwFlags & GF_INERTIA) info.InertiaVector = PointsOf(high);
      break;
    case GID_ROTATE: info.Angle = GID_ROTATE_ANGLE_FROM_ARGUMENT(low); break;
    case GID_PRESSANDTAP: {
      // The arguments give the second finger relative to the first.
      const POINTS delta = PointsOf(low);
      info.TapLocation = {location.x + delta.x, location.y + delta.y};
      break;
    }
  }
  return true;
}

bool GestureMessage(HWND wnd, TMessage& m, const std::function<void(const TGestureEventInfo&, bool&)>& doGesture) {
  TGestureEventInfo info;
  if (!DecodeGesture(wnd, m.LParam, info)) return false;
  bool handled = false;
  if (doGesture) doGesture(info, handled);
  if (!handled) return false;
  GestureSource().Close(reinterpret_cast<HGESTUREINFO>(m.LParam));
  m.Result = 0;
  return true;
}
