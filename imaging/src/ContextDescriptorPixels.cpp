// ContextDescriptor: the per-depth pixel, span and line routines.
#include <algorithm>
#include <cstring>

#include "PixelBytes.h"
#include "imaging/ChannelWidening.h"
#include "imaging/ContextDescriptor.h"

namespace Zor::Graphic {

namespace {

using namespace PixelBytes;

// Positions outside the picture resolve to its first pixel, as the routines promise.
bool Inside(const ContextDescriptor* cd, int x, int y) {
  return x >= 0 && y >= 0 && x < cd->m_Width && y < cd->m_Height;
}
// For the whole-byte depths only: 1 and 4 bits need a position within the byte as well. The
// factors are widened to ptrdiff_t before multiplying, so the offset of a large picture does not
// overflow an int. With 32 bytes per line, x 5 and y 2 at 3 bytes per pixel give 64 + 15 = 79.
uint8_t* PixelAt(const ContextDescriptor* cd, int x, int y, int bytesPerPixel) {
  if (!Inside(cd, x, y)) return cd->m_pData;
  return cd->m_pData + static_cast<ptrdiff_t>(y) * cd->m_BytesPerLine +
         static_cast<ptrdiff_t>(x) * bytesPerPixel;
}
// Makes no range check, so a caller must first bring y inside the picture: the span and line
// routines do so through CutSpan and CutLine, the sub-byte pixel routines by falling back to row
// 0.
uint8_t* RowAt(const ContextDescriptor* cd, int y) {
  return cd->m_pData + static_cast<ptrdiff_t>(y) * cd->m_BytesPerLine;
}

// Packs a palette entry as red << 16 | green << 8 | blue. The getters for 1, 4 and 8 bits return
// this colour, while the matching PutPixel routines take an index, so a value read by one cannot
// simply be written back by the other.
uint32_t PaletteRgb(const ContextDescriptor* cd, uint32_t index) {
  const Palette& p = cd->m_Palette;
  return uint32_t(p.Red(index)) << 16 | uint32_t(p.Green(index)) << 8 | p.Blue(index);
}

// ---- single pixels (native values) ----

void PutPixel1(ContextDescriptor* cd, int x, int y, uint32_t v) {
  if (!Inside(cd, x, y)) x = y = 0;
  // The leftmost pixel of a byte is its highest bit: x 10 lies in byte 1 under the bit 0x80 >> 2 =
  // 0x20. Any non-zero v sets the bit, and the other seven pixels of the byte are kept.
  uint8_t* p = RowAt(cd, y) + (x >> 3);
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  *p = v ? (*p | bit) : (*p & static_cast<uint8_t>(~bit));
}
void PutPixel4(ContextDescriptor* cd, int x, int y, uint32_t v) {
  if (!Inside(cd, x, y)) x = y = 0;
  uint8_t* p = RowAt(cd, y) + (x >> 1);
  // An odd x is the low half of its byte and an even x the high half; the mask keeps the
  // neighbouring pixel.
  if (x & 1) *p = static_cast<uint8_t>((*p & 0xF0) | (v & 0x0F));
  else *p = static_cast<uint8_t>((*p & 0x0F) | (v & 0x0F) << 4);
}
void PutPixel8(ContextDescriptor* cd, int x, int y, uint32_t v) {
  *PixelAt(cd, x, y, 1) = static_cast<uint8_t>(v);
}
// Also serves depth 15, because v arrives already packed in the picture's own layout.
void PutPixel16(ContextDescriptor* cd, int x, int y, uint32_t v) { Store16(PixelAt(cd, x, y, 2), v); }
void PutPixel24(ContextDescriptor* cd, int x, int y, uint32_t v) { Store24(PixelAt(cd, x, y, 3), v); }
void PutPixel32(ContextDescriptor* cd, int x, int y, uint32_t v) { Store32(PixelAt(cd, x, y, 4), v); }

uint32_t GetPixel1(ContextDescriptor* cd, int x, int y) {
  if (!Inside(cd, x, y)) x = y = 0;
  // The inverse of the shift in PutPixel1: for x 10, byte 1 is shifted right by 5 and its lowest
  // bit is the palette index.
  return PaletteRgb(cd, (RowAt(cd, y)[x >> 3] >> (7 - (x & 7))) & 1);
}
uint32_t GetPixel4(ContextDescriptor* cd, int x, int y) {
  if (!Inside(cd, x, y)) x = y = 0;
  uint8_t b = RowAt(cd, y)[x >> 1];
  return PaletteRgb(cd, (x & 1) ? b & 0x0F : b >> 4);
}
uint32_t GetPixel8(ContextDescriptor* cd, int x, int y) {
  return PaletteRgb(cd, *PixelAt(cd, x, y, 1));
}
uint32_t GetPixel15(ContextDescriptor* cd, int x, int y) {
  uint32_t p = Load16(PixelAt(cd, x, y, 2));
  // Bit 15 is not part of the colour and is dropped here.
  uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
  return Widen5(r) << 16 | Widen5(g) << 8 | Widen5(b);
}
uint32_t GetPixel16(ContextDescriptor* cd, int x, int y) {
  uint32_t p = Load16(PixelAt(cd, x, y, 2));
  uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  // Green has six bits and so its own scaling, rounded down: 63 gives 255, and 32 gives 8160 / 63
  // = 129.
  return Widen5(r) << 16 | (g * 255 / 63) << 8 | Widen5(b);
}
uint32_t GetPixel24(ContextDescriptor* cd, int x, int y) { return Load24(PixelAt(cd, x, y, 3)); }
uint32_t GetPixel32(ContextDescriptor* cd, int x, int y) { return Load32(PixelAt(cd, x, y, 4)); }

void CopyPixel8(uint8_t* d, const uint8_t* s) { *d = *s; }
void CopyPixel16(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
void CopyPixel24(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); }
void CopyPixel32(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); }

// The mask is a switch, not a weight: every non-zero m copies the whole pixel, and 0 leaves the
// target untouched.
void MaskPixel8(uint8_t* d, const uint8_t* s, uint8_t m) { if (m) *d = *s; }
void MaskPixel16(uint8_t* d, const uint8_t* s, uint8_t m) { if (m) std::memcpy(d, s, 2); }
void MaskPixel24(uint8_t* d, const uint8_t* s, uint8_t m) { if (m) std::memcpy(d, s, 3); }
void MaskPixel32(uint8_t* d, const uint8_t* s, uint8_t m) { if (m) std::memcpy(d, s, 4); }

// Weighted mean rounded down, for channels of five, six or eight bits alike. The ends are exact: a
// 255 gives s and a 0 gives d. Half-way values lose their fraction: s 31, d 0, a 128 gives 3968 /
// 255 = 15. The result never exceeds the larger input, so callers can shift it into place without
// masking.
uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (255 - a)) / 255; }

