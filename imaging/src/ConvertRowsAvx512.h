// The AVX-512 row loops of the conversion table (with AVX-512 BW and VBMI), thirty-two or
// sixty-four pixels a step, and the AVX-512 level's table: each entry does what its loop
// can and hands the rest of the row to the AVX2 (or a narrower) entry. The 8-bit palette
// sources look up each byte of their target pixels in a 256-byte plane of the palette's
// target values by two 128-byte permutes.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ConvertRowsAvx2.h"

namespace Zor::Graphic::ConvertRows::avx512 {

#define ZOR_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))


struct Plane {
  __m512i lo0, lo1, hi0, hi1;
};

ZOR_AVX512 inline Plane LoadPlane(const uint8_t* p) {
  return {_mm512_load_si512(p), _mm512_load_si512(p + 64), _mm512_load_si512(p + 128),
          _mm512_load_si512(p + 192)};
}

ZOR_AVX512 inline __m512i LookUp(const Plane& t, __m512i idx, __mmask64 high) {
  return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(t.lo0, idx, t.lo1),
                                _mm512_permutex2var_epi8(t.hi0, idx, t.hi1));
}

// The indices in the order that makes the in-lane unpacks below store pixels in order.
// For 16-bit targets position 16k + 8j + r takes index 32j + 8k + r; for 32-bit ones
// position 16k + 4i + r takes index 16i + 4k + r.
inline const uint8_t* Order(int dstBytes) {
  alignas(64) static const uint8_t order[2][64] = {
      {0,  1,  2,  3,  4,  5,  6,  7,  32, 33, 34, 35, 36, 37, 38, 39, 8,  9,  10, 11, 12, 13,
       14, 15, 40, 41, 42, 43, 44, 45, 46, 47, 16, 17, 18, 19, 20, 21, 22, 23, 48, 49, 50, 51,
       52, 53, 54, 55, 24, 25, 26, 27, 28, 29, 30, 31, 56, 57, 58, 59, 60, 61, 62, 63},
      {0,  1,  2,  3,  16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51, 4,  5,  6,  7,  20, 21,
       22, 23, 36, 37, 38, 39, 52, 53, 54, 55, 8,  9,  10, 11, 24, 25, 26, 27, 40, 41, 42, 43,
       56, 57, 58, 59, 12, 13, 14, 15, 28, 29, 30, 31, 44, 45, 46, 47, 60, 61, 62, 63}};
  return order[dstBytes == 2 ? 0 : 1];
}

// Byte indices for the two-register byte permutes that write 24-bit pixels: entry j of
// table m gives byte 64m + j of the target row piece.
struct Index24 {
  alignas(64) uint8_t at[3][64];
};

// From three planes (plane c holds byte c of each pixel, pixels in order): the index into
// planes 0 and 1 side by side (the bytes of plane 2 are blended in after).
inline const Index24& Planes01To24() {
  static const Index24 t = [] {
    Index24 x{};
    for (int j = 0; j < 192; ++j) {
      const int px = j / 3, c = j % 3;
      x.at[j / 64][j % 64] = uint8_t(c == 0 ? px : c == 1 ? 64 + px : px);
    }
    return x;
  }();
  return t;
}

// From 16-bit lanes: low holds blue | green << 8 and high red in its low byte.
inline const Index24& Lanes16To24() {
  static const Index24 t = [] {
    Index24 x{};
    for (int j = 0; j < 96; ++j) {
      const int px = j / 3, c = j % 3;
      x.at[j / 64][j % 64] = uint8_t(c == 0 ? 2 * px : c == 1 ? 2 * px + 1 : 64 + 2 * px);
    }
    return x;
  }();
  return t;
}

// Bits set on the bytes that come from plane 2 (every third), for each of the three pieces.
constexpr uint64_t Plane2Mask(int m) {
  uint64_t mask = 0;
  for (int j = 0; j < 64; ++j)
    if ((64 * m + j) % 3 == 2) mask |= uint64_t(1) << j;
  return mask;
}

// Sixty-four pixels from their three byte planes to 192 bytes.
ZOR_AVX512 inline void StorePlanes24(uint8_t* t, __m512i b0, __m512i b1, __m512i b2) {
  const Index24& index = Planes01To24();
  const __mmask64 masks[3] = {Plane2Mask(0), Plane2Mask(1), Plane2Mask(2)};
  for (int m = 0; m < 3; ++m) {
    const __m512i at = _mm512_load_si512(index.at[m]);
    _mm512_storeu_si512(t + 64 * m,
                        _mm512_mask_blend_epi8(masks[m], _mm512_permutex2var_epi8(b0, at, b1),
                                               _mm512_permutexvar_epi8(at, b2)));
  }
}

// Thirty-two pixels as 16-bit lanes (low: blue | green << 8, high: red) to 96 bytes.
ZOR_AVX512 inline void StoreLanes24(uint8_t* t, __m512i low, __m512i high) {
  const Index24& index = Lanes16To24();
  _mm512_storeu_si512(t, _mm512_permutex2var_epi8(low, _mm512_load_si512(index.at[0]), high));
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(t + 64),
      _mm512_castsi512_si256(_mm512_permutex2var_epi8(low, _mm512_load_si512(index.at[1]), high)));
}

