// Starts Kov.exe as a separate process and drives it through its windows.
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/RetriedStart.h"
#include "rtl/SysUtils.h"

namespace {

String ProgramPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  String dir(self);
  dir.resize(dir.find_last_of(L'\\') + 1);
  return dir + L"Kov.exe";
}

struct FindData {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND hwnd, LPARAM lParam) {
  auto* d = reinterpret_cast<FindData*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Untitled windows are helpers (a refresh limiter's window is shown, without area).
  if (pid == d->pid && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER) && GetWindowTextLengthW(hwnd) > 0) {
    d->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs) {
    FindData d{pid, nullptr};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&d));
    if (d.found) return d.found;
    Sleep(50);
  }
  return nullptr;
}

// Ends the started program on every way out of a test, so a failed check
// never leaves it running.
struct ProcessGuard {
  PROCESS_INFORMATION pi{};
  ~ProcessGuard() {
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
};

TEST(KovStart, ShowsMainWindowAndExitsCleanlyWhenClosed) {
  // A set override keeps the language choice from running.
  SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
  String cmd = L"\"" + ProgramPath() + L"\"";
  ProcessGuard guard;
  PROCESS_INFORMATION& pi = guard.pi;
  DWORD error = 0;
  pi.hProcess = guitest::StartRetried(cmd, &error);
  ASSERT_NE(pi.hProcess, nullptr) << "cannot start " << StringToUtf8(cmd) << ": error " << error << ": "
                                  << StringToUtf8(SysErrorMessage(error));
  HWND main = WaitForMainWindow(GetProcessId(pi.hProcess), 30000);
  ASSERT_NE(main, nullptr) << "no main window appeared";
  wchar_t title[64] = {};
  GetWindowTextW(main, title, 64);
  EXPECT_EQ(String(title), L"Kov");
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 1234;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

}  // namespace
