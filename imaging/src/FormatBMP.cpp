// CFormatBMP: Windows bitmap reader (1 to 32 bits, RLE4, RLE8, bit fields) and writer.
#include "FormatBMP.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// The run-length decoders share one cursor: x may run past the row, and rows are counted
// in the file's order, so both stay clipped to the picture before any pixel is written.
struct RleCursor {
  ImageData* image;
  bool bottomUp;
  int64_t x = 0;
  int64_t row = 0;  // rows done in the file's order

  bool Done() const { return row >= image->Height(); }
  void Put(uint8_t index, bool nibbles) {
    if (x >= 0 && x < image->Width() && !Done()) {
      int y = bottomUp ? int(image->Height() - 1 - row) : int(row);
      uint8_t* line = image->m_pData + size_t(y) * size_t(image->m_BytesPerLine);
      if (nibbles) {
        uint8_t& byte = line[x / 2];
        byte = (x & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F))
                       : uint8_t((byte & 0x0F) | (index << 4));
      } else {
        line[x] = index;
      }
    }
    // Past the row nothing more is drawn until the next end-of-row code; stopping the
    // count there keeps x from growing without bound on hostile files.
    if (x <= image->Width()) ++x;
  }
  // count 8-bit pixels at once, from pixels (a literal) or all equal to value (a run):
  // the same pixels and the same x as count calls of Put.
  void PutBytes(const uint8_t* pixels, uint8_t value, int count) {
    const int64_t width = image->Width();
    if (!Done() && x < width) {
      const int64_t n = std::min<int64_t>(count, width - x);
      const int y = bottomUp ? int(image->Height() - 1 - row) : int(row);
      uint8_t* line = image->m_pData + size_t(y) * size_t(image->m_BytesPerLine) + x;
      if (pixels) {
        std::memcpy(line, pixels, size_t(n));
      } else {
        std::memset(line, value, size_t(n));
      }
    }
    if (x <= width) x = std::min<int64_t>(x + count, width + 1);
  }
};

void DecodeRle(AbstractImageFileFormat::Reader& in, ImageData* image, bool bottomUp,
               bool nibbles) {
  RleCursor cursor{image, bottomUp};
  while (!in.AtEnd() && !cursor.Done()) {
    uint8_t count = in.U8();
    uint8_t value = in.U8();
    if (count > 0 && !nibbles) {
      cursor.PutBytes(nullptr, value, count);
      continue;
    }
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        uint8_t index = nibbles ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
        cursor.Put(index, nibbles);
      }
      continue;
    }
    if (value == 0) {  // end of row
      cursor.x = 0;
      ++cursor.row;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // delta
      uint8_t dx = in.U8();
      uint8_t dy = in.U8();
      cursor.x += dx;
      if (cursor.x > image->Width()) cursor.x = image->Width();
      cursor.row += dy;
    } else {  // literal pixels, padded to an even byte count
      uint32_t bytes = nibbles ? (uint32_t(value) + 1) / 2 : value;
      uint8_t literal[256];
      in.Read(literal, bytes);
      if (!nibbles) {
        cursor.PutBytes(literal, 0, value);
        if (bytes & 1) in.Skip(1);
        continue;
      }
      for (int i = 0; i < value; ++i) {
        uint8_t index = nibbles ? ((i & 1) ? (literal[i / 2] & 0x0F) : (literal[i / 2] >> 4))
                                : literal[i];
        cursor.Put(index, nibbles);
      }
      if (bytes & 1) in.Skip(1);
    }
  }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

CFormatBMP s_FormatBMP;

}  // namespace

CFormatBMP::CFormatBMP()
    : AbstractImageFileFormat("BMP Image", "*.bmp", FormatSet(Zor::Graphic::IF_INDEXED8,
                              Zor::Graphic::IF_X1R5G5B5, Zor::Graphic::IF_R8G8B8,
                              Zor::Graphic::IF_X8R8G8B8, Zor::Graphic::IF_INDEXED4,
                              Zor::Graphic::IF_INDEXED1)) {}

