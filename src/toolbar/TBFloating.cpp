// The frame of a floating window: its own frame, small caption and close
// button, sizing and moving by them, activation that stays with the form.
#include <windowsx.h>

#include "toolbar/TBCaptionGlyphs.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBDock.h"

// The name carries the low 32 bits of the object's address as eight hex digits, which tells frames
// that exist together apart: an object at 0x1A2B30 ends in _001a2b30.
TTBFloatingWindowParent::TTBFloatingWindowParent(TComponent* AOwner) : TCustomForm(AOwner) {
  borderStyle_ = bsToolWindow;
  borderIcons_ = 0;
  ShowHint = true;
  wchar_t name[64];
  swprintf(name, 64, L"NBFloatingWindowParent_%.8x",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
  SetName(name);
  width_ = 100;
  height_ = 40;
}

// The dockable window is taken out only while this frame is still its parent; one that has already
// moved to another parent is left alone.
TTBFloatingWindowParent::~TTBFloatingWindowParent() {
  Destroying();
  if (FParentForm) RemoveFreeNotification(FParentForm);
  if (FDockableWindow && FDockableWindow->Parent() == this) RemoveControl(FDockableWindow);
}

// Keeps one notification request, for the current form: the old form's is withdrawn before the new
// one is made. Null is accepted and just drops the link.
void TTBFloatingWindowParent::SetParentForm(TCustomForm* Value) {
  if (Value == FParentForm) return;
  if (FParentForm) RemoveFreeNotification(FParentForm);
  FParentForm = Value;
  if (Value) FreeNotification(Value);
}

// Clears the link when the form goes away, so the later tests of FParentForm never meet a dangling
// pointer.
void TTBFloatingWindowParent::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FParentForm)) FParentForm = nullptr;
}

// Empty on purpose of layout: aligning the children here leaves the window inside where it was
// put.
void TTBFloatingWindowParent::AlignControls(TControl*, RECT&) {}

void TTBFloatingWindowParent::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  Params.WinClassName = L"TTBFloatingWindowParent";
  // Assigned outright, so the style bits the base class chose are dropped. The sizing border is
  // added just for a resizable window, as read when the handle is created.
  Params.Style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (FDockableWindow && FDockableWindow->Resizable()) Params.Style |= WS_THICKFRAME;
  // A tool window stays off the taskbar and out of the Alt+Tab list.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  // Without the two redraw bits a change of size does not invalidate the whole client area.
  Params.WindowClassStyle = (Params.WindowClassStyle | CS_DBLCLKS) & ~(CS_HREDRAW | CS_VREDRAW);
  // As a popup owned by the application's window, the frame stays above that window; with no
  // Application it has no owner.
  Params.WndParent = Application ? Application->Handle() : nullptr;
}

// Hiding a frame that has no handle just records the wish; showing one creates the handle first.
void TTBFloatingWindowParent::ShowWithoutActivation(bool Show) {
  FShouldShow = Show;
  if (!HandleAllocated()) {
    if (!Show) return;
    HandleNeeded();
  }
  // Set directly, and WndProc ignores CM_SHOWINGCHANGED, so the showing itself is left to the
  // SetWindowPos call below, which changes neither activation nor Z order.
  visible_ = Show;
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                   SWP_NOOWNERZORDER);
}

// ---------------------------------------------------------------------------
// The frame.

TRect TTBFloatingWindowParent::CaptionRect() {
  if (!FDockableWindow) return MakeRect(0, 0, 0, 0);
  return FloatingCaptionRect(FDockableWindow->GetFloatingBorderSize(), ClientWidth(), GetSystemMetrics(SM_CYSMCAPTION),
                             FDockableWindow->CloseButton());
}

// Does not ask whether the window wants a close button; PaintFrame tests that before it uses the
// result.
TRect TTBFloatingWindowParent::CloseButtonRect() {
  if (!FDockableWindow) return MakeRect(0, 0, 0, 0);
  return FloatingCloseButtonRect(FDockableWindow->GetFloatingBorderSize(), ClientWidth(),
                                 GetSystemMetrics(SM_CYSMCAPTION));
}

// A hidden frame is skipped, as WM_NCPAINT paints all parts once it is shown.
void TTBFloatingWindowParent::RedrawNCArea(unsigned RedrawWhat) {
  if (!HandleAllocated() || !IsWindowVisible(handle_)) return;
  const TWindowDC dc(handle_, TDCArea::Window);
  if (!dc) return;
  DrawNCArea(true, dc, nullptr, RedrawWhat);
}

