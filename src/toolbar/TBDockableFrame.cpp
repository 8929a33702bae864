// Dockable windows: the docked frame (size, hit codes, painting, drag
// handle and close button) and the window's messages.
#include <windowsx.h>

#include <algorithm>

#include "toolbar/TBCommonWin.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBDock.h"

void TTBCustomDockableWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WinClassName = L"TTBDockableWindow";
  Params.Style |= WS_CLIPCHILDREN;
  // Double clicks on the drag handle undock; the contents repaint themselves.
  Params.WindowClassStyle = (Params.WindowClassStyle | CS_DBLCLKS) & ~(CS_HREDRAW | CS_VREDRAW);
}

// A window docked before its handle existed could not have its frame recalculated then, so that
// happens here, once the base has finished creating the handle.
void TTBCustomDockableWindow::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  if (FDocked) RecalcNCArea();
}

// The frame needs a handle, but the dock lays out its toolbars even without one.
void TTBCustomDockableWindow::RecalcNCArea() {
  if (HandleAllocated()) RecalcFrame(this);
  if (FDocked && FCurrentDock) FCurrentDock->ArrangeToolbars();
}

void TTBCustomDockableWindow::SetVisible(bool Value) {
  // Setting the same value again sends nothing, so OnVisibleChanged fires on real changes only.
  // The field is set before the message, so the handlers already see the new state.
  if (Value == visible_) return;
  visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value);
}

void TTBCustomDockableWindow::Paint() {
  if (!(ComponentState() & csDesigning)) return;
  RECT r;
  GetClientRect(handle_, &r);
  HDC dc = Canvas()->Handle();
  // Declared before the selections, so it is destroyed after them; GDI cannot delete a pen that is
  // still selected into a DC.
  const TOwnedPen pen(CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW)));
  const TSelectedObject selectedPen(dc, pen), selectedBrush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

// ---------------------------------------------------------------------------
// Painting the docked frame.

void TTBCustomDockableWindow::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) {
  // WMNCPaint comes here for the screen with an update region, DockableNCPaintProc with a DC to
  // print into and no region. A floating window has no docked frame to draw.
  if (!FDocked || !HandleAllocated()) return;
  const TFrameDC dc(handle_, DrawToDC ? ADC : nullptr);
  if (!dc) return;
  const TSavedDC saved(dc);
  if (!DrawToDC) {
    SelectNCUpdateRgn(handle_, dc, Clip);
    TPoint tl, br;
    // Cutting out the client area keeps the frame's fill from painting over the contents. With tl
    // (11, 2), br (2, 2) and a window of 200 x 30, the excluded rectangle is 11, 2 to 198, 28.
    GetDockedNCArea(tl, br, FCurrentDock->Vertical());
    ExcludeClipRect(dc, tl.x, tl.y, width_ - br.x, height_ - br.y);
  }
  PaintDockedFrame(dc);
}

