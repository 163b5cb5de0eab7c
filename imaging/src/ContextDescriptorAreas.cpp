// ContextDescriptor: the area routines (alpha, masked, stretched, keyed copies, alpha box).
#include <algorithm>
#include <cstring>

#include "PixelBytes.h"
#include "imaging/ChannelWidening.h"
#include "imaging/ContextDescriptor.h"

namespace Zor::Graphic {

namespace {

using Rect = ContextDescriptor::Rect;

// Depth 15 needs its own case, as 15 / 8 would give 1. Depths below 8 give 0, so the routines
// using this are installed only from 8 bits up.
int BytesOfDepth(uint32_t depth) { return depth == 15 ? 2 : static_cast<int>(depth) / 8; }

// Does no bounds check; callers must clip first. The products are formed in ptrdiff_t so that
// large pictures do not overflow int.
uint8_t* At(const ImageData* cd, int x, int y, int bytes) {
  return cd->m_pData + static_cast<ptrdiff_t>(y) * cd->m_BytesPerLine +
         static_cast<ptrdiff_t>(x) * bytes;
}

using PixelBytes::Load16;
using PixelBytes::Store16;

// The routines below work on raw pixels of one depth, so both sides must have pixels of
// that depth; a target of another depth would be read and written at the wrong size.
bool SameDepthPair(const ContextDescriptor* self, const ContextDescriptor* target) {
  return self->m_pData && target->m_pData && !self->m_Detached && !target->m_Detached &&
         self->m_Depth == target->m_Depth;
}

// The mask is read at the source position, so it must be an 8-bit picture covering it.
bool MaskCovers(const ImageData* mask, int x, int y, int w, int h) {
  return mask && mask->m_pData && mask->BitsPerPixel() == 8 && x >= 0 && y >= 0 &&
         x + w <= mask->m_Width && y + h <= mask->m_Height;
}

// ---- constant alpha, per depth ----

void AlphaCopyAreaDepth(ContextDescriptor* self, int x, int y, int w, int h, int tx, int ty,
                        uint8_t alpha, ContextDescriptor* target) {
  if (!target) target = self;
  if (!SameDepthPair(self, target) || !self->pfnAlphaPixel) return;
  // Clips to the visible rectangles, so the clip of both sides counts here, unlike in the masked
  // and keyed copies below.
  if (!ContextDescriptor::ClipTransfer(self->VisibleRect(), target->VisibleRect(), x, y, w, h,
                                       tx, ty))
    return;
  int bytes = BytesOfDepth(self->m_Depth);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      self->pfnAlphaPixel(At(target, tx + col, ty + row, bytes), At(self, x + col, y + row, bytes),
                          alpha);
}

// ---- masked copies ----

uint32_t Blend8(uint32_t s, uint32_t d, uint32_t u) { return (d * (255 - u) + s * u) / 255; }

// Blends the source over the target with a weight per pixel, made from alpha and the mask. Both
// sides are limited by their buffers, not by their clip rectangles.
void MaskCopyArea(ContextDescriptor* self, int x, int y, int w, int h, int tx, int ty,
                  uint8_t alpha, const ImageData* mask, ContextDescriptor* target) {
  if (!target) target = self;
  if (!SameDepthPair(self, target)) return;
  if (!ContextDescriptor::ClipTransfer(self->BufferRect(), target->BufferRect(), x, y, w, h,
                                       tx, ty))
    return;
  // Tested after clipping, so the mask need only cover the part that is really copied.
  if (!MaskCovers(mask, x, y, w, h)) return;
  uint32_t depth = self->m_Depth;
  int bytes = BytesOfDepth(depth);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      uint32_t m = *At(mask, x + col, y + row, 1);
      if (!m) continue;
      // Both factors run from 0 to 255: alpha 128 with mask 128 gives 128 * 128 / 255 = 64.
      uint32_t u = alpha * m / 255;
      const uint8_t* s = At(self, x + col, y + row, bytes);
      uint8_t* d = At(target, tx + col, ty + row, bytes);
      if (depth == 8) {
        *d = static_cast<uint8_t>(u == 255 ? *s : Blend8(*s, *d, u));
      } else if (depth == 15 || depth == 16) {
        uint32_t sp = Load16(s), dp = Load16(d);
        // At depth 16 green has 6 bits and red starts at bit 11; at depth 15 green has 5 and red
        // starts at bit 10.
        uint32_t gBits = depth == 16 ? 6 : 5, rShift = depth == 16 ? 11 : 10;
        uint32_t gMax = (1u << gBits) - 1;
        uint32_t sr = Widen5((sp >> rShift) & 31), dr = Widen5((dp >> rShift) & 31);
        // Channels are widened to 8 bits before blending and cut back afterwards. A 6-bit green of
        // 32 becomes 32 * 255 / 63 = 129, and 129 >> 2 is 32 again.
        uint32_t sg = ((sp >> 5) & gMax) * 255 / gMax, dg = ((dp >> 5) & gMax) * 255 / gMax;
        uint32_t sb = Widen5(sp & 31), db = Widen5(dp & 31);
        uint32_t r = Blend8(sr, dr, u) >> 3, g = Blend8(sg, dg, u) >> (8 - gBits),
                 b = Blend8(sb, db, u) >> 3;
        // At depth 15 the top bit is no colour bit, so the target's own is kept.
        uint32_t keep = depth == 15 ? dp & 0x8000 : 0;
        Store16(d, keep | r << rShift | g << 5 | b);
      } else {
        // Only three bytes are blended; at 32 bits the target's fourth byte stays as it was.
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(Blend8(s[i], d[i], u));
      }
    }
  }
}

