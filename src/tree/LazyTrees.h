#pragma once
// The model of a lazy tree: a tree of small node records that asks its
// owner for everything else through events, initialises nodes on first
// need, keeps counts and heights along the parent chain, selection and
// focus, the position cache rebuilt by a shared worker thread, sorting and
// moving. The window (painting, scrolling, header, mouse and keys) owns a
// model and serves it through TLazyTreeHost.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "rtl/Classes.h"
#include "tree/LazyTreesHost.h"
#include "tree/LazyTreesNodeSlab.h"
#include "tree/LazyTreesTypes.h"

class TLazyTreeCore;

// ---------------------------------------------------------------------------
// Events. Sender is the model; its Control names the window when there is one.
using TLTGetNodeDataSizeEvent = std::function<void(TLazyTreeCore* Sender, int32_t& NodeDataSize)>;
using TLTInitNodeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode ParentNode, PLazyNode Node,
                                            TLazyNodeInitStates& InitialStates)>;
using TLTInitChildrenEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, uint32_t& ChildCount)>;
using TLTChangeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node)>;
using TLTFreeNodeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node)>;
using TLTChangingEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, bool& Allowed)>;
using TLTMeasureItemEvent =
    std::function<void(TLazyTreeCore* Sender, TCanvas* TargetCanvas, PLazyNode Node, int32_t& NodeHeight)>;
using TLTStateChangeEvent = std::function<void(TLazyTreeCore* Sender, TLazyTreeStates Enter, TLazyTreeStates Leave)>;
using TLTStructureChangeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TChangeReason Reason)>;
using TLTUpdatingEvent = std::function<void(TLazyTreeCore* Sender, TLTUpdateState State)>;
using TLTOperationEvent = std::function<void(TLazyTreeCore* Sender, TLTOperationKind OperationKind)>;
using TLTCompareEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node1, PLazyNode Node2,
                                           TColumnIndex Column, int32_t& Result)>;
using TLTNodeMovingEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode Node, PLazyNode Target, bool& Allowed)>;
using TLTNodeMovedEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node)>;
using TLTNodeCopyingEvent = TLTNodeMovingEvent;
using TLTNodeCopiedEvent = TLTNodeMovedEvent;
using TLTFocusChangingEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode OldNode, PLazyNode NewNode, TColumnIndex OldColumn,
                       TColumnIndex NewColumn, bool& Allowed)>;
using TLTFocusChangeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TColumnIndex Column)>;
using TLTGetCellIsEmptyEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TColumnIndex Column, bool& IsEmpty)>;
using TLTIncrementalSearchEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode Node, const String& SearchText, int32_t& Result)>;
// The application's own data of a node in a tree stream (Node is nil for the root).
using TLTSaveNodeEvent = std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TStream* Stream)>;
using TLTSaveTreeEvent = std::function<void(TLazyTreeCore* Sender, TStream* Stream)>;
using TLTCheckChangingEvent =
    std::function<void(TLazyTreeCore* Sender, PLazyNode Node, TCheckState& NewState, bool& Allowed)>;

// ---------------------------------------------------------------------------
// The option sets of a tree. The owner's cache worker reads paint and misc
// options while the main thread may set them, so the words are atomic.
class TCustomLazyTreeOptions : public TObject {
 public:
  explicit TCustomLazyTreeOptions(TLazyTreeCore* owner);

  TLazyTreeCore* Owner() const { return owner_; }
  TLTPaintOptions PaintOptions() const { return TLTPaintOptions::FromBits(paint_.load(std::memory_order_relaxed)); }
  TLTAnimationOptions AnimationOptions() const { return animation_; }
  TLTAutoOptions AutoOptions() const { return auto_; }
  TLTSelectionOptions SelectionOptions() const { return selection_; }
  TLTMiscOptions MiscOptions() const { return TLTMiscOptions::FromBits(misc_.load(std::memory_order_relaxed)); }
  void SetPaintOptions(TLTPaintOptions value);
  void SetAnimationOptions(TLTAnimationOptions value);
  void SetAutoOptions(TLTAutoOptions value);
  void SetSelectionOptions(TLTSelectionOptions value);
  void SetMiscOptions(TLTMiscOptions value);
  TLTExportMode ExportMode = emAll;

  // Copies the five common sets through the setters (ExportMode stays).
  virtual void AssignTo(TCustomLazyTreeOptions& dest) const;
  void Assign(const TCustomLazyTreeOptions& source) { source.AssignTo(*this); }

 protected:
  TLazyTreeCore* owner_;

 private:
  std::atomic<uint32_t> paint_;
  TLTAnimationOptions animation_;
  TLTAutoOptions auto_;
  TLTSelectionOptions selection_;
  std::atomic<uint32_t> misc_;
};

class TCustomStringTreeOptions : public TCustomLazyTreeOptions {
 public:
  explicit TCustomStringTreeOptions(TLazyTreeCore* owner);
  TLTStringOptions StringOptions() const { return string_; }
  void SetStringOptions(TLTStringOptions value);
  void AssignTo(TCustomLazyTreeOptions& dest) const override;

