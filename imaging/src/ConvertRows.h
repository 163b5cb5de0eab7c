// Bulk row loops of the pixel conversions: SSE2, and SSSE3, AVX2 and AVX-512 where the
// processor has them (asked once at run time).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/ChannelWidening.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <tmmintrin.h>
#include <immintrin.h>
#include <cpuid.h>
#define ZOR_CONVERT_SSE2 1
#endif

// Each loop converts the leading pixels of a row in groups (of four to sixty-four) and
// returns how many it did; a narrower loop or the caller's pixel loop does the rest with
// the same rules, so every level gives the same bytes (the tests compare each level with
// a per-pixel copy of the rules on every pair). Without SSE2 the SSE2 loops return 0.
namespace Zor::Graphic::ConvertRows {

#ifdef ZOR_CONVERT_SSE2

namespace detail {

// Each load is made once, into a register: the compiler would otherwise fold the same load
// into every instruction that uses the pixels, and three loads a step bind a loop that
// should be bound by one load and one store.
inline __m128i Load(const uint8_t* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  asm("" : "+x"(v));
  return v;
}
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// 5-bit channel to 8 bits in each 16-bit lane, as Widen5.
inline __m128i Up5(__m128i c) {
  return _mm_srli_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(int16_t(kWiden5Multiplier))),
                        kWiden5Shift);
}

// Eight 16-bit pixels with channels in lanes: low half (blue | green << 8) and high half
// (red | alpha << 8) interleaved into eight 32-bit pixels.
inline void StoreArgb(uint8_t* d, __m128i lo, __m128i hi) {
  Store(d, _mm_unpacklo_epi16(lo, hi));
  Store(d + 16, _mm_unpackhi_epi16(lo, hi));
}

// Two groups of four 32-bit values, each below 0x10000, packed into eight u16. SSE2 packs
// with signed saturation only, so the values are sign-extended from 16 bits first.
inline __m128i Pack16(__m128i a, __m128i b) {
  a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
  b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
  return _mm_packs_epi32(a, b);
}

inline __m128i Channels555To888Lo(__m128i p, __m128i m31) {
  const __m128i g = Up5(_mm_and_si128(_mm_srli_epi16(p, 5), m31));
  const __m128i b = Up5(_mm_and_si128(p, m31));
  return _mm_or_si128(b, _mm_slli_epi16(g, 8));
}

inline __m128i Red555To8(__m128i p, __m128i m31) {
  return Up5(_mm_and_si128(_mm_srli_epi16(p, 10), m31));
}

// 5-5-5 to 5-6-5 with green (g * 63 + 15) / 31, which is (g << 1) | (g >> 4).
inline __m128i X555To565(__m128i p) {
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(p, _mm_set1_epi16(0x7FE0)), 1),
                                   _mm_and_si128(_mm_srli_epi16(p, 4), _mm_set1_epi16(0x0020))),
                      _mm_and_si128(p, _mm_set1_epi16(0x001F)));
}

inline __m128i Rgb32To555(__m128i v) {
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 9), _mm_set1_epi32(0x7C00)),
                                   _mm_and_si128(_mm_srli_epi32(v, 6), _mm_set1_epi32(0x03E0))),
                      _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F)));
}

inline __m128i Rgb32To565(__m128i v) {
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xF800)),
                                   _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0))),
                      _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F)));
}

inline __m128i Rgb32To444(__m128i v) {
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 12), _mm_set1_epi32(0x0F00)),
                                   _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0x00F0))),
                      _mm_and_si128(_mm_srli_epi32(v, 4), _mm_set1_epi32(0x000F)));
}

// All ones in the lanes whose 24-bit colour equals key (a key with high bits never does).
inline __m128i Keyed32(__m128i v, __m128i key) {
  return _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF)), key);
}

// What the processor offers beyond SSE2, asked once. The tests clear features to run the
// narrower loops on a processor that has the wider ones.
struct CpuFeatures {
  bool ssse3;
  bool avx2;
  bool avx512vbmi;  // with AVX-512 BW
  bool fastStrings;  // "rep movsb" copies at full speed (ERMS)
};
inline CpuFeatures& Cpu() {
  static CpuFeatures features = [] {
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

}  // namespace detail

// AVX2 forms of the busiest loops, sixteen pixels a step where the processor has AVX2
// (checked once at run time). Each returns the pixels it did and the SSE2 loop below it
// goes on from there, so the two give the same bytes.
namespace avx2 {

inline bool Available() { return detail::Cpu().avx2; }

#define ZOR_AVX2 __attribute__((target("avx2")))

ZOR_AVX2 inline __m256i Load(const uint8_t* p) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  asm("" : "+x"(v));  // once, into a register (see detail::Load)
  return v;
}
ZOR_AVX2 inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
ZOR_AVX2 inline __m256i Set16(int v) { return _mm256_set1_epi16(int16_t(v)); }
ZOR_AVX2 inline __m256i Set32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }

ZOR_AVX2 inline __m256i Up5(__m256i c) {
  return _mm256_srli_epi16(_mm256_mullo_epi16(c, Set16(int(kWiden5Multiplier))), kWiden5Shift);
}
ZOR_AVX2 inline __m256i X555To565(__m256i p) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(p, Set16(0x7FE0)), 1),
                      _mm256_and_si256(_mm256_srli_epi16(p, 4), Set16(0x0020))),
      _mm256_and_si256(p, Set16(0x001F)));
}
// Sixteen 32-bit values below 0x10000 in two registers to sixteen u16, in order (the
// unsigned pack passes every such value as it is).
ZOR_AVX2 inline __m256i Pack16(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
}
ZOR_AVX2 inline __m256i Keyed32(__m256i v, __m256i key) {
  return _mm256_cmpeq_epi32(_mm256_and_si256(v, Set32(0x00FFFFFF)), key);
}
ZOR_AVX2 inline __m256i Rgb32To555(__m256i v) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 9), Set32(0x7C00)),
                      _mm256_and_si256(_mm256_srli_epi32(v, 6), Set32(0x03E0))),
      _mm256_and_si256(_mm256_srli_epi32(v, 3), Set32(0x001F)));
}
ZOR_AVX2 inline __m256i Rgb32To565(__m256i v) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), Set32(0xF800)),
                      _mm256_and_si256(_mm256_srli_epi32(v, 5), Set32(0x07E0))),
      _mm256_and_si256(_mm256_srli_epi32(v, 3), Set32(0x001F)));
}
ZOR_AVX2 inline __m256i Rgb32To444(__m256i v) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 12), Set32(0x0F00)),
                      _mm256_and_si256(_mm256_srli_epi32(v, 8), Set32(0x00F0))),
      _mm256_and_si256(_mm256_srli_epi32(v, 4), Set32(0x000F)));
}
// Sixteen 16-bit pixels' channels (lo: blue | green << 8, hi: red | alpha << 8) to
// sixteen 32-bit pixels in order.
ZOR_AVX2 inline void StoreArgb(uint8_t* d, __m256i lo, __m256i hi) {
  const __m256i a = _mm256_unpacklo_epi16(lo, hi), b = _mm256_unpackhi_epi16(lo, hi);
  Store(d, _mm256_permute2x128_si256(a, b, 0x20));
  Store(d + 32, _mm256_permute2x128_si256(a, b, 0x31));
}
ZOR_AVX2 inline __m256i Low888(__m256i p) {
  const __m256i m31 = Set16(31);
  return _mm256_or_si256(Up5(_mm256_and_si256(p, m31)),
                         _mm256_slli_epi16(Up5(_mm256_and_si256(_mm256_srli_epi16(p, 5), m31)), 8));
}
ZOR_AVX2 inline __m256i Red8(__m256i p) {
  return Up5(_mm256_and_si256(_mm256_srli_epi16(p, 10), Set16(31)));
}

