#pragma once
// A view shows one level of an item tree in one window (a toolbar or a
// popup): one viewer per shown item, laid out in rows or columns, painted,
// with a selection, child popups and the way its menu loop must end. Views
// chain through ParentView from a submenu up to the root view of a loop.
//
// Split by concern: TBView.cpp (viewers, notices, updates, queries),
// TBViewLayout.cpp (layout and painting), TBViewSelection.cpp (selection,
// child popups, timers, keys, wheel, the loop's entry and end).
#include <windows.h>

#include <vector>

#include "gui/Controls.h"
#include "gui/Graphics.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBLayout.h"
#include "toolbar/TBNavigation.h"
#include "toolbar/TBViewer.h"

enum TTBViewStateFlag : uint16_t {
  vsModal = 1 << 0,
  vsMouseInWindow = 1 << 1,
  vsDrawInOrder = 1 << 2,
  vsOppositePopup = 1 << 3,
  vsIgnoreFirstMouseUp = 1 << 4,
  vsShowAccels = 1 << 5,
  vsDropDownMenus = 1 << 6,
  vsNoAnimation = 1 << 7,
};
using TTBViewState = uint16_t;

enum TTBViewStyleFlag : uint8_t { vsMenuBar = 1 << 0, vsUseHiddenAccels = 1 << 1, vsAlwaysShowHints = 1 << 2 };
using TTBViewStyle = uint8_t;

enum TTBEnterToolbarLoopOption : uint8_t { tbetMouseDown = 1 << 0, tbetExecuteSelected = 1 << 1, tbetFromMSAA = 1 << 2 };
using TTBEnterToolbarLoopOptions = uint8_t;

enum class TTBDoneAction { tbdaNone, tbdaCancel, tbdaClickItem, tbdaOpenSystemMenu, tbdaHelpContext };
using enum TTBDoneAction;

// How a menu loop ends (kept by the root view).
struct TTBDoneActionData {
  TTBDoneAction DoneAction = tbdaNone;
  TTBCustomItem* ClickItem = nullptr;  // tbdaClickItem
  bool Sound = false;  // the menu-command sound (a click in a popup)
  HWND Wnd = nullptr;  // tbdaOpenSystemMenu
  int Key = 0;
  int ContextID = 0;  // tbdaHelpContext
};

// Timers of popup views: open the selected submenu, close the open one
// (after the menu delay), scroll up, scroll down (every 100 ms).
enum TTBViewTimer { tiOpen = 0, tiClose = 1, tiScrollUp = 2, tiScrollDown = 3 };
constexpr UINT_PTR kTBViewTimerBase = 9000;
constexpr int kTBScrollTimerInterval = 100;

class TTBView;

// While one lives, the layouts of View measure each item once and then
// reuse its size (a run of layouts at many widths, as when the wrap
// layouts of a floating toolbar are listed). Nothing may change the items
// meanwhile.
class TTBMeasureOnce {
 public:
  explicit TTBMeasureOnce(const TTBView* View);
  ~TTBMeasureOnce();
  TTBMeasureOnce(const TTBMeasureOnce&) = delete;
  TTBMeasureOnce& operator=(const TTBMeasureOnce&) = delete;

 private:
  void* saved_;
};

class TTBView : public TComponent {
 public:
  // The virtual constructor (views are made through TTBViewClass, which
  // then calls AfterConstruction).
  TTBView(TComponent* AOwner, TTBView* AParentView, TTBCustomItem* AParentItem, TWinControl* AWindow,
          bool AIsToolbar, bool ACustomizing, bool AUsePriorityList);
  ~TTBView() override;
  // Links to the shown item and builds the viewers.
  virtual void AfterConstruction();

  // ---- Operations in slot order ----
  // Empty here; popup views size their window.
  virtual void AutoSize(int AWidth, int AHeight);
  virtual void DoUpdatePositions(TPoint& ASize);
  virtual TTBCustomItem* GetChevronItem();
  // Floating: 4, 2, 4, 1; otherwise none.
  virtual void GetMargins(TTBViewOrientation AOrientation, TRect& Margins);
  virtual TTBCustomItem* GetMDIButtonsItem();
  virtual TTBCustomItem* GetMDISystemMenuItem();
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void MouseWheel(int WheelDelta, int X, int Y);
  // The toolbar system font, else the window's.
  virtual TFont* GetFont();
  virtual void InvalidatePositions();

  // ---- Queries ----
  // Raises ETBItemError when the item has no viewer here.
  TTBItemViewer* Find(TTBCustomItem* Item);
  int IndexOf(const TTBItemViewer* AViewer) const;
  // The first shown viewer containing P (window client coordinates).
  TTBItemViewer* ViewerFromPoint(const TPoint& P);
  bool ContainsView(TTBView* AView);
  TTBView* GetRootView();
  TTBView* GetParentToolbarView();
  TTBItemViewer* HighestPriorityViewer();
  void GetOffEdgeControlList(std::vector<TControl*>& List);
  HWND GetCaptureWnd();
  bool IsModalEnding();
  int ViewerCount() const { return FViewerCount; }
  TTBItemViewer* Viewers(int Index) const { return FViewers.at(static_cast<size_t>(Index)); }

