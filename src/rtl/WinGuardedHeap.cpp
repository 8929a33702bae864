// The guarded heap and the program's operator new and delete (see
// WinGuardedHeap.h). Off, they are the C run-time's malloc and free, as the
// C++ library's own would be.
#include "rtl/WinGuardedHeap.h"

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rtl/WinCrashReport.h"

namespace {

constexpr size_t kPage = 4096;
// Address space is reserved in chunks and handed out from their start; a
// block's pages are never reused while any block of the chunk is live or
// quarantined.
constexpr size_t kChunkSize = size_t{256} << 20;
constexpr size_t kMaxChunks = 16384;
constexpr size_t kMaxBlocks = size_t{1} << 22;
constexpr int kFrames = 10;
constexpr unsigned char kTailByte = 0xFB;
constexpr DWORD kFaultExit = 0xC0000005;

enum TState : uint8_t { bsEmpty, bsLive, bsQuarantined };
enum TForm : uint8_t { fmScalar, fmArray };

const char* FormName(TForm form) { return form == fmArray ? "new[]" : "new"; }

struct TBlock {
  uintptr_t User;  // what new returned
  size_t Size;
  uintptr_t Base;  // the first data page; the guard page follows the last
  uint32_t Pages;
  uint32_t Chunk;
  size_t Align;
  TState State;
  TForm Form;
  uint8_t AllocCount, FreeCount;
  void* AllocStack[kFrames];
  void* FreeStack[kFrames];
  uint32_t NextFree;  // the list of unused entries
};

struct TChunk {
  uintptr_t Base, End, Next;
  size_t Blocks;  // live and quarantined
};

// All of it is zero-initialised: it must work before any constructor ran.
SRWLOCK g_lock = SRWLOCK_INIT;
std::atomic<int> g_mode{-1};  // -1 undecided, 0 off, 1 on
INIT_ONCE g_decide = INIT_ONCE_STATIC_INIT;
size_t g_quarantineBudget, g_maxLive;

TBlock* g_blocks;          // kMaxBlocks entries reserved, committed as used
size_t g_blocksCommitted;  // entries
uint32_t g_blocksUsed, g_firstFree;
uint32_t* g_table;  // open addressing by User: index + 1, 0 empty
size_t g_tableSize, g_tableCount;
uint32_t* g_quarantine;  // a ring of block indexes, oldest first
size_t g_ringSize, g_ringHead, g_ringCount;
size_t g_quarantineBytes;
TChunk g_chunks[kMaxChunks];
size_t g_chunkCount;  // slots in use up to here
size_t g_current = SIZE_MAX;
GuardedHeap::TStats g_stats;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t EnvNumber(const char* name, size_t fallback) {
  char text[32];
  DWORD n = GetEnvironmentVariableA(name, text, sizeof text);
  if (!n || n >= sizeof text) return fallback;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  return end && !*end ? static_cast<size_t>(v) : fallback;
}

LONG WINAPI FaultHandler(EXCEPTION_POINTERS* e);
bool InAllocator(const void* pc);

// The caller's stack, from the first frame outside this allocator.
int CaptureCaller(void** frames, int max) {
  void* all[CrashReport::kMaxFrames];
  int n = CrashReport::Capture(all, CrashReport::kMaxFrames, 0);
  int first = 0;
  while (first < n && InAllocator(all[first])) ++first;
  int count = std::min(n - first, max);
  memcpy(frames, all + first, static_cast<size_t>(count) * sizeof(void*));
  return count;
}

BOOL CALLBACK Decide(PINIT_ONCE, PVOID, PVOID*) {
  char text[8];
  DWORD n = GetEnvironmentVariableA("KOV_GUARDED_HEAP", text, sizeof text);
  bool on = n == 1 && text[0] == '1';
  if (on) {
    g_quarantineBudget = EnvNumber("KOV_GUARDED_HEAP_QUARANTINE_MB", 1024) << 20;
    g_maxLive = EnvNumber("KOV_GUARDED_HEAP_MAX_LIVE", 25000);
    g_blocks = static_cast<TBlock*>(VirtualAlloc(nullptr, kMaxBlocks * sizeof(TBlock), MEM_RESERVE, PAGE_NOACCESS));
    if (!g_blocks) on = false;
  }
  if (on) {
    // First in line: a window procedure's caller may otherwise swallow the fault.
    AddVectoredExceptionHandler(1, FaultHandler);
    CrashReport::InstallUnhandledFilter();
  }
  g_mode.store(on ? 1 : 0);
  return TRUE;
}

bool On() {
  int m = g_mode.load(std::memory_order_relaxed);
  if (m < 0) {
    InitOnceExecuteOnce(&g_decide, Decide, nullptr, nullptr);
    m = g_mode.load();
  }
  return m == 1;
}

// ---------------------------------------------------------------------------
// Book-keeping; all under g_lock.

size_t Slot(uintptr_t user, size_t size) { return ((user >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (size - 1); }

bool GrowTable() {
  size_t size = g_tableSize ? g_tableSize * 2 : 65536;
  auto* table = static_cast<uint32_t*>(VirtualAlloc(nullptr, size * sizeof(uint32_t), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!table) return false;
  for (size_t i = 0; i < g_tableSize; ++i)
    if (uint32_t v = g_table[i]) {
      size_t s = Slot(g_blocks[v - 1].User, size);
      while (table[s]) s = (s + 1) & (size - 1);
      table[s] = v;
    }
  if (g_table) VirtualFree(g_table, 0, MEM_RELEASE);
  g_table = table;
  g_tableSize = size;
  return true;
}

// The slot holding `user`, or the empty slot where it would go.
size_t Find(uintptr_t user) {
  size_t s = Slot(user, g_tableSize);
  while (g_table[s] && g_blocks[g_table[s] - 1].User != user) s = (s + 1) & (g_tableSize - 1);
  return s;
}

TBlock* Lookup(uintptr_t user) {
  if (!g_tableSize) return nullptr;
  uint32_t v = g_table[Find(user)];
  return v ? &g_blocks[v - 1] : nullptr;
}

void Unlink(uintptr_t user) {
  size_t s = Find(user);
  if (!g_table[s]) return;
  g_table[s] = 0;
  --g_tableCount;
  // Shift back the entries whose probe passed this slot.
  size_t mask = g_tableSize - 1;
  for (size_t i = (s + 1) & mask; g_table[i]; i = (i + 1) & mask) {
    size_t home = Slot(g_blocks[g_table[i] - 1].User, g_tableSize);
    if (((i - home) & mask) >= ((i - s) & mask)) {
      g_table[s] = g_table[i];
      g_table[i] = 0;
      s = i;
    }
  }
}

void ReleaseOldest();

uint32_t NewEntry() {
  // With every entry taken, the oldest freed block makes room.
  if (!g_firstFree && g_blocksUsed == kMaxBlocks && g_ringCount) ReleaseOldest();
  if (g_firstFree) {
    uint32_t i = g_firstFree - 1;
    g_firstFree = g_blocks[i].NextFree;
    return i;
  }
  if (g_blocksUsed == kMaxBlocks) return UINT32_MAX;
  if (g_blocksUsed == g_blocksCommitted) {
    size_t more = (size_t{1} << 20) / sizeof(TBlock);
    if (!VirtualAlloc(g_blocks + g_blocksCommitted, more * sizeof(TBlock), MEM_COMMIT, PAGE_READWRITE))
      return UINT32_MAX;
    g_blocksCommitted += more;
  }
  return g_blocksUsed++;
}

void FreeEntry(uint32_t i) {
  g_blocks[i].State = bsEmpty;
  g_blocks[i].User = 0;
  g_blocks[i].NextFree = g_firstFree;
  g_firstFree = i + 1;
}

bool PushQuarantine(uint32_t i) {
  if (g_ringCount == g_ringSize) {
    size_t size = g_ringSize ? g_ringSize * 2 : 65536;
    auto* ring = static_cast<uint32_t*>(VirtualAlloc(nullptr, size * sizeof(uint32_t), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!ring) return false;
    for (size_t k = 0; k < g_ringCount; ++k) ring[k] = g_quarantine[(g_ringHead + k) % g_ringSize];
    if (g_quarantine) VirtualFree(g_quarantine, 0, MEM_RELEASE);
    g_quarantine = ring;
    g_ringSize = size;
    g_ringHead = 0;
  }
  g_quarantine[(g_ringHead + g_ringCount++) % g_ringSize] = i;
  return true;
}

size_t BlockBytes(const TBlock& b) { return (static_cast<size_t>(b.Pages) + 1) * kPage; }

void ReleaseChunkBlock(uint32_t chunk) {
  TChunk& c = g_chunks[chunk];
  if (--c.Blocks || chunk == g_current) return;
  VirtualFree(reinterpret_cast<void*>(c.Base), 0, MEM_RELEASE);
  c = TChunk{};
}

// The oldest freed block leaves the quarantine.
void ReleaseOldest() {
  uint32_t i = g_quarantine[g_ringHead];
  g_ringHead = (g_ringHead + 1) % g_ringSize;
  --g_ringCount;
  TBlock& b = g_blocks[i];
  g_quarantineBytes -= BlockBytes(b);
  --g_stats.Quarantined;
  Unlink(b.User);
  uint32_t chunk = b.Chunk;
  FreeEntry(i);
  ReleaseChunkBlock(chunk);
}

void TrimQuarantine() {
  while (g_ringCount && g_quarantineBytes > g_quarantineBudget) ReleaseOldest();
}

// `bytes` of address space: from the current chunk, a new one, or (a large
// block) a reservation of its own.
bool Reserve(size_t bytes, uintptr_t* at, uint32_t* chunk) {
  if (g_current != SIZE_MAX && g_chunks[g_current].End - g_chunks[g_current].Next >= bytes) {
    TChunk& c = g_chunks[g_current];
    *at = c.Next;
    c.Next += bytes;
    ++c.Blocks;
    *chunk = static_cast<uint32_t>(g_current);
    return true;
  }
  size_t slot = 0;
  while (slot < g_chunkCount && g_chunks[slot].Base) ++slot;
  if (slot == kMaxChunks) return false;
  size_t size = bytes > kChunkSize / 4 ? RoundUp(bytes, 65536) : kChunkSize;
  void* base = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
  if (!base) return false;
  TChunk& c = g_chunks[slot];
  c.Base = reinterpret_cast<uintptr_t>(base);
  c.End = c.Base + size;
  c.Next = c.Base + bytes;
  c.Blocks = 1;
  if (slot == g_chunkCount) ++g_chunkCount;
  *at = c.Base;
  *chunk = static_cast<uint32_t>(slot);
  if (size == kChunkSize) {
    // The chunk it replaces is released when its last block is.
    size_t old = g_current;
    g_current = slot;
    if (old != SIZE_MAX && !g_chunks[old].Blocks) {
      VirtualFree(reinterpret_cast<void*>(g_chunks[old].Base), 0, MEM_RELEASE);
      g_chunks[old] = TChunk{};
    }
  }
  return true;
}

int ChunkOf(uintptr_t address) {
  for (size_t i = 0; i < g_chunkCount; ++i)
    if (g_chunks[i].Base && address >= g_chunks[i].Base && address < g_chunks[i].End) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Reports; each ends the program.

struct TLockScope {
  TLockScope() { AcquireSRWLockExclusive(&g_lock); }
  ~TLockScope() { ReleaseSRWLockExclusive(&g_lock); }
};

[[noreturn]] void Fatal(const TBlock* block, void* const* frames, int count, bool fromFault) {
  CrashReport::TTitledStack stacks[3];
  int n = 0;
  stacks[n++] = {nullptr, frames, count, !fromFault};
  if (block && block->FreeCount)
    stacks[n++] = {"  freed by:", block->FreeStack, block->FreeCount, true};
  if (block)
    stacks[n++] = {"  allocated by:", block->AllocStack, block->AllocCount, true};
  CrashReport::PrintStacks(stacks, n);
  CrashReport::Print("==%lu== The guarded heap ended the program.\n", GetCurrentProcessId());
  TerminateProcess(GetCurrentProcess(), kFaultExit);
  for (;;) Sleep(INFINITE);
}

void Header(const char* what) { CrashReport::Print("\n==%lu== Guarded heap: %s\n", GetCurrentProcessId(), what); }

void DescribeBlock(const TBlock& b) {
  CrashReport::Print("  The block of %llu bytes at 0x%llx was made by %s%s.\n", static_cast<unsigned long long>(b.Size),
                     static_cast<unsigned long long>(b.User), FormName(b.Form), b.Align > 16 ? " (aligned)" : "");
}

LONG WINAPI FaultHandler(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD& r = *e->ExceptionRecord;
  if (r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  auto address = static_cast<uintptr_t>(r.ExceptionInformation[1]);
  // A fault inside the allocator itself would hold the lock; give up on it
  // after a while and read the book-keeping as it is.
  bool locked = false;
  for (int i = 0; i < 200 && !(locked = TryAcquireSRWLockExclusive(&g_lock)); ++i) Sleep(5);
  if (ChunkOf(address) < 0) {
    if (locked) ReleaseSRWLockExclusive(&g_lock);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const TBlock* block = nullptr;
  for (uint32_t i = 0; i < g_blocksUsed; ++i) {
    const TBlock& b = g_blocks[i];
    if (b.State != bsEmpty && address >= b.Base && address < b.Base + BlockBytes(b)) {
      block = &b;
      break;
    }
  }
  const char* access = r.ExceptionInformation[0] == 1 ? "write" : r.ExceptionInformation[0] == 8 ? "execution" : "read";
  char what[256];
  auto pc = reinterpret_cast<unsigned long long>(r.ExceptionAddress);
  if (!block) {
    snprintf(what, sizeof what, "%s of 0x%llx at 0x%llx, in no block (a stray pointer, or a block freed long ago and out of the quarantine)", access,
             static_cast<unsigned long long>(address), pc);
  } else if (block->State == bsQuarantined) {
    long long offset = static_cast<long long>(address - block->User);
    snprintf(what, sizeof what, "%s of freed memory at 0x%llx (offset %lld in the block) at 0x%llx", access,
             static_cast<unsigned long long>(address), offset, pc);
  } else {
    snprintf(what, sizeof what, "%s of 0x%llx, %llu bytes past the end of a block, at 0x%llx", access,
             static_cast<unsigned long long>(address), static_cast<unsigned long long>(address - block->User - block->Size),
             pc);
  }
  Header(what);
  if (block) DescribeBlock(*block);
  void* frames[CrashReport::kMaxFrames];
  int n = CrashReport::FromContext(*e->ContextRecord, frames, CrashReport::kMaxFrames);
  Fatal(block, frames, n, true);
}

[[noreturn]] void FatalFree(const char* what, const TBlock* block) {
  void* frames[CrashReport::kMaxFrames];
  int n = CaptureCaller(frames, CrashReport::kMaxFrames);
  Header(what);
  if (block) DescribeBlock(*block);
  Fatal(block, frames, n, false);
}

// ---------------------------------------------------------------------------

void* Allocate(size_t size, size_t align, TForm form) {
  if (!On()) {
    if (align > 16) return _aligned_malloc(size ? size : 1, align);
    return malloc(size ? size : 1);
  }
  void* stack[kFrames];
  int depth = CaptureCaller(stack, kFrames);
  align = align < 16 ? 16 : align;
  // The block ends at its guard page; an alignment above a page needs room
  // to slide down to.
  size_t pages = RoundUp(size + (align > kPage ? align : 0), kPage) / kPage;
  if (!pages) pages = 1;
  {
    TLockScope lock;
    if (g_stats.Live < g_maxLive && size < (size_t{1} << 40)) {
      if (g_tableCount * 2 >= g_tableSize) GrowTable();
      uint32_t entry = g_tableCount * 2 < g_tableSize ? NewEntry() : UINT32_MAX;
      uintptr_t base = 0;
      uint32_t chunk = 0;
      if (entry != UINT32_MAX) {
        if (Reserve((pages + 1) * kPage, &base, &chunk) &&
            VirtualAlloc(reinterpret_cast<void*>(base), pages * kPage, MEM_COMMIT, PAGE_READWRITE)) {
          uintptr_t end = base + pages * kPage;
          uintptr_t user = (end - size) & ~(static_cast<uintptr_t>(align) - 1);
          TBlock& b = g_blocks[entry];
          b.User = user;
          b.Size = size;
          b.Base = base;
          b.Pages = static_cast<uint32_t>(pages);
          b.Chunk = chunk;
          b.Align = align;
          b.State = bsLive;
          b.Form = form;
          b.AllocCount = static_cast<uint8_t>(depth);
          b.FreeCount = 0;
          memcpy(b.AllocStack, stack, sizeof stack);
          g_table[Find(user)] = entry + 1;
          ++g_tableCount;
          ++g_stats.Allocations;
          if (++g_stats.Live > g_stats.PeakLive) g_stats.PeakLive = g_stats.Live;
          // The bytes between the end and the guard page are checked at the free.
          memset(reinterpret_cast<void*>(user + size), kTailByte, end - user - size);
          return reinterpret_cast<void*>(user);
        }
        if (base) ReleaseChunkBlock(chunk);
        FreeEntry(entry);
      }
    }
    ++g_stats.Unguarded;
  }
  if (align > 16) return _aligned_malloc(size ? size : 1, align);
  return malloc(size ? size : 1);
}

void Release(void* p, size_t size, bool sized, size_t align, TForm form) {
  if (!p) return;
  if (!On()) {
    if (align > 16)
      _aligned_free(p);
    else
      free(p);
    return;
  }
  void* stack[kFrames];
  int depth = CaptureCaller(stack, kFrames);
  auto user = reinterpret_cast<uintptr_t>(p);
  {
    TLockScope lock;
    TBlock* b = Lookup(user);
    if (!b) {
      if (ChunkOf(user) >= 0) FatalFree("free of a pointer that is not the start of a guarded block", nullptr);
    } else {
      char what[256];
      if (b->State == bsQuarantined) FatalFree("the block is freed twice", b);
      if (b->Form != form || (b->Align > 16) != (align > 16)) {
        snprintf(what, sizeof what, "a block made by %s%s is freed by delete%s%s", FormName(b->Form),
                 b->Align > 16 ? " (aligned)" : "", form == fmArray ? "[]" : "", align > 16 ? " (aligned)" : "");
        FatalFree(what, b);
      }
      if (sized && size != b->Size) {
        snprintf(what, sizeof what, "a block of %llu bytes is freed as one of %llu bytes",
                 static_cast<unsigned long long>(b->Size), static_cast<unsigned long long>(size));
        FatalFree(what, b);
      }
      auto* tail = reinterpret_cast<const unsigned char*>(b->User + b->Size);
      auto* end = reinterpret_cast<const unsigned char*>(b->Base + b->Pages * kPage);
      for (const unsigned char* t = tail; t < end; ++t)
        if (*t != kTailByte) {
          snprintf(what, sizeof what, "a write %llu bytes past the end of the block (found when it was freed)",
                   static_cast<unsigned long long>(t - tail));
          FatalFree(what, b);
        }
      // Decommitted pages fault on any access and cost no memory.
      VirtualFree(reinterpret_cast<void*>(b->Base), b->Pages * kPage, MEM_DECOMMIT);
      b->State = bsQuarantined;
      b->FreeCount = static_cast<uint8_t>(depth);
      memcpy(b->FreeStack, stack, sizeof stack);
      --g_stats.Live;
      ++g_stats.Quarantined;
      g_quarantineBytes += BlockBytes(*b);
      uint32_t index = static_cast<uint32_t>(b - g_blocks);
      if (!PushQuarantine(index)) {
        // No room to remember it: out of the book-keeping at once.
        --g_stats.Quarantined;
        g_quarantineBytes -= BlockBytes(*b);
        Unlink(user);
        uint32_t chunk = b->Chunk;
        FreeEntry(index);
        ReleaseChunkBlock(chunk);
      }
      TrimQuarantine();
      return;
    }
  }
  if (align > 16)
    _aligned_free(p);
  else
    free(p);
}

void* AllocateOrThrow(size_t size, size_t align, TForm form) {
  for (;;) {
    if (void* p = Allocate(size, align, form)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateNoThrow(size_t size, size_t align, TForm form) noexcept {
  try {
    return AllocateOrThrow(size, align, form);
  } catch (...) {
    return nullptr;
  }
}

size_t Al(std::align_val_t a) { return static_cast<size_t>(a); }

}  // namespace

namespace GuardedHeap {

bool Enabled() { return On(); }

TStats Stats() {
  if (!On()) return {};
  TLockScope lock;
  return g_stats;
}

bool Owns(const void* p) {
  if (!On()) return false;
  TLockScope lock;
  return ChunkOf(reinterpret_cast<uintptr_t>(p)) >= 0;
}

}  // namespace GuardedHeap

// The replaceable allocation functions, every form.
void* operator new(size_t n) { return AllocateOrThrow(n, 0, fmScalar); }
void* operator new[](size_t n) { return AllocateOrThrow(n, 0, fmArray); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n, 0, fmScalar); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n, 0, fmArray); }
void* operator new(size_t n, std::align_val_t a) { return AllocateOrThrow(n, Al(a), fmScalar); }
void* operator new[](size_t n, std::align_val_t a) { return AllocateOrThrow(n, Al(a), fmArray); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(n, Al(a), fmScalar);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(n, Al(a), fmArray);
}

void operator delete(void* p) noexcept { Release(p, 0, false, 0, fmScalar); }
void operator delete[](void* p) noexcept { Release(p, 0, false, 0, fmArray); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, 0, false, 0, fmScalar); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, 0, false, 0, fmArray); }
void operator delete(void* p, size_t n) noexcept { Release(p, n, true, 0, fmScalar); }
void operator delete[](void* p, size_t n) noexcept { Release(p, n, true, 0, fmArray); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, 0, false, Al(a), fmScalar); }
void operator delete[](void* p, std::align_val_t a) noexcept { Release(p, 0, false, Al(a), fmArray); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Release(p, 0, false, Al(a), fmScalar);
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Release(p, 0, false, Al(a), fmArray);
}
void operator delete(void* p, size_t n, std::align_val_t a) noexcept { Release(p, n, true, Al(a), fmScalar); }
void operator delete[](void* p, size_t n, std::align_val_t a) noexcept { Release(p, n, true, Al(a), fmArray); }

namespace {

// The functions whose frames a reported stack leaves out.
bool InAllocator(const void* pc) {
  using New = void* (*)(size_t);
  using NewNoThrow = void* (*)(size_t, const std::nothrow_t&);
  using NewAligned = void* (*)(size_t, std::align_val_t);
  using NewAlignedNoThrow = void* (*)(size_t, std::align_val_t, const std::nothrow_t&);
  using Delete = void (*)(void*);
  using DeleteNoThrow = void (*)(void*, const std::nothrow_t&);
  using DeleteSized = void (*)(void*, size_t);
  using DeleteAligned = void (*)(void*, std::align_val_t);
  using DeleteAlignedNoThrow = void (*)(void*, std::align_val_t, const std::nothrow_t&);
  using DeleteSizedAligned = void (*)(void*, size_t, std::align_val_t);
  static const void* const functions[] = {
      reinterpret_cast<const void*>(&Allocate),
      reinterpret_cast<const void*>(&Release),
      reinterpret_cast<const void*>(&AllocateOrThrow),
      reinterpret_cast<const void*>(&AllocateNoThrow),
      reinterpret_cast<const void*>(&FatalFree),
      reinterpret_cast<const void*>(&CaptureCaller),
      reinterpret_cast<const void*>(static_cast<New>(&::operator new)),
      reinterpret_cast<const void*>(static_cast<New>(&::operator new[])),
      reinterpret_cast<const void*>(static_cast<NewNoThrow>(&::operator new)),
      reinterpret_cast<const void*>(static_cast<NewNoThrow>(&::operator new[])),
      reinterpret_cast<const void*>(static_cast<NewAligned>(&::operator new)),
      reinterpret_cast<const void*>(static_cast<NewAligned>(&::operator new[])),
      reinterpret_cast<const void*>(static_cast<NewAlignedNoThrow>(&::operator new)),
      reinterpret_cast<const void*>(static_cast<NewAlignedNoThrow>(&::operator new[])),
      reinterpret_cast<const void*>(static_cast<Delete>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<Delete>(&::operator delete[])),
      reinterpret_cast<const void*>(static_cast<DeleteNoThrow>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<DeleteNoThrow>(&::operator delete[])),
      reinterpret_cast<const void*>(static_cast<DeleteSized>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<DeleteSized>(&::operator delete[])),
      reinterpret_cast<const void*>(static_cast<DeleteAligned>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<DeleteAligned>(&::operator delete[])),
      reinterpret_cast<const void*>(static_cast<DeleteAlignedNoThrow>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<DeleteAlignedNoThrow>(&::operator delete[])),
      reinterpret_cast<const void*>(static_cast<DeleteSizedAligned>(&::operator delete)),
      reinterpret_cast<const void*>(static_cast<DeleteSizedAligned>(&::operator delete[])),
  };
  const void* start = CrashReport::FunctionStart(pc);
  return start && std::find(std::begin(functions), std::end(functions), start) != std::end(functions);
}

}  // namespace
