// ImageData::ConvertInto and ImageData::ConvertSelfTo: pixel-format conversion with a colour
// key, through the PixelConverter of the processor.
#include <climits>
#include <cstddef>
#include <cstring>

#include "PixelBytes.h"
#include "PixelConverter.h"
#include "foundation/Log.h"
#include "foundation/RectClip.h"
#include "imaging/ChannelWidening.h"
#include "imaging/ImageData.h"

namespace Zor::Graphic {

namespace {

// Every pair has its own rounding and key rule, and the renderer relies on the exact
// bytes (unwritten fourth bytes included), so each pair is its own loop below rather than
// a detour through one intermediate format: the table's row loop for the leading pixels of
// each row, the per-pixel rule for the rest.

using ConvertRows::RowTable;

// The shared unaligned pixel loads and stores; loads widen to 32 bits for the shifts below.
inline uint32_t Ld16(const uint8_t* p) { return PixelBytes::Load16(p); }
inline uint32_t Ld24(const uint8_t* p) { return PixelBytes::Load24(p); }
inline uint32_t Ld32(const uint8_t* p) { return PixelBytes::Load32(p); }
inline void St16(uint8_t* p, uint32_t v) { PixelBytes::Store16(p, v); }
inline void St24(uint8_t* p, uint32_t v) { PixelBytes::Store24(p, v); }
inline void St32(uint8_t* p, uint32_t v) { PixelBytes::Store32(p, v); }

// 5-bit green to 6 bits: (g * 63 + 15) / 31 rounded down.
inline uint32_t Green5To6(uint32_t g) { return (g * 63 + 15) / 31; }

inline uint32_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
  return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}
inline uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}
inline uint32_t Rgb555To888(uint32_t p) {
  return Widen5((p >> 10) & 31) << 16 | Widen5((p >> 5) & 31) << 8 | Widen5(p & 31);
}
inline uint32_t Rgb888To555(uint32_t v) {
  return Pack555((v >> 16) & 255, (v >> 8) & 255, v & 255);
}
inline uint32_t Rgb888To565(uint32_t v) {
  return Pack565((v >> 16) & 255, (v >> 8) & 255, v & 255);
}
inline uint32_t Rgb888To444(uint32_t v) {
  return ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15);
}

// The clipped rectangle: src points at the first source pixel's row, dst at target row 0.
struct Area {
  const uint8_t* src;
  ptrdiff_t srcPitch;
  int srcX;
  uint8_t* dst;
  ptrdiff_t dstPitch;
  int w;
  int h;
};

// Calls fn(source pixel, target pixel) for every pixel, row by row.
template <int SrcBytes, int DstBytes, class Fn>
bool Each(const Area& a, Fn fn) {
  for (int i = 0; i < a.h; ++i) {
    const uint8_t* s = a.src + i * a.srcPitch + ptrdiff_t(a.srcX) * SrcBytes;
    uint8_t* d = a.dst + i * a.dstPitch;
    for (int x = 0; x < a.w; ++x) fn(s + ptrdiff_t(x) * SrcBytes, d + ptrdiff_t(x) * DstBytes);
  }
  return true;
}

// As Each, with a bulk loop that converts the leading pixels of each row and returns how
// many it did: bulk(source row, target row, pixels).
// Rows that follow one another without padding on either side are one long row, so the
// row loops' set-up and tails come once a picture instead of once a row.
template <int SrcBytes, int DstBytes>
Area Joined(const Area& a) {
  if (a.h > 1 && a.srcX == 0 && a.srcPitch == ptrdiff_t(a.w) * SrcBytes &&
      a.dstPitch == ptrdiff_t(a.w) * DstBytes &&
      int64_t(a.w) * a.h * (SrcBytes > DstBytes ? SrcBytes : DstBytes) <= INT_MAX) {
    Area one = a;
    one.w = a.w * a.h;
    one.h = 1;
    return one;
  }
  return a;
}

