// Scrolling the tree window: the offsets and what follows a change of them
// (the window's bits, the header, the scroll bars, hot tracking), the scroll
// bars over 64-bit ranges, the bar and wheel messages, and the right-to-left
// placement of the content.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include <commctrl.h>

#include "tree/LazyTreesWindow.h"

namespace {
// The scroll bar takes positions up to 2^30; taller content is scaled.
constexpr int64_t MaxBarUnits = int64_t{1} << 30;
}  // namespace

// ---------------------------------------------------------------------------
// Offsets

void TBaseLazyTree::SetOffsetXY(int64_t x, int64_t y) {
  ApplyOffsets(x, y, {sfuRepaintHeader, sfuRepaintScrollBars, sfuScrollClientArea, sfuUpdateNCArea});
}

bool TBaseLazyTree::ApplyOffsets(int64_t x, int64_t y, TScrollFollowUps options, const void* clip) {
  const RECT* clipRect = static_cast<const RECT*>(clip);
  const int64_t oldX = offsetX_, oldY = offsetY_, oldOrigin = ClientOriginX();
  TLazyTreeView::SetOffsetXY(x, y);
  // What the content moves by on the screen (the origin's move, which
  // right-to-left runs against OffsetX).
  const int64_t dx = ClientOriginX() - oldOrigin, dy = offsetY_ - oldY;
  if (offsetX_ == oldX && offsetY_ == oldY) return false;
  if (core_->HasState(tsHint)) CancelHint();
  if (!TWinControl::HandleAllocated()) return true;
  // Inside an update bracket nothing moves on the screen yet; the node under
  // the mouse and the owner's OnScroll follow all the same.
  if (core_->UpdateCount() == 0) ScrollFollowUps(dx, dy, options, clipRect);
  // Hot tracking: another node may lie under the mouse now.
  POINT mouse;
  GetCursorPos(&mouse);
  ::ScreenToClient(handle_, &mouse);
  if (mouse.x >= 0 && mouse.y >= 0 && mouse.x < clientWidth_ && mouse.y < clientHeight_)
    TrackHotNode(mouse.x, mouse.y);
  if (OnScroll) OnScroll(this, dx, dy);
  UpdateStyledScrollBars();  // styled scroll bars
  return true;
}

void TBaseLazyTree::ScrollFollowUps(int64_t dx, int64_t dy, TScrollFollowUps options, const RECT* clipRect) {
  // A class-library drag's picture is not scrolled with the content.
  const bool dragImage = core_->HasState(tsVCLDragging);
  if (dragImage) ImageList_DragShowNolock(FALSE);
  if (options.Contains(sfuScrollClientArea) && !core_->HasState(tsToggling)) {
    const bool jump = std::abs(dx) >= clientWidth_ || std::abs(dy) >= clientHeight_;
    if (BackgroundShown({poBackground})) {
      // The picture stays where it is: children move, everything repaints.
      if (HDWP defer = BeginDeferWindowPos(ControlCount())) {
        for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          RECT r;
          GetWindowRect(child, &r);
          MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
          defer = DeferWindowPos(defer, child, nullptr, static_cast<int>(r.left + dx), static_cast<int>(r.top + dy),
                                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (defer) EndDeferWindowPos(defer);
      }
      Invalidate();
    } else if (jump) {
      Invalidate();
    } else {
      const int fixed = Header().UseColumns() ? Header().Columns().GetVisibleFixedWidth() : 0;
      if (dx != 0 && fixed > 0) {
        // Fixed columns stay: only the part right of them moves sideways.
        const RECT part{fixed, 0, clientWidth_, clientHeight_};
        ScrollWindow(handle_, static_cast<int>(dx), 0, &part, &part);
        ScrollWindow(handle_, 0, static_cast<int>(dy), clipRect, clipRect);
      } else {
        ScrollWindow(handle_, static_cast<int>(dx), static_cast<int>(dy), clipRect, clipRect);
      }
    }
  }
  if (options.Contains(sfuUpdateNCArea)) {
    const bool repaint = options.Contains(sfuRepaintScrollBars);
    if (dx != 0) {
      if (options.Contains(sfuRepaintHeader)) InvalidateHeader(ColumnNone, false);
      if (!core_->HasState(tsSizing) && ScrollBarOptions.AllowsHorizontal()) UpdateHorizontalScrollBar(repaint);
    }
    if (dy != 0 && !core_->TreeStates().Intersects({tsThumbTracking, tsSizing})) {
      UpdateVerticalScrollBar(repaint);
      // The widest row in view may be another now.
      if (!Header().UseColumns() && !RubberBandActive() && !core_->HasState(tsDrawSelecting))
        UpdateHorizontalScrollBar(repaint);
    }
  }
  if (dragImage) ImageList_DragShowNolock(TRUE);
}

void TBaseLazyTree::ScrollBy(int64_t dx, int64_t dy) { SetOffsetXY(offsetX_ + dx, offsetY_ + dy); }

// ---------------------------------------------------------------------------
// Scroll bars

void TBaseLazyTree::UpdateScrollBars(bool doRepaint) {
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) {
    UpdateRanges();
    return;
  }
  UpdateVerticalScrollBar(doRepaint);
  UpdateHorizontalScrollBar(doRepaint);
  UpdateStyledScrollBars();  // styled scroll bars
}