  // ---- Updates ----
  void BeginUpdate();
  void EndUpdate();
  void ValidatePositions();
  void TryValidatePositions();
  TPoint UpdatePositions();
  void RecreateAllViewers();
  // Lets every item shown update itself from its action.
  void InitiateActions();
  // Repaints one viewer (cleared first) without erasing the window.
  void Invalidate(TTBItemViewer* AViewer);
  bool Customizing() const { return FCustomizing; }
  void SetCustomizing(bool Value);
  bool UsePriorityList() const { return FUsePriorityList; }
  void SetUsePriorityList(bool Value);

  // ---- Selection and popups ----
  void Select(TTBItemViewer* Value, bool ViaMouse);
  TTBItemViewer* Selected() const { return FSelected; }
  void SetSelected(TTBItemViewer* Value) { Select(Value, false); }
  // Takes the viewer under the screen point P as the selection.
  void UpdateSelection(const TPoint* P, bool AllowNewSelection);
  TTBItemViewer* FirstSelectable();
  TTBItemViewer* NextSelectable(TTBItemViewer* CurViewer, bool GoForward);
  TTBItemViewer* NextSelectableWithAccel(TTBItemViewer* CurViewer, wchar_t Key, bool RequirePrimaryAccel,
                                         bool& IsOnlyItemWithAccel);
  // Opens the selected submenu; true when a popup is open.
  bool OpenChildPopup(bool SelectFirstItem);
  void CloseChildPopups();
  void CancelChildPopups();
  void GivePriority(TTBItemViewer* AViewer);
  void ExecuteSelected(bool AGivePriority);
  void ScrollSelectedIntoView();
  void SetCapture();
  void CancelCapture();
  void NotifyFocusEvent();
  // A step of a tall popup's scrolling; false when the arrow is gone.
  bool Scroll(bool Down);

  // ---- The menu loop ----
  // PressAt: where the press that starts the loop (tbetMouseDown) was, on
  // the screen, when the caller knows it.
  void EnterToolbarLoop(TTBEnterToolbarLoopOptions Options, const POINT* PressAt = nullptr);
  void EndModal();
  void EndModalWithClick(TTBItemViewer* AViewer);
  void EndModalWithHelp(int AContextID);
  void EndModalWithSystemMenu(HWND AWnd, int AKey);
  void CancelMode();
  // What a popup window's timer does (the loop calls it).
  void TimerFired(int ATimer);
  void StartTimer(int ATimer, int Interval);
  void StopTimer(int ATimer);
  void StopAllTimers();

  // ---- Accessibility ----
  // The view's accessibility object (made on first request; the caller
  // owns the returned reference).
  IAccessible* GetAccObject();
  // Answers WM_GETOBJECT for the client area; false when it is not ours.
  bool HandleWMGetObject(TMessage& Message);

  // ---- Painting ----
  void DrawSubitems(TCanvas* ACanvas);
  // Shows or hides the accelerator underlines.
  void SetAccelsVisibility(bool AShowAccels);

