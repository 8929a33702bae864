// How fast Kov.exe starts with a document, and whether the size of the file
// matters: new processes of a portable copy, timed from CreateProcess to the
// first painted hex edit (its window shown with nothing left to paint), with
// a 1 KiB file, a 100 GiB sparse file and no file at all. Then a byte typed
// at 50 GiB and saved in place, beside the same at the start of a 1 KiB file.
// Then the data inspector in the main window: a caret key in the hex edit up
// to the inspector grid's repaint, beside the hex edit's own step, and how
// often the grid refreshes while an arrow key is held. The starts are set
// beside Wine's own notepad.exe started the same way (no file, 1 KiB) to its
// first painted window, in the same run, and so is the memory each holds
// once started (resident and committed). With KOV_START_BASELINE naming
// another Kov.exe, that one is started the same way after each start too.
#include <windows.h>

#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "KovBenchProcess.h"
#include "bench/KovBench.h"
#include "rtl/SysUtils.h"

namespace {

constexpr DWORD kTimeout = 60000;
constexpr int64_t kHugeSize = int64_t(100) << 30;

String Folder() { return e2e::BenchFolder(L"KovStartBench"); }

// A file of `size` zero bytes (so that every digit typed changes one): 1 KiB
// written, anything larger left sparse.
String MakeFile(const wchar_t* name, int64_t size) {
  const String path = Folder() + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  if (size <= 1024) {
    char bytes[1024] = {};
    DWORD written = 0;
    WriteFile(h, bytes, static_cast<DWORD>(size), &written, nullptr);
  } else {
    DWORD unused = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    SetFilePointerEx(h, end, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
  }
  CloseHandle(h);
  return path;
}

String Notepad() {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  return String(system) + L"\\notepad.exe";
}

// Kov.exe's copy in this benchmark's folder, or the reference: notepad, its
// main window and its edit control.
struct TKov : e2e::TKovProcess {
  TKov() : TKovProcess(Folder()) {}
  void SetNotepad(bool notepad) {
    if (!notepad) return;
    program = Notepad();
    mainChild = L"Edit";
  }
};

// The size of notepad's window in its first start here. Under Wine a shown
// window's surface is shared memory as large as the window and counted as
// resident, so Kov.exe's copies are given the same size: memory and
// painting compared at one size, not at each program's own default (a first
// run of Kov.exe takes three quarters of the screen).
SIZE g_notepadWindow{};

// Gives the main window of the copy in `folder` notepad's size, in the
// settings its first run wrote (the first section: the main window's place).
bool SizeLikeNotepad(const String& folder) {
  if (g_notepadWindow.cx <= 0 || g_notepadWindow.cy <= 0) return true;
  return e2e::EditBenchSettings(folder, [](std::string& text) {
    const size_t section = text.find("[\\Position\\FormMain\\]");
    if (section == std::string::npos) return false;
    const size_t sectionEnd = text.find("\n[", section);
    for (auto [key, value] : {std::pair{"\nWidth=", g_notepadWindow.cx}, std::pair{"\nHeight=", g_notepadWindow.cy}}) {
      const size_t at = text.find(key, section);
      if (at == std::string::npos || at > sectionEnd) return false;
      const size_t from = at + std::strlen(key), to = text.find_first_of("\r\n", from);
      text.replace(from, to - from, std::to_string(value));
    }
    return true;
  });
}

constexpr const char* kNoSettings =
    "the copy's settings were not prepared (its first run wrote none, or none with the main window's place)";

bool PrepareSettings() { return e2e::PrepareBenchSettings(Folder()) && SizeLikeNotepad(Folder()); }

// Another build of Kov.exe to set this one beside (KOV_START_BASELINE, a
// Windows file name, e.g. main's): a copy in a folder of its own with its own
// settings, started after each start of this one. Empty without one.
String BaselineFolder() {
  static const String folder = [] {
    wchar_t name[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"KOV_START_BASELINE", name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return String();
    const String dir = Folder() + L"baseline\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    CreateDirectoryW((dir + L"Settings").c_str(), nullptr);
    if (!CopyFileW(name, (dir + L"Kov.exe").c_str(), FALSE) || !e2e::PrepareBenchSettings(dir) ||
        !SizeLikeNotepad(dir))
      return String();
    return dir;
  }();
  return folder;
}

double Now();
using e2e::Describe;
using e2e::Median;
using e2e::SpreadOf;
using e2e::TSpread;

// Notepad's starts (ms) and memory (MiB), and Kov.exe's start with 1 KiB.
TSpread g_notepadEmpty, g_notepad1KiB, g_kov1KiB;
e2e::TKovProcess::TMemory g_notepadEmptyMemory, g_notepad1KiBMemory;

// Starts to the first painted window; their spread goes to `spread`, and
// `reference` (when set) is the start this one is set beside. The memory
// each start leaves (measured untimed, before the program is closed) is
// noted as medians beside `referenceMemory`'s. With `alternate`, notepad is
// started the same way (untimed by the harness) after each start, so that
// both meet the same load: on a busy machine figures taken minutes apart
// differ more than the two programs do. The harness's warm-up starts count
// in none of the figures.
void StartTo(kovbench::TRun& run, const String& params, bool document, const char* what, bool notepad = false,
             TSpread* spread = nullptr, const TSpread* reference = nullptr, const char* referenceName = "",
             e2e::TKovProcess::TMemory* memory = nullptr,
             const e2e::TKovProcess::TMemory* referenceMemory = nullptr, bool alternate = false) {
  if (!notepad && !PrepareSettings()) return run.Fail(kNoSettings);
  bool ok = true;
  int starts = 0;
  std::vector<double> times, resident, committed, alternateTimes;
  std::vector<double> baseTimes, baseResident, baseCommitted;
  const String baseline = alternate && !notepad ? BaselineFolder() : String();
  TKov kov;
  auto end = [&] {
    const bool started = kov.process != nullptr;
    // The start just made is a sample, not one of the warm-up starts.
    const bool sample = starts > run.WarmUpCalls();
    if (notepad && started && ok && g_notepadWindow.cx == 0) {
      RECT r{};
      if (GetWindowRect(kov.main, &r)) g_notepadWindow = {r.right - r.left, r.bottom - r.top};
    }
    if (started && ok && sample) {
      const e2e::TKovProcess::TMemory m = kov.MemoryAfterStart();
      resident.push_back(m.ResidentMiB);
      committed.push_back(m.CommittedMiB);
    }
    kov.End();
    if (!alternate || !started) return;
    TKov other;
    other.SetNotepad(true);
    const double start = Now();
    if (other.Start(params) && other.WaitPainted(true) && sample) alternateTimes.push_back(Now() - start);
    other.End();
    if (baseline.empty()) return;
    e2e::TKovProcess base(baseline);
    const double baseStart = Now();
    if (base.Start(params) && base.WaitPainted(document) && sample) {
      baseTimes.push_back(Now() - baseStart);
      const e2e::TKovProcess::TMemory m = base.MemoryAfterStart();
      baseResident.push_back(m.ResidentMiB);
      baseCommitted.push_back(m.CommittedMiB);
    }
    base.End();
  };
  // Timed: the start to the first paint; the memory and the closing run
  // untimed before the next start.
  run.Measure(
      [&] {
        kov.SetNotepad(notepad);
        const double start = Now();
        ok = ok && kov.Start(params) && kov.WaitPainted(document);
        if (++starts > run.WarmUpCalls()) times.push_back(Now() - start);
      },
      end);
  end();
  if (!ok) return run.Fail(std::string("no painted window: ") + what);
  const TSpread mine = SpreadOf(times);
  if (spread) *spread = mine;
  const e2e::TKovProcess::TMemory mem{Median(resident), Median(committed)};
  if (memory) *memory = mem;
  char note[900];
  int n = std::snprintf(note, sizeof note, "%s", what);
  if (reference && reference->Median > 0)
    n += std::snprintf(note + n, sizeof note - n, "; median %s, %.2fx %s's %s", Describe(mine).c_str(),
                       mine.Median / reference->Median, referenceName, Describe(*reference).c_str());
  n += std::snprintf(note + n, sizeof note - n, "; after the start (medians) resident %.1f MiB, committed %.1f MiB",
                     mem.ResidentMiB, mem.CommittedMiB);
  if (referenceMemory && referenceMemory->ResidentMiB > 0 && referenceMemory->CommittedMiB > 0)
    n += std::snprintf(note + n, sizeof note - n, " (%.2fx and %.2fx notepad's %.1f and %.1f MiB)",
                       mem.ResidentMiB / referenceMemory->ResidentMiB, mem.CommittedMiB / referenceMemory->CommittedMiB,
                       referenceMemory->ResidentMiB, referenceMemory->CommittedMiB);
  if (!notepad && g_notepadWindow.cx > 0)
    n += std::snprintf(note + n, sizeof note - n, "; its window notepad's size, %ld x %ld", g_notepadWindow.cx,
                       g_notepadWindow.cy);
  if (!alternateTimes.empty()) {
    const TSpread other = SpreadOf(alternateTimes);
    std::snprintf(note + n, sizeof note - n, "; notepad started after each: median %s of %zu, %.2fx",
                  Describe(other).c_str(), other.Count, mine.Median / other.Median);
  }
  run.Note(note);
  if (!baseTimes.empty()) {
    const TSpread base = SpreadOf(baseTimes);
    std::snprintf(note, sizeof note,
                  "the baseline Kov.exe started after each: median %s of %zu (this one %.2fx), resident %.1f "
                  "MiB, committed %.1f MiB (this one %.2fx and %.2fx)",
                  Describe(base).c_str(), base.Count, mine.Median / base.Median, Median(baseResident),
                  Median(baseCommitted), mem.ResidentMiB / Median(baseResident),
                  mem.CommittedMiB / Median(baseCommitted));
    run.Note(note);
  }
}

void StartNotepadEmpty(kovbench::TRun& run) {
  StartTo(run, L"", true, "notepad.exe, no file: its window painted", true, &g_notepadEmpty, nullptr, "",
          &g_notepadEmptyMemory);
}

void StartNotepadWith1KiB(kovbench::TRun& run) {
  StartTo(run, L"\"" + MakeFile(L"small.bin", 1024) + L"\"", true, "notepad.exe, 1 KiB file: its window painted",
          true, &g_notepad1KiB, nullptr, "", &g_notepad1KiBMemory);
}

void StartEmpty(kovbench::TRun& run) {
  StartTo(run, L"", false, "no file: the main window painted", false, nullptr, &g_notepadEmpty, "notepad", nullptr,
          &g_notepadEmptyMemory, true);
}

void StartWith1KiB(kovbench::TRun& run) {
  StartTo(run, L"\"" + MakeFile(L"small.bin", 1024) + L"\"", true, "1 KiB file: its hex edit painted", false,
          &g_kov1KiB, &g_notepad1KiB, "notepad", nullptr, &g_notepad1KiBMemory, true);
}

void StartWith100GiB(kovbench::TRun& run) {
  StartTo(run, L"\"" + MakeFile(L"huge.bin", kHugeSize) + L"\"", true, "100 GiB sparse file: its hex edit painted",
          false, nullptr, &g_kov1KiB, "the 1 KiB start");
}

// A digit typed at `offset` of `file` and saved in place: from the save
// command to the document no longer being modified.
void TypeAndSave(kovbench::TRun& run, const String& file, int64_t offset, const char* what) {
  if (!PrepareSettings()) return run.Fail(kNoSettings);
  const String params = Format(L"\"%s\" /offset:$%s", {file, IntToHex(offset, 1)});
  TKov kov;
  bool ok = true;
  const char* failure = "";
  auto isModified = [&] {
    for (const String& text : e2e::StatusTexts(kov.main, kov.pid))
      if (text == L"* Modified *") return true;
    return false;
  };
  run.Measure(
      [&] {
        PostMessageW(kov.main, WM_COMMAND, CommandId(TCommand::FileSave1), 0);
        for (const DWORD start = GetTickCount(); ok && isModified();) {
          if (GetTickCount() - start > kTimeout) ok = false, failure = "the document stayed modified";
          Sleep(1);
        }
      },
      [&] {
        if (!kov.process) {
          ok = ok && kov.Start(params) && kov.WaitPainted(true);
          if (!ok) failure = "no painted document";
          SetForegroundWindow(kov.main);
        }
        PostMessageW(kov.edit, WM_CHAR, '5', 1);
        for (const DWORD start = GetTickCount(); ok && !isModified();) {
          if (GetTickCount() - start > kTimeout) ok = false, failure = "the typed digit changed nothing";
          Sleep(1);
        }
      });
  kov.End();
  if (!ok) return run.Fail(std::string(failure) + ": " + what);
  run.Note(what);
}

void TypeAndSaveAt50GiB(kovbench::TRun& run) {
  TypeAndSave(run, MakeFile(L"huge.bin", kHugeSize), int64_t(50) << 30, "a byte at 50 GiB of a 100 GiB sparse file");
}

void TypeAndSaveIn1KiB(kovbench::TRun& run) {
  TypeAndSave(run, MakeFile(L"small.bin", 1024), 0x10, "a byte at 16 of a 1 KiB file");
}

// ----- The data inspector in the main window -----

HWND ChildOfClass(HWND parent, const wchar_t* cls) {
  struct Data {
    const wchar_t* cls;
    HWND found;
  } d{cls, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* d = reinterpret_cast<Data*>(l);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (String(name) != d->cls) return TRUE;
        d->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&d));
  return d.found;
}

String TextOf(HWND w) {
  wchar_t text[256] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &copied);
  return text;
}

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Waits until the window has nothing left to paint and its thread has ended
// what it was doing (a message sent then comes back only after a paint
// under way).
bool PaintedAndIdle(HWND w) {
  for (const DWORD start = GetTickCount(); GetUpdateRect(w, nullptr, FALSE);)
    if (GetTickCount() - start > kTimeout) return false;
  DWORD_PTR unused = 0;
  return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused) != 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Kov.exe with a 64 KiB file whose neighbouring bytes all differ, so the
// inspector's first row ("Binary (8 bit)") changes at every caret step. A
// click on that row's value makes the grid's in-place editor, which the
// grid's refresh fills with the row's new value: its text changing is the
// refresh seen from outside. The keyboard focus then goes back to the hex
// edit, where a user's arrow keys go.
struct TInspectedKov {
  TKov kov;
  HWND grid = nullptr, editor = nullptr;
  const char* failure = nullptr;

