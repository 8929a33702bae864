// Vertical grid lines that run on below the last row (toFullVertGridLines),
// so that a short list still looks like a table down to the bottom.
#include <windows.h>

#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::PaintFullVertGridLines(HDC dc, const RECT& rest, int originX, int64_t originY,
                                           TLTInternalPaintOptions options) {
  const TLTPaintOptions paint = core_->PaintOptions();
  if (!options.Contains(poGridLines) || !paint.Contains(toFullVertGridLines) || !paint.Contains(toShowVertGridLines))
    return;
  if (!Header().UseColumns() || rest.bottom <= rest.top) return;
  TLazyTreeColumns& columns = Header().Columns();
  // The auto-sized last column reaches the window's edge: no line there.
  const bool autoResize = Header().Options().Contains(hoAutoResize);
  const COLORREF oldText = SetTextColor(dc, ColorToRGB(Colors.GridLineColor));
  // The dots keep the parity of tree coordinates, as in the rows above.
  POINT oldOrg;
  SetBrushOrgEx(dc, originX & 1, static_cast<int>(originY & 1), &oldOrg);
  for (TColumnIndex c : columns.GetVisibleColumns()) {
    if (autoResize && c == columns.Count() - 1) continue;
    int64_t left, right;
    columns.GetColumnBounds(c, left, right);
    const int64_t x = originX + right - 1;
    if (x < rest.left || x >= rest.right) continue;
    DrawDottedVerticalLine(dc, rest.top, rest.bottom - 1, static_cast<int>(x), false);
  }
  SetBrushOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
  SetTextColor(dc, oldText);
}
