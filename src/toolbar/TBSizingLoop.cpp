// The capture loops that size a floating frame and track a close button.
#include <algorithm>
#include <optional>

#include "toolbar/TBCommonWin.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBDock.h"

// Reports the cursor's state at the start and on moves, and always ends with a false notice, so
// the caller's button does not stay pressed. The result is true only when the loop was accepted
// and the release fell inside ScreenRect.
bool TrackCloseButton(HWND Wnd, const TRect& ScreenRect, const std::function<void(bool Inside)>& Notify) {
  POINT p;
  GetCursorPos(&p);
  Notify(RectContains(ScreenRect, p));
  SetCapture(Wnd);
  TDragCapture drag;
  drag.EveryMove = true;
  drag.Moved = [&](POINT cursor) { Notify(RectContains(ScreenRect, cursor)); };
  // Keys are swallowed while the button is tracked; other messages go on, so windows can still
  // paint.
  drag.Other = [](const MSG& msg) {
    return msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST ? TCaptureStep::Skip : TCaptureStep::Dispatch;
  };
  const TDragCaptureResult end = RunDragCapture(Wnd, p, drag);
  const bool result = end.Accepted && RectContains(ScreenRect, end.ReleasedAt);
  // Another window may have taken the capture meanwhile; that one must keep it.
  if (GetCapture() == Wnd) ReleaseCapture();
  Notify(false);
  return result;
}

void TTBCustomDockableWindow::BeginSizing(TTBSizeHandle ASizeHandle) {
  if (!FFloating || !FFloatParent || !FFloatParent->HandleAllocated()) return;
  TTBFloatingWindowParent* fp = FFloatParent;
  HWND fw = fp->Handle();
  // The client limits as limits of the frame.
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
  GetMinMaxSize(minW, minH, maxW, maxH);
  TPoint frame = MakePoint(0, 0);
  AddFloatingNCAreaToSize(frame);
  const TPoint minSize = MakePoint(minW + frame.x, minH + frame.y);
  // A maximum of 0 means no limit and must stay 0: adding a frame of 8 would turn it into a limit
  // of 8.
  const TPoint maxSize = MakePoint(maxW > 0 ? maxW + frame.x : 0, maxH > 0 ? maxH + frame.y : 0);
  RECT sr;
  GetWindowRect(fw, &sr);
  const TRect start = sr;
  SizingBegin(ASizeHandle);
  // Pairs SizingEnd with SizingBegin on every way out, including the early return when the capture
  // fails.
  struct TEnd {
    TTBCustomDockableWindow* W;
    ~TEnd() { W->SizingEnd(); }
  } endSizing{this};

  SetCapture(fw);
  if (GetCapture() != fw) return;
  const bool clip = (FDockableWindowStyles & tbdsResizeClipCursor) && !UsingMultipleMonitors();
  if (clip) {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ClipCursor(&screen);
  }
  const bool smooth = FSmoothDrag;
  std::optional<TWindowDC> desktop;  // the outline's, while it is drawn
  if (!smooth) {
    // The lock stops other windows from painting over the outline; the device context needs
    // DCX_LOCKWINDOWUPDATE to draw in spite of it.
    LockWindowUpdate(GetDesktopWindow());
    desktop.emplace(GetDesktopWindow(), DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  }
  const int thickness = GetFloatingBorderSize().x;
  POINT startCursor;
  GetCursorPos(&startCursor);
  TRect current = start;
  bool outlineShown = false;
  // Resizes the frame first, then fits this window to the client area that results. The update is
  // ended on an exception as well, and the move onto the screen waits until it is over.
  auto apply = [&](const TRect& r) {
    BeginUpdate();
    try {
      SizingApply();
      fp->SetBounds(r.left, r.top, RectWidth(r), RectHeight(r));
      TCustomControl::SetBounds(0, 0, fp->ClientWidth(), fp->ClientHeight());
      SizeChanging(fp->ClientWidth(), fp->ClientHeight());
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    MoveOnScreen(true);
  };
  auto track = [&](POINT cursor) {
    // Measured from the starting rectangle and the whole cursor distance, not from the last step,
    // so errors do not add up.
    TRect r = SizingRect(start, ASizeHandle, cursor.x - startCursor.x, cursor.y - startCursor.y, minSize, maxSize);
    FSizingCursor = cursor;
    SizingTrack(r, start);
    if (RectsEqual(r, current)) return;
    if (smooth) {
      apply(r);
    } else {
      // Passing the previous outline lets the inversion remove it while the new one is drawn; the
      // first time there is none.
      DrawHalftoneInvertRect(*desktop, &r, outlineShown ? &current : nullptr, SIZE{thickness, thickness},
                             SIZE{thickness, thickness});
      outlineShown = true;
    }
    current = r;
  };

  TDragCapture drag;
  drag.Moved = track;
  drag.Other = [](const MSG& msg) {
    const UINT m = msg.message;
    // Escape ends the loop; other keys and leftover mouse messages are dropped.
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) return msg.wParam == VK_ESCAPE ? TCaptureStep::End : TCaptureStep::Skip;
    if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)) return TCaptureStep::Skip;
    return TCaptureStep::Dispatch;
  };
  const bool accepted = RunDragCapture(fw, startCursor, drag).Accepted;
  if (GetCapture() == fw) ReleaseCapture();
  if (clip) ClipCursor(nullptr);
  if (!smooth) {
    if (outlineShown)
      DrawHalftoneInvertRect(*desktop, nullptr, &current, SIZE{0, 0}, SIZE{thickness, thickness});
    // The outline has to be erased before this, while the screen is still as it was when drawn on.
    // The unlock in turn comes before apply, so that the resized frame can paint.
    LockWindowUpdate(nullptr);
    desktop.reset();
    // In outline mode the real frame has not changed yet, so it is sized once here, and a
    // cancelled drag needs no undoing.
    if (accepted && !RectsEqual(current, start)) apply(current);
  } else if (!accepted && !RectsEqual(current, start)) {
    // Cancelled: the frame goes back to the size it started with.
    TRect r = start;
    FSizingCursor = startCursor;
    SizingTrack(r, start);
    apply(start);
  }
}