 private:
  TLTStringOptions string_;
};

// The option classes a tree of each kind publishes (no form data here, so
// they add nothing to their bases).
using TLazyTreeOptions = TCustomLazyTreeOptions;
using TStringTreeOptions = TCustomStringTreeOptions;

// ---------------------------------------------------------------------------
// One entry of the position cache: a visible node and its top.
struct TCacheEntry {
  PLazyNode Node;
  uint64_t AbsoluteTop;
};
using TCache = std::vector<TCacheEntry>;

// Nodes between two cache entries.
constexpr uint32_t CacheThreshold = 2000;

class TLazyTreeCore : public TObject {
 public:
  // The host serves the model for its window; nullptr is a tree without one
  // (the host must outlive the model).
  explicit TLazyTreeCore(TLazyTreeHost* host = nullptr);
  ~TLazyTreeCore() override;
  TLazyTreeCore(const TLazyTreeCore&) = delete;
  TLazyTreeCore& operator=(const TLazyTreeCore&) = delete;

  TLazyTreeHost* Host() const { return host_; }
  // The class name of the tree for assertion texts (the host's, if it names one).
  String ClassName() const;
  // The window the model belongs to (for event handlers); may be nullptr.
  TObject* Control = nullptr;
  // Called by the owner before it starts tearing down: stops the cache
  // worker and frees every node while the whole object still stands.
  void BeforeDestruction();

  // ---- Node model -------------------------------------------------------
  PLazyNode RootNode() const { return root_; }
  uint32_t RootNodeCount() const { return root_->ChildCount; }
  // While the owner loads, the count only waits in the root for Loaded.
  void SetRootNodeCount(uint32_t value);
  // The owner has finished loading: a waiting root count makes its nodes.
  void Loaded();
  uint32_t ChildCount(PLazyNode node) const;
  int32_t NodeDataSize() const { return nodeDataSize_; }
  void SetNodeDataSize(int32_t value);
  void* GetNodeData(PLazyNode node);
  // The user data as T (the node must carry at least sizeof(T) bytes).
  template <class T>
  T* GetNodeData(PLazyNode node) { return static_cast<T*>(GetNodeData(node)); }
  bool HasChildren(PLazyNode node) const;
  bool IsEmpty() const { return root_->ChildCount == 0; }
  // Validates (creates and initialises) the whole tree first.
  uint32_t TotalCount();
  uint32_t VisibleCount() const { return visibleCount_; }
  uint32_t DefaultNodeHeight() const { return defaultNodeHeight_; }
  void SetDefaultNodeHeight(uint32_t value);
  void ValidateNode(PLazyNode node, bool recursive);
  void ValidateChildren(PLazyNode node, bool recursive);
  virtual void ReinitNode(PLazyNode node, bool recursive);
  virtual void ReinitChildren(PLazyNode node, bool recursive);
  virtual void ResetNode(PLazyNode node);
  // Whether `p` is a node of this tree that has not been freed (never the
  // root): for handles that come from outside the program.
  bool IsLiveNode(const void* p) const { return slab_.IsLive(p); }
  const TNodeSlab& NodeSlab() const { return slab_; }
  TNodeSlab& NodeSlab() { return slab_; }

  // ---- Creating and deleting -------------------------------------------
  virtual void SetChildCount(PLazyNode node, uint32_t newChildCount);
  virtual PLazyNode AddChild(PLazyNode parent, void* userData = nullptr);
  PLazyNode AddChild(PLazyNode parent, TObject* userData) { return AddChild(parent, static_cast<void*>(userData)); }
  void DeleteNode(PLazyNode node) { DeleteNodeInternal(node, true, false); }
  void DeleteChildren(PLazyNode node, bool resetHasChildren = false);
  virtual void Clear();

  // ---- Expansion, heights, visibility ----------------------------------
  void ToggleNode(PLazyNode node);
  virtual void FullExpand(PLazyNode node = nullptr);
  virtual void FullCollapse(PLazyNode node = nullptr);
  bool GetExpanded(PLazyNode node) const { return node && node->States.Contains(vsExpanded); }
  bool GetVisible(PLazyNode node);
  bool GetFullyVisible(PLazyNode node) const;
  bool GetVisiblePath(PLazyNode node) const;
  bool GetEffectivelyVisible(PLazyNode node) const;
  bool GetEffectivelyFiltered(PLazyNode node) const;
  uint32_t GetNodeHeight(PLazyNode node);
  void SetNodeHeight(PLazyNode node, uint32_t value);
  virtual void MeasureItemHeight(TCanvas* canvas, PLazyNode node);
  TLTNodeAlignment NodeAlignment() const { return nodeAlignment_; }
  void SetNodeAlignment(TLTNodeAlignment value);
  uint32_t AnimationDuration() const { return animationDuration_; }
  void SetAnimationDuration(uint32_t value);
  // Under toAutoChangeScale: takes the text height of "Tg" in the tree's
  // font when it exceeds DefaultNodeHeight (window creation, font change).
  virtual void FitDefaultNodeHeight();

