// The toggle animation's plan for children shown above their parent: the
// mirror of the plain plan, where the rows above the toggled row move.
#include <algorithm>
#include <utility>

#include "tree/LazyTreesAnimation.h"

TToggleAnimationPlan PlanToggleAnimationAbove(const TToggleAnimationInput& in) {
  TToggleAnimationPlan p;
  const int64_t w = in.ClientWidth, h = in.ClientHeight;
  if (w <= 0 || h <= 0 || in.HeightDelta == 0 || in.RowTop >= h || in.RowBottom <= 0) return p;
  // The offset after the toggle: moved by the children's height, as far as
  // the new range lets it (an expansion that scrolls into view keeps it).
  const int64_t newRange = in.RangeY + in.HeightDelta;
  const int64_t lowest = std::min<int64_t>(0, h - newRange);
  int64_t shift = 0;  // how far the content above the row moves (up negative)
  if (!(in.Expanding && in.AutoScrollOnExpand))
    shift = std::clamp<int64_t>(in.OffsetY - in.HeightDelta, lowest, 0) - in.OffsetY;
  // The row itself moves by what the offset could not take.
  const int64_t rowMove = in.HeightDelta + shift;
  const int64_t above = std::max<int64_t>(in.RowTop, 0);
  // Opening: the part above slides up (its pixels leave at the top), the
  // rest down. Closing: the part above (with the children) slides down over
  // the children, the rest up.
  p.R1 = {0, 0, w, above};
  p.Mode1 = shift < 0 ? TStripScroll::ssUp : TStripScroll::ssDown;
  p.Distance1 = std::min<int64_t>(shift < 0 ? -shift : shift, above);
  p.R2 = {0, above, w, h};
  p.Mode2 = rowMove > 0 ? TStripScroll::ssDown : TStripScroll::ssUp;
  p.Distance2 = std::min<int64_t>(rowMove < 0 ? -rowMove : rowMove, h - above);
  if (p.Distance2 > p.Distance1) {
    std::swap(p.R1, p.R2);
    std::swap(p.Mode1, p.Mode2);
    std::swap(p.Distance1, p.Distance2);
  }
  if (p.Distance2 == 0) {
    p.R2 = {};
    p.Mode2 = TStripScroll::ssNone;
  }
  if (p.Distance1 == 0) return p;
  // The rows that come in are drawn by the repaint after the toggle.
  p.RepaintAll = true;
  p.Run = true;
  return p;
}
