// CFormatIcon: icon directory, the 4-, 8- and 24-bit bitmap decoders, the 8-bit icon writer.
#include "FormatICO.h"

#include <cstring>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

// Little-endian whatever the host's byte order. The caller must have checked that two bytes are
// there.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would overflow
// a signed int.
uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps the low 16 bits and drops the rest, lowest byte first.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Bitmap rows are padded to a multiple of 4 bytes.
uint64_t Padded(uint64_t bytes) { return (bytes + 3) / 4 * 4; }

ImageSet* Damaged(const char* fileName, const char* fault) {
  DebugLog("Icon %s: %s", fileName, fault);
  return nullptr;
}

}  // namespace

CFormatIcon::CFormatIcon()
    : AbstractImageFileFormat("Icon Image", "*.ico", FormatSet(Zor::Graphic::IF_INDEXED8)) {}

bool CFormatIcon::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

// The name is tested first, so the head of a file with another ending is not asked for here. Bytes
// 0 and 1 are not checked.
bool CFormatIcon::IsProbeOfType(FileProbe& probe) {
  if (!NameEndsWith(probe.Name(), "ICO")) return false;
  const uint8_t* head = probe.Head(4);
  return head && U16At(head + 2) == 1;
}

// Works in two stages: every size is checked against the file before anything is allocated, then
// one pointer walks through palette, colour rows and AND rows in file order.
ImageSet* CFormatIcon::Decode(const char* fileName, const ByteBuffer& file) {
  const uint8_t* data = file.Data;
  const uint64_t size = file.Size;
  if (size < 6 || U16At(data + 2) != 1) return nullptr;

  const uint16_t count = U16At(data + 4);
  if (count < 1) return Damaged(fileName, "no pictures in the directory");
  if (size < 6 + 16) return Damaged(fileName, "directory cut short");
  const uint8_t* entry = data + 6;
  const uint8_t colors = entry[2];
  const uint16_t entryBits = U16At(entry + 6);
  const uint32_t offset = U32At(entry + 12);

  // The directory's colour count or bit count picks the decoder; 0 leaves it to the
  // bitmap header.
  const int entryDepth = colors == 16 ? 4 : entryBits;
  // A colour count of 16 wins over the bit count: 16 colours with a bit count of 0 give 4.
  if (entryDepth != 0 && entryDepth != 4 && entryDepth != 8 && entryDepth != 24) {
    DebugLog("Icon %d unsupported\n", entryBits);
    return nullptr;
  }
  // The sum is made in 64 bits because an offset near 4 GB would wrap in 32 and pass. The 40 bytes
  // cover every header field read below.
  if (uint64_t(offset) + 40 > size) return Damaged(fileName, "picture data outside the file");
  const uint8_t* header = data + offset;
  const uint32_t headerSize = U32At(header);
  const int32_t headerWidth = static_cast<int32_t>(U32At(header + 4));
  const int32_t headerHeight = static_cast<int32_t>(U32At(header + 8));
  const uint16_t depth = U16At(header + 14);
  // The rows' layout follows the bitmap header, whatever the directory claimed.
  if (depth != 4 && depth != 8 && depth != 24) {
    DebugLog("Header sagt %d bpp\n", depth);
    return nullptr;
  }
  if (headerSize < 40 || uint64_t(offset) + headerSize > size) {
    return Damaged(fileName, "bad bitmap header");
  }
  const int width = headerWidth;
  // The header's height counts the colour rows and the AND rows together, so 64 means a 32-row
  // picture. Negative heights, and a height of 1, are refused below.
  const int height = headerHeight / 2;
  if (width <= 0 || height <= 0) return Damaged(fileName, "bad picture size");

  const uint32_t paletteEntries = depth == 4 ? 16 : depth == 8 ? 256 : 0;
  const uint64_t colorRow = Padded((uint64_t(width) * depth + 7) / 8);
  const uint64_t andRow = Padded((uint64_t(width) + 7) / 8);
  const uint64_t start = uint64_t(offset) + headerSize;
  // For 32 x 32 at 4 bits: 64 palette bytes plus (16 + 4) * 32 = 640 row bytes, 704 in all. Width
  // stays below 2^31 and height below 2^30, so the product fits 64 bits.
  const uint64_t needed = uint64_t(paletteEntries) * 4 + (colorRow + andRow) * height;
  if (start + needed > size) return Damaged(fileName, "picture data cut short");

  ImageData* picture = new ImageData;
  ImageData* mask = new ImageData;
  const uint32_t format = depth == 24 ? Zor::Graphic::IF_R8G8B8 : Zor::Graphic::IF_INDEXED8;
  if (!picture->CreateData(width, height, format) ||
      !mask->CreateData(width, height, Zor::Graphic::IF_INDEXED8)) {
    delete picture;
    delete mask;
    return Damaged(fileName, "picture too large");
  }
  // The mask starts fully opaque; the AND loop below only clears pixels.
  std::memset(mask->m_pData, 255, size_t(mask->m_BytesPerLine) * height);

  const uint8_t* p = data + start;
  for (uint32_t i = 0; i < paletteEntries; ++i, p += 4) {
    picture->m_Palette.SetColor(i, p[2], p[1], p[0]);
  }
  // No pixel of a 4-bit picture refers to this entry, as their indices end at 15.
  if (depth == 4) picture->m_Palette.SetColor(255, 255, 255, 255);

  // Rows are stored bottom row first, so y falls while p rises. When the loop ends, p stands at
  // the first AND row.
  for (int y = height - 1; y >= 0; --y, p += colorRow) {
    uint8_t* row = picture->GetLineData(y);
    if (depth == 4) {
      // Odd widths end in a half-used byte: (width + 1) / 2 bytes carry the row.
      for (int x = 0; x < width; ++x) {
        // The high half is the left pixel: 0x3A gives 3, then 10.
        row[x] = (x & 1) ? (p[x / 2] & 0x0F) : (p[x / 2] >> 4);
      }
    } else {
      std::memcpy(row, p, size_t(width) * (depth / 8));
    }
  }
  // Every AND row holds (width + 7) / 8 bytes, so the last width mod 8 columns are masked
  // as well.
  for (int y = height - 1; y >= 0; --y, p += andRow) {
    uint8_t* row = mask->GetLineData(y);
    for (int x = 0; x < width; ++x) {
      // The top bit is the leftmost pixel: x = 10 tests 0x20 in byte 1.
      if (p[x / 8] & (0x80 >> (x % 8))) row[x] = 0;
    }
  }

  ImageSet* set = new ImageSet;
  set->AddFrame(picture, mask);
  return set;
}

