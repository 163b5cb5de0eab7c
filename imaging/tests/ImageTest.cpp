// Tests of the legacy image and the animation: sizes, creation from pixel buffers, colour
// keys, and the IGF bytes that Image::Save and Animation::Save write.
#include "imaging/Image.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WidenedFiveBits.h"
#include "foundation/MemoryStream.h"
#include "imaging/Animation.h"
#include "imaging/ImageData.h"
#include "imaging/Palette.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::ImageData;

namespace {

// GetTempPathA returns the folder with its closing backslash, so the name is appended directly.
// The process id keeps test processes running at the same time off each other's files.
std::string TempPath(const std::string& name) {
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "kestrun_image_" + std::to_string(GetCurrentProcessId()) + "_" +
         name;
}

// Binary mode stops the runtime from turning CR LF pairs into single line ends, which would change
// the bytes compared. A file that does not open gives an empty vector, so the caller's comparison
// reports it.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian builder for expected file bytes.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) {
    // The cast keeps only the low byte, so u16 and u32 can pass their values on unmasked:
    // u16(0xBEEF) appends EF, then BE.
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x).u16(x >> 16); }
  Bytes& f32(float f) {
    uint32_t x;
    // Copies the bit pattern instead of converting the number: 0.25f is 0x3E800000 and is appended
    // as 00 00 80 3E.
    std::memcpy(&x, &f, 4);
    return u32(x);
  }
  Bytes& raw(const uint8_t* p, size_t n) {
    v.insert(v.end(), p, p + n);
    return *this;
  }
};

TEST(ImageSizes, RowAndDataSizePerDepth) {
  struct Row {
    uint8_t depth;
    size_t line, data;  // for 10 x 3
  };
  // Rows round up to whole bytes, not to four: 10 pixels of 1 bit need 2 bytes, and 10 of 24 bits
  // need 30, not 32. Depth 15 takes two bytes a pixel, like 16.
  const Row rows[] = {{1, 2, 6},   {2, 3, 9},   {4, 5, 15},  {8, 10, 30},
                      {15, 20, 60}, {16, 20, 60}, {24, 30, 90}, {32, 40, 120}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.depth));
    Image image(10, 3, r.depth, 0, 0);
    EXPECT_EQ(image.LineSize(), r.line);
    EXPECT_EQ(image.DataSize(), r.data);
    ASSERT_NE(image.m_pData, nullptr);
    for (size_t i = 0; i < r.data; ++i) ASSERT_EQ(image.m_pData[i], 0);
  }
}

TEST(ImageCreate, ReplacesOldPixelsAndKeepsTheGivenValues) {
  Image image(4, 4, 8, 0, 0);
  image.m_pExtraData = new uint8_t[3]();
  image.m_ExtraSize = 3;
  // Marks the old buffer, so the zero expected at the end can only come from fresh pixels.
  image.m_pData[0] = 9;
  ASSERT_TRUE(image.Create(3, 2, 24, 77, 0x123456));
  EXPECT_EQ(image.m_Depth, 24);
  EXPECT_EQ(image.m_Width, 3);
  EXPECT_EQ(image.m_Height, 2);
  EXPECT_EQ(image.m_pExtraData, nullptr);
  EXPECT_EQ(image.m_ExtraSize, 0u);
  EXPECT_EQ(image.m_Reserved, 77u);
  EXPECT_EQ(image.m_ColorKey, 0x123456u);
  EXPECT_EQ(image.m_pData[0], 0);
}

// 65535 x 65535 at 32 bits is 17 GB: refused before allocating rather than overflowing.
TEST(ImageCreate, RefusesSizesBeyondTheBufferCap) {
  TestSupport::LogCapture log;
  // Starts as a valid picture, so the checks below show that a refused Create also drops the old
  // pixels and sizes.
  Image image(2, 2, 8, 0, 0);
  EXPECT_FALSE(image.Create(65535, 65535, 32));
  EXPECT_EQ(image.m_pData, nullptr);
  EXPECT_EQ(image.m_Width, 0);
  EXPECT_EQ(image.DataSize(), 0u);
  EXPECT_TRUE(log.Contains("Image::Create"));
}

