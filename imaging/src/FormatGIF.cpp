// CFormatGIF: GIF block reader, LZW decoder and encoder, single-picture and animation writer.
#include "FormatGIF.h"

#include <cstring>
#include <new>

#include "foundation/ByteBuffer.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "imaging/ImageSet.h"

using Zor::Graphic::ImageData;

namespace {

constexpr int kMaxCodes = 4096;
// Canvas bytes one byte of a file may stand for: small frames on a large screen are
// common, so this is far above what the codes themselves expand to.
constexpr uint32_t kCanvasExpansion = 4096;
constexpr uint16_t kNoCode = 0xFFFF;
// The encoder's open-addressing string table.
constexpr uint32_t kHashSize = 9973;
constexpr uint32_t kHashStep = 2039;

// Interlaced images store rows in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

struct EncoderTables {
  uint8_t suffix[kMaxCodes];
  uint16_t prefix[kMaxCodes];
  uint16_t hash[kHashSize];
  uint32_t next;
  uint32_t clear;

  void Reset() {
    for (uint32_t i = 0; i < kHashSize; ++i) hash[i] = kNoCode;
    for (uint32_t i = 0; i < clear + 2; ++i) {
      prefix[i] = kNoCode;
      suffix[i] = static_cast<uint8_t>(i);
    }
    next = clear + 2;
  }
  static uint32_t Slot(uint16_t prefix, uint8_t byte) {
    return static_cast<uint16_t>(prefix ^ (static_cast<uint32_t>(byte) << 8)) % kHashSize;
  }
  // The code of the string prefix + byte, or -1. The empty string (kNoCode) plus a byte is
  // that byte's root.
  int Find(uint16_t pre, uint8_t byte) const {
    if (pre == kNoCode) return byte;
    for (uint32_t h = Slot(pre, byte); hash[h] != kNoCode; h = (h + kHashStep) % kHashSize) {
      const uint16_t code = hash[h];
      if (prefix[code] == pre && suffix[code] == byte) return code;
    }
    return -1;
  }
  // False when the table is full.
  bool Add(uint16_t pre, uint8_t byte) {
    if (next >= kMaxCodes) return false;
    const uint16_t code = static_cast<uint16_t>(next++);
    prefix[code] = pre;
    suffix[code] = byte;
    uint32_t h = Slot(pre, byte);
    while (hash[h] != kNoCode) h = (h + kHashStep) % kHashSize;
    hash[h] = code;
    return true;
  }
};

// The layer-0 picture of a frame, or null.
const ImageData* FramePicture(const ImageSet::Frame* frame) {
  if (!frame || frame->m_Layers.empty() || !frame->m_Layers[0]) return nullptr;
  return frame->m_Layers[0]->m_pImage;
}

bool Writable(const ImageData* image) {
  return image && image->GetImageFormat() == Zor::Graphic::IF_INDEXED8 && image->m_pData &&
         image->Width() > 0 && image->Height() > 0 && image->Width() <= 0xFFFF &&
         image->Height() <= 0xFFFF;
}

}  // namespace

CFormatGIF::CFormatGIF()
    : AbstractImageFileFormat("GIF Image", "*.gif", FormatSet(Zor::Graphic::IF_INDEXED8)) {}

CFormatGIF::~CFormatGIF() = default;

bool CFormatGIF::IsFileOfType(const char* fileName) { return NameEndsWith(fileName, "GIF"); }

bool CFormatGIF::CanSaveSet(const ImageSet* set) {
  if (!set || set->m_Frames.empty()) return false;
  const ImageData* first = FramePicture(set->m_Frames[0]);
  return first && first->GetImageFormat() == Zor::Graphic::IF_INDEXED8;
}

// ---------------------------------------------------------------------------------------
// Reading

bool CFormatGIF::ReadByte(uint8_t& value) {
  if (m_InPos >= m_InSize) return false;
  value = m_pIn[m_InPos++];
  return true;
}

