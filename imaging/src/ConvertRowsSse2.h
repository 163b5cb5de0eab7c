// The SSE2 row loops of the conversion table (every x86-64 processor runs them), with the
// plain loops of the rows SSE2 cannot help, and the SSE2 level's table.
#pragma once

#if !defined(__SSE2__)
#error "the row loops need SSE2, which every x86-64 processor has"
#endif

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ConvertRows.h"
#include "imaging/ChannelWidening.h"

namespace Zor::Graphic::ConvertRows::sse2 {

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

// Blue | green << 8 of 5-5-5 pixels, each widened.
inline __m128i BlueGreen555To888(__m128i p) {
  const __m128i m31 = _mm_set1_epi16(31);
  const __m128i g = Up5(_mm_and_si128(_mm_srli_epi16(p, 5), m31));
  const __m128i b = Up5(_mm_and_si128(p, m31));
  return _mm_or_si128(b, _mm_slli_epi16(g, 8));
}

inline __m128i Red555To8(__m128i p) {
  return Up5(_mm_and_si128(_mm_srli_epi16(p, 10), _mm_set1_epi16(31)));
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

// ---- Rows of 5-5-5 and 5-6-5 pixels, eight a step ----

// X1R5G5B5 to A8R8G8B8 (Alpha false: alpha 255, a keyed pixel 0) and A1R5G5B5 to
// A8R8G8B8 (Alpha true: alpha 255 where bit 15 is set and the pixel is not keyed).
template <bool Alpha>
inline int Rgb555ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  const __m128i alpha = _mm_set1_epi16(int16_t(0xFF00));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(p, low15), key);
    if (Alpha) {
      const __m128i opaque = _mm_andnot_si128(keyed, _mm_srai_epi16(p, 15));
      StoreArgb(d + 4 * i, BlueGreen555To888(p),
                _mm_or_si128(Red555To8(p), _mm_and_si128(opaque, alpha)));
    } else {
      StoreArgb(d + 4 * i, _mm_andnot_si128(keyed, BlueGreen555To888(p)),
                _mm_andnot_si128(keyed, _mm_or_si128(Red555To8(p), alpha)));
    }
  }
  return i;
}
inline int X1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555ToArgb<false>(s, d, n, key555);
}
inline int A1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555ToArgb<true>(s, d, n, key555);
}

inline int X1R5G5B5ToX8R8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const __m128i fourth = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i lo = BlueGreen555To888(p), hi = Red555To8(p);
    uint8_t* t = d + 4 * i;
    Store(t, _mm_or_si128(_mm_unpacklo_epi16(lo, hi), _mm_and_si128(Load(t), fourth)));
    Store(t + 16, _mm_or_si128(_mm_unpackhi_epi16(lo, hi), _mm_and_si128(Load(t + 16), fourth)));
  }
  return i;
}

inline int X1R5G5B5ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(d + 2 * i, X555To565(Load(s + 2 * i)));
  return i;
}

inline int A1R5G5B5ToR5G6B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    const __m128i keyed = _mm_cmpeq_epi16(_mm_and_si128(p, low15), key);
    const __m128i keep = _mm_andnot_si128(keyed, _mm_srai_epi16(p, 15));
    Store(d + 2 * i, _mm_and_si128(keep, X555To565(p)));
  }
  return i;
}

// R5G6B5 to A1R5G5B5 (AlphaBit; with UseKey a pixel equal to key565 written as 0) and to
// X1R5G5B5.
template <bool AlphaBit, bool UseKey>
inline int R565To555(const uint8_t* s, uint8_t* d, int n, uint32_t key565) {
  const __m128i rg = _mm_set1_epi16(0x7FE0);
  const __m128i b = _mm_set1_epi16(0x001F);
  const __m128i bit = _mm_set1_epi16(AlphaBit ? int16_t(0x8000) : 0);
  const __m128i key = _mm_set1_epi16(int16_t(key565));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i p = Load(s + 2 * i);
    __m128i v = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 1), rg), _mm_and_si128(p, b)), bit);
    if (UseKey) v = _mm_andnot_si128(_mm_cmpeq_epi16(p, key), v);
    Store(d + 2 * i, v);
  }
  return i;
}
inline int R5G6B5ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return R565To555<true, false>(s, d, n, 0);
}
inline int R5G6B5ToA1R5G5B5Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key565) {
  return R565To555<true, true>(s, d, n, key565);
}
inline int R5G6B5ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return R565To555<false, false>(s, d, n, 0);
}

// ---- Rows of 32-bit pixels ----

// To X1R5G5B5, and to A1R5G5B5 (AlphaBit: bit 15 set unless the colour equals keyRgb).
template <bool AlphaBit>
inline int Rgb32To555Row(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i bit = _mm_set1_epi32(0x8000);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v0 = Load(s + 4 * i);
    const __m128i v1 = Load(s + 4 * i + 16);
    __m128i p0 = Rgb32To555(v0);
    __m128i p1 = Rgb32To555(v1);
    if (AlphaBit) {
      p0 = _mm_or_si128(p0, _mm_andnot_si128(Keyed32(v0, key), bit));
      p1 = _mm_or_si128(p1, _mm_andnot_si128(Keyed32(v1, key), bit));
    }
    Store(d + 2 * i, Pack16(p0, p1));
  }
  return i;
}
inline int Rgb32ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Rgb32To555Row<true>(s, d, n, keyRgb);
}
inline int Rgb32ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return Rgb32To555Row<false>(s, d, n, 0);
}

