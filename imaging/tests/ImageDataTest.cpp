// Tests of the pixel buffer: format tables, buffer creation and its size checks, borrowing,
// copies and single-pixel reads.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "WidenedFiveBits.h"
#include "imaging/ImageData.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::ImageData;
namespace G = Zor::Graphic;

namespace {

// Expected answers for one format number, shared by the table test and the creation test so that
// both agree on the same figures.
struct FormatRow {
  uint32_t format;
  // Bits and depth part ways for format 3: 15 bits are used, but the depth is 16. Bytes is 0 when
  // a pixel is smaller than a byte, so it cannot serve to compute row sizes there.
  int bits, bytes, depth;
  // Partial bytes round up: nine 1-bit pixels need 2 bytes, and nine 4-bit pixels are 36 bits and
  // need 5.
  int line10, line9;        // line size for widths 10 and 9
  // Two to the power of the bits for the indexed formats. Format 8 also has 8 bits a pixel but
  // gets no entries.
  uint32_t paletteEntries;  // made by CreateData
};

// Numbers without a known layout, such as 10 and 99, answer 0 throughout instead of failing.
const FormatRow kFormats[] = {
    {0, 0, 0, 0, 0, 0, 0},     {1, 8, 1, 8, 10, 9, 256},  {2, 16, 2, 16, 20, 18, 0},
    {3, 15, 2, 16, 20, 18, 0}, {4, 16, 2, 16, 20, 18, 0}, {5, 24, 3, 24, 30, 27, 0},
    {6, 32, 4, 32, 40, 36, 0}, {7, 32, 4, 32, 40, 36, 0}, {8, 8, 1, 8, 10, 9, 0},
    {9, 16, 2, 16, 20, 18, 0}, {10, 0, 0, 0, 0, 0, 0},    {11, 4, 0, 4, 5, 5, 16},
    {12, 1, 0, 1, 2, 2, 2},    {13, 2, 0, 2, 3, 3, 4},    {14, 0, 0, 0, 0, 0, 0},
    {15, 0, 0, 0, 0, 0, 0},    {99, 0, 0, 0, 0, 0, 0},
};

TEST(ImageDataFormats, TablesPerFormat) {
  for (const FormatRow& f : kFormats) {
    SCOPED_TRACE(f.format);
    ImageData image;
    // SetData describes an image without allocating, so even formats that CreateData refuses can
    // be queried. Pitch 0 asks for packed rows.
    image.SetData(10, 1, 0, f.format, nullptr);
    EXPECT_EQ(image.BitsPerPixel(), f.bits);
    EXPECT_EQ(image.BytesPerPixel(), f.bytes);
    EXPECT_EQ(image.LineSize(), f.line10);
    EXPECT_EQ(image.m_LineSize, f.line10);
    EXPECT_EQ(ImageData::DepthFromFormat(f.format), f.depth);
    EXPECT_EQ(ImageData::LineSizeFor(f.format, 9), f.line9);
  }
}

TEST(ImageDataFormats, DepthToFormat) {
  // Not the inverse of DepthFromFormat: format 3 has depth 16, and depth 16 leads to format 4.
  // Where formats share a depth one is chosen, 1 for 8 bits and 6 for 32. Other depths, negative
  // ones included, give 0.
  const std::pair<int, uint32_t> cases[] = {{1, 12}, {2, 13}, {4, 11}, {8, 1}, {15, 3},
                                            {16, 4}, {24, 5}, {32, 6}, {0, 0}, {3, 0},
                                            {12, 0}, {31, 0}, {64, 0}, {-8, 0}};
  for (auto [depth, format] : cases) EXPECT_EQ(ImageData::FormatFromDepth(depth), format) << depth;
}

TEST(ImageDataFormats, LineSizeOfHugeWidthDoesNotOverflow) {
  // Four bytes times INT_MAX does not fit an int, so the result stops at INT_MAX instead of
  // wrapping to a small or negative size that would pass later checks.
  EXPECT_EQ(ImageData::LineSizeFor(G::IF_A8R8G8B8, INT_MAX), INT_MAX);
  // Adding 7 to round up would already overflow an int, hence the 64-bit sum. The result,
  // 268435456, fits and is not clamped.
  EXPECT_EQ(ImageData::LineSizeFor(G::IF_INDEXED1, INT_MAX), (int64_t(INT_MAX) + 7) / 8);
  EXPECT_EQ(ImageData::LineSizeFor(G::IF_A8R8G8B8, -5), 0);
}

TEST(ImageDataCreate, DefaultIsEmpty) {
  ImageData image;
  EXPECT_EQ(image.m_pData, nullptr);
  EXPECT_EQ(image.m_Width, 0);
  EXPECT_EQ(image.m_Height, 0);
  EXPECT_EQ(image.m_BytesPerLine, 0);
  EXPECT_EQ(image.m_ImageFormat, 0u);
  EXPECT_EQ(image.m_Palette.Count(), 0u);
  EXPECT_EQ(image.m_OwnsData, 0);
  EXPECT_EQ(image.m_ColorKeyUsed, 0);
  // Without a buffer the accessors return null, so there is no first pixel to fall back on as
  // there is in a created image.
  EXPECT_EQ(image.GetLineData(0), nullptr);
  EXPECT_EQ(image.GetPixelData(0, 0), nullptr);
}

TEST(ImageDataCreate, PaletteAndRowsPerFormat) {
  for (const FormatRow& f : kFormats) {
    // A line size of 0 with no explicit pitch makes CreateData fail; RefusesBadSizes covers that.
    if (f.line10 == 0) continue;
    SCOPED_TRACE(f.format);
    ImageData image;
    ASSERT_TRUE(image.CreateData(10, 3, f.format));
    // Without a pitch the rows are packed, so the zero check below can walk the three rows as one
    // block.
    EXPECT_EQ(image.m_BytesPerLine, f.line10);
    EXPECT_EQ(image.m_OwnsData, 1);
    EXPECT_EQ(image.m_Palette.Count(), f.paletteEntries);
    for (uint32_t i = 0; i < f.paletteEntries; ++i) {
      // The or of the three channels is 0 just when each of them is 0.
      EXPECT_EQ(image.m_Palette.Red(i) | image.m_Palette.Green(i) | image.m_Palette.Blue(i), 0);
    }
    for (int i = 0; i < 3 * f.line10; ++i) ASSERT_EQ(image.m_pData[i], 0) << i;
  }
}

TEST(ImageDataCreate, OddWidthsOfSubByteFormats) {
  // Format and expected bytes for nine pixels. Dividing without rounding up would give 4, 1 and 2
  // and cut off the last pixel.
  const std::pair<uint32_t, int> cases[] = {{11, 5}, {12, 2}, {13, 3}};
  for (auto [format, line] : cases) {
    ImageData image;
    ASSERT_TRUE(image.CreateData(9, 1, format));
    EXPECT_EQ(image.m_LineSize, line) << format;
    EXPECT_EQ(image.m_BytesPerLine, line) << format;
  }
}

TEST(ImageDataCreate, RecreatingReplacesPaletteAndKeepsKey) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(4, 4, G::IF_INDEXED8));
  // A colour that must vanish: creating again with the same format starts from a black palette
  // instead of keeping the old entries.
  image.m_Palette.SetColor(3, 1, 2, 3);
  image.m_ColorKey = 0x123456;
  image.m_ColorKeyUsed = 1;
  ASSERT_TRUE(image.CreateData(4, 4, G::IF_INDEXED8));
  EXPECT_EQ(image.m_Palette.Count(), 256u);
  EXPECT_EQ(image.m_Palette.Red(3), 0);
  ASSERT_TRUE(image.CreateData(4, 4, G::IF_X8R8G8B8));
  EXPECT_EQ(image.m_Palette.Count(), 0u);
  // The colour key outlives both calls. Code that reuses an image for another picture has to reset
  // the key itself.
  EXPECT_EQ(image.m_ColorKey, 0x123456u);
  EXPECT_EQ(image.m_ColorKeyUsed, 1);
}

