// Save with backup as a user runs it in Kov.exe, beside `cp` + `sync` of the
// same file in the same run. Kov.exe (backups on, as a new user has them) is
// started on a 1 GiB file of pseudo-random bytes; each sample types one hex
// byte at the start of the document and presses Ctrl+S, and is timed from the
// key to the status bar no longer showing "* Modified *" (the backup copied,
// flushed, and the byte written). The reference is `cp SRC DST && sync DST`
// (the copy made durable, as Kov's backup is) of the same file, timed by a
// Unix shell that Wine starts around those two commands only. Before each
// sample the previous backups are removed, everything written so far is
// flushed (`sync`) and the source is read once, so both read a page-cached
// source and start from the same amount of dirty data; the machine's load
// average is printed with the figures.
//   scripts/bench kov_save_bench [--samples=N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KovBenchProcess.h"
#include "app/CommandTable.h"
#include "bench/KovBench.h"
#include "rtl/SysUtils.h"

namespace {

constexpr DWORD kTimeout = 180000;
constexpr int64_t kSize = int64_t(1) << 30;

// The gigabytes go to the Unix /tmp (the Wine prefix's temporary folder lies
// in the build tree).
String Folder() {
  static const bool placed = SetEnvironmentVariableW(L"TMP", L"Z:\\tmp\\");
  (void)placed;
  return e2e::BenchFolder(L"KovSaveBench");
}

// What scripts/bench says manages the windows: hiding the progress window
// costs differently with and without one.
std::string WindowManager() {
  char name[64] = {};
  const DWORD n = GetEnvironmentVariableA("KOV_BENCH_WINDOW_MANAGER", name, sizeof name);
  return n > 0 && n < sizeof name ? std::string(name) : std::string("not stated (KOV_BENCH_WINDOW_MANAGER unset)");
}
String DataFile() { return Folder() + L"dense.bin"; }
String KovBackup() { return DataFile() + L".bak"; }
String CpCopy() { return Folder() + L"cp.bak"; }

struct TDataFile {
  bool ok = false;
  TDataFile() : ok(e2e::WritePseudoRandomFile(DataFile(), kSize)) {}
  ~TDataFile() {
    for (const String& f : {DataFile(), KovBackup(), CpCopy(), Folder() + L"shell.txt"}) DeleteFileW(f.c_str());
  }
};

bool DataReady() {
  static TDataFile file;
  return file.ok;
}

using e2e::Median;
using e2e::UnixName;
double Now() { return e2e::NowMs(); }
std::string ReadText(const String& file) { return e2e::ReadShortText(file); }

// Runs `script` in a Unix shell; it writes its answer to "shell.txt", which
// is returned (Wine starts a Unix program itself: its handle cannot be
// waited for).
std::string Shell(const String& script) {
  const String out = UnixName(Folder() + L"shell.txt");
  if (out.empty()) return {};
  DeleteFileW((Folder() + L"shell.txt").c_str());
  String cmd = L"/bin/bash -c \"" + script + L" > '" + out + L".tmp' && mv '" + out + L".tmp' '" + out + L"'\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\bash", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return {};
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  std::string text;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kTimeout; Sleep(5))
    if (!(text = ReadText(Folder() + L"shell.txt")).empty()) break;
  return text;
}

// Old copies gone, the disk caught up, the source read into the page cache.
bool Settle() {
  DeleteFileW(KovBackup().c_str());
  DeleteFileW(CpCopy().c_str());
  return !Shell(L"sync; cat '" + UnixName(DataFile()) + L"' > /dev/null; echo ok").empty();
}

// One copy by cp, durable (`sync`) or not: its milliseconds, or a negative
// number.
double CpMs(bool durable) {
  const String to = UnixName(CpCopy());
  const std::string text =
      Shell(L"a=$EPOCHREALTIME; cp " + String(durable ? L"" : L"--sparse=never ") + L"'" + UnixName(DataFile()) +
            L"' '" + to + L"'" + (durable ? L" && sync '" + to + L"'" : String()) + L"; b=$EPOCHREALTIME; echo $a $b");
  double a = 0, b = 0;
  if (std::sscanf(text.c_str(), "%lf %lf", &a, &b) != 2) return -1;
  return (b - a) * 1000;
}

