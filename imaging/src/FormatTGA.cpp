// CFormatTGA: Truevision TGA reader (8 to 32 bits, raw and RLE) and writer (with an alpha mask).
#include "FormatTGA.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "imaging/ChannelWidening.h"
#include "imaging/LoadBudget.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

constexpr uint32_t kFooterSize = 26;
const char kFooterSignature[] = "TRUEVISION-XFILE";

// Reads one colour-map entry of the given size into red, green, blue; sizes without a
// colour layout leave the entry black but are still consumed.
void ReadMapEntry(AbstractImageFileFormat::Reader& in, uint32_t entryBytes, uint8_t rgb[3]) {
  uint8_t e[4] = {0, 0, 0, 0};
  if (entryBytes <= 4) {
    in.Read(e, entryBytes);
  } else {
    in.Skip(entryBytes);
  }
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (entryBytes == 3 || entryBytes == 4) {
    rgb[0] = e[2];
    rgb[1] = e[1];
    rgb[2] = e[0];
  } else if (entryBytes == 2) {
    // 5-bit channels read as every other 5-5-5 pixel of the system reads (bit 15 unused).
    uint32_t v = uint32_t(e[0]) | (uint32_t(e[1]) << 8);
    rgb[0] = uint8_t(Zor::Graphic::Widen5((v >> 10) & 31));
    rgb[1] = uint8_t(Zor::Graphic::Widen5((v >> 5) & 31));
    rgb[2] = uint8_t(Zor::Graphic::Widen5(v & 31));
  }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

CFormatTGA s_FormatTGA;

}  // namespace

CFormatTGA::CFormatTGA()
    : AbstractImageFileFormat("TGA Image", "*.tga", FormatSet(Zor::Graphic::IF_INDEXED8,
                              Zor::Graphic::IF_X1R5G5B5, Zor::Graphic::IF_R8G8B8,
                              Zor::Graphic::IF_X8R8G8B8, Zor::Graphic::IF_A8R8G8B8)) {}

bool CFormatTGA::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

bool CFormatTGA::IsProbeOfType(FileProbe& probe) {
  // A file that does not open is no TGA file, whatever its name.
  if (!probe.Head(0)) return false;
  const uint8_t* tail = probe.Tail(kFooterSize);
  const bool footer = tail && std::memcmp(tail + 8, kFooterSignature, 16) == 0;
  return footer || NameEndsWith(probe.Name(), "TGA");
}

ImageSet* CFormatTGA::ReadFile(const char* fileName) {
  if (!fileName) return nullptr;
  FileProbe probe(fileName, true);
  return ReadProbed(probe);
}

ImageSet* CFormatTGA::ReadProbed(FileProbe& probe) {
  return StreamProbed(probe);
}

