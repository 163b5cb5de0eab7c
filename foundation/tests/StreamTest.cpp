// Streams: typed reads and writes, line and string readers, memory streams, file streams.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "foundation/FileStream.h"
#include "foundation/MemoryStream.h"
#include "foundation/WinUtil.h"
#include "testsupport/Skip.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Zor::IO::FileStream;

// A reading stream over a copy of the bytes, kept alive with the stream.
struct Reader {
  explicit Reader(const Bytes& bytes) : Storage(bytes) {
    Stream.Open(Storage.empty() ? nullptr : Storage.data(), static_cast<uint32_t>(Storage.size()), 1);
  }
  explicit Reader(const std::string& text) : Reader(Bytes(text.begin(), text.end())) {}
  Bytes Storage;
  MemoryStream Stream;
};

Bytes Written(MemoryStream& stream) {
  return Bytes(stream.OwnBuffer.Data, stream.OwnBuffer.Data + stream.OwnBuffer.Size);
}

// A fresh folder under the Windows temporary folder, removed with its files afterwards.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, base);
    wchar_t name[MAX_PATH + 1];
    GetTempFileNameW(base, L"kst", 0, name);  // reserves a unique name as a file
    DeleteFileW(name);
    CreateDirectoryW(name, nullptr);
    Path = name;
  }
  ~TempFolder() {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((Path + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring n = found.cFileName;
        if (n != L"." && n != L"..") DeleteFileW((Path + L"\\" + n).c_str());
      } while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW(Path.c_str());
  }
  std::string File(const std::string& name) const {
    int n = WideCharToMultiByte(CP_UTF8, 0, Path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n - 1, 0);
    WideCharToMultiByte(CP_UTF8, 0, Path.c_str(), -1, &utf8[0], n, nullptr, nullptr);
    return utf8 + "\\" + name;
  }
  std::wstring Path;
};

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
  FileStream out;
  ASSERT_TRUE(out.Open(name, 2));
  if (!bytes.empty()) {
    ASSERT_EQ(out.WriteBlock(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  }
}

Bytes ReadFileBytes(const std::string& name) {
  FileStream in;
  if (!in.Open(name, 1)) return {};
  Bytes bytes(static_cast<size_t>(in.GetSize()));
  if (!bytes.empty()) in.ReadBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

Bytes Pattern(size_t n) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

// Where the Win32 file pointer really stands, as opposed to the stream's logical position.
int64_t FilePointer(FileStream& stream) {
  LARGE_INTEGER zero{}, at{};
  SetFilePointerEx(stream.GetHandle(), zero, &at, FILE_CURRENT);
  return at.QuadPart;
}

// ---- typed values -------------------------------------------------------------------------

TEST(TypedValues, WritesAreLittleEndianWithFixedWidths) {
  MemoryStream out;
  ASSERT_TRUE(out.Open(nullptr, 0, 2));
  EXPECT_EQ(out.WriteU8(0x11), 1u);
  EXPECT_EQ(out.WriteU16(0x2233), 2u);
  EXPECT_EQ(out.WriteU32(0x44556677u), 4u);
  EXPECT_EQ(out.WriteU64(0x8899AABBCCDDEEFFull), 8u);
  EXPECT_EQ(out.WriteI32(-2), 4u);
  EXPECT_EQ(out.WriteLong(-3), 4u);
  EXPECT_EQ(out.WriteF32(1.0f), 4u);
  Bytes expected = {0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44, 0xFF, 0xEE, 0xDD, 0xCC,
                    0xBB, 0xAA, 0x99, 0x88, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF,
                    0xFF, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(Written(out), expected);

  Reader in(expected);
  EXPECT_EQ(in.Stream.ReadU8(), 0x11);
  EXPECT_EQ(in.Stream.ReadU16(), 0x2233);
  EXPECT_EQ(in.Stream.ReadU32(), 0x44556677u);
  EXPECT_EQ(in.Stream.ReadU64(), 0x8899AABBCCDDEEFFull);
  EXPECT_EQ(in.Stream.ReadI32(), -2);
  EXPECT_EQ(in.Stream.ReadLong(), -3);
  EXPECT_EQ(in.Stream.ReadF32(), 1.0f);
  EXPECT_FALSE(in.Stream.IsEOF());
  EXPECT_EQ(in.Stream.ReadU8(), 0);
  EXPECT_TRUE(in.Stream.IsEOF());
}

TEST(TypedValues, ShortReadGivesZeroAndSetsEndOfData) {
  Reader in(Bytes{1, 2, 3});
  EXPECT_EQ(in.Stream.ReadU32(), 0u);
  EXPECT_TRUE(in.Stream.IsEOF());
  Reader f(Bytes{0, 0, 0x80});
  EXPECT_EQ(f.Stream.ReadF32(), 0.0f);
  EXPECT_TRUE(f.Stream.IsEOF());
}

TEST(TypedValues, StringFormsRoundTrip) {
  MemoryStream out;
  ASSERT_TRUE(out.Open(nullptr, 0, 2));
  EXPECT_EQ(out.WriteString("abc"), 7u);
  EXPECT_EQ(out.WriteCString("de"), 3u);
  EXPECT_EQ(out.WriteCString(""), 1u);
  EXPECT_EQ(out.WriteWString(L"\u00e9\xD83D\xDE00"), 10u);
  EXPECT_EQ(out.WriteLine("hi"), 4u);
  EXPECT_EQ(out.WriteLine(std::string()), 2u);
  Bytes expected = {3, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 3, 0, 0, 0,
                    0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 'h', 'i', '\r', '\n', '\r', '\n'};
  EXPECT_EQ(Written(out), expected);

  Reader in(expected);
  EXPECT_EQ(in.Stream.ReadString(), "abc");
  char buf[8];
  EXPECT_EQ(in.Stream.ReadCString(buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "de");
  EXPECT_EQ(in.Stream.ReadCString(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(in.Stream.ReadWString(), std::wstring(L"\u00e9\xD83D\xDE00"));
  std::string line;
  EXPECT_TRUE(in.Stream.ReadLine(line));
  EXPECT_EQ(line, "hi");
}

TEST(TypedValues, CountedStringsStopAtTheEndOfData) {
  // A hostile length reads only what is there and returns that count.
  Reader s(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'});
  std::string text;
  EXPECT_EQ(s.Stream.ReadString(text), 3u);
  EXPECT_EQ(text, "xyz");
  EXPECT_TRUE(s.Stream.IsEOF());

  Reader w(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 'b', 0, 'c'});
  std::wstring wide;
  EXPECT_EQ(w.Stream.ReadWString(wide), 2u);
  EXPECT_EQ(wide, L"ab");

  Reader cut(Bytes{2, 0});  // the length itself is cut short
  EXPECT_EQ(cut.Stream.ReadString(text), 0u);
  EXPECT_EQ(text, "");
}

TEST(TypedValues, ReadCStringLosesTheByteThatDoesNotFit) {
  Reader in(std::string("abc\0d", 5));
  char buf[3];
  EXPECT_EQ(in.Stream.ReadCString(buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(in.Stream.ReadU8(), 0);  // 'c' is gone, the terminator stays
  EXPECT_EQ(in.Stream.ReadU8(), 'd');

  Reader unterminated(std::string("xy"));
  EXPECT_EQ(unterminated.Stream.ReadCString(buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "xy");
}

// ---- lines ----------------------------------------------------------------------------------

TEST(Lines, ByteLinesTable) {
  struct Case {
    std::string input;
    std::vector<std::pair<bool, std::string>> calls;  // result and text of successive calls
  };
  const Case cases[] = {
      {std::string("a\rb\r\nc"), {{true, "a\rb"}, {true, "c"}, {false, ""}}},
      {"x\r", {{true, "x"}, {false, ""}}},  // a CR that ends the data is dropped
      {"\r", {{false, ""}}},
      {"", {{false, ""}}},
      {"\n\nz\n", {{true, ""}, {true, ""}, {true, "z"}, {false, ""}}},
      {"\r\r\n", {{true, "\r"}, {false, ""}}},
      {std::string("a\0b\n", 4), {{true, std::string("a\0b", 3)}}},
  };
  for (const Case& c : cases) {
    Reader in(c.input);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      std::string line = "junk";
      EXPECT_EQ(in.Stream.ReadLine(line), c.calls[i].first) << "input #" << &c - cases << " call " << i;
      EXPECT_EQ(line, c.calls[i].second) << "input #" << &c - cases << " call " << i;
    }
  }
}

TEST(Lines, WideLinesDropEveryCR) {
  Bytes units = {'a', 0, '\r', 0, 'b', 0, '\n', 0, 0x3A, 0x04, '\r', 0};
  Reader in(units);
  std::wstring line;
  EXPECT_TRUE(in.Stream.ReadLine(line));
  EXPECT_EQ(line, L"ab");
  EXPECT_TRUE(in.Stream.ReadLine(line));
  EXPECT_EQ(line, L"\x043A");
  EXPECT_FALSE(in.Stream.ReadLine(line));
  EXPECT_EQ(line, L"");

  Reader odd(Bytes{'q', 0, 'r'});  // a half unit at the end is not part of the line
  EXPECT_TRUE(odd.Stream.ReadLine(line));
  EXPECT_EQ(line, L"q");
}

TEST(Lines, BufferLinesAreBoundedAndAlwaysTerminated) {
  Reader in(std::string("abcdef\r\nxy\r\n"));
  char buf[4];
  EXPECT_TRUE(in.Stream.ReadLine(buf, sizeof buf));
  EXPECT_STREQ(buf, "abc");  // 'd' was read and lost
  EXPECT_TRUE(in.Stream.ReadLine(buf, sizeof buf));
  EXPECT_STREQ(buf, "ef");
  EXPECT_TRUE(in.Stream.ReadLine(buf, sizeof buf));
  EXPECT_STREQ(buf, "xy");
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_TRUE(in.Stream.ReadLine(buf, sizeof buf));  // true at the end of data as well
  EXPECT_STREQ(buf, "");

  Reader tiny(std::string("k"));
  char one[1] = {'Z'};
  EXPECT_TRUE(tiny.Stream.ReadLine(one, 1));
  EXPECT_EQ(one[0], 0);
}

// ---- memory streams -------------------------------------------------------------------------

TEST(MemoryStreams, SeekCountsOriginTwoBackFromTheEnd) {
  Reader in(Bytes{10, 11, 12, 13});
  EXPECT_EQ(in.Stream.Seek(1, 0, 2), 3);
  EXPECT_EQ(in.Stream.ReadU8(), 13);
  EXPECT_EQ(in.Stream.Seek(5, 0, 0), -1);
  EXPECT_EQ(in.Stream.Tell(), 4u);  // unchanged by the refused seek
  EXPECT_EQ(in.Stream.Seek(static_cast<uint32_t>(-2), -1, 1), 2);
  EXPECT_EQ(in.Stream.ReadU8(), 12);
  EXPECT_EQ(in.Stream.Seek(static_cast<uint32_t>(-4), -1, 1), -1);
  EXPECT_EQ(in.Stream.Seek(0, 0, 2), 4);
  EXPECT_EQ(in.Stream.Seek(4, 0, 2), 0);
  EXPECT_EQ(in.Stream.Seek(5, 0, 2), -1);
  EXPECT_EQ(in.Stream.Seek(0, 1, 0), -1);  // the high word counts

  MemoryStream idle;
  EXPECT_EQ(idle.Seek(0, 0, 0), -1);
  EXPECT_EQ(idle.Tell(), 0xFFFFFFFFu);
}

TEST(MemoryStreams, ReadsStopAtTheSize) {
  Reader in(Bytes{1, 2, 3, 4, 5});
  uint8_t buf[8] = {};
  EXPECT_EQ(in.Stream.ReadBlock(buf, 3), 3u);
  EXPECT_FALSE(in.Stream.IsEOF());
  EXPECT_EQ(in.Stream.ReadBlock(buf, 8), 2u);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[1], 5);
  EXPECT_TRUE(in.Stream.IsEOF());
  EXPECT_EQ(in.Stream.ReadBlock(buf, 1), 0u);
  EXPECT_EQ(in.Stream.Seek(0, 0, 0), 0);
  EXPECT_EQ(in.Stream.ReadBlock(buf, 0xFFFFFFFFu), 5u);  // no wrap in the range test
}

TEST(MemoryStreams, WriteOutsideModeTwoWritesNothingButReturnsTheCount) {
  uint8_t data[4] = {1, 2, 3, 4};
  MemoryStream in;
  ASSERT_TRUE(in.Open(data, 4, 1));
  EXPECT_TRUE(in.Opened);
  uint8_t src[3] = {9, 9, 9};
  EXPECT_EQ(in.WriteBlock(src, 3), 3u);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(in.GetSize(), 4u);
  EXPECT_EQ(in.ReadU32(), 0x04030201u);
}

TEST(MemoryStreams, OpenForms) {
  uint8_t data[2] = {7, 8};
  MemoryStream s;
  EXPECT_FALSE(s.Open(data, 2, 3));
  EXPECT_FALSE(s.Open(nullptr, 2, 1));  // nothing to read
  EXPECT_FALSE(s.Opened);
  ASSERT_TRUE(s.Open(data, 2, 1));
  EXPECT_FALSE(s.Open(data, 2, 1));  // already attached
  EXPECT_FALSE(s.Open(DataSpan{data, 2}, 1));
  s.Close();
  EXPECT_FALSE(s.Opened);
  EXPECT_EQ(s.Tell(), 0xFFFFFFFFu);
  EXPECT_FALSE(s.Open(DataSpan{data, 2}, 2));
  ASSERT_TRUE(s.Open(DataSpan{data, 2}, 1));
  EXPECT_EQ(s.ReadU16(), 0x0807);
  s.Close();
  ASSERT_TRUE(s.Open(DataSpan{data, 2}, 5));
  EXPECT_EQ(s.ReadU8(), 7);

  ByteBuffer buffer;
  buffer.AppendData(data, 2);
  MemoryStream over(&buffer);
  EXPECT_TRUE(over.Opened);
  EXPECT_EQ(over.ReadU16(), 0x0807);
  ByteBuffer empty;
  MemoryStream none(&empty);
  EXPECT_FALSE(none.Opened);
  EXPECT_EQ(none.ReadU8(), 0);
  EXPECT_TRUE(none.IsEOF());
}

TEST(MemoryStreams, WritingIntoAnExternalBuffer) {
  ByteBuffer target;
  target.AppendData("ab", 2);
  MemoryStream out;
  ASSERT_TRUE(out.Open(&target, 2));
  EXPECT_EQ(out.Tell(), 2u);  // the next write lands after what the buffer holds
  EXPECT_EQ(out.WriteU16(0x4443), 2u);
  EXPECT_EQ(out.GetSize(), 4u);
  EXPECT_EQ(out.Tell(), 4u);
  ASSERT_EQ(target.Size, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target.Data), 4), "abCD");
  EXPECT_EQ(out.OwnBuffer.Size, 0u);
  EXPECT_EQ(out.ReadU8(), 0);  // a write target does not read
  EXPECT_TRUE(out.IsEOF());
}

// ---- file streams ---------------------------------------------------------------------------

TEST(FileStreams, ThreeByteFileReadAsU32) {
  TempFolder dir;
  WriteFileBytes(dir.File("three"), {1, 2, 3});
  FileStream in;
  ASSERT_TRUE(in.Open(dir.File("three"), 1));
  EXPECT_EQ(in.GetSize(), 3u);
  EXPECT_EQ(in.ReadU32(), 0u);
  EXPECT_TRUE(in.IsEOF());
}

TEST(FileStreams, SmallReadsAreServedByOneReadAhead) {
  TempFolder dir;
  Bytes data = Pattern(300);
  WriteFileBytes(dir.File("f"), data);
  FileStream in;
  ASSERT_TRUE(in.Open(dir.File("f"), 1));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(in.ReadU8(), data[i]);
  EXPECT_EQ(FilePointer(in), 256);  // one read of 256 bytes served all five
  EXPECT_EQ(in.Tell(), 5u);
  // Seek(0, current) only reports; it keeps the read-ahead.
  EXPECT_EQ(in.Seek(0, 0, 1), 5);
  EXPECT_EQ(FilePointer(in), 256);
  EXPECT_EQ(in.ReadU8(), data[5]);
}

TEST(FileStreams, LongReadsBypassTheBuffer) {
  TempFolder dir;
  Bytes data = Pattern(2000);
  WriteFileBytes(dir.File("f"), data);
  FileStream in;
  ASSERT_TRUE(in.Open(dir.File("f"), 1));
  Bytes got(1000);
  EXPECT_EQ(in.ReadBlock(got.data(), 1000), 1000u);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 1000), got);
  EXPECT_EQ(in.Tell(), 1000u);
  EXPECT_EQ(FilePointer(in), 1000);
  EXPECT_EQ(in.ReadU8(), data[1000]);
  EXPECT_EQ(FilePointer(in), 1256);
}

// Successive read sizes over one file: every read must return the file's next bytes and
// the stream's position must follow, whichever path (buffer, refill, direct) serves it.
TEST(FileStreams, ReadSequencesMatchTheFile) {
  TempFolder dir;
  const size_t kSize = 1500;
  Bytes data = Pattern(kSize);
  WriteFileBytes(dir.File("f"), data);
  const std::vector<std::vector<uint32_t>> sequences = {
      {1, 255, 1, 256, 257},    // buffer edge, exact refill, direct
      {250, 10},                // short tail of the buffer plus a refill
      {10, 500},                // buffer rest plus a direct read
      {100, 300},               // buffer rest plus a refill of 144
      {3, 0, 4, 2000},          // zero-length read; a direct read past the end
      {1400, 50, 60, 1},        // refill that comes up short at the end of the file
      {256, 256, 256, 256, 256, 256, 256},
  };
  for (const auto& seq : sequences) {
    FileStream in;
    ASSERT_TRUE(in.Open(dir.File("f"), 1));
    size_t pos = 0;
    for (uint32_t n : seq) {
      Bytes got(n + 1, 0xCC);
      uint32_t expect = static_cast<uint32_t>(std::min<size_t>(n, kSize - pos));
      uint32_t read = in.ReadBlock(got.data(), n);
      EXPECT_EQ(read, expect) << "read of " << n << " at " << pos;
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + read, data.begin() + pos)) << "at " << pos;
      EXPECT_EQ(got[read], 0xCC);  // nothing written past what was read
      EXPECT_EQ(in.IsEOF(), read < n);
      pos += read;
      EXPECT_EQ(in.Tell(), pos);
    }
  }
}

TEST(FileStreams, WriteAfterReadLandsAtTheLogicalPosition) {
  TempFolder dir;
  Bytes data = Pattern(600);
  WriteFileBytes(dir.File("f"), data);
  {
    FileStream io;
    ASSERT_TRUE(io.Open(dir.File("f"), 3));
    uint8_t ten[10];
    EXPECT_EQ(io.ReadBlock(ten, 10), 10u);
    EXPECT_EQ(io.WriteU32(0xA1A2A3A4u), 4u);
    EXPECT_EQ(io.Tell(), 14u);
    EXPECT_EQ(io.ReadU8(), data[14]);  // reading resumes after the write
    // A direct read, then a write: still where the caller stands.
    Bytes big(400);
    EXPECT_EQ(io.ReadBlock(big.data(), 400), 400u);
    EXPECT_EQ(io.WriteU8(0x5A), 1u);
    EXPECT_EQ(io.Tell(), 416u);
  }
  Bytes expected = data;
  expected[10] = 0xA4;
  expected[11] = 0xA3;
  expected[12] = 0xA2;
  expected[13] = 0xA1;
  expected[415] = 0x5A;
  EXPECT_EQ(ReadFileBytes(dir.File("f")), expected);
}

TEST(FileStreams, SeekOrigins) {
  TempFolder dir;
  Bytes data = Pattern(100);
  WriteFileBytes(dir.File("f"), data);
  FileStream in;
  ASSERT_TRUE(in.Open(dir.File("f"), 1));
  in.ReadU8();
  EXPECT_NE(in.Seek(10, 0, 1), 0);  // relative, and the read-ahead is dropped
  EXPECT_EQ(in.Tell(), 11u);
  EXPECT_EQ(in.ReadU8(), data[11]);
  EXPECT_NE(in.Seek(static_cast<uint32_t>(-2), -1, 2), 0);  // origin 2 adds to the size
  EXPECT_EQ(in.Tell(), 98u);
  EXPECT_EQ(in.ReadU16(), data[98] | (data[99] << 8));
  EXPECT_NE(in.Seek(3, 0, 0), 0);
  EXPECT_EQ(in.ReadU8(), data[3]);
  EXPECT_NE(in.Seek(static_cast<uint32_t>(-3), -1, 1), 0);
  EXPECT_EQ(in.Tell(), 1u);
  EXPECT_EQ(in.ReadU8(), data[1]);
  EXPECT_EQ(in.Seek(static_cast<uint32_t>(-5), -1, 0), 0);  // before the start: refused
  EXPECT_EQ(in.Tell(), 2u);
  EXPECT_EQ(in.ReadU8(), data[2]);
  EXPECT_NE(in.Seek(200, 0, 0), 0);  // past the end is allowed; reads then come up empty
  EXPECT_EQ(in.ReadU8(), 0);
  EXPECT_TRUE(in.IsEOF());

  FileStream closed;
  EXPECT_EQ(closed.Seek(0, 0, 0), -1);
  EXPECT_EQ(closed.Tell(), static_cast<uint64_t>(-1));
}

TEST(FileStreams, AppendMode) {
  TempFolder dir;
  {
    FileStream out;
    ASSERT_TRUE(out.Open(dir.File("new"), 4));  // a missing file is created
    EXPECT_EQ(out.Tell(), 0u);
    EXPECT_EQ(out.WriteU16(0x0201), 2u);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("new")), (Bytes{1, 2}));
  {
    FileStream out;
    ASSERT_TRUE(out.Open(dir.File("new"), 4));
    EXPECT_EQ(out.Tell(), 2u);
    EXPECT_EQ(out.WriteU8(3), 1u);
    EXPECT_EQ(out.ReadU8(), 0);  // append does not read
    EXPECT_TRUE(out.IsEOF());
  }
  EXPECT_EQ(ReadFileBytes(dir.File("new")), (Bytes{1, 2, 3}));
}

