// A small program for the two-process hand-over tests.
//   helper first <guid> <log> <count> <gofile> accept|refuse
//     runs as the first copy, signals readiness once <gofile> exists, logs
//     each hand-over as "working folder|command line" and ends after <count>.
//   helper later <guid> [arguments...]
//     a later copy: ends with 0 when it handed over or gave up, with 3 when
//     it was refused and runs on.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/XmApplication.h"
#include "foundation/XmInstanceManager.h"
#include "rtl/WinClasses.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  try {
    TXmApplication::Initialize(argv[2], rkFinal);
    if (mode == L"later") {
      TXmApplication::StartInstanceManager([] { return true; }, nullptr, 0, true);
      return 3;
    }
    if (mode != L"first" || argc < 7) return 2;
    const std::wstring log = argv[3], go = argv[5];
    const int count = _wtoi(argv[4]);
    const bool accept = std::wstring(argv[6]) == L"accept";
    int received = 0;
    TXmApplication::StartInstanceManager([accept] { return accept; },
                                         [&](const String& dir, const String& cmd, uint32_t) {
                                           std::ofstream f(log.c_str(), std::ios::app | std::ios::binary);
                                           f << StringToUtf8(dir + L"|" + cmd) << "\n";
                                           ++received;
                                         },
                                         0, true);
    // Tell the test that the window exists.
    std::ofstream(std::wstring(log + L".up").c_str()) << "up";
    bool ready = false;
    const DWORD deadline = GetTickCount() + 30000;
    while (received < count && GetTickCount() < deadline) {
      HANDLE sync = SyncEvent();
      MsgWaitForMultipleObjects(1, &sync, FALSE, 20, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      CheckSynchronize();
      if (!ready && GetFileAttributesW(go.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ready = true;
        TXmApplication::SignalInstanceReady();
      }
    }
    XmInstance::Shutdown();
    return received == count ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message).c_str());
    return 4;
  }
}
