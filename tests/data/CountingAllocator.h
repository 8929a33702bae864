#pragma once
// The operator new of the programs that watch memory (CountingAllocator.cpp,
// linked into their own executable): it counts the bytes live and their
// peak, and fails one chosen allocation on demand.
#include <cstdint>

namespace counting_allocator {

int64_t Live();
int64_t Peak();
// The peak starts again from what is live now.
void ResetPeak();
// Allocation number `n` from now on (1-based) fails, it alone; 0: none.
void FailAllocation(int n);
// Allocations asked for since the last FailAllocation.
int AllocationsSinceArmed();

}  // namespace counting_allocator

// Memory the code under test holds at most, above what was live when the
// measure began.
class TPeakMeasure {
 public:
  TPeakMeasure() : start_(counting_allocator::Live()) { counting_allocator::ResetPeak(); }
  int64_t Peak() const { return counting_allocator::Peak() - start_; }

 private:
  int64_t start_;
};