// Coordinates are relative to the window's top left corner, not the client area's. The parts go
// from back to front: fill, border, drag handle, then the close button on top, so the order
// matters.
void TTBCustomDockableWindow::PaintDockedFrame(HDC DC) {
  RECT r{0, 0, width_, height_};
  const bool vertical = FCurrentDock && FCurrentDock->Vertical();
  const bool allowDrag = FCurrentDock && FCurrentDock->AllowDrag();
  const bool background =
      FCurrentDock && FCurrentDock->UsingBackground() && FCurrentDock->BackgroundOnToolbars();
  const TOwnedBrush face = SolidBrush(ColorToRGB(Color()));
  // The ring inside the border and the handle area: the dock's background
  // shows through, or the window's colour.
  if (background) {
    POINT o{0, 0};
    MapWindowPoints(handle_, FCurrentDock->Handle(), &o, 1);
    RECT dr;
    GetClientRect(FCurrentDock->Handle(), &dr);
    FCurrentDock->DrawBackground(DC, OffsetRectBy(dr, -o.x - 0, -o.y - 0));
  } else {
    FillRect(DC, &r, face);
  }
  // Without a border the outermost pixel ring is still painted, in the window's colour, even where
  // the dock's background was drawn.
  if (FBorderStyle == bsSingle)
    DrawEdge(DC, &r, BDR_RAISEDINNER, BF_RECT);
  else
    FrameRect(DC, &r, face);
  if (allowDrag) {
    const int h = DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle);
    const int offset = DragHandleOffset(FCloseButtonWhenDocked, FDragHandleStyle);
    // The length along the handle, less 2 pixels at either end. With a height of 30 this is 26, so
    // a bar runs from 1 to 29, just inside the outer ring; the single style is trimmed to 2 to 28.
    const int clientLength = vertical ? width_ - 4 : height_ - 4;
    if (FDragHandleStyle != dhNone) {
      const int bars = FDragHandleStyle == dhDouble ? 2 : 1;
      int start = 1, end = 1 + clientLength + 2;
      if (FDragHandleStyle == dhSingle) {
        ++start;
        --end;
      }
      // The bars make room for the button: in a vertical dock they lie along the top and stop
      // short on the right, otherwise they stand at the left and begin 2 pixels below the button.
      if (FCloseButtonWhenDocked) {
        if (vertical)
          end -= h - 2;
        else
          start = GetDockedCloseButtonRect(false).bottom + 2;
      }
      const TOwnedPen light = SolidPen(1, GetSysColor(COLOR_BTNHIGHLIGHT));
      for (int b = 0; b < bars; ++b) {
        // Bars are 3 pixels wide at a 3 pixel pitch, so two of them touch: with an offset of 2
        // they cover 2 to 5 and 5 to 8.
        const int across = offset + 3 * b;
        RECT bar = vertical ? RECT{start, across, end, across + 3} : RECT{across, start, across + 3, end};
        // In a very small window the button can use up the whole length, which leaves no bar to
        // draw.
        if (bar.right <= bar.left || bar.bottom <= bar.top) continue;
        DrawEdge(DC, &bar, BDR_RAISEDINNER, BF_RECT);
        // A highlight pixel at the bar's far end.
        TSelectedObject selected(DC, light);
        // LineTo leaves out its end point, so each of these lines sets exactly one pixel.
        if (vertical) {
          MoveToEx(DC, bar.right - 1, bar.top, nullptr);
          LineTo(DC, bar.right - 1, bar.top + 1);
        } else {
          MoveToEx(DC, bar.left, bar.bottom - 1, nullptr);
          LineTo(DC, bar.left + 1, bar.bottom - 1);
        }
      }
    }
    if (FCloseButtonWhenDocked) {
      RECT c = GetDockedCloseButtonRect(vertical);
      // The button gets its own ground, because the dock's background may lie beneath it. The
      // pressed edge takes precedence over the hover edge.
      FillRect(DC, &c, face);
      if (FCloseButtonDown)
        DrawEdge(DC, &c, BDR_SUNKENOUTER, BF_RECT);
      else if (FCloseButtonHover)
        DrawEdge(DC, &c, BDR_RAISEDINNER, BF_RECT);
      // An 8 x 8 cross in the button text colour.
      const int x = c.left + (c.right - c.left - 8) / 2 + (FCloseButtonDown ? 1 : 0);
      // In a button 12 pixels high the cross starts 2 pixels down; while pressed it moves one
      // pixel right and down.
      const int y = c.top + (c.bottom - c.top - 8) / 2 + (FCloseButtonDown ? 1 : 0);
      const TOwnedPen pen = SolidPen(1, GetSysColor(COLOR_BTNTEXT));
      TSelectedObject selected(DC, pen);
      // Each diagonal is two strokes one pixel apart, to make it thicker. As LineTo omits the end
      // point, the first falling stroke ends at x + 7, y + 7 and the first rising one at x, y + 7.
      for (int i = 0; i < 2; ++i) {
        MoveToEx(DC, x + i, y, nullptr);
        LineTo(DC, x + 8, y + 8 - i);
        MoveToEx(DC, x + 7 - i, y, nullptr);
        LineTo(DC, x - 1, y + 8 - i);
      }
    }
  }
}

