// Speed and memory of the tree model with 1,000,000 and 10,000,000 nodes
// (a string tree with the default user data size): building and expanding,
// validating the position cache, locating the last row with and without
// the cache, sorting beside std::stable_sort, and clearing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "tree/LazyTrees.WorkerThread.h"
#include "tree/LazyTreesStringTree.h"

namespace {

// Resident memory of the process in bytes.
int64_t ResidentBytes() {
  // The second field of statm is the resident size in pages, turned into bytes below on the basis
  // of 4096-byte pages. If the file cannot be read, the result is 0.
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096;
}

// The key depends only on the node's address and the salt, so it can be computed again without
// reading the node. Each step can be reversed, so nodes at different 8-byte aligned addresses
// never share a key and the sorts meet no ties.
uint64_t Key(PLazyNode n, uint64_t salt) {
  uint64_t x = (reinterpret_cast<uintptr_t>(n) >> 3) ^ salt;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

// N / 1000 parents with 999 children each, all expanded; the user data
// holds a pseudo-random key.
struct TBenchTree {
  explicit TBenchTree(uint32_t n) {
    tree.OnInitNode = [](TLazyTreeCore* t, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& s) {
      // Only nodes without a parent announce children, which keeps the tree at two levels.
      if (!parent) s.Include(ivsHasChildren);
      *t->GetNodeData<uint64_t>(node) = Key(node, 0);
    };
    // A parent and its 999 children make 1000 nodes, so n = 1,000,000 gives 1000 parents and
    // exactly n nodes. n has to be a multiple of 1000.
    tree.OnInitChildren = [](TLazyTreeCore*, PLazyNode, uint32_t& count) { count = 999; };
    tree.OnCompareNodes = [](TLazyTreeCore*, PLazyNode a, PLazyNode b, TColumnIndex, int32_t& r) {
      // The comparison reads the key directly from behind the node header. Rekey writes to the
      // same offset, and the two must stay in step.
      uint64_t ka = *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(a) + NodeHeaderSize);
      uint64_t kb = *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(b) + NodeHeaderSize);
      // Compared in steps, as the difference of two 64-bit keys would not fit the 32-bit result.
      r = ka < kb ? -1 : ka > kb ? 1 : 0;
    };
    int64_t before = ResidentBytes();
    auto start = std::chrono::steady_clock::now();
    tree.SetRootNodeCount(n / 1000);
    // Expanding initialises the parents and creates their children, so the time measured covers
    // the event handlers as well.
    tree.FullExpand();
    buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Growth of the whole process, whereas the slab figure below counts only what the node
    // allocator took.
    residentPerNode = static_cast<double>(ResidentBytes() - before) / n;
    slabPerNode = static_cast<double>(tree.NodeSlab().BytesAllocated()) / n;
  }
  bool WaitForCache() {
    // Both conditions are needed: the cache in use and no validation still running. Main-thread
    // calls are serviced in the loop because this thread would otherwise block the ones queued for
    // it.
    while (!(tree.HasState(tsUseCache) && !tree.HasState(tsValidating))) {
      TMainThreadCalls::Instance().Service();
      TMainThreadCalls::Instance().Wait(std::chrono::microseconds(200));
    }
    return true;
  }
  PLazyNode LastRow() { return tree.GetLastVisibleNoInit(); }
  int64_t LastRowTop() {
    // The root's total includes its own height, which is no visible row. With a million rows of 18
    // this leaves 18,000,000, and the last row starts at 17,999,982. That row must have the
    // default height.
    uint64_t total = tree.RootNode()->TotalHeight - tree.RootNode()->NodeHeight;
    return static_cast<int64_t>(total) - tree.DefaultNodeHeight();
  }

  TLazyStringTreeCore tree;
  double buildSeconds = 0, residentPerNode = 0, slabPerNode = 0;
};

// Lookups with the cache valid, or (off) as a tree without one walks.
struct TCacheUse {
  TCacheUse(TBenchTree& t, bool on) : t(t), on(on) {
    // Waits even when the cache is to be off, so that no validation is running during the lookups
    // or sets the state again.
    t.WaitForCache();
    if (!on) t.tree.SetTreeStates(t.tree.TreeStates() - tsUseCache);
  }
  ~TCacheUse() {
    // Only the flag was cleared and lookups change no heights, so the cache can be put back to use
    // without validating it again.
    if (!on) t.tree.SetTreeStates(t.tree.TreeStates() + tsUseCache);
  }
  TBenchTree& t;
  bool on;
};

std::map<uint32_t, std::unique_ptr<TBenchTree>>& Trees() {
  static std::map<uint32_t, std::unique_ptr<TBenchTree>> trees;
  return trees;
}

// Builds the tree on first request and then hands out the same one, so a benchmark works on the
// state the earlier ones left.
TBenchTree& TreeOf(uint32_t n) {
  auto& t = Trees()[n];
  if (!t) t = std::make_unique<TBenchTree>(n);
  return *t;
}

void BM_BuildAndFullExpand(benchmark::State& state) {
  auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // Drops the tree kept for this size first, so that two of them never exist side by side.
    Trees().erase(n);
    auto t = std::make_unique<TBenchTree>(n);
    // Reports the time the constructor took for building alone, which is why this benchmark is
    // registered with UseManualTime.
    state.SetIterationTime(t->buildSeconds);
    state.counters["bytes_per_node"] = t->residentPerNode;
    state.counters["slab_bytes_per_node"] = t->slabPerNode;
    // Kept for the benchmarks that follow, which then need not build it again.
    Trees()[n] = std::move(t);
  }
}

