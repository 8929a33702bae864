// The header's height by the mouse: a press on its bottom edge (the two
// pixel rows above the client area and the two below) tracks the height
// while the mouse moves, within the height limits; a double click on the
// edge sets the smallest height. The owner may refuse the edge, each step
// and the double click.
#include "tree/LazyTreesWindow.h"

#include <windowsx.h>

#include "gui/Forms.h"
#include "tree/LazyTreesResources.h"

namespace {
// Runs the height gesture as a small state machine kept in the header's States: a press sets
// hsHeightTrackPending and takes the capture, the first move swaps it for hsHeightTracking, and
// later moves change the height. A release, Escape, a lost capture or a lost focus ends it. True
// from the message handler means the message is used up. Client y is 0 just below the header, so a
// point on the header has a negative y.
TShiftState ModifierShift() { return KeyboardStateToShiftState() & (ssShift | ssCtrl | ssAlt); }

POINT ToPoint(TTreePoint p) { return {static_cast<LONG>(p.X), static_cast<LONG>(p.Y)}; }
}  // namespace

// The edge is free unless the owner's handler clears the flag; without hoHeightResize the owner is
// not even asked.
bool TBaseLazyTree::HeightSplitterAllowed(TTreePoint p) {
  if (!Header().Options().Contains(hoHeightResize)) return false;
  bool allowed = true;
  if (OnCanSplitterResizeHeader) OnCanSplitterResizeHeader(&Header(), ToPoint(p), allowed);
  return allowed;
}

// Ends a pending or a running gesture. The closing event is fired just for a running one, so a
// press that saw no move ends without it. releaseCapture is false when the capture has already
// gone elsewhere.
void TBaseLazyTree::EndHeaderHeightTracking(bool releaseCapture) {
  TLTHeader& header = Header();
  const bool active = header.States.Contains(hsHeightTracking);
  // The states go first: releasing the capture sends WM_CAPTURECHANGED,
  // which must not end the tracking a second time.
  header.States -= THeaderStates{hsHeightTracking, hsHeightTrackPending};
  if (releaseCapture && GetCapture() == handle_) ReleaseCapture();
  if (active && OnAfterHeaderHeightTracking) OnAfterHeaderHeightTracking(&header);
}

