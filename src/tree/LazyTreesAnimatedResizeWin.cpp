// Animated column resizing on the screen: the strips right of the column
// slide on the window's DC, then the new width repaints everything.
#include "tree/LazyTreesAnimatedResize.h"
#include "gui/GdiGuards.h"
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::HeaderAnimateResize(TColumnIndex column, int oldWidth, int newWidth) {
  if (!TWinControl::HandleAllocated() || !IsWindowVisible(handle_)) return;
  TLazyTreeColumns& columns = Header().Columns();
  const TTreeRect header{headerRect_.left, headerRect_.top, headerRect_.right, headerRect_.bottom};
  // On the screen: a scrolled column's edge moves with the scroll offset.
  const int64_t right = headerRect_.left + columns[column].Left() + oldWidth;
  const TLTResizeAnimation plan = PlanAnimatedResize(right, header, clientWidth_, clientHeight_, oldWidth, newWidth);
  if (plan.Frames.empty()) return;
  const TWindowDC dc(handle_, TDCArea::Window);
  if (plan.Fill.Right > plan.Fill.Left) {
    const RECT fill{static_cast<LONG>(plan.Fill.Left), static_cast<LONG>(plan.Fill.Top),
                    static_cast<LONG>(plan.Fill.Right), static_cast<LONG>(plan.Fill.Bottom)};
    FillSolidRect(dc, fill, ColorToRGB(color_));
  }
  auto rect = [](const TTreeRect& r) {
    return RECT{static_cast<LONG>(r.Left), static_cast<LONG>(r.Top), static_cast<LONG>(r.Right),
                static_cast<LONG>(r.Bottom)};
  };
  for (const TLTResizeAnimationStep& step : plan.Frames) {
    const RECT h = rect(step.HeaderStrip), c = rect(step.ClientStrip);
    ScrollDC(dc, plan.StepSize, 0, &h, &h, nullptr, nullptr);
    ScrollDC(dc, plan.StepSize, 0, &c, &c, nullptr, nullptr);
    GdiFlush();
    Sleep(1);
  }
}

