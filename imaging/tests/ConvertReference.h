// A plain pixel-by-pixel copy of the conversion rules as ImageData::ConvertInto applied them
// before its row loops were specialised, kept for the tests only: the converter must give
// these bytes (unwritten bytes included) for every pair, size, pitch and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/RectClip.h"
#include "imaging/ImageData.h"

namespace ConvertReference {

using namespace Zor::Graphic;

// Converts a rectangle of one picture into another picture's format one pixel at a time.
// ConvertInto clips the rectangle, moves whole byte runs when the formats match and no key is
// asked for, and otherwise puts both pictures and the rectangle into an Area for the From function
// of the source format. That function chooses by target format and runs a small per-pixel function
// through Each, or its own loop where a palette index is needed. A false result means a missing
// picture or an unsupported pair, and the target is then untouched.
inline uint32_t Ld16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Ld24(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
inline uint32_t Ld32(const uint8_t* p) { return Ld24(p) | uint32_t(p[3]) << 24; }
inline void St16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Touches exactly three bytes. Targets of four bytes a pixel that keep their fourth byte rely on
// this.
inline void St24(uint8_t* p, uint32_t v) {
  St16(p, v);
  p[2] = uint8_t(v >> 16);
}
inline void St32(uint8_t* p, uint32_t v) {
  St24(p, v);
  p[3] = uint8_t(v >> 24);
}

// Rounds down, so it differs from repeating the top bits: 16 gives 4080 / 31 = 131, not 132.
inline uint32_t Up5(uint32_t c) { return c * 255 / 31; }
// Rounds to the nearest value and keeps both ends: 0 stays 0, 25 gives 1590 / 31 = 51, 31 gives
// 63.
inline uint32_t Green5To6(uint32_t g) { return (g * 63 + 15) / 31; }
// Drops the low three bits of each channel and ignores the top byte, so 0x10C830 and 0xFF10C830
// both give 0x0B26.
inline uint32_t Rgb888To555(uint32_t v) {
  return ((v >> 16) & 255) >> 3 << 10 | ((v >> 8) & 255) >> 3 << 5 | (v & 255) >> 3;
}
inline uint32_t Rgb888To565(uint32_t v) {
  return ((v >> 16) & 255) >> 3 << 11 | ((v >> 8) & 255) >> 2 << 5 | (v & 255) >> 3;
}
inline uint32_t Rgb555To888(uint32_t p) {
  return Up5((p >> 10) & 31) << 16 | Up5((p >> 5) & 31) << 8 | Up5(p & 31);
}
// Leaves bits 12 to 15 clear for the caller's alpha: 0x10C830 gives 0x1C3.
inline uint32_t Rgb888To444(uint32_t v) {
  return ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15);
}

// Source row i starts at pixel x of row y + i; target row i at the target's row i.
struct Area {
  const ImageData* src;
  ImageData* dst;
  // x and y move the source only. w and h must already fit both pictures, because the accessors
  // below check no bounds.
  int x, y, w, h;
  const uint8_t* Src(int i, int px, int bytes) const {
    return src->m_pData + ptrdiff_t(y + i) * src->m_BytesPerLine + ptrdiff_t(x + px) * bytes;
  }
  uint8_t* Dst(int i, int px, int bytes) const {
    return dst->m_pData + ptrdiff_t(i) * dst->m_BytesPerLine + ptrdiff_t(px) * bytes;
  }
  // The palette index of pixel px of source row i (formats 11 and 12).
  uint32_t Index(int i, int px, int bits) const {
    const uint8_t* row = src->m_pData + ptrdiff_t(y + i) * src->m_BytesPerLine;
    // x is added before the byte is picked, so a rectangle may start inside a byte. The leftmost
    // pixel sits in the highest bits: at 4 bits, position 3 is the low half of byte 1; at 1 bit,
    // position 10 is bit 5 of byte 1.
    const int at = x + px;
    if (bits == 4) return (at & 1) ? row[at >> 1] & 15 : row[at >> 1] >> 4;
    return (row[at >> 3] >> (7 - (at & 7))) & 1;
  }
};

// S and D are the bytes per pixel of source and target. The result is true even for an empty area,
// so callers return it directly to say that the pair is supported.
template <int S, int D, class Fn>
bool Each(const Area& a, Fn fn) {
  for (int i = 0; i < a.h; ++i)
    for (int px = 0; px < a.w; ++px) fn(a.Src(i, px, S), a.Dst(i, px, D));
  return true;
}

// Entries come out as 0x00RRGGBB. Callers ask for every index a pixel can hold, however short the
// palette is, so the palette's accessors must accept an index past its end.
inline void ReadPalette(const Palette& palette, uint32_t count, uint32_t* rgb) {
  for (uint32_t i = 0; i < count; ++i)
    rgb[i] = uint32_t(palette.Red(i)) << 16 | uint32_t(palette.Green(i)) << 8 | palette.Blue(i);
}

inline bool FromIndexed8(const Area& a, uint32_t to, bool useKey, uint32_t colorKey) {
  // The range test and the default case below rely on these format constants being consecutive.
  if (to < IF_A1R5G5B5 || to > IF_A8R8G8B8) return false;
  uint32_t rgb[256];
  ReadPalette(a.src->m_Palette, 256, rgb);
  // Only the first palette entry with the key's colour counts: if entries 3 and 200 both hold it,
  // pixels of index 3 lose their alpha and those of index 200 stay opaque. -1 equals no index.
  int keyIndex = -1;
  if (useKey) {
    for (int i = 0; i < 256 && keyIndex < 0; ++i)
      if (rgb[i] == (colorKey & 0x00FFFFFFu)) keyIndex = i;
  }
  const uint32_t k555 = useKey ? Rgb888To555(colorKey) : 0xFFFF;
  for (int i = 0; i < a.h; ++i) {
    for (int px = 0; px < a.w; ++px) {
      const uint32_t index = *a.Src(i, px, 1);
      const uint32_t c = rgb[index];
      switch (to) {
        case IF_A1R5G5B5: {
          // Compared after the reduction, unlike the index test for 32-bit targets, so 0x10C834
          // also matches a key of 0x10C830. A match keeps its colour and lacks only the alpha bit.
          const uint32_t v = Rgb888To555(c);
          St16(a.Dst(i, px, 2), v == k555 ? v : v | 0x8000);
          break;
        }
        case IF_X1R5G5B5: St16(a.Dst(i, px, 2), Rgb888To555(c)); break;
        case IF_R5G6B5: St16(a.Dst(i, px, 2), Rgb888To565(c)); break;
        case IF_R8G8B8: St24(a.Dst(i, px, 3), c); break;
        case IF_X8R8G8B8: St24(a.Dst(i, px, 4), c); break;  // the fourth byte is kept
        default: St32(a.Dst(i, px, 4), int(index) == keyIndex ? c : c | 0xFF000000u); break;
      }
    }
  }
  return true;
}

inline bool FromA1R5G5B5(const Area& a, uint32_t to, uint32_t k) {
  switch (to) {
    case IF_A1R5G5B5:  // reached only with the key flag set
      return Each<2, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // A match is cleared completely; every other pixel becomes opaque, even one whose alpha
        // bit was clear.
        St16(d, (p & 0x7FFF) == k ? 0 : p | 0x8000);
      });
    case IF_X1R5G5B5:
      return Each<2, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p & 0x7FFF) == k ? 0 : p);
      });
    case IF_R5G6B5:
      return Each<2, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // The target has no alpha bit, so transparent and keyed pixels both turn black. Otherwise
        // red moves up one bit and green is widened: 0x8B26 gives 0x1000 | 51 << 5 | 6 = 0x1666.
        if (!(p & 0x8000) || (p & 0x7FFF) == k)
          St16(d, 0);
        else
          St16(d, (p & 0x7C00) << 1 | Green5To6((p >> 5) & 31) << 5 | (p & 31));
      });
    case IF_A8R8G8B8:
      return Each<2, 4>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // Only alpha tells a transparent or keyed pixel apart here; its colour is still written.
        const uint32_t alpha = (p & 0x8000) && (p & 0x7FFF) != k ? 0xFF000000u : 0;
        St32(d, alpha | Rgb555To888(p));
      });
    default: return false;
  }
}