// The file stands at its first byte and stays open.
ImageSet* CFormatTGA::ReadOpen(IIOStream& file) {
  const uint64_t fileBytes = file.GetSize();
  uint8_t header[18];
  if (!FileFitsTheLimit("CFormatTGA", fileBytes) || file.ReadBlock(header, 18) != 18) {
    return nullptr;
  }
  Reader in(header, 18);
  uint8_t idLength = in.U8();
  uint8_t mapType = in.U8();
  uint8_t imageType = in.U8();
  uint16_t mapFirst = in.U16();
  uint16_t mapLength = in.U16();
  uint8_t mapEntryBits = in.U8();
  in.U16();
  in.U16();  // origin
  uint16_t width = in.U16();
  uint16_t height = in.U16();
  uint8_t bitsPerPixel = in.U8();
  uint8_t descriptor = in.U8();

  uint32_t format;
  switch (bitsPerPixel) {
    case 8: format = Zor::Graphic::IF_INDEXED8; break;
    case 15:
    case 16: format = Zor::Graphic::IF_X1R5G5B5; break;
    case 24: format = Zor::Graphic::IF_R8G8B8; break;
    case 32: format = Zor::Graphic::IF_A8R8G8B8; break;
    default: return nullptr;
  }
  const uint32_t pixelBytes = bitsPerPixel == 15 ? 2 : bitsPerPixel / 8u;
  const bool rle = imageType == 9 || imageType == 10 || imageType == 11;
  if (!SizeFitsFile("CFormatTGA", int64_t(width) * pixelBytes * height, fileBytes,
                    rle ? RunLengthExpansion : RawExpansion)) {
    return nullptr;
  }

  // The identification and the colour map come before the pixels: read together, the
  // map consumed by its own entry size whatever the pixel depth, so the pixels of a
  // true-colour file that carries a map start in the right place.
  const uint32_t entryBytes = (uint32_t(mapEntryBits) + 7) / 8;
  const uint32_t mapBytes = mapType == 1 ? uint32_t(mapLength) * entryBytes : 0;
  std::vector<uint8_t> prefix(size_t(idLength) + mapBytes);
  if (!prefix.empty()) file.ReadBlock(prefix.data(), uint32_t(prefix.size()));

  ImageData* image = new ImageData;
  if (!image->CreateDataUnfilled(width, height, format)) {
    delete image;
    return nullptr;
  }
  Reader map(prefix.data(), uint32_t(prefix.size()));
  map.Skip(idLength);
  if (mapType == 1) {
    for (uint32_t i = 0; i < mapLength; ++i) {
      uint8_t rgb[3];
      ReadMapEntry(map, entryBytes, rgb);
      if (format == Zor::Graphic::IF_INDEXED8 && mapFirst + i < 256)
        image->m_Palette.SetColor(mapFirst + i, rgb[0], rgb[1], rgb[2]);
    }
  } else if (format == Zor::Graphic::IF_INDEXED8) {
    for (uint32_t i = 0; i < 256; ++i) image->m_Palette.SetColor(i, uint8_t(i), uint8_t(i), uint8_t(i));
  }

  const bool topDown = (descriptor & 0x20) != 0;
  const uint32_t rowBytes = uint32_t(width) * pixelBytes;
  auto rowPointer = [&](uint32_t rowIndex) {
    int y = topDown ? int(rowIndex) : int(height) - 1 - int(rowIndex);
    return image->GetLineData(y);
  };

  // Rows the file does not deliver are 0.
  uint32_t rowsDone = 0;
  uint32_t columnsDone = 0;
  if (rle) {
    const uint64_t rest = fileBytes - 18 - std::min<uint64_t>(fileBytes - 18, prefix.size());
    std::vector<uint8_t> packed;
    if (Zor::Graphic::LoadBudget::Charge(int64_t(rest), "CFormatTGA")) {
      packed.resize(size_t(rest));
      packed.resize(file.ReadBlock(packed.data(), uint32_t(packed.size())));
    }
    Reader data(packed.data(), uint32_t(packed.size()));
    // Packets may cross row ends, and are cut at the last pixel of the picture.
    uint8_t value[4];
    while (rowsDone < height && !data.AtEnd()) {
      const uint8_t t = data.U8();
      uint32_t n = (t & 0x7Fu) + 1u;
      const bool repeat = (t & 0x80) != 0;
      if (repeat) data.Read(value, pixelBytes);
      while (n > 0 && rowsDone < height) {
        const uint32_t piece = std::min(n, uint32_t(width) - columnsDone);
        uint8_t* d = rowPointer(rowsDone) + size_t(columnsDone) * pixelBytes;
        if (repeat) {
          for (uint32_t i = 0; i < piece; ++i, d += pixelBytes) std::memcpy(d, value, pixelBytes);
        } else {
          data.Read(d, piece * pixelBytes);
        }
        n -= piece;
        columnsDone += piece;
        if (columnsDone == width) {
          columnsDone = 0;
          ++rowsDone;
        }
        if (!repeat && data.AtEnd()) break;
      }
    }
  } else if (topDown) {
    // The rows lie in the file as in the picture: one read.
    const uint64_t all = uint64_t(rowBytes) * height;
    const uint32_t got = file.ReadBlock(image->m_pData, uint32_t(all));
    rowsDone = got / rowBytes;
    if (got % rowBytes) {
      std::memset(rowPointer(rowsDone) + got % rowBytes, 0, rowBytes - got % rowBytes);
      ++rowsDone;
    }
  } else {
    // Bottom-up rows come in blocks of rows through a small buffer: one read per row
    // would cost a call into the system each. The block is no larger than the picture, so a
    // small picture does not pay for clearing (and faulting in) a buffer it never fills.
    const uint32_t blockRows =
        std::min<uint32_t>(height, std::max<uint32_t>(1, (256u << 10) / rowBytes));
    std::vector<uint8_t> block(size_t(blockRows) * rowBytes);
    while (rowsDone < height) {
      const uint32_t rows = std::min<uint32_t>(blockRows, height - rowsDone);
      const uint32_t got = file.ReadBlock(block.data(), rows * rowBytes);
      const uint32_t whole = got / rowBytes;
      for (uint32_t i = 0; i < whole; ++i, ++rowsDone) {
        std::memcpy(rowPointer(rowsDone), block.data() + size_t(i) * rowBytes, rowBytes);
      }
      if (whole < rows) {
        const uint32_t part = got % rowBytes;
        if (part) {
          std::memcpy(rowPointer(rowsDone), block.data() + size_t(whole) * rowBytes, part);
          std::memset(rowPointer(rowsDone) + part, 0, rowBytes - part);
          ++rowsDone;
        }
        break;
      }
    }
  }
  if (rowsDone < height && columnsDone) {
    std::memset(rowPointer(rowsDone) + size_t(columnsDone) * pixelBytes, 0,
                size_t(width - columnsDone) * pixelBytes);
    ++rowsDone;
  }
  for (; rowsDone < height; ++rowsDone) std::memset(rowPointer(rowsDone), 0, rowBytes);

  ImageSet* set = new ImageSet;
  set->AddFrame(image, nullptr);
  return set;
}