bool CFormatIcon::Save(const char* fileName, const ImageData* image, const ImageData* mask) {
  if (!fileName || !CanSave(image) || !image->m_pData) return false;
  const int width = image->Width();
  const int height = image->Height();

  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, 1);
  // 256 pixels are stored as 0 in the one-byte sizes of the directory.
  out.push_back(uint8_t(width));
  out.push_back(uint8_t(height));
  out.push_back(0);  // colour count
  out.push_back(0);
  PutU16(out, 0);    // planes
  PutU16(out, 0);    // bit count
  // These two fields sit at bytes 14 and 18, where the loop near the end fills them in.
  PutU32(out, 0);    // data size, set below
  PutU32(out, 0);    // data offset, set below
  const size_t dataStart = out.size();

  PutU32(out, 40);
  PutU32(out, uint32_t(width));
  // Doubled to count the AND rows too; Decode halves it again.
  PutU32(out, uint32_t(height) * 2);
  PutU16(out, 1);
  PutU16(out, 8);
  for (int i = 0; i < 6; ++i) PutU32(out, 0);

  for (uint32_t i = 0; i < 256; ++i) {
    out.push_back(image->m_Palette.Blue(i));
    out.push_back(image->m_Palette.Green(i));
    out.push_back(image->m_Palette.Red(i));
    out.push_back(0);
  }

  // Outside the mask's own size a pixel counts as opaque.
  auto opaque = [mask](int x, int y) {
    if (!mask || x >= mask->Width() || y >= mask->Height() || !mask->m_pData) return true;
    return mask->GetPixel(x, y) != 0;
  };
  const size_t colorPad = size_t(Padded(uint64_t(width))) - size_t(width);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = image->GetLineData(y);
    // Pixels the mask hides are written as index 0. Without a mask each pixel keeps its index,
    // colour-keyed ones included.
    for (int x = 0; x < width; ++x) out.push_back(opaque(x, y) ? row[x] : 0);
    out.insert(out.end(), colorPad, 0);
  }

  const size_t andRow = size_t(Padded((uint64_t(width) + 7) / 8));
  const bool keyed = image->m_ColorKeyUsed != 0;
  for (int y = height - 1; y >= 0; --y) {
    // Kept as an index, not a pointer, because the insert may move the vector's storage.
    const size_t rowStart = out.size();
    out.insert(out.end(), andRow, 0);
    const uint8_t* row = image->GetLineData(y);
    for (int x = 0; x < width; ++x) {
      // A given mask decides alone; the colour key counts only without one.
      const bool transparent = mask ? !opaque(x, y) : keyed && row[x] == image->m_ColorKey;
      if (transparent) out[rowStart + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }

  const uint32_t dataSize = uint32_t(out.size() - dataStart);
  for (int i = 0; i < 4; ++i) {
    out[14 + i] = uint8_t(dataSize >> (8 * i));
    out[18 + i] = uint8_t(uint32_t(dataStart) >> (8 * i));
  }

  Zor::IO::FileStream file;
  // The icon is complete in memory by now, so a refused picture never touches the file.
  if (!file.Open(fileName, 2)) return false;
  const bool ok = file.WriteBlock(out.data(), uint32_t(out.size())) == out.size();
  file.Close();
  return ok;
}

namespace {
CFormatIcon g_FormatIcon;
}