// INDEXED8 to A1R5G5B5, X1R5G5B5 and R5G6B5 (DstBytes 2), R8G8B8 (3), A8R8G8B8 (4) and
// X8R8G8B8 (4, KeepFourth: the fourth byte of every target pixel is left as it was), by
// the palette's byte planes.
template <int DstBytes, bool KeepFourth>
ZOR_AVX512 inline int Indexed8Row(const uint8_t* s, uint8_t* d, int n, const PaletteValues& p) {
  const __m512i order = _mm512_load_si512(Order(DstBytes));
  const Plane t0 = LoadPlane(p.planes[0]), t1 = LoadPlane(p.planes[1]);
  const Plane t2 = LoadPlane(p.planes[2]), t3 = LoadPlane(p.planes[3]);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    uint8_t* t = d + ptrdiff_t(i) * DstBytes;
    if (DstBytes == 3) {
      const __m512i idx = _mm512_loadu_si512(s + i);
      const __mmask64 high = _mm512_movepi8_mask(idx);
      StorePlanes24(t, LookUp(t0, idx, high), LookUp(t1, idx, high), LookUp(t2, idx, high));
      continue;
    }
    const __m512i idx = _mm512_permutexvar_epi8(order, _mm512_loadu_si512(s + i));
    const __mmask64 high = _mm512_movepi8_mask(idx);
    const __m512i b0 = LookUp(t0, idx, high), b1 = LookUp(t1, idx, high);
    const __m512i lo = _mm512_unpacklo_epi8(b0, b1), hi = _mm512_unpackhi_epi8(b0, b1);
    if (DstBytes == 2) {
      _mm512_storeu_si512(t, lo);
      _mm512_storeu_si512(t + 64, hi);
      continue;
    }
    const __m512i b2 = LookUp(t2, idx, high);
    const __m512i b3 = KeepFourth ? b2 : LookUp(t3, idx, high);
    const __m512i ra0 = _mm512_unpacklo_epi8(b2, b3), ra1 = _mm512_unpackhi_epi8(b2, b3);
    const __m512i q[4] = {_mm512_unpacklo_epi16(lo, ra0), _mm512_unpackhi_epi16(lo, ra0),
                          _mm512_unpacklo_epi16(hi, ra1), _mm512_unpackhi_epi16(hi, ra1)};
    for (int k = 0; k < 4; ++k) {
      // A masked store that skips bytes runs far slower than reading the target's bytes.
      const __m512i v = KeepFourth ? _mm512_mask_blend_epi8(0x8888888888888888ull, q[k],
                                                            _mm512_loadu_si512(t + 64 * k))
                                   : q[k];
      _mm512_storeu_si512(t + 64 * k, v);
    }
  }
  return i;
}

// X1R5G5B5 to R8G8B8, thirty-two pixels a step.
ZOR_AVX512 inline int X555ToRgb24(const uint8_t* s, uint8_t* d, int n) {
  const __m512i m31 = _mm512_set1_epi16(31), up = _mm512_set1_epi16(int16_t(kWiden5Multiplier));
  auto up5 = [&](__m512i c) ZOR_AVX512 {
    return _mm512_srli_epi16(_mm512_mullo_epi16(c, up), kWiden5Shift);
  };
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i p = _mm512_loadu_si512(s + 2 * i);
    const __m512i low =
        _mm512_or_si512(up5(_mm512_and_si512(p, m31)),
                        _mm512_slli_epi16(up5(_mm512_and_si512(_mm512_srli_epi16(p, 5), m31)), 8));
    StoreLanes24(d + 3 * i, low, up5(_mm512_and_si512(_mm512_srli_epi16(p, 10), m31)));
  }
  return i;
}

