// Chunk: the id + length + payload record of the engine's own binary files.
#pragma once

#include <cstdint>

#include "foundation/ByteBuffer.h"
#include "foundation/IIOStream.h"
#include "foundation/MemoryStream.h"

// On disk, little-endian without padding: u16 id, u32 payload length L, L payload bytes.
// Files of chunks have no header or trailer; readers loop until Read fails.
struct Chunk : ByteBuffer {
  uint16_t Id = 0;

  // Reads one chunk at the stream's position. False when the header is incomplete or the
  // length cannot be backed by the stream. A payload cut short by the end of the data is
  // kept with a zero tail (true), and the next Read fails.
  bool Read(IIOStream& stream);
  // The chunk in its on-disk form, for one WriteBlock.
  ByteBuffer ToByteBuffer() const;
  // A mode-1 stream over the payload; the chunk must outlive it and stay unchanged.
  MemoryStream GetMemoryStream();
};
