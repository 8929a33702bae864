// Walking the tree in tree, children-above and visible order, with and
// without initialising nodes; locating nodes by position; the selection
// and cut/copy set as arrays; the rectangle of a cell.
#include <algorithm>

#include "tree/LazyTrees.h"

namespace {
// The initialising walks and the pure ones share their code: Init says
// whether nodes are initialised and children made on the way.
constexpr bool Init = true, Pure = false;
}  // namespace

// Null passes this check, so the walks return early for a null node before they use it. The macro
// reads root_, so it works just where that member is in scope.
#define LT_ASSERT_NOT_ROOT(node) LT_ASSERT((node) != root_, L"Node must not be the hidden root node.")

// ---------------------------------------------------------------------------
// Shared steps (static so that the const pure walks can use them).

namespace {
// Carries what a walk step needs. With a tree set, the steps initialise nodes and make children;
// with nullptr both helpers do nothing, which lets const methods run the same code. The root marks
// the end of a climb and is reported to callers as nullptr.
struct TWalk {
  TLazyTreeCore* tree;  // nullptr for a pure walk
  PLazyNode root;

  // Accepts null, so a walk can pass its end result straight in.
  void InitIf(PLazyNode n) const {
    if (tree && n && !n->States.Contains(vsInitialized)) tree->InitNode(n);
  }
  // vsHasChildren with a ChildCount of 0 means children that are announced but not yet made.
  // Callers test FirstChild afterwards, not the flag, because a pure walk leaves such a node
  // without children.
  void MakeChildren(PLazyNode n) const {
    if (tree && n->States.Contains(vsHasChildren) && n->ChildCount == 0) tree->InitChildren(n);
  }
  // On from x without descending: the next sibling, taken when visible,
  // else on from it; with none, on from the parent's next sibling.
  PLazyNode WalkOn(PLazyNode x) const {
    // A hidden sibling is passed over together with its subtree, because the loop does not
    // descend. The parent itself is not returned, since in tree order it came before its children.
    // For A(a1, a2 hidden) followed by a visible B, the walk from a1 skips a2, climbs to A and
    // returns B.
    for (;;) {
      if (x->NextSibling) {
        x = x->NextSibling;
        InitIf(x);
        if (x->States.Contains(vsVisible)) return x;
      } else {
        x = x->Parent;
        if (x == root) return nullptr;
      }
    }
  }
};
}  // namespace

// ---------------------------------------------------------------------------
// First and last.

PLazyNode TLazyTreeCore::GetFirst(bool considerChildrenAbove) {
  PLazyNode n = root_->FirstChild;
  if (!n) return nullptr;
  if (considerChildrenAbove && PaintOptions().Contains(toChildrenAbove)) {
    TWalk w{this, root_};
    // Each node must be initialised and its children made before FirstChild can be relied on, so
    // this initialises the whole chain of first children down to the leaf that comes first in this
    // order.
    for (;;) {
      w.InitIf(n);
      w.MakeChildren(n);
      if (!n->FirstChild) break;
      n = n->FirstChild;
    }
  }
  if (!n->States.Contains(vsInitialized)) InitNode(n);
  return n;
}

PLazyNode TLazyTreeCore::GetFirstNoInit(bool considerChildrenAbove) const {
  PLazyNode n = root_->FirstChild;
  // Goes down through children that already exist, so it can stop higher up than GetFirst, which
  // makes them on the way.
  if (n && considerChildrenAbove && PaintOptions().Contains(toChildrenAbove))
    while (n->FirstChild) n = n->FirstChild;
  return n;
}

PLazyNode TLazyTreeCore::GetFirstInitialized(bool considerChildrenAbove) {
  PLazyNode n = GetFirstNoInit(considerChildrenAbove);
  // GetNextInitialized starts behind its argument, so the first node has to be tested here.
  if (n && !n->States.Contains(vsInitialized)) n = GetNextInitialized(n, considerChildrenAbove);
  return n;
}

PLazyNode TLazyTreeCore::GetFirstSelected(bool considerChildrenAbove) {
  // A null start makes NextMatching begin with the first node and test that one as well.
  return GetNextSelected(nullptr, considerChildrenAbove);
}
PLazyNode TLazyTreeCore::GetFirstCutCopy(bool considerChildrenAbove) {
  return GetNextCutCopy(nullptr, considerChildrenAbove);
}
PLazyNode TLazyTreeCore::GetFirstChecked(TCheckState state, bool considerChildrenAbove) {
  return GetNextChecked(nullptr, state, considerChildrenAbove);
}

