// Bulk row loops (SSE2 where it helps) for the conversions that texture uploads use most.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZOR_CONVERT_SSE2 1
#endif

// Each loop converts the leading pixels of a row in groups (of four, eight or sixteen)
// and returns how many it did; the caller's pixel loop does the rest with the same rules,
// so both give the same bytes (the tests compare them on every pair). Without SSE2 the
// SSE2 loops return 0.
namespace Zor::Graphic::ConvertRows {

#ifdef ZOR_CONVERT_SSE2

namespace detail {

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// 5-bit channel to 8 bits: (c * 1053) >> 7 equals c * 255 / 31 for every c below 32.
inline __m128i Up5(__m128i c) {
  return _mm_srli_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(1053)), 7);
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

}  // namespace detail

// 3 to 7, and 3 to 6 with the key flag set: alpha 255, a keyed pixel 0. key555 0xFFFF: none.
inline int X555ToArgb(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  using namespace detail;
  const __m128i m31 = _mm_set1_epi16(31);
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  const __m128i alpha = _mm_set1_epi16(int16_t(0xFF00));
  int i = 0;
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
  int i = 0;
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
  int i = 0;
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
  int i = 0;
  for (; i + 8 <= n; i += 8) detail::Store(d + 2 * i, detail::X555To565(detail::Load(s + 2 * i)));
  return i;
}

// 2 to 4: 0 where bit 15 is clear or the pixel is keyed.
inline int A555To565(const uint8_t* s, uint8_t* d, int n, uint32_t key555) {
  using namespace detail;
  const __m128i low15 = _mm_set1_epi16(0x7FFF);
  const __m128i key = _mm_set1_epi16(int16_t(key555));
  int i = 0;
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
  int i = 0;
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
  int i = 0;
  for (; i + 8 <= n; i += 8)
    Store(d + 2 * i, Pack16(Rgb32To565(Load(s + 4 * i)), Rgb32To565(Load(s + 4 * i + 16))));
  return i;
}

// 7 to 9 (alpha from the pixel) and 6 to 9 (alpha 0xF unless the colour equals keyRgb).
inline int Rgb32To4444(const uint8_t* s, uint8_t* d, int n, bool fromAlpha, uint32_t keyRgb) {
  using namespace detail;
  const __m128i key = _mm_set1_epi32(int32_t(keyRgb));
  const __m128i top = _mm_set1_epi32(0xF000);
  int i = 0;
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

}  // namespace Zor::Graphic::ConvertRows
