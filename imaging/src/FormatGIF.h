// CFormatGIF: the GIF codec ("GIF Image"): 87a/89a reader, single-picture and animation writer.
#pragma once

#include <cstdint>

#include "imaging/AbstractImageFileFormat.h"

namespace Zor::IO {
class FileStream;
}

// Every frame is delivered as a picture of the whole logical screen with the frame drawn at
// its position; pixels the frame leaves alone hold the transparent index (0 without a
// graphic control block). Writes 8-bit palette pictures (format 1) as GIF89a.
// The decoder and encoder state lives in the one codec object: not re-entrant.
class CFormatGIF : public AbstractImageFileFormat {
 public:
  // Registers the codec as "GIF Image" with the format manager.
  CFormatGIF();
  ~CFormatGIF() override;

  // The name ends in GIF (any letter case); the file is not opened.
  bool IsFileOfType(const char* fileName) override;
  // The first frame has a layer whose picture is of format 1.
  bool CanSaveSet(const ImageSet* set) override;
  // An endlessly looping animation of every frame's layer-0 picture, each with its own
  // colour table. All frames must be format-1 pictures of the first one's size.
  bool SaveSet(const char* fileName, const ImageSet* set) override;
  // One picture; the mask is not used. A colour key becomes the transparent index.
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

  // The canvases of one file together may not pass this many bytes (each frame gets a
  // screen-sized picture, so a long file of tiny frames could otherwise exhaust memory).
  static constexpr int64_t MaxCanvasBytes = int64_t(256) << 20;

 protected:
  // One frame per image in the file, each with one layer and no mask; null when the file
  // cannot be read, is no GIF or holds no image. Corrupt image data logs and keeps what
  // was decoded.
  ImageSet* Decode(const char* fileName, const ByteBuffer& bytes) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override { return DecodeProbed(probe); }

 private:
  // Decoder: the LZW data of one image into m_pPicture; false for corrupt data.
  bool DecodeImage();
  int ReadCode(int size);
  // Lays out count pixels whose bytes lie last-first just below reversed.
  void PutPixels(const uint8_t* reversed, int count);
  void NextRow();
  void SkipSubBlocks();
  bool ReadByte(uint8_t& value);
  bool ReadU16(uint16_t& value);

  // Encoder: one picture's LZW data in sub-blocks, after the minimum-code-size byte.
  bool EncodeImage(const Zor::Graphic::ImageData& image);
  bool WriteCode(uint32_t code, int size);
  bool FlushBlock();
  bool WriteHeader(int width, int height, const Zor::Graphic::ImageData& paletteSource);
  bool WriteColorTable(const Zor::Graphic::ImageData& paletteSource);

  // Read state: the file's bytes and the read position.
  const uint8_t* m_pIn = nullptr;
  uint32_t m_InSize = 0;
  uint32_t m_InPos = 0;
  // Sub-block reader of the LZW data.
  uint8_t m_Block[256] = {};
  uint32_t m_BlockSize = 0;
  uint32_t m_BlockPos = 0;
  bool m_BlocksEnded = false;
  uint32_t m_BitBuffer = 0;
  int m_BitCount = 0;

  // The picture being decoded and the frame's placement on it.
  Zor::Graphic::ImageData* m_pPicture = nullptr;
  int m_Transparent = -1;
  bool m_Interlaced = false;
  int m_Pass = 0;
  int m_Left = 0;
  int m_Top = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_ScreenWidth = 0;
  int m_ScreenHeight = 0;
  int m_Column = 0;
  int m_Row = 0;
  bool m_RowsDone = false;

  // Decoder tables, allocated for each image.
  uint16_t* m_pPrefix = nullptr;
  uint8_t* m_pSuffix = nullptr;
  uint8_t* m_pStack = nullptr;

  // Write state.
  Zor::IO::FileStream* m_pOut = nullptr;
  uint8_t m_OutBlock[255] = {};
  uint32_t m_OutBlockSize = 0;
  uint32_t m_OutBits = 0;
  int m_OutBitCount = 0;
  int m_ColorCount = 256;
  int m_BitsPerColor = 8;
  uint8_t m_ColorTable[768] = {};
};
