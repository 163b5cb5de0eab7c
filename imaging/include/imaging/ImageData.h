// ImageData: the pixel buffer of the imaging library, and the pixel-format numbers.
#pragma once

#include <cstdint>

#include "imaging/Palette.h"

namespace Zor::Graphic {

// Pixel-format numbers, shared by the whole system and mapped to Direct3D formats by the
// renderer. Pixel values are little-endian in memory.
enum ImageFormat : uint32_t {
  IF_UNKNOWN = 0,
  IF_INDEXED8 = 1,   // one byte, palette index
  IF_A1R5G5B5 = 2,   // bit 15 alpha, 14-10 red, 9-5 green, 4-0 blue
  IF_X1R5G5B5 = 3,   // as IF_A1R5G5B5, bit 15 unused; reports 15 bits per pixel
  IF_R5G6B5 = 4,     // 15-11 red, 10-5 green, 4-0 blue
  IF_R8G8B8 = 5,     // bytes blue, green, red
  IF_X8R8G8B8 = 6,   // 0xXXRRGGBB
  IF_A8R8G8B8 = 7,   // 0xAARRGGBB
  IF_A8 = 8,         // one alpha byte (masks)
  IF_A4R4G4B4 = 9,   // 15-12 alpha, 11-8 red, 7-4 green, 3-0 blue
  IF_INDEXED4 = 11,  // two pixels a byte, the left one in the high nibble
  IF_INDEXED1 = 12,  // eight pixels a byte, the left one in bit 7
  IF_INDEXED2 = 13,  // four pixels a byte, the left one in bits 7-6
  // Only reported by the renderer for back-buffer formats; no pixel operation knows them.
  IF_A2B10G10R10 = 14,
  IF_A2R10G10B10 = 15,
};

// Both the executable and the renderer plug-in compile this class from this one source and
// hand objects to each other, so the field order and the order of the virtual operations
// below are a contract between the two modules: change neither.
class ImageData {
 public:
  // Empty: no data, format 0, empty palette, not owning, no colour key.
  ImageData();
  // A deep copy whose pitch is its own line size, whatever the source's pitch.
  ImageData(const ImageData& other);
  // As the copy constructor, through the virtual CreateData. Self-assignment does nothing.
  ImageData& operator=(const ImageData& other);

  // Frees owned pixel memory; borrowed memory is left alone.
  virtual ~ImageData();
  // Converts the whole image in place (x, y 0 and w, h 0 or the image's size);
  // bytesPerLine 0 means the new format's line size. On any failure the picture is kept
  // as it was. The colour key is 0x00RRGGBB and is stored as the image's key afterwards.
  virtual bool ConvertSelfTo(uint32_t format, int bytesPerLine = 0, uint8_t useColorKey = 0,
                             uint32_t colorKey = 0, int x = 0, int y = 0, int w = 0, int h = 0);
  // Borrows externalData (never freed by this object); bytesPerLine 0 means the line size.
  // Palette and colour key are untouched.
  virtual void SetData(int width, int height, int bytesPerLine, uint32_t format,
                       uint8_t* externalData);
  // Owns a zeroed buffer of height x pitch bytes; bytesPerLine 0 means the line size.
  // Gives the indexed formats a black palette of their size and empties it for the others.
  // False, with a log line and no pixel memory, when the size is not positive, the pitch
  // is below the line size, there is nothing to allocate (an unknown format without a
  // pitch), the buffer would pass MaxBufferBytes, or allocation fails. Refused sizes leave
  // width, height and pitch 0; a failed allocation leaves the new size in place.
  virtual bool CreateData(int width, int height, uint32_t format, int bytesPerLine = 0);
  // As CreateData without the zero fill, for decoders that write every byte of every row
  // (a failed decode deletes the picture).
  bool CreateDataUnfilled(int width, int height, uint32_t format);

  // Writes the rectangle (x, y, w, h) of this image, w and h 0 meaning the image's size,
  // into target's row 0, pixel 0 onward, in target's format. The rectangle is clipped to
  // this image and to target's size. False (nothing written) for a null target or a
  // pair of formats without a conversion.
  bool ConvertInto(ImageData* target, uint8_t useColorKey, uint32_t colorKey, int x = 0, int y = 0,
                   int w = 0, int h = 0) const;

  int LineSize() const;
  int BitsPerPixel() const;
  int BytesPerPixel() const;  // 0 for the sub-byte formats

  // Row y; row 0 when y is outside the image. Null when there is no pixel memory.
  uint8_t* GetLineData(int y) const;
  // The pixel's first byte; the buffer's first byte when (x, y) is outside the image.
  uint8_t* GetPixelData(int x, int y) const;
  // The raw pixel value (format 5 as 0x00RRGGBB); 0 with a log line for other formats.
  uint32_t GetPixel(int x, int y) const;
  // The pixel as 0xAARRGGBB (used by the renderer's font builder).
  uint32_t GetPixelARGB(int x, int y) const;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  uint32_t GetImageFormat() const { return m_ImageFormat; }
  // Sets the key value only; the used flag stays as it is.
  void SetColorKey(uint32_t colorKey) { m_ColorKey = colorKey; }
  bool HasColorKey() const { return m_ColorKeyUsed != 0; }

  static uint32_t FormatFromDepth(int depth);
  static int DepthFromFormat(uint32_t format);
  // Row bytes of a format for a width (0 for unknown formats and widths below 1).
  static int LineSizeFor(uint32_t format, int width);

  // Every buffer this class allocates stays within this size, so sizes read from files
  // can never overflow a row computation or exhaust memory.
  static constexpr int64_t MaxBufferBytes = int64_t(256) << 20;

  uint8_t* m_pData;  // row 0 (the top row); null when empty
  int32_t m_Width;
  int32_t m_Height;
  int32_t m_BytesPerLine;  // pitch, at least m_LineSize
  int32_t m_LineSize;      // pixel bytes of one row, always LineSizeFor(format, width)
  uint32_t m_ColorKey;     // the image's own pixel value (GIF: the palette index)
  uint32_t m_ImageFormat;  // an ImageFormat value
  Palette m_Palette;       // indexed formats only; empty otherwise
  uint8_t m_OwnsData;      // 1: m_pData was allocated here and is freed here
  uint8_t m_ColorKeyUsed;  // 1: m_ColorKey is valid

 private:
  bool Allocate(int width, int height, uint32_t format, int bytesPerLine, bool zeroFill);
};

}  // namespace Zor::Graphic
