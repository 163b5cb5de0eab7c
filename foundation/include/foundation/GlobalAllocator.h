// An allocator over the process heap (GlobalAlloc/GlobalFree), for containers that either
// side of the executable/plug-in boundary may grow or free.
#pragma once

#include <cstddef>
#include <new>

#include <windows.h>

namespace Zor {

template <class T>
struct GlobalAllocator {
  using value_type = T;

  GlobalAllocator() noexcept = default;
  template <class U>
  GlobalAllocator(const GlobalAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = GlobalAlloc(GMEM_FIXED, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { GlobalFree(p); }

  template <class U>
  bool operator==(const GlobalAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const GlobalAllocator<U>&) const noexcept { return false; }
};

}  // namespace Zor