// The 16- and 32-bit pairs, thirty-two pixels a step.
ZOR_AVX512 inline __m512i Set16(int v) { return _mm512_set1_epi16(int16_t(v)); }
ZOR_AVX512 inline __m512i Set32(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
ZOR_AVX512 inline __m512i Load(const uint8_t* p) {
  __m512i v = _mm512_loadu_si512(p);
  asm("" : "+v"(v));  // once, into a register (see sse2::Load)
  return v;
}
ZOR_AVX512 inline void Store(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
ZOR_AVX512 inline __m512i Up5(__m512i c) {
  return _mm512_srli_epi16(_mm512_mullo_epi16(c, Set16(int(kWiden5Multiplier))), kWiden5Shift);
}

// The 16-bit pairs: op(pixels) gives the target pixels. k is key555, or key565 for the
// 5-6-5 sources (a key the pixels never match when the key flag is clear).
enum class Op16 {
  XToA,          // X1R5G5B5 to A1R5G5B5
  ATo565,        // A1R5G5B5 to R5G6B5
  AKeyed,        // A1R5G5B5 to itself with a key
  AToX,          // A1R5G5B5 to X1R5G5B5
  XKeyed,        // X1R5G5B5 to itself with a key
  XTo565,        // X1R5G5B5 to R5G6B5
  XTo4444,       // X1R5G5B5 to A4R4G4B4
  R565ToA,       // R5G6B5 to A1R5G5B5
  R565ToAKeyed,  // R5G6B5 to A1R5G5B5 with a key
  R565ToX,       // R5G6B5 to X1R5G5B5
};
// 5-5-5 to 5-6-5 from the pixels and the pixels shifted left by one: bits 6-15 from the
// shifted pixels, bit 5 (green (g * 63 + 15) / 31 is (g << 1) | (g >> 4)) from green's top
// bit and bits 0-4 as they are; two bit selects.
ZOR_AVX512 inline __m512i To565(__m512i x, __m512i twice) {
  // 0xE4: c ? a : b; 0xD8: c ? b : a (the masks last, so no register copy of them).
  const __m512i upper =
      _mm512_ternarylogic_epi32(twice, _mm512_srli_epi16(x, 4), Set16(0xFFC0), 0xE4);
  return _mm512_ternarylogic_epi32(upper, x, Set16(0x001F), 0xD8);
}
ZOR_AVX512 inline __m512i To555(__m512i x) {
  return _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(x, 1), Set16(0x7FE0)),
                         _mm512_and_si512(x, Set16(0x001F)));
}

template <Op16 Op>
ZOR_AVX512 __attribute__((always_inline)) inline __m512i Op16Pixels(__m512i p, __m512i k) {
  const __m512i low15 = Set16(0x7FFF), zero = _mm512_setzero_si512();
  const __mmask32 keyed = _mm512_cmpeq_epi16_mask(_mm512_and_si512(p, low15), k);
  switch (Op) {
    case Op16::XToA:
      return _mm512_or_si512(_mm512_and_si512(p, low15),
                             _mm512_mask_blend_epi16(keyed, Set16(0x8000), zero));
    case Op16::ATo565: {
      // 0 where bit 15 is clear or the pixel is keyed: kept where p is negative as a signed
      // value and unequal to k, the key with bit 15 set.
      const __mmask32 keep =
          _mm512_mask_cmpneq_epi16_mask(_mm512_movepi16_mask(p), p, k);
      return _mm512_maskz_mov_epi16(keep, To565(p, _mm512_slli_epi16(p, 1)));
    }
    case Op16::AKeyed: return _mm512_maskz_mov_epi16(~keyed, _mm512_or_si512(p, Set16(0x8000)));
    case Op16::AToX:
    case Op16::XKeyed: return _mm512_maskz_mov_epi16(~keyed, p);
    case Op16::XTo565: return To565(p, _mm512_slli_epi16(p, 1));
    case Op16::XTo4444:
      return _mm512_or_si512(
          _mm512_or_si512(Set16(0xF000), _mm512_and_si512(_mm512_srli_epi16(p, 3), Set16(0x0F00))),
          _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(p, 2), Set16(0x00F0)),
                          _mm512_and_si512(_mm512_srli_epi16(p, 1), Set16(0x000F))));
    case Op16::R565ToA: return _mm512_or_si512(To555(p), Set16(0x8000));
    case Op16::R565ToAKeyed:
      return _mm512_maskz_mov_epi16(~_mm512_cmpeq_epi16_mask(p, k),
                                    _mm512_or_si512(To555(p), Set16(0x8000)));
    default: return To555(p);
  }
}

template <Op16 Op>
ZOR_AVX512 inline int Map16(const uint8_t* s, uint8_t* d, int n, uint32_t key) {
  // A1R5G5B5 to R5G6B5 compares whole pixels with bit 15 set: the key with that bit, or for
  // no key 0, which no such pixel equals.
  const __m512i k =
      Set16(Op != Op16::ATo565 ? int(key) : key <= 0x7FFF ? int(key | 0x8000) : 0);
  int i = 0;
  // The pixels up to the target's next 64-byte boundary first, through a masked store, so
  // that no store of the loop crosses a cache line.
  const int head = (uintptr_t(d) & 1) ? 0 : int((64 - (uintptr_t(d) & 63)) & 63) / 2;
  if (head > 0 && n >= head + 32) {
    const __mmask32 first = (__mmask32(1) << head) - 1;
    _mm512_mask_storeu_epi16(d, first, Op16Pixels<Op>(_mm512_maskz_loadu_epi16(first, s), k));
    i = head;
  }
  for (; i + 32 <= n; i += 32) Store(d + 2 * i, Op16Pixels<Op>(Load(s + 2 * i), k));
  return i;
}

