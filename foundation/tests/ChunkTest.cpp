// Chunk format: on-disk form, reading from memory and files, truncated and hostile input.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Chunk.h"
#include "foundation/FileStream.h"
#include "foundation/MemoryStream.h"
#include "testsupport/LogCapture.h"

namespace {

using TestSupport::LogsLine;

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const ByteBuffer& b) { return Bytes(b.Data, b.Data + b.Size); }

Chunk Make(uint16_t id, const Bytes& payload) {
  Chunk c;
  c.Id = id;
  // The guard avoids passing the data pointer of an empty vector, which may be null.
  if (!payload.empty()) c.AppendData(payload.data(), static_cast<uint32_t>(payload.size()));
  return c;
}

// Six bytes, both fields low byte first: id 0xF100 with length 3 gives 00 F1 03 00 00 00. The
// length is not tied to any payload, so a test can claim more than follows.
Bytes Header(uint16_t id, uint32_t length) {
  return {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
          static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
          static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
}

// Reads chunks until Read fails, as the level and configuration readers do.
std::vector<Chunk> ReadAll(const Bytes& file) {
  MemoryStream in;
  in.Open(DataSpan{file.data(), static_cast<uint32_t>(file.size())}, 1);
  std::vector<Chunk> chunks;
  // The same chunk serves each read, so Read has to replace the previous payload; push_back keeps
  // a copy.
  Chunk c;
  while (chunks.size() < 100 && c.Read(in)) chunks.push_back(c);
  // A result of 100 chunks means that the cap ended the loop rather than a failed Read.
  return chunks;
}

TEST(Chunks, OnDiskForm) {
  EXPECT_EQ(ToBytes(Make(0xF100, {'a', 'b', 'c'}).ToByteBuffer()),
            (Bytes{0x00, 0xF1, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}));
  Chunk empty = Make(17, {});
  ByteBuffer header = empty.ToByteBuffer();
  EXPECT_EQ(ToBytes(header), (Bytes{17, 0, 0, 0, 0, 0}));
  // With no payload the storage is the header alone, without spare room.
  EXPECT_EQ(header.Capacity, 6u);
}

TEST(Chunks, SequenceRoundTrip) {
  Bytes file;
  // The empty chunk in the middle shows that the reader moves on by just its header. The length
  // 300 is 0x012C, so it also needs the second length byte.
  std::vector<Chunk> written = {Make(1, {1, 2, 3, 4}), Make(16, {}), Make(17, Bytes(300, 9))};
  for (const Chunk& c : written) {
    Bytes b = ToBytes(c.ToByteBuffer());
    file.insert(file.end(), b.begin(), b.end());
  }
  std::vector<Chunk> read = ReadAll(file);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Id, written[i].Id);
    EXPECT_EQ(ToBytes(read[i]), ToBytes(written[i]));
  }
}

TEST(Chunks, ThroughAFile) {
  wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
  GetTempPathW(MAX_PATH, dir);
  // With 0 as the unique number the call also creates the file, so it has to be deleted at the
  // end.
  GetTempFileNameW(dir, L"kch", 0, name);
  // A UTF-16 unit takes at most three bytes in UTF-8.
  char utf8[MAX_PATH * 3];
  WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
  {
    // The inner blocks end each stream's life before the file is opened again or deleted.
    Zor::IO::FileStream out(utf8, 2);
    ByteBuffer a = Make(0xF100, Bytes(1000, 0x5A)).ToByteBuffer();
    ByteBuffer b = Make(2, {7}).ToByteBuffer();
    out.WriteBlock(a.Data, a.Size);
    out.WriteBlock(b.Data, b.Size);
  }
  {
    Zor::IO::FileStream in(utf8, 1);
    Chunk c;
    ASSERT_TRUE(c.Read(in));
    EXPECT_EQ(c.Id, 0xF100);
    EXPECT_EQ(ToBytes(c), Bytes(1000, 0x5A));
    ASSERT_TRUE(c.Read(in));
    EXPECT_EQ(c.Id, 2);
    EXPECT_EQ(ToBytes(c), Bytes{7});
    EXPECT_FALSE(c.Read(in));
    EXPECT_EQ(c.Size, 0u);  // a failed read leaves no stale payload
  }
  DeleteFileW(name);
}

TEST(Chunks, IncompleteHeaderFails) {
  // The length field is 0, so all six bytes would form a valid chunk and only the missing header
  // bytes can cause the failure.
  for (size_t n = 0; n < 6; ++n) {
    Bytes file = Header(3, 0);
    file.resize(n);
    EXPECT_TRUE(ReadAll(file).empty()) << n << " bytes";
  }
}

