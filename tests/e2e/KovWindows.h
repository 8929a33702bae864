#pragma once
// Finding and reading Kov.exe's windows from another process; shared by the
// end-to-end tests and the start benchmark.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "rtl/SysUtils.h"

namespace e2e {

// The largest tab-stop control among the children of `parent`.
inline HWND LargestTabStop(HWND parent) {
  struct Found {
    HWND w = nullptr;
    long area = 0;
  } found;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<Found*>(l);
        RECT r{};
        GetClientRect(w, &r);
        const long area = static_cast<long>(r.right) * r.bottom;
        if ((GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) && area > f->area) {
          f->w = w;
          f->area = area;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.w;
}

// The hex edit of the active document.
inline HWND FocusOf(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  HWND active = client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  return active ? LargestTabStop(active) : nullptr;
}

// The status bar's panel texts, read through the program's memory.
inline std::vector<String> StatusTexts(HWND main, DWORD pid) {
  std::vector<String> texts;
  HWND bar = FindWindowExW(main, nullptr, L"TStatusBar", nullptr);
  if (!bar) return texts;
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return texts;
  void* remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  const int count = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
  for (int i = 0; remote && i < count; ++i) {
    wchar_t text[1024] = {};
    DWORD_PTR r = 0;
    SendMessageTimeoutW(bar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 5000, &r);
    SIZE_T read = 0;
    ReadProcessMemory(process, remote, text, sizeof text - 2, &read);
    texts.push_back(text);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return texts;
}

}  // namespace e2e