// X8R8G8B8 to A8R8G8B8 (FromX: alpha 255 unless keyed) and A8R8G8B8 to itself with a
// key: a keyed pixel keeps only its colour. Sixteen pixels a step, the stores aligned as in Map16.
template <bool FromX>
ZOR_AVX512 __attribute__((always_inline)) inline __m512i KeyArgb(__m512i v, __m512i key) {
  const __m512i rgb = Set32(0x00FFFFFF);
  const __mmask16 keyed = _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, rgb), key);
  const __m512i kept = FromX ? _mm512_or_si512(v, Set32(0xFF000000u)) : v;
  return _mm512_mask_and_epi32(kept, keyed, v, rgb);
}

template <bool FromX>
ZOR_AVX512 inline int Argb32Key(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m512i key = Set32(keyRgb);
  int i = 0;
  const int head = (uintptr_t(d) & 3) ? 0 : int((64 - (uintptr_t(d) & 63)) & 63) / 4;
  if (head > 0 && n >= head + 16) {
    const __mmask16 first = __mmask16((1u << head) - 1);
    _mm512_mask_storeu_epi32(d, first, KeyArgb<FromX>(_mm512_maskz_loadu_epi32(first, s), key));
    i = head;
  }
  for (; i + 16 <= n; i += 16) Store(d + 4 * i, KeyArgb<FromX>(Load(s + 4 * i), key));
  return i;
}

// X8R8G8B8 and A8R8G8B8 to R8G8B8, sixty-four pixels a step: each 64-byte piece of the target takes
// its bytes from two neighbouring 64-byte pieces of the source by one two-register byte permute.
inline const Index24& Pixels32To24() {
  static const Index24 t = [] {
    Index24 x{};
    for (int j = 0; j < 192; ++j)
      x.at[j / 64][j % 64] = uint8_t(4 * (j / 3) + j % 3 - 64 * (j / 64));
    return x;
  }();
  return t;
}

ZOR_AVX512 inline int Argb32ToRgb24(const uint8_t* s, uint8_t* d, int n) {
  const Index24& index = Pixels32To24();
  const __m512i at0 = _mm512_load_si512(index.at[0]), at1 = _mm512_load_si512(index.at[1]);
  const __m512i at2 = _mm512_load_si512(index.at[2]);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const uint8_t* p = s + 4 * i;
    const __m512i v0 = Load(p), v1 = Load(p + 64), v2 = Load(p + 128), v3 = Load(p + 192);
    uint8_t* t = d + 3 * i;
    Store(t, _mm512_permutex2var_epi8(v0, at0, v1));
    Store(t + 64, _mm512_permutex2var_epi8(v1, at1, v2));
    Store(t + 128, _mm512_permutex2var_epi8(v2, at2, v3));
  }
  return i;
}

// A1R5G5B5 and X1R5G5B5 to A8R8G8B8 and X8R8G8B8: the channels to 8 bits, in pixel order through
// two-register permutes of the 16-bit halves (blue | green << 8 and red | alpha << 8).
enum class To32 { XKeyed, AKeyed, KeepFourth };
template <To32 Op>
ZOR_AVX512 inline int Rgb555To32(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  alignas(64) static const uint16_t order[2][32] = {
      {0, 32, 1, 33, 2,  34, 3,  35, 4,  36, 5,  37, 6,  38, 7,  39,
       8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47},
      {16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55,
       24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63}};
  const __m512i first = _mm512_load_si512(order[0]), second = _mm512_load_si512(order[1]);
  const __m512i m31 = Set16(31), k = Set16(int(key555)), low15 = Set16(0x7FFF);
  const __m512i alpha = Set16(0xFF00), zero = _mm512_setzero_si512();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i p = Load(s + 2 * i);
    const __mmask32 keyed = _mm512_cmpeq_epi16_mask(_mm512_and_si512(p, low15), k);
    __m512i lo =
        _mm512_or_si512(Up5(_mm512_and_si512(p, m31)),
                        _mm512_slli_epi16(Up5(_mm512_and_si512(_mm512_srli_epi16(p, 5), m31)), 8));
    __m512i hi = Up5(_mm512_and_si512(_mm512_srli_epi16(p, 10), m31));
    if (Op == To32::XKeyed) {
      lo = _mm512_mask_blend_epi16(keyed, lo, zero);
      hi = _mm512_mask_blend_epi16(keyed, _mm512_or_si512(hi, alpha), zero);
    } else if (Op == To32::AKeyed) {
      hi = _mm512_or_si512(hi, _mm512_maskz_mov_epi16(_mm512_movepi16_mask(p) & ~keyed, alpha));
    }
    uint8_t* t = d + 4 * i;
    const __m512i a = _mm512_permutex2var_epi16(lo, first, hi);
    const __m512i b = _mm512_permutex2var_epi16(lo, second, hi);
    if (Op == To32::KeepFourth) {
      Store(t, _mm512_mask_blend_epi8(0x8888888888888888ull, a, Load(t)));
      Store(t + 64, _mm512_mask_blend_epi8(0x8888888888888888ull, b, Load(t + 64)));
    } else {
      Store(t, a);
      Store(t + 64, b);
    }
  }
  return i;
}

