// Creating nodes by count and one at a time, deleting and freeing.
#include "TreeTestSupport.h"

namespace {

// Drives a tree core through adding nodes, changing child counts, deleting and clearing, and
// compares the events it fires with the state it leaves behind. Nodes come into being
// uninitialised: walking with GetFirst and GetNext initialises them, while the NoInit calls only
// follow links. That matters for freeing, since OnFreeNode comes only for nodes that were
// initialised or whose data was touched. Handlers are therefore often installed late, so that they
// record just the step under test. CheckTreeInvariants returns an empty string when the tree's
// bookkeeping agrees.
TEST(Creation, AddChildStoresTheObjectAndFreesItsNodeWithTheEvent) {
  TLazyTreeCore tree;
  // The object is stored as a pointer in the node data, so the area must hold 8 bytes before
  // AddChild is given one.
  tree.SetNodeDataSize(8);
  TObject object;
  PLazyNode withData = tree.AddChild(nullptr, &object);
  PLazyNode plain = tree.AddChild(nullptr);
  EXPECT_EQ(*tree.GetNodeData<TObject*>(withData), &object);
  // Storing an object marks the node for OnFreeNode, although it was never initialised; the plain
  // node has no such mark.
  EXPECT_TRUE(withData->States.Contains(vsOnFreeNodeCallRequired));
  EXPECT_FALSE(plain->States.Contains(vsOnFreeNodeCallRequired));
  std::vector<PLazyNode> freed;
  tree.OnFreeNode = [&](TLazyTreeCore*, PLazyNode n) { freed.push_back(n); };
  tree.Clear();
  // Never initialised and untouched: freed without the event.
  EXPECT_EQ(freed, (std::vector<PLazyNode>{withData}));
}

TEST(Creation, UserDataNeedsEightBytes) {
  TLazyStringTreeCore tree;
  tree.SetNodeDataSize(4);
  TObject object;
  try {
    tree.AddChild(nullptr, &object);
    // FAIL returns from the test, so the count check at the end runs only after the assertion was
    // thrown.
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    // Whatever follows the prefix in the message is not compared.
    EXPECT_EQ(e.Message.rfind(L"TLazyStringTree: Cannot set initial user data because there is not enough user "
                              L"data space allocated.",
                              0),
              0u)
        << StringToUtf8(e.Message);
  }
  // The size is checked before a node is linked in, so the failed call leaves the tree empty.
  EXPECT_EQ(tree.RootNodeCount(), 0u);
}

TEST(Creation, SetChildCountGrowsAndShrinksFromTheEnd) {
  std::vector<uint32_t> freed;  // outlives the tree, whose nodes it records
  TLazyTreeCore tree;
  tree.SetRootNodeCount(1);
  PLazyNode parent = tree.GetFirstNoInit();
  tree.SetChildCount(parent, 2);
  std::vector<TChangeReason> reasons;
  tree.OnStructureChange = [&](TLazyTreeCore*, PLazyNode n, TChangeReason r) {
    EXPECT_EQ(n, parent);
    reasons.push_back(r);
  };
  // The count is the new total, not an increment: going from 2 to 5 appends three children with
  // indexes 2, 3 and 4.
  tree.SetChildCount(parent, 5);
  std::vector<uint32_t> indexes;
  for (PLazyNode c = parent->FirstChild; c; c = c->NextSibling) indexes.push_back(c->Index);
  EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  for (PLazyNode c = parent->FirstChild; c; c = c->NextSibling) tree.GetNodeData(c);  // all need OnFreeNode
  tree.OnFreeNode = [&](TLazyTreeCore*, PLazyNode n) { freed.push_back(n->Index); };
  // Going from 5 to 1 frees indexes 4, 3, 2 and 1 in that order, so the first child survives with
  // its index unchanged.
  tree.SetChildCount(parent, 1);
  EXPECT_EQ(freed, (std::vector<uint32_t>{4, 3, 2, 1}));
  // The latest reason is still crChildAdded after the shrink, so a handler cannot count on
  // crChildDeleted to notice that SetChildCount removed nodes.
  EXPECT_EQ(reasons.back(), crChildAdded);
  EXPECT_EQ(CheckTreeInvariants(tree), "");

  // Count 0 keeps the flag: the children are asked for again later.
  tree.SetChildCount(parent, 0);
  EXPECT_TRUE(parent->States.Contains(vsHasChildren));
  EXPECT_EQ(parent->ChildCount, 0u);
  int asked = 0;
  tree.OnInitChildren = [&](TLazyTreeCore*, PLazyNode, uint32_t& count) {
    ++asked;
    count = 2;
  };
  // With vsHasChildren set and a count of 0, asking for the first child fires OnInitChildren once,
  // and the 2 it returns creates the children.
  EXPECT_NE(tree.GetFirstChild(parent), nullptr);
  EXPECT_EQ(asked, 1);
  // Destroying the tree frees its nodes as well and would call the handler again.
  tree.OnFreeNode = nullptr;
}

TEST(Creation, DeleteNodeRenumbersAndReportsBeforeItGoes) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(3);
  PLazyNode first = tree.GetFirstNoInit(), second = first->NextSibling, third = second->NextSibling;
  std::vector<std::pair<PLazyNode, TChangeReason>> reports;
  bool secondStillLinked = false;
  tree.OnStructureChange = [&](TLazyTreeCore*, PLazyNode n, TChangeReason r) {
    reports.push_back({n, r});
    // The size is 1 only during the first report, so the later report from Clear cannot overwrite
    // what was seen while second was being deleted.
    if (reports.size() == 1) secondStillLinked = first->NextSibling == second;
  };
  tree.DeleteNode(second);
  ASSERT_EQ(reports.size(), 1u);
  // DeleteNode reports the parent of the deleted node, and for a top-level node that is nullptr
  // rather than the root node.
  EXPECT_EQ(reports[0], std::make_pair(PLazyNode(nullptr), crChildDeleted));
  EXPECT_TRUE(secondStillLinked);
  // The third node moves from index 2 to 1 to close the gap.
  EXPECT_EQ(third->Index, 1u);
  // DeleteChildren reports afterwards, with the node itself (the root too).
  tree.Clear();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_pair(tree.RootNode(), crChildDeleted));
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

