#pragma once
// The guarded heap: what AddressSanitizer is to the portable code, for the
// Windows programs under Wine. Every program of the cross build links it (it
// replaces operator new and delete in all their forms); it is off unless the
// environment says KOV_GUARDED_HEAP=1 when the program starts.
//
// On, each allocation lies on pages of its own with its end against an
// inaccessible page, and a freed block's pages are decommitted and kept out
// of reuse (a quarantine of KOV_GUARDED_HEAP_QUARANTINE_MB MiB of address
// space, default 1024, after which the oldest are released). A read or
// write past the end or after the free then faults at the instruction that
// does it; the fault, a double or mismatched free, or a write into the bytes
// between the end and the page (found at the free) is reported with the
// stacks of the access, the free and the allocation, and the program ends.
//
// Each live block costs the system two memory mappings, and a process has a
// limited number of them, so at most KOV_GUARDED_HEAP_MAX_LIVE blocks
// (default 25000) are guarded at a time; allocations beyond come from the C
// run-time heap and are counted (Stats().Unguarded).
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
};
TStats Stats();

// `p` lies in memory the guarded heap manages (a live or freed block, or a
// guard page).
bool Owns(const void* p);

}  // namespace GuardedHeap
