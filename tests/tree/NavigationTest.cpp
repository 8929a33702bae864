// Walks in tree, children-above and visible order on small trees.
#include "TreeTestSupport.h"

namespace {

// Three top-level nodes: "0" with children "0.0" and "0.1", "1" without,
// "2" with "2.0". Initialisations are counted.
class Small : public ::testing::Test {
 protected:
  // The handlers are in place before SetRootNodeCount, so no node can be initialised without being
  // counted.
  Small() {
    tree.OnInitNode = [this](TLazyTreeCore*, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
      ++inits;
      // Top-level nodes arrive here with a null parent. Their children do not, so they never get
      // ivsHasChildren and the tree stays two levels deep.
      if (!parent && node->Index != 1) s.Include(ivsHasChildren);
    };
    tree.OnInitChildren = [this](TLazyTreeCore*, PLazyNode node, uint32_t& count) {
      ++childInits;
      // Only "0" and "2" are asked, since "1" never claims children: two for "0", one for "2".
      count = node->Index == 0 ? 2 : 1;
    };
    tree.SetRootNodeCount(3);
  }
  // Builds the path from the top by recursion, so the first child of "2" is "2.0". Null gives
  // "nil", which lets an expectation name the end of a walk.
  std::string Name(PLazyNode n) {
    if (!n) return "nil";
    if (n->Parent == tree.RootNode()) return std::to_string(n->Index);
    return Name(n->Parent) + "." + std::to_string(n->Index);
  }
  // Searches without initialising, so it finds only nodes that exist already; call MakeAll first
  // when a child is wanted.
  PLazyNode Find(const std::string& name) {
    for (PLazyNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
      if (Name(n) == name) return n;
    return nullptr;
  }
  // Joins the names from start until step returns null. A null start gives an empty string, and a
  // step that never ends would hang the test.
  template <class Step>
  std::string Walk(PLazyNode start, Step step) {
    std::string out;
    for (PLazyNode n = start; n; n = step(n)) {
      if (!out.empty()) out += ' ';
      out += Name(n);
    }
    return out;
  }
  // The loop body is empty because GetNext itself initialises each node and creates its children
  // on the way.
  void MakeAll() {
    for (PLazyNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
    }
  }
  // Declared before the tree, so they are destroyed after it and the handlers can still count
  // while the tree goes down.
  int inits = 0, childInits = 0;
  TLazyTreeCore tree;
};

// The children of "0" and "2" are missing from the walk because nothing has asked for them yet.
TEST_F(Small, PureWalksCreateNothing) {
  EXPECT_EQ(Walk(tree.GetFirstNoInit(), [&](PLazyNode n) { return tree.GetNextNoInit(n); }), "0 1 2");
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(childInits, 0);
}

TEST_F(Small, InitialisingWalkInTreeOrder) {
  EXPECT_EQ(Walk(tree.GetFirst(), [&](PLazyNode n) { return tree.GetNext(n); }), "0 0.0 0.1 1 2 2.0");
  // Three top-level nodes, two under "0" and one under "2" make six; only "0" and "2" were asked
  // for a child count.
  EXPECT_EQ(inits, 6);
  EXPECT_EQ(childInits, 2);
  EXPECT_EQ(Walk(tree.GetLast(), [&](PLazyNode n) { return tree.GetPrevious(n); }), "2.0 2 1 0.1 0.0 0");
  // The way back meets nodes that are all initialised, so the counter must not move.
  EXPECT_EQ(inits, 6);
  EXPECT_EQ(tree.GetNext(tree.GetLast()), nullptr);
  EXPECT_EQ(tree.GetPrevious(tree.GetFirst()), nullptr);
}

// The node before "1" is the last one below "0", so stepping back has to create the children of
// "0" first. Stepping to the sibling did not need them.
TEST_F(Small, PreviousMakesTheSubtreeItStepsInto) {
  PLazyNode one = tree.GetNextSibling(tree.GetFirst());
  ASSERT_EQ(Name(one), "1");
  EXPECT_EQ(childInits, 0);
  EXPECT_EQ(Name(tree.GetPrevious(one)), "0.1");
  EXPECT_EQ(childInits, 1);
}

TEST_F(Small, ChildrenAboveOrder) {
  // The option alone does not change a walk; the calls must also pass true, as the last check of
  // this test shows.
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() + toChildrenAbove);
  EXPECT_EQ(Walk(tree.GetFirst(true), [&](PLazyNode n) { return tree.GetNext(n, true); }), "0.0 0.1 0 1 2.0 2");
  EXPECT_EQ(Name(tree.GetLast(nullptr, true)), "2");
  EXPECT_EQ(Walk(tree.GetLast(nullptr, true), [&](PLazyNode n) { return tree.GetPrevious(n, true); }),
            "2 2.0 1 0 0.1 0.0");
  // Without asking for it the tree order holds.
  EXPECT_EQ(Name(tree.GetFirst(false)), "0");
}

TEST_F(Small, VisibleWalks) {
  MakeAll();
  // Opens "0" only. "2" stays collapsed, so "2.0" exists but is left out of the visible walks.
  tree.ToggleNode(Find("0"));
  EXPECT_EQ(Walk(tree.GetFirstVisible(), [&](PLazyNode n) { return tree.GetNextVisible(n); }), "0 0.0 0.1 1 2");
  EXPECT_EQ(Walk(tree.GetLastVisible(), [&](PLazyNode n) { return tree.GetPreviousVisible(n); }), "2 1 0.1 0.0 0");
  EXPECT_EQ(Walk(tree.GetFirstVisibleNoInit(), [&](PLazyNode n) { return tree.GetNextVisibleNoInit(n); }),
            "0 0.0 0.1 1 2");
  // From inside a collapsed subtree: on after its visible ancestor, and back to it.
  EXPECT_EQ(Name(tree.GetNextVisible(Find("2.0"))), "nil");
  EXPECT_EQ(Name(tree.GetPreviousVisible(Find("2.0"))), "2");
  // With a node given, the search stays below it: a collapsed "2" and a childless "1" both give
  // null.
  EXPECT_EQ(Name(tree.GetLastVisible(Find("0"))), "0.1");
  EXPECT_EQ(Name(tree.GetLastVisible(Find("2"))), "nil");
  EXPECT_EQ(Name(tree.GetLastVisible(Find("1"))), "nil");
  EXPECT_EQ(Name(tree.GetVisibleParent(Find("2.0"))), "2");
  EXPECT_EQ(tree.GetVisibleParent(Find("0.0")), Find("0"));
}

TEST_F(Small, HiddenNodesAreSteppedOver) {
  MakeAll();
  tree.ToggleNode(Find("0"));
  // Hidden without the bookkeeping: only the walks are looked at here.
  Find("0.1")->States.Exclude(vsVisible);
  Find("1")->States.Exclude(vsVisible);
  // "0.1" and "1" are hidden next to each other, so one step from "0.0" has to pass both and also
  // leave the subtree of "0".
  EXPECT_EQ(Walk(tree.GetFirstVisible(), [&](PLazyNode n) { return tree.GetNextVisible(n); }), "0 0.0 2");
  EXPECT_EQ(Walk(tree.GetLastVisible(), [&](PLazyNode n) { return tree.GetPreviousVisible(n); }), "2 0.0 0");
  // Started on a hidden node, the walks go on from where it stands.
  EXPECT_EQ(Name(tree.GetNextVisible(Find("1"))), "2");
  EXPECT_EQ(Name(tree.GetNextVisible(Find("0.1"))), "2");
  EXPECT_EQ(Name(tree.GetPreviousVisible(Find("1"))), "0.0");
  EXPECT_EQ(Name(tree.GetPreviousVisibleNoInit(Find("0.1"))), "0.0");
  // The sibling steps skip the hidden "1" too, in both directions.
  EXPECT_EQ(Name(tree.GetNextVisibleSibling(Find("0"))), "2");
  EXPECT_EQ(Name(tree.GetPreviousVisibleSibling(Find("2"))), "0");
}

TEST_F(Small, FilteredNodesInVisibleWalks) {
  // Replaces the fixture's handler while the three top-level nodes are still uninitialised, so
  // MakeAll runs this one for every node. It filters "0.0" and "2.0" and counts nothing.
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
    if (!parent && node->Index != 1) s.Include(ivsHasChildren);
    if (parent && node->Index == 0) s.Include(ivsFiltered);
  };
  MakeAll();
  tree.ToggleNode(Find("0"));
  // The second argument decides whether filtered nodes count: without them the first child is
  // "0.1", with them "0.0".
  EXPECT_EQ(Name(tree.GetFirstVisibleChild(Find("0"), false)), "0.1");
  EXPECT_EQ(Name(tree.GetFirstVisibleChild(Find("0"), true)), "0.0");
  EXPECT_EQ(Walk(tree.GetFirstVisible(), [&](PLazyNode n) { return tree.GetNextVisible(n); }), "0 0.1 1 2");
  // Closing and opening again leaves "0" expanded, so the checks below also cover counts that were
  // taken out and added back with a filtered child.
  tree.ToggleNode(Find("0"));
  tree.ToggleNode(Find("0"));
  EXPECT_EQ(Name(tree.GetLastVisible(Find("0"), true, true)), "0.1");
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST_F(Small, SortedSelection) {
  MakeAll();
  tree.TreeOptions().SetSelectionOptions({toMultiSelect});
  // Selected out of tree order on purpose: the results below must come out in tree order, not in
  // the order of selection.
  tree.SetSelected(Find("0.1"), true);
  tree.SetSelected(Find("0"), true);
  tree.SetSelected(Find("2.0"), true);
  auto names = [&](const TNodeArray& a) {
    std::string out;
    for (PLazyNode n : a) {
      if (!out.empty()) out += ' ';
      out += Name(n);
    }
    return out;
  };
  EXPECT_EQ(names(tree.GetSortedSelection(false)), "0 0.1 2.0");
  // With true, a node below another selected node is dropped: "0.1" goes because "0" is selected,
  // while "2.0" stays because "2" is not.
  EXPECT_EQ(names(tree.GetSortedSelection(true)), "0 2.0");
  EXPECT_EQ(Walk(tree.GetFirstSelected(), [&](PLazyNode n) { return tree.GetNextSelected(n); }), "0 0.1 2.0");
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST_F(Small, LevelsAndAncestors) {
  MakeAll();
  EXPECT_EQ(tree.GetNodeLevel(Find("0")), 0u);
  EXPECT_EQ(tree.GetNodeLevel(Find("2.0")), 1u);
  // Null is accepted and gives the same level as a top-level node, so a level of 0 does not prove
  // that there is a node.
  EXPECT_EQ(tree.GetNodeLevel(nullptr), 0u);
  EXPECT_TRUE(tree.HasAsParent(Find("2.0"), Find("2")));
  // A node does not count as its own parent, but the hidden root counts as an ancestor of the
  // nodes below it.
  EXPECT_FALSE(tree.HasAsParent(Find("2"), Find("2")));
  EXPECT_FALSE(tree.HasAsParent(Find("0.0"), Find("2")));
  EXPECT_TRUE(tree.HasAsParent(Find("0.0"), tree.RootNode()));
  // The root is no valid start for a walk; passing it raises an assertion instead of returning the
  // first node.
  EXPECT_THROW(tree.GetNext(tree.RootNode()), EAssertionFailed);
}

TEST_F(Small, DisplayRectWithoutCache) {
  MakeAll();
  tree.ToggleNode(Find("0"));
  // "0", "0.0" and "0.1" are shown above "1", so it starts at 3 * 18 = 54 and ends at 72.
  EXPECT_EQ(tree.GetDisplayRect(Find("1"), ColumnNone, false).Top, 3 * 18);
  EXPECT_EQ(tree.GetDisplayRect(Find("1"), ColumnNone, false).Bottom, 4 * 18);
  // Under a collapsed parent: empty.
  EXPECT_EQ(tree.GetDisplayRect(Find("2.0"), ColumnNone, false), TTreeRect{});
  int64_t top = -1;
  // The point at 39 lies in the third row, 36 to 54. The call returns the node and puts the row's
  // top, 36, into the last argument.
  EXPECT_EQ(Name(tree.GetNodeAt(0, 2 * 18 + 3, false, top)), "0.1");
  EXPECT_EQ(top, 36);
}

}  // namespace