  // ---- Update brackets, states, change notification --------------------
  virtual void BeginUpdate();
  virtual void EndUpdate();
  uint32_t UpdateCount() const { return updateCount_; }
  TLazyTreeStates TreeStates() const { return TLazyTreeStates::FromBits(states_.load(std::memory_order_acquire)); }
  // Sets the states directly, without OnStateChange.
  void SetTreeStates(TLazyTreeStates value) { states_.store(value.Bits(), std::memory_order_release); }
  bool HasState(TLazyTreeState s) const { return TreeStates().Contains(s); }
  uint32_t ChangeDelay() const { return changeDelay_; }
  void SetChangeDelay(uint32_t value) { changeDelay_ = value; }
  uint32_t OperationCount() const { return operationCount_; }
  bool OperationCanceled() const { return operationCount_ > 0 && operationCanceled_; }
  // Asks a running long operation (sorting, full expansion) to stop early.
  void CancelOperation() {
    if (operationCount_ > 0) operationCanceled_ = true;
  }
  // WM_TIMER of the tree's window for the timers the model drives (5, 6).
  void TimerFired(int id);
  // The window was destroyed: pending delayed events are dropped.
  void WindowDestroyed();
  static constexpr int ChangeTimer = 5;
  static constexpr int StructureChangeTimer = 6;

  // ---- Position cache ---------------------------------------------------
  // State of the last completed walk and the cache (for tests and the window).
  const TCache& PositionCache() const { return positionCache_; }
  int CacheEntryCount() const;
  // Handles a state change the worker sends through the host's channel.
  void ApplyWorkerStateChange(TLazyTreeStates enter, TLazyTreeStates leave, uint64_t generation);
  uint64_t ValidationGeneration() const { return generation_.load(std::memory_order_acquire); }

