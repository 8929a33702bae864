#pragma once
// What a maximised MDI child loses with its caption, shown in the menu bar:
// its system menu at the left end, its minimise, restore and close buttons
// at the right end, visible only while a child is maximised; and the list of
// child windows for a Window menu.
#include <windows.h>

#include "gui/Forms.h"
#include "gui/Menus.h"
#include "themes/TBTItems.h"
#include "toolbar/TBToolbar.h"

class TTBTMDIHandler;

enum class TTBTMDIButtonType : uint8_t { tbmbMinimize, tbmbRestore, tbmbClose };
using enum TTBTMDIButtonType;

// The system-menu item: the child's small icon; opening it lists the child's
// system menu.
class TTBTMDISystemMenuItem : public TTBTCustomItem {
 public:
  explicit TTBTMDISystemMenuItem(TComponent* AOwner);
  ~TTBTMDISystemMenuItem() override;
  // Rebuilds the subitems from the active child's system menu each time.
  void Click() override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  // Close, maximise, minimise, restore (16 x 16 each).
  TImageList* ImageList() const { return FImageList; }

 private:
  TImageList* FImageList;
};

class TTBTMDISystemMenuItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

class TTBTMDIButtonItem : public TTBCustomItem {
 public:
  TTBTMDIButtonItem(TComponent* AOwner, TTBTMDIButtonType AType);
  TTBTMDIButtonType ButtonType() const { return FButtonType; }
  bool Stretch() const { return (FItemStyle & tbisStretch) != 0; }
  void SetStretch(bool Value);
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

 private:
  TTBTMDIButtonType FButtonType;
};

class TTBTMDIButtonItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

// A blank gap beside the buttons.
class TTBTMDISepItem : public TTBSeparatorItem {
 public:
  explicit TTBTMDISepItem(TComponent* AOwner);
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
};

class TTBTMDISepItemViewer : public TTBSeparatorItemViewer {
 public:
  using TTBSeparatorItemViewer::TTBSeparatorItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Paint(TCanvas*, const TRect&, bool, bool, bool) override {}
};

// The group of window buttons, shown inline: a gap, minimise, restore, a
// gap, close.
class TTBTMDIButtonsItem : public TTBCustomItem {
 public:
  TTBTMDIButtonsItem(TComponent* AOwner, TTBTMDIHandler* AHandler);
  ~TTBTMDIButtonsItem() override;
  TTBTMDIButtonItem* MinimizeItem() const { return FMinimizeItem; }
  TTBTMDIButtonItem* RestoreItem() const { return FRestoreItem; }
  TTBTMDIButtonItem* CloseItem() const { return FCloseItem; }
  // Shows the group while a child of the main form is maximised: Wnd counts
  // as maximised when ShowIfWnd is set, and is left out otherwise (a child
  // being destroyed).
  void UpdateMDIButtons(HWND Wnd, bool ShowIfWnd);

 private:
  TTBTMDIHandler* FHandler;
  TTBTMDIButtonItem *FMinimizeItem, *FRestoreItem, *FCloseItem;
  TTBTMDISepItem *FSep1, *FSep2;
};

// Puts the system-menu item and the buttons into a menu bar: Toolbar gets
// them in its MDI slots. SetView links a view of another kind that shows
// them (it answers GetMDIButtonsItem and GetMDISystemMenuItem itself).
class TTBTMDIHandler : public TComponent {
 public:
  explicit TTBTMDIHandler(TComponent* AOwner);
  ~TTBTMDIHandler() override;
  TTBTMDIButtonsItem* ButtonsItem() const { return FButtonsItem; }
  TTBTMDISystemMenuItem* SystemMenuItem() const { return FSystemMenuItem; }
  TTBView* View() const { return FToolbar ? FToolbar->View() : FView; }
  void SetView(TTBView* Value);
  TTBCustomToolbar* Toolbar() const { return FToolbar; }
  void SetToolbar(TTBCustomToolbar* Value);
  bool StretchButtons() const { return FStretchButtons; }
  void SetStretchButtons(bool Value);

 private:
  TTBTMDIButtonsItem* FButtonsItem;
  TTBTMDISystemMenuItem* FSystemMenuItem;
  TTBView* FView = nullptr;
  TTBCustomToolbar* FToolbar = nullptr;
  bool FStretchButtons = false;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

// The list of the main form's MDI children for its Window menu: refreshed
// each time the menu opens, the active child checked; a click activates the
// child.
class TTBTMDIWindowItem : public TTBTCustomItem {
 public:
  explicit TTBTMDIWindowItem(TComponent* AOwner);
  ~TTBTMDIWindowItem() override;
  void InitiateAction() override;
  void EnabledChanged() override;
  TCustomForm* Form() const { return FForm; }
  TNotifyEvent OnUpdate;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Attach(TCustomForm* AForm);
  TCustomForm* FForm = nullptr;
  TMenuItem* FWindowMenu;
};
