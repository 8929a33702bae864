#pragma once
// Toolbars and the menu bar: a dockable window that shows a tree of items
// through a toolbar view, shrinks in its dock by wrapping or by hiding items
// behind a chevron, snaps a floating frame to its wrap layouts, wraps child
// controls in control items, and offers its items' shortcuts and
// accelerators to the program.
//
// Split by concern: TBToolbar.cpp (the toolbar, its view and contents),
// TBToolbarKeys.cpp (keys, shortcuts, the menu bar and the hooks),
// TBChevron.cpp (the chevron item and its viewer), TBToolbarSizing.cpp
// (floating sizing by wrap layouts).
#include <windows.h>

#include <memory>
#include <vector>

#include "toolbar/TBDock.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBPopup.h"
#include "toolbar/TBToolbarRules.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewer.h"

class TTBCustomToolbar;

enum class TTBChevronPriorityForNewItems { tbcpHighest, tbcpLowest };
using enum TTBChevronPriorityForNewItems;

using TTBShortCutEvent = std::function<void(TMessage& Msg, bool& Handled)>;

// The button at a toolbar's end that lists the items hidden behind it.
class TTBChevronItem : public TTBCustomItem {
 public:
  explicit TTBChevronItem(TTBCustomToolbar* AToolbar);
  TTBView* GetChevronParentView() override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;

 protected:
  TTBCustomToolbar* FToolbar;
};

class TTBChevronItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

struct TTBChevronItemClass {
  TTBChevronItem* (*Create)(TTBCustomToolbar* AToolbar) = nullptr;
};
template <class T>
TTBChevronItemClass ChevronItemClassOf() {
  TTBChevronItemClass c;
  c.Create = [](TTBCustomToolbar* t) -> TTBChevronItem* { return new T(t); };
  return c;
}

class TTBToolbarView : public TTBView {
 public:
  TTBToolbarView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
                 bool AIsToolbar, bool ACustomizing, bool AUsePriorityList);
  void AutoSize(int AWidth, int AHeight) override;
  void DoUpdatePositions(TPoint& ASize) override;
  TTBCustomItem* GetChevronItem() override;
  TTBCustomItem* GetMDIButtonsItem() override;
  TTBCustomItem* GetMDISystemMenuItem() override;
  TFont* GetFont() override;
  void InvalidatePositions() override;
  TTBCustomToolbar* Toolbar() const { return FToolbar; }
  // The content size the view would have with these settings; nothing
  // moves and no viewer changes. `ContentSize`: that size without the wrap
  // width's stretch.
  TPoint LayoutSizeFor(const TTBViewSettings& Settings, TPoint StartSize, int& WrappedLines,
                       TPoint* ContentSize = nullptr);

 protected:
  TTBCustomToolbar* FToolbar;
};

class TTBCustomToolbar : public TTBCustomDockableWindow, public ITBItems {
 public:
  explicit TTBCustomToolbar(TComponent* AOwner);
  ~TTBCustomToolbar() override;
  // Makes the root item, chevron and view (their classes are virtual, so
  // not in the constructor); done on first use when nobody called it.
  void AfterConstruction();

  // ---- Dynamic operations, in order ----
  // The wrap layouts a floating frame may take (content sizes).
  virtual void GetWrapSizes(std::vector<TTBWrapSize>& List);
  virtual TTBChevronItemClass GetChevronItemClass();
  virtual TTBRootItemClass GetItemClass();
  virtual TTBViewClass GetViewClass();

  // ---- Overrides ----
  void Loaded() override;
  // Idle updates: with UpdateActions the view updates its items' actions.
  void InitiateAction() override;
  void ControlExistsAtPos(const TPoint& P, bool& ControlExists) override;
  TPoint ArrangeContents(bool MoveNow, TTBDockKind PreviousKind, bool Floating, TTBDock* Dock) override;
  void GetBaseSize(TPoint& ASize) override;
  void GetMinShrinkSize(int& AMinimumSize) override;
  TTBShrinkMode GetShrinkMode() override;
  void ReadPositionData(const TTBReadPositionData& Data) override;
  void WritePositionData(const TTBWritePositionData& Data) override;
  void SizingBegin(TTBSizeHandle SizeHandle) override;
  void SizingEnd() override;
  void SizingTrack(TRect& NewRect, const TRect& StartRect) override;
  void SizingApply() override;
  void AlignControls(TControl* AControl, RECT& Rect) override;

