// LoadBudget: one memory bound for everything a single image load allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/Log.h"

namespace Zor::Graphic {

// Each codec's Load opens one of these; while it is open, the pictures' buffers and the
// memory the decoding libraries ask for are counted together against MaxLoadBytes, so a
// small hostile file cannot add up several capped buffers into a huge load. Nested scopes
// (a load inside a load) join the outer one. Single-threaded, like the codecs. Header only:
// the renderer plug-in compiles ImageData on its own and never opens a scope.
class LoadBudget {
 public:
  // The largest picture (ImageData::MaxBufferBytes) plus its mask and the libraries' work
  // memory for it.
  static constexpr int64_t MaxLoadBytes = int64_t(384) << 20;

  LoadBudget() {
    if (s_Depth++ == 0) s_Used = s_Peak = 0;
  }
  ~LoadBudget() { --s_Depth; }
  LoadBudget(const LoadBudget&) = delete;
  LoadBudget& operator=(const LoadBudget&) = delete;

  static bool Open() { return s_Depth > 0; }
  // Reserves bytes the load is about to allocate: false, with a log line naming what,
  // when the load would pass the bound. Outside a load everything passes.
  static bool Charge(int64_t bytes, const char* what) {
    if (!Open()) return true;
    if (bytes < 0 || bytes > MaxLoadBytes - s_Used) {
      DebugLog("%s: %lld more bytes would pass the bound of one image load (%lld in use)", what,
               static_cast<long long>(bytes), static_cast<long long>(s_Used));
      return false;
    }
    s_Used += bytes;
    if (s_Used > s_Peak) s_Peak = s_Used;
    return true;
  }
  static void Refund(int64_t bytes) {
    if (!Open()) return;
    s_Used = bytes > s_Used ? 0 : s_Used - bytes;
  }
  // Bytes of the open load now and at most so far.
  static int64_t Used() { return s_Used; }
  static int64_t Peak() { return s_Peak; }

  // Raw memory for the libraries (libpng, libjpeg), charged to the open load; null when
  // the bound or the heap refuses it.
  static void* Allocate(size_t bytes, const char* what) {
    if (bytes > size_t(MaxLoadBytes)) {
      Charge(int64_t(MaxLoadBytes) + 1, what);  // for the log line
      return nullptr;
    }
    const int64_t total = int64_t(bytes) + kHeader;
    if (!Charge(total, what)) return nullptr;
    void* block = ::operator new(size_t(total), std::nothrow);
    if (!block) {
      Refund(total);
      return nullptr;
    }
    *static_cast<int64_t*>(block) = total;
    return static_cast<uint8_t*>(block) + kHeader;
  }
  static void Release(void* memory) {
    if (!memory) return;
    void* block = static_cast<uint8_t*>(memory) - kHeader;
    Refund(*static_cast<int64_t*>(block));
    ::operator delete(block);
  }

 private:
  static constexpr int64_t kHeader = 16;  // keeps the blocks 16-byte aligned
  static inline int s_Depth = 0;
  static inline int64_t s_Used = 0;
  static inline int64_t s_Peak = 0;
};

}  // namespace Zor::Graphic