TEST(Creation, DeletingTheFocusedNodeMovesTheFocusToNil) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(2);
  PLazyNode n = tree.GetFirst();
  tree.SetFocusedNode(n);
  std::vector<PLazyNode> focus;
  tree.OnFocusChanged = [&](TLazyTreeCore*, PLazyNode f, TColumnIndex) { focus.push_back(f); };
  tree.DeleteNode(n);
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  // The handler was installed after the focus was set, so the single nullptr entry comes from the
  // deletion alone.
  EXPECT_EQ(focus, (std::vector<PLazyNode>{nullptr}));
}

TEST(Creation, ReadOnlyRefusesStructureChangesButNotDestruction) {
  int freed = 0;
  {
    TLazyTreeCore tree;
    tree.OnFreeNode = [&](TLazyTreeCore*, PLazyNode) { ++freed; };
    tree.SetRootNodeCount(3);
    // The empty walk is there for its side effect: GetFirst and GetNext initialise the nodes,
    // without which the destructor would free them with no event and the final count would stay 0.
    for (PLazyNode n = tree.GetFirst(); n; n = tree.GetNext(n)) {
    }
    tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toReadOnly);
    tree.Clear();
    // A refused AddChild returns nullptr instead of throwing, so callers have to check the result.
    EXPECT_EQ(tree.AddChild(nullptr), nullptr);
    tree.DeleteNode(tree.GetFirstNoInit());
    tree.SetChildCount(nullptr, 10);
    EXPECT_EQ(tree.RootNodeCount(), 3u);
    EXPECT_EQ(freed, 0);
  }
  // The inner scope has ended by now, so the destructor has run: it frees the 3 nodes with their
  // events even though toReadOnly is still set.
  EXPECT_EQ(freed, 3);
}