  // ---- Properties ----
  TTBView* ParentView() const { return FParentView; }
  TTBCustomItem* ParentItem() const { return FParentItem; }
  TTBCustomItem* CurParentItem() const { return FCurParentItem; }
  TWinControl* Window() const { return FWindow; }
  bool IsPopup() const { return FIsPopup; }
  bool IsToolbar() const { return FIsToolbar; }
  TTBViewOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTBViewOrientation Value);
  TTBViewState State() const { return FState; }
  void SetState(TTBViewState Value) { FState = Value; }
  TTBViewStyle Style() const { return FStyle; }
  void SetStyle(TTBViewStyle Value) { FStyle = Value; }
  TTBItemViewer* OpenViewer() const { return FOpenViewer; }
  TTBView* OpenViewerView() const { return FOpenViewerView; }
  TTBPopupWindow* OpenViewerWindow() const { return FOpenViewerWindow; }
  const TTBDoneActionData& DoneActionData() const { return FDoneActionData; }
  // For items that keep the menu open after a click of theirs, or silence it.
  TTBDoneActionData& MutableDoneActionData() { return FDoneActionData; }
  bool MouseOverSelected() const { return FMouseOverSelected; }
  bool Capture() const { return FCapture; }
  void SetCaptureWnd(HWND Wnd) { FCaptureWnd = Wnd; }
  bool ShowUpArrow() const { return FShowUpArrow; }
  bool ShowDownArrow() const { return FShowDownArrow; }
  int ScrollOffset() const { return FScrollOffset; }
  const TPoint& BaseSize() const { return FBaseSize; }
  int WrapOffset() const { return FWrapOffset; }
  void SetWrapOffset(int Value);
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int Value);
  void SetChevronOffset(int Value);
  void SetChevronSize(int Value);
  const TRect& MonitorRect() const { return FMonitorRect; }
  void SetMonitorRect(const TRect& Value) { FMonitorRect = Value; }
  TTBView* ChevronParentView() const { return FChevronParentView; }
  void SetChevronParentView(TTBView* Value) { FChevronParentView = Value; }
  // A chevron popup's view becomes a toolbar view.
  void SetIsToolbar(bool Value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  bool NewViewersGetHighestPriority() const { return FNewViewersGetHighestPriority; }
  void SetNewViewersGetHighestPriority(bool Value) { FNewViewersGetHighestPriority = Value; }
  int WrappedLines() const { return FWrappedLines; }

 protected:
  friend class TTBItemViewer;
  friend class TTBModalHandler;
  friend class TTBPopupWindow;
  friend class TTBCustomItem;
  friend class TTBViewAccObject;

  void ItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                        TTBCustomItem* Item);
  void ParentItemNotification(TTBCustomItem* Sender, bool Relayed, TTBItemChangedAction Action, int Index,
                              TTBCustomItem* Item);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Measures the viewers and runs the layout with the view's own values;
  // `AContentSize`: the size without the wrap width's stretch.
  bool CalculatePositionsOfView(bool CanMoveControls, TTBViewOrientation AOrientation, int AWrapOffset,
                                int AChevronOffset, int AChevronSize, TPoint& ABaseSize, TPoint& TotalSize,
                                int& AWrappedLines, TPoint* AContentSize = nullptr);
  void DrawItem(TTBItemViewer* Viewer, TCanvas* DrawCanvas, bool Offscreen);
  void RecordOpenPopup(TTBItemViewer* AViewer, TTBPopupWindow* AWindow);

  unsigned FActiveTimers = 0;  // bit per timer
  TColor FBackgroundColor = clDefault;
  TPoint FBaseSize = MakePoint(0, 0);
  bool FCapture = false;
  HWND FCaptureWnd = nullptr;
  int FChevronOffset = 0, FChevronSize = 0;
  TTBView* FChevronParentView = nullptr;
  TTBCustomItem* FCurParentItem = nullptr;
  bool FCustomizing = false;
  TTBDoneActionData FDoneActionData;
  int FInternalViewersAtEnd = 0, FInternalViewersAtFront = 0;
  bool FIsPopup = false, FIsToolbar = false;
  int FMaxHeight = 0;
  TRect FMonitorRect = MakeRect(0, 0, 0, 0);
  bool FMouseOverSelected = false;
  bool FNewViewersGetHighestPriority = true;
  TTBItemViewer* FOpenViewer = nullptr;
  TTBView* FOpenViewerView = nullptr;
  TTBPopupWindow* FOpenViewerWindow = nullptr;
  TTBView* FParentView = nullptr;
  TTBCustomItem* FParentItem = nullptr;
  std::vector<TTBItemViewer*> FPriorityList;
  TTBViewOrientation FOrientation = tbvoHorizontal;
  int FScrollOffset = 0;
  TTBItemViewer* FSelected = nullptr;
  bool FSelectedViaMouse = false;
  bool FShowDownArrow = false, FShowUpArrow = false;
  TTBViewState FState = 0;
  TTBViewStyle FStyle = 0;
  int FUpdating = 0;
  bool FUsePriorityList = false;
  bool FValidated = false;
  int FViewerCount = 0;
  std::vector<TTBItemViewer*> FViewers;
  int FWheelAccumulator = 0;
  TWinControl* FWindow = nullptr;
  int FWrapOffset = 0;
  // The accessibility object (not counted: it clears this when it goes).
  void* FAccObjectInstance = nullptr;
  int FWrappedLines = 0;
  int FContentHeight = 0;  // before a popup's height limit

 private:
  void LinkToParentItem();
  void UnlinkFromParentItem();
  // Viewers for an item (and its embedded group's items) at Index; the
  // index after them.
  int InsertItemViewers(int Index, TTBCustomItem* AItem, int AGroupLevel);
  void InsertViewer(int Index, TTBItemViewer* Viewer, bool InPriorityList);
  void DeleteViewer(int Index);
  void FreeViewers();
  std::vector<TTBNavViewer> NavViewers();
  TTBKeyContext KeyContext();
  void UpdateScrollTimers(const TPoint& ClientPoint);
  bool MouseIsOverSelected();
  void ApplyScrollOffset(int Offset);
  void ShowAccelsOfViewers();
  int FPositionsChanging = 0;
};

// The font viewers of a view are measured and drawn with, bold for
// tboDefault.
void SelectViewFont(TTBView* View, TCanvas* Canvas, TTBCustomItem* Item);
