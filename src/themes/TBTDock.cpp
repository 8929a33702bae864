// The themed dock, the themed floating frame and the parent background
// that toolbars on a form show through.
#include "themes/TBTToolbar.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "gui/ComCtrls.h"
#include "gui/GdiGuards.h"
#include "themes/TBTLayout.h"
#include "toolbar/TBCommonWin.h"

// ---------------------------------------------------------------------------
// Parent background.

namespace {

// The class library's visual styles, looked up once and kept: independent
// of the themed layer's own switch, which may have turned its styles off.
struct TLibraryStyles {
  decltype(&::IsAppThemed) AppThemed = nullptr;
  decltype(&::IsThemeActive) ThemeActive = nullptr;
  decltype(&::OpenThemeData) Open = nullptr;
  decltype(&::CloseThemeData) Close = nullptr;
  decltype(&::DrawThemeBackground) Draw = nullptr;
  TLibraryStyles() {
    // The module is loaded once and not freed, so the bound entry points stay valid while the
    // program runs. Without the library, or when a name is not exported, a pointer stays null and
    // On() answers false.
    HMODULE m = LoadLibraryW(L"uxtheme.dll");
    if (!m) return;
    auto bind = [m](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    };
    bind(AppThemed, "IsAppThemed");
    bind(ThemeActive, "IsThemeActive");
    bind(Open, "OpenThemeData");
    bind(Close, "CloseThemeData");
    bind(Draw, "DrawThemeBackground");
  }
  // The null tests come first, so the two calls at the end are reached only when everything is
  // bound. They are made anew each time because visual styles can be switched while the program
  // runs.
  bool On() const { return AppThemed && ThemeActive && Open && Close && Draw && AppThemed() && ThemeActive(); }
};

const TLibraryStyles& LibraryStyles() {
  static const TLibraryStyles styles;
  return styles;
}

// A tab sheet's visual-style body (TABP_BODY) over the sheet's client area,
// at Origin in the DC, clipped to Rect; false without visual styles.
bool PaintTabBody(TWinControl* Sheet, HDC DC, POINT Origin, const RECT& Rect) {
  const TLibraryStyles& styles = LibraryStyles();
  if (!styles.On()) return false;
  HTHEME tab = styles.Open(Sheet->Handle(), L"TAB");
  if (!tab) return false;
  RECT body;
  GetClientRect(Sheet->Handle(), &body);
  // Moves the body from the sheet's coordinates to the control's. With the control at (10, 20) on
  // the sheet, the body starts at (-10, -20), so the part drawn is the one that lies under the
  // control.
  OffsetRect(&body, -Origin.x, -Origin.y);
  styles.Draw(tab, DC, TABP_BODY, 0, &body, &Rect);
  styles.Close(tab);
  return true;
}

}  // namespace

// Paints what lies behind Control by having the parent erase itself into Control's DC. Only when
// the parent reports that it did not erase are the fallbacks tried: a dock's background, a tab
// sheet's body, then the plain colour. Rect is in Control's client coordinates.
void PaintParentBackground(TWinControl* Control, HDC DC, const RECT& Rect) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent || !parent->HandleAllocated()) {
    FillSolidRect(DC, Rect, ColorToRGB(clBtnFace));
    return;
  }
  const TSavedDC saved(DC);
  IntersectClipRect(DC, Rect.left, Rect.top, Rect.right, Rect.bottom);
  POINT o{0, 0};
  MapWindowPoints(Control->Handle(), parent->Handle(), &o, 1);
  POINT old;
  // Shifts the origin by the control's place in the parent, so that the parent can draw in its own
  // coordinates: with the control at (10, 20), the parent's point (10, 20) lands on the control's
  // corner.
  OffsetWindowOrgEx(DC, o.x, o.y, &old);
  const bool erased = SendMessageW(parent->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC),
                                   reinterpret_cast<LPARAM>(DC)) != 0;
  // The fallbacks below work in the control's coordinates, so the origin goes back before them.
  SetWindowOrgEx(DC, old.x, old.y, nullptr);
  if (!erased) {
    auto* sheet = dynamic_cast<TTabSheet*>(parent);
    if (auto* dock = dynamic_cast<TTBDock*>(parent)) {
      RECT dr;
      GetClientRect(dock->Handle(), &dr);
      OffsetRect(&dr, -o.x, -o.y);
      dock->DrawBackground(DC, dr);
    } else if (!sheet || (Control->ComponentState() & csDesigning) || !PaintTabBody(sheet, DC, o, Rect)) {
      // Any other parent (and a tab sheet without visual styles): its colour.
      FillSolidRect(DC, Rect, ColorToRGB(EffectiveColorOf(parent)));
    }
  }
}

