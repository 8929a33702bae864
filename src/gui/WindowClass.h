#pragma once
// Registering the window classes of the program's own helper windows.
#include <windows.h>

struct TWindowClass {
  const wchar_t* Name = nullptr;
  WNDPROC Proc = DefWindowProcW;
  UINT Style = 0;
  HCURSOR Cursor = nullptr;
  // A class of that name registered with another procedure (by a library
  // loaded twice, or an older copy) is replaced instead of used.
  bool ReplaceOther = false;
};

// Registers the class in this module unless it is registered already;
// raises EOSError when registering fails.
void RegisterWindowClass(const TWindowClass& Class);
