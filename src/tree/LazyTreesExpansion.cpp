// Expanding and collapsing, node heights, visibility predicates and the
// count of visible nodes.
#include "tree/LazyTrees.h"
#include "rtl/ScopeExit.h"

bool TLazyTreeCore::FilteredOut(TLazyNodeStates states) const {
  return states.Contains(vsFiltered) && !PaintOptions().Contains(toShowFilteredNodes);
}

// A nil node counts as not filtered.
bool TLazyTreeCore::GetEffectivelyFiltered(PLazyNode node) const { return node && FilteredOut(node->States.Get()); }

bool TLazyTreeCore::GetEffectivelyVisible(PLazyNode node) const {
  TLazyNodeStates s = node->States.Get();
  return s.Contains(vsVisible) && !FilteredOut(s);
}

// Nil stands for the root. The node is initialised before its flag is read, so the call can run
// application handlers; GetEffectivelyVisible reads the flags as they are.
bool TLazyTreeCore::GetVisible(PLazyNode node) {
  if (!node) node = root_;
  if (!node->States.Contains(vsInitialized)) InitNode(node);
  return node->States.Contains(vsVisible);
}

// Looks at the ancestors alone: all of them below the root must be expanded and visible. The
// node's own flag is GetFullyVisible's concern, and a filtered ancestor does not break the path.
bool TLazyTreeCore::GetVisiblePath(PLazyNode node) const {
  LT_ASSERT(node && node != root_, L"Invalid parameters.");
  PLazyNode p = node->Parent;
  while (p != root_) {
    TLazyNodeStates s = p->States.Get();
    if (!s.Contains(vsExpanded) || !s.Contains(vsVisible)) return false;
    p = p->Parent;
  }
  return true;
}

bool TLazyTreeCore::GetFullyVisible(PLazyNode node) const {
  LT_ASSERT(node, L"Invalid parameter.");
  if (node != root_ && node->States.Contains(vsVisible)) return GetVisiblePath(node);
  return node->States.Contains(vsVisible);
}

// Counts the rows below the node, without the node itself; a collapsed node gives 0. A hidden
// child drops out with its whole subtree, while a filtered one loses just its own row. One hidden
// child, one plain child and one filtered, expanded child with two plain children give 0 + 1 + 2 =
// 3.
uint32_t TLazyTreeCore::VisibleChildCount(PLazyNode node) const {
  if (!node->States.Contains(vsExpanded)) return 0;
  uint32_t count = 0;
  for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) {
    TLazyNodeStates s = child->States.Get();
    if (!s.Contains(vsVisible)) continue;
    count += VisibleChildCount(child);
    if (!FilteredOut(s)) ++count;
  }
  return count;
}

void TLazyTreeCore::UpdateHiddenChildrenFlag(PLazyNode node) {
  if (node->FirstChild) {
    bool anyVisible = false;
    for (PLazyNode child = node->FirstChild; child && !anyVisible; child = child->NextSibling)
      anyVisible = GetEffectivelyVisible(child);
    if (anyVisible)
      node->States.Exclude(vsAllChildrenHidden);
    else
      node->States.Include(vsAllChildrenHidden);
  } else if (node->States.Contains(vsHasChildren)) {
    // The children are announced but not created yet, so they can't be called hidden.
    node->States.Exclude(vsAllChildrenHidden);
  } else {
    node->States.Include(vsAllChildrenHidden);
  }
}

void TLazyTreeCore::UpdateHiddenChildrenFlags() {
  for (PLazyNode n = GetFirstNoInit(); n; n = GetNextNoInit(n)) UpdateHiddenChildrenFlag(n);
}

// ---------------------------------------------------------------------------
// Heights.

uint32_t TLazyTreeCore::GetNodeHeight(PLazyNode node) {
  if (!node || node == root_) return 0;
  // A node being deleted answers with its stored height, so no measuring handler runs for it.
  if (!MiscOptions().Contains(toVariableNodeHeight) || node->States.Contains(vsDeleting)) return node->NodeHeight;
  if (!node->States.Contains(vsInitialized)) InitNode(node);
  MeasureItemHeight(host_->Canvas(), node);
  return node->NodeHeight;
}

void TLazyTreeCore::MeasureItemHeight(TCanvas* canvas, PLazyNode node) {
  if (node->States.Contains(vsHeightMeasured)) return;
  // Set before the handler runs, so a handler that asks for this node's height gets the stored
  // value instead of measuring again.
  node->States.Include(vsHeightMeasured);
  if (!MiscOptions().Contains(toVariableNodeHeight)) return;
  int32_t height = node->NodeHeight;
  DoMeasureItem(canvas, node, height);
  // A negative result from the handler counts as 0.
  SetNodeHeight(node, static_cast<uint32_t>(height < 0 ? 0 : height));
}