  // ---- Navigation --------------------------------------------------------
  PLazyNode GetFirst(bool considerChildrenAbove = false);
  PLazyNode GetFirstNoInit(bool considerChildrenAbove = false) const;
  PLazyNode GetFirstInitialized(bool considerChildrenAbove = false);
  PLazyNode GetFirstSelected(bool considerChildrenAbove = false);
  PLazyNode GetFirstCutCopy(bool considerChildrenAbove = false);
  PLazyNode GetFirstChecked(TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
  PLazyNode GetFirstChild(PLazyNode node);
  PLazyNode GetFirstVisible(PLazyNode node = nullptr, bool considerChildrenAbove = true, bool includeFiltered = true);
  PLazyNode GetFirstVisibleNoInit(PLazyNode node = nullptr, bool considerChildrenAbove = true,
                                  bool includeFiltered = true) const;
  PLazyNode GetFirstVisibleChild(PLazyNode node, bool includeFiltered = true);
  PLazyNode GetLast(PLazyNode node = nullptr, bool considerChildrenAbove = false);
  PLazyNode GetLastNoInit(PLazyNode node = nullptr, bool considerChildrenAbove = false) const;
  PLazyNode GetLastChild(PLazyNode node);
  PLazyNode GetLastChildNoInit(PLazyNode node) const;
  PLazyNode GetLastVisible(PLazyNode node = nullptr, bool considerChildrenAbove = true, bool includeFiltered = true);
  PLazyNode GetLastVisibleNoInit(PLazyNode node = nullptr, bool considerChildrenAbove = true,
                                 bool includeFiltered = true) const;
  PLazyNode GetNext(PLazyNode node, bool considerChildrenAbove = false);
  PLazyNode GetNextNoInit(PLazyNode node, bool considerChildrenAbove = false) const;
  PLazyNode GetNextInitialized(PLazyNode node, bool considerChildrenAbove = false);
  PLazyNode GetNextSelected(PLazyNode node, bool considerChildrenAbove = false);
  PLazyNode GetNextCutCopy(PLazyNode node, bool considerChildrenAbove = false);
  PLazyNode GetNextChecked(PLazyNode node, TCheckState state = csCheckedNormal, bool considerChildrenAbove = false);
  PLazyNode GetNextSibling(PLazyNode node);
  PLazyNode GetPreviousSibling(PLazyNode node);
  PLazyNode GetNextVisible(PLazyNode node, bool considerChildrenAbove = true);
  PLazyNode GetNextVisibleNoInit(PLazyNode node, bool considerChildrenAbove = true) const;
  PLazyNode GetNextVisibleSibling(PLazyNode node, bool includeFiltered = true);
  PLazyNode GetPrevious(PLazyNode node, bool considerChildrenAbove = false);
  PLazyNode GetPreviousNoInit(PLazyNode node, bool considerChildrenAbove = false) const;
  PLazyNode GetPreviousVisible(PLazyNode node, bool considerChildrenAbove = true);
  PLazyNode GetPreviousVisibleNoInit(PLazyNode node, bool considerChildrenAbove = true) const;
  PLazyNode GetPreviousVisibleSibling(PLazyNode node, bool includeFiltered = true);
  PLazyNode GetPreviousVisibleSiblingNoInit(PLazyNode node, bool includeFiltered = true) const;
  PLazyNode GetVisibleParent(PLazyNode node, bool includeFiltered = false) const;
  uint32_t GetNodeLevel(PLazyNode node) const;
  bool HasAsParent(PLazyNode node, PLazyNode potentialParent) const;
  // The node at client (Relative) or tree position y; x is not used.
  PLazyNode GetNodeAt(int64_t x, int64_t y) {
    int64_t top = 0;
    return GetNodeAt(x, y, true, top);
  }
  PLazyNode GetNodeAt(int64_t x, int64_t y, bool relative, int64_t& nodeTop);
  TNodeArray GetSortedSelection(bool resolve) const;
  TNodeArray GetSortedCutCopySet(bool resolve) const;
  TTreeRect GetDisplayRect(PLazyNode node, TColumnIndex column, bool textOnly, bool unclipped = false,
                           bool applyCellContentMargin = false);
  // Document order of two nodes: negative, 0 or positive.
  int CompareNodeOrder(PLazyNode node1, PLazyNode node2, bool considerChildrenAbove) const;

  // ---- Selection and focus ---------------------------------------------
  bool Selected(PLazyNode node) const { return node && node->States.Contains(vsSelected); }
  void SetSelected(PLazyNode node, bool value);
  int32_t SelectedCount() const { return selectionCount_; }
  const TNodeArray& SelectionArray() const { return selection_; }
  void ClearSelection();
  void SelectAll(bool visibleOnly);
  virtual void EnsureNodeSelected();
  PLazyNode FocusedNode() const { return focusedNode_; }
  void SetFocusedNode(PLazyNode value);
  TColumnIndex FocusedColumn() const { return focusedColumn_; }
  // Asks OnFocusChanging, cancels an edit, repaints both columns, scrolls
  // the focused node's cell into view and reports the change.
  void SetFocusedColumn(TColumnIndex value);
  // The field alone (the header's bookkeeping: a removed or main column).
  void StoreFocusedColumn(TColumnIndex value) { focusedColumn_ = value; }
  // Focuses a node and a column together (a column that may not take the
  // focus keeps the current one); a refused node puts the column back.
  void FocusNodeAndColumn(PLazyNode node, TColumnIndex column);
  bool SelectionLocked = false;
  virtual void AddToSelection(PLazyNode node);
  virtual void RemoveFromSelection(PLazyNode node);
  // Adds many nodes in one merge (one repaint, one OnChange); nodes already
  // selected are left out.
  void AddNodesToSelection(const TNodeArray& nodes);
  virtual void DeleteSelectedNodes();
  // Toggles the selection of the visible nodes between two nodes (display
  // order, either way round); the ends count as the range anchor says, so
  // that moving the far end of a Shift range grows or shrinks it.
  virtual void ToggleRangeSelection(PLazyNode startNode, PLazyNode endNode);
  // Deselects the visible nodes between two nodes, both included.
  virtual void UnselectRange(PLazyNode startNode, PLazyNode endNode);
  // A missing range anchor becomes the first selected node, else the first node.
  void EnsureRangeAnchor();
  // The nodes a running OLE drag carries, fixed when it starts (a freed
  // node leaves the array); empty outside a drag.
  const TNodeArray& DragSelection() const { return dragSelection_; }
  void SetDragSelection(TNodeArray nodes) { dragSelection_ = std::move(nodes); }
  // A column's width changed: multi-line nodes measure their heights again.
  void MultilineWidthChanged();

  // ---- Incremental search (LazyTreesNavigationSearch.cpp) ---------------
  TLTIncrementalSearch IncrementalSearch() const { return incrementalSearch_; }
  // isNone ends a running search.
  void SetIncrementalSearch(TLTIncrementalSearch value);
  TLTSearchDirection IncrementalSearchDirection = sdForward;
  TLTSearchStart IncrementalSearchStart = ssFocusedNode;
  // How long the typed text lives after the last key (the search timer).
  uint32_t IncrementalSearchTimeout = 1000;
  const String& SearchBuffer() const { return searchBuffer_; }
  // One typed character: 8 is backspace, 0 only restarts the timeout.
  virtual void IncrementalSearchKey(wchar_t charCode);
  // The timeout, the focus leaving or a cancelled mode ends the search.
  void EndIncrementalSearch();
  static constexpr int SearchTimer = 7;

  // ---- Sorting and moving -----------------------------------------------
  virtual void Sort(PLazyNode node, TColumnIndex column, TSortDirection direction, bool doInit = true);
  virtual void SortTree(TColumnIndex column, TSortDirection direction, bool doInit = true);
  void MoveTo(PLazyNode source, PLazyNode target, TLTNodeAttachMode mode, bool childrenOnly);

  // ---- Options and properties the model reads --------------------------
  TCustomLazyTreeOptions& TreeOptions() { return *options_; }
  const TCustomLazyTreeOptions& TreeOptions() const { return *options_; }
  void SetTreeOptions(const TCustomLazyTreeOptions& value) { options_->Assign(value); }
  TLTPaintOptions PaintOptions() const { return options_->PaintOptions(); }
  TLTAutoOptions AutoOptions() const { return options_->AutoOptions(); }
  TLTSelectionOptions SelectionOptions() const { return options_->SelectionOptions(); }
  TLTMiscOptions MiscOptions() const { return options_->MiscOptions(); }
  TLTAnimationOptions AnimationOptions() const { return options_->AnimationOptions(); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  int Indent() const { return indent_; }
  void SetIndent(int value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  int TextMargin() const { return textMargin_; }
  void SetTextMargin(int value);

  // ---- Width and cell queries the window asks (the string tree answers) -
  virtual int32_t DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas = nullptr);
  virtual int32_t DoGetNodeExtraWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas = nullptr);
  virtual bool IsCellEmpty(PLazyNode node, TColumnIndex column);
  virtual int32_t DoIncrementalSearch(PLazyNode node, const String& text);
  virtual String DoGetNodeHint(PLazyNode node, TColumnIndex column);
  virtual String DoGetNodeTooltip(PLazyNode node, TColumnIndex column);
  // The window invalidates a node's row; the string tree also drops its
  // cached width.
  virtual void InvalidateNode(PLazyNode node);
  // The header's main column changed.
  virtual void MainColumnChanged();

  // ---- Check boxes --------------------------------------------------------
  TCheckState GetCheckState(PLazyNode node) const { return node->CheckState; }
  // Through the veto (OnChecking) and, when allowed, the change with its
  // propagation and OnChecked; nothing for a disabled node or the same state.
  void SetCheckState(PLazyNode node, TCheckState value);
  TCheckType GetCheckType(PLazyNode node) const { return node->CheckType; }
  void SetCheckType(PLazyNode node, TCheckType value);
  // Nodes in csCheckedNormal.
  uint32_t CheckedCount();
  // The state a click gives.
  virtual TCheckState NextCheckState(TCheckType type, TCheckState state) const;
  // The position in the check image strip: a node's own type, state,
  // enabled and hot look replace the arguments; -1 for none.
  virtual int CheckImageIndex(PLazyNode node, TCheckType type, TCheckState state, bool enabled) const;
  static int CheckImageIndexFor(TCheckType type, TCheckState state, bool enabled, bool hot);
  static TCheckState PressedCheckState(TCheckState s);
  static TCheckState UnpressedCheckState(TCheckState s);
  // The change itself: false when refused (a change of the node under way,
  // the state it has already, a parent's veto, which leaves the node as it was).
  bool ApplyCheckState(PLazyNode node, TCheckState value);
  virtual void CheckClicked(PLazyNode node, TCheckState newState);

  // ---- Tree stream --------------------------------------------------------
  // Writes the header, the count and the nodes: every top-level node, or
  // only `node`'s subtree.
  virtual void SaveToStream(TStream* stream, PLazyNode node = nullptr);
  // Replaces the content by the stream's. A damaged stream raises
  // ELazyTreeError (or EReadError) and leaves the nodes that were complete
  // before the damage; nothing read is trusted beyond the bytes there are.
  virtual void LoadFromStream(TStream* stream);
  // One node chunk, and the chunks inside it (a tree kind adds its own
  // after the base and user-data chunks).
  virtual void WriteNodeChunk(TStream* stream, PLazyNode node);
  virtual void WriteNodeContent(TStream* stream, PLazyNode node);
  // Reads one node chunk (with its subtree) into fresh nodes and attaches
  // them at `destination` only once complete; returns the new node. The
  // chunk must end by `limit`.
  PLazyNode LoadNodeFromStream(TStream* stream, int version, PLazyNode destination, TLTNodeAttachMode mode,
                               int64_t limit);
  // A chunk inside a node chunk other than the base chunk (which the node
  // reader takes itself, as it nests); the stream stands at its data, and
  // the reader goes on at its end whatever the handler read. True when the
  // type was handled.
  virtual bool ReadSubChunk(TStream* stream, int version, PLazyNode node, int32_t chunkType, int32_t chunkSize);
  // Moves past one node chunk.
  void SkipNodeChunk(TStream* stream);
  // Deepest nesting a stream may carry: the model's deletion recurses.
  static constexpr int MaxStreamDepth = 512;

  // ---- Clipboard and drag data (LazyTreesPaste.cpp) ---------------------
  // The nodes as node chunks one after another (the bytes of a data object).
  void WriteNodesToStream(TStream* stream, const TNodeArray& nodes);
  // Reads node chunks to the stream's end, attaching each at `target` as
  // `mode` says (nil: the root) once complete and letting OnNodeCopying
  // refuse it. False when the data is damaged: the nodes complete before
  // stay.
  bool InsertNodesFromStream(TStream* stream, PLazyNode target, TLTNodeAttachMode mode, bool fromThisTree);
  // Cut/copy marks: the selection (without disabled nodes) is marked; the
  // marks are cleared; the marked nodes are deleted with their subtrees.
  void MarkSelectionCutCopy();
  void ClearCutCopyMarks();
  void DeleteCutCopyNodes();
  uint32_t CutCopyCount();

  // ---- Events ------------------------------------------------------------
  TLTGetNodeDataSizeEvent OnGetNodeDataSize;
  TLTInitNodeEvent OnInitNode;
  TLTInitChildrenEvent OnInitChildren;
  TLTChangeEvent OnResetNode;
  TLTFreeNodeEvent OnFreeNode;
  TLTChangingEvent OnExpanding, OnCollapsing;
  TLTChangeEvent OnExpanded, OnCollapsed;
  TLTMeasureItemEvent OnMeasureItem;
  TLTStateChangeEvent OnStateChange;
  TLTChangeEvent OnChange;
  TLTStructureChangeEvent OnStructureChange;
  TLTUpdatingEvent OnUpdating;
  TLTOperationEvent OnStartOperation, OnEndOperation;
  TLTChangeEvent OnAddToSelection, OnRemoveFromSelection;
  TLTFocusChangingEvent OnFocusChanging;
  TLTFocusChangeEvent OnFocusChanged;
  TLTCompareEvent OnCompareNodes;
  TLTNodeMovingEvent OnNodeMoving;
  TLTNodeMovedEvent OnNodeMoved;
  TLTNodeCopyingEvent OnNodeCopying;
  TLTNodeCopiedEvent OnNodeCopied;
  TLTGetCellIsEmptyEvent OnGetCellIsEmpty;
  TLTIncrementalSearchEvent OnIncrementalSearch;
  TLTSaveNodeEvent OnSaveNode, OnLoadNode;
  TLTSaveTreeEvent OnSaveTree, OnLoadTree;
  TLTCheckChangingEvent OnChecking;
  TLTChangeEvent OnChecked;

  // ---- Internals the window and the tree's own parts share ---------------
  // Reserves internal data in every node; only before the first node exists.
  // Returns the offset of the area behind the user data.
  virtual uint32_t ReserveInternalData(uint32_t size);
  // Address of a class's internal area in a node (offset from ReserveInternalData).
  uint8_t* InternalData(PLazyNode node, uint32_t offset) const {
    return reinterpret_cast<uint8_t*>(node) + (nodeDataSize_ > 0 ? nodeDataSize_ : 0) + offset;
  }
  void DoStateChange(TLazyTreeStates enter, TLazyTreeStates leave = {});
  void StartOperation(TLTOperationKind kind);
  void EndOperation(TLTOperationKind kind);
  void InitNode(PLazyNode node);
  void InitChildren(PLazyNode node);
  void StopValidation();
  void MarkCacheStale() { DoStateChange({tsValidationNeeded}, {tsUseCache}); }
  virtual void RequestCacheBuild();
  // Builds the cache on the worker thread; true when a whole walk met a node.
  bool BuildPositionCache(uint64_t generation);

  // Operations named by the window's parts and tests.
  void Change(PLazyNode node);
  void StructureChange(PLazyNode node, TChangeReason reason);
  uint32_t VisibleChildCount(PLazyNode node) const;
  void UpdateHiddenChildrenFlag(PLazyNode node);
  void UpdateHiddenChildrenFlags();
  void AttachNode(PLazyNode node, PLazyNode destination, TLazyTreeCore* target, TLTNodeAttachMode mode);
  void DetachNode(PLazyNode node, bool keepFocus, bool reindex, bool parentClearing);
  // A fresh node of this tree (zero-filled; visible, default height).
  PLazyNode AllocateNode();

 protected:
  friend struct TLazyTreeTestAccess;
  friend class TBaseLazyTree;  // the window's column focus keys ask and announce focus changes
  friend class TLazyTreeView;  // click and rubber-band selection work on the selection array
  // The class name when the host names none.
  virtual String DefaultClassName() const { return L"TBaseLazyTree"; }
  // Replaces the options object (a derived model's constructor, before any
  // use): the options class of a tree kind.
  virtual std::unique_ptr<TCustomLazyTreeOptions> CreateOptions();
  void SetOptionsObject(std::unique_ptr<TCustomLazyTreeOptions> options) { options_ = std::move(options); }

  // Events are fired by these, which preset the defaults.
  virtual bool DoInitChildren(PLazyNode node, uint32_t& childCount);
  virtual void DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& initStates);
  virtual void DoResetNode(PLazyNode node);
  virtual void DoGetNodeDataSize(int32_t& size);
  virtual void DoFreeNode(PLazyNode node);
  virtual void DoCollapsed(PLazyNode node);
  virtual bool DoCollapsing(PLazyNode node);
  virtual void DoExpanded(PLazyNode node);
  virtual bool DoExpanding(PLazyNode node);
  virtual void DoMeasureItem(TCanvas* canvas, PLazyNode node, int32_t& nodeHeight);
  virtual void DoChange(PLazyNode node);
  virtual void DoStructureChange(PLazyNode node, TChangeReason reason);
  virtual void DoUpdating(TLTUpdateState state);
  virtual void DoStartOperation(TLTOperationKind kind);
  virtual void DoEndOperation(TLTOperationKind kind);
  virtual int32_t DoCompareNodes(PLazyNode node1, PLazyNode node2, TColumnIndex column);
  virtual bool DoNodeMoving(PLazyNode node, PLazyNode target);
  virtual void DoNodeMoved(PLazyNode node);
  virtual bool DoNodeCopying(PLazyNode node, PLazyNode target);
  virtual void DoNodeCopied(PLazyNode node);
  virtual void DoAddToSelection(PLazyNode node);
  virtual void DoRemoveFromSelection(PLazyNode node);
  virtual bool DoFocusChanging(PLazyNode oldNode, PLazyNode newNode, TColumnIndex oldColumn, TColumnIndex newColumn);
  virtual void DoFocusChange(PLazyNode node, TColumnIndex column);
  virtual bool DoGetCellIsEmpty(PLazyNode node, TColumnIndex column);
  virtual bool DoChecking(PLazyNode node, TCheckState& newState);
  virtual void DoChecked(PLazyNode node);
  virtual bool AskParentsCheckChange(PLazyNode node, TCheckState newState);
  virtual void SaveNodeUserData(PLazyNode node, TStream* stream);
  virtual void LoadNodeUserData(PLazyNode node, TStream* stream);
  // Moves nodes into another tree through the tree stream.
  virtual void MoveToOtherTree(PLazyNode source, TLazyTreeCore* targetTree, PLazyNode target,
                               TLTNodeAttachMode mode, bool childrenOnly);

