// Sorting children and the tree, and moving nodes.
#include "TreeTestSupport.h"

namespace {

// Top-level nodes whose user data holds a key (and an identity).
struct TKeyedTree {
  // Each key becomes one top-level node, and a node's id is its position at construction, so Ids()
  // can tell apart nodes whose keys are equal. The compare handler captures this, so the struct
  // must stay where it was built.
  explicit TKeyedTree(std::vector<int> keys) {
    // Eight bytes hold exactly one Item, two int32_t fields; a larger Item needs a larger size
    // here.
    tree.SetNodeDataSize(8);
    tree.SetRootNodeCount(static_cast<uint32_t>(keys.size()));
    int id = 0;
    // Braced initializers are evaluated left to right, so the key is read with the old id before
    // id++ takes effect.
    for (PLazyNode n = tree.GetFirstNoInit(); n; n = n->NextSibling) *Data(n) = {keys[static_cast<size_t>(id)], id++};
    tree.OnCompareNodes = [this](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      ++compares;
      // Only the sign matters to the order; keys must be close enough that their difference fits
      // an int.
      r = Data(a)->key - Data(b)->key;
    };
  }
  struct Item {
    int32_t key, id;
  };
  Item* Data(PLazyNode n) { return tree.GetNodeData<Item>(n); }
  std::vector<int> Ids(PLazyNode parent = nullptr) {
    std::vector<int> ids;
    for (PLazyNode n = (parent ? parent : tree.RootNode())->FirstChild; n; n = n->NextSibling) ids.push_back(Data(n)->id);
    return ids;
  }
  // Declared before tree so that it is destroyed after it; the compare handler writes to it.
  int compares = 0;
  TLazyTreeCore tree;
};

TEST(Sort, StableInBothDirections) {
  //          ids: 0  1  2  3  4  5
  TKeyedTree t({3, 1, 3, 2, 1, 3});
  t.tree.Sort(nullptr, 0, sdAscending);
  // Key 1 belongs to ids 1 and 4, key 2 to id 3, and key 3 to ids 0, 2 and 5.
  EXPECT_EQ(t.Ids(), (std::vector<int>{1, 4, 3, 0, 2, 5}));
  t.tree.Sort(nullptr, 0, sdDescending);
  // Not the ascending list reversed, which would be 5, 2, 0, 3, 4, 1: the groups swap places, but
  // ties keep their order within each group.
  EXPECT_EQ(t.Ids(), (std::vector<int>{0, 2, 5, 3, 1, 4}));
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");
}

TEST(Sort, EqualNodesKeepTheirOrder) {
  TKeyedTree t({5, 5, 5, 5, 5});
  for (TSortDirection d : {sdAscending, sdDescending}) {
    t.tree.Sort(nullptr, 0, d);
    EXPECT_EQ(t.Ids(), (std::vector<int>{0, 1, 2, 3, 4}));
  }
}

TEST(Sort, AFailingComparisonLeavesTheSiblingsWhole) {
  // Fails early, midway and late in the sort. Nine keys in this order must cost at least 14
  // comparisons, or the last round would not throw.
  for (int failAt : {1, 2, 5, 9, 14}) {
    TKeyedTree t({9, 3, 7, 1, 8, 2, 6, 4, 5});
    std::vector<std::string> operations;
    t.tree.OnStartOperation = [&](TLazyTreeCore*, TLTOperationKind) { operations.push_back("start"); };
    t.tree.OnEndOperation = [&](TLazyTreeCore*, TLTOperationKind) { operations.push_back("end"); };
    t.tree.OnCompareNodes = [&](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      if (++t.compares == failAt) throw Exception(L"compare");
      r = t.Data(a)->key - t.Data(b)->key;
    };
    EXPECT_THROW(t.tree.Sort(nullptr, 0, sdAscending), Exception);
    // The order after a failed sort is left open; sorting the ids checks only that no node was
    // lost or linked twice.
    std::vector<int> ids = t.Ids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << failAt;
    EXPECT_EQ(CheckTreeInvariants(t.tree), "") << failAt;
    EXPECT_EQ(operations, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(t.tree.OperationCount(), 0u);
    // operations is destroyed before t, so the handlers that refer to it must be gone before the
    // tree is torn down.
    t.tree.OnStartOperation = nullptr;
    t.tree.OnEndOperation = nullptr;
  }
}

TEST(Sort, NothingToSort) {
  TKeyedTree single({1});
  single.tree.SortTree(0, sdAscending);
  EXPECT_EQ(single.compares, 0);
  TKeyedTree t({2, 1});
  // Column -2 leaves the order alone without a single comparison, while -1 below does sort.
  t.tree.SortTree(-2, sdAscending);
  EXPECT_EQ(t.Ids(), (std::vector<int>{0, 1}));
  EXPECT_EQ(t.compares, 0);
  t.tree.SortTree(-1, sdAscending);
  EXPECT_EQ(t.Ids(), (std::vector<int>{1, 0}));
}

TEST(Sort, AutoSortLeavesCollapsedChildrenAlone) {
  TLazyTreeCore tree;
  tree.SetNodeDataSize(8);
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
    if (!parent) s.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& c) { c = 3; };
  // Keys: descending by index.
  tree.OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
    // For indexes 0 and 1 this gives 1, so the first node sorts after the second and an ascending
    // sort reverses the siblings.
    r = static_cast<int32_t>(b->Index) - static_cast<int32_t>(a->Index);
  };
  tree.SetRootNodeCount(2);
  PLazyNode first = tree.GetFirst(), second = tree.GetNextSibling(first);
  tree.ToggleNode(first);
  // Called for its side effect: second gets its children but stays collapsed, unlike first.
  tree.GetFirstChild(second);
  auto firstIndexes = [](PLazyNode p) {
    std::vector<uint32_t> v;
    for (PLazyNode c = p->FirstChild; c; c = c->NextSibling) v.push_back(c->Index);
    return v;
  };
  // Collects pointers rather than indexes, because a pointer identifies the same node wherever it
  // ends up among its siblings.
  auto childOrder = [](PLazyNode p) {
    std::vector<PLazyNode> v;
    for (PLazyNode c = p->FirstChild; c; c = c->NextSibling) v.push_back(c);
    return v;
  };
  std::vector<PLazyNode> secondBefore = childOrder(second);
  // Switched on only after second's order was recorded, so any sorting the option causes would
  // show up in the comparison.
  tree.TreeOptions().SetAutoOptions(tree.AutoOptions() + toAutoSort);
  tree.SortTree(ColumnNone, sdAscending);
  EXPECT_EQ(firstIndexes(first), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(childOrder(second), secondBefore);
  EXPECT_EQ(tree.GetFirstNoInit(), second);  // top level sorted
}

class Move : public ::testing::Test {
 protected:
  Move() {
    tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
      if (!parent) s.Include(ivsHasChildren);
    };
    tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& c) { c = 2; };
    tree.SetRootNodeCount(3);
    // Names are paths such as "1.0", taken before any move and keyed by pointer, so a node keeps
    // its original name wherever it goes.
    for (PLazyNode n = tree.GetFirst(); n; n = tree.GetNext(n)) names[n] = Path(n);
    tree.FullExpand();
  }
  std::string Path(PLazyNode n) {
    if (n->Parent == tree.RootNode()) return std::to_string(n->Index);
    return Path(n->Parent) + "." + std::to_string(n->Index);
  }
  // Returns null for an unknown name. MoveTo accepts a null target, so a mistyped target name may
  // move the node elsewhere instead of failing.
  PLazyNode Find(const std::string& name) {
    for (auto& [n, s] : names)
      if (s == name) return n;
    return nullptr;
  }
  // The tree as original names, children in brackets.
  std::string Shape(PLazyNode parent = nullptr) {
    std::string out;
    for (PLazyNode n = (parent ? parent : tree.RootNode())->FirstChild; n; n = n->NextSibling) {
      // Looking up a node that is not in the map adds an empty name, so a node created after the
      // constructor appears as a blank.
      out += (out.empty() ? "" : " ") + names[n];
      if (n->FirstChild) out += "[" + Shape(n) + "]";
    }
    return out;
  }
  std::map<PLazyNode, std::string> names;
  TLazyTreeCore tree;
};