  TInspectedKov() {
    if (!PrepareSettings()) {
      failure = kNoSettings;
      return;
    }
    const String file = Folder() + L"inspected.bin";
    std::vector<uint8_t> bytes(1 << 16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    if (!kov.Start(L"\"" + file + L"\"") || !kov.WaitPainted(true)) {
      failure = "no painted document";
      return;
    }
    grid = ChildOfClass(kov.main, L"TXmPropertyGrid");
    if (!grid) {
      failure = "no inspector grid in the main window";
      return;
    }
    RECT r{};
    GetClientRect(grid, &r);
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, kTimeout, &unused);
    SendMessageTimeoutW(grid, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, kTimeout, &unused);
    for (const DWORD start = GetTickCount(); !editor && GetTickCount() - start < 5000; Sleep(1))
      editor = ChildOfClass(grid, L"TXmInplaceEdit");
    if (!editor || TextOf(editor).empty()) {
      failure = "the inspector grid made no in-place editor";
      return;
    }
    SetForegroundWindow(kov.main);
    SendMessageTimeoutW(kov.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 28), SMTO_NORMAL, kTimeout, &unused);
    SendMessageTimeoutW(kov.edit, WM_LBUTTONUP, 0, MAKELPARAM(110, 28), SMTO_NORMAL, kTimeout, &unused);
    if (!PaintedAndIdle(kov.main) || !PaintedAndIdle(grid)) failure = "the main window never became idle";
  }
  ~TInspectedKov() { kov.End(); }
  // Waits (up to `ms`) for the editor to show something other than `old`.
  bool Refreshed(const String& old, DWORD ms) {
    for (const DWORD start = GetTickCount();;) {
      if (TextOf(editor) != old) return true;
      if (GetTickCount() - start > ms) return false;
    }
  }
};