void AlphaPixel15(uint8_t* d, const uint8_t* s, uint8_t a) {
  uint32_t sp = Load16(s), dp = Load16(d);
  uint32_t r = Mix((sp >> 10) & 31, (dp >> 10) & 31, a);
  uint32_t g = Mix((sp >> 5) & 31, (dp >> 5) & 31, a);
  uint32_t b = Mix(sp & 31, dp & 31, a);
  // The target's own bit 15 survives the blend; the source's is ignored.
  Store16(d, (dp & 0x8000) | r << 10 | g << 5 | b);
}
void AlphaPixel16(uint8_t* d, const uint8_t* s, uint8_t a) {
  uint32_t sp = Load16(s), dp = Load16(d);
  uint32_t r = Mix((sp >> 11) & 31, (dp >> 11) & 31, a);
  uint32_t g = Mix((sp >> 5) & 63, (dp >> 5) & 63, a);
  uint32_t b = Mix(sp & 31, dp & 31, a);
  Store16(d, r << 11 | g << 5 | b);
}
// Three colour bytes; a 32-bit pixel keeps its fourth byte.
void AlphaPixel24(uint8_t* d, const uint8_t* s, uint8_t a) {
  for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(Mix(s[i], d[i], a));
}

// ---- spans ----

// The partial bytes of the sub-byte depths go through the clipped pixel write.
void ClippedPut(ContextDescriptor* cd, int x, int y, uint32_t v) {
  // Right and Bottom belong to the rectangle. The test has to come before the write, because
  // PutPixel would redirect a position outside the picture to the first pixel instead of dropping
  // it.
  ContextDescriptor::Rect clip = cd->VisibleRect();
  if (x < clip.Left || x > clip.Right || y < clip.Top || y > clip.Bottom) return;
  cd->pfnPutPixel(cd, x, y, v);
}

