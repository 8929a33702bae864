#pragma once
// Docks along a form's edges, the windows that dock in them or float, and
// the small frame a floating window lives in.
//
// A TTBDock holds dockable windows in rows and sizes itself to them. A
// TTBCustomDockableWindow (the base of toolbars and tool windows) is docked
// (its parent is a dock), floating (its parent is a TTBFloatingWindowParent)
// or placed on a form; it draws its docked frame with a drag handle, runs
// the modal loops that drag it between docks or size its floating frame,
// and keeps a floating frame owned by, above and visible with its form. Its
// window survives every change of parent.
//
// Split by concern: TBDock.cpp (the dock), TBDockable.cpp (docking state,
// parents, arrangement, properties), TBDockableFrame.cpp (docked frame:
// hit codes, painting, close button, mouse), TBDragLoop.cpp (dragging),
// TBSizingLoop.cpp (sizing a floating frame, the close-button loop),
// TBFloating.cpp (the floating frame and the showing rules).
#include <windows.h>

#include <functional>
#include <vector>

#include "gui/Forms.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBDockMetrics.h"
#include "toolbar/TBDockTypes.h"
#include "toolbar/TBHooks.h"
#include "toolbar/TBTypes.h"

class TTBDock;
class TTBCustomDockableWindow;
class TTBFloatingWindowParent;

using TTBInsertRemoveEvent = std::function<void(TObject* Sender, bool Inserting, TTBCustomDockableWindow* Bar)>;
using TTBRequestDockEvent = std::function<void(TObject* Sender, TTBCustomDockableWindow* Bar, bool& Accept)>;
using TTBDockChangingEvent = std::function<void(TObject* Sender, bool Floating, TTBDock* DockingTo)>;
using TTBBackgroundChangeProc = TTBMethod<TObject*>;

// Position values are read and written through the caller's callbacks; a
// value is addressed by the window's name and the value's name.
using TTBPositionReadIntProc = std::function<int(const String& ToolbarName, const String& Value, int Default,
                                                 void* ExtraData)>;
using TTBPositionReadStringProc = std::function<String(const String& ToolbarName, const String& Value,
                                                       const String& Default, void* ExtraData)>;
using TTBPositionWriteIntProc = std::function<void(const String& ToolbarName, const String& Value, int Data,
                                                   void* ExtraData)>;
using TTBPositionWriteStringProc = std::function<void(const String& ToolbarName, const String& Value,
                                                      const String& Data, void* ExtraData)>;
struct TTBReadPositionData {
  TTBPositionReadIntProc ReadIntProc;
  TTBPositionReadStringProc ReadStringProc;
  void* ExtraData = nullptr;
};
struct TTBWritePositionData {
  TTBPositionWriteIntProc WriteIntProc;
  TTBPositionWriteStringProc WriteStringProc;
  void* ExtraData = nullptr;
};

// A painter of dock backgrounds (none exists in the framework itself).
class TTBBasicBackground : public TComponent {
 public:
  explicit TTBBasicBackground(TComponent* AOwner) : TComponent(AOwner) {}
  virtual void PaintTo(HDC DC, const TRect& DrawRect) = 0;
  virtual HPALETTE GetPalette() = 0;
  virtual void AddChangeListener(const TTBBackgroundChangeProc& Notify) = 0;
  virtual void SystemColorsChanged() = 0;
  virtual void RemoveChangeListener(const TTBBackgroundChangeProc& Notify) = 0;
  virtual bool HasImage() = 0;
};

// ---------------------------------------------------------------------------
class TTBDock : public TCustomControl {
 public:
  explicit TTBDock(TComponent* AOwner);
  ~TTBDock() override;

  // ---- Virtual operations in slot order ----
  // Whether the dock takes the window (its AllowDrag).
  virtual bool Accepts(TTBCustomDockableWindow* AControl);
  virtual void DrawBackground(HDC DC, const TRect& DrawRect);
  virtual bool UsingBackground();
  virtual void ArrangeToolbars();