namespace {

void DockableNCPaintProc(HWND, HDC DC, void* AppData) {
  // AppData is the window that WMPrint passed along as this.
  static_cast<TTBCustomDockableWindow*>(AppData)->DrawNCArea(true, DC, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Non-client messages.

void TTBCustomDockableWindow::WMNCCalcSize(TMessage& Message) {
  if (!FDocked || !FCurrentDock) {
    DefaultHandler(Message);
    return;
  }
  // LParam points to a RECT or to NCCALCSIZE_PARAMS, depending on WParam. The latter begins with
  // the proposed window rectangle, so one cast serves both; shrinking it in place gives Windows
  // the client area.
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  TPoint tl, br;
  GetDockedNCArea(tl, br, FCurrentDock->Vertical());
  DeflateByNCArea(*r, tl, br);
  Message.Result = 0;
}

void TTBCustomDockableWindow::WMNCPaint(TMessage& Message) {
  if (!FDocked) {
    DefaultHandler(Message);
    return;
  }
  DrawNCArea(false, nullptr, reinterpret_cast<HRGN>(Message.WParam));
  Message.Result = 0;
}

void TTBCustomDockableWindow::WMPrint(TMessage& Message) {
  HandleWMPrint(handle_, Message, DockableNCPaintProc, this);
}

void TTBCustomDockableWindow::WMNCHitTest(TMessage& Message) {
  if (!FDocked || !FCurrentDock) {
    DefaultHandler(Message);
    return;
  }
  RECT wr;
  GetWindowRect(handle_, &wr);
  // The signed macros matter: on a monitor left of or above the primary one, screen coordinates
  // are negative.
  const TPoint p = MakePoint(GET_X_LPARAM(Message.LParam) - wr.left, GET_Y_LPARAM(Message.LParam) - wr.top);
  TPoint tl, br;
  const bool vertical = FCurrentDock->Vertical();
  GetDockedNCArea(tl, br, vertical);
  const TRect client = MakeRect(tl.x, tl.y, width_ - br.x, height_ - br.y);
  const int code = DockedHitTest(p, client, FCurrentDock->AllowDrag(), FCloseButtonWhenDocked,
                                 GetDockedCloseButtonRect(vertical));
  // Windows hands this code back in WParam of the non-client mouse messages and in the low word of
  // WM_SETCURSOR's LParam, which is how the other handlers recognise the handle and the close
  // button.
  Message.Result = code == kTBHitClient ? HTCLIENT : code;
}

void TTBCustomDockableWindow::WMSetCursor(TMessage& Message) {
  if (FDocked && FCurrentDock && LOWORD(Message.LParam) == kTBHitDragHandle && FCurrentDock->AllowDrag() &&
      FDragHandleStyle != dhNone) {
    // WM_SETCURSOR carries no position, so it is asked for and made relative to the window.
    POINT p;
    GetCursorPos(&p);
    RECT wr;
    GetWindowRect(handle_, &wr);
    const TPoint wp = MakePoint(p.x - wr.left, p.y - wr.top);
    if (InDragHandleCursorArea(wp, DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle),
                               FCurrentDock->Vertical())) {
      ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      // A nonzero result stops Windows from choosing another cursor.
      Message.Result = 1;
      return;
    }
  }
  // Calls the base directly; this class's own WndProc would lead straight back here.
  TCustomControl::WndProc(Message);
}

void TTBCustomDockableWindow::SetCloseButtonState(bool Pressed) {
  if (Pressed == FCloseButtonDown) return;
  FCloseButtonDown = Pressed;
  // RDW_FRAME works only together with RDW_INVALIDATE. It brings a WM_NCPAINT, and thus
  // DrawNCArea, while the child windows are left alone.
  if (HandleAllocated()) RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void TTBCustomDockableWindow::UpdateHoverState(bool Hover) {
  if (Hover == FCloseButtonHover) return;
  FCloseButtonHover = Hover;
  if (FDocked && FCloseButtonWhenDocked && HandleAllocated())
    RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void TTBCustomDockableWindow::WMNCLButtonDown(TMessage& Message) {
  const int code = static_cast<int>(Message.WParam);
  if (code == kTBHitCloseButton && FDocked) {
    RECT c = GetDockedCloseButtonRect(FCurrentDock->Vertical());
    RECT wr;
    GetWindowRect(handle_, &wr);
    // The rectangle is relative to the window; adding the window's corner gives screen
    // coordinates.
    OffsetRect(&c, wr.left, wr.top);
    if (TrackCloseButton(handle_, c, [this](bool inside) { SetCloseButtonState(inside); })) RequestClose();
    Message.Result = 0;
    return;
  }
  if (code == kTBHitDragHandle && IsMovable()) {
    // Non-client messages carry screen coordinates, but BeginMoving takes client ones, as
    // MouseDown passes them. On the handle, which lies outside the client area, x or y comes out
    // negative; MeasureGrip converts back, so this does no harm.
    POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    ::ScreenToClient(handle_, &p);
    BeginMoving(p.x, p.y);
    Message.Result = 0;
    return;
  }
  DefaultHandler(Message);
}

void TTBCustomDockableWindow::WMNCLButtonDblClk(TMessage& Message) {
  if (static_cast<int>(Message.WParam) == kTBHitDragHandle) {
    DoubleClick();
    Message.Result = 0;
    return;
  }
  // A quick second press on the close button is a press like the first.
  if (static_cast<int>(Message.WParam) == kTBHitCloseButton) {
    WMNCLButtonDown(Message);
    return;
  }
  DefaultHandler(Message);
}

void TTBCustomDockableWindow::WMNCMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  // Moving to another part of the frame clears the hover state as well.
  UpdateHoverState(static_cast<int>(Message.WParam) == kTBHitCloseButton);
  // Leave tracking ends with each leave message, so it is requested again on the first move after
  // one; the flag avoids asking on every move.
  if (!trackingNCLeave_) trackingNCLeave_ = TrackMouseLeave(handle_, TME_LEAVE | TME_NONCLIENT);
}

void TTBCustomDockableWindow::WMNCMouseLeave(TMessage& Message) {
  trackingNCLeave_ = false;
  // While a window has the mouse captured, as during a press, leaving the frame does not end the
  // hover state.
  if (!GetCapture()) UpdateHoverState(false);
  DefaultHandler(Message);
}

void TTBCustomDockableWindow::WMNCRButtonUp(TMessage& Message) {
  // Both messages carry screen coordinates in LParam, so it is passed on unchanged.
  SendMessageW(handle_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle_), Message.LParam);
  Message.Result = 0;
}

void TTBCustomDockableWindow::WMContextMenu(TMessage& Message) { TCustomControl::WndProc(Message); }

void TTBCustomDockableWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !IsMovable()) return;
  // A press on a child control belongs to that control; only the empty area moves the window.
  bool exists = false;
  ControlExistsAtPos(MakePoint(X, Y), exists);
  if (exists) return;
  if (Shift & ssDouble) {
    DoubleClick();
  } else {
    BeginMoving(X, Y);
    // The drag loop consumes the real button release, so the base, which has seen the press, gets
    // a matching one at a point outside the client area.
    MouseUp(mbLeft, 0, -1, -1);
  }
}