template <int SrcBytes, int DstBytes, class Bulk, class Fn>
bool EachBulk(const Area& area, Bulk bulk, Fn fn) {
  const Area a = Joined<SrcBytes, DstBytes>(area);
  for (int i = 0; i < a.h; ++i) {
    const uint8_t* s = a.src + i * a.srcPitch + ptrdiff_t(a.srcX) * SrcBytes;
    uint8_t* d = a.dst + i * a.dstPitch;
    for (int x = bulk(s, d, a.w); x < a.w; ++x) {
      fn(s + ptrdiff_t(x) * SrcBytes, d + ptrdiff_t(x) * DstBytes);
    }
  }
  return true;
}

// The same for the 4- and 1-bit sources: fn(palette index, target pixel), and a bulk loop
// that starts at the first pixel at the top of a source byte: bulk(source byte, target
// pixel, pixels) returns how many it did.
template <int Bits, int DstBytes, class Bulk, class Fn>
bool EachIndex(const Area& area, Bulk bulk, Fn fn) {
  constexpr int kPerByte = 8 / Bits;
  // Joined only when each row ends at the end of a source byte.
  Area a = area;
  if (area.w % kPerByte == 0 &&
      Joined<1, DstBytes * kPerByte>({area.src, area.srcPitch, area.srcX, area.dst,
                                      area.dstPitch, area.w / kPerByte, area.h})
              .h == 1) {
    a.w = area.w * area.h;
    a.h = 1;
  }
  for (int i = 0; i < a.h; ++i) {
    const uint8_t* s = a.src + i * a.srcPitch;
    uint8_t* d = a.dst + i * a.dstPitch;
    auto one = [&](int x) {
      const int px = a.srcX + x;
      uint32_t index;
      if (Bits == 4) {
        const uint8_t b = s[px >> 1];
        index = (px & 1) ? b & 15 : b >> 4;
      } else {
        index = (s[px >> 3] >> (7 - (px & 7))) & 1;
      }
      fn(index, d + ptrdiff_t(x) * DstBytes);
    };
    int x = 0;
    for (; x < a.w && (a.srcX + x) % kPerByte; ++x) one(x);
    if (x < a.w) x += bulk(s + (a.srcX + x) / kPerByte, d + ptrdiff_t(x) * DstBytes, a.w - x);
    for (; x < a.w; ++x) one(x);
  }
  return true;
}

// The colour key in every form the pairs compare against. With the key flag clear each
// form holds a value no pixel can have, so the loops need no flag test.
struct Key {
  uint32_t rgb;   // against a 24-bit 0x00RRGGBB value
  uint32_t k555;  // against the low 15 bits of a 16-bit pixel (0xFFFF: none)
  uint32_t k565;  // against a whole 5-6-5 pixel
};

Key MakeKey(uint8_t useColorKey, uint32_t colorKey) {
  if (!useColorKey) return {0xFFFFFFFFu, 0xFFFFu, 0x10000u};
  return {colorKey, Rgb888To555(colorKey), Rgb888To565(colorKey)};
}

// Palette entries as 0x00RRGGBB, read through the accessors so a short palette reads as
// black with the accessor's log line.
void ReadPalette(const Palette& palette, uint32_t count, uint32_t* rgb) {
  for (uint32_t i = 0; i < count; ++i) {
    rgb[i] = uint32_t(palette.Red(i)) << 16 | uint32_t(palette.Green(i)) << 8 | palette.Blue(i);
  }
}