bool CFormatGIF::ReadU16(uint16_t& value) {
  if (m_InSize - m_InPos < 2) return false;
  value = static_cast<uint16_t>(m_pIn[m_InPos] | (m_pIn[m_InPos + 1] << 8));
  m_InPos += 2;
  return true;
}

void CFormatGIF::SkipSubBlocks() {
  uint8_t length;
  while (ReadByte(length) && length) {
    m_InPos = m_InSize - m_InPos < length ? m_InSize : m_InPos + length;
  }
}

ImageSet* CFormatGIF::Decode(const char* fileName, const ByteBuffer& file) {
  m_Transparent = -1;
  m_Pass = 0;
  m_pIn = file.Data;
  m_InSize = file.Size;
  m_InPos = 0;
  if (m_InSize < 6 || m_pIn[0] != 'G' || m_pIn[1] != 'I') {
    m_pIn = nullptr;
    return nullptr;
  }
  m_InPos = 6;

  uint16_t screenWidth = 0, screenHeight = 0;
  uint8_t packed = 0, background = 0, aspect = 0;
  if (!ReadU16(screenWidth) || !ReadU16(screenHeight) || !ReadByte(packed) ||
      !ReadByte(background) || !ReadByte(aspect)) {
    m_pIn = nullptr;
    return nullptr;
  }
  m_ScreenWidth = screenWidth;
  m_ScreenHeight = screenHeight;

  uint8_t global[768];
  const int globalCount = 2 << (packed & 7);
  if (packed & 0x80) {
    std::memset(global, 0, sizeof global);
    const uint32_t bytes = static_cast<uint32_t>(globalCount) * 3;
    const uint32_t got = m_InSize - m_InPos < bytes ? m_InSize - m_InPos : bytes;
    std::memcpy(global, m_pIn + m_InPos, got);
    m_InPos += got;
  } else {
    for (int i = 0; i < 256; ++i) {
      global[i * 3] = global[i * 3 + 1] = global[i * 3 + 2] = static_cast<uint8_t>(i);
    }
  }

  ImageSet* set = new ImageSet;
  const int64_t canvasBytes = int64_t(m_ScreenWidth) * m_ScreenHeight;
  int64_t usedBytes = 0;
  bool haveControl = false;
  uint8_t controlFlags = 0;
  uint16_t controlDelay = 0;
  uint8_t controlIndex = 0;

  uint8_t block;
  while (ReadByte(block) && block != 0x3B) {
    if (block == 0x21) {
      uint8_t label;
      if (!ReadByte(label)) break;
      if (label == 0xF9) {
        // The block states its own size; the four fields are its first bytes and anything
        // after them (or further sub-blocks) is skipped.
        uint8_t size;
        if (!ReadByte(size)) break;
        if (size >= 4 && m_InSize - m_InPos >= size) {
          haveControl = true;
          controlFlags = m_pIn[m_InPos];
          controlDelay = static_cast<uint16_t>(m_pIn[m_InPos + 1] | (m_pIn[m_InPos + 2] << 8));
          controlIndex = m_pIn[m_InPos + 3];
        }
        m_InPos = m_InSize - m_InPos < size ? m_InSize : m_InPos + size;
      }
      // Application blocks (their identifier is the first sub-block) and every other
      // extension are sub-blocks up to a zero length.
      SkipSubBlocks();
      continue;
    }
    if (block != 0x2C) continue;

    uint16_t left, top, width, height;
    uint8_t imagePacked;
    if (!ReadU16(left) || !ReadU16(top) || !ReadU16(width) || !ReadU16(height) ||
        !ReadByte(imagePacked)) {
      break;
    }
    // Every frame gets a whole screen, so the screens together must be what a file of
    // this size could describe.
    if (!SizeFitsFile("CFormatGIF", usedBytes + canvasBytes, m_InSize, kCanvasExpansion)) break;
    if (usedBytes + canvasBytes > MaxCanvasBytes) {
      DebugLog("GIF: %d frames of %d x %d pixels are too many, the rest is dropped",
               int(set->FrameCount()) + 1, m_ScreenWidth, m_ScreenHeight);
      break;
    }
    ImageData* picture = new ImageData;
    if (!picture->CreateData(m_ScreenWidth, m_ScreenHeight, Zor::Graphic::IF_INDEXED8)) {
      delete picture;
      break;
    }
    usedBytes += canvasBytes;
    ImageSet::Frame* frame = set->AddFrame(picture, nullptr);
    frame->m_Left = left;
    frame->m_Top = top;
    m_pPicture = picture;
    m_Left = left;
    m_Top = top;
    m_Width = width;
    m_Height = height;
    m_Interlaced = (imagePacked & 0x40) != 0;

    if (haveControl) {
      m_Transparent = (controlFlags & 1) ? controlIndex : -1;
      frame->m_Delay = uint32_t(controlDelay) * 10;
      picture->m_ColorKeyUsed = 1;
      picture->m_ColorKey = m_Transparent < 0 ? 0xFFFFFFFFu : uint32_t(m_Transparent);
      std::memset(picture->m_pData, m_Transparent < 0 ? 0xFF : m_Transparent,
                  size_t(picture->m_BytesPerLine) * picture->Height());
    } else {
      m_Transparent = -1;
    }

    uint8_t* entries = picture->m_Palette.m_pEntries;
    std::memset(entries, 0, 768);
    if (imagePacked & 0x80) {
      const uint32_t bytes = (2u << (imagePacked & 7)) * 3;
      const uint32_t got = m_InSize - m_InPos < bytes ? m_InSize - m_InPos : bytes;
      std::memcpy(entries, m_pIn + m_InPos, got);
      m_InPos += got;
    } else {
      std::memcpy(entries, global, size_t(globalCount) * 3);
    }

    if (!DecodeImage()) DebugLog("GIF File Corrupt\n");
    haveControl = false;
  }

  m_pPicture = nullptr;
  m_pIn = nullptr;
  m_InSize = m_InPos = 0;
  if (set->m_Frames.empty()) {
    delete set;
    return nullptr;
  }
  return set;
}

