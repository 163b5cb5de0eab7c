// Font creation: font files, glyph grids and the default font drawn with GDI.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Log.h"
#include "imaging/ContextDescriptor.h"
#include "CDX9RenderClass.h"
#include "WinGPage.h"
#include "XBasicFont.h"

XFont* CDX9RenderClass::LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) {
  XBasicFont* font = new XBasicFont(this, m_Environment);
  // A missing grid still gives a font: its owner keeps the pointer, and drawing retries
  // the load.
  font->LoadFontSquare(file, flags, colorKey);
  AddFont(font);
  return font;
}

XFont* CDX9RenderClass::LoadFont(const char* file, uint32_t colorKey) {
  auto font = std::make_unique<XBasicFont>(this, m_Environment);
  if (!font->Load(file, 0, colorKey)) return nullptr;
  AddFont(font.get());
  return font.release();
}

void CDX9RenderClass::DestroyFont(XFont* font) {
  if (!font || std::find(m_Fonts.begin(), m_Fonts.end(), font) == m_Fonts.end()) return;
  // Every font of this renderer is an XBasicFont.
  const std::vector<XTexture*> pages = static_cast<XBasicFont*>(font)->Pages();
  XBasicRenderer::DestroyFont(font);
  for (XTexture* page : pages) DestroyTexture(page);
}

XFont* CDX9RenderClass::CreateDefaultFont() {
  if (!m_pd3dDevice) return nullptr;
  constexpr int kSize = XBasicFont::kPageSize;
  XTexture* texture = CreateTexture(kSize, kSize, Zor::Graphic::IF_A1R5G5B5, 0, false);
  if (!texture) return nullptr;
  auto font = std::make_unique<XBasicFont>(this, nullptr);

  Zor::Graphic::WinGPage page;
  if (!page.Create(m_hWnd, kSize, kSize, 16)) {
    DestroyTexture(texture);
    return nullptr;
  }
  HDC dc = page.GetHDC();
  HGDIOBJ previousFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  // Each letter stays inside its own cell: a glyph that reaches left of its origin (the
  // tail of 'j' or 'J') would otherwise land in the cell before it, where it widens that
  // letter ('i', 'I' and with 'I' the space) by a stray column. Such a glyph is moved right
  // by its overhang, and anything still outside the cell is clipped.
  ABC widths[256] = {};
  const bool haveWidths = GetCharABCWidthsA(dc, 0, 255, widths) != 0;
  for (int i = 0; i < 256; ++i) {
    const char code = static_cast<char>(i);
    const int cellX = (i % 16) * 16, cellY = (i / 16) * 16;
    const int overhang = haveWidths && widths[i].abcA < 0 ? -widths[i].abcA : 0;
    RECT cell = {cellX, cellY, cellX + 16, cellY + 16};
    ExtTextOutA(dc, cellX + overhang, cellY, ETO_CLIPPED, &cell, &code, 1, nullptr);
  }
  // GDI may still hold queued calls for the section; its bits are read next.
  GdiFlush();
  if (previousFont) SelectObject(dc, previousFont);

  Zor::Graphic::ContextDescriptor image;
  image.SetData(kSize, kSize, page.GetPitch(), Zor::Graphic::IF_X1R5G5B5, page.GetBits());
  // Key 0xFF000000: black (the untouched background) gets alpha 0.
  image.ConvertSelfTo(Zor::Graphic::IF_A1R5G5B5, 0, 1, 0xFF000000u);

  font->m_KeyColor = 0;
  if (!CopyDataToTexture(texture, &image, 0, 0)) {
    DestroyTexture(texture);
    return nullptr;
  }
  font->BuildFromSquare(FONT_FLAG_PREFER_1BIT_ALPHA | FONT_FLAG_GRID_256, texture, &image);
  font->m_Pages.push_back(texture);
  AddFont(font.get());
  return font.release();
}