// ---------------------------------------------------------------------------
// The dock.

TTBTDock::TTBTDock(TComponent* AOwner) : TTBDock(AOwner) {
  // clNone stands for "no colour of its own": ThemedBackground() needs it to let the theme paint,
  // and EffectiveColor() then asks the parent.
  SetColor(clNone);
  AddThemeNotifiee(this);
}

TTBTDock::~TTBTDock() { RemoveThemeNotifiee(this); }

bool TTBTDock::ThemedBackground() {
  return !Background() && Color() == clNone && ActiveTheme && ActiveTheme->PaintDockBackground();
}

TColor TTBTDock::EffectiveColor() {
  if (Color() != clNone) return Color();
  return Parent() ? EffectiveColorOf(Parent()) : clBtnFace;
}

// The sources are tried in a fixed order: parent, theme, base class. The parent's background
// covers the whole client area whatever DrawRect is, while the theme receives both rectangles.
void TTBTDock::DrawBackground(HDC DC, const TRect& DrawRect) {
  RECT cr;
  GetClientRect(Handle(), &cr);
  if (FUseParentBackground) {
    PaintParentBackground(this, DC, cr);
  } else if (ThemedBackground()) {
    static constexpr int kCodes[] = {1, 2, 3, 4};  // top, bottom, left, right
    TCanvas canvas;
    canvas.SetHandle(DC);
    ActiveTheme->PaintDock(&canvas, cr, DrawRect, kCodes[static_cast<int>(Position())]);
    // The DC belongs to the caller, so the canvas lets go of it before it is destroyed.
    canvas.SetHandle(nullptr);
  } else {
    TTBDock::DrawBackground(DC, DrawRect);
  }
}

// While the base class handles WM_MOVE, a themed background is reported as absent; a parent
// background, which depends on the dock's place, still counts.
bool TTBTDock::UsingBackground() {
  return FUseParentBackground || (ThemedBackground() && !FMoving) || TTBDock::UsingBackground();
}

void TTBTDock::SetUseParentBackground(bool Value) {
  if (Value == FUseParentBackground) return;
  FUseParentBackground = Value;
  if (HandleAllocated())
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Refreshes the windows docked here after a change of size. Toolbars have their shown viewers
// invalidated one by one, control items excepted; tool windows are redrawn as a whole with frame
// and erase.
void TTBTDock::RepaintWindows() {
  for (TTBCustomDockableWindow* w : Windows()) {
    if (!w->Docked() || w->CurrentDock() != this || !w->HandleAllocated()) continue;
    if (auto* t = dynamic_cast<TTBTToolbar*>(w)) {
      TTBView* v = t->View();
      for (int i = 0; i < v->ViewerCount(); ++i)
        if (v->Viewers(i)->Show() && !dynamic_cast<TTBControlItem*>(v->Viewers(i)->Item()))
          v->Invalidate(v->Viewers(i));
      t->Update();
      InvalidateRect(t->Handle(), nullptr, TRUE);
      for (int i = 0; i < v->ViewerCount(); ++i) {
        TTBItemViewer* iv = v->Viewers(i);
        if (!iv->Show() || dynamic_cast<TTBControlItem*>(iv->Item())) continue;
        RECT b = iv->BoundsRect();
        ValidateRect(t->Handle(), &b);
      }
      RedrawWindow(t->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    } else if (dynamic_cast<TTBTToolWindow*>(w)) {
      RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
    }
  }
}

void TTBTDock::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case MSG_QUERYCOLOR:
      Message.WParam = static_cast<WPARAM>(EffectiveColor());
      Message.Result = 1;
      return;
    case MSG_THEMECHANGE:
      if (Message.WParam == 3 && HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      return;
    case WM_MOVE:
      FMoving = true;
      TTBDock::WndProc(Message);
      FMoving = false;
      return;
    case WM_SIZE:
      FResizing = true;
      TTBDock::WndProc(Message);
      FResizing = false;
      if (UsingBackground()) RepaintWindows();
      return;
    // Reports the erase as done in either case, so the base class does not see this message.
    // PaintParentBackground() also lands here when a control's parent is this dock, with the DC's
    // origin already shifted to the dock's coordinates.
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(Message.WParam);
      RECT cr;
      GetClientRect(Handle(), &cr);
      if (UsingBackground()) {
        DrawBackground(dc, cr);
      } else {
        FillSolidRect(dc, cr, ColorToRGB(EffectiveColor()));
      }
      Message.Result = 1;
      return;
    }
    case CM_COLORCHANGED:
      TTBDock::WndProc(Message);
      for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && w->HandleAllocated())
          RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return;
  }
  TTBDock::WndProc(Message);
}