int CFormatGIF::ReadCode(int size) {
  while (m_BitCount < size) {
    if (m_BlockPos >= m_BlockSize) {
      if (m_BlocksEnded) return -1;
      uint8_t length;
      if (!ReadByte(length) || length == 0) {
        m_BlocksEnded = true;
        return -1;
      }
      const uint32_t got = m_InSize - m_InPos < length ? m_InSize - m_InPos : length;
      std::memcpy(m_Block, m_pIn + m_InPos, got);
      m_InPos += got;
      m_BlockSize = got;
      m_BlockPos = 0;
      if (got == 0) {
        m_BlocksEnded = true;
        return -1;
      }
    }
    m_BitBuffer |= uint32_t(m_Block[m_BlockPos++]) << m_BitCount;
    m_BitCount += 8;
  }
  const int code = static_cast<int>(m_BitBuffer & ((1u << size) - 1));
  m_BitBuffer >>= size;
  m_BitCount -= size;
  return code;
}

void CFormatGIF::NextRow() {
  m_Column = 0;
  if (!m_Interlaced) {
    if (++m_Row >= m_Height) m_RowsDone = true;
    return;
  }
  m_Row += kPassStep[m_Pass];
  while (m_Row >= m_Height && m_Pass < 3) {
    ++m_Pass;
    m_Row = kPassStart[m_Pass];
  }
  if (m_Row >= m_Height) m_RowsDone = true;
}

