// The toggle animation on the screen: the strips of the plan slide by
// ScrollDC over AnimationDuration, the room they open takes the tree's (or
// each column's) colour, and the repaint after the toggle draws the rows.
#include <algorithm>

#include "gui/GdiGuards.h"
#include "rtl/ScopeExit.h"
#include "tree/LazyTreesAnimation.h"
#include "tree/LazyTreesWindow.h"

// Paints the tree's colour first, then lays each visible column's own colour over its part, so
// room beyond the last column and columns with coParentColor keep the tree's.
void TBaseLazyTree::FillAnimationStrip(HDC dc, const RECT& strip) {
  if (IsRectEmpty(&strip)) return;
  FillSolidRect(dc, strip, ColorToRGB(color_));
  if (!Header().UseColumns()) return;
  // Column by column, each in its own colour.
  for (TColumnIndex c : Header().Columns().GetVisibleColumns()) {
    const TLazyTreeColumn& column = Header().Columns()[c];
    if (column.Options().Contains(coParentColor)) continue;
    int64_t l, r;
    Header().Columns().GetColumnBounds(c, l, r);
    // The column is cut to the strip: bounds 50 to 150 in a strip from 100 to 400 fill 100 to 150,
    // and a column outside it ends with no width.
    RECT part{static_cast<LONG>(std::max<int64_t>(l, strip.left)), strip.top,
              static_cast<LONG>(std::min<int64_t>(r, strip.right)), strip.bottom};
    if (part.right <= part.left) continue;
    FillSolidRect(dc, part, ColorToRGB(column.Color()));
  }
}

void TBaseLazyTree::AnimateToggle(PLazyNode node, bool expanding, int64_t heightDelta) {
  // A toggle that comes while tsInAnimation is set goes without an animation of its own.
  if (!TWinControl::HandleAllocated() || !IsWindowVisible(handle_) || core_->HasState(tsInAnimation)) return;
  // Pending paints go first, because ScrollDC moves whatever pixels the window shows now.
  UpdateWindow(handle_);
  const TTreeRect row = core_->GetDisplayRect(node, ColumnNone, false);
  TToggleAnimationInput in;
  in.Expanding = expanding;
  in.RowTop = row.Top;
  in.RowBottom = row.Bottom;
  in.NodeHeight = node->NodeHeight;
  in.HeightDelta = heightDelta;
  in.ClientWidth = clientWidth_;
  in.ClientHeight = clientHeight_;
  in.OffsetY = offsetY_;
  in.RangeY = rangeY_;
  in.Advanced = core_->AnimationOptions().Contains(toAdvancedAnimatedToggle);
  in.AutoScrollOnExpand = core_->AutoOptions().Contains(toAutoScrollOnExpand);
  in.ChildrenAbove = core_->PaintOptions().Contains(toChildrenAbove);
  const TToggleAnimationPlan plan = PlanToggleAnimation(in);
  if (!plan.Run) return;
  auto toRect = [](const TTreeRect& r) {
    return RECT{static_cast<LONG>(r.Left), static_cast<LONG>(r.Top), static_cast<LONG>(r.Right),
                static_cast<LONG>(r.Bottom)};
  };
  const RECT r1 = toRect(plan.R1), r2 = toRect(plan.R2);
  // Distance1 is the larger, so the scale is at most 1. With distances 120 and 30 it is 0.25:
  // steps of 10 move the second strip 2, then 3 pixels as the carried half comes in.
  const double scale = plan.Distance1 > 0 ? static_cast<double>(plan.Distance2) / plan.Distance1 : 0;
  double remainder = 0;
  int64_t moved1 = 0, moved2 = 0;
  const TWindowDC dc(handle_);
  auto slide = [&](const RECT& strip, TStripScroll mode, int64_t step) {
    if (mode == TStripScroll::ssNone || step <= 0 || IsRectEmpty(&strip)) return;
    RECT uncovered{};
    const int dy = mode == TStripScroll::ssDown ? static_cast<int>(step) : -static_cast<int>(step);
    // The strip is also the clip, so nothing outside it moves; the rectangle left bare comes back
    // in uncovered and is coloured at once.
    ScrollDC(dc, 0, dy, &strip, &strip, nullptr, &uncovered);
    FillAnimationStrip(dc, uncovered);
  };
  core_->DoStateChange({tsInAnimation});
  // Clears the state on each way out, exceptions included, together with tsCancelHintAnimation.
  const TScopeExit leave{[this] { core_->DoStateChange({}, {tsInAnimation, tsCancelHintAnimation}); }};
  Animate(static_cast<uint32_t>(plan.Distance1), core_->AnimationDuration(),
          [&](uint32_t, uint32_t size) {
            // No pixels are due in this step, so it goes on without drawing.
            if (size == 0) return true;
            // Neither strip goes past its distance, however the steps grow.
            const int64_t step1 = std::min<int64_t>(size, plan.Distance1 - moved1);
            int64_t step2 = SecondStripStep(step1, scale, remainder);
            step2 = std::clamp<int64_t>(step2, 0, plan.Distance2 - moved2);
            slide(r1, plan.Mode1, step1);
            slide(r2, plan.Mode2, step2);
            moved1 += step1;
            moved2 += step2;
            return moved1 < plan.Distance1 || moved2 < plan.Distance2;
          },
          [] { return static_cast<uint32_t>(GetTickCount()); });
  // The layout after the toggle is painted whole where strips moved across it.
  if (plan.RepaintAll) InvalidateRect(handle_, nullptr, FALSE);
}