// ---------------------------------------------------------------------------
void TTBCustomDockableWindow::WndProc(TMessage& Message) {
  // Cases that return have dealt with the message completely; those that break still pass it to
  // the base below.
  switch (Message.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    case WM_PRINT: WMPrint(Message); return;
    case WM_NCHITTEST: WMNCHitTest(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_NCLBUTTONDOWN: WMNCLButtonDown(Message); return;
    case WM_NCLBUTTONDBLCLK: WMNCLButtonDblClk(Message); return;
    case WM_NCMOUSEMOVE: WMNCMouseMove(Message); return;
    case WM_NCMOUSELEAVE: WMNCMouseLeave(Message); return;
    case WM_NCRBUTTONUP: WMNCRButtonUp(Message); return;
    // A client move means the pointer is no longer on the close button, which lies in the frame.
    case WM_MOUSEMOVE:
      UpdateHoverState(false);
      break;
    case CM_MOUSELEAVE:
      UpdateHoverState(false);
      break;
    case WM_MOVE:
      // The base handles the move first, so that MovedEvent comes after it.
      TCustomControl::WndProc(Message);
      MovedEvent();
      return;
    case WM_ERASEBKGND:
      if (FDocked && FCurrentDock && FCurrentDock->UsingBackground() && FCurrentDock->BackgroundOnToolbars()) {
        // Shifts the dock's client rectangle into this window's coordinates, so the background
        // runs on without a seam. For a client origin at 40, 3 in a dock of 800 x 26 it becomes
        // -40, -3 to 760, 23.
        POINT o{0, 0};
        MapWindowPoints(handle_, FCurrentDock->Handle(), &o, 1);
        RECT dr;
        GetClientRect(FCurrentDock->Handle(), &dr);
        FCurrentDock->DrawBackground(reinterpret_cast<HDC>(Message.WParam), OffsetRectBy(dr, -o.x, -o.y));
        Message.Result = 1;
        return;
      }
      break;
    case CM_VISIBLECHANGED:
      // The dock's list is brought up to date before the window itself is shown or hidden, and the
      // event comes last. At design time the list is left as it is.
      if (!(ComponentState() & csDesigning) && FCurrentDock) FCurrentDock->UpdateVisibleList(this, false);
      UpdateVisibility();
      if (OnVisibleChanged) OnVisibleChanged(this);
      return;
    case CM_TEXTCHANGED:
      if (FFloatParent) FFloatParent->SetCaption(GetText());
      break;
    case CM_COLORCHANGED:
      // The frame is painted in the window's colour too, so a repaint of the client area would not
      // be enough.
      TCustomControl::WndProc(Message);
      RedrawEntirely(this);
      return;
  }
  TCustomControl::WndProc(Message);
}