void TLazyTreeCore::DoMeasureItem(TCanvas* canvas, PLazyNode node, int32_t& nodeHeight) {
  if (!node->States.Contains(vsInitialized)) InitNode(node);
  if (OnMeasureItem) OnMeasureItem(this, canvas, node, nodeHeight);
}

// Changes one node's height and carries the difference into the total heights. A shown node also
// gets a new cache build and a repaint, unless an update is open or the cache walk itself asked
// for the measurement.
void TLazyTreeCore::SetNodeHeight(PLazyNode node, uint32_t value) {
  if (!node || node == root_ || MiscOptions().Contains(toReadOnly)) return;
  auto height = static_cast<uint16_t>(value);
  if (height == node->NodeHeight) return;
  // The measurement the cache walk asked for runs while the walk waits; it
  // is the only change that may leave the walk running.
  bool walkOwnMeasurement = servicingWorkerCall_ > 0 && node == workerMeasuredNode_;
  bool shown = GetFullyVisible(node) && !GetEffectivelyFiltered(node);
  if (shown && !walkOwnMeasurement) StopValidation();
  // Signed, because the row may shrink: from 30 to 18 gives -12.
  int64_t delta = static_cast<int64_t>(height) - node->NodeHeight;
  node->NodeHeight = height;
  // A filtered node adds no height of its own, so the totals stay as they are.
  if (GetEffectivelyFiltered(node)) return;
  AddToTotalHeight(node, delta, true);
  host_->RepositionEditor();
  MarkCacheStale();
  if (walkOwnMeasurement || !shown || updateCount_ > 0) return;
  // Stopped above, so rebuilt now, also while painting or sizing.
  RequestCacheBuild();
  if (HasState(tsPainting) || HasState(tsSizing)) return;
  host_->InvalidateToBottom(node);
  host_->UpdateScrollBars(true);
}

// Only the root is adjusted here; existing nodes keep their heights. A change from 18 to 20 adds 2
// to the root's total.
void TLazyTreeCore::SetDefaultNodeHeight(uint32_t value) {
  if (value == 0) value = 18;
  if (value > 0xFFFF) value = 0xFFFF;  // a node keeps 16 bits of height
  if (value == defaultNodeHeight_) return;
  int64_t delta = static_cast<int64_t>(value) - defaultNodeHeight_;
  root_->TotalHeight = static_cast<uint64_t>(static_cast<int64_t>(root_->TotalHeight) + delta);
  root_->NodeHeight = static_cast<uint16_t>(value);
  defaultNodeHeight_ = value;
  MarkCacheStale();
  if (updateCount_ == 0) RequestCacheBuild();
  if (updateCount_ == 0 && host_->HandleAllocated() && !host_->Loading()) {
    host_->UpdateScrollBars(true);
    host_->ScrollIntoView(focusedNode_, SelectionOptions().Contains(toCenterScrollIntoView), true);
    host_->Invalidate();
  }
}

void TLazyTreeCore::FitDefaultNodeHeight() {
  if (!AutoOptions().Contains(toAutoChangeScale)) return;
  TCanvas* canvas = host_->Canvas();
  host_->SelectTreeFont(canvas);
  int height = host_->TextExtent(canvas, L"Tg").cy;
  // The default only grows to fit the font; a larger height that was already set is kept.
  if (height > 0 && static_cast<uint32_t>(height) > defaultNodeHeight_) SetDefaultNodeHeight(height);
}

void TLazyTreeCore::SetNodeAlignment(TLTNodeAlignment value) {
  if (value == nodeAlignment_) return;
  nodeAlignment_ = value;
  if (host_->HandleAllocated() && !host_->Loading()) host_->Invalidate();
}

void TLazyTreeCore::SetAnimationDuration(uint32_t value) {
  animationDuration_ = value;
  TLTAnimationOptions a = AnimationOptions();
  // A duration of 0 switches the toggle animation off, and any other value switches it on.
  options_->SetAnimationOptions(value == 0 ? a - toAnimatedToggle : a + toAnimatedToggle);
}

// ---------------------------------------------------------------------------
// Toggling.

bool TLazyTreeCore::DoCollapsing(PLazyNode node) {
  bool allowed = true;
  if (OnCollapsing) OnCollapsing(this, node, allowed);
  return allowed;
}

bool TLazyTreeCore::DoExpanding(PLazyNode node) {
  bool allowed = true;
  if (OnExpanding) OnExpanding(this, node, allowed);
  return allowed;
}