TEST(FileStreams, ModesAndRefusals) {
  TempFolder dir;
  const std::string name = dir.File("f");
  FileStream s;
  EXPECT_FALSE(s.Open(name, 1));  // missing
  EXPECT_FALSE(s.Open(name, 3));
  EXPECT_FALSE(s.Open(name, 0));
  EXPECT_FALSE(s.Open(name, 6));
  EXPECT_FALSE(s.IsOpen());
  ASSERT_TRUE(s.Open(name, 2));
  EXPECT_FALSE(s.Open(name, 2));  // already open
  EXPECT_EQ(s.WriteBlock("abc", 3), 3u);
  EXPECT_EQ(s.ReadU8(), 0);  // write-only
  EXPECT_TRUE(s.IsEOF());
  EXPECT_TRUE(s.Flush());

  // While a writer has it, a plain reader is refused and a sharing reader is not.
  FileStream plain, sharing;
  EXPECT_FALSE(plain.Open(name, 1));
  ASSERT_TRUE(sharing.Open(name, 5));
  EXPECT_EQ(sharing.ReadBlock(nullptr, 0), 0u);
  uint8_t got[3];
  EXPECT_EQ(sharing.ReadBlock(got, 3), 3u);
  EXPECT_EQ(got[2], 'c');
  EXPECT_EQ(sharing.WriteU8(1), 0u);  // read-only
  sharing.Close();

  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.Mode, 0);
  EXPECT_EQ(s.Tell(), static_cast<uint64_t>(-1));
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_FALSE(s.Flush());
  ASSERT_TRUE(s.Open(name.c_str(), 1));  // closed streams open again
  EXPECT_EQ(s.GetSize(), 3u);
  EXPECT_EQ(s.ReadU8(), 'a');
}

