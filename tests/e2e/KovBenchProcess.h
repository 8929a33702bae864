#pragma once
// Kov.exe started by a benchmark: a portable copy in a temporary folder of
// the benchmark's own (settings beside it, backups off), a process whose main
// window and active hex edit are waited for as painted, and ended again.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KovWindows.h"
#include "rtl/SysUtils.h"

namespace e2e {

// Milliseconds of the performance counter.
inline double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// As the harness takes it: the middle figure, or the mean of the middle two.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Figures a benchmark keeps itself, one per call of its timed operation and
// in their order: the harness's warm-up calls come first and are not samples.
inline void DropWarmUp(std::vector<double>& figures, int warmUpCalls) {
  figures.erase(figures.begin(), figures.begin() + std::min<size_t>(figures.size(), static_cast<size_t>(warmUpCalls)));
}

// How figures spread: a reference is printed as Kov.exe's own figures are,
// not as its median alone.
struct TSpread {
  double Median = 0, Min = 0, Max = 0;
  size_t Count = 0;
};

inline TSpread SpreadOf(const std::vector<double>& v) {
  if (v.empty()) return {};
  const auto [min, max] = std::minmax_element(v.begin(), v.end());
  return {e2e::Median(v), *min, *max, v.size()};
}

// "412.0 ms (min 398.1, max 455.3)", with `decimals` digits after the point.
inline std::string Describe(const TSpread& s, int decimals = 1) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f ms (min %.*f, max %.*f)", decimals, s.Median, decimals, s.Min, decimals,
                s.Max);
  return text;
}

// The name a Unix program started by Wine knows the file by; empty when
// Wine gives none.
inline String UnixName(const String& windowsName) {
  using TUnixName = char*(CDECL*)(LPCWSTR);
  static auto convert = reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(windowsName.c_str());
  if (!name) return {};
  const String result = Utf8ToString(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// The first 255 bytes of a small file a Unix shell wrote (an answer).
inline std::string ReadShortText(const String& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  char text[256] = {};
  DWORD read = 0;
  ReadFile(h, text, sizeof text - 1, &read, nullptr);
  CloseHandle(h);
  return text;
}

// Writes `size` pseudo-random bytes (the same each time) to `file` in 4 MiB
// blocks; `mark`, when given, may change each block (its bytes, the block's
// offset) before it is written. False when the file could not be written.
inline bool WritePseudoRandomFile(const String& file, int64_t size,
                                  const std::function<void(char* bytes, int64_t at, int64_t length)>& mark = {}) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::vector<uint64_t> block(1 << 19);
  const int64_t length = static_cast<int64_t>(block.size() * 8);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  bool written = true;
  for (int64_t at = 0; written && at < size; at += length) {
    for (uint64_t& v : block) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      v = x;
    }
    auto* bytes = reinterpret_cast<char*>(block.data());
    if (mark) mark(bytes, at, length);
    DWORD done = 0;
    const auto n = static_cast<DWORD>(std::min(length, size - at));
    written = WriteFile(h, bytes, n, &done, nullptr) && done == n;
  }
  CloseHandle(h);
  return written;
}

// The folder "<temp>\<name><pid>\" with a copy of the built Kov.exe and an
// empty "Settings" folder, made on the first call.
inline String BenchFolder(const wchar_t* name) {
  static String folder;
  if (!folder.empty()) return folder;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  folder = Format(L"%s%s%d\\", {String(temp), String(name), int(GetCurrentProcessId())});
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"Settings").c_str(), nullptr);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  String built(self);
  built.resize(built.find_last_of(L'\\') + 1);
  CopyFileW((built + L"Kov.exe").c_str(), (folder + L"Kov.exe").c_str(), FALSE);
  // A set override keeps the language choice from running.
  SetEnvironmentVariableW(L"Zezuzezir_Locale_Override", L"");
  return folder;
}

struct TKovProcess {
  static constexpr DWORD kTimeout = 60000;
  String folder;
  // The program started and the child class its main window is known by.
  String program;
  const wchar_t* mainChild = L"MDIClient";
  HANDLE process = nullptr;
  DWORD pid = 0;
  HWND main = nullptr;
  HWND edit = nullptr;

  explicit TKovProcess(String benchFolder) : folder(std::move(benchFolder)), program(folder + L"Kov.exe") {}

