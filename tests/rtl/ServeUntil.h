#pragma once
// A peer process's wait for its end: it serves what other processes send it
// (the clipboard's calls on the data it offers, sent messages) until the
// event is set, or until nothing came for `idleMs` (a test that died never
// sets it, and the peer must not stay behind).
#include <windows.h>

namespace rtltest {

inline void ServeUntil(HANDLE quit, DWORD idleMs = 30000) {
  for (;;) {
    if (MsgWaitForMultipleObjects(1, &quit, FALSE, idleMs, QS_ALLINPUT) != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace rtltest