// 3 to 7 and 2 to 7 (alphaFromBit: alpha only where bit 15 is set).
ZOR_AVX2 inline int Rgb555ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t key555,
                                 bool alphaFromBit) {
  const __m256i key = Set16(int(key555)), low15 = Set16(0x7FFF), alpha = Set16(0xFF00);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = Load(s + 2 * i);
    const __m256i keyed = _mm256_cmpeq_epi16(_mm256_and_si256(p, low15), key);
    if (alphaFromBit) {
      const __m256i opaque = _mm256_andnot_si256(keyed, _mm256_srai_epi16(p, 15));
      StoreArgb(d + 4 * i, Low888(p), _mm256_or_si256(Red8(p), _mm256_and_si256(opaque, alpha)));
    } else {
      StoreArgb(d + 4 * i, _mm256_andnot_si256(keyed, Low888(p)),
                _mm256_andnot_si256(keyed, _mm256_or_si256(Red8(p), alpha)));
    }
  }
  return i;
}

// 3 to 4, and 2 to 4 (keepAlpha: 0 where bit 15 is clear or the pixel is keyed).
ZOR_AVX2 inline int X555To565(const uint8_t* s, uint8_t* d, int n, bool keepAlpha,
                              uint32_t key555) {
  const __m256i key = Set16(int(key555)), low15 = Set16(0x7FFF);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = Load(s + 2 * i);
    __m256i v = X555To565(p);
    if (keepAlpha) {
      const __m256i keyed = _mm256_cmpeq_epi16(_mm256_and_si256(p, low15), key);
      v = _mm256_and_si256(_mm256_andnot_si256(keyed, _mm256_srai_epi16(p, 15)), v);
    }
    Store(d + 2 * i, v);
  }
  return i;
}

// 4 to 2 and 4 to 3.
ZOR_AVX2 inline int R565To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit, bool useKey,
                              uint32_t key565) {
  const __m256i rg = Set16(0x7FE0), b = Set16(0x001F), key = Set16(int(key565));
  const __m256i bit = Set16(alphaBit ? 0x8000 : 0);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = Load(s + 2 * i);
    __m256i v = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 1), rg),
                                                _mm256_and_si256(p, b)),
                                bit);
    if (useKey) v = _mm256_andnot_si256(_mm256_cmpeq_epi16(p, key), v);
    Store(d + 2 * i, v);
  }
  return i;
}

// 6 and 7 to 3, 2 (AlphaBit), 4 and 9 (FromAlpha, or alpha 0xF unless keyed).
enum class To16 { R555, R565, R4444 };
template <To16 To, bool AlphaBit, bool FromAlpha>
ZOR_AVX2 __attribute__((always_inline)) inline __m256i Rgb32To16Lanes(__m256i c, __m256i key) {
  if (To == To16::R555) {
    const __m256i x = Rgb32To555(c);
    return AlphaBit ? _mm256_or_si256(x, _mm256_andnot_si256(Keyed32(c, key), Set32(0x8000))) : x;
  }
  if (To == To16::R565) return Rgb32To565(c);
  return _mm256_or_si256(Rgb32To444(c),
                         FromAlpha ? _mm256_and_si256(_mm256_srli_epi32(c, 16), Set32(0xF000))
                                   : _mm256_andnot_si256(Keyed32(c, key), Set32(0xF000)));
}

// Two registers a step written out (a loop over an array of them went through the stack).
template <To16 To, bool AlphaBit, bool FromAlpha>
ZOR_AVX2 inline int Rgb32To16(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m256i key = Set32(keyRgb);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a = Rgb32To16Lanes<To, AlphaBit, FromAlpha>(Load(s + 4 * i), key);
    const __m256i b = Rgb32To16Lanes<To, AlphaBit, FromAlpha>(Load(s + 4 * i + 32), key);
    Store(d + 2 * i, Pack16(a, b));
  }
  return i;
}

// 6 to 7 (FromX: alpha 255 unless keyed) and 7 to 7 with a key.
template <bool FromX>
ZOR_AVX2 inline int Argb32Key(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m256i key = Set32(keyRgb), rgb = Set32(0x00FFFFFF), alpha = Set32(0xFF000000u);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = Load(s + 4 * i);
    const __m256i a = FromX ? alpha : _mm256_and_si256(v, alpha);
    Store(d + 4 * i,
          _mm256_or_si256(_mm256_and_si256(v, rgb), _mm256_andnot_si256(Keyed32(v, key), a)));
  }
  return i;
}

// 3 to 6 without a key: the fourth byte of every target pixel is kept.
ZOR_AVX2 inline int X555ToRgbKeepFourth(const uint8_t* s, uint8_t* d, int n) {
  const __m256i fourth = Set32(0xFF000000u);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = Load(s + 2 * i);
    const __m256i lo = Low888(p), hi = Red8(p);
    const __m256i a = _mm256_unpacklo_epi16(lo, hi), b = _mm256_unpackhi_epi16(lo, hi);
    uint8_t* t = d + 4 * i;
    Store(t, _mm256_or_si256(_mm256_permute2x128_si256(a, b, 0x20),
                             _mm256_and_si256(Load(t), fourth)));
    Store(t + 32, _mm256_or_si256(_mm256_permute2x128_si256(a, b, 0x31),
                                  _mm256_and_si256(Load(t + 32), fourth)));
  }
  return i;
}

// 5 to 7 and 6: alpha 255, or 0 where the colour equals keyRgb.
ZOR_AVX2 inline int Rgb24ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i key = Set32(keyRgb), alpha = Set32(0xFF000000u);
  int i = 0;
  // Each half register takes four pixels from a 16-byte load, so the last load reaches
  // four bytes past the sixteenth pixel.
  for (; i + 18 <= n; i += 16) {
    const uint8_t* p = s + 3 * i;
    for (int k = 0; k < 2; ++k) {
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24 * k));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24 * k + 12));
      const __m256i v = _mm256_shuffle_epi8(
          _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), spread);
      Store(d + 4 * i + 32 * k,
            _mm256_or_si256(v, _mm256_andnot_si256(_mm256_cmpeq_epi32(v, key), alpha)));
    }
  }
  return i;
}

// Sixteen 24-bit pixels as 16-bit lanes in order: rb holds red << 8 | blue, g green << 8.
ZOR_AVX2 inline void Split16(const uint8_t* p, __m256i& rb, __m256i& g) {
  const __m256i rb1 = _mm256_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, -1, -1, -1, -1, -1,
                                       0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, -1, -1, -1, -1, -1);
  const __m256i rb2 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, 12, 13,
                                       15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, 12,
                                       13, 15);
  const __m256i g1 = _mm256_setr_epi8(-1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1,
                                      -1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1);
  const __m256i g2 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1,
                                      14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11,
                                      -1, 14);
  auto load = [p](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  const __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(load(0)), load(24), 1);
  const __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(load(8)), load(32), 1);
  rb = _mm256_or_si256(_mm256_shuffle_epi8(lo, rb1), _mm256_shuffle_epi8(hi, rb2));
  g = _mm256_or_si256(_mm256_shuffle_epi8(lo, g1), _mm256_shuffle_epi8(hi, g2));
}