  bool Start(const String& params) {
    String cmd = L"\"" + program + L"\" " + params;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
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
      if (String(mainChild) != L"MDIClient") {
        // Another program: its main window and that child, both painted.
        edit = main ? FindWindowExW(main, nullptr, mainChild, nullptr) : nullptr;
        if (edit && IsWindowVisible(main) && !GetUpdateRect(main, nullptr, FALSE) && IsWindowVisible(edit) &&
            !GetUpdateRect(edit, nullptr, FALSE))
          return true;
        if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
        continue;
      }
      HWND client = main ? FindWindowExW(main, nullptr, L"MDIClient", nullptr) : nullptr;
      if (client && IsWindowVisible(main) && !GetUpdateRect(main, nullptr, FALSE)) {
        if (!document) return true;
        HWND child = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
        edit = child ? LargestTabStop(child) : nullptr;
        if (edit && IsWindowVisible(edit) && !GetUpdateRect(edit, nullptr, FALSE)) return true;
      }
      if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
    }
    return false;
  }
  HWND FindMain() const {
    struct Data {
      DWORD pid;
      const wchar_t* child;
      HWND found;
    } d{pid, mainChild, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
          auto* d = reinterpret_cast<Data*>(l);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          wchar_t cls[64] = {};
          GetClassNameW(w, cls, 64);
          if (owner == d->pid && !GetWindow(w, GW_OWNER) && String(cls) != L"#32770" &&
              FindWindowExW(w, nullptr, d->child, nullptr)) {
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
  // What the process holds once started: its resident bytes (Wine reports
  // the Unix process's VmRSS as the working set) and its committed private
  // bytes (the regions the system's own accounting would charge: committed,
  // private, walked with VirtualQueryEx). Measured after its thread has
  // become idle and a further half second, so that work put off to the
  // first idle moment is counted too.
  struct TMemory {
    double ResidentMiB = 0, CommittedMiB = 0;
  };
  TMemory MemoryAfterStart() const {
    TMemory m;
    if (!process) return m;
    WaitForInputIdle(process, kTimeout);
    DWORD_PTR unused = 0;
    if (main) SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kTimeout, &unused);
    WaitForSingleObject(process, 500);
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    m.ResidentMiB = static_cast<double>(counters.WorkingSetSize) / 1048576.0;
    uint64_t committed = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (auto* at = static_cast<char*>(nullptr);
         VirtualQueryEx(process, at, &info, sizeof info) == sizeof info && info.RegionSize > 0;
         at = static_cast<char*>(info.BaseAddress) + info.RegionSize)
      if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) committed += info.RegionSize;
    m.CommittedMiB = static_cast<double>(committed) / 1048576.0;
    return m;
  }
  // Closes the program; a document it asks about is not saved.
  void End() {
    if (!process) return;
    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
    process = nullptr;
    pid = 0;
    main = edit = nullptr;
  }
};

// Rewrites the settings file of the copy in `folder` through `edit`, which
// says whether it found what it changes.
inline bool EditBenchSettings(const String& folder, const std::function<bool(std::string&)>& edit) {
  const String ini = folder + L"Settings\\Kov.ini";
  HANDLE h = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string text(GetFileSize(h, nullptr), '\0');
  DWORD read = 0;
  const bool ok = ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) && read == text.size();
  CloseHandle(h);
  if (!ok || !edit(text)) return false;
  h = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  CloseHandle(h);
  return wrote;
}

// The settings of the copy in `folder`, written once by a first run, with
// backups off (a benchmark times the operation, not a copy of its file).
inline bool PrepareBenchSettings(const String& folder) {
  // Per folder: a benchmark may run a second copy beside the first.
  static std::vector<std::pair<String, bool>> prepared;
  for (const auto& [name, ok] : prepared)
    if (name == folder) return ok;
  prepared.emplace_back(folder, false);
  bool& ready = prepared.back().second;
  TKovProcess kov(folder);
  if (!kov.Start(L"") || !kov.WaitPainted(false)) return false;
  kov.End();
  ready = EditBenchSettings(folder, [](std::string& text) {
    const size_t at = text.find("MakeBackupFiles=");
    if (at == std::string::npos) return false;
    text[at + 16] = '0';
    return true;
  });
  return ready;
}

}  // namespace e2e
