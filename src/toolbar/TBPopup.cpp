/*
 * Hosts a menu view in a topmost popup window, carries out the action a menu loop ended with, and
 * provides the popup menu component. The window creates its view after construction and deletes it
 * in its destructor, so handlers that can run outside that span test FView first. The view reports
 * the client size it needs, the window adds its border, and WM_NCCALCSIZE takes the same border
 * off again. Visibility changes go through CM_SHOWINGCHANGED to one method that hides, animates or
 * shows the window.
 */
#include "toolbar/TBPopup.h"

#include <oleacc.h>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/Hints.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBSettings.h"

// ---------------------------------------------------------------------------
// The popup view.

void TTBPopupView::AutoSize(int AWidth, int AHeight) {
  auto* w = dynamic_cast<TTBPopupWindow*>(FWindow);
  if (!w) return;
  TPoint nc = w->GetNCSize();
  // The border lies on both sides, so it counts twice: a border of 3 makes a client width of 100 a
  // window width of 106.
  w->SetBounds(w->Left(), w->Top(), AWidth + 2 * nc.x, AHeight + 2 * nc.y);
}

TFont* TTBPopupView::GetFont() { return FWindow ? FWindow->Font() : TTBView::GetFont(); }

// ---------------------------------------------------------------------------
// The popup window.

TTBPopupWindow::TTBPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing)
    : TCustomControl(AOwner),
      FParentViewAtCreation(AParentView),
      FItemAtCreation(AItem),
      FCustomizingAtCreation(ACustomizing) {
  // Starts hidden, so that the first SetVisible(true) is a real change and not dropped as a
  // repeat.
  visible_ = false;
  SetBounds(0, 0, 320, 240);
  ControlStyle &= ~csCaptureMouse;
  ShowHint = true;
  SetColor(clMenu);
}

void TTBPopupWindow::AfterConstruction() {
  TTBView* parent = FParentViewAtCreation;
  // Copied before the view exists, because the view takes its font from this window. A submenu's
  // popup gets it from the parent view, so a font passes down the chain.
  if (TFont* f = parent ? parent->GetFont() : ToolbarSystemFont()) Font()->Assign(*f);
  FView = GetViewClass().Create(this, parent, FItemAtCreation, this, false, FCustomizingAtCreation, false);
  FView->SetState(FView->State() | vsModal);
  if (!parent) {
    FView->SetStyle(FView->Style() | vsUseHiddenAccels);
  } else {
    // Only the accelerator bits come from the parent, so that a submenu shows or hides its
    // accelerators as the parent does.
    FView->SetStyle(static_cast<TTBViewStyle>(FView->Style() | (parent->Style() & vsUseHiddenAccels)));
    FView->SetState(static_cast<TTBViewState>(FView->State() | (parent->State() & vsShowAccels)));
  }
}

TTBPopupWindow::~TTBPopupWindow() {
  Destroying();
  if (HandleAllocated()) EndPopupAnimation(handle_);
  if (FView) {
    // Child popups close while their parent view still exists.
    FView->CloseChildPopups();
    FView->StopAllTimers();
    TTBView* v = FView;
    // Cleared before the delete, so that handlers testing FView skip a view that is being
    // destroyed.
    FView = nullptr;
    delete v;
  }
}

TTBViewClass TTBPopupWindow::GetViewClass() { return ViewClassOf<TTBPopupView>(); }

TPoint TTBPopupWindow::GetNCSize() { return MakePoint(kTBPopupNCSize, kTBPopupNCSize); }

void TTBPopupWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Created without WS_VISIBLE; ShowingChanged shows the window later, with or without animation.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_VISIBLE)) | WS_POPUP | WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  Params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
  // For a WS_POPUP window this handle names the owner, not a parent: the popup stays above it and
  // is not clipped to it.
  Params.WndParent = Application ? Application->Handle() : nullptr;
  Params.WinClassName = L"TTBPopupWindow";
}

void TTBPopupWindow::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  // A root popup shows its accelerators unless the system hides them.
  if (FView && !FView->ParentView() && !FAccelsVisibilitySet) {
    // Set once, so a recreated handle does not override the accelerator state the view has by
    // then.
    FAccelsVisibilitySet = true;
    // This must come before the query: it makes the window set its state from the last input,
    // which the query then reads.
    SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
    LRESULT state = SendMessageW(handle_, WM_QUERYUISTATE, 0, 0);
    if (!(state & UISF_HIDEACCEL)) FView->SetAccelsVisibility(true);
  }
}