// Scales by taking the nearest lower source pixel for each target pixel. The source position is
// ignored, so sampling starts at 0,0, and the mask must have exactly the size of the source
// picture because both are read at the same place.
void MaskStretchArea(ContextDescriptor* self, int /*x*/, int /*y*/, int w, int h, int tx,
                     int ty, int tw, int th, int alpha, const ImageData* mask,
                     ContextDescriptor* target) {
  if (!target) target = self;
  if (!mask || !mask->m_pData || mask->BitsPerPixel() != 8 || mask->m_Width != self->m_Width ||
      mask->m_Height != self->m_Height)
    return;
  if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
  // May convert the source descriptor in place, so the depth test and the pixel size below must
  // come after it.
  if (target->m_ImageFormat != self->m_ImageFormat &&
      !self->ConvertSelfTo(target->m_ImageFormat))
    return;
  if (!SameDepthPair(self, target)) return;
  // Alpha runs from 0 to 32 here, not to 255 as in the other routines.
  alpha = std::clamp(alpha, 0, 32);
  // 16.16 steps through the source per target pixel.
  int64_t stepX = static_cast<int64_t>(65536.0 / (static_cast<double>(tw) / w));
  // Stretching 100 rows to 200 gives a step of 32768, half a source row for each target row.
  int64_t stepY = static_cast<int64_t>(65536.0 / (static_cast<double>(th) / h));
  Rect clip = target->VisibleRect();
  int64_t top = std::max<int64_t>(ty, clip.Top);
  int64_t bottom = std::min<int64_t>(clip.Bottom, int64_t(ty) + th - 1);
  int64_t left = std::max<int64_t>(tx, clip.Left);
  int64_t right = std::min<int64_t>(clip.Right, int64_t(tx) + tw - 1);
  if (top > bottom || left > right) return;
  int bytes = BytesOfDepth(self->m_Depth);
  // Starts as far into the source as the clip cut off the target: with 5 rows cut and a step of
  // 32768, sy is 163840, which is source row 2.
  int64_t sy = (top - ty) * stepY;
  for (int64_t row = top; row <= bottom; ++row, sy += stepY) {
    int64_t py = sy >> 16;
    // w and h are not checked against the picture, so this stops the walk at its edge. The
    // position only grows, so nothing further down could be inside again.
    if (py >= self->m_Height) break;
    int64_t sx = (left - tx) * stepX;
    for (int64_t col = left; col <= right; ++col, sx += stepX) {
      int64_t px = sx >> 16;
      if (px >= self->m_Width) break;
      int px32 = static_cast<int>(px), py32 = static_cast<int>(py);
      // The result stays within 0 to 32: alpha 32 with mask 255 gives 32, and with mask 128 gives
      // 16.
      uint32_t weight = static_cast<uint32_t>(alpha) * *At(mask, px32, py32, 1) / 255;
      const uint8_t* s = At(self, px32, py32, bytes);
      uint8_t* d = At(target, static_cast<int>(col), static_cast<int>(row), bytes);
      if (bytes == 2) {
        uint32_t sp = Load16(s), dp = Load16(d);
        // Keeps the target's top bit. The three 5-bit fields that follow fit only depth 15, the
        // sole two-byte depth this routine is installed for.
        uint32_t out = dp & 0x8000;
        for (int shift = 0; shift <= 10; shift += 5) {
          uint32_t c = (((sp >> shift) & 31) * weight + ((dp >> shift) & 31) * (32 - weight)) / 32;
          out |= c << shift;
        }
        Store16(d, out);
      } else {
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>((s[i] * weight + d[i] * (32 - weight)) / 32);
      }
    }
  }
}

// ---- colour-keyed constant alpha ----

