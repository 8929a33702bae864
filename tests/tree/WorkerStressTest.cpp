// Two large trees validated by the worker thread while the main thread
// changes them at random; at quiet points the cache answers as a plain
// walk does. Built natively under ThreadSanitizer too (scripts/test).
#include <cstdlib>
#include <random>

#include "TreeTestSupport.h"

namespace {

// Wraps one tree with random changes and a check of its cache. The constructor fills and expands
// the tree, Step makes one random change or lookup and returns its name for the failure message,
// and Check waits for the cache and compares it with a plain walk, returning an empty string when
// all agrees. The random generator belongs to the caller and is shared, so it must outlive this
// object.
struct TStressTree {
  TStressTree(bool variable, std::mt19937& rng) : rng(rng) {
    tree.SetNodeDataSize(8);
    tree.OnInitNode = [](TLazyTreeCore*, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
      if (!parent && node->Index % 10 == 0) s.Include(ivsHasChildren);
    };
    tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 90; };
    tree.OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      // Both remainders lie in 0..100, so the difference cannot overflow. Nodes whose indexes are
      // 101 apart compare as equal, which gives the sort ties as well.
      r = static_cast<int32_t>((a->Index * 7919u) % 101) - static_cast<int32_t>((b->Index * 7919u) % 101);
    };
    if (variable) {
      tree.TreeOptions().SetMiscOptions(tree.MiscOptions() + toVariableNodeHeight);
      tree.OnMeasureItem = [](TLazyTreeCore*, TCanvas*, PLazyNode node, int32_t& h) {
        // Heights run from 12 to 20, so a node's top cannot be had by multiplying its index.
        h = 12 + static_cast<int32_t>(node->Index % 9);
      };
    }
    // 5,000 top-level nodes, every tenth with 90 children: 50,000 nodes.
    tree.SetRootNodeCount(5000);
    tree.FullExpand();
  }

  PLazyNode RandomVisible() {
    // The root's total includes its own height; without it, what is left is the height of the
    // visible nodes. Picking a position in that range makes tall nodes likelier, and an empty tree
    // must return before the modulo by zero.
    uint64_t total = tree.RootNode()->TotalHeight - tree.RootNode()->NodeHeight;
    if (total == 0) return nullptr;
    return tree.GetNodeAt(0, static_cast<int64_t>(rng() % total), false, top);
  }
  PLazyNode RandomTop() {
    if (tree.RootNodeCount() == 0) return nullptr;
    // Picks without initialising nodes, so that choosing one does not itself change the tree.
    PLazyNode n = tree.GetFirstNoInit();
    for (uint32_t k = rng() % tree.RootNodeCount(); k > 0 && n; --k) n = n->NextSibling;
    return n;
  }

  std::string Step() {
    int op = static_cast<int>(rng() % 8);
    switch (op) {
      case 0:
        if (PLazyNode n = RandomTop()) tree.ToggleNode(n);
        return "toggle";
      case 1:
        // Gives single nodes heights from 10 to 39, in the fixed tree too.
        if (PLazyNode n = RandomVisible()) tree.SetNodeHeight(n, 10 + rng() % 30);
        return "height";
      case 2:
        if (PLazyNode n = RandomVisible()) tree.DeleteNode(n);
        return "delete";
      case 3:
        tree.AddChild(rng() % 2 ? nullptr : RandomTop());
        return "add";
      case 4:
        tree.Sort(rng() % 3 ? RandomTop() : nullptr, 0, rng() % 2 ? sdAscending : sdDescending);
        return "sort";
      case 5:
        if (PLazyNode n = RandomVisible()) tree.ReinitNode(n, false);
        return "reinit";
      case 6:
        if (PLazyNode n = RandomVisible()) {
          int64_t t = 0;
          // Looks a node up by its own top. The result is dropped here, as Check compares the
          // answers.
          tree.GetNodeAt(0, tree.GetDisplayRect(n, ColumnNone, false).Top, false, t);
        }
        return "lookup";
      default:
        // Up to three toggles inside one update, picked afresh each time.
        tree.BeginUpdate();
        for (int i = 0; i < 3; ++i)
          if (PLazyNode n = RandomTop()) tree.ToggleNode(n);
        tree.EndUpdate();
        return "bracket";
    }
  }

  // The cache agrees with a walk from the top: entries and lookups.
  std::string Check() {
    // The entries may be read only once the worker has finished with this tree.
    if (!WaitForCache(tree))
      return "the cache never became valid: states " + std::to_string(tree.TreeStates().Bits()) + " visible " +
             std::to_string(tree.VisibleCount()) + " current " +
             std::to_string(WorkerThread()->CurrentTree() == &tree);
    std::map<PLazyNode, int64_t> tops;
    int64_t t = 0;
    for (PLazyNode n = tree.GetFirstVisibleNoInit(nullptr, true, false); n; n = tree.GetNextVisibleNoInit(n, true)) {
      // A node's top is the sum of the heights before it: heights 12 and 13 give tops 0 and 12,
      // and t ends at 25, the full height.
      tops[n] = t;
      t += n->NodeHeight;
    }
    for (const TCacheEntry& e : tree.PositionCache()) {
      // The cached pointer serves only as a key and is not followed, so an entry for a deleted
      // node is reported rather than read.
      auto it = tops.find(e.Node);
      if (it == tops.end() || static_cast<uint64_t>(it->second) != e.AbsoluteTop) return "a cache entry is stale";
    }
    for (int i = 0; i < 200; ++i) {
      // The extra 100 also tries positions below the last node, where both lookups must give null,
      // and keeps the modulo from zero when the tree is empty.
      int64_t y = static_cast<int64_t>(rng() % static_cast<uint64_t>(t + 100));
      int64_t walkTop = -1, cacheTop = -1;
      PLazyNode expected = NodeAtByWalk(tree, y, &walkTop);
      PLazyNode got = tree.GetNodeAt(0, y, false, cacheTop);
      if (got != expected || (got && walkTop != cacheTop)) return "GetNodeAt differs at " + std::to_string(y);
      if (got && tree.GetDisplayRect(got, ColumnNone, false).Top != walkTop) return "GetDisplayRect differs";
    }
    std::string err = CheckTreeInvariants(tree);
    return err.empty() ? "" : "invariants: " + err;
  }

  std::mt19937& rng;
  int64_t top = 0;
  TLazyTreeCore tree;
};