void TTBPopupWindow::PopupNCPaintProc(HWND Wnd, HDC DC, void* AppData) {
  auto* w = static_cast<TTBPopupWindow*>(AppData);
  RECT r;
  GetWindowRect(Wnd, &r);
  // A window DC has its origin at the window's corner, so the screen rectangle is moved to 0, 0.
  OffsetRect(&r, -r.left, -r.top);
  // Both branches paint a border three pixels thick: one shadow and two face lines, or a two-pixel
  // edge and one face line.
  if (AreFlatMenusEnabled()) {
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    FrameRect(DC, &r, shadow);
    const TOwnedBrush face = SolidBrush(ColorToRGB(w ? w->Color() : clMenu));
    for (int i = 0; i < 2; ++i) {
      InflateRect(&r, -1, -1);
      FrameRect(DC, &r, face);
    }
  } else {
    DrawEdge(DC, &r, EDGE_RAISED, BF_RECT);
    InflateRect(&r, -2, -2);
    FrameRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
}

void TTBPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      // LParam points to a RECT or to a structure that begins with one, so the cast holds for both
      // forms of the message.
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      TPoint nc = GetNCSize();
      InflateRect(r, -nc.x, -nc.y);
      Message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      const TWindowDC dc(handle_, TDCArea::Window);
      if (!dc) return;
      SelectNCUpdateRgn(handle_, dc, reinterpret_cast<HRGN>(Message.WParam));
      RECT wr, cr;
      GetWindowRect(handle_, &wr);
      GetClientRect(handle_, &cr);
      POINT o{0, 0};
      ::ClientToScreen(handle_, &o);
      // Moves the client rectangle into window coordinates, so that the exclusion below keeps the
      // border painting off the items.
      OffsetRect(&cr, o.x - wr.left, o.y - wr.top);
      ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
      PopupNCPaintProc(handle_, dc, this);
      Message.Result = 0;
      return;
    }
    case WM_PRINT:
      HandleWMPrint(handle_, Message, PopupNCPaintProc, this);
      return;
    case WM_ERASEBKGND:
    case WM_PAINT:
      // A real paint finishes a running animation first, then goes on to the normal handling.
      EndPopupAnimation(handle_);
      break;
    case WM_CLOSE:
      // Swallowed, because the default handling would destroy the window.
      Message.Result = 0;
      return;
    case WM_DESTROY:
      EndPopupAnimation(handle_);
      // Stops the timers while the window handle they belong to still exists.
      if (FView) FView->StopAllTimers();
      CallNotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, handle_, OBJID_CLIENT, CHILDID_SELF);
      break;
    case WM_TIMER:
      // Only ids in the view's own range go to the view; other timers get the default handling.
      if (FView && Message.WParam >= kTBViewTimerBase && Message.WParam <= kTBViewTimerBase + tiScrollDown) {
        FView->TimerFired(static_cast<int>(Message.WParam - kTBViewTimerBase));
        return;
      }
      break;
    case WM_MOUSEACTIVATE:
      // A click must not activate the popup: the menu loop ends as soon as the active window
      // changes.
      Message.Result = MA_NOACTIVATE;
      return;
    case CM_SHOWINGCHANGED:
      ShowingChanged();
      return;
    case kTBAnimationEndMessage:
      // Notice 2 reports the end of an animation; notice 1 asks before one starts and notice 3
      // follows a plain show.
      Perform(kTBPopupWindowNotice, 2, 0);
      return;
    case kTBPopupWindowNotice:
      // To notice 1, the answer 0 lets the animation start.
      Message.Result = 0;
      return;
    case WM_GETOBJECT:
      if (FView && FView->HandleWMGetObject(Message)) return;
      break;
    case CM_HINTSHOW: {
      // The hint of the selected item, for as long as the mouse stays on it.
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      TTBItemViewer* sel = FView ? FView->Selected() : nullptr;
      if (!info || !sel) {
        // A nonzero result suppresses the hint.
        Message.Result = 1;
        return;
      }
      info->HintStr = sel->GetHintText();
      info->CursorRect = sel->BoundsRect();
      Message.Result = info->HintStr.empty() ? 1 : 0;
      return;
    }
  }
  if (Message.Msg == kTBAnimationStepMessage && HandlePopupAnimationMessage(handle_, Message.Msg, Message.WParam))
    return;
  TCustomControl::WndProc(Message);
}

void TTBPopupWindow::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Perform(CM_SHOWINGCHANGED);
}

