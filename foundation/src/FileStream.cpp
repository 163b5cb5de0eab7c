// Zor::IO::FileStream: Win32 file I/O with a 256-byte read-ahead buffer.
#include "foundation/FileStream.h"

#include <windows.h>

#include <cstring>

#include "foundation/StringUtil.h"

namespace Zor::IO {

FileStream::FileStreamImpl::FileStreamImpl() : Handle(INVALID_HANDLE_VALUE) {}

FileStream::FileStreamImpl::~FileStreamImpl() {
  if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
}

FileStream::FileStream() = default;

FileStream::FileStream(const char* name, int mode) { Open(name, mode); }

// Copies share one Impl, and with it the handle, read-ahead buffer and positions: reading through
// one stream moves the other. Mode and LastError are separate for each copy.
FileStream::FileStream(const FileStream& other)
    : IIOStream(other), Mode(other.Mode), ReadAheadSize(other.ReadAheadSize),
      LastError(other.LastError) {
  SetImpl(other.Impl);
}

FileStream& FileStream::operator=(const FileStream& other) {
  if (this != &other) {
    IIOStream::operator=(other);
    Mode = other.Mode;
    ReadAheadSize = other.ReadAheadSize;
    LastError = other.LastError;
    SetImpl(other.Impl);
  }
  return *this;
}

FileStream::~FileStream() { SetImpl(nullptr); }

void FileStream::SetImpl(FileStreamImpl* impl) {
  // The new reference is taken before the old one is released, so passing the Impl already held
  // cannot drop its last reference.
  if (impl != nullptr) impl->AddRef();
  if (Impl != nullptr) Impl->Release();
  Impl = impl;
}

bool FileStream::Open(const char* name, int mode) {
  if (name == nullptr) return false;
  return Open(std::string(name), mode);
}

// Modes: 1 reads an existing file, 2 creates or empties one for writing, 3 reads and writes an
// existing one, 4 appends and creates if needed, 5 reads while others may write. An open stream is
// refused and must be closed first.
bool FileStream::Open(const std::string& name, int mode) {
  if (IsOpen()) return false;
  DWORD access, sharing, creation;
  switch (mode) {
    case 1: access = GENERIC_READ; sharing = FILE_SHARE_READ; creation = OPEN_EXISTING; break;
    case 2: access = GENERIC_WRITE; sharing = FILE_SHARE_READ; creation = CREATE_ALWAYS; break;
    case 3:
      access = GENERIC_READ | GENERIC_WRITE;
      sharing = FILE_SHARE_READ;
      creation = OPEN_EXISTING;
      break;
    case 4: access = GENERIC_WRITE; sharing = FILE_SHARE_READ; creation = OPEN_ALWAYS; break;
    case 5:
      access = GENERIC_READ;
      sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
      creation = OPEN_EXISTING;
      break;
    default: return false;
  }
  std::wstring wide = Utf8ToUtf16(name);
  HANDLE handle = CreateFileW(wide.c_str(), access, sharing, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A fresh Impl is installed, so streams copied before a Close and reopen do not follow this one
  // to the new file.
  FileStreamImpl* impl = new FileStreamImpl;
  impl->Handle = handle;
  SetImpl(impl);
  Mode = mode;
  Opened = true;
  EndOfData = false;
  // OPEN_ALWAYS leaves the file pointer at the start, so appending needs this move to the end. It
  // has to follow SetImpl, since Seek works on the installed handle.
  if (mode == 4) Seek(0, 0, 2);
  return true;
}

void FileStream::Close() {
  if (Impl != nullptr) {
    // The handle is shared, so this closes the file for every copy; IsOpen therefore asks the
    // handle and not the stream's own Opened flag.
    if (Impl->Handle != INVALID_HANDLE_VALUE) CloseHandle(Impl->Handle);
    Impl->Handle = INVALID_HANDLE_VALUE;
    Impl->Buffer.Clear();
    Impl->BufferPosition = 0;
    Impl->FilePosition = 0;
    Impl->LogicalPosition = 0;
  }
  Mode = 0;
  Opened = false;
}

bool FileStream::IsOpen() { return Impl != nullptr && Impl->Handle != INVALID_HANDLE_VALUE; }

void* FileStream::GetHandle() { return Impl != nullptr ? Impl->Handle : INVALID_HANDLE_VALUE; }

bool FileStream::Flush() { return IsOpen() && FlushFileBuffers(Impl->Handle) != 0; }

uint64_t FileStream::GetSize() {
  if (!IsOpen()) return 0;
  // All 64 bits: a file past 4 GiB must not pass for a small one.
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Impl->Handle, &size) || size.QuadPart < 0) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

int FileStream::GetLastError() { return static_cast<int>(LastError); }

// LogicalPosition is where the caller stands, FilePosition where the system's file pointer stands.
// With a 256-byte read-ahead and 6 bytes left at position 250, a read of 10 takes those 6,
// refills, and takes 4 more: LogicalPosition becomes 260, FilePosition 512.
uint32_t FileStream::ReadBlock(void* destination, uint32_t count) {
  if (!Opened || Mode == 2 || Mode == 4 || !IsOpen()) {
    EndOfData = true;
    return 0;
  }
  EndOfData = false;
  FileStreamImpl& impl = *Impl;
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint64_t available = impl.Buffer.Size - impl.BufferPosition;
  // A request the buffer can satisfy exactly does not set EndOfData, even at the end of the file;
  // only a read that falls short does.
  if (available >= count) {
    if (count != 0) std::memcpy(out, impl.Buffer.Data + impl.BufferPosition, count);
    impl.BufferPosition += count;
    impl.LogicalPosition += count;
    return count;
  }

  const uint32_t copied = static_cast<uint32_t>(available);
  if (copied != 0) std::memcpy(out, impl.Buffer.Data + impl.BufferPosition, copied);
  impl.Buffer.Truncate(0);
  impl.BufferPosition = 0;
  impl.LogicalPosition += copied;
  const uint32_t remaining = count - copied;

  if (remaining > ReadAheadSize) {
    // Long reads bypass the read-ahead buffer.
    DWORD read = 0;
    if (!ReadFile(impl.Handle, out + copied, remaining, &read, nullptr)) {
      LastError = ::GetLastError();
      EndOfData = true;
    }
    if (read < remaining) EndOfData = true;
    impl.FilePosition += read;
    impl.LogicalPosition += read;
    return copied + read;
  }

  // Sizes the buffer first so that ReadFile has room for a full block.
  impl.Buffer.Truncate(ReadAheadSize);
  if (impl.Buffer.Size != ReadAheadSize) {  // the buffer could not grow
    EndOfData = true;
    return copied;
  }
  DWORD read = 0;
  if (!ReadFile(impl.Handle, impl.Buffer.Data, ReadAheadSize, &read, nullptr)) {
    LastError = ::GetLastError();
    if (read == 0) EndOfData = true;
  }
  impl.FilePosition += read;
  // Cut to what really arrived, or later reads would hand out bytes that did not come from the
  // file.
  impl.Buffer.Truncate(read);
  if (copied + read < count) EndOfData = true;
  if (read < remaining) {
    if (read != 0) std::memcpy(out + copied, impl.Buffer.Data, read);
    // Everything that arrived has been handed over, so the buffer is emptied and both positions
    // agree again.
    impl.Buffer.Truncate(0);
    impl.LogicalPosition += read;
    return copied + read;
  }
  std::memcpy(out + copied, impl.Buffer.Data, remaining);
  impl.BufferPosition = remaining;
  impl.LogicalPosition += remaining;
  return count;
}

uint32_t FileStream::WriteBlock(const void* source, uint32_t count) {
  if (!IsOpen() || Mode == 1) return 0;
  FileStreamImpl& impl = *Impl;
  if (impl.Buffer.Size != 0 || impl.FilePosition != impl.LogicalPosition) {
    // The file pointer stands past what the caller has read; write where the caller is.
    impl.Buffer.Truncate(0);
    impl.BufferPosition = 0;
    // After the read in the example above, the caller is at 260 and the file pointer at 512;
    // without this step the data would land at 512.
    impl.FilePosition = impl.LogicalPosition;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(impl.LogicalPosition);
    SetFilePointerEx(impl.Handle, to, nullptr, FILE_BEGIN);
  }
  DWORD written = 0;
  WriteFile(impl.Handle, source, count, &written, nullptr);
  LastError = ::GetLastError();
  impl.FilePosition += written;
  impl.LogicalPosition += written;
  return written;
}

// Returns -1 when closed, 0 when refused and nonzero after a successful move.
int FileStream::Seek(uint32_t offsetLow, int32_t offsetHigh, int origin) {
  if (!IsOpen()) return -1;
  FileStreamImpl& impl = *Impl;
  // The halves form one signed 64-bit value: low 0xFFFFFFFC with high -1 means 4 bytes back.
  const int64_t offset = static_cast<int64_t>(
      (static_cast<uint64_t>(static_cast<uint32_t>(offsetHigh)) << 32) | offsetLow);
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1:
      // A zero relative seek is a position query: it returns the low 32 bits and keeps the
      // read-ahead.
      if (offset == 0) return static_cast<int>(static_cast<uint32_t>(impl.LogicalPosition));
      target = static_cast<int64_t>(impl.LogicalPosition) + offset;
      break;
    case 2: target = static_cast<int64_t>(GetSize()) + offset; break;
    default: return 0;
  }
  // A position before the start is refused as the platform would refuse it, but without
  // leaving the positions on a value the file pointer never took.
  if (target < 0) return 0;
  impl.LogicalPosition = impl.FilePosition = static_cast<uint64_t>(target);
  // Buffered bytes belong to the old position and would otherwise be served by the next read.
  impl.Buffer.Truncate(0);
  impl.BufferPosition = 0;
  LARGE_INTEGER to;
  to.QuadPart = target;
  return SetFilePointerEx(impl.Handle, to, nullptr, FILE_BEGIN);
}

uint64_t FileStream::Tell() {
  // A closed stream reports the largest 64-bit value, which Chunk::Read treats as past the end,
  // with nothing left to read.
  if (!IsOpen()) return static_cast<uint64_t>(-1);
  return Impl->LogicalPosition;
}

}  // namespace Zor::IO
