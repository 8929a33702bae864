// Themed toolbars and tool windows, their view and chevron, and the docked
// frame and client background they share.
#include "themes/TBTToolbar.h"

#include "gui/GdiGuards.h"
#include "themes/TBTItems.h"
#include "themes/TBTLayout.h"
#include "themes/TBTPopups.h"
#include "themes/TBTThemedWindow.h"
#include "toolbar/TBCommonWin.h"

namespace {

// Whatever a docked toolbar or tool window needs for its frame and client.
struct TFrameHost {
  TTBCustomDockableWindow* Window;
  TColor Color;           // the window's Color (clNone: from the theme)
  TColor EffectiveColor;  // the window's effective colour
  TTBTToolbarInfo Info;
};

TTBTDock* ThemedDockOf(TTBCustomDockableWindow* w) {
  return w->Docked() ? dynamic_cast<TTBTDock*>(w->CurrentDock()) : nullptr;
}

// The dock shows its background through the window.
bool DockBackgroundShows(TTBCustomDockableWindow* w, TColor color) {
  // A window with a colour of its own covers the dock, so only clNone lets the background through.
  TTBDock* dock = w->Docked() ? w->CurrentDock() : nullptr;
  return color == clNone && dock && dock->UsingBackground() && dock->BackgroundOnToolbars();
}

// The dock's client rectangle in the window's coordinates (client
// coordinates with Client, else window coordinates).
RECT DockRectIn(TTBCustomDockableWindow* w, bool client) {
  // The window must be docked, since CurrentDock is used unchecked; the callers test that first.
  TTBDock* dock = w->CurrentDock();
  RECT dr;
  GetClientRect(dock->Handle(), &dr);
  MapWindowPoints(dock->Handle(), w->Handle(), reinterpret_cast<POINT*>(&dr), 2);
  if (!client) {
    // Client to window coordinates.
    RECT wr;
    GetWindowRect(w->Handle(), &wr);
    // The offset of the client origin inside the window is added. With the window at (100, 50) and
    // its client origin at (104, 60) on the screen, the rectangle moves by (4, 10).
    POINT o{0, 0};
    ClientToScreen(w->Handle(), &o);
    OffsetRect(&dr, o.x - wr.left, o.y - wr.top);
  }
  return dr;
}

// The docked non-client area through the theme.
void PaintDockedNCArea(const TFrameHost& h, bool DrawToDC, HDC ADC, HRGN Clip) {
  TTBCustomDockableWindow* w = h.Window;
  if (!w->Docked() || !w->HandleAllocated() || !ActiveTheme) return;
  // The client area is the whole window less the theme's border on each side and the drag handle,
  // which lies at the top when vertical and at the left otherwise. A horizontal window of 100 by
  // 30 with a border of 2 and a handle of 9 gives (11, 2) to (98, 28).
  const auto client = [&](const RECT& whole) {
    RECT c = whole;
    InflateRect(&c, -h.Info.BorderSize.x, -h.Info.BorderSize.y);
    const int handle = GetDragHandleSize(h.Info);
    if (h.Info.IsVertical)
      c.top += handle;
    else
      c.left += handle;
    return c;
  };
  PaintThemedDockedFrame(w, DrawToDC, ADC, Clip, client, [&](HDC dc, const RECT& r) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    TTBDock* dock = w->CurrentDock();
    // The brush is prepared for PaintToolbarNCArea: the effective colour, or bsClear when the
    // dock's background, just drawn, is to stay visible. A theme with a solid frame skips drawing
    // the dock altogether.
    if (ActiveTheme->SolidToolbarNCArea()) {
      canvas.Brush()->SetColor(h.EffectiveColor);
    } else if (dock->UsingBackground()) {
      // The DC's origin is the window's corner, so the dock rectangle is needed in window
      // coordinates for the background to line up with the dock.
      dock->DrawBackground(dc, DockRectIn(w, false));
      if (DockBackgroundShows(w, h.Color))
        canvas.Brush()->SetStyle(bsClear);
      else
        canvas.Brush()->SetColor(h.EffectiveColor);
    } else {
      FillSolidRect(dc, r, ColorToRGB(EffectiveColorOf(dock)));
      canvas.Brush()->SetColor(h.EffectiveColor);
    }
    ActiveTheme->PaintToolbarNCArea(&canvas, r, h.Info);
    canvas.SetHandle(nullptr);
  });
}

