// Themed popup windows, their root item and popup menu, and the placement
// the themed items apply.
#include "themes/TBTPopups.h"

#include "gui/GdiGuards.h"
#include "gui/Hints.h"
#include "gui/MessageDispatch.h"
#include "themes/TBTDecisions.h"
#include "themes/TBTItems.h"
#include "themes/TBTListItems.h"
#include "themes/TBTMenuAnimation.h"
#include "toolbar/TBAnimation.h"
#include "toolbar/TBCommonWin.h"

namespace {

// The viewer in the parent view whose submenu this popup is.
TTBItemViewer* OpeningViewer(TTBView* view) {
  // Null for a popup without a parent view, such as one opened at a control, so callers must check
  // the result.
  TTBView* parent = view ? view->ParentView() : nullptr;
  return parent ? parent->OpenViewer() : nullptr;
}

// A viewer's bounds in screen coordinates.
RECT ScreenBounds(TTBItemViewer* viewer) {
  RECT r = viewer->BoundsRect();
  TWinControl* w = viewer->View() ? viewer->View()->Window() : nullptr;
  // The rectangle is mapped as two points, its corners. Without a window handle the bounds stay in
  // the view's own coordinates.
  if (w && w->HandleAllocated()) MapWindowPoints(w->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Placement.

void ThemedPopupPosition(TTBCustomItem* Item, TTBView* ParentView, TTBPopupWindow* PopupWindow,
                         TTBPopupPositionRec& Rec, bool MuteListPopups) {
  TTBTTheme* theme = ActiveTheme;
  if (!theme || !theme->OfficeXPPopupAlignment()) {
    // The qualified call bypasses virtual dispatch: TTBTRootItem::GetPopupPosition calls this
    // function with itself as Item, so a virtual call would recurse without end.
    Item->TTBCustomItem::GetPopupPosition(ParentView, PopupWindow, Rec);
    return;
  }
  // The two alignment steps bracket the framework's placement: the first changes the record it
  // works from, the second the result it leaves there.
  AlignPopupFrameBefore(Rec);
  Item->TTBCustomItem::GetPopupPosition(ParentView, PopupWindow, Rec);
  AlignPopupFrameAfter(Rec);
  if (MuteListPopups && PopupWindow && HasViewBits(WindowViewTypeOf(PopupWindow), vtListPopup))
    Rec.PlaySound = false;
}

// ---------------------------------------------------------------------------
// The popup window.

TTBTPopupWindow::TTBTPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem,
                                 bool ACustomizing)
    : TTBPopupWindow(AOwner, AParentView, AItem, ACustomizing) {}

// The shadows are a separate object owned by this window, so they have to be deleted with it.
TTBTPopupWindow::~TTBTPopupWindow() { DestroyShadows(); }

TTBViewClass TTBTPopupWindow::GetViewClass() { return ViewClassOf<TTBTPopupView>(); }

// Worked out afresh on each call from the view's parent item. With no view, only the chevron test
// can still hold.
int TTBTPopupWindow::ViewType() {
  TTBCustomItem* parent = FView ? FView->ParentItem() : nullptr;
  auto* themed = dynamic_cast<TTBTCustomItem*>(parent);
  const bool toolbox = themed && themed->ToolBoxPopup();
  // A drop-down of one list item (a combo box's) is a list popup.
  const bool list = parent && parent->Count() == 1 && dynamic_cast<TTBTCustomList*>(parent->Items(0));
  return PopupViewType(dynamic_cast<TTBTChevronPopupWindow*>(this) != nullptr, list, toolbox);
}

// Also pushes the colour into the view, so calling this has a side effect: the view's background
// follows the colour used to erase the window.
TColor TTBTPopupWindow::GetFillColor() {
  const TColor c = ActiveTheme ? ActiveTheme->GetViewColor(ViewType()) : clMenu;
  if (FView) FView->SetBackgroundColor(c);
  return c;
}

// WM_NCCALCSIZE takes this border off the client area and NCPaintProc asks the theme for the same
// one, so both must use the same view type or the frame and the contents would no longer meet.
TPoint TTBTPopupWindow::GetNCSize() {
  if (!ActiveTheme) return TTBPopupWindow::GetNCSize();
  POINT border{0, 0};
  ActiveTheme->GetViewBorder(ViewType(), border);
  return border;
}

RECT TTBTPopupWindow::ControlRect() {
  // The window's own copy is set after CreatePopup returns. Until then the rectangle comes from
  // the root item, which holds it while CreatePopupEx runs.
  if (!RectIsEmpty(FControlRect) || !FView) return FControlRect;
  auto* root = dynamic_cast<TTBTRootItem*>(FView->ParentItem());
  return root ? root->PopupControlRect() : FControlRect;
}

bool TTBTPopupWindow::ShadowsAllowed() { return !HasViewBits(ViewType(), vtListPopup); }

void TTBTPopupWindow::CreateParams(TCreateParams& Params) {
  TTBPopupWindow::CreateParams(Params);
  // Both styles are cleared first, so the shadow depends on the theme alone. Without CS_DBLCLKS a
  // quick second click arrives as an ordinary button press.
  Params.WindowClassStyle &= ~static_cast<UINT>(CS_DROPSHADOW | CS_DBLCLKS);
  Params.WinClassName = FClassName;
  if (ShadowsAllowed() && ActiveTheme && ActiveTheme->GetPopupShadowType() == pstSystem) {
    // A class of its own: the system shadow is a class style.
    Params.WindowClassStyle |= CS_DROPSHADOW;
    // Windows with and without the shadow can exist side by side, since a theme change must not
    // alter a class already registered: the chevron popup, for one, uses TTBTChevronPopupWindow or
    // TTBTChevronPopupWindowS.
    Params.WinClassName += L"S";
  }
}

// Replaces any existing shadows, so repeated calls don't leak. System shadows are left to the
// class style set in CreateParams.
void TTBTPopupWindow::CreateShadows() {
  DestroyShadows();
  if (!ActiveTheme || !HandleAllocated()) return;
  const int type = ActiveTheme->GetPopupShadowType();
  if (type != pstAroundItemAndPopup && type != pstAroundPopup) return;
  RECT keep{0, 0, 0, 0};
  if (type == pstAroundItemAndPopup) {
    if (FView && FView->ParentView()) {
      TTBItemViewer* opener = OpeningViewer(FView);
      const bool chevron = dynamic_cast<TTBTChevronPopupWindow*>(this) != nullptr;
      // An opener counts when it is a themed item outside a popup menu, or when this is a chevron
      // popup. A submenu opened from a menu row leaves the rectangle empty.
      const bool themedOutsideMenu = dynamic_cast<TTBTItemViewer*>(opener) &&
                                     !HasViewBits(ViewTypeOf(FView->ParentView()), vtPopupMenu);
      if (opener && (themedOutsideMenu || chevron)) keep = ScreenBounds(opener);
    } else {
      keep = ControlRect();
    }
  }
  RECT bounds;
  GetWindowRect(handle_, &bounds);
  FShadows = new TShadows(keep, bounds, 4, 61, LowColorDisplay);
  FShadows->Show(handle_);
}

void TTBTPopupWindow::DestroyShadows() {
  delete FShadows;
  FShadows = nullptr;
}

// Serves WM_NCPAINT directly and WM_PRINT as a callback, which is why it is handed the view
// through AppData. A view whose window is of another class paints nothing.
void TTBTPopupWindow::NCPaintProc(HWND Wnd, HDC DC, void* AppData) {
  KOV_ASSERT(DC != nullptr && "TBTPopupNCPaintProc");
  auto* view = static_cast<TTBView*>(AppData);
  auto* window = view ? dynamic_cast<TTBTPopupWindow*>(view->Window()) : nullptr;
  if (!window || !ActiveTheme) return;
  RECT wr;
  GetWindowRect(Wnd, &wr);
  TTBTPopupInfo info{};
  info.WindowHandle = Wnd;
  info.ViewType = window->ViewType();
  ActiveTheme->GetViewBorder(info.ViewType, info.BorderSize);
  // The rectangle of the button or control the popup drops from.
  RECT parent{0, 0, 0, 0};
  TTBItemViewer* opener = OpeningViewer(view);
  // A submenu of a menu row meets neither condition, so its ParentRect stays all zero.
  if (opener && opener->IsToolbarStyle())
    parent = ScreenBounds(opener);
  else if (!view->ParentView())
    parent = window->ControlRect();
  // Converted to window coordinates, the origin of a window DC. With the popup at (100, 200) and a
  // button at (100, 178)-(160, 200), ParentRect becomes (0, -22)-(60, 0).
  if (parent.right > parent.left || parent.bottom > parent.top)
    info.ParentRect = RECT{parent.left - wr.left, parent.top - wr.top, parent.right - wr.left, parent.bottom - wr.top};
  POINT origin{0, 0};
  ::ClientToScreen(Wnd, &origin);
  RECT cr;
  GetClientRect(Wnd, &cr);
  OffsetRect(&cr, origin.x - wr.left, origin.y - wr.top);
  // Clips out the client area so that painting the frame can't cover the popup's contents.
  ExcludeClipRect(DC, cr.left, cr.top, cr.right, cr.bottom);
  TCanvas canvas;
  canvas.SetHandle(DC);
  ActiveTheme->PaintPopupNCArea(&canvas, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top}, info);
  // The DC belongs to the caller, so the canvas lets go of it before it is destroyed.
  canvas.SetHandle(nullptr);
}

void TTBTPopupWindow::PaintScrollArrows() {
  if (!FView || !(FView->ShowUpArrow() || FView->ShowDownArrow()) || !ActiveTheme) {
    TTBPopupWindow::PaintScrollArrows();
    return;
  }
  TTBItemViewer* opener = OpeningViewer(FView);
  // A root popup has no opener, so its first viewer supplies the image column width.
  if (!opener && !FView->ParentView() && FView->ViewerCount() > 0) opener = FView->Viewers(0);
  TTBTItemInfo info{};
  info.ViewType = vtPopupMenu;
  info.Enabled = true;
  info.PopupMargin = opener ? ImageColumnWidth(opener) : 0;
  if (info.PopupMargin > 0) {
    RECT cr;
    GetClientRect(handle_, &cr);
    // Finds the top of the first shown viewer and the bottom of the last. The strips beyond them,
    // where the arrows go, get the menu's margin; with nothing shown, first stays -1 and no strip
    // is painted.
    int first = -1, last = -1;
    for (int i = 0; i < FView->ViewerCount(); ++i) {
      TTBItemViewer* v = FView->Viewers(i);
      if (!v->Show()) continue;
      if (first < 0) first = v->BoundsRect().top;
      last = v->BoundsRect().bottom;
    }
    if (first >= 0) {
      if (FView->ShowUpArrow()) ActiveTheme->PaintMenuItemFrame(Canvas(), RECT{0, 0, cr.right, first}, info);
      if (FView->ShowDownArrow())
        ActiveTheme->PaintMenuItemFrame(Canvas(), RECT{0, last, cr.right, cr.bottom}, info);
    }
  }
  // Comes last so that the arrows are drawn over the margin strips.
  TTBPopupWindow::PaintScrollArrows();
}

void TTBTPopupWindow::ThemedShowingChanged() {
  HWND h = Handle();
  const bool show = visible_;
  TTBView* parent = FView ? FView->ParentView() : nullptr;
  // The notice is sent last, after the cheaper tests pass; a nonzero answer prevents the
  // animation. WndProc here answers 0.
  const bool animate = show && !(parent && (parent->State() & vsNoAnimation)) && FView && !FView->Selected() &&
                       !IsWindowVisible(h) && MenuAnimation && MenuAnimation->AnimationMode() != amNone &&
                       SendMessageW(h, kTBPopupWindowNotice, 1, 0) == 0;
  if (animate) {
    const TPopupAnimation a = MenuAnimation->ResolveAnimation();
    TTBAnimationDirection direction = FAnimationDirection;
    // The framework slides; an unfold slides both ways.
    if (a == paUnfold) direction |= (direction & (tbadDown | tbadUp)) ? tbadRight : tbadDown;
    StartPopupAnimation(h, a == paFade, direction);
    return;
  }
  // The shadows aren't part of the popup window, so hiding it would leave them on screen.
  if (!show) {
    EndPopupAnimation(h);
    DestroyShadows();
  }
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // Sent once the window is visible, so that CreateShadows reads its real bounds. The animated
  // path returns earlier and doesn't send this notice.
  if (show) SendNotifyMessageW(h, kTBPopupWindowNotice, 3, 0);
}

void TTBTPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case MSG_QUERYVIEWTYPE:
      Message.Result = ViewType();
      return;
    case WM_ERASEBKGND: {
      // Ends a running animation before the window paints itself.
      EndPopupAnimation(handle_);
      if (!ActiveTheme) break;
      RECT cr;
      GetClientRect(handle_, &cr);
      TCanvas canvas;
      canvas.SetHandle(reinterpret_cast<HDC>(Message.WParam));
      ActiveTheme->PaintBackgnd(&canvas, cr, cr, cr, GetFillColor(), false, ViewType());
      canvas.SetHandle(nullptr);
      Message.Result = 1;
      return;
    }
    case WM_NCCALCSIZE: {
      // LParam points to a RECT or to NCCALCSIZE_PARAMS, whose first member is the same RECT, so
      // one cast serves both. With a border of 2, a 100 x 80 window gets a 96 x 76 client area.
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      const TPoint border = GetNCSize();
      InflateRect(r, -border.x, -border.y);
      Message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      const TWindowDC dc(handle_, TDCArea::Window);
      KOV_ASSERT(dc.Handle() != nullptr && "TTBTPopupWindow.WMNCPaint");
      SelectNCUpdateRgn(handle_, dc, reinterpret_cast<HRGN>(Message.WParam));
      NCPaintProc(handle_, dc, FView);
      Message.Result = 0;
      return;
    }
    case WM_PRINT:
      HandleWMPrint(handle_, Message, NCPaintProc, FView);
      return;
    case CM_SHOWINGCHANGED:
      ThemedShowingChanged();
      return;
    case kTBPopupWindowNotice:
      Message.Result = 0;
      // A window being destroyed must not gain new shadows.
      if ((Message.WParam == 2 || Message.WParam == 3) && !IsDestroying() && ShadowsAllowed() && ActiveTheme) {
        const int type = ActiveTheme->GetPopupShadowType();
        if (type == pstAroundItemAndPopup || type == pstAroundPopup) CreateShadows();
      }
      return;
    case CM_HINTSHOW: {
      // The selected item's hint over its bounds; the viewer itself may
      // refine it (a viewer that takes messages gets the record).
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      if (!info) return;
      // Cleared first, so that with no item selected the hint stays empty. The viewer gets the
      // record last and can override what is filled in here.
      info->HintStr.clear();
      Message.Result = 0;
      if (TTBItemViewer* sel = FView ? FView->Selected() : nullptr) {
        info->CursorRect = sel->BoundsRect();
        info->HintStr = sel->GetHintText();
        DispatchTo(sel, Message);
      }
      return;
    }
    case WM_WINDOWPOSCHANGED: {
      // The base class handles the move first. Showing and hiding are left out below because
      // ThemedShowingChanged manages the shadows then.
      TTBPopupWindow::WndProc(Message);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
      // Shadows follow a move or resize.
      if (pos && !(pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && FShadows) {
        DestroyShadows();
        CreateShadows();
      }
      return;
    }
  }
  TTBPopupWindow::WndProc(Message);
}

