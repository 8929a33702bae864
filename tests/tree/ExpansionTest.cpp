// Expanding and collapsing, heights and visibility.
#include "TreeTestSupport.h"

namespace {

// Top-level nodes with `children` children each.
struct TTwoLevelTree {
  // The handlers are in place before the root count is set, so no node can be created without
  // them. Only top-level nodes, whose parent is null, are given children, which keeps the tree at
  // two levels. The child count is captured by value because the handler outlives the constructor.
  explicit TTwoLevelTree(uint32_t roots, uint32_t children, TLazyTreeHost* host = nullptr) : tree(host) {
    tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
      if (!parent) s.Include(ivsHasChildren);
    };
    tree.OnInitChildren = [children](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = children; };
    tree.SetRootNodeCount(roots);
  }
  TLazyTreeCore tree;
};

TEST(Expansion, ExpandingAddsTheChildrenToHeightAndCount) {
  TTwoLevelTree t(2, 3);
  PLazyNode node = t.tree.GetFirst();
  uint64_t before = node->TotalHeight, rootBefore = t.tree.RootNode()->TotalHeight;
  std::vector<std::string> log;
  t.tree.OnExpanding = [&](TLazyTreeCore*, PLazyNode, bool&) { log.push_back("expanding"); };
  t.tree.OnExpanded = [&](TLazyTreeCore*, PLazyNode) { log.push_back("expanded"); };
  t.tree.ToggleNode(node);
  // Three children at the default height of 18 add 54, to the node and to the root above it alike.
  EXPECT_EQ(node->TotalHeight, before + 54);
  EXPECT_EQ(t.tree.RootNode()->TotalHeight, rootBefore + 54);
  // Two top-level rows plus three children.
  EXPECT_EQ(t.tree.VisibleCount(), 5u);
  EXPECT_EQ(log, (std::vector<std::string>{"expanding", "expanded"}));
  t.tree.ToggleNode(node);
  EXPECT_EQ(node->TotalHeight, before);
  EXPECT_EQ(t.tree.VisibleCount(), 2u);
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");
}

TEST(Expansion, ARefusedExpansionChangesNothing) {
  TTwoLevelTree t(1, 3);
  PLazyNode node = t.tree.GetFirst();
  int expanded = 0;
  // Clearing the flag vetoes the expansion: vsExpanded stays off, OnExpanded does not fire and the
  // row count stays at 1.
  t.tree.OnExpanding = [](TLazyTreeCore*, PLazyNode, bool& allowed) { allowed = false; };
  t.tree.OnExpanded = [&](TLazyTreeCore*, PLazyNode) { ++expanded; };
  t.tree.ToggleNode(node);
  EXPECT_FALSE(node->States.Contains(vsExpanded));
  EXPECT_EQ(expanded, 0);
  EXPECT_EQ(t.tree.VisibleCount(), 1u);
}