// WM_ERASEBKGND of a toolbar or tool window; OnForm: the toolbar's rule
// for a window that is neither docked nor floating.
void EraseThemed(TTBCustomDockableWindow* w, HDC dc, TColor color, TColor effective, int viewType, bool toolbar) {
  RECT cr;
  GetClientRect(w->Handle(), &cr);
  bool transparent = false;
  // Decides what lies beneath the theme's background: the dock's background, the parent's for a
  // colourless toolbar on a form, or nothing. The first two set transparent, which tells
  // PaintBackgnd that something is already drawn there.
  if (DockBackgroundShows(w, color) && !(ActiveTheme && ActiveTheme->SolidToolbarClientArea())) {
    // Undoes the clipping at the end of this block, so that the theme paints on the DC as it came.
    const TSavedDC saved(dc);
    if (!toolbar) IntersectClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
    w->CurrentDock()->DrawBackground(dc, DockRectIn(w, true));
    transparent = true;
  } else if (toolbar && color == clNone && !w->Docked() && !w->Floating()) {
    PaintParentBackground(w, dc, cr);
    transparent = true;
  }
  if (!ActiveTheme) return;
  const RECT dockRect = w->Docked() ? DockRectIn(w, true) : RECT{0, 0, 0, 0};
  TCanvas canvas;
  canvas.SetHandle(dc);
  ActiveTheme->PaintBackgnd(&canvas, dockRect, cr, cr, effective, transparent, viewType);
  canvas.SetHandle(nullptr);
}

void FillToolbarInfo(TTBCustomDockableWindow* w, int viewType, TColor effective, TTBTToolbarInfo& info) {
  // Clears a reused record first: CloseButtonState is left at its default here and set by the two
  // GetToolbarInfo methods. Without a window handle the client size stays 0 by 0, and without a
  // dock the window counts as horizontal and not draggable.
  info = TTBTToolbarInfo{};
  info.WindowHandle = w->HandleAllocated() ? w->Handle() : nullptr;
  info.ViewType = viewType;
  TTBDock* dock = w->CurrentDock();
  info.IsVertical = dock && (dock->Position() == dpLeft || dock->Position() == dpRight);
  info.AllowDrag = dock && dock->AllowDrag();
  info.DragHandleStyle = static_cast<int>(w->DragHandleStyle());
  RECT cr{0, 0, 0, 0};
  if (w->HandleAllocated()) GetClientRect(w->Handle(), &cr);
  info.ClientWidth = cr.right;
  info.ClientHeight = cr.bottom;
  info.BorderStyle = static_cast<uint8_t>(w->BorderStyle());
  if (ActiveTheme) ActiveTheme->GetViewBorder(viewType, info.BorderSize);
  info.EffectiveColor = effective;
}

// Made by code, a toolbar or tool window is never loaded: it takes the
// effective colour of each place it is put in (and hands it to its
// children) instead of keeping its first colour until a theme change.
template <class W>
void TakePlacedColor(W* w) {
  // While loading, Color may not be final yet; Loaded works out the effective colour afterwards.
  if (w->IsLoading() || w->IsDestroying()) return;
  const TColor old = w->EffectiveColor();
  w->UpdateEffectiveColor();
  if (w->EffectiveColor() != old) w->UpdateChildColors();
}

