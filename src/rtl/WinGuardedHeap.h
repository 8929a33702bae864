#pragma once
// The guarded heap: what AddressSanitizer is to the portable code, for the
// Windows programs under Wine. Every program of the cross build links it (it
// replaces operator new and delete in all their forms); it is off unless the
// environment says KOV_GUARDED_HEAP=1 when the program starts.
//
// On, a block of KOV_GUARDED_HEAP_PAGES_FROM bytes or more (default 1024)
// or with an alignment above 16 lies on pages of its own with its end
// against an inaccessible page, and its pages are decommitted when it is
// freed: a read or write past its end or after its free faults at the
// instruction that does it. Each such block costs two changes of the
// process's mappings, tens of microseconds on a virtual machine, so an
// allocation site (the caller of operator new: a container's buffer, a
// string's) gets pages for its first KOV_GUARDED_HEAP_SITE_PAGES blocks
// (default 256) and then for every 64th; blocks of 16 KiB and more always.
// KOV_GUARDED_HEAP_PAGES_FROM=0 with KOV_GUARDED_HEAP_SITE_PAGES=0 puts
// every block on pages of its own (slow: a program that makes many blocks
// runs tens of times longer).
//
// The other blocks, most of a program's, cost no system call each: they are
// carved in order from runs of 16 pages with an inaccessible page after each
// run, every block between margins of 16 bytes or more; a freed block's bytes
// are overwritten with 0xfd and its place is not carved again until the
// run's blocks have all left the quarantine. So
//   - a write into a margin (past the end, before the start) is found when
//     the block is freed;
//   - a run that the carving has left and whose blocks are all freed is
//     decommitted, the first 1024 such runs of a program and then every
//     64th (each page decommitted and committed again costs the system as
//     much as thousands of allocations): a read or write there faults at
//     the instruction;
//   - a write into a freed block of a run still in use is found when the
//     run goes or is carved again, when the block leaves the quarantine, or
//     at the program's end;
//   - a pointer read from freed memory is 0xfdfd..., which no access can
//     use: the fault names it;
//   - a read past the end, or a read of a freed block's bytes in a run
//     still in use (0xfd each), is not found.
//
// Freed blocks are kept out of reuse (a quarantine of
// KOV_GUARDED_HEAP_QUARANTINE_MB MiB of address space, default 1024, of
// which at most 64 MiB and 262,144 blocks of runs; then the oldest leave). A fault, a double or
// mismatched free or a write found by a check is reported with the stacks
// of the access (or of the check), the free and the allocation, and the
// program ends.
//
// Each live block on pages of its own costs the system two memory mappings,
// and a process has a limited number of them, so at most
// KOV_GUARDED_HEAP_MAX_LIVE of them (default 25000) are guarded at a time;
// those beyond come from the C run-time heap and are counted
// (Stats().Unguarded).
#include <cstddef>

namespace GuardedHeap {

// The guard is on in this process.
bool Enabled();

struct TStats {
  size_t Allocations;  // guarded allocations made
  size_t Live;         // guarded blocks not freed
  size_t Quarantined;  // freed blocks kept out of reuse
  size_t Unguarded;    // allocations from the C run-time heap while the guard is on
  size_t PeakLive;
  size_t LivePageBlocks;  // of Live, those on pages of their own
};
TStats Stats();

// `p` lies in memory the guarded heap manages (a live or freed block, or a
// guard page).
bool Owns(const void* p);

}  // namespace GuardedHeap
