#pragma once
// This test program started again as a child, with --child=MODE and an
// environment of its own (this one's without the guarded heap's settings,
// and the given additions); its exit code and its standard output and error
// together. The child's main runs MODE instead of the tests.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace rtltest {

struct TChildRun {
  DWORD ExitCode = 0;
  std::string Output;
};

inline TChildRun StartChild(const std::string& mode, const std::vector<std::string>& environment) {
  TChildRun run;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --child=" + std::wstring(mode.begin(), mode.end());
  // The child's environment: this one's without the guard's settings, and the additions.
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* e = strings; *e; e += wcslen(e) + 1)
    if (wcsncmp(e, L"KOV_GUARDED_HEAP", 16)) block.append(e).push_back(L'\0');
  FreeEnvironmentStringsW(strings);
  for (const std::string& e : environment) block.append(std::wstring(e.begin(), e.end())).push_back(L'\0');
  block.push_back(L'\0');
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return run;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = write;
  si.hStdError = write;
  PROCESS_INFORMATION pi{};
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt) Sleep(300 * attempt);
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &pi);
  }
  CloseHandle(write);
  if (!started) {
    CloseHandle(read);
    run.ExitCode = 0xBAD;
    run.Output = "start failed: error " + std::to_string(GetLastError());
    return run;
  }
  // Read until the child ends, not until the pipe's end: a process it starts
  // may hold the writing end (Wine's desktop process, started by the first
  // window in a new prefix, inherited it and the read never ended).
  char buffer[4096];
  const ULONGLONG deadline = GetTickCount64() + 120000;
  bool ended = false;
  for (;;) {
    DWORD available = 0, got = 0;
    if (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available) {
      if (ReadFile(read, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr))
        run.Output.append(buffer, got);
      continue;
    }
    // Empty after the end: all it wrote has been read.
    if (ended || GetTickCount64() > deadline) break;
    ended = WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0;
  }
  CloseHandle(read);
  GetExitCodeProcess(pi.hProcess, &run.ExitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return run;
}

}  // namespace rtltest
