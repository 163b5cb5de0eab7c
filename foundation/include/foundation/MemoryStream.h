// MemoryStream: an IIOStream over a block of memory, or writing into a ByteBuffer.
#pragma once

#include <cstdint>

#include "foundation/ByteBuffer.h"
#include "foundation/IIOStream.h"

// A read-only view of bytes the caller keeps alive.
struct DataSpan {
  const void* Data = nullptr;
  uint32_t Size = 0;
};

// Attached for reading (mode 1), bound for writing (mode 2) or idle. External memory is
// never freed by the stream, so it must outlive the stream and not change while read.
class MemoryStream : public IIOStream {
 public:
  int Mode = 0;
  const uint8_t* Data = nullptr;  // null when nothing is attached for reading
  uint32_t Size = 0;
  uint32_t Position = 0;
  ByteBuffer OwnBuffer;                  // written in mode 2 when no external buffer is bound
  ByteBuffer* ExternalBuffer = nullptr;  // bound for writing by Open(ByteBuffer*, 2)

  MemoryStream() = default;
  // Opens the buffer's current contents for reading.
  explicit MemoryStream(ByteBuffer* buffer);
  ~MemoryStream() override;

  using IIOStream::Open;
  void Close() override;
  bool Flush() override;
  bool IsOpen() override;
  uint64_t GetSize() override;
  uint32_t ReadBlock(void* destination, uint32_t count) override;
  // Outside mode 2 nothing is written, yet count is returned.
  uint32_t WriteBlock(const void* source, uint32_t count) override;
  // Origin 2 counts the offset back from the end. Returns the new position or -1.
  int Seek(uint32_t offsetLow, int32_t offsetHigh, int origin) override;
  // In mode 2 where the next write lands; otherwise the read position, 0xFFFFFFFF when idle.
  uint64_t Tell() override;

  // Mode 1: read the buffer's current data; mode 2: append to the buffer.
  virtual bool Open(ByteBuffer* buffer, int mode);
  // Modes 1 and 5: read the span.
  virtual bool Open(DataSpan span, int mode);
  // Mode 1: read the memory; mode 2: write into the stream's own buffer.
  virtual bool Open(void* data, uint32_t size, int mode);
};