TEST(FileStreams, CopiesShareTheOpenFile) {
  TempFolder dir;
  WriteFileBytes(dir.File("f"), {5, 6, 7});
  FileStream original(dir.File("f").c_str(), 1);
  ASSERT_TRUE(original.IsOpen());
  {
    FileStream copy(original);
    EXPECT_EQ(copy.GetHandle(), original.GetHandle());
    EXPECT_EQ(copy.ReadU8(), 5);
  }
  EXPECT_TRUE(original.IsOpen());  // the copy's end did not close it
  EXPECT_EQ(original.ReadU8(), 6);  // and the position is shared
  FileStream assigned;
  assigned = original;
  original.Close();
  EXPECT_FALSE(assigned.IsOpen());
}

TEST(FileStreams, Utf8NamesReachTheFileSystem) {
  TempFolder dir;
  const std::string name = dir.File("k\xC3\xA4se \xE2\x82\xAC.bin");  // "käse €.bin"
  WriteFileBytes(name, {42});
  std::wstring wide = dir.Path + L"\\k\u00e4se \u20ac.bin";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileBytes(name), Bytes{42});
}

TEST(FileStreams, WideStringsInFiles) {
  TempFolder dir;
  {
    FileStream out(dir.File("w").c_str(), 2);
    out.WriteWString(L"\u00fcber");
    out.WriteLine("end");
  }
  FileStream in(dir.File("w").c_str(), 1);
  EXPECT_EQ(in.ReadWString(), L"\u00fcber");
  std::string line;
  EXPECT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(in.ReadLine(line));
}

}  // namespace

// A file of 4 GiB and more (sparse, so it costs no disk): its size keeps the high 32 bits,
// and loading it whole is refused instead of reading its low 32 bits' worth.
TEST(FileStreams, SizesPastFourGigabytesKeepTheirHighBits) {
  const char* name = "stream_test_huge.bin";
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = (1ll << 32) + 10;
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  if (!sized) {
    DeleteFileA(name);
    SKIP_MISSING("no room for a sparse 4 GiB file");
  }
  {
    Zor::IO::FileStream in;
    ASSERT_TRUE(in.Open(name, 1));
    EXPECT_EQ(in.GetSize(), (1ull << 32) + 10);
  }
  EXPECT_EQ(Win::Util::LoadFile(name).Size, 0u);
  DeleteFileA(name);
}
