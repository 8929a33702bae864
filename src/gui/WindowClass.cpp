/*
 * Looks the class up by name first, so calling again with the same procedure changes nothing.
 */
#include "gui/WindowClass.h"

#include "rtl/SysUtils.h"

void RegisterWindowClass(const TWindowClass& Class) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(inst, Class.Name, &wc)) {
    if (!Class.ReplaceOther || wc.lpfnWndProc == Class.Proc) return;
    UnregisterClassW(Class.Name, inst);
  }
  // Clears what the lookup filled in, or the old class's icon and brush would carry over.
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = Class.Style;
  wc.lpfnWndProc = Class.Proc;
  wc.hInstance = inst;
  wc.hCursor = Class.Cursor;
  wc.lpszClassName = Class.Name;
  // A name already taken by now raises nothing.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
}