// RedrawWhat is a set of bits: 1 the border, 2 the caption, 4 the close button, so 7 paints
// everything. Coordinates count from the window's top left corner, as in a window DC.
void TTBFloatingWindowParent::PaintFrame(HDC DC, unsigned RedrawWhat) {
  if (!FDockableWindow) return;
  RECT r;
  GetWindowRect(handle_, &r);
  OffsetRect(&r, -r.left, -r.top);
  const TPoint border = FDockableWindow->GetFloatingBorderSize();
  const bool showCaption = FDockableWindow->ShowCaption();
  const bool closeButton = FDockableWindow->CloseButton() && showCaption;
  // The caption's look comes from the dockable window's own setting and not from whether this
  // frame is the active window.
  const bool active = !FDockableWindow->InactiveCaption();
  if (RedrawWhat & 1) {
    RECT inner{border.x, border.y, r.right - border.x, r.bottom - border.y};
    const TSavedDC saved(DC);
    // Leaves just the ring to be filled: with a 4 pixel border, a 200 by 100 frame excludes 4,4 to
    // 196,96. The exclusion is confined to this block so that it does not clip the caption and
    // button below.
    ExcludeClipRect(DC, inner.left, inner.top, inner.right, inner.bottom);
    FillRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &r, EDGE_RAISED, BF_RECT);
  }
  if (!showCaption) return;
  const TRect caption = CaptionRect();
  if (RedrawWhat & 2) {
    RECT c = caption;
    BOOL gradient = FALSE;
    SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    UINT flags = DC_SMALLCAP | DC_TEXT | (active ? DC_ACTIVE : 0) | (gradient ? DC_GRADIENT : 0);
    DrawCaption(handle_, DC, &c, flags);
    // A line of the button face under the caption.
    RECT line{caption.left, caption.bottom, caption.right + (closeButton ? RectWidth(CloseButtonRect()) : 0),
              caption.bottom + 1};
    // The caption rectangle stops short of the button, so the line is lengthened by the button's
    // width: a caption ending at 180 with a button 16 wide gives a line ending at 196.
    FillRect(DC, &line, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (closeButton && (RedrawWhat & 4)) {
    RECT b = CloseButtonRect();
    // The margin around the button in the caption's colour.
    BOOL gradient = FALSE;
    SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    // With gradients on, the gradient colour is the one at the caption's right end, so the margin
    // continues the caption without a step.
    const int color = active ? (gradient ? COLOR_GRADIENTACTIVECAPTION : COLOR_ACTIVECAPTION)
                             : (gradient ? COLOR_GRADIENTINACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillRect(DC, &b, GetSysColorBrush(color));
    RECT glyph = b;
    InflateRect(&glyph, -2, -2);
    DrawCaptionButton(DC, glyph, DFCS_CAPTIONCLOSE | (FCloseButtonDown ? DFCS_PUSHED : 0));
  }
}

// Paints either into the caller's DC or, with DrawToDC false, into the frame's own, clipped to the
// update region in Clip. The DC state is saved first because the clipping below must not stay
// behind in a DC the caller goes on using.
void TTBFloatingWindowParent::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip, unsigned RedrawWhat) {
  if (!HandleAllocated()) return;
  const TFrameDC dc(handle_, DrawToDC ? ADC : nullptr);
  if (!dc) return;
  const TSavedDC saved(dc);
  if (!DrawToDC) SelectNCUpdateRgn(handle_, dc, Clip);
  // The client area belongs to the window inside.
  RECT wr, cr;
  GetWindowRect(handle_, &wr);
  GetClientRect(handle_, &cr);
  POINT o{0, 0};
  ::ClientToScreen(handle_, &o);
  // Turns the client area into window coordinates: a frame at 100,100 whose client origin is at
  // 104,120 and measures 192 by 76 excludes 4,20 to 196,96.
  ExcludeClipRect(dc, o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right, o.y - wr.top + cr.bottom);
  PaintFrame(dc, RedrawWhat);
}

// AppData is the frame itself, handed over with the WM_PRINT case in WndProc.
void TTBFloatingWindowParent::FloatingNCPaintProc(HWND, HDC DC, void* AppData) {
  static_cast<TTBFloatingWindowParent*>(AppData)->DrawNCArea(true, DC, nullptr, 7);
}

// ---------------------------------------------------------------------------
// Messages.

void TTBFloatingWindowParent::WndProc(TMessage& Message) {
  TTBCustomDockableWindow* w = FDockableWindow;
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      if (w) return WMNCCalcSize(Message);
      break;
    case WM_NCPAINT:
      DrawNCArea(false, nullptr, reinterpret_cast<HRGN>(Message.WParam), 7);
      Message.Result = 0;
      return;
    // TRUE lets the change of activation go ahead, and skipping the base class keeps the system
    // from drawing its standard caption over this one.
    case WM_NCACTIVATE:
      // The caption's look follows the form, not this window's activation.
      Message.Result = TRUE;
      return;
    case WM_PRINT:
      HandleWMPrint(handle_, Message, FloatingNCPaintProc, this);
      return;
    case WM_SETTEXT:
      // The new text has to be stored before the caption is drawn, since DrawCaption reads it from
      // the window.
      DefaultHandler(Message);
      DrawNCArea(false, nullptr, nullptr, 2);
      return;
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_NCHITTEST:
      if (w) return WMNCHitTest(Message);
      break;
    case WM_NCLBUTTONDBLCLK:
      if (w && static_cast<int>(Message.WParam) == kTBHitFloatingCaption) {
        w->DoubleClick();
        Message.Result = 0;
        return;
      }
      // A double click on the close button is another press.
      if (w && static_cast<int>(Message.WParam) == kTBHitCloseButton && WMNCLButtonDown(Message)) return;
      break;
    case WM_NCLBUTTONDOWN:
      if (w && WMNCLButtonDown(Message)) return;
      break;
    case WM_NCRBUTTONUP:
      if (w && w->HandleAllocated()) {
        // Both messages carry the pointer in screen coordinates, so LParam is passed on unchanged.
        SendMessageW(w->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->Handle()), Message.LParam);
        Message.Result = 0;
        return;
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      // Lifts the system's minimum window size, which would otherwise hold a small frame wider
      // than its contents.
      mm->ptMinTrackSize = {1, 1};
      mm->ptMaxTrackSize = {32767, 32767};
      Message.Result = 0;
      return;
    }
    case WM_CLOSE: {
      // Closing the frame closes the form the window belongs to.
      TCustomForm* f = MDIParentOf(FParentForm);
      // Posted, not sent, so the form closes after this message has returned and not while the
      // frame is still handling it.
      if (f && f->HandleAllocated()) PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
      Message.Result = 0;
      return;
    }
    case WM_MOVE:
      TCustomForm::WndProc(Message);
      if (w && HandleAllocated() && w->Parent() == this) {
        RECT r;
        // The position is read from the window because WM_MOVE reports the corner of the client
        // area, not of the frame. It is stored only while the dockable window is a child of this
        // frame.
        GetWindowRect(handle_, &r);
        w->FFloatingPosition = MakePoint(r.left, r.top);
        w->MovedEvent();
      }
      return;
    case WM_SIZE:
      TCustomForm::WndProc(Message);
      return;
    case WM_MOUSEACTIVATE: return WMMouseActivate(Message);
    case WM_ACTIVATE: return WMActivate(Message);
    case CM_DIALOGKEY:
      // Plain Escape gives the focus back to the form; with Shift, Ctrl or Alt held the key goes
      // on to the base class.
      if (Message.WParam == VK_ESCAPE && !(KeyboardStateToShiftState() & (ssShift | ssCtrl | ssAlt)) && FParentForm &&
          FParentForm->CanFocus()) {
        FParentForm->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    case CM_SHOWINGCHANGED:
      return;
  }
  TCustomForm::WndProc(Message);
}