// Cuts a span to the picture; false when nothing of it is inside.
bool CutSpan(const ContextDescriptor* cd, int& x1, int& x2, int y) {
  // The ends may come in either order, and swapping first lets the tests below rely on x1 being
  // the left one. In a picture 100 wide, 120 and -5 become -5 to 120 and are then cut to 0 to 99.
  if (x1 > x2) std::swap(x1, x2);
  if (y < 0 || y >= cd->m_Height || x2 < 0 || x1 >= cd->m_Width) return false;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, cd->m_Width - 1);
  return true;
}

// Works in three stages: single pixels up to a byte boundary, whole bytes, then the remaining
// pixels. For 5 to 18 these are pixels 5-7, byte 1 (pixels 8-15) and pixels 16-18. A byte is
// filled at once only when all eight of its pixels belong to the span.
void HLine1(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  uint32_t v = cd->MapColor(rgb);
  uint8_t fill = v ? 0xFF : 0x00;
  uint8_t* row = RowAt(cd, y);
  int x = x1;
  for (; x <= x2 && (x & 7); ++x) ClippedPut(cd, x, y, v);
  for (; x + 7 <= x2; x += 8) row[x >> 3] = fill;
  for (; x <= x2; ++x) ClippedPut(cd, x, y, v);
}

void HLine4(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  uint32_t v = cd->MapColor(rgb) & 0x0F;
  // Puts the index in both halves of the byte: 0xA becomes 0xAA. This needs the mask above, since
  // higher bits would spill into the product.
  uint8_t fill = static_cast<uint8_t>(v * 0x11);
  uint8_t* row = RowAt(cd, y);
  int x = x1;
  // After this x is even, so each step of the loop covers one full byte. Pixels 3 to 8 are written
  // as 3 alone, the bytes of 4-5 and 6-7, then 8 alone.
  if (x & 1) ClippedPut(cd, x++, y, v);
  for (; x + 1 <= x2; x += 2) row[x >> 1] = fill;
  if (x <= x2) ClippedPut(cd, x, y, v);
}

void HLine8(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  // Both ends are included, hence the + 1: 4 to 9 is six bytes.
  std::memset(RowAt(cd, y) + x1, static_cast<int>(cd->MapColor(rgb) & 0xFF), x2 - x1 + 1);
}
void HLine16(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  uint32_t v = cd->MapColor(rgb);
  uint8_t* p = RowAt(cd, y) + 2 * x1;
  for (int x = x1; x <= x2; ++x, p += 2) Store16(p, v);
}
void HLine24(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  uint32_t v = cd->MapColor(rgb);
  uint8_t* p = RowAt(cd, y) + 3 * x1;
  for (int x = x1; x <= x2; ++x, p += 3) Store24(p, v);
}
void HLine32(ContextDescriptor* cd, int x1, int x2, int y, uint32_t rgb) {
  if (!CutSpan(cd, x1, x2, y)) return;
  uint32_t v = cd->MapColor(rgb);
  uint8_t* p = RowAt(cd, y) + 4 * x1;
  for (int x = x1; x <= x2; ++x, p += 4) Store32(p, v);
}

// ---- line copies ----

// Cuts a line copy to both pictures; false when nothing remains.
bool CutLine(const ContextDescriptor* src, const ContextDescriptor* dst, int& x, int y,
             int& count, int& tx, int ty) {
  if (!src->m_pData || !dst->m_pData || count <= 0) return false;
  if (y < 0 || y >= src->m_Height || ty < 0 || ty >= dst->m_Height) return false;
  // The number of pixels hanging off the left edge, taken from whichever picture loses more. Both
  // starts move by the same amount, so each source pixel still meets its intended target: x -3, tx
  // 2 and count 10 become x 0, tx 5 and count 7.
  int lead = std::max(-x, -tx);
  if (lead > 0) {
    x += lead;
    tx += lead;
    count -= lead;
  }
  // Has to follow the shift, as it measures the room to the right of the new starts. A start
  // beyond the right edge makes the count negative, which the return value reports as nothing
  // left.
  count = std::min({count, src->m_Width - x, dst->m_Width - tx});
  return count > 0;
}

