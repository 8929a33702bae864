/*
 * Decides in which directions the tree scrolls by itself and how far one timer step goes.
 * AutoScrollDirections asks AutoScrollAllowed first, then tests the mouse against the panning
 * origin or the edge zones; TimerScrollDelta turns such a set of directions into a change of both
 * offsets. They share a TAutoScrollState, which also keeps a drag's waiting time between calls.
 * OffsetY is 0 at the top and falls as the tree scrolls down.
 */
#include "tree/LazyTreesAutoScroll.h"

#include <algorithm>

// Panning needs no option, while a selection or a drag needs AutoScroll too; any header state
// blocks all three.
bool AutoScrollAllowed(TLazyTreeView& view, const TAutoScrollState& state) {
  return (state.AutoScroll || state.WheelPanning) && view.Header().States.Empty() &&
         (state.MouseSelecting || state.DraggingOver || state.WheelPanning);
}

TScrollDirections AutoScrollDirections(TLazyTreeView& view, TAutoScrollState& state, int64_t x, int64_t y,
                                       uint32_t now) {
  TScrollDirections result;
  if (!AutoScrollAllowed(view, state)) return result;
  if (state.WheelPanning) {
    const TTreePoint o = state.LastClickPos;
    // With the origin at X 100, 92 to 108 gives nothing and 91 scrolls left.
    if (x < o.X - PanningDeadZone) result.Include(sdLeft);
    if (x > o.X + PanningDeadZone) result.Include(sdRight);
    if (y < o.Y - PanningDeadZone) result.Include(sdUp);
    if (y > o.Y + PanningDeadZone) result.Include(sdDown);
    return result;
  }
  const int64_t zone = view.Core().DefaultNodeHeight();
  const int64_t w = view.ClientWidth(), h = view.ClientHeight();
  if (x < zone && view.EffectiveOffsetX() != 0) result.Include(sdLeft);
  // More content right of the view (the effective offset counts from the left either way).
  if (view.RangeX() - view.EffectiveOffsetX() > w && x > w - zone) result.Include(sdRight);
  if (y < zone && view.OffsetY() != 0) result.Include(sdUp);
  // RangeY + OffsetY is the content from the view's top down: 1000 - 700 in a view of 300 leaves
  // nothing more to show.
  if (view.RangeY() + view.OffsetY() > h && y > h - zone) result.Include(sdDown);
  if (state.DraggingOver && !result.Empty()) {
    // A drag only passes over the edge on its way: scroll when it stays.
    if (state.DragScrollStart == 0) state.DragScrollStart = now == 0 ? 1 : now;
    // Unsigned subtraction keeps the elapsed time right when the tick wraps.
    if (now - state.DragScrollStart < state.AutoScrollDelay) result = {};
  }
  return result;
}

TTreePoint TimerScrollDelta(TLazyTreeView& view, const TAutoScrollState& state, TScrollDirections directions,
                            TTreePoint mouse, int incrementX, int incrementY) {
  const int64_t w = view.ClientWidth(), h = view.ClientHeight();
  const int64_t incY = std::min<int64_t>(incrementY, h), incX = incrementX;
  const bool outside = mouse.X < 0 || mouse.Y < 0 || mouse.X >= w || mouse.Y >= h;
  // How far one direction goes: past the dead zone when panning, by the
  // distance to the edge outside the client area, one increment inside.
  auto amount = [&](int64_t distanceFromOrigin, int64_t distanceOutside, int64_t increment) -> int64_t {
    if (state.WheelPanning) return std::max<int64_t>(0, distanceFromOrigin - PanningDeadZone);
    // Being outside on one axis is enough: at y = -5 an increment of 20 gives 100 upwards, while
    // an axis still inside has a distance below 1 and gets one increment.
    if (outside) return increment * std::max<int64_t>(1, distanceOutside);
    return increment;
  };
  const TTreePoint o = state.LastClickPos;
  TTreePoint d;
  if (directions.Contains(sdUp) && view.OffsetY() != 0) d.Y += amount(o.Y - mouse.Y, -mouse.Y, incY);
  if (directions.Contains(sdDown) && view.RangeY() + view.OffsetY() > h)
    d.Y -= amount(mouse.Y - o.Y, mouse.Y - h + 1, incY);
  if (directions.Contains(sdLeft) && view.EffectiveOffsetX() != 0) d.X += amount(o.X - mouse.X, -mouse.X, incX);
  if (directions.Contains(sdRight) && view.RangeX() - view.EffectiveOffsetX() > w)
    d.X -= amount(mouse.X - o.X, mouse.X - w + 1, incX);
  return d;
}
