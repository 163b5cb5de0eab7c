// MemoryStream: reads attached memory, writes into a ByteBuffer.
#include "foundation/MemoryStream.h"

#include <cstring>

// Reads straight from attached memory without copying it, and sends writes to a ByteBuffer, either
// the caller's or its own. Mode decides which: 1 and 5 read, 2 writes. ReadBlock moves Position
// and sets EndOfData, which the typed reads of IIOStream depend on to stop. Attached memory must
// outlive its use here, and Close must come before another Open while memory is attached.
MemoryStream::MemoryStream(ByteBuffer* buffer) { Open(buffer, 1); }

MemoryStream::~MemoryStream() = default;  // OwnBuffer frees its data; external memory stays

bool MemoryStream::Open(ByteBuffer* buffer, int mode) {
  if (Data != nullptr || buffer == nullptr) return false;
  if (mode == 1) {
    Mode = 1;
    Data = buffer->Data;
    // Null data counts as zero bytes, whatever size was given.
    Size = buffer->Data != nullptr ? buffer->Size : 0;
    Position = 0;
    Opened = Data != nullptr || ExternalBuffer != nullptr;
    return Opened;
  }
  if (mode == 2) {
    Mode = 2;
    ExternalBuffer = buffer;
    // Size stays 0 until the first WriteBlock takes over the buffer's own size.
    Size = 0;
    Position = 0;
    Opened = true;
    return true;
  }
  return false;
}

bool MemoryStream::Open(DataSpan span, int mode) {
  if ((mode != 1 && mode != 5) || Data != nullptr) return false;
  Mode = mode;
  Data = static_cast<const uint8_t*>(span.Data);
  Size = Data != nullptr ? span.Size : 0;
  Position = 0;
  Opened = Data != nullptr || ExternalBuffer != nullptr;
  return Opened;
}

bool MemoryStream::Open(void* data, uint32_t size, int mode) {
  if (Data != nullptr) return false;
  if (mode == 1) {
    Mode = 1;
    Data = static_cast<const uint8_t*>(data);
    Size = Data != nullptr ? size : 0;
    Position = 0;
    Opened = Data != nullptr;
    return Opened;
  }
  if (mode == 2) {
    Mode = 2;
    OwnBuffer.Clear();
    Size = 0;
    Position = 0;
    Opened = true;
    return true;
  }
  return false;
}

// Detaches without freeing; what was written to OwnBuffer stays there.
void MemoryStream::Close() {
  Data = nullptr;
  Size = 0;
  Position = 0;
  Mode = 0;
  Opened = false;
}

bool MemoryStream::Flush() { return true; }

bool MemoryStream::IsOpen() {
  return (Mode == 2 && Opened) || Mode == 1 || Mode == 5 || Data != nullptr ||
         ExternalBuffer != nullptr;
}

uint64_t MemoryStream::GetSize() { return Size; }

uint32_t MemoryStream::ReadBlock(void* destination, uint32_t count) {
  if (Data == nullptr || !Opened) {
    // Loops such as ReadLine end only on this flag, so a closed stream must raise it.
    EndOfData = true;
    return 0;
  }
  // Mode 5 (read while others write) reads like mode 1; nothing attaches memory that way.
  if (Mode != 1 && Mode != 5) return 0;
  if (count <= Size - Position) {  // Position never exceeds Size, so this cannot wrap
    if (count != 0) std::memcpy(destination, Data + Position, count);
    Position += count;
    // Reading exactly up to the end is not yet the end: with 4 bytes, ReadU32 succeeds and only
    // the next read sets the flag. Callers can therefore take IsEOF to mean that the last read
    // fell short.
    EndOfData = false;
    return count;
  }
  if (Position < Size) {
    // A short read still uses up the rest: asking for 4 bytes at position 8 of 10 returns 2, and
    // ReadU32 turns that into 0.
    uint32_t rest = Size - Position;
    std::memcpy(destination, Data + Position, rest);
    Position = Size;
    EndOfData = true;
    return rest;
  }
  EndOfData = true;
  return 0;
}

uint32_t MemoryStream::WriteBlock(const void* source, uint32_t count) {
  // Outside mode 2 the count is returned although nothing was written; callers of the
  // engine have always relied on that.
  if (Mode == 2) {
    ByteBuffer& target = ExternalBuffer != nullptr ? *ExternalBuffer : OwnBuffer;
    target.AppendData(source, count);
    Size = target.Size;
  }
  return count;
}

int MemoryStream::Seek(uint32_t offsetLow, int32_t offsetHigh, int origin) {
  if (Data == nullptr) return -1;
  // The casts keep the sign bits of the high half out of the shift; a high half of -1 with
  // 0xFFFFFFFC gives -4.
  int64_t offset = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(offsetHigh)) << 32) |
                                        offsetLow);
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(Position) + offset; break;
    case 2: target = static_cast<int64_t>(Size) - offset; break;  // counts back from the end
    default: return -1;
  }
  // The end itself is a valid position. A refused seek leaves Position unchanged, which keeps it
  // within Size as ReadBlock requires.
  if (target < 0 || target > static_cast<int64_t>(Size)) return -1;
  Position = static_cast<uint32_t>(target);
  return static_cast<int>(Position);
}

uint64_t MemoryStream::Tell() {
  // Writes append, so the write position is the buffer's size.
  if (Mode == 2 && Opened) return ExternalBuffer != nullptr ? ExternalBuffer->Size : OwnBuffer.Size;
  if (Data != nullptr) return Position;
  return 0xFFFFFFFFu;
}
