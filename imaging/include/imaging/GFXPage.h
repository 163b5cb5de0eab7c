// Zor::Graphic::GFXPage: a block of pixels that GDI and the software drawing both write.
#pragma once

#include <windows.h>

#include <cstdint>

class Palette;

namespace Zor::Graphic {

// The page's pixels are a DIB section selected into a memory device context; the bits,
// pitch and clip rectangle are exposed for the software drawing context (AttachPage).
// This header needs nothing but Win32, so the imaging library can read a page's values.
class GFXPage {
 public:
  GFXPage() = default;
  // Releases the GDI objects.
  virtual ~GFXPage();
  GFXPage(const GFXPage&) = delete;
  GFXPage& operator=(const GFXPage&) = delete;

  // The memory device context GDI draws into; null before creation.
  virtual HDC GetHDC() { return m_hDC; }
  virtual void Nop() {}
  virtual HWND GetOwner() { return m_hOwner; }
  // Palette operations exist for pages of up to 8 bits (WinGPage); nothing here.
  virtual void SetPalette(const Palette* palette);
  virtual void GetPalette(Palette* palette);

  // Selects the kept bitmap back, deletes the section, the context and the palette and
  // zeroes the page's values.
  void Destroy();

  // The colour is a native value of the page's depth; points outside the clip rectangle
  // are ignored. Coordinates get the page offset added unless absolute.
  void PutPixel(int x, int y, uint32_t colour, bool absolute);
  // Fills the rectangle between the two corners (inclusive, any order), clipped.
  void HLine(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute);

  uint8_t* GetBits() const { return m_pBits; }
  int GetDepth() const { return m_Depth; }
  int GetPitch() const { return m_Pitch; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetOffsetX() const { return m_OffsetX; }
  int GetOffsetY() const { return m_OffsetY; }
  uint32_t GetColorFormat() const { return m_ColorFormat; }
  // Inclusive.
  int GetClipLeft() const { return m_ClipLeft; }
  int GetClipTop() const { return m_ClipTop; }
  int GetClipRight() const { return m_ClipRight; }
  int GetClipBottom() const { return m_ClipBottom; }

  // Row bytes of a depth, before the rounding to four bytes; 0 for other depths.
  static int RowBytes(int depth, int width);

 protected:
  uint8_t* m_pBits = nullptr;  // the DIB section's bits, top row first
  int m_OffsetX = 0;
  int m_OffsetY = 0;
  uint8_t m_Depth = 0;          // 1, 4, 8, 15 (for 15- and 16-bit requests), 24 or 32
  uint32_t m_ColorFormat = 0;   // 0x40000000 for 15-bit pages
  int m_Width = 0;
  int m_Height = 0;
  int m_Pitch = 0;              // a multiple of 4
  int m_ClipLeft = 0;
  int m_ClipTop = 0;
  int m_ClipRight = 0;
  int m_ClipBottom = 0;
  HWND m_hOwner = nullptr;
  HDC m_hDC = nullptr;
  HPALETTE m_hPalette = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HBITMAP m_hOldBitmap = nullptr;  // selected into m_hDC before the section
};

}  // namespace Zor::Graphic