TEST(ImageDataCreate, ExplicitPitchSpacesRows) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(5, 3, G::IF_R8G8B8, 64));
  EXPECT_EQ(image.m_LineSize, 15);
  EXPECT_EQ(image.m_BytesPerLine, 64);
  EXPECT_EQ(image.GetLineData(1) - image.GetLineData(0), 64);
  EXPECT_EQ(image.GetLineData(2) - image.GetLineData(0), 128);
  // One row of 64 bytes plus two pixels of three. Using the 15-byte line size as the row step
  // would give 21.
  EXPECT_EQ(image.GetPixelData(2, 1) - image.m_pData, 64 + 6);
}

// Sizes come straight from image files, so nonsense must fail with a log line rather than
// overflow the buffer size or exhaust memory.
TEST(ImageDataCreate, RefusesBadSizes) {
  struct Case {
    int w, h;
    uint32_t format;
    int pitch;
  };
  // The pitches 39 and -40 fail because a row of ten 32-bit pixels needs 40 bytes. 8193 x 8192 at
  // four bytes is 32768 bytes over the cap of 2^28, and 16384 x 16385 at one byte is a single row
  // over. Formats 0 and 10 fail for want of a line size.
  const Case cases[] = {
      {0, 10, 7, 0},        {10, 0, 7, 0},      {-1, 10, 7, 0},     {10, -1, 7, 0},
      {65535, 65535, 7, 0}, {INT_MAX, 1, 7, 0}, {1, INT_MAX, 8, 0}, {10, 10, 7, 39},
      {10, 10, 7, -40},     {8193, 8192, 7, 0}, {10, 10, 0, 0},     {10, 10, 10, 0},
      {16384, 16385, 8, 0}, {4, 4, 7, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.w << "x" << c.h << " format " << c.format << " pitch " << c.pitch);
    TestSupport::LogCapture log;
    ImageData image;
    // A working image comes first, so the failed call has an old buffer and old dimensions to
    // drop. Keeping either would leave a picture that does not match what was asked for.
    ASSERT_TRUE(image.CreateData(2, 2, G::IF_A8R8G8B8));
    EXPECT_FALSE(image.CreateData(c.w, c.h, c.format, c.pitch));
    EXPECT_TRUE(log.Contains("ImageData::CreateData"));
    EXPECT_EQ(image.m_pData, nullptr);
    EXPECT_EQ(image.m_OwnsData, 0);
    // Zero if at least one dimension was reset, which is enough to stop a loop over the pixels.
    EXPECT_EQ(image.m_Width * image.m_Height, 0);
    EXPECT_EQ(image.GetLineData(0), nullptr);
    // Reading from the emptied image answers 0 instead of following the null buffer.
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    // The object stays usable.
    EXPECT_TRUE(image.CreateData(3, 3, G::IF_A8));
  }
}