TTBTChevronPopupWindow::TTBTChevronPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem,
                                               bool ACustomizing)
    : TTBTPopupWindow(AOwner, AParentView, AItem, ACustomizing) {
  // CreateParams reads the name when the handle is created, so it is set in the constructor.
  FClassName = L"TTBTChevronPopupWindow";
}

// ---------------------------------------------------------------------------
// The root item and the popup menu.

TTBPopupWindowClass TTBTRootItem::GetPopupWindowClass() { return PopupWindowClassOf<TTBTPopupWindow>(); }

void TTBTRootItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                    TTBPopupPositionRec& PopupPositionRec) {
  if (RectIsEmpty(FPopupControlRect))
    TTBCustomItem::GetPopupPosition(ParentView, PopupWindow, PopupPositionRec);
  else
    PlacePopupAtControl(PopupPositionRec, FPopupControlRect);
  ThemedPopupPosition(this, ParentView, PopupWindow, PopupPositionRec, true);
}

TTBPopupWindow* TTBTRootItem::CreatePopupEx(bool SelectFirstItem, const RECT& ControlRect,
                                            TTBPopupAlignment Alignment) {
  // The rectangle has to be in place during CreatePopup, where placement and ControlRect can read
  // it from this item. The previous value returns on both exits, so a failed or nested call leaves
  // no stale rectangle behind.
  const RECT previous = FPopupControlRect;
  FPopupControlRect = ControlRect;
  TTBPopupWindow* popup;
  try {
    popup = CreatePopup(nullptr, nullptr, false, SelectFirstItem, false, MakePoint(ControlRect.left, ControlRect.bottom),
                        Alignment);
  } catch (...) {
    FPopupControlRect = previous;
    throw;
  }
  // The window keeps its own copy, because the item's rectangle is put back on the next line while
  // the popup may stay open.
  if (auto* themed = dynamic_cast<TTBTPopupWindow*>(popup)) themed->SetControlRect(FPopupControlRect);
  FPopupControlRect = previous;
  return popup;
}

// This choice makes the menu's popups themed, since TTBTRootItem in turn names TTBTPopupWindow as
// its window class.
TTBRootItemClass TTBTPopupMenu::GetRootItemClass() { return RootItemClassOf<TTBTRootItem>(); }
