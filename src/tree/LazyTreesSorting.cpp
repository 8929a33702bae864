// Sorting children with a stable merge sort on the sibling chain, sorting
// the whole tree, and moving nodes.
#include "tree/LazyTrees.h"
#include "tree/TreeStrings.h"

namespace {
// A top-down merge sort on the NextSibling chain. Every node is always in
// exactly one place: the unsorted rest of the chain, a list a frame holds,
// or the list being merged. When a comparison raises, each frame hands what
// it holds to `spill`, so that all nodes can be relinked before the error
// goes on.
class TChainSort {
 public:
  using TCompare = int32_t (*)(TLazyTreeCore*, PLazyNode, PLazyNode, TColumnIndex);
  // The sort takes the chain over: it rewrites NextSibling as it goes, so the parent's FirstChild
  // is out of date until Relink runs.
  TChainSort(TLazyTreeCore* tree, PLazyNode chain, TColumnIndex column, TSortDirection direction, TCompare compare)
      : chain_(chain), column_(column), direction_(direction), compare_(compare), tree_(tree) {}

  // The count must be the exact length of the chain and at least 1. A count too high runs off the
  // end of the chain, 0 still takes a node, and one too low leaves nodes behind in chain_ that are
  // in no result.
  PLazyNode Sort(uint32_t count) {
    try {
      return Split(count);
    } catch (...) {
      // By now the frames below have spilled their lists; what none of them had taken is still in
      // chain_. Together these are all the nodes.
      Spill(chain_);
      chain_ = nullptr;
      throw;
    }
  }
  // The nodes the sort held when it failed (in no particular order).
  PLazyNode Spilled() const { return spillHead_; }

 private:
  // Cuts `count` nodes off the front of chain_ and returns them as a sorted list ending in null.
  // The halves always add up to the count: 5 gives 2 and 3, and that 3 gives 1 and 2.
  PLazyNode Split(uint32_t count) {
    if (count <= 1) {
      PLazyNode head = chain_;
      // Must come before the link is cleared, or the rest of the chain would be lost.
      chain_ = chain_->NextSibling;
      head->NextSibling = nullptr;
      return head;
    }
    // Two statements, so that the halves are taken from the chain in order.
    PLazyNode a = Split(count / 2);
    PLazyNode b;
    try {
      b = Split((count + 1) / 2);
    } catch (...) {
      // Only this frame knows `a`; the failed call has already spilled what it held of the second
      // half.
      Spill(a);
      throw;
    }
    // No handler is needed here, since Merge spills both lists itself when a comparison raises.
    return Merge(a, b);
  }

  // Takes over two sorted lists and joins them through NextSibling alone; PrevSibling and Index
  // stay out of date until Relink.
  PLazyNode Merge(PLazyNode a, PLazyNode b) {
    PLazyNode head = nullptr, tail = nullptr;
    auto append = [&](PLazyNode n) {
      if (tail)
        tail->NextSibling = n;
      else
        head = n;
      tail = n;
    };
    try {
      while (a && b) {
        // Once the operation is cancelled, the handler is no longer called and every pair counts
        // as equal. Merging then just puts `b` behind `a`, so the sort ends quickly with all nodes
        // still linked.
        int32_t r = tree_->OperationCanceled() ? 0 : compare_(tree_, a, b, column_);
        // Descending order turns the test round instead of reversing the result. With r = 0 both
        // directions take from `a`, the earlier part, so equal nodes keep their order.
        bool takeB = direction_ == sdAscending ? r > 0 : r < 0;
        if (takeB) {
          PLazyNode n = b;
          b = b->NextSibling;
          append(n);
        } else {
          PLazyNode n = a;
          a = a->NextSibling;
          append(n);
        }
      }
    } catch (...) {
      // The tail still points at its old successor, which is the present start of `a` or `b`.
      // Uncut, that list would be spilled twice and linked into a ring that Spill walks without
      // end.
      if (tail) tail->NextSibling = nullptr;
      Spill(head);
      Spill(a);
      Spill(b);
      throw;
    }
    // One list has run out; the rest of the other is sorted and ends in null, so it is linked on
    // whole.
    if (tail)
      tail->NextSibling = a ? a : b;
    else
      head = a ? a : b;
    return head;
  }

  // Appends a list, which must end in null, and moves the tail to its last node.
  void Spill(PLazyNode list) {
    if (!list) return;
    if (spillTail_)
      spillTail_->NextSibling = list;
    else
      spillHead_ = list;
    spillTail_ = list;
    while (spillTail_->NextSibling) spillTail_ = spillTail_->NextSibling;
  }