// X8R8G8B8 and A8R8G8B8 to A1R5G5B5, X1R5G5B5, R5G6B5 and A4R4G4B4, and R8G8B8 to the
// first three (Rgb24Row16). Key compares: Rgb the colour bits with keyRgb, K555 the 5-5-5
// value with key555, None no key.
enum class Key16 { None, Rgb, K555 };
template <avx2::To16 To, Key16 K, bool FromAlpha>
ZOR_AVX512 inline __m256i Rgb32To16(__m512i c, __m512i key) {
  __m512i x;
  if (To == avx2::To16::R555) {
    x = _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(c, 9), Set32(0x7C00)),
                                        _mm512_and_si512(_mm512_srli_epi32(c, 6), Set32(0x03E0))),
                        _mm512_and_si512(_mm512_srli_epi32(c, 3), Set32(0x001F)));
    if (K == Key16::Rgb) {
      const __mmask16 keyed = _mm512_cmpeq_epi32_mask(_mm512_and_si512(c, Set32(0x00FFFFFF)), key);
      x = _mm512_mask_or_epi32(x, ~keyed, x, Set32(0x8000));
    } else if (K == Key16::K555) {
      x = _mm512_mask_or_epi32(x, ~_mm512_cmpeq_epi32_mask(x, key), x, Set32(0x8000));
    }
  } else if (To == avx2::To16::R565) {
    x = _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(c, 8), Set32(0xF800)),
                                        _mm512_and_si512(_mm512_srli_epi32(c, 5), Set32(0x07E0))),
                        _mm512_and_si512(_mm512_srli_epi32(c, 3), Set32(0x001F)));
  } else {
    x = _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(c, 12), Set32(0x0F00)),
                                        _mm512_and_si512(_mm512_srli_epi32(c, 8), Set32(0x00F0))),
                        _mm512_and_si512(_mm512_srli_epi32(c, 4), Set32(0x000F)));
    if (FromAlpha) {
      x = _mm512_or_si512(x, _mm512_and_si512(_mm512_srli_epi32(c, 16), Set32(0xF000)));
    } else {
      const __mmask16 keyed = _mm512_cmpeq_epi32_mask(_mm512_and_si512(c, Set32(0x00FFFFFF)), key);
      x = _mm512_mask_or_epi32(x, ~keyed, x, Set32(0xF000));
    }
  }
  return _mm512_cvtepi32_epi16(x);
}

template <avx2::To16 To, Key16 K, bool FromAlpha>
ZOR_AVX512 inline int Rgb32Row16(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m512i key = Set32(keyRgb);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = Rgb32To16<To, K, FromAlpha>(Load(s + 4 * i), key);
    const __m256i b = Rgb32To16<To, K, FromAlpha>(Load(s + 4 * i + 64), key);
    Store(d + 2 * i, _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1));
  }
  return i;
}

// Byte indices that gather thirty-two 24-bit pixels (96 bytes) into 16-bit lanes: rb
// holds red << 8 | blue, g green << 8 (its low byte unused).
struct Index24To16 {
  alignas(64) uint8_t rb[64];
  alignas(64) uint8_t g[64];
};
inline const Index24To16& Rgb24Lanes() {
  static const Index24To16 t = [] {
    Index24To16 x{};
    for (int j = 0; j < 32; ++j) {
      x.rb[2 * j] = uint8_t(3 * j), x.rb[2 * j + 1] = uint8_t(3 * j + 2);
      x.g[2 * j] = uint8_t(3 * j), x.g[2 * j + 1] = uint8_t(3 * j + 1);
    }
    return x;
  }();
  return t;
}

// R8G8B8 to A1R5G5B5, X1R5G5B5 and R5G6B5: thirty-two pixels a step, the channels put in place by
// shifts of the gathered lanes and two bit selects (0xE4: c ? a : b).
template <avx2::To16 To, Key16 K>
ZOR_AVX512 inline int Rgb24Row16(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  static_assert(To != avx2::To16::R4444, "no 24-bit source goes to A4R4G4B4");
  const Index24To16& index = Rgb24Lanes();
  const __m512i rbAt = _mm512_load_si512(index.rb), gAt = _mm512_load_si512(index.g);
  const __m512i key = Set16(int(key555));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i lo = Load(s + 3 * i);
    const __m512i hi = _mm512_castsi256_si512(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 3 * i + 64)));
    const __m512i rb = _mm512_permutex2var_epi8(lo, rbAt, hi);
    const __m512i g = _mm512_permutex2var_epi8(lo, gAt, hi);
    const __m512i blue = _mm512_srli_epi16(rb, 3);  // bits 0-4: blue >> 3
    __m512i x;
    if (To == avx2::To16::R555) {
      x = _mm512_ternarylogic_epi32(_mm512_srli_epi16(rb, 1), blue, Set16(0x7C00), 0xE4);
      x = _mm512_ternarylogic_epi32(_mm512_srli_epi16(g, 6), x, Set16(0x03E0), 0xE4);
      if (K == Key16::K555) {
        // Bit 15 is clear here, so adding it sets it.
        x = _mm512_mask_add_epi16(x, ~_mm512_cmpeq_epi16_mask(x, key), x, Set16(0x8000));
      }
    } else {
      x = _mm512_ternarylogic_epi32(rb, blue, Set16(0xF800), 0xE4);
      x = _mm512_ternarylogic_epi32(_mm512_srli_epi16(g, 5), x, Set16(0x07E0), 0xE4);
    }
    Store(d + 2 * i, x);
  }
  return i;
}