  void BeginUpdate();
  void EndUpdate();
  int GetCurrentRowSize(int Row, bool& AFullSize);
  int GetMinRowSize(int Row, TTBCustomDockableWindow* ExcludeControl);
  int GetHighestRow(bool HighestEffective);
  // The row that lies at Offset across the dock (while a window is sized).
  int RowAtOffset(int Offset);
  bool HasVisibleToolbars();
  // Resizes the dock keeping its outer edge where it is.
  void ChangeSize(int AWidth, int AHeight);
  void ChangeMembership(bool Insert, TTBCustomDockableWindow* Window);
  void UpdateVisibleList(TTBCustomDockableWindow* Window, bool ForceRemove);
  void CommitEffectivePositions();
  void InvalidateBackgrounds();
  int ToolbarCount() const { return static_cast<int>(DockVisibleList.size()); }
  TTBCustomDockableWindow* Toolbars(int Index) const { return DockVisibleList.at(static_cast<size_t>(Index)); }
  // Every window whose dock or last dock this is, in arrangement order.
  const std::vector<TTBCustomDockableWindow*>& Windows() const { return DockList; }

  // ---- Properties ----
  TTBDockPosition Position() const { return FPosition; }
  void SetPosition(TTBDockPosition Value);
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value);
  TTBDockBoundLines BoundLines() const { return FBoundLines; }
  void SetBoundLines(TTBDockBoundLines Value);
  TTBBasicBackground* Background() const { return FBackground; }
  void SetBackground(TTBBasicBackground* Value);
  bool BackgroundOnToolbars() const { return FBkgOnToolbars; }
  void SetBackgroundOnToolbars(bool Value);
  bool FixAlign() const { return FFixAlign; }
  void SetFixAlign(bool Value);
  bool LimitToOneRow() const { return FLimitToOneRow; }
  void SetLimitToOneRow(bool Value) { FLimitToOneRow = Value; }
  bool CommitNewPositions() const { return FCommitNewPositions; }
  void SetCommitNewPositions(bool Value) { FCommitNewPositions = Value; }
  int NonClientWidth() const { return FNonClientWidth; }
  int NonClientHeight() const { return FNonClientHeight; }
  bool Vertical() const { return IsVerticalPosition(FPosition); }

  TTBInsertRemoveEvent OnInsertRemoveBar;
  TTBRequestDockEvent OnRequestDock;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParent(TWinControl* AParent) override;
  void AlignControls(TControl* AControl, RECT& Rect) override;

 protected:
  friend class TTBCustomDockableWindow;
  friend class TTBArrangedWindow;
  friend class TTBDragLoop;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  // Called when a control is placed on the dock.
  virtual void ValidateInsert(TComponent* AComponent);
  // Non-client painting (bound lines) into a window DC.
  void DrawNCArea(HDC DC);
  static void DockNCPaintProc(HWND Wnd, HDC DC, void* AppData);
  void BackgroundChanged(TObject* Sender);
  // Passes a message to the windows of the list that float and receive
  // menu events; true when one answered.
  bool RelayToFloatingWindows(TMessage& Message);

  TTBDockPosition FPosition = dpTop;
  bool FAllowDrag = true;
  TTBDockBoundLines FBoundLines = 0;
  TTBBasicBackground* FBackground = nullptr;
  bool FBkgOnToolbars = true;
  bool FFixAlign = false;
  bool FCommitNewPositions = false;
  bool FLimitToOneRow = false;
  int FDisableArrangeToolbars = 0;
  bool FArrangeToolbarsNeeded = false;
  int FNonClientWidth = 0, FNonClientHeight = 0;
  std::vector<TTBCustomDockableWindow*> DockList;
  std::vector<TTBCustomDockableWindow*> DockVisibleList;
};

// The window sits on the dock and is visible (or designed).
bool ToolbarVisibleOnDock(TTBDock* Dock, TTBCustomDockableWindow* Window);
TTBDockKind DockKindOf(TTBDock* Dock, bool Floating);

// ---------------------------------------------------------------------------
// A class of floating frames (GetFloatingWindowParentClass).
struct TTBFloatingWindowParentClass {
  TTBFloatingWindowParent* (*Create)(TComponent* AOwner) = nullptr;
};
template <class T>
TTBFloatingWindowParentClass FloatingWindowParentClassOf() {
  TTBFloatingWindowParentClass c;
  c.Create = [](TComponent* o) -> TTBFloatingWindowParent* { return new T(o); };
  return c;
}

class TTBCustomDockableWindow : public TCustomControl {
 public:
  explicit TTBCustomDockableWindow(TComponent* AOwner);
  ~TTBCustomDockableWindow() override;

