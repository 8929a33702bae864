/*
 * Plain integer geometry for docked and floating frames, hit tests, drag outlines and sizing;
 * nothing is kept between calls. The docked functions take the handle thickness as an argument, so
 * border, non-client parts, close button and cursor area agree only if the caller passes them the
 * same value. The floating functions share the border and small caption height in the same way,
 * and the floating hit test reuses the caption and close button rectangles, so hits follow those
 * two functions.
 */
#include "toolbar/TBDockMetrics.h"

#include <algorithm>

namespace {

// The size and offset tables are laid out in enum order (dhDouble, dhNone, dhSingle), so
// reordering the enum would silently swap their columns.
int StyleIndex(TTBDragHandleStyle s) { return static_cast<int>(s); }

}  // namespace

int DragHandleSize(bool CloseButtonWhenDocked, TTBDragHandleStyle Style) {
  static const int sizes[2][3] = {{9, 0, 6}, {14, 14, 14}};
  return sizes[CloseButtonWhenDocked ? 1 : 0][StyleIndex(Style)];
}

int DragHandleOffset(bool CloseButtonWhenDocked, TTBDragHandleStyle Style) {
  static const int offsets[2][3] = {{4, 0, 3}, {5, 0, 7}};
  return offsets[CloseButtonWhenDocked ? 1 : 0][StyleIndex(Style)];
}

// Must stay the sum of the two parts from DockedNCArea. A horizontal dock with handle 9 gives (13,
// 4) here, and (11, 2) plus (2, 2) there.
TPoint DockedBorderSize(bool Docked, bool AllowDrag, int HandleSize, bool Vertical) {
  if (!Docked) return MakePoint(0, 0);
  if (!AllowDrag) return MakePoint(4, 4);
  return Vertical ? MakePoint(4, HandleSize + 4) : MakePoint(HandleSize + 4, 4);
}

void DockedNCArea(bool AllowDrag, int HandleSize, bool Vertical, TPoint& TopLeft, TPoint& BottomRight) {
  TopLeft = MakePoint(2, 2);
  BottomRight = MakePoint(2, 2);
  if (!AllowDrag) return;
  if (Vertical)
    TopLeft.y += HandleSize;
  else
    TopLeft.x += HandleSize;
}

// With handle 14 the side is 11. In a vertical dock with client width 100 the button spans 91 to
// 102, and 102 is the client's right edge, because the client starts 2 pixels into the window.
TRect DockedCloseButtonRect(int HandleSize, bool Vertical, int ClientWidth) {
  const int side = HandleSize - 3;
  const TPoint o = Vertical ? MakePoint(ClientWidth - side + 2, 3) : MakePoint(3, 2);
  return MakeRect(o.x, o.y, o.x + side, o.y + side);
}

// There is no "nowhere" answer: whatever is neither client nor close button counts as drag handle,
// the thin border included.
int DockedHitTest(const TPoint& P, const TRect& ClientRect, bool AllowDrag, bool CloseButtonWhenDocked,
                  const TRect& CloseRect) {
  if (RectContains(ClientRect, P)) return kTBHitClient;
  if (CloseButtonWhenDocked && AllowDrag && RectContains(CloseRect, P)) return kTBHitCloseButton;
  return kTBHitDragHandle;
}

// The added 2 is the border in front of the handle: with handle 9, positions 0 to 10 qualify.
bool InDragHandleCursorArea(const TPoint& P, int HandleSize, bool Vertical) {
  return (Vertical ? P.y : P.x) < HandleSize + 2;
}

void FloatingNCArea(const TPoint& BorderSize, bool ShowCaption, int SmallCaptionHeight, TPoint& TopLeft,
                    TPoint& BottomRight) {
  TopLeft = BorderSize;
  BottomRight = BorderSize;
  if (ShowCaption) TopLeft.y += SmallCaptionHeight;
}

// With border 4, client width 200 and small caption 17 the caption is (4, 4, 204, 20). A close
// button cuts its right end to 188, exactly where FloatingCloseButtonRect begins, so the two never
// overlap.
TRect FloatingCaptionRect(const TPoint& BorderSize, int ClientWidth, int SmallCaptionHeight, bool CloseButton) {
  TRect r = MakeRect(0, 0, ClientWidth, SmallCaptionHeight - 1);
  r = OffsetRectBy(r, BorderSize.x, BorderSize.y);
  if (CloseButton) r.right -= SmallCaptionHeight - 1;
  return r;
}