bool FromIndexed8(const RowTable& rows, const Palette& palette, uint32_t to, const Area& a,
                  uint8_t useKey, uint32_t colorKey, const Key& key) {
  if (to < IF_A1R5G5B5 || to > IF_A8R8G8B8) return false;
  uint32_t rgb[256];
  ReadPalette(palette, 256, rgb);
  int keyIndex = -1;
  if (useKey) {
    for (int i = 0; i < 256 && keyIndex < 0; ++i) {
      if (rgb[i] == (colorKey & 0x00FFFFFFu)) keyIndex = i;
    }
  }
  uint32_t t[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = rgb[i];
    switch (to) {
      case IF_A1R5G5B5: {
        const uint32_t v = Rgb888To555(c);
        t[i] = v == key.k555 ? v : v | 0x8000;
        break;
      }
      case IF_X1R5G5B5: t[i] = Rgb888To555(c); break;
      case IF_R5G6B5: t[i] = Rgb888To565(c); break;
      case IF_A8R8G8B8: t[i] = i == keyIndex ? c : c | 0xFF000000u; break;
      default: t[i] = c; break;
    }
  }
  const ConvertRows::PaletteValues values(t, rows.palettePlanes);
  auto bulk = [&values](ConvertRows::PaletteRow row) {
    return [&values, row](const uint8_t* s, uint8_t* d, int n) { return row(s, d, n, values); };
  };
  switch (to) {
    case IF_A1R5G5B5:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
      return EachBulk<1, 2>(a, bulk(rows.Indexed8To16),
                            [&](const uint8_t* s, uint8_t* d) { St16(d, t[*s]); });
    case IF_R8G8B8:
      return EachBulk<1, 3>(a, bulk(rows.Indexed8ToR8G8B8),
                            [&](const uint8_t* s, uint8_t* d) { St24(d, t[*s]); });
    // The fourth byte of an X8R8G8B8 target is left as it was.
    case IF_X8R8G8B8:
      return EachBulk<1, 4>(a, bulk(rows.Indexed8ToX8R8G8B8),
                            [&](const uint8_t* s, uint8_t* d) { St24(d, t[*s]); });
    default:
      return EachBulk<1, 4>(a, bulk(rows.Indexed8ToA8R8G8B8),
                            [&](const uint8_t* s, uint8_t* d) { St32(d, t[*s]); });
  }
}

// A keyed row loop with its key bound, as EachBulk calls its bulk loops.
auto WithKey(ConvertRows::KeyedRow row, uint32_t key) {
  return [row, key](const uint8_t* s, uint8_t* d, int n) { return row(s, d, n, key); };
}

bool FromA1R5G5B5(const RowTable& rows, uint32_t to, const Area& a, const Key& key) {
  const uint32_t k = key.k555;
  switch (to) {
    case IF_A1R5G5B5:  // reached only with the key flag set
      return EachBulk<2, 2>(a, WithKey(rows.A1R5G5B5ToA1R5G5B5Keyed, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              St16(d, (p & 0x7FFF) == k ? 0 : p | 0x8000);
                            });
    case IF_X1R5G5B5:
      return EachBulk<2, 2>(a, WithKey(rows.A1R5G5B5ToX1R5G5B5, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              St16(d, (p & 0x7FFF) == k ? 0 : p);
                            });
    case IF_R5G6B5:
      return EachBulk<2, 2>(a, WithKey(rows.A1R5G5B5ToR5G6B5, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              if (!(p & 0x8000) || (p & 0x7FFF) == k) {
                                St16(d, 0);
                              } else {
                                St16(d, (p & 0x7C00) << 1 | Green5To6((p >> 5) & 31) << 5 |
                                            (p & 31));
                              }
                            });
    case IF_A8R8G8B8:
      return EachBulk<2, 4>(a, WithKey(rows.A1R5G5B5ToA8R8G8B8, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              const uint32_t alpha =
                                  (p & 0x8000) && (p & 0x7FFF) != k ? 0xFF000000u : 0;
                              St32(d, alpha | Rgb555To888(p));
                            });
    default: return false;
  }
}

