// Starts Kov.exe as a separate process and drives it through its windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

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

// The start's trace: with KOV_START_TRACE naming a file, every stage of the
// start appends its line there, in order, with the time since the process
// was made.
TEST(KovStart, WithATraceFileNamedTheStagesOfTheStartAreWrittenToItInOrder) {
  SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const String trace = String(temp) + L"kov-start-trace.txt";
  DeleteFileW(trace.c_str());
  SetEnvironmentVariableW(L"KOV_START_TRACE", trace.c_str());
  ProcessGuard guard;
  DWORD error = 0;
  guard.pi.hProcess = guitest::StartRetried(L"\"" + ProgramPath() + L"\"", &error);
  SetEnvironmentVariableW(L"KOV_START_TRACE", nullptr);
  ASSERT_NE(guard.pi.hProcess, nullptr) << "error " << error;
  HWND main = WaitForMainWindow(GetProcessId(guard.pi.hProcess), 30000);
  ASSERT_NE(main, nullptr) << "no main window appeared";
  auto read = [&] {
    std::string text;
    HANDLE h = CreateFileW(trace.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    CloseHandle(h);
    return text;
  };
  std::string text;
  for (const DWORD start = GetTickCount(); (text = read()).find("first idle") == std::string::npos;) {
    ASSERT_LT(GetTickCount() - start, 30000u) << "the trace holds:\n" << text;
    Sleep(20);
  }
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(guard.pi.hProcess, 30000), WAIT_OBJECT_0);
  DeleteFileW(trace.c_str());
  // Each line: "<ms> ms  resident <MiB> MiB  committed <MiB> MiB  modules <n>  <stage>".
  size_t at = 0;
  double previous = -1;
  for (const char* stage : {"  entry\n", "  toolbar themes\n", "    panels\n", "  main window made\n", "  first idle\n"}) {
    const size_t found = text.find(stage, at);
    ASSERT_NE(found, std::string::npos) << "no stage \"" << stage << "\" after the earlier ones in:\n" << text;
    const size_t line = text.rfind('\n', found) == std::string::npos ? 0 : text.rfind('\n', found) + 1;
    double ms = -1, resident = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + line, "%lf ms resident %lf MiB", &ms, &resident), 2) << text;
    EXPECT_GE(ms, previous) << stage;
    EXPECT_GT(resident, 1.0) << stage;
    previous = ms;
    at = found + std::strlen(stage);
  }
}

}  // namespace
