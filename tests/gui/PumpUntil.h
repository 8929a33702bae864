#pragma once
// Waiting without a bare sleep, for tests that run no application: messages
// (sent ones included) and calls queued for the main thread are served until
// `done` or the deadline.
#include <windows.h>

#include "rtl/WinClasses.h"

namespace guitest {

// True when `done` before `ms` milliseconds.
template <class F>
bool PumpUntil(F done, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    CheckSynchronize();
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    HANDLE sync = SyncEvent();
    MsgWaitForMultipleObjects(1, &sync, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace guitest