inline bool FromX1R5G5B5(const Area& a, uint32_t to, bool useKey, uint32_t k) {
  switch (to) {
    case IF_A1R5G5B5:
      return Each<2, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // A match keeps its colour and loses only the alpha bit, whereas the X1R5G5B5 target below
        // gets 0 for it.
        St16(d, (p & 0x7FFF) == k ? p & 0x7FFF : p | 0x8000);
      });
    case IF_X1R5G5B5:  // reached only with the key flag set
      return Each<2, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p & 0x7FFF) == k ? 0 : p);
      });
    case IF_R5G6B5:
      return Each<2, 2>(a, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p & 0x7C00) << 1 | Green5To6((p >> 5) & 31) << 5 | (p & 31));
      });
    case IF_R8G8B8:
      return Each<2, 3>(a, [](const uint8_t* s, uint8_t* d) { St24(d, Rgb555To888(Ld16(s))); });
    case IF_X8R8G8B8:
      if (!useKey)  // the fourth byte is kept
        return Each<2, 4>(a, [](const uint8_t* s, uint8_t* d) { St24(d, Rgb555To888(Ld16(s))); });
      // With a key all four bytes are written: 0 for a match, otherwise the colour with a fourth
      // byte of 255.
      [[fallthrough]];
    case IF_A8R8G8B8:
      return Each<2, 4>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St32(d, (p & 0x7FFF) == k ? 0 : Rgb555To888(p) | 0xFF000000u);
      });
    case IF_A4R4G4B4:
      return Each<2, 2>(a, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // Each channel drops its lowest bit and alpha is full; the key has no effect. 0x0B26 gives
        // 0xF1C3.
        St16(d, 0xF000 | ((p >> 11) & 15) << 8 | ((p >> 6) & 15) << 4 | ((p >> 1) & 15));
      });
    default: return false;
  }
}

