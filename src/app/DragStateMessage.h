#pragma once
// A test hook: where a drag with the mouse stands, as the main window (its
// drag and sizing loops) and the toolbar dialog (a drag between its lists)
// answer it. A test that drives the real mouse moves on only once the
// program has followed the last move; the pointer alone tells it nothing
// of that.
#include <windows.h>

#include <cstdint>

constexpr UINT WM_KOV_DRAGSTATE = WM_APP + 12;

// The answer: -1 without a drag; else the point of the screen the drag last
// followed (x in the low 16 bits, y in the next 16, each signed), with bit
// 32 set once the press has become a drag.
inline LRESULT DragStateResult(bool begun, POINT at) {
  const uint64_t x = static_cast<uint16_t>(at.x), y = static_cast<uint16_t>(at.y);
  return static_cast<LRESULT>((begun ? uint64_t{1} << 32 : 0) | y << 16 | x);
}