inline int Rgb32ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    Store(d + 2 * i, Pack16(Rgb32To565(Load(s + 4 * i)), Rgb32To565(Load(s + 4 * i + 16))));
  return i;
}

// A8R8G8B8 to A4R4G4B4 (FromAlpha: alpha from the pixel) and X8R8G8B8 to A4R4G4B4 (alpha
// 0xF unless the colour equals keyRgb).
template <bool FromAlpha>
inline int Rgb32To4444(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i top = _mm_set1_epi32(0xF000);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v0 = Load(s + 4 * i);
    const __m128i v1 = Load(s + 4 * i + 16);
    __m128i a0, a1;
    if (FromAlpha) {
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
inline int X8R8G8B8ToA4R4G4B4(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Rgb32To4444<false>(s, d, n, keyRgb);
}
inline int A8R8G8B8ToA4R4G4B4(const uint8_t* s, uint8_t* d, int n) {
  return Rgb32To4444<true>(s, d, n, 0);
}

// X8R8G8B8 to A8R8G8B8 (FromX: alpha 255 unless keyed, then 0) and A8R8G8B8 to itself
// with a key (alpha 0 where keyed).
template <bool FromX>
inline int Argb32Key(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i v = Load(s + 4 * i);
    const __m128i keyed = Keyed32(v, key);
    // Keyed lanes lose their alpha byte; the others get 255 (FromX) or keep theirs.
    const __m128i a = FromX ? alpha : _mm_and_si128(v, alpha);
    Store(d + 4 * i, _mm_or_si128(_mm_and_si128(v, rgb), _mm_andnot_si128(keyed, a)));
  }
  return i;
}
inline int X8R8G8B8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Argb32Key<true>(s, d, n, keyRgb);
}
inline int A8R8G8B8ToA8R8G8B8Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Argb32Key<false>(s, d, n, keyRgb);
}

// ---- A8 ----

inline int A8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n) {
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

// ---- R8G8B8 sources: four pixels are three whole words ----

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

// 24-bit pixels to 16 bits in two passes through a small buffer of 32-bit pixels, which
// runs faster than packing each pixel straight from the 24-bit words.
template <class Pack>
inline int Rgb24Via32(const uint8_t* s, uint8_t* d, int n, Pack pack) {
  alignas(16) uint8_t buffer[256 * 4];
  int done = 0;
  while (n - done >= 8) {
    const int count = std::min(256, (n - done) & ~7);
    Rgb24Groups(s + 3 * done, buffer, count, 4, [](uint32_t v, uint8_t* t) { Put32(t, v); });
    pack(buffer, d + 2 * done, count);
    done += count;
  }
  return done;
}

// Alpha 0 where the colour equals keyRgb, else 255.
inline int R8G8B8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Rgb24Groups(s, d, n, 4, [keyRgb](uint32_t v, uint8_t* t) {
    Put32(t, v == keyRgb ? v : v | 0xFF000000u);
  });
}

inline int R8G8B8ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  return Rgb24Via32(s, d, n, [](const uint8_t* b, uint8_t* t, int c) { Rgb32ToR5G6B5(b, t, c); });
}

inline int R8G8B8ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return Rgb24Via32(s, d, n, [](const uint8_t* b, uint8_t* t, int c) { Rgb32ToX1R5G5B5(b, t, c); });
}

// Bit 15 set unless the 5-5-5 value equals key555 (0xFFFF: none).
inline int R8G8B8ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  // The key is matched in 5-5-5 form here, which the 32-bit loop cannot do.
  if (key555 == 0xFFFF) {
    return Rgb24Via32(s, d, n, [](const uint8_t* b, uint8_t* t, int c) {
      Rgb32ToA1R5G5B5(b, t, c, 0xFFFFFFFFu);
    });
  }
  return Rgb24Groups(s, d, n, 2, [key555](uint32_t v, uint8_t* t) {
    const uint32_t p = (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F);
    Put16(t, p != key555 ? p | 0x8000 : p);
  });
}

// ---- INDEXED8 sources ----

// Table look-ups four indices at a time: one load for the indices, the table copied to a
// local array so the stores cannot be taken to change it.
template <int DstBytes>
inline int LookUp4(const uint32_t* table, const uint8_t* s, uint8_t* d, int n) {
  uint32_t t[256];
  std::memcpy(t, table, sizeof t);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, s + i, 4);
    const uint32_t v0 = t[four & 255], v1 = t[four >> 8 & 255], v2 = t[four >> 16 & 255],
                   v3 = t[four >> 24];
    uint8_t* p = d + ptrdiff_t(i) * DstBytes;
    // Stores of eight bytes or more: one store a pixel would be the loop's limit.
    if (DstBytes == 4) {
      Store(p, _mm_set_epi32(int(v3), int(v2), int(v1), int(v0)));
    } else {
      const uint64_t a = uint64_t(v0 & 0xFFFF) | uint64_t(v1 & 0xFFFF) << 16 |
                         uint64_t(v2 & 0xFFFF) << 32 | uint64_t(v3 & 0xFFFF) << 48;
      std::memcpy(p, &a, 8);
    }
  }
  return i;
}
inline int Indexed8To16(const uint8_t* s, uint8_t* d, int n, const PaletteValues& p) {
  return LookUp4<2>(p.values, s, d, n);
}
inline int Indexed8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, const PaletteValues& p) {
  return LookUp4<4>(p.values, s, d, n);
}