TEST(Chunks, ShortPayloadReadsWithAZeroTail) {
  // The header claims 10 bytes and 4 follow, so the other 6 must come back as zeros.
  Bytes file = Header(5, 10);
  file.insert(file.end(), {1, 2, 3, 4});
  MemoryStream in;
  in.Open(DataSpan{file.data(), static_cast<uint32_t>(file.size())}, 1);
  Chunk c;
  ASSERT_TRUE(c.Read(in));
  EXPECT_EQ(c.Id, 5);
  EXPECT_EQ(ToBytes(c), (Bytes{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(in.IsEOF());
  EXPECT_FALSE(c.Read(in));
}

TEST(Chunks, HostileLengthsFailBeforeAllocating) {
  TestSupport::LogCapture capture;
  // The first two would be negative as signed 32-bit numbers and slip past a signed comparison.
  // The last is one more than the 2 bytes left plus the 1048576 that may be missing.
  const uint32_t lengths[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFF0u, (1u << 20) + 3};
  for (uint32_t length : lengths) {
    Bytes file = Header(1, length);
    file.insert(file.end(), {1, 2});
    EXPECT_TRUE(LogsLine(capture, "Chunk::Read: chunk 1 claims " + std::to_string(length) +
                                      " bytes, only 2 left",
                         [&] {
                           MemoryStream in;
                           in.Open(DataSpan{file.data(), static_cast<uint32_t>(file.size())}, 1);
                           Chunk c;
                           EXPECT_FALSE(c.Read(in)) << length;
                           // A null pointer shows that the length was refused before any storage
                           // was made for it.
                           EXPECT_EQ(c.Data, nullptr);
                         }))
        << length;
  }
  // A tail that is merely missing (a file cut short) is still read.
  Bytes file = Header(1, (1u << 20) + 2);
  file.insert(file.end(), {1, 2});
  // Exactly 1048576 bytes are missing here, the largest gap that is accepted.
  EXPECT_EQ(ReadAll(file).size(), 1u);
}

TEST(Chunks, MemoryStreamOverThePayload) {
  Chunk c = Make(1, {0x34, 0x12, 0x78, 0x56});
  MemoryStream s = c.GetMemoryStream();
  EXPECT_TRUE(s.Opened);
  EXPECT_EQ(s.Mode, 1);
  EXPECT_EQ(s.GetSize(), 4u);
  // The low byte comes first: 34 12 reads as 0x1234.
  EXPECT_EQ(s.ReadU16(), 0x1234);
  EXPECT_EQ(s.ReadU16(), 0x5678);
  // Reading past the end gives 0 instead of failing.
  EXPECT_EQ(s.ReadU8(), 0);
  EXPECT_TRUE(s.IsEOF());

  Chunk empty = Make(2, {});
  MemoryStream none = empty.GetMemoryStream();
  // A chunk without payload gives a stream that is not open, yet reading it still yields 0 and the
  // end.
  EXPECT_FALSE(none.Opened);
  EXPECT_EQ(none.ReadU8(), 0);
  EXPECT_TRUE(none.IsEOF());
}

// Every truncation and every single-byte change of a valid file must read cleanly: the
// loop ends, no payload is larger than the data could back, and the chunks read before the
// damage are the original ones.
TEST(Chunks, MalformedSweep) {
  Bytes file;
  const std::vector<Chunk> original = {Make(1, {10, 20, 30}), Make(16, Bytes(40, 0xAB)),
                                       Make(17, {})};
  for (const Chunk& c : original) {
    Bytes b = ToBytes(c.ToByteBuffer());
    file.insert(file.end(), b.begin(), b.end());
  }
  for (size_t n = 0; n < file.size(); ++n) {
    // The file has 9 + 46 + 6 = 61 bytes. A cut at 20 leaves the first chunk whole and the second
    // with its header and 5 of 40 bytes, so two chunks are read and the second ends in 35 zeros.
    Bytes cut(file.begin(), file.begin() + n);
    std::vector<Chunk> read = ReadAll(cut);
    ASSERT_LE(read.size(), original.size()) << "cut at " << n;
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].Id, original[i].Id);
      EXPECT_EQ(read[i].Size, original[i].Size);
      // The bytes that exist are the original ones; the rest is zero.
      for (uint32_t k = 0; k < read[i].Size; ++k) {
        uint8_t b = read[i].Data[k];
        EXPECT_TRUE(b == original[i].Data[k] || b == 0) << "cut at " << n;
      }
    }
  }
  for (size_t at = 0; at < file.size(); ++at) {
    // The lowest bit, the highest bit and all bits of the byte are flipped in turn.
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = file;
      bad[at] ^= flip;
      std::vector<Chunk> read = ReadAll(bad);
      ASSERT_LE(read.size(), 100u);
      // Only the size is checked: a changed length shifts where the next header is read, so later
      // ids and bytes may differ. The bound is the whole file plus the gap of 1048576 bytes that
      // Read accepts.
      for (const Chunk& c : read) EXPECT_LE(c.Size, bad.size() + (1u << 20)) << "byte " << at;
    }
  }
}

}  // namespace
