// Creating nodes by count and one at a time, linking and unlinking,
// deleting and freeing, and clearing the tree.
#include "tree/LazyTrees.h"

#include <cstring>

namespace {
// Raises the update count for a scope (restored on every exit).
struct TUpdateCountGuard {
  // Refers to the tree's own counter, so everything called within the scope sees the raised value.
  // Guards nest: a second one takes 1 to 2, and leaving it gives 1 again, so only code that reads
  // 0 is outside every update.
  uint32_t& count;
  explicit TUpdateCountGuard(uint32_t& c) : count(c) { ++count; }
  ~TUpdateCountGuard() { --count; }
};
}  // namespace

// During loading the number is only parked in the root and tsNeedRootCountUpdate set; Loaded()
// later turns it into nodes. Otherwise the nodes are made or removed at once inside one update.
void TLazyTreeCore::SetRootNodeCount(uint32_t value) {
  if (host_->Loading()) {
    root_->ChildCount = value;
    DoStateChange({tsNeedRootCountUpdate});
    return;
  }
  if (value == root_->ChildCount) return;
  BeginUpdate();
  // EndUpdate has to run exactly once on either way out, or the tree would stay in an update and
  // never repaint.
  try {
    StopValidation();
    SetChildCount(root_, value);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TLazyTreeCore::Loaded() {
  // A count set while loading only stood in the root: the nodes come now.
  if (!HasState(tsNeedRootCountUpdate)) return;
  // Cleared before any work, so a second call finds nothing to do.
  DoStateChange({}, {tsNeedRootCountUpdate});
  const uint32_t count = root_->ChildCount;
  if (count == 0) return;
  // SetChildCount refuses to work on a read-only tree, so the option is lifted while the loaded
  // count is made real.
  const TLTMiscOptions misc = MiscOptions();
  options_->SetMiscOptions(misc - toReadOnly);
  // The parked number has no nodes behind it. Left in place, SetChildCount would find the count
  // already equal and create nothing.
  root_->ChildCount = 0;
  BeginUpdate();
  try {
    SetChildCount(root_, count);
  } catch (...) {
    // The options come back only after EndUpdate, as on the normal path, so the work of ending the
    // update still runs with toReadOnly lifted.
    EndUpdate();
    options_->SetMiscOptions(misc);
    throw;
  }
  EndUpdate();
  options_->SetMiscOptions(misc);
}

// Brings the node to exactly newChildCount children, adding or removing at the end; a null node
// means the root. A read-only tree is left alone without an error.
void TLazyTreeCore::SetChildCount(PLazyNode node, uint32_t newChildCount) {
  if (MiscOptions().Contains(toReadOnly)) return;
  if (!node) node = root_;
  // Passing false keeps vsHasChildren, so a node emptied this way may still claim to have
  // children.
  if (newChildCount == 0) {
    DeleteChildren(node, false);
    return;
  }
  if (newChildCount == node->ChildCount) return;
  StopValidation();
  SetChildCountInternal(node, newChildCount);
  // Inside an update the repaint is left to whoever raised the count; AddChild relies on this to
  // do it once itself.
  if (updateCount_ == 0) {
    RequestCacheBuild();
    host_->UpdateScrollBars(true);
    host_->Invalidate();
  }
  StructureChange(node == root_ ? nullptr : node, crChildAdded);
}

void TLazyTreeCore::SetChildCountInternal(PLazyNode node, uint32_t newChildCount) {
  // Shrinking takes nodes from the end, so the indexes of the remaining children stay right
  // without renumbering.
  if (newChildCount < node->ChildCount) {
    while (node->ChildCount > newChildCount && node->LastChild) DeleteNode(node->LastChild);
    return;
  }
  uint32_t added = newChildCount - node->ChildCount;
  // All memory first: when it cannot be had the tree stays as it was.
  EnsureNodeDataSize();
  // The slot size must fit the current node size before Reserve, which sets memory aside in slots
  // of that size.
  if (slab_.SlotSize() != NodeSize()) slab_.SetSlotSize(NodeSize());
  slab_.Reserve(added);

  // Summed up locally, so that the ancestors are updated once after the loop and not once per
  // child.
  uint64_t height = node->TotalHeight;
  uint32_t index = 0;
  if (node->LastChild)
    index = node->LastChild->Index + 1;
  else
    node->States.Include(vsHasChildren);
  node->States.Exclude({vsAllChildrenHidden, vsHeightMeasured});
  bool expanded = node->States.Contains(vsExpanded);
  if (expanded && GetFullyVisible(node)) visibleCount_ += added;
  // Marks where the new children begin, so the measuring pass below skips those that were there
  // before. Growing from 3 to 5 gives added = 2, and the new nodes get indexes 3 and 4.
  PLazyNode firstNew = nullptr;
  for (uint32_t i = 0; i < added; ++i) {
    PLazyNode child = AllocateNode();
    child->Index = index++;
    child->Parent = node;
    child->PrevSibling = node->LastChild;
    if (node->LastChild)
      node->LastChild->NextSibling = child;
    else
      node->FirstChild = child;
    node->LastChild = child;
    if (!firstNew) firstNew = child;
    height += child->TotalHeight;
  }
  // The last argument false sets a total, true adds to it. A node with a total height of 20 that
  // gets two children of 20 passes 60 here, but 2 to AddToTotalCount. A collapsed node's height
  // leaves its children out; its count never does.
  if (expanded) AddToTotalHeight(node, static_cast<int64_t>(height), false);
  AddToTotalCount(node, added, true);
  node->ChildCount = newChildCount;
  if (MiscOptions().Contains(toVariableNodeHeight)) {
    // Measured once all are linked, so that events see a whole tree.
    for (PLazyNode child = firstNew; child; child = child->NextSibling) GetNodeHeight(child);
  }
  if (updateCount_ == 0 && AutoSortActive())
    Sort(node, host_->SortColumn(), host_->SortDirection(), true);
  MarkCacheStale();
}

// Appends one child and returns it, or null when the tree is read-only. A null parent means the
// root.
PLazyNode TLazyTreeCore::AddChild(PLazyNode parent, void* userData) {
  if (MiscOptions().Contains(toReadOnly)) return nullptr;
  // Checked before anything changes, so a refused call leaves no node behind.
  if (userData) {
    EnsureNodeDataSize();
    LT_ASSERT(nodeDataSize_ >= 8, ClassName() + L": Cannot set initial user data because there is not "
                                                        L"enough user data space allocated.");
  }
  host_->CancelEditNode();
  if (!parent) parent = root_;
  if (!parent->States.Contains(vsInitialized)) InitNode(parent);
  {
    // The raised count keeps SetChildCount from sorting and repainting; both follow below, once
    // the user data is in place and a sort can use it.
    TUpdateCountGuard guard(updateCount_);
    SetChildCount(parent, parent->ChildCount + 1);
    parent->States.Exclude(vsAllChildrenHidden);
  }
  // Fetched before the sort, which may move the new node away from the last place.
  PLazyNode result = parent->LastChild;
  if (userData) {
    // The pointer value itself is stored in the first bytes after the node header, not what it
    // points to.
    std::memcpy(reinterpret_cast<uint8_t*>(result) + NodeHeaderSize, &userData, sizeof(void*));
    // Makes DoFreeNode raise OnFreeNode even if this node is never initialized, so the application
    // can let go of its data.
    result->States.Include(vsOnFreeNodeCallRequired);
  }
  MarkCacheStale();
  if (updateCount_ == 0) {
    RequestCacheBuild();
    PLazyNode reported = parent == root_ ? nullptr : parent;
    if (HasState(tsStructureChangePending)) StructureChange(reported, crChildAdded);
    if (AutoSortActive())
      Sort(parent, host_->SortColumn(), host_->SortDirection(), true);
    host_->InvalidateToBottom(parent);
    host_->UpdateScrollBars(true);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Deleting.

void TLazyTreeCore::DeleteNodeInternal(PLazyNode node, bool reindex, bool parentClearing) {
  // With parentClearing set, DeleteChildren is the caller: it does the reporting, repainting and
  // hidden-children flag once for all children, so these steps are skipped here.
  if (!node || node == root_ || MiscOptions().Contains(toReadOnly)) return;
  LT_ASSERT(!HasState(tsIterating), L"Deleting nodes during tree iteration leads to invalid pointers.");
  PLazyNode parent = node->Parent;
  if (!parentClearing) StructureChange(parent == root_ ? nullptr : parent, crChildDeleted);
  int64_t oldX = host_->EffectiveOffsetX(), oldY = host_->OffsetY();
  if (!node->States.Contains(vsSelected)) {
    host_->InvalidateToBottom(parent);
  } else if (updateCount_ > 0 || SelectionLocked) {
    // A locked selection must still forget a node that goes away.
    DeleteFromSelection(node);
    if (updateCount_ == 0) PackSelection();
  } else {
    // Remembers whether the mode was already on, so that a caller working in tsSynchMode still has
    // it afterwards, even after an exception.
    bool wasSynch = HasState(tsSynchMode);
    DoStateChange({tsSynchMode});
    try {
      RemoveFromSelection(node);
    } catch (...) {
      if (!wasSynch) DoStateChange({}, {tsSynchMode});
      throw;
    }
    if (!wasSynch) DoStateChange({}, {tsSynchMode});
    host_->InvalidateToBottom(parent);
  }
  if (HasState(tsHint)) {
    host_->CancelHint();
    DoStateChange({}, {tsHint});
  }
  if (!parentClearing) StopValidation();
  // The children go while the node is still linked, so the ancestors' totals can be corrected
  // through it. DetachNode then has only the node itself to subtract.
  DeleteChildren(node, false);
  DetachNode(node, false, reindex, false);
  DoFreeNode(node);
  if (!parentClearing) {
    UpdateHiddenChildrenFlag(parent);
    MarkCacheStale();
    if (updateCount_ == 0) {
      RequestCacheBuild();
      host_->UpdateScrollBars(true);
      // Updating the scroll bars may have moved the contents; then repainting from the parent
      // downwards is not enough.
      if (host_->EffectiveOffsetX() != oldX || host_->OffsetY() != oldY) host_->Invalidate();
    }
  }
}

void TLazyTreeCore::DeleteChildren(PLazyNode node, bool resetHasChildren) {
  if (!node || !node->FirstChild || MiscOptions().Contains(toReadOnly)) {
    // A childless node only loses the flag; one that keeps its children keeps it.
    if (node && resetHasChildren && !node->FirstChild) node->States.Exclude(vsHasChildren);
    return;
  }
  LT_ASSERT(!HasState(tsIterating), L"Deleting nodes during tree iteration leads to invalid pointers.");
  int64_t oldX = host_->EffectiveOffsetX(), oldY = host_->OffsetY();
  {
    // Every level of the recursion through DeleteNodeInternal raises the count again, so only the
    // outermost call can reach the repaint and selection work below.
    TUpdateCountGuard guard(updateCount_);
    StopValidation();
    // Taken before vsExpanded is cleared further down. Each level subtracts only its direct
    // children from visibleCount_; deeper ones are subtracted by the nested calls.
    bool parentVisible = node == root_ || (GetFullyVisible(node) && node->States.Contains(vsExpanded));
    for (PLazyNode child = node->LastChild; child;) {
      // Read first, because the child's memory is gone after the delete.
      PLazyNode previous = child->PrevSibling;
      if (parentVisible && GetEffectivelyVisible(child)) --visibleCount_;
      // Tells DetachNode to leave the parent's links and totals alone, and the nested
      // DeleteChildren to reset only the child's own totals.
      child->States.Include(vsDeleting);
      if (previous) previous->NextSibling = nullptr;
      DeleteNodeInternal(child, false, true);
      child = previous;
    }
    if (resetHasChildren) node->States.Exclude(vsHasChildren);
    if (node != root_) node->States.Exclude(vsExpanded);
    node->ChildCount = 0;
    // A node that is itself going away needs no correction of its ancestors: the outermost call
    // does that in one step. If a node has 3 children with 2 each, its TotalCount goes from 10 to
    // 1 here and not child by child.
    if (node == root_ || node->States.Contains(vsDeleting)) {
      node->TotalHeight = node->NodeHeight;
      node->TotalCount = 1;
    } else {
      // An effectively filtered node takes no room of its own.
      AddToTotalHeight(node, GetEffectivelyFiltered(node) ? 0 : node->NodeHeight, false);
      AddToTotalCount(node, 1, false);
    }
    node->FirstChild = node->LastChild = nullptr;
  }
  MarkCacheStale();
  if (updateCount_ == 0) {
    // Selected nodes deleted under the raised count were only taken out by DeleteFromSelection;
    // packing was left for this point.
    PackSelection();
    RequestCacheBuild();
    host_->UpdateScrollBars(true);
    if (host_->EffectiveOffsetX() != oldX || host_->OffsetY() != oldY)
      host_->Invalidate();
    else
      host_->InvalidateToBottom(node);
    if (HasState(tsChangePending)) {
      DoChange(lastChangedNode_);
      EnsureNodeSelected();
    }
  }
  StructureChange(node, crChildDeleted);
}

// Unlinks the node from its parent and siblings and takes its share out of the ancestors' totals.
// The node's own Parent and sibling pointers stay as they were; DoFreeNode still reads Parent.
void TLazyTreeCore::DetachNode(PLazyNode node, bool keepFocus, bool reindex, bool parentClearing) {
  LT_ASSERT(node && node != root_, L"Node must neither be nil nor the root node.");
  if (node == focusedNode_ && !keepFocus) {
    focusedNode_ = nullptr;
    DoFocusChange(nullptr, focusedColumn_);
  }
  if (node == rangeAnchor_) ClearRangeAnchor();
  PLazyNode parent = node->Parent;
  if (node->States.Contains(vsDeleting)) {
    if (parent != root_ && !parentClearing) {
      // Within an update the flag is only marked as outdated, so that many removals do not each
      // search the remaining children.
      if (updateCount_ > 0)
        DoStateChange({tsUpdateHiddenChildrenNeeded});
      else
        UpdateHiddenChildrenFlag(parent);
    }
    return;  // the parent is emptied as a whole
  }
  StopValidation();
  node->States.Exclude(vsChecking);
  // What the node showed is decided before the parent may lose vsExpanded.
  bool fullyVisible = GetFullyVisible(node);
  uint32_t shown = fullyVisible ? VisibleChildCount(node) + (GetEffectivelyVisible(node) ? 1 : 0) : 0;
  --parent->ChildCount;
  // Must also be read before the block below, which collapses a parent that loses its last child;
  // otherwise the height would never be subtracted.
  bool parentShowed = parent->States.Contains(vsExpanded) && node->States.Contains(vsVisible);
  if (parent->ChildCount == 0) {
    parent->States.Exclude({vsHasChildren, vsAllChildrenHidden});
    if (parent != root_) parent->States.Exclude(vsExpanded);
  }
  AddToTotalCount(parent, -static_cast<int64_t>(node->TotalCount), true);
  if (parentShowed) AddToTotalHeight(parent, -static_cast<int64_t>(node->TotalHeight), true);
  visibleCount_ -= shown;

  if (node->PrevSibling)
    node->PrevSibling->NextSibling = node->NextSibling;
  else
    parent->FirstChild = node->NextSibling;
  if (node->NextSibling)
    node->NextSibling->PrevSibling = node->PrevSibling;
  else
    parent->LastChild = node->PrevSibling;
  // The follower takes over the removed node's index: with 2 removed from 0 to 4, nodes 3 and 4
  // become 2 and 3. DeleteChildren skips this, as all siblings go.
  if (reindex) {
    uint32_t index = node->Index;
    for (PLazyNode n = node->NextSibling; n; n = n->NextSibling) n->Index = index++;
  }
  // The flag is recomputed on what is left.
  if (parent != root_ && !parentClearing) {
    if (updateCount_ > 0)
      DoStateChange({tsUpdateHiddenChildrenNeeded});
    else
      UpdateHiddenChildrenFlag(parent);
  }
}

// Links a detached node, with its whole subtree, next to or under destination. The totals and
// visible count changed are those of target, which may be another tree than this one.
void TLazyTreeCore::AttachNode(PLazyNode node, PLazyNode destination, TLazyTreeCore* target,
                               TLTNodeAttachMode mode) {
  if (mode != amNoWhere) target->StopValidation();
  switch (mode) {
    case amNoWhere:
      break;
    case amInsertBefore: {
      node->PrevSibling = destination->PrevSibling;
      destination->PrevSibling = node;
      node->NextSibling = destination;
      node->Parent = destination->Parent;
      node->Index = destination->Index;
      if (node->PrevSibling)
        node->PrevSibling->NextSibling = node;
      else
        node->Parent->FirstChild = node;
      // Destination and all after it move up by one: inserted before index 2, the node gets 2 and
      // destination becomes 3.
      for (PLazyNode n = destination; n; n = n->NextSibling) ++n->Index;
      break;
    }
    case amInsertAfter: {
      node->NextSibling = destination->NextSibling;
      destination->NextSibling = node;
      node->PrevSibling = destination;
      node->Parent = destination->Parent;
      if (node->NextSibling)
        node->NextSibling->PrevSibling = node;
      else
        node->Parent->LastChild = node;
      node->Index = destination->Index;
      // Starts at the node itself, which was given destination's index just above, so it ends one
      // higher, and its followers move up too.
      for (PLazyNode n = node; n; n = n->NextSibling) ++n->Index;
      break;
    }
    case amAddChildFirst: {
      node->PrevSibling = nullptr;
      node->NextSibling = destination->FirstChild;
      node->Parent = destination;
      if (destination->FirstChild)
        destination->FirstChild->PrevSibling = node;
      else
        destination->LastChild = node;
      destination->FirstChild = node;
      node->Index = 0;
      uint32_t index = 1;
      for (PLazyNode n = node->NextSibling; n; n = n->NextSibling) n->Index = index++;
      break;
    }
    case amAddChildLast: {
      node->NextSibling = nullptr;
      node->PrevSibling = destination->LastChild;
      node->Parent = destination;
      if (destination->LastChild)
        destination->LastChild->NextSibling = node;
      else
        destination->FirstChild = node;
      destination->LastChild = node;
      node->Index = node->PrevSibling ? node->PrevSibling->Index + 1 : 0;
      break;
    }
  }
  node->States.Exclude({vsChecking, vsCutOrCopy, vsDeleting});
  // With amNoWhere nothing was linked, so Parent must not be used to adjust counts.
  if (mode == amNoWhere) return;
  PLazyNode parent = node->Parent;
  ++parent->ChildCount;
  parent->States.Include(vsHasChildren);
  target->AddToTotalCount(parent, node->TotalCount, true);
  if (parent->States.Contains(vsExpanded) && node->States.Contains(vsVisible)) {
    target->AddToTotalHeight(parent, static_cast<int64_t>(node->TotalHeight), true);
    // Only what is on a visible path is counted (an expanded parent may lie
    // inside a collapsed subtree).
    if (target->GetFullyVisible(node))
      target->visibleCount_ += target->VisibleChildCount(node) + (target->GetEffectivelyVisible(node) ? 1 : 0);
  }
  // A visible child disproves the flag. A hidden one proves it only as the sole child; with
  // siblings the flag already describes them and stays true or false. The root does not carry it.
  if (parent != target->root_) {
    if (target->GetEffectivelyVisible(node))
      parent->States.Exclude(vsAllChildrenHidden);
    else if (parent->ChildCount == 1)
      parent->States.Include(vsAllChildrenHidden);
  }
}

void TLazyTreeCore::DoFreeNode(PLazyNode node) {
  // Every field naming the node forgets it, so nothing writes to freed memory.
  if (node == lastChangedNode_) lastChangedNode_ = nullptr;
  if (node == currentHotNode_) currentHotNode_ = nullptr;
  if (node == dropTargetNode_) dropTargetNode_ = nullptr;
  if (node == lastStructureChangeNode_) lastStructureChangeNode_ = nullptr;
  if (node == focusedNode_) focusedNode_ = nullptr;
  if (node == lastSelected_) lastSelected_ = nullptr;
  if (node == rangeAnchor_) rangeAnchor_ = nullptr;
  if (node == checkNode_) checkNode_ = nullptr;
  if (node == lastVCLDragTarget_) lastVCLDragTarget_ = nullptr;
  if (node == lastSearchNode_) lastSearchNode_ = nullptr;
  // The selection due next passes to the parent, or to nothing for a top-level node.
  if (node == nextNodeToSelect_) nextNodeToSelect_ = node->Parent == root_ ? nullptr : node->Parent;
  if (!dragSelection_.empty()) std::erase(dragSelection_, node);
  // Raised while the node's memory and data are still intact. Nodes that were neither initialized
  // nor given user data go without an event.
  if (OnFreeNode && node->States.Intersects({vsInitialized, vsOnFreeNodeCallRequired})) OnFreeNode(this, node);
  if (node->States.Contains(vsReleaseCallOnUserDataRequired)) {
    ILazyNodeReference* reference = nullptr;
    // The user data holds an interface pointer here. It is released after OnFreeNode, so the
    // handler can still use the object.
    std::memcpy(&reference, reinterpret_cast<uint8_t*>(node) + NodeHeaderSize, sizeof(reference));
    if (reference) reference->Release();
  }
  FreeNodeMemory(node);
  if (updateCount_ == 0) EnsureNodeSelected();
}

void TLazyTreeCore::Clear() {
  if (MiscOptions().Contains(toReadOnly) && !destroying_) return;
  BeginUpdate();
  try {
    StopValidation();
    host_->CancelEditNode();
    // Pending clipboard data is flushed while the nodes it refers to still exist.
    if (TreeStates().Intersects({tsCopyPending, tsCutPending})) {
      host_->FlushClipboard();
      DoStateChange({}, {tsCopyPending, tsCutPending});
    }
    // With nothing selected, the deletes below skip the selection handling for each node.
    ClearSelection();
    // Clearing focusedNode_ here also keeps DetachNode from reporting a focus change halfway
    // through the deletion.
    focusedNode_ = lastSelected_ = currentHotNode_ = dropTargetNode_ = lastChangedNode_ = rangeAnchor_ = checkNode_ =
        lastVCLDragTarget_ = lastSearchNode_ = nullptr;
    DeleteChildren(root_, true);
    host_->ResetOffsets();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