// The frame of a floating window, or the window's own.
void RefreshWindowFrame(TTBCustomDockableWindow* w) {
  if (w->Floating() && w->FloatingWindowParent())
    RefreshFrame(w->FloatingWindowParent());
  else
    RefreshFrame(w);
}

}  // namespace

// ---------------------------------------------------------------------------
// View and chevron.

void TTBTToolbarView::GetMargins(TTBViewOrientation AOrientation, TRect& Margins) {
  if (!ActiveTheme) {
    Margins = TRect{0, 0, 0, 0};
    return;
  }
  // The layout of another place (the drag loop's floating size of a docked
  // toolbar, and the reverse) takes that place's margins.
  auto* toolbar = dynamic_cast<TTBTToolbar*>(FWindow);
  const int viewType = toolbar ? toolbar->ViewTypeAs(AOrientation == tbvoFloating) : ViewTypeOf(this);
  TTBTMargins m{};
  ActiveTheme->GetViewMargins(viewType, m);
  Margins = TRect{m.LeftWidth, m.TopHeight, m.RightWidth, m.BottomHeight};
}

TTBItemViewerClass TTBTChevronItem::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTChevronItemViewer>();
}

TTBPopupWindowClass TTBTChevronItem::GetPopupWindowClass() { return PopupWindowClassOf<TTBTChevronPopupWindow>(); }

void TTBTChevronItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                       TTBPopupPositionRec& PopupPositionRec) {
  ThemedPopupPosition(this, ParentView, PopupWindow, PopupPositionRec, false);
}

void TTBTChevronItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                  bool) {
  if (!ActiveTheme) return;
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  info.ItemOptions = ioToolbarStyle;
  if (FItem->ComponentState() & csDesigning) info.ItemOptions |= ioDesigning;
  info.Enabled = FItem->Enabled() || (FView && FView->Customizing());
  info.Pushed = IsPushed;
  info.HoverKind = HoverKindOf(IsSelected, info.Enabled, FView && FView->MouseOverSelected());
  info.IsVertical = FView && FView->Orientation() == tbvoVertical;
  ActiveTheme->PaintChevron(Canvas, ClientAreaRect, info);
}

// ---------------------------------------------------------------------------
// The toolbar.

TTBTToolbar::TTBTToolbar(TComponent* AOwner) : TTBCustomToolbar(AOwner) {
  ControlStyle &= ~csOpaque;
  // Taken before the colour becomes clNone, so that FEffectiveColor starts from the colour the
  // base class set.
  FEffectiveColor = Color();
  SetColor(clNone);
  SetDblClickUndock(false);
  AddThemeNotifiee(this);
}

// The nexus keeps plain pointers, so an object that stayed on its list would still be called after
// its end.
TTBTToolbar::~TTBTToolbar() { RemoveThemeNotifiee(this); }

void TTBTToolbar::SetItemTransparency(TTBTItemTransparency Value) {
  if (Value == FItemTransparency) return;
  FItemTransparency = Value;
  if (HandleAllocated()) Invalidate();
}

void TTBTToolbar::SetSnapDistance(int Value) {
  // Negative distances become 0. A toolbar that is not floating just keeps the value, and
  // SetParent hands it over once it gets a floating parent.
  FSnapDistance = std::max(Value, 0);
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(FloatingWindowParent())) f->SetSnapDistance(FSnapDistance);
}

void TTBTToolbar::SetParent(TWinControl* AParent) {
  // The base goes first: Docked, Floating and Parent must describe the new place before the colour
  // is worked out from them.
  TTBCustomToolbar::SetParent(AParent);
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(AParent)) f->SetSnapDistance(FSnapDistance);
  TakePlacedColor(this);
}

int TTBTToolbar::ViewType() {
  return ToolbarViewType(MenuBar(), Docked(), Floating(), Resizable(), FItemTransparency);
}

