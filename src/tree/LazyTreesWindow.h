#pragma once
// The tree's window: a custom control that owns the tree model and its
// header, paints rows through a one-row bitmap into any canvas, draws the
// header in its non-client area, scrolls over 64-bit positions and turns
// mouse and keys into expansion, focus and selection. TLazyStringTree is
// the string tree the program's dialogs use.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <memory>

#include "gui/Controls.h"
#include "gui/GdiGuards.h"
#include "gui/Graphics.h"
#include "tree/LazyTreesClipboardFormats.h"
#include "tree/LazyTreesDragRules.h"
#include "tree/LazyTreesDragImage.h"
#include "tree/LazyTreesExport.h"
#include "tree/LazyTreesAccessibilityWin.h"
#include "tree/LazyTreesAutoScroll.h"
#include "tree/LazyTreesColors.h"
#include "tree/LazyTreesHeaderPopupMenu.h"
#include "tree/LazyTreesHints.h"
#include "tree/LazyTreesOwnerEvents.h"
#include "tree/LazyTreesStyledScrollBarsWin.h"
#include "tree/LazyTreesStringPaint.h"
#include "tree/LazyTreesView.h"
// Control drags and the drag manager.
#include "gui/ControlDrag.h"
#include "gui/ExtCtrls.h"
#include "gui/Gestures.h"
#include "tree/LazyTreesDragManager.h"
// Expand buttons, line brush, background picture.
#include "tree/LazyTreesPaintRules.h"

class TBaseLazyTree;
// Clipboard formats a tree class renders: a standard format (1..17) by its
// name in the table, another by the system's name for the number.
void RegisterFormatByNumber(UINT format, TLazyTreeClass treeClass, uint32_t priority);
// A named format (registered with the system) a tree class renders, offered
// in the given medium, aspect and index; returns its number.
UINT RegisterFormatByName(const String& description, TLazyTreeClass treeClass, uint32_t priority,
                          DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT, LONG index = -1);
// Node editing: the editor of a cell (LazyTreesEdit.h).
class ILTEditLink;
using PLTEditLink = std::shared_ptr<ILTEditLink>;

enum class TLTLineStyle : uint8_t { lsCustomStyle, lsDotted, lsSolid };
using enum TLTLineStyle;
enum class TLTDrawSelectionMode : uint8_t { smDottedRectangle, smBlendedRectangle };
using enum TLTDrawSelectionMode;

// Check boxes: which check image strip the tree draws.
enum class TCheckImageKind : uint8_t {
  ckLightCheck, ckDarkCheck, ckLightTick, ckDarkTick, ckFlat, ckXP, ckCustom, ckSystemFlat, ckSystemDefault
};
using enum TCheckImageKind;


// What the header's click events report.
enum class TLTHeaderHitPosition : uint8_t { hhiNoWhere, hhiOnColumn, hhiOnIcon, hhiOnCheckbox };
using enum TLTHeaderHitPosition;
using TLTHeaderHitPositions = TEnumSet<TLTHeaderHitPosition, uint8_t>;
struct TLTHeaderHitInfo {
  int X = 0, Y = 0;
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  TColumnIndex Column = ColumnNone;
  TLTHeaderHitPositions HitPosition;
};

using TLTHeaderClickEvent = std::function<void(TLTHeader* Sender, const TLTHeaderHitInfo& HitInfo)>;
using TLTHeaderDraggedEvent = std::function<void(TLTHeader* Sender, TColumnIndex Column, int OldPosition)>;
using TLTHeaderDraggingEvent = std::function<void(TLTHeader* Sender, TColumnIndex Column, bool& Allowed)>;
using TLTColumnResizeEvent = std::function<void(TLTHeader* Sender, TColumnIndex Column)>;
using TLTColumnClickEvent = std::function<void(TBaseLazyTree* Sender, TColumnIndex Column, TShiftState Shift)>;
using TLTNodeClickEvent = std::function<void(TBaseLazyTree* Sender, const THitInfo& HitInfo)>;
using TLTHotNodeChangeEvent = std::function<void(TBaseLazyTree* Sender, PLazyNode OldNode, PLazyNode NewNode)>;
using TLTGetImageEvent = std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TLTImageKind Kind,
                                            TColumnIndex Column, bool& Ghosted, int& ImageIndex)>;
using TLTScrollEvent = std::function<void(TBaseLazyTree* Sender, int64_t DeltaX, int64_t DeltaY)>;
using TLTCellPaintEvent = std::function<void(TBaseLazyTree* Sender, TCanvas* TargetCanvas, PLazyNode Node,
                                             TColumnIndex Column, const RECT& CellRect)>;

// A property of the tree window: reading gives the value; writing a new
// value stores it and lets the window follow (a repaint, new buttons).
template <class T>
class TLTWindowProperty {
 public:
  using TFollow = void (TBaseLazyTree::*)();
  TLTWindowProperty(TBaseLazyTree* owner, T value, TFollow follow) : owner_(owner), value_(value), follow_(follow) {}
  TLTWindowProperty(const TLTWindowProperty&) = delete;
  TLTWindowProperty& operator=(const TLTWindowProperty& other) { return *this = other.value_; }
  TLTWindowProperty& operator=(T value) {
    if (value == value_) return *this;
    value_ = value;
    (owner_->*follow_)();
    return *this;
  }
  operator T() const { return value_; }
  T Value() const { return value_; }

 private:
  TBaseLazyTree* owner_;
  T value_;
  TFollow follow_;
};

// What reads or writes the form data a tree defines beside its published
// properties (the class library's filer; the program has no form reader,
// so callers and tests supply one). A set arrives as its member names.
class TLTFiler {
 public:
  virtual ~TLTFiler() = default;
  // Read only: `read` is called only for a value that is a set.
  virtual void DefineSetProperty(const String& name, const std::function<void(const std::vector<String>&)>& read) = 0;
  virtual void DefineStringProperty(const String& name, const std::function<void(const String&)>& read,
                                    const std::function<String()>& write, bool stored) = 0;
  virtual void DefineBinaryProperty(const String& name, const std::function<void(TStream*)>& read,
                                    const std::function<void(TStream*)>& write, bool stored) = 0;
};

