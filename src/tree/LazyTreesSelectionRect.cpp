// The selection rectangles of a row: the framed or blended rectangle of
// selected cells, and the blended rubber band drawn with the rows.
#include "tree/LazyTreesWindow.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"

namespace {
// Blends over the part of `r` (logical units) inside `limit` and the DC's
// clip box: the bitmap's pixels are addressed in device units, wherever the
// DC's origins put them and whatever the clip would let through.
void BlendInto(HDC dc, RECT r, const RECT& limit, int alpha, TColor color) {
  RECT box;
  if (!IntersectRect(&r, &r, &limit) || GetClipBox(dc, &box) == ERROR || !IntersectRect(&r, &r, &box)) return;
  LPtoDP(dc, reinterpret_cast<POINT*>(&r), 2);
  AlphaBlendRect(nullptr, dc, r, {}, abkConstantAlphaAndColor, std::clamp(alpha, 0, 255),
                 static_cast<int>(ColorToRGB(color)));
}
}  // namespace

void TBaseLazyTree::PaintSelectionRect(HDC dc, RECT r, TColor color, int windowOrgX, int maxWidth, TColor border) {
  if (!(BlendingAvailable && core_->PaintOptions().Contains(toUseBlendedSelection))) {
    const bool focusedLook = Focused() || core_->PaintOptions().Contains(toPopupMode);
    if (border == clNone)
      border = focusedLook ? Colors.FocusedSelectionBorderColor : Colors.UnfocusedSelectionBorderColor;
    // The DC's own brush and pen: nothing made per row.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH)), oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    const COLORREF oldBrushColor = SetDCBrushColor(dc, ColorToRGB(color)),
                   oldPenColor = SetDCPenColor(dc, ColorToRGB(border));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, SelectionCurveRadius, SelectionCurveRadius);
    SetDCBrushColor(dc, oldBrushColor);
    SetDCPenColor(dc, oldPenColor);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return;
  }
  BlendInto(dc, r, {windowOrgX, r.top, windowOrgX + maxWidth, r.bottom}, SelectionBlendFactor, color);
}

bool TBaseLazyTree::SelectionBandBlended() {
  return RubberBandActive() && BlendingAvailable &&
         (DrawSelectionMode == smBlendedRectangle || core_->HasState(tsUseThemes));
}

void TBaseLazyTree::DrawSelectionBand(HDC dc, int windowOrgX, int width, int height) {
  const TTreeRect band = RubberBand();
  // The band in the bitmap's logical coordinates (client x, y from the row's top).
  const RECT r{static_cast<LONG>(band.Left + offsetX_), static_cast<LONG>(band.Top + offsetY_ - paintRowTop_),
               static_cast<LONG>(band.Right + offsetX_), static_cast<LONG>(band.Bottom + offsetY_ - paintRowTop_)};
  if (IsRectEmpty(&r)) return;
  BlendInto(dc, r, {windowOrgX, 0, windowOrgX + width, height}, SelectionBlendFactor,
            Colors.SelectionRectangleBlendColor);
  FrameRect(dc, &r, SolidBrush(ColorToRGB(Colors.SelectionRectangleBorderColor)));
}