void CFormatGIF::PutPixels(const uint8_t* reversed, int count) {
  // The string's bytes lie last-first below reversed; they are laid out a row piece at a
  // time. Frames may reach past the logical screen: only the part on the canvas is drawn.
  while (count > 0 && !m_RowsDone) {
    int piece = m_Width - m_Column;
    if (piece > count) piece = count;
    const int y = m_Top + m_Row;
    const int x = m_Left + m_Column;
    if (y < m_ScreenHeight && x < m_ScreenWidth) {
      const int visible = piece < m_ScreenWidth - x ? piece : m_ScreenWidth - x;
      uint8_t* d = m_pPicture->GetLineData(y) + x;
      const uint8_t* s = reversed - 1;
      if (m_Transparent < 0) {
        for (int i = 0; i < visible; ++i) d[i] = s[-i];
      } else {
        const uint8_t key = uint8_t(m_Transparent);
        for (int i = 0; i < visible; ++i) {
          if (s[-i] != key) d[i] = s[-i];
        }
      }
    }
    reversed -= piece;
    count -= piece;
    m_Column += piece;
    if (m_Column >= m_Width) NextRow();
  }
}

bool CFormatGIF::DecodeImage() {
  m_Pass = 0;
  m_Column = 0;
  m_Row = 0;
  m_RowsDone = m_Width <= 0 || m_Height <= 0;
  m_BlockSize = m_BlockPos = 0;
  m_BlocksEnded = false;
  m_BitBuffer = 0;
  m_BitCount = 0;

  uint8_t minimum;
  if (!ReadByte(minimum)) return false;
  bool ok = true;
  if (minimum > 8) {
    ok = false;
  } else {
    m_pPrefix = new (std::nothrow) uint16_t[kMaxCodes];
    m_pSuffix = new (std::nothrow) uint8_t[kMaxCodes];
    m_pStack = new (std::nothrow) uint8_t[kMaxCodes + 1];
    ok = m_pPrefix && m_pSuffix && m_pStack;
  }

  if (ok) {
    const int clear = 1 << minimum;
    const int end = clear + 1;
    int size = minimum + 1;
    int next = clear + 2;
    int previous = -1;
    uint8_t first = 0;  // first byte of the previous string
    for (int i = 0; i < clear; ++i) {
      m_pPrefix[i] = kNoCode;
      m_pSuffix[i] = static_cast<uint8_t>(i);
    }
    for (;;) {
      const int code = ReadCode(size);
      if (code < 0 || code == end) break;
      if (code == clear) {
        size = minimum + 1;
        next = clear + 2;
        previous = -1;
        continue;
      }
      if (code > next) {
        ok = false;
        break;
      }
      if (previous < 0) {
        // Right after a clear only a root can come: there is no string to extend yet.
        if (code >= clear) {
          ok = false;
          break;
        }
        first = static_cast<uint8_t>(code);
        PutPixels(&first + 1, 1);
        previous = code;
        if (m_RowsDone) break;
        continue;
      }
      int depth = 0;
      int walk = code;
      if (code == next) {
        // The string being defined right now: the previous one plus its own first byte.
        m_pStack[depth++] = first;
        walk = previous;
      }
      while (walk >= clear) {
        m_pStack[depth++] = m_pSuffix[walk];
        walk = m_pPrefix[walk];
      }
      m_pStack[depth++] = static_cast<uint8_t>(walk);
      const uint8_t head = static_cast<uint8_t>(walk);
      PutPixels(m_pStack + depth, depth);

      // A full table takes no more strings but decoding goes on: encoders may defer the
      // clear code, and the codes keep their 12 bits.
      if (next < kMaxCodes) {
        m_pPrefix[next] = static_cast<uint16_t>(previous);
        m_pSuffix[next] = head;
        ++next;
        if (next == (1 << size) && next < kMaxCodes) ++size;
      }
      previous = code;
      first = head;
      // A full frame ends the image: codes after it could only cost time.
      if (m_RowsDone) break;
    }
  }

  // The rest of the image's sub-blocks, whatever the decoder used of them.
  if (!m_BlocksEnded) SkipSubBlocks();
  delete[] m_pPrefix;
  delete[] m_pSuffix;
  delete[] m_pStack;
  m_pPrefix = nullptr;
  m_pSuffix = nullptr;
  m_pStack = nullptr;
  return ok;
}

