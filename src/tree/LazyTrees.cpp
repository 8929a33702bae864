// Construction of the model, the node record and root, user and internal
// data, the counters along the parent chain and lazy initialisation.
#include "tree/LazyTrees.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "tree/LazyTrees.WorkerThread.h"
#include "tree/TreeStrings.h"

namespace {
TLazyTreeHost& DefaultHost() {
  // Never destroyed, for trees destroyed while the program ends.
  static auto* host = new TLazyTreeHost;
  return *host;
}
}  // namespace

void RaiseTreeError(const String& msg, int helpContext) { throw ELazyTreeError(msg, helpContext); }

void TreeAssertionFailed(const String& message, const char* file, int line) {
  throw EAssertionFailed(message + L" (" + Utf8ToString(file) + L", line " + IntToStr(line) + L")");
}

TLazyTreeCore* OwnerTreeOfNode(PLazyNode node) {
  LT_ASSERT(node, L"Node must not be nil.");
  // The root is the node whose next-sibling link points to itself.
  while (node && node->NextSibling != node) node = node->Parent;
  // The root's Parent holds the tree itself, not a node. A detached node ends the climb at a null
  // parent and gives nullptr.
  return node ? reinterpret_cast<TLazyTreeCore*>(node->Parent) : nullptr;
}

// Trees built without a host share the default one. The constructing thread is recorded as the
// main thread. Virtual calls do not reach derived classes here, so a derived model installs its
// own options through SetOptionsObject.
TLazyTreeCore::TLazyTreeCore(TLazyTreeHost* host)
    : host_(host ? host : &DefaultHost()), mainThread_(std::this_thread::get_id()) {
  options_ = TLazyTreeCore::CreateOptions();
  CreateRootNode(0);
  AddWorkerThreadReference();
}

TLazyTreeCore::~TLazyTreeCore() {
  // Returns at once when the owner has already called it. The root comes from calloc or realloc,
  // not from the slab, and so goes back through free.
  BeforeDestruction();
  std::free(root_);
}

void TLazyTreeCore::BeforeDestruction() {
  if (beforeDestructionDone_) return;
  beforeDestructionDone_ = true;
  destroying_ = true;
  // The order matters: the walk reads the nodes, so it is stopped and the worker released before
  // Clear frees them. toReadOnly is taken off in between because it would make Clear refuse.
  StopValidation();
  options_->SetMiscOptions(options_->MiscOptions() - toReadOnly);
  ReleaseWorkerThreadReference(this);
  host_->CancelEditNode();
  Clear();
}

String TLazyTreeCore::ClassName() const {
  String name = host_->ClassName();
  return name.empty() ? DefaultClassName() : name;
}

std::unique_ptr<TCustomLazyTreeOptions> TLazyTreeCore::CreateOptions() {
  return std::make_unique<TCustomLazyTreeOptions>(this);
}

// ---------------------------------------------------------------------------
// Node memory.

uint32_t TLazyTreeCore::NodeSize() const {
  // A node is its record, then the user data, then the internal areas. The unasked size -1 counts
  // as 0 here.
  return NodeHeaderSize + static_cast<uint32_t>(nodeDataSize_ > 0 ? nodeDataSize_ : 0) + totalInternalDataSize_;
}

void TLazyTreeCore::DoGetNodeDataSize(int32_t& size) {
  size = 8;
  if (OnGetNodeDataSize) OnGetNodeDataSize(this, size);
}

void TLazyTreeCore::EnsureNodeDataSize() {
  // -1 means the size has not been asked yet. Once stored, the answer is kept, and 0 stands for
  // nodes without user data.
  if (nodeDataSize_ != -1) return;
  int32_t size = 8;
  DoGetNodeDataSize(size);
  // A negative answer would shrink the node below its record.
  nodeDataSize_ = size < 0 ? 0 : size;
}