// ---- Raw copies ----

// FastStrings: "rep movsb" for blocks that stay in the cache.
template <bool FastStrings>
inline void CopyCached(uint8_t* d, const uint8_t* s, size_t n) {
  if (FastStrings && n >= 4096 && n <= kCachedCopyUpTo) {
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return;
  }
  std::memcpy(d, s, n);
}

// ---- The rows no loop of this level does ----

inline int None(const uint8_t*, uint8_t*, int) { return 0; }
inline int NoneKeyed(const uint8_t*, uint8_t*, int, uint32_t) { return 0; }
inline int NonePalette(const uint8_t*, uint8_t*, int, const PaletteValues&) { return 0; }
inline int NoneIndex(const uint8_t*, uint8_t*, int, const uint8_t (*)[16]) { return 0; }
inline int NoneSwap(uint8_t*, int) { return 0; }
inline int NoneSwapSplit(uint8_t*, uint8_t*, int) { return 0; }

inline RowTable Table(const CpuFeatures& features) {
  RowTable t;
  t.A1R5G5B5ToA1R5G5B5Keyed = NoneKeyed;
  t.A1R5G5B5ToX1R5G5B5 = NoneKeyed;
  t.A1R5G5B5ToR5G6B5 = A1R5G5B5ToR5G6B5;
  t.A1R5G5B5ToA8R8G8B8 = A1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA1R5G5B5 = NoneKeyed;
  t.X1R5G5B5ToX1R5G5B5Keyed = NoneKeyed;
  t.X1R5G5B5ToR5G6B5 = X1R5G5B5ToR5G6B5;
  t.X1R5G5B5ToR8G8B8 = None;
  t.X1R5G5B5ToX8R8G8B8 = X1R5G5B5ToX8R8G8B8;
  t.X1R5G5B5ToA8R8G8B8 = X1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA4R4G4B4 = None;
  t.R5G6B5ToA1R5G5B5 = R5G6B5ToA1R5G5B5;
  t.R5G6B5ToA1R5G5B5Keyed = R5G6B5ToA1R5G5B5Keyed;
  t.R5G6B5ToX1R5G5B5 = R5G6B5ToX1R5G5B5;
  t.R8G8B8ToA1R5G5B5 = R8G8B8ToA1R5G5B5;
  t.R8G8B8ToX1R5G5B5 = R8G8B8ToX1R5G5B5;
  t.R8G8B8ToR5G6B5 = R8G8B8ToR5G6B5;
  t.R8G8B8ToA8R8G8B8 = R8G8B8ToA8R8G8B8;
  t.Rgb32ToA1R5G5B5 = Rgb32ToA1R5G5B5;
  t.Rgb32ToX1R5G5B5 = Rgb32ToX1R5G5B5;
  t.Rgb32ToR5G6B5 = Rgb32ToR5G6B5;
  t.Rgb32ToR8G8B8 = None;
  t.X8R8G8B8ToA8R8G8B8 = X8R8G8B8ToA8R8G8B8;
  t.A8R8G8B8ToA8R8G8B8Keyed = A8R8G8B8ToA8R8G8B8Keyed;
  t.X8R8G8B8ToA8 = NoneKeyed;
  t.A8R8G8B8ToA8 = NoneKeyed;
  t.X8R8G8B8ToA4R4G4B4 = X8R8G8B8ToA4R4G4B4;
  t.A8R8G8B8ToA4R4G4B4 = A8R8G8B8ToA4R4G4B4;
  t.A8ToX1R5G5B5 = None;
  t.A8ToR5G6B5 = None;
  t.A8ToA8R8G8B8 = A8ToA8R8G8B8;
  t.Indexed8To16 = Indexed8To16;
  t.Indexed8ToR8G8B8 = NonePalette;
  t.Indexed8ToX8R8G8B8 = NonePalette;
  t.Indexed8ToA8R8G8B8 = Indexed8ToA8R8G8B8;
  t.palettePlanes = false;
  t.Indexed4 = {NoneIndex, NoneIndex, NoneIndex, NoneIndex};
  t.Indexed1 = {NoneIndex, NoneIndex, NoneIndex, NoneIndex};
  t.SwapRedBlue24 = NoneSwap;
  t.SwapRedBlue32 = NoneSwap;
  t.SwapRedBlue32SplitAlpha = NoneSwapSplit;
  t.Copy = features.fastStrings ? CopyCached<true> : CopyCached<false>;
  return t;
}

}  // namespace Zor::Graphic::ConvertRows::sse2
