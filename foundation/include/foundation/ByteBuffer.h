// ByteBuffer: the engine's growable byte array, and MemSet24 for 24-bit pixel fills.
#pragma once

#include <cstdint>

// Capacity grows exactly: an append beyond it makes it Size + count, Reserve makes it n, and
// what Truncate shows of the bytes past Size follows from that. The storage under it grows
// geometrically on appends, so a stream of small writes costs linear time; Reserve and
// copies still allocate exactly.
struct ByteBuffer {
  uint8_t* Data = nullptr;  // owned storage, null when empty
  uint32_t Size = 0;        // bytes in use
  uint32_t Capacity = 0;    // Size <= Capacity <= Allocated
  uint32_t Allocated = 0;   // bytes of storage behind Data

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(const ByteBuffer& other);
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  // Null when there is no storage or offset >= Size.
  uint8_t* DataAt(uint32_t offset) const;
  // Beyond the capacity, the capacity becomes Size + count; the storage at least doubles.
  void AppendData(const void* source, uint32_t count);
  void AppendU32(uint32_t value);
  // Frees the storage.
  void Clear();
  // When n >= Capacity, reallocates to exactly n bytes; bytes past Size are zero.
  void Reserve(uint32_t n);
  // Bytes gained by reallocation are zero; bytes gained inside the capacity keep their
  // old contents. Shrinking keeps the storage.
  void Truncate(uint32_t newSize);
  // Out-of-range stores log a line and store nothing.
  void SetU16At(uint32_t offset, uint16_t value);
  void SetU32At(uint32_t offset, uint32_t value);
  void SetDataAt(uint32_t offset, const void* source, uint32_t count);
};

// Fills byteCount bytes with the three low bytes of rgb, lowest first (a 24-bit pixel's
// byte order). byteCount must be a multiple of 3.
void MemSet24(void* destination, uint32_t byteCount, uint32_t rgb);
