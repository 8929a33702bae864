// The node record, user and internal data, lazy initialisation and the
// node memory.
#include "TreeTestSupport.h"

namespace {

// Creating nodes and initialising them are separate steps: the count makes the records, and
// OnInitNode runs only when a node is reached by an initialising call.
TEST(NodeModel, RootNodeCountMakesUninitialisedNodesInOrder) {
  TLazyStringTreeCore tree;
  int inits = 0;
  tree.OnInitNode = [&](TLazyTreeCore*, PLazyNode, PLazyNode, TLazyNodeInitStates&) { ++inits; };
  tree.SetRootNodeCount(3);
  std::vector<uint32_t> indexes;
  for (PLazyNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n)) {
    indexes.push_back(n->Index);
    EXPECT_FALSE(n->States.Contains(vsInitialized));
  }
  EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(inits, 0);
  // Navigating to the second node initialises it (and the first on the way).
  PLazyNode second = tree.GetNext(tree.GetFirst());
  EXPECT_EQ(second->Index, 1u);
  EXPECT_TRUE(second->States.Contains(vsInitialized));
  EXPECT_EQ(inits, 2);
  // The walk stopped at the second node, so the third must still be untouched.
  EXPECT_FALSE(tree.GetLastNoInit()->States.Contains(vsInitialized));
}

TEST(NodeModel, DataSizeIsAskedOnceWhenTheFirstNodeIsMade) {
  struct Case {
    bool handler;
    // Ignored when there is no handler; the tree then uses its own size of 8.
    int32_t answer;
    int32_t size;
  };
  // A negative answer counts as no user data at all.
  for (Case c : {Case{false, 0, 8}, Case{true, 16, 16}, Case{true, -5, 0}}) {
    TLazyTreeCore tree;
    int asked = 0;
    if (c.handler)
      tree.OnGetNodeDataSize = [&](TLazyTreeCore*, int32_t& size) {
        ++asked;
        size = c.answer;
      };
    // -1 stands for a size not settled yet. It is settled when the first node is made, because the
    // slot size of the slab depends on it.
    EXPECT_EQ(tree.NodeDataSize(), -1);
    tree.SetRootNodeCount(2);
    tree.AddChild(nullptr);
    EXPECT_EQ(tree.NodeDataSize(), c.size);
    // Nodes are made by two separate calls above, and still the handler is asked only once.
    EXPECT_EQ(asked, c.handler ? 1 : 0);
    EXPECT_EQ(tree.NodeSlab().SlotSize(), NodeHeaderSize + c.size);
  }
}

TEST(NodeModel, GetNodeData) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(1);
  PLazyNode n = tree.GetFirstNoInit();
  EXPECT_EQ(tree.GetNodeData(tree.RootNode()), nullptr);
  // GetNodeData is more than a getter: the first call for a node sets this flag, so the state is
  // checked before and after.
  EXPECT_FALSE(n->States.Contains(vsOnFreeNodeCallRequired));
  auto* data = static_cast<uint8_t*>(tree.GetNodeData(n));
  // User data lies directly behind the header in the same slot, with no allocation of its own.
  EXPECT_EQ(data, reinterpret_cast<uint8_t*>(n) + NodeHeaderSize);
  EXPECT_TRUE(n->States.Contains(vsOnFreeNodeCallRequired));
  // Zero-filled.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], 0);

  TLazyTreeCore empty;
  // With a size of 0 there is no data to point to, so GetNodeData asserts rather than returning
  // null as it does for the root.
  empty.SetNodeDataSize(0);
  empty.SetRootNodeCount(1);
  try {
    empty.GetNodeData(empty.GetFirstNoInit());
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 is a prefix test: the message may go on after this text.
    EXPECT_EQ(e.Message.rfind(L"NodeDataSize not initialized.", 0), 0u) << StringToUtf8(e.Message);
  }
}