  // ---- Virtual operations in slot order ----
  virtual TPoint GetDockedBorderSize();
  // The dock's position is one of DockableTo.
  virtual bool CanDockTo(TTBDock* ADock);
  // A child control (or, for toolbars, an item) at P (client coordinates):
  // a press there does not drag the window.
  virtual void ControlExistsAtPos(const TPoint& P, bool& ControlExists);
  // The content size for a place; MoveNow lays the contents out for real.
  virtual TPoint ArrangeContents(bool MoveNow, TTBDockKind PreviousKind, bool Floating, TTBDock* Dock) = 0;
  // Paints the docked frame, drag handle and close button.
  virtual void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip);
  virtual void GetBaseSize(TPoint& ASize) = 0;
  virtual TRect GetDockedCloseButtonRect(bool LeftRight);
  virtual void GetMinShrinkSize(int& AMinimumSize);
  virtual void GetMinMaxSize(int& AMinClientWidth, int& AMinClientHeight, int& AMaxClientWidth,
                             int& AMaxClientHeight);
  virtual TTBShrinkMode GetShrinkMode();
  virtual void SizeChanging(int AWidth, int AHeight);
  virtual TPoint GetFloatingBorderSize();

  // ---- Dynamic operations, in order ----
  virtual bool IsChildTransparent(TControl* Control);
  virtual void DoDockChangingHidden(bool NewFloating, TTBDock* DockingTo);
  virtual TTBFloatingWindowParentClass GetFloatingWindowParentClass();
  virtual void InitContentsOrder();
  virtual void SizingBegin(TTBSizeHandle SizeHandle);
  virtual void SizingEnd();
  virtual void SizingTrack(TRect& NewRect, const TRect& StartRect);
  virtual void SizingApply();
  virtual void DoneReadingPositionData(const TTBReadPositionData& Data);
  virtual void ReadPositionData(const TTBReadPositionData& Data);
  virtual void WritePositionData(const TTBWritePositionData& Data);

  // ---- Public operations ----
  // The drag loop; InitX, InitY: the press in client coordinates.
  void BeginMoving(int InitX, int InitY);
  // The sizing loop of a floating frame.
  void BeginSizing(TTBSizeHandle ASizeHandle);
  void BeginUpdate();
  void EndUpdate();
  void AddDockedNCAreaToSize(TPoint& S, bool LeftRight);
  void AddFloatingNCAreaToSize(TPoint& S);
  void GetDockedNCArea(TPoint& TopLeft, TPoint& BottomRight, bool LeftRight);
  void GetFloatingNCArea(TPoint& TopLeft, TPoint& BottomRight);
  // Docked in a dock that allows dragging, or floating.
  bool IsMovable();
  void MoveOnScreen(bool OnlyIfFullyOffscreen);
  // Recomputes the contents' size and places the window by it.
  void Arrange();
  void DoubleClick();
  // Asks OnCloseQuery; hides the window and fires OnClose when it may close.
  void RequestClose();
  bool HasParent() const;
  TComponent* GetParentComponent() const;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetVisible(bool Value) override;
  RECT ClientRect() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The frame a floating window lives in (while floating).
  TTBFloatingWindowParent* FloatingWindowParent() const { return FFloatParent; }
  // Showing and not held hidden, and for a floating window of a form, that
  // form is there, shown and not minimised (and, with HideWhenInactive,
  // the program is active).
  bool ShouldBeVisible();
  void UpdateVisibility();
  void UpdateCaptionState();
  void UpdateTopmostFlag();

  // ---- Properties ----
  bool AutoResize() const { return FAutoResize; }
  void SetAutoResize(bool Value);
  bool DblClickUndock() const { return FDblClickUndock; }
  void SetDblClickUndock(bool Value) { FDblClickUndock = Value; }
  int DockPos() const { return FDockPos; }
  void SetDockPos(int Value);
  int DockRow() const { return FDockRow; }
  void SetDockRow(int Value);
  int EffectiveDockPos() const { return FEffectiveDockPos; }
  int EffectiveDockRow() const { return FEffectiveDockRow; }
  bool Docked() const { return FDocked; }
  TTBDock* CurrentDock() const { return FCurrentDock; }
  void SetCurrentDock(TTBDock* Value);
  TTBDock* DefaultDock() const { return FDefaultDock; }
  void SetDefaultDock(TTBDock* Value);
  TTBDock* LastDock() const { return FLastDock; }
  void SetLastDock(TTBDock* Value);
  int CurrentSize() const { return FCurrentSize; }
  void SetCurrentSize(int Value) { FCurrentSize = Value; }
  bool Floating() const { return FFloating; }
  void SetFloating(bool Value);
  bool ActivateParent() const { return FActivateParent; }
  void SetActivateParent(bool Value) { FActivateParent = Value; }
  bool HideWhenInactive() const { return FHideWhenInactive; }
  void SetHideWhenInactive(bool Value);
  bool CloseButton() const { return FCloseButton; }
  void SetCloseButton(bool Value);
  bool CloseButtonWhenDocked() const { return FCloseButtonWhenDocked; }
  void SetCloseButtonWhenDocked(bool Value);
  bool FullSize() const { return FFullSize; }
  void SetFullSize(bool Value);
  bool Resizable() const { return FResizable; }
  void SetResizable(bool Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool UseLastDock() const { return FUseLastDock; }
  void SetUseLastDock(bool Value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TTBDockMode DockMode() const { return FDockMode; }
  void SetDockMode(TTBDockMode Value) { FDockMode = Value; }
  TTBDragHandleStyle DragHandleStyle() const { return FDragHandleStyle; }
  void SetDragHandleStyle(TTBDragHandleStyle Value);
  TTBDockableTo DockableTo() const { return FDockableTo; }
  void SetDockableTo(TTBDockableTo Value) { FDockableTo = Value; }
  TTBFloatingMode FloatingMode() const { return FFloatingMode; }
  void SetFloatingMode(TTBFloatingMode Value);
  bool SmoothDrag() const { return FSmoothDrag; }
  void SetSmoothDrag(bool Value) { FSmoothDrag = Value; }
  TTBDockableWindowStyles DockableWindowStyles() const { return FDockableWindowStyles; }
  void SetDockableWindowStyles(TTBDockableWindowStyles Value) { FDockableWindowStyles = Value; }
  const TPoint& FloatingPosition() const { return FFloatingPosition; }
  void SetFloatingPosition(const TPoint& Value);
  int NonClientWidth() { return GetDockedBorderSize().x; }
  int NonClientHeight() { return GetDockedBorderSize().y; }
  bool Moved() const { return FMoved; }
  bool DragMode() const { return FDragMode; }
  bool DragSplitting() const { return FDragSplitting; }
  bool InactiveCaption() const { return FInactiveCaption; }
  // The thickness asked for in its row at the last arrangement.
  int LastRowSize() const { return FLastRowSize; }

  TNotifyEvent OnClose, OnDockChanged, OnMove, OnRecreated, OnRecreating, OnVisibleChanged;
  TCloseQueryEvent OnCloseQuery;
  TTBDockChangingEvent OnDockChanging, OnDockChangingHidden;

 protected:
  friend class TTBDock;
  friend class TTBArrangedWindow;
  friend class TTBFloatingWindowParent;
  friend class TTBDragLoop;
  void CreateParams(TCreateParams& Params) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  // Handlers of the docked frame, callable from the themed layer's
  // overrides for what those do not handle themselves.
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMNCLButtonDblClk(TMessage& Message);
  void WMNCMouseMove(TMessage& Message);
  void WMNCMouseLeave(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMNCRButtonUp(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMPrint(TMessage& Message);
  // The frame changed: the window recomputes its non-client area.
  void RecalcNCArea();
  void SetCloseButtonState(bool Pressed);
  void UpdateHoverState(bool Hover);
  // Docked frame painting in window coordinates.
  void PaintDockedFrame(HDC DC);
  void ShowingChanged();
  void MovedEvent();
  void ChangeSizeForContents(const TPoint& ContentSize);
  bool IsHostFormMinimizedOrHidden();
  TTBFloatingWindowParent* CreateFloatingParentFor(TCustomForm* HostForm);
  void FreeFloatingParent();
  void UpdateFloatingList();
  static void ThreadHookProc(TTBHookKind Kind, void* Wnd, uintptr_t WParam, intptr_t LParam);

  bool FAutoResize = true;
  bool FDblClickUndock = true;
  int FDockPos = -1;
  int FDockRow = 0;
  int FEffectiveDockPos = 0;
  int FEffectiveDockRow = -1;
  bool FDocked = false;
  TTBDock* FCurrentDock = nullptr;
  TTBDock* FDefaultDock = nullptr;
  TTBDock* FLastDock = nullptr;
  int FCurrentSize = 0;
  bool FFloating = false;
  bool FActivateParent = true;
  bool FHideWhenInactive = true;
  bool FCloseButton = true;
  bool FCloseButtonWhenDocked = false;
  bool FFullSize = false;
  bool FResizable = true;
  bool FShowCaption = true;
  bool FStretch = false;
  bool FUseLastDock = true;
  TFormBorderStyle FBorderStyle = bsSingle;
  TTBDockMode FDockMode = dmCanFloat;
  TTBDragHandleStyle FDragHandleStyle = dhSingle;
  TTBDockableTo FDockableTo = kTBDockableToAll;
  TTBFloatingMode FFloatingMode = fmOnTopOfParentForm;
  bool FSmoothDrag = true;
  TTBDockableWindowStyles FDockableWindowStyles = tbdsResizeEightCorner | tbdsResizeClipCursor;
  int FLastRowSize = 0;
  bool FInsertRowBefore = false;
  int FUpdatingBounds = 0, FDisableArrange = 0, FDisableOnMove = 0, FHidden = 0;
  bool FArrangeNeeded = false;
  bool FMoved = false;
  bool FInactiveCaption = false;
  TPoint FFloatingPosition = MakePoint(0, 0);
  std::vector<TCustomForm*> FDockForms;
  bool FSavedAtRunTime = false;
  bool FDragMode = false, FDragSplitting = false, FDragCanSplit = false, FSmoothDragging = false;
  bool FCloseButtonDown = false, FCloseButtonHover = false;
  TTBFloatingWindowParent* FFloatParent = nullptr;
  // The cursor (screen) the sizing loop is at while it asks SizingTrack.
  TPoint FSizingCursor = MakePoint(0, 0);

 private:
  bool trackingNCLeave_ = false;
  bool hookInstalled_ = false;
};

// ---------------------------------------------------------------------------
// The frame of a floating window: a borderless tool window that paints its
// own frame, small caption and close button.
class TTBFloatingWindowParent : public TCustomForm {
 public:
  explicit TTBFloatingWindowParent(TComponent* AOwner);
  ~TTBFloatingWindowParent() override;

  TTBCustomDockableWindow* DockableWindow() const { return FDockableWindow; }
  TCustomForm* ParentForm() const { return FParentForm; }
  void SetParentForm(TCustomForm* Value);
  bool ShouldShow() const { return FShouldShow; }
  // Paints the frame (bit 1), the caption (bit 2) and the close button
  // (bit 4); into ADC when DrawToDC, else into the window's own DC with
  // Clip (an update region) as clip.
  virtual void DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip, unsigned RedrawWhat);
  // Shows or hides the frame without activating it.
  void ShowWithoutActivation(bool Show);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AlignControls(TControl* AControl, RECT& Rect) override;

 protected:
  friend class TTBCustomDockableWindow;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  bool WMNCLButtonDown(TMessage& Message);
  void WMMouseActivate(TMessage& Message);
  void WMActivate(TMessage& Message);
  // The caption, close button and frame rectangles (window coordinates).
  TRect CaptionRect();
  TRect CloseButtonRect();
  void RedrawNCArea(unsigned RedrawWhat);
  static void FloatingNCPaintProc(HWND Wnd, HDC DC, void* AppData);
  void PaintFrame(HDC DC, unsigned RedrawWhat);

  bool FCloseButtonDown = false;
  TTBCustomDockableWindow* FDockableWindow = nullptr;
  TCustomForm* FParentForm = nullptr;
  bool FShouldShow = false;
};

// ---------------------------------------------------------------------------
// Unit-level operations.

// For an MDI child form, the MDI frame it belongs to; else the form itself.
TCustomForm* MDIParentOf(TCustomForm* Form);
// The outermost form among the window's parents (for a floating window, the
// form its frame belongs to).
TCustomForm* FindHostForm(TControl* Window);
// The same, failing with "Control '%s' has no parent window" without one.
TCustomForm* RequireHostForm(TControl* Window);
// The first visible, enabled, not topmost top-level window of this thread
// other than Except and the application window (else a topmost one).
HWND FindWindowToActivate(HWND Except);
// Start, or one of its parents or owners, is Wnd.
bool IsWindowInOwnerChain(HWND Wnd, HWND Start);
// The frame is recomputed without moving, sizing or activating.
void RecalcFrame(TWinControl* Control);
// Frame and client are redrawn, not the children.
void RedrawEntirely(TWinControl* Control);
// A capture loop over a button: Notify(inside) as the cursor moves; true
// when the button is released inside ScreenRect.
bool TrackCloseButton(HWND Wnd, const TRect& ScreenRect, const std::function<void(bool Inside)>& Notify);
