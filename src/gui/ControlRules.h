#pragma once
// Steps TControl, TWinControl and TCustomForm share, kept in one place
// (internal to the class library's sources).
#include <algorithm>

#include "gui/Controls.h"

namespace controlrules {

// The size SetBounds applies: never negative, also after the resize handler
// (canResize) changed it; false when the handler refuses the change.
template <class CanResize>
bool NormalizeSize(int& width, int& height, int oldWidth, int oldHeight, CanResize&& canResize) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if ((width != oldWidth || height != oldHeight) && !canResize(width, height)) return false;
  width = std::max(width, 0);  // the handler's size too
  height = std::max(height, 0);
  return true;
}

// A key-down or key-up message through the control's KeyDown or KeyUp; the
// key they leave goes back into the message. True when they swallowed it.
template <class KeyDown, class KeyUp>
bool RunKeyMessage(TMessage& m, KeyDown&& keyDown, KeyUp&& keyUp) {
  TShiftState shift = KeyDataToShiftState(m.LParam);
  WORD key = static_cast<WORD>(m.WParam);
  if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN)
    keyDown(key, shift);
  else
    keyUp(key, shift);
  m.WParam = key;
  return key == 0;
}

}  // namespace controlrules
