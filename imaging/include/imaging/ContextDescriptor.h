// ContextDescriptor: a pixel buffer that can be drawn on in software, per-depth routines.
#pragma once

#include <cstdint>

#include "imaging/ImageData.h"
#include "imaging/Palette.h"

class Image;

namespace Zor::Graphic {

class GFXPage;
class ContextDescriptor;

// The per-depth routines. They take the descriptor they work on as their first argument
// so that each is one plain pointer in the shared layout. None of them clips to the clip
// rectangle unless its contract says so; every one stays inside the pixel buffers.
using PutPixelFn = void (*)(ContextDescriptor* self, int x, int y, uint32_t value);
using HLineFn = void (*)(ContextDescriptor* self, int x1, int x2, int y, uint32_t rgb);
using GetPixelFn = uint32_t (*)(ContextDescriptor* self, int x, int y);
using CopyPixelFn = void (*)(uint8_t* dst, const uint8_t* src);
using AlphaPixelFn = void (*)(uint8_t* dst, const uint8_t* src, uint8_t alpha);
using MaskPixelFn = void (*)(uint8_t* dst, const uint8_t* src, uint8_t mask);
using AlphaCopyAreaFn = void (*)(ContextDescriptor* self, int x, int y, int w, int h,
                                 int targetX, int targetY, uint8_t alpha,
                                 ContextDescriptor* target);
using MaskCopyAreaFn = void (*)(ContextDescriptor* self, int x, int y, int w, int h,
                                int targetX, int targetY, uint8_t alpha,
                                const ImageData* mask, ContextDescriptor* target);
// alpha runs from 0 to 32 here (32 is full weight).
using MaskStretchAreaFn = void (*)(ContextDescriptor* self, int x, int y, int w, int h,
                                   int targetX, int targetY, int targetW, int targetH,
                                   int alpha, const ImageData* mask,
                                   ContextDescriptor* target);
using AlphaCopyAreaColorKeyFn = void (*)(ContextDescriptor* self, int x, int y, int w,
                                         int h, int targetX, int targetY, uint8_t alpha,
                                         uint32_t keyRgb, ContextDescriptor* target);
using AlphaBoxFn = void (*)(ContextDescriptor* self, int x, int y, int w, int h,
                            uint32_t rgb, uint8_t alpha);
using CopyLineFn = void (*)(ContextDescriptor* self, int x, int y, int count, int targetX,
                            int targetY, ContextDescriptor* target);
using CopyLineColorKeyFn = void (*)(ContextDescriptor* self, int x, int y, int count,
                                    int targetX, int targetY, uint32_t key,
                                    ContextDescriptor* target);

// Built into the executable and the renderer plug-in from this one source: the fields
// after ImageData's, and the two virtual operations appended to its four, keep this order.
// Colours named rgb are 0x00RRGGBB; a native value is a pixel in the descriptor's own
// depth (a palette index at 1, 4 and 8 bits). A routine pointer is null when the depth
// has no such routine: check it, or the depth, before calling one directly.
class ContextDescriptor : public ImageData {
 public:
  // Detached and empty: nothing is drawn until pixels are created, borrowed or attached.
  ContextDescriptor();
  ~ContextDescriptor() override;

  // The base conversion, then the routines of the new depth; the pitch stays the one the
  // conversion left, which matters for a borrowed buffer that needed no conversion.
  bool ConvertSelfTo(uint32_t format, int bytesPerLine = 0, uint8_t useColorKey = 0,
                     uint32_t colorKey = 0, int x = 0, int y = 0, int w = 0,
                     int h = 0) override;
  // Borrows the pixels (never allocates); a non-zero bytesPerLine is kept as the pitch.
  void SetData(int width, int height, int bytesPerLine, uint32_t format,
               uint8_t* externalData) override;
  // Owns zeroed pixels; the pitch becomes the depth's row size whatever bytesPerLine was.
  bool CreateData(int width, int height, uint32_t format, int bytesPerLine = 0) override;

