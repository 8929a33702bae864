#pragma once
// The file name box of a system file dialog: its first visible edit control
// (null while the dialog has none yet). Header-only, Windows API only, so
// that test programs of every kind can share it.
#include <windows.h>

#include <cwchar>

namespace guitest {

inline HWND FileNameBox(HWND dialog) {
  HWND edit = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (std::wcscmp(cls, L"Edit") == 0 && IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(l) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edit));
  return edit;
}

}  // namespace guitest