// 5 to 4.
ZOR_AVX2 inline int Rgb24To565(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i rb, g;
    Split16(s + 3 * i, rb, g);
    Store(d + 2 * i, _mm256_or_si256(
                         _mm256_or_si256(_mm256_and_si256(rb, Set16(0xF800)),
                                         _mm256_srli_epi16(_mm256_and_si256(rb, Set16(0x00F8)), 3)),
                         _mm256_and_si256(_mm256_srli_epi16(g, 5), Set16(0x07E0))));
  }
  return i;
}

// 5 to 3, and to 2: bit 15 set unless the 5-5-5 value equals key555.
ZOR_AVX2 inline int Rgb24To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit,
                               uint32_t key555) {
  const __m256i key = Set16(int(key555)), bit = Set16(alphaBit ? 0x8000 : 0);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i rb, g;
    Split16(s + 3 * i, rb, g);
    const __m256i p = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(rb, 1), Set16(0x7C00)),
                        _mm256_srli_epi16(_mm256_and_si256(rb, Set16(0x00F8)), 3)),
        _mm256_and_si256(_mm256_srli_epi16(g, 6), Set16(0x03E0)));
    Store(d + 2 * i, _mm256_or_si256(p, _mm256_andnot_si256(_mm256_cmpeq_epi16(p, key), bit)));
  }
  return i;
}

// 16-bit pixels to 16-bit pixels, sixteen a step: op(pixels) gives the target pixels.
template <class Op>
ZOR_AVX2 inline int Map16(const uint8_t* s, uint8_t* d, int n, Op op) {
  int i = 0;
  for (; i + 16 <= n; i += 16) Store(d + 2 * i, op(Load(s + 2 * i)));
  return i;
}

// The 5-5-5 pairs among themselves and to 4-4-4-4; key555 0xFFFF matches no pixel.
enum class R555 { AKeyed, AToX, XToA, XKeyed, XTo4444 };
template <R555 Op>
ZOR_AVX2 inline int Rgb555To16(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const __m256i key = Set16(int(key555)), low15 = Set16(0x7FFF), bit = Set16(0x8000);
  return Map16(s, d, n, [&](__m256i p) ZOR_AVX2 {
    const __m256i keyed = _mm256_cmpeq_epi16(_mm256_and_si256(p, low15), key);
    switch (Op) {
      case R555::AKeyed: return _mm256_andnot_si256(keyed, _mm256_or_si256(p, bit));
      case R555::AToX:
      case R555::XKeyed: return _mm256_andnot_si256(keyed, p);
      case R555::XToA:
        return _mm256_or_si256(_mm256_and_si256(p, low15), _mm256_andnot_si256(keyed, bit));
      default:
        return _mm256_or_si256(
            _mm256_or_si256(Set16(0xF000),
                            _mm256_and_si256(_mm256_srli_epi16(p, 3), Set16(0x0F00))),
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 2), Set16(0x00F0)),
                            _mm256_and_si256(_mm256_srli_epi16(p, 1), Set16(0x000F))));
    }
  });
}

// 8 to 3 and 4: set where the alpha byte is non-zero, else 0.
ZOR_AVX2 inline int A8To16(const uint8_t* s, uint8_t* d, int n, uint32_t set) {
  const __m256i value = Set16(int(set)), zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    Store(d + 2 * i, _mm256_andnot_si256(_mm256_cmpeq_epi16(a, zero), value));
  }
  return i;
}

// 6 and 7 to 8: 0 where the colour equals keyRgb, else 255 (from 6) or the alpha byte.
template <bool FromAlpha>
ZOR_AVX2 inline int Rgb32ToA8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m256i key = Set32(keyRgb);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i a[4];
    for (int k = 0; k < 4; ++k) {
      const __m256i v = Load(s + 4 * i + 32 * k);
      const __m256i alpha = FromAlpha ? _mm256_srli_epi32(v, 24) : Set32(255);
      a[k] = _mm256_andnot_si256(Keyed32(v, key), alpha);
    }
    // The packs work within each 128-bit half: the last step puts the 32-bit groups in order.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a[0], a[1]),
                                              _mm256_packus_epi32(a[2], a[3]));
    Store(d + i, _mm256_permutevar8x32_epi32(bytes, order));
  }
  return i;
}

// Sixteen 5-5-5 pixels as sixteen 24-bit ones (48 bytes).
ZOR_AVX2 inline void Store24From32(uint8_t* t, __m128i a, __m128i b, __m128i c, __m128i e) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  a = _mm_shuffle_epi8(a, pack);
  b = _mm_shuffle_epi8(b, pack);
  c = _mm_shuffle_epi8(c, pack);
  e = _mm_shuffle_epi8(e, pack);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t), _mm_or_si128(a, _mm_slli_si128(b, 12)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16),
                   _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 32),
                   _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
}

// 3 to 5.
ZOR_AVX2 inline int X555ToRgb24(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i p = Load(s + 2 * i);
    const __m256i lo = Low888(p), hi = Red8(p);
    const __m256i a = _mm256_unpacklo_epi16(lo, hi), b = _mm256_unpackhi_epi16(lo, hi);
    // a holds pixels 0-3 and 8-11, b 4-7 and 12-15.
    Store24From32(d + 3 * i, _mm256_castsi256_si128(a), _mm256_castsi256_si128(b),
                  _mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1));
  }
  return i;
}

// Thirty-two palette indices in order, as bytes, from the 4- or 1-bit source bytes at s
// (the first pixel in the high bits of s[0]).
template <int Bits>
ZOR_AVX2 inline __m256i Indices32(const uint8_t* s) {
  if (Bits == 4) {
    const __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    return _mm256_or_si256(_mm256_srli_epi16(x, 4),
                           _mm256_slli_epi16(_mm256_and_si256(x, Set16(15)), 8));
  }
  uint32_t four;
  std::memcpy(&four, s, 4);
  const __m256i spread = _mm256_shuffle_epi8(
      Set32(four), _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                    2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bits = _mm256_set1_epi64x(int64_t(0x0102040810204080ull));
  return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(spread, bits), bits),
                          _mm256_set1_epi8(1));
}