  // Selection internals.
  bool AddToSelection(const TNodeArray& newItems, int32_t newLength, bool forceInsert);
  bool InsertIntoSelection(PLazyNode node, bool forceInsert);
  bool InsertIntoSelection(TNodeArray newItems, int32_t newLength, bool forceInsert);
  bool LocateInSelection(PLazyNode p, int32_t& index, int32_t lowBound, int32_t highBound) const;
  static int32_t PackNodeArray(TNodeArray& array, int32_t count);
  void PackSelection();
  void DeleteFromSelection(PLazyNode node);
  void ClearSelectionArray();
  void ClearRangeAnchor();
  void PickNextNodeToSelect(PLazyNode node);
  void EnsureNodeFocused();
  void MoveFocusTo(PLazyNode node, bool ask);
  void AddToScratchNodeList(PLazyNode node);
  void ClearScratchNodeList();

  void NoteChange(bool structureChange, PLazyNode node, TChangeReason reason);
  void DeleteNodeInternal(PLazyNode node, bool reindex, bool parentClearing);
  void AddToTotalCount(PLazyNode node, int64_t value, bool relative);
  void AddToTotalHeight(PLazyNode node, int64_t value, bool relative);
  void RecomputeTotalCount(PLazyNode node);
  void RecomputeTotalHeight(PLazyNode node);
  // With `states` loaded: effectively filtered under the current options.
  bool FilteredOut(TLazyNodeStates states) const;
  // toAutoSort re-sorts by the header's sort column; without one (-1) there
  // is nothing to sort by, and nodes stay uninitialised.
  bool AutoSortActive() const { return AutoOptions().Contains(toAutoSort) && host_->SortColumn() > ColumnNone; }
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  bool Destroying() const { return destroying_; }
  PLazyNode FindCacheEntry(uint64_t position, uint64_t& currentPos) const;
  PLazyNode FindCacheEntry(PLazyNode node, uint64_t& currentPos) const;

