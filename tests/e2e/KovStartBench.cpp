// How fast Kov.exe starts with a document, and whether the size of the file
// matters: new processes of a portable copy, timed from CreateProcess to the
// first painted hex edit (its window shown with nothing left to paint), with
// a 1 KiB file, a 100 GiB sparse file and no file at all. Then a byte typed
// at 50 GiB and saved in place, beside the same at the start of a 1 KiB file.
#include <windows.h>

#include <psapi.h>
#include <winioctl.h>

#include <cstdio>
#include <string>

#include "app/CommandTable.h"
#include "KovWindows.h"
#include "bench/KovBench.h"
#include "rtl/SysUtils.h"

namespace {

constexpr DWORD kTimeout = 60000;
constexpr int64_t kHugeSize = int64_t(100) << 30;

String Folder() {
  static String folder = [] {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    String f = Format(L"%sKovStartBench%d\\", {String(temp), int(GetCurrentProcessId())});
    CreateDirectoryW(f.c_str(), nullptr);
    CreateDirectoryW((f + L"Settings").c_str(), nullptr);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    String built(self);
    built.resize(built.find_last_of(L'\\') + 1);
    CopyFileW((built + L"Kov.exe").c_str(), (f + L"Kov.exe").c_str(), FALSE);
    // A set override keeps the language choice from running.
    SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
    return f;
  }();
  return folder;
}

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

struct TKov {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HWND main = nullptr;
  HWND edit = nullptr;

  bool Start(const String& params) {
    String cmd = L"\"" + Folder() + L"Kov.exe\" " + params;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder().c_str(), &si, &pi))
      return false;
    CloseHandle(pi.hThread);
    process = pi.hProcess;
    pid = pi.dwProcessId;
    return true;
  }
  // The main window, shown and painted; with `document`, also the active
  // document's hex edit (the largest tab-stop child of the MDI child).
  bool WaitPainted(bool document) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kTimeout;) {
      if (!main) main = FindMain();
      HWND client = main ? FindWindowExW(main, nullptr, L"MDIClient", nullptr) : nullptr;
      if (client && IsWindowVisible(main) && !GetUpdateRect(main, nullptr, FALSE)) {
        if (!document) return true;
        HWND child = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
        edit = child ? e2e::LargestTabStop(child) : nullptr;
        if (edit && IsWindowVisible(edit) && !GetUpdateRect(edit, nullptr, FALSE)) return true;
      }
      if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
    }
    return false;
  }
  HWND FindMain() const {
    struct Data {
      DWORD pid;
      HWND found;
    } d{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
          auto* d = reinterpret_cast<Data*>(l);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          wchar_t cls[64] = {};
          GetClassNameW(w, cls, 64);
          if (owner == d->pid && !GetWindow(w, GW_OWNER) && String(cls) != L"#32770" &&
              FindWindowExW(w, nullptr, L"MDIClient", nullptr)) {
            d->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&d));
    return d.found;
  }
  SIZE_T PrivateBytes() const {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Wine fills in the committed bytes as the page-file usage only.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  }
  // Closes the program; a document it asks about is not saved.
  void End() {
    if (!process) return;
    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
    *this = TKov{};
  }
};

// The settings of the copy, written once by a first run, with backups off
// (a backup of 100 GiB would be timed instead of the save).
bool PrepareSettings() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  TKov kov;
  ready = 0;
  if (!kov.Start(L"") || !kov.WaitPainted(false)) return false;
  kov.End();
  const String ini = Folder() + L"Settings\\Kov.ini";
  HANDLE h = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string text(GetFileSize(h, nullptr), '\0');
  DWORD read = 0;
  ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(h);
  const size_t at = text.find("MakeBackupFiles=");
  if (at == std::string::npos) return false;
  text[at + 16] = '0';
  h = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  ready = 1;
  return true;
}

void StartTo(kovbench::TRun& run, const String& params, bool document, const char* what) {
  if (!PrepareSettings()) return run.Fail("the copy's first run wrote no settings");
  SIZE_T bytes = 0;
  bool ok = true;
  run.Measure([&] {
    TKov kov;
    ok = ok && kov.Start(params) && kov.WaitPainted(document);
    bytes = kov.PrivateBytes();
    kov.End();
  });
  if (!ok) return run.Fail(std::string("no painted window: ") + what);
  char note[160];
  std::snprintf(note, sizeof note, "%s; committed bytes of the last run: %.1f MiB", what, bytes / 1048576.0);
  run.Note(note);
}

void StartEmpty(kovbench::TRun& run) { StartTo(run, L"", false, "no file: the main window painted"); }

void StartWith1KiB(kovbench::TRun& run) {
  StartTo(run, L"\"" + MakeFile(L"small.bin", 1024) + L"\"", true, "1 KiB file: its hex edit painted");
}

void StartWith100GiB(kovbench::TRun& run) {
  StartTo(run, L"\"" + MakeFile(L"huge.bin", kHugeSize) + L"\"", true, "100 GiB sparse file: its hex edit painted");
}

// A digit typed at `offset` of `file` and saved in place: from the save
// command to the document no longer being modified.
void TypeAndSave(kovbench::TRun& run, const String& file, int64_t offset, const char* what) {
  if (!PrepareSettings()) return run.Fail("the copy's first run wrote no settings");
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
        PostMessageW(kov.main, WM_COMMAND, 100 + static_cast<UINT>(TCommand::FileSave1), 0);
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

KOV_BENCHMARK(StartEmpty);
KOV_BENCHMARK(StartWith1KiB);
KOV_BENCHMARK(StartWith100GiB);
KOV_BENCHMARK(TypeAndSaveIn1KiB);
KOV_BENCHMARK(TypeAndSaveAt50GiB);

}  // namespace