void TBaseLazyTree::UpdateVerticalScrollBar(bool doRepaint) {
  UpdateVerticalRange();
  TLazyTreeView::SetOffsetXY(offsetX_, offsetY_);
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) return;
  const bool allowed = ScrollBarOptions.AllowsVertical();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  if (allowed && (rangeY_ > clientHeight_ || ScrollBarOptions.AlwaysVisible())) {
    vScale_ = std::max<int64_t>(1, (rangeY_ + MaxBarUnits - 1) / MaxBarUnits);
    vBarUnits_ = rangeY_ / vScale_;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (ScrollBarOptions.AlwaysVisible() ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = static_cast<int>(vBarUnits_);
    si.nPage = static_cast<UINT>(std::max<int64_t>(1, (clientHeight_ + 1) / vScale_));
    si.nPos = static_cast<int>(-offsetY_ / vScale_);
    DoShowScrollBar(SB_VERT, true);  // window events
    SetScrollInfo(handle_, SB_VERT, &si, doRepaint);
  } else {
    vScale_ = 1;
    vBarUnits_ = 0;
    si.fMask = SIF_ALL;
    SetScrollInfo(handle_, SB_VERT, &si, FALSE);
    DoShowScrollBar(SB_VERT, false);  // window events
  }
}

void TBaseLazyTree::UpdateHorizontalScrollBar(bool doRepaint) {
  UpdateRanges();
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) return;
  const bool allowed = ScrollBarOptions.AllowsHorizontal();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  if (allowed && (rangeX_ > clientWidth_ || ScrollBarOptions.AlwaysVisible())) {
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (ScrollBarOptions.AlwaysVisible() ? SIF_DISABLENOSCROLL : 0);
    si.nMax = static_cast<int>(std::min<int64_t>(rangeX_, INT32_MAX));
    si.nPage = static_cast<UINT>(clientWidth_ + 1);
    si.nPos = static_cast<int>(EffectiveOffsetX());
    DoShowScrollBar(SB_HORZ, true);  // window events
    SetScrollInfo(handle_, SB_HORZ, &si, doRepaint);
  } else {
    si.fMask = SIF_ALL;
    SetScrollInfo(handle_, SB_HORZ, &si, FALSE);
    DoShowScrollBar(SB_HORZ, false);  // window events
  }
}

int64_t TBaseLazyTree::OffsetXForEffective(int64_t effective) const {
  return UseRightToLeftAlignment() ? clientWidth_ + effective - rangeX_ : -effective;
}