// Bit 15 of a 5-5-5 pixel carries nothing, and files keep whatever was stored there, so
// the key is matched against the low 15 bits only.
bool FromX1R5G5B5(const RowTable& rows, uint32_t to, const Area& a, uint8_t useKey,
                  const Key& key) {
  const uint32_t k = key.k555;
  switch (to) {
    case IF_A1R5G5B5:
      return EachBulk<2, 2>(a, WithKey(rows.X1R5G5B5ToA1R5G5B5, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              St16(d, (p & 0x7FFF) == k ? p & 0x7FFF : p | 0x8000);
                            });
    case IF_X1R5G5B5:  // reached only with the key flag set
      return EachBulk<2, 2>(a, WithKey(rows.X1R5G5B5ToX1R5G5B5Keyed, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              St16(d, (p & 0x7FFF) == k ? 0 : p);
                            });
    case IF_R5G6B5:
      return EachBulk<2, 2>(a, rows.X1R5G5B5ToR5G6B5, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p & 0x7C00) << 1 | Green5To6((p >> 5) & 31) << 5 | (p & 31));
      });
    case IF_R8G8B8:
      return EachBulk<2, 3>(a, rows.X1R5G5B5ToR8G8B8,
                            [](const uint8_t* s, uint8_t* d) { St24(d, Rgb555To888(Ld16(s))); });
    case IF_X8R8G8B8:
      if (!useKey) {
        // Without a key the fourth byte is left as it was.
        return EachBulk<2, 4>(a, rows.X1R5G5B5ToX8R8G8B8,
                              [](const uint8_t* s, uint8_t* d) { St24(d, Rgb555To888(Ld16(s))); });
      }
      [[fallthrough]];
    case IF_A8R8G8B8:
      return EachBulk<2, 4>(a, WithKey(rows.X1R5G5B5ToA8R8G8B8, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t p = Ld16(s);
                              St32(d, (p & 0x7FFF) == k ? 0 : Rgb555To888(p) | 0xFF000000u);
                            });
    case IF_A4R4G4B4:
      return EachBulk<2, 2>(a, rows.X1R5G5B5ToA4R4G4B4, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, 0xF000 | ((p >> 11) & 15) << 8 | ((p >> 6) & 15) << 4 | ((p >> 1) & 15));
      });
    default: return false;
  }
}

bool FromR5G6B5(const RowTable& rows, uint32_t to, const Area& a, uint8_t useKey,
                const Key& key) {
  const uint32_t k = key.k565;
  switch (to) {
    case IF_A1R5G5B5: {
      // A keyed pixel is written as 0: a locked texture would otherwise keep stale bytes.
      auto pixel = [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, p == k ? 0 : 0x8000 | (p >> 11) << 10 | ((p >> 6) & 31) << 5 | (p & 31));
      };
      if (useKey) return EachBulk<2, 2>(a, WithKey(rows.R5G6B5ToA1R5G5B5Keyed, k), pixel);
      return EachBulk<2, 2>(a, rows.R5G6B5ToA1R5G5B5, pixel);
    }
    case IF_X1R5G5B5:
      return EachBulk<2, 2>(a, rows.R5G6B5ToX1R5G5B5, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p >> 11) << 10 | ((p >> 6) & 31) << 5 | (p & 31));
      });
    default: return false;
  }
}

bool FromR8G8B8(const RowTable& rows, uint32_t to, const Area& a, const Key& key) {
  switch (to) {
    case IF_A1R5G5B5: {
      const uint32_t k = key.k555;
      return EachBulk<3, 2>(a, WithKey(rows.R8G8B8ToA1R5G5B5, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t v = Rgb888To555(Ld24(s));
                              St16(d, v == k ? v : v | 0x8000);
                            });
    }
    case IF_X1R5G5B5:
      return EachBulk<3, 2>(a, rows.R8G8B8ToX1R5G5B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To555(Ld24(s))); });
    case IF_R5G6B5:
      return EachBulk<3, 2>(a, rows.R8G8B8ToR5G6B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To565(Ld24(s))); });
    case IF_X8R8G8B8:
      // The loop's key that no colour has: alpha 255 everywhere.
      return EachBulk<3, 4>(a, WithKey(rows.R8G8B8ToA8R8G8B8, 0xFFFFFFFFu),
                            [](const uint8_t* s, uint8_t* d) { St32(d, Ld24(s) | 0xFF000000u); });
    case IF_A8R8G8B8: {
      const uint32_t k = key.rgb;
      return EachBulk<3, 4>(a, WithKey(rows.R8G8B8ToA8R8G8B8, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t v = Ld24(s);
                              St32(d, v == k ? v : v | 0xFF000000u);
                            });
    }
    default: return false;
  }
}

