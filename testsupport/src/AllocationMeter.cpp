// The global operator new and delete of the test programs that meter their allocations:
// every block carries its size in front of it.
#include "testsupport/AllocationMeter.h"

#include <cstdlib>
#include <new>

namespace {
int64_t g_Live = 0;
int64_t g_Peak = 0;
size_t g_Largest = 0;

// 16 bytes keep the block as aligned as malloc's own.
constexpr size_t kHeader = 16;

void* Counted(size_t bytes) {
  void* block = std::malloc(bytes + kHeader);
  if (!block) return nullptr;
  *static_cast<size_t*>(block) = bytes;
  g_Live += int64_t(bytes);
  if (g_Live > g_Peak) g_Peak = g_Live;
  if (bytes > g_Largest) g_Largest = bytes;
  return static_cast<char*>(block) + kHeader;
}
void Uncounted(void* memory) {
  if (!memory) return;
  void* block = static_cast<char*>(memory) - kHeader;
  g_Live -= int64_t(*static_cast<size_t*>(block));
  std::free(block);
}
void* CountedOrThrow(size_t bytes) {
  void* p = Counted(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace TestSupport {
int64_t LiveBytes() { return g_Live; }
int64_t PeakBytes() { return g_Peak; }
size_t LargestBlock() { return g_Largest; }
void ResetPeak() {
  g_Peak = g_Live;
  g_Largest = 0;
}
}  // namespace TestSupport

void* operator new(size_t bytes) { return CountedOrThrow(bytes); }
void* operator new[](size_t bytes) { return CountedOrThrow(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return Counted(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return Counted(bytes); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
