// The selection array (sorted by node address, entries of deleted nodes
// marked by their lowest bit until the next packing) and the focused node.
#include <algorithm>
#include <cstdint>

#include "tree/LazyTrees.h"

namespace {
// Nodes hold pointers and so lie at even addresses, which leaves the lowest bit free as a mark. A
// marked entry must be tested for and never dereferenced.
bool Marked(PLazyNode p) { return (reinterpret_cast<uintptr_t>(p) & 1) != 0; }
PLazyNode Mark(PLazyNode p) { return reinterpret_cast<PLazyNode>(reinterpret_cast<uintptr_t>(p) | 1); }
}  // namespace

// Binary search by address; negative bounds mean the whole array. On a miss, index is where p
// would be inserted: for entries 16, 32, 48 and p = 40 it becomes 2. An empty array gives
// highBound -1, so the loop doesn't run and the result is false. A marked entry is not found,
// since it equals its address plus one.
bool TLazyTreeCore::LocateInSelection(PLazyNode p, int32_t& index, int32_t lowBound, int32_t highBound) const {
  if (lowBound < 0) lowBound = 0;
  if (highBound < 0) highBound = selectionCount_ - 1;
  // The first entry not below p; a match goes on to the left.
  int32_t lo = lowBound, hi = highBound + 1;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (reinterpret_cast<uintptr_t>(selection_[static_cast<size_t>(mid)]) < reinterpret_cast<uintptr_t>(p))
      lo = mid + 1;
    else
      hi = mid;
  }
  index = lo;
  return lo <= highBound && selection_[static_cast<size_t>(lo)] == p;
}

// Moves the unmarked entries to the front in their order and returns their number; the array keeps
// its length and the caller cuts it. With 16, 33 (32 marked) and 48 the front becomes 16, 48 and
// the result 2.
int32_t TLazyTreeCore::PackNodeArray(TNodeArray& array, int32_t count) {
  int32_t out = 0;
  for (int32_t i = 0; i < count; ++i)
    if (!Marked(array[static_cast<size_t>(i)])) array[static_cast<size_t>(out++)] = array[static_cast<size_t>(i)];
  return out;
}

void TLazyTreeCore::PackSelection() {
  if (selectionCount_ <= 0) return;
  selectionCount_ = PackNodeArray(selection_, selectionCount_);
  selection_.resize(static_cast<size_t>(selectionCount_));
}