constexpr LPARAM kRightDown = 0x014D0001, kRightRepeat = 0x414D0001, kRightUp = static_cast<LPARAM>(0xC14D0001u);

// 1,000 Right-arrow keys, each sent to the hex edit (handled before the send
// returns) and followed to: the hex edit repainted (its own step); the
// grid's refresh (the editor's new text); the grid repainted.
void InspectorCaretKeyToRepaint(kovbench::TRun& run) {
  TInspectedKov k;
  if (k.failure) return run.Fail(k.failure);
  std::vector<double> own, refresh, repaint;
  int missed = 0;
  auto step = [&] {
    const String before = TextOf(k.editor);
    DWORD_PTR unused = 0;
    const double t0 = Now();
    SendMessageTimeoutW(k.kov.edit, WM_KEYDOWN, VK_RIGHT, kRightDown, SMTO_NORMAL, kTimeout, &unused);
    SendMessageTimeoutW(k.kov.edit, WM_KEYUP, VK_RIGHT, kRightUp, SMTO_NORMAL, kTimeout, &unused);
    PaintedAndIdle(k.kov.edit);
    const double t1 = Now();
    const bool changed = k.Refreshed(before, 2000);
    const double t2 = Now();
    PaintedAndIdle(k.grid);
    const double t3 = Now();
    if (!changed) {
      ++missed;
      return;
    }
    own.push_back(t1 - t0);
    refresh.push_back(t2 - t0);
    repaint.push_back(t3 - t0);
  };
  for (int i = 0; i < 1000 && missed < 20; ++i) step();
  if (repaint.empty() || missed >= 20) return run.Fail("the inspector showed no new value after a caret key");
  // What watching from another process costs by itself: the same two
  // sends and the same wait for the paint, with nothing to do.
  std::vector<double> watching;
  for (int i = 0; i < 200; ++i) {
    DWORD_PTR unused = 0;
    const double t0 = Now();
    SendMessageTimeoutW(k.kov.edit, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused);
    SendMessageTimeoutW(k.kov.edit, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused);
    PaintedAndIdle(k.kov.edit);
    watching.push_back(Now() - t0);
  }
  char note[640];
  std::snprintf(note, sizeof note,
                "%zu caret keys (%d without a new value): key to the grid repainted median %.2f ms, 99th "
                "percentile %.2f ms; key to the grid's refresh median %.2f ms, 99th %.2f ms; the hex edit's own "
                "step (key handled, hex edit repainted) median %.2f ms, 99th %.2f ms; watching from outside "
                "alone (two sends, the paint wait) median %.2f ms",
                repaint.size(), missed, Percentile(repaint, 0.5), Percentile(repaint, 0.99), Percentile(refresh, 0.5),
                Percentile(refresh, 0.99), Percentile(own, 0.5), Percentile(own, 0.99), Percentile(watching, 0.5));
  run.Note(note);
  // The harness's own figures: one key to the grid repainted per sample.
  run.Measure(step);
}