  // Borrows the image's pixels (they stay the image's). An owned buffer is freed first.
  // The palette is copied for depths up to 8. False for a null image.
  virtual bool AttachImage(Image* image, const Palette* palette);
  // Borrows a drawing page's pixels from its offset onward, with its pitch and clip
  // rectangle. False for a null page.
  virtual bool AttachPage(GFXPage* page, const Palette* palette);

  // AttachPage's work on the page's values: bits, size, depth, pitch, inclusive clip
  // rectangle and offset. Detaches when the offset leaves nothing of the clip rectangle.
  bool AttachPageBits(uint8_t* bits, int width, int height, int depth, int pitch,
                      int clipLeft, int clipTop, int clipRight, int clipBottom, int offsetX,
                      int offsetY, const Palette* palette);

  // Sets the thirteen routines for m_Depth, and the pitch and line size to its row size.
  void SetupFunctions();

  uint32_t MapColor(uint32_t rgb) const;

  // Clipped to the clip rectangle; nothing (or 0) when detached or without pixels.
  void PutPixel(int x, int y, uint32_t rgb);
  uint32_t GetPixel(int x, int y);
  // Native values, checked against the picture rather than the clip rectangle.
  void PutDirectPixel(int x, int y, uint32_t value);
  uint32_t GetDirectPixel(int x, int y);

  // Copies the rectangle into target (this descriptor when null), clipped to both clip
  // rectangles. A source of another format is first converted to the target's format.
  // Overlapping copies within one buffer come out as if through a temporary.
  void CopyArea(int x, int y, int w, int h, int targetX, int targetY,
                ContextDescriptor* target);
  // Fills the rectangle, clipped; a negative w spans x + w - 1 to x.
  void Box(int x, int y, int w, int h, uint32_t rgb);

  uint8_t m_Detached;  // 1: every drawing operation returns at once
  uint32_t m_Depth;    // bits per pixel: 1, 4, 8, 15, 16, 24 or 32 have routines
  int32_t m_ClipLeft;  // clip rectangle, all four inclusive
  int32_t m_ClipTop;
  int32_t m_ClipRight;
  int32_t m_ClipBottom;

  PutPixelFn pfnPutPixel;
  HLineFn pfnHLine;
  GetPixelFn pfnGetPixel;
  CopyPixelFn pfnCopyPixel;
  AlphaPixelFn pfnAlphaPixel;
  MaskPixelFn pfnMaskPixel;
  AlphaCopyAreaFn pfnAlphaCopyArea;
  MaskCopyAreaFn pfnMaskCopyArea;
  MaskStretchAreaFn pfnMaskStretchArea;
  AlphaCopyAreaColorKeyFn pfnAlphaCopyAreaColorKey;
  AlphaBoxFn pfnAlphaBox;
  CopyLineFn pfnCopyLine;
  CopyLineColorKeyFn pfnCopyLineColorKey;

  // An inclusive rectangle.
  struct Rect {
    int Left, Top, Right, Bottom;
  };
  // The clip rectangle cut to the picture, so that no routine can be led outside it.
  Rect VisibleRect() const;
  // The whole picture.
  Rect BufferRect() const;
  // Cuts a copy of (x, y, w, h) to (targetX, targetY) so that the source lies in
  // sourceClip and the target in targetClip; the other corner moves with a cut edge.
  // False when nothing remains.
  static bool ClipTransfer(const Rect& sourceClip, const Rect& targetClip, int& x, int& y,
                           int& w, int& h, int& targetX, int& targetY);

 private:
  void SetupPixelRoutines();  // ContextDescriptorPixels.cpp
  void SetupAreaRoutines();   // ContextDescriptorAreas.cpp
  void AfterNewPixels();      // the steps CreateData and SetData share
};

// b when a equals b or alpha is 0; a when alpha is 255; else each of the four bytes
// (b x (255 - alpha) + a x alpha) / 255.
uint32_t BlendColor(uint32_t a, uint32_t b, uint8_t alpha);

// The constant-alpha copy through RGB that every depth starts with: it converts this
// descriptor to the target's format, clips, and blends pixel by pixel.
void GenericAlphaCopyArea(ContextDescriptor* self, int x, int y, int w, int h, int targetX,
                          int targetY, uint8_t alpha, ContextDescriptor* target);

}  // namespace Zor::Graphic
