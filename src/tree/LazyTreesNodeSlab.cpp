/*
 * Serves requests from freed slots first and otherwise from the next untouched slot of the chunks,
 * which Reserve extends through AddChunk. Each hand-out and each return flips one bit in the
 * owning chunk; that bit answers IsLive and makes a double free throw. Chunks are found by binary
 * search over their base addresses. The slot size must be set before the first Allocate. Freeing
 * the last live slot gives every chunk back, and room reserved earlier goes with them.
 */
#include "tree/LazyTreesNodeSlab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rtl/SysUtils.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LT_POISON(p, n) ((void)(p), (void)(n))
#define LT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// Chunks grow from 64 slots to this many, so a small tree stays small and a
// big one needs few chunks.
constexpr size_t MaxChunkSlots = size_t{1} << 16;

[[noreturn]] void OutOfMemory() { throw EOutOfMemory(L"Out of memory"); }
}  // namespace

TNodeSlab::~TNodeSlab() { ReleaseAll(); }

void TNodeSlab::SetSlotSize(size_t bytes) {
  // 13 bytes become (13 + 7) / 8 * 8 = 16, while 16 stays 16.
  bytes = (bytes + 7) / 8 * 8;
  if (bytes == slotSize_) return;
  if (live_ != 0) throw EInvalidOperation(L"The node size cannot change while nodes exist");
  ReleaseAll();
  slotSize_ = bytes;
}

void TNodeSlab::ReleaseAll() {
  for (Chunk& c : chunks_) {
    LT_UNPOISON(c.base, c.slots * slotSize_);
    std::free(c.base);
  }
  chunks_.clear();
  byAddress_.clear();
  freeSlots_.clear();
  freeSlots_.shrink_to_fit();
  bump_ = bumpNext_ = 0;
  spare_ = 0;
  bytes_ = 0;
  nextChunkSlots_ = 64;
}

void TNodeSlab::AddChunk(size_t slots) {
  size_t bytes = slots * slotSize_;
  size_t bookkeeping = (slots + 63) / 64 * sizeof(uint64_t);
  if (limit_ != 0 && bytes_ + bytes + bookkeeping > limit_) OutOfMemory();
  // calloc: fresh pages come zeroed from the system, so slots need no clearing.
  auto* base = static_cast<uint8_t*>(std::calloc(slots, slotSize_));
  if (!base) OutOfMemory();
  try {
    chunks_.push_back({base, slots, std::vector<uint64_t>((slots + 63) / 64)});
    auto pos = std::upper_bound(byAddress_.begin(), byAddress_.end(), base,
                                [&](const uint8_t* b, size_t i) { return b < chunks_[i].base; });
    byAddress_.insert(pos, chunks_.size() - 1);
  } catch (const std::bad_alloc&) {
    // Memory may have run out before or after the chunk entered chunks_, so it is removed only if
    // the last entry is this one. byAddress_ then never names a missing chunk.
    if (!chunks_.empty() && chunks_.back().base == base) chunks_.pop_back();
    std::free(base);
    OutOfMemory();
  }
  LT_POISON(base, bytes);
  bytes_ += bytes + bookkeeping;
  spare_ += slots;
  nextChunkSlots_ = std::min(nextChunkSlots_ * 2, MaxChunkSlots);
}

void TNodeSlab::Reserve(size_t count) {
  if (slotSize_ == 0) throw EInvalidOperation(L"The node size is not set");
  if (freeSlots_.size() + spare_ >= count) return;
  size_t missing = count - freeSlots_.size() - spare_;
  while (missing > 0) {
    // From an empty slab a count of 1000 gives one chunk of 1000 slots; 100000 gives 65536 and
    // then 34464.
    size_t slots = std::max(nextChunkSlots_, std::min(missing, MaxChunkSlots));
    AddChunk(slots);
    missing = slots >= missing ? 0 : missing - slots;
  }
}

void* TNodeSlab::Allocate() {
  void* p;
  if (!freeSlots_.empty()) {
    p = freeSlots_.back();
    freeSlots_.pop_back();
    LT_UNPOISON(p, slotSize_);
    std::memset(p, 0, slotSize_);
  } else {
    if (spare_ == 0) Reserve(1);
    // Chunks are used up in the order they were added, so a full one is followed by the next
    // index. spare_ above zero guarantees that a chunk with room exists.
    while (bumpNext_ == chunks_[bump_].slots) {
      ++bump_;
      bumpNext_ = 0;
    }
    Chunk& c = chunks_[bump_];
    p = c.base + bumpNext_ * slotSize_;
    c.live[bumpNext_ / 64] |= uint64_t{1} << (bumpNext_ % 64);
    ++bumpNext_;
    --spare_;
    LT_UNPOISON(p, slotSize_);
    ++live_;
    return p;
  }
  MarkLive(p, true);
  ++live_;
  return p;
}

void TNodeSlab::Free(void* slot) {
  if (!slot) return;
  // Comes before any other change, so a foreign pointer or a second free throws with the counters
  // and lists untouched.
  MarkLive(slot, false);
  LT_POISON(slot, slotSize_);
  --live_;
  if (live_ == 0) {
    // Nothing lives any more (a cleared tree): give the memory back.
    ReleaseAll();
    return;
  }
  try {
    freeSlots_.push_back(slot);
  } catch (const std::bad_alloc&) {
    // The slot is lost to reuse until the slab empties; nothing else breaks.
  }
}

const TNodeSlab::Chunk* TNodeSlab::FindChunk(const void* p, size_t& slot) const {
  auto* b = static_cast<const uint8_t*>(p);
  auto pos = std::upper_bound(byAddress_.begin(), byAddress_.end(), b,
                              [&](const uint8_t* x, size_t i) { return x < chunks_[i].base; });
  // pos is the first chunk above the address, so the one before it is the only candidate. With
  // 24-byte slots, offset 48 is slot 2, while offset 50 lies inside a slot and is rejected.
  if (pos == byAddress_.begin()) return nullptr;
  const Chunk& c = chunks_[*(pos - 1)];
  size_t offset = static_cast<size_t>(b - c.base);
  if (offset >= c.slots * slotSize_ || offset % slotSize_ != 0) return nullptr;
  slot = offset / slotSize_;
  return &c;
}

void TNodeSlab::MarkLive(const void* p, bool live) {
  size_t slot = 0;
  const Chunk* c = FindChunk(p, slot);
  if (!c) throw EInvalidOperation(L"Not a slot of this slab");
  auto& word = const_cast<Chunk*>(c)->live[slot / 64];
  uint64_t bit = uint64_t{1} << (slot % 64);
  if (((word & bit) != 0) == live) throw EInvalidOperation(L"Slot state mismatch");
  if (live)
    word |= bit;
  else
    word &= ~bit;
}

bool TNodeSlab::IsLive(const void* p) const {
  if (!p || slotSize_ == 0) return false;
  size_t slot = 0;
  const Chunk* c = FindChunk(p, slot);
  return c && (c->live[slot / 64] >> (slot % 64) & 1) != 0;
}
