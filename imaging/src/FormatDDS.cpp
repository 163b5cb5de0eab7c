// CFormatDDS: reads uncompressed A8R8G8B8 DirectDraw Surface files (the top level only).
#include "FormatDDS.h"

#include <cstdint>

#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

constexpr uint32_t kFourCC = 0x04;
constexpr uint32_t kPaletteIndexed8 = 0x10;
constexpr uint32_t kRGB = 0x40;

CFormatDDS s_FormatDDS;

}  // namespace

CFormatDDS::CFormatDDS()
    : AbstractImageFileFormat("DDS Image", "*.dds", AnyPicture) {}

bool CFormatDDS::IsFileOfType(const char* fileName) {
  FileProbe probe(fileName);
  return IsProbeOfType(probe);
}

bool CFormatDDS::IsProbeOfType(FileProbe& probe) { return probe.StartsWith("DDS ", 4); }

ImageSet* CFormatDDS::Decode(const char* fileName, const ByteBuffer& bytes) {
  Reader in(bytes);
  in.U32();  // "DDS ", tested by IsFileOfType
  uint32_t headerSize = in.U32();
  in.U32();  // flags
  uint32_t height = in.U32();
  uint32_t width = in.U32();
  in.U32();  // pitch or linear size
  in.U32();  // depth
  in.U32();  // mipmap count: only the top level is read
  in.Skip(11 * 4);
  in.U32();  // pixel-format size
  uint32_t pfFlags = in.U32();
  uint32_t fourCC = in.U32();
  in.U32();  // bit count
  uint32_t redMask = in.U32();
  in.U32();
  in.U32();  // green and blue masks
  uint32_t alphaMask = in.U32();
  in.Skip(5 * 4);  // caps 1 to 4 and a reserved word
  if (headerSize != 124 || in.WasShort()) return nullptr;

  if (pfFlags & kPaletteIndexed8) {
    DebugLog("Indexed to 8\n");
  } else if (pfFlags & kRGB) {
    DebugLog("rgb\n");
  } else if (pfFlags & kFourCC) {
    DebugLog("Im Moment nicht unterst\xFC" "tztes DDS-Format FourCC (%x) = (%c%c%c%c).\n", pfFlags,
             char(fourCC & 0xFF), char((fourCC >> 8) & 0xFF), char((fourCC >> 16) & 0xFF),
             char(fourCC >> 24));
    return nullptr;
  } else {
    DebugLog("Im Moment nicht unterst\xFC" "tztes DDS-Format (%x).\n", pfFlags);
    return nullptr;
  }

  if (!(pfFlags & kRGB) || redMask != 0x00FF0000 || alphaMask != 0xFF000000) {
    DebugLog("Im Moment nicht unterst\xFC" "tztes DDS-Format.\n");
    return nullptr;
  }
  // Sizes of 2^31 and more do not fit the picture's fields; CreateData refuses them too.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      !SizeFitsFile("CFormatDDS", int64_t(width) * 4 * int64_t(height), bytes.Size,
                    RawExpansion))
    return nullptr;
  ImageData* image = new ImageData;
  if (!image->CreateData(int(width), int(height), Zor::Graphic::IF_A8R8G8B8)) {
    delete image;
    return nullptr;
  }
  for (int y = 0; y < int(height); ++y) in.Read(image->GetLineData(y), uint32_t(image->LineSize()));
  ImageSet* set = new ImageSet;
  set->AddFrame(image, nullptr);
  return set;
}

// No DDS writer exists: nothing is written, so the save must not report success (the
// manager's SaveImage then answers false for formats no writing codec takes).
bool CFormatDDS::Save(const char*, const ImageData*, const ImageData*) { return false; }
