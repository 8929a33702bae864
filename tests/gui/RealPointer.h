#pragma once
// The real pointer moved as a user's hand moves it: through the system's
// input queue, in absolute screen units. Shared by test programs that drive
// windows of their own or of another process.
#include <windows.h>

#include <cstdint>

namespace guitest {

// The pointer sent to `p` as one move, nothing more.
inline void SendPointerMove(POINT p) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  in.mi.dx = static_cast<LONG>((static_cast<int64_t>(p.x) * 65536 + sw - 1) / sw);
  in.mi.dy = static_cast<LONG>((static_cast<int64_t>(p.y) * 65536 + sh - 1) / sh);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

// True when the system has the pointer at `p` before `ms`. It asks the
// system only (no messages are served), so any thread may wait.
inline bool PointerArrivedAt(POINT p, DWORD ms = 30000) {
  const DWORD start = GetTickCount();
  for (;;) {
    POINT now{};
    if (GetCursorPos(&now) && now.x == p.x && now.y == p.y) return true;
    if (GetTickCount() - start >= ms) return false;
    SwitchToThread();
  }
}

// The pointer moved to `p`, the program under it always seeing a move: a
// move to where the pointer already is (left there by an earlier test)
// sends no mouse message at all, so the pointer steps a pixel aside first.
// `stepTaken` waits until the thread of the window under the pointer has
// taken that step: the display reports each move of the pointer to that
// thread later, and a report of the step read after the move on would put
// the pointer back aside. (A thread that moves the pointer over its own
// windows has its own reports of earlier moves ignored.)
template <class T>
void MovePointerTo(POINT p, T stepTaken) {
  POINT now{};
  if (GetCursorPos(&now) && now.x == p.x && now.y == p.y) {
    const POINT aside{p.x + 1 < GetSystemMetrics(SM_CXSCREEN) ? p.x + 1 : p.x - 1, p.y};
    SendPointerMove(aside);
    PointerArrivedAt(aside);
    stepTaken();
  }
  SendPointerMove(p);
}
inline void MovePointerTo(POINT p) {
  MovePointerTo(p, [] {});
}

// The screen's bottom right corner: where a pointer stands aside from every
// window and menu the tests open.
inline POINT ScreenCorner() { return {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1}; }

// Mouse buttons pressed or released where the pointer is
// (MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, ...).
inline void PressPointerButtons(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

}  // namespace guitest