  // Fields the window's parts read and clear with the model.
  PLazyNode lastSelected_ = nullptr;
  PLazyNode currentHotNode_ = nullptr;
  PLazyNode dropTargetNode_ = nullptr;
  PLazyNode rangeAnchor_ = nullptr;
  PLazyNode checkNode_ = nullptr;
  PLazyNode lastVCLDragTarget_ = nullptr;
  PLazyNode lastSearchNode_ = nullptr;
  PLazyNode nextNodeToSelect_ = nullptr;
  int32_t lastSelectionLevel_ = -1;
  // Incremental search.
  TLTIncrementalSearch incrementalSearch_ = isNone;
  String searchBuffer_;

 public:
  // The node fields that name nodes, for the window's parts (hot tracking,
  // drop target, check press, incremental search).
  PLazyNode CurrentHotNode() const { return currentHotNode_; }
  void SetCurrentHotNode(PLazyNode n) { currentHotNode_ = n; }
  PLazyNode DropTargetNode() const { return dropTargetNode_; }
  void SetDropTargetNode(PLazyNode n) { dropTargetNode_ = n; }
  PLazyNode CheckNode() const { return checkNode_; }
  void SetCheckNode(PLazyNode n) { checkNode_ = n; }
  // Check boxes: a press of the mouse or Space asks the veto first.
  bool CheckingAllowed(PLazyNode node, TCheckState& newState) { return DoChecking(node, newState); }
  TCheckState PendingCheckState = csUncheckedNormal;
  PLazyNode LastSearchNode() const { return lastSearchNode_; }
  void SetLastSearchNode(PLazyNode n) { lastSearchNode_ = n; }
  PLazyNode LastVCLDragTarget() const { return lastVCLDragTarget_; }
  void SetLastVCLDragTarget(PLazyNode n) { lastVCLDragTarget_ = n; }
  PLazyNode RangeAnchor() const { return rangeAnchor_; }
  PLazyNode LastSelected() const { return lastSelected_; }
  void SetLastSelected(PLazyNode n) { lastSelected_ = n; }
  PLazyNode NextNodeToSelect() const { return nextNodeToSelect_; }
  PLazyNode LastChangedNode() const { return lastChangedNode_; }
  PLazyNode LastStructureChangeNode() const { return lastStructureChangeNode_; }

