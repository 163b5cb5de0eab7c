// The AVX2 row loops of the conversion table, sixteen pixels a step or more, and the AVX2
// level's table: each entry does what its loop can and hands the rest of the row to the
// SSSE3 or SSE2 entry, so every level gives the same bytes.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ConvertRowsSsse3.h"

namespace Zor::Graphic::ConvertRows::avx2 {

#define ZOR_AVX2 __attribute__((target("avx2")))

ZOR_AVX2 inline __m256i Load(const uint8_t* p) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  asm("" : "+x"(v));  // once, into a register (see sse2::Load)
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

// X1R5G5B5 and A1R5G5B5 (alphaFromBit: alpha only where bit 15 is set) to A8R8G8B8.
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

// X1R5G5B5 to R5G6B5, and A1R5G5B5 to R5G6B5 (keepAlpha: 0 where bit 15 is clear or the
// pixel is keyed).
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

// R5G6B5 to A1R5G5B5 and X1R5G5B5.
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

// X8R8G8B8 and A8R8G8B8 to X1R5G5B5, A1R5G5B5 (AlphaBit), R5G6B5 and A4R4G4B4 (FromAlpha,
// or alpha 0xF unless keyed).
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

// X8R8G8B8 to A8R8G8B8 (FromX: alpha 255 unless keyed) and A8R8G8B8 to itself with a key.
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

// X1R5G5B5 to X8R8G8B8 without a key: the fourth byte of every target pixel is kept.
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

// R8G8B8 to A8R8G8B8 and X8R8G8B8: alpha 255, or 0 where the colour equals keyRgb.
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

// R8G8B8 to R5G6B5.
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

// R8G8B8 to X1R5G5B5, and to A1R5G5B5: bit 15 set unless the 5-5-5 value equals key555.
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

// The 5-5-5 pairs among themselves and to A4R4G4B4; key555 0xFFFF matches no pixel.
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

// A8 to X1R5G5B5 and R5G6B5: set where the alpha byte is non-zero, else 0.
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

// X8R8G8B8 and A8R8G8B8 to A8: 0 where the colour equals keyRgb, else 255 (from
// X8R8G8B8) or the alpha byte.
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

// X1R5G5B5 to R8G8B8.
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

// INDEXED4 and INDEXED1 to INDEXED8, X1R5G5B5, R5G6B5, R8G8B8 and X8R8G8B8: thirty-two pixels a
// step through byte tables of the palette's target values (planes[k][i]: byte k of entry i). s
// points at the first source byte; the row's first pixel sits in its high bits.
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

// INDEXED8 to R8G8B8 (DstBytes 3) and X8R8G8B8 (4: the fourth byte of every target pixel
// is kept), sixteen
// pixels a step by gathers from the 256-entry table of target values. (For the 2- and
// 4-byte targets the gathers ran no faster than LookUp4's plain loads, here at least.)
template <int DstBytes>
ZOR_AVX2 inline int Indexed8Row(const uint8_t* s, uint8_t* d, int n, const uint32_t* table) {
  static_assert(DstBytes == 3 || DstBytes == 4, "2-byte targets take sse2::LookUp4");
  const int* t = reinterpret_cast<const int*>(table);
  const __m256i fourth = Set32(0xFF000000u);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i idx = sse2::Load(s + i);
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


// ---- The entries: this level's loop, then the narrower level's entry ----

ZOR_AVX2 inline int X1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb555ToArgb(s, d, n, key555, false);
  return i + sse2::X1R5G5B5ToA8R8G8B8(s + 2 * i, d + 4 * i, n - i, key555);
}
ZOR_AVX2 inline int A1R5G5B5ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb555ToArgb(s, d, n, key555, true);
  return i + sse2::A1R5G5B5ToA8R8G8B8(s + 2 * i, d + 4 * i, n - i, key555);
}
ZOR_AVX2 inline int X1R5G5B5ToX8R8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const int i = X555ToRgbKeepFourth(s, d, n);
  return i + sse2::X1R5G5B5ToX8R8G8B8(s + 2 * i, d + 4 * i, n - i);
}
ZOR_AVX2 inline int X1R5G5B5ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = X555To565(s, d, n, false, 0);
  return i + sse2::X1R5G5B5ToR5G6B5(s + 2 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int A1R5G5B5ToR5G6B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = X555To565(s, d, n, true, key555);
  return i + sse2::A1R5G5B5ToR5G6B5(s + 2 * i, d + 2 * i, n - i, key555);
}
ZOR_AVX2 inline int R5G6B5ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = R565To555(s, d, n, true, false, 0);
  return i + sse2::R5G6B5ToA1R5G5B5(s + 2 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int R5G6B5ToA1R5G5B5Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key565) {
  const int i = R565To555(s, d, n, true, true, key565);
  return i + sse2::R5G6B5ToA1R5G5B5Keyed(s + 2 * i, d + 2 * i, n - i, key565);
}
ZOR_AVX2 inline int R5G6B5ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = R565To555(s, d, n, false, false, 0);
  return i + sse2::R5G6B5ToX1R5G5B5(s + 2 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int Rgb32ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Rgb32To16<To16::R555, true, false>(s, d, n, keyRgb);
  return i + sse2::Rgb32ToA1R5G5B5(s + 4 * i, d + 2 * i, n - i, keyRgb);
}
ZOR_AVX2 inline int Rgb32ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb32To16<To16::R555, false, false>(s, d, n, 0);
  return i + sse2::Rgb32ToX1R5G5B5(s + 4 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int Rgb32ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb32To16<To16::R565, false, false>(s, d, n, 0);
  return i + sse2::Rgb32ToR5G6B5(s + 4 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int X8R8G8B8ToA4R4G4B4(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Rgb32To16<To16::R4444, false, false>(s, d, n, keyRgb);
  return i + sse2::X8R8G8B8ToA4R4G4B4(s + 4 * i, d + 2 * i, n - i, keyRgb);
}
ZOR_AVX2 inline int A8R8G8B8ToA4R4G4B4(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb32To16<To16::R4444, false, true>(s, d, n, 0);
  return i + sse2::A8R8G8B8ToA4R4G4B4(s + 4 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int X8R8G8B8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Argb32Key<true>(s, d, n, keyRgb);
  return i + sse2::X8R8G8B8ToA8R8G8B8(s + 4 * i, d + 4 * i, n - i, keyRgb);
}
ZOR_AVX2 inline int A8R8G8B8ToA8R8G8B8Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Argb32Key<false>(s, d, n, keyRgb);
  return i + sse2::A8R8G8B8ToA8R8G8B8Keyed(s + 4 * i, d + 4 * i, n - i, keyRgb);
}
ZOR_AVX2 inline int R8G8B8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const int i = Rgb24ToArgb(s, d, n, keyRgb);
  return i + ssse3::R8G8B8ToA8R8G8B8(s + 3 * i, d + 4 * i, n - i, keyRgb);
}
ZOR_AVX2 inline int R8G8B8ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb24To565(s, d, n);
  return i + ssse3::R8G8B8ToR5G6B5(s + 3 * i, d + 2 * i, n - i);
}
ZOR_AVX2 inline int R8G8B8ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  const int i = Rgb24To555(s, d, n, true, key555);
  return i + ssse3::R8G8B8ToA1R5G5B5(s + 3 * i, d + 2 * i, n - i, key555);
}
ZOR_AVX2 inline int R8G8B8ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  const int i = Rgb24To555(s, d, n, false, 0xFFFF);
  return i + ssse3::R8G8B8ToX1R5G5B5(s + 3 * i, d + 2 * i, n - i);
}