void TLazyTreeCore::DoExpanded(PLazyNode node) {
  if (OnExpanded) OnExpanded(this, node);
  host_->NotifyAccessibleStateChange();
}

void TLazyTreeCore::DoCollapsed(PLazyNode node) {
  if (OnCollapsed) OnCollapsed(this, node);
  host_->NotifyAccessibleStateChange();
  // With toAlwaysSelectNode the first selected node must not vanish inside the collapsed branch:
  // its selection moves to the visible parent. If nothing is selected after that,
  // EnsureNodeSelected steps in.
  if (SelectionOptions().Contains(toAlwaysSelectNode)) {
    PLazyNode first = GetFirstSelected();
    if (first && !GetFullyVisible(first)) {
      PLazyNode parent = GetVisibleParent(first);
      SetSelected(first, false);
      if (parent != root_) SetSelected(parent, true);
    }
    if (selectionCount_ == 0) EnsureNodeSelected();
  }
}

// Expands or collapses after asking OnExpanding or OnCollapsing, which may veto. Total heights,
// visible count and vsExpanded change together, after validation has stopped; cache, scroll bars
// and painting follow once they agree again.
void TLazyTreeCore::ToggleNode(PLazyNode node) {
  LT_ASSERT(node, L"Node must not be nil.");
  // A handler may toggle another node meanwhile. The outermost call alone clears tsToggling, and
  // vsToggling stops the same node from being toggled again inside its own handlers.
  bool wasToggling = HasState(tsToggling);
  if (node->States.Intersects({vsToggling, vsDeleting})) return;
  DoStateChange({tsToggling});
  node->States.Include(vsToggling);
  // Also runs on a veto and on an exception, so neither flag is left behind.
  TScopeExit fin{[&] {
    node->States.Exclude(vsToggling);
    if (!wasToggling) DoStateChange({}, {tsToggling});
  }};

  bool changed = false, expanded = false, hasChildren = false;
  int64_t heightDelta = 0;
  if (node->States.Contains(vsExpanded)) {
    if (!DoCollapsing(node)) return;
    int64_t own = GetEffectivelyFiltered(node) ? 0 : node->NodeHeight;
    // A node 18 high with three rows of 18 below it has a total of 72, so collapsing gives 18 - 72
    // = -54.
    heightDelta = own - static_cast<int64_t>(node->TotalHeight);
    // Taken before DoCollapsed and DeleteChildren, which may leave the node without children.
    hasChildren = node->ChildCount > 0;
    if (updateCount_ == 0 && AnimationOptions().Contains(toAnimatedToggle) && !HasState(tsCollapsing))
      host_->AnimateToggle(node, false, heightDelta);
    StopValidation();
    bool fullyVisible = GetFullyVisible(node);
    // Counted while vsExpanded is still set, since VisibleChildCount gives 0 for a collapsed node.
    // The expanding branch counts after setting it for the same reason.
    uint32_t hidden = fullyVisible ? VisibleChildCount(node) : 0;
    AddToTotalHeight(node, own, false);
    visibleCount_ -= hidden;
    node->States.Exclude(vsExpanded);
    changed = true;
    DoCollapsed(node);
    if (AutoOptions().Contains(toAutoFreeOnCollapse) && node->ChildCount > 0) DeleteChildren(node, false);
  } else {
    if (!DoExpanding(node)) return;
    if (!node->States.Contains(vsInitialized)) InitNode(node);
    // Children are created on the first expansion. If none result, the node still becomes
    // expanded, with a height difference of 0.
    if (node->States.Contains(vsHasChildren) && node->ChildCount == 0) InitChildren(node);
    hasChildren = node->ChildCount > 0;
    if (hasChildren) {
      for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) {
        if (!child->States.Contains(vsVisible)) continue;
        // Measured before its total is added, so the difference includes the final height. The
        // total also covers rows below an expanded child.
        MeasureItemHeight(host_->Canvas(), child);
        heightDelta += static_cast<int64_t>(child->TotalHeight);
      }
      if (updateCount_ == 0 && AnimationOptions().Contains(toAnimatedToggle) &&
          !TreeStates().Intersects({tsPainting, tsExpanding}))
        host_->AnimateToggle(node, true, heightDelta);
      // Sorted while the node still counts as collapsed, before its rows enter the heights and the
      // visible count.
      if (AutoSortActive()) Sort(node, host_->SortColumn(), host_->SortDirection(), false);
    }
    StopValidation();
    node->States.Include(vsExpanded);
    AddToTotalHeight(node, heightDelta, true);
    if (GetFullyVisible(node)) visibleCount_ += VisibleChildCount(node);
    changed = true;
    expanded = true;
    DoExpanded(node);
  }
  if (!changed) return;
  MarkCacheStale();
  // While an update is open just the ranges are kept current; cache build and repaint are not
  // requested from here.
  if (updateCount_ > 0) {
    host_->UpdateRanges();
    return;
  }
  RequestCacheBuild();
  ToggleRepaint(node, expanded, hasChildren, heightDelta);
}

