// Zor::IO::FileStream: an IIOStream over a Win32 file, with a small read-ahead buffer.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ByteBuffer.h"
#include "foundation/IIOStream.h"
#include "foundation/RefCountObject.h"

namespace Zor::IO {

// Names are UTF-8 and opened as UTF-16. Small reads are served from a 256-byte read-ahead
// buffer, so the position the caller sees (logical) may lag behind the file pointer; writes
// and seeks put the file pointer back on the logical position first. Files of 4 GB and
// more are not supported by GetSize. Copies share the open file.
class FileStream : public IIOStream {
 public:
  // Owns the handle; shared by copies of the stream.
  class FileStreamImpl : public Zor::CRefCountObject {
   public:
    ByteBuffer Buffer;              // read-ahead bytes
    uint64_t BufferPosition = 0;    // read position inside Buffer
    uint64_t FilePosition = 0;      // where the file pointer stands
    uint64_t LogicalPosition = 0;   // the position the stream's user sees
    void* Handle;                   // INVALID_HANDLE_VALUE when closed

    FileStreamImpl();
    ~FileStreamImpl() override;
  };

  int Mode = 0;                 // the last Open mode, 0 when closed
  uint32_t ReadAheadSize = 256;
  uint32_t LastError = 0;       // the Win32 error of the last read or write
  FileStreamImpl* Impl = nullptr;

  FileStream();
  FileStream(const char* name, int mode);
  FileStream(const FileStream& other);
  FileStream& operator=(const FileStream& other);
  ~FileStream() override;

  using IIOStream::Open;
  bool Open(const char* name, int mode) override;
  void Close() override;
  bool Flush() override;
  bool IsOpen() override;
  uint64_t GetSize() override;
  int GetLastError() override;
  uint32_t ReadBlock(void* destination, uint32_t count) override;
  uint32_t WriteBlock(const void* source, uint32_t count) override;
  // Non-zero on success, 0 when refused, -1 without a file; Seek(0, 0, 1) only returns the
  // position's low 32 bits.
  int Seek(uint32_t offsetLow, int32_t offsetHigh, int origin) override;
  uint64_t Tell() override;  // -1 without a file

  // False when a file is already open or the mode is not 1 to 5.
  virtual bool Open(const std::string& name, int mode);
  virtual void* GetHandle();  // the Win32 HANDLE

 private:
  void SetImpl(FileStreamImpl* impl);
};

}  // namespace Zor::IO
