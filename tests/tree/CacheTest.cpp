// The position cache and its worker thread.
#include "TreeTestSupport.h"

namespace {

TEST(Cache, EntryCount) {
  struct Case {
    uint32_t visible;
    int entries;
  };
  TLazyTreeCore tree;
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{2000, 1}, Case{2001, 2}, Case{4001, 3}}) {
    TLazyTreeTestAccess::VisibleCount(tree) = c.visible;
    EXPECT_EQ(tree.CacheEntryCount(), c.entries) << c.visible;
  }
  TLazyTreeTestAccess::VisibleCount(tree) = 0;
}

TEST(Cache, TwoThousandNodesOrFewerNeedNoCache) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(2000);
  EXPECT_FALSE(WaitForCache(tree, std::chrono::milliseconds(50)));
  EXPECT_FALSE(tree.HasState(tsValidating));
  tree.SetRootNodeCount(2001);
  ASSERT_TRUE(WaitForCache(tree));
  ASSERT_EQ(tree.PositionCache().size(), 2u);
  EXPECT_EQ(tree.PositionCache()[0].Node->Index, 0u);
  EXPECT_EQ(tree.PositionCache()[0].AbsoluteTop, 0u);
  EXPECT_EQ(tree.PositionCache()[1].Node->Index, 2000u);
  EXPECT_EQ(tree.PositionCache()[1].AbsoluteTop, 2000u * 18);
}

TEST(Cache, LookupsStartFromTheCache) {
  TLazyTreeCore tree;
  tree.SetRootNodeCount(4001);
  ASSERT_TRUE(WaitForCache(tree));
  std::vector<uint64_t> tops;
  for (const TCacheEntry& e : tree.PositionCache()) tops.push_back(e.AbsoluteTop);
  EXPECT_EQ(tops, (std::vector<uint64_t>{0, 36000, 72000}));
  int64_t top = -1;
  PLazyNode n = tree.GetNodeAt(0, 36017, false, top);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Index, 2000u);
  EXPECT_EQ(top, 36000);
  // Below the last row: nothing, and the top is left alone.
  top = -1;
  EXPECT_EQ(tree.GetNodeAt(0, 4001 * 18, false, top), nullptr);
  EXPECT_EQ(top, -1);
  EXPECT_EQ(tree.GetNodeAt(0, -5)->Index, 0u);
  // The display rectangle of the last row, from its cache entry.
  PLazyNode last = tree.GetLastNoInit();
  EXPECT_EQ(tree.GetDisplayRect(last, ColumnNone, false).Top, 4000 * 18);
}

TEST(Cache, AWalkMeetingFewerNodesEndsWithTheLastNodeAtItsOwnTop) {
  TLazyTreeCore tree;
  tree.BeginUpdate();
  tree.SetRootNodeCount(2500);
  // The count promises more rows than the walk will meet.
  TLazyTreeTestAccess::VisibleCount(tree) = 7000;
  tree.SetTreeStates(tree.TreeStates() - tsStopValidation);
  ASSERT_TRUE(TLazyTreeTestAccess::BuildCache(tree));
  TLazyTreeTestAccess::VisibleCount(tree) = 2500;
  const TCache& cache = tree.PositionCache();
  ASSERT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache[2].Node, tree.GetLastNoInit());
  EXPECT_EQ(cache[2].AbsoluteTop, 2499u * 18);
  tree.SetTreeStates(tree.TreeStates() + tsUseCache);
  int64_t top0 = 0;
  EXPECT_EQ(tree.GetNodeAt(0, 2499 * 18 + 17, false, top0), tree.GetLastNoInit());
  int64_t top = 0;
  EXPECT_EQ(tree.GetNodeAt(0, 2500 * 18 + 5, false, top), nullptr);
  tree.SetTreeStates(tree.TreeStates() - tsUseCache);
  tree.EndUpdate();
}

