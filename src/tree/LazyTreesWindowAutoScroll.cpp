// The tree window's automatic scrolling: the mouse near an edge while it
// selects starts timer 4 (AutoScrollDelay first, then AutoScrollInterval),
// and each tick scrolls towards the mouse until no direction is left.
#include "tree/LazyTreesWindow.h"

TAutoScrollState TBaseLazyTree::AutoScrollStateNow() {
  autoScroll_.AutoScroll = core_->AutoOptions().Contains(toAutoScroll);
  autoScroll_.MouseSelecting = RubberBandActive() && leftDown_;
  autoScroll_.AutoScrollDelay = AutoScrollDelay;
  autoScroll_.AutoScrollInterval = AutoScrollInterval;
  return autoScroll_;
}

void TBaseLazyTree::DoAutoScroll(int x, int y) {
  AutoScrollStateNow();
  scrollDirections_ = AutoScrollDirections(*this, autoScroll_, x, y, static_cast<uint32_t>(GetTickCount()));
  if (autoScroll_.WheelPanning) return;
  const bool running = core_->HasState(tsScrollPending) || core_->HasState(tsScrolling);
  if (!scrollDirections_.Empty() && !running) {
    core_->DoStateChange({tsScrollPending});
    SetTreeTimer(AutoScrollTimer, AutoScrollDelay);
  } else if (scrollDirections_.Empty() && running) {
    StopAutoScroll();
  }
}

void TBaseLazyTree::StopAutoScroll() {
  if (!core_->HasState(tsScrollPending) && !core_->HasState(tsScrolling)) return;
  KillTreeTimer(AutoScrollTimer);
  core_->DoStateChange({}, {tsScrollPending, tsScrolling});
  scrollDirections_ = {};
}

void TBaseLazyTree::AutoScrollTimerFired() {
  if (core_->HasState(tsScrollPending)) {
    SetTreeTimer(AutoScrollTimer, AutoScrollInterval);
    core_->DoStateChange({tsScrolling}, {tsScrollPending});
  }
  TimerScrollStep();
}

void TBaseLazyTree::TimerScrollStep() {
  if (!TWinControl::HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  ::ScreenToClient(handle_, &p);
  const bool outside = p.x < 0 || p.y < 0 || p.x >= clientWidth_ || p.y >= clientHeight_;
  AutoScrollStateNow();
  if (autoScroll_.MouseSelecting || outside || autoScroll_.WheelPanning) {
    const TTreePoint d = TimerScrollDelta(*this, autoScroll_, scrollDirections_, {p.x, p.y},
                                          ScrollBarOptions.HorizontalIncrement, ScrollBarOptions.VerticalIncrement);
    if (d.X != 0 || d.Y != 0) {
      // Right to left OffsetX runs against the view's movement.
      ScrollBy(UseRightToLeftAlignment() ? -d.X : d.X, d.Y);
      // The band's far end stays under the mouse while the rows move.
      if (autoScroll_.MouseSelecting) UpdateRubberBand(p.x, p.y);
    }
    UpdateWindow(handle_);
  }
  // Directions that reached their end are dropped.
  scrollDirections_ = AutoScrollDirections(*this, autoScroll_, p.x, p.y, static_cast<uint32_t>(GetTickCount()));
  if (scrollDirections_.Empty() && !autoScroll_.WheelPanning) StopAutoScroll();
}
