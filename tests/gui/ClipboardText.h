#pragma once
// Text on the system clipboard: put there as another program's copy puts
// it, and read back.
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

namespace guitest {

// False when the clipboard could not be opened.
inline bool PutClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (h) {
    std::memcpy(GlobalLock(h), text.c_str(), bytes);
    GlobalUnlock(h);
    if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
  }
  CloseClipboard();
  return h != nullptr;
}

// The clipboard's Unicode text; empty when it holds none or cannot be opened.
inline std::wstring ReadClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// The clipboard held open by another program for a moment: a thread of its
// own opens it for a window (the system tells openers apart by their window)
// and closes it `ms` later. Made once the clipboard is held.
class TClipboardHeldFor {
 public:
  explicit TClipboardHeldFor(DWORD ms) {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ms, opened] {
      HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      held_ = owner && OpenClipboard(owner) != FALSE;
      SetEvent(opened);
      if (held_) {
        Sleep(ms);
        CloseClipboard();
      }
      if (owner) DestroyWindow(owner);
    });
    WaitForSingleObject(opened, INFINITE);
    CloseHandle(opened);
  }
  ~TClipboardHeldFor() { thread_.join(); }
  TClipboardHeldFor(const TClipboardHeldFor&) = delete;
  TClipboardHeldFor& operator=(const TClipboardHeldFor&) = delete;
  bool Held() const { return held_; }

 private:
  std::thread thread_;
  bool held_ = false;
};

}  // namespace guitest