// 11 and 12 to 1, 3, 4, 5 and 6: thirty-two pixels a step through byte tables of the
// palette's target values (planes[k][i]: byte k of entry i). s points at the first source
// byte; the row's first pixel sits in its high bits.
template <int Bits, int DstBytes>
ZOR_AVX2 inline int SubByteRow(const uint8_t* s, uint8_t* d, int n, const uint8_t (*planes)[16]) {
  const __m256i t0 =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0])));
  const __m256i t1 =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1])));
  const __m256i t2 =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2])));
  const __m256i ff = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i idx = Indices32<Bits>(s + i * Bits / 8);
    uint8_t* t = d + ptrdiff_t(i) * DstBytes;
    if (DstBytes == 1) {
      Store(t, idx);
      continue;
    }
    const __m256i b0 = _mm256_shuffle_epi8(t0, idx), b1 = _mm256_shuffle_epi8(t1, idx);
    const __m256i lo = _mm256_unpacklo_epi8(b0, b1), hi = _mm256_unpackhi_epi8(b0, b1);
    // lo holds pixels 0-7 and 16-23, hi 8-15 and 24-31.
    if (DstBytes == 2) {
      Store(t, _mm256_permute2x128_si256(lo, hi, 0x20));
      Store(t + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
      continue;
    }
    const __m256i b2 = _mm256_shuffle_epi8(t2, idx);
    const __m256i ra0 = _mm256_unpacklo_epi8(b2, ff), ra1 = _mm256_unpackhi_epi8(b2, ff);
    const __m256i q0 = _mm256_unpacklo_epi16(lo, ra0), q1 = _mm256_unpackhi_epi16(lo, ra0);
    const __m256i q2 = _mm256_unpacklo_epi16(hi, ra1), q3 = _mm256_unpackhi_epi16(hi, ra1);
    // q0 holds pixels 0-3 and 16-19, q1 4-7 and 20-23, q2 8-11 and 24-27, q3 12-15, 28-31.
    if (DstBytes == 4) {
      Store(t, _mm256_permute2x128_si256(q0, q1, 0x20));
      Store(t + 32, _mm256_permute2x128_si256(q2, q3, 0x20));
      Store(t + 64, _mm256_permute2x128_si256(q0, q1, 0x31));
      Store(t + 96, _mm256_permute2x128_si256(q2, q3, 0x31));
    } else {
      Store24From32(t, _mm256_castsi256_si128(q0), _mm256_castsi256_si128(q1),
                    _mm256_castsi256_si128(q2), _mm256_castsi256_si128(q3));
      Store24From32(t + 48, _mm256_extracti128_si256(q0, 1), _mm256_extracti128_si256(q1, 1),
                    _mm256_extracti128_si256(q2, 1), _mm256_extracti128_si256(q3, 1));
    }
  }
  return i;
}

// 1 to 5 (DstBytes 3) and 6 (4: the fourth byte of every target pixel is kept), sixteen
// pixels a step by gathers from the 256-entry table of target values. (For the 2- and
// 4-byte targets the gathers ran no faster than LookUp4's plain loads, here at least.)
template <int DstBytes>
ZOR_AVX2 inline int Indexed8Row(const uint8_t* s, uint8_t* d, int n, const uint32_t* table) {
  static_assert(DstBytes == 3 || DstBytes == 4, "2-byte targets take LookUp4");
  const int* t = reinterpret_cast<const int*>(table);
  const __m256i fourth = Set32(0xFF000000u);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i idx = detail::Load(s + i);
    const __m256i a = _mm256_i32gather_epi32(t, _mm256_cvtepu8_epi32(idx), 4);
    const __m256i b = _mm256_i32gather_epi32(t, _mm256_cvtepu8_epi32(_mm_srli_si128(idx, 8)), 4);
    uint8_t* o = d + ptrdiff_t(i) * DstBytes;
    if constexpr (DstBytes == 3) {
      Store24From32(o, _mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1),
                    _mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
    } else {
      Store(o, _mm256_or_si256(a, _mm256_and_si256(Load(o), fourth)));
      Store(o + 32, _mm256_or_si256(b, _mm256_and_si256(Load(o + 32), fourth)));
    }
  }
  return i;
}

// A copy whose stores bypass the cache, for blocks too large to stay there anyway.
ZOR_AVX2 inline void CopyStreaming(uint8_t* d, const uint8_t* s, size_t n) {
  const size_t head = std::min(n, size_t((32 - (uintptr_t(d) & 31)) & 31));
  std::memcpy(d, s, head);
  size_t i = head;
  for (; i + 32 <= n; i += 32) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), Load(s + i));
  }
  _mm_sfence();
  std::memcpy(d + i, s + i, n - i);
}

#undef ZOR_AVX2

}  // namespace avx2

// Raw copies of whole pictures (the two blocks apart), by how much of the cache the two
// blocks take (this machine's last level holds 32 MB, shared with the other processors).
// Up to kCachedCopyUpTo "rep movsb", where the processor has fast strings, ran well ahead
// of the C library's memcpy; from kStreamFrom, where the two no longer fit, stores that
// bypass the cache did; in between neither beat memcpy reliably.
constexpr size_t kCachedCopyUpTo = size_t(8) << 20;
constexpr size_t kStreamFrom = size_t(16) << 20;

inline void CopyBlock(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= kStreamFrom && avx2::Available()) {
    avx2::CopyStreaming(d, s, n);
    return;
  }
  if (n >= 4096 && n <= kCachedCopyUpTo && detail::Cpu().fastStrings) {
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return;
  }
  std::memcpy(d, s, n);
}

}  // namespace Zor::Graphic::ConvertRows

#include "ConvertRowsAvx512.h"

namespace Zor::Graphic::ConvertRows {

// 3 to 7, and 3 to 6 with the key flag set: alpha 255, a keyed pixel 0. key555 0xFFFF: none.
inline int X555ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  using namespace detail;
  const __m128i m31 = _mm_set1_epi16(31);
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  const __m128i alpha = _mm_set1_epi16(int16_t(0xFF00));
  int i = avx512::Available() ? avx512::Rgb555To32<avx512::To32::XKeyed>(s, d, n, key555) : 0;
  if (avx2::Available()) i += avx2::Rgb555ToArgb(s + 2 * i, d + 4 * i, n - i, key555, false);
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(p, low15), key);
    const __m128i lo = _mm_andnot_si128(keyed, Channels555To888Lo(p, m31));
    const __m128i hi = _mm_andnot_si128(keyed, _mm_or_si128(Red555To8(p, m31), alpha));
    StoreArgb(d + 4 * i, lo, hi);
  }
  return i;
}

// 2 to 7: alpha 255 where bit 15 is set and the pixel is not keyed.
inline int A555ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  using namespace detail;
  const __m128i m31 = _mm_set1_epi16(31);
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  const __m128i alpha = _mm_set1_epi16(int16_t(0xFF00));
  int i = avx512::Available() ? avx512::Rgb555To32<avx512::To32::AKeyed>(s, d, n, key555) : 0;
  if (avx2::Available()) i += avx2::Rgb555ToArgb(s + 2 * i, d + 4 * i, n - i, key555, true);
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(p, low15), key);
    const __m128i opaque = _mm_andnot_si128(keyed, _mm_srai_epi16(p, 15));
    const __m128i hi = _mm_or_si128(Red555To8(p, m31), _mm_and_si128(opaque, alpha));
    StoreArgb(d + 4 * i, Channels555To888Lo(p, m31), hi);
  }
  return i;
}

