#pragma once
// Popup windows of submenus, chevron lists and context menus, their view,
// the done action of a finished menu loop, and the popup menu component the
// program's windows use for their context menus.
#include <windows.h>

#include "gui/Controls.h"
#include "gui/PopupMenus.h"
#include "toolbar/TBAnimation.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBPopupPlacement.h"
#include "toolbar/TBView.h"

// A popup window's notice about its showing, for subclasses: WParam 1 asks
// before an animation (a non-zero answer refuses it), 2 tells that an
// animation ended, 3 that the window was shown without one.
constexpr UINT kTBPopupWindowNotice = 1578;
// The frame a popup window paints around its view.
constexpr int kTBPopupNCSize = 3;

// The marker interface of popup windows.
class ITBPopupWindow {
 public:
  virtual ~ITBPopupWindow() = default;
};

class TTBPopupView : public TTBView {
 public:
  using TTBView::TTBView;
  // The window takes the content size plus its frame, at its position.
  void AutoSize(int AWidth, int AHeight) override;
  TFont* GetFont() override;
};

class TTBPopupWindow : public TCustomControl, public ITBPopupWindow {
 public:
  // The virtual constructor (CreatePopupWindow): made through
  // TTBPopupWindowClass, whose AfterConstruction makes the view.
  TTBPopupWindow(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AItem, bool ACustomizing);
  ~TTBPopupWindow() override;
  virtual void AfterConstruction();

  TTBView* View() const { return FView; }
  // The up and down arrows of a tall popup.
  virtual void PaintScrollArrows();
  // The frame's width on each side (3 x 3).
  virtual TPoint GetNCSize();
  virtual TTBViewClass GetViewClass();

  TTBAnimationDirection AnimationDirection() const { return FAnimationDirection; }
  void SetAnimationDirection(TTBAnimationDirection Value) { FAnimationDirection = Value; }
  void SetVisible(bool v) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  // Painted frame: flat menus get a shadow line and two window-coloured
  // rings, others a raised edge and a button-face ring.
  static void PopupNCPaintProc(HWND Wnd, HDC DC, void* AppData);
  void ShowingChanged();

  bool FAccelsVisibilitySet = false;
  TTBAnimationDirection FAnimationDirection = 0;
  TTBView* FView = nullptr;
  TTBView* FParentViewAtCreation = nullptr;
  TTBCustomItem* FItemAtCreation = nullptr;
  bool FCustomizingAtCreation = false;
};

// The popup menu component: its items hang below a root item.
class TTBPopupMenu : public TCustomPopupMenu, public ITBItems {
 public:
  explicit TTBPopupMenu(TComponent* AOwner);
  ~TTBPopupMenu() override;
  // The root item (made on first use through GetRootItemClass).
  TTBRootItem* Items();
  TTBCustomItem* GetItems() override { return Items(); }
  TImageList* Images() { return Items()->SubMenuImages(); }
  void SetImages(TImageList* Value) { Items()->SetSubMenuImages(Value); }
  TTBCustomItem* LinkSubitems() { return Items()->LinkSubitems(); }
  void SetLinkSubitems(TTBCustomItem* Value) { Items()->SetLinkSubitems(Value); }
  TTBItemOptions Options() { return Items()->Options(); }
  void SetOptions(TTBItemOptions Value) { Items()->SetOptions(Value); }

  void Popup(int X, int Y) override { PopupEx(X, Y, false); }
  TTBCustomItem* PopupEx(int X, int Y, bool ReturnClickedItemOnly);
  bool IsShortCut(TMessage& Message) { return Items()->IsShortCut(Message); }
  virtual TTBRootItemClass GetRootItemClass();

 protected:
  TTBRootItem* FItem = nullptr;
};

// Carries out how a menu loop ended: the clicked item (clicked later unless
// ReturnClickedItemOnly), the window's system menu, or help.
TTBCustomItem* ProcessDoneAction(const TTBDoneActionData& DoneActionData, bool ReturnClickedItemOnly);