// Rows no narrower level has a loop for.
ZOR_AVX2 inline int A1R5G5B5ToA1R5G5B5Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key) {
  return Rgb555To16<R555::AKeyed>(s, d, n, key);
}
ZOR_AVX2 inline int A1R5G5B5ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555To16<R555::AToX>(s, d, n, key555);
}
ZOR_AVX2 inline int X1R5G5B5ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb555To16<R555::XToA>(s, d, n, key555);
}
ZOR_AVX2 inline int X1R5G5B5ToX1R5G5B5Keyed(const uint8_t* s, uint8_t* d, int n, uint32_t key) {
  return Rgb555To16<R555::XKeyed>(s, d, n, key);
}
ZOR_AVX2 inline int X1R5G5B5ToA4R4G4B4(const uint8_t* s, uint8_t* d, int n) {
  return Rgb555To16<R555::XTo4444>(s, d, n, 0);
}
ZOR_AVX2 inline int X1R5G5B5ToR8G8B8(const uint8_t* s, uint8_t* d, int n) {
  return X555ToRgb24(s, d, n);
}
ZOR_AVX2 inline int A8ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return A8To16(s, d, n, 0x7FFF);
}
// Magenta, not white: the mask reads as the usual 5-6-5 key colour.
ZOR_AVX2 inline int A8ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  return A8To16(s, d, n, 0xF81F);
}
ZOR_AVX2 inline int X8R8G8B8ToA8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Rgb32ToA8<false>(s, d, n, keyRgb);
}
ZOR_AVX2 inline int A8R8G8B8ToA8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  return Rgb32ToA8<true>(s, d, n, keyRgb);
}
ZOR_AVX2 inline int Indexed8ToR8G8B8(const uint8_t* s, uint8_t* d, int n, const PaletteValues& p) {
  return Indexed8Row<3>(s, d, n, p.values);
}
ZOR_AVX2 inline int Indexed8ToX8R8G8B8(const uint8_t* s, uint8_t* d, int n,
                                       const PaletteValues& p) {
  return Indexed8Row<4>(s, d, n, p.values);
}
template <int Bits>
inline IndexRows IndexRowsOf() {
  return {SubByteRow<Bits, 1>, SubByteRow<Bits, 2>, SubByteRow<Bits, 3>, SubByteRow<Bits, 4>};
}

