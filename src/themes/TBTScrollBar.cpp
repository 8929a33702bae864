/*
 * Lays a scroll bar out as zones relative to its own corner and uses those same rectangles for
 * painting, hit testing and dragging. Mouse and timer input turns into a new position that goes
 * through UpdatePosition, which raises UserChange around SetPosition so that only such changes ask
 * for a repaint and call OnChange. Two timers share a hidden window made on first use, and each
 * tick decides through its interval whether the timer goes on. Bounds and kind must be set before
 * the zones mean anything.
 */
#include "themes/TBTScrollBar.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "gui/ExtCtrls.h"
#include "themes/TBTThemes.h"
#include "themes/TBTUtils.h"
#include "rtl/ScopeExit.h"
#include "toolbar/TBCaptionGlyphs.h"

namespace {

constexpr int kRepeatTimer = 1, kAutoScrollTimer = 2;
constexpr int kFirstRepeat = 500, kNextRepeat = 100;

// The span runs along the bar and the rectangle fills its thickness: a vertical span 10 to 30 on a
// bar 16 thick gives {0, 10, 16, 30}. An empty span gives an all-zero rectangle, which no point
// can hit and painting skips.
RECT SpanRect(const TSBSpan& s, TScrollBarKind kind, int thickness) {
  if (s.Empty()) return RECT{};
  return kind == sbVertical ? RECT{0, s.Start, thickness, s.End} : RECT{s.Start, 0, s.End, thickness};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

TTBTScrollBar::TTBTScrollBar() = default;

// The window's handler captures this object, so the window must not outlive it. Destroying the
// window also ends its timers.
TTBTScrollBar::~TTBTScrollBar() {
  if (FHandle) DeallocateHWnd(FHandle);
}

int TTBTScrollBar::EffectiveWindow() const { return FWindow != 0 ? FWindow : Length(); }

// The comparison is strict: a page of 100 over a range of 100 leaves nothing to scroll, so the bar
// counts as disabled.
bool TTBTScrollBar::Enabled() { return EffectiveWindow() < FRange; }

// Has to follow any change of size, kind, position, range or window, because the mouse code reads
// Zones without computing them again.
void TTBTScrollBar::UpdateZones() {
  const int thickness = FKind == sbVertical ? FWidth : FHeight;
  const TSBLayout l = ScrollBarLayout(Length(), thickness, FPosition, FRange, EffectiveWindow());
  for (int z = sbzEmpty; z <= sbzNext; ++z) Zones[z] = SpanRect(l.Zones[z], FKind, thickness);
}

void TTBTScrollBar::SetBounds(const RECT& Value) {
  FBounds = Value;
  FLeft = Value.left;
  FTop = Value.top;
  FWidth = Value.right - Value.left;
  FHeight = Value.bottom - Value.top;
  FRight = Value.right;
  UpdateZones();
}

void TTBTScrollBar::SetKind(TScrollBarKind Value) {
  FKind = Value;
  UpdateZones();
}

void TTBTScrollBar::SetIncrement(int Value) { FIncrement = std::clamp(Value, 1, 1000); }

// Clamping comes before the comparison, so a request beyond the end while already at the end does
// nothing. Zones are renewed before the events run, so handlers see the new layout.
void TTBTScrollBar::SetPosition(int Value) {
  Value = ClampScrollPosition(Value, FRange, EffectiveWindow());
  if (Value == FPosition) return;
  FPosition = Value;
  UpdateZones();
  if (UserChange) {
    Redraw();
    if (OnChange) OnChange(this);
  }
}

// The flag is still set while OnChange runs, so a SetPosition made by that handler is treated as a
// user change too.
void TTBTScrollBar::UpdatePosition(int NewPosition) {
  UserChange = true;
  SetPosition(ClampScrollPosition(NewPosition, FRange, FWindow));
  UserChange = false;
}

void TTBTScrollBar::SetRange(int Value) {
  Value = std::max(Value, 0);
  if (Value == FRange) return;
  FRange = Value;
  UpdateZones();
  Redraw();
  // Clamps the old position again, as a smaller range may no longer allow it.
  SetPosition(FPosition);
}

void TTBTScrollBar::Redraw() {
  if (OnRedrawRequest) OnRedrawRequest(this);
}

void TTBTScrollBar::StepZone(TSBZone Zone) {
  int delta = 0;
  switch (Zone) {
    case sbzPrev: delta = -FIncrement; break;
    case sbzPagePrev: delta = -EffectiveWindow(); break;
    case sbzPageNext: delta = EffectiveWindow(); break;
    case sbzNext: delta = FIncrement; break;
    default: return;
  }
  UpdatePosition(FPosition + delta);
}

TSBZone TTBTScrollBar::ZoneAt(int X, int Y) const {
  const POINT p{X, Y};
  // The search skips sbzEmpty, which is also the answer for a point outside the bar.
  for (int z = sbzPrev; z <= sbzNext; ++z)
    if (PtInRect(&Zones[z], p)) return static_cast<TSBZone>(z);
  return sbzEmpty;
}

void TTBTScrollBar::MouseDown(TMouseButton Button, int X, int Y) {
  if (Button != mbLeft) return;
  UpdateZones();
  MouseDownZone = ZoneAt(X, Y);
  MouseDownPoint = POINT{X, Y};
  MouseDownPosition = FPosition;
  LastMousePoint = MouseDownPoint;
  // An arrow or page zone steps at once and then repeats by timer, while the thumb waits for
  // MouseMove. MouseDownPosition was saved before this step.
  if (MouseDownZone != sbzEmpty && MouseDownZone != sbzHandle) {
    StepZone(MouseDownZone);
    StartTimer(kRepeatTimer, kFirstRepeat);
  }
  // Needed even when the step changed nothing, since the pressed zone is drawn differently.
  Redraw();
}

void TTBTScrollBar::MouseMove(int X, int Y) {
  // Recorded without a drag as well, because the page repeat in TimerElapsed compares this point
  // with the pressed zone.
  LastMousePoint = POINT{X, Y};
  if (MouseDownZone != sbzHandle) return;
  // Measured from the press, not from the previous move, so rounding errors do not add up during a
  // drag.
  const int offset = FKind == sbVertical ? Y - MouseDownPoint.y : X - MouseDownPoint.x;
  const TSBSpan track = FKind == sbVertical ? TSBSpan{Zones[sbzPagePrev].top, Zones[sbzPageNext].bottom}
                                            : TSBSpan{Zones[sbzPagePrev].left, Zones[sbzPageNext].right};
  const int p = ScrollBarDragPosition(MouseDownPosition, offset, track.End - track.Start, FRange, FWindow);
  if (p != FPosition) UpdatePosition(p);
}

void TTBTScrollBar::MouseUp(TMouseButton Button, int, int) {
  StopTimer(kRepeatTimer);
  if (Button != mbLeft) return;
  MouseDownZone = sbzEmpty;
  Redraw();
}

// TimerProc passes Interval as 0, so a return that leaves it alone stops the timer.
void TTBTScrollBar::TimerElapsed(int TimerID, int& Interval) {
  if (TimerID == kRepeatTimer) {
    if (MouseDownZone == sbzEmpty || MouseDownZone == sbzHandle) return;
    // Only paging stops when the pressed zone is no longer under the mouse; a pressed arrow keeps
    // repeating.
    if ((MouseDownZone == sbzPagePrev || MouseDownZone == sbzPageNext) &&
        ZoneAt(LastMousePoint.x, LastMousePoint.y) != MouseDownZone)
      return;  // the thumb has reached the mouse
    StepZone(MouseDownZone);
    Interval = kNextRepeat;
  } else if (TimerID == kAutoScrollTimer && AutoScrolling) {
    Interval = AutoScrollInterval;
    UpdatePosition(FPosition + AutoScrollDirection);
    // With position 80, window 20 and range 100 the sum meets the range and the interval becomes
    // 0. OnAutoScroll runs afterwards and gets direction and interval by reference, so it can keep
    // the timer alive, change its pace or turn it around.
    if (FPosition == 0 || FPosition + FWindow == FRange) Interval = 0;
    if (OnAutoScroll) OnAutoScroll(this, AutoScrollDirection, Interval);
    AutoScrolling = Interval > 0;
  }
}

// A call during auto-scroll only replaces direction and interval, which the next tick picks up.
// The running timer is not restarted, so frequent calls cannot keep postponing the tick. Direction
// 0 is ignored and does not stop anything.
void TTBTScrollBar::StartAutoScroll(int Direction, int Interval) {
  if (Direction == 0) return;
  AutoScrollDirection = Direction;
  AutoScrollInterval = Interval;
  if (!AutoScrolling) {
    StartTimer(kAutoScrollTimer, Interval);
    AutoScrolling = true;
  }
}

void TTBTScrollBar::StopAutoScroll() {
  AutoScrolling = false;
  StopTimer(kAutoScrollTimer);
}

void TTBTScrollBar::StartTimer(int ID, int Interval) {
  if (!FHandle) FHandle = AllocateHWnd([this](TMessage& m) { TimerProc(m); });
  // SetTimer with an ID already in use on this window replaces that timer, so TimerProc can change
  // the period without adding a second one.
  SetTimer(FHandle, static_cast<UINT_PTR>(ID), static_cast<UINT>(Interval), nullptr);
}

void TTBTScrollBar::StopTimer(int ID) {
  if (FHandle) KillTimer(FHandle, static_cast<UINT_PTR>(ID));
}

void TTBTScrollBar::TimerProc(TMessage& M) {
  if (M.Msg != WM_TIMER) {
    M.Result = DefWindowProcW(FHandle, M.Msg, M.WParam, M.LParam);
    return;
  }
  const int id = static_cast<int>(M.WParam);
  int interval = 0;
  TimerElapsed(id, interval);
  if (interval <= 0)
    StopTimer(id);
  else
    StartTimer(id, interval);
}

void TTBTScrollBar::Paint(TCanvas* Canvas) {
  UpdateZones();
  HDC dc = Canvas->Handle();
  POINT oldOrg;
  // Shifts the origin so that zone coordinates can be used directly: with FLeft at 100, x = 0
  // lands 100 units to the right. The guard puts the old origin back on leaving.
  OffsetWindowOrgEx(dc, -FLeft, -FTop, &oldOrg);
  TScopeExit restore{[&] { SetWindowOrgEx(dc, oldOrg.x, oldOrg.y, nullptr); }};

  const bool enabled = Enabled();
  const bool vertical = FKind == sbVertical;
  const bool styled = VisualStylesActive && ScrollbarTheme && VisualStylesApi.DrawThemeBackground;
  auto themed = [&](int part, int state, const RECT& r) {
    VisualStylesApi.DrawThemeBackground(ScrollbarTheme, dc, part, state, &r, nullptr);
  };

  for (TSBZone z : {sbzPrev, sbzNext}) {
    const RECT& r = Zones[z];
    if (IsEmpty(r)) continue;
    const bool pushed = MouseDownZone == z;
    if (styled) {
      // Each arrow direction has four consecutive states: normal, hot, pressed, disabled. Adding 2
      // or 3 to the normal one therefore gives pressed or disabled, and disabled wins over
      // pressed.
      int state = z == sbzPrev ? (vertical ? ABS_UPNORMAL : ABS_LEFTNORMAL)
                               : (vertical ? ABS_DOWNNORMAL : ABS_RIGHTNORMAL);
      if (!enabled)
        state += 3;
      else if (pushed)
        state += 2;
      themed(SBP_ARROWBTN, state, r);
    } else {
      UINT flags = z == sbzPrev ? (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT)
                                : (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
      if (!enabled) flags |= DFCS_INACTIVE;
      if (pushed) flags |= DFCS_PUSHED | DFCS_FLAT;
      DrawScrollButton(dc, r, flags);
    }
  }

  if (!IsEmpty(Zones[sbzEmpty])) FillRectColor(dc, Zones[sbzEmpty], clScrollBar);

  if (!IsEmpty(Zones[sbzPagePrev]) || !IsEmpty(Zones[sbzPageNext])) {
    for (TSBZone z : {sbzPagePrev, sbzPageNext}) {
      const RECT& r = Zones[z];
      if (IsEmpty(r)) continue;
      const bool pushed = MouseDownZone == z;
      if (styled) {
        const int part = z == sbzPagePrev ? (vertical ? SBP_LOWERTRACKVERT : SBP_LOWERTRACKHORZ)
                                          : (vertical ? SBP_UPPERTRACKVERT : SBP_UPPERTRACKHORZ);
        themed(part, !enabled ? 4 : pushed ? 3 : 1, r);
      } else if (pushed) {
        FillRectColor(dc, r, cl3DDkShadow);
      } else {
        FillRectDither(dc, r, clBtnHighlight, clScrollBar);
      }
    }
  }

  const RECT& thumb = Zones[sbzHandle];
  if (!IsEmpty(thumb)) {
    const bool pushed = MouseDownZone == sbzHandle;
    if (styled) {
      const int state = !enabled ? 4 : pushed ? 3 : 1;
      themed(vertical ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, state, thumb);
      const int gripper = vertical ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ;
      // The gripper is drawn only if its size is known and fits inside the thumb's content
      // margins. A thumb 16 by 12 with margins of 3 leaves 10 by 6, so a gripper 8 high is left
      // out.
      MARGINS m{};
      SIZE size{};
      if (VisualStylesApi.GetThemeMargins && VisualStylesApi.GetThemePartSize &&
          SUCCEEDED(VisualStylesApi.GetThemeMargins(ScrollbarTheme, dc, vertical ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ,
                                                    state, TMT_CONTENTMARGINS, nullptr, &m)) &&
          SUCCEEDED(VisualStylesApi.GetThemePartSize(ScrollbarTheme, dc, gripper, state, nullptr, TS_TRUE, &size))) {
        RECT inner{thumb.left + m.cxLeftWidth, thumb.top + m.cyTopHeight, thumb.right - m.cxRightWidth,
                   thumb.bottom - m.cyBottomHeight};
        if (size.cx <= inner.right - inner.left && size.cy <= inner.bottom - inner.top) themed(gripper, state, inner);
      }
    } else {
      // A copy, because BF_ADJUST shrinks the rectangle to the inside of the edge and thumb refers
      // to the stored zone. The fill then leaves the edge intact.
      RECT r = thumb;
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
      FillRectColor(dc, r, clBtnFace);
    }
  }
}