PLazyNode TLazyTreeCore::AllocateNode() {
  EnsureNodeDataSize();
  // The slab learns a new node size here, at the next allocation, so the code that changes the
  // sizes need not touch it.
  if (slab_.SlotSize() != NodeSize()) slab_.SetSlotSize(NodeSize());
  void* p = slab_.Allocate();
  auto* node = new (p) TLazyNode{};
  // The count includes the node itself, and so does the height below; the counters along the
  // parent chain build on these starting values.
  node->TotalCount = 1;
  node->NodeHeight = static_cast<uint16_t>(defaultNodeHeight_);
  node->TotalHeight = node->NodeHeight;
  node->States.Set({vsVisible});
  node->Align = 50;
  return node;
}

void TLazyTreeCore::FreeNodeMemory(PLazyNode node) {
  // The node was built with placement new, so its destructor is called by hand before the slab
  // takes the bytes back.
  node->~TLazyNode();
  slab_.Free(node);
}

// Makes the root when there is none, otherwise resizes it. Resizing may move the block, which is
// allowed only while no child points to it; ReserveInternalData asserts that. oldSize is the size
// before the change and matters only when resizing.
void TLazyTreeCore::CreateRootNode(uint32_t oldSize) {
  uint32_t size = RootSize();
  if (!root_) {
    root_ = static_cast<PLazyNode>(std::calloc(1, size));
    if (!root_) throw EOutOfMemory(L"Out of memory");
    new (root_) TLazyNode{};
  } else {
    // The result goes to a local first: if realloc fails, root_ still names the old block.
    auto* p = static_cast<uint8_t*>(std::realloc(root_, size));
    if (!p) throw EOutOfMemory(L"Out of memory");
    // realloc leaves the added bytes undefined, while internal areas are expected to start as
    // zero.
    if (size > oldSize) std::memset(p + oldSize, 0, size - oldSize);
    root_ = reinterpret_cast<PLazyNode>(p);
  }
  // The links are written again after a resize, since they hold the root's own address. A next
  // link to itself marks the root for OwnerTreeOfNode, and loops that climb parents must stop at
  // the root because its Parent is not a node.
  root_->PrevSibling = root_;
  root_->NextSibling = root_;
  root_->Parent = reinterpret_cast<PLazyNode>(this);
  root_->States.Set({vsInitialized, vsExpanded, vsHasChildren, vsVisible});
  root_->NodeHeight = static_cast<uint16_t>(defaultNodeHeight_);
  root_->TotalHeight = root_->NodeHeight;
  root_->TotalCount = 1;
  root_->Align = 50;
}

uint32_t TLazyTreeCore::ReserveInternalData(uint32_t size) {
  LT_ASSERT(!(root_ && root_->ChildCount > 0), L"Internal data allocation must be done before any node is created.");
  // The offset leaves out the user data, whose size may still change; InternalData adds it at each
  // access. Areas are rounded up to 8 bytes: a first request for 12 gets NodeHeaderSize and
  // reserves 16, so the next one gets NodeHeaderSize + 16.
  uint32_t result = NodeHeaderSize + totalInternalDataSize_;
  // Taken before the total grows, so that CreateRootNode knows which bytes are new.
  uint32_t oldSize = RootSize();
  totalInternalDataSize_ += (size + 7) / 8 * 8;
  CreateRootNode(oldSize);
  return result;
}

// The size of a node is fixed when it is allocated, so a change throws the nodes away and makes
// the same number of top-level nodes afresh; their former contents and children are lost. While
// the host loads, the value is just stored. Values below -1 become -1, which has the size asked
// again.
void TLazyTreeCore::SetNodeDataSize(int32_t value) {
  if (value < -1) value = -1;
  if (value == nodeDataSize_) return;
  int32_t old = nodeDataSize_;
  nodeDataSize_ = value;
  if (host_->Loading()) return;
  uint32_t count = root_->ChildCount;
  Clear();
  if (root_->ChildCount != 0) {
    // Clearing was refused (toReadOnly): the nodes keep their size.
    nodeDataSize_ = old;
    return;
  }
  SetRootNodeCount(count);
}

void* TLazyTreeCore::GetNodeData(PLazyNode node) {
  LT_ASSERT(nodeDataSize_ > 0, L"NodeDataSize not initialized.");
  // The root has no user data area, as RootSize leaves it out.
  if (!node || node == root_) return nullptr;
  // Any access marks the node, even one that just reads, since the caller may store something
  // through the pointer.
  node->States.Include(vsOnFreeNodeCallRequired);
  return reinterpret_cast<uint8_t*>(node) + NodeHeaderSize;
}