int TTBTToolbar::ViewTypeAs(bool AFloating) {
  // Docked in place of floating (the drag loop asks for both): a window
  // that floats now would land in a dock; one on a form stays there.
  const bool docked = !AFloating && (Docked() || Floating());
  return ToolbarViewType(MenuBar(), docked, AFloating, Resizable(), FItemTransparency);
}

// FEffectiveColor is a stored result that answers MSG_QUERYCOLOR and is used for painting, so this
// has to run after a change of Color, place or theme. An own colour wins; a colourless toolbar on
// a form takes what its parent shows; otherwise it takes the theme's view colour, or clBtnFace
// without a theme. Children are not told here: that is left to UpdateChildColors.
void TTBTToolbar::UpdateEffectiveColor() {
  if (Color() != clNone)
    FEffectiveColor = Color();
  else if (!Docked() && !Floating() && Parent())
    FEffectiveColor = EffectiveColorOf(Parent());
  else
    FEffectiveColor = ActiveTheme ? ActiveTheme->GetViewColor(ViewType()) : clBtnFace;
}

void TTBTToolbar::UpdateChildColors() { SendParentColorToChildren(this, FEffectiveColor); }

void TTBTToolbar::GetToolbarInfo(TTBTToolbarInfo& ToolbarInfo) {
  FillToolbarInfo(this, ViewType(), FEffectiveColor, ToolbarInfo);
  // Pressed wins over hovered: 5, else 3, else plain 1. Without a dock that allows dragging, or
  // without a close button when docked, the state stays at its default.
  if (ToolbarInfo.AllowDrag && CloseButtonWhenDocked())
    ToolbarInfo.CloseButtonState = FCloseButtonDown ? 5 : FCloseButtonHover ? 3 : 1;
}

TTBChevronItemClass TTBTToolbar::GetChevronItemClass() { return ChevronItemClassOf<TTBTChevronItem>(); }

TTBViewClass TTBTToolbar::GetViewClass() { return ViewClassOf<TTBTToolbarView>(); }

TTBFloatingWindowParentClass TTBTToolbar::GetFloatingWindowParentClass() {
  return FloatingWindowParentClassOf<TTBTFloatingWindowParent>();
}

TPoint TTBTToolbar::GetFloatingBorderSize() {
  TPoint border;
  return ThemedFloatingBorder(ViewType(), border) ? border : TTBCustomToolbar::GetFloatingBorderSize();
}

void TTBTToolbar::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) {
  TFrameHost h{this, Color(), FEffectiveColor, {}};
  GetToolbarInfo(h.Info);
  PaintDockedNCArea(h, DrawToDC, ADC, Clip);
}

void TTBTToolbar::Loaded() {
  TTBCustomToolbar::Loaded();
  UpdateEffectiveColor();
}

// Phases 1 and 3 must arrive in pairs, since phase 1 opens an update of the view that phase 3
// closes. The new colour is worked out before the frame and the children are refreshed because
// both use it. Phases 4 and 5, the application's activation and deactivation, repaint only a menu
// bar.
void TTBTToolbar::ThemeChange(TMessage& Message) {
  switch (Message.WParam) {
    case 1:
      View()->BeginUpdate();
      break;
    case 3:
      View()->EndUpdate();
      UpdateEffectiveColor();
      if (HandleAllocated() && !IsDestroying()) {
        RefreshWindowFrame(this);
        Invalidate();
        Arrange();
        UpdateChildColors();
      }
      break;
    case 4:
    case 5:
      if (MenuBar() && HandleAllocated()) Invalidate();
      break;
  }
}

