// ContextDescriptor: set-up, attaching, colour mapping, pixels, CopyArea and Box.
#include "imaging/ContextDescriptor.h"

#include "imaging/GFXPage.h"

#include <algorithm>
#include <cstring>

#include "foundation/Log.h"
#include "imaging/Image.h"

namespace Zor::Graphic {

namespace {
// Row bytes of a depth; 0 for depths without routines.
int RowSizeOfDepth(uint32_t depth, int width) {
  switch (depth) {
    // Partial bytes are rounded up: 9 pixels take 2 bytes at one bit, and 5 pixels take 3 bytes at
    // four bits.
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    case 8: return width;
    case 15:
    case 16: return 2 * width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return 0;
  }
}
}  // namespace

// Starts detached and without routines, so the drawing calls that test for this do nothing until
// pixels are created or attached.
ContextDescriptor::ContextDescriptor()
    : m_Detached(1),
      m_Depth(0),
      m_ClipLeft(0),
      m_ClipTop(0),
      m_ClipRight(0),
      m_ClipBottom(0),
      pfnPutPixel(nullptr),
      pfnHLine(nullptr),
      pfnGetPixel(nullptr),
      pfnCopyPixel(nullptr),
      pfnAlphaPixel(nullptr),
      pfnMaskPixel(nullptr),
      pfnAlphaCopyArea(nullptr),
      pfnMaskCopyArea(nullptr),
      pfnMaskStretchArea(nullptr),
      pfnAlphaCopyAreaColorKey(nullptr),
      pfnAlphaBox(nullptr),
      pfnCopyLine(nullptr),
      pfnCopyLineColorKey(nullptr) {}

ContextDescriptor::~ContextDescriptor() = default;

// Picks the routines for m_Depth, which must be set beforehand. Everything is cleared first so
// that no routine of a former depth remains; a null pointer means the operation is not offered at
// this depth. The alpha copy alone has a general fallback.
void ContextDescriptor::SetupFunctions() {
  pfnPutPixel = nullptr;
  pfnHLine = nullptr;
  pfnGetPixel = nullptr;
  pfnCopyPixel = nullptr;
  pfnAlphaPixel = nullptr;
  pfnMaskPixel = nullptr;
  pfnAlphaCopyArea = GenericAlphaCopyArea;
  pfnMaskCopyArea = nullptr;
  pfnMaskStretchArea = nullptr;
  pfnAlphaCopyAreaColorKey = nullptr;
  pfnAlphaBox = nullptr;
  pfnCopyLine = nullptr;
  pfnCopyLineColorKey = nullptr;
  switch (m_Depth) {
    case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
    default: return;  // no routines; pitch and line size stay as they are
  }
  int row = RowSizeOfDepth(m_Depth, m_Width);
  // This assumes tightly packed rows. Callers whose buffer has another pitch, such as SetData and
  // AttachPageBits, must put it back after this call.
  m_BytesPerLine = row;
  m_LineSize = row;
  SetupPixelRoutines();
  SetupAreaRoutines();
}

// Brings depth, clip and routines in line with a new buffer. The clip edges are inclusive, hence
// the minus one, and the depth must be set before SetupFunctions reads it.
void ContextDescriptor::AfterNewPixels() {
  m_Depth = static_cast<uint32_t>(BitsPerPixel());
  m_ClipLeft = 0;
  m_ClipTop = 0;
  m_ClipRight = m_Width - 1;
  m_ClipBottom = m_Height - 1;
  m_Detached = 0;
  SetupFunctions();
}

bool ContextDescriptor::CreateData(int width, int height, uint32_t format, int bytesPerLine) {
  if (!ImageData::CreateData(width, height, format, bytesPerLine)) {
    // Marks the descriptor detached so that PutPixel, Box and CopyArea do nothing after a failed
    // allocation.
    m_Detached = 1;
    return false;
  }
  AfterNewPixels();
  return true;
}

void ContextDescriptor::SetData(int width, int height, int bytesPerLine, uint32_t format,
                                uint8_t* externalData) {
  ImageData::SetData(width, height, bytesPerLine, format, externalData);
  AfterNewPixels();
  // A pitch of 0 asks for packed rows, which SetupFunctions has just set; any other value must be
  // restored here.
  if (bytesPerLine != 0) m_BytesPerLine = bytesPerLine;
}

bool ContextDescriptor::ConvertSelfTo(uint32_t format, int bytesPerLine, uint8_t useColorKey,
                                      uint32_t colorKey, int x, int y, int w, int h) {
  if (!ImageData::ConvertSelfTo(format, bytesPerLine, useColorKey, colorKey, x, y, w, h))
    return false;
  // A conversion that had nothing to do leaves a borrowed buffer at its own pitch.
  int pitch = m_BytesPerLine;
  // The converted pixels may have another depth, so the routines are chosen anew. The clip is not
  // touched, but VisibleRect still holds drawing to the new buffer size.
  m_Depth = static_cast<uint32_t>(BitsPerPixel());
  SetupFunctions();
  m_BytesPerLine = pitch;
  return true;
}

bool ContextDescriptor::AttachImage(Image* image, const Palette* palette) {
  if (!image) return false;
  // FormatFromDepth is asked only for depths 1 to 32; others get format 0.
  uint32_t format = image->m_Depth >= 1 && image->m_Depth <= 32
                        ? FormatFromDepth(image->m_Depth)
                        : 0;
  // Attaching releases what this descriptor owned: the image's pixels are only borrowed
  // and must never be freed here.
  ImageData::SetData(image->m_Width, image->m_Height, static_cast<int>(image->LineSize()),
                     format, image->m_pData);
  m_Depth = image->m_Depth;
  // Assignment copes with the descriptor's own palette being passed in.
  if (m_Depth <= 8 && palette) m_Palette = *palette;
  else m_Palette.Empty();
  m_ClipLeft = 0;
  m_ClipTop = 0;
  m_ClipRight = m_Width - 1;
  m_ClipBottom = m_Height - 1;
  m_Detached = 0;
  SetupFunctions();
  if (image->m_pExtraData) m_ColorKey = image->GetColorKeyRGB(palette);
  return true;
}

bool ContextDescriptor::AttachPage(GFXPage* page, const Palette* palette) {
  if (!page) return false;
  return AttachPageBits(page->GetBits(), page->GetWidth(), page->GetHeight(), page->GetDepth(),
                        page->GetPitch(), page->GetClipLeft(), page->GetClipTop(),
                        page->GetClipRight(), page->GetClipBottom(), page->GetOffsetX(),
                        page->GetOffsetY(), palette);
}

// Borrows the page's pixels and, with an offset, describes only the part of the page right of and
// below it. Clip edges come in page coordinates and are kept relative to the new origin.
bool ContextDescriptor::AttachPageBits(uint8_t* bits, int width, int height, int depth,
                                       int pitch, int clipLeft, int clipTop, int clipRight,
                                       int clipBottom, int offsetX, int offsetY,
                                       const Palette* palette) {
  uint32_t format = FormatFromDepth(depth);
  ImageData::SetData(width, height, pitch, format, bits);
  m_Depth = static_cast<uint32_t>(depth);
  if (depth <= 8 && palette) m_Palette = *palette;
  else m_Palette.Empty();
  m_Detached = 0;
  SetupFunctions();
  // SetupFunctions has just set the packed row size, but page rows lie pitch bytes apart.
  m_BytesPerLine = pitch;
  m_ClipLeft = clipLeft;
  m_ClipTop = clipTop;
  m_ClipRight = clipRight;
  m_ClipBottom = clipBottom;
  if (offsetX == 0 && offsetY == 0) return true;
  // A negative offset would start the bits before the page.
  if (offsetX < 0 || offsetY < 0 || offsetY > clipBottom || offsetX > clipRight ||
      offsetX >= width || offsetY >= height) {
    // An offset that leaves nothing to draw is not an error: the call succeeds, but the detached
    // descriptor ignores drawing.
    m_Detached = 1;
    return true;
  }
  // The clip moves with the origin: a left edge of 10 with offset 4 becomes 6, and with offset 20
  // it stops at 0.
  m_ClipLeft = std::max(0, clipLeft - offsetX);
  m_ClipTop = std::max(0, clipTop - offsetY);
  m_Width = width - offsetX;
  m_Height = height - offsetY;
  m_ClipRight = std::min(clipRight - offsetX, m_Width - 1);
  m_ClipBottom = std::min(clipBottom - offsetY, m_Height - 1);
  // 15-bit pixels take two bytes, like 16-bit ones.
  const ptrdiff_t pixelBytes = depth == 15 ? 2 : depth / 8;
  // Rows are skipped by the page's pitch and columns by pixel size: at depth 4 an offset of 6
  // pixels skips 3 bytes, at depth 24 it skips 18.
  m_pData = bits + static_cast<ptrdiff_t>(offsetY) * pitch +
            (depth < 8 ? static_cast<ptrdiff_t>(offsetX) * depth / 8
                       : static_cast<ptrdiff_t>(offsetX) * pixelBytes);
  // Only the line size shrinks with the narrower view; the pitch must stay that of the page.
  int row = RowSizeOfDepth(m_Depth, m_Width);
  if (row) m_LineSize = row;
  return true;
}

// Turns 0xRRGGBB into the raw pixel value of this depth by dropping low bits, or into the nearest
// palette index. For 0xFF8040, depth 16 gives 31, 32 and 8, packed as 0xFC08; depth 15 gives 31,
// 16 and 8, packed as 0x7E08. An empty palette gives index 0.
uint32_t ContextDescriptor::MapColor(uint32_t rgb) const {
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (m_Depth) {
    case 1:
    case 4:
    case 8: return m_Palette.m_Count ? m_Palette.FindNearestColor(rgb) : 0;
    case 15: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case 16: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 24: return rgb & 0x00FFFFFF;
    default: return rgb;
  }
}

ContextDescriptor::Rect ContextDescriptor::BufferRect() const {
  return {0, 0, m_Width - 1, m_Height - 1};
}

// The clip may reach beyond the buffer, since pages supply their own, so it is cut to the buffer
// here. The result can be empty, with right less than left.
ContextDescriptor::Rect ContextDescriptor::VisibleRect() const {
  return {std::max(m_ClipLeft, 0), std::max(m_ClipTop, 0), std::min(m_ClipRight, m_Width - 1),
          std::min(m_ClipBottom, m_Height - 1)};
}

// Trims a copy so that it lies within both rectangles, moving source and target together. False
// means nothing is left to copy; the arguments are then unchanged, because results are written
// back only at the end.
bool ContextDescriptor::ClipTransfer(const Rect& sourceClip, const Rect& targetClip, int& x,
                                     int& y, int& w, int& h, int& targetX, int& targetY) {
  if (w <= 0 || h <= 0) return false;
  // Work in 64 bits: callers may pass positions near the int range.
  int64_t sx = x, sy = y, sw = w, sh = h, tx = targetX, ty = targetY;
  // Trims one axis and shifts the other side by the same amount. With range 0 to 99, position -3
  // and size 10 become 0 and 7 while the other position grows by 3; position 95 keeps only 5
  // pixels.
  auto cut = [](int64_t& pos, int64_t& other, int64_t& size, int lo, int hi) {
    if (pos > hi || pos + size - 1 < lo) return false;
    if (pos < lo) {
      int64_t d = lo - pos;
      pos += d;
      other += d;
      size -= d;
    }
    if (pos + size - 1 > hi) size = hi - pos + 1;
    return size > 0;
  };
  if (!cut(sx, tx, sw, sourceClip.Left, sourceClip.Right)) return false;
  if (!cut(sy, ty, sh, sourceClip.Top, sourceClip.Bottom)) return false;
  // The target cuts may come second because they only move the start inwards or shorten the size,
  // so the source part stays within its own rectangle.
  if (!cut(tx, sx, sw, targetClip.Left, targetClip.Right)) return false;
  if (!cut(ty, sy, sh, targetClip.Top, targetClip.Bottom)) return false;
  x = static_cast<int>(sx);
  y = static_cast<int>(sy);
  w = static_cast<int>(sw);
  h = static_cast<int>(sh);
  targetX = static_cast<int>(tx);
  targetY = static_cast<int>(ty);
  return true;
}

// Takes an RGB colour and respects the clip; PutDirectPixel takes the raw pixel value and checks
// just the buffer bounds.
void ContextDescriptor::PutPixel(int x, int y, uint32_t rgb) {
  if (!m_pData || m_Detached || !pfnPutPixel) return;
  Rect clip = VisibleRect();
  if (x < clip.Left || x > clip.Right || y < clip.Top || y > clip.Bottom) return;
  pfnPutPixel(this, x, y, MapColor(rgb));
}

// Returns 0 outside the clip or without a routine, which cannot be told from a pixel whose value
// is 0.
uint32_t ContextDescriptor::GetPixel(int x, int y) {
  if (!m_pData || m_Detached || !pfnGetPixel) return 0;
  Rect clip = VisibleRect();
  if (x < clip.Left || x > clip.Right || y < clip.Top || y > clip.Bottom) return 0;
  return pfnGetPixel(this, x, y);
}

void ContextDescriptor::PutDirectPixel(int x, int y, uint32_t value) {
  if (!m_pData || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  uint8_t* row = m_pData + static_cast<ptrdiff_t>(y) * m_BytesPerLine;
  switch (m_Depth) {
    case 1: {
      // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under mask 0x20.
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (value) row[x >> 3] |= bit;
      else row[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4: {
      uint8_t& byte = row[x >> 1];
      // Even pixels use the high half of the byte and odd ones the low half; the neighbour's half
      // must be kept.
      if (x & 1) byte = static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
      else byte = static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4);
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 15:
    case 16: {
      uint16_t v = static_cast<uint16_t>(value);
      // Copied bytewise, because a row need not start at an aligned address.
      std::memcpy(row + 2 * x, &v, 2);
      break;
    }
    case 24:
      row[3 * x] = static_cast<uint8_t>(value);
      row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
      break;
    case 32: std::memcpy(row + 4 * x, &value, 4); break;
    default:
      DebugLog("ContextDescriptor::PutDirectPixel unsupported depth %d\n",
               static_cast<int>(m_Depth));
  }
}

uint32_t ContextDescriptor::GetDirectPixel(int x, int y) {
  if (!m_pData || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0;
  const uint8_t* row = m_pData + static_cast<ptrdiff_t>(y) * m_BytesPerLine;
  switch (m_Depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 15:
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + 2 * x, 2);
      return v;
    }
    case 24:
      return row[3 * x] | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default:
      DebugLog("ContextDescriptor::GetDirectPixel unsupported depth %d\n",
               static_cast<int>(m_Depth));
      return 0;
  }
}

void ContextDescriptor::CopyArea(int x, int y, int w, int h, int targetX, int targetY,
                                 ContextDescriptor* target) {
  if (!target) target = this;
  // When formats differ it is this source descriptor that is converted in place, not a copy, so
  // its pixels stay in the target's format after the call.
  if (target->m_ImageFormat != m_ImageFormat && !ConvertSelfTo(target->m_ImageFormat)) {
    DebugLog("CopyArea: ConvertSelfTo failed");
    DebugLog("Format not matching  (%d != %d)", static_cast<int>(m_ImageFormat),
             static_cast<int>(target->m_ImageFormat));
    return;
  }
  if (m_Detached || target->m_Detached || !m_pData || !target->m_pData || !pfnCopyLine ||
      target->m_Depth != m_Depth)
    return;
  if (!ClipTransfer(VisibleRect(), target->VisibleRect(), x, y, w, h, targetX, targetY))
    return;
  // Rows overlap only within one buffer; going bottom-up when the target lies lower keeps
  // source rows from being overwritten before they are read.
  bool sameBuffer = target->m_pData == m_pData;
  if (sameBuffer && targetY > y) {
    // With y 0, targetY 5 and h 10, row 9 moves to 14 first. From the top down, row 0 would
    // overwrite row 5 before it was read.
    for (int i = h - 1; i >= 0; --i) pfnCopyLine(this, x, y + i, w, targetX, targetY + i, target);
  } else {
    for (int i = 0; i < h; ++i) pfnCopyLine(this, x, y + i, w, targetX, targetY + i, target);
  }
}

// Fills row by row within the clip. The colour goes to pfnHLine as RGB, not mapped first as
// PutPixel does. A width of 0 must be refused, because its end would lie left of its start and the
// swap below would turn it into a real span.
void ContextDescriptor::Box(int x, int y, int w, int h, uint32_t rgb) {
  if (m_Detached || !m_pData || !pfnHLine || h <= 0 || w == 0) return;
  // 64 bits keep x + w from overflowing for positions near the int range.
  int64_t x1 = x, x2 = int64_t(x) + w - 1;
  if (x2 < x1) std::swap(x1, x2);
  Rect clip = VisibleRect();
  if (x2 < clip.Left || x1 > clip.Right) return;
  x1 = std::max<int64_t>(x1, clip.Left);
  x2 = std::min<int64_t>(x2, clip.Right);
  int64_t top = std::max<int64_t>(y, clip.Top);
  int64_t bottom = std::min<int64_t>(int64_t(y) + h - 1, clip.Bottom);
  for (int64_t row = top; row <= bottom; ++row)
    pfnHLine(this, static_cast<int>(x1), static_cast<int>(x2), static_cast<int>(row), rgb);
}

// Mixes all four bytes separately, with alpha as the weight of a. For 200 over 100 at alpha 128 a
// channel becomes (100 * 127 + 200 * 128) / 255 = 150. The early returns give the inputs back
// exactly.
uint32_t BlendColor(uint32_t a, uint32_t b, uint8_t alpha) {
  if (a == b || alpha == 0) return b;
  if (alpha == 255) return a;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    result |= ((cb * (255u - alpha) + ca * alpha) / 255u) << shift;
  }
  return result;
}

}  // namespace Zor::Graphic