void BM_TimeUntilCacheIsUsed(benchmark::State& state) {
  TBenchTree& t = TreeOf(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // A height change anywhere makes the whole cache stale again.
    PLazyNode first = t.tree.GetFirstNoInit();
    // Switches between 18 and 19, so that every iteration really changes the height and makes the
    // cache stale.
    t.tree.SetNodeHeight(first, first->NodeHeight == 18 ? 19 : 18);
    t.WaitForCache();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_LastRowNodeAt(benchmark::State& state) {
  TBenchTree& t = TreeOf(static_cast<uint32_t>(state.range(0)));
  TCacheUse use(t, state.range(1) != 0);
  PLazyNode last = t.LastRow();
  // Five pixels below the row's top, so the lookup has to find the row from a point inside it and
  // not from its edge.
  int64_t y = t.LastRowTop() + 5;
  for (auto _ : state) {
    int64_t top = 0;
    PLazyNode n = t.tree.GetNodeAt(0, y, false, top);
    if (n != last) state.SkipWithError("wrong row");
    benchmark::DoNotOptimize(n);
  }
}

void BM_LastRowDisplayRect(benchmark::State& state) {
  TBenchTree& t = TreeOf(static_cast<uint32_t>(state.range(0)));
  TCacheUse use(t, state.range(1) != 0);
  PLazyNode last = t.LastRow();
  int64_t expected = t.LastRowTop();
  for (auto _ : state) {
    TTreeRect r = t.tree.GetDisplayRect(last, ColumnNone, false);
    if (r.Top != expected) state.SkipWithError("wrong top");
    benchmark::DoNotOptimize(r);
  }
}

// Fresh pseudo-random keys for every node (not timed).
void Rekey(TBenchTree& t, uint64_t salt) {
  for (PLazyNode n = t.tree.GetFirstNoInit(); n; n = t.tree.GetNextNoInit(n))
    *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(n) + NodeHeaderSize) = Key(n, salt);
}

void BM_SortTree(benchmark::State& state) {
  TBenchTree& t = TreeOf(static_cast<uint32_t>(state.range(0)));
  // Building used salt 0, so counting from 1 gives new keys from the first iteration on.
  uint64_t salt = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // Without new keys the second iteration would sort an order that is already sorted.
    Rekey(t, salt++);
    state.ResumeTiming();
    t.tree.SortTree(0, sdAscending, false);
  }
}

// The same keys in vectors: every sibling group apart, as the tree sorts
// them, and all of them in one vector.
void BM_StableSortKeys(benchmark::State& state) {
  TBenchTree& t = TreeOf(static_cast<uint32_t>(state.range(0)));
  bool grouped = state.range(1) != 0;
  uint64_t salt = 1;
  std::vector<std::vector<uint64_t>> groups;
  for (auto _ : state) {
    state.PauseTiming();
    Rekey(t, salt++);
    groups.clear();
    if (grouped) {
      std::vector<uint64_t> top;
      for (PLazyNode p = t.tree.GetFirstNoInit(); p; p = p->NextSibling) {
        // The increment above has moved salt on, so salt - 1 is the value the stored keys were
        // made with.
        top.push_back(Key(p, salt - 1));
        std::vector<uint64_t> g;
        for (PLazyNode c = p->FirstChild; c; c = c->NextSibling) g.push_back(Key(c, salt - 1));
        groups.push_back(std::move(g));
      }
      // The parents form a sibling group too: a million nodes give 1000 groups of 999 and this one
      // of 1000.
      groups.push_back(std::move(top));
    } else {
      std::vector<uint64_t> all;
      for (PLazyNode n = t.tree.GetFirstNoInit(); n; n = t.tree.GetNextNoInit(n)) all.push_back(Key(n, salt - 1));
      groups.push_back(std::move(all));
    }
    state.ResumeTiming();
    for (auto& g : groups) std::stable_sort(g.begin(), g.end());
    benchmark::DoNotOptimize(groups.data());
  }
}

void BM_Clear(benchmark::State& state) {
  auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Fetched with the timer stopped, as this may have to build the tree.
    TBenchTree& t = TreeOf(n);
    state.ResumeTiming();
    t.tree.Clear();
    state.PauseTiming();
    // The tree is empty now and of no use to others; with it gone, TreeOf builds a full one when
    // next asked.
    Trees().erase(n);
    state.ResumeTiming();
  }
}

const std::vector<int64_t> Sizes = {1000000, 10000000};

BENCHMARK(BM_BuildAndFullExpand)->ArgsProduct({Sizes})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeUntilCacheIsUsed)->ArgsProduct({Sizes})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastRowNodeAt)->ArgsProduct({Sizes, {1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastRowDisplayRect)->ArgsProduct({Sizes, {1}})->Unit(benchmark::kMicrosecond);
// Without the cache each lookup walks the nodes, hence the fixed three iterations and milliseconds
// instead of microseconds.
BENCHMARK(BM_LastRowNodeAt)->ArgsProduct({Sizes, {0}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastRowDisplayRect)->ArgsProduct({Sizes, {0}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTree)->ArgsProduct({Sizes})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortKeys)->ArgsProduct({Sizes, {1, 0}})->Iterations(3)->Unit(benchmark::kMillisecond);
// Stays last, since it destroys the trees that the benchmarks above share.
BENCHMARK(BM_Clear)->ArgsProduct({Sizes})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
