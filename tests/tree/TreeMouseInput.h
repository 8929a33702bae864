#pragma once
// The real mouse for the tree's Wine tests: moves and the left button go
// through the system's input queue, as a user's would.
#include <windows.h>

#include "gui/RealPointer.h"

inline void MouseTo(POINT screen) { guitest::MovePointerTo(screen); }

inline void LeftButton(bool down) { guitest::PressPointerButtons(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP); }