TEST(ImageDataCreate, AcceptsBufferAtTheCap) {
  ImageData image;
  // 16384 * 16384 is exactly 2^28 bytes, the largest buffer accepted.
  ASSERT_TRUE(image.CreateData(16384, 16384, G::IF_A8));
  // Touches the very last byte, which shows that the buffer has its full length and is zeroed to
  // the end.
  EXPECT_EQ(image.GetLineData(16383)[16383], 0);
}

TEST(ImageDataCreate, UnknownFormatWithPitchKeepsRawBytes) {
  ImageData image;
  // An explicit pitch stands in for the missing line size: 16 * 2 = 32 bytes are allocated. The
  // line size stays 0, so code that copies line by line moves nothing for such an image.
  ASSERT_TRUE(image.CreateData(4, 2, G::IF_A2R10G10B10, 16));
  EXPECT_EQ(image.m_LineSize, 0);
  EXPECT_EQ(image.m_BytesPerLine, 16);
}

TEST(ImageDataSetData, BorrowsWithoutFreeing) {
  std::vector<uint8_t> external(64, 0x5A);
  {
    // The inner block ends the image's life before the bytes are checked, so its destructor is
    // covered too.
    ImageData image;
    // Starts with an owned buffer, so SetData has to switch from owned to borrowed memory.
    ASSERT_TRUE(image.CreateData(4, 4, G::IF_INDEXED8));
    image.m_Palette.SetColor(1, 9, 9, 9);
    image.m_ColorKey = 7;
    image.m_ColorKeyUsed = 1;
    // Four rows of 16 bytes use the 64 bytes exactly. Each row carries 12 bytes of pixels and 4 of
    // padding.
    image.SetData(3, 4, 16, G::IF_A8R8G8B8, external.data());
    EXPECT_EQ(image.m_pData, external.data());
    EXPECT_EQ(image.m_OwnsData, 0);
    EXPECT_EQ(image.m_LineSize, 12);
    EXPECT_EQ(image.m_BytesPerLine, 16);
    EXPECT_EQ(image.m_Width, 3);
    EXPECT_EQ(image.m_Height, 4);
    // Palette and key are the caller's business.
    EXPECT_EQ(image.m_Palette.Count(), 256u);
    EXPECT_EQ(image.m_Palette.Red(1), 9);
    EXPECT_EQ(image.m_ColorKey, 7u);
    EXPECT_EQ(image.GetPixel(1, 1), 0x5A5A5A5Au);
    // Borrowing again replaces the earlier pointer. With pitch 0 the step becomes the line size,
    // and five 4-bit pixels round up to 3 bytes.
    image.SetData(5, 2, 0, G::IF_INDEXED4, external.data() + 1);
    EXPECT_EQ(image.m_BytesPerLine, 3);
  }
  // No allocation happened and the borrowed memory was not freed or cleared.
  for (uint8_t b : external) ASSERT_EQ(b, 0x5A);
}