 private:
  friend class TWorkerThread;
  friend class TCustomLazyTreeOptions;
  void CreateRootNode(uint32_t oldSize);
  // Asks the user data size once, when the first node is made.
  void EnsureNodeDataSize();
  uint32_t RootSize() const { return NodeHeaderSize + totalInternalDataSize_; }
  uint32_t NodeSize() const;
  void FreeNodeMemory(PLazyNode node);
  uint32_t ShowFilteredNodesChanged(bool showNow);
  void ToggleRepaint(PLazyNode node, bool expanded, bool hadChildren, int64_t heightDelta);
  // The worker's view of a node's height: measured on the main thread first
  // under toVariableNodeHeight.
  uint32_t WorkerNodeHeight(PLazyNode node, uint64_t generation);
  void MeasureForWorker(PLazyNode node, uint64_t generation);
  bool WalkStopped(uint64_t generation) const;
  void SortChildren(PLazyNode node, TColumnIndex column, TSortDirection direction);
  // The first or last child of a node, made and initialised when needed.
  PLazyNode EndChild(PLazyNode node, bool last);
  // The next node (tree walk without initialising) that `match` accepts.
  template <class Match>
  PLazyNode NextMatching(PLazyNode node, bool considerChildrenAbove, bool initResult, Match match);
  void SetChildCountInternal(PLazyNode node, uint32_t newChildCount);
  // Frees nodes that never were in the tree (a stream's incomplete subtree).
  void FreeDetachedSubtree(PLazyNode node);

