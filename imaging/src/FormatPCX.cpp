// CFormatPCX: ZSoft PCX version 5, run-length encoded, 8 bits: a palette plane or three RGB planes.
#include "FormatPCX.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kPaletteTrailer = 769;  // the byte 12 and 256 x red, green, blue

// Fills one scan line. A run that would pass the end of the line is cut there: scan lines
// of a valid file never share a run, and a damaged count must not write past the buffer.
void DecodeScanLine(AbstractImageFileFormat::Reader& in, std::vector<uint8_t>& line) {
  size_t filled = 0;
  while (filled < line.size() && !in.AtEnd()) {
    uint8_t c = in.U8();
    uint32_t count = 1;
    uint8_t value = c;
    if ((c & 0xC0) == 0xC0) {
      count = c & 0x3F;
      value = in.U8();
    }
    for (uint32_t i = 0; i < count && filled < line.size(); ++i) line[filled++] = value;
  }
  for (; filled < line.size(); ++filled) line[filled] = 0;
}

void EmitRun(std::vector<uint8_t>& out, uint8_t value, uint32_t count) {
  if (count > 1 || value > 191) {
    out.push_back(uint8_t(0xC0 + count));
    out.push_back(value);
  } else {
    out.push_back(value);
  }
}

// One row's planes form one stream: runs may cross from one plane into the next.
void EncodeScanLine(const std::vector<uint8_t>& line, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < line.size()) {
    uint8_t value = line[i];
    uint32_t count = 1;
    while (i + count < line.size() && count < 63 && line[i + count] == value) ++count;
    EmitRun(out, value, count);
    i += count;
  }
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

CFormatPCX s_FormatPCX;

}  // namespace

CFormatPCX::CFormatPCX()
    : AbstractImageFileFormat("PCX Image", "*.pcx", FormatSet(Zor::Graphic::IF_INDEXED8,
                              Zor::Graphic::IF_R8G8B8)) {}

bool CFormatPCX::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

bool CFormatPCX::IsProbeOfType(FileProbe& probe) {
  const uint8_t manufacturer = 10;
  return probe.StartsWith(&manufacturer, 1);
}

ImageSet* CFormatPCX::Decode(const char* fileName, const ByteBuffer& bytes) {
  Reader in(bytes);
  uint8_t manufacturer = in.U8();
  in.U8();  // version
  in.U8();  // encoding
  uint8_t bitsPerPixel = in.U8();
  uint16_t xmin = in.U16();
  uint16_t ymin = in.U16();
  uint16_t xmax = in.U16();
  uint16_t ymax = in.U16();
  in.Skip(4 + 48 + 1);  // resolutions, 16-colour palette, reserved
  uint8_t planes = in.U8();
  uint16_t bytesPerLine = in.U16();
  in.SeekTo(kHeaderSize);
  if (in.WasShort() || manufacturer != 10 || bitsPerPixel != 8) return nullptr;

  if (xmax < xmin || ymax < ymin) {
    DebugLog("CFormatPCX::Load  bad window %u,%u - %u,%u.", xmin, ymin, xmax, ymax);
    return nullptr;
  }
  const int width = xmax - xmin + 1;
  const int height = ymax - ymin + 1;
  // Other plane counts have no pixel layout here; a line shorter than the picture's row
  // would be copied past its end.
  if (planes != 1 && planes != 3) {
    DebugLog("CFormatPCX::Load  %u planes not supported.", planes);
    return nullptr;
  }
  if (bytesPerLine < width) {
    DebugLog("CFormatPCX::Load  %u bytes per line for a width of %d.", bytesPerLine, width);
    return nullptr;
  }
  const uint32_t format = planes == 3 ? Zor::Graphic::IF_R8G8B8 : Zor::Graphic::IF_INDEXED8;
  if (!SizeFitsFile("CFormatPCX", int64_t(width) * planes * height, bytes.Size,
                    RunLengthExpansion))
    return nullptr;

  ImageData* image = new ImageData;
  if (!image->CreateData(width, height, format)) {
    delete image;
    return nullptr;
  }
  std::vector<uint8_t> line(size_t(bytesPerLine) * planes);
  for (int y = 0; y < height; ++y) {
    DecodeScanLine(in, line);
    uint8_t* row = image->GetLineData(y);
    if (planes == 1) {
      std::copy(line.begin(), line.begin() + width, row);
    } else {
      for (int x = 0; x < width; ++x) {
        row[3 * x + 2] = line[x];
        row[3 * x + 1] = line[bytesPerLine + x];
        row[3 * x + 0] = line[2 * size_t(bytesPerLine) + x];
      }
    }
    if (in.AtEnd()) break;
  }

  if (bytes.Size >= kPaletteTrailer) {
    in.SeekTo(bytes.Size - kPaletteTrailer);
    if (in.U8() == 12) {
      for (uint32_t i = 0; i < 256; ++i) {
        uint8_t r = in.U8();
        uint8_t g = in.U8();
        uint8_t b = in.U8();
        image->m_Palette.SetColor(i, r, g, b);
      }
    }
  }
  ImageSet* set = new ImageSet;
  set->AddFrame(image, nullptr);
  return set;
}

bool CFormatPCX::Save(const char* fileName, const ImageData* image, const ImageData*) {
  if (!CanSave(image) || !HasPixels(image) || image->Width() > 0x10000 ||
      image->Height() > 0x10000)
    return false;
  const int width = image->Width();
  const int height = image->Height();
  const bool rgb = image->GetImageFormat() == Zor::Graphic::IF_R8G8B8;

  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + kPaletteTrailer + size_t(width) * height * (rgb ? 3 : 1));
  out.push_back(10);
  out.push_back(5);
  out.push_back(1);
  out.push_back(8);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint16_t(width - 1));
  Put16(out, uint16_t(height - 1));
  Put16(out, 72);
  Put16(out, 72);
  out.insert(out.end(), 48, 0);
  out.push_back(0);
  out.push_back(rgb ? 3 : 1);
  // Bytes per line is the width even when odd; readers accept it.
  Put16(out, uint16_t(width));
  Put16(out, 1);
  out.insert(out.end(), 58, 0);

  std::vector<uint8_t> line(size_t(width) * (rgb ? 3 : 1));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image->GetLineData(y);
    if (rgb) {
      for (int x = 0; x < width; ++x) {
        line[x] = row[3 * x + 2];
        line[width + x] = row[3 * x + 1];
        line[2 * size_t(width) + x] = row[3 * x];
      }
    } else {
      std::copy(row, row + width, line.begin());
    }
    EncodeScanLine(line, out);
  }

  const Palette& palette = image->m_Palette;
  if (palette.Count() > 0) {
    out.push_back(12);
    for (uint32_t i = 0; i < 256; ++i) {
      out.push_back(palette.Red(i));
      out.push_back(palette.Green(i));
      out.push_back(palette.Blue(i));
    }
  }
  return WriteWholeFile(fileName, out);
}
