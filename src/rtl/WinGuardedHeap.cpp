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
// block's or run's pages are never reused while any of its blocks is live
// or quarantined.
constexpr size_t kChunkSize = size_t{256} << 20;
constexpr size_t kMaxChunks = 16384;
constexpr size_t kMaxBlocks = size_t{1} << 22;
constexpr int kFrames = 10;
// Stacks are taken this deep: the allocator's own frames come first.
constexpr int kCaptureFrames = kFrames + 6;
constexpr unsigned char kTailByte = 0xFB;
constexpr DWORD kFaultExit = 0xC0000005;

// Blocks below the size of page blocks lie in runs: pages carved in order
// into blocks with a margin before and after each, a guard page after the
// run. A margin, and a block once freed, holds kFreedByte: a pointer read
// from freed memory is 0xfdfd..., which no access can use.
constexpr unsigned char kFreedByte = 0xFD;
constexpr size_t kMargin = 16;
// A new block's bytes: a read of a member nobody set gives 0xcdcd..., which
// no pointer access can use, where zeros (as new pages are) would hide it.
// Blocks above kNewFillLimit keep the zeros of their new pages: filling
// them would commit memory a program may reserve and never touch.
constexpr unsigned char kNewByte = 0xCD;
constexpr size_t kNewFillLimit = size_t{64} << 20;
constexpr size_t kRunPages = 16;
constexpr size_t kRunBytes = kRunPages * kPage;
constexpr size_t kMaxRuns = size_t{1} << 16;
constexpr size_t kDefaultPagesFrom = 1024;
// Larger blocks always get pages of their own.
constexpr size_t kMaxPagesFrom = kRunBytes / 4;
// Pages cost the system a mapping change at each allocation and free (tens
// of microseconds): a site that makes many blocks (a container's buffer)
// gets pages for its first KOV_GUARDED_HEAP_SITE_PAGES blocks, then for
// every 64th; the rest lie in runs.
constexpr size_t kDefaultSitePages = 256;
constexpr uint32_t kSiteSampleEvery = 64;
constexpr size_t kSites = 16384;
// Freed run blocks remembered (their stacks, and the check of their bytes
// when they leave): they hold memory, so fewer.
constexpr size_t kMaxQuarantinedRunBlocks = size_t{1} << 18;
constexpr size_t kMaxQuarantinedRunBytes = size_t{64} << 20;
// A run all of whose blocks are freed is decommitted (a read or write there
// then faults) while that stays cheap: the first runs of a program, then
// every 64th. Each page decommitted and committed again costs the system as
// much as thousands of allocations; the other runs are carved again once
// their blocks have left the quarantine.
constexpr size_t kReleasedRuns = 1024;
constexpr size_t kReleaseEvery = 64;

enum TState : uint8_t { bsEmpty, bsLive, bsQuarantined };
enum TForm : uint8_t { fmScalar, fmArray };

const char* FormName(TForm form) { return form == fmArray ? "new[]" : "new"; }

struct TBlock {
  uintptr_t User;  // what new returned
  uintptr_t Base;  // a page block's first page; a run block's front margin
  size_t Size;
  uint32_t Pages;  // a page block's pages (its guard page follows); 0 in a run
  uint32_t Span;   // a run block's margins and bytes
  uint32_t Owner;  // the chunk of a page block, the run of a run block
  uint32_t NextFree;  // the list of unused entries
  uint32_t Align;
  TState State;
  TForm Form;
  uint8_t AllocCount, FreeCount;
  void* AllocStack[kFrames];
  void* FreeStack[kFrames];
};

struct TChunk {
  uintptr_t Base, End, Next;
  size_t Blocks;  // page blocks and runs
};

// An allocation site (the caller of operator new) and the blocks it made
// that were large enough for pages.
struct TSite {
  const void* Pc;
  uint32_t Blocks;
};