// 3 to 6 without a key: the fourth byte of every target pixel is kept.
inline int X555ToRgbKeepFourth(const uint8_t* s, uint8_t* d, int n) {
  using namespace detail;
  const __m128i m31 = _mm_set1_epi16(31);
  const __m128i fourth = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = avx512::Available() ? avx512::Rgb555To32<avx512::To32::KeepFourth>(s, d, n, 0xFFFF) : 0;
  if (avx2::Available()) i += avx2::X555ToRgbKeepFourth(s + 2 * i, d + 4 * i, n - i);
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i lo = Channels555To888Lo(p, m31);
    const __m128i hi = Red555To8(p, m31);
    uint8_t* t = d + 4 * i;
    Store(t, _mm_or_si128(_mm_unpacklo_epi16(lo, hi), _mm_and_si128(Load(t), fourth)));
    Store(t + 16, _mm_or_si128(_mm_unpackhi_epi16(lo, hi), _mm_and_si128(Load(t + 16), fourth)));
  }
  return i;
}

// 3 to 4.
inline int X555To565(const uint8_t* s, uint8_t* d, int n) {
  int i = avx512::Available() ? avx512::Map16<avx512::Op16::XTo565>(s, d, n, 0xFFFF) : 0;
  if (avx2::Available()) i += avx2::X555To565(s + 2 * i, d + 2 * i, n - i, false, 0);
  for (; i + 8 <= n; i += 8) detail::Store(d + 2 * i, detail::X555To565(detail::Load(s + 2 * i)));
  return i;
}

// 2 to 4: 0 where bit 15 is clear or the pixel is keyed.
inline int A555To565(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  using namespace detail;
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  int i = avx512::Available() ? avx512::Map16<avx512::Op16::ATo565>(s, d, n, key555) : 0;
  if (avx2::Available()) i += avx2::X555To565(s + 2 * i, d + 2 * i, n - i, true, key555);
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(p, low15), key);
    const __m128i keep = _mm_andnot_si128(keyed, _mm_srai_epi16(p, 15));
    Store(d + 2 * i, _mm_and_si128(keep, detail::X555To565(p)));
  }
  return i;
}

// 4 to 2 (bit 15 set, a pixel equal to the key written as 0) and 4 to 3 (no bit, no key).
inline int R565To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit, bool useKey,
                     uint32_t key565) {
  using namespace detail;
  const __m128i rg = _mm_set1_epi16(0x7FE0);
  const __m128i b = _mm_set1_epi16(0x001F);
  const __m128i bit = _mm_set1_epi16(alphaBit ? int16_t(0x8000) : 0);
  const __m128i key = _mm_set1_epi16(int16_t(key565));
  int i = 0;
  if (avx512::Available()) {
    i = !alphaBit ? avx512::Map16<avx512::Op16::R565ToX>(s, d, n, 0)
        : useKey  ? avx512::Map16<avx512::Op16::R565ToAKeyed>(s, d, n, key565)
                  : avx512::Map16<avx512::Op16::R565ToA>(s, d, n, 0);
  }
  if (avx2::Available())
    i += avx2::R565To555(s + 2 * i, d + 2 * i, n - i, alphaBit, useKey, key565);
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    __m128i v = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 1), rg), _mm_and_si128(p, b)), bit);
    if (useKey) v = _mm_andnot_si128(_mm_cmpeq_epi16(p, key), v);
    Store(d + 2 * i, v);
  }
  return i;
}

// 6 and 7 to 3, and to 2 (bit 15 set unless the colour equals keyRgb).
inline int Rgb32To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit, uint32_t keyRgb) {
  using namespace detail;
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i bit = _mm_set1_epi32(0x8000);
  int i = avx512::Available()
              ? (alphaBit ? avx512::Rgb32Row16<avx2::To16::R555, avx512::Key16::Rgb, false>(s, d, n,
                                                                                            keyRgb)
                          : avx512::Rgb32Row16<avx2::To16::R555, avx512::Key16::None, false>(
                                s, d, n, keyRgb))
              : 0;
  if (avx2::Available()) {
    i += alphaBit
             ? avx2::Rgb32To16<avx2::To16::R555, true, false>(s + 4 * i, d + 2 * i, n - i, keyRgb)
             : avx2::Rgb32To16<avx2::To16::R555, false, false>(s + 4 * i, d + 2 * i, n - i, keyRgb);
  }
  for (; i + 8 <= n; i += 8) {
    const __m128i v0 = Load(s + 4 * i);
    const __m128i v1 = Load(s + 4 * i + 16);
    __m128i p0 = Rgb32To555(v0);
    __m128i p1 = Rgb32To555(v1);
    if (alphaBit) {
      p0 = _mm_or_si128(p0, _mm_andnot_si128(Keyed32(v0, key), bit));
      p1 = _mm_or_si128(p1, _mm_andnot_si128(Keyed32(v1, key), bit));
    }
    Store(d + 2 * i, Pack16(p0, p1));
  }
  return i;
}

// 6 and 7 to 4.
inline int Rgb32To565(const uint8_t* s, uint8_t* d, int n) {
  using namespace detail;
  int i = avx512::Available()
              ? avx512::Rgb32Row16<avx2::To16::R565, avx512::Key16::None, false>(s, d, n, 0)
              : 0;
  if (avx2::Available())
    i += avx2::Rgb32To16<avx2::To16::R565, false, false>(s + 4 * i, d + 2 * i, n - i, 0);
  for (; i + 8 <= n; i += 8)
    Store(d + 2 * i, Pack16(Rgb32To565(Load(s + 4 * i)), Rgb32To565(Load(s + 4 * i + 16))));
  return i;
}

// 7 to 9 (alpha from the pixel) and 6 to 9 (alpha 0xF unless the colour equals keyRgb).
inline int Rgb32To4444(const uint8_t* s, uint8_t* d, int n, bool fromAlpha, uint32_t keyRgb) {
  using namespace detail;
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i top = _mm_set1_epi32(0xF000);
  int i = avx512::Available()
              ? (fromAlpha ? avx512::Rgb32Row16<avx2::To16::R4444, avx512::Key16::None, true>(
                                 s, d, n, keyRgb)
                           : avx512::Rgb32Row16<avx2::To16::R4444, avx512::Key16::Rgb, false>(
                                 s, d, n, keyRgb))
              : 0;
  if (avx2::Available()) {
    i +=
        fromAlpha
            ? avx2::Rgb32To16<avx2::To16::R4444, false, true>(s + 4 * i, d + 2 * i, n - i, keyRgb)
            : avx2::Rgb32To16<avx2::To16::R4444, false, false>(s + 4 * i, d + 2 * i, n - i, keyRgb);
  }
  for (; i + 8 <= n; i += 8) {
    const __m128i v0 = Load(s + 4 * i);
    const __m128i v1 = Load(s + 4 * i + 16);
    __m128i a0, a1;
    if (fromAlpha) {
      a0 = _mm_and_si128(_mm_srli_epi32(v0, 16), top);
      a1 = _mm_and_si128(_mm_srli_epi32(v1, 16), top);
    } else {
      a0 = _mm_andnot_si128(Keyed32(v0, key), top);
      a1 = _mm_andnot_si128(Keyed32(v1, key), top);
    }
    Store(d + 2 * i, Pack16(_mm_or_si128(Rgb32To444(v0), a0), _mm_or_si128(Rgb32To444(v1), a1)));
  }
  return i;
}

