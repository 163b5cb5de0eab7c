// Reading bitmap font files: header, chunk list and letter images, each size checked
// against the bytes left before anything is allocated.
#include "FontFile.h"

#include "foundation/IIOStream.h"
#include "foundation/Log.h"
#include "imaging/ImageData.h"

namespace {

uint64_t BytesLeft(IIOStream& stream) {
  const uint64_t size = stream.GetSize();
  const uint64_t position = stream.Tell();
  return position < size ? size - position : 0;
}

}  // namespace

int FontFile::DepthOfFormat(uint32_t format) {
  // The indexed formats 11 to 13 would need a palette, which the file does not carry.
  if (format < Zor::Graphic::IF_INDEXED8 || format > Zor::Graphic::IF_A4R4G4B4) return 0;
  return Zor::Graphic::ImageData::DepthFromFormat(format);
}

bool FontFile::Read(IIOStream& stream, uint32_t colorKey) {
  VersionAccepted = false;
  Letters.clear();
  const uint8_t version = stream.ReadU8();
  if (stream.IsEOF() || version != kVersion) {
    DebugLog("XBasicFont::Load - wrong version %u", version);
    return false;
  }
  VersionAccepted = true;
  uint32_t format = stream.ReadU8();
  const uint32_t count = stream.ReadU32();
  if (stream.IsEOF()) {
    DebugLog("XBasicFont::Load - header truncated");
    return false;
  }
  if (format == Zor::Graphic::IF_INDEXED8) format = Zor::Graphic::IF_A8;
  const int depth = DepthOfFormat(format);
  if (depth == 0) {
    DebugLog("XBasicFont::Load - unsupported pixel format %u", format);
    return false;
  }
  Format = format;

  for (;;) {
    const uint32_t id = stream.ReadU32();
    // The end of the data closes the list as a 0 would; reading on would only give zeros.
    if (stream.IsEOF() || id == ChunkEnd) break;
    if (id != ChunkLetters || count == 0) continue;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t code = stream.ReadU32();
      const uint32_t width = stream.ReadU32();
      const uint32_t height = stream.ReadU32();
      if (stream.IsEOF()) {
        DebugLog("XBasicFont::Load - letter %u of %u truncated", i + 1, count);
        return false;
      }
      if (width > kMaxLetterSide || height > kMaxLetterSide) {
        DebugLog("XBasicFont::Load - Letter too big!");
        return false;
      }
      auto image = std::make_unique<Image>();
      const uint64_t rowBytes = (uint64_t(width) * uint32_t(depth) + 7) / 8;
      const uint64_t bytes = rowBytes * height;
      if (bytes > BytesLeft(stream)) {
        // At most 254 x 254 x 4 bytes, so the count fits the format.
        DebugLog("XBasicFont::Load - letter %u needs %u pixel bytes, the file ends first",
                 code, static_cast<unsigned>(bytes));
        return false;
      }
      if (!image->Create(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                         static_cast<uint8_t>(depth), 0, colorKey)) {
        DebugLog("XBasicFont::Load - no memory for letter %u", code);
        return false;
      }
      const uint32_t size = static_cast<uint32_t>(image->DataSize());
      if (size != bytes || (size && stream.ReadBlock(image->m_pData, size) != size)) {
        DebugLog("XBasicFont::Load - letter %u truncated", code);
        return false;
      }
      Letters[code] = std::move(image);
    }
  }
  return true;
}
