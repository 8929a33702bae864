#pragma once
// Test hooks: messages Kov's windows answer so that a test driving the
// program from another process can wait for what it cannot see from
// outside, instead of guessing with a pause.
#include <windows.h>

#include <cstdint>

// The lock level of the active document's data (-1 without one), answered
// by the main window, so that a test can see that nothing was left locked.
constexpr UINT WM_KOV_LOCKLEVEL = WM_APP + 11;

// Where a drag with the mouse stands, as the main window (its drag and
// sizing loops) and the toolbar dialog (a drag between its lists) answer
// it. A test that drives the real mouse moves on only once the program has
// followed the last move; the pointer alone tells it nothing of that.
constexpr UINT WM_KOV_DRAGSTATE = WM_APP + 12;

// The answer: -1 without a drag; else the point of the screen the drag last
// followed (x in the low 16 bits, y in the next 16, each signed), with bit
// 32 set once the press has become a drag.
inline LRESULT DragStateResult(bool begun, POINT at) {
  const uint64_t x = static_cast<uint16_t>(at.x), y = static_cast<uint16_t>(at.y);
  return static_cast<LRESULT>((begun ? uint64_t{1} << 32 : 0) | y << 16 | x);
}

// 1 while the data inspector still has a refresh to make (it waits for the
// queue to run dry), else 0, answered by the main window. The refresh loads
// the value editor anew: a value typed before it would be lost.
constexpr UINT WM_KOV_INSPECTORREFRESH = WM_APP + 13;
