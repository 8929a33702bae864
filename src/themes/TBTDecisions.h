#pragma once
// Decisions of the themed layer that depend only on plain values: the view
// type a toolbar or tool window reports, the flat-menu mode and menu-bar
// colours, low-colour displays, snapping of floating frames to the work area
// and the placement of a context menu next to its control.
#include "themes/TBTThemeTypes.h"
#include "toolbar/TBPopupPlacement.h"

// A toolbar's ItemTransparency.
enum class TTBTItemTransparency : uint8_t { itAuto, itEnable, itDisable };
using enum TTBTItemTransparency;

// 0x1001 (0x1002 for a menu bar) plus vtFloating, vtResizable, and vtEmbedded
// for itDisable, or itAuto on a toolbar placed directly on a form.
// Resizable counts docked too: undocking sizes the floating frame by it. A
// window placed directly on a form has no floating frame to size, and
// reports 0x1201 there.
int ToolbarViewType(bool menuBar, bool docked, bool floating, bool resizable, TTBTItemTransparency transparency);
int ToolWindowViewType(bool docked, bool floating, bool resizable);

// The flat-menu rule: the system's flat-menu setting against FlatMenuStyle
// (0 automatic, 1 disabled, 2 enabled).
struct TFlatMenuChoice {
  bool UseFlatMenus;
  TColor MenuBarColor;
  TColor MenuBarTextColor;
};
TFlatMenuChoice ChooseFlatMenus(bool systemFlatMenus, int flatMenuStyle, TColor toolbarColor,
                                TColor toolbarTextColor);

// Fewer than 12 bits per pixel.
bool IsLowColorDisplay(int bitsPerPixel, int planes);

// A floating frame being moved (its size kept) snaps to the work area's
// edges within Distance: right and bottom first, then left and top, which
// win. Answers whether Bounds changed. Nothing happens when Distance is not
// positive, the frame is not moving, or its size changes.
bool SnapToWorkArea(RECT& bounds, SIZE currentSize, bool moving, const RECT& workArea, int distance);

// A context menu of W x H opened for a control: below it, or above it when
// below would pass the monitor's bottom and above fits; then kept on the
// monitor vertically; right-aligned with the control for AlignRight; then kept
// on the monitor horizontally. X and Y are the popup's place.
void PlaceAtControl(const RECT& monitor, const RECT& control, bool alignRight, int w, int h, int& x, int& y);

// The view type of a themed popup: a chevron's list, a list popup (its parent
// item holds one list item and is no toolbox), a toolbox popup, else a menu.
int PopupViewType(bool chevronPopup, bool listParent, bool toolboxParent);

// Placement when the theme lines popups up by their frames
// (OfficeXPPopupAlignment), around the framework's fitting: before it, a
// submenu's frame moves onto the parent item's edge and a drop-down comes one
// pixel closer and smaller; after it, a drop-down grows back, so that it
// overlaps its button by one pixel.
void AlignPopupFrameBefore(TTBPopupPositionRec& rec);
void AlignPopupFrameAfter(TTBPopupPositionRec& rec);

// A context menu opened for a control rectangle: the control becomes the
// parent item and PlaceAtControl moves the popup (alignRight for tbpaRight).
void PlacePopupAtControl(TTBPopupPositionRec& rec, const RECT& control);
