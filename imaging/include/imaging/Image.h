// Image: the legacy bitmap record (depth, size, pixels, extra data, colour key).
#pragma once

#include <cstddef>
#include <cstdint>

class IIOStream;
class Palette;

namespace Zor::Graphic {
class ImageData;
}

// Built into the executable and the renderer plug-in from this one source; the fields
// keep this order. Rows are top row first without padding; depth 15 takes two bytes a
// pixel, the depths below 8 pack several pixels into a byte.
class Image {
 public:
  uint8_t m_Depth = 0;              // bits per pixel: 1, 2, 4, 8, 15, 16, 24 or 32
  uint8_t* m_pExtraData = nullptr;  // optional extra-data block
  uint8_t* m_pData = nullptr;       // pixel rows
  uint16_t m_Width = 0;
  uint16_t m_Height = 0;
  uint32_t m_ExtraSize = 0;  // bytes in the extra-data block
  uint32_t m_Reserved = 0;   // kept and passed on, never interpreted
  uint32_t m_ColorKey = 0;   // in the image's own pixel value

  Image() = default;
  // A copy of a picture of formats 1 to 9 and 11 to 13 (format 3 as depth 15); any other
  // format, or a picture too large for an image, logs and leaves the image empty.
  explicit Image(const Zor::Graphic::ImageData& picture);
  Image(uint16_t width, uint16_t height, uint8_t depth, uint32_t reserved,
        uint32_t colorKey);
  // Frees pixels and extra data.
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Zeroed pixels of the new size; old pixels and extra data are freed. False, with a log
  // line and an empty image, when the pixels would pass ImageData::MaxBufferBytes or
  // cannot be allocated.
  bool Create(uint16_t width, uint16_t height, uint8_t depth, uint32_t reserved = 0,
              uint32_t colorKey = 0);
  // Frees pixels and extra data; the image is empty afterwards.
  void Release();

  size_t LineSize() const;
  size_t DataSize() const;

  // The key as 0x00RRGGBB: 15 and 16 bits widened to 8-bit channels; with a palette, the
  // entry of the key for depths up to 8; otherwise the key as stored.
  uint32_t GetColorKeyRGB(const Palette* palette = nullptr) const;

  // u16 width, u16 height, u32 colour key, the pixels. False when the stream is not open
  // or a write comes up short.
  bool SaveAt(IIOStream& stream) const;
  // An IGF file of type 1, 5 (extra data), 6 (palette) or 7 (both).
  bool Save(const char* fileName, bool withExtraData, const Palette* palette) const;
};
