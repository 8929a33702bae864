#pragma once
// Themed popups: the popup window of submenus, chevron lists and context
// menus with the theme's frame, background, scroll-arrow bands, drop shadows
// and show animation; the root item and popup menu component that open them
// at a control; and the placement rules the themed items apply on top of the
// framework's.
#include <windows.h>

#include "themes/TBTThemes.h"
#include "themes/TBTUtils.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBPopup.h"

class TTBTPopupView : public TTBPopupView {
 public:
  using TTBPopupView::TTBPopupView;
};

class TTBTPopupWindow : public TTBPopupWindow {
 public:
  TTBTPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing);
  ~TTBTPopupWindow() override;

  TTBViewClass GetViewClass() override;
  // The theme's view border on each side.
  TPoint GetNCSize() override;
  // The theme's bands behind the framework's arrows.
  void PaintScrollArrows() override;

  // Drawn shadows (theme shadow types 2 and 3) around the shown window.
  virtual void CreateShadows();
  virtual void DestroyShadows();
  // Not for list popups.
  virtual bool ShadowsAllowed();

  // What the window answers to MSG_QUERYVIEWTYPE.
  int ViewType();
  // The theme's view colour (also the view's background colour).
  TColor GetFillColor();
  // The control a context menu was opened for (screen; empty otherwise).
  // While the popup opens, the root item's rectangle.
  RECT ControlRect();
  void SetControlRect(const RECT& Value) { FControlRect = Value; }
  TShadows* Shadows() const { return FShadows; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  // Shows or hides with the menu animation setting.
  void ThemedShowingChanged();
  // The theme's frame; AppData is the popup's view.
  static void NCPaintProc(HWND Wnd, HDC DC, void* AppData);

  RECT FControlRect{0, 0, 0, 0};
  TShadows* FShadows = nullptr;
  // The window class (followed by "S" for the one with the system shadow).
  String FClassName = L"TTBTPopupWindow";
};

// The popup of a toolbar's chevron (its class gives the chevron view type).
class TTBTChevronPopupWindow : public TTBTPopupWindow {
 public:
  TTBTChevronPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing);
};

// The root of a themed popup menu: its popups can open at a control, above
// it when there is no room below.
class TTBTRootItem : public TTBRootItem {
 public:
  explicit TTBTRootItem(TComponent* AOwner) : TTBRootItem(AOwner) {}
  TTBPopupWindowClass GetPopupWindowClass() override;
  void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                        TTBPopupPositionRec& PopupPositionRec) override;
  // Creates and shows the popup of the subitems below ControlRect (screen)
  // without running a menu loop.
  virtual TTBPopupWindow* CreatePopupEx(bool SelectFirstItem, const RECT& ControlRect, TTBPopupAlignment Alignment);
  // The control rectangle of the CreatePopupEx call running now.
  const RECT& PopupControlRect() const { return FPopupControlRect; }

 protected:
  RECT FPopupControlRect{0, 0, 0, 0};
};

// The context-menu component of themed forms.
class TTBTPopupMenu : public TTBPopupMenu {
 public:
  using TTBPopupMenu::TTBPopupMenu;
  TTBRootItemClass GetRootItemClass() override;
  bool ToolBoxPopup = false;
};

// The framework's placement, wrapped in the frame alignment when the theme
// asks for it (OfficeXPPopupAlignment); MuteListPopups keeps list popups
// from playing the menu sound then.
void ThemedPopupPosition(TTBCustomItem* Item, TTBView* ParentView, TTBPopupWindow* PopupWindow,
                         TTBPopupPositionRec& Rec, bool MuteListPopups);