inline bool FromR5G6B5(const Area& a, uint32_t to, bool useKey, uint32_t k565) {
  switch (to) {
    case IF_A1R5G5B5:
      return Each<2, 2>(a, [k565](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        // The key is compared with all 16 bits before green loses its lowest bit. With key 0x1646,
        // the pixel 0x1666 does not match and becomes 0x8B26, although both have the same 5-5-5
        // colour.
        St16(d, p == k565 ? 0 : 0x8000 | (p >> 11) << 10 | ((p >> 6) & 31) << 5 | (p & 31));
      });
    case IF_X1R5G5B5:
      return Each<2, 2>(a, [](const uint8_t* s, uint8_t* d) {
        const uint32_t p = Ld16(s);
        St16(d, (p >> 11) << 10 | ((p >> 6) & 31) << 5 | (p & 31));
      });
    default: return false;
  }
}

// k555 is compared after reduction and kRgb with the full 24-bit colour, so one key can match more
// pixels for A1R5G5B5 than for A8R8G8B8.
inline bool FromR8G8B8(const Area& a, uint32_t to, uint32_t k555, uint32_t kRgb) {
  switch (to) {
    case IF_A1R5G5B5:
      return Each<3, 2>(a, [k555](const uint8_t* s, uint8_t* d) {
        const uint32_t v = Rgb888To555(Ld24(s));
        St16(d, v == k555 ? v : v | 0x8000);
      });
    case IF_X1R5G5B5:
      return Each<3, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To555(Ld24(s))); });
    case IF_R5G6B5:
      return Each<3, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To565(Ld24(s))); });
    case IF_X8R8G8B8:
      return Each<3, 4>(a, [](const uint8_t* s, uint8_t* d) { St32(d, Ld24(s) | 0xFF000000u); });
    case IF_A8R8G8B8:
      return Each<3, 4>(a, [kRgb](const uint8_t* s, uint8_t* d) {
        const uint32_t v = Ld24(s);
        St32(d, v == kRgb ? v : v | 0xFF000000u);
      });
    default: return false;
  }
}

