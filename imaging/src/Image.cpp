// Image: creation from pixel buffers, sizes, colour key and the IGF writers.
#include "imaging/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/FileStream.h"
#include "foundation/IIOStream.h"
#include "foundation/Log.h"
#include "imaging/ChannelWidening.h"
#include "imaging/ImageData.h"
#include "imaging/Palette.h"

using Zor::Graphic::ImageData;
using Zor::Graphic::Widen5;

namespace {
// Builds legacy images from pixel buffers or bare sizes and writes them out as a small header, raw
// rows and optional trailing blocks. Both constructors go through Create, which drops the old
// buffers, sets the fields and allocates zeroed pixels. Rows are packed without padding, because
// LineSize serves as both stride and row length. Save writes the type and depth, then leaves size,
// key and pixels to SaveAt.
int ImageDepthOfFormat(uint32_t format) {
  switch (format) {
    case Zor::Graphic::IF_X1R5G5B5:
      return 15;  // the buffer calls it 16; legacy images keep 5-5-5 apart from 5-6-5
    case Zor::Graphic::IF_INDEXED8:
    case Zor::Graphic::IF_A1R5G5B5:
    case Zor::Graphic::IF_R5G6B5:
    case Zor::Graphic::IF_R8G8B8:
    case Zor::Graphic::IF_X8R8G8B8:
    case Zor::Graphic::IF_A8R8G8B8:
    case Zor::Graphic::IF_A8:
    case Zor::Graphic::IF_A4R4G4B4:
    case Zor::Graphic::IF_INDEXED4:
    case Zor::Graphic::IF_INDEXED1:
    case Zor::Graphic::IF_INDEXED2:
      return ImageData::DepthFromFormat(format);
    default:
      // Zero tells the constructor that the format has no legacy depth, so it logs and creates
      // nothing.
      return 0;
  }
}
}  // namespace

Image::Image(const ImageData& picture) {
  int depth = ImageDepthOfFormat(picture.m_ImageFormat);
  if (depth == 0) {
    DebugLog("Cannot create image from ImageData Format %d\n",
             static_cast<int>(picture.m_ImageFormat));
    return;
  }
  // Must come before the casts to uint16_t below: a width of 65536 would otherwise wrap to 0.
  if (picture.m_Width < 0 || picture.m_Height < 0 || picture.m_Width > 0xFFFF ||
      picture.m_Height > 0xFFFF) {
    DebugLog("Cannot create image from ImageData of %d x %d", picture.m_Width,
             picture.m_Height);
    return;
  }
  if (!Create(static_cast<uint16_t>(picture.m_Width), static_cast<uint16_t>(picture.m_Height),
              static_cast<uint8_t>(depth), 0, 0))
    return;
  // A picture without pixels still gives an image of its size, left at the zeros from Create.
  if (!picture.m_pData || picture.m_BytesPerLine <= 0) return;
  // The source may pad its rows, so each side steps by its own stride. Three 16-bit pixels take 6
  // bytes here, while a source pitch of 8 puts its second row at byte 8.
  size_t row = std::min(LineSize(), static_cast<size_t>(picture.m_LineSize));
  for (int y = 0; y < m_Height; ++y)
    std::memcpy(m_pData + y * LineSize(),
                picture.m_pData + static_cast<size_t>(y) * picture.m_BytesPerLine, row);
}

Image::Image(uint16_t width, uint16_t height, uint8_t depth, uint32_t reserved,
             uint32_t colorKey) {
  Create(width, height, depth, reserved, colorKey);
}

Image::~Image() { Release(); }

// Clearing the pointers makes repeated calls harmless, as when Create fails and the destructor
// follows. The colour key is kept.
void Image::Release() {
  delete[] m_pData;
  delete[] m_pExtraData;
  m_pData = nullptr;
  m_pExtraData = nullptr;
  m_Depth = 0;
  m_Width = 0;
  m_Height = 0;
  m_ExtraSize = 0;
  m_Reserved = 0;
}

bool Image::Create(uint16_t width, uint16_t height, uint8_t depth, uint32_t reserved,
                   uint32_t colorKey) {
  Release();
  m_Depth = depth;
  m_Width = width;
  m_Height = height;
  m_Reserved = reserved;
  m_ColorKey = colorKey;
  // DataSize reads the depth and size fields, so they are set first; the failure paths below
  // release again to reset them.
  size_t bytes = DataSize();
  if (bytes > static_cast<size_t>(ImageData::MaxBufferBytes)) {
    DebugLog("Image::Create %u x %u at depth %u is too large", width, height, depth);
    Release();
    return false;
  }
  // An empty image counts as success and has a null m_pData.
  if (bytes == 0) return true;
  m_pData = new (std::nothrow) uint8_t[bytes];
  if (!m_pData) {
    DebugLog("Image::Create new failed to alloc %u bytes", static_cast<unsigned>(bytes));
    Release();
    return false;
  }
  std::memset(m_pData, 0, bytes);
  return true;
}