// Marks the refused items, packs and sorts the rest, then merges them into the sorted selection.
// The array comes by value because the marks and the sorting change it. Returns false when nothing
// was added. forceInsert passes over the disabled state and the level and sibling constraints, but
// still refuses a node that is selected already.
bool TLazyTreeCore::InsertIntoSelection(TNodeArray newItems, int32_t newLength, bool forceInsert) {
  int32_t oldCount = selectionCount_;
  int32_t taken = 0;
  TLTSelectionOptions options = SelectionOptions();
  bool levelConstraint = options.Contains(toLevelSelectConstraint);
  bool siblingConstraint = options.Contains(toSiblingSelectConstraint);
  if (!forceInsert) {
    if (levelConstraint && lastSelectionLevel_ < 0 && newLength > 0)
      lastSelectionLevel_ = static_cast<int32_t>(GetNodeLevel(newItems[0]));
    if (siblingConstraint && !rangeAnchor_ && newLength > 0) rangeAnchor_ = newItems[0];
  }
  for (int32_t i = 0; i < newLength; ++i) {
    PLazyNode n = newItems[static_cast<size_t>(i)];
    TLazyNodeStates s = n->States.Get();
    bool refused = !forceInsert &&
                   (s.Contains(vsSelected) || s.Contains(vsDisabled) ||
                    (levelConstraint && static_cast<int32_t>(GetNodeLevel(n)) != lastSelectionLevel_) ||
                    (siblingConstraint && rangeAnchor_ && n->Parent != rangeAnchor_->Parent));
    if (forceInsert && s.Contains(vsSelected)) refused = true;  // never twice in the array
    if (refused) {
      newItems[static_cast<size_t>(i)] = Mark(n);
      continue;
    }
    // Setting the state inside the loop also catches a node that occurs twice in newItems: the
    // second time it is refused as selected. The handler runs before the node is in selection_.
    n->States.Include(vsSelected);
    ++taken;
    DoAddToSelection(n);
  }
  newLength = PackNodeArray(newItems, newLength);
  if (newLength == 0) return false;
  newItems.resize(static_cast<size_t>(newLength));
  std::sort(newItems.begin(), newItems.end(),
            [](PLazyNode a, PLazyNode b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
  // Merge from the back.
  selection_.resize(static_cast<size_t>(oldCount + newLength));
  // Filling from the end needs no second array, as no old entry is overwritten before it has
  // moved. With 16, 64 merged with 32, 80 the slots receive 80, 64, 32 in turn; then the new items
  // are used up and 16 already stands in its place.
  int32_t oldIndex = oldCount - 1, newIndex = newLength - 1;
  for (int32_t out = oldCount + newLength - 1; newIndex >= 0; --out) {
    if (oldIndex >= 0 && reinterpret_cast<uintptr_t>(selection_[static_cast<size_t>(oldIndex)]) >
                             reinterpret_cast<uintptr_t>(newItems[static_cast<size_t>(newIndex)]))
      selection_[static_cast<size_t>(out)] = selection_[static_cast<size_t>(oldIndex--)];
    else
      selection_[static_cast<size_t>(out)] = newItems[static_cast<size_t>(newIndex--)];
  }
  selectionCount_ = oldCount + newLength;
  LT_ASSERT(oldCount + taken == selectionCount_, L"Fixing issue #487 seems to ahve caused a problem here.");
  return true;
}

bool TLazyTreeCore::InsertIntoSelection(PLazyNode node, bool forceInsert) {
  LT_ASSERT(node, L"Node must not be nil!");
  singletonNodeArray_[0] = node;
  return InsertIntoSelection(singletonNodeArray_, 1, forceInsert);
}

void TLazyTreeCore::AddToSelection(PLazyNode node) {
  if (SelectionLocked) return;
  LT_ASSERT(node, L"Node must not be nil!");
  if (!InsertIntoSelection(node, false)) return;
  if (selectionCount_ == 1) SetFocusedNode(node);
  InvalidateNode(node);
  Change(node);
}

// Only the first newLength items are copied, since the scratch list may be longer than its count.
// The copy also keeps newItems[0] free of marks for the lines below. SelectionLocked is not tested
// here, so callers have to do it.
bool TLazyTreeCore::AddToSelection(const TNodeArray& newItems, int32_t newLength, bool forceInsert) {
  if (!InsertIntoSelection(TNodeArray(newItems.begin(), newItems.begin() + newLength), newLength, forceInsert))
    return false;
  if (newLength == 1) {
    InvalidateNode(newItems[0]);
    Change(newItems[0]);
  } else {
    host_->Invalidate();
    Change(nullptr);
  }
  return true;
}

void TLazyTreeCore::RemoveFromSelection(PLazyNode node) {
  if (SelectionLocked) return;
  LT_ASSERT(node, L"Node must not be nil!");
  LT_ASSERT(IsMainThread(), ClassName() + L".RemoveFromSelection() must only be called from UI thread.");
  if (!node->States.Contains(vsSelected)) return;
  node->States.Exclude(vsSelected);
  int32_t index;
  if (LocateInSelection(node, index, -1, -1)) {
    selection_.erase(selection_.begin() + index);
    --selectionCount_;
    selection_.resize(static_cast<size_t>(selectionCount_));
  }
  if (selectionCount_ == 0) ClearRangeAnchor();
  if (selectionCount_ <= 1) PickNextNodeToSelect(node);
  DoRemoveFromSelection(node);
  Change(node);
}

// Marks the entry instead of erasing it, so a loop over many nodes doesn't shift the array each
// time. The order holds, because an address plus one still lies below the next node.
// selectionCount_ goes on counting the entry until PackSelection runs, which the range methods
// call after their loop.
void TLazyTreeCore::DeleteFromSelection(PLazyNode node) {
  int32_t index;
  if (!LocateInSelection(node, index, -1, -1)) return;
  node->States.Exclude(vsSelected);
  selection_[static_cast<size_t>(index)] = Mark(node);
  DoRemoveFromSelection(node);
  NoteChange(false, nullptr, crIgnore);
}

void TLazyTreeCore::ClearSelectionArray() {
  if (updateCount_ > 0) PackSelection();
  for (int32_t i = selectionCount_ - 1; i >= 0; --i) {
    PLazyNode n = selection_[static_cast<size_t>(i)];
    // The node behind a marked entry may be gone, and its removal has already been reported.
    if (Marked(n)) continue;
    n->States.Exclude(vsSelected);
    DoRemoveFromSelection(n);
  }
  ClearRangeAnchor();
  selection_.clear();
  selectionCount_ = 0;
  DoStateChange({}, {tsClearPending});
}

void TLazyTreeCore::ClearSelection() {
  if (SelectionLocked || selectionCount_ <= 0 || destroying_) return;
  if (updateCount_ == 0 && host_->HandleAllocated() && visibleCount_ > 0) {
    for (int32_t i = 0; i < selectionCount_; ++i) {
      PLazyNode n = selection_[static_cast<size_t>(i)];
      if (!Marked(n)) InvalidateNode(n);
    }
  }
  ClearSelectionArray();
  Change(nullptr);
}

// With the anchor at the focused node, the next range starts there. Level -1 lets the next
// insertion choose a new level.
void TLazyTreeCore::ClearRangeAnchor() {
  rangeAnchor_ = focusedNode_;
  lastSelectionLevel_ = -1;
}

// Prefers the next sibling, then the previous one, then the parent; a lone top-level node leaves
// its first child, which may be null. The choice is only stored, and EnsureNodeSelected uses it
// once the selection is empty.
void TLazyTreeCore::PickNextNodeToSelect(PLazyNode node) {
  if (!SelectionOptions().Contains(toAlwaysSelectNode)) return;
  if (node->NextSibling)
    nextNodeToSelect_ = node->NextSibling;
  else if (node->PrevSibling)
    nextNodeToSelect_ = node->PrevSibling;
  else if (node->Parent != root_)
    nextNodeToSelect_ = node->Parent;
  else
    nextNodeToSelect_ = node->FirstChild;
}

void TLazyTreeCore::EnsureNodeSelected() {
  if (!SelectionOptions().Contains(toAlwaysSelectNode) || selectionCount_ > 0 || SelectionLocked || IsEmpty()) return;
  if (nextNodeToSelect_)
    SetSelected(nextNodeToSelect_, true);
  else if (host_->Focused())
    SetSelected(GetFirstVisible(nullptr, true, false), true);
  EnsureNodeFocused();
}

void TLazyTreeCore::EnsureNodeFocused() {
  if (focusedNode_) return;
  PLazyNode n = GetFirstSelected();
  if (!n) n = GetFirstVisible(nullptr, true, false);
  if (n) SetFocusedNode(n);
}

// Without toMultiSelect the old selection is cleared first, so the new node replaces it. In a
// multi-selection the anchor is set only when nothing was selected or no anchor exists, so adding
// further nodes leaves it where it was.
void TLazyTreeCore::SetSelected(PLazyNode node, bool value) {
  if (SelectionLocked || !node || node == root_ || value == node->States.Contains(vsSelected)) return;
  bool multi = SelectionOptions().Contains(toMultiSelect);
  if (value) {
    if (selectionCount_ == 0)
      rangeAnchor_ = node;
    else if (!multi)
      ClearSelection();
    AddToSelection(node);
    if (!multi) SetFocusedNode(node);
    // A selection needs a column to show its focus in.
    const TColumnIndex main = host_->MainColumn();
    // A focused column that is missing, invalid or hidden is replaced by the main column, or else
    // by the first visible one that may take the focus. If none may, it stays unchanged.
    if (host_->UseColumns() && main >= 0 &&
        (focusedColumn_ < 0 || !host_->ColumnIsValid(focusedColumn_) || !host_->ColumnVisible(focusedColumn_))) {
      if (host_->ColumnVisible(main) && host_->AllowFocus(main)) {
        focusedColumn_ = main;
      } else {
        for (TColumnIndex c = host_->FirstVisibleColumn(); c >= 0; c = host_->NextVisibleColumn(c))
          if (host_->AllowFocus(c)) {
            focusedColumn_ = c;
            break;
          }
      }
    }
    if (!rangeAnchor_) rangeAnchor_ = node;
  } else {
    RemoveFromSelection(node);
    if (selectionCount_ == 0) ClearRangeAnchor();
  }
  if (GetFullyVisible(node) && !GetEffectivelyFiltered(node)) InvalidateNode(node);
}

void TLazyTreeCore::AddToScratchNodeList(PLazyNode node) {
  // Grows to 100 entries first, then by a tenth: 100, 110, 121. The size is therefore capacity,
  // and only tempNodeCount_ tells how many entries are filled.
  if (tempNodeCount_ == static_cast<int32_t>(tempNodeCache_.size()))
    tempNodeCache_.resize(tempNodeCache_.size() < 100 ? 100 : tempNodeCache_.size() + tempNodeCache_.size() / 10);
  tempNodeCache_[static_cast<size_t>(tempNodeCount_++)] = node;
}

void TLazyTreeCore::ClearScratchNodeList() {
  tempNodeCache_.clear();
  tempNodeCount_ = 0;
}

void TLazyTreeCore::AddNodesToSelection(const TNodeArray& nodes) {
  if (SelectionLocked || nodes.empty()) return;
  AddToSelection(nodes, static_cast<int32_t>(nodes.size()), false);
}

// Where a range given by the caller starts: the first top-level node for
// none, the previous visible node for one that is not on screen.
static PLazyNode RangeStart(TLazyTreeCore& tree, PLazyNode start) {
  if (!start) return tree.GetFirst();
  if (tree.GetFullyVisible(start)) return start;
  PLazyNode p = tree.GetPreviousVisible(start);
  return p ? p : tree.GetFirstVisible(nullptr, true);
}

// Flips the nodes between start and end, except the border on the anchor's side. With the anchor
// at row 5, going from 8 to 10 adds 9 and 10, and going back from 10 to 8 removes them again; row
// 8 keeps its state both times.
void TLazyTreeCore::ToggleRangeSelection(PLazyNode startNode, PLazyNode endNode) {
  if (SelectionLocked) return;
  LT_ASSERT(endNode, L"EndNode must not be nil!");
  startNode = RangeStart(*this, startNode);
  if (!startNode || CompareNodeOrder(startNode, endNode, true) == 0) return;
  PLazyNode first = startNode, last = endNode;
  if (CompareNodeOrder(first, last, true) > 0) std::swap(first, last);
  // The anchor's side of the range keeps its end: the range grows or
  // shrinks from the far end only. Without an anchor the start is one.
  PLazyNode anchor = rangeAnchor_ ? rangeAnchor_ : startNode;
  // An end is flipped only if it lies beyond the anchor on its own side. For rows 3 to 7 around
  // anchor 5 both ends are; for rows 2 to 4 only the first is, so 2 and 3 flip.
  const bool withFirst = CompareNodeOrder(first, anchor, true) < 0;
  const bool withLast = CompareNodeOrder(last, anchor, true) > 0;
  ClearScratchNodeList();
  bool removed = false;
  for (PLazyNode n = first; n; n = GetNextVisible(n, true)) {
    if ((n != first || withFirst) && (n != last || withLast)) {
      if (n->States.Contains(vsSelected)) {
        DeleteFromSelection(n);
        removed = true;
      } else {
        AddToScratchNodeList(n);
      }
    }
    if (n == last) break;
  }
  PackSelection();
  // A range across the anchor may have deselected it; it is put back here. If the loop has listed
  // it already, the second entry is refused on insertion.
  if (rangeAnchor_ && !rangeAnchor_->States.Contains(vsSelected)) AddToScratchNodeList(rangeAnchor_);
  const bool added = tempNodeCount_ > 0 && AddToSelection(tempNodeCache_, tempNodeCount_, false);
  ClearScratchNodeList();
  if (removed && !added) host_->Invalidate();
}

void TLazyTreeCore::UnselectRange(PLazyNode startNode, PLazyNode endNode) {
  if (SelectionLocked) return;
  LT_ASSERT(endNode, L"EndNode must not be nil!");
  startNode = RangeStart(*this, startNode);
  if (!startNode) return;
  PLazyNode first = startNode, last = endNode;
  if (CompareNodeOrder(first, last, true) > 0) std::swap(first, last);
  bool removed = false;
  for (PLazyNode n = first; n; n = GetNextVisible(n, true)) {
    if (n->States.Contains(vsSelected)) {
      DeleteFromSelection(n);
      removed = true;
    }
    if (n == last) break;
  }
  PackSelection();
  if (removed) host_->Invalidate();
}

// Drops the measured mark of multi-line nodes, whose height depends on the width. The NoInit walk
// avoids initializing nodes just to skip them.
void TLazyTreeCore::MultilineWidthChanged() {
  if (!multilineSeen_) return;
  for (PLazyNode n = GetFirstNoInit(); n; n = GetNextNoInit(n))
    if (n->States.Contains(vsInitialized) && n->States.Contains(vsMultiline)) n->States.Exclude(vsHeightMeasured);
}

void TLazyTreeCore::EnsureRangeAnchor() {
  if (rangeAnchor_) return;
  rangeAnchor_ = GetFirstSelected();
  if (!rangeAnchor_) rangeAnchor_ = GetFirst();
}

void TLazyTreeCore::SelectAll(bool visibleOnly) {
  if (!SelectionOptions().Contains(toMultiSelect) || SelectionLocked) return;
  ClearScratchNodeList();
  for (PLazyNode n = visibleOnly ? GetFirstVisible(nullptr, true, true) : GetFirst(); n;
       n = visibleOnly ? GetNextVisible(n, true) : GetNext(n))
    if (!n->States.Contains(vsSelected)) AddToScratchNodeList(n);
  AddToSelection(tempNodeCache_, tempNodeCount_, false);
  ClearScratchNodeList();
  host_->Invalidate();
}

void TLazyTreeCore::DeleteSelectedNodes() {
  if (MiscOptions().Contains(toReadOnly) || selectionCount_ <= 0) return;
  BeginUpdate();
  try {
    TNodeArray nodes = GetSortedSelection(true);
    for (size_t i = nodes.size(); i-- > 0;) {
      // Going backwards, the last node handled in a run with the same parent is the first in the
      // array, and only that deletion asks for reindexing. For parents A, A, B the flags from the
      // back are true, false, true, so siblings aren't renumbered for each deletion.
      bool reindex = i == 0 || nodes[i - 1]->Parent != nodes[i]->Parent;
      DeleteNodeInternal(nodes[i], reindex, false);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// Focus.

bool TLazyTreeCore::DoFocusChanging(PLazyNode oldNode, PLazyNode newNode, TColumnIndex oldColumn,
                                    TColumnIndex newColumn) {
  bool allowed = oldColumn == newColumn || host_->AllowFocus(newColumn) || !host_->UseColumns();
  if (OnFocusChanging) OnFocusChanging(this, oldNode, newNode, oldColumn, newColumn, allowed);
  return allowed;
}

void TLazyTreeCore::DoFocusChange(PLazyNode node, TColumnIndex column) {
  if (OnFocusChanged) OnFocusChanged(this, node, column);
  host_->NotifyAccessibleFocusChange();
}

// Returns without a report when the edit won't end, the node is unchanged or the handler refuses,
// so callers compare focusedNode_ afterwards. The change event is left to them.
void TLazyTreeCore::MoveFocusTo(PLazyNode node, bool ask) {
  if (HasState(tsEditing) && !host_->EndEditNode()) return;
  if (node == root_) node = nullptr;
  // The same node again changes nothing (and scrolls nothing into view).
  if (node == focusedNode_) return;
  if (ask && !DoFocusChanging(focusedNode_, node, focusedColumn_, focusedColumn_)) return;
  PLazyNode old = focusedNode_;
  // toAutoExpand: the sibling that had the focus closes as this one opens.
  if (old && node && AutoOptions().Contains(toAutoExpand) && old->Parent == node->Parent &&
      old->States.Contains(vsExpanded))
    ToggleNode(old);
  else if (old)
    InvalidateNode(old);
  focusedNode_ = node;
  if (focusedNode_) {
    if (host_->UseColumns() && !host_->ColumnIsValid(focusedColumn_)) focusedColumn_ = host_->MainColumn();
    if (AutoOptions().Contains(toAutoExpand) && !focusedNode_->States.Contains(vsExpanded) && HasChildren(focusedNode_))
      ToggleNode(focusedNode_);
    InvalidateNode(focusedNode_);
    if (updateCount_ == 0 && !AutoOptions().Contains(toDisableAutoscrollOnFocus)) {
      // With a mouse button down the row isn't centred, so it doesn't jump away from under the
      // pointer.
      const bool buttonDown = TreeStates().Intersects({tsLeftButtonDown, tsMiddleButtonDown, tsRightButtonDown});
      host_->ScrollIntoView(focusedNode_, SelectionOptions().Contains(toCenterScrollIntoView) && !buttonDown,
                            !SelectionOptions().Contains(toFullRowSelect));
    }
  }
  if (selectionCount_ == 0) ClearRangeAnchor();
}

void TLazyTreeCore::SetFocusedNode(PLazyNode value) {
  PLazyNode was = focusedNode_;
  MoveFocusTo(value, true);
  // Reports only a focus that moved and arrived: a refusal leaves the old node in place, and a
  // handler called on the way may have moved the focus elsewhere. The root counts as no node.
  if (focusedNode_ != was && focusedNode_ == (value == root_ ? nullptr : value))
    DoFocusChange(focusedNode_, focusedColumn_);
}

void TLazyTreeCore::SetFocusedColumn(TColumnIndex value) {
  if (value == focusedColumn_ || !DoFocusChanging(focusedNode_, focusedNode_, focusedColumn_, value)) return;
  host_->CancelEditNode();
  if (focusedNode_) InvalidateNode(focusedNode_);
  focusedColumn_ = value;
  if (focusedNode_ && !AutoOptions().Contains(toDisableAutoscrollOnFocus) &&
      host_->ScrollIntoView(focusedNode_, SelectionOptions().Contains(toCenterScrollIntoView), true))
    host_->Invalidate();
  if (focusedNode_) InvalidateNode(focusedNode_);
  if (dropTargetNode_) InvalidateNode(dropTargetNode_);
  DoFocusChange(focusedNode_, focusedColumn_);
}

void TLazyTreeCore::FocusNodeAndColumn(PLazyNode node, TColumnIndex column) {
  if (!host_->AllowFocus(column)) column = focusedColumn_;
  const TColumnIndex oldColumn = focusedColumn_;
  PLazyNode oldNode = focusedNode_;
  // The column is set before the move, so the move already works with the new one; if it fails,
  // the old column is put back below. For the same node MoveFocusTo returns at once, and the
  // comparison below still reports a changed column.
  focusedColumn_ = column;
  MoveFocusTo(node, true);
  if (focusedNode_ == (node == root_ ? nullptr : node)) {
    host_->CancelEditNode();
    if (oldNode != focusedNode_ || oldColumn != focusedColumn_) {
      if (oldColumn != focusedColumn_ && focusedNode_) InvalidateNode(focusedNode_);
      DoFocusChange(focusedNode_, focusedColumn_);
    }
  } else {
    focusedColumn_ = oldColumn;
  }
}

void TLazyTreeCore::DoAddToSelection(PLazyNode node) {
  if (OnAddToSelection) OnAddToSelection(this, node);
}

void TLazyTreeCore::DoRemoveFromSelection(PLazyNode node) {
  if (OnRemoveFromSelection) OnRemoveFromSelection(this, node);
}
