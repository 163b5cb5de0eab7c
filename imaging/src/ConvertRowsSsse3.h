// The SSSE3 row loops of the conversion table: the 24-bit rows through byte shuffles, and
// the SSSE3 level's table (the SSE2 one with these).
#pragma once

#include <tmmintrin.h>

#include "ConvertRowsSse2.h"

namespace Zor::Graphic::ConvertRows::ssse3 {

#define ZOR_SSSE3 __attribute__((target("ssse3")))

// Sixteen 24-bit pixels (48 bytes) to sixteen 32-bit ones with the fourth byte 0.
ZOR_SSSE3 inline void Spread16(const uint8_t* s, __m128i out[4]) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i a = sse2::Load(s), b = sse2::Load(s + 16), c = sse2::Load(s + 32);
  out[0] = _mm_shuffle_epi8(a, spread);
  out[1] = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread);
  out[2] = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread);
  out[3] = _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread);
}

// R8G8B8 to A8R8G8B8 (and X8R8G8B8): alpha 255, or 0 where the colour equals keyRgb
// (0xFFFFFFFF: never).
ZOR_SSSE3 inline int R8G8B8ToA8R8G8B8(const uint8_t* s, uint8_t* d, int n, uint32_t keyRgb) {
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i v[4];
    Spread16(s + 3 * i, v);
    for (int k = 0; k < 4; ++k) {
      const __m128i keyed = _mm_cmpeq_epi32(v[k], key);
      sse2::Store(d + 4 * i + 16 * k, _mm_or_si128(v[k], _mm_andnot_si128(keyed, alpha)));
    }
  }
  return i;
}

// X8R8G8B8 and A8R8G8B8 to R8G8B8: the fourth byte of every pixel dropped.
ZOR_SSSE3 inline int Rgb32ToR8G8B8(const uint8_t* s, uint8_t* d, int n) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_shuffle_epi8(sse2::Load(s + 4 * i), pack);
    const __m128i b = _mm_shuffle_epi8(sse2::Load(s + 4 * i + 16), pack);
    const __m128i c = _mm_shuffle_epi8(sse2::Load(s + 4 * i + 32), pack);
    const __m128i e = _mm_shuffle_epi8(sse2::Load(s + 4 * i + 48), pack);
    uint8_t* t = d + 3 * i;
    sse2::Store(t, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    sse2::Store(t + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    sse2::Store(t + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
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
    const __m128i a = sse2::Load(p), b = sse2::Load(p + 16), c = sse2::Load(p + 32);
    __m128i rb, g;
    Split8(a, _mm_alignr_epi8(b, a, 8), rb, g);
    sse2::Store(d + 2 * i, pack(rb, g));
    Split8(_mm_alignr_epi8(c, b, 8), c, rb, g);
    sse2::Store(d + 2 * i + 16, pack(rb, g));
  }
  return i;
}

ZOR_SSSE3 inline int R8G8B8ToR5G6B5(const uint8_t* s, uint8_t* d, int n) {
  const __m128i red = _mm_set1_epi16(int16_t(0xF800)), blue = _mm_set1_epi16(0x00F8);
  const __m128i green = _mm_set1_epi16(0x07E0);
  return Rgb24To16(s, d, n, [&](__m128i rb, __m128i g) ZOR_SSSE3 {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(rb, red),
                                     _mm_srli_epi16(_mm_and_si128(rb, blue), 3)),
                        _mm_and_si128(_mm_srli_epi16(g, 5), green));
  });
}

// R8G8B8 to X1R5G5B5, and to A1R5G5B5 (alphaBit): bit 15 set unless the 5-5-5 value
// equals key555 (0xFFFF: never).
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
    const __m128i x = sse2::Load(q), y = sse2::Load(q + 16), z = sse2::Load(q + 32);
    sse2::Store(q, _mm_or_si128(_mm_shuffle_epi8(x, a0), _mm_shuffle_epi8(y, a1)));
    sse2::Store(q + 16,
                  _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(x, b0), _mm_shuffle_epi8(y, b1)),
                               _mm_shuffle_epi8(z, b2)));
    sse2::Store(q + 32, _mm_or_si128(_mm_shuffle_epi8(y, c1), _mm_shuffle_epi8(z, c2)));
  }
  return i;
}

// In place: RGBA pixels become BGRA, and their alpha bytes go to alpha[].
ZOR_SSSE3 inline int SwapRedBlue32SplitAlpha(uint8_t* p, uint8_t* alpha, int n) {
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m128i alphaLo =
      _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i alphaHi =
      _mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = sse2::Load(p + 4 * i), b = sse2::Load(p + 4 * i + 16);
    sse2::Store(p + 4 * i, _mm_shuffle_epi8(a, swap));
    sse2::Store(p + 4 * i + 16, _mm_shuffle_epi8(b, swap));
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
    const __m128i a = sse2::Load(p + 4 * i), b = sse2::Load(p + 4 * i + 16);
    sse2::Store(p + 4 * i, _mm_shuffle_epi8(a, swap));
    sse2::Store(p + 4 * i + 16, _mm_shuffle_epi8(b, swap));
  }
  return i;
}


ZOR_SSSE3 inline int R8G8B8ToA1R5G5B5(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  return Rgb24To555(s, d, n, true, key555);
}
ZOR_SSSE3 inline int R8G8B8ToX1R5G5B5(const uint8_t* s, uint8_t* d, int n) {
  return Rgb24To555(s, d, n, false, 0xFFFF);
}

#undef ZOR_SSSE3

inline RowTable Table(const CpuFeatures& features) {
  RowTable t = sse2::Table(features);
  t.R8G8B8ToA1R5G5B5 = R8G8B8ToA1R5G5B5;
  t.R8G8B8ToX1R5G5B5 = R8G8B8ToX1R5G5B5;
  t.R8G8B8ToR5G6B5 = R8G8B8ToR5G6B5;
  t.R8G8B8ToA8R8G8B8 = R8G8B8ToA8R8G8B8;
  t.Rgb32ToR8G8B8 = Rgb32ToR8G8B8;
  t.SwapRedBlue24 = SwapRedBlue24;
  t.SwapRedBlue32 = SwapRedBlue32;
  t.SwapRedBlue32SplitAlpha = SwapRedBlue32SplitAlpha;
  return t;
}

}  // namespace Zor::Graphic::ConvertRows::ssse3