void TTBPopupWindow::ShowingChanged() {
  HWND h = Handle();
  if (!visible_) {
    // Ends a running animation before the window is hidden.
    EndPopupAnimation(h);
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  TTBSystemSettings& s = SystemSettings();
  // Animates only when no item is selected yet, the parent view does not forbid it, the system has
  // menu animation on with a fade or a direction to slide, and the window is not yet on screen.
  const bool animate = !FView->Selected() && !(FParentViewAtCreation && (FParentViewAtCreation->State() & vsNoAnimation)) &&
                       s.MenuAnimation() && (s.MenuFade() || FAnimationDirection != 0) && !IsWindowVisible(h);
  if (animate && SendMessageW(h, kTBPopupWindowNotice, 1, 0) == 0) {
    StartPopupAnimation(h, s.MenuFade(), FAnimationDirection);
    return;
  }
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // Posted, not sent, so it is handled after this call has returned to the message loop.
  PostMessageW(h, kTBPopupWindowNotice, 3, 0);
}

void TTBPopupWindow::Paint() {
  if (!FView) return;
  FView->DrawSubitems(Canvas());
  // Painted after the items, so that the arrows end up on top.
  PaintScrollArrows();
}

void TTBPopupWindow::PaintScrollArrows() {
  if (!FView || !(FView->ShowUpArrow() || FView->ShowDownArrow())) return;
  HDC dc = Canvas()->Handle();
  RECT cr;
  GetClientRect(handle_, &cr);
  const COLORREF color = GetSysColor(COLOR_MENUTEXT);
  auto arrow = [&](int bandTop, bool up) {
    // With a band of 19, the centre is 9 below the band's top; the upper arrow then has its base
    // at 10 and its tip at 7.
    const int cx = cr.right / 2, cy = bandTop + kTBScrollArrowBand / 2;
    POINT p[3];
    if (up) {
      p[0] = {cx - 3, cy + 1};
      p[1] = {cx + 3, cy + 1};
      p[2] = {cx, cy - 2};
    } else {
      p[0] = {cx - 3, cy - 1};
      p[1] = {cx + 3, cy - 1};
      p[2] = {cx, cy + 2};
    }
    const TOwnedPen pen = SolidPen(1, color);
    const TOwnedBrush brush = SolidBrush(color);
    // Declared after the pen and brush, so the selections end before those are deleted.
    TSelectedObject selectedPen(dc, pen), selectedBrush(dc, brush);
    Polygon(dc, p, 3);
  };
  if (FView->ShowUpArrow()) arrow(0, true);
  if (FView->ShowDownArrow()) arrow(cr.bottom - kTBScrollArrowBand, false);
}

// ---------------------------------------------------------------------------
// How a loop ends.

TTBCustomItem* ProcessDoneAction(const TTBDoneActionData& DoneActionData, bool ReturnClickedItemOnly) {
  switch (DoneActionData.DoneAction) {
    case tbdaClickItem:
      if (!DoneActionData.ClickItem) return nullptr;
      // The sound depends on Sound alone; ReturnClickedItemOnly holds back just the posted click.
      if (DoneActionData.Sound) SystemSettings().PlaySoundEvent(L"MenuCommand");
      // The click comes after the menu has gone.
      if (!ReturnClickedItemOnly) DoneActionData.ClickItem->PostClick();
      return DoneActionData.ClickItem;
    case tbdaOpenSystemMenu:
      // Key goes along as the character that SC_KEYMENU acts on; a space opens the window's system
      // menu.
      SendMessageW(DoneActionData.Wnd, WM_SYSCOMMAND, SC_KEYMENU, DoneActionData.Key);
      return nullptr;
    case tbdaHelpContext:
      if (!Application) return nullptr;
      // A form with a help button in its border gets the context popup, otherwise the full help
      // topic opens.
      if (Screen && Screen->ActiveForm() && (Screen->ActiveForm()->BorderIcons() & biHelp))
        Application->HelpCommand(HELP_CONTEXTPOPUP, DoneActionData.ContextID);
      else
        Application->HelpContext(DoneActionData.ContextID);
      return nullptr;
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// The popup menu component.

TTBPopupMenu::TTBPopupMenu(TComponent* AOwner) : TCustomPopupMenu(AOwner) {}

TTBPopupMenu::~TTBPopupMenu() {
  Destroying();
  TTBRootItem* item = FItem;
  // Cleared first, so that FItem does not point to the root item while it is being deleted.
  FItem = nullptr;
  delete item;
}

TTBRootItemClass TTBPopupMenu::GetRootItemClass() { return RootItemClassOf<TTBRootItem>(); }

TTBRootItem* TTBPopupMenu::Items() {
  // The root item is created on first use and kept for later openings; the destructor deletes it.
  if (!FItem) {
    FItem = GetRootItemClass().Create(this);
    FItem->AssignParentComponent(this);
    // Each opening runs the menu's popup event (opening calls the root's Click).
    FItem->OnClick = [this](TObject*) { DoPopup(this); };
  }
  return FItem;
}

TTBCustomItem* TTBPopupMenu::PopupEx(int X, int Y, bool ReturnClickedItemOnly) {
  // Stored before the menu opens, so that a handler of the popup event can already read it.
  PopupPoint = {X, Y};
  // The cast relies on both alignment enumerations having matching values.
  return Items()->Popup(X, Y, TrackButton == tbRightButton, static_cast<TTBPopupAlignment>(Alignment),
                        ReturnClickedItemOnly);
}