uint32_t TLazyTreeCore::ChildCount(PLazyNode node) const { return (node ? node : root_)->ChildCount; }

bool TLazyTreeCore::HasChildren(PLazyNode node) const { return (node ? node : root_)->States.Contains(vsHasChildren); }

// ---------------------------------------------------------------------------
// Counters along the parent chain.

void TLazyTreeCore::AddToTotalCount(PLazyNode node, int64_t value, bool relative) {
  // An absolute value becomes a difference first: with a count of 5, the value 8 adds 3 to the
  // node and to each ancestor up to the root. The difference is signed, so counts can also shrink.
  if (!relative) value -= node->TotalCount;
  if (value == 0) return;
  for (;;) {
    node->TotalCount = static_cast<uint32_t>(node->TotalCount + value);
    if (node == root_) break;
    node = node->Parent;
  }
}

// Keeps the rule that a node's TotalHeight is its own height plus the totals of its visible
// children while it is expanded. The climb ends at a hidden node or below a collapsed parent,
// because the totals above do not contain this one: a child growing by 18 under a collapsed parent
// changes its own total alone.
void TLazyTreeCore::AddToTotalHeight(PLazyNode node, int64_t value, bool relative) {
  if (!relative) value -= static_cast<int64_t>(node->TotalHeight);
  if (value == 0) return;
  for (;;) {
    node->TotalHeight = static_cast<uint64_t>(static_cast<int64_t>(node->TotalHeight) + value);
    if (node == root_ || !node->States.Contains(vsVisible)) break;
    PLazyNode parent = node->Parent;
    if (!parent || !parent->States.Contains(vsExpanded)) break;
    node = parent;
  }
  host_->UpdateVerticalRange();
}

// Adds to what is there, so each node of the subtree must start at its own count of 1. A node with
// two leaves gets 1 + 1 + 1 = 3; a second run would make it 5. Ancestors are not updated.
void TLazyTreeCore::RecomputeTotalCount(PLazyNode node) {
  for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) {
    RecomputeTotalCount(child);
    node->TotalCount += child->TotalCount;
  }
}

// Like the count, this needs each TotalHeight to start at the node's own height. Collapsed nodes
// are descended into as well, so the totals below them are right when they are expanded later. An
// expanded node of 18 with one visible and one hidden child of 18 gets 36.
void TLazyTreeCore::RecomputeTotalHeight(PLazyNode node) {
  bool expanded = node->States.Contains(vsExpanded);
  for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) {
    RecomputeTotalHeight(child);
    if (expanded && child->States.Contains(vsVisible)) node->TotalHeight += child->TotalHeight;
  }
}

// ---------------------------------------------------------------------------
// Lazy initialisation.

bool TLazyTreeCore::DoInitChildren(PLazyNode node, uint32_t& childCount) {
  // False tells InitChildren to leave the child count and vsHasChildren as they are.
  if (!OnInitChildren) return false;
  OnInitChildren(this, node, childCount);
  return true;
}

void TLazyTreeCore::DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& initStates) {
  if (OnInitNode) OnInitNode(this, parent, node, initStates);
}

void TLazyTreeCore::DoResetNode(PLazyNode node) {
  if (OnResetNode) OnResetNode(this, node);
}