// 6 to 7 (alpha 255 unless keyed, then 0) and 7 to 7 with a key (alpha 0 where keyed).
inline int Argb32Key(const uint8_t* s, uint8_t* d, int n, bool fromX, uint32_t keyRgb) {
  using namespace detail;
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  if (avx512::Available()) {
    i = fromX ? avx512::Argb32Key<true>(s, d, n, keyRgb)
              : avx512::Argb32Key<false>(s, d, n, keyRgb);
  }
  if (avx2::Available()) {
    i += fromX ? avx2::Argb32Key<true>(s + 4 * i, d + 4 * i, n - i, keyRgb)
               : avx2::Argb32Key<false>(s + 4 * i, d + 4 * i, n - i, keyRgb);
  }
  for (; i + 4 <= n; i += 4) {
    const __m128i v = Load(s + 4 * i);
    const __m128i keyed = Keyed32(v, key);
    // Keyed lanes lose their alpha byte; the others get 255 (from 6) or keep theirs (7).
    const __m128i a = fromX ? alpha : _mm_and_si128(v, alpha);
    Store(d + 4 * i, _mm_or_si128(_mm_and_si128(v, rgb), _mm_andnot_si128(keyed, a)));
  }
  return i;
}

// 8 to 7: white with the alpha byte.
inline int A8ToArgb(const uint8_t* s, uint8_t* d, int n) {
  using namespace detail;
  const __m128i zero = _mm_setzero_si128();
  const __m128i white = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = Load(s + i);
    const __m128i lo = _mm_unpacklo_epi8(zero, a);
    const __m128i hi = _mm_unpackhi_epi8(zero, a);
    Store(d + 4 * i, _mm_or_si128(_mm_unpacklo_epi16(zero, lo), white));
    Store(d + 4 * i + 16, _mm_or_si128(_mm_unpackhi_epi16(zero, lo), white));
    Store(d + 4 * i + 32, _mm_or_si128(_mm_unpacklo_epi16(zero, hi), white));
    Store(d + 4 * i + 48, _mm_or_si128(_mm_unpackhi_epi16(zero, hi), white));
  }
  return i;
}

#endif

#ifdef ZOR_CONVERT_SSE2
// 24-bit rows move through SSSE3 byte shuffles where the processor has them (checked once
// at run time); every loop here also returns the pixels it did, 0 without SSSE3.
namespace ssse3 {

inline bool Available() { return detail::Cpu().ssse3; }

#define ZOR_SSSE3 __attribute__((target("ssse3")))

// Sixteen 24-bit pixels (48 bytes) to sixteen 32-bit ones with the fourth byte 0.
ZOR_SSSE3 inline void Spread16(const uint8_t* s, __m128i out[4]) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i a = detail::Load(s), b = detail::Load(s + 16), c = detail::Load(s + 32);
  out[0] = _mm_shuffle_epi8(a, spread);
  out[1] = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread);
  out[2] = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread);
  out[3] = _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread);
}

// 5 to 7 and 6: alpha 255, or 0 where the colour equals keyRgb (0xFFFFFFFF: never).
ZOR_SSSE3 inline int Rgb24ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v[4];
    Spread16(s + 3 * i, v);
    for (int k = 0; k < 4; ++k) {
      const __m128i keyed = _mm_cmpeq_epi32(v[k], key);
      detail::Store(d + 4 * i + 16 * k, _mm_or_si128(v[k], _mm_andnot_si128(keyed, alpha)));
    }
  }
  return i;
}

// 6 and 7 to 5: the fourth byte of every pixel dropped.
ZOR_SSSE3 inline int Argb32ToRgb24(const uint8_t* s, uint8_t* d, int n) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_shuffle_epi8(detail::Load(s + 4 * i), pack);
    const __m128i b = _mm_shuffle_epi8(detail::Load(s + 4 * i + 16), pack);
    const __m128i c = _mm_shuffle_epi8(detail::Load(s + 4 * i + 32), pack);
    const __m128i e = _mm_shuffle_epi8(detail::Load(s + 4 * i + 48), pack);
    uint8_t* t = d + 3 * i;
    detail::Store(t, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    detail::Store(t + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    detail::Store(t + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
  }
  return i;
}

// Eight 24-bit pixels as 16-bit lanes: rb holds red << 8 | blue, g holds green << 8. The
// 24 bytes lie in lo (the first 16) and hi (bytes 8 to 23).
ZOR_SSSE3 inline void Split8(__m128i lo, __m128i hi, __m128i& rb, __m128i& g) {
  const __m128i rb1 = _mm_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, -1, -1, -1, -1, -1);
  const __m128i rb2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9, 10, 12, 13, 15);
  const __m128i g1 = _mm_setr_epi8(-1, 1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1);
  const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, -1, 11, -1, 14);
  rb = _mm_or_si128(_mm_shuffle_epi8(lo, rb1), _mm_shuffle_epi8(hi, rb2));
  g = _mm_or_si128(_mm_shuffle_epi8(lo, g1), _mm_shuffle_epi8(hi, g2));
}

// Sixteen 24-bit pixels at a time to 16 bits: pack(rb, g) gives eight of them.
template <class Pack>
ZOR_SSSE3 inline int Rgb24To16(const uint8_t* s, uint8_t* d, int n, Pack pack) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8_t* p = s + 3 * i;
    const __m128i a = detail::Load(p), b = detail::Load(p + 16), c = detail::Load(p + 32);
    __m128i rb, g;
    Split8(a, _mm_alignr_epi8(b, a, 8), rb, g);
    detail::Store(d + 2 * i, pack(rb, g));
    Split8(_mm_alignr_epi8(c, b, 8), c, rb, g);
    detail::Store(d + 2 * i + 16, pack(rb, g));
  }
  return i;
}

// 5 to 4.
ZOR_SSSE3 inline int Rgb24To565(const uint8_t* s, uint8_t* d, int n) {
  const __m128i red = _mm_set1_epi16(int16_t(0xF800)), blue = _mm_set1_epi16(0x00F8);
  const __m128i green = _mm_set1_epi16(0x07E0);
  return Rgb24To16(s, d, n, [&](__m128i rb, __m128i g) ZOR_SSSE3 {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(rb, red),
                                     _mm_srli_epi16(_mm_and_si128(rb, blue), 3)),
                        _mm_and_si128(_mm_srli_epi16(g, 5), green));
  });
}

// 5 to 3, and to 2: bit 15 set unless the 5-5-5 value equals key555 (0xFFFF: never).
ZOR_SSSE3 inline int Rgb24To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit,
                                uint32_t key555) {
  const __m128i red = _mm_set1_epi16(0x7C00), blue = _mm_set1_epi16(0x00F8);
  const __m128i green = _mm_set1_epi16(0x03E0);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  const __m128i bit = _mm_set1_epi16(int16_t(alphaBit ? 0x8000 : 0));
  return Rgb24To16(s, d, n, [&](__m128i rb, __m128i g) ZOR_SSSE3 {
    const __m128i p = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi16(rb, 1), red),
                     _mm_srli_epi16(_mm_and_si128(rb, blue), 3)),
        _mm_and_si128(_mm_srli_epi16(g, 6), green));
    return _mm_or_si128(p, _mm_andnot_si128(_mm_cmpeq_epi16(p, key), bit));
  });
}