struct TRun {
  uintptr_t Base;  // the first page; the guard page follows the last
  uint32_t Chunk;
  uint32_t Used;    // bytes carved into blocks
  uint32_t Live;    // live blocks
  uint32_t Blocks;  // live and quarantined blocks
  bool Open;        // blocks are carved from it
  bool Released;    // decommitted
  uint32_t NextFree;  // the list of unused entries, or of runs to carve again
};

// All of it is zero-initialised: it must work before any constructor ran.
SRWLOCK g_lock = SRWLOCK_INIT;
std::atomic<int> g_mode{-1};  // -1 undecided, 0 off, 1 on
INIT_ONCE g_decide = INIT_ONCE_STATIC_INIT;
size_t g_quarantineBudget, g_maxLive, g_pagesFrom, g_sitePages;

TBlock* g_blocks;          // kMaxBlocks entries reserved, committed as used
size_t g_blocksCommitted;  // entries
uint32_t g_blocksUsed, g_firstFree;
uint32_t* g_table;  // open addressing by User: index + 1, 0 empty
size_t g_tableSize, g_tableCount;
uint32_t* g_quarantine;  // a ring of block indexes, oldest first
size_t g_ringSize, g_ringHead, g_ringCount;
size_t g_quarantineBytes, g_quarantinedRunBlocks, g_quarantinedRunBytes, g_livePageBlocks;
TChunk g_chunks[kMaxChunks];
size_t g_chunkCount;  // slots in use up to here
size_t g_current = SIZE_MAX;
TRun g_runs[kMaxRuns];
uint32_t g_runsUsed, g_firstFreeRun, g_firstReadyRun;
size_t g_deadRuns;
uint32_t g_openRun = UINT32_MAX;
TSite g_sites[kSites];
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
void CheckAtExit();