std::string LoadAverage() {
  std::string text = Shell(L"cut -d' ' -f1-3 /proc/loadavg");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Asked every millisecond: the wait is part of what is timed.
bool WaitFor(const std::function<bool()>& done, DWORD timeout = kTimeout) { return e2e::WaitUntil(done, timeout, 1); }

void SaveWithBackupOfADenseGiB(kovbench::TRun& run) {
  if (!DataReady()) return run.Fail("the 1 GiB data file could not be written in " + StringToUtf8(Folder()));
  if (UnixName(DataFile()).empty()) return run.Fail("Wine gives no Unix name for the data file");
  // The copy's first run writes its settings with backups on (the default).
  {
    e2e::TKovProcess first(Folder());
    if (!first.Start(L"") || !first.WaitPainted(false)) return run.Fail("Kov.exe did not start");
    first.End();
  }
  e2e::TKovProcess kov(Folder());
  if (!kov.Start(L"\"" + DataFile() + L"\"") || !kov.WaitPainted(true)) return run.Fail("Kov.exe showed no document");
  auto modified = [&] {
    for (const String& t : e2e::StatusTexts(kov.main, kov.pid))
      if (t == L"* Modified *") return true;
    return false;
  };
  const std::string loadBefore = LoadAverage();
  std::vector<double> kovMs, cpMs, cpCacheMs;
  const char* failure = nullptr;
  int typed = 0;
  auto prepare = [&] {
    if (failure) return;
    if (!Settle()) failure = "the shell did not run";
    const double cached = CpMs(false);
    if (!Settle()) failure = "the shell did not run";
    const double cp = CpMs(true);
    if (cp < 0 || cached < 0) failure = "cp gave no figure";
    cpMs.push_back(cp);
    cpCacheMs.push_back(cached);
    if (!Settle()) failure = "the shell did not run";
    // One byte typed at the start, another value each time (typing the
    // value a byte holds changes nothing).
    static const wchar_t digits[] = L"0123456789ABCDEF";
    ++typed;
    SetForegroundWindow(kov.main);
    PostMessageW(kov.edit, WM_KEYDOWN, VK_HOME, 1);
    PostMessageW(kov.edit, WM_CHAR, L'5', 1);
    PostMessageW(kov.edit, WM_CHAR, digits[typed % 16], 1);
    if (!WaitFor(modified, 60000)) {
      static std::string why;
      why = "the typed byte did not modify the document; the status bar shows";
      for (const String& t : e2e::StatusTexts(kov.main, kov.pid)) why += " [" + StringToUtf8(t) + "]";
      failure = why.c_str();
    }
  };
  auto operation = [&] {
    if (failure) return;
    const double started = Now();
    // Ctrl+S as the program's shortcut gives it.
    PostMessageW(kov.main, WM_COMMAND, CommandId(TCommand::FileSave1), 0);
    const bool done = WaitFor([&] { return !modified(); });
    kovMs.push_back(Now() - started);
    if (!done) failure = "the save did not end in time";
    else if (GetFileAttributesW(KovBackup().c_str()) == INVALID_FILE_ATTRIBUTES) failure = "the save made no backup";
  };
  run.Measure(operation, prepare);
  const std::string loadAfter = LoadAverage();
  kov.End();
  if (failure) return run.Fail(failure);
  for (std::vector<double>* v : {&kovMs, &cpMs, &cpCacheMs}) e2e::DropWarmUp(*v, run.WarmUpCalls());
  const double k = Median(kovMs), c = Median(cpMs), n = Median(cpCacheMs);
  std::string samples;
  for (size_t i = 0; i < kovMs.size(); ++i) {
    char s[64];
    std::snprintf(s, sizeof s, "%s%.0f/%.0f/%.0f", i ? " " : "", kovMs[i], i < cpMs.size() ? cpMs[i] : 0.0,
                  i < cpCacheMs.size() ? cpCacheMs[i] : 0.0);
    samples += s;
  }
  char note[600];
  std::snprintf(note, sizeof note,
                "save with backup of 1 GiB: Kov.exe median %.0f ms (from Ctrl+S's command to the status bar's "
                "\"* Modified *\" gone); cp + sync of the same file median %.0f ms; ratio %.2f; cp --sparse=never "
                "alone median %.0f ms; samples Kov/cp+sync/cp ms: %s; source page-cached for all, everything synced "
                "before each; load average %s before, %s after; window manager: %s",
                k, c, c > 0 ? k / c : 0.0, n, samples.c_str(), loadBefore.c_str(), loadAfter.c_str(),
                WindowManager().c_str());
  run.Note(note);
}

KOV_BENCHMARK(SaveWithBackupOfADenseGiB);

}  // namespace
