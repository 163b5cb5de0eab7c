// Chunk reading and serialisation.
#include "foundation/Chunk.h"

#include "foundation/Log.h"

namespace {
// How far a payload may run past the end of the data and still be read with a zero tail
// (a file cut short in copying). Anything beyond is a broken or hostile length, and is
// refused before a byte of it is allocated.
constexpr uint64_t kMaxMissingTail = 1u << 20;
}  // namespace

bool Chunk::Read(IIOStream& stream) {
  Clear();
  Id = stream.ReadU16();
  uint32_t length = stream.ReadU32();
  if (stream.IsEOF()) return false;

  const uint64_t size = stream.GetSize();
  const uint64_t position = stream.Tell();
  const uint64_t left = position <= size ? size - position : 0;
  if (length > left && length - left > kMaxMissingTail) {
    DebugLog("Chunk::Read: chunk %u claims %u bytes, only %u left", Id, length,
             static_cast<uint32_t>(left));
    return false;
  }

  Truncate(length);
  if (Size != length) {
    DebugLog("Chunk::Read: no memory for chunk %u of %u bytes", Id, length);
    return false;
  }
  if (length != 0) stream.ReadBlock(Data, length);
  return true;
}

ByteBuffer Chunk::ToByteBuffer() const {
  ByteBuffer out;
  out.Truncate(Size + 6);
  out.SetU16At(0, Id);
  out.SetU32At(2, Size);
  if (Size != 0) out.SetDataAt(6, Data, Size);
  return out;
}

MemoryStream Chunk::GetMemoryStream() {
  MemoryStream stream;
  stream.Open(DataSpan{Data, Size}, 1);
  return stream;
}