// X8R8G8B8 and A8R8G8B8 share the loops that read only the colour bits.
bool From32(const RowTable& rows, uint32_t from, uint32_t to, const Area& a, const Key& key) {
  const uint32_t k = key.rgb;
  const bool alpha = from == IF_A8R8G8B8;
  switch (to) {
    case IF_A1R5G5B5:
      return EachBulk<4, 2>(a, WithKey(rows.Rgb32ToA1R5G5B5, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t v = Ld32(s) & 0x00FFFFFFu;
                              const uint32_t p = Rgb888To555(v);
                              St16(d, v == k ? p : p | 0x8000);
                            });
    case IF_X1R5G5B5:
      return EachBulk<4, 2>(a, rows.Rgb32ToX1R5G5B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To555(Ld32(s))); });
    case IF_R5G6B5:
      return EachBulk<4, 2>(a, rows.Rgb32ToR5G6B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To565(Ld32(s))); });
    case IF_R8G8B8:
      return EachBulk<4, 3>(a, rows.Rgb32ToR8G8B8,
                            [](const uint8_t* s, uint8_t* d) { St24(d, Ld32(s)); });
    case IF_A8R8G8B8:
      if (alpha) {  // reached only with the key flag set
        return EachBulk<4, 4>(a, WithKey(rows.A8R8G8B8ToA8R8G8B8Keyed, k),
                              [k](const uint8_t* s, uint8_t* d) {
                                const uint32_t v = Ld32(s);
                                St32(d, (v & 0x00FFFFFFu) == k ? v & 0x00FFFFFFu : v);
                              });
      }
      return EachBulk<4, 4>(a, WithKey(rows.X8R8G8B8ToA8R8G8B8, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t v = Ld32(s) & 0x00FFFFFFu;
                              St32(d, v == k ? v : v | 0xFF000000u);
                            });
    case IF_A8:
      if (alpha) {
        return EachBulk<4, 1>(a, WithKey(rows.A8R8G8B8ToA8, k),
                              [k](const uint8_t* s, uint8_t* d) {
                                const uint32_t v = Ld32(s);
                                *d = (v & 0x00FFFFFFu) == k ? 0 : uint8_t(v >> 24);
                              });
      }
      return EachBulk<4, 1>(a, WithKey(rows.X8R8G8B8ToA8, k), [k](const uint8_t* s, uint8_t* d) {
        *d = (Ld32(s) & 0x00FFFFFFu) == k ? 0 : 255;
      });
    case IF_A4R4G4B4:
      if (alpha) {
        return EachBulk<4, 2>(a, rows.A8R8G8B8ToA4R4G4B4, [](const uint8_t* s, uint8_t* d) {
          const uint32_t v = Ld32(s);
          St16(d, (v >> 28) << 12 | Rgb888To444(v));
        });
      }
      return EachBulk<4, 2>(a, WithKey(rows.X8R8G8B8ToA4R4G4B4, k),
                            [k](const uint8_t* s, uint8_t* d) {
                              const uint32_t v = Ld32(s) & 0x00FFFFFFu;
                              St16(d, v == k ? Rgb888To444(v) : Rgb888To444(v) | 0xF000);
                            });
    default: return false;
  }
}

bool FromA8(const RowTable& rows, uint32_t to, const Area& a) {
  switch (to) {
    case IF_X1R5G5B5:
      return EachBulk<1, 2>(a, rows.A8ToX1R5G5B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, *s ? 0x7FFF : 0); });
    case IF_R5G6B5:
      // Magenta, not white: the mask reads as the usual 5-6-5 key colour.
      return EachBulk<1, 2>(a, rows.A8ToR5G6B5,
                            [](const uint8_t* s, uint8_t* d) { St16(d, *s ? 0xF81F : 0); });
    case IF_A8R8G8B8:
      return EachBulk<1, 4>(a, rows.A8ToA8R8G8B8, [](const uint8_t* s, uint8_t* d) {
        St32(d, uint32_t(*s) << 24 | 0x00FFFFFFu);
      });
    default: return false;
  }
}

