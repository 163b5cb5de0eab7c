// A line of text in the system GUI font as the renderer's default font must show it: every
// letter exactly the ink GDI draws for that character alone, the letters side by side two
// pixels apart. Used to check rendered text pixel by pixel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class GuiFontLine {
 public:
  static constexpr int kHeight = 16;
  static constexpr int kSpacing = 2;

  explicit GuiFontLine(const std::string& text) {
    std::vector<Glyph> glyphs;
    for (unsigned char c : text) glyphs.push_back(c == ' ' ? Ink('I', true) : Ink(c, false));
    for (const Glyph& g : glyphs) Width += g.Width + kSpacing;
    Width = Width > 0 ? Width - kSpacing : 0;
    m_Lit.assign(static_cast<size_t>(Width) * kHeight, false);
    int x = 0;
    for (const Glyph& g : glyphs) {
      for (int gy = 0; gy < kHeight; ++gy)
        for (int gx = 0; gx < g.Width; ++gx)
          if (g.Lit[static_cast<size_t>(gy) * g.Width + gx])
            m_Lit[static_cast<size_t>(gy) * Width + x + gx] = true;
      x += g.Width + kSpacing;
    }
  }

  bool Lit(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= kHeight) return false;
    return m_Lit[static_cast<size_t>(y) * Width + x];
  }

  // Compares a drawn picture (pixel(x, y) gives 0xRRGGBB) around the line drawn at (x0, y0):
  // a pixel must be lit exactly where the line has ink, over the line's box and two
  // columns on either side. Returns the pixels that differ, as "x,y" texts.
  std::vector<std::string> Differences(const std::function<uint32_t(int, int)>& pixel, int x0,
                                       int y0) const {
    std::vector<std::string> wrong;
    for (int y = 0; y < kHeight; ++y)
      for (int x = -kSpacing; x < Width + kSpacing; ++x) {
        const bool drawn = (pixel(x0 + x, y0 + y) & 0xFFFFFF) != 0;
        if (drawn != Lit(x, y))
          wrong.push_back(std::to_string(x0 + x) + "," + std::to_string(y0 + y) +
                          (drawn ? " lit" : " dark"));
      }
    return wrong;
  }

  int Width = 0;

 private:
  struct Glyph {
    int Width = 0;
    std::vector<bool> Lit;
  };

  // The character drawn alone, well inside a 16-bit page like the renderer's, so that
  // nothing of it is cut; its letter is the columns that hold ink.
  static Glyph Ink(unsigned char code, bool blank) {
    constexpr int kPageWidth = 64, kOrigin = 24;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPageWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Glyph glyph;
    if (!dc || !page || !bits) {
      if (page) DeleteObject(page);
      if (dc) DeleteDC(dc);
      return glyph;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, page);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const char text = static_cast<char>(code);
    TextOutA(dc, kOrigin, 0, &text, 1);
    GdiFlush();
    const auto* rows = static_cast<const uint16_t*>(bits);
    const int pitch = ((kPageWidth * 2 + 3) & ~3) / 2;
    auto ink = [&](int x, int y) { return (rows[y * pitch + x] & 0x7FFF) != 0; };
    int left = kPageWidth, right = -1;
    for (int x = 0; x < kPageWidth; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (ink(x, y)) {
          left = x < left ? x : left;
          right = x > right ? x : right;
        }
    if (right < left) {
      // A character without ink keeps half a cell.
      glyph.Width = 8;
      glyph.Lit.assign(static_cast<size_t>(glyph.Width) * kHeight, false);
    } else {
      glyph.Width = right - left + 1;
      glyph.Lit.assign(static_cast<size_t>(glyph.Width) * kHeight, false);
      if (!blank)
        for (int y = 0; y < kHeight; ++y)
          for (int x = left; x <= right; ++x)
            glyph.Lit[static_cast<size_t>(y) * glyph.Width + (x - left)] = ink(x, y);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(page);
    DeleteDC(dc);
    return glyph;
  }

  std::vector<bool> m_Lit;
};

}  // namespace TestSupport
