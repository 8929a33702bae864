#pragma once
// The rules of toolbars and tool windows that need no window: the view
// settings for a place (orientation, chevron and wrap offsets), the wrap
// layouts a floating toolbar snaps to while it is sized, the keyboard
// opening of an accelerator, the shortest a chevron toolbar gets, and the
// content size of a tool window. Portable.
#include <functional>
#include <vector>

#include "toolbar/TBDockTypes.h"
#include "toolbar/TBLayout.h"
#include "toolbar/TBTypes.h"

// The chevron button's size along the toolbar.
constexpr int kTBChevronSize = 12;

struct TTBViewSettingsInput {
  TTBDockKind Kind = dkNone;  // dkNone: on a form
  TTBShrinkMode ShrinkMode = tbsmChevron;
  // Along the row, frame included; 0 when not shrunk (the current dock only).
  int CurrentSize = 0;
  TPoint NonClientSize = MakePoint(0, 0);  // the docked frame (x: width, y: height)
  int FloatingWidth = 0;
  // The dock's client length along its rows, without the dock's own frame.
  int DockClientLength = 0;
  // On a form.
  bool AutoResize = true;
  bool AnchoredLeftAndRight = false;
  int Width = 0;
};

struct TTBViewSettings {
  TTBViewOrientation Orientation = tbvoHorizontal;
  int ChevronOffset = 0;
  int WrapOffset = 0;
  int ChevronSize = kTBChevronSize;
};

TTBViewSettings ToolbarViewSettings(const TTBViewSettingsInput& In);

// One wrap layout of a floating toolbar.
struct TTBWrapSize {
  TPoint Size = MakePoint(0, 0);
  bool Unwrapped = false;  // laid out without a wrap width
};
// The content size and number of wrapped lines at a wrap width (0: none).
using TTBLayoutAtWidth = std::function<TPoint(int WrapWidth, int& WrappedLines)>;
// The unwrapped layout, then for each narrower width the layouts that come
// out exactly that wide; each line count keeps its narrowest width. The
// search ends when a layout comes out wider than asked.
std::vector<TTBWrapSize> GetWrapSizes(int MinWidth, const TTBLayoutAtWidth& LayoutAt);

// The state of a floating toolbar's sizing loop.
struct TTBSizeData {
  TTBSizeHandle SizeHandle = twshRight;
  std::vector<TTBWrapSize> Sizes;  // outer sizes, largest first
  TRect Start = MakeRect(0, 0, 0, 0);  // the floating form's rectangle
  int FrameOffset = 0;  // client origin minus form left
  int NewFloatingWidth = 0;
  bool ResultIsStart = true;
  bool CursorInside = true;  // the cursor lies within the start size
  int DeadZone = 12;
};

// SizingBegin: the wrap sizes with the floating frame added, sorted
// (heights for the top and bottom handles, widths otherwise) largest first,
// and the dead zone: 12, less when neighbouring layouts are nearer.
TTBSizeData BeginToolbarSizing(TTBSizeHandle Handle, const TRect& FormRect, int FrameOffset,
                               const std::vector<TTBWrapSize>& WrapSizes, const TPoint& FrameSize);
// SizingTrack: the layout the cursor picks and the rectangle it gives
// (NewRect in: the rectangle the cursor asks for).
void TrackToolbarSizing(TTBSizeData& Data, TRect& NewRect, const TPoint& Cursor);

// KeyboardOpen: what an accelerator key does on a toolbar.
enum class TTBKeyboardOpen { koNothing, koEnterLoop, koEnterLoopExecute };
using enum TTBKeyboardOpen;
// Key 0 enters the loop on the first selectable viewer (found: there is
// one); otherwise the viewer with the accelerator: none or disabled does
// nothing, a unique one is executed, a shared one is only selected, and on
// a menu bar only.
TTBKeyboardOpen KeyboardOpenAction(wchar_t Key, bool Found, bool Enabled, bool IsOnlyItemWithAccel, bool MenuBar);

// GetMinShrinkSize of a chevron toolbar: its highest-priority viewer along
// the row (0 without one), plus the frame, plus the chevron.
inline int ToolbarMinShrinkSize(int HighestPriorityExtent, int NonClientAlong) {
  return HighestPriorityExtent + NonClientAlong + kTBChevronSize;
}

// A tool window's content size for a place.
struct TTBToolWindowSizeInput {
  TTBDockKind Kind = dkNone;
  TPoint BarSize = MakePoint(0, 0);  // the remembered client size
  TPoint MinClientSize = MakePoint(32, 32);
  bool FullSize = false, Stretch = false;
  TPoint DockClientSize = MakePoint(0, 0);
  // The window's size minus its client size (its own frame).
  TPoint OwnFrame = MakePoint(0, 0);
};
TPoint ToolWindowContentSize(const TTBToolWindowSizeInput& In);