TEST(ImageFromImageData, DepthPerFormatAndRowsAtThePicturesPitch) {
  struct Row {
    uint32_t format;
    uint8_t depth;  // 0: not convertible
  };
  // The widest row here, 7 pixels of 32 bits, fills 28 bytes. A pitch of 64 therefore leaves
  // padding in every format, and a row size worked out from width and depth would not match.
  const Row rows[] = {{1, 8},  {2, 16}, {3, 15}, {4, 16}, {5, 24}, {6, 32}, {7, 32},
                      {8, 8},  {9, 16}, {11, 4}, {12, 1}, {13, 2}, {0, 0},  {10, 0},
                      {14, 0}, {15, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    TestSupport::LogCapture log;
    ImageData picture;
    if (r.depth) {
      ASSERT_TRUE(picture.CreateData(7, 3, r.format, 64));
      // The three rows hold 0 to 63, 64 to 127 and 128 to 191. No value repeats, so a row copied
      // from a wrong offset shows.
      for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 64; ++i) picture.GetLineData(y)[i] = static_cast<uint8_t>(y * 64 + i);
    } else {
      // No pixels are supplied here: the format alone has to cause the refusal.
      picture.SetData(7, 3, 64, r.format, nullptr);
    }
    Image image(picture);
    EXPECT_EQ(image.m_Depth, r.depth);
    if (!r.depth) {
      EXPECT_EQ(image.m_pData, nullptr);
      EXPECT_EQ(image.m_Width, 0);
      EXPECT_TRUE(log.Contains("Cannot create image from ImageData Format " +
                               std::to_string(r.format) + "\n"));
      // A refused image has no pixel buffer, so the row comparison below must not run for it.
      continue;
    }
    EXPECT_EQ(image.m_Width, 7);
    EXPECT_EQ(image.m_Height, 3);
    EXPECT_EQ(image.m_ColorKey, 0u);
    EXPECT_EQ(image.LineSize(), size_t(picture.m_LineSize));
    for (int y = 0; y < 3; ++y)
      ASSERT_EQ(std::memcmp(image.m_pData + y * image.LineSize(), picture.GetLineData(y),
                            image.LineSize()),
                0)
          << y;
  }
}

TEST(ImageColorKey, RgbPerDepth) {
  struct Row {
    uint8_t depth;
    uint32_t key;
    bool withPalette;
    uint32_t rgb;
  };
  // In 0x0421 each five-bit channel is 1 and widens to 8. At depth 16 green has six bits, so its
  // lowest bit, 0x0020, widens to 4. Depths 4 and 8 look the key up in the palette if one is
  // given; without one, depth 8 returns the key itself. Depth 32 ignores the palette.
  const Row rows[] = {
      {15, 0x7FFF, false, 0x00FFFFFF}, {15, 0x0421, false, 0x00080808},
      {16, 0x07E0, false, 0x0000FF00}, {16, 0x0020, false, 0x00000400},
      {24, 0x00ABCDEF, false, 0x00ABCDEF}, {32, 0xFF00FF00, false, 0xFF00FF00},
      {8, 5, false, 5},               {8, 5, true, 0x00102030},
      {4, 5, true, 0x00102030},       {32, 5, true, 5},
  };
  Palette palette;
  palette.SetColor(5, 0x10, 0x20, 0x30);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.depth) << " " << r.key);
    Image image(1, 1, r.depth, 0, r.key);
    EXPECT_EQ(image.GetColorKeyRGB(r.withPalette ? &palette : nullptr), r.rgb);
  }
}

// A key of depth 15 or 16 reads through the one widening table, channel by channel.
TEST(ImageColorKey, FiveBitChannelsWidenAlike) {
  using WidenedFiveBits::kValue;
  for (uint32_t c = 0; c < 32; ++c) {
    SCOPED_TRACE(c);
    // The multiplication repeats the byte in all three channels: 8 becomes 0x080808.
    const uint32_t grey = kValue[c] * 0x010101u;
    EXPECT_EQ(Image(1, 1, 15, 0, WidenedFiveBits::Grey555(c)).GetColorKeyRGB(nullptr), grey);
    // Green is masked out because its six bits at depth 16 do not widen through this five-bit
    // table.
    EXPECT_EQ(Image(1, 1, 16, 0, WidenedFiveBits::RedBlue565(c)).GetColorKeyRGB(nullptr),
              grey & 0x00FF00FFu);
  }
}