template <int Bits>
bool FromSubByte(const RowTable& rows, const Palette& palette, Palette& targetPalette,
                 uint32_t to, const Area& a) {
  switch (to) {
    case IF_INDEXED8:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_R8G8B8:
    case IF_X8R8G8B8: break;
    default: return false;
  }
  const ConvertRows::IndexRows& indexRows = Bits == 4 ? rows.Indexed4 : rows.Indexed1;
  uint8_t planes[3][16] = {};
  auto bulk = [&planes](ConvertRows::IndexRow row) {
    return [&planes, row](const uint8_t* s, uint8_t* d, int n) { return row(s, d, n, planes); };
  };
  if (to == IF_INDEXED8) {
    targetPalette = palette;
    return EachIndex<Bits, 1>(a, bulk(indexRows.toIndexed8),
                              [](uint32_t i, uint8_t* d) { *d = uint8_t(i); });
  }
  uint32_t rgb[16];
  ReadPalette(palette, 1u << Bits, rgb);
  uint32_t t[16];
  for (int i = 0; i < (1 << Bits); ++i) {
    switch (to) {
      case IF_X1R5G5B5: t[i] = Rgb888To555(rgb[i]); break;
      case IF_R5G6B5: t[i] = Rgb888To565(rgb[i]); break;
      case IF_X8R8G8B8: t[i] = rgb[i] | 0xFF000000u; break;
      default: t[i] = rgb[i]; break;
    }
  }
  for (int i = 0; i < (1 << Bits); ++i)
    for (int k = 0; k < 3; ++k) planes[k][i] = uint8_t(t[i] >> (8 * k));
  switch (to) {
    case IF_X1R5G5B5:
    case IF_R5G6B5:
      return EachIndex<Bits, 2>(a, bulk(indexRows.to16),
                                [&](uint32_t i, uint8_t* d) { St16(d, t[i]); });
    case IF_R8G8B8:
      return EachIndex<Bits, 3>(a, bulk(indexRows.toR8G8B8),
                                [&](uint32_t i, uint8_t* d) { St24(d, t[i]); });
    default:
      return EachIndex<Bits, 4>(a, bulk(indexRows.toX8R8G8B8),
                                [&](uint32_t i, uint8_t* d) { St32(d, t[i]); });
  }
}

}  // namespace

const PixelConverter& PixelConverter::ForThisProcessor() {
  static const PixelConverter converter(ConvertRows::ThisProcessor());
  return converter;
}

bool ImageData::ConvertInto(ImageData* target, uint8_t useColorKey, uint32_t colorKey, int x, int y,
                            int w, int h) const {
  return PixelConverter::ForThisProcessor().ConvertInto(*this, target, useColorKey, colorKey, x, y,
                                                        w, h);
}

bool PixelConverter::ConvertInto(const ImageData& source, ImageData* target, uint8_t useColorKey,
                                 uint32_t colorKey, int x, int y, int w, int h) const {
  if (!target || !target->m_pData) {
    DebugLog("ImageData::ConvertInto no targetdata");
    return false;
  }
  if (!source.m_pData) {
    DebugLog("ImageData::ConvertInto no sourcedata");
    return false;
  }
  if (w == 0) w = source.m_Width;
  if (h == 0) h = source.m_Height;

  // The rectangle is clipped to the source and to the target, so no caller can make
  // either side read or write outside its buffer.
  ClipRect(x, y, w, h, source.m_Width, source.m_Height);
  if (w > target->m_Width) w = target->m_Width;
  if (h > target->m_Height) h = target->m_Height;
  if (w <= 0 || h <= 0) w = h = 0;

  const uint32_t from = source.m_ImageFormat;
  const uint32_t to = target->m_ImageFormat;
  const ptrdiff_t srcPitch = source.m_BytesPerLine;

  // A8 into A8 with a key copies the rows as well: a mask has no colour to key.
  if (from == to && (!useColorKey || from == IF_A8)) {
    const int bits = source.BitsPerPixel();
    int start;
    int bytes;
    if (bits > 7) {
      start = x * source.BytesPerPixel();
      bytes = w * source.BytesPerPixel();
    } else {
      start = int(int64_t(x) * bits / 8);
      bytes = ImageData::LineSizeFor(from, w);
      if (bytes > source.m_LineSize - start) bytes = source.m_LineSize - start;
    }
    const uint8_t* src = source.m_pData + ptrdiff_t(y) * srcPitch + start;
    uint8_t* dst = target->m_pData;
    const size_t block = size_t(h) * size_t(bytes > 0 ? bytes : 0);
    // Whole rows without padding on both sides are one block, unless the two overlap.
    if (bytes > 0 && bytes == srcPitch && bytes == target->m_BytesPerLine &&
        (uintptr_t(dst) + block <= uintptr_t(src) || uintptr_t(src) + block <= uintptr_t(dst))) {
      m_Rows.Copy(dst, src, block);
      return true;
    }
    for (int i = 0; i < h && bytes > 0; ++i) {
      std::memmove(dst + ptrdiff_t(i) * target->m_BytesPerLine, src + ptrdiff_t(i) * srcPitch,
                   size_t(bytes));
    }
    return true;
  }

  const Area area{source.m_pData + ptrdiff_t(y) * srcPitch,
                  srcPitch,
                  x,
                  target->m_pData,
                  target->m_BytesPerLine,
                  w,
                  h};
  const Key key = MakeKey(useColorKey, colorKey);
  const RowTable& rows = m_Rows;
  bool done = false;
  switch (from) {
    case IF_INDEXED8:
      done = FromIndexed8(rows, source.m_Palette, to, area, useColorKey, colorKey, key);
      break;
    case IF_A1R5G5B5: done = FromA1R5G5B5(rows, to, area, key); break;
    case IF_X1R5G5B5: done = FromX1R5G5B5(rows, to, area, useColorKey, key); break;
    case IF_R5G6B5: done = FromR5G6B5(rows, to, area, useColorKey, key); break;
    case IF_R8G8B8: done = FromR8G8B8(rows, to, area, key); break;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8:
      // X8R8G8B8 into itself is only the raw copy above; A8R8G8B8 into itself only exists
      // to apply a key.
      if (to != IF_X8R8G8B8) done = From32(rows, from, to, area, key);
      break;
    case IF_A8: done = FromA8(rows, to, area); break;
    case IF_INDEXED4:
      done = FromSubByte<4>(rows, source.m_Palette, target->m_Palette, to, area);
      break;
    case IF_INDEXED1:
      done = FromSubByte<1>(rows, source.m_Palette, target->m_Palette, to, area);
      break;
    default: break;
  }
  if (!done) {
    DebugLog("ImageData::ConvertInto missing conversion code from %d to %d", int(from), int(to));
  }
  return done;
}