// A tree class that reserves its own internal data.
class TReservingTree : public TLazyTreeCore {
 public:
  // Forwards to the tree so that a test can reserve; the result is the offset of the reserved
  // bytes from the start of a node.
  uint32_t Reserve(uint32_t size) { return ReserveInternalData(size); }
};

TEST(NodeModel, ReserveInternalData) {
  TReservingTree tree;
  // Sizes are rounded up to 8: asking for 5 takes 8, so the next area starts 8 further on, and
  // asking for 4 takes 8 again.
  EXPECT_EQ(tree.Reserve(5), NodeHeaderSize);      // R; 8 bytes reserved
  EXPECT_EQ(tree.Reserve(4), NodeHeaderSize + 8);  // R + 8
  tree.SetRootNodeCount(1);
  // The slot holds the header, 8 bytes of user data by default and the 16 reserved bytes.
  EXPECT_EQ(tree.NodeSlab().SlotSize(), NodeHeaderSize + 8 + 16);
  try {
    // The slot size is fixed once a node exists, so a later reservation must fail.
    tree.Reserve(4);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message.rfind(L"Internal data allocation must be done before any node is created.", 0), 0u);
  }
  // The root keeps its links and states when it grows.
  PLazyNode root = tree.RootNode();
  // The root's sibling link points to itself.
  EXPECT_EQ(root->NextSibling, root);
  EXPECT_EQ(OwnerTreeOfNode(tree.GetFirstNoInit()), &tree);
  EXPECT_EQ(OwnerTreeOfNode(root), &tree);
}

TEST(NodeModel, InitialisationAnswers) {
  TLazyTreeCore tree;
  std::vector<TLazyNodeInitStates> seen;
  tree.OnInitNode = [&](TLazyTreeCore*, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
    // Recorded before the handler adds its own flags, so seen holds what the tree passed in.
    seen.push_back(states);
    if (!parent) states += {ivsHasChildren, ivsExpanded, ivsDisabled};
  };
  tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 3; };
  tree.SetRootNodeCount(1);
  PLazyNode top = tree.GetFirst();
  // Expanded during initialisation: the children exist when InitNode returns.
  EXPECT_EQ(top->ChildCount, 3u);
  EXPECT_TRUE(top->States.Contains(vsExpanded));
  EXPECT_TRUE(top->States.Contains(vsDisabled));
  // The top node and its three children. The children exist but are not initialised, which is why
  // seen has one entry.
  EXPECT_EQ(tree.VisibleCount(), 4u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].Contains(ivsReInit));

  // Again with ivsReInit; flags set the first time stay.
  tree.OnInitNode = [&](TLazyTreeCore*, PLazyNode, PLazyNode, TLazyNodeInitStates& states) { seen.push_back(states); };
  tree.ReinitNode(top, false);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].Contains(ivsReInit));
  EXPECT_TRUE(top->States.Contains(vsDisabled));
  EXPECT_TRUE(top->States.Contains(vsHasChildren));

  // Reset: children freed, uninitialised; the next access initialises afresh.
  tree.ResetNode(top);
  EXPECT_EQ(top->ChildCount, 0u);
  EXPECT_FALSE(top->States.Contains(vsInitialized));
  EXPECT_EQ(tree.VisibleCount(), 1u);
  tree.GetFirst();
  ASSERT_EQ(seen.size(), 3u);
  // After a reset the node counts as new, so the third call comes without ivsReInit, unlike the
  // second.
  EXPECT_FALSE(seen[2].Contains(ivsReInit));
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(NodeModel, TotalCountValidatesTheWholeTree) {
  TLazyTreeCore tree;
  int inits = 0;
  tree.OnInitNode = [&](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& states) {
    ++inits;
    if (!parent) states.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 3; };
  tree.SetRootNodeCount(10);
  // Not a plain counter: it initialises every node to learn of its children. Ten top-level nodes
  // with three children each give 10 + 30 = 40.
  EXPECT_EQ(tree.TotalCount(), 40u);
  EXPECT_EQ(inits, 40);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(NodeModel, InitChildrenWithoutHandlerKeepsTheFlag) {
  TLazyTreeCore tree;
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode, PLazyNode, TLazyNodeInitStates& s) { s.Include(ivsHasChildren); };
  tree.SetRootNodeCount(1);
  PLazyNode n = tree.GetFirst();
  // With nobody to give a count no child is made, yet the node goes on claiming children.
  EXPECT_EQ(tree.GetFirstChild(n), nullptr);
  EXPECT_TRUE(n->States.Contains(vsHasChildren));
}