bool CFormatBMP::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

bool CFormatBMP::IsProbeOfType(FileProbe& probe) { return probe.StartsWith("BM", 2); }

ImageSet* CFormatBMP::Decode(const char* fileName, const ByteBuffer& bytes) {
  Reader in(bytes);

  in.U16();  // "BM", tested by IsFileOfType
  in.U32();  // file size
  in.U32();  // reserved
  uint32_t dataOffset = in.U32();
  uint32_t headerSize = in.U32();
  int32_t width = in.I32();
  int32_t height = in.I32();
  in.U16();  // planes
  uint16_t bitCount = in.U16();
  uint32_t compression = in.U32();
  in.U32();  // image size
  in.U32();
  in.U32();  // resolutions
  uint32_t colorsUsed = in.U32();
  in.U32();  // important colours
  if (in.WasShort()) {
    DebugLog("CFormatBMP::Load  %s is too short for a bitmap header.", fileName);
    return nullptr;
  }

  uint32_t format;
  uint32_t paletteEntries = 0;
  switch (bitCount) {
    case 1: format = Zor::Graphic::IF_INDEXED1; paletteEntries = 2; break;
    case 4: format = Zor::Graphic::IF_INDEXED4; paletteEntries = 16; break;
    case 8: format = Zor::Graphic::IF_INDEXED8; paletteEntries = colorsUsed ? colorsUsed : 256; break;
    case 16: format = Zor::Graphic::IF_X1R5G5B5; break;
    case 24: format = Zor::Graphic::IF_R8G8B8; break;
    case 32: format = Zor::Graphic::IF_X8R8G8B8; break;
    default:
      DebugLog("CFormatBMP::Load  biBitCount %d not supported yet.\n", bitCount);
      return nullptr;
  }
  // Headers shorter than the information header (the old core header) lay out width and
  // height differently; reading them as 40 bytes would give nonsense sizes.
  if (headerSize < kInfoHeaderSize) {
    DebugLog("CFormatBMP::Load  header size %u not supported.", headerSize);
    return nullptr;
  }
  if (width <= 0 || height == 0 || height == INT_MIN) {
    DebugLog("CFormatBMP::Load  bad size %d x %d.", width, height);
    return nullptr;
  }
  const bool bottomUp = height > 0;
  const int rows = bottomUp ? height : -height;
  const bool rle8 = bitCount == 8 && compression == 1;
  const bool rle4 = bitCount == 4 && compression == 2;

  const int lineSize = ImageData::LineSizeFor(format, width);
  if (!SizeFitsFile("CFormatBMP", int64_t(lineSize) * rows, bytes.Size,
                    (rle8 || rle4) ? RunLengthExpansion : RawExpansion))
    return nullptr;

  // Bit-field masks follow the 40 bytes of the information header; V4 and V5 headers hold
  // them at the same place. Only 16-bit files look at them.
  bool rgb565 = false;
  if (bitCount == 16 && compression == 3) {
    in.SeekTo(kFileHeaderSize + kInfoHeaderSize);
    rgb565 = in.U32() == 0xF800;
  }

  // Run-length pictures start blank (runs may skip pixels); raw rows are all written below.
  ImageData* image = new ImageData;
  const uint32_t pictureFormat = rgb565 ? Zor::Graphic::IF_R5G6B5 : format;
  if (!((rle8 || rle4) ? image->CreateData(width, rows, pictureFormat)
                       : image->CreateDataUnfilled(width, rows, pictureFormat))) {
    delete image;
    return nullptr;
  }

  // The palette starts after the header as the file sizes it (V4 and V5 headers are 108
  // and 124 bytes); a larger colours-used value than the picture can hold would otherwise
  // mean billions of entries to read.
  uint64_t paletteStart = uint64_t(kFileHeaderSize) + headerSize;
  if (compression == 3 && headerSize == kInfoHeaderSize) paletteStart += 12;
  in.SeekTo(paletteStart);
  if (paletteEntries > 256) {
    DebugLog("CFormatBMP::Load  biClrUsed %u, only 256 colours read.", paletteEntries);
  }
  uint32_t entriesRead = paletteEntries > 256 ? 256 : paletteEntries;
  for (uint32_t i = 0; i < entriesRead; ++i) {
    uint8_t b = in.U8();
    uint8_t g = in.U8();
    uint8_t r = in.U8();
    in.U8();
    image->m_Palette.SetColor(i, r, g, b);
  }

  // The pixels lie at the header's data offset; only a file whose offset points outside
  // the file falls back to the bytes right after the palette.
  uint64_t pixelStart = paletteStart + uint64_t(paletteEntries) * 4;
  if (dataOffset >= kFileHeaderSize + kInfoHeaderSize && dataOffset < bytes.Size)
    pixelStart = dataOffset;
  in.SeekTo(pixelStart);

  if (rle8 || rle4) {
    DecodeRle(in, image, bottomUp, rle4);
  } else {
    // Rows past the end of the file read as 0.
    const uint32_t padding = (4 - lineSize % 4) % 4;
    for (int r = 0; r < rows; ++r) {
      int y = bottomUp ? rows - 1 - r : r;
      in.Read(image->GetLineData(y), uint32_t(lineSize));
      in.Skip(padding);
    }
  }

  if (rgb565 && !image->ConvertSelfTo(Zor::Graphic::IF_X1R5G5B5)) {
    delete image;
    return nullptr;
  }

  ImageSet* set = new ImageSet;
  set->AddFrame(image, nullptr);
  return set;
}

