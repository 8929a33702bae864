// Animated column resizing: the steps, and the columns' side (limits, the
// options that turn it off, restoring the last widths).
#include "tree/LazyTreesAnimatedResize.h"

#include <algorithm>

#include "tree/LazyTreesColumns.h"

TLTResizeAnimation PlanAnimatedResize(int64_t columnRight, const TTreeRect& header, int clientWidth, int clientHeight,
                                      int oldWidth, int newWidth) {
  TLTResizeAnimation plan;
  // Integer division drops the rest: growing from 100 to 180 gives steps of 2 and slides 64
  // pixels, and the last 16 appear when the width is set. A change under 32 pixels gives a step of
  // 0 and an empty plan.
  plan.StepSize = (newWidth - oldWidth) / TLTResizeAnimation::Steps;
  const int64_t right = header.Left + clientWidth;
  // Steps of no pixel move nothing: no frames, no pauses.
  if (plan.StepSize == 0 || columnRight >= right) return plan;
  TTreeRect headerStrip{columnRight, header.Top, right, header.Bottom};
  TTreeRect clientStrip{columnRight, header.Bottom, right, header.Bottom + clientHeight};
  if (plan.StepSize > 0) {
    plan.Fill = {columnRight, clientStrip.Top, std::min(right, columnRight + plan.StepSize), clientStrip.Bottom};
  } else {
    // Shrinking moves pixels left, so the strips start one step early to hold the place they land
    // in.
    headerStrip.Left += plan.StepSize;
    clientStrip.Left += plan.StepSize;
  }
  // Each frame starts where the one before left the column's edge; a growing column stops early
  // once that edge reaches the right side.
  for (int i = 0; i < TLTResizeAnimation::Steps && headerStrip.Left < right; ++i) {
    plan.Frames.push_back({headerStrip, clientStrip});
    headerStrip.Left += plan.StepSize;
    clientStrip.Left += plan.StepSize;
  }
  return plan;
}

void TLazyTreeColumns::AnimatedResize(TColumnIndex column, int newWidth) {
  if (!IsValidColumn(column)) return;
  TLazyTreeColumn& c = (*this)[column];
  newWidth = std::min(std::max(newWidth, c.MinWidth()), c.MaxWidth());
  if (newWidth == c.Width()) return;
  if (!header_->Options().Contains(hoDisableAnimatedResize) && !c.Options().Contains(coDisableAnimatedResize))
    Owner().HeaderAnimateResize(column, c.Width(), newWidth);
  // The animation slides the old layout's pixels, so the width changes only afterwards.
  c.SetWidth(newWidth);
}

void TLazyTreeColumn::RestoreLastWidth() { owner_->AnimatedResize(index_, lastWidth_); }

void TLTHeader::RestoreColumns() {
  const std::vector<TColumnIndex> order = columns_.PositionToIndex();
  // Going from the last position back, a new width shifts only columns already passed.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TLazyTreeColumn& c = columns_[*it];
    if (c.Options().Contains(coResizable) && c.Visible()) c.RestoreLastWidth();
  }
}
