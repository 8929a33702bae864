#pragma once
// The real pointer moved as a user's hand moves it: through the system's
// input queue, in absolute screen units. Shared by test programs that drive
// windows of their own or of another process.
#include <windows.h>

#include <cstdint>

namespace guitest {

inline void MovePointerTo(POINT p) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  in.mi.dx = static_cast<LONG>((static_cast<int64_t>(p.x) * 65536 + sw - 1) / sw);
  in.mi.dy = static_cast<LONG>((static_cast<int64_t>(p.y) * 65536 + sh - 1) / sh);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

// Mouse buttons pressed or released where the pointer is
// (MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, ...).
inline void PressPointerButtons(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

}  // namespace guitest