bool CFormatTGA::Save(const char* fileName, const ImageData* image, const ImageData* mask) {
  if (!CanSave(image) || !HasPixels(image) || image->Width() > 0xFFFF ||
      image->Height() > 0xFFFF)
    return false;
  const uint32_t format = image->GetImageFormat();
  const int width = image->Width();
  const int height = image->Height();

  // The alpha bytes are read from the mask at the image's coordinates, so only an 8-bit
  // picture of the same size can serve.
  const bool useMask = mask && format == Zor::Graphic::IF_R8G8B8;
  if (useMask && (mask->GetImageFormat() != Zor::Graphic::IF_A8 || !HasPixels(mask) ||
                  mask->Width() != width || mask->Height() != height)) {
    DebugLog("CFormatTGA::Save  the mask is not an 8-bit picture of %d x %d.", width, height);
    return false;
  }

  ImageData alphaCopy;
  const ImageData* source = image;
  if (useMask) {
    alphaCopy = *image;
    if (!alphaCopy.ConvertSelfTo(Zor::Graphic::IF_X8R8G8B8)) return false;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = alphaCopy.GetLineData(y);
      const uint8_t* alpha = mask->GetLineData(y);
      for (int x = 0; x < width; ++x) row[4 * x + 3] = alpha[x];
    }
    source = &alphaCopy;
  }

  const bool indexed = format == Zor::Graphic::IF_INDEXED8;
  const bool withMap = indexed && image->m_Palette.Count() > 0;
  uint8_t bitsPerPixel;
  switch (source->GetImageFormat()) {
    case Zor::Graphic::IF_INDEXED8: bitsPerPixel = 8; break;
    case Zor::Graphic::IF_X1R5G5B5: bitsPerPixel = 16; break;
    case Zor::Graphic::IF_R8G8B8: bitsPerPixel = 24; break;
    default: bitsPerPixel = 32; break;
  }
  const uint32_t lineSize = uint32_t(source->LineSize());

  std::vector<uint8_t> out;
  out.reserve(18 + (withMap ? 768 : 0) + size_t(lineSize) * height);
  out.push_back(0);                 // identification length
  out.push_back(withMap ? 1 : 0);   // colour-map type
  out.push_back(indexed ? 1 : 2);   // image type
  Put16(out, 0);                    // first colour-map entry
  Put16(out, withMap ? 256 : 0);
  out.push_back(withMap ? 24 : 0);
  Put16(out, 256);                  // x origin, as the engine has always written it
  Put16(out, 0);
  Put16(out, uint16_t(width));
  Put16(out, uint16_t(height));
  out.push_back(bitsPerPixel);
  out.push_back(0);                 // rows bottom-up
  if (withMap) {
    const Palette& palette = image->m_Palette;
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t* e = i < palette.Count() && palette.m_pEntries ? palette.m_pEntries + size_t(i) * 3
                                                                   : nullptr;
      out.push_back(e ? e[2] : 0);
      out.push_back(e ? e[1] : 0);
      out.push_back(e ? e[0] : 0);
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = source->GetLineData(y);
    out.insert(out.end(), row, row + lineSize);
  }
  return WriteWholeFile(fileName, out);
}