void TTBTToolbar::WndProc(TMessage& Message) {
  // ViewType() runs for each message, before the switch, so it must not send a message to this
  // window or the calls would never end.
  if (AnswerThemeQuery(Message, ViewType(), FEffectiveColor)) return;
  switch (Message.Msg) {
    case MSG_THEMECHANGE:
      ThemeChange(Message);
      return;
    case CM_COLORCHANGED:
      TTBCustomToolbar::WndProc(Message);
      UpdateEffectiveColor();
      if (Docked() && HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      UpdateChildColors();
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED:
      // Only a colourless toolbar lying on a form follows its parent. With WParam 0 the message
      // carries no colour, so the toolbar's own result is put in before the base handles it; with
      // 1 the colour sent is passed on unchanged.
      if (Color() == clNone && !Docked() && !Floating()) {
        UpdateEffectiveColor();
        if (Message.WParam == 0) {
          Message.WParam = 1;
          Message.LParam = static_cast<LPARAM>(FEffectiveColor);
        }
        TTBCustomToolbar::WndProc(Message);
        Invalidate();
        return;
      }
      break;
    case WM_ERASEBKGND:
      EraseThemed(this, reinterpret_cast<HDC>(Message.WParam), Color(), FEffectiveColor, ViewType(), true);
      // A nonzero result reports the background as erased, also when there is no theme and little
      // or nothing was drawn.
      Message.Result = 1;
      return;
    case WM_SIZE: {
      TTBCustomToolbar::WndProc(Message);
      auto* dock = ThemedDockOf(this);
      if (dock && !dock->Resizing() && DockBackgroundShows(this, Color())) {
        // Only the background between the items is drawn again.
        TTBView* v = View();
        for (int i = 0; i < v->ViewerCount(); ++i) {
          TTBItemViewer* iv = v->Viewers(i);
          if (iv->Show() && !dynamic_cast<TTBControlItem*>(iv->Item())) v->Invalidate(iv);
        }
        // Paints the items at once. Then the whole client is invalidated and the items' rectangles
        // are validated again, which leaves the gaps for the next paint. Without this call first,
        // ValidateRect would throw away the items' pending repaint. Control items are left out of
        // both loops, so their area stays invalid.
        Update();
        InvalidateRect(Handle(), nullptr, TRUE);
        for (int i = 0; i < v->ViewerCount(); ++i) {
          TTBItemViewer* iv = v->Viewers(i);
          if (!iv->Show() || dynamic_cast<TTBControlItem*>(iv->Item())) continue;
          RECT b = iv->BoundsRect();
          ValidateRect(Handle(), &b);
        }
      }
      return;
    }
  }
  // A nonzero LParam marks an insertion and WParam holds the control. A removal goes straight to
  // the base handler, as does an insertion when the toolbar has a colour of its own.
  if (Message.Msg == CM_CONTROLCHANGE && Message.LParam && Color() == clNone) {
    // A control inserted now takes the toolbar's colour.
    TTBCustomToolbar::WndProc(Message);
    SendParentColor(reinterpret_cast<TControl*>(Message.WParam), FEffectiveColor);
    return;
  }
  TTBCustomToolbar::WndProc(Message);
}

// ---------------------------------------------------------------------------
// The tool window.

TTBTToolWindow::TTBTToolWindow(TComponent* AOwner) : TTBToolWindow(AOwner) {
  FEffectiveColor = Color();
  SetColor(clNone);
  SetDblClickUndock(false);
  AddThemeNotifiee(this);
}

TTBTToolWindow::~TTBTToolWindow() { RemoveThemeNotifiee(this); }

void TTBTToolWindow::SetSnapDistance(int Value) {
  FSnapDistance = std::max(Value, 0);
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(FloatingWindowParent())) f->SetSnapDistance(FSnapDistance);
}

void TTBTToolWindow::SetParent(TWinControl* AParent) {
  TTBToolWindow::SetParent(AParent);
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(AParent)) f->SetSnapDistance(FSnapDistance);
  TakePlacedColor(this);
}

int TTBTToolWindow::ViewType() { return ToolWindowViewType(Docked(), Floating(), Resizable()); }

