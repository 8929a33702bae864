// The position cache (every 2000th visible node with its top), rebuilt by
// the shared worker thread, and the lookups that start from it.
#include "tree/LazyTrees.WorkerThread.h"
#include "tree/LazyTrees.h"

int TLazyTreeCore::CacheEntryCount() const {
  if (visibleCount_ < 2) return 0;
  return static_cast<int>((visibleCount_ + CacheThreshold - 1) / CacheThreshold);
}

void TLazyTreeCore::StopValidation() {
  // Every walk that began before this is out of date from now on.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  DoStateChange({tsStopValidation}, {tsUseCache});
  TWorkerThread* worker = WorkerThread();
  if (!worker) return;
  if (!queued_.load() && worker->CurrentTree() != this) return;
  bool wasValidating = HasState(tsValidating);
  worker->RemoveTree(this);
  if (wasValidating) MarkCacheStale();
}

void TLazyTreeCore::RequestCacheBuild() {
  StopValidation();
  startIndex_ = 0;
  TWorkerThread* worker = WorkerThread();
  if (HasState(tsValidationNeeded) && visibleCount_ > CacheThreshold && worker) worker->AddTree(this);
}

void TLazyTreeCore::ApplyWorkerStateChange(TLazyTreeStates enter, TLazyTreeStates leave, uint64_t generation) {
  // A walk older than the last StopValidation never makes its cache valid.
  if (generation != ValidationGeneration()) enter.Exclude(tsUseCache);
  DoStateChange(enter, leave);
  if (leave.Contains(tsValidating)) host_->RepositionEditor();
}

bool TLazyTreeCore::WalkStopped(uint64_t generation) const {
  return HasState(tsStopValidation) || generation_.load(std::memory_order_acquire) != generation;
}

void TLazyTreeCore::MeasureForWorker(PLazyNode node, uint64_t generation) {
  // Runs on the main thread while the walk waits; the node may be gone when
  // the tree changed since the walk met it.
  if (generation != ValidationGeneration()) return;
  ++servicingWorkerCall_;
  struct Guard {
    TLazyTreeCore* t;
    ~Guard() {
      --t->servicingWorkerCall_;
      t->workerMeasuredNode_ = nullptr;
    }
  } guard{this};
  if (!node->States.Contains(vsInitialized)) InitNode(node);
  if (generation != ValidationGeneration() || node->States.Contains(vsHeightMeasured)) return;
  node->States.Include(vsHeightMeasured);
  int32_t height = node->NodeHeight;
  DoMeasureItem(host_->Canvas(), node, height);
  if (generation != ValidationGeneration()) return;
  workerMeasuredNode_ = node;
  SetNodeHeight(node, static_cast<uint32_t>(height < 0 ? 0 : height));
}

uint32_t TLazyTreeCore::WorkerNodeHeight(PLazyNode node, uint64_t generation) {
  TLazyNodeStates s = node->States.Get();
  if (!MiscOptions().Contains(toVariableNodeHeight) || s.Contains(vsDeleting) ||
      (s.Contains(vsInitialized) && s.Contains(vsHeightMeasured)))
    return node->NodeHeight;
  // Initialising and measuring fire events: they run on the main thread.
  if (!host_->SendToMainThread([&] { MeasureForWorker(node, generation); })) return node->NodeHeight;
  if (WalkStopped(generation)) return 0;
  return node->NodeHeight;
}

bool TLazyTreeCore::BuildPositionCache(uint64_t generation) {
  if (WalkStopped(generation)) return false;
  positionCache_.clear();
  positionCache_.resize(static_cast<size_t>(CacheEntryCount()));
  size_t index = 0;
  uint64_t top = 0, count = 0;
  PLazyNode last = nullptr;
  uint64_t lastTop = 0;
  for (PLazyNode node = GetFirstVisibleNoInit(nullptr, true, false); node;
       node = GetNextVisibleNoInit(node, true)) {
    if (WalkStopped(generation)) return false;
    if (count % CacheThreshold == 0 && index < positionCache_.size()) positionCache_[index++] = {node, top};
    uint32_t height = WorkerNodeHeight(node, generation);
    if (WalkStopped(generation)) return false;
    last = node;
    lastTop = top;
    top += height;
    ++count;
  }
  if (WalkStopped(generation)) return false;
  if (index < positionCache_.size()) {
    // Fewer nodes than the count promised: the last one closes the cache
    // with its own top, so that a position below it finds nothing.
    positionCache_.resize(index);
    if (last && (index == 0 || positionCache_[index - 1].Node != last)) positionCache_.push_back({last, lastTop});
  }
  if (count == 0) return false;
  if (MiscOptions().Contains(toVariableNodeHeight))
    host_->SendToMainThread([&] {
      if (generation == ValidationGeneration()) host_->UpdateScrollBars(true);
    });
  return !WalkStopped(generation);
}

namespace {
// The last entry not after the place sought (`after` says whether an entry
// lies after it); nil with position 0 when none.
template <class After>
PLazyNode LastEntryNotAfter(const TCache& cache, uint64_t& currentPos, After after) {
  int64_t lo = 0, hi = static_cast<int64_t>(cache.size()) - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    if (after(cache[static_cast<size_t>(mid)]))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  if (lo == 0) {
    currentPos = 0;
    return nullptr;
  }
  const TCacheEntry& e = cache[static_cast<size_t>(lo - 1)];
  currentPos = e.AbsoluteTop;
  return e.Node;
}
}  // namespace

PLazyNode TLazyTreeCore::FindCacheEntry(uint64_t position, uint64_t& currentPos) const {
  return LastEntryNotAfter(positionCache_, currentPos, [&](const TCacheEntry& e) { return position < e.AbsoluteTop; });
}

PLazyNode TLazyTreeCore::FindCacheEntry(PLazyNode node, uint64_t& currentPos) const {
  return LastEntryNotAfter(positionCache_, currentPos,
                           [&](const TCacheEntry& e) { return CompareNodeOrder(e.Node, node, false) > 0; });
}

int TLazyTreeCore::CompareNodeOrder(PLazyNode node1, PLazyNode node2, bool considerChildrenAbove) const {
  LT_ASSERT(node1 && node2, L"Nodes must never be nil.");
  if (node1 == node2) return 0;
  int childFirst = considerChildrenAbove && PaintOptions().Contains(toChildrenAbove) ? -1 : 1;
  if (HasAsParent(node1, node2)) return childFirst;
  if (HasAsParent(node2, node1)) return -childFirst;
  uint32_t level1 = GetNodeLevel(node1), level2 = GetNodeLevel(node2);
  while (level1 > level2) {
    node1 = node1->Parent;
    --level1;
  }
  while (level2 > level1) {
    node2 = node2->Parent;
    --level2;
  }
  while (node1->Parent != node2->Parent) {
    node1 = node1->Parent;
    node2 = node2->Parent;
  }
  return static_cast<int>(static_cast<int64_t>(node1->Index) - static_cast<int64_t>(node2->Index));
}