// Within one row of one buffer a copy to the right must run from the right end.
bool Backwards(const ContextDescriptor* src, const ContextDescriptor* dst, int x, int y,
               int tx, int ty) {
  return src->m_pData == dst->m_pData && y == ty && tx > x;
}

// Moves pixels with the direct accessors; GetPixel1 would return a palette colour, which is no use
// as a bit to store.
void CopyLine1(ContextDescriptor* cd, int x, int y, int count, int tx, int ty,
               ContextDescriptor* target) {
  if (!CutLine(cd, target, x, y, count, tx, ty)) return;
  if (Backwards(cd, target, x, y, tx, ty)) {
    // Moving pixels 0-9 to 2 from the left would overwrite pixel 2 with pixel 0 before pixel 2 had
    // been read.
    for (int i = count - 1; i >= 0; --i)
      target->PutDirectPixel(tx + i, ty, cd->GetDirectPixel(x + i, y));
  } else {
    for (int i = 0; i < count; ++i)
      target->PutDirectPixel(tx + i, ty, cd->GetDirectPixel(x + i, y));
  }
}

uint32_t Nibble(const uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }
void SetNibble(uint8_t* row, int x, uint32_t v) {
  uint8_t& b = row[x >> 1];
  if (x & 1) b = static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
  else b = static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
}

void CopyLine4(ContextDescriptor* cd, int x, int y, int count, int tx, int ty,
               ContextDescriptor* target) {
  if (!CutLine(cd, target, x, y, count, tx, ty)) return;
  const uint8_t* s = RowAt(cd, y);
  uint8_t* d = RowAt(target, ty);
  bool backwards = Backwards(cd, target, x, y, tx, ty);
  if ((x & 1) == (tx & 1)) {
    // Same parity: whole bytes move at once. The odd first and even last nibbles are read
    // before anything is written, so an overlapping copy within a row stays intact.
    int first = x, last = x + count - 1;
    bool lead = first & 1, trail = !(last & 1);
    uint32_t leadValue = lead ? Nibble(s, first) : 0;
    uint32_t trailValue = trail ? Nibble(s, last) : 0;
    // bx to ex is the run of whole source bytes, from an even pixel to an odd one. For x 3, tx 5
    // and count 6 the source is 3-8: pixels 3 and 8 go alone, and 4-7 move as two bytes from
    // source byte 2 to target byte 3. When no full byte lies between the ends, ex is below bx and
    // nothing is moved.
    int bx = lead ? first + 1 : first;
    int ex = trail ? last - 1 : last;
    if (ex > bx) std::memmove(d + ((bx - x + tx) >> 1), s + (bx >> 1), (ex - bx + 1) / 2);
    if (lead) SetNibble(d, tx, leadValue);
    if (trail) SetNibble(d, tx + count - 1, trailValue);
    return;
  }
  // With different parity every pixel changes to the other half of a byte, so no byte can be moved
  // whole.
  if (backwards) {
    for (int i = count - 1; i >= 0; --i) SetNibble(d, tx + i, Nibble(s, x + i));
  } else {
    for (int i = 0; i < count; ++i) SetNibble(d, tx + i, Nibble(s, x + i));
  }
}

// Needs no choice of direction, since memmove copes with overlap. CutLine guarantees a positive
// count, which keeps the conversion to size_t valid.
template <int Bytes>
void CopyLineBytes(ContextDescriptor* cd, int x, int y, int count, int tx, int ty,
                   ContextDescriptor* target) {
  if (!CutLine(cd, target, x, y, count, tx, ty)) return;
  std::memmove(RowAt(target, ty) + static_cast<ptrdiff_t>(tx) * Bytes,
               RowAt(cd, y) + static_cast<ptrdiff_t>(x) * Bytes,
               static_cast<size_t>(count) * Bytes);
}

// The key is a palette index, compared with the raw four bits; a key above 15 matches nothing and
// the whole line is copied.
void CopyLineColorKey4(ContextDescriptor* cd, int x, int y, int count, int tx, int ty,
                       uint32_t key, ContextDescriptor* target) {
  if (!CutLine(cd, target, x, y, count, tx, ty)) return;
  const uint8_t* s = RowAt(cd, y);
  uint8_t* d = RowAt(target, ty);
  bool backwards = Backwards(cd, target, x, y, tx, ty);
  for (int n = 0; n < count; ++n) {
    int i = backwards ? count - 1 - n : n;
    uint32_t v = Nibble(s, x + i);
    if (v != key) SetNibble(d, tx + i, v);
  }
}