  // ---- Operations ----
  // The view's update counter (not the arrangement's).
  void BeginUpdate();
  void EndUpdate();
  // Wraps every child control that no control item wraps yet.
  void CreateWrappersForAllControls();
  TTBControlItem* CreateControlWrapper(int Index, TControl* Control);
  // Selects the item with the accelerator Key (0: the first item) and
  // enters the toolbar loop; false when nothing opened.
  bool KeyboardOpen(wchar_t Key, bool RequirePrimaryAccel);
  bool IsShortCut(TMessage& Message);
  TTBCustomItem* GetItems() override { return Items(); }
  TTBRootItem* Items() {
    AfterConstruction();
    return FItem;
  }
  TTBToolbarView* View() {
    AfterConstruction();
    return FView;
  }
  TTBChevronItem* ChevronItem() {
    AfterConstruction();
    return FChevronItem;
  }
  // The view settings for a place (orientation, chevron and wrap offsets).
  TTBViewSettings ViewSettingsFor(TTBDockKind Kind, TTBDock* Dock, bool Floating, bool CurrentDock);
  // The controls the tab key reaches (not those of items hidden off the edge).
  void GetTabOrderList(std::vector<TWinControl*>& List);

  // ---- Properties ----
  TImageList* Images() { return Items()->SubMenuImages(); }
  void SetImages(TImageList* Value) { Items()->SetSubMenuImages(Value); }
  TTBCustomItem* LinkSubitems() { return Items()->LinkSubitems(); }
  void SetLinkSubitems(TTBCustomItem* Value) { Items()->SetLinkSubitems(Value); }
  TTBItemOptions Options() { return Items()->Options(); }
  void SetOptions(TTBItemOptions Value) { Items()->SetOptions(Value); }
  String ChevronHint() { return ChevronItem()->Hint(); }
  void SetChevronHint(const String& Value);
  bool ChevronMoveItems() const { return FChevronMoveItems; }
  void SetChevronMoveItems(bool Value);
  TTBChevronPriorityForNewItems ChevronPriorityForNewItems() const { return FChevronPriorityForNewItems; }
  void SetChevronPriorityForNewItems(TTBChevronPriorityForNewItems Value);
  int FloatingWidth() const { return FFloatingWidth; }
  void SetFloatingWidth(int Value);
  bool MenuBar() const { return FMenuBar; }
  void SetMenuBar(bool Value);
  bool ProcessShortCuts() const { return FProcessShortCuts; }
  void SetProcessShortCuts(bool Value);
  TTBShrinkMode ShrinkMode() const { return FShrinkMode; }
  void SetShrinkMode(TTBShrinkMode Value);
  bool SystemFont() const { return FSystemFont; }
  void SetSystemFont(bool Value);
  // The view updates its items' actions on idle.
  bool UpdateActions() const { return FUpdateActions; }
  void SetUpdateActions(bool Value) { FUpdateActions = Value; }
  TTBCustomItem* MDIButtonsItem() const { return FMDIButtonsItem; }
  void SetMDIButtonsItem(TTBCustomItem* Value);
  TTBCustomItem* MDISystemMenuItem() const { return FMDISystemMenuItem; }
  void SetMDISystemMenuItem(TTBCustomItem* Value);
  const TPoint& BaseSize() const { return FBaseSize; }
  int LastWrappedLines() const { return FLastWrappedLines; }

  TTBShortCutEvent OnShortCut;

 protected:
  friend class TTBToolbarView;
  friend class TTBChevronItem;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void CreateParams(TCreateParams& Params) override;
  // The view laid itself out at a new size: the toolbar (or its dock)
  // follows unless an arrangement is already doing that.
  void ViewSizeChanged();
  void UpdateViewSettings();
  // Joins or leaves the application-window hook and the posted-message hook.
  void UpdateHooks();
  void HandleWMSysCommand(TMessage& Message);
  void HandleHintShow(TMessage& Message);
  void MouseLeft();
  static void GetMessageHook(TTBHookKind Kind, void* Wnd, uintptr_t WParam, intptr_t LParam);

  TPoint FBaseSize = MakePoint(0, 0);
  TTBChevronItem* FChevronItem = nullptr;
  bool FChevronMoveItems = true;
  TTBChevronPriorityForNewItems FChevronPriorityForNewItems = tbcpHighest;
  int FDisableAlignArrange = 0;
  int FFloatingWidth = 0;
  bool FIgnoreMouseLeave = false;
  TTBRootItem* FItem = nullptr;
  int FLastWrappedLines = 0;
  bool FMenuBar = false;
  bool FProcessShortCuts = false;
  bool FMainWindowHookInstalled = false;
  TTBShrinkMode FShrinkMode = tbsmChevron;
  std::unique_ptr<TTBSizeData> FSizeData;
  bool FSystemFont = true;
  bool FUpdateActions = true;
  TTBCustomItem* FMDIButtonsItem = nullptr;
  TTBCustomItem* FMDISystemMenuItem = nullptr;
  TTBToolbarView* FView = nullptr;

 private:
  bool arranging_ = false;
  bool getMessageHookInstalled_ = false;
  bool trackingLeave_ = false;
};

// The toolbar a form places (the framework's classes).
class TTBToolbar : public TTBCustomToolbar {
 public:
  using TTBCustomToolbar::TTBCustomToolbar;
};

// The toolbars that take part in the application's key handling (for the
// hook and the tests).
const std::vector<TTBCustomToolbar*>& ToolbarsInApplicationHook();