bool CFormatBMP::Save(const char* fileName, const ImageData* image, const ImageData*) {
  if (!CanSave(image) || !HasPixels(image)) return false;
  const uint32_t format = image->GetImageFormat();
  const uint16_t bitCount = format == Zor::Graphic::IF_X1R5G5B5 ? 16 : uint16_t(image->BitsPerPixel());
  const int width = image->Width();
  const int height = image->Height();
  const uint32_t lineSize = uint32_t(image->LineSize());
  const uint32_t padding = (4 - lineSize % 4) % 4;

  // Readers take a colours-used value of 0 as a full palette, so the count of entries
  // written is stored; an empty palette is written as a black one of full size.
  uint32_t entries = 0;
  if (bitCount <= 8) {
    const uint32_t full = 1u << bitCount;
    entries = image->m_Palette.Count();
    if (entries == 0 || entries > full) entries = full;
  }

  std::vector<uint8_t> out;
  out.reserve(54 + entries * 4 + size_t(lineSize + padding) * size_t(height));
  out.push_back('B');
  out.push_back('M');
  Put32(out, 0);  // file size, set below
  Put32(out, 0);
  Put32(out, 0);  // data offset, set below
  Put32(out, kInfoHeaderSize);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, bitCount);
  Put32(out, 0);  // no compression
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, entries);
  Put32(out, 0);

  const Palette& palette = image->m_Palette;
  for (uint32_t i = 0; i < entries; ++i) {
    bool known = i < palette.Count() && palette.m_pEntries;
    const uint8_t* e = known ? palette.m_pEntries + size_t(i) * 3 : nullptr;
    out.push_back(e ? e[2] : 0);
    out.push_back(e ? e[1] : 0);
    out.push_back(e ? e[0] : 0);
    out.push_back(0);
  }
  const uint32_t dataOffset = uint32_t(out.size());

  // Only the pixels of each row are written, whatever padding the picture's pitch has.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = image->m_pData + size_t(y) * size_t(image->m_BytesPerLine);
    out.insert(out.end(), row, row + lineSize);
    out.insert(out.end(), padding, 0);
  }
  Set32(out, 2, uint32_t(out.size()));
  Set32(out, 10, dataOffset);
  return WriteWholeFile(fileName, out);
}