TEST(ImageDataPixels, OutsideReadsResolveToTheFirstPixel) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(3, 2, G::IF_R8G8B8));
  // The last pair would overflow if an offset were computed before the range check.
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MAX}};
  // The fallback keeps stray reads inside the buffer, but a write through such a pointer changes
  // pixel (0, 0).
  for (auto [x, y] : outside) EXPECT_EQ(image.GetPixelData(x, y), image.m_pData) << x << "," << y;
  EXPECT_EQ(image.GetLineData(-1), image.m_pData);
  EXPECT_EQ(image.GetLineData(2), image.m_pData);
  EXPECT_EQ(image.GetLineData(1), image.m_pData + 9);
}

TEST(ImageDataPixels, SubBytePixelAddresses) {
  struct Case {
    uint32_t format;
    int x;
    int offset;
  };
  // The offset is x times the bits of a pixel, divided by 8 and rounded down: pixel 5 at 2 bits is
  // bit 10, in byte 1. The address names the byte alone; picking the bits out is left to the
  // caller.
  const Case cases[] = {{11, 0, 0},  {11, 3, 1}, {11, 8, 4}, {12, 7, 0}, {12, 9, 1},
                        {12, 16, 2}, {13, 3, 0}, {13, 5, 1}, {13, 12, 3}};
  for (const Case& c : cases) {
    ImageData image;
    // Seventeen pixels keep x = 16 in range. An x outside would resolve to the first pixel and
    // give a misleading offset.
    ASSERT_TRUE(image.CreateData(17, 2, c.format));
    EXPECT_EQ(image.GetPixelData(c.x, 1) - image.GetLineData(1), c.offset)
        << c.format << " x " << c.x;
  }
}

// One pixel of each format given as bytes, with its raw value and its ARGB value.
struct PixelCase {
  // The format number decides how many entries bytes holds and whether a palette takes part.
  uint32_t format;
  std::vector<uint8_t> bytes;
  // The bytes joined low byte first, before any channel is widened: 0x10, 0x20, 0x30 gives
  // 0x302010.
  uint32_t raw;
  uint32_t argb;
};

