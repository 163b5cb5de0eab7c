// The GDI drawing page: DIB section creation, palettes, and pixel and span fills per depth.
#include "WinGPage.h"

#include <algorithm>
#include <cstring>

#include "foundation/Log.h"
#include "imaging/Palette.h"

namespace Zor::Graphic {

namespace {

// The one list of depths the page accepts: Create refuses others, and the drawing methods test it
// before touching memory. Depth 0, left by Destroy, is not in it.
bool SupportedDepth(int depth) {
  switch (depth) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

// Writes byte by byte, low byte first, so p needs no alignment; this matters for 24-bit pixels,
// which start at odd addresses. Bits above 15 are dropped.
void StoreU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void StoreU32(uint8_t* p, uint32_t v) {
  StoreU16(p, v);
  StoreU16(p + 2, v >> 16);
}

}  // namespace

// --------------------------------------------------------------------------------------
// GFXPage

GFXPage::~GFXPage() { Destroy(); }

// The base page ignores palettes; WinGPage has its own versions that work on its palette.
void GFXPage::SetPalette(const Palette*) {}
void GFXPage::GetPalette(Palette*) {}

// Bytes that hold pixels, without the padding that Create adds to get the pitch. Partial bytes
// round up: 9 pixels take 2 bytes at depth 1, and 5 pixels take 3 at depth 4. An unsupported depth
// gives 0.
int GFXPage::RowBytes(int depth, int width) {
  switch (depth) {
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    case 8: return width;
    case 15:
    case 16: return width * 2;
    case 24: return width * 3;
    case 32: return width * 4;
    default: return 0;
  }
}

// The old bitmap is selected back first, because GDI does not delete a bitmap that is still
// selected into a device context. Clearing the handles makes a second call harmless, so the
// destructor may follow an explicit Destroy or a failed Create.
void GFXPage::Destroy() {
  if (m_hDC && m_hOldBitmap) SelectObject(m_hDC, m_hOldBitmap);
  if (m_hBitmap) DeleteObject(m_hBitmap);
  if (m_hDC) DeleteDC(m_hDC);
  if (m_hPalette) DeleteObject(m_hPalette);
  m_hBitmap = nullptr;
  m_hOldBitmap = nullptr;
  m_hDC = nullptr;
  m_hPalette = nullptr;
  m_Depth = 0;
  m_Width = m_Height = m_Pitch = 0;
  m_ClipLeft = m_ClipTop = m_ClipRight = m_ClipBottom = 0;
  m_pBits = nullptr;
  m_hOwner = nullptr;
}

// absolute means the coordinates already include the page offset; HLine passes true because it has
// added the offset itself.
void GFXPage::PutPixel(int x, int y, uint32_t colour, bool absolute) {
  if (!absolute) {
    x += m_OffsetX;
    y += m_OffsetY;
  }
  if (!SupportedDepth(m_Depth)) {
    DebugLog("GFXPage::PutPixel unsupported depth %d\n", m_Depth);
    return;
  }
  // The clip edges are inclusive and are the sole bounds check before the write, so the clip
  // rectangle must stay within the bitmap.
  if (!m_pBits || x < m_ClipLeft || x > m_ClipRight || y < m_ClipTop || y > m_ClipBottom)
    return;
  uint8_t* row = m_pBits + static_cast<ptrdiff_t>(y) * m_Pitch;
  switch (m_Depth) {
    case 1: {
      // The leftmost pixel is the highest bit: x = 10 lies in row[1] under the mask 0x80 >> 2 =
      // 0x20.
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (colour) row[x / 8] |= bit;
      else row[x / 8] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4: {
      uint8_t& b = row[x / 2];
      // Two pixels share a byte, the even x in the high half. The other half is masked and kept,
      // so the neighbour does not change.
      if (x % 2 == 0) b = static_cast<uint8_t>((b & 0x0F) | ((colour & 0x0F) << 4));
      else b = static_cast<uint8_t>((b & 0xF0) | (colour & 0x0F));
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(colour); break;
    case 15:
    case 16: StoreU16(row + x * 2, colour); break;
    case 24:
      StoreU16(row + x * 3, colour);
      row[x * 3 + 2] = static_cast<uint8_t>(colour >> 16);
      break;
    case 32: StoreU32(row + x * 4, colour); break;
  }
}

// Fills the whole rectangle between the two corners, both included, not just a single line. The
// corners may come in any order. The rectangle is cut to the clip area once, so the loops below
// can write without testing each pixel.
void GFXPage::HLine(int x1, int y1, int x2, int y2, uint32_t colour, bool absolute) {
  if (!absolute) {
    x1 += m_OffsetX;
    x2 += m_OffsetX;
    y1 += m_OffsetY;
    y2 += m_OffsetY;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!SupportedDepth(m_Depth)) {
    DebugLog("GFXPage::HLine unsupported depth %d\n", m_Depth);
    return;
  }
  if (!m_pBits) return;
  x1 = std::max(x1, m_ClipLeft);
  x2 = std::min(x2, m_ClipRight);
  y1 = std::max(y1, m_ClipTop);
  y2 = std::min(y2, m_ClipBottom);
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) {
    // A single column goes through PutPixel, with absolute true so that the offset is not added
    // twice.
    if (x1 == x2) {
      PutPixel(x1, y, colour, true);
      continue;
    }
    uint8_t* row = m_pBits + static_cast<ptrdiff_t>(y) * m_Pitch;
    switch (m_Depth) {
      case 1:
        // Writes a full byte where eight pixels line up and single pixels at the ends. For x1 = 3
        // and x2 = 20, pixels 3 to 7 go one by one, 8 to 15 as one byte, and 16 to 20 one by one.
        for (int x = x1; x <= x2;) {
          if (x % 8 == 0 && x + 7 <= x2) {
            row[x / 8] = (colour & 1) ? 0xFF : 0x00;
            x += 8;
          } else {
            PutPixel(x++, y, colour, true);
          }
        }
        break;
      case 4:
        for (int x = x1; x <= x2;) {
          if (x % 2 == 0 && x + 1 <= x2) {
            // Multiplying by 17 copies the low four bits into both halves: 0x0A * 17 = 0xAA.
            row[x / 2] = static_cast<uint8_t>((colour & 0x0F) * 17);
            x += 2;
          } else {
            PutPixel(x++, y, colour, true);
          }
        }
        break;
      case 8: std::memset(row + x1, static_cast<uint8_t>(colour), size_t(x2 - x1 + 1)); break;
      case 15:
      case 16:
        for (int x = x1; x <= x2; ++x) StoreU16(row + x * 2, colour);
        break;
      case 24:
        for (int x = x1; x <= x2; ++x) {
          StoreU16(row + x * 3, colour);
          row[x * 3 + 2] = static_cast<uint8_t>(colour >> 16);
        }
        break;
      case 32:
        for (int x = x1; x <= x2; ++x) StoreU32(row + x * 4, colour);
        break;
    }
  }
}

// --------------------------------------------------------------------------------------
// WinGPage

WinGPage::WinGPage() {
  m_LogPalette.Version = 0x300;
  m_LogPalette.NumEntries = 256;
  for (PALETTEENTRY& e : m_LogPalette.Entries) e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  HDC screen = ::GetDC(nullptr);
  if (!screen) return;
  // Selecting and realising a palette of reserved entries once makes GDI map the system
  // colours before the page's own palette is built.
  if (HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&m_LogPalette))) {
    // The previous palette is kept and selected back before the delete, since a palette must not
    // be deleted while it is selected into a context.
    HPALETTE previous = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
    SelectPalette(screen, previous, FALSE);
    DeleteObject(palette);
  }
  // NUMCOLORS is -1 on displays with more than 8 bits per pixel. On the others the first ten and
  // last ten system colours are copied, and Create preserves those places for 8-bit pages.
  if (GetDeviceCaps(screen, NUMCOLORS) != -1) {
    GetSystemPaletteEntries(screen, 0, 10, &m_LogPalette.Entries[0]);
    GetSystemPaletteEntries(screen, 246, 10, &m_LogPalette.Entries[246]);
  }
  ::ReleaseDC(nullptr, screen);
}

WinGPage::~WinGPage() = default;

// Edits to m_LogPalette reach the GDI palette through this call, which builds a new object and
// deletes the old one. A copy of the earlier m_hPalette is invalid afterwards.
void WinGPage::ReplacePalette() {
  if (m_hPalette) DeleteObject(m_hPalette);
  m_hPalette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&m_LogPalette));
}

