#pragma once
// The single-instance hand-over: a later copy passes its command line and
// working folder to the running copy through a named mutex, a hidden window
// of class "TXmInstanceManager", messages 0x1400, 0x1401, 0x1403 and
// WM_COPYDATA; the running copy delivers them on its main thread once its
// main window is ready.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>

#include "foundation/XmApplication.h"

namespace XmInstance {

constexpr UINT WM_XM_GETFRONTWINDOW = 0x1400;
constexpr UINT WM_XM_ACCEPTHANDOVER = 0x1401;
constexpr UINT WM_XM_RESTOREAPP = 0x1403;
constexpr DWORD kMutexWaitMs = 5000;

enum class TStartOutcome {
  FirstInstance,  // this copy runs and receives hand-overs
  Refused,        // the running copy refused: this copy runs on its own
  HandedOver,     // the running copy took the command line: end this copy
  GaveUp          // the instance mutex stayed taken: end without handing over
};

// The start decision, without ending the process.
TStartOutcome Run(const String& instanceName, TInstanceAcceptProc accept, TInstanceReceivedProc received,
                  uint32_t appNotifyValue, bool bringToFront);
// Run, then ExitProcess(0) for HandedOver and GaveUp.
void Start(const String& instanceName, TInstanceAcceptProc accept, TInstanceReceivedProc received,
           uint32_t appNotifyValue, bool bringToFront);
void SignalReady();
// Destroys the window, stops the delivery thread and closes the handles
// (done at process end as well).
void Shutdown();
// The hidden window of the first copy, or nullptr.
HWND Window();

// Reports an exception of the received callback; delivery goes on with the
// next hand-over. The default shows the error in a message box.
extern std::function<void(const std::exception&)> OnDeliveryError;
// The window that a later copy brings to the front (answer of 0x1400). The
// default is the last active popup of this thread's first visible
// top-level window.
extern std::function<HWND()> FrontWindow;

// Splits WM_COPYDATA text into command line and working folder.
void ParseHandOver(std::wstring_view text, String& commandLine, String& workingDir);

}  // namespace XmInstance