// Format 2 takes alpha from its top bit, so 0x7FFF is transparent white. Formats 3 to 6 answer
// alpha 255, and format 6 does so even with 0x40 in its fourth byte, which format 7 returns as
// alpha. Format 9 repeats each 4-bit digit: 0x4321 becomes 0x44332211.
const PixelCase kPixels[] = {
    {1, {5}, 5, 0xFF302010},
    {8, {5}, 5, 0xFF302010},  // masks read through the palette as well
    {2, {0xFF, 0x7F}, 0x7FFF, 0x00FFFFFF},
    {2, {0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFF},
    {2, {0x10, 0xC2}, 0xC210, 0xFF838383},  // channels 16: 16 * 255 / 31 = 131
    {3, {0x10, 0x42}, 0x4210, 0xFF838383},
    {3, {0x00, 0x00}, 0x0000, 0xFF000000},
    {4, {0xE0, 0x07}, 0x07E0, 0xFF00FF00},
    {4, {0x20, 0x00}, 0x0020, 0xFF000400},  // green 1: 255 / 63 = 4
    {4, {0x01, 0x08}, 0x0801, 0xFF080008},
    {5, {0x10, 0x20, 0x30}, 0x302010, 0xFF302010},
    {6, {0x10, 0x20, 0x30, 0x40}, 0x40302010, 0xFF302010},
    {7, {0x10, 0x20, 0x30, 0x40}, 0x40302010, 0x40302010},
    {9, {0x0F, 0xF0}, 0xF00F, 0xFF0000FF},
    {9, {0x21, 0x43}, 0x4321, 0x44332211},
};

TEST(ImageDataPixels, RawAndArgbValues) {
  for (const PixelCase& c : kPixels) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " raw " << std::hex << c.raw);
    ImageData image;
    ASSERT_TRUE(image.CreateData(3, 2, c.format, 16));
    // Of the formats listed, format 1 alone has entries at this point. Its index 5 then reads as
    // 0x30, 0x20, 0x10.
    if (image.m_Palette.Count()) image.m_Palette.SetColor(5, 0x30, 0x20, 0x10);
    // The pixel sits at (1, 1), so row and column offsets both count.
    std::memcpy(image.GetPixelData(1, 1), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(image.GetPixel(1, 1), c.raw);
    // The left neighbour is still zero, so the read must not take in bytes of the next pixel.
    EXPECT_EQ(image.GetPixel(0, 1), 0u);
    if (c.format == 8) {
      // Format 8 has no palette of its own; an empty one reads as black with a log line.
      TestSupport::LogCapture log;
      EXPECT_EQ(image.GetPixelARGB(1, 1), 0xFF000000u);
      EXPECT_TRUE(log.Contains("Palette::Red") || log.Contains("Palette.GetRed"));
      // SetColor needs an existing entry, so the palette is created before its colour 5 is set.
      image.m_Palette.Create(256);
      image.m_Palette.SetColor(5, 0x30, 0x20, 0x10);
    }
    EXPECT_EQ(image.GetPixelARGB(1, 1), c.argb);
  }
}

// Every 5-bit channel of the 5-5-5 and 5-6-5 formats reads as the one widening table.
TEST(ImageDataPixels, ArgbWidensEveryFiveBitChannelAlike) {
  using WidenedFiveBits::kValue;
  for (uint32_t format : {2u, 3u, 4u}) {
    ImageData image;
    ASSERT_TRUE(image.CreateData(32, 1, format));
    for (uint32_t c = 0; c < 32; ++c) {
      // One pixel for each of the 32 channel values. In 5-6-5 just red and blue are filled, since
      // green has six bits there and widens by other steps.
      uint16_t p = format == 4 ? WidenedFiveBits::RedBlue565(c) : WidenedFiveBits::Grey555(c);
      // Sets the alpha bit of format 2, so that the three formats can share the alpha check of 255
      // below.
      if (format == 2) p |= 0x8000;
      std::memcpy(image.GetPixelData(int(c), 0), &p, 2);
    }
    for (uint32_t c = 0; c < 32; ++c) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", channel " << c);
      const uint32_t argb = image.GetPixelARGB(int(c), 0);
      EXPECT_EQ(argb >> 24, 255u);
      EXPECT_EQ((argb >> 16) & 255, kValue[c]);
      EXPECT_EQ(argb & 255, kValue[c]);
      EXPECT_EQ((argb >> 8) & 255, format == 4 ? 0u : kValue[c]);
    }
  }
}