void TLazyTreeCore::InitNode(PLazyNode node) {
  node->States.Include(vsInitializing);
  struct Guard {
    PLazyNode n;
    // Runs on every way out, so a handler that throws does not leave the node marked as
    // initializing.
    ~Guard() { n->States.Exclude(vsInitializing); }
  } guard{node};
  // Read before vsInitialized is set below; it tells a repeated initialisation from the first one
  // and whether the node was filtered before.
  TLazyNodeStates before = node->States.Get();
  TLazyNodeInitStates initStates;
  if (before.Contains(vsInitialized)) initStates.Include(ivsReInit);
  // Set before the event, so a handler that validates this same node does not start InitNode
  // again.
  node->States.Include(vsInitialized);
  DoInitNode(node->Parent == root_ ? nullptr : node->Parent, node, initStates);

  // These answers only add states: a flag left out on a repeated initialisation does not take the
  // state away.
  if (initStates.Contains(ivsDisabled)) node->States.Include(vsDisabled);
  if (initStates.Contains(ivsHasChildren)) node->States.Include(vsHasChildren);
  if (initStates.Contains(ivsSelected)) {
    singletonNodeArray_[0] = node;
    AddToSelection(singletonNodeArray_, 1, false);
  }
  if (initStates.Contains(ivsMultiline)) {
    node->States.Include(vsMultiline);
    multilineSeen_ = true;
  }
  if (initStates.Contains(ivsFiltered)) {
    bool wasFiltered = initStates.Contains(ivsReInit) && before.Contains(vsFiltered);
    bool showFiltered = PaintOptions().Contains(toShowFilteredNodes);
    // The counters change only when the node becomes filtered just now and filtered nodes are not
    // shown. A node filtered earlier, or by the handler itself, must not be subtracted twice.
    if (!wasFiltered && !showFiltered && !node->States.Contains(vsFiltered)) {
      // The walk of the cache worker reads this node's visibility.
      StopValidation();
      // Asked before vsFiltered is set, as visibleCount_ counted the node in its former state.
      bool fullyVisible = GetFullyVisible(node);
      node->States.Include(vsFiltered);
      // Just the node's own height goes, for instance 18; the heights of its children stay in the
      // total.
      AddToTotalHeight(node, -static_cast<int64_t>(node->NodeHeight), true);
      if (fullyVisible) --visibleCount_;
      MarkCacheStale();
      // Inside an update bracket the cache is only marked stale, and the rebuild waits until the
      // bracket closes.
      if (updateCount_ == 0) {
        RequestCacheBuild();
        host_->UpdateScrollBars(true);
      }
    } else {
      node->States.Include(vsFiltered);
    }
  }
  bool expanded = node->States.Contains(vsExpanded);
  // A collapsed node that should be expanded is toggled. An expanded node whose handler did not
  // ask for ivsExpanded stays expanded, and its child count is asked again.
  if (expanded != initStates.Contains(ivsExpanded)) {
    if (!expanded)
      ToggleNode(node);
    else if (node->States.Contains(vsHasChildren))
      InitChildren(node);
  }
}

void TLazyTreeCore::InitChildren(PLazyNode node) {
  if (!node || node == root_ || !node->States.Contains(vsHasChildren)) return;
  // The handler starts from the present count, so one that leaves it alone keeps the number of
  // children.
  uint32_t count = node->ChildCount;
  if (DoInitChildren(node, count)) {
    SetChildCount(node, count);
    // Without vsHasChildren the node is not asked for children again by ValidateChildren.
    if (count == 0) node->States.Exclude(vsHasChildren);
  }
}

void TLazyTreeCore::ValidateNode(PLazyNode node, bool recursive) {
  if (!node) node = root_;
  // The root is created with vsInitialized and never goes through InitNode.
  if (node != root_ && !node->States.Contains(vsInitialized)) InitNode(node);
  if (recursive) ValidateChildren(node, true);
}

void TLazyTreeCore::ValidateChildren(PLazyNode node, bool recursive) {
  if (!node) node = root_;
  // Children are asked for only when there are none yet; existing ones are kept. The next link is
  // read after each child is validated, so siblings its handler appends are visited too.
  if (node->States.Contains(vsHasChildren) && node->ChildCount == 0) InitChildren(node);
  for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) ValidateNode(child, recursive);
}

uint32_t TLazyTreeCore::TotalCount() {
  // The raised count holds back the cache requests and scroll bar updates InitNode would make for
  // single nodes. It is lowered again on an exception, or the tree would stay in an update.
  ++updateCount_;
  try {
    ValidateNode(root_, true);
  } catch (...) {
    --updateCount_;
    throw;
  }
  --updateCount_;
  // Children were made inside the raised count: renew what that postponed.
  if (updateCount_ == 0 && HasState(tsValidationNeeded)) RequestCacheBuild();
  // The root counts itself, so an empty tree gives 1 - 1 = 0.
  return root_->TotalCount - 1;
}