// ---------------------------------------------------------------------------------------
// Writing

bool CFormatGIF::WriteColorTable(const ImageData& paletteSource) {
  const Palette& palette = paletteSource.m_Palette;
  for (int i = 0; i < m_ColorCount; ++i) {
    m_ColorTable[i * 3] = palette.Red(i);
    m_ColorTable[i * 3 + 1] = palette.Green(i);
    m_ColorTable[i * 3 + 2] = palette.Blue(i);
  }
  return m_pOut->WriteBlock(m_ColorTable, uint32_t(m_ColorCount) * 3) ==
         uint32_t(m_ColorCount) * 3;
}

bool CFormatGIF::WriteHeader(int width, int height, const ImageData& paletteSource) {
  // Global table of 256 entries, 8 bits of colour resolution.
  const uint8_t header[13] = {'G', 'I', 'F', '8', '9', 'a',
                              uint8_t(width), uint8_t(width >> 8),
                              uint8_t(height), uint8_t(height >> 8),
                              0xF7, 0, 0};
  if (m_pOut->WriteBlock(header, 13) != 13) return false;
  return WriteColorTable(paletteSource);
}

bool CFormatGIF::FlushBlock() {
  if (m_OutBlockSize == 0) return true;
  const uint8_t length = static_cast<uint8_t>(m_OutBlockSize);
  const bool ok = m_pOut->WriteBlock(&length, 1) == 1 &&
                  m_pOut->WriteBlock(m_OutBlock, m_OutBlockSize) == m_OutBlockSize;
  m_OutBlockSize = 0;
  return ok;
}

bool CFormatGIF::WriteCode(uint32_t code, int size) {
  m_OutBits |= code << m_OutBitCount;
  m_OutBitCount += size;
  while (m_OutBitCount >= 8) {
    m_OutBlock[m_OutBlockSize++] = static_cast<uint8_t>(m_OutBits);
    m_OutBits >>= 8;
    m_OutBitCount -= 8;
    if (m_OutBlockSize == sizeof m_OutBlock && !FlushBlock()) return false;
  }
  return true;
}

bool CFormatGIF::EncodeImage(const ImageData& image) {
  const int minimum = m_BitsPerColor;
  const uint8_t minimumByte = static_cast<uint8_t>(minimum);
  if (m_pOut->WriteBlock(&minimumByte, 1) != 1) return false;

  EncoderTables* tables = new (std::nothrow) EncoderTables;
  if (!tables) {
    DebugLog("GIF: encoder error %d", 3);
    return false;
  }
  m_OutBlockSize = 0;
  m_OutBits = 0;
  m_OutBitCount = 0;
  tables->clear = 1u << minimum;
  const uint32_t end = tables->clear + 1;
  tables->Reset();
  int size = minimum + 1;
  bool ok = WriteCode(tables->clear, size);

  uint16_t current = kNoCode;
  // Rows are taken through their row pointers, so a padded pitch is never written.
  for (int y = 0; ok && y < image.Height(); ++y) {
    const uint8_t* row = image.GetLineData(y);
    for (int x = 0; ok && x < image.Width(); ++x) {
      const uint8_t byte = row[x];
      const int found = tables->Find(current, byte);
      if (found >= 0) {
        current = static_cast<uint16_t>(found);
        continue;
      }
      ok = WriteCode(current, size);
      if (tables->Add(current, byte)) {
        if (tables->next - 1 > (1u << size) - 1) ++size;
      } else {
        // The next string would need a 13-bit code: start the table over.
        ok = ok && WriteCode(tables->clear, size);
        tables->Reset();
        size = minimum + 1;
      }
      current = byte;
    }
  }
  if (ok && current != kNoCode) ok = WriteCode(current, size);
  ok = ok && WriteCode(end, size);
  if (ok && m_OutBitCount > 0) {
    m_OutBlock[m_OutBlockSize++] = static_cast<uint8_t>(m_OutBits);
    m_OutBits = 0;
    m_OutBitCount = 0;
    if (m_OutBlockSize == sizeof m_OutBlock) ok = FlushBlock();
  }
  ok = ok && FlushBlock();
  delete tables;
  return ok;
}