// Shared body of GetFirstChild and GetLastChild. Null and the root both mean the top level. Any
// other node is initialised before its vsHasChildren flag is read, and its children are made
// before the links are followed; the child returned is initialised too.
PLazyNode TLazyTreeCore::EndChild(PLazyNode node, bool last) {
  PLazyNode result;
  if (!node || node == root_) {
    result = last ? root_->LastChild : root_->FirstChild;
  } else {
    if (!node->States.Contains(vsInitialized)) InitNode(node);
    if (!node->States.Contains(vsHasChildren)) return nullptr;
    if (node->ChildCount == 0) InitChildren(node);
    result = last ? node->LastChild : node->FirstChild;
  }
  if (result && !result->States.Contains(vsInitialized)) InitNode(result);
  return result;
}

PLazyNode TLazyTreeCore::GetFirstChild(PLazyNode node) { return EndChild(node, false); }
PLazyNode TLazyTreeCore::GetLastChild(PLazyNode node) { return EndChild(node, true); }

PLazyNode TLazyTreeCore::GetLastChildNoInit(PLazyNode node) const {
  if (!node || node == root_) return root_->LastChild;
  return node->States.Contains(vsHasChildren) ? node->LastChild : nullptr;
}

PLazyNode TLazyTreeCore::GetLast(PLazyNode node, bool considerChildrenAbove) {
  PLazyNode x = GetLastChild(node);
  // With children above their parent, the last child closes the order, so there is no descent. For
  // A(a1, a2(b1)) the last node below A is a2 in this order and b1 in tree order.
  if (considerChildrenAbove && PaintOptions().Contains(toChildrenAbove)) return x;
  // Descends by last children until one has none. A node without children gives null at once, not
  // the node itself; GetPrevious relies on that and falls back to the sibling it asked about.
  while (x) {
    PLazyNode y = GetLastChild(x);
    if (!y) break;
    x = y;
  }
  return x;
}

PLazyNode TLazyTreeCore::GetLastNoInit(PLazyNode node, bool considerChildrenAbove) const {
  PLazyNode x = GetLastChildNoInit(node);
  if (considerChildrenAbove && PaintOptions().Contains(toChildrenAbove)) return x;
  // Same descent as in GetLast, but over children that already exist, so nothing is initialised.
  while (x) {
    PLazyNode y = GetLastChildNoInit(x);
    if (!y) break;
    x = y;
  }
  return x;
}

namespace {
// GetFirstVisible and its pure twin.
PLazyNode FirstVisible(const TLazyTreeCore* t, const TWalk& w, PLazyNode node, bool childrenAbove) {
  // Null stands for the whole tree. The search looks at vsVisible and, with children above,
  // vsExpanded; filtering is left to the two callers.
  if (!node) node = w.root;
  if (!node->States.Contains(vsHasChildren)) return nullptr;
  w.MakeChildren(node);
  PLazyNode x = node->FirstChild;
  if (!x) return nullptr;
  w.InitIf(x);
  if (childrenAbove) {
    for (;;) {
      if (!x->States.Contains(vsVisible)) {
        if (x->NextSibling) {
          x = x->NextSibling;
          w.InitIf(x);
          continue;
        }
        // Reached when all siblings on this level are hidden. The parent is next in this order, so
        // an expanded A whose children are all hidden gives A; on the top level there is no
        // visible node at all.
        return x->Parent == w.root ? nullptr : x->Parent;
      }
      w.MakeChildren(x);
      // An expanded node comes after its children here, so the search goes down before it accepts
      // x. A collapsed node or one without children is the answer itself.
      if (x->States.Contains(vsExpanded) && x->FirstChild) {
        x = x->FirstChild;
        w.InitIf(x);
        continue;
      }
      return x;
    }
  }
  if (!x->States.Contains(vsVisible)) x = w.WalkOn(x);
  return x;
}
}  // namespace