class TBaseLazyTree : public TCustomControl, public TLazyTreeView,
                      public TLTHeaderPopupHost,
                      public TLTDragImageHost,
                      public TLTAccessibleHost {
 public:
  explicit TBaseLazyTree(TComponent* owner);
  ~TBaseLazyTree() override;

  // ---- Properties --------------------------------------------------------
  // Colours and scroll-bar settings (LazyTreesColors.cpp); what an
  // application style paints of the tree.
  TLTColors Colors{this};
  TScrollBarOptions ScrollBarOptions{this};
  // A change shows the tree in its new look (UpdateStyleElements).
  TLTWindowProperty<TStyleElements> StyleElements{this, AllStyleElements, &TBaseLazyTree::UpdateStyleElements};
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* value);
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* value);
  const String& EmptyListMessage() const { return emptyListMessage_; }
  void SetEmptyListMessage(const String& value);
  TLTWindowProperty<TLTLineStyle> LineStyle{this, lsDotted, &TBaseLazyTree::RepaintIfShown};
  TLTDrawSelectionMode DrawSelectionMode = smDottedRectangle;
  // Incremental search (direction, start and timeout: Core()).
  TLTIncrementalSearch IncrementalSearch() const { return core_->IncrementalSearch(); }
  void SetIncrementalSearch(TLTIncrementalSearch value) { core_->SetIncrementalSearch(value); }
  bool WantTabs = false;
  TCursor HotCursor = crDefault;
  bool DoubleBuffered() const { return true; }  // the tree buffers its own painting
  // The tree's parts read the window's own reading order.
  TBiDiMode BiDiMode() override { return TCustomControl::BiDiMode(); }
  TColor BackGroundColor() const { return Colors.BackGroundColor(); }

  // The model's common operations, for callers that see the window.
  uint32_t RootNodeCount() const { return core_->RootNodeCount(); }
  void SetRootNodeCount(uint32_t value) { core_->SetRootNodeCount(value); }
  void Clear() { core_->Clear(); }
  PLazyNode FocusedNode() const { return core_->FocusedNode(); }
  void SetFocusedNode(PLazyNode node) { core_->SetFocusedNode(node); }
  TColumnIndex FocusedColumn() const { return core_->FocusedColumn(); }
  bool Selected(PLazyNode node) const { return core_->Selected(node); }
  void SetSelected(PLazyNode node, bool value) { core_->SetSelected(node, value); }
  TCustomLazyTreeOptions& TreeOptions() { return core_->TreeOptions(); }
  void SortTree(TColumnIndex column, TSortDirection direction) { core_->SortTree(column, direction); }
  void FullExpand(PLazyNode node = nullptr) { core_->FullExpand(node); }
  void BeginUpdate() { core_->BeginUpdate(); }
  void EndUpdate() { core_->EndUpdate(); }

  // ---- Painting ------------------------------------------------------------
  // Paints `window` (client coordinates) of the tree into `target` with its
  // top-left corner at `targetPos`.
  void PaintTree(TCanvas* target, RECT window, POINT targetPos, TLTInternalPaintOptions options);
  // The header (band of Header().Height() pixels) into `dc` at (x, y).
  void PaintHeader(HDC dc, int x, int y);
  // The header's rectangle in window coordinates (empty height when hidden).
  RECT HeaderRect() const { return headerRect_; }

  // The tree stream in a file (LazyTreesWindowStream.cpp): loading replaces
  // the nodes (ELazyTreeError for a damaged stream, EFOpenError when the
  // file cannot be opened); saving writes every top-level node.
  virtual void LoadFromFile(const String& fileName);
  virtual void SaveToFile(const String& fileName);

  // The widest content of a column over all visible rows, or over the rows
  // in view only.
  virtual int GetMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth = false);
  // Fits every visible column to its widest content (coSmartResize: the
  // rows in view only).
  void AutoFitColumns();
  // The menu a right click on the header shows: the one assigned, or under
  // hoAutoColumnPopupMenu one made for the click.
  TCustomPopupMenu* HeaderPopupMenu() const { return headerPopupMenu_; }
  void SetHeaderPopupMenu(TCustomPopupMenu* value);
  TLTHeaderPopupMenu* AutoHeaderPopupMenu() const { return autoHeaderPopup_.get(); }
  // What the column menu asks of the tree (LazyTreesHeaderPopupHost.cpp).
  TLTHeader& PopupHeader() override;
  HWND PopupOwnerWindow() override;
  void PopupFitColumns() override;
  // A column was shown or hidden through the header menu.
  std::function<void(TBaseLazyTree* Sender, TColumnIndex Column, bool Visible)> OnColumnVisibilityChanged;

  // ---- Scrolling (LazyTreesWindowScroll.cpp) --------------------------------
  void SetOffsetXY(int64_t x, int64_t y) override;
  bool ApplyOffsets(int64_t x, int64_t y, TScrollFollowUps options, const void* clipRect = nullptr) override;
  void UpdateScrollBars(bool doRepaint) override;
  void UpdateHorizontalScrollBar(bool doRepaint) override;
  void UpdateVerticalScrollBar(bool doRepaint);
  int HorizontalBarAllowance() override;
  // The OffsetX that shows the scroll bar position `effective`.
  int64_t OffsetXForEffective(int64_t effective) const;
  // Scroll bar positions over a 64-bit range: pixels per bar unit.
  int64_t VerticalScrollScale() const { return vScale_; }

  // ---- The host the model talks to ----------------------------------------
  bool HandleAllocated() override { return TWinControl::HandleAllocated(); }
  bool Loading() override { return IsLoading(); }
  bool Focused() override { return TWinControl::HandleAllocated() && GetFocus() == handle_; }
  bool Enabled() override { return TControl::Enabled(); }
  void Invalidate() override;
  // Returns the row it invalidated ((-1, -1, -1, -1) in an update bracket
  // or without a window).
  TTreeRect InvalidateNode(PLazyNode node) override;
  // The client strip of a column.
  void InvalidateColumn(TColumnIndex column);
  // Repaints a node's row at once.
  void RepaintNode(PLazyNode node);
  void InvalidateToBottom(PLazyNode node) override;
  void SetRedraw(bool redrawOff) override;
  // The rows below a toggled node slide down (expanding) or up (collapsing)
  // over AnimationDuration; the repaint that follows draws the new rows.
  void AnimateToggle(PLazyNode node, bool expanding, int64_t heightDelta) override;
  void SetTreeTimer(int id, uint32_t milliseconds) override;
  void KillTreeTimer(int id) override;
  TCanvas* Canvas() override { return TCustomControl::Canvas(); }
  void SelectTreeFont(TCanvas* canvas) override;
  TTreeSize TextExtent(TCanvas* canvas, std::wstring_view text) override;
  int TextHeight(TCanvas* canvas) override;
  void CalcTextRect(TCanvas* canvas, std::wstring_view text, TTreeRect& r, uint32_t format) override;
  bool SendToMainThread(const std::function<void()>& call) override;
  void ServiceMainThreadCalls() override;
  using TLazyTreeView::ClientHeight;
  using TLazyTreeView::ClientWidth;
  using TLazyTreeView::OffsetY;

  // Header owner.
  bool TreeLoading() override { return IsLoading(); }
  bool TreeHasWindow() override { return TWinControl::HandleAllocated(); }
  TLTColor TreeColor() override { return color_; }
  void TreeInvalidate() override { Invalidate(); }
  void TreeUpdateWindow() override {
    if (TWinControl::HandleAllocated()) UpdateWindow(handle_);
  }
  void TreeDoColumnResize(TColumnIndex column) override;
  TTreeRect TreeHeaderRect() override {
    return {headerRect_.left, headerRect_.top, headerRect_.right, headerRect_.bottom};
  }
  bool TreeDestroying() override { return IsDestroying(); }
  int VerticalScrollBarWidth() override;
  // Click selection: the system's drag threshold, a node menu the owner
  // may show, the mouse held for a pending band.
  int MouseDragThreshold() override { return GetSystemMetrics(SM_CXDRAG); }
  bool ClickMayShowPopupMenu(PLazyNode node, TColumnIndex column, TTreePoint p) override {
    return NodeHasPopupMenu(node, column, {static_cast<LONG>(p.X), static_cast<LONG>(p.Y)});
  }
  void CaptureMouse() override {
    if (TWinControl::HandleAllocated()) SetCapture(handle_);
  }
  void HeaderFrameChanged() override;
  void InvalidateHeader(TColumnIndex column, bool expandToBorder) override;

  // Images.
  TTreeSize NormalImageSize() override;
  TTreeSize StateImageSize() override;
  bool HasNormalImage(PLazyNode node, TColumnIndex column) override;
  bool HasStateImage(PLazyNode node, TColumnIndex column) override;
  int GetImageIndex(PLazyNode node, TLTImageKind kind, TColumnIndex column, bool& ghosted);

  // ---- Events -------------------------------------------------------------
  TLTHeaderClickEvent OnHeaderClick, OnHeaderDblClick;
  TLTHeaderDraggedEvent OnHeaderDragged;
  TLTHeaderDraggingEvent OnHeaderDragging;
  TLTColumnResizeEvent OnColumnResize;
  TLTColumnClickEvent OnColumnClick, OnColumnDblClick;
  TLTNodeClickEvent OnNodeClick, OnNodeDblClick;
  TLTHotNodeChangeEvent OnHotChange;
  TLTGetImageEvent OnGetImageIndex;
  TLTScrollEvent OnScroll;
  TLTCellPaintEvent OnAfterCellPaint;

  // ---- Clipboard and OLE data (LazyTreesOle.cpp) --------------------------
  // The names of the formats the tree offers (none by default).
  TClipboardFormats& ClipboardFormats();
  TLTNodeAttachMode DefaultPasteMode = amAddChildLast;
  // Copy and cut need a selection; cut and paste do nothing read-only.
  bool CopyToClipboard();
  bool CutToClipboard();
  bool PasteFromClipboard();
  void CancelCutOrCopy();
  // A data object of ours is being freed: forget it if the clipboard had it.
  void ClipboardObjectGone(IDataObject* object);
  void FinishCutOrCopy();
  // Inserts the "Virtual Tree Data" of `dataObject` at `targetNode`; with
  // `optimized` (a cut or a drag from a live tree here) the nodes move.
  bool ProcessOLEData(TBaseLazyTree* source, IDataObject* dataObject, PLazyNode targetNode,
                      TLTNodeAttachMode mode, bool optimized);
  // The live tree of this process a data object comes from, or null.
  static TBaseLazyTree* TreeOfDataObject(IDataObject* dataObject);
  std::vector<TTreeFormatEtc> OfferedClipboardFormats();
  // A data object for the clipboard or a drag, with one reference.
  IDataObject* CreateDataObject(bool forClipboard);
  virtual HRESULT RenderOLEData(const FORMATETC& formatEtcIn, STGMEDIUM& medium, bool forClipboard);
  virtual TLazyTreeClass TreeClassKind() const { return ltcBaseTree; }
  std::function<void(TBaseLazyTree* Sender, IDataObject*& DataObject)> OnCreateDataObject;
  std::function<void(TBaseLazyTree* Sender, std::vector<TTreeFormatEtc>& Formats)> OnGetUserClipboardFormats;
  std::function<void(TBaseLazyTree* Sender, const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard,
                     HRESULT& Result)>
      OnRenderOLEData;
  // Renders the clipboard's object of this tree before the tree goes.
  void ReleaseClipboardData();
  // Clear drops a pending cut or copy: the clipboard, when it holds this
  // tree's object, is emptied (a later paste would render an empty tree).
  void FlushClipboard() override;
  // The edit actions: Select All (all nodes), Copy; unless read-only Cut,
  // Paste and Delete (the selected nodes).
  bool ExecuteAction(TBasicAction* action) override;

 protected:
  // The clipboard events, each fired here; descendants override these.
  // Without a handler: no object of the owner's, the formats unchanged,
  // E_FAIL.
  virtual IDataObject* DoCreateDataObject();
  virtual void DoGetUserClipboardFormats(std::vector<TTreeFormatEtc>& formats);
  virtual HRESULT DoRenderOLEData(const FORMATETC& formatEtcIn, STGMEDIUM& medium, bool forClipboard);

 public:

  // ---- Drag and drop (LazyTreesDragDrop.cpp) ------------------------------
  // Nothing is dropped unless OnDragOver accepts; OnDragDrop performs it.
  TDragOperations DragOperations{doCopy, doMove};
  std::function<void(TBaseLazyTree* Sender, TBaseLazyTree* Source, TShiftState Shift, TDragState State, POINT Pt,
                     TDropMode Mode, DWORD& Effect, bool& Accept)>
      OnDragOver;
  std::function<void(TBaseLazyTree* Sender, TBaseLazyTree* Source, IDataObject* DataObject,
                     const std::vector<CLIPFORMAT>& Formats, TShiftState Shift, POINT Pt, DWORD& Effect,
                     TDropMode Mode)>
      OnDragDrop;
  // Asked before a drag starts from a node (false without a handler).
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, bool& Allowed)> OnDragAllowed;
  // The tree's drop target and drop source (created on first use).
  IDropTarget* DropTarget();
  IDropSource* DropSource();
  TDropMode LastDropMode() const { return lastDropMode_; }
  // The steps of a drag over the tree (screen points), as the drop target
  // runs them.
  HRESULT OleDragEnter(IDataObject* dataObject, DWORD keyState, POINT pt, DWORD& effect);
  HRESULT OleDragOver(DWORD keyState, POINT pt, DWORD& effect, TDragState state = dsDragMove);
  HRESULT OleDragLeave();
  HRESULT OleDrop(IDataObject* dataObject, DWORD keyState, POINT pt, DWORD& effect);
  TDropMode DropModeAt(POINT clientPt, THitInfo& hitInfo, const TTreeRect& nodeRect);
  // Starts the system drag of the selection (returns when it ends).
  void ExecuteOleDrag(POINT clientPt);
  // The nodes of the running OLE drag: Core().DragSelection().
  // How far the mouse moves before a pending OLE drag starts (BeginDrag).
  int DragThreshold() const { return dragThreshold_; }
  // toAcceptOLEDrop registers the window as a drop target.
  void MiscOptionsChanged(TLTMiscOptions toBeSet, TLTMiscOptions toBeCleared) override;
  // ---- Control drags and the drag manager (LazyTreesControlDrag.cpp) -------
  // dtVCL: a press on a node the application lets go starts the class
  // library's drag between controls; targets answer CM_DRAG.
  TLTDragType DragType = dtOLE;
  // May supply a drag object: a control drag carries it (it stays the
  // handler's); an OLE drag has none and frees it.
  std::function<void(TBaseLazyTree* Sender, TDragObject*& DragObject)> OnStartDrag;
  // Where a drag from this tree ended: the target (null when nothing took
  // it) and the point in its client coordinates.
  std::function<void(TBaseLazyTree* Sender, TControl* Target, int X, int Y)> OnEndDrag;
  // May supply the drag manager (with one reference, which the tree keeps).
  std::function<void(TBaseLazyTree* Sender, ILTDragManager*& DragManager)> OnCreateDragManager;
  // Created on first use, kept for the tree's life.
  ILTDragManager* DragManager();
  // Starts a drag of the selection from the last press: at once, or once
  // the mouse has moved past the threshold.
  void BeginDrag(bool immediate, int threshold = -1);
  bool Dragging();
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(TControl* target, int x, int y);
  virtual void DragCanceled();
  // Ends the mouse state a drag left: the button still down is released at the cursor.
  void FinishDrag();
  // What a drag from the tree moves: its nodes, or (dkDock) the tree itself
  // to a dock site, always by the class library's drag. With dmAutomatic a
  // press on the rows starts the dock at once and the tree does not see it.
  TDragKind DragKind = dkDrag;
  // May supply the dock object (it stays the handler's).
  std::function<void(TBaseLazyTree* Sender, TDragDockObject*& DragObject)> OnStartDock;
  // Where a dock ended: the dock site (null when none took the tree) and the
  // point in its client coordinates, else in the tree's.
  std::function<void(TBaseLazyTree* Sender, TControl* Target, int X, int Y)> OnEndDock;
  virtual void DoStartDock(TDragDockObject*& dragObject);
  virtual void DoEndDock(TControl* target, int x, int y);
  // A touch gesture (Handled starts false; an unhandled one goes to the
  // default window procedure).
  TGestureEvent OnGesture;
  virtual void DoGesture(const TGestureEventInfo& info, bool& handled);
  // ---- Drag start and drop target registration (LazyTreesDragStart.cpp) ----
  // dmAutomatic: a press on a node's label (or its row under full-row drag)
  // starts a drag without asking OnDragAllowed.
  TDragMode DragMode = dmManual;
  // ---- Check boxes (LazyTreesCheckBoxes.cpp) ------------------------------
  TCheckImageKind CheckImageKind() const { return checkImageKind_; }
  void SetCheckImageKind(TCheckImageKind value);
  TImageList* CustomCheckImages() const { return customCheckImages_; }
  void SetCustomCheckImages(TImageList* value);
  // The list the kind draws from (the custom list for a kind without one).
  TImageList* CheckImages() const;
  TTreeSize CheckImageSize() override;
  // Draws check image `index` at (x, y): from the list, or as a themed
  // button part for the system default kind under themes.
  void DrawCheckImage(HDC dc, int index, int x, int y, bool selected, bool ghosted);

  // ---- Node editing (LazyTreesEdit.cpp) -----------------------------------
  // Milliseconds from a click on the focused cell to its editor.
  uint32_t EditDelay = 1000;
  virtual bool CanEdit(PLazyNode node, TColumnIndex column);
  // Starts editing a cell; true when an edit runs afterwards.
  virtual bool EditNode(PLazyNode node, TColumnIndex column);
  // End or cancel the current or pending edit; true when there was nothing
  // to do or the editor agreed.
  bool EndEditNode() override;
  bool CancelEditNode() override;
  bool IsEditing() const;
  void RepositionEditor() override;
  TColumnIndex EditColumn() const { return editColumn_; }
  const PLTEditLink& EditLink() const { return editLink_; }
  // The editor's steps (also run by the editor control's keys).
  void DoEdit();
  bool DoEndEdit();
  bool DoCancelEdit();
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, bool& Allowed)> OnEditing;
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, PLTEditLink& EditLink)>
      OnCreateEditor;
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column)> OnEdited;
  std::function<void(TBaseLazyTree* Sender, TColumnIndex Column)> OnEditCancelled;

 protected:
  // Node editing.
  virtual void DoEditing(PLazyNode node, TColumnIndex column, bool& allowed);
  virtual PLTEditLink DoCreateEditor(PLazyNode node, TColumnIndex column);
  bool HandleEditMessage(TMessage& m);
  // Check boxes: clicks and Space on a check box; the slot in a row.
  bool HandleCheckMessage(TMessage& m);
  int PaintCheckSlot(HDC dc, PLazyNode node, TColumnIndex column, bool selected, int x, int vAlign);
  // Cancels a running edit and lets its editor go (the tree is going).
  void DropEditor();

 public:
  // Accessibility: the objects the registered providers made for the tree
  // and its focused item (none without providers).
  const TAccessiblePtr& Accessible() const override { return accessible_; }
  const TAccessiblePtr& AccessibleItem() const override { return accessibleItem_; }
  String AccessibleName;
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TLTImageKind Kind, TColumnIndex Column,
                     String& ImageText)>
      OnGetImageText;
  void DoGetImageText(PLazyNode node, TLTImageKind kind, TColumnIndex column, String& imageText);
  // What providers' objects ask (LazyTreesWindowAccessibility.cpp).
  TLazyTreeCore& AccessibleModel() override { return *core_; }
  HWND AccessibleWindow() override;
  String AccessibleTreeName() override { return AccessibleName; }
  String AccessibleText(PLazyNode node, TColumnIndex column) override;
  RECT AccessibleCellRect(PLazyNode node, TColumnIndex column) override;
  String AccessibleImageText(PLazyNode node, TLTImageKind kind, TColumnIndex column) override;
  void NotifyAccessibleStateChange() override;
  void NotifyAccessibleFocusChange() override;
  void NotifyAccessibleNameChange() override;

  // Automatic scrolling near the edges while the mouse selects (timer 4).
  uint32_t AutoScrollDelay = 1000, AutoScrollInterval = 1;
  TScrollDirections ScrollDirections() const { return scrollDirections_; }
  static constexpr int AutoScrollTimer = 4;

  // Styled scroll bars: a hook draws flat bars over the native ones.
  void SetStyledScrollBars(bool value);
  TLTStyledScrollBarsHook* StyledScrollBars() const { return styleHook_.get(); }
  // The class name style hooks are registered under.
  virtual String StyleClassName() const { return L"TBaseLazyTree"; }
  // Under a custom style: the hook registered for the class, once.
  void AttachStyleHook();

  // Node popup menus: OnGetPopupMenu gives a node's menu; with AskParent
  // left true a node without one takes its parent's.
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, POINT P, bool& AskParent,
                     TCustomPopupMenu*& PopupMenu)>
      OnGetPopupMenu;
  TCustomPopupMenu* DoGetPopupMenu(PLazyNode node, TColumnIndex column, POINT position);
  // Shows the node's menu at a client point.
  void ShowNodePopupMenu(PLazyNode node, TColumnIndex column, POINT position);
  bool NodeHasPopupMenu(PLazyNode node, TColumnIndex column, POINT position);
  void FocusNodeAndColumn(PLazyNode node, TColumnIndex column);

  // Drag image, and scrolling and expanding under a drag (LazyTreesWindowDragImage.cpp).
  HWND DragImageWindow() override;
  void PaintUnderDragImage(TCanvas* target, RECT window, POINT targetPos) override;
  TLTDragImage* DragImage();
  TLTDragImage* HeaderDragImage();
  TLTDragImageKind DragImageKind = diComplete;
  int DragWidth = 200, DragHeight = 350;  // the area around the mouse the picture shows
  uint32_t AutoExpandDelay = 1000;
  static constexpr int ExpandTimer = 1;
  bool DragImageWanted() const { return DragImageKind != diNoImage; }
  void PrepareDragImage(POINT hotSpot, IDataObject* dataObject);
  void RepaintAroundDragImage(TBaseLazyTree* sourceTree, RECT r, bool updateNCArea, bool reshowDragImage);
  void ExpandDropTarget();
  // The end of a drag over this tree: no expand pending, no drop target, no source.
  void ClearDropTarget();
  // The picture of a drag from `source` that the tree draws (null when the system draws it).
  static TLTDragImage* OwnDragImageOf(TBaseLazyTree* source);
  // The column's button as the picture of a column drag (hot spot on the screen).
  void StartHeaderDragImage(TColumnIndex column, POINT hotSpot);
  POINT HeaderPointToScreen(TTreePoint headerPoint) const;

  // Wheel panning with the middle button (LazyTreesPanningWin.cpp).
  void BeginWheelPanning(POINT position);
  void EndWheelPanning();
  void UpdatePanningCursor(int x, int y);
  HWND PanningWindow() const { return panningWindow_; }
  HCURSOR PanningCursor() const { return panningCursor_; }
  const wchar_t* PanningCursorName() const { return panningCursorName_; }

  // Row heights dragged at a row's edge in a fixed column (LazyTreesNodeHeightWin.cpp).
  bool CanSplitterResizeNode(POINT p, PLazyNode node, TColumnIndex column);
  std::function<void(TBaseLazyTree* Sender, POINT P, PLazyNode Node, TColumnIndex Column, bool& Allowed)>
      OnCanSplitterResizeNode;
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, TShiftState Shift,
                     POINT& TrackPoint, POINT P, bool& Allowed)>
      OnNodeHeightTracking;
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, TShiftState Shift, POINT P,
                     bool& Allowed)>
      OnNodeHeightDblClickResize;
  // ---- Hints and tooltips (LazyTreesHintHost.cpp) ------------------------
  TLTHintMode HintMode = hmDefault;
  THintAnimationType HintAnimation = hatSystemDefault;
  TLTHintKindEvent OnGetHintKind;
  TLTGetHintSizeEvent OnGetHintSize;
  TLTDrawHintEvent OnDrawHint;
  // A node's hint and tooltip texts (the control's hint here; the string
  // tree asks OnGetHint and gives the cell text as the tooltip).
  virtual String DoGetNodeHint(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle);
  virtual String DoGetNodeTooltip(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle);
  virtual void DoGetHintKind(PLazyNode node, TColumnIndex column, TLTHintKind& kind);
  // The kind a hint has unless OnGetHintKind says otherwise: text here,
  // owner-drawn in the draw tree.
  virtual TLTHintKind DefaultHintKind() const { return vhkText; }
  TLTHintKind HintKindOf(PLazyNode node, TColumnIndex column);
  virtual void DoGetHintSize(PLazyNode node, TColumnIndex column, RECT& r);
  virtual void DoDrawHint(TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex column);
  virtual THintWindowClass HintWindowClass() { return &TLazyTreeHintWindow::Create; }
  THintAnimationType EffectiveHintAnimation();
  // The client rectangle the last hint belongs to (empty: none).
  RECT LastHintRect() const { return lastHintRect_; }
  TLTHintData& HintData() { return hintData_; }
  // The font, text rectangle and text of a cell as its tooltip shows them.
  void GetTooltipTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text);
  void CancelHint() override;

  // ---- Events of keys and of the header's mouse ---------------------------
  // Asked before a key is handled: it may change the key and its shift
  // state, or drop it (DoDefault false).
  std::function<void(TBaseLazyTree* Sender, WORD& CharCode, TShiftState& Shift, bool& DoDefault)> OnKeyAction;
  virtual bool DoKeyAction(WORD& charCode, TShiftState& shift);
  // Header coordinates: x as the client's, y from 0 at the header's top.
  std::function<void(TLTHeader* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnHeaderMouseDown,
      OnHeaderMouseUp;
  // A click (Force: whichever column was pressed) or double click in the
  // header at a client point: the hit, sorting, the column menu, the events.
  void ProcessHeaderClick(TTreePoint client, TMouseButton button, bool force, bool dblClick);
  // The column under a client point becomes the hot one; true when it changed.
  bool UpdateHoverColumn(TTreePoint client);
  // The column under a client point becomes the pressed one when it takes
  // clicks; returns the column found.
  TColumnIndex UpdateDownColumn(TTreePoint client);
  // Escape or a loss of focus: a column drag or a tracked width or height ends.
  bool HeaderCancel();
  // The window's size changed: the auto-size column refitted and the header
  // repainted (the tree applies the fixed-area limits after it).
  void HeaderWindowSized();
  // OnGetPopupMenu asked for the header (no node).
  TCustomPopupMenu* DoGetHeaderPopupMenu(TColumnIndex column, POINT position);
  std::function<void(TLTHeader* Sender, TShiftState Shift, int X, int Y)> OnHeaderMouseMove;
  // A column's width dragged at its splitter: the start, each move (which
  // may move the track point, the column's left edge, or refuse) and the end.
  std::function<void(TLTHeader* Sender, TColumnIndex Column, TShiftState Shift)> OnBeforeColumnWidthTracking;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, TShiftState Shift, POINT& TrackPoint, POINT P,
                     bool& Allowed)>
      OnColumnWidthTracking;
  std::function<void(TLTHeader* Sender, TColumnIndex Column)> OnAfterColumnWidthTracking;

  // ---- Header check boxes (LazyTreesHeaderChecks.cpp) ----------------------
  // A column's own check box moves on to its next state.
  void SyncColumnCheckState(TColumnIndex column);
  // The size of a column's header glyph ((0, 0): none).
  TTreeSize HeaderGlyphSize(TColumnIndex column);
  // Draws the glyph at its place in a cell's content (unless `covered`)
  // and remembers where.
  void PaintHeaderGlyph(HDC dc, TColumnIndex column, const RECT& content, TTreePoint glyph, bool covered);
  // Whether a header point lies on the glyph of a column's check box.
  bool HeaderCheckBoxAt(TColumnIndex column, TTreePoint p);

  // ---- Paint events and owner-drawn headers (LazyTreesPaintEvents.cpp) ----
  TLTPaintEvent OnBeforePaint, OnAfterPaint;
  TLTBeforeItemPaintEvent OnBeforeItemPaint;
  TLTItemPaintEvent OnAfterItemPaint, OnAfterItemErase;
  TLTBeforeItemEraseEvent OnBeforeItemErase;
  TLTPaintBackgroundEvent OnPaintBackground;
  // Under hoOwnerDraw: OnHeaderDraw paints whole vsOwnerDraw buttons; with
  // both advanced events assigned, the owner names the parts of any button
  // (and of the strip right of the last one) it paints itself instead.
  TLTHeaderPaintEvent OnHeaderDraw;
  TLTHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
  TLTAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
  // True when OnBeforeItemPaint took the row.
  bool DoBeforeItemPaint(TCanvas* canvas, PLazyNode node, const RECT& itemRect);
  // The row's background through OnBeforeItemErase and OnAfterItemErase.
  void EraseRowBackground(TCanvas* canvas, PLazyNode node, const RECT& r);
  // True when OnPaintBackground painted the room below the last row.
  bool DoPaintBackground(TCanvas* canvas, const RECT& r);
  bool HeaderAdvancedOwnerDraw() const;
  // The paint info of a button; true when OnHeaderDraw painted all of it.
  bool HeaderButtonByOwner(HDC dc, TColumnIndex column, const RECT& r, bool hot, bool pressed,
                           THeaderPaintInfo& info);
  // The parts of a button (or of the strip: no column) the owner paints.
  THeaderPaintElements QueryHeaderElements(HDC dc, THeaderPaintInfo& info);
  // Hands parts to OnAdvancedHeaderDraw with the DC's state kept.
  void DoAdvancedHeaderDraw(HDC dc, THeaderPaintInfo& info, THeaderPaintElements elements);
  // True when the owner painted the strip behind the buttons.
  bool HeaderBackgroundByOwner(HDC dc, const RECT& r);
  TLTBeforeCellPaintEvent OnBeforeCellPaint;
  // Fires OnBeforeCellPaint in cpmPaint mode with the tree's font on the canvas.
  void DoBeforeCellPaint(TCanvas* canvas, PLazyNode node, TColumnIndex column, const RECT& cellRect,
                         RECT& contentRect);

  // ---- Buttons and lines (LazyTreesButtonsLines.cpp); the background picture, selection
  // rectangles, drop mark and cell images each in a file named for it
  // The button bitmaps and the line brush follow these (and the colours,
  // the font colour and the theme) on the next paint after a change.
  TLTWindowProperty<TLTButtonStyle> ButtonStyle{this, bsRectangle, &TBaseLazyTree::RepaintIfShown};
  TLTWindowProperty<TLTButtonFillMode> ButtonFillMode{this, fmTreeColor, &TBaseLazyTree::RepaintIfShown};
  TLTWindowProperty<TLTLineMode> LineMode{this, lmNormal, &TBaseLazyTree::RepaintIfShown};
  // Shown under toShowBackground when not empty; tiled unless
  // toStaticBackground, moved by the offsets (SetBackground repaints).
  TBitmap Background;
  TLTWindowProperty<int> BackgroundOffsetX{this, 0, &TBaseLazyTree::Invalidate},
      BackgroundOffsetY{this, 0, &TBaseLazyTree::Invalidate};
  // Alpha of a blended selection (toUseBlendedSelection), 0..255.
  int SelectionBlendFactor = 128;
  // Corner radius of a selection drawn as a framed rectangle.
  TLTWindowProperty<int> SelectionCurveRadius{this, 0, &TBaseLazyTree::RepaintIfShown};
  // lsCustomStyle: the owner may hand another 8-row pattern.
  std::function<void(TBaseLazyTree* Sender, TLTLineStyleBits& Bits)> OnGetLineStyle;
  // The owner draws the six button bitmaps (filled with the transparent
  // colour) and may change their size.
  std::function<void(TBaseLazyTree* Sender, TBitmap* PlusBM, TBitmap* PlusHotBM, TBitmap* PlusSelectedHotBM,
                     TBitmap* MinusBM, TBitmap* MinusHotBM, TBitmap* MinusSelectedHotBM, TTreeSize& Size)>
      OnPrepareButtonBitmaps;
  // Like OnGetImageIndex, and the image list may change (it starts as the
  // tree's: StateImages for ikState, else Images). Called instead of it.
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TLTImageKind Kind, TColumnIndex Column, bool& Ghosted,
                     int& ImageIndex, TImageList*& ImageList)>
      OnGetImageIndexEx;
  void BuildButtonAndLineImages(bool needButtons, bool needLines);
  // toThemeAware and toUseExplorerTheme switch the themed look (and the
  // buttons with it).
  void PaintOptionsChanged(TLTPaintOptions toBeSet, TLTPaintOptions toBeCleared) override;
  // The bitmap painted for a button: the plus ones when collapsed (made
  // ready by PaintTree, once per paint).
  TBitmap* ButtonBitmap(bool expanded, bool hot, bool selectedHot);
  // A node's image index of a kind and the list it comes from (null: the
  // tree's default list for the kind).
  TImageList* DoGetImageIndex(PLazyNode node, TLTImageKind kind, TColumnIndex column, bool& ghosted, int& index);
  TTreeSize NodeImageSize(PLazyNode node);
  // A cell's content margins as OnBeforeCellPaint sets them in
  // cpmGetContentMargin mode ((0, 0) without a handler).
  virtual POINT ContentMarginOfCell(PLazyNode node, TColumnIndex column, TLTCellContentMarginType type,
                                    TCanvas* canvas = nullptr);
  void ApplyCellContentMargin(PLazyNode node, TColumnIndex column, TTreeRect& r) override;
  // The background picture over `r` of `dc`, which lies at `offset` in the
  // picture's space.
  void PaintTiledBackground(HDC dc, POINT offset, const RECT& r);
  void PaintStaticBackground(HDC dc, POINT offset, const RECT& r);
  bool BackgroundShown(TLTInternalPaintOptions options);
  // Lines with the line brush in the DC's text colour over the tree colour.
  void DrawDottedHorizontalLine(HDC dc, int left, int right, int top);
  void DrawDottedVerticalLine(HDC dc, int top, int bottom, int left, bool useSelectedBkColor);
  // A selection rectangle of a row bitmap: framed in the selection border
  // colour with SelectionCurveRadius, or blended under toUseBlendedSelection
  // (`windowOrgX` is the bitmap's window origin).
  // `border` clNone: the selection's border colour of the focused or unfocused look.
  void PaintSelectionRect(HDC dc, RECT r, TColor color, int windowOrgX, int maxWidth, TColor border = clNone);
  // The rubber band blended and framed (smBlendedRectangle, or under
  // themes) instead of a dotted frame.
  bool SelectionBandBlended();
  // The band's part over a row bitmap `width` x `height` whose window origin
  // is (`windowOrgX`, 0) and which shows the client row starting at the
  // paint's current row top.
  void DrawSelectionBand(HDC dc, int windowOrgX, int width, int height);
  // The drop mark of a drag over a row `r`: a bar with bevelled ends at the
  // top (dmAbove) or the bottom (dmBelow); nothing for other modes.
  void PaintDropMark(HDC dc, const RECT& r, TDropMode mode);

 private:
  void EnsureButtonAndLineImages();
  void FillButtonBitmap(TBitmap& bitmap);
  // The state and normal images of a cell, where they go and what they show.
  struct TCellImages {
    TImageList* StateList = nullptr;
    int State = -1, StateX = 0;
    bool StateGhosted = false;
    TImageList* List = nullptr;
    TImageList* OverlayList = nullptr;
    int Index = -1, Overlay = -1, X = 0;
    bool Ghosted = false;
  };
  // Places the images in `content`, which gives up their room; right to
  // left they are placed from the content's right edge.
  TCellImages LayoutCellImages(PLazyNode node, TColumnIndex column, bool selected, RECT& content, bool rightToLeft);
  void PaintCellImages(HDC dc, PLazyNode node, const TCellImages& images, int vAlign);
  // One image of a cell: blended half towards the selection or tree colour
  // when ghosted, cut or selected (toUseBlendedImages), greyed when disabled.
  void PaintImage(HDC dc, PLazyNode node, TImageList* list, int index, bool ghosted, TImageList* overlayList,
                  int overlay, int x, int y);
  void DrawImageDisabled(HDC dc, TImageList* list, int index, int x, int y);
  // The picture under a row or the room below the rows; `clientTop` is the
  // client y of r's top.
  void PaintBackgroundPicture(HDC dc, const RECT& r, int64_t clientTop);
  std::unique_ptr<TBitmap> plusBM_, minusBM_, hotPlusBM_, hotMinusBM_, selectedHotPlusBM_, selectedHotMinusBM_;
  TOwnedBrush dottedBrush_;
  // The brush's pattern, which the rows' grid lines follow too.
  TLTLineStyleBits lineBits_{};
  // What the bitmaps and the brush were built from.
  std::vector<int64_t> buttonKey_, lineKey_;
  // Of the paint running: whether rows show the picture, the client y of
  // the row being painted.
  bool paintBackground_ = false;
  int64_t paintRowTop_ = 0;
  // What the WM_PAINT being handled repaints (client coordinates).
  RECT updateRect_{};
  // Full vertical grid lines (LazyTreesFullGridLines.cpp)
  // The grid lines down the room below the rows, `rest` in target
  // coordinates, client x 0 at target x `originX`, the rows ending at target
  // y `rowsEnd`.
  void PaintFullVertGridLines(HDC dc, const RECT& rest, int originX, int64_t rowsEnd, TLTInternalPaintOptions options);

 public:
  // ---- Window events (LazyTreesWindowEvents.cpp) ---------------------------
  std::function<void(TBaseLazyTree* Sender, int Bar, bool Show)> OnShowScrollBar;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, POINT DropPosition)> OnHeaderDraggedOut;
  std::function<void(TBaseLazyTree* Sender, TCursor& Cursor)> OnGetCursor;
  // Before each level's piece of a node's tree lines; PosX is the piece's left.
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, int Level, int& PosX)> OnBeforeDrawTreeLine;
  // Shows or hides a scroll bar, then tells the owner.
  void DoShowScrollBar(int bar, bool show);
  // A column dropped outside the tree (a header point, reported on the screen).
  void HeaderDraggedOut(TColumnIndex column, TTreePoint p);
  // A column is dropped only inside the tree's window.
  bool HeaderPointInWindow(TTreePoint p) const;
  // The cursor over the client area: the hot cursor over a hot node, else
  // the control's, as the owner wants it.
  TCursor ClientCursor();

  // ---- Sizing events (LazyTreesSizingEvents.cpp) ---------------------------
  std::function<void(TLTHeader* Sender, POINT P, TColumnIndex Column, bool& Allowed)> OnCanSplitterResizeColumn;
  std::function<void(TLTHeader* Sender, HCURSOR& Cursor)> OnGetHeaderCursor;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, TShiftState Shift, POINT P, bool& Allowed)>
      OnColumnWidthDblClickResize;
  std::function<void(TLTHeader* Sender, TSmartAutoFitType& SmartAutoFitType)> OnBeforeAutoFitColumns;
  std::function<void(TLTHeader* Sender)> OnAfterAutoFitColumns;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, TSmartAutoFitType& SmartAutoFitType, bool& Allowed)>
      OnBeforeAutoFitColumn;
  std::function<void(TLTHeader* Sender, TColumnIndex Column)> OnAfterAutoFitColumn;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, bool& UseSmartColumnWidth)> OnBeforeGetMaxColumnWidth;
  std::function<void(TLTHeader* Sender, TColumnIndex Column, int& MaxWidth)> OnAfterGetMaxColumnWidth;
  // Fits the visible, resizable columns at the display positions
  // rangeStart..rangeEnd (negative end: to the last) to their content.
  void AutoFitColumns(TSmartAutoFitType type, int rangeStart, int rangeEnd) {
    AutoFitColumns(false, type, rangeStart, rangeEnd);
  }
  // Animated resize: each fitted column slides to its width.
  void AutoFitColumns(bool animated, TSmartAutoFitType type, int rangeStart, int rangeEnd);
  // A double click on a column's splitter fits it unless the owner refuses.
  void ColumnWidthDblClickResize(TColumnIndex column, TTreePoint p, TShiftState shift);
  // The cursor over a column splitter, as the owner wants it.
  HCURSOR HeaderCursor(HCURSOR cursor);
  bool HeaderSplitterAllowed(TTreePoint p, TColumnIndex column) override;
  // The widest content of a column, without the events.
  int MeasureMaxColumnWidth(TColumnIndex column, bool useSmartColumnWidth);

  // ---- Help key and export events ----------------------------------------
  // F1 asks for the focused node's help context, then its parents'.
  std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, int& HelpContext)> OnGetHelpContext;
  // The context F1 shows: from the nodes, else the tree's or the nearest
  // parent control's; 0 for none.
  int NodeHelpContext();
  // F1 with an OnGetHelpContext handler; true when a context was shown.
  bool HandleHelpKey(WORD key);
  // The menu key without a node menu: the keyboard's request for the
  // control's menu (OnContextPopup, PopupMenu), made once.
  void ContextMenuFromKey();
  std::function<void(TBaseLazyTree* Sender, TLTExportType ExportType)> OnBeforeTreeExport, OnAfterTreeExport,
      OnBeforeHeaderExport, OnAfterHeaderExport;
  std::function<void(TBaseLazyTree* Sender, TLTExportType ExportType, TLazyTreeColumn* Column)> OnBeforeColumnExport,
      OnColumnExport, OnAfterColumnExport;
  // OnBeforeNodeExport false leaves the node out.
  std::function<bool(TBaseLazyTree* Sender, TLTExportType ExportType, PLazyNode Node)> OnBeforeNodeExport, OnNodeExport,
      OnAfterNodeExport;
  // Hands the export events above to an exporter's layout.
  void ConnectExportEvents(TContentExportLayout& layout);
  // ---- Header height tracking (LazyTreesHeaderHeight.cpp) ------------------
  // Points are client points (the header lies at negative y).
  std::function<void(TLTHeader* Sender, POINT P, bool& Allowed)> OnCanSplitterResizeHeader;
  std::function<void(TLTHeader* Sender, TShiftState Shift)> OnBeforeHeaderHeightTracking;
  // P.Y is the distance below the header's bottom edge; the height grows by it.
  std::function<void(TLTHeader* Sender, POINT& P, TShiftState Shift, bool& Allowed)> OnHeaderHeightTracking;
  std::function<void(TLTHeader* Sender)> OnAfterHeaderHeightTracking;
  std::function<void(TLTHeader* Sender, POINT& P, TShiftState Shift, bool& Allowed)> OnHeaderHeightDblClickResize;
  // hoHeightResize, and the owner does not refuse the edge at p.
  bool HeightSplitterAllowed(TTreePoint p);

  // ---- The header's own font (LazyTreesHeaderFont.cpp) --------------------
  // What the header paints with: the tree's font under ParentFont, else the
  // header's Font.
  TFont* HeaderFont();
  // A new header font; the header no longer follows the tree's.
  void SetHeaderFont(const TLTHeaderFont& value);
  // Turning it on copies the tree's font into the header's.
  void SetHeaderParentFont(bool value);
  // The header font changed: under toAutoChangeScale the header grows to fit it.
  void HeaderFontChanged() override;
  int HeaderFontPixelsPerInch() override { return HeaderFont()->PixelsPerInch; }
  // The tree's font changed: a header with ParentFont takes it.
  void HeaderParentFontChanged() override;
  void HeaderPopupMenuAssigned(TLTHeaderOwner& source) override;

  // ---- Header images (LazyTreesHeaderImages.cpp) --------------------------
  void HeaderImagesChanged(TImageList* old) override;
  void Notification(TComponent* component, TOperation operation) override;
  // The size of a column's image glyph ((0, 0): none shown).
  TTreeSize HeaderImageSize(TColumnIndex column);
  // Draws a column's image glyph (greyed when disabled) unless covered and
  // remembers where it went.
  void PaintHeaderImage(HDC dc, TColumnIndex column, const RECT& content, TTreePoint glyph, bool covered);
  // Whether a header point lies on the glyph the column drew last.
  bool HeaderImageAt(TColumnIndex column, TTreePoint p);

  // ---- Animated resize (LazyTreesAnimatedResizeWin.cpp) --------------------
  void HeaderAnimateResize(TColumnIndex column, int oldWidth, int newWidth) override;

 private:
  bool HandleHeaderHeightMessage(TMessage& m);
  void EndHeaderHeightTracking(bool releaseCapture);
  // The header's own font.
  std::unique_ptr<TFont> headerFont_;
  // Header images.
  std::unique_ptr<TChangeLink> headerImageLink_;
  bool headerImagesFreed_ = false;

 public:

 private:
  bool HandleHintMessage(TMessage& m);
  LRESULT HintShow(THintInfo& info);
  TLTHintData hintData_;
  RECT lastHintRect_{};
  // What the hint window asks of the tree; hints hold it weakly.
  std::shared_ptr<TLazyTreeHintHost> hintHost_;

 public:
  // ---- Frame, construction and window messages (LazyTreesWindowFrame.cpp) --
  // bsSingle: a sunken client edge with Ctl3D, a plain line without; a
  // change of either makes the window again.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // Room inside the frame (painted in Colors.BorderColor) and bevels in it.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  TBevelKind BevelKind() const { return bevelKind_; }
  void SetBevelKind(TBevelKind value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  TBevelEdges BevelEdges() const { return bevelEdges_; }
  void SetBevelEdges(TBevelEdges value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);
  // The frame the window's styles give, counted negative (it shrinks a
  // rectangle to what lies inside).
  SIZE BorderDimensions();
  // Border width and bevels, in the non-client area's DC.
  virtual void PaintNonClientBorder(HDC dc);
  // Copies another tree's settings (not its nodes: RootNodeCount makes
  // fresh ones); anything else, or into a read-only tree, raises.
  void Assign(TObject* source);
  // Under toAutoChangeScale the node height, the indent and the header
  // scale with the control.
  void ChangeScale(int m, int d) override;
  // Only while the form it is on is enabled and visible.
  bool CanFocus() override;
  TAlignment GetControlsAlignment() const { return core_->Alignment(); }
  void Loaded() override;
  // The form data beside the published properties: "Columns", and the
  // legacy "Options" names of old forms.
  virtual void DefineProperties(TLTFiler& filer);
  // Legacy option names (vo...) set the options of the same names (to...);
  // all five sets start empty, unknown names are left out.
  void ReadLegacyOptions(const std::vector<String>& names);
  // The background picture is assigned, then the tree repainted.
  void SetBackground(TBitmap* value);
  // The window's share of the theme: tsUseThemes under toThemeAware, and
  // the explorer look under toUseExplorerTheme.
  void ApplyWindowTheme();
  static constexpr int ThemeChangeTimer = 8;
  // Node popup menus and the window frame's timers and states that end
  // when the mouse mode is cancelled or the focus leaves.
  void CancelMouseModes(bool focusLost);

 private:
  bool HandleFrameMessage(TMessage& m);
  // WM_SIZE after the default handling: header, client size, the columns' fit and the bars.
  void FrameSized();
  // What border width and bevels take from each side of the frame.
  RECT FrameInsets() const;
  // WM_NCPAINT's frame: the system's, border width and bevels, and under
  // visual styles the theme's own edge instead of the classic one.
  void PaintNonClientArea(TMessage& m);
  // toAutoBidiColumnOrdering: the columns' display order runs with the
  // reading order (the last column first for right-to-left).
  void ReorderColumnsForBiDiMode(bool rightToLeft);
  // The buttons and the line brush follow their properties on the next
  // paint (EnsureButtonAndLineImages), after the owner's handlers are in place.
  void RepaintIfShown();
  // StyleElements changed: the frame, the header, the rows and the styled
  // scroll bars show what the application style now paints of the tree.
  void UpdateStyleElements();
  void FrameChanged();
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool ctl3D_ = true;
  int borderWidth_ = 0, bevelWidth_ = 1;
  TBevelKind bevelKind_ = bkNone;
  TBevelCut bevelInner_ = bvRaised, bevelOuter_ = bvLowered;
  TBevelEdges bevelEdges_ = AllBevelEdges;
  // The tree applies its own window theme: the change that follows does
  // not make the window again.
  bool changingTheme_ = false;
  // WM_SETREDRAW 0 went out: only then does 1 follow (it shows the window).
  bool redrawSuppressed_ = false;

 public:

 protected:
  void CreateWindowHandle(const TCreateParams& params) override;
  void CreateParams(TCreateParams& params) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  void WndProc(TMessage& m) override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(wchar_t& key) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) override;
  void FontChanged() override;
  // The cell's content (the string tree paints its texts).
  virtual void DoPaintNode(TLTPaintInfo& info) {}
  // The column painted after the cell of `info` (ColumnInvalid: none).
  virtual TColumnIndex FindNextPaintColumn(TLTPaintInfo& info);
  // A new font's metrics (the string tree takes its text height).
  virtual void FontMetricsChanged(HFONT font) {}

 private:
  friend class TTreeWindowAccess;
  friend class TLTColors;
  // Messages by concern.
  bool HandleNonClientMessage(TMessage& m);
  bool HandleHeaderMouse(TMessage& m);
  // HandleHeaderMouse's messages that take more than a few lines.
  bool HeaderSetCursorMessage(TMessage& m);
  bool HeaderNonClientMouseMove(TMessage& m);
  bool HeaderDoubleClick(TMessage& m);
  bool HeaderRightButtonUp(TMessage& m);
  bool HeaderMiddleButtonUp(TMessage& m);
  bool HeaderHoverTimerTick(TMessage& m);
  bool HandleMouseMessage(TMessage& m);
  bool HandleScrollMessage(TMessage& m);
  bool HandleTreeViewMessage(TMessage& m);
  void ComputeHeaderRect();
  void UpdateClientSize();
  // What a move of the offsets by (dx, dy) does outside update brackets:
  // the window's bits, the header and the scroll bars, as `options` ask.
  void ScrollFollowUps(int64_t dx, int64_t dy, TScrollFollowUps options, const RECT* clipRect);
  void ScrollBy(int64_t dx, int64_t dy);
  // Mouse in the client area (LazyTreesWindowMouse.cpp).
  void TrackHotNode(int x, int y);
  void ProcessMouseDown(int x, int y, TShiftState shift, bool leftButton);
  void ProcessMouseUp(int x, int y, TShiftState shift);
  void ProcessMouseDblClick(int x, int y, TShiftState shift);
  void MouseLeft();
  class TMouseStateScope {
   public:
    TMouseStateScope(TBaseLazyTree& tree, UINT msg);
    ~TMouseStateScope();
    TMouseStateScope(const TMouseStateScope&) = delete;
    TMouseStateScope& operator=(const TMouseStateScope&) = delete;

   private:
    TBaseLazyTree& tree_;
    TLazyTreeStates leave_;
  };
  // Header mouse (LazyTreesHeaderMouse.cpp).
  TTreePoint HeaderPointFromScreen(POINT screen) const;
  TTreePoint HeaderClientPoint(const TMessage& m, bool screen) const;
  bool HeaderLeftPress(TTreePoint client, bool nonClient);
  bool TrackHeaderMouseMove(TTreePoint client);
  bool HeaderLeftRelease(TMessage& m);
  void StartColumnDrag(POINT screen, POINT start);
  void TrackColumnDrag(POINT screen);
  void HeaderBiDiModeChanged();
  std::unique_ptr<TLTHeaderPopupMenu> autoHeaderPopup_;
  bool headerReleasing_ = false;
  // Painting pieces.
  // False when the row was left out (poSelectedOnly).
  bool PaintRow(TCanvas* canvas, PLazyNode node, int width, int rowLeft, TLTInternalPaintOptions options);
  // A row's paint in steps: what it computes once, then each cell.
  struct TRowPaint;
  TRowPaint MeasureRow(TCanvas* canvas, PLazyNode node, int width, int rowLeft, TLTInternalPaintOptions options);
  void PaintFullRowSelection(const TRowPaint& r);
  TLTPaintInfo CellPaintInfo(const TRowPaint& r, TColumnIndex column, size_t position);
  void PaintCell(const TRowPaint& r, TLTPaintInfo& info);
  void PaintCellGridLines(const TRowPaint& r, TLTPaintInfo& info);
  // Where a cell's pieces go: the main column's indentation and check box,
  // then the images; the content rectangle gives up their room.
  struct TCellLayout {
    int IndentEdge = 0;  // the indentation's far edge from the cell's start: its right (its left right to left)
    int CheckX = 0;
    TCellImages Images;
  };
  TCellLayout LayoutCell(const TRowPaint& r, TLTPaintInfo& info);
  // Tree lines, the expand button and the check box of the main column.
  void PaintCellIndent(const TRowPaint& r, const TLTPaintInfo& info, const TCellLayout& layout);
  // The cell's selection; the rectangle it hugs, which the focus takes.
  RECT PaintCellSelection(const TRowPaint& r, const TLTPaintInfo& info, bool cellSelection);
  bool CellShowsSelection(const TRowPaint& r, TColumnIndex column) const;
  void PaintCellFocus(const TRowPaint& r, const TLTPaintInfo& info, const RECT& selection);
  // A part of a visual-style class over `r`; false when the class is not there.
  bool PaintExplorerPart(HDC dc, const wchar_t* themeClass, int part, int state, const RECT& r);
  void DrawTreeLines(HDC dc, PLazyNode node, const TLineImage& image, int cellLeft, int height, int vAlign);
  void DrawExpandButton(HDC dc, PLazyNode node, int x, int y);
  void DrawHeaderCell(HDC dc, TColumnIndex column, RECT r, bool hot, bool pressed);
  // A header button's paint in steps: the face, where its parts go, the
  // caption, the sort arrow.
  struct THeaderCellPaint;
  void DrawHeaderButtonFace(const THeaderCellPaint& c, THeaderPaintInfo& paintInfo);
  // Whether the last button has its right edge: thick buttons, no
  // hoAutoResize, or no bevel beside it.
  bool HeaderShowsRightBorder();
  void LayoutHeaderCellContent(THeaderCellPaint& c);
  void DrawHeaderCaption(const THeaderCellPaint& c);
  void DrawHeaderSortGlyph(const THeaderCellPaint& c);

  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  TCustomPopupMenu* headerPopupMenu_ = nullptr;
  // Drops the free notification of a list or menu no property names any more.
  void ReleaseReference(TComponent* old);
  std::unique_ptr<TChangeLink> imageLink_, stateImageLink_;
  String emptyListMessage_;
  RECT headerRect_{};
  int64_t vScale_ = 1;
  int64_t vBarUnits_ = 0;
  // Mouse state.
  TColumnIndex hotColumn_ = ColumnNone;
  bool hotButtonHit_ = false;
  bool leftDown_ = false;
  POINT pressPoint_{};
  // Header mouse state.
  static constexpr int HeaderHoverTimer = 3;  // polls while a column looks hot, until the mouse leaves
  // Clipboard.
  bool HandleClipboardMessage(TMessage& m);
  std::unique_ptr<TClipboardFormats> clipboardFormats_;
  // What we last put there (not held): the object tells us as it goes
  // (ClipboardObjectGone), so this never names a freed object.
  IDataObject* clipboardObject_ = nullptr;
  // Drag and drop.
  bool HandleDragMessage(TMessage& m);
  void UpdateDropTargetRegistration();
  void ReleaseDragManager();
  class TLTDragManager* dragManager_ = nullptr;  // one reference held
  TBaseLazyTree* dragSource_ = nullptr;
  IDataObject* dragData_ = nullptr;  // of the drag over the tree (not held)
  TDropMode lastDropMode_ = dmNowhere;
  int dragThreshold_ = 0;
  // Drag start and drop target registration.
  void DragStartOnPress(POINT p);
  IDropTarget* RegisteredDropTarget();  // one reference for the caller
  // Check boxes.
  TCheckImageKind checkImageKind_ = ckSystemDefault;
  TImageList* customCheckImages_ = nullptr;
  std::unique_ptr<TChangeLink> customCheckLink_;
  // Node editing.
  PLTEditLink editLink_;
  TColumnIndex editColumn_ = ColumnNone;
  bool editClickArmed_ = false;
  // Accessibility.
  bool HandleGetObject(TMessage& m);
  void NotifyAccessible(std::initializer_list<DWORD> events);
  TAccessiblePtr accessible_, accessibleItem_;
  bool creatingAccessible_ = false;
  // Automatic scrolling.
  TAutoScrollState AutoScrollStateNow();
  void DoAutoScroll(int x, int y);
  void AutoScrollTimerFired();
  void TimerScrollStep();
  void StopAutoScroll();
  TAutoScrollState autoScroll_;
  TScrollDirections scrollDirections_;
  // Styled scroll bars; the hook sees the tree through its host
  // (LazyTreesStyledBarsHost.cpp), registered for the string and draw trees.
  struct TStyledBarsHost final : TLTStyledScrollBarsHost {
    TBaseLazyTree* Tree;
    explicit TStyledBarsHost(TBaseLazyTree* tree) : Tree(tree) {}
    HWND BarsWindow() override;
    void BarsDefaultHandler(TMessage& m) override;
    TTreeRect BarsHeaderRect() override;
    TLTStyledBarColors BarsColors() override;
    bool BarsInStyle() override;
  } styledBarsHost_{this};
  static const bool styledBarsRegistered_;
  void UpdateStyledScrollBars();
  std::unique_ptr<TLTStyledScrollBarsHook> styleHook_;
  bool styleHookBypass_ = false;
  // Keys (LazyTreesKeyboard.cpp): rows, pages, levels and columns, then the
  // selection steps; the other keys; the character that follows a key that
  // goes to the incremental search is fed to it.
  bool NavigationKey(WORD key, TShiftState shift);
  // The navigation keys in steps; true where the key ends without the
  // selection steps that follow the others.
  struct TNavigation;
  void NavigateTab(const TNavigation& n);
  void NavigatePage(const TNavigation& n);
  bool NavigateHomeEnd(const TNavigation& n);
  void NavigateLeftRight(TNavigation& n);
  bool NavigateUpDown(const TNavigation& n);
  bool OtherKey(WORD& key, TShiftState shift);
  void GoToIncrementalSearch();
  void Beep() override { MessageBeep(0); }
  bool HandlePopupMenuMessage(TMessage& m);
  TColumnIndex NextFocusableColumn(PLazyNode node, TColumnIndex from, bool forward);
  // Drag image and drag-over scrolling.
  std::unique_ptr<TLTDragImage> dragImage_, headerDragImage_;
  uint32_t dragScrollStart_ = 0;
  // Wheel panning.
  bool HandlePanningMessage(TMessage& m);
  bool CanPanHorizontally();
  bool CanPanVertically();
  HWND panningWindow_ = nullptr;
  std::unique_ptr<TBitmap> panningImage_;
  HCURSOR panningCursor_ = nullptr;
  const wchar_t* panningCursorName_ = nullptr;
  // Toggle animation.
  void FillAnimationStrip(HDC dc, const RECT& strip);
  // Node height tracking.
  bool HandleNodeHeightMessage(TMessage& m);
  PLazyNode SplitterNodeAt(POINT p, TColumnIndex& column);
  PLazyNode heightTrackNode_ = nullptr;
  TColumnIndex heightTrackColumn_ = ColumnNone;
  POINT heightTrackPoint_{};
  // Control drags and the drag manager.
  bool HandleControlDragMessage(TMessage& m);
  LRESULT ControlDragMessage(TDragMessage message, TDragRec& rec);
  void EndDockStates();
  struct TControlDragEvents final : IControlDragSource {
    TBaseLazyTree* Tree;
    explicit TControlDragEvents(TBaseLazyTree* tree) : Tree(tree) {}
    void DoStartDrag(TDragObject*& dragObject) override { Tree->DoStartDrag(dragObject); }
    void DoEndDrag(TControl* target, int x, int y) override { Tree->DoEndDrag(target, x, y); }
    void DragCanceled() override { Tree->DragCanceled(); }
    void DoStartDock(TDragDockObject*& dragObject) override { Tree->DoStartDock(dragObject); }
    void DoEndDock(TControl* target, int x, int y) override { Tree->DoEndDock(target, x, y); }
  } controlDragEvents_{this};
  ILTDragManager* customDragManager_ = nullptr;  // from OnCreateDragManager, one reference held
  PLazyNode controlDragTarget_ = nullptr;
  DWORD controlDragEffect_ = 0;
};

