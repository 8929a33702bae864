#pragma once
// Waiting without a bare sleep: messages (sent ones included) and calls
// queued for the main thread are served until `done` or the deadline.
#include <windows.h>

#include "rtl/WinClasses.h"

namespace guitest {

// A message handed to its window, as a loop without an application does.
inline void DispatchToWindow(MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// True when `done` before `ms` milliseconds. `done` is asked after every
// message, so a wait for one step ends before the next is served. A quit
// message is left for the loop that owns the thread.
template <class F, class D = void (*)(MSG&)>
bool PumpUntil(F done, DWORD ms, D dispatch = &DispatchToWindow) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return done();
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return done();
      }
      dispatch(msg);
      if (done()) return true;
    }
    CheckSynchronize();
    if (!any) {
      HANDLE sync = SyncEvent();
      MsgWaitForMultipleObjects(1, &sync, FALSE, 5, QS_ALLINPUT);
    }
  }
}

}  // namespace guitest