// In place: red and blue of 24-bit pixels change places (the decoders' RGB rows become
// the pictures' BGR ones), sixteen pixels a step. Each 16-byte piece takes the bytes of
// the pixels that straddle it from its neighbours, so no store overlaps a later load.
ZOR_SSSE3 inline int SwapRedBlue24(uint8_t* p, int n) {
  const __m128i a0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
  const __m128i a1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
  const __m128i b0 = _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i b1 = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
  const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
  const __m128i c1 = _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i c2 = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    uint8_t* q = p + 3 * i;
    const __m128i x = detail::Load(q), y = detail::Load(q + 16), z = detail::Load(q + 32);
    detail::Store(q, _mm_or_si128(_mm_shuffle_epi8(x, a0), _mm_shuffle_epi8(y, a1)));
    detail::Store(q + 16,
                  _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(x, b0), _mm_shuffle_epi8(y, b1)),
                               _mm_shuffle_epi8(z, b2)));
    detail::Store(q + 32, _mm_or_si128(_mm_shuffle_epi8(y, c1), _mm_shuffle_epi8(z, c2)));
  }
  return i;
}

// In place: RGBA pixels become BGRA, and their alpha bytes go to alpha[].
ZOR_SSSE3 inline int SwapRedBlue32(uint8_t* p, uint8_t* alpha, int n) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m128i alphaLo =
      _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i alphaHi =
      _mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = detail::Load(p + 4 * i), b = detail::Load(p + 4 * i + 16);
    detail::Store(p + 4 * i, _mm_shuffle_epi8(a, swap));
    detail::Store(p + 4 * i + 16, _mm_shuffle_epi8(b, swap));
    const __m128i bytes = _mm_or_si128(_mm_shuffle_epi8(a, alphaLo), _mm_shuffle_epi8(b, alphaHi));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + i), bytes);
  }
  return i;
}

// In place: RGBA pixels become BGRA.
ZOR_SSSE3 inline int SwapRedBlue32(uint8_t* p, int n) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = detail::Load(p + 4 * i), b = detail::Load(p + 4 * i + 16);
    detail::Store(p + 4 * i, _mm_shuffle_epi8(a, swap));
    detail::Store(p + 4 * i + 16, _mm_shuffle_epi8(b, swap));
  }
  return i;
}

#undef ZOR_SSSE3

}  // namespace ssse3
#endif

// The 24-bit source loops need no SSE2: four pixels are three whole words.
namespace detail {

template <class Fn>
inline int Rgb24Groups(const uint8_t* s, uint8_t* d, int n, int dstBytes, Fn fn) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // Three separate loads: one 12-byte copy would go through the stack and stall.
    uint32_t w0, w1, w2;
    std::memcpy(&w0, s + 3 * i, 4);
    std::memcpy(&w1, s + 3 * i + 4, 4);
    std::memcpy(&w2, s + 3 * i + 8, 4);
    uint8_t* t = d + ptrdiff_t(i) * dstBytes;
    fn(w0 & 0x00FFFFFFu, t);
    fn((w0 >> 24 | w1 << 8) & 0x00FFFFFFu, t + dstBytes);
    fn((w1 >> 16 | w2 << 16) & 0x00FFFFFFu, t + 2 * dstBytes);
    fn(w2 >> 8, t + 3 * dstBytes);
  }
  return i;
}

inline void Put16(uint8_t* p, uint32_t v) {
  const uint16_t x = uint16_t(v);
  std::memcpy(p, &x, 2);
}

inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace detail

// 5 to 7 (alpha 0 where the colour equals keyRgb) and 5 to 6 (keyRgb 0xFFFFFFFF: alpha 255).
inline int Rgb24ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
#ifdef ZOR_CONVERT_SSE2
  const int wide = avx2::Available() ? avx2::Rgb24ToArgb(s, d, n, keyRgb) : 0;
  if (ssse3::Available())
    return wide + ssse3::Rgb24ToArgb(s + 3 * wide, d + 4 * wide, n - wide, keyRgb);
#endif
  return detail::Rgb24Groups(s, d, n, 4, [keyRgb](uint32_t v, uint8_t* t) {
    detail::Put32(t, v == keyRgb ? v : v | 0xFF000000u);
  });
}

#ifdef ZOR_CONVERT_SSE2
// 24-bit pixels to 16 bits in two passes through a small buffer of 32-bit pixels, which
// runs faster than packing each pixel straight from the 24-bit words.
template <class Pack>
inline int Rgb24Via32(const uint8_t* s, uint8_t* d, int n, Pack pack) {
  alignas(16) uint8_t buffer[256 * 4];
  int done = 0;
  while (n - done >= 8) {
    const int count = std::min(256, (n - done) & ~7);
    detail::Rgb24Groups(s + 3 * done, buffer, count, 4,
                        [](uint32_t v, uint8_t* t) { detail::Put32(t, v); });
    pack(buffer, d + 2 * done, count);
    done += count;
  }
  return done;
}
#endif

// 5 to 4.
inline int Rgb24To565(const uint8_t* s, uint8_t* d, int n) {
#ifdef ZOR_CONVERT_SSE2
  int i = avx512::Available()
              ? avx512::Rgb24Row16<avx2::To16::R565, avx512::Key16::None>(s, d, n, 0)
              : 0;
  if (avx2::Available()) i += avx2::Rgb24To565(s + 3 * i, d + 2 * i, n - i);
  if (ssse3::Available()) return i + ssse3::Rgb24To565(s + 3 * i, d + 2 * i, n - i);
  return Rgb24Via32(s, d, n, [](const uint8_t* b, uint8_t* t, int c) { Rgb32To565(b, t, c); });
#else
  return detail::Rgb24Groups(s, d, n, 2, [](uint32_t v, uint8_t* t) {
    detail::Put16(t, (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F));
  });
#endif
}

// 5 to 3, and to 2 (bit 15 set unless the 5-5-5 value equals key555; 0xFFFF: no key).
inline int Rgb24To555(const uint8_t* s, uint8_t* d, int n, bool alphaBit, uint32_t key555) {
#ifdef ZOR_CONVERT_SSE2
  int i = 0;
  if (avx512::Available()) {
    i = alphaBit ? avx512::Rgb24Row16<avx2::To16::R555, avx512::Key16::K555>(s, d, n, key555)
                 : avx512::Rgb24Row16<avx2::To16::R555, avx512::Key16::None>(s, d, n, key555);
  }
  if (avx2::Available()) i += avx2::Rgb24To555(s + 3 * i, d + 2 * i, n - i, alphaBit, key555);
  if (ssse3::Available())
    return i + ssse3::Rgb24To555(s + 3 * i, d + 2 * i, n - i, alphaBit, key555);
  // The key is matched in 5-5-5 form here, which the 32-bit loop cannot do.
  if (key555 == 0xFFFF) {
    return Rgb24Via32(s, d, n, [alphaBit](const uint8_t* b, uint8_t* t, int c) {
      Rgb32To555(b, t, c, alphaBit, 0xFFFFFFFFu);
    });
  }
#endif
  return detail::Rgb24Groups(s, d, n, 2, [alphaBit, key555](uint32_t v, uint8_t* t) {
    const uint32_t p = (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F);
    detail::Put16(t, alphaBit && p != key555 ? p | 0x8000 : p);
  });
}

#ifndef ZOR_CONVERT_SSE2