TEST_F(Move, WithinTheTree) {
  ASSERT_EQ(Shape(), "0[0.0 0.1] 1[1.0 1.1] 2[2.0 2.1]");
  std::vector<PLazyNode> moved;
  tree.OnNodeMoved = [&](TLazyTreeCore*, PLazyNode n) { moved.push_back(n); };
  tree.MoveTo(Find("0.1"), Find("2"), amAddChildFirst, false);
  EXPECT_EQ(Shape(), "0[0.0] 1[1.0 1.1] 2[0.1 2.0 2.1]");
  tree.MoveTo(Find("1"), Find("0"), amInsertBefore, false);
  EXPECT_EQ(Shape(), "1[1.0 1.1] 0[0.0] 2[0.1 2.0 2.1]");
  tree.MoveTo(Find("2.1"), nullptr, amAddChildLast, false);  // nil target: first top-level node
  EXPECT_EQ(Shape(), "2.1 1[1.0 1.1] 0[0.0] 2[0.1 2.0]");
  // One notification for each of the three moves.
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST_F(Move, ChildrenOnlyKeepTheirOrder) {
  // With children only, a node may be its own target: 1.0 and 1.1 land right behind their former
  // parent.
  tree.MoveTo(Find("1"), Find("1"), amInsertAfter, true);
  EXPECT_EQ(Shape(), "0[0.0 0.1] 1 1.0 1.1 2[2.0 2.1]");
  tree.MoveTo(Find("2"), Find("0"), amAddChildFirst, true);
  EXPECT_EQ(Shape(), "0[2.0 2.1 0.0 0.1] 1 1.0 1.1 2");
  // By now 0 also holds 2.0 and 2.1 from the previous move, so four nodes move out, in their
  // current order.
  tree.MoveTo(Find("0"), Find("2"), amInsertBefore, true);
  EXPECT_EQ(Shape(), "0 1 1.0 1.1 2.0 2.1 0.0 0.1 2");
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST_F(Move, RefusedAndImpossibleMoves) {
  std::string before = Shape();
  // A node moved onto itself is ignored silently, whereas a target inside its own subtree raises
  // an error.
  tree.MoveTo(Find("0"), Find("0"), amAddChildLast, false);
  EXPECT_EQ(Shape(), before);
  try {
    tree.MoveTo(Find("0"), Find("0.1"), amInsertAfter, false);
    FAIL();
  } catch (const ELazyTreeError& e) {
    EXPECT_EQ(e.HelpContext, 2001);
    EXPECT_EQ(e.Message, L"Target node cannot be a child node of the node to be moved.");
  }
  std::vector<TChangeReason> reasons;
  tree.OnStructureChange = [&](TLazyTreeCore*, PLazyNode, TChangeReason r) { reasons.push_back(r); };
  tree.OnNodeMoving = [](TLazyTreeCore*, PLazyNode, PLazyNode, bool& allowed) { allowed = false; };
  tree.MoveTo(Find("1"), Find("2"), amInsertAfter, false);
  EXPECT_EQ(Shape(), before);
  // The vetoed move changes nothing, yet crNodeMoved is still reported once.
  EXPECT_EQ(reasons, (std::vector<TChangeReason>{crNodeMoved}));
  // The veto has to go first, or it alone could explain why the read-only tree stays unchanged.
  tree.OnNodeMoving = nullptr;
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toReadOnly);
  tree.MoveTo(Find("1"), Find("2"), amInsertAfter, false);
  EXPECT_EQ(Shape(), before);
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() - toReadOnly);
  TLazyTreeCore other;
  other.SetRootNodeCount(1);
  // The source node must belong to the tree that MoveTo is called on; only the target may lie in
  // another tree.
  EXPECT_THROW(tree.MoveTo(other.GetFirstNoInit(), Find("1"), amInsertAfter, false), EAssertionFailed);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST_F(Move, MovingIntoAnotherTreeRecreatesTheSubtreeThere) {
  TLazyTreeCore other;
  other.SetRootNodeCount(1);
  tree.MoveTo(Find("1"), other.GetFirstNoInit(), amInsertAfter, false);
  EXPECT_EQ(Shape(), "0[0.0 0.1] 2[2.0 2.1]");
  EXPECT_EQ(other.RootNodeCount(), 2u);
  // The names map knows only the nodes of the fixture's tree, so the recreated subtree is checked
  // by its counts.
  EXPECT_EQ(other.GetLastChild(other.RootNode())->ChildCount, 2u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  EXPECT_EQ(CheckTreeInvariants(other), "");
}

}  // namespace
