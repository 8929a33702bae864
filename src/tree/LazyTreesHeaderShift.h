#pragma once
// Where the header's columns lie in its band.
#include <windows.h>

// Columns have the client's x; a vertical bar on the left (right-to-left
// trees) puts the client's left edge right of the header's, which lies in
// the non-client area.
inline int HeaderColumnsShift(HWND window, const RECT& headerRect) {
  if (!window) return 0;
  RECT w;
  GetWindowRect(window, &w);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return static_cast<int>(origin.x - w.left) - headerRect.left;
}