// k is compared with the 24 colour bits alone, so it matches only when its own top byte is 0.
inline bool From32(const Area& a, uint32_t from, uint32_t to, uint32_t k) {
  const bool alpha = from == IF_A8R8G8B8;
  switch (to) {
    case IF_A1R5G5B5:
      return Each<4, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        // The source's alpha is masked off and plays no part: any pixel but the key's becomes
        // opaque. The test uses the full colour, before reduction.
        const uint32_t v = Ld32(s) & 0x00FFFFFFu;
        const uint32_t p = Rgb888To555(v);
        St16(d, v == k ? p : p | 0x8000);
      });
    case IF_X1R5G5B5:
      return Each<4, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To555(Ld32(s))); });
    case IF_R5G6B5:
      return Each<4, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, Rgb888To565(Ld32(s))); });
    case IF_R8G8B8: return Each<4, 3>(a, [](const uint8_t* s, uint8_t* d) { St24(d, Ld32(s)); });
    case IF_A8R8G8B8:
      if (alpha) {  // reached only with the key flag set
        return Each<4, 4>(a, [k](const uint8_t* s, uint8_t* d) {
          const uint32_t v = Ld32(s);
          // A match keeps its colour with alpha 0; other pixels keep their own alpha.
          St32(d, (v & 0x00FFFFFFu) == k ? v & 0x00FFFFFFu : v);
        });
      }
      return Each<4, 4>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t v = Ld32(s) & 0x00FFFFFFu;
        St32(d, v == k ? v : v | 0xFF000000u);
      });
    case IF_A8:
      if (alpha) {
        return Each<4, 1>(a, [k](const uint8_t* s, uint8_t* d) {
          const uint32_t v = Ld32(s);
          *d = (v & 0x00FFFFFFu) == k ? 0 : uint8_t(v >> 24);
        });
      }
      return Each<4, 1>(
          a, [k](const uint8_t* s, uint8_t* d) { *d = (Ld32(s) & 0x00FFFFFFu) == k ? 0 : 255; });
    case IF_A4R4G4B4:
      if (alpha) {
        return Each<4, 2>(a, [](const uint8_t* s, uint8_t* d) {
          const uint32_t v = Ld32(s);
          // The top four bits of alpha are kept and the key is not consulted: 0x8010C830 gives
          // 0x81C3.
          St16(d, (v >> 28) << 12 | Rgb888To444(v));
        });
      }
      return Each<4, 2>(a, [k](const uint8_t* s, uint8_t* d) {
        const uint32_t v = Ld32(s) & 0x00FFFFFFu;
        St16(d, v == k ? Rgb888To444(v) : Rgb888To444(v) | 0xF000);
      });
    default: return false;
  }
}

inline bool FromA8(const Area& a, uint32_t to) {
  switch (to) {
    case IF_X1R5G5B5:
      // Any alpha but 0 gives the same full value, so 1 and 255 look alike.
      return Each<1, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, *s ? 0x7FFF : 0); });
    case IF_R5G6B5:
      return Each<1, 2>(a, [](const uint8_t* s, uint8_t* d) { St16(d, *s ? 0xF81F : 0); });
    case IF_A8R8G8B8:
      return Each<1, 4>(
          a, [](const uint8_t* s, uint8_t* d) { St32(d, uint32_t(*s) << 24 | 0x00FFFFFFu); });
    case IF_A8:  // reached only with the key flag set
      return Each<1, 1>(a, [](const uint8_t* s, uint8_t* d) { *d = *s; });
    default: return false;
  }
}