void TLazyTreeCore::ToggleRepaint(PLazyNode node, bool expanded, bool hasChildren, int64_t heightDelta) {
  if (!hasChildren) {
    // No rows appeared or went, so the node's own row is enough.
    InvalidateNode(node);
    return;
  }
  // Remembered because the calls below may clamp the offset when the tree gets shorter.
  const int64_t offsetY = host_->OffsetY();
  host_->UpdateRanges();
  host_->UpdateScrollBars(true);
  if (TreeStates().Intersects({tsPainting, tsExpanding})) return;
  // The window is not scrolled while a node toggles: rows that moved with a
  // clamped offset are painted again.
  if (host_->OffsetY() != offsetY) {
    host_->Invalidate();
    return;
  }
  if (expanded && AutoOptions().Contains(toAutoScrollOnExpand)) {
    bool scrolled;
    // With a client height of 200, a node of 18 that gains 54 needs 72 and fits, so its last
    // visible row is scrolled into view. One that gains 540 needs 558, so the node goes to the top
    // to show as many children as possible.
    if (static_cast<int64_t>(node->NodeHeight) + heightDelta <= host_->ClientHeight()) {
      PLazyNode last = GetLastVisible(node, true, false);
      scrolled = last && host_->ScrollIntoView(last, false, false);
    } else {
      host_->SetTopNode(node);
      scrolled = true;
    }
    if (scrolled)
      host_->Invalidate();
    else
      host_->InvalidateToBottom(node);
    return;
  }
  if (PaintOptions().Contains(toChildrenAbove)) {
    // Children above: the node keeps its place when the part above it moves.
    host_->SetOffsetY(host_->OffsetY() - heightDelta);
    host_->Invalidate();
    return;
  }
  host_->InvalidateToBottom(node);
}

// Expands the node and everything below it, or the whole tree for nil or the root. tsExpanding
// keeps ToggleNode from animating, and the open update puts off its cache builds and repaints.
void TLazyTreeCore::FullExpand(PLazyNode node) {
  if (IsEmpty()) return;
  DoStateChange({tsExpanding});
  StartOperation(okExpand);
  BeginUpdate();
  auto finish = [&] {
    EndOperation(okExpand);
    EndUpdate();
    DoStateChange({}, {tsExpanding});
  };
  try {
    PLazyNode stop = nullptr;
    PLazyNode n;
    if (!node || node == root_) {
      n = root_->FirstChild;
    } else {
      n = node;
      // The walk ends at the first node after the branch: the next sibling of the node or of its
      // nearest ancestor that has one. Nil means the branch is the tree's last, and the walk runs
      // to the end.
      for (PLazyNode up = node; up != root_ && !stop; up = up->Parent) stop = up->NextSibling;
    }
    if (n && !n->States.Contains(vsInitialized)) InitNode(n);
    while (n && n != stop && !OperationCanceled()) {
      // Expanded before moving on, so that GetNext enters children created just now.
      if (!n->States.Contains(vsExpanded)) ToggleNode(n);
      n = GetNext(n);
    }
  } catch (...) {
    // The update and the state must be closed even if a handler throws.
    finish();
    throw;
  }
  finish();
}

void TLazyTreeCore::FullCollapse(PLazyNode node) {
  if (IsEmpty()) return;
  // Nil and the root both mean the whole tree; the root itself is not collapsed.
  if (node == root_) node = nullptr;
  DoStateChange({tsCollapsing});
  BeginUpdate();
  auto finish = [&] {
    EndUpdate();
    DoStateChange({}, {tsCollapsing});
  };
  try {
    auto qualifies = [](PLazyNode n) {
      TLazyNodeStates s = n->States.Get();
      return s.Contains(vsHasChildren) && s.Contains(vsExpanded);
    };
    // Backwards, so deeper nodes collapse before their parents.
    for (PLazyNode n = GetLastVisibleNoInit(node, false, true); n && n != node; n = GetPreviousNoInit(n)) {
      // toAutoFreeOnCollapse may delete this node's children here. The walk has already passed
      // them, and the node it continues from survives.
      if (qualifies(n)) ToggleNode(n);
    }
    // The loop stops short of the starting node, which collapses last.
    if (node && qualifies(node)) ToggleNode(node);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