TEST(ImageSave, SaveAtWritesHeaderAndPixels) {
  Image image(3, 2, 16, 0, 0xBEEF);
  for (size_t i = 0; i < image.DataSize(); ++i) image.m_pData[i] = static_cast<uint8_t>(i + 1);
  ByteBuffer buffer;
  MemoryStream out;
  ASSERT_TRUE(out.Open(&buffer, 2));
  ASSERT_TRUE(image.SaveAt(out));
  out.Close();
  Bytes expected;
  // The pixels are 2 rows of 3 two-byte pixels, 12 bytes, and follow an 8-byte header of width,
  // height and colour key.
  expected.u16(3).u16(2).u32(0xBEEF).raw(image.m_pData, 12);
  MemoryStream in(&buffer);
  // One byte more than expected is asked for, so a read count equal to the expected size also
  // proves that nothing follows the pixels.
  std::vector<uint8_t> written(expected.v.size() + 1);
  ASSERT_EQ(in.ReadBlock(written.data(), uint32_t(written.size())), expected.v.size());
  written.pop_back();
  EXPECT_EQ(written, expected.v);

  TestSupport::LogCapture log;
  // Never opened, so the write has to fail.
  MemoryStream closed;
  EXPECT_FALSE(image.SaveAt(closed));
  EXPECT_TRUE(log.Contains("Fehler: Image.SaveAt Could'nt save Image."));
}

TEST(ImageSave, FileTypesByExtraDataAndPalette) {
  Image image(2, 2, 8, 0, 4);
  for (int i = 0; i < 4; ++i) image.m_pData[i] = static_cast<uint8_t>(10 + i);
  image.m_pExtraData = new uint8_t[10];
  for (int i = 0; i < 10; ++i) image.m_pExtraData[i] = static_cast<uint8_t>(0xE0 + i);
  image.m_ExtraSize = 10;
  Palette palette(3);  // shorter than 256: the rest is written as 0
  palette.SetColor(1, 1, 2, 3);
  palette.SetColor(2, 4, 5, 6);

  struct Row {
    bool extra, withPalette;
    uint8_t type;
  };
  // The type byte tells which optional blocks follow the pixels: 1 none, 5 the extra data, 6 the
  // palette, 7 both, with the extra data first.
  const Row rows[] = {{false, false, 1}, {true, false, 5}, {false, true, 6}, {true, true, 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.type));
    std::string path = TempPath("type" + std::to_string(r.type) + ".igf");
    ASSERT_TRUE(image.Save(path.c_str(), r.extra, r.withPalette ? &palette : nullptr));
    Bytes expected;
    expected.u8(r.type).u8(8).u32(1).u16(2).u16(2).u32(4).raw(image.m_pData, 4);
    // The extra data carries its own four-byte length, here 10.
    if (r.extra) expected.u32(10).raw(image.m_pExtraData, 10);
    if (r.withPalette) {
      // A single zero byte comes before the 256 colour triples, so the palette block adds 769
      // bytes whatever the palette's real length. The test on i keeps the reads inside the three
      // entries that exist.
      expected.u8(0);
      for (uint32_t i = 0; i < 256; ++i)
        expected.u8(i < 3 ? palette.m_pEntries[i * 3] : 0)
            .u8(i < 3 ? palette.m_pEntries[i * 3 + 1] : 0)
            .u8(i < 3 ? palette.m_pEntries[i * 3 + 2] : 0);
    }
    EXPECT_EQ(ReadFile(path), expected.v);
    DeleteFileA(path.c_str());
  }
}

TEST(ImageSave, UncreatableFileFails) {
  TestSupport::LogCapture log;
  Image image(1, 1, 8, 0, 0);
  // The prefix becomes part of the folder name, and that folder does not exist, so the file cannot
  // be created.
  std::string path = TempPath("no_such_folder\\x.igf");
  EXPECT_FALSE(image.Save(path.c_str(), false, nullptr));
  EXPECT_TRUE(log.Contains("Fehler: Image.Save Could'nt save " + path + "."));
  EXPECT_FALSE(image.Save(nullptr, false, nullptr));
}