// A held Right arrow at the keyboard's repeat rate (the system setting,
// about 30 a second at its fastest): repeats posted as the system posts
// them for 3 seconds, the grid's refreshes counted by watching its editor.
// Then 200 repeats posted at once, as a busy program finds them queued: a
// refresh per idle time, not per key.
void InspectorRefreshesWhileAKeyIsHeld(kovbench::TRun& run) {
  TInspectedKov k;
  if (k.failure) return run.Fail(k.failure);
  DWORD speed = 31;
  SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  // 0 is about 2.5 repeats a second, 31 about 30.
  const double rate = 2.5 + 27.5 * std::min<DWORD>(speed, 31) / 31.0, period = 1000.0 / rate;
  auto watch = [&](double until, int& refreshes) {
    String shown = TextOf(k.editor);
    while (Now() < until) {
      const String now = TextOf(k.editor);
      if (now != shown) ++refreshes, shown = now;
      Sleep(1);
    }
  };
  int keys = 0, refreshes = 0;
  const double start = Now(), seconds = 3;
  for (double next = start; next < start + seconds * 1000; next += period, ++keys) {
    PostMessageW(k.kov.edit, WM_KEYDOWN, VK_RIGHT, keys ? kRightRepeat : kRightDown);
    watch(next + period, refreshes);
  }
  PostMessageW(k.kov.edit, WM_KEYUP, VK_RIGHT, kRightUp);
  const double held = (Now() - start) / 1000;
  watch(Now() + 500, refreshes);

  // The burst: watched until the caret has made all its steps (the status
  // bar's offset) and a further half second.
  auto caret = [&]() -> int64_t {
    const std::vector<String> status = e2e::StatusTexts(k.kov.main, k.kov.pid);
    const size_t colon = status.empty() ? String::npos : status[0].find(L": ");
    return colon == String::npos ? -1 : std::wcstoll(status[0].c_str() + colon + 2, nullptr, 16);
  };
  int burstRefreshes = 0;
  constexpr int kBurst = 200;
  const int64_t from = caret();
  const double burstStart = Now();
  for (int i = 0; i < kBurst; ++i) PostMessageW(k.kov.edit, WM_KEYDOWN, VK_RIGHT, i ? kRightRepeat : kRightDown);
  PostMessageW(k.kov.edit, WM_KEYUP, VK_RIGHT, kRightUp);
  for (String shown = TextOf(k.editor); caret() != from + kBurst;) {
    if (TextOf(k.editor) != shown) ++burstRefreshes, shown = TextOf(k.editor);
    if (from < 0 || Now() - burstStart > kTimeout) return run.Fail("the queued keys never moved the caret");
  }
  const double burstMs = Now() - burstStart;
  watch(Now() + 500, burstRefreshes);
  char note[400];
  std::snprintf(note, sizeof note,
                "held key: %d repeats in %.2f s (%.1f/s, keyboard speed setting %lu) gave %d grid refreshes "
                "(%.1f/s); %d repeats queued at once, handled in %.0f ms, gave %d refreshes",
                keys, held, keys / held, static_cast<unsigned long>(speed), refreshes, refreshes / held, kBurst,
                burstMs, burstRefreshes);
  run.Note(note);
}

KOV_BENCHMARK(StartNotepadEmpty);
KOV_BENCHMARK(StartNotepadWith1KiB);
KOV_BENCHMARK(StartEmpty);
KOV_BENCHMARK(StartWith1KiB);
KOV_BENCHMARK(StartWith100GiB);
KOV_BENCHMARK(TypeAndSaveIn1KiB);
KOV_BENCHMARK(TypeAndSaveAt50GiB);
KOV_BENCHMARK(InspectorCaretKeyToRepaint);
KOV_BENCHMARK(InspectorRefreshesWhileAKeyIsHeld);

}  // namespace