// Sixty-four palette indices in order, as bytes, from the 4- or 1-bit source bytes at p
// (the first pixel in the high bits of p[0]).
template <int Bits>
ZOR_AVX512 inline __m512i Indices64(const uint8_t* p) {
  if (Bits == 4) {
    const __m512i x = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    return _mm512_or_si512(_mm512_srli_epi16(x, 4),
                           _mm512_slli_epi16(_mm512_and_si512(x, Set16(15)), 8));
  }
  uint64_t eight;
  std::memcpy(&eight, p, 8);
  // Byte j takes source byte j / 8 and tests its bit 7 - j % 8.
  alignas(64) static const uint8_t spread[64] = {
      0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
      2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5,
      5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};
  const __m512i bytes =
      _mm512_permutexvar_epi8(_mm512_load_si512(spread), _mm512_set1_epi64(int64_t(eight)));
  const __mmask64 set =
      _mm512_test_epi8_mask(bytes, _mm512_set1_epi64(int64_t(0x0102040810204080ull)));
  return _mm512_maskz_mov_epi8(set, _mm512_set1_epi8(1));
}

// INDEXED4 and INDEXED1 to INDEXED8: sixty-four indices a step, as bytes.
template <int Bits>
ZOR_AVX512 inline int SubByteTo8(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
  for (; i + 64 <= n; i += 64) Store(d + i, Indices64<Bits>(s + i * Bits / 8));
  return i;
}

// INDEXED4 and INDEXED1 to X1R5G5B5 and R5G6B5 (DstBytes 2) and to X8R8G8B8 (4, fourth byte 255),
// sixty-four pixels a step: the indices put in the order of Indexed8Row, then the same in-lane
// unpacks.
template <int Bits, int DstBytes>
ZOR_AVX512 inline int SubByteTo16Or32(const uint8_t* s, uint8_t* d, int n,
                                      const uint8_t (*planes)[16]) {
  auto table = [planes](int k) ZOR_AVX512 {
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[k])));
  };
  const __m512i order = _mm512_load_si512(Order(DstBytes));
  const __m512i t0 = table(0), t1 = table(1), t2 = table(2), ff = _mm512_set1_epi8(-1);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i idx = _mm512_permutexvar_epi8(order, Indices64<Bits>(s + i * Bits / 8));
    const __m512i b0 = _mm512_shuffle_epi8(t0, idx), b1 = _mm512_shuffle_epi8(t1, idx);
    const __m512i lo = _mm512_unpacklo_epi8(b0, b1), hi = _mm512_unpackhi_epi8(b0, b1);
    uint8_t* t = d + ptrdiff_t(i) * DstBytes;
    if constexpr (DstBytes == 2) {
      Store(t, lo);
      Store(t + 64, hi);
    } else {
      const __m512i b2 = _mm512_shuffle_epi8(t2, idx);
      const __m512i ra0 = _mm512_unpacklo_epi8(b2, ff), ra1 = _mm512_unpackhi_epi8(b2, ff);
      Store(t, _mm512_unpacklo_epi16(lo, ra0));
      Store(t + 64, _mm512_unpackhi_epi16(lo, ra0));
      Store(t + 128, _mm512_unpacklo_epi16(hi, ra1));
      Store(t + 192, _mm512_unpackhi_epi16(hi, ra1));
    }
  }
  return i;
}

// INDEXED4 and INDEXED1 to R8G8B8, sixty-four pixels a step: each byte plane by an in-lane table
// look-up of the indices (below 16), then the three planes interleaved.
template <int Bits>
ZOR_AVX512 inline int SubByteTo24(const uint8_t* s, uint8_t* d, int n,
                                  const uint8_t (*planes)[16]) {
  auto table = [planes](int k) ZOR_AVX512 {
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[k])));
  };
  const __m512i t0 = table(0), t1 = table(1), t2 = table(2);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i idx = Indices64<Bits>(s + i * Bits / 8);
    StorePlanes24(d + 3 * i, _mm512_shuffle_epi8(t0, idx), _mm512_shuffle_epi8(t1, idx),
                  _mm512_shuffle_epi8(t2, idx));
  }
  return i;
}


// ---- The entries: this level's loop, then the narrower level's entry ----