// The caller's stack, from the first frame outside this allocator.
int CaptureCaller(void** frames, int max) {
  void* all[kCaptureFrames];
  int n = CrashReport::Capture(all, kCaptureFrames, 0);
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
    g_pagesFrom = std::min(EnvNumber("KOV_GUARDED_HEAP_PAGES_FROM", kDefaultPagesFrom), kMaxPagesFrom);
    g_sitePages = EnvNumber("KOV_GUARDED_HEAP_SITE_PAGES", kDefaultSitePages);
    g_blocks = static_cast<TBlock*>(VirtualAlloc(nullptr, kMaxBlocks * sizeof(TBlock), MEM_RESERVE, PAGE_NOACCESS));
    if (!g_blocks) on = false;
  }
  if (on) {
    // First in line: a window procedure's caller may otherwise swallow the fault.
    AddVectoredExceptionHandler(1, FaultHandler);
    CrashReport::InstallUnhandledFilter();
    atexit(CheckAtExit);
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
// Reports; each ends the program.

struct TLockScope {
  TLockScope() { AcquireSRWLockExclusive(&g_lock); }
  ~TLockScope() { ReleaseSRWLockExclusive(&g_lock); }
};

// `title` heads the first stack: null for the access itself.
[[noreturn]] void Fatal(const TBlock* block, const char* title, void* const* frames, int count, bool fromFault) {
  CrashReport::TTitledStack stacks[3];
  int n = 0;
  stacks[n++] = {title, frames, count, !fromFault};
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

// A fault found by a check rather than at the access: the stack is the
// check's, under `title`.
[[noreturn]] void FatalFound(const char* what, const TBlock* block, const char* title) {
  void* frames[CrashReport::kMaxFrames];
  int n = CaptureCaller(frames, CrashReport::kMaxFrames);
  Header(what);
  if (block) DescribeBlock(*block);
  Fatal(block, title, frames, n, false);
}

[[noreturn]] void FatalFree(const char* what, const TBlock* block) { FatalFound(what, block, nullptr); }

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

bool InRun(const TBlock& b) { return b.Pages == 0; }
size_t BlockBytes(const TBlock& b) { return InRun(b) ? b.Span : (static_cast<size_t>(b.Pages) + 1) * kPage; }

void ReleaseChunkBlock(uint32_t chunk) {
  TChunk& c = g_chunks[chunk];
  if (--c.Blocks || chunk == g_current) return;
  VirtualFree(reinterpret_cast<void*>(c.Base), 0, MEM_RELEASE);
  c = TChunk{};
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

// The remembered block whose bytes or margins hold `address`.
const TBlock* BlockAt(uintptr_t address) {
  for (uint32_t i = 0; i < g_blocksUsed; ++i) {
    const TBlock& b = g_blocks[i];
    if (b.State != bsEmpty && address >= b.Base && address < b.Base + BlockBytes(b)) return &b;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Runs.

// The first byte of `from`..`to` that is not kFreedByte, or 0.
uintptr_t FirstWritten(uintptr_t from, uintptr_t to) {
  constexpr uint64_t kFreedWord = 0x0101010101010101ull * kFreedByte;
  uintptr_t p = from;
  for (; p < to && p % 8; ++p)
    if (*reinterpret_cast<const unsigned char*>(p) != kFreedByte) return p;
  for (; p + 8 <= to; p += 8)
    if (*reinterpret_cast<const uint64_t*>(p) != kFreedWord) break;
  for (; p < to; ++p)
    if (*reinterpret_cast<const unsigned char*>(p) != kFreedByte) return p;
  return 0;
}

// A byte of freed memory (or a margin of a freed block) that was written:
// found by a check, so the stack is the check's.
[[noreturn]] void FatalFreedWrite(uintptr_t address, const char* when) {
  const TBlock* b = BlockAt(address);
  char what[256];
  if (b && b->State == bsQuarantined) {
    snprintf(what, sizeof what, "a write of freed memory at 0x%llx (offset %lld in the block; found %s)",
             static_cast<unsigned long long>(address), static_cast<long long>(address - b->User), when);
  } else {
    snprintf(what, sizeof what,
             "a write at 0x%llx into the margin of a block or into a block freed long ago and out of the quarantine "
             "(found %s)",
             static_cast<unsigned long long>(address), when);
    b = nullptr;
  }
  FatalFound(what, b, "  found by:");
}

// A closed run with no live block: decommitted after a check that all of it
// is still as freed, where that is cheap enough.
void RunDied(TRun& r) {
  size_t dead = g_deadRuns++;
  if (dead >= kReleasedRuns && (dead - kReleasedRuns) % kReleaseEvery) return;
  if (uintptr_t written = FirstWritten(r.Base, r.Base + kRunBytes)) FatalFreedWrite(written, "when its run was released");
  r.Released = VirtualFree(reinterpret_cast<void*>(r.Base), kRunBytes, MEM_DECOMMIT) != 0;
}

// No block of the run is remembered any more: a released run's address
// space goes, another is carved again once it is checked.
void FreeRun(uint32_t index) {
  TRun& r = g_runs[index];
  if (!r.Released) {
    if (uintptr_t written = FirstWritten(r.Base, r.Base + kRunBytes)) FatalFreedWrite(written, "when its run was recycled");
    r.Used = 0;
    r.NextFree = g_firstReadyRun;
    g_firstReadyRun = index + 1;
    return;
  }
  uint32_t chunk = r.Chunk;
  r = TRun{};
  r.NextFree = g_firstFreeRun;
  g_firstFreeRun = index + 1;
  ReleaseChunkBlock(chunk);
}

// No more blocks are carved from the run: its rest reads as freed.
void CloseRun(uint32_t index) {
  TRun& r = g_runs[index];
  r.Open = false;
  memset(reinterpret_cast<void*>(r.Base + r.Used), kFreedByte, kRunBytes - r.Used);
  if (!r.Live) RunDied(r);
  if (!r.Blocks) FreeRun(index);
}

// A run to carve: one whose blocks are all gone, or new pages.
uint32_t OpenRun() {
  if (g_firstReadyRun) {
    uint32_t index = g_firstReadyRun - 1;
    g_firstReadyRun = g_runs[index].NextFree;
    g_runs[index].Open = true;
    return index;
  }
  uint32_t index;
  if (g_firstFreeRun) {
    index = g_firstFreeRun - 1;
    g_firstFreeRun = g_runs[index].NextFree;
  } else {
    if (g_runsUsed == kMaxRuns) return UINT32_MAX;
    index = g_runsUsed++;
  }
  TRun& r = g_runs[index];
  uintptr_t base = 0;
  uint32_t chunk = 0;
  if (!Reserve(kRunBytes + kPage, &base, &chunk)) {
    r.NextFree = g_firstFreeRun;
    g_firstFreeRun = index + 1;
    return UINT32_MAX;
  }
  if (!VirtualAlloc(reinterpret_cast<void*>(base), kRunBytes, MEM_COMMIT, PAGE_READWRITE)) {
    ReleaseChunkBlock(chunk);
    r.NextFree = g_firstFreeRun;
    g_firstFreeRun = index + 1;
    return UINT32_MAX;
  }
  r = TRun{};
  r.Base = base;
  r.Chunk = chunk;
  r.Open = true;
  return index;
}

// ---------------------------------------------------------------------------

// A write into a freed run block since its free, where its pages are still
// there, ends the program.
void CheckFreedRunBlock(const TBlock& b, const char* when) {
  if (g_runs[b.Owner].Released) return;
  if (uintptr_t written = FirstWritten(b.Base, b.Base + b.Span)) FatalFreedWrite(written, when);
}

// A freed block leaves the book-keeping; its pages go once no block of
// theirs is left.
void Forget(uint32_t i) {
  TBlock& b = g_blocks[i];
  g_quarantineBytes -= BlockBytes(b);
  --g_stats.Quarantined;
  if (InRun(b)) {
    CheckFreedRunBlock(b, "when it left the quarantine");
    --g_quarantinedRunBlocks;
    g_quarantinedRunBytes -= b.Span;
    uint32_t run = b.Owner;
    Unlink(b.User);
    FreeEntry(i);
    if (!--g_runs[run].Blocks && !g_runs[run].Open) FreeRun(run);
    return;
  }
  Unlink(b.User);
  uint32_t chunk = b.Owner;
  FreeEntry(i);
  ReleaseChunkBlock(chunk);
}

// The oldest freed block leaves the quarantine.
void ReleaseOldest() {
  uint32_t i = g_quarantine[g_ringHead];
  g_ringHead = (g_ringHead + 1) % g_ringSize;
  --g_ringCount;
  Forget(i);
}

void TrimQuarantine() {
  while (g_ringCount && (g_quarantineBytes > g_quarantineBudget || g_quarantinedRunBlocks > kMaxQuarantinedRunBlocks ||
                         g_quarantinedRunBytes > kMaxQuarantinedRunBytes))
    ReleaseOldest();
}

// ---------------------------------------------------------------------------

// The kinds of the fault handler's report.
const char* AccessName(ULONG_PTR kind) { return kind == 1 ? "write" : kind == 8 ? "execution" : "read"; }

// A register holding what a pointer read from freed run memory becomes
// (0xfdfd... plus an offset): its name and value, or false.
bool FreedPointerRegister(const CONTEXT& c, const char** name, DWORD64* value) {
  const struct {
    const char* Name;
    DWORD64 Value;
  } registers[] = {{"rax", c.Rax}, {"rbx", c.Rbx}, {"rcx", c.Rcx}, {"rdx", c.Rdx}, {"rsi", c.Rsi}, {"rdi", c.Rdi},
                   {"rbp", c.Rbp}, {"r8", c.R8},   {"r9", c.R9},   {"r10", c.R10}, {"r11", c.R11}, {"r12", c.R12},
                   {"r13", c.R13}, {"r14", c.R14}, {"r15", c.R15}};
  for (const auto& r : registers)
    if ((r.Value >> 16) == 0xFDFDFDFDFDFDull) {
      *name = r.Name;
      *value = r.Value;
      return true;
    }
  return false;
}

LONG WINAPI FaultHandler(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD& r = *e->ExceptionRecord;
  if (r.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  auto address = static_cast<uintptr_t>(r.ExceptionInformation[1]);
  // A fault inside the allocator itself would hold the lock; give up on it
  // after a while and read the book-keeping as it is.
  bool locked = false;
  for (int i = 0; i < 200 && !(locked = TryAcquireSRWLockExclusive(&g_lock)); ++i) Sleep(5);
  auto pc = reinterpret_cast<unsigned long long>(r.ExceptionAddress);
  const char* access = AccessName(r.ExceptionInformation[0]);
  char what[320];
  const TBlock* block = nullptr;
  if (ChunkOf(address) < 0) {
    // An address no access can have (the processor does not say which) or
    // one in freed memory's pattern: through a pointer read from a freed
    // run block.
    const char* reg = nullptr;
    DWORD64 value = 0;
    bool unknown = address == ~uintptr_t{0}, pattern = (address >> 16) == 0xFDFDFDFDFDFDull;
    if (!(unknown || pattern) || !FreedPointerRegister(*e->ContextRecord, &reg, &value)) {
      if (locked) ReleaseSRWLockExclusive(&g_lock);
      return EXCEPTION_CONTINUE_SEARCH;
    }
    snprintf(what, sizeof what,
             "%s through a pointer read from freed memory, at 0x%llx (%s is 0x%llx; freed blocks read as 0xfd)", access,
             pc, reg, static_cast<unsigned long long>(value));
  } else if (!(block = BlockAt(address))) {
    snprintf(what, sizeof what,
             "%s of 0x%llx at 0x%llx, in no block (a stray pointer, or a block freed long ago and out of the quarantine)",
             access, static_cast<unsigned long long>(address), pc);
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
  Fatal(block, nullptr, frames, n, true);
}

// ---------------------------------------------------------------------------

// A free entry of the block table, the table grown first when it is half
// full; UINT32_MAX when there is none.
uint32_t TakeEntry() {
  if (g_tableCount * 2 >= g_tableSize) GrowTable();
  return g_tableCount * 2 < g_tableSize ? NewEntry() : UINT32_MAX;
}

// The record of a block just made, found by its address from now on; the
// caller fills in where the block lies.
TBlock& RecordLive(uint32_t entry, uintptr_t user, size_t size, TForm form, void* const* stack, int depth) {
  TBlock& b = g_blocks[entry];
  b = TBlock{};
  b.User = user;
  b.Size = size;
  b.State = bsLive;
  b.Form = form;
  b.AllocCount = static_cast<uint8_t>(depth);
  memcpy(b.AllocStack, stack, sizeof b.AllocStack);
  g_table[Find(user)] = entry + 1;
  ++g_tableCount;
  return b;
}

// A block on pages of its own, its end against the guard page; null when
// there is no room for it.
void* AllocatePageBlock(size_t size, size_t align, TForm form, void* const* stack, int depth) {
  // An alignment above a page needs room to slide down to.
  size_t pages = RoundUp(size + (align > kPage ? align : 0), kPage) / kPage;
  if (!pages) pages = 1;
  if (g_livePageBlocks >= g_maxLive || size >= (size_t{1} << 40)) return nullptr;
  uint32_t entry = TakeEntry();
  if (entry == UINT32_MAX) return nullptr;
  uintptr_t base = 0;
  uint32_t chunk = 0;
  if (!Reserve((pages + 1) * kPage, &base, &chunk)) {
    FreeEntry(entry);
    return nullptr;
  }
  if (!VirtualAlloc(reinterpret_cast<void*>(base), pages * kPage, MEM_COMMIT, PAGE_READWRITE)) {
    ReleaseChunkBlock(chunk);
    FreeEntry(entry);
    return nullptr;
  }
  uintptr_t end = base + pages * kPage;
  uintptr_t user = (end - size) & ~(static_cast<uintptr_t>(align) - 1);
  TBlock& b = RecordLive(entry, user, size, form, stack, depth);
  b.Base = base;
  b.Pages = static_cast<uint32_t>(pages);
  b.Owner = chunk;
  b.Align = static_cast<uint32_t>(align);
  ++g_livePageBlocks;
  if (size <= kNewFillLimit) memset(reinterpret_cast<void*>(user), kNewByte, size);
  // The bytes between the end and the guard page are checked at the free.
  memset(reinterpret_cast<void*>(user + size), kTailByte, end - user - size);
  return reinterpret_cast<void*>(user);
}

// A block carved from the open run, between its margins; null when there
// is no room for it.
void* AllocateRunBlock(size_t size, TForm form, void* const* stack, int depth) {
  size_t span = kMargin + RoundUp(size ? size : 1, 16) + kMargin;
  if (g_openRun == UINT32_MAX || g_runs[g_openRun].Used + span > kRunBytes) {
    if (g_openRun != UINT32_MAX) CloseRun(g_openRun);
    g_openRun = OpenRun();
    if (g_openRun == UINT32_MAX) return nullptr;
  }
  uint32_t entry = TakeEntry();
  if (entry == UINT32_MAX) return nullptr;
  TRun& r = g_runs[g_openRun];
  uintptr_t start = r.Base + r.Used;
  uintptr_t user = start + kMargin;
  // A run carved again reads as freed.
  memset(reinterpret_cast<void*>(start), kFreedByte, kMargin);
  memset(reinterpret_cast<void*>(user), kNewByte, size);
  memset(reinterpret_cast<void*>(user + size), kFreedByte, start + span - user - size);
  TBlock& b = RecordLive(entry, user, size, form, stack, depth);
  b.Base = start;
  b.Span = static_cast<uint32_t>(span);
  b.Owner = g_openRun;
  b.Align = 16;
  r.Used += static_cast<uint32_t>(span);
  ++r.Live;
  ++r.Blocks;
  return reinterpret_cast<void*>(user);
}

// Whether a block of page size made at `pc` gets pages of its own.
bool SiteTakesPages(const void* pc) {
  if (!g_sitePages) return true;
  if (!pc) pc = reinterpret_cast<const void*>(1);
  size_t slot = (reinterpret_cast<uintptr_t>(pc) * 0x9E3779B97F4A7C15ull >> 40) & (kSites - 1);
  for (size_t n = 0; n < kSites; ++n, slot = (slot + 1) & (kSites - 1)) {
    TSite& s = g_sites[slot];
    if (!s.Pc) s.Pc = pc;
    if (s.Pc != pc) continue;
    uint32_t made = s.Blocks++;
    return made < g_sitePages || (made - g_sitePages) % kSiteSampleEvery == 0;
  }
  return false;
}

void* Allocate(size_t size, size_t align, TForm form) {
  if (!On()) {
    if (align > 16) return _aligned_malloc(size ? size : 1, align);
    return malloc(size ? size : 1);
  }
  void* stack[kFrames] = {};
  int depth = CaptureCaller(stack, kFrames);
  align = align < 16 ? 16 : align;
  {
    TLockScope lock;
    bool pages = align > 16 || size >= kMaxPagesFrom || (size >= g_pagesFrom && SiteTakesPages(stack[0]));
    void* p = pages ? AllocatePageBlock(size, align, form, stack, depth) : AllocateRunBlock(size, form, stack, depth);
    if (p) {
      ++g_stats.Allocations;
      if (++g_stats.Live > g_stats.PeakLive) g_stats.PeakLive = g_stats.Live;
      return p;
    }
    ++g_stats.Unguarded;
  }
  if (align > 16) return _aligned_malloc(size ? size : 1, align);
  return malloc(size ? size : 1);
}

// The checks of a free that end the program, for either kind of block.
void CheckFree(TBlock* b, size_t size, bool sized, size_t align, TForm form) {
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
  if (!InRun(*b)) {
    auto* end = reinterpret_cast<const unsigned char*>(b->Base + b->Pages * kPage);
    for (const unsigned char* t = tail; t < end; ++t)
      if (*t != kTailByte) {
        snprintf(what, sizeof what, "a write %llu bytes past the end of the block (found when it was freed)",
                 static_cast<unsigned long long>(t - tail));
        FatalFree(what, b);
      }
    return;
  }
  if (uintptr_t written = FirstWritten(b->Base, b->User)) {
    snprintf(what, sizeof what, "a write %llu bytes before the start of the block (found when it was freed)",
             static_cast<unsigned long long>(b->User - written));
    FatalFree(what, b);
  }
  if (uintptr_t written = FirstWritten(b->User + b->Size, b->Base + b->Span)) {
    snprintf(what, sizeof what, "a write %llu bytes past the end of the block (found when it was freed)",
             static_cast<unsigned long long>(written - (b->User + b->Size)));
    FatalFree(what, b);
  }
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
  void* stack[kFrames] = {};
  int depth = CaptureCaller(stack, kFrames);
  auto user = reinterpret_cast<uintptr_t>(p);
  {
    TLockScope lock;
    TBlock* b = Lookup(user);
    if (!b) {
      if (ChunkOf(user) >= 0) FatalFree("free of a pointer that is not the start of a guarded block", nullptr);
    } else {
      CheckFree(b, size, sized, align, form);
      b->State = bsQuarantined;
      b->FreeCount = static_cast<uint8_t>(depth);
      memcpy(b->FreeStack, stack, sizeof stack);
      --g_stats.Live;
      ++g_stats.Quarantined;
      g_quarantineBytes += BlockBytes(*b);
      uint32_t index = static_cast<uint32_t>(b - g_blocks);
      if (InRun(*b)) {
        // Its bytes read as freed.
        memset(p, kFreedByte, b->Size);
        ++g_quarantinedRunBlocks;
        g_quarantinedRunBytes += b->Span;
        TRun& r = g_runs[b->Owner];
        if (!--r.Live && !r.Open) RunDied(r);
      } else {
        // Decommitted pages fault on any access and cost no memory.
        VirtualFree(reinterpret_cast<void*>(b->Base), b->Pages * kPage, MEM_DECOMMIT);
        --g_livePageBlocks;
      }
      // With no room to remember it, it leaves at once.
      if (PushQuarantine(index))
        TrimQuarantine();
      else
        Forget(index);
      return;
    }
  }
  if (align > 16)
    _aligned_free(p);
  else
    free(p);
}

// At the program's end, the freed run blocks still remembered are checked
// for writes since their free.
void CheckAtExit() {
  TLockScope lock;
  for (size_t k = 0; k < g_ringCount; ++k) {
    const TBlock& b = g_blocks[g_quarantine[(g_ringHead + k) % g_ringSize]];
    if (InRun(b)) CheckFreedRunBlock(b, "at the program's end");
  }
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
  TStats s = g_stats;
  s.LivePageBlocks = g_livePageBlocks;
  return s;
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
      reinterpret_cast<const void*>(&AllocatePageBlock),
      reinterpret_cast<const void*>(&AllocateRunBlock),
      reinterpret_cast<const void*>(&Release),
      reinterpret_cast<const void*>(&CheckFree),
      reinterpret_cast<const void*>(&RunDied),
      reinterpret_cast<const void*>(&ReleaseOldest),
      reinterpret_cast<const void*>(&Forget),
      reinterpret_cast<const void*>(&CheckFreedRunBlock),
      reinterpret_cast<const void*>(&TrimQuarantine),
      reinterpret_cast<const void*>(&FreeRun),
      reinterpret_cast<const void*>(&CloseRun),
      reinterpret_cast<const void*>(&OpenRun),
      reinterpret_cast<const void*>(&CheckAtExit),
      reinterpret_cast<const void*>(&AllocateOrThrow),
      reinterpret_cast<const void*>(&AllocateNoThrow),
      reinterpret_cast<const void*>(&FatalFree),
      reinterpret_cast<const void*>(&FatalFound),
      reinterpret_cast<const void*>(&FatalFreedWrite),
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