bool TBaseLazyTree::HandleScrollMessage(TMessage& m) {
  if (m.Msg != WM_VSCROLL && m.Msg != WM_HSCROLL) return false;
  const bool vertical = m.Msg == WM_VSCROLL;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(handle_, vertical ? SB_VERT : SB_HORZ, &si);
  const int code = LOWORD(m.WParam);
  if (vertical) {
    const int64_t page = std::max(clientHeight_, 1);
    switch (code) {
      case SB_LINEUP: ScrollBy(0, ScrollBarOptions.VerticalIncrement); break;
      case SB_LINEDOWN: ScrollBy(0, -ScrollBarOptions.VerticalIncrement); break;
      case SB_PAGEUP: ScrollBy(0, page); break;
      case SB_PAGEDOWN: ScrollBy(0, -page); break;
      case SB_TOP: SetOffsetY(0); break;
      case SB_BOTTOM: SetOffsetY(-rangeY_); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        core_->DoStateChange({tsThumbTracking});
        // The last position of the bar is the end, whatever the scaling left.
        const int64_t last = si.nMax - static_cast<int64_t>(si.nPage) + 1;
        SetOffsetY(si.nTrackPos >= last ? -rangeY_ : -static_cast<int64_t>(si.nTrackPos) * vScale_);
        break;
      }
      case SB_ENDSCROLL:
        core_->DoStateChange({}, {tsThumbTracking});
        UpdateScrollBars(true);
        RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
        break;
    }
  } else {
    // Steps run against the bar right-to-left, where it counts from the right.
    const int64_t sign = UseRightToLeftAlignment() ? -1 : 1;
    const int64_t line = ScrollBarOptions.HorizontalIncrement;
    const int64_t page = clientWidth_ - (Header().UseColumns() ? Header().Columns().GetVisibleFixedWidth() : 0);
    switch (code) {
      case SB_LINELEFT: ScrollBy(sign * line, 0); break;
      case SB_LINERIGHT: ScrollBy(-sign * line, 0); break;
      case SB_PAGELEFT: ScrollBy(sign * page, 0); break;
      case SB_PAGERIGHT: ScrollBy(-sign * page, 0); break;
      case SB_LEFT: SetOffsetX(UseRightToLeftAlignment() ? -rangeX_ : 0); break;
      case SB_RIGHT: SetOffsetX(UseRightToLeftAlignment() ? 0 : -rangeX_); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        core_->DoStateChange({tsThumbTracking});
        SetOffsetX(OffsetXForEffective(si.nTrackPos));
        break;
      case SB_ENDSCROLL:
        core_->DoStateChange({}, {tsThumbTracking});
        UpdateHorizontalScrollBar(false);
        break;
    }
  }
  m.Result = 0;
  return true;
}

bool TBaseLazyTree::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) {
  // Wheel panning: any wheel message ends it.
  EndWheelPanning();
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const double factor = wheelDelta / 120.0;
  if (rangeY_ <= clientHeight_ || (shift & ssShift)) {
    const double amount = (shift & ssCtrl) ? factor * (clientWidth_ - Header().Columns().GetVisibleFixedWidth())
                                           : factor * lines * Header().Columns().GetScrollWidth();
    ScrollBy(static_cast<int64_t>(UseRightToLeftAlignment() ? -amount : amount), 0);
  } else {
    const double amount = ((shift & ssCtrl) || lines == WHEEL_PAGESCROLL) ? factor * clientHeight_
                                                                           : factor * lines * core_->DefaultNodeHeight();
    ScrollBy(0, static_cast<int64_t>(amount));
  }
  return true;
}

int TBaseLazyTree::HorizontalBarAllowance() {
  if (!TWinControl::HandleAllocated() || !ScrollBarOptions.AllowsHorizontal() || ScrollBarOptions.AlwaysVisible() ||
      (GetWindowLongW(handle_, GWL_STYLE) & WS_HSCROLL))
    return 0;
  return GetSystemMetrics(SM_CYHSCROLL);
}