// The string tree: texts asked for through events, painted by the cell
// painter, measured on the tree's canvas.
class TCustomLazyStringTree : public TBaseLazyTree, public TStringTreePaintHost {
 public:
  explicit TCustomLazyStringTree(TComponent* owner);
  ~TCustomLazyStringTree() override;
  TLazyStringTreeCore& Tree() const { return static_cast<TLazyStringTreeCore&>(*core_); }
  TLazyStringTreeCore* operator->() const { return &Tree(); }
  String Text(PLazyNode node, TColumnIndex column) { return Tree().GetText(node, column); }

  // Paint host.
  TFont* Font() override { return TControl::Font(); }
  TColor NodeFontColor() override { return Colors.NodeFontColor(); }
  TColor DisabledColor() override { return Colors.DisabledColor; }
  TColor HotColor() override { return Colors.HotColor; }
  TColor SelectionTextColor() override { return Colors.SelectionTextColor; }
  bool Enabled() override { return TControl::Enabled(); }
  bool Focused() override { return TBaseLazyTree::Focused(); }
  bool DropModeOnNode() override { return LastDropMode() == dmOnNode; }

  // Clipboard text formats (LazyTreesOle.cpp).
  HRESULT RenderOLEData(const FORMATETC& formatEtcIn, STGMEDIUM& medium, bool forClipboard) override;
  TLazyTreeClass TreeClassKind() const override { return ltcStringTree; }
  // The window's fonts, colours, columns and locale for the exporters.
  TContentExportLayout ExportLayout();
  // A new global block with the content in a clipboard format, or 0.
  HGLOBAL ContentToClipboard(UINT format, TVSTTextSourceType source);
  // Custom export: the export events walk the nodes of a source.
  void ContentToCustom(TVSTTextSourceType source);
  // Node editing: the font (as OnPaintText leaves it), text rectangle and
  // text of a cell, for its editor.
  void GetTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text);
  // Beside the base's: "WideDefaultText" (stored when not "Node") and the
  // legacy "StringOptions" names of old forms.
  void DefineProperties(TLTFiler& filer) override;

 protected:
  PLTEditLink DoCreateEditor(PLazyNode node, TColumnIndex column) override;
  void DoPaintNode(TLTPaintInfo& info) override;
  // A text cell takes in the empty cells after it (toAutoSpanColumns).
  TColumnIndex FindNextPaintColumn(TLTPaintInfo& info) override;
  void FontMetricsChanged(HFONT font) override;

 private:
  std::unique_ptr<TStringTreeCellPainter> painter_;
};

class TLazyStringTree : public TCustomLazyStringTree {
 public:
  using TCustomLazyStringTree::TCustomLazyStringTree;
  String StyleClassName() const override { return L"TLazyStringTree"; }
};