inline bool FromSubByte(const Area& a, int bits, uint32_t to) {
  // Unsupported targets are turned away first, before the target's palette could be replaced.
  switch (to) {
    case IF_INDEXED8:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_R8G8B8:
    case IF_X8R8G8B8: break;
    default: return false;
  }
  // Stays zero for an 8-bit target, where indices are copied unchanged and the palette goes with
  // them. Sixteen entries cover every 4-bit index.
  uint32_t rgb[16] = {};
  if (to == IF_INDEXED8)
    a.dst->m_Palette = a.src->m_Palette;
  else
    ReadPalette(a.src->m_Palette, 1u << bits, rgb);
  for (int i = 0; i < a.h; ++i) {
    for (int px = 0; px < a.w; ++px) {
      const uint32_t index = a.Index(i, px, bits);
      const uint32_t c = rgb[index];
      switch (to) {
        case IF_INDEXED8: *a.Dst(i, px, 1) = uint8_t(index); break;
        case IF_X1R5G5B5: St16(a.Dst(i, px, 2), Rgb888To555(c)); break;
        case IF_R5G6B5: St16(a.Dst(i, px, 2), Rgb888To565(c)); break;
        case IF_R8G8B8: St24(a.Dst(i, px, 3), c); break;
        // Writes the fourth byte as 255, where FromIndexed8 keeps it.
        default: St32(a.Dst(i, px, 4), c | 0xFF000000u); break;
      }
    }
  }
  return true;
}

// ImageData::ConvertInto's result and bytes, pixel by pixel.
inline bool ConvertInto(const ImageData& self, ImageData* target, uint8_t useColorKey,
                        uint32_t colorKey, int x = 0, int y = 0, int w = 0, int h = 0) {
  if (!target || !target->m_pData || !self.m_pData) return false;
  // 0 asks for the source's full size. It is filled in before the clip so that the default is
  // clipped like a given size.
  if (w == 0) w = self.m_Width;
  if (h == 0) h = self.m_Height;
  ClipRect(x, y, w, h, self.m_Width, self.m_Height);
  if (w > target->m_Width) w = target->m_Width;
  if (h > target->m_Height) h = target->m_Height;
  // An empty rectangle is no failure: the loops do nothing, and the result still tells whether the
  // pair is supported.
  if (w <= 0 || h <= 0) w = h = 0;
  const uint32_t from = self.m_ImageFormat, to = target->m_ImageFormat;
  if (from == to && !useColorKey) {
    const int bits = self.BitsPerPixel();
    int start, bytes;
    if (bits > 7) {
      start = x * self.BytesPerPixel();
      bytes = w * self.BytesPerPixel();
    } else {
      // Packed rows are copied from a whole byte without shifting: at 4 bits, x = 5 starts at byte
      // 2, whose first pixel is 4.
      start = int(int64_t(x) * bits / 8);
      bytes = ImageData::LineSizeFor(from, w);
      // Keeps the read inside the source line; if nothing is left, the loop's test on bytes skips
      // the copy.
      if (bytes > self.m_LineSize - start) bytes = self.m_LineSize - start;
    }
    for (int i = 0; i < h && bytes > 0; ++i) {
      std::memmove(target->m_pData + ptrdiff_t(i) * target->m_BytesPerLine,
                   self.m_pData + ptrdiff_t(y + i) * self.m_BytesPerLine + start, size_t(bytes));
    }
    return true;
  }
  const Area a{&self, target, x, y, w, h};
  // With the key flag clear each form of the key holds a value no pixel can have.
  const uint32_t kRgb = useColorKey ? colorKey : 0xFFFFFFFFu;
  const uint32_t k555 = useColorKey ? Rgb888To555(colorKey) : 0xFFFFu;
  const uint32_t k565 = useColorKey ? Rgb888To565(colorKey) : 0x10000u;
  switch (from) {
    case IF_INDEXED8: return FromIndexed8(a, to, useColorKey, colorKey);
    case IF_A1R5G5B5: return FromA1R5G5B5(a, to, k555);
    case IF_X1R5G5B5: return FromX1R5G5B5(a, to, useColorKey, k555);
    case IF_R5G6B5: return FromR5G6B5(a, to, useColorKey, k565);
    case IF_R8G8B8: return FromR8G8B8(a, to, k555, kRgb);
    case IF_X8R8G8B8:
    // X8R8G8B8 is refused as a target here; without a key, the same-format copy above has already
    // served that pair.
    case IF_A8R8G8B8: return to != IF_X8R8G8B8 && From32(a, from, to, kRgb);
    case IF_A8: return FromA8(a, to);
    case IF_INDEXED4: return FromSubByte(a, 4, to);
    case IF_INDEXED1: return FromSubByte(a, 1, to);
    default: return false;
  }
}

}  // namespace ConvertReference
