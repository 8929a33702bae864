/*
 * Turns plain values into view type bits, menu colours and window positions, with no drawing and
 * no state kept between calls. The placement functions change the rectangle, coordinates or record
 * passed in, and in them the order of the tests decides which edge wins. AlignPopupFrameBefore and
 * AlignPopupFrameAfter form a pair around the fitting of a popup: the second gives back the size
 * the first took.
 */
#include "themes/TBTDecisions.h"

#include <cstdlib>

int ToolbarViewType(bool menuBar, bool docked, bool floating, bool resizable, TTBTItemTransparency transparency) {
  int v = menuBar ? vtMenuBar : vtNormalToolbar;
  if (floating) v |= vtFloating;
  if (resizable && (docked || floating)) v |= vtResizable;
  if (transparency == itDisable || (transparency == itAuto && !docked && !floating)) v |= vtEmbedded;
  return v;
}

int ToolWindowViewType(bool docked, bool floating, bool resizable) {
  return vtToolWindow | (floating ? vtFloating : 0) | (resizable && (docked || floating) ? vtResizable : 0);
}

TFlatMenuChoice ChooseFlatMenus(bool systemFlatMenus, int flatMenuStyle, TColor toolbarColor,
                                TColor toolbarTextColor) {
  // The disabled style counts only against a system setting that is on; in that case the menu bar
  // takes the toolbar's colours.
  if (systemFlatMenus && flatMenuStyle == 1) return {false, toolbarColor, toolbarTextColor};
  if (systemFlatMenus) return {true, clMenu, clMenuText};
  if (flatMenuStyle == 2) return {true, clWindow, clWindowText};
  return {false, clMenu, clMenuText};
}

bool IsLowColorDisplay(int bitsPerPixel, int planes) { return bitsPerPixel * planes < 12; }

bool SnapToWorkArea(RECT& bounds, SIZE currentSize, bool moving, const RECT& workArea, int distance) {
  if (distance <= 0 || !moving) return false;
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // A changed width or height means the frame is being resized, and shifting it then would move
  // the edge that should stay put.
  if (w != currentSize.cx || h != currentSize.cy) return false;
  int dx = 0, dy = 0;
  auto within = [distance](int a, int b) { return std::abs(a - b) <= distance; };
  if (within(bounds.right, workArea.right)) dx = workArea.right - bounds.right;
  if (within(bounds.bottom, workArea.bottom)) dy = workArea.bottom - bounds.bottom;
  // Tested with the shift so far included. With a work area of 0 to 1024, a distance of 10 and a
  // frame from 8 to 1028, the right edge gives -4; the left edge would then be at 4, so the shift
  // becomes -8 and the frame ends at 0 to 1020.
  if (within(bounds.left + dx, workArea.left)) dx = workArea.left - bounds.left;
  if (within(bounds.top + dy, workArea.top)) dy = workArea.top - bounds.top;
  bounds = RECT{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
  return dx != 0 || dy != 0;
}

void PlaceAtControl(const RECT& monitor, const RECT& control, bool alignRight, int w, int h, int& x, int& y) {
  if (y + h > monitor.bottom && control.top - h >= monitor.top) y = control.top - h;
  if (y + h > monitor.bottom) y = monitor.bottom - h;
  // The top is checked last, so a popup taller than the monitor shows its beginning.
  if (y < monitor.top) y = monitor.top;
  if (alignRight) x = control.right - w;
  if (x + w > monitor.right) x = monitor.right - w;
  if (x < monitor.left) x = monitor.left;
}

int PopupViewType(bool chevronPopup, bool listParent, bool toolboxParent) {
  if (chevronPopup) return vtChevronPopup;
  if (listParent && !toolboxParent) return vtListPopup;
  if (toolboxParent) return vtToolboxPopup;
  return vtPopupMenu;
}

void AlignPopupFrameBefore(TTBPopupPositionRec& rec) {
  if (rec.PositionAsSubmenu) {
    rec.X += rec.NCSizeX;
    rec.Y += rec.NCSizeY;
    rec.NCSizeX = rec.NCSizeY = 0;
    return;
  }
  rec.NCSizeX = rec.NCSizeY = 0;
  TRect& r = rec.ParentItemRect;
  // These comparisons need the untouched rectangle and size, so the shrinking comes after them.
  // For a button ending at 40 and a popup 100 high below it, Y becomes 39 and the height 99;
  // AlignPopupFrameAfter restores 100, and row 39 is shared.
  if (rec.X == r.right)
    --rec.X;
  else if (rec.X + rec.W <= r.left)
    ++rec.X;
  if (rec.Y == r.bottom)
    --rec.Y;
  else if (rec.Y + rec.H <= r.top)
    ++rec.Y;
  --r.right;
  --r.bottom;
  --rec.W;
  --rec.H;
}

void AlignPopupFrameAfter(TTBPopupPositionRec& rec) {
  if (rec.PositionAsSubmenu) return;
  ++rec.W;
  ++rec.H;
}

void PlacePopupAtControl(TTBPopupPositionRec& rec, const RECT& control) {
  rec.ParentItemRect = control;
  PlaceAtControl(rec.MonitorRect, control, rec.Alignment == tbpaRight, rec.W, rec.H, rec.X, rec.Y);
}
