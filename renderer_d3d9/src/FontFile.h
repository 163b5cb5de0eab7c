// FontFile: the letter images of a bitmap font file, read and checked before any page is built.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "imaging/Image.h"

class IIOStream;

// The file: u8 version 3, u8 pixel format (1 read as 8), u32 letter count N, then chunks
// opened by a u32 id: 0 or the end of the data ends the list, 1 holds N letters (u32 code,
// u32 width, u32 height, then height rows of packed pixels), any other id has no payload.
class FontFile {
 public:
  enum : uint32_t { ChunkEnd = 0, ChunkLetters = 1 };
  static constexpr uint8_t kVersion = 3;
  // A letter and its one-pixel border must fit a 256 x 256 page.
  static constexpr uint32_t kMaxLetterSide = 254;

  // Reads the whole file from the stream's position. False, with a log line, for another
  // version, a format outside 1 to 9, a letter too big, or data that ends inside a letter
  // or holds fewer pixel bytes than a letter needs. A later letter of a code replaces the
  // earlier one.
  bool Read(IIOStream& stream, uint32_t colorKey);

  // Bits per pixel of a file format (8 for formats 1 and 8); 0 for formats the file
  // cannot hold.
  static int DepthOfFormat(uint32_t format);

  bool VersionAccepted = false;  // the version byte was read and was 3
  uint32_t Format = 0;           // the pixel format of every letter (1 already read as 8)
  std::map<uint32_t, std::unique_ptr<Image>> Letters;
};