// Unlike the toolbar, a tool window lying on a form does not take its parent's colour: without a
// colour of its own it uses the theme's view colour, or clBtnFace without a theme. WndProc
// accordingly leaves CM_PARENTCOLORCHANGED to the base class.
void TTBTToolWindow::UpdateEffectiveColor() {
  FEffectiveColor = Color() != clNone ? Color() : ActiveTheme ? ActiveTheme->GetViewColor(ViewType()) : clBtnFace;
}

void TTBTToolWindow::UpdateChildColors() { SendParentColorToChildren(this, FEffectiveColor); }

void TTBTToolWindow::GetToolbarInfo(TTBTToolbarInfo& ToolbarInfo) {
  FillToolbarInfo(this, ViewType(), FEffectiveColor, ToolbarInfo);
  if (ToolbarInfo.AllowDrag && CloseButtonWhenDocked()) {
    // Pressed and hovered add up: 7.
    ToolbarInfo.CloseButtonState = FCloseButtonDown ? 5 : 1;
    if (FCloseButtonHover) ToolbarInfo.CloseButtonState += 2;
  }
}

TTBFloatingWindowParentClass TTBTToolWindow::GetFloatingWindowParentClass() {
  return FloatingWindowParentClassOf<TTBTFloatingWindowParent>();
}

TPoint TTBTToolWindow::GetFloatingBorderSize() {
  TPoint border;
  return ThemedFloatingBorder(ViewType(), border) ? border : TTBToolWindow::GetFloatingBorderSize();
}

void TTBTToolWindow::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) {
  TFrameHost h{this, Color(), FEffectiveColor, {}};
  GetToolbarInfo(h.Info);
  PaintDockedNCArea(h, DrawToDC, ADC, Clip);
}

void TTBTToolWindow::Loaded() {
  TTBToolWindow::Loaded();
  UpdateEffectiveColor();
}

void TTBTToolWindow::WndProc(TMessage& Message) {
  if (AnswerThemeQuery(Message, ViewType(), FEffectiveColor)) return;
  switch (Message.Msg) {
    case MSG_THEMECHANGE:
      // BeginUpdate and EndUpdate are the window's own here, not a view's, and again need phases 1
      // and 3 in pairs. Phases 4 and 5 do nothing.
      if (Message.WParam == 1) BeginUpdate();
      if (Message.WParam == 3) {
        EndUpdate();
        UpdateEffectiveColor();
        if (HandleAllocated() && !IsDestroying()) RefreshWindowFrame(this);
        UpdateChildColors();
        if (HandleAllocated()) Invalidate();
      }
      return;
    case CM_COLORCHANGED:
      TTBToolWindow::WndProc(Message);
      UpdateEffectiveColor();
      if (Docked() && HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      UpdateChildColors();
      if (HandleAllocated()) Invalidate();
      return;
    case CM_TEXTCHANGED:
      TTBToolWindow::WndProc(Message);
      // A new text redraws the frame, which is the floating parent's while the window floats.
      // RDW_FRAME takes effect only together with RDW_INVALIDATE.
      if (Floating() && FloatingWindowParent() && FloatingWindowParent()->HandleAllocated())
        RedrawWindow(FloatingWindowParent()->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      else if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return;
    case WM_ERASEBKGND:
      EraseThemed(this, reinterpret_cast<HDC>(Message.WParam), Color(), FEffectiveColor, ViewType(), false);
      Message.Result = 1;
      return;
  }
  if (Message.Msg == CM_CONTROLCHANGE && Message.LParam && Color() == clNone) {
    TTBToolWindow::WndProc(Message);
    SendParentColor(reinterpret_cast<TControl*>(Message.WParam), FEffectiveColor);
    return;
  }
  TTBToolWindow::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Shared.

void RefreshFrame(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated()) return;
  // SWP_FRAMECHANGED makes Windows work out the non-client area again although nothing moves, so a
  // new theme's border can take effect; the other flags keep position, size, order and activation.
  // The client area is invalidated separately.
  SetWindowPos(Control->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Control->Invalidate();
}