bool ImageData::ConvertSelfTo(uint32_t format, int bytesPerLine, uint8_t useColorKey,
                              uint32_t colorKey, int x, int y, int w, int h) {
  if (format == m_ImageFormat) {
    if (!useColorKey) return true;
    if (format != IF_A1R5G5B5 && format != IF_A8R8G8B8 && format != IF_A8 &&
        format != IF_A4R4G4B4) {
      return true;
    }
  }
  const int lineSize = LineSizeFor(format, m_Width);
  if (bytesPerLine == 0) bytesPerLine = lineSize;
  if (w == 0) w = m_Width;
  if (h == 0) h = m_Height;
  // Width and height stay as they are, so only the whole image can be converted.
  if (x != 0 || y != 0 || w != m_Width || h != m_Height) {
    DebugLog("ImageData::ConvertSelfTo only converts the whole image (%d,%d %dx%d of %dx%d)", x, y,
             w, h, m_Width, m_Height);
    return false;
  }

  // The new buffer is made and filled before the old one goes, so a failed allocation
  // or conversion leaves the picture as it was.
  ImageData temp;
  if (!temp.CreateData(w, h, format, bytesPerLine)) {
    const int64_t bytes = int64_t(h) * bytesPerLine;
    DebugLog("ImageData::ConvertSelfTo new failed to alloc %d bytes",
             bytes > INT_MAX ? INT_MAX : int(bytes));
    return false;
  }
  if (!ConvertInto(&temp, useColorKey, colorKey, x, y, w, h)) {
    DebugLog("ImageData::ConvertSelfTo Unsupported Conversion %d to %d (%d,%x).\n",
             int(m_ImageFormat), int(format), int(useColorKey), colorKey);
    return false;
  }

  if (m_OwnsData) delete[] m_pData;
  m_ImageFormat = format;
  m_LineSize = LineSize();
  m_BytesPerLine = temp.m_BytesPerLine;
  m_pData = temp.m_pData;
  temp.m_pData = nullptr;
  temp.m_OwnsData = 0;
  m_OwnsData = 1;
  m_ColorKey = colorKey;
  if (format == IF_INDEXED8) m_Palette = temp.m_Palette;
  return true;
}

}  // namespace Zor::Graphic
