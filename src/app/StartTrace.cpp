/*
 * Appends a line to a trace file for each start stage, with times, memory, module count and
 * message counts. The file is named by the environment variable KOV_START_TRACE; without it
 * Trace() holds INVALID_HANDLE_VALUE and StartTraceStage returns at once. Window procedures
 * wrapped by StartTraceCountingProc add to g_counts and g_ms, and each line prints the running
 * totals up to then.
 */
#include "app/StartTrace.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cwchar>

#include "gui/Controls.h"

namespace {

HANDLE OpenTrace() {
  wchar_t name[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"KOV_START_TRACE", name, MAX_PATH);
  // 0 means unset or empty; a value that does not fit returns the size it needs, which is MAX_PATH
  // or more.
  if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
  // Append access puts each write at the end, and OPEN_ALWAYS keeps the lines of earlier runs.
  return CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
}

// Opens the file at the first call and keeps the result, failure included. Being a local static,
// it is ready even for the first static constructor.
HANDLE Trace() {
  static const HANDLE trace = OpenTrace();
  return trace;
}

// Indexed by TStartCount, with Count_ as the size and never an index. Zeroed before any
// constructor runs, so the earliest stage can already print them.
unsigned g_counts[static_cast<int>(TStartCount::Count_)] = {};
// Milliseconds spent handling the counted messages.
double g_ms[static_cast<int>(TStartCount::Count_)] = {};

// Only differences between two calls have a meaning; 30000 ticks at 10000000 per second are 3 ms.
double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Milliseconds since the process was made, and of processor time it has used
// (on a busy machine the first waits for a processor, the second does not).
struct TProcessTimes {
  double Since = 0, Cpu = 0;
};
TProcessTimes ProcessTimes() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimePreciseAsFileTime(&now);
  auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  // FILETIME counts units of 100 ns, so 25000 of them make 2.5 ms.
  return {static_cast<double>(ticks(now) - ticks(created)) / 10000.0,
          static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0};
}

// The first of the program's static constructors: what comes before it is
// Wine's (the image, the libraries and their start), what follows up to
// "entry" the other static constructors.
struct TFirstStaticConstructor {
  // Lower priorities run earlier, and those up to 100 are reserved for the implementation, so 101
  // is the first a program may use.
  TFirstStaticConstructor() { StartTraceStage(L"static constructors"); }
} g_firstStaticConstructor __attribute__((init_priority(101)));

}  // namespace

bool StartTraceOn() noexcept { return Trace() != INVALID_HANDLE_VALUE; }

std::function<void(TMessage&)> StartTraceCountingProc(std::function<void(TMessage&)> old, TStartCount layouts,
                                                      TStartCount paints) {
  return [old = std::move(old), layouts, paints](TMessage& m) {
    // Count_ stands for a message that is not counted; it goes to the old procedure untimed.
    const TStartCount counted = m.Msg == WM_SIZE ? layouts : m.Msg == WM_PAINT ? paints : TStartCount::Count_;
    if (counted == TStartCount::Count_) return old(m);
    // Counted before handling, so a stage written from within old includes this message, though
    // its time is added only on return. Counted messages handled inside old have their time in
    // both sums.
    ++g_counts[static_cast<int>(counted)];
    const double start = NowMs();
    old(m);
    g_ms[static_cast<int>(counted)] += NowMs() - start;
  };
}

void StartTraceStage(const wchar_t* stage) noexcept {
  const HANDLE trace = Trace();
  if (trace == INVALID_HANDLE_VALUE) return;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  // One slot is enough: EnumProcessModules reports in needed the bytes for all modules, and 400
  // bytes at 8 per handle mean 50.
  HMODULE modules[1];
  DWORD needed = 0;
  EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed);
  // Falls back to PagefileUsage when PrivateUsage was left at 0.
  const SIZE_T committed = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  auto count = [](TStartCount c) { return g_counts[static_cast<int>(c)]; };
  auto ms = [](TStartCount c) { return g_ms[static_cast<int>(c)]; };
  const TProcessTimes times = ProcessTimes();
  char line[512];
  const int n = std::snprintf(
      line, sizeof line,
      "%9.1f ms  cpu %7.1f ms  resident %6.1f MiB  committed %6.1f MiB  modules %3u  inspector sized %2u (%5.1f ms) painted %2u "
      "(%5.1f ms)  hex edit sized %2u (%5.1f ms) painted %2u (%5.1f ms)  %ls\n",
      times.Since, times.Cpu, static_cast<double>(counters.WorkingSetSize) / 1048576.0,
      static_cast<double>(committed) / 1048576.0, static_cast<unsigned>(needed / sizeof(HMODULE)),
      count(TStartCount::InspectorLayouts), ms(TStartCount::InspectorLayouts), count(TStartCount::InspectorPaints),
      ms(TStartCount::InspectorPaints), count(TStartCount::DocumentLayouts), ms(TStartCount::DocumentLayouts),
      count(TStartCount::DocumentPaints), ms(TStartCount::DocumentPaints), stage);
  // Also to a debugger (Wine's debug channels put it among their own lines).
  OutputDebugStringA(line);
  DWORD written = 0;
  // snprintf returns the length the full line would have had: for 600, only the 511 characters in
  // the buffer are written, without the terminator. A negative result, a failed conversion, writes
  // nothing.
  if (n > 0) WriteFile(trace, line, static_cast<DWORD>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1), &written, nullptr);
}
