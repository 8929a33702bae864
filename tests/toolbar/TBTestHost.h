#pragma once
// A control that shows a toolbar view of its own items: the stand-in for
// the docked toolbars and the menu bar (which come with the docks) in the
// tests, the benchmark and the gallery. A press on an item enters the
// view's menu loop; the mouse hot-tracks items.
#include <windowsx.h>

#include <memory>

#include "gui/Controls.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"

namespace tbtest {

class TTestToolbar;

// Sizes its host to the content.
class TTestToolbarView : public TTBView {
 public:
  using TTBView::TTBView;
  void AutoSize(int AWidth, int AHeight) override;
};

class TTestToolbar : public TCustomControl, public ITBItems {
 public:
  TTestToolbar(TComponent* owner, TTBViewOrientation orientation = tbvoHorizontal, bool menuBar = false)
      : TCustomControl(owner), Items(new TTBRootItem(this)) {
    Items->AssignParentComponent(this);
    ControlStyle &= ~csCaptureMouse;
    SetColor(clBtnFace);
    View = ViewClassOf<TTestToolbarView>().Create(this, nullptr, Items, this, true, false, false);
    View->SetOrientation(orientation);
    View->SetBackgroundColor(clBtnFace);
    if (menuBar) View->SetStyle(vsMenuBar | vsUseHiddenAccels);
  }
  ~TTestToolbar() override {
    Destroying();
    delete View;
    View = nullptr;
    delete Items;
    Items = nullptr;
  }
  TTBCustomItem* GetItems() override { return Items; }
  // Lays out now (the view sizes this control).
  void Arrange() {
    View->InvalidatePositions();
    View->UpdatePositions();
  }
  // Screen rectangle of the viewer of `item`.
  RECT ItemRect(TTBCustomItem* item) {
    View->ValidatePositions();
    RECT r = View->Find(item)->BoundsRect();
    MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Whether the view sizes the control along (true) or only across.
  bool FitAlong = true;
  TTBRootItem* Items;
  TTBView* View = nullptr;

 protected:
  void Paint() override {
    if (View) View->DrawSubitems(Canvas());
  }
  void CreateHandleDone() override {
    TCustomControl::CreateHandleDone();
    Arrange();
  }
  void WndProc(TMessage& m) override {
    if (!View) {
      TCustomControl::WndProc(m);
      return;
    }
    const bool modal = (View->State() & vsModal) != 0;
    switch (m.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        ::ClientToScreen(handle_, &p);
        TPoint tp = p;
        View->UpdateSelection(&tp, true);
        TTBItemViewer* sel = View->Selected();
        if (sel && (sel->Item()->ItemStyle() & tbisSelectable) && !(sel->Item()->ItemStyle() & tbisClicksTransparent))
          View->EnterToolbarLoop(tbetMouseDown, &p);
        return;
      }
      case WM_MOUSEMOVE:
        if (!modal) {
          POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
          ::ClientToScreen(handle_, &p);
          TPoint tp = p;
          View->UpdateSelection(&tp, true);
          CallTrackMouseEvent(handle_, TME_LEAVE);
        }
        return;
      case WM_MOUSELEAVE:
        if (!modal) View->UpdateSelection(nullptr, true);
        return;
      case WM_CANCELMODE:
        if (modal) View->CancelMode();
        break;
    }
    TCustomControl::WndProc(m);
  }
};

inline void TTestToolbarView::AutoSize(int AWidth, int AHeight) {
  auto* host = dynamic_cast<TTestToolbar*>(FWindow);
  if (!host) return;
  if (FOrientation == tbvoVertical)
    host->SetBounds(host->Left(), host->Top(), AWidth, host->FitAlong ? AHeight : host->Height());
  else
    host->SetBounds(host->Left(), host->Top(), host->FitAlong ? AWidth : host->Width(), AHeight);
}

// Adds a plain item to `parent`.
inline TTBCustomItem* AddItem(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption,
                              TShortCut shortCut = scNone) {
  auto* item = new TTBCustomItem(owner);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  parent->Add(item);
  return item;
}

// An item that opens its subitems as a submenu.
class TTestSubmenuItem : public TTBCustomItem {
 public:
  explicit TTestSubmenuItem(TComponent* owner) : TTBCustomItem(owner) { FItemStyle |= tbisSubmenu | tbisSubitemsEditable; }
};

inline TTBCustomItem* AddSubmenu(TComponent* owner, TTBCustomItem* parent, const wchar_t* caption) {
  auto* item = new TTestSubmenuItem(owner);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// A popup of `item`'s subitems at a point, without a menu loop; it goes with
// the pointer, on every way out of a test.
inline std::unique_ptr<TTBPopupWindow> OpenItemPopup(TTBCustomItem* item, POINT at) {
  return std::unique_ptr<TTBPopupWindow>(item->CreatePopup(nullptr, nullptr, false, false, false, at, tbpaLeft));
}

// Fixed settings with this screen's size and work area.
inline void TakeScreen(TTBFixedSettings& s) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  s.WorkArea = work;
  s.Screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Where the framework's placement puts a w x h popup opened at a point.
inline RECT PlacementAtPoint(POINT at, const RECT& workArea, int w, int h) {
  TTBPopupPositionRec rec;
  rec.MonitorRect = workArea;
  rec.ParentItemRect = {at.x, at.y, at.x, at.y};
  rec.W = w;
  rec.H = h;
  FirstPopupPosition(poAtPoint, at, false, rec);
  bool opposite = false;
  FitPopupPosition(TTBPopupParent{}, rec, opposite);
  return {rec.X, rec.Y, rec.X + w, rec.Y + h};
}

inline TTBCustomItem* AddSeparator(TComponent* owner, TTBCustomItem* parent) {
  auto* item = new TTBSeparatorItem(owner);
  parent->Add(item);
  return item;
}

}  // namespace tbtest