// A tree whose heights are measured on demand: the walk asks the main
// thread for each unmeasured node and waits, which lets a test hold it.
struct TVariableTree {
  TVariableTree() {
    tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toVariableNodeHeight);
    tree.OnMeasureItem = [this](TLazyTreeCore*, TCanvas*, PLazyNode node, int32_t& h) {
      ++measured;
      h = 10 + static_cast<int32_t>(node->Index % 7);
    };
    tree.BeginUpdate();
    tree.SetRootNodeCount(3000);
    // Unmeasured again, so that the walk has to ask.
    tree.ReinitNode(nullptr, true);
    tree.EndUpdate();
  }
  // Lets the worker reach its first measurement.
  void HoldTheWalk() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!tree.HasState(tsValidating) && std::chrono::steady_clock::now() < end) {
      TMainThreadCalls::Instance().Service();
      TMainThreadCalls::Instance().Wait(std::chrono::milliseconds(1));
    }
  }
  void ExpectCacheAnswersLikeAWalk() {
    ASSERT_TRUE(WaitForCache(tree));
    int64_t top = 0;
    for (PLazyNode n = tree.GetFirstVisibleNoInit(nullptr, true, false); n; n = tree.GetNextVisibleNoInit(n, true)) {
      int64_t found = -1;
      ASSERT_EQ(tree.GetNodeAt(0, top + n->NodeHeight / 2, false, found), n) << "at " << top;
      ASSERT_EQ(found, top);
      top += n->NodeHeight;
    }
  }
  int measured = 0;
  TLazyTreeCore tree;
};

TEST(Cache, DeletingANodeWhileTheWalkRunsStopsIt) {
  TVariableTree t;
  t.HoldTheWalk();
  ASSERT_TRUE(t.tree.HasState(tsValidating));
  // When the node is freed, the walk has let go of the tree.
  bool freedWhileWalking = true;
  t.tree.OnFreeNode = [&](TLazyTreeCore*, PLazyNode) {
    freedWhileWalking = t.tree.HasState(tsValidating) || WorkerThread()->CurrentTree() == &t.tree;
  };
  t.tree.DeleteNode(t.tree.GetFirstNoInit());
  t.tree.OnFreeNode = nullptr;
  EXPECT_FALSE(freedWhileWalking);
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");
  t.ExpectCacheAnswersLikeAWalk();
}

TEST(Cache, AHeightSetWhileTheWalkRunsIsNotLost) {
  TVariableTree t;
  t.HoldTheWalk();
  ASSERT_TRUE(t.tree.HasState(tsValidating));
  // A node the walk has not reached yet, and one it has.
  PLazyNode late = t.tree.GetLastNoInit();
  t.tree.SetNodeHeight(late, 90);
  t.tree.SetNodeHeight(t.tree.GetFirstNoInit(), 70);
  t.ExpectCacheAnswersLikeAWalk();
  EXPECT_EQ(CheckTreeInvariants(t.tree), "");
}

TEST(Cache, TreesQueuedTogetherAreValidatedOneAfterTheOther) {
  TLazyTreeCore a;
  auto b = std::make_unique<TLazyTreeCore>();
  a.SetRootNodeCount(3000);
  b->SetRootNodeCount(3000);
  // b is destroyed while queued or being validated: it leaves the worker.
  b.reset();
  ASSERT_TRUE(WaitForCache(a));
  EXPECT_EQ(a.PositionCache().size(), 2u);
}

TEST(Cache, CompareNodeOrder) {
  TLazyTreeCore tree;
  tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode, TLazyNodeInitStates& s) {
    if (!parent) s.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& c) { c = 3; };
  tree.SetRootNodeCount(2);
  PLazyNode parent = tree.GetFirst();
  PLazyNode first = tree.GetFirstChild(parent), third = tree.GetLastChild(parent);
  EXPECT_EQ(tree.CompareNodeOrder(first, parent, false), 1);
  EXPECT_EQ(tree.CompareNodeOrder(parent, first, false), -1);
  EXPECT_EQ(tree.CompareNodeOrder(third, first, false), 2);
  EXPECT_EQ(tree.CompareNodeOrder(first, tree.GetLastNoInit(), false), -1);
  tree.TreeOptions().SetPaintOptions(tree.PaintOptions() + toChildrenAbove);
  EXPECT_EQ(tree.CompareNodeOrder(first, parent, true), -1);
  EXPECT_EQ(tree.CompareNodeOrder(first, parent, false), 1);
  EXPECT_THROW(tree.CompareNodeOrder(nullptr, first, false), EAssertionFailed);
}

}  // namespace