bool CFormatGIF::Save(const char* fileName, const ImageData* image, const ImageData*) {
  if (!CanSave(image) || !Writable(image) || !fileName) return false;
  Zor::IO::FileStream out;
  if (!out.Open(fileName, 2)) return false;
  m_pOut = &out;
  const int width = image->Width();
  const int height = image->Height();
  bool ok = WriteHeader(width, height, *image);
  if (ok && image->m_ColorKeyUsed) {
    // Transparent, disposal 1 (leave in place), no delay.
    const uint8_t control[8] = {0x21, 0xF9, 0x04, 0x05, 0, 0,
                                static_cast<uint8_t>(image->m_ColorKey), 0};
    ok = out.WriteBlock(control, 8) == 8;
  }
  if (ok) {
    const uint8_t descriptor[10] = {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                                    uint8_t(height), uint8_t(height >> 8), 0};
    ok = out.WriteBlock(descriptor, 10) == 10;
  }
  ok = ok && EncodeImage(*image);
  if (ok) {
    const uint8_t tail[2] = {0x00, 0x3B};
    ok = out.WriteBlock(tail, 2) == 2;
  }
  out.Close();
  m_pOut = nullptr;
  return ok;
}

bool CFormatGIF::SaveSet(const char* fileName, const ImageSet* set) {
  if (!fileName || !CanSaveSet(set)) return false;
  // Every frame is written at the first one's size from its own rows, so a frame of
  // another size or format would be read past its end or misread.
  const ImageData* first = FramePicture(set->m_Frames[0]);
  for (const ImageSet::Frame* frame : set->m_Frames) {
    const ImageData* picture = FramePicture(frame);
    if (!Writable(picture) || picture->Width() != first->Width() ||
        picture->Height() != first->Height()) {
      return false;
    }
  }

  Zor::IO::FileStream out;
  if (!out.Open(fileName, 2)) return false;
  m_pOut = &out;
  const int width = first->Width();
  const int height = first->Height();
  bool ok = WriteHeader(width, height, *first);
  if (ok) {
    // Application extension: loop endlessly.
    static const uint8_t loop[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                     'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    ok = out.WriteBlock(loop, 19) == 19;
  }
  for (size_t i = 0; ok && i < set->m_Frames.size(); ++i) {
    const ImageSet::Frame* frame = set->m_Frames[i];
    const ImageData* picture = FramePicture(frame);
    const uint32_t delay = frame->m_Delay / 10 > 0xFFFF ? 0xFFFF : frame->m_Delay / 10;
    // Disposal 2 (restore to background) with a transparent index, else no transparency.
    const uint8_t control[8] = {0x21, 0xF9, 0x04,
                                static_cast<uint8_t>(picture->m_ColorKeyUsed ? 0x09 : 0x08),
                                static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8),
                                static_cast<uint8_t>(picture->m_ColorKeyUsed
                                                         ? picture->m_ColorKey
                                                         : 0),
                                0};
    const uint8_t descriptor[10] = {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                                    uint8_t(height), uint8_t(height >> 8), 0x87};
    ok = out.WriteBlock(control, 8) == 8 && out.WriteBlock(descriptor, 10) == 10 &&
         WriteColorTable(*picture) && EncodeImage(*picture);
    if (ok) {
      const uint8_t terminator = 0;
      ok = out.WriteBlock(&terminator, 1) == 1;
    }
  }
  if (ok) {
    const uint8_t trailer = 0x3B;
    ok = out.WriteBlock(&trailer, 1) == 1;
  }
  out.Close();
  m_pOut = nullptr;
  return ok;
}

namespace {
CFormatGIF g_FormatGIF;
}