ZOR_AVX512 inline int Indexed8To16(const uint8_t* s, uint8_t* d, int n, const PaletteValues& p) {
  const int i = Indexed8Row<2, false>(s, d, n, p);
  return i + sse2::Indexed8To16(s + i, d + 2 * i, n - i, p);
}
ZOR_AVX512 inline int Indexed8ToR8G8B8(const uint8_t* s, uint8_t* d, int n,
                                       const PaletteValues& p) {
  const int i = Indexed8Row<3, false>(s, d, n, p);
  return i + avx2::Indexed8ToR8G8B8(s + i, d + 3 * i, n - i, p);
}
ZOR_AVX512 inline int Indexed8ToX8R8G8B8(const uint8_t* s, uint8_t* d, int n,
                                         const PaletteValues& p) {
  const int i = Indexed8Row<4, true>(s, d, n, p);
  return i + avx2::Indexed8ToX8R8G8B8(s + i, d + 4 * i, n - i, p);
}
ZOR_AVX512 inline int Indexed8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n,
                                         const PaletteValues& p) {
  const int i = Indexed8Row<4, false>(s, d, n, p);
  return i + sse2::Indexed8ToA8R8G8B8(s + i, d + 4 * i, n - i, p);
}

ZOR_AVX512 inline int X1R5G5B5ToR8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const int i = X555ToRgb24(s, d, n);
  return i + avx2::X1R5G5B5ToR8G8B8(s + 2 * i, d + 3 * i, n - i);
}

// The 16-bit pairs: the loop of Op, then the AVX2 entry.
template <Op16 Op, KeyedRow Narrower>
ZOR_AVX512 inline int Pixels16(const uint8_t* s, uint8_t* d, int n, uint32_t key) {
  const int i = Map16<Op>(s, d, n, key);
  return i + Narrower(s + 2 * i, d + 2 * i, n - i, key);
}
template <Op16 Op, Row Narrower>
ZOR_AVX512 inline int Pixels16(const uint8_t* s, uint8_t* d, int n) {
  // Map16 of Op16::XTo565 and the two unkeyed R5G6B5 pairs ignore the key.
  const int i = Map16<Op>(s, d, n, Op == Op16::XTo565 ? 0xFFFF : 0);
  return i + Narrower(s + 2 * i, d + 2 * i, n - i);
}

template <bool FromX, KeyedRow Narrower>
ZOR_AVX512 inline int Argb32KeyRow(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Argb32Key<FromX>(s, d, n, keyRgb);
  return i + Narrower(s + 4 * i, d + 4 * i, n - i, keyRgb);
}

ZOR_AVX512 inline int Rgb32ToR8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const int i = Argb32ToRgb24(s, d, n);
  return i + ssse3::Rgb32ToR8G8B8(s + 4 * i, d + 3 * i, n - i);
}

ZOR_AVX512 inline int X1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb555To32<To32::XKeyed>(s, d, n, key555);
  return i + avx2::X1R5G5B5ToA8R8G8B8(s + 2 * i, d + 4 * i, n - i, key555);
}
ZOR_AVX512 inline int A1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb555To32<To32::AKeyed>(s, d, n, key555);
  return i + avx2::A1R5G5B5ToA8R8G8B8(s + 2 * i, d + 4 * i, n - i, key555);
}
ZOR_AVX512 inline int X1R5G5B5ToX8R8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb555To32<To32::KeepFourth>(s, d, n, 0xFFFF);
  return i + avx2::X1R5G5B5ToX8R8G8B8(s + 2 * i, d + 4 * i, n - i);
}

// The 32-bit sources to 16 bits: the loop, then the AVX2 entry.
template <avx2::To16 To, Key16 K, bool FromAlpha, KeyedRow Narrower>
ZOR_AVX512 inline int Rgb32Row16Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Rgb32Row16<To, K, FromAlpha>(s, d, n, keyRgb);
  return i + Narrower(s + 4 * i, d + 2 * i, n - i, keyRgb);
}
template <avx2::To16 To, bool FromAlpha, Row Narrower>
ZOR_AVX512 inline int Rgb32Row16Plain(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb32Row16<To, Key16::None, FromAlpha>(s, d, n, 0);
  return i + Narrower(s + 4 * i, d + 2 * i, n - i);
}

ZOR_AVX512 inline int R8G8B8ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb24Row16<avx2::To16::R565, Key16::None>(s, d, n, 0);
  return i + avx2::R8G8B8ToR5G6B5(s + 3 * i, d + 2 * i, n - i);
}
ZOR_AVX512 inline int R8G8B8ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb24Row16<avx2::To16::R555, Key16::K555>(s, d, n, key555);
  return i + avx2::R8G8B8ToA1R5G5B5(s + 3 * i, d + 2 * i, n - i, key555);
}
ZOR_AVX512 inline int R8G8B8ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb24Row16<avx2::To16::R555, Key16::None>(s, d, n, 0);
  return i + avx2::R8G8B8ToX1R5G5B5(s + 3 * i, d + 2 * i, n - i);
}