TEST(AnimationLifecycle, FlagsFramesAndClear) {
  Animation animation;
  EXPECT_EQ(animation.m_Reserved, 0u);
  EXPECT_EQ(animation.m_Flags, 3u);
  EXPECT_TRUE(animation.m_Frames.empty());
  animation.AddFrame(new Image(2, 2, 8, 0, 0), 0.1f);
  animation.AddFrame(new Image(2, 2, 8, 0, 0), 0.25f);
  ASSERT_EQ(animation.m_Frames.size(), 2u);
  EXPECT_FLOAT_EQ(animation.m_Frames[1].m_Delay, 0.25f);
  // Set to a nonzero value so that the zero below proves Clear resets it. Clear does not restore
  // the constructed state: the flags go from 3 to 0.
  animation.m_Reserved = 5;
  animation.Clear();
  EXPECT_TRUE(animation.m_Frames.empty());
  EXPECT_EQ(animation.m_Reserved, 0u);
  EXPECT_EQ(animation.m_Flags, 0u);
}

TEST(AnimationSave, TwoFramesAsType8) {
  Animation animation;
  Image* first = new Image(3, 2, 24, 0, 0x00FF00FF);
  Image* second = new Image(3, 2, 24, 0, 0x00FF00FF);
  for (size_t i = 0; i < first->DataSize(); ++i) {
    first->m_pData[i] = static_cast<uint8_t>(i);
    // The offset of 100 gives the frames different pixels, so swapped or repeated frames would
    // show.
    second->m_pData[i] = static_cast<uint8_t>(100 + i);
  }
  animation.AddFrame(first, 0.1f);
  animation.AddFrame(second, 0.25f);
  std::string path = TempPath("anim.igf");
  ASSERT_TRUE(animation.Save(path.c_str()));
  Bytes expected;
  // The 10-byte file header: type 8, the depth of the frames, the frame count, and a 3, which an
  // animation without frames writes too.
  expected.u8(8).u8(24).u32(2).u32(3);
  for (const Animation::Frame& f : animation.m_Frames)
    expected.f32(f.m_Delay).u32(0).u16(3).u16(2).u32(0x00FF00FF).raw(f.m_pImage->m_pData, 18);
  std::vector<uint8_t> written = ReadFile(path);
  // Each frame takes 8 bytes for the delay and a zero, 8 for the sizes and colour key, and 18 for
  // two rows of 9 bytes.
  EXPECT_EQ(written.size(), 10u + 2 * (8 + 8 + 18));
  EXPECT_EQ(written, expected.v);
  DeleteFileA(path.c_str());

  // Saving without frames succeeds and writes just the header, with depth and count 0.
  Animation none;
  ASSERT_TRUE(none.Save(path.c_str()));
  EXPECT_EQ(ReadFile(path), Bytes().u8(8).u8(0).u32(0).u32(3).v);
  DeleteFileA(path.c_str());
}

TEST(AnimationSave, FailuresLog) {
  TestSupport::LogCapture log;
  Animation animation;
  animation.AddFrame(new Image(1, 1, 8, 0, 0), 0.5f);
  std::string bad = TempPath("no_such_folder\\a.igf");
  EXPECT_FALSE(animation.Save(bad.c_str()));
  EXPECT_TRUE(log.Contains("Fehler: Animation.Save Could'nt save " + bad + "."));

  // A frame that cannot be written stops the writer and says what was written.
  animation.AddFrame(nullptr, 0.5f);
  // A good frame after the null one shows that the writer stops instead of skipping: it reports 1
  // of 3, not 2.
  animation.AddFrame(new Image(1, 1, 8, 0, 0), 0.5f);
  std::string path = TempPath("partial.igf");
  // Drops the messages of the failed save above, so those checked next come from this one.
  log.Clear();
  EXPECT_FALSE(animation.Save(path.c_str()));
  EXPECT_TRUE(log.Contains("Fehler: Animation.Save 1 Images saved out of 3."));
  EXPECT_TRUE(log.Contains("Note: Animation.Save Please delete the File " + path +
                           ". It may contain errors now."));
  // The header and the first frame with its single pixel make 27 bytes; nothing of the null frame
  // is written. The partial file stays on disk after the failure, so the test deletes it.
  EXPECT_EQ(ReadFile(path).size(), 10u + 8 + 8 + 1);
  DeleteFileA(path.c_str());
}

}  // namespace
