// The processor's features and the row table made for them.
#include "ConvertRows.h"

#include <cpuid.h>

#include "ConvertRowsAvx512.h"

namespace Zor::Graphic::ConvertRows {

CpuFeatures ThisProcessor() {
  static const CpuFeatures features = [] {
    __builtin_cpu_init();
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool erms = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9));
    return CpuFeatures{__builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0,
                       __builtin_cpu_supports("avx512vbmi") != 0 &&
                           __builtin_cpu_supports("avx512bw") != 0,
                       erms};
  }();
  return features;
}

// Each level builds on the one below it: the wider loops hand the rest of each row to the
// narrower ones.
RowTable MakeTable(const CpuFeatures& f) {
  if (f.ssse3 && f.avx2 && f.avx512vbmi) return avx512::Table(f);
  if (f.ssse3 && f.avx2) return avx2::Table(f);
  if (f.ssse3) return ssse3::Table(f);
  return sse2::Table(f);
}

}  // namespace Zor::Graphic::ConvertRows
