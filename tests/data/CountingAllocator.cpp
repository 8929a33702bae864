/*
 * Counts the memory of a whole executable by replacing its global new and delete. The forms
 * defined here go through Allocate and Release, which share atomic counters of the bytes live,
 * their peak and the requests made. FailAllocation restarts the request count and picks the
 * request that is to fail. Sizes are the bytes asked for, without the header.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
std::atomic<int> g_failAt{0};
std::atomic<int> g_asked{0};

// Each block carries its size in front, so that delete can count it.
constexpr size_t kHeader = 16;

void* Allocate(size_t n) {
  const int asked = ++g_asked;
  // Counting starts at 1, so a g_failAt of 0 matches no request. A failed one leaves g_live
  // untouched.
  if (g_failAt.load() == asked) return nullptr;
  auto* m = static_cast<char*>(std::malloc(n + kHeader));
  if (!m) return nullptr;
  *reinterpret_cast<size_t*>(m) = n;
  int64_t live = g_live += static_cast<int64_t>(n);
  int64_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop also ends when another thread has stored a higher
  // one.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return m + kHeader;
}

void Release(void* p) {
  if (!p) return;
  char* m = static_cast<char*>(p) - kHeader;
  g_live -= static_cast<int64_t>(*reinterpret_cast<size_t*>(m));
  std::free(m);
}

}  // namespace

namespace counting_allocator {

int64_t Live() { return g_live.load(); }
int64_t Peak() { return g_peak.load(); }
void ResetPeak() { g_peak = g_live.load(); }
void FailAllocation(int n) {
  g_asked = 0;
  g_failAt = n;
}
int AllocationsSinceArmed() { return g_asked.load(); }

}  // namespace counting_allocator

void* operator new(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