template <int Bytes>
uint32_t LoadN(const uint8_t* p) {
  if (Bytes == 1) return *p;
  if (Bytes == 2) return Load16(p);
  if (Bytes == 3) return Load24(p);
  return Load32(p);
}

template <int Bytes>
void CopyLineColorKeyBytes(ContextDescriptor* cd, int x, int y, int count, int tx, int ty,
                           uint32_t key, ContextDescriptor* target) {
  if (!CutLine(cd, target, x, y, count, tx, ty)) return;
  const uint8_t* s = RowAt(cd, y) + static_cast<ptrdiff_t>(x) * Bytes;
  uint8_t* d = RowAt(target, ty) + static_cast<ptrdiff_t>(tx) * Bytes;
  bool backwards = Backwards(cd, target, x, y, tx, ty);
  for (int n = 0; n < count; ++n) {
    int i = backwards ? count - 1 - n : n;
    // The key is compared with the stored pixel value, so it must be in the picture's own format,
    // such as packed 5-6-5 at depth 16. Skipped pixels leave the target as it was.
    if (LoadN<Bytes>(s + i * Bytes) != key) std::memmove(d + i * Bytes, s + i * Bytes, Bytes);
  }
}

}  // namespace

// Chooses the routines from m_Depth, so it must run after the depth is set and again when it
// changes. Pointers that a depth does not assign keep their earlier value: depths 1 and 4 set no
// single-pixel copy, mask or alpha routine, as those work on whole bytes, and depth 8 sets no
// alpha routine, since its bytes are palette indices that cannot be blended.
void ContextDescriptor::SetupPixelRoutines() {
  switch (m_Depth) {
    case 1:
      pfnPutPixel = PutPixel1;
      pfnHLine = HLine1;
      pfnGetPixel = GetPixel1;
      pfnCopyLine = CopyLine1;
      break;
    case 4:
      pfnPutPixel = PutPixel4;
      pfnHLine = HLine4;
      pfnGetPixel = GetPixel4;
      pfnCopyLine = CopyLine4;
      pfnCopyLineColorKey = CopyLineColorKey4;
      break;
    case 8:
      pfnPutPixel = PutPixel8;
      pfnHLine = HLine8;
      pfnGetPixel = GetPixel8;
      pfnCopyPixel = CopyPixel8;
      pfnMaskPixel = MaskPixel8;
      pfnCopyLine = CopyLineBytes<1>;
      pfnCopyLineColorKey = CopyLineColorKeyBytes<1>;
      break;
    // The two layouts part ways only where channels are taken apart, in reading a colour and in
    // blending; the other routines just move 16-bit values.
    case 15:
    case 16:
      pfnPutPixel = PutPixel16;
      pfnHLine = HLine16;
      pfnGetPixel = m_Depth == 15 ? GetPixel15 : GetPixel16;
      pfnCopyPixel = CopyPixel16;
      pfnAlphaPixel = m_Depth == 15 ? AlphaPixel15 : AlphaPixel16;
      pfnMaskPixel = MaskPixel16;
      pfnCopyLine = CopyLineBytes<2>;
      pfnCopyLineColorKey = CopyLineColorKeyBytes<2>;
      break;
    case 24:
    case 32:
      pfnPutPixel = m_Depth == 24 ? PutPixel24 : PutPixel32;
      pfnHLine = m_Depth == 24 ? HLine24 : HLine32;
      pfnGetPixel = m_Depth == 24 ? GetPixel24 : GetPixel32;
      pfnCopyPixel = m_Depth == 24 ? CopyPixel24 : CopyPixel32;
      pfnAlphaPixel = AlphaPixel24;
      pfnMaskPixel = m_Depth == 24 ? MaskPixel24 : MaskPixel32;
      pfnCopyLine = m_Depth == 24 ? CopyLineBytes<3> : CopyLineBytes<4>;
      pfnCopyLineColorKey =
          m_Depth == 24 ? CopyLineColorKeyBytes<3> : CopyLineColorKeyBytes<4>;
      break;
    // An unlisted depth changes no pointer at all.
    default:
      break;
  }
}

}  // namespace Zor::Graphic
