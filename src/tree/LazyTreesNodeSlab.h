#pragma once
// The memory of a tree's nodes: equal, zero-filled slots carved from large
// chunks, so that a node costs its own bytes and nothing more, and the tree
// can tell whether an address is one of its live nodes.
#include <cstddef>
#include <cstdint>
#include <vector>

class TNodeSlab {
 public:
  TNodeSlab() = default;
  ~TNodeSlab();
  TNodeSlab(const TNodeSlab&) = delete;
  TNodeSlab& operator=(const TNodeSlab&) = delete;

  size_t SlotSize() const { return slotSize_; }
  // Changes the slot size (rounded up to 8 bytes); only while no slot is live.
  void SetSlotSize(size_t bytes);

  // A zero-filled slot; EOutOfMemory when no memory is left.
  void* Allocate();
  void Free(void* slot);
  // Makes room so that the next `count` calls of Allocate cannot fail;
  // EOutOfMemory (and nothing reserved beyond what fitted) otherwise.
  void Reserve(size_t count);

  // A slot of this slab handed out and not freed.
  bool IsLive(const void* p) const;
  size_t LiveCount() const { return live_; }
  // Bytes taken from the system for slots and their bookkeeping.
  size_t BytesAllocated() const { return bytes_; }
  // Test hook: chunks that would bring BytesAllocated above `bytes` fail
  // as if the system had no memory left (0 = no limit).
  void SetLimit(size_t bytes) { limit_ = bytes; }

 private:
  struct Chunk {
    uint8_t* base;
    size_t slots;
    std::vector<uint64_t> live;  // one bit per slot
  };
  void AddChunk(size_t slots);
  void ReleaseAll();
  const Chunk* FindChunk(const void* p, size_t& slot) const;
  void MarkLive(const void* p, bool live);

  size_t slotSize_ = 0;
  std::vector<Chunk> chunks_;       // in allocation order; slots are bumped from `bump_` on
  std::vector<size_t> byAddress_;   // chunk indexes sorted by base address
  size_t bump_ = 0;                 // chunk the next fresh slot comes from
  size_t bumpNext_ = 0;             // next fresh slot in that chunk
  std::vector<void*> freeSlots_;
  size_t live_ = 0;
  size_t spare_ = 0;  // fresh slots not handed out yet
  size_t bytes_ = 0;
  size_t limit_ = 0;
  size_t nextChunkSlots_ = 64;
};
