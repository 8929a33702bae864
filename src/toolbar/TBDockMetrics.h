#pragma once
// Geometry of docked and floating windows: frames, drag handles, close
// buttons, hit codes, where a drag lands (dock hit areas, rows, splitting),
// how outlines and floating frames stay on the screen, and the limits of a
// sizing frame. Portable.
#include <vector>

#include "toolbar/TBDockTypes.h"
#include "toolbar/TBTypes.h"

// ---------------------------------------------------------------------------
// Docked frame.

// The drag handle's thickness: dhDouble 9, dhNone 0, dhSingle 6; 14 for
// every style with a close button.
int DragHandleSize(bool CloseButtonWhenDocked, TTBDragHandleStyle Style);
// Where the grip bars start inside the handle: 4, 0, 3; with a close
// button 5, 0, 7.
int DragHandleOffset(bool CloseButtonWhenDocked, TTBDragHandleStyle Style);
// The docked frame's total size (x: left + right, y: top + bottom): 2 on
// every side, plus the handle on the left (on top in a vertical dock) when
// the dock allows dragging; (0, 0) when not docked.
TPoint DockedBorderSize(bool Docked, bool AllowDrag, int HandleSize, bool Vertical);
// The frame's top-left and bottom-right parts.
void DockedNCArea(bool AllowDrag, int HandleSize, bool Vertical, TPoint& TopLeft, TPoint& BottomRight);
// The docked close button (window coordinates): side handle - 3, at (3, 2)
// in a horizontal dock, at (client width - side + 2, 3) in a vertical one.
TRect DockedCloseButtonRect(int HandleSize, bool Vertical, int ClientWidth);
// WM_NCHITTEST of a docked window (window coordinates): client, the drag
// area (2000) or the close button (2001).
int DockedHitTest(const TPoint& P, const TRect& ClientRect, bool AllowDrag, bool CloseButtonWhenDocked,
                  const TRect& CloseRect);
// The size-all cursor shows within the first handle + 2 pixels.
bool InDragHandleCursorArea(const TPoint& P, int HandleSize, bool Vertical);

// ---------------------------------------------------------------------------
// Floating frame.

// The floating frame's parts: the border on every side, plus the small
// caption on top when shown.
void FloatingNCArea(const TPoint& BorderSize, bool ShowCaption, int SmallCaptionHeight, TPoint& TopLeft,
                    TPoint& BottomRight);
// The caption (window coordinates): (0, 0, client width, small caption - 1)
// moved by the border, its right end shortened by the caption height when
// a close button is drawn.
TRect FloatingCaptionRect(const TPoint& BorderSize, int ClientWidth, int SmallCaptionHeight, bool CloseButton);
// The close button: the caption's last (small caption - 1) pixels.
TRect FloatingCloseButtonRect(const TPoint& BorderSize, int ClientWidth, int SmallCaptionHeight);

struct TTBFloatingHitInput {
  TPoint Point;  // window coordinates
  TPoint WindowSize;
  TRect ClientRect;  // window coordinates
  TPoint BorderSize;
  int SmallCaptionHeight = 0;
  bool ShowCaption = true, CloseButton = true, Resizable = true, EightCorner = true;
};
// WM_NCHITTEST of a floating frame: client, caption (2002), close button
// (2001), the sizing edges and corners (10 to 17), else nowhere.
int FloatingHitTest(const TTBFloatingHitInput& In);

// ---------------------------------------------------------------------------
// Dragging.

// The cursor hits a dock (screen coordinates) when it lies in the dock's
// rectangle grown by 3 and shifted towards the grip by up to 25 pixels
// (mx = 25 * grip x / (start width - 1), likewise y); a vertical dock also
// wants the cursor inside the grown rectangle from top to bottom; and the
// outline for that dock must meet the grown rectangle.
bool DockHitByCursor(const TRect& DockRect, bool VerticalDock, const TPoint& Cursor, const TPoint& Grip,
                     const TPoint& StartSize, const TRect& Outline);
// The outline of Size placed so that the cursor keeps its proportional
// place in it (grip within the start size).
TRect OutlineAtCursor(const TPoint& Cursor, const TPoint& Grip, const TPoint& StartSize, const TPoint& Size);
// A floating outline kept on the screen: it overlaps the work area shrunk by
// border + 4, and its top is never above the work area's top minus the
// frame above the client plus 4.
TRect ClampFloatingOutline(const TRect& Outline, const TRect& WorkArea, const TPoint& BorderSize, int TopFrame);

struct TTBRowChoice {
  int Row = 0;
  bool NewRowBefore = false;
};
// The row that the outline's centre (across the dock) picks among rows of
// these sizes: rows of size 0 are skipped; in a full-size row (or for a
// full-size window) the first half means a new row before it; otherwise
// the first quarter does and the middle half means this row; beyond all
// rows, a new last row.
TTBRowChoice RowFromCentre(const std::vector<int>& RowSizes, const std::vector<bool>& FullSizeRows, int Centre,
                           bool FullSizeWindow);
// A drag inside its own overfull row starts splitting after 10 pixels.
constexpr int kTBSplitDistance = 10;
inline bool StartsSplitting(int MovedAlongRow) { return MovedAlongRow >= kTBSplitDistance || MovedAlongRow <= -kTBSplitDistance; }

// MoveOnScreen: a floating frame shifted into the work area (right and
// bottom first, then left and top, which win); with OnlyIfFullyOffscreen
// left alone while it meets the work area.
TRect MoveRectOnScreen(const TRect& R, const TRect& WorkArea, bool OnlyIfFullyOffscreen);

// ---------------------------------------------------------------------------
// Sizing a floating frame.

struct TTBSizingEdges {
  bool Left = false, Right = false, Top = false, Bottom = false;
};
TTBSizingEdges SizingEdgesOf(TTBSizeHandle Handle);
// The start rectangle with the moving edges shifted by (dx, dy); a size
// under MinSize or over a positive MaxSize moves the moving edge back.
TRect SizingRect(const TRect& Start, TTBSizeHandle Handle, int DX, int DY, const TPoint& MinSize,
                 const TPoint& MaxSize);