void AlphaCopyAreaColorKey(ContextDescriptor* self, int x, int y, int w, int h, int tx,
                           int ty, uint8_t alpha, uint32_t keyRgb, ContextDescriptor* target) {
  if (!target) target = self;
  if (!SameDepthPair(self, target)) return;
  if (!ContextDescriptor::ClipTransfer(self->BufferRect(), target->BufferRect(), x, y, w, h,
                                       tx, ty))
    return;
  // The key is mapped once to the raw value of the source depth, so pixels can be compared without
  // unpacking them.
  uint32_t key = self->MapColor(keyRgb);
  uint32_t depth = self->m_Depth;
  int bytes = BytesOfDepth(depth);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const uint8_t* s = At(self, x + col, y + row, bytes);
      uint8_t* d = At(target, tx + col, ty + row, bytes);
      if (bytes == 2) {
        uint32_t sp = Load16(s);
        if (sp == key) continue;
        // A full alpha copies the source word as it is, top bit included; the blend below keeps
        // the target's top bit at depth 15.
        if (alpha == 255) {
          Store16(d, sp);
          continue;
        }
        uint32_t dp = Load16(d);
        uint32_t gBits = depth == 16 ? 6 : 5, rShift = depth == 16 ? 11 : 10;
        uint32_t gMask = (1u << gBits) - 1;
        // Blends in the channel's own 5 or 6 bits, without widening: 31 over 0 at alpha 128 gives
        // 3968 / 255 = 15.
        uint32_t r = Blend8((sp >> rShift) & 31, (dp >> rShift) & 31, alpha);
        uint32_t g = Blend8((sp >> 5) & gMask, (dp >> 5) & gMask, alpha);
        uint32_t b = Blend8(sp & 31, dp & 31, alpha);
        uint32_t keep = depth == 15 ? dp & 0x8000 : 0;
        Store16(d, keep | r << rShift | g << 5 | b);
      } else {
        uint32_t sp = s[0] | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
        if (bytes == 4) std::memcpy(&sp, s, 4);  // the whole pixel is compared at 32 bits
        if (sp == key) continue;
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(Blend8(s[i], d[i], alpha));
      }
    }
  }
}

// ---- alpha box ----

void AlphaBox(ContextDescriptor* self, int x, int y, int w, int h, uint32_t rgb,
              uint8_t alpha) {
  if (!self->m_pData || self->m_Detached || !self->pfnAlphaPixel) return;
  // The box is clipped as a copy of the buffer onto itself. Source and target start equal and so
  // are cut alike; tx and ty are not used afterwards.
  int tx = x, ty = y;
  Rect buffer = self->BufferRect();
  if (!ContextDescriptor::ClipTransfer(buffer, buffer, x, y, w, h, tx, ty)) return;
  // pfnAlphaPixel reads its source from memory, so the mapped colour is laid out as one two-byte
  // pixel and used for every target pixel.
  uint8_t colour[2];
  Store16(colour, self->MapColor(rgb));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) self->pfnAlphaPixel(At(self, x + col, y + row, 2), colour, alpha);
}

}  // namespace

// The fallback for depths without a faster routine. It goes pixel by pixel through GetPixel and
// PutPixel, which makes it independent of the pixel layout but slow.
void GenericAlphaCopyArea(ContextDescriptor* self, int x, int y, int w, int h, int targetX,
                          int targetY, uint8_t alpha, ContextDescriptor* target) {
  if (!target) target = self;
  // The source is converted in place to the target's format, as in CopyArea.
  if (target->m_ImageFormat != self->m_ImageFormat &&
      !self->ConvertSelfTo(target->m_ImageFormat))
    return;
  if (self->m_Detached || alpha == 0) return;
  if (alpha == 255) {
    self->CopyArea(x, y, w, h, targetX, targetY, target);
    return;
  }
  // Clipped beforehand because GetPixel returns 0 outside the clip, and that would be blended in
  // as a colour.
  if (!ContextDescriptor::ClipTransfer(self->VisibleRect(), target->VisibleRect(), x, y, w, h,
                                       targetX, targetY))
    return;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      uint32_t blended = BlendColor(self->GetPixel(x + col, y + row),
                                    target->GetPixel(targetX + col, targetY + row), alpha);
      // PutPixel maps the blended colour back to the target's depth.
      target->PutPixel(targetX + col, targetY + row, blended);
    }
}

// Expects SetupFunctions to have cleared the pointers and set the general alpha copy. Depth 8 and
// those not listed keep that fallback, and what is not set stays null.
void ContextDescriptor::SetupAreaRoutines() {
  switch (m_Depth) {
    case 8:
      pfnMaskCopyArea = MaskCopyArea;
      break;
    case 15:
    case 16:
      pfnAlphaCopyArea = AlphaCopyAreaDepth;
      pfnMaskCopyArea = MaskCopyArea;
      // MaskStretchArea treats two-byte pixels as three 5-bit fields, which does not match the
      // 6-bit green of depth 16.
      if (m_Depth == 15) pfnMaskStretchArea = MaskStretchArea;
      pfnAlphaCopyAreaColorKey = AlphaCopyAreaColorKey;
      // AlphaBox steps two bytes per pixel, so it may be installed only for these depths.
      pfnAlphaBox = AlphaBox;
      break;
    case 24:
    case 32:
      pfnAlphaCopyArea = AlphaCopyAreaDepth;
      pfnMaskCopyArea = MaskCopyArea;
      pfnMaskStretchArea = MaskStretchArea;
      pfnAlphaCopyAreaColorKey = AlphaCopyAreaColorKey;
      break;
    default:
      break;
  }
}

}  // namespace Zor::Graphic
