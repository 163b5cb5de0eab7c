// ImageData: buffer creation, borrowing, copies, format tables and single-pixel reads.
#include "imaging/ImageData.h"

#include "PixelBytes.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include "foundation/Log.h"
#include "imaging/ChannelWidening.h"
#include "imaging/LoadBudget.h"

namespace Zor::Graphic {

namespace {

using PixelBytes::Load16;
using PixelBytes::Load32;

}  // namespace

// The palette is built with a count of 0 because Palette's default constructor would make 256
// entries. A fresh image therefore has no buffer, no size and no colours until CreateData or
// SetData gives it some.
ImageData::ImageData()
    : m_pData(nullptr),
      m_Width(0),
      m_Height(0),
      m_BytesPerLine(0),
      m_LineSize(0),
      m_ColorKey(0),
      m_ImageFormat(IF_UNKNOWN),
      m_Palette(0u),
      m_OwnsData(0),
      m_ColorKeyUsed(0) {}

// The members get empty values first because the assignment may release m_pData when m_OwnsData is
// set, and both must be defined by then.
ImageData::ImageData(const ImageData& other)
    : m_pData(nullptr),
      m_Width(0),
      m_Height(0),
      m_BytesPerLine(0),
      m_LineSize(0),
      m_ColorKey(0),
      m_ImageFormat(IF_UNKNOWN),
      m_Palette(),
      m_OwnsData(0),
      m_ColorKeyUsed(0) {
  *this = other;
}

// Makes a deep copy that owns its pixels even when the source only borrows them. The copy has no
// row padding: a 24-bit source 13 pixels wide with a pitch of 45 bytes becomes one with a pitch of
// 39.
ImageData& ImageData::operator=(const ImageData& other) {
  if (this == &other) return *this;
  // An empty source gives an empty copy; creating a 0 x 0 buffer would only log.
  bool created = false;
  if (other.m_Width > 0 && other.m_Height > 0) {
    created = CreateData(other.m_Width, other.m_Height, other.m_ImageFormat, 0);
  } else {
    // A borrowed buffer belongs to someone else, so only an owned one is deleted here.
    if (m_OwnsData) delete[] m_pData;
    m_pData = nullptr;
    m_OwnsData = 0;
    m_Width = m_Height = m_BytesPerLine = m_LineSize = 0;
    m_ImageFormat = other.m_ImageFormat;
  }
  // This has to come after CreateData, which replaces the palette with a black or empty one for
  // the format.
  m_Palette = other.m_Palette;
  m_ColorKeyUsed = other.m_ColorKeyUsed;
  m_ColorKey = other.m_ColorKey;
  // A failed allocation leaves no buffer to fill; the source may be empty as well.
  if (created && m_pData && other.m_pData) {
    const int bytes = LineSize() < other.LineSize() ? LineSize() : other.LineSize();
    // Rows are copied one at a time because the two pitches may differ; a single memcpy over the
    // whole buffer would shift every row after the first.
    for (int i = 0; i < m_Height && i < other.m_Height; ++i) {
      std::memcpy(GetLineData(i), other.GetLineData(i), bytes);
    }
  }
  return *this;
}

ImageData::~ImageData() {
  if (m_OwnsData) delete[] m_pData;
  m_pData = nullptr;
}

bool ImageData::CreateData(int width, int height, uint32_t format, int bytesPerLine) {
  return Allocate(width, height, format, bytesPerLine, true);
}

// For callers that write all the pixels themselves. The buffer holds indeterminate bytes until
// then, though an indexed format still gets its zeroed palette.
bool ImageData::CreateDataUnfilled(int width, int height, uint32_t format) {
  return Allocate(width, height, format, 0, false);
}

// Shared by both create calls. The old buffer goes first, so a refused request loses the previous
// picture too. m_OwnsData is set early and taken back on each failing path, which keeps it in step
// with m_pData.
bool ImageData::Allocate(int width, int height, uint32_t format, int bytesPerLine,
                         bool zeroFill) {
  if (m_OwnsData) delete[] m_pData;
  m_pData = nullptr;

  m_ImageFormat = format;
  m_Width = width;
  m_Height = height;
  m_LineSize = LineSizeFor(format, width);
  // A pitch of 0 asks for tightly packed rows. Any other value is kept as given and must be at
  // least the line size, or rows would overlap.
  m_BytesPerLine = bytesPerLine ? bytesPerLine : m_LineSize;
  m_OwnsData = 1;

  // Every codec passes sizes straight from its file, so this one check guards them all:
  // the product is formed in 64 bits and capped before anything is allocated.
  const int64_t bytes = int64_t(height) * int64_t(m_BytesPerLine);
  if (width <= 0 || height <= 0 || bytesPerLine < 0 || m_BytesPerLine < m_LineSize || bytes <= 0 ||
      bytes > MaxBufferBytes) {
    DebugLog("ImageData::CreateData refused %d x %d pixels, format %u, pitch %d", width, height,
             format, bytesPerLine);
    m_Width = m_Height = m_BytesPerLine = m_LineSize = 0;
    m_OwnsData = 0;
    return false;
  }

  // Inside an image load the picture counts against the load's one bound with the
  // codec's and the libraries' memory.
  if (!LoadBudget::Charge(bytes, "ImageData::CreateData")) {
    m_OwnsData = 0;
    return false;
  }
  m_pData = new (std::nothrow) uint8_t[size_t(bytes)];
  if (!m_pData) {
    DebugLog("ImageData::CreateData new failed to alloc %lld bytes", static_cast<long long>(bytes));
    // No pixels: no size either, so that nothing walks rows that do not exist.
    m_Width = m_Height = m_BytesPerLine = m_LineSize = 0;
    m_OwnsData = 0;
    return false;
  }
  if (zeroFill) std::memset(m_pData, 0, size_t(bytes));

  // Indexed formats get as many black entries as their indices can address, 16 for 4 bits for
  // example. Other formats drop any palette left from an earlier use.
  switch (format) {
    case IF_INDEXED4: m_Palette.Create(16); break;
    case IF_INDEXED2: m_Palette.Create(4); break;
    case IF_INDEXED1: m_Palette.Create(2); break;
    case IF_INDEXED8: m_Palette.Create(256); break;
    default: m_Palette.Empty(); break;
  }
  return true;
}

// Borrows the caller's pixels without copying or checking them. The memory must outlive its use
// here and is never deleted by this object. Palette and colour key stay as they were, so an
// indexed picture needs its colours set separately.
void ImageData::SetData(int width, int height, int bytesPerLine, uint32_t format,
                        uint8_t* externalData) {
  if (m_OwnsData) delete[] m_pData;
  m_ImageFormat = format;
  m_Width = width;
  m_Height = height;
  m_OwnsData = 0;
  m_LineSize = LineSizeFor(format, width);
  m_BytesPerLine = bytesPerLine ? bytesPerLine : m_LineSize;
  m_pData = externalData;
}

// Gives the bytes one row of pixels takes without padding. Formats below 8 bits round up to whole
// bytes: 13 pixels need 7 bytes at 4 bits, 4 at 2 bits and 2 at 1 bit. Unknown formats and widths
// below 1 give 0.
int ImageData::LineSizeFor(uint32_t format, int width) {
  if (width <= 0) return 0;
  // The sums run in 64 bits because 4 * 600,000,000 would already overflow an int.
  const int64_t w = width;
  int64_t bytes;
  switch (format) {
    case IF_INDEXED8:
    case IF_A8: bytes = w; break;
    case IF_A1R5G5B5:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_A4R4G4B4: bytes = 2 * w; break;
    case IF_R8G8B8: bytes = 3 * w; break;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8: bytes = 4 * w; break;
    case IF_INDEXED4: bytes = (w + 1) / 2; break;
    case IF_INDEXED1: bytes = (w + 7) / 8; break;
    case IF_INDEXED2: bytes = (w + 3) / 4; break;
    default: bytes = 0; break;
  }
  // Widths near INT_MAX only occur in bad files; CreateData refuses the clamped size.
  return bytes > INT_MAX ? INT_MAX : int(bytes);
}

int ImageData::LineSize() const { return LineSizeFor(m_ImageFormat, m_Width); }

// Counts X1R5G5B5 as 15 bits although it is stored in two bytes, so byte offsets must come from
// BytesPerPixel. DepthFromFormat reports 16 for the same format.
int ImageData::BitsPerPixel() const {
  switch (m_ImageFormat) {
    case IF_INDEXED8:
    case IF_A8: return 8;
    case IF_A1R5G5B5:
    case IF_R5G6B5:
    case IF_A4R4G4B4: return 16;
    case IF_X1R5G5B5: return 15;
    case IF_R8G8B8: return 24;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8: return 32;
    case IF_INDEXED4: return 4;
    case IF_INDEXED1: return 1;
    case IF_INDEXED2: return 2;
    default: return 0;
  }
}

// Formats with several pixels to a byte give 0, as does an unknown one; do not divide by the
// result unchecked.
int ImageData::BytesPerPixel() const {
  switch (m_ImageFormat) {
    case IF_INDEXED8:
    case IF_A8: return 1;
    case IF_A1R5G5B5:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_A4R4G4B4: return 2;
    case IF_R8G8B8: return 3;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8: return 4;
    default: return 0;
  }
}

// Not a full inverse of DepthFromFormat: several formats share a depth, so A4R4G4B4 gives 16 and
// comes back as R5G6B5, and A8R8G8B8 comes back without its alpha.
uint32_t ImageData::FormatFromDepth(int depth) {
  switch (depth) {
    case 1: return IF_INDEXED1;
    case 2: return IF_INDEXED2;
    case 4: return IF_INDEXED4;
    case 8: return IF_INDEXED8;
    case 15: return IF_X1R5G5B5;
    case 16: return IF_R5G6B5;
    case 24: return IF_R8G8B8;
    case 32: return IF_X8R8G8B8;
    default: return IF_UNKNOWN;
  }
}

int ImageData::DepthFromFormat(uint32_t format) {
  switch (format) {
    case IF_INDEXED8:
    case IF_A8: return 8;
    case IF_A1R5G5B5:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_A4R4G4B4: return 16;
    case IF_R8G8B8: return 24;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8: return 32;
    case IF_INDEXED4: return 4;
    case IF_INDEXED1: return 1;
    case IF_INDEXED2: return 2;
    default: return 0;
  }
}

// A row outside the picture yields row 0 rather than null, so callers that walk rows must keep
// their own bounds. Null means there is no buffer.
uint8_t* ImageData::GetLineData(int y) const {
  if (!m_pData) return nullptr;
  if (y < 0 || y >= m_Height) y = 0;
  return m_pData + ptrdiff_t(y) * m_BytesPerLine;
}

// Coordinates outside the picture give the address of the first pixel, so GetPixel and
// GetPixelARGB then read that one.
uint8_t* ImageData::GetPixelData(int x, int y) const {
  if (!m_pData || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return m_pData;
  const int bits = BitsPerPixel();
  uint8_t* row = m_pData + ptrdiff_t(y) * m_BytesPerLine;
  if (bits > 7) return row + ptrdiff_t(x) * BytesPerPixel();
  // Several pixels share this byte: at 4 bits, x = 5 gives 20 / 8 = byte 2, and the caller still
  // has to pick out the nibble.
  return row + ptrdiff_t(x) * bits / 8;
}

// Returns the stored value in the picture's own format, an index or packed channels, with no
// conversion. Bytes 10 20 30 (hex) of a 24-bit pixel give 0x302010. Formats below 8 bits are
// logged and give 0.
uint32_t ImageData::GetPixel(int x, int y) const {
  const uint8_t* p = GetPixelData(x, y);
  switch (m_ImageFormat) {
    case IF_INDEXED8:
    case IF_A8: return p ? p[0] : 0;
    case IF_A1R5G5B5:
    case IF_X1R5G5B5:
    case IF_R5G6B5:
    case IF_A4R4G4B4: return p ? Load16(p) : 0;
    case IF_R8G8B8: return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 : 0;
    case IF_X8R8G8B8:
    case IF_A8R8G8B8: return p ? Load32(p) : 0;
    default: DebugLog("ImageData::GetPixel unsupported format %d\n", int(m_ImageFormat)); return 0;
  }
}

// Turns the stored pixel into 8 bits per channel with alpha on top. Formats without alpha come out
// opaque; the colour key is not consulted.
uint32_t ImageData::GetPixelARGB(int x, int y) const {
  const uint8_t* p = GetPixelData(x, y);
  switch (m_ImageFormat) {
    case IF_INDEXED8:
    case IF_A8: {
      const uint32_t i = p ? p[0] : 0;
      return 0xFF000000u | uint32_t(m_Palette.Red(i)) << 16 | uint32_t(m_Palette.Green(i)) << 8 |
             m_Palette.Blue(i);
    }
    case IF_A1R5G5B5:
    case IF_X1R5G5B5: {
      const uint32_t v = p ? Load16(p) : 0;
      uint32_t a = 0xFF000000u;
      // Only A1R5G5B5 gives its top bit a meaning; in X1R5G5B5 that bit is ignored.
      if (m_ImageFormat == IF_A1R5G5B5 && !(v & 0x8000)) a = 0;
      return a | Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
    }
    case IF_R5G6B5: {
      const uint32_t v = p ? Load16(p) : 0;
      // Green has six bits and is scaled by 255 / 63, so 63 gives 255 and 32 gives 129.
      return 0xFF000000u | Widen5(v >> 11) << 16 | (((v >> 5) & 63) * 255 / 63) << 8 |
             Widen5(v & 31);
    }
    case IF_R8G8B8:
      if (!p) return 0xFF000000u;
      return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case IF_X8R8G8B8: return 0xFF000000u | (p ? Load32(p) : 0);
    case IF_A8R8G8B8: return p ? Load32(p) : 0;
    case IF_A4R4G4B4: {
      const uint32_t v = p ? Load16(p) : 0;
      // Multiplying by 0x11 repeats the nibble, so 0xA becomes 0xAA and 15 reaches the full 255.
      return ((v >> 12) & 15) * 0x11 << 24 | ((v >> 8) & 15) * 0x11 << 16 |
             ((v >> 4) & 15) * 0x11 << 8 | (v & 15) * 0x11;
    }
    default: DebugLog("ImageData::GetPixel unsupported format %d\n", int(m_ImageFormat)); return 0;
  }
}

}  // namespace Zor::Graphic