  TLazyTreeHost* host_;
  std::unique_ptr<TCustomLazyTreeOptions> options_;
  TNodeSlab slab_;
  PLazyNode root_ = nullptr;
  int32_t nodeDataSize_ = -1;
  uint32_t totalInternalDataSize_ = 0;
  uint32_t defaultNodeHeight_ = 18;
  uint32_t visibleCount_ = 0;
  TNodeArray singletonNodeArray_ = TNodeArray(1);
  PLazyNode focusedNode_ = nullptr;
  TColumnIndex focusedColumn_ = ColumnNone;
  PLazyNode lastChangedNode_ = nullptr;
  PLazyNode lastStructureChangeNode_ = nullptr;
  TChangeReason lastStructureChangeReason_ = crIgnore;
  std::atomic<uint64_t> states_{0};
  uint32_t updateCount_ = 0;
  uint32_t changeDelay_ = 0;
  uint32_t operationCount_ = 0;
  bool operationCanceled_ = false;
  TLTNodeAlignment nodeAlignment_ = naProportional;
  uint32_t animationDuration_ = 200;
  TAlignment alignment_ = taLeftJustify;
  int indent_ = 18, margin_ = 4, textMargin_ = 4;
  bool destroying_ = false;
  bool beforeDestructionDone_ = false;
  int checkPropagationCount_ = 0;
  std::thread::id mainThread_;

  // Selection.
  TNodeArray selection_;
  int32_t selectionCount_ = 0;
  TNodeArray tempNodeCache_;
  int32_t tempNodeCount_ = 0;
  TNodeArray dragSelection_;
  // Whether any node ever became multi-line (only then a width change walks
  // the nodes).
  bool multilineSeen_ = false;

  // Position cache: written by the worker between its two state changes.
  TCache positionCache_;
  uint32_t startIndex_ = 0;
  // Raised by every StopValidation: a walk that started under another value
  // is out of date, whatever the state bits say.
  std::atomic<uint64_t> generation_{0};
  // > 0 while the main thread runs a call of this tree's walk (measuring a
  // node): StopValidation must not wait then, the walk is blocked on us.
  int servicingWorkerCall_ = 0;
  // The node whose height the walk asked for, while it is being set.
  PLazyNode workerMeasuredNode_ = nullptr;
  // In the worker's list of trees waiting for validation.
  std::atomic<bool> queued_{false};
};

// The tree that owns a node: up through the parents to the root, whose
// parent link holds the tree; nil for a node that is in no tree.
TLazyTreeCore* OwnerTreeOfNode(PLazyNode node);
