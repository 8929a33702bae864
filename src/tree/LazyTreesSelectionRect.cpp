// The selection rectangles of a row: the framed or blended rectangle of
// selected cells, and the blended rubber band drawn with the rows.
#include "tree/LazyTreesWindow.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "tree/LazyTrees.UtilsWin.h"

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
  // The row bitmap's pixels: the rectangle moved by the window origin.
  OffsetRect(&r, -windowOrgX, 0);
  r.left = std::max<LONG>(r.left, 0);
  r.right = std::min<LONG>(r.right, maxWidth);
  AlphaBlendRect(nullptr, dc, r, {}, abkConstantAlphaAndColor, std::clamp(SelectionBlendFactor, 0, 255),
                 static_cast<int>(ColorToRGB(color)));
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
  const RECT target{windowOrgX, 0, windowOrgX + width, height};
  RECT part;
  if (IntersectRect(&part, &r, &target)) {
    OffsetRect(&part, -windowOrgX, 0);
    AlphaBlendRect(nullptr, dc, part, {}, abkConstantAlphaAndColor, std::clamp(SelectionBlendFactor, 0, 255),
                   static_cast<int>(ColorToRGB(Colors.SelectionRectangleBlendColor)));
  }
  FrameRect(dc, &r, SolidBrush(ColorToRGB(Colors.SelectionRectangleBorderColor)));
}