TEST(ImageDataPixels, UnsupportedFormatsLogAndAnswerZero) {
  for (uint32_t format : {0u, 10u, 11u, 12u, 13u, 14u}) {
    TestSupport::LogCapture log;
    ImageData image;
    // The pitch of 4 lets the formats without a line size be created, and it is large enough for
    // the sub-byte ones: four 4-bit pixels take 2 bytes.
    ASSERT_TRUE(image.CreateData(4, 4, format, 4));
    // With a non-zero byte in place, an answer of 0 can come just from the refusal and not from
    // the buffer's content.
    image.m_pData[0] = 0xFF;
    const std::string line = "ImageData::GetPixel unsupported format " + std::to_string(format);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_TRUE(log.Contains(line)) << format;
    // Cleared so that GetPixelARGB has to write its own line. It reports under the name of
    // GetPixel, which is why one text serves both checks.
    log.Clear();
    EXPECT_EQ(image.GetPixelARGB(0, 0), 0u);
    EXPECT_TRUE(log.Contains(line)) << format;
  }
}

TEST(ImageDataPixels, ArgbOfPaletteImageWithoutEntries) {
  uint8_t byte = 3;
  ImageData image;
  // SetData makes no palette, so index 3 has no colour behind it. The result is opaque black,
  // unlike the plain 0 given for an unsupported format.
  image.SetData(1, 1, 0, G::IF_INDEXED8, &byte);
  TestSupport::LogCapture log;
  EXPECT_EQ(image.GetPixelARGB(0, 0), 0xFF000000u);
  EXPECT_TRUE(log.Contains("Palette::Red") || log.Contains("Palette.GetRed"));
}

// Filled in place: returning by value would go through the copy constructor under test.
void MakeIndexed(ImageData& image, int width, int height, int pitch) {
  EXPECT_TRUE(image.CreateData(width, height, G::IF_INDEXED8, pitch));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < pitch; ++x) image.GetLineData(y)[x] = uint8_t(y * 16 + x);
  image.m_Palette.SetColor(2, 10, 20, 30);
  image.m_ColorKey = 2;
  image.m_ColorKeyUsed = 1;
}

TEST(ImageDataCopy, DeepCopyWithOwnPitch) {
  ImageData source;
  MakeIndexed(source, 10, 3, 128);
  ASSERT_EQ(source.m_BytesPerLine, 128);
  // The copy packs its rows to 10 bytes, so it has to go row by row: a single block copy of 30
  // bytes would take padding from the source's first row.
  ImageData copy(source);
  EXPECT_EQ(copy.m_Width, 10);
  EXPECT_EQ(copy.m_Height, 3);
  EXPECT_EQ(copy.m_BytesPerLine, 10);
  EXPECT_EQ(copy.m_ImageFormat, 1u);
  EXPECT_EQ(copy.m_OwnsData, 1);
  EXPECT_EQ(copy.m_ColorKey, 2u);
  EXPECT_EQ(copy.m_ColorKeyUsed, 1);
  EXPECT_NE(copy.m_pData, source.m_pData);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(std::memcmp(copy.GetLineData(y), source.GetLineData(y), 10), 0) << y;
  // The palette is copied, not shared.
  source.m_Palette.SetColor(2, 99, 99, 99);
  EXPECT_EQ(copy.m_Palette.Red(2), 10);
  EXPECT_EQ(copy.m_Palette.Count(), 256u);
}

TEST(ImageDataCopy, CopyOfEmptyAndOfBorrowedImages) {
  ImageData empty;
  ImageData emptyCopy(empty);
  EXPECT_EQ(emptyCopy.m_pData, nullptr);
  EXPECT_EQ(emptyCopy.m_Palette.Count(), 0u);

  uint16_t pixels[6] = {1, 2, 3, 4, 5, 6};
  ImageData borrowed;
  // Two 16-bit pixels make a row of 4 bytes. The copy below must own its memory even though this
  // source does not.
  borrowed.SetData(2, 3, 4, G::IF_R5G6B5, reinterpret_cast<uint8_t*>(pixels));
  ImageData copy(borrowed);
  ASSERT_NE(copy.m_pData, nullptr);
  EXPECT_EQ(copy.m_OwnsData, 1);
  // Pixel (1, 2) is element 2 * 2 + 1 = 5 of the array, which holds 6.
  EXPECT_EQ(copy.GetPixel(1, 2), 6u);
  EXPECT_EQ(copy.m_Palette.Count(), 0u);
}

