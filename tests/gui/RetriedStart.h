#pragma once
// Starting a second program beside a test. A loaded Wine server now and then
// refuses a process start for a moment; a test about something else should
// not fail on that, so the start is tried again.
#include <windows.h>

#include <string>

namespace guitest {

// The started process (its thread handle closed), or null with the last
// error in `error` when every try failed.
inline HANDLE StartRetried(std::wstring commandLine, DWORD* error = nullptr) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt) Sleep(200);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      return pi.hProcess;
    }
    if (error) *error = GetLastError();
  }
  return nullptr;
}

}  // namespace guitest
