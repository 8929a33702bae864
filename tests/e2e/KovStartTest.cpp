// Starts Kov.exe as a separate process and drives it through its windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "PortableCopy.h"
#include "rtl/SysUtils.h"

namespace {

// Each start is of a copy of its own, with its own settings: tests of
// other shards run at the same time, and a shared settings file written by
// one while another reads it would stop that one at a question.
class KovStart : public e2e::PortableCopy {};

TEST_F(KovStart, ShowsMainWindowAndExitsCleanlyWhenClosed) {
  Start();
  HWND main = WaitForMainWindow();
  ASSERT_NE(main, nullptr) << "no main window appeared";
  EXPECT_EQ(e2e::TitleOf(main), L"Kov");
  // The libraries of the font and print dialogs and of the printers are
  // loaded by their first use, not by the start.
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  ASSERT_NE(process, nullptr);
  HMODULE modules[512];
  DWORD bytes = 0;
  ASSERT_TRUE(K32EnumProcessModules(process, modules, sizeof modules, &bytes));
  int listed = 0;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    wchar_t name[MAX_PATH] = {};
    if (!K32GetModuleBaseNameW(process, modules[i], name, MAX_PATH)) continue;
    ++listed;
    EXPECT_FALSE(SameText(name, L"comdlg32.dll") || SameText(name, L"winspool.drv")) << StringToUtf8(name);
  }
  CloseHandle(process);
  EXPECT_GT(listed, 10) << "the process's libraries were not listed";
  CloseAndExpectExitCode0(main);
}

// The start's trace: with KOV_START_TRACE naming a file, every stage of the
// start appends its line there, in order, with the time since the process
// was made and the processor time used, from the first static constructor
// to the main window's first paint and the first idle moment.
TEST_F(KovStart, WithATraceFileNamedTheStagesOfTheStartAreWrittenToItInOrder) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const String trace = String(temp) + L"kov-start-trace-" + IntToStr(int(GetCurrentProcessId())) + L".txt";
  DeleteFileW(trace.c_str());
  SetEnvironmentVariableW(L"KOV_START_TRACE", trace.c_str());
  Start();
  SetEnvironmentVariableW(L"KOV_START_TRACE", nullptr);
  HWND main = WaitForMainWindow();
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
  CloseAndExpectExitCode0(main);
  DeleteFileW(trace.c_str());
  // Each line: "<ms> ms  cpu <ms> ms  resident <MiB> MiB  committed <MiB> MiB  modules <n>  <stage>".
  size_t at = 0;
  double previous = -1, previousCpu = -1;
  for (const char* stage : {"  static constructors\n", "  entry\n", "  toolbar themes\n", "    panels\n",
                            "  main window made\n", "  main window shown\n", "  main window painted\n",
                            "  first idle\n"}) {
    const size_t found = text.find(stage, at);
    ASSERT_NE(found, std::string::npos) << "no stage \"" << stage << "\" after the earlier ones in:\n" << text;
    const size_t line = text.rfind('\n', found) == std::string::npos ? 0 : text.rfind('\n', found) + 1;
    double ms = -1, cpu = -1, resident = -1;
    ASSERT_EQ(std::sscanf(text.c_str() + line, "%lf ms cpu %lf ms resident %lf MiB", &ms, &cpu, &resident), 3)
        << text;
    EXPECT_GE(ms, previous) << stage;
    EXPECT_GE(cpu, previousCpu) << stage;
    EXPECT_GT(resident, 1.0) << stage;
    previous = ms;
    previousCpu = cpu;
    at = found + std::strlen(stage);
  }
}

}  // namespace