// The client area inside the frame the window asks for.
void TTBFloatingWindowParent::WMNCCalcSize(TMessage& Message) {
  // LParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast serves
  // both forms of the message.
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  TPoint tl, br;
  FDockableWindow->GetFloatingNCArea(tl, br);
  DeflateByNCArea(*r, tl, br);
  Message.Result = 0;
}

void TTBFloatingWindowParent::WMNCHitTest(TMessage& Message) {
  TTBCustomDockableWindow* w = FDockableWindow;
  RECT wr;
  GetWindowRect(handle_, &wr);
  TTBFloatingHitInput in;
  // The signed macros matter on a monitor left of or above the primary one, where screen
  // coordinates are negative. All rectangles and points given to the test are relative to the
  // window's corner.
  in.Point = MakePoint(GET_X_LPARAM(Message.LParam) - wr.left, GET_Y_LPARAM(Message.LParam) - wr.top);
  in.WindowSize = MakePoint(wr.right - wr.left, wr.bottom - wr.top);
  RECT cr;
  GetClientRect(handle_, &cr);
  POINT o{0, 0};
  ::ClientToScreen(handle_, &o);
  in.ClientRect = OffsetRectBy(cr, o.x - wr.left, o.y - wr.top);
  in.BorderSize = w->GetFloatingBorderSize();
  in.SmallCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
  in.ShowCaption = w->ShowCaption();
  in.CloseButton = w->CloseButton();
  in.Resizable = w->Resizable();
  in.EightCorner = (w->DockableWindowStyles() & tbdsResizeEightCorner) != 0;
  const int code = FloatingHitTest(in);
  // Codes other than the client one are returned as they are; the system sends them back as WParam
  // of the button messages, where WMNCLButtonDown compares them.
  Message.Result = code == kTBHitClient ? HTCLIENT : code;
}

