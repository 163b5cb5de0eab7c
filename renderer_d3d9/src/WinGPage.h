// Zor::Graphic::WinGPage: a GFXPage made with GDI (memory context, DIB section, palette).
#pragma once

#include <windows.h>

#include "imaging/GFXPage.h"

namespace Zor::Graphic {

class WinGPage : public GFXPage {
 public:
  // No GDI objects yet. The logical palette starts black (PC_NOCOLLAPSE) with the
  // screen's ten first and ten last system colours when the screen uses a palette.
  WinGPage();
  ~WinGPage() override;

  // A top-down DIB section of the depth (1, 4, 8, 15, 16, 24 or 32; 16 is made 15, as a
  // 16-bit DIB holds 5-5-5 pixels), filled with 0. A 0 x 0 request makes a 1 x 1 page.
  // False with a log line for another depth or when GDI refuses; the page then has no
  // pixels. A second call replaces the objects.
  bool Create(HWND owner, int width, int height, int depth);

  // Pages of up to 8 bits: the first 2^depth colours become the logical palette and the
  // DIB colour table. Deeper pages: nothing.
  void SetPalette(const Palette* palette) override;
  // Pages of up to 8 bits: copies the first 2^depth logical-palette colours out.
  void GetPalette(Palette* palette) override;

  // The logical palette's entry (tests, diagnostics).
  PALETTEENTRY GetPaletteEntry(int index) const { return m_LogPalette.Entries[index & 255]; }

 private:
  // LOGPALETTE with room for 256 entries.
  struct tLogPalette {
    WORD Version;
    WORD NumEntries;
    PALETTEENTRY Entries[256];
  };
  void ReplacePalette();

  tLogPalette m_LogPalette;
};

}  // namespace Zor::Graphic
