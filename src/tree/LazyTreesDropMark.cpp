// The drop mark a drag over a row shows: where the dropped data will go,
// above or below the row.
#include "tree/LazyTreesWindow.h"
#include "gui/GdiGuards.h"

void TBaseLazyTree::PaintDropMark(HDC dc, const RECT& r, TDropMode mode) {
  if (mode != dmAbove && mode != dmBelow) return;
  const LONG L = r.left, T = r.top, R = r.right, B = r.bottom;
  const POINT above[6] = {{L + 2, T}, {R - 2, T}, {R - 2, T + 6}, {R - 6, T + 2}, {L + 6, T + 2}, {L + 2, T + 6}};
  const POINT below[6] = {{L + 2, B - 1}, {R - 2, B - 1}, {R - 2, B - 8}, {R - 7, B - 3}, {L + 7, B - 3}, {L + 2, B - 8}};
  const TOwnedBrush brush = SolidBrush(ColorToRGB(Colors.DropMarkColor));
  TSelectedObject pen(dc, GetStockObject(NULL_PEN)), selectedBrush(dc, brush);
  Polygon(dc, mode == dmAbove ? above : below, 6);
}