// Stores that bypass the cache for blocks too large to stay there anyway.
template <bool FastStrings>
inline void CopyBlockStreaming(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= kStreamFrom) {
    CopyStreaming(d, s, n);
    return;
  }
  sse2::CopyCached<FastStrings>(d, s, n);
}

#undef ZOR_AVX2

inline RowTable Table(const CpuFeatures& features) {
  RowTable t = ssse3::Table(features);
  t.A1R5G5B5ToA1R5G5B5Keyed = A1R5G5B5ToA1R5G5B5Keyed;
  t.A1R5G5B5ToX1R5G5B5 = A1R5G5B5ToX1R5G5B5;
  t.A1R5G5B5ToR5G6B5 = A1R5G5B5ToR5G6B5;
  t.A1R5G5B5ToA8R8G8B8 = A1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA1R5G5B5 = X1R5G5B5ToA1R5G5B5;
  t.X1R5G5B5ToX1R5G5B5Keyed = X1R5G5B5ToX1R5G5B5Keyed;
  t.X1R5G5B5ToR5G6B5 = X1R5G5B5ToR5G6B5;
  t.X1R5G5B5ToR8G8B8 = X1R5G5B5ToR8G8B8;
  t.X1R5G5B5ToX8R8G8B8 = X1R5G5B5ToX8R8G8B8;
  t.X1R5G5B5ToA8R8G8B8 = X1R5G5B5ToA8R8G8B8;
  t.X1R5G5B5ToA4R4G4B4 = X1R5G5B5ToA4R4G4B4;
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
  t.X8R8G8B8ToA8R8G8B8 = X8R8G8B8ToA8R8G8B8;
  t.A8R8G8B8ToA8R8G8B8Keyed = A8R8G8B8ToA8R8G8B8Keyed;
  t.X8R8G8B8ToA8 = X8R8G8B8ToA8;
  t.A8R8G8B8ToA8 = A8R8G8B8ToA8;
  t.X8R8G8B8ToA4R4G4B4 = X8R8G8B8ToA4R4G4B4;
  t.A8R8G8B8ToA4R4G4B4 = A8R8G8B8ToA4R4G4B4;
  t.A8ToX1R5G5B5 = A8ToX1R5G5B5;
  t.A8ToR5G6B5 = A8ToR5G6B5;
  t.Indexed8ToR8G8B8 = Indexed8ToR8G8B8;
  t.Indexed8ToX8R8G8B8 = Indexed8ToX8R8G8B8;
  t.Indexed4 = IndexRowsOf<4>();
  t.Indexed1 = IndexRowsOf<1>();
  t.Copy = features.fastStrings ? CopyBlockStreaming<true> : CopyBlockStreaming<false>;
  return t;
}

}  // namespace Zor::Graphic::ConvertRows::avx2