  PLazyNode chain_;
  TColumnIndex column_;
  TSortDirection direction_;
  TCompare compare_;
  TLazyTreeCore* tree_;
  PLazyNode spillHead_ = nullptr, spillTail_ = nullptr;
};

// Back links, indexes and the parent's ends from the NextSibling chain.
void Relink(PLazyNode parent, PLazyNode head) {
  // With a null head the loop does not run and both ends of the parent become null. ChildCount is
  // left alone, because sorting neither adds nor removes nodes.
  PLazyNode previous = nullptr;
  uint32_t index = 0;
  for (PLazyNode n = head; n; n = n->NextSibling) {
    n->PrevSibling = previous;
    n->Index = index++;
    previous = n;
  }
  parent->FirstChild = head;
  parent->LastChild = previous;
}
}  // namespace

// A positive result puts node1 behind node2 in ascending order. Without a handler all nodes are
// equal and keep their order.
int32_t TLazyTreeCore::DoCompareNodes(PLazyNode node1, PLazyNode node2, TColumnIndex column) {
  int32_t result = 0;
  if (OnCompareNodes) OnCompareNodes(this, node1, node2, column, result);
  return result;
}

void TLazyTreeCore::SortChildren(PLazyNode node, TColumnIndex column, TSortDirection direction) {
  // While the comparisons run, the sibling links are only partly joined, so a handler must not
  // walk the siblings or add and remove children of this node.
  TChainSort sort(this, node->FirstChild, column, direction,
                  [](TLazyTreeCore* t, PLazyNode a, PLazyNode b, TColumnIndex c) { return t->DoCompareNodes(a, b, c); });
  PLazyNode head;
  try {
    head = sort.Sort(node->ChildCount);
  } catch (...) {
    // The order is whatever the sort reached; the links stay whole.
    Relink(node, sort.Spilled());
    throw;
  }
  Relink(node, head);
}

// Sorts one level only, the direct children of `node`, or of the root when it is null. SortTree
// does the descent.
void TLazyTreeCore::Sort(PLazyNode node, TColumnIndex column, TSortDirection direction, bool doInit) {
  if (HasState(tsEditPending)) {
    host_->KillTreeTimer(2);
    DoStateChange({}, {tsEditPending});
  }
  // An edit that refuses to end stops the sort before anything has changed.
  if (HasState(tsEditing) && !host_->EndEditNode()) return;
  if (!node) node = root_;
  if (!node->States.Contains(vsHasChildren)) return;
  if (doInit) {
    // The count is tested again afterwards, because InitChildren may have changed it.
    if (node->ChildCount == 0) InitChildren(node);
    if (node->ChildCount > 0) ValidateChildren(node, false);
  }
  if (node->ChildCount > 1) {
    // The walk of the cache worker follows the links rewritten here.
    StopValidation();
    StartOperation(okSortNode);
    try {
      SortChildren(node, column, direction);
    } catch (...) {
      EndOperation(okSortNode);
      // Even a failed sort may have changed the order, so the cache is stale on this path too.
      MarkCacheStale();
      throw;
    }
    EndOperation(okSortNode);
    MarkCacheStale();
  }
  // Inside an update, such as the one SortTree opens, the rebuild and repaint are left to whoever
  // ends it.
  if (updateCount_ == 0) {
    RequestCacheBuild();
    host_->Invalidate();
  }
}

void TLazyTreeCore::SortTree(TColumnIndex column, TSortDirection direction, bool doInit) {
  if (root_->TotalCount <= 2) return;
  // Keeps each Sort call below from requesting a cache build and a repaint; both are done once at
  // the end.
  ++updateCount_;
  // Tells the handler below whether the count was already given back, since the calls after the
  // decrement can raise too and a second decrement would unbalance it.
  bool lowered = false;
  try {
    if (column >= ColumnNone) {
      StartOperation(okSortTree);
      // Ends the operation on leaving the block, whether normally or by an exception, and so
      // before the update count is lowered.
      struct End {
        TLazyTreeCore* t;
        ~End() { t->EndOperation(okSortTree); }
      } end{this};
      bool autoSort = AutoOptions().Contains(toAutoSort);
      // Sorts a node's children before walking them, so the walk follows the final links. The
      // recursion goes as deep as the tree.
      std::function<void(PLazyNode)> sortNode = [&](PLazyNode n) {
        Sort(n, column, direction, doInit);
        for (PLazyNode child = n->FirstChild; child; child = child->NextSibling) {
          if (doInit && !child->States.Contains(vsInitialized)) InitNode(child);
          // Uninitialised children are not entered, and with toAutoSort on, neither are collapsed
          // ones.
          if (child->States.Contains(vsInitialized) && (!autoSort || child->States.Contains(vsExpanded)))
            sortNode(child);
        }
      };
      sortNode(root_);
    }
    MarkCacheStale();
    --updateCount_;
    lowered = true;
    if (updateCount_ == 0) {
      RequestCacheBuild();
      host_->Invalidate();
    }
  } catch (...) {
    if (!lowered) {
      --updateCount_;
      if (updateCount_ == 0) host_->Invalidate();
    }
    throw;
  }
}

