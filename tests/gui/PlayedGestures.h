#pragma once
// Gestures a display without a touch screen never makes, played through the
// controls' gesture seam: the details of made-up WM_GESTURE handles.
#include <windows.h>

#include <map>
#include <vector>

#include "gui/Gestures.h"

namespace guitest {

// Gives the details of the handles it was told about, and notes which it freed.
class TPlayedGestures final : public TGestureSource {
 public:
  TPlayedGestures() : before_(SetGestureSource(this)) {}
  ~TPlayedGestures() override { SetGestureSource(before_); }
  // A gesture at a screen point; the message's handle.
  LPARAM Play(DWORD id, DWORD flags, POINT screen, ULONGLONG arguments) {
    GESTUREINFO info{};
    info.cbSize = sizeof info;
    info.dwID = id;
    info.dwFlags = flags;
    info.ptsLocation = {static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y)};
    info.ullArguments = arguments;
    const auto handle = reinterpret_cast<HGESTUREINFO>(static_cast<LPARAM>(0x5000 + infos_.size()));
    infos_[handle] = info;
    return reinterpret_cast<LPARAM>(handle);
  }
  bool GetInfo(HGESTUREINFO handle, GESTUREINFO& info) override {
    auto it = infos_.find(handle);
    if (it == infos_.end()) return false;
    info = it->second;
    return true;
  }
  void Close(HGESTUREINFO handle) override { Closed.push_back(reinterpret_cast<LPARAM>(handle)); }
  std::vector<LPARAM> Closed;

 private:
  TGestureSource* before_;
  std::map<HGESTUREINFO, GESTUREINFO> infos_;
};

// Two 16-bit values packed in 32 bits of the arguments as a point, x low.
inline ULONGLONG PackedPoint(int x, int y) {
  return static_cast<DWORD>(MAKELONG(static_cast<SHORT>(x), static_cast<SHORT>(y)));
}

}  // namespace guitest