TEST(Expansion, AutoFreeOnCollapseAsksForTheChildrenAgain) {
  int freed = 0, asked = 0;
  TLazyTreeCore tree;
  tree.TreeOptions().SetAutoOptions(tree.AutoOptions() + toAutoFreeOnCollapse);
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
    if (!parent) s.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [&](TLazyTreeCore*, PLazyNode, uint32_t& count) {
    ++asked;
    count = 2;
  };
  tree.OnFreeNode = [&](TLazyTreeCore*, PLazyNode) { ++freed; };
  tree.SetRootNodeCount(1);
  PLazyNode node = tree.GetFirst();
  tree.ToggleNode(node);
  tree.GetNext(node);  // initialises the first child
  tree.ToggleNode(node);
  // The collapse freed the children but kept vsHasChildren, and that flag is what makes the next
  // expansion ask OnInitChildren again.
  EXPECT_EQ(node->ChildCount, 0u);
  EXPECT_TRUE(node->States.Contains(vsHasChildren));
  // Two children went away, but only the first had been initialised, so only that one raises the
  // event.
  EXPECT_EQ(freed, 1);
  tree.ToggleNode(node);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(node->ChildCount, 2u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  tree.OnFreeNode = nullptr;
}

TEST(Expansion, FullExpandAndCollapse) {
  TLazyTreeCore empty;
  int operations = 0;
  empty.OnStartOperation = [&](TLazyTreeCore*, TLTOperationKind) { ++operations; };
  empty.FullExpand();
  // An empty tree has nothing to expand, so no operation is started.
  EXPECT_EQ(operations, 0);

  TTwoLevelTree t(3, 2);
  std::vector<int> ops;
  // A start is logged as the kind and an end as its negative, so one list shows both and their
  // order.
  t.tree.OnStartOperation = [&](TLazyTreeCore*, TLTOperationKind k) { ops.push_back(static_cast<int>(k)); };
  t.tree.OnEndOperation = [&](TLazyTreeCore*, TLTOperationKind k) { ops.push_back(-static_cast<int>(k)); };
  t.tree.FullExpand();
  EXPECT_EQ(ops, (std::vector<int>{static_cast<int>(okExpand), -static_cast<int>(okExpand)}));
  // Three top-level rows plus 3 × 2 children.
  EXPECT_EQ(t.tree.VisibleCount(), 9u);
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");
  t.tree.FullCollapse();
  EXPECT_EQ(t.tree.VisibleCount(), 3u);
  for (PLazyNode n = t.tree.GetFirstNoInit(); n; n = n->NextSibling) EXPECT_FALSE(n->States.Contains(vsExpanded));
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");

  // A subtree only.
  PLazyNode second = t.tree.GetFirstNoInit()->NextSibling;
  // With a node given, only its subtree is expanded; the siblings on either side stay collapsed.
  t.tree.FullExpand(second);
  EXPECT_TRUE(second->States.Contains(vsExpanded));
  EXPECT_FALSE(t.tree.GetFirstNoInit()->States.Contains(vsExpanded));
  EXPECT_FALSE(second->NextSibling->States.Contains(vsExpanded));
}

TEST(Expansion, HeightsOfFilteredNodesTakeNoRoom) {
  TLazyTreeCore tree;
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode, PLazyNode node, TLazyNodeInitStates& s) {
    if (node->Index == 1) s.Include(ivsFiltered);
  };
  tree.SetRootNodeCount(3);
  // GetNext still returns the filtered node, and by initialising it sets ivsFiltered, which takes
  // its row out of the count.
  PLazyNode filtered = tree.GetNext(tree.GetFirst());
  EXPECT_EQ(tree.VisibleCount(), 2u);
  // The root's total includes its own 18, so this is the root plus the two nodes that are shown.
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u * 3);
  // The new height is stored in the node, but the totals leave it out while the node is filtered.
  tree.SetNodeHeight(filtered, 40);
  EXPECT_EQ(filtered->NodeHeight, 40);
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u * 3);
  tree.SetNodeHeight(tree.GetFirstNoInit(), 30);
  // 18 for the root, 30 for the first node and 18 for the third, 66 in all.
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u * 2 + 30);
  // Shown again: their rows count once more.
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() + toShowFilteredNodes);
  EXPECT_EQ(tree.VisibleCount(), 3u);
  // The height of 40 set while the node was hidden counts now: 18 + 30 + 40 + 18 = 106.
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u * 2 + 30 + 40);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() - toShowFilteredNodes);
  EXPECT_EQ(tree.VisibleCount(), 2u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(Expansion, DefaultNodeHeight) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(2);
  // Zero is not taken as a height; the default stays at 18.
  tree.SetDefaultNodeHeight(0);
  EXPECT_EQ(tree.DefaultNodeHeight(), 18u);
  tree.SetDefaultNodeHeight(24);
  // A new default reaches the root and nodes added later, while existing nodes keep the height
  // they were created with.
  EXPECT_EQ(tree.GetFirstNoInit()->NodeHeight, 18);
  EXPECT_EQ(tree.RootNode()->NodeHeight, 24);
  tree.AddChild(nullptr);
  EXPECT_EQ(tree.GetLastNoInit()->NodeHeight, 24);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(Expansion, Visibility) {
  TTwoLevelTree t(2, 2);
  PLazyNode top = t.tree.GetFirst();
  PLazyNode child = t.tree.GetFirstChild(top);
  // A path is visible when the ancestors are expanded, so the child fails while top is collapsed.
  // The node's own expansion does not matter: top passes although it is collapsed.
  EXPECT_FALSE(t.tree.GetVisiblePath(child));
  EXPECT_TRUE(t.tree.GetVisiblePath(top));
  EXPECT_FALSE(t.tree.GetFullyVisible(child));
  t.tree.ToggleNode(top);
  EXPECT_TRUE(t.tree.GetFullyVisible(child));
  // The root node is not a valid argument here, nor is nullptr for ToggleNode; both raise an
  // assertion.
  EXPECT_THROW(t.tree.GetVisiblePath(t.tree.RootNode()), EAssertionFailed);
  EXPECT_THROW(t.tree.ToggleNode(nullptr), EAssertionFailed);
}

TEST(Expansion, VariableHeightsAreMeasuredOnce) {
  TLazyTreeCore tree;
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toVariableNodeHeight);
  int measured = 0;
  tree.OnMeasureItem = [&](TLazyTreeCore*, TCanvas*, PLazyNode node, int32_t& height) {
    ++measured;
    height = 10 + static_cast<int32_t>(node->Index);
  };
  tree.SetRootNodeCount(3);
  // Setting the count already measures the three nodes, before anything asks for a height.
  EXPECT_EQ(measured, 3);
  // The root's 18 plus 10, 11 and 12 from the handler, 51 in all.
  EXPECT_EQ(tree.RootNode()->TotalHeight, 18u + 10 + 11 + 12);
  tree.GetNodeHeight(tree.GetFirstNoInit());
  EXPECT_EQ(measured, 3);
  // Reinitialising discards the earlier measurement, so the handler runs exactly once more for
  // this node; the false leaves out recursion into children.
  tree.ReinitNode(tree.GetFirstNoInit(), false);
  tree.GetNodeHeight(tree.GetFirstNoInit());
  EXPECT_EQ(measured, 4);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

}  // namespace
