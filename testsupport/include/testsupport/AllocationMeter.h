// AllocationMeter: what a call allocated, for the tests that hold a load to its budget.
// A test program that includes this links testsupport_allocations, which replaces the
// global operator new and delete so that every block carries its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TestSupport {

// Bytes held now through operator new, the most held since the last ResetPeak, and the
// largest block asked for since then.
int64_t LiveBytes();
int64_t PeakBytes();
size_t LargestBlock();
void ResetPeak();

// What one call allocated beyond what was live before it: the peak and the largest block.
struct Allocations {
  int64_t Peak = 0;
  size_t Largest = 0;
};

template <class F>
Allocations MeasureAllocations(F f) {
  const int64_t before = LiveBytes();
  ResetPeak();
  f();
  return {PeakBytes() - before, LargestBlock()};
}

}  // namespace TestSupport