// Builds the page anew, dropping the bitmap and context of an earlier call. A bad depth or size is
// refused before any member changes, so the old page survives that; a GDI failure comes later and
// leaves the page destroyed. A size of 0 x 0 becomes 1 x 1, but 0 x 5 is refused.
bool WinGPage::Create(HWND owner, int width, int height, int depth) {
  if (width == 0 && height == 0) width = height = 1;
  if (!SupportedDepth(depth)) {
    DebugLog("WinGPage::Create Unsupported Bit Depth %d.", depth);
    return false;
  }
  // Sizes GDI cannot make would still give a pitch; refuse them before any object exists.
  const int64_t rowBytes = width > 0 ? RowBytes(depth, width) : 0;
  if (width <= 0 || height <= 0 || rowBytes > (1 << 24) ||
      ((rowBytes + 3) & ~int64_t(3)) * height > (int64_t(1) << 28)) {
    DebugLog("WinGPage::Create bad size %d x %d.", width, height);
    return false;
  }
  m_hOwner = owner;
  m_Depth = static_cast<uint8_t>(depth);
  m_ColorFormat = 0;
  m_Width = width;
  m_Height = height;
  // DIB rows start on 4-byte boundaries. Five pixels at 24 bits take 15 bytes, which gives a pitch
  // of 16.
  m_Pitch = static_cast<int>((rowBytes + 3) & ~int64_t(3));
  m_ClipLeft = 0;
  m_ClipTop = 0;
  m_ClipRight = width - 1;
  m_ClipBottom = height - 1;

  // The colour table follows the header for depths up to 8; with DIB_PAL_COLORS it holds
  // 16-bit indices into the context's palette, which CreateDIBSection reads in full.
  struct {
    BITMAPINFOHEADER Header;
    WORD Indices[256];
  } info{};
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = width;
  info.Header.biHeight = -height;  // rows top to bottom
  info.Header.biPlanes = 1;
  // A DIB has no 15-bit depth: with BI_RGB, 16 bits per pixel already means five bits for each
  // colour.
  info.Header.biBitCount = static_cast<WORD>(depth == 15 ? 16 : depth);
  info.Header.biCompression = BI_RGB;
  // Maps pixel value i to palette entry i.
  for (int i = 0; i < 256; ++i) info.Indices[i] = static_cast<WORD>(i);

  if (m_hDC) {
    if (m_hOldBitmap) SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC(m_hDC);
  }
  m_hOldBitmap = nullptr;
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  m_pBits = nullptr;
  m_hDC = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  if (m_hDC)
    m_hBitmap = CreateDIBSection(m_hDC, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS,
                                 &bits, nullptr, 0);
  // Destroy accepts a half-built page, since it tests each handle before using it.
  if (!m_hDC || !m_hBitmap || !bits) {
    DebugLog("WinGPage::Create GDI could not make a %d x %d page.", width, height);
    Destroy();
    return false;
  }
  m_pBits = static_cast<uint8_t*>(bits);
  m_hOldBitmap = static_cast<HBITMAP>(SelectObject(m_hDC, m_hBitmap));

  switch (depth) {
    case 1:
    case 4:
      for (int i = 0; i < (1 << depth); ++i)
        m_LogPalette.Entries[i] = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
      ReplacePalette();
      break;
    case 8:
      for (int i = 0; i < 256; ++i) {
        // The twenty system places keep the colours they hold and lose just their flags; entries
        // 10 to 245 are reset to black.
        if (i < 10 || i >= 246) m_LogPalette.Entries[i].peFlags = 0;
        else m_LogPalette.Entries[i] = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
      }
      ReplacePalette();
      break;
    case 15:
    case 16:
      // Both depths are recorded as 15 from here on; the drawing methods treat 15 and 16 alike.
      m_ColorFormat = 0x40000000;
      m_Depth = 15;
      break;
    default: break;
  }
  HLine(0, 0, width - 1, height - 1, 0, false);
  return true;
}