bool TBaseLazyTree::HandleHeaderHeightMessage(TMessage& m) {
  TLTHeader& header = Header();
  const bool tracking = header.States.Intersects({hsHeightTrackPending, hsHeightTracking});
  // A gesture under way is still served when the header is hidden meanwhile, so that its states
  // and the capture get cleared.
  if (!tracking && !header.Options().Contains(hoVisible)) return false;
  // The message's point in client coordinates (non-client messages carry screen points).
  auto clientPoint = [&](bool screen) {
    POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    if (screen) ::ScreenToClient(handle_, &p);
    return TTreePoint{p.x, p.y};
  };
  switch (m.Msg) {
    case WM_SETCURSOR: {
      if (tracking) {
        m.Result = 1;
        return true;
      }
      const UINT hit = LOWORD(m.LParam);
      if (hit != HTBORDER && hit != HTCLIENT) return false;
      // WM_SETCURSOR carries a hit code but no point, so the position is asked of the system.
      POINT c;
      GetCursorPos(&c);
      ::ScreenToClient(handle_, &c);
      const TTreePoint p{c.x, c.y};
      if (!header.InHeaderSplitterArea(p) || !HeightSplitterAllowed(p)) return false;
      ::SetCursor(HeaderCursor(Screen->Cursors(crVertSplit)));
      m.Result = 1;
      return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool nonClient = m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCLBUTTONDBLCLK;
      if (nonClient && m.WParam != HTBORDER) return false;
      const TTreePoint p = clientPoint(nonClient);
      if (!header.InHeaderSplitterArea(p)) return false;
      const TShiftState shift = ModifierShift();
      // Windows sends the double click in place of the second press, so this branch must end here
      // rather than start a tracking.
      if (m.Msg == WM_NCLBUTTONDBLCLK || m.Msg == WM_LBUTTONDBLCLK) {
        // Without hoHeightDblClickResize the double click is the columns'.
        if (!header.Options().Contains(hoHeightDblClickResize) || header.DefaultHeight() <= 0) return false;
        POINT q = ToPoint(p);
        bool allowed = true;
        if (OnHeaderHeightDblClickResize) OnHeaderHeightDblClickResize(&header, q, shift, allowed);
        if (allowed) {
          header.SetHeight(header.MinHeight());
          UpdateWindow(handle_);
        }
        m.Result = 0;
        return true;
      }
      if (!HeightSplitterAllowed(p)) return false;
      if (header.Columns().HoverIndex != ColumnNone) {
        header.Columns().HoverIndex = ColumnNone;
        InvalidateHeader(ColumnNone, false);
      }
      if (OnBeforeHeaderHeightTracking) OnBeforeHeaderHeightTracking(&header, shift);
      header.States.Include(hsHeightTrackPending);
      SetCapture(handle_);
      // Part of the edge lies below the header; a press there starts the tracking without a header
      // mouse event. Adding the height turns client y into header y.
      if (header.InHeader(p) && OnHeaderMouseDown)
        OnHeaderMouseDown(&header, mbLeft, shift, static_cast<int>(p.X), static_cast<int>(p.Y + header.Height()));
      m.Result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!tracking) return false;
      if (header.States.Contains(hsHeightTrackPending)) {
        // The first move only turns the press into tracking.
        KillTimer(handle_, HeaderHoverTimer);
        header.States.Exclude(hsHeightTrackPending);
        header.States.Include(hsHeightTracking);
      } else {
        POINT p = ToPoint(clientPoint(false));
        bool allowed = true;
        if (OnHeaderHeightTracking) OnHeaderHeightTracking(&header, p, ModifierShift(), allowed);
        if (allowed && p.y != 0) {
          // The client's top moves with the header, so p.y is the distance still to go. At height
          // 19 with the mouse at y 5 the height becomes 24, and the same mouse spot is then y 0,
          // which the test above skips.
          header.SetHeight(header.Height() + p.y);
          UpdateWindow(handle_);
        }
      }
      m.Result = 0;
      return true;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: {
      if (!tracking) return false;
      const bool nonClient = m.Msg == WM_NCLBUTTONUP;
      const TTreePoint p = clientPoint(nonClient);
      const TShiftState shift = nonClient ? ModifierShift() : KeysToShiftState(m.WParam) & (ssShift | ssCtrl | ssAlt);
      const bool active = header.States.Contains(hsHeightTracking);
      // Cleared before the release of the capture, so that the WM_CAPTURECHANGED it causes finds
      // no tracking and the closing event comes once, below.
      header.States -= THeaderStates{hsHeightTracking, hsHeightTrackPending};
      if (GetCapture() == handle_) ReleaseCapture();
      if (OnHeaderMouseUp)
        OnHeaderMouseUp(&header, mbLeft, shift, static_cast<int>(p.X), static_cast<int>(p.Y + header.Height()));
      if (active && OnAfterHeaderHeightTracking) OnAfterHeaderHeightTracking(&header);
      m.Result = 0;
      return true;
    }
    case WM_KEYDOWN:
      if (!tracking || m.WParam != VK_ESCAPE) return false;
      EndHeaderHeightTracking(true);
      m.Result = 0;
      return true;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      // False lets the message go on to the other handlers, which have their own state to end.
      if (tracking) EndHeaderHeightTracking(true);
      return false;
    case WM_CAPTURECHANGED:
      if (tracking && reinterpret_cast<HWND>(m.LParam) != handle_) EndHeaderHeightTracking(false);
      return false;
  }
  return false;
}