TEST(WorkerStress, TwoTreesChangedWhileTheWorkerValidatesThem) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("KOV_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  // Printed and flushed before the work starts, so the seed is known even after a crash. Setting
  // it again repeats the random choices, but not the timing of the threads.
  std::cout << "KOV_SEED=" << seed << std::endl;
  std::mt19937 rng(seed);
  TStressTree fixed(false, rng), variable(true, rng);
  for (int i = 0; i < 150; ++i) {
    TStressTree& t = rng() % 2 ? fixed : variable;
    std::string what = t.Step();
    // Now and then the worker gets a moment, so that changes meet running walks.
    if (rng() % 3 == 0) {
      // Waits up to 3 ms, servicing main thread calls all the while instead of sleeping.
      auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 3000);
      while (std::chrono::steady_clock::now() < end) TMainThreadCalls::Instance().Service();
    }
    // Checks after steps 30, 60 and so on up to 150, the last step. Both trees are checked,
    // whichever one changed last.
    if (i % 30 == 29) {
      ASSERT_EQ(fixed.Check(), "") << "KOV_SEED=" << seed << " step " << i << " (" << what << ")";
      ASSERT_EQ(variable.Check(), "") << "KOV_SEED=" << seed << " step " << i << " (" << what << ")";
    }
  }
}

}  // namespace
