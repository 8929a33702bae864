#pragma once
// Finding and reading Kov.exe's windows from another process, and waiting
// for them; shared by the end-to-end tests and benchmarks.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <vector>

#include "rtl/SysUtils.h"

namespace e2e {

inline constexpr DWORD kTimeout = 20000;

// True once `done`, asked every `poll` milliseconds (a benchmark asks more
// often, so that the wait adds little to what it times) and once more at
// the deadline.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeout = kTimeout, DWORD poll = 20) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < timeout; Sleep(poll))
    if (done()) return true;
  return done();
}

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
    SendMessageTimeoutW(bar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, kTimeout, &r);
    SIZE_T read = 0;
    ReadProcessMemory(process, remote, text, sizeof text - 2, &read);
    texts.push_back(text);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return texts;
}

// Memory in another process for the messages whose data travels by
// pointer.
class RemoteBlock {
 public:
  RemoteBlock(DWORD pid, size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
        at_(process_ ? VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr) {}
  ~RemoteBlock() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  char* At(size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
  void Put(size_t offset, const void* data, size_t count) {
    SIZE_T done = 0;
    WriteProcessMemory(process_, At(offset), data, count, &done);
  }
  void Get(size_t offset, void* data, size_t count) {
    SIZE_T done = 0;
    ReadProcessMemory(process_, At(offset), data, count, &done);
  }

 private:
  HANDLE process_;
  void* at_;
};

// The item texts of a list box (LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT) or
// combo box (the CB_ ones) of another process; the system carries the texts.
// The program may change the list between the two calls (a test waits for
// that), and the text message writes the item's whole text: the buffer has
// room for far longer texts than the lists hold.
inline std::vector<String> ItemTexts(HWND box, UINT count, UINT length, UINT text) {
  constexpr size_t kRoom = 4096;
  std::vector<String> texts;
  const int n = static_cast<int>(SendMessageW(box, count, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT len = SendMessageW(box, length, i, 0);
    String s(kRoom, L'\0');
    if (len >= 0 && static_cast<size_t>(len) < kRoom / 2) SendMessageW(box, text, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(wcsnlen(s.c_str(), kRoom));
    texts.push_back(s);
  }
  return texts;
}

// The child windows of `parent`, at any depth, that `wanted` picks, in the
// system's order.
inline std::vector<HWND> ChildWindows(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Want {
    const std::function<bool(HWND)>& wanted;
    std::vector<HWND> found;
  } want{wanted, {}};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* want = reinterpret_cast<Want*>(l);
        if (want->wanted(w)) want->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&want));
  return want.found;
}

// The first of them; null when none.
inline HWND FirstChild(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Want {
    const std::function<bool(HWND)>& wanted;
    HWND found = nullptr;
  } want{wanted};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM l) -> BOOL {
        auto* want = reinterpret_cast<Want*>(l);
        if (!want->wanted(w)) return TRUE;
        want->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&want));
  return want.found;
}

// A visible child window of `parent` whose class ends with `cls` (the
// program's controls are subclasses, "TComboBox" of "ComboBox") and, when
// given, with the text.
inline HWND ChildWindow(HWND parent, const String& cls, const String& text = {}) {
  return FirstChild(parent, [&](HWND w) {
    wchar_t name[64] = {}, caption[256] = {};
    GetClassNameW(w, name, 64);
    GetWindowTextW(w, caption, 256);
    const String found = name;
    const bool kind =
        found.size() >= cls.size() && _wcsicmp(found.c_str() + found.size() - cls.size(), cls.c_str()) == 0;
    return kind && IsWindowVisible(w) && (text.empty() || caption == text);
  });
}

// A visible top-level window of process `pid` that `wanted` accepts (given
// the window and its class name), or null.
inline HWND TopWindowOf(DWORD pid, const std::function<bool(HWND w, const String& cls)>& wanted) {
  struct Find {
    DWORD pid;
    const std::function<bool(HWND, const String&)>& wanted;
    HWND found;
  } find{pid, wanted, nullptr};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<Find*>(l);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || !IsWindowVisible(w)) return TRUE;
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (!f->wanted(w, cls)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

inline DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The visible edit fields of a dialog from the top (a find dialog's
// pattern, then its replacement).
inline std::vector<HWND> EditsFromTheTop(HWND dialog) {
  std::vector<HWND> edits;
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (String(cls) == L"Edit" && IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edits));
  std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.top < rb.top;
  });
  return edits;
}

// The hit-test code of `w` at a point of the screen (WM_NCHITTEST).
inline LRESULT HitTest(HWND w, POINT screen) {
  DWORD_PTR code = 0;
  SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y), SMTO_NORMAL, kTimeout, &code);
  return static_cast<LRESULT>(code);
}

// The window holding the mouse in the program's thread of `w`.
inline HWND CaptureOf(HWND w) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) ? info.hwndCapture : nullptr;
}

}  // namespace e2e
