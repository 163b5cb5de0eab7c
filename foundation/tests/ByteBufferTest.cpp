// ByteBuffer: exact capacity on geometric storage, zero fill, bounded stores; MemSet24.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "testsupport/LogCapture.h"

namespace {

using TestSupport::LogsLine;

std::vector<uint8_t> Contents(const ByteBuffer& b) {
  return std::vector<uint8_t>(b.Data, b.Data + b.Size);
}

TEST(ByteBuffers, TruncateZeroFillsOnlyWhatReallocationGains) {
  ByteBuffer b;
  b.AppendData("\x01\x02\x03\x04", 4);
  ASSERT_EQ(b.Capacity, 4u);
  b.Truncate(8);
  EXPECT_EQ(b.Size, 8u);
  EXPECT_EQ(b.Capacity, 8u);
  EXPECT_EQ(Contents(b), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
  b.SetU32At(4, 0x08070605u);
  b.Truncate(2);
  EXPECT_EQ(b.Size, 2u);
  EXPECT_EQ(b.Capacity, 8u);
  // Growing again inside the capacity shows the old bytes, not zeros.
  b.Truncate(6);
  EXPECT_EQ(Contents(b), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  b.Truncate(6);
  EXPECT_EQ(b.Size, 6u);
}

TEST(ByteBuffers, GrowthIsExact) {
  ByteBuffer b;
  b.AppendData("abc", 3);
  EXPECT_EQ(b.Capacity, 3u);
  b.AppendU32(0x11223344u);
  EXPECT_EQ(b.Size, 7u);
  EXPECT_EQ(b.Capacity, 7u);
  EXPECT_EQ(Contents(b), (std::vector<uint8_t>{'a', 'b', 'c', 0x44, 0x33, 0x22, 0x11}));
  b.Reserve(20);
  const uint8_t* storage = b.Data;
  b.AppendData("defg", 4);
  EXPECT_EQ(b.Data, storage);  // appended in place
  EXPECT_EQ(b.Capacity, 20u);
  b.AppendData(nullptr, 4);
  b.AppendData("x", 0);
  EXPECT_EQ(b.Size, 11u);
}

TEST(ByteBuffers, ReserveReallocatesFromTheCapacityUp) {
  ByteBuffer b;
  b.AppendData("xy", 2);
  b.Reserve(1);
  EXPECT_EQ(b.Capacity, 2u);
  const uint8_t* before = b.Data;
  b.Reserve(2);  // equal capacity reallocates as well
  EXPECT_NE(b.Data, before);
  EXPECT_EQ(Contents(b), (std::vector<uint8_t>{'x', 'y'}));
  b.Reserve(5);
  EXPECT_EQ(b.Size, 2u);
  EXPECT_EQ(b.Capacity, 5u);
  EXPECT_EQ(b.Data[2] | b.Data[3] | b.Data[4], 0);
}

TEST(ByteBuffers, CopiesAreExactAndIndependent) {
  ByteBuffer a;
  a.Reserve(16);
  a.AppendData("hello", 5);
  ByteBuffer c(a);
  EXPECT_EQ(c.Size, 5u);
  EXPECT_EQ(c.Capacity, 5u);
  EXPECT_NE(c.Data, a.Data);
  c.Data[0] = 'j';
  EXPECT_EQ(a.Data[0], 'h');
  ByteBuffer d;
  d = a;
  EXPECT_EQ(Contents(d), Contents(a));
  d = d;
  EXPECT_EQ(d.Size, 5u);
  ByteBuffer empty;
  ByteBuffer e(empty);
  EXPECT_EQ(e.Data, nullptr);
  a.Clear();
  EXPECT_EQ(a.Data, nullptr);
  EXPECT_EQ(a.Size, 0u);
  EXPECT_EQ(a.Capacity, 0u);
}

// The buffer as exact growth defines it: storage of exactly Capacity bytes, replaced on an
// append beyond it (the old Size bytes copied, the rest zero) and by Reserve.
struct ExactBuffer {
  std::vector<uint8_t> storage;
  uint32_t size = 0;

  void Replace(uint32_t n) {
    std::vector<uint8_t> fresh(n, 0);
    std::copy(storage.begin(), storage.begin() + size, fresh.begin());
    storage.swap(fresh);
  }
  void Append(const uint8_t* bytes, uint32_t count) {
    if (count == 0) return;
    if (storage.size() - size < count) Replace(size + count);
    std::copy(bytes, bytes + count, storage.begin() + size);
    size += count;
  }
  void Reserve(uint32_t n) {
    if (n >= storage.size() && n != 0) Replace(n);
  }
  void Truncate(uint32_t n) {
    if (n > size) Reserve(n);
    size = n;
  }
  std::vector<uint8_t> Contents() const {
    return std::vector<uint8_t>(storage.begin(), storage.begin() + size);
  }
};

// A long stream of small writes, with shrinks and regrowths between them, leaves the same
// size, capacity and bytes (the ones Truncate uncovers included) as exact growth would;
// appends alone replace the storage only a logarithmic number of times.
TEST(ByteBuffers, SmallWritesGiveTheBytesOfExactGrowth) {
  ByteBuffer b;
  ExactBuffer exact;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  uint8_t bytes[16];
  for (int step = 0; step < 20000; ++step) {
    const uint32_t r = next() % 100;
    if (r < 80) {
      const uint32_t count = next() % 9;  // 0 to 8 bytes
      for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(next());
      b.AppendData(bytes, count);
      exact.Append(bytes, count);
    } else if (r < 90) {
      const uint32_t value = next() << 16 | next();
      b.AppendU32(value);
      const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                             uint8_t(value >> 24)};
      exact.Append(le, 4);
    } else if (r < 96) {
      const uint32_t n = b.Size ? next() % b.Size : 0;  // shrink: the bytes stay behind
      b.Truncate(n);
      exact.Truncate(n);
    } else if (r < 99) {
      const uint32_t n = b.Capacity + next() % 3;  // uncover what the capacity holds
      b.Truncate(n);
      exact.Truncate(n);
    } else {
      const uint32_t n = b.Size + next() % 16;
      b.Reserve(n);
      exact.Reserve(n);
    }
    ASSERT_EQ(b.Size, exact.size) << step;
    ASSERT_EQ(b.Capacity, exact.storage.size()) << step;
    ASSERT_EQ(Contents(b), exact.Contents()) << step;
  }
  EXPECT_GT(b.Size, 10000u);

  ByteBuffer bytewise;
  int grown = 0;
  for (uint32_t i = 0; i < 100000; ++i) {
    const uint8_t* before = bytewise.Data;
    const uint8_t byte = static_cast<uint8_t>(i * 7);
    bytewise.AppendData(&byte, 1);
    if (bytewise.Data != before) ++grown;
    ASSERT_EQ(bytewise.Capacity, i + 1);
  }
  EXPECT_LE(grown, 20);
  for (uint32_t i = 0; i < 100000; ++i) ASSERT_EQ(bytewise.Data[i], static_cast<uint8_t>(i * 7));
  // A copy still holds exactly its size.
  ByteBuffer copy(bytewise);
  EXPECT_EQ(copy.Capacity, 100000u);
  EXPECT_EQ(copy.Allocated, 100000u);
  EXPECT_EQ(Contents(copy), Contents(bytewise));
}

TEST(ByteBuffers, DataAtStaysInside) {
  ByteBuffer b;
  EXPECT_EQ(b.DataAt(0), nullptr);
  b.AppendData("abc", 3);
  EXPECT_EQ(b.DataAt(0), b.Data);
  EXPECT_EQ(b.DataAt(2), b.Data + 2);
  EXPECT_EQ(b.DataAt(3), nullptr);
  b.Truncate(1);
  EXPECT_EQ(b.DataAt(1), nullptr);  // inside the capacity but past the size
}

TEST(ByteBuffers, StoresOutsideTheSizeLogAndWriteNothing) {
  TestSupport::LogCapture capture;
  ByteBuffer b;
  b.Truncate(4);
  b.SetU16At(2, 0xBBAA);
  b.SetU32At(0, 0x44332211u);
  b.SetDataAt(3, "z", 1);
  EXPECT_EQ(Contents(b), (std::vector<uint8_t>{0x11, 0x22, 0x33, 'z'}));
  EXPECT_FALSE(capture.Contains("ByteBuffer::"));

  struct Case {
    int kind;  // 0 SetU16At, 1 SetU32At, 2 SetDataAt
    uint32_t offset;
    uint32_t count;
    const char* line;
  };
  const Case cases[] = {
      {0, 3, 0, "ByteBuffer::SetU16At Index zu hoch (3 > 4)\n"},
      {1, 1, 0, "ByteBuffer::SetU32At Index zu hoch (1 > 4)\n"},
      {2, 2, 3, "ByteBuffer::SetDataAt Index zu hoch (2 > 4)\n"},
      // Offsets that wrap around in 32 bits must not pass the range test.
      {0, 0xFFFFFFFFu, 0, "ByteBuffer::SetU16At Index zu hoch (-1 > 4)\n"},
      {1, 0xFFFFFFFEu, 0, "ByteBuffer::SetU32At Index zu hoch (-2 > 4)\n"},
      {2, 0xFFFFFFFFu, 2, "ByteBuffer::SetDataAt Index zu hoch (-1 > 4)\n"},
      {2, 1, 0xFFFFFFFFu, "ByteBuffer::SetDataAt Index zu hoch (1 > 4)\n"},
  };
  const uint8_t junk[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  for (const Case& c : cases) {
    EXPECT_TRUE(LogsLine(capture, c.line, [&] {
      if (c.kind == 0) b.SetU16At(c.offset, 0xEEEE);
      if (c.kind == 1) b.SetU32At(c.offset, 0xEEEEEEEEu);
      if (c.kind == 2) b.SetDataAt(c.offset, junk, c.count);
    })) << c.line;
    EXPECT_EQ(Contents(b), (std::vector<uint8_t>{0x11, 0x22, 0x33, 'z'}));
  }
}

TEST(MemSet24, FillsWholePixelsAndNothingMore) {
  for (uint32_t pixels : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 33u}) {
    std::vector<uint8_t> out(pixels * 3 + 4, 0x77);
    MemSet24(out.data(), pixels * 3, 0xFFC0B0A0u);  // the top byte is not part of a pixel
    for (uint32_t i = 0; i < pixels; ++i) {
      ASSERT_EQ(out[i * 3], 0xA0) << pixels << " pixels, pixel " << i;
      ASSERT_EQ(out[i * 3 + 1], 0xB0) << pixels << " pixels, pixel " << i;
      ASSERT_EQ(out[i * 3 + 2], 0xC0) << pixels << " pixels, pixel " << i;
    }
    for (uint32_t i = pixels * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0x77) << pixels;
  }
}

}  // namespace