// Without a handler the move is allowed.
bool TLazyTreeCore::DoNodeMoving(PLazyNode node, PLazyNode target) {
  bool allowed = true;
  if (OnNodeMoving) OnNodeMoving(this, node, target, allowed);
  return allowed;
}

void TLazyTreeCore::DoNodeMoved(PLazyNode node) {
  if (OnNodeMoved) OnNodeMoved(this, node);
}

bool TLazyTreeCore::DoNodeCopying(PLazyNode node, PLazyNode target) {
  bool allowed = true;
  if (OnNodeCopying) OnNodeCopying(this, node, target, allowed);
  return allowed;
}

void TLazyTreeCore::DoNodeCopied(PLazyNode node) {
  if (OnNodeCopied) OnNodeCopied(this, node);
}

void TLazyTreeCore::MoveTo(PLazyNode source, PLazyNode target, TLTNodeAttachMode mode, bool childrenOnly) {
  LT_ASSERT(source && OwnerTreeOfNode(source) == this, L"The source tree must contain the source node.");
  // A node cannot be moved relative to itself, but its children can be placed before or after it.
  bool considered = source != target || (childrenOnly && (mode == amInsertBefore || mode == amInsertAfter));
  if (!considered || mode == amNoWhere || source == root_ || MiscOptions().Contains(toReadOnly)) return;

  TLazyTreeCore* targetTree;
  // A null target means the front of this tree's top level, whatever mode was passed.
  if (!target) {
    targetTree = this;
    target = root_;
    mode = amAddChildFirst;
  } else {
    targetTree = OwnerTreeOfNode(target);
  }
  // The root has no siblings, so before and after it become its first and last child.
  if (target == targetTree->root_) {
    if (mode == amInsertBefore) mode = amAddChildFirst;
    if (mode == amInsertAfter) mode = amAddChildLast;
  }
  if (target != targetTree->root_) {
    if (!target->States.Contains(vsInitialized))
      targetTree->InitNode(target);
    else if (target->States.Contains(vsHasChildren) && target->ChildCount == 0)
      targetTree->InitChildren(target);
  }
  PLazyNode reportedTarget = target == targetTree->root_ ? nullptr : target;
  // Asked once for the whole move, while DoNodeMoved is called for each node that arrives.
  bool allowed = DoNodeMoving(source, reportedTarget);
  bool movedSource = false;
  if (allowed) {
    if (targetTree == this) {
      // A node moved below itself would form a ring cut off from the root, so this raises before
      // anything is detached.
      if (target != source && HasAsParent(target, source))
        RaiseTreeError(LoadStr(SWrongMoveError), hcWrongMoveError);
      StopValidation();
      if (!childrenOnly) {
        DetachNode(source, true, true, false);
        AttachNode(source, target, this, mode);
        DoNodeMoved(source);
        movedSource = true;
      } else if (mode == amAddChildFirst) {
        // Walks from the last child to the first, since each goes to the front: A, B, C arrive as
        // C, then B C, then A B C.
        for (PLazyNode n = source->LastChild; n;) {
          PLazyNode previous = n->PrevSibling;
          DetachNode(n, true, false, false);
          AttachNode(n, target, this, mode);
          DoNodeMoved(n);
          n = previous;
        }
      } else {
        // After a node: each moved child goes behind the one moved before,
        // so that the children keep their order.
        PLazyNode destination = target;
        for (PLazyNode n = source->FirstChild; n;) {
          // Read first, because detaching and attaching rewrite the node's links.
          PLazyNode next = n->NextSibling;
          DetachNode(n, true, false, false);
          AttachNode(n, destination, this, mode);
          DoNodeMoved(n);
          // The other modes keep the target: inserting A and then B before T gives A T, then A B
          // T.
          if (mode == amInsertAfter) destination = n;
          n = next;
        }
        // The children left behind were not renumbered while they went.
        uint32_t index = 0;
        for (PLazyNode n = source->FirstChild; n; n = n->NextSibling) n->Index = index++;
      }
    } else {
      MoveToOtherTree(source, targetTree, target, mode, childrenOnly);
    }
  }
  MarkCacheStale();
  if (updateCount_ == 0 && allowed) {
    RequestCacheBuild();
    host_->UpdateScrollBars(true);
    host_->Invalidate();
    if (targetTree != this) targetTree->host_->Invalidate();
  }
  // The node is passed only if it moved whole within this tree; after a move to another tree the
  // source has been deleted.
  StructureChange(movedSource ? source : nullptr, crNodeMoved);
}
