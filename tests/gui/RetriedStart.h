#pragma once
// Starting a second program beside a test. A loaded Wine server now and then
// refuses a process start for a moment; a test about something else should
// not fail on that, so the start is tried again.
#include <windows.h>

#include <cstdio>
#include <string>

namespace guitest {

// The system's text for an error code, for a test's log.
inline std::string ErrorText(DWORD error) {
  char* buffer = nullptr;
  const DWORD len = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = len && buffer ? std::string(buffer, len) : std::string("(no text)");
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The started process (its thread handle closed), or null with the last
// error in `error` when every try failed. `folder`: its working folder
// (null: this one's); `startup`: its start-up information (null: none; with
// STARTF_USESTDHANDLES the handles it names are inherited); `flags`: its
// creation flags. Each refused try is told on stderr with its error.
inline HANDLE StartRetried(std::wstring commandLine, DWORD* error = nullptr, const wchar_t* folder = nullptr,
                           const STARTUPINFOW* startup = nullptr, DWORD flags = 0) {
  const bool inherit = startup && (startup->dwFlags & STARTF_USESTDHANDLES);
  constexpr int kTries = 5;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Growing waits: a loaded machine may need a few seconds.
    if (attempt) Sleep(300 * attempt);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (startup) si = *startup;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, inherit, flags, nullptr, folder, &si, &pi)) {
      CloseHandle(pi.hThread);
      return pi.hProcess;
    }
    const DWORD e = GetLastError();
    if (error) *error = e;
    std::fprintf(stderr, "process start refused (try %d of %d): error %lu: %s\n", attempt + 1, kTries,
                 static_cast<unsigned long>(e), ErrorText(e).c_str());
    std::fflush(stderr);
  }
  return nullptr;
}

}  // namespace guitest