TRect FloatingCloseButtonRect(const TPoint& BorderSize, int ClientWidth, int SmallCaptionHeight) {
  TRect r = OffsetRectBy(MakeRect(0, 0, ClientWidth, SmallCaptionHeight - 1), BorderSize.x, BorderSize.y);
  r.left = r.right - (SmallCaptionHeight - 1);
  return r;
}

int FloatingHitTest(const TTBFloatingHitInput& In) {
  const TPoint& p = In.Point;
  if (RectContains(In.ClientRect, p)) return kTBHitClient;
  const int clientWidth = RectWidth(In.ClientRect);
  if (In.ShowCaption) {
    if (In.CloseButton &&
        RectContains(FloatingCloseButtonRect(In.BorderSize, clientWidth, In.SmallCaptionHeight), p))
      return kTBHitCloseButton;
    if (RectContains(FloatingCaptionRect(In.BorderSize, clientWidth, In.SmallCaptionHeight, In.CloseButton), p))
      return kTBHitFloatingCaption;
  }
  if (!In.Resizable) return kTBHitNowhere;
  const int w = In.WindowSize.x, h = In.WindowSize.y;
  const TPoint& b = In.BorderSize;
  // Without corners the top and bottom edges are tested first and so take the corner pixels too.
  if (!In.EightCorner) {
    if (p.y < b.y) return kTBHitTop;
    if (p.y >= h - b.y) return kTBHitBottom;
    if (p.x < b.x) return kTBHitLeft;
    if (p.x >= w - b.x) return kTBHitRight;
    return kTBHitNowhere;
  }
  // How far a corner reaches along each edge: border 4 and small caption 17 give 20 pixels, so
  // corners are much easier to grab than the border is thick.
  const int c = b.x + In.SmallCaptionHeight - 1;
  if (p.x < b.x) return p.y < c ? kTBHitTopLeft : p.y >= h - c ? kTBHitBottomLeft : kTBHitLeft;
  if (p.x >= w - b.x - 1) return p.y < c ? kTBHitTopRight : p.y >= h - c ? kTBHitBottomRight : kTBHitRight;
  if (p.y < b.y) return p.x < c ? kTBHitTopLeft : p.x >= w - c ? kTBHitTopRight : kTBHitTop;
  if (p.y >= h - b.y) return p.x < c ? kTBHitBottomLeft : p.x >= w - c ? kTBHitBottomRight : kTBHitBottom;
  return kTBHitNowhere;
}

bool DockHitByCursor(const TRect& DockRect, bool VerticalDock, const TPoint& Cursor, const TPoint& Grip,
                     const TPoint& StartSize, const TRect& Outline) {
  const TRect g = MakeRect(DockRect.left - 3, DockRect.top - 3, DockRect.right + 3, DockRect.bottom + 3);
  // A start size of 1 or less would divide by zero, so its shift is 0. For width 101 and grip 40
  // the shift is 10, and the cursor may lie from 15 left of the grown rectangle to just under 10
  // right of it.
  const int mx = StartSize.x > 1 ? 25 * Grip.x / (StartSize.x - 1) : 0;
  const int my = StartSize.y > 1 ? 25 * Grip.y / (StartSize.y - 1) : 0;
  if (Cursor.x < g.left + mx - 25 || Cursor.x >= g.right + mx) return false;
  if (Cursor.y < g.top + my - 25 || Cursor.y >= g.bottom + my) return false;
  if (VerticalDock && (Cursor.y < g.top || Cursor.y >= g.bottom)) return false;
  // The comparisons are strict: an outline that merely touches the grown rectangle does not dock.
  return Outline.left < g.right && Outline.right > g.left && Outline.top < g.bottom && Outline.bottom > g.top;
}

TRect OutlineAtCursor(const TPoint& Cursor, const TPoint& Grip, const TPoint& StartSize, const TPoint& Size) {
  // Multiplying before dividing keeps the precision, and the "- 1" maps last pixel to last pixel.
  // Start width 201, grip 50 and new width 101 give 50 * 100 / 200 = 25.
  const int x = StartSize.x > 1 ? Grip.x * (Size.x - 1) / (StartSize.x - 1) : 0;
  const int y = StartSize.y > 1 ? Grip.y * (Size.y - 1) / (StartSize.y - 1) : 0;
  const int left = Cursor.x - x, top = Cursor.y - y;
  return MakeRect(left, top, left + Size.x, top + Size.y);
}