void TLazyTreeCore::ReinitNode(PLazyNode node, bool recursive) {
  if (node && node != root_) {
    node->States.Exclude({vsChecking, vsCutOrCopy, vsDeleting, vsHeightMeasured});
    // A node not yet initialised is left alone; it gets its first initialisation when it is
    // needed.
    if (node->States.Contains(vsInitialized)) InitNode(node);
  }
  if (recursive) ReinitChildren(node, true);
}

void TLazyTreeCore::ReinitChildren(PLazyNode node, bool recursive) {
  // Does nothing for nullptr or the root, whose existing children are still visited below.
  InitChildren(node);
  for (PLazyNode child = (node ? node : root_)->FirstChild; child; child = child->NextSibling)
    ReinitNode(child, recursive);
}

void TLazyTreeCore::ResetNode(PLazyNode node) {
  host_->CancelEditNode();
  if (!node || node == root_) {
    Clear();
    return;
  }
  // Called while the children still exist, so the handler can look at them.
  DoResetNode(node);
  DeleteChildren(node, false);
  // With vsInitialized gone, the next validation counts as a first one, without ivsReInit.
  // vsExpanded is dropped directly, without ToggleNode, which requires that the children and their
  // heights have gone first.
  node->States.Exclude(
      {vsInitialized, vsChecking, vsCutOrCopy, vsDeleting, vsExpanded, vsHasChildren, vsHeightMeasured});
  InvalidateNode(node);
}

// ---------------------------------------------------------------------------
// Properties stored by the model.

void TLazyTreeCore::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  if (!host_->Loading()) host_->Invalidate();
}

void TLazyTreeCore::SetIndent(int value) {
  if (value == indent_) return;
  indent_ = value;
  // The value is stored in any case; the window is told only when it exists and neither loading
  // nor an update is under way.
  if (!host_->Loading() && updateCount_ == 0 && host_->HandleAllocated()) {
    host_->UpdateScrollBars(true);
    host_->Invalidate();
  }
}

void TLazyTreeCore::SetMargin(int value) {
  if (value == margin_) return;
  margin_ = value;
  if (host_->HandleAllocated() && !host_->Loading()) host_->Invalidate();
}

void TLazyTreeCore::SetTextMargin(int value) {
  if (value == textMargin_) return;
  textMargin_ = value;
  if (!host_->Loading()) host_->Invalidate();
}

void TLazyTreeCore::InvalidateNode(PLazyNode node) {
  // Dropped, not queued, while an update bracket is open.
  if (updateCount_ == 0) host_->InvalidateNode(node);
}

void TLazyTreeCore::MainColumnChanged() {
  host_->CancelEditNode();
  host_->NotifyAccessibleNameChange();
}

// ---------------------------------------------------------------------------
// Cell queries of the base tree (the string tree answers them from texts).

int32_t TLazyTreeCore::DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) { return 0; }

int32_t TLazyTreeCore::DoGetNodeExtraWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) { return 0; }

bool TLazyTreeCore::DoGetCellIsEmpty(PLazyNode node, TColumnIndex column) {
  // Without a handler a cell counts as empty.
  bool isEmpty = true;
  if (OnGetCellIsEmpty) OnGetCellIsEmpty(this, node, column, isEmpty);
  return isEmpty;
}

bool TLazyTreeCore::IsCellEmpty(PLazyNode node, TColumnIndex column) { return DoGetCellIsEmpty(node, column); }

int32_t TLazyTreeCore::DoIncrementalSearch(PLazyNode node, const String& text) {
  int32_t result = 0;
  if (OnIncrementalSearch) OnIncrementalSearch(this, node, text, result);
  return result;
}

String TLazyTreeCore::DoGetNodeHint(PLazyNode node, TColumnIndex column) { return host_->Hint(); }

String TLazyTreeCore::DoGetNodeTooltip(PLazyNode node, TColumnIndex column) { return host_->Hint(); }
