// ByteBuffer storage management and MemSet24.
#include "foundation/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/Log.h"

namespace {

// Zero-filled storage of exactly n bytes holding the first keep bytes of old; null when the
// process cannot supply it.
uint8_t* Reallocate(const uint8_t* old, uint32_t keep, uint32_t n) {
  // The block is zeroed as a whole, so the bytes from keep up to n read as 0 once Size grows over
  // them. The old block is left alone; callers free it only after the new one has proved non-null.
  uint8_t* fresh = static_cast<uint8_t*>(std::calloc(n, 1));
  if (fresh != nullptr && old != nullptr && keep != 0) std::memcpy(fresh, old, keep);
  return fresh;
}

// Range test that cannot wrap around in 32 bits.
bool Fits(uint32_t offset, uint32_t width, uint32_t size) {
  // Testing width first keeps size - width from wrapping. With size 6 and width 4 the highest
  // accepted offset is 2; offset 0xFFFFFFFF is refused, although offset + width would wrap round
  // to 3.
  return width <= size && offset <= size - width;
}

}  // namespace

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
  if (other.Data != nullptr && other.Size != 0) {
    Data = Reallocate(other.Data, other.Size, other.Size);
    if (Data != nullptr) Size = Capacity = Allocated = other.Size;
  }
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : Data(other.Data), Size(other.Size), Capacity(other.Capacity), Allocated(other.Allocated) {
  other.Data = nullptr;
  other.Size = other.Capacity = other.Allocated = 0;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  if (this != &other) {
    // The copy is made before the old storage is given up; the move then frees that storage and
    // leaves the local with a null pointer to destroy.
    ByteBuffer copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    std::free(Data);
    Data = other.Data;
    Size = other.Size;
    Capacity = other.Capacity;
    Allocated = other.Allocated;
    // Ownership has moved, so the source must drop its pointer or both destructors would free the
    // same block.
    other.Data = nullptr;
    other.Size = other.Capacity = other.Allocated = 0;
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { std::free(Data); }

uint8_t* ByteBuffer::DataAt(uint32_t offset) const {
  if (Data == nullptr || offset >= Size) return nullptr;
  return Data + offset;
}

// Keeps Size <= Capacity <= Allocated. Appending 3 bytes to a full 10-byte buffer needs 13,
// allocates 20 and sets Capacity to 13; a further 5 bytes then raise Capacity to 18 without a new
// allocation.
void ByteBuffer::AppendData(const void* source, uint32_t count) {
  if (source == nullptr || count == 0) return;
  if (Capacity - Size < count) {
    // Tested by subtraction because Size + count could itself wrap and pass for a small request.
    if (count > UINT32_MAX - Size) {
      DebugLog("ByteBuffer::AppendData size overflow (%u + %u)", Size, count);
      return;
    }
    const uint32_t needed = Size + count;
    // Storage that Capacity does not cover yet was never shown, so growing into it needs no
    // zero fill: the append writes every byte from Size to the new capacity.
    if (Allocated < needed) {
      const uint32_t doubled = Allocated > UINT32_MAX / 2 ? UINT32_MAX : Allocated * 2;
      uint32_t grown = doubled > needed ? doubled : needed;
      uint8_t* fresh = Reallocate(Data, Size, grown);
      // The doubled size is only a means of saving later allocations, so a refusal is retried with
      // the exact need. If that fails too, the old contents stay as they were.
      if (fresh == nullptr && grown != needed) fresh = Reallocate(Data, Size, grown = needed);
      if (fresh == nullptr) {
        DebugLog("ByteBuffer::AppendData out of memory (%u bytes)", needed);
        return;
      }
      std::free(Data);
      Data = fresh;
      Allocated = grown;
    }
    Capacity = needed;
  }
  std::memcpy(Data + Size, source, count);
  Size += count;
}

void ByteBuffer::AppendU32(uint32_t value) {
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  AppendData(bytes, 4);
}

void ByteBuffer::Clear() {
  std::free(Data);
  Data = nullptr;
  Size = Capacity = Allocated = 0;
}

void ByteBuffer::Reserve(uint32_t n) {
  if (n < Capacity) return;
  if (n == 0) return;  // nothing to allocate for an empty buffer
  // n is at least Capacity here, and therefore at least Size, so the existing contents fit in the
  // new block.
  uint8_t* fresh = Reallocate(Data, Size, n);
  if (fresh == nullptr) {
    DebugLog("ByteBuffer::Reserve out of memory (%u bytes)", n);
    return;
  }
  std::free(Data);
  Data = fresh;
  Capacity = Allocated = n;
}

// Shrinking lowers Size and keeps the storage for reuse, as FileStream does with its read-ahead
// buffer. Failed growth leaves Size unchanged, which is how Chunk::Read detects it.
void ByteBuffer::Truncate(uint32_t newSize) {
  if (newSize == Size) return;
  if (newSize > Size) {
    Reserve(newSize);
    if (newSize > Capacity) return;  // the storage could not grow
  }
  Size = newSize;
}

void ByteBuffer::SetU16At(uint32_t offset, uint16_t value) {
  if (!Fits(offset, 2, Size)) {
    DebugLog("ByteBuffer::SetU16At Index zu hoch (%d > %d)", static_cast<int>(offset),
             static_cast<int>(Size));
    return;
  }
  Data[offset] = static_cast<uint8_t>(value);
  Data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ByteBuffer::SetU32At(uint32_t offset, uint32_t value) {
  if (!Fits(offset, 4, Size)) {
    DebugLog("ByteBuffer::SetU32At Index zu hoch (%d > %d)", static_cast<int>(offset),
             static_cast<int>(Size));
    return;
  }
  // Low byte first whatever the processor's byte order: 0x11223344 at offset 2 puts 44 33 22 11
  // into bytes 2 to 5.
  for (int i = 0; i < 4; ++i) Data[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ByteBuffer::SetDataAt(uint32_t offset, const void* source, uint32_t count) {
  if (!Fits(offset, count, Size)) {
    DebugLog("ByteBuffer::SetDataAt Index zu hoch (%d > %d)", static_cast<int>(offset),
             static_cast<int>(Size));
    return;
  }
  if (source != nullptr && count != 0) std::memcpy(Data + offset, source, count);
}

// Writes whole pixels only, lowest byte of rgb first. For byteCount 20 one 12-byte block and two
// single pixels are written, and the last 2 bytes stay untouched.
void MemSet24(void* destination, uint32_t byteCount, uint32_t rgb) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint8_t p0 = static_cast<uint8_t>(rgb), p1 = static_cast<uint8_t>(rgb >> 8),
                p2 = static_cast<uint8_t>(rgb >> 16);
  // Four pixels make 12 bytes, a whole number of 32-bit words.
  uint8_t block[12] = {p0, p1, p2, p0, p1, p2, p0, p1, p2, p0, p1, p2};
  while (byteCount >= 12) {
    std::memcpy(out, block, 12);
    out += 12;
    byteCount -= 12;
  }
  while (byteCount >= 3) {
    out[0] = p0;
    out[1] = p1;
    out[2] = p2;
    out += 3;
    byteCount -= 3;
  }
}