// A press on the frame: sizing at an edge, the close button, or moving by
// the caption. False when the press is none of these.
bool TTBFloatingWindowParent::WMNCLButtonDown(TMessage& Message) {
  TTBCustomDockableWindow* w = FDockableWindow;
  const int code = static_cast<int>(Message.WParam);
  if (code >= kTBHitLeft && code <= kTBHitBottomRight) {
    // Relies on the size handles being numbered in the same order as the hit codes, kTBHitLeft
    // giving handle 0. For a fixed size window the press is still consumed.
    if (w->Resizable()) w->BeginSizing(static_cast<TTBSizeHandle>(code - kTBHitLeft));
    Message.Result = 0;
    return true;
  }
  if (code == kTBHitCloseButton) {
    RECT b = CloseButtonRect();
    RECT wr;
    GetWindowRect(handle_, &wr);
    // From window to screen coordinates: a button at 180,4 in a frame at 100,100 is tracked at
    // 280,104.
    OffsetRect(&b, wr.left, wr.top);
    const bool close = TrackCloseButton(handle_, b, [this](bool inside) {
      // Repaints just when the pointer crosses the button's edge, and then only the button.
      if (inside == FCloseButtonDown) return;
      FCloseButtonDown = inside;
      RedrawNCArea(4);
    });
    // Reads the field again instead of w, so a window detached while the button was held is not
    // asked to close.
    if (close && FDockableWindow) FDockableWindow->RequestClose();
    Message.Result = 0;
    return true;
  }
  if (code == kTBHitFloatingCaption) {
    // The move starts from a point in the dockable window's client coordinates. The caption lies
    // above them, so y can be negative: a press at 110 over a client top at 120 gives -10.
    POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    ::ScreenToClient(w->Handle(), &p);
    w->BeginMoving(p.x, p.y);
    Message.Result = 0;
    return true;
  }
  return false;
}

// The frame comes to the top without taking the activation; the form it
// belongs to is activated instead.
void TTBFloatingWindowParent::WMMouseActivate(TMessage& Message) {
  TTBCustomDockableWindow* w = FDockableWindow;
  SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (w && w->FloatingMode() == fmOnTopOfParentForm && w->ActivateParent() && GetActiveWindow() != handle_) {
    TCustomForm* host = MDIParentOf(FParentForm);
    if (host && host->HandleAllocated()) SetActiveWindow(host->Handle());
    // For an MDI child the host is a different form: the host takes the activation and the child
    // is brought to the front inside it.
    if (FParentForm && FParentForm != host && FParentForm->FormStyle() == fsMDIChild) FParentForm->BringToFront();
  }
  // Keeps the frame inactive but still lets the click through to the window under the pointer.
  Message.Result = MA_NOACTIVATE;
}

// The host form's caption shows this frame's activation; an activated frame
// passes the activation on to the host.
void TTBFloatingWindowParent::WMActivate(TMessage& Message) {
  const bool activating = LOWORD(Message.WParam) != WA_INACTIVE;
  TCustomForm* host = MDIParentOf(FParentForm);
  if (host && host->HandleAllocated()) SendMessageW(host->Handle(), WM_NCACTIVATE, activating, 0);
  if (activating) {
    if (!IsWindowVisible(handle_)) {
      // A hidden frame must not keep the activation, so another window is looked for.
      if (HWND other = FindWindowToActivate(handle_)) SetActiveWindow(other);
    } else if (host && host->HandleAllocated() && host->Handle() != reinterpret_cast<HWND>(Message.LParam)) {
      // LParam names the window losing the activation. If that is the host itself this is not
      // reached, so a deliberate switch from host to frame is not undone.
      SetActiveWindow(host->Handle());
    }
  }
  Message.Result = 0;
}