TEST(NodeModel, AFailedAllocationLeavesTheTreeAsItWas) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(100);
  std::string before = CheckTreeInvariants(tree);
  ASSERT_EQ(before, "");
  uint64_t height = tree.RootNode()->TotalHeight;
  // Leaves room for 1000 more bytes, far too little for the 99900 nodes asked for next, so the
  // allocation fails inside SetRootNodeCount.
  tree.NodeSlab().SetLimit(tree.NodeSlab().BytesAllocated() + 1000);
  EXPECT_THROW(tree.SetRootNodeCount(100000), EOutOfMemory);
  EXPECT_EQ(tree.RootNodeCount(), 100u);
  EXPECT_EQ(tree.RootNode()->TotalHeight, height);
  EXPECT_EQ(tree.VisibleCount(), 100u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  // The exception must not leave the tree stuck in its updating state.
  EXPECT_FALSE(tree.HasState(tsUpdating));
  // A limit of 0 lifts the restriction, so the same tree can grow again after the failure.
  tree.NodeSlab().SetLimit(0);
  tree.SetRootNodeCount(1000);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(NodeModel, TheTreeKnowsItsLiveNodes) {
  TLazyTreeCore tree, other;
  tree.SetRootNodeCount(3);
  other.SetRootNodeCount(3);
  PLazyNode first = tree.GetFirstNoInit(), last = tree.GetLastNoInit();
  EXPECT_TRUE(tree.IsLiveNode(first));
  EXPECT_TRUE(tree.IsLiveNode(last));
  EXPECT_FALSE(tree.IsLiveNode(tree.RootNode()));
  EXPECT_FALSE(tree.IsLiveNode(other.GetFirstNoInit()));
  // An address inside a live node is not a node; only the start of its slot counts.
  EXPECT_FALSE(tree.IsLiveNode(reinterpret_cast<uint8_t*>(first) + 8));
  // An arbitrary address must be answered without reading through it.
  EXPECT_FALSE(tree.IsLiveNode(reinterpret_cast<void*>(0x12345678)));
  tree.DeleteNode(last);
  // The pointer is stale from here on, so it is only passed to IsLiveNode and never dereferenced.
  EXPECT_FALSE(tree.IsLiveNode(last));
  tree.Clear();
  EXPECT_FALSE(tree.IsLiveNode(first));
  EXPECT_EQ(tree.NodeSlab().BytesAllocated(), 0u);
}

TEST(NodeModel, NodeDataSizeChangeRemakesTheNodes) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(5);
  // Sets vsOnFreeNodeCallRequired on the first node, so that its absence after the size change
  // shows that the node was made anew.
  tree.GetNodeData(tree.GetFirstNoInit());
  tree.SetNodeDataSize(32);
  EXPECT_EQ(tree.RootNodeCount(), 5u);
  EXPECT_EQ(tree.NodeSlab().SlotSize(), NodeHeaderSize + 32);
  EXPECT_FALSE(tree.GetFirstNoInit()->States.Contains(vsOnFreeNodeCallRequired));
  // Read-only: the nodes cannot be made again, so their size stays.
  tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toReadOnly);
  // The change is ignored silently: no exception, and both the size and the slots stay at 32.
  tree.SetNodeDataSize(64);
  EXPECT_EQ(tree.NodeDataSize(), 32);
  EXPECT_EQ(tree.NodeSlab().SlotSize(), NodeHeaderSize + 32);
}

}  // namespace