// ---------------------------------------------------------------------------
// The floating frame.

TTBTFloatingWindowParent::TTBTFloatingWindowParent(TComponent* AOwner) : TTBFloatingWindowParent(AOwner) {}

void TTBTFloatingWindowParent::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip, unsigned RedrawWhat) {
  TTBCustomDockableWindow* docked = DockableWindow();
  if (!docked || !HandleAllocated() || !ActiveTheme) {
    TTBFloatingWindowParent::DrawNCArea(DrawToDC, ADC, Clip, RedrawWhat);
    return;
  }
  const TFrameDC dc(Handle(), DrawToDC ? ADC : nullptr);
  if (!dc) return;
  const TSavedDC saved(dc);
  RECT wr;
  GetWindowRect(Handle(), &wr);
  // A window DC has its origin at the window's top left corner, so the screen rectangle is reduced
  // to its size.
  const RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (!DrawToDC) SelectNCUpdateRgn(Handle(), dc, Clip);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  TTBTWindowInfo info{};
  info.ParentHandle = Handle();
  info.WindowHandle = docked->HandleAllocated() ? docked->Handle() : nullptr;
  info.ViewType = WindowViewTypeOf(docked);
  RECT cr;
  GetClientRect(Handle(), &cr);
  info.ClientWidth = cr.right;
  info.ClientHeight = cr.bottom;
  info.ShowCaption = docked->ShowCaption();
  info.FloatingBorderSize = docked->GetFloatingBorderSize();
  // Pressed (5) wins over hover (3), and 1 is the resting state. Without a button or a caption the
  // field keeps its initial value.
  if (docked->CloseButton() && docked->ShowCaption())
    info.CloseButtonState = FCloseButtonDown ? 5 : FCloseButtonHover ? 3 : 1;
  info.RedrawPart = static_cast<int>(RedrawWhat);
  // info.Caption points into this string, so it must live until PaintFloatingBorder() returns.
  const String caption = Caption();
  info.Caption = caption.c_str();
  info.EffectiveColor = EffectiveColorOf(docked);
  info.Active = !docked->InactiveCaption();
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Brush()->SetColor(info.EffectiveColor);
  ActiveTheme->PaintFloatingBorder(&canvas, r, info);
  canvas.SetHandle(nullptr);
}

void TTBTFloatingWindowParent::SetCloseButtonHover(bool Value) {
  if (Value == FCloseButtonHover) return;
  FCloseButtonHover = Value;
  if (HandleAllocated() && IsWindowVisible(Handle())) RedrawNCArea(4);
}

void TTBTFloatingWindowParent::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_NCMOUSEMOVE: {
      TTBFloatingWindowParent::WndProc(Message);
      // Windows ends the tracking once it has sent a leave message, so the request is renewed with
      // every move; without it WM_NCMOUSELEAVE would not arrive and the hover could stick.
      TrackMouseLeave(Handle(), TME_LEAVE | TME_NONCLIENT);
      const LRESULT hit =
          SendMessageW(Handle(), WM_NCHITTEST, 0, static_cast<LPARAM>(Message.LParam));
      SetCloseButtonHover(hit == 2001);
      return;
    }
    case WM_NCMOUSELEAVE:
      // While the window holds the mouse capture, leaving the frame does not end the hover.
      if (GetCapture() != Handle()) SetCloseButtonHover(false);
      TTBFloatingWindowParent::WndProc(Message);
      return;
    case CM_MOUSELEAVE:
      SetCloseButtonHover(false);
      TTBFloatingWindowParent::WndProc(Message);
      return;
    // The position can still be altered here, before the window moves. Snapping applies to moves
    // only, and the base class then sees the adjusted values.
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
      if (FSnapDistance > 0 && pos && HandleAllocated()) {
        RECT wr;
        GetWindowRect(Handle(), &wr);
        const bool moving = !(pos->flags & SWP_NOMOVE);
        const SIZE current{wr.right - wr.left, wr.bottom - wr.top};
        RECT bounds{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
        // With SWP_NOSIZE cx and cy do not count, so the current size is used: a 200 by 80 window
        // moved to (100, 50) gives bounds up to (300, 130).
        if (pos->flags & SWP_NOSIZE) {
          bounds.right = bounds.left + current.cx;
          bounds.bottom = bounds.top + current.cy;
        }
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (moving && GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &mi) &&
            SnapToWorkArea(bounds, current, moving, mi.rcWork, FSnapDistance)) {
          pos->x = bounds.left;
          pos->y = bounds.top;
        }
      }
      break;
    }
  }
  TTBFloatingWindowParent::WndProc(Message);
}