// Records calls so the assignment is seen going through the virtual creation.
class CountingImage : public ImageData {
 public:
  int creates = 0;
  bool CreateData(int width, int height, uint32_t format, int bytesPerLine = 0) override {
    ++creates;
    return ImageData::CreateData(width, height, format, bytesPerLine);
  }
};

TEST(ImageDataCopy, AssignmentReplacesThroughVirtualCreate) {
  ImageData source;
  MakeIndexed(source, 10, 3, 128);
  CountingImage target;
  ASSERT_TRUE(target.CreateData(50, 50, G::IF_A8R8G8B8));
  // The cast picks ImageData's assignment. Assigning to the CountingImage itself would not accept
  // a plain ImageData.
  static_cast<ImageData&>(target) = source;
  static_cast<ImageData&>(target) = source;
  // One explicit creation and one for each assignment. A direct call to the base version would
  // leave the count at 1 and bypass derived classes that override the creation.
  EXPECT_EQ(target.creates, 3);
  EXPECT_EQ(target.m_Width, 10);
  EXPECT_EQ(target.m_BytesPerLine, 10);
  EXPECT_EQ(target.GetLineData(2)[9], 2 * 16 + 9);
  EXPECT_EQ(target.m_Palette.Red(2), 10);

  uint8_t* before = target.m_pData;
  ImageData& self = target;
  // The self-assignment goes through a base reference. It has to return early: creating anew would
  // drop the buffer that is about to be copied, so neither the pointer nor the count may change.
  self = target;
  EXPECT_EQ(target.m_pData, before);
  EXPECT_EQ(target.creates, 3);
}

// A copy whose allocation fails keeps the source's description but writes no row.
TEST(ImageDataCopy, FailedAllocationWritesNothing) {
  std::vector<uint8_t> big(16);
  ImageData source;
  // SetData takes the size on trust, with just 16 bytes behind it. If the copy went on after its
  // failed creation, it would read far beyond them and write through a null pointer.
  source.SetData(30000, 30000, 0, G::IF_A8R8G8B8, big.data());  // claims 3.6 GB
  TestSupport::LogCapture log;
  ImageData copy(source);
  EXPECT_EQ(copy.m_pData, nullptr);
  EXPECT_TRUE(log.Contains("ImageData::CreateData"));
}

TEST(ImageDataAccessors, RendererAccessors) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(7, 5, G::IF_A4R4G4B4));
  EXPECT_EQ(image.Width(), 7);
  EXPECT_EQ(image.Height(), 5);
  EXPECT_EQ(image.GetImageFormat(), 9u);
  // Storing a key does not switch it on; HasColorKey follows m_ColorKeyUsed, which is set
  // separately.
  image.SetColorKey(0xFF00FF);
  EXPECT_EQ(image.m_ColorKey, 0xFF00FFu);
  EXPECT_FALSE(image.HasColorKey());
  image.m_ColorKeyUsed = 1;
  EXPECT_TRUE(image.HasColorKey());
}

// The field order is shared with the renderer plug-in.
TEST(ImageDataLayout, FieldOrder) {
  ImageData d;
  // Distance in bytes from the start of the object to a field.
  auto at = [&](const void* p) {
    return reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(&d);
  };
  // The virtual CreateData puts a table pointer in front, so the first field follows one pointer
  // later. The other fields are checked for their order but not for exact offsets; one inserted
  // between them would pass here and still shift those after it.
  EXPECT_EQ(at(&d.m_pData), int(sizeof(void*)));
  EXPECT_LT(at(&d.m_pData), at(&d.m_Width));
  EXPECT_LT(at(&d.m_Width), at(&d.m_Height));
  EXPECT_LT(at(&d.m_Height), at(&d.m_BytesPerLine));
  EXPECT_LT(at(&d.m_BytesPerLine), at(&d.m_LineSize));
  EXPECT_LT(at(&d.m_LineSize), at(&d.m_ColorKey));
  EXPECT_LT(at(&d.m_ColorKey), at(&d.m_ImageFormat));
  EXPECT_LT(at(&d.m_ImageFormat), at(&d.m_Palette));
  EXPECT_LT(at(&d.m_Palette), at(&d.m_OwnsData));
  EXPECT_LT(at(&d.m_OwnsData), at(&d.m_ColorKeyUsed));
}

}  // namespace