PLazyNode TLazyTreeCore::GetFirstVisible(PLazyNode node, bool considerChildrenAbove, bool includeFiltered) {
  TWalk w{this, root_};
  PLazyNode r = FirstVisible(this, w, node, considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
  // A filtered-out first node is replaced by going on from it; GetNextVisible repeats until a node
  // passes GetEffectivelyVisible or the tree ends.
  if (r && !includeFiltered && GetEffectivelyFiltered(r)) r = GetNextVisible(r, true);
  return r;
}

PLazyNode TLazyTreeCore::GetFirstVisibleNoInit(PLazyNode node, bool considerChildrenAbove,
                                               bool includeFiltered) const {
  TWalk w{nullptr, root_};
  PLazyNode r = FirstVisible(this, w, node, considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
  if (r && !includeFiltered && GetEffectivelyFiltered(r)) r = GetNextVisibleNoInit(r, true);
  return r;
}

PLazyNode TLazyTreeCore::GetFirstVisibleChild(PLazyNode node, bool includeFiltered) {
  PLazyNode x = GetFirstChild(node);
  // A null child returns here too, because GetNextVisibleSibling asserts that its node is not
  // null.
  if (!x || (x->States.Contains(vsVisible) && (includeFiltered || !GetEffectivelyFiltered(x)))) return x;
  return GetNextVisibleSibling(x, includeFiltered);
}

PLazyNode TLazyTreeCore::GetLastVisibleNoInit(PLazyNode node, bool considerChildrenAbove,
                                              bool includeFiltered) const {
  // The root is turned into null so that the loop and the final comparison treat it as the whole
  // tree; x then runs down to null when nothing is visible.
  if (node == root_) node = nullptr;
  PLazyNode x = GetLastNoInit(node, considerChildrenAbove);
  while (x && x != node) {
    // In children-above order the walk back leaves the subtree without
    // meeting its root: nothing of the subtree is visible then.
    if (node && !HasAsParent(x, node)) return nullptr;
    // The walk back also passes existing children of collapsed nodes and rejects them one by one.
    // If the last top-level node A is collapsed over a1 to a3, it tries a3, a2 and a1 before it
    // accepts A.
    if (GetFullyVisible(x) && (includeFiltered || !GetEffectivelyFiltered(x))) break;
    x = GetPreviousNoInit(x, considerChildrenAbove);
  }
  // In tree order the walk back arrives at node itself once its subtree is exhausted. That counts
  // as no result, as the start node is not part of the answer.
  return x == node ? nullptr : x;
}

PLazyNode TLazyTreeCore::GetLastVisible(PLazyNode node, bool considerChildrenAbove, bool includeFiltered) {
  PLazyNode r = GetLastVisibleNoInit(node, considerChildrenAbove, includeFiltered);
  // The search itself is the pure one; afterwards the result and its ancestors up to node or the
  // root are initialised. Both end tests are needed, as node may be null.
  for (PLazyNode n = r; n && n != node && n != root_; n = n->Parent)
    if (!n->States.Contains(vsInitialized)) InitNode(n);
  return r;
}

// ---------------------------------------------------------------------------
// Forward.

namespace {
// One step forward over all nodes, visible or not. For A(a1, a2) followed by B, tree order is A,
// a1, a2, B, and with children above it is a1, a2, A, B.
PLazyNode Next(const TWalk& w, PLazyNode node, bool childrenAbove) {
  PLazyNode r;
  if (childrenAbove) {
    if (node->NextSibling) {
      r = node->NextSibling;
      w.InitIf(r);
      w.MakeChildren(r);
      // The next sibling comes after its own descendants in this order, so the step lands on its
      // deepest first descendant.
      while (r->FirstChild) {
        r = r->FirstChild;
        w.InitIf(r);
        w.MakeChildren(r);
      }
    } else {
      // The last sibling is done, so the parent follows; its children have all gone by.
      r = node->Parent == w.root ? nullptr : node->Parent;
    }
  } else {
    // Children are made before FirstChild is tested, otherwise a node with announced children
    // would pass for a leaf and its subtree would be skipped.
    w.MakeChildren(node);
    if (node->FirstChild) {
      r = node->FirstChild;
    } else {
      // Climbs to the nearest ancestor that has a next sibling. Reaching the root means that node
      // was the last one.
      r = node;
      while (r != w.root && !r->NextSibling) r = r->Parent;
      r = r == w.root ? nullptr : r->NextSibling;
    }
  }
  w.InitIf(r);
  return r;
}
}  // namespace

PLazyNode TLazyTreeCore::GetNext(PLazyNode node, bool considerChildrenAbove) {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return Next(TWalk{this, root_}, node, considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
}

PLazyNode TLazyTreeCore::GetNextNoInit(PLazyNode node, bool considerChildrenAbove) const {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return Next(TWalk{nullptr, root_}, node, considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
}

// Linear search behind the selection, cut/copy, check state and initialised queries. It starts
// with the first node for null or the root, else behind node. The walk is pure, so looking for a
// match neither makes children nor initialises the nodes passed; at most the result is
// initialised, when initResult asks for it.
template <class Match>
PLazyNode TLazyTreeCore::NextMatching(PLazyNode node, bool considerChildrenAbove, bool initResult, Match match) {
  PLazyNode n = !node || node == root_ ? GetFirstNoInit(considerChildrenAbove) : GetNextNoInit(node, considerChildrenAbove);
  while (n && !match(n)) n = GetNextNoInit(n, considerChildrenAbove);
  if (initResult && n && !n->States.Contains(vsInitialized)) InitNode(n);
  return n;
}

PLazyNode TLazyTreeCore::GetNextInitialized(PLazyNode node, bool considerChildrenAbove) {
  // Passes false for initResult because a match is initialised by definition.
  return NextMatching(node, considerChildrenAbove, false, [](PLazyNode n) { return n->States.Contains(vsInitialized); });
}

PLazyNode TLazyTreeCore::GetNextSelected(PLazyNode node, bool considerChildrenAbove) {
  // Spares a walk over the whole tree when nothing is selected. The counter therefore has to agree
  // with the vsSelected flags, or selected nodes are not found.
  if (selectionCount_ <= 0) return nullptr;
  return NextMatching(node, considerChildrenAbove, true, [](PLazyNode n) { return n->States.Contains(vsSelected); });
}

PLazyNode TLazyTreeCore::GetNextCutCopy(PLazyNode node, bool considerChildrenAbove) {
  // Without a pending cut or copy the vsCutOrCopy flags are not looked at, which also spares the
  // walk.
  if (!TreeStates().Intersects({tsCutPending, tsCopyPending})) return nullptr;
  return NextMatching(node, considerChildrenAbove, true, [](PLazyNode n) { return n->States.Contains(vsCutOrCopy); });
}

PLazyNode TLazyTreeCore::GetNextChecked(PLazyNode node, TCheckState state, bool considerChildrenAbove) {
  // There is no counter to consult here: without a match the walk runs to the end of the tree.
  return NextMatching(node, considerChildrenAbove, true, [state](PLazyNode n) { return n->CheckState == state; });
}

PLazyNode TLazyTreeCore::GetNextSibling(PLazyNode node) {
  if (!node) return nullptr;
  PLazyNode n = node->NextSibling;
  if (n && !n->States.Contains(vsInitialized)) InitNode(n);
  return n;
}

PLazyNode TLazyTreeCore::GetPreviousSibling(PLazyNode node) {
  if (!node) return nullptr;
  PLazyNode n = node->PrevSibling;
  if (n && !n->States.Contains(vsInitialized)) InitNode(n);
  return n;
}

namespace {
// The nearest sibling that `step` reaches and that is visible (and, unless
// filtered nodes are included, not filtered out).
template <class Step>
PLazyNode VisibleSiblingBy(const TLazyTreeCore* t, PLazyNode node, bool includeFiltered, Step step) {
  PLazyNode n = node;
  // Steps before it tests, so the start node is not returned even when it is visible itself. A
  // step that initialises does so before vsVisible is read.
  do
    n = step(n);
  while (n && !(n->States.Contains(vsVisible) && (includeFiltered || !t->GetEffectivelyFiltered(n))));
  return n;
}
}  // namespace

PLazyNode TLazyTreeCore::GetNextVisibleSibling(PLazyNode node, bool includeFiltered) {
  LT_ASSERT(node && node != root_, L"Invalid parameter.");
  return VisibleSiblingBy(this, node, includeFiltered, [this](PLazyNode n) { return GetNextSibling(n); });
}

PLazyNode TLazyTreeCore::GetPreviousVisibleSibling(PLazyNode node, bool includeFiltered) {
  LT_ASSERT(node && node != root_, L"Invalid parameter.");
  return VisibleSiblingBy(this, node, includeFiltered, [this](PLazyNode n) { return GetPreviousSibling(n); });
}

PLazyNode TLazyTreeCore::GetPreviousVisibleSiblingNoInit(PLazyNode node, bool includeFiltered) const {
  LT_ASSERT(node && node != root_, L"Invalid parameter.");
  // Follows the raw link, which keeps the method const; the two variants above initialise each
  // sibling they pass.
  return VisibleSiblingBy(this, node, includeFiltered, [](PLazyNode n) { return n->PrevSibling; });
}

namespace {
// Where a walk goes on from a node that is not fully visible: its nearest
// fully visible ancestor when that one is collapsed (everything below it is
// hidden), else the hidden node right under that ancestor (or the root).
PLazyNode HiddenStart(const TLazyTreeCore* t, PLazyNode node, PLazyNode root, bool& collapsedAncestor) {
  // Filtered ancestors are accepted here, since filtering is judged later on the candidate. The
  // root counts as expanded. Take x below a hidden h below a visible A: if A is collapsed the
  // result is A, if it is expanded the result is h.
  PLazyNode p = t->GetVisibleParent(node, true);
  collapsedAncestor = p != root && !p->States.Contains(vsExpanded);
  if (collapsedAncestor) return p;
  PLazyNode a = node;
  while (a->Parent != p) a = a->Parent;
  return a;
}

// Each round finds a candidate from n; one that fails GetEffectivelyVisible, for instance because
// it is filtered out, becomes the next n. The caller decides through w whether nodes are
// initialised on the way.
PLazyNode NextVisible(const TLazyTreeCore* t, const TWalk& w, PLazyNode node, bool childrenAbove, bool pure) {
  PLazyNode n = node;
  for (;;) {
    PLazyNode candidate;
    if (!childrenAbove) {
      bool descend = true;
      if (!t->GetFullyVisible(n)) {
        bool collapsedAncestor;
        n = HiddenStart(t, n, w.root, collapsedAncestor);
        // What lies below this starting point is hidden, so the walk must go on beside it and not
        // into it.
        descend = false;
      }
      if (descend) {
        TLazyNodeStates s = n->States.Get();
        // Children are made for expanded nodes alone, so walking over a collapsed node does not
        // create its subtree.
        if (s.Contains(vsHasChildren) && s.Contains(vsExpanded)) w.MakeChildren(n);
      }
      if (descend && n->States.Contains(vsExpanded) && n->FirstChild) {
        PLazyNode c = n->FirstChild;
        w.InitIf(c);
        // A hidden first child hands over to its siblings and, if none of them is visible, to what
        // follows the parent.
        candidate = c->States.Contains(vsVisible) ? c : w.WalkOn(c);
      } else {
        candidate = w.WalkOn(n);
      }
    } else {
      if (!pure && !t->GetFullyVisible(n)) {
        PLazyNode p = t->GetVisibleParent(n, true);
        n = p == w.root ? n : p;
      }
      // Children above: the next sibling's deepest visible first
      // descendant, or the parent.
      PLazyNode x = n;
      for (;;) {
        if (x->NextSibling) {
          x = x->NextSibling;
          w.InitIf(x);
          // x already stands on the hidden sibling, so the next round tries the sibling after it
          // and the hidden subtree is left out.
          if (!x->States.Contains(vsVisible)) continue;
          for (;;) {
            w.MakeChildren(x);
            if (!x->States.Contains(vsExpanded) || !x->FirstChild) break;
            PLazyNode c = x->FirstChild;
            w.InitIf(c);
            if (!c->States.Contains(vsVisible)) break;
            x = c;
          }
          candidate = x;
          break;
        }
        // No sibling is left, so the parent is next in this order. A hidden parent is not
        // accepted; the loop then goes on with the parent's own siblings.
        x = x->Parent;
        if (x == w.root) {
          candidate = nullptr;
          break;
        }
        w.InitIf(x);
        if (x->States.Contains(vsVisible)) {
          candidate = x;
          break;
        }
      }
    }
    // Candidates lie further on in the order than n, so the repetition ends with an accepted node
    // or with null at the end of the tree.
    if (!candidate || t->GetEffectivelyVisible(candidate)) return candidate;
    n = candidate;
  }
}
}  // namespace

PLazyNode TLazyTreeCore::GetNextVisible(PLazyNode node, bool considerChildrenAbove) {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return NextVisible(this, TWalk{this, root_}, node,
                     considerChildrenAbove && PaintOptions().Contains(toChildrenAbove), false);
}

PLazyNode TLazyTreeCore::GetNextVisibleNoInit(PLazyNode node, bool considerChildrenAbove) const {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return NextVisible(this, TWalk{nullptr, root_}, node,
                     considerChildrenAbove && PaintOptions().Contains(toChildrenAbove), true);
}

// ---------------------------------------------------------------------------
// Backward.

PLazyNode TLazyTreeCore::GetPrevious(PLazyNode node, bool considerChildrenAbove) {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  // The reverse of GetNext: in tree order the last descendant of the previous sibling or else the
  // parent, with children above the last child or else the previous sibling of the nearest
  // ancestor-or-self that has one.
  PLazyNode r;
  if (!(considerChildrenAbove && PaintOptions().Contains(toChildrenAbove))) {
    if (node->PrevSibling) {
      r = GetLast(node->PrevSibling, false);
      // GetLast gives null for a sibling without children; the sibling itself is then the previous
      // node.
      if (!r) r = node->PrevSibling;
    } else {
      r = node->Parent == root_ ? nullptr : node->Parent;
    }
  } else {
    // A parent follows its children in this order, so its last child directly precedes it and must
    // exist before LastChild is tested. For A(a1, a2) followed by B, the node before A is a2, the
    // one before B is A, and a1 has none.
    TWalk{this, root_}.MakeChildren(node);
    if (node->LastChild) {
      r = node->LastChild;
    } else {
      r = node;
      while (r != root_ && !r->PrevSibling) r = r->Parent;
      r = r == root_ ? nullptr : r->PrevSibling;
    }
  }
  if (r && !r->States.Contains(vsInitialized)) InitNode(r);
  return r;
}

PLazyNode TLazyTreeCore::GetPreviousNoInit(PLazyNode node, bool considerChildrenAbove) const {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  if (!(considerChildrenAbove && PaintOptions().Contains(toChildrenAbove))) {
    if (node->PrevSibling) {
      PLazyNode r = GetLastNoInit(node->PrevSibling, false);
      // The same fallback as in GetPrevious, with GetLastNoInit seeing just the children that
      // exist.
      return r ? r : node->PrevSibling;
    }
    return node->Parent == root_ ? nullptr : node->Parent;
  }
  if (node->LastChild) return node->LastChild;
  PLazyNode r = node;
  while (r != root_ && !r->PrevSibling) r = r->Parent;
  return r == root_ ? nullptr : r->PrevSibling;
}

namespace {
// GetPreviousVisible and its pure twin (w.tree is nullptr for the pure one).
PLazyNode PreviousVisible(const TLazyTreeCore* t, const TWalk& w, PLazyNode node, bool childrenAbove) {
  // Picks the initialising or the pure search by w.tree. The true asks for children-above order,
  // but the methods still check the toChildrenAbove option themselves.
  auto lastVisible = [&](PLazyNode n, bool includeFiltered) {
    return w.tree ? w.tree->GetLastVisible(n, true, includeFiltered) : t->GetLastVisibleNoInit(n, true, includeFiltered);
  };
  // The previous visible node of the fully visible node n (or of the hidden
  // node n right under a visible, expanded ancestor) in tree order.
  auto inTreeOrder = [&](PLazyNode n) -> PLazyNode {
    PLazyNode s = n->PrevSibling;
    for (;;) {
      // With no visible sibling before n, its parent is the previous row. The callers below ensure
      // that this parent is visible and expanded.
      if (!s) return n->Parent == w.root ? nullptr : n->Parent;
      w.InitIf(s);
      if (s->States.Contains(vsVisible)) break;
      s = s->PrevSibling;
    }
    // Filtered nodes are allowed because the outer loop judges the candidate. A null result means
    // that s shows nothing below it, being collapsed or without visible children, so s itself is
    // the row.
    PLazyNode last = lastVisible(s, true);
    return last ? last : s;
  };
  PLazyNode n = node;
  for (;;) {
    PLazyNode candidate = nullptr;
    if (t->GetFullyVisible(n)) {
      if (!childrenAbove) {
        candidate = inTreeOrder(n);
      } else {
        PLazyNode x = n;
        // An expanded node is directly preceded by its last child in this order, so the search
        // first goes into n's own children.
        bool fromChildren = x->States.Contains(vsExpanded);
        for (;;) {
          if (fromChildren && x->LastChild) {
            x = x->LastChild;
          } else if (x->PrevSibling) {
            x = x->PrevSibling;
          } else {
            // Nothing is left on this level. The ancestors come after n in this order and cannot
            // be the answer, so the nearest ancestor with a visible previous sibling supplies it.
            // For A followed by B(b1), the node before b1 is A.
            for (PLazyNode a = x->Parent; a != w.root && !candidate; a = a->Parent)
              candidate = w.tree ? w.tree->GetPreviousVisibleSibling(a, true) : t->GetPreviousVisibleSiblingNoInit(a, true);
            break;
          }
          w.InitIf(x);
          if (x->States.Contains(vsVisible)) {
            candidate = x;
            break;
          }
          // A hidden node was stepped on. Its children are hidden with it, so the next round must
          // try its previous sibling and not its last child.
          fromChildren = false;
        }
      }
    } else if (!childrenAbove) {
      bool collapsedAncestor;
      PLazyNode start = HiddenStart(t, n, w.root, collapsedAncestor);
      // Everything under a collapsed ancestor is hidden, so that ancestor is itself the previous
      // row. Otherwise start is the hidden node right below a visible one, which is the case
      // inTreeOrder accepts.
      candidate = collapsedAncestor ? start : inTreeOrder(start);
    } else {
      PLazyNode p = t->GetVisibleParent(n, true);
      // Null makes lastVisible search the whole tree. When nothing below a real p is visible, p
      // itself becomes the candidate.
      if (p == w.root) p = nullptr;
      candidate = lastVisible(p, false);
      if (!candidate) candidate = p;
    }
    w.InitIf(candidate);
    if (!candidate || t->GetEffectivelyVisible(candidate)) return candidate;
    n = candidate;
  }
}
}  // namespace

PLazyNode TLazyTreeCore::GetPreviousVisible(PLazyNode node, bool considerChildrenAbove) {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return PreviousVisible(this, TWalk{this, root_}, node, considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
}

PLazyNode TLazyTreeCore::GetPreviousVisibleNoInit(PLazyNode node, bool considerChildrenAbove) const {
  if (!node) return nullptr;
  LT_ASSERT_NOT_ROOT(node);
  return PreviousVisible(this, TWalk{nullptr, root_}, node,
                         considerChildrenAbove && PaintOptions().Contains(toChildrenAbove));
}

// ---------------------------------------------------------------------------
// Ancestors.

PLazyNode TLazyTreeCore::GetVisibleParent(PLazyNode node, bool includeFiltered) const {
  LT_ASSERT(node, L"Node must not be nil.");
  LT_ASSERT_NOT_ROOT(node);
  // Climbs past ancestors that are not fully visible and, on request, filtered ones. When none
  // qualifies the result is root_, not null, so callers must compare with the root.
  PLazyNode p = node->Parent;
  while (p != root_ && (!GetFullyVisible(p) || (!includeFiltered && GetEffectivelyFiltered(p)))) p = p->Parent;
  return p;
}

uint32_t TLazyTreeCore::GetNodeLevel(PLazyNode node) const {
  uint32_t level = 0;
  if (!node || node == root_) return 0;
  // Counts the ancestors below the hidden root: a top-level node has level 0, its child 1. Null
  // and the root give 0 too, so 0 alone does not prove a top-level node.
  for (PLazyNode p = node->Parent; p != root_; p = p->Parent) ++level;
  return level;
}

bool TLazyTreeCore::HasAsParent(PLazyNode node, PLazyNode potentialParent) const {
  if (!node || !potentialParent || node == potentialParent || node == root_) return false;
  for (PLazyNode p = node->Parent; p; p = p->Parent) {
    // Tested before the root check, so asking for root_ itself gives true for a node in the tree.
    // A parent chain that ends in null gives false.
    if (p == potentialParent) return true;
    if (p == root_) return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Position.

PLazyNode TLazyTreeCore::GetNodeAt(int64_t x, int64_t y, bool relative, int64_t& nodeTop) {
  if (y < 0) y = 0;
  int64_t offsetY = relative ? host_->OffsetY() : 0;
  // Turns a client position into one in the tree. The offset is 0 or negative: y 10 with an offset
  // of -100 looks for position 110.
  y -= offsetY;
  if (y < 0) y = 0;
  uint64_t top = 0;
  PLazyNode n = nullptr;
  // The loop below walks forward only, so a cache entry is useful because it starts at or above y;
  // top receives its position.
  if (HasState(tsUseCache)) n = FindCacheEntry(static_cast<uint64_t>(y), top);
  if (!n) {
    top = 0;
    n = GetFirstVisibleNoInit(nullptr, true, false);
  }
  while (n) {
    uint64_t bottom = top + n->NodeHeight;
    // The bottom is exclusive, so a point on the border belongs to the lower row. With rows of 18
    // and position 110, the seventh row covers 108 to 126; with an offset of -100, nodeTop becomes
    // 8.
    if (static_cast<uint64_t>(y) < bottom) {
      nodeTop = static_cast<int64_t>(top) + offsetY;
      return n;
    }
    top = bottom;
    n = GetNextVisibleNoInit(n, true);
  }
  // Below the last row there is no node, and nodeTop keeps the caller's value.
  return nullptr;
}

// Collects the selected nodes in the order of the walk, not the order in which they were selected.
// With resolve, a selected node stands for its subtree: if A, its child a1 and B are selected, the
// result is A, B instead of A, a1, B.
TNodeArray TLazyTreeCore::GetSortedSelection(bool resolve) const {
  TNodeArray result;
  if (selectionCount_ <= 0) return result;
  result.reserve(static_cast<size_t>(selectionCount_));
  PLazyNode n = root_->FirstChild;
  while (n) {
    if (n->States.Contains(vsSelected)) {
      result.push_back(n);
      if (resolve) {
        // Skip the descendants: on to the next sibling or an ancestor's.
        while (n != root_ && !n->NextSibling) n = n->Parent;
        n = n == root_ ? nullptr : n->NextSibling;
        continue;
      }
    }
    n = GetNextNoInit(n);
  }
  return result;
}

TNodeArray TLazyTreeCore::GetSortedCutCopySet(bool resolve) const {
  TNodeArray result;
  size_t count = 0;
  PLazyNode n = root_->FirstChild;
  while (n) {
    if (n->States.Contains(vsCutOrCopy)) {
      // Grows by a tenth, from 100 to 110 to 121, so the array is longer than its contents during
      // the walk. count is the real length, and the final resize cuts off the spare slots.
      if (count == result.size()) result.resize(result.size() < 100 ? 100 : result.size() + result.size() / 10);
      result[count++] = n;
      if (resolve) {
        while (n != root_ && !n->NextSibling) n = n->Parent;
        n = n == root_ ? nullptr : n->NextSibling;
        continue;
      }
    }
    n = GetNextNoInit(n);
  }
  result.resize(count);
  return result;
}

TTreeRect TLazyTreeCore::GetDisplayRect(PLazyNode node, TColumnIndex column, bool textOnly, bool unclipped,
                                        bool applyCellContentMargin) {
  LT_ASSERT(node, L"Node must not be nil.");
  LT_ASSERT_NOT_ROOT(node);
  TTreeRect r;
  if (!node->States.Contains(vsInitialized)) InitNode(node);
  // A node that is not shown gets the rectangle as constructed, with no position worked out.
  // Initialising comes first because the visibility tests read the node's states.
  if (!GetEffectivelyVisible(node)) return r;
  bool useColumns = host_->UseColumns();
  TColumnIndex mainColumn = host_->MainColumn();
  bool treeColumn = column == ColumnNone || column == mainColumn;
  // The node must be on a visible path (also with a fixed indent, where the
  // indentation needs no walk).
  if (!GetFullyVisible(node)) return r;
  int64_t indent = 0;
  // Indentation applies to the tree column alone: level 2 with an indent_ of 18 gives 36 pixels.
  if (!PaintOptions().Contains(toFixedIndent) && treeColumn) indent = static_cast<int64_t>(GetNodeLevel(node)) * indent_;

  // Top: from the cache entry at or above the node, or from the first row.
  uint64_t top = 0;
  bool found = false;
  if (HasState(tsUseCache)) {
    PLazyNode e = FindCacheEntry(node, top);
    // Adds the heights of the rows between the cache entry and the node. If the walk runs out
    // without meeting the node, the sum is useless and found stays false.
    for (; e && e != node; e = GetNextVisibleNoInit(e, true)) top += e->NodeHeight;
    found = e == node;
  }
  if (!found) {
    // Drops any partial sum of the cache attempt. This path adds up every visible row above the
    // node, so its cost grows with the node's position.
    top = 0;
    for (PLazyNode p = GetPreviousVisibleNoInit(node, true); p; p = GetPreviousVisibleNoInit(p, true))
      top += p->NodeHeight;
  }
  int64_t width = std::max<int64_t>(host_->RangeX(), host_->ClientWidth());
  r.Left = 0;
  r.Right = width;
  r.Top = static_cast<int64_t>(top);
  r.Bottom = r.Top + node->NodeHeight;
  TAlignment alignment = alignment_;
  TBiDiMode bidi = host_->BiDiMode();
  if (!useColumns || column == ColumnNone) {
    r.Left -= host_->EffectiveOffsetX();
    r.Right -= host_->EffectiveOffsetX();
  } else {
    host_->ColumnBounds(column, r.Left, r.Right);
    // ColumnBounds gives an exclusive right edge; the cell ends one pixel before it.
    --r.Right;
    alignment = host_->ColumnAlignment(column);
    bidi = host_->ColumnBiDiMode(column);
  }
  // From tree to client coordinates: a row at 108 with an offset of -100 lands at 8.
  r.Top += host_->OffsetY();
  r.Bottom += host_->OffsetY();
  if (!textOnly) return r;

  // What precedes the text adds up here. With an indent of 36, a margin_ of 4, toShowRoot with an
  // indent_ of 18 and no images, the text starts 58 pixels into the cell.
  int64_t offset = indent + margin_;
  if (treeColumn && PaintOptions().Contains(toShowRoot)) offset += indent_;
  offset += host_->ImageSpace(node, column);
  if (bidi != bdLeftToRight) {
    // In a right-to-left cell the indentation is taken from the right edge, and left and right
    // alignment swap; centred text stays centred.
    r.Right -= offset;
    if (alignment == taLeftJustify)
      alignment = taRightJustify;
    else if (alignment == taRightJustify)
      alignment = taLeftJustify;
  } else {
    r.Left += offset;
  }
  int64_t textWidth = DoGetNodeWidth(node, column);
  // Kept before the content margin changes r, because the text height below is limited by the full
  // row, not by what the margin leaves.
  int64_t rowTop = r.Top, rowBottom = r.Bottom;
  if (applyCellContentMargin) host_->ApplyCellContentMargin(node, column, r);
  if (unclipped) {
    // Text wider than the cell is anchored at its reading start, so the overflow goes to one side;
    // centred text would otherwise stick out at both ends.
    if (r.Right - r.Left < textWidth - 1) alignment = bidi == bdLeftToRight ? taLeftJustify : taRightJustify;
    int64_t th = std::min<int64_t>(host_->TextHeight(host_->Canvas()), rowBottom - rowTop);
    int64_t d = th - (r.Bottom - r.Top);
    // Restores height that the margin took from the text, rounding up on both sides. In a row of
    // 18 with 10 left and a text height of 13, d is 3 and each side gains 2, which makes 14.
    if (d > 0) {
      r.Top -= (d + 1) / 2;
      r.Bottom += (d + 1) / 2;
    }
    switch (alignment) {
      case taRightJustify: r.Left = r.Right - textWidth; break;
      case taCenter:
        r.Left = (r.Left + r.Right - textWidth) / 2;
        r.Right = r.Left + textWidth;
        break;
      case taLeftJustify: r.Right = r.Left + textWidth - 1; break;
    }
  } else if (textWidth < r.Right - r.Left) {
    switch (alignment) {
      case taRightJustify: r.Left = r.Right - textWidth; break;
      case taCenter:
        r.Left = (r.Left + r.Right - textWidth) / 2;
        r.Right = r.Left + textWidth;
        break;
      case taLeftJustify: r.Right = r.Left + textWidth; break;
    }
  }
  return r;
}