// INDEXED4 and INDEXED1 rows: the loop for the target's size, then the AVX2 entry.
template <int Bits, int DstBytes>
ZOR_AVX512 inline int SubByteEntry(const uint8_t* s, uint8_t* d, int n,
                                   const uint8_t (*planes)[16]) {
  int i;
  if constexpr (DstBytes == 1) {
    i = SubByteTo8<Bits>(s, d, n);
  } else if constexpr (DstBytes == 3) {
    i = SubByteTo24<Bits>(s, d, n, planes);
  } else {
    i = SubByteTo16Or32<Bits, DstBytes>(s, d, n, planes);
  }
  return i + avx2::SubByteRow<Bits, DstBytes>(s + i * Bits / 8, d + DstBytes * i, n - i, planes);
}
template <int Bits>
inline IndexRows IndexRowsOf() {
  return {SubByteEntry<Bits, 1>, SubByteEntry<Bits, 2>, SubByteEntry<Bits, 3>,
          SubByteEntry<Bits, 4>};
}

#undef ZOR_AVX512

inline RowTable Table(const CpuFeatures& features) {
  RowTable t = avx2::Table(features);
  t.A1R5G5B5ToA1R5G5B5Keyed = Pixels16<Op16::AKeyed, avx2::A1R5G5B5ToA1R5G5B5Keyed>;
  t.A1R5G5B5ToX1R5G5B5 = Pixels16<Op16::AToX, avx2::A1R5G5B5ToX1R5G5B5>;
  t.A1R5G5B5ToR5G6B5 = Pixels16<Op16::ATo565, avx2::A1R5G5B5ToR5G6B5>;
  t.A1R5G5B5ToA8R8G8B8 = A1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA1R5G5B5 = Pixels16<Op16::XToA, avx2::X1R5G5B5ToA1R5G5B5>;
  t.X1R5G5B5ToX1R5G5B5Keyed = Pixels16<Op16::XKeyed, avx2::X1R5G5B5ToX1R5G5B5Keyed>;
  t.X1R5G5B5ToR5G6B5 = Pixels16<Op16::XTo565, avx2::X1R5G5B5ToR5G6B5>;
  t.X1R5G5B5ToR8G8B8 = X1R5G5B5ToR8G8B8;
  t.X1R5G5B5ToX8R8G8B8 = X1R5G5B5ToX8R8G8B8;
  t.X1R5G5B5ToA8R8G8B8 = X1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA4R4G4B4 = Pixels16<Op16::XTo4444, avx2::X1R5G5B5ToA4R4G4B4>;
  t.R5G6B5ToA1R5G5B5 = Pixels16<Op16::R565ToA, avx2::R5G6B5ToA1R5G5B5>;
  t.R5G6B5ToA1R5G5B5Keyed = Pixels16<Op16::R565ToAKeyed, avx2::R5G6B5ToA1R5G5B5Keyed>;
  t.R5G6B5ToX1R5G5B5 = Pixels16<Op16::R565ToX, avx2::R5G6B5ToX1R5G5B5>;
  t.R8G8B8ToA1R5G5B5 = R8G8B8ToA1R5G5B5;
  t.R8G8B8ToX1R5G5B5 = R8G8B8ToX1R5G5B5;
  t.R8G8B8ToR5G6B5 = R8G8B8ToR5G6B5;
  t.Rgb32ToA1R5G5B5 =
      Rgb32Row16Keyed<avx2::To16::R555, Key16::Rgb, false, avx2::Rgb32ToA1R5G5B5>;
  t.Rgb32ToX1R5G5B5 = Rgb32Row16Plain<avx2::To16::R555, false, avx2::Rgb32ToX1R5G5B5>;
  t.Rgb32ToR5G6B5 = Rgb32Row16Plain<avx2::To16::R565, false, avx2::Rgb32ToR5G6B5>;
  t.Rgb32ToR8G8B8 = Rgb32ToR8G8B8;
  t.X8R8G8B8ToA8R8G8B8 = Argb32KeyRow<true, avx2::X8R8G8B8ToA8R8G8B8>;
  t.A8R8G8B8ToA8R8G8B8Keyed = Argb32KeyRow<false, avx2::A8R8G8B8ToA8R8G8B8Keyed>;
  t.X8R8G8B8ToA4R4G4B4 =
      Rgb32Row16Keyed<avx2::To16::R4444, Key16::Rgb, false, avx2::X8R8G8B8ToA4R4G4B4>;
  t.A8R8G8B8ToA4R4G4B4 = Rgb32Row16Plain<avx2::To16::R4444, true, avx2::A8R8G8B8ToA4R4G4B4>;
  t.Indexed8To16 = Indexed8To16;
  t.Indexed8ToR8G8B8 = Indexed8ToR8G8B8;
  t.Indexed8ToX8R8G8B8 = Indexed8ToX8R8G8B8;
  t.Indexed8ToA8R8G8B8 = Indexed8ToA8R8G8B8;
  t.palettePlanes = true;
  t.Indexed4 = IndexRowsOf<4>();
  t.Indexed1 = IndexRowsOf<1>();
  return t;
}

}  // namespace Zor::Graphic::ConvertRows::avx512