// The last child of an expanded, visible parent: after it goes, the parent
// is collapsed, and the row of the child must be gone from VisibleCount.
TEST(Creation, DeletingTheOnlyChildOfAnExpandedParentLowersVisibleCount) {
  TLazyTreeCore tree;
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
    if (!parent) s.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 1; };
  tree.SetRootNodeCount(2);
  PLazyNode parent = tree.GetFirst();
  tree.ToggleNode(parent);
  // Two top-level rows plus the one child of the expanded parent.
  EXPECT_EQ(tree.VisibleCount(), 3u);
  tree.DeleteNode(parent->FirstChild);
  EXPECT_FALSE(parent->States.Contains(vsExpanded));
  EXPECT_EQ(tree.VisibleCount(), 2u);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
  tree.Clear();
  EXPECT_EQ(tree.VisibleCount(), 0u);
}

// Every field naming a node forgets it when the node is freed, so nothing
// later writes through a stale pointer (AddressSanitizer watches the slab).
TEST(Creation, FreeingANodeClearsEveryFieldThatNamesIt) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(3);
  PLazyNode n = tree.GetFirst();
  PLazyNode next = n->NextSibling;
  tree.SetFocusedNode(n);
  tree.SetCheckNode(n);
  tree.SetCurrentHotNode(n);
  tree.SetDropTargetNode(n);
  tree.SetLastSearchNode(n);
  tree.SetLastVCLDragTarget(n);
  tree.SetLastSelected(n);
  // The open bracket holds back the change and structure notifications, which keeps n recorded as
  // a pending node when it is deleted.
  tree.BeginUpdate();
  tree.Change(n);
  tree.StructureChange(n, crIgnore);
  tree.DeleteNode(n);
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  EXPECT_EQ(tree.CheckNode(), nullptr);
  EXPECT_EQ(tree.CurrentHotNode(), nullptr);
  EXPECT_EQ(tree.DropTargetNode(), nullptr);
  EXPECT_EQ(tree.LastSearchNode(), nullptr);
  EXPECT_EQ(tree.LastVCLDragTarget(), nullptr);
  EXPECT_EQ(tree.LastSelected(), nullptr);
  EXPECT_EQ(tree.LastChangedNode(), nullptr);
  EXPECT_EQ(tree.LastStructureChangeNode(), nullptr);
  EXPECT_EQ(tree.RangeAnchor(), nullptr);
  std::vector<PLazyNode> changed;
  // Installed only after the deletion, so it records just what EndUpdate delivers.
  tree.OnChange = [&](TLazyTreeCore*, PLazyNode c) { changed.push_back(c); };
  tree.EndUpdate();
  // The pending change comes with nil: its node is gone.
  EXPECT_EQ(changed, (std::vector<PLazyNode>{nullptr}));
  EXPECT_TRUE(tree.IsLiveNode(next));
}

TEST(Creation, DeletingASelectedNodeUpdatesTheSelection) {
  TLazyTreeCore tree;
  // Without toMultiSelect the three nodes could not be selected together.
  tree.TreeOptions().SetSelectionOptions({toMultiSelect});
  tree.SetRootNodeCount(4);
  PLazyNode a = tree.GetFirst(), b = tree.GetNext(a), c = tree.GetNext(b);
  tree.SetSelected(a, true);
  tree.SetSelected(b, true);
  tree.SetSelected(c, true);
  EXPECT_EQ(tree.SelectedCount(), 3);
  tree.DeleteNode(b);  // outside a bracket
  EXPECT_EQ(tree.SelectedCount(), 2);
  tree.BeginUpdate();
  tree.DeleteNode(a);  // inside: marked, packed at the end
  tree.EndUpdate();
  EXPECT_EQ(tree.SelectedCount(), 1);
  // A locked selection still forgets nodes that go away.
  tree.SelectionLocked = true;
  tree.DeleteNode(c);
  tree.SelectionLocked = false;
  EXPECT_EQ(tree.SelectedCount(), 0);
  EXPECT_EQ(CheckTreeInvariants(tree), "");
}

}  // namespace
