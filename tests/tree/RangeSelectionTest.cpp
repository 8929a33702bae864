// Toggling and deselecting ranges of nodes against the range anchor, over
// ranges that overlap the selection.
#include <algorithm>

#include "TreeTestSupport.h"

namespace {

// Ten top-level nodes; node 3 has two collapsed children.
class Ranges : public ::testing::Test {
 protected:
  Ranges() {
    tree.OnInitNode = [](TLazyTreeCore* t, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
      // The parent test limits this to the top level, whether the root is passed as null or as the
      // root node.
      if ((!parent || parent == t->RootNode()) && node->Index == 3) s.Include(ivsHasChildren);
    };
    tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 2; };
    auto& o = tree.TreeOptions();
    o.SetSelectionOptions(o.SelectionOptions() + toMultiSelect);
    tree.SetRootNodeCount(10);
    // Selection() walks with the NoInit calls, so the nodes are initialised up front.
    tree.ValidateNode(nullptr, true);
  }
  // A negative index gives null, which the tables use for a nil start. An index past the last node
  // gives null too.
  PLazyNode Node(int i) {
    if (i < 0) return nullptr;
    PLazyNode n = tree.RootNode()->FirstChild;
    while (n && i--) n = n->NextSibling;
    return n;
  }
  // The anchor is selected first, so it becomes the range anchor.
  void Select(int anchor, const std::vector<int>& others) {
    tree.ClearSelection();
    tree.SetSelected(Node(anchor), true);
    for (int i : others) tree.SetSelected(Node(i), true);
    // A failed ASSERT leaves only this helper, not the test that called it, and it compiles only
    // because Select returns void.
    ASSERT_EQ(tree.RangeAnchor(), Node(anchor));
  }
  // Children are reported as 100, a value in none of the expected lists, so a range that touched a
  // collapsed child would fail the comparison.
  std::vector<int> Selection() {
    std::vector<int> out;
    for (PLazyNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
      if (tree.Selected(n)) out.push_back(n->Parent == tree.RootNode() ? static_cast<int>(n->Index) : 100);
    return out;
  }
  // The tree keeps the host's address, so the host must be declared first.
  TTestHost host;
  TLazyTreeCore tree{&host};
};

}  // namespace

TEST_F(Ranges, ToggleGrowsAndShrinksFromTheAnchorAndFlipsWhatItCrosses) {
  struct Step {
    int start, end;  // -1: nil start
    std::vector<int> after;
  };
  struct Case {
    const char* what;
    int anchor;
    std::vector<int> others;
    std::vector<Step> steps;
  } cases[] = {
      {"grow down, then shrink back", 2, {}, {{2, 6, {2, 3, 4, 5, 6}}, {6, 4, {2, 3, 4}}}},
      {"grow down, then cross the anchor upwards", 2, {}, {{2, 6, {2, 3, 4, 5, 6}}, {6, 0, {0, 1, 2}}}},
      {"grow up, then cross the anchor downwards", 5, {}, {{5, 1, {1, 2, 3, 4, 5}}, {1, 8, {5, 6, 7, 8}}}},
      {"crossing selected nodes deselects them", 4, {1, 8}, {{4, 9, {1, 4, 5, 6, 7, 9}}}},
      {"collapsed children are not touched", 2, {}, {{2, 5, {2, 3, 4, 5}}}},
      {"the same node twice does nothing", 3, {7}, {{3, 3, {3, 7}}, {7, 7, {3, 7}}}},
      {"a nil start is the first node", 0, {}, {{-1, 3, {0, 1, 2, 3}}}},
      {"a shrink back to the anchor leaves it alone", 4, {}, {{4, 7, {4, 5, 6, 7}}, {7, 4, {4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.anchor, c.others);
    for (const Step& s : c.steps) {
      // Steps of a case build on each other. After 2..6, the step 6..0 flips 3 to 6 off and 0 and
      // 1 on, while anchor 2 stays. A shrink such as 6..4 drops 5 and 6 but keeps its end node 4.
      // With 8 already selected, 4..9 turns 8 off and 5, 6, 7 and 9 on.
      tree.ToggleRangeSelection(Node(s.start), Node(s.end));
      EXPECT_EQ(Selection(), s.after) << s.start << ".." << s.end;
      EXPECT_EQ(CheckTreeInvariants(tree), "");
    }
  }
}

TEST_F(Ranges, UnselectRangeDeselectsBothEndsAndWhatLiesBetween) {
  struct Case {
    int anchor;
    std::vector<int> others;
    int start, end;
    std::vector<int> after;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 7, 3, {0, 1, 2, 8, 9}},
      {4, {1, 8}, 2, 8, {1}},
      {5, {0, 1, 2, 3, 4}, -1, 2, {3, 4, 5}},
      {5, {}, 6, 9, {5}},
  };
  for (const Case& c : cases) {
    Select(c.anchor, c.others);
    // The ends may come in either order, as in 7..3. Unlike toggling, this spares no anchor: 2..8
    // with anchor 4 and nodes 1 and 8 selected leaves only 1.
    tree.UnselectRange(Node(c.start), Node(c.end));
    EXPECT_EQ(Selection(), c.after) << c.start << ".." << c.end;
    EXPECT_EQ(CheckTreeInvariants(tree), "");
  }
}

TEST_F(Ranges, ALockedSelectionIgnoresRangesAndEventsReportWhatChanged) {
  Select(2, {5});
  std::vector<int> added, removed;
  // The handlers are attached after Select, so the set-up's own changes are not recorded.
  tree.OnAddToSelection = [&](TLazyTreeCore*, PLazyNode n) { added.push_back(static_cast<int>(n->Index)); };
  tree.OnRemoveFromSelection = [&](TLazyTreeCore*, PLazyNode n) { removed.push_back(static_cast<int>(n->Index)); };
  tree.SelectionLocked = true;
  tree.ToggleRangeSelection(Node(2), Node(6));
  tree.UnselectRange(Node(0), Node(9));
  EXPECT_EQ(Selection(), (std::vector<int>{2, 5}));
  EXPECT_TRUE(added.empty());
  EXPECT_TRUE(removed.empty());
  tree.SelectionLocked = false;
  tree.ToggleRangeSelection(Node(2), Node(6));
  // Sorted because only the set of added nodes matters here, not the order of the events.
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<int>{3, 4, 6}));
  // Node 5 was selected and gets crossed, so it is removed. Anchor 2 causes no event, which leaves
  // 2, 3, 4 and 6.
  EXPECT_EQ(removed, std::vector<int>{5});
  EXPECT_EQ(tree.SelectedCount(), 4);
  // The handlers refer to local vectors, but the tree belongs to the fixture and outlives this
  // function, so they are detached before the vectors go.
  tree.OnAddToSelection = nullptr;
  tree.OnRemoveFromSelection = nullptr;
}