// Does nothing on pages above 8 bits or on a destroyed page, whose depth is 0. The colours go to
// two places: the colour table of the bitmap and the GDI palette object.
void WinGPage::SetPalette(const Palette* palette) {
  if (!palette || m_Depth > 8 || m_Depth == 0) return;
  const int count = 1 << m_Depth;
  RGBQUAD table[256]{};
  // A shorter source palette is allowed: with 16 colours on an 8-bit page, table entries 16 to 255
  // stay zero, which is black.
  const int available = std::min<int>(count, static_cast<int>(palette->m_Count));
  for (int i = 0; i < available; ++i) {
    const uint8_t r = palette->Red(static_cast<uint32_t>(i));
    const uint8_t g = palette->Green(static_cast<uint32_t>(i));
    const uint8_t b = palette->Blue(static_cast<uint32_t>(i));
    m_LogPalette.Entries[i] = PALETTEENTRY{r, g, b, PC_NOCOLLAPSE};
    // RGBQUAD lists blue first, while PALETTEENTRY lists red first.
    table[i] = RGBQUAD{b, g, r, 0};
  }
  // Works on the bitmap selected into the context, so it depends on the SelectObject done in
  // Create.
  if (m_hDC) SetDIBColorTable(m_hDC, 0, static_cast<UINT>(count), table);
  ReplacePalette();
}

void WinGPage::GetPalette(Palette* palette) {
  if (!palette || m_Depth > 8 || m_Depth == 0) return;
  const int count = 1 << m_Depth;
  // A palette with too few entries is recreated with 256. A larger one keeps its size, and just
  // its first count entries are overwritten, 2 for a 1-bit page.
  if (palette->m_Count < static_cast<uint32_t>(count)) palette->Create(256);
  for (int i = 0; i < count; ++i) {
    const PALETTEENTRY& e = m_LogPalette.Entries[i];
    palette->SetColor(static_cast<uint32_t>(i), e.peRed, e.peGreen, e.peBlue);
  }
}

}  // namespace Zor::Graphic