inline void CopyBlock(uint8_t* d, const uint8_t* s, size_t n) { std::memcpy(d, s, n); }
inline int X555ToArgb(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int A555ToArgb(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int X555ToRgbKeepFourth(const uint8_t*, uint8_t*, int) { return 0; }
inline int X555To565(const uint8_t*, uint8_t*, int) { return 0; }
inline int A555To565(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int R565To555(const uint8_t*, uint8_t*, int, bool, bool, uint32_t) { return 0; }
inline int Rgb32To555(const uint8_t*, uint8_t*, int, bool, uint32_t) { return 0; }
inline int Rgb32To565(const uint8_t*, uint8_t*, int) { return 0; }
inline int Rgb32To4444(const uint8_t*, uint8_t*, int, bool, uint32_t) { return 0; }
inline int Argb32Key(const uint8_t*, uint8_t*, int, bool, uint32_t) { return 0; }
inline int A8ToArgb(const uint8_t*, uint8_t*, int) { return 0; }

#endif

// 6 and 7 to 5.
inline int Argb32ToRgb24(const uint8_t* s, uint8_t* d, int n) {
#ifdef ZOR_CONVERT_SSE2
  const int i = avx512::Available() ? avx512::Argb32ToRgb24(s, d, n) : 0;
  if (ssse3::Available()) return i + ssse3::Argb32ToRgb24(s + 4 * i, d + 3 * i, n - i);
#endif
  return 0;
}

// In place: 24-bit RGB to BGR, and 32-bit RGBA to BGRA with the alpha bytes copied out.
inline int SwapRedBlue24(uint8_t* p, int n) {
#ifdef ZOR_CONVERT_SSE2
  if (ssse3::Available()) return ssse3::SwapRedBlue24(p, n);
#endif
  return 0;
}
inline int SwapRedBlue32(uint8_t* p, uint8_t* alpha, int n) {
#ifdef ZOR_CONVERT_SSE2
  if (ssse3::Available()) return ssse3::SwapRedBlue32(p, alpha, n);
#endif
  return 0;
}
inline int SwapRedBlue32(uint8_t* p, int n) {
#ifdef ZOR_CONVERT_SSE2
  if (ssse3::Available()) return ssse3::SwapRedBlue32(p, n);
#endif
  return 0;
}

// The loops below run where the processor has AVX2 (or, for the palette rows, AVX-512 VBMI)
// and do 0 pixels elsewhere; the caller's pixel loop does the rest.
#ifdef ZOR_CONVERT_SSE2
#define ZOR_WIDE(...) (avx2::Available() ? avx2::__VA_ARGS__ : 0)
#else
#define ZOR_WIDE(...) 0
#endif

#ifdef ZOR_CONVERT_SSE2
// The 5-5-5 pairs among themselves and to 4-4-4-4: the AVX-512 loop where the processor
// has it, then the AVX2 one.
template <avx512::Op16 Wide, avx2::R555 Op>
inline int Rgb555Row16(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = avx512::Available() ? avx512::Map16<Wide>(s, d, n, key555) : 0;
  return i + ZOR_WIDE(Rgb555To16<Op>(s + 2 * i, d + 2 * i, n - i, key555));
}

// 2 to 2 with a key, and to 3.
inline int A555Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555Row16<avx512::Op16::AKeyed, avx2::R555::AKeyed>(s, d, n, key555);
}
inline int A555ToX555(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555Row16<avx512::Op16::AToX, avx2::R555::AToX>(s, d, n, key555);
}
// 3 to 2, to 3 with a key, and to 9.
inline int X555ToA555(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555Row16<avx512::Op16::XToA, avx2::R555::XToA>(s, d, n, key555);
}
inline int X555Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555Row16<avx512::Op16::XKeyed, avx2::R555::XKeyed>(s, d, n, key555);
}
inline int X555To4444(const uint8_t* s, uint8_t* d, int n) {
  return Rgb555Row16<avx512::Op16::XTo4444, avx2::R555::XTo4444>(s, d, n, 0);
}
#else
inline int A555Keyed(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int A555ToX555(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int X555ToA555(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int X555Keyed(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int X555To4444(const uint8_t*, uint8_t*, int) { return 0; }
#endif
// 3 to 5.
inline int X555ToRgb24(const uint8_t* s, uint8_t* d, int n) {
#ifdef ZOR_CONVERT_SSE2
  if (avx512::Available()) return avx512::X555ToRgb24(s, d, n);
#endif
  return ZOR_WIDE(X555ToRgb24(s, d, n));
}
// 8 to 3 and 4: value where the alpha byte is non-zero, else 0.
inline int A8To16(const uint8_t* s, uint8_t* d, int n, uint32_t value) {
  return ZOR_WIDE(A8To16(s, d, n, value));
}
// 6 (fromAlpha false) and 7 to 8.
inline int Rgb32ToA8(const uint8_t* s, uint8_t* d, int n, bool fromAlpha, uint32_t keyRgb) {
  return fromAlpha ? ZOR_WIDE(Rgb32ToA8<true>(s, d, n, keyRgb))
                   : ZOR_WIDE(Rgb32ToA8<false>(s, d, n, keyRgb));
}
// 11 (Bits 4) and 12 (Bits 1) to 1, 3, 4, 5 and 6; s at a whole source byte, planes[k][i]
// byte k of the target value of index i.
template <int Bits, int DstBytes>
inline int SubByteRow(const uint8_t* s, uint8_t* d, int n, const uint8_t (*planes)[16]) {
#ifdef ZOR_CONVERT_SSE2
  if (avx512::Available()) {
    int i;
    if constexpr (DstBytes == 1) {
      i = avx512::SubByteTo8<Bits>(s, d, n);
    } else if constexpr (DstBytes == 3) {
      i = avx512::SubByteTo24<Bits>(s, d, n, planes);
    } else {
      i = avx512::SubByteTo16Or32<Bits, DstBytes>(s, d, n, planes);
    }
    return i + ZOR_WIDE(SubByteRow<Bits, DstBytes>(s + i * Bits / 8, d + DstBytes * i, n - i,
                                                   planes));
  }
#endif
  return ZOR_WIDE(SubByteRow<Bits, DstBytes>(s, d, n, planes));
}

#undef ZOR_WIDE

// Byte planes of a 256-entry table of target values, for the palette rows.
struct PalettePlanes {
  const uint32_t* table;
#ifdef ZOR_CONVERT_SSE2
  avx512::Planes planes;
#endif
  explicit PalettePlanes(const uint32_t* t) : table(t) {
#ifdef ZOR_CONVERT_SSE2
    if (avx512::Available()) avx512::MakePlanes(table, planes);
#endif
  }
};

// 1 to 2, 3, 4 (DstBytes 2), 5 (3), 7 (4) and 6 (4, KeepFourth).
template <int DstBytes, bool KeepFourth>
inline int Indexed8Row(const uint8_t* s, uint8_t* d, int n, const PalettePlanes& p) {
#ifdef ZOR_CONVERT_SSE2
  int i = avx512::Available() ? avx512::Indexed8Row<DstBytes, KeepFourth>(s, d, n, p.planes) : 0;
  if constexpr (DstBytes == 3 || KeepFourth) {
    if (avx2::Available())
      i += avx2::Indexed8Row<DstBytes>(s + i, d + ptrdiff_t(i) * DstBytes, n - i, p.table);
  }
  return i;
#else
  return 0;
#endif
}

}  // namespace Zor::Graphic::ConvertRows
