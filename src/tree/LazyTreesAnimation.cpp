#include "tree/LazyTreesAnimation.h"

#include <algorithm>
#include <cmath>
#include <utility>

TToggleAnimationPlan PlanToggleAnimation(const TToggleAnimationInput& in) {
  TToggleAnimationPlan p;
  const int64_t w = in.ClientWidth, h = in.ClientHeight;
  if (w <= 0 || h <= 0 || in.HeightDelta == 0) return p;
  if (in.ChildrenAbove) return PlanToggleAnimationAbove(in);
  if (!in.Expanding) {
    const int64_t removed = -in.HeightDelta;
    // Scrolled down, taller than the window, and the collapse would leave
    // room below the last row: the part above slides down instead.
    const bool advanced = in.Advanced && in.OffsetY != 0 && in.RangeY > h && in.RangeY + in.OffsetY - removed < h;
    if (advanced) {
      p.R1 = {0, 0, w, in.RowBottom};
      p.Mode1 = TStripScroll::ssDown;
      p.Distance1 = std::min<int64_t>(-in.OffsetY, h - in.RangeY - in.OffsetY + removed);
      p.RepaintAll = true;
      p.Run = p.R1.Bottom > 0 && p.R1.Bottom <= h;
    } else {
      p.R1 = {0, in.RowBottom, w, h};
      p.Mode1 = TStripScroll::ssUp;
      p.Distance1 = std::min<int64_t>(h - in.RowBottom + 1, removed);
      p.Run = in.RowBottom >= 0 && in.RowBottom < h;
    }
    p.Run = p.Run && p.Distance1 > 0;
    return p;
  }
  const bool fits = in.NodeHeight + in.HeightDelta <= h;
  const bool simple = (fits && in.RowBottom + in.HeightDelta <= h) || !in.AutoScrollOnExpand || !in.Advanced ||
                      in.RowTop < 1;
  if (simple) {
    p.R1 = {0, in.RowBottom, w, h};
    p.Mode1 = TStripScroll::ssDown;
    p.Distance1 = std::min<int64_t>(h - in.RowBottom, in.HeightDelta);
    p.Run = in.RowBottom >= 0 && in.RowBottom < h && p.Distance1 > 0;
    return p;
  }
  // The children do not fit below the row: the row and what is above it
  // slide up (to the last child's end, or the row to the top), what is
  // below slides down out of the window.
  p.R1 = {0, 0, w, in.RowBottom + 1};
  p.Mode1 = TStripScroll::ssUp;
  p.R2 = {0, in.RowBottom + 1, w, h};
  p.Mode2 = TStripScroll::ssDown;
  p.Distance2 = h - p.R2.Top;
  p.Distance1 = std::min<int64_t>(in.HeightDelta + p.R2.Top - h, p.R1.Bottom - in.NodeHeight);
  p.Distance1 = std::max<int64_t>(p.Distance1, 0);
  p.Distance2 = std::max<int64_t>(p.Distance2, 0);
  if (p.Distance2 > p.Distance1) {
    std::swap(p.R1, p.R2);
    std::swap(p.Mode1, p.Mode2);
    std::swap(p.Distance1, p.Distance2);
  }
  if (p.Distance2 == 0) p.Mode2 = TStripScroll::ssNone;
  p.RepaintAll = true;
  p.Run = in.RowBottom >= 0 && in.RowBottom < h && p.Distance1 > 0;
  return p;
}

int64_t SecondStripStep(int64_t stepSize, double scale, double& remainder) {
  // The remainder is in the second strip's pixels.
  const double exact = static_cast<double>(stepSize) * scale + remainder;
  const int64_t step = static_cast<int64_t>(std::nearbyint(exact));
  remainder = exact - static_cast<double>(step);
  return step;
}