// Depth 15 is stored in two bytes, so 10 pixels take 20 bytes. Depths below 8 round up to whole
// bytes: 10 one-bit pixels take 2.
size_t Image::LineSize() const {
  if (m_Depth == 15) return size_t(2) * m_Width;
  size_t bits = size_t(m_Depth) * m_Width;
  return m_Depth < 8 ? (bits + 7) / 8 : bits / 8;
}

size_t Image::DataSize() const { return LineSize() * m_Height; }

uint32_t Image::GetColorKeyRGB(const Palette* palette) const {
  uint32_t key = m_ColorKey;
  if (m_Depth == 15) {
    uint32_t r = (key >> 10) & 31, g = (key >> 5) & 31, b = key & 31;
    return Widen5(r) << 16 | Widen5(g) << 8 | Widen5(b);
  }
  if (m_Depth == 16) {
    uint32_t r = (key >> 11) & 31, g = (key >> 5) & 63, b = key & 31;
    // Six-bit green is scaled with rounding down: 32 becomes 8160 / 63 = 129.
    return Widen5(r) << 16 | (g * 255 / 63) << 8 | Widen5(b);
  }
  if (palette && (m_Depth == 1 || m_Depth == 2 || m_Depth == 4 || m_Depth == 8))
    return uint32_t(palette->Red(key)) << 16 | uint32_t(palette->Green(key)) << 8 |
           palette->Blue(key);
  // Other depths, and palette depths without a palette, return the stored key unchanged.
  return key;
}

bool Image::SaveAt(IIOStream& stream) const {
  if (!stream.IsOpen()) {
    DebugLog("Fehler: Image.SaveAt Could'nt save Image.");
    return false;
  }
  size_t bytes = DataSize();
  if (bytes > 0 && !m_pData) return false;
  bool ok = stream.WriteU16(m_Width) == 2;
  // The write stands left of && so that it still runs after an earlier failure.
  ok = stream.WriteU16(m_Height) == 2 && ok;
  ok = stream.WriteU32(m_ColorKey) == 4 && ok;
  if (bytes > 0)
    ok = stream.WriteBlock(m_pData, static_cast<uint32_t>(bytes)) == bytes && ok;
  return ok;
}

bool Image::Save(const char* fileName, bool withExtraData, const Palette* palette) const {
  const char* name = fileName ? fileName : "";
  Zor::IO::FileStream file;
  if (!fileName || !file.Open(fileName, 2)) {
    DebugLog("Fehler: Image.Save Could'nt save %s.", name);
    return false;
  }
  // The type byte records which blocks follow the pixels: 5 extra data, 6 palette, 7 both, 1
  // neither.
  uint8_t type = withExtraData ? (palette ? 7 : 5) : (palette ? 6 : 1);
  bool ok = file.WriteU8(type) == 1;
  ok = file.WriteU8(m_Depth) == 1 && ok;
  ok = file.WriteU32(1) == 4 && ok;
  ok = SaveAt(file) && ok;
  if (withExtraData) {
    // Without a buffer a size of 0 is written, so the size field is present whenever the type
    // announces extra data.
    uint32_t size = m_pExtraData ? m_ExtraSize : 0;
    ok = file.WriteU32(size) == 4 && ok;
    if (size) ok = file.WriteBlock(m_pExtraData, size) == size && ok;
  }
  if (palette) {
    // One marker byte plus 256 RGB triples; entry 255 fills bytes 766 to 768.
    uint8_t block[769];
    block[0] = 0;  // marker byte before the entries
    for (uint32_t i = 0; i < 256; ++i) {
      block[1 + i * 3] = palette->Red(i);
      block[2 + i * 3] = palette->Green(i);
      block[3 + i * 3] = palette->Blue(i);
    }
    ok = file.WriteBlock(block, sizeof block) == sizeof block && ok;
  }
  file.Close();
  if (!ok) {
    DebugLog("Fehler: Image.Save Could'nt save %s.", name);
    return false;
  }
  return true;
}
