#include "app/StartTrace.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cwchar>

namespace {

HANDLE OpenTrace() {
  wchar_t name[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"KOV_START_TRACE", name, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
  return CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
}

double MsSinceProcessCreation() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimePreciseAsFileTime(&now);
  auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

void StartTraceStage(const wchar_t* stage) noexcept {
  static const HANDLE trace = OpenTrace();
  if (trace == INVALID_HANDLE_VALUE) return;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  HMODULE modules[1];
  DWORD needed = 0;
  EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed);
  const SIZE_T committed = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%9.1f ms  resident %6.1f MiB  committed %6.1f MiB  modules %3u  %ls\n",
                              MsSinceProcessCreation(), static_cast<double>(counters.WorkingSetSize) / 1048576.0,
                              static_cast<double>(committed) / 1048576.0,
                              static_cast<unsigned>(needed / sizeof(HMODULE)), stage);
  // Also to a debugger (Wine's debug channels put it among their own lines).
  OutputDebugStringA(line);
  DWORD written = 0;
  if (n > 0) WriteFile(trace, line, static_cast<DWORD>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1), &written, nullptr);
}
