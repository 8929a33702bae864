// Vertical grid lines that run on below the last row (toFullVertGridLines),
// so that a short list still looks like a table down to the bottom.
#include <windows.h>

#include "tree/LazyTrees.UtilsWin.h"
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::PaintFullVertGridLines(HDC dc, const RECT& rest, int originX, int64_t rowsEnd,
                                           TLTInternalPaintOptions options) {
  const TLTPaintOptions paint = core_->PaintOptions();
  if (!options.Contains(poGridLines) || !paint.Contains(toFullVertGridLines) || !paint.Contains(toShowVertGridLines))
    return;
  if (!Header().UseColumns() || rest.bottom <= rest.top) return;
  TLazyTreeColumns& columns = Header().Columns();
  // Under hoAutoResize the columns fill the window: no line at its edge
  // after the column of the highest index.
  const bool autoResize = Header().Options().Contains(hoAutoResize);
  const COLORREF oldText = SetTextColor(dc, ColorToRGB(Colors.GridLineColor));
  POINT oldOrg;
  GetBrushOrgEx(dc, &oldOrg);
  for (TColumnIndex c : columns.GetVisibleColumns()) {
    if (autoResize && c == columns.Count() - 1) continue;
    int64_t left, right;
    columns.GetColumnBounds(c, left, right);
    const int64_t x = originX + right - 1;
    if (x < rest.left || x >= rest.right) continue;
    // A dot where the rows end, as each row starts its own lines with one,
    // so that the dots run on from rows of even height; and the same dots
    // whatever part of the window is painted, and whatever origins the
    // target has.
    SetBrushOriginDevice(dc, 0, static_cast<int>((x + rowsEnd) & 1));
    DrawDottedVerticalLine(dc, rest.top, rest.bottom - 1, static_cast<int>(x), false);
  }
  SetBrushOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
  SetTextColor(dc, oldText);
}