TRect ClampFloatingOutline(const TRect& Outline, const TRect& WorkArea, const TPoint& BorderSize, int TopFrame) {
  const TRect s = MakeRect(WorkArea.left + BorderSize.x + 4, WorkArea.top + BorderSize.y + 4,
                           WorkArea.right - BorderSize.x - 4, WorkArea.bottom - BorderSize.y - 4);
  int dx = 0, dy = 0;
  if (Outline.right < s.left) dx = s.left - Outline.right;
  if (Outline.left > s.right) dx = s.right - Outline.left;
  if (Outline.bottom < s.top) dy = s.top - Outline.bottom;
  if (Outline.top > s.bottom) dy = s.bottom - Outline.top;
  TRect r = OffsetRectBy(Outline, dx, dy);
  // Applied last, so it overrides the vertical shift above; it can only push the outline down.
  const int minTop = WorkArea.top - TopFrame + 4;
  if (r.top < minTop) r = OffsetRectBy(r, 0, minTop - r.top);
  return r;
}

TTBRowChoice RowFromCentre(const std::vector<int>& RowSizes, const std::vector<bool>& FullSizeRows, int Centre,
                           bool FullSizeWindow) {
  int start = 0;
  for (size_t r = 0; r < RowSizes.size(); ++r) {
    const int size = RowSizes[r];
    if (size == 0) continue;
    const bool full = FullSizeWindow || (r < FullSizeRows.size() && FullSizeRows[r]);
    const int row = static_cast<int>(r);
    if (full) {
      if (Centre < start + size / 2) return {row, true};
    } else {
      if (Centre < start + size / 4) return {row, true};
      if (Centre < start + size - size / 4) return {row, false};
    }
    // The rest of a row falls through to the next non-empty one, whose first test it passes. With
    // two shared rows of 40, a centre of 35 gives a new row before the second.
    start += size;
  }
  return {static_cast<int>(RowSizes.size()), false};
}

TRect MoveRectOnScreen(const TRect& R, const TRect& WorkArea, bool OnlyIfFullyOffscreen) {
  if (OnlyIfFullyOffscreen && RectsOverlap(R, WorkArea)) return R;
  TRect r = R;
  if (r.right > WorkArea.right) r = OffsetRectBy(r, WorkArea.right - r.right, 0);
  if (r.bottom > WorkArea.bottom) r = OffsetRectBy(r, 0, WorkArea.bottom - r.bottom);
  if (r.left < WorkArea.left) r = OffsetRectBy(r, WorkArea.left - r.left, 0);
  if (r.top < WorkArea.top) r = OffsetRectBy(r, 0, WorkArea.top - r.top);
  return r;
}

TTBSizingEdges SizingEdgesOf(TTBSizeHandle h) {
  TTBSizingEdges e;
  e.Left = h == twshLeft || h == twshTopLeft || h == twshBottomLeft;
  e.Right = h == twshRight || h == twshTopRight || h == twshBottomRight;
  e.Top = h == twshTop || h == twshTopLeft || h == twshTopRight;
  e.Bottom = h == twshBottom || h == twshBottomLeft || h == twshBottomRight;
  return e;
}

TRect SizingRect(const TRect& Start, TTBSizeHandle Handle, int DX, int DY, const TPoint& MinSize,
                 const TPoint& MaxSize) {
  const TTBSizingEdges e = SizingEdgesOf(Handle);
  TRect r = Start;
  if (e.Left) r.left += DX;
  if (e.Right) r.right += DX;
  if (e.Top) r.top += DY;
  if (e.Bottom) r.bottom += DY;
  // Only the dragged edge is corrected, so the opposite one stays put. Dragging the left edge of
  // 100..300 by 150 with minimum 80 leaves width 50, so left becomes 300 - 80 = 220. The maximum
  // is applied after the minimum and wins if they conflict.
  auto fix = [](auto& moving, int fixed, bool movingIsLow, int size, int minSize, int maxSize) {
    int want = size;
    if (want < minSize) want = minSize;
    if (maxSize > 0 && want > maxSize) want = maxSize;
    if (want == size) return;
    moving = movingIsLow ? fixed - want : fixed + want;
  };
  if (e.Left) fix(r.left, static_cast<int>(r.right), true, RectWidth(r), static_cast<int>(MinSize.x), static_cast<int>(MaxSize.x));
  if (e.Right) fix(r.right, static_cast<int>(r.left), false, RectWidth(r), static_cast<int>(MinSize.x), static_cast<int>(MaxSize.x));
  if (e.Top) fix(r.top, static_cast<int>(r.bottom), true, RectHeight(r), static_cast<int>(MinSize.y), static_cast<int>(MaxSize.y));
  if (e.Bottom) fix(r.bottom, static_cast<int>(r.top), false, RectHeight(r), static_cast<int>(MinSize.y), static_cast<int>(MaxSize.y));
  return r;
}
