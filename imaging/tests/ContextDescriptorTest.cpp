// Tests of the software drawing context: set-up per depth, borrowing without allocation,
// colour mapping, pixels, boxes and spans, region copies (clipping, overlap, conversion),
// blends, masked and stretched copies, and attaching images and pages.
#include "imaging/ContextDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WidenedFiveBits.h"
#include "imaging/Image.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::BlendColor;
using Zor::Graphic::ContextDescriptor;
using Zor::Graphic::ImageData;

namespace {

// Checks the drawing context by comparing its results with values worked out separately in each
// test, pixel by pixel or as native constants. Most tests create or lend a small buffer, draw
// through a public method or through one of the pfn routine pointers chosen for the depth, then
// read back with GetDirectPixel, which ignores the clip rectangle. DepthCase pairs a bit depth
// with a format number, and the tables built from it run the same check over many depths. Canvas
// adds guard bytes around a lent buffer, so a write beyond a row or beyond the picture is noticed
// as well as a wrong pixel.
struct DepthCase {
  int depth;
  uint32_t format;
};
// One format for each depth that has drawing routines. Depth 16 has further formats, 2 and 9,
// which the routine table below covers separately.
const DepthCase kDepths[] = {{1, 12}, {4, 11}, {8, 1}, {15, 3}, {16, 4}, {24, 5}, {32, 6}};

// Bytes that the pixels of one row take, without padding. Sub-byte depths round up to a whole
// byte: 13 pixels need 2 bytes at depth 1 and 7 bytes at depth 4.
int RowSize(int depth, int w) {
  switch (depth) {
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    case 8: return w;
    case 15:
    case 16: return 2 * w;
    case 24: return 3 * w;
    default: return 4 * w;
  }
}

// The bits a stored pixel can hold. Depth 15 leaves out the top bit of its 16-bit word, so a test
// value never sets a bit that would be compared as colour.
uint32_t NativeMask(int depth) {
  switch (depth) {
    case 1: return 1;
    case 4: return 0xF;
    case 8: return 0xFF;
    case 15: return 0x7FFF;
    case 16: return 0xFFFF;
    case 24: return 0xFFFFFF;
    default: return 0xFFFFFFFF;
  }
}

// A distinct-looking native value per pixel.
uint32_t Pattern(int depth, int x, int y, uint32_t seed = 0) {
  // The product wraps in 32 bits and the shift folds high bits into the low ones, because shallow
  // depths keep only the low bits.
  uint32_t v = (x * 7 + y * 13 + seed * 5 + 1) * 2654435761u;
  v ^= v >> 13;
  // Depth 1 gets a checkerboard instead. An odd change of seed inverts it, so canvases filled with
  // seeds 1 and 2 differ at every shared coordinate and a pixel that was not copied shows.
  if (depth == 1) v = (x * 3 + y + seed) & 1;
  return v & NativeMask(depth);
}

// A borrowed buffer with padding after every row and guard bytes after the last, so that
// a write outside the picture shows.
struct Canvas {
  static constexpr uint8_t kGuard = 0xA5;
  // The constructor computes pitch from depth and width, and the size of bytes from pitch. Members
  // are initialised in the order they are declared, so bytes must stay below pitch.
  int depth, w, h, pitch;
  std::vector<uint8_t> bytes;
  ContextDescriptor cd;

  // The buffer holds h + 2 rows, and the picture starts one pitch in, leaving one guard row before
  // it and one after. At 13 x 7, depth 8 and padding 3 the pitch is 16, the buffer 144 bytes, and
  // the picture begins at byte 16. The descriptor only borrows this memory, so bytes must not be
  // resized afterwards.
  Canvas(const DepthCase& d, int width, int height, int padding = 3)
      : depth(d.depth), w(width), h(height), pitch(RowSize(d.depth, width) + padding),
        bytes(size_t(pitch) * (height + 2), kGuard) {
    // Two guard rows before and after.
    cd.SetData(w, h, pitch, d.format, bytes.data() + pitch);
    // Only the bytes of the pixels are cleared; the padding keeps the guard value that
    // ExpectGuards looks for.
    for (int y = 0; y < h; ++y) std::memset(bytes.data() + pitch * (y + 1), 0, RowSize(depth, w));
    // Sub-byte rows have unused low bits in their last byte; they are part of the row.
  }
  void Fill(uint32_t seed) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) cd.PutDirectPixel(x, y, Pattern(depth, x, y, seed));
  }
  // Row by row from the top, so pixel (x, y) is at index y * w + x. The expected pictures in the
  // copy tests are built with the same index.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(cd.GetDirectPixel(x, y));
    return out;
  }
  // Padding after each row and the guard rows are untouched.
  void ExpectGuards() {
    // An ASSERT here ends only this helper, not the test that called it, so the caller's loop goes
    // on after a failure.
    int row = RowSize(depth, w);
    for (int i = 0; i < pitch; ++i) {
      ASSERT_EQ(bytes[i], kGuard) << "guard before, byte " << i;
      // Row h + 1 of the buffer is the guard row after the picture, since the picture itself takes
      // rows 1 to h.
      ASSERT_EQ(bytes[size_t(pitch) * (h + 1) + i], kGuard) << "guard after, byte " << i;
    }
    for (int y = 0; y < h; ++y)
      for (int i = row; i < pitch; ++i)
        ASSERT_EQ(bytes[size_t(pitch) * (y + 1) + i], kGuard) << "padding row " << y;
  }
};

// ---- set-up ----

TEST(ContextDescriptorSetup, NewDescriptorIsDetachedAndDrawsNothing) {
  ContextDescriptor cd;
  EXPECT_EQ(cd.m_Detached, 1);
  EXPECT_EQ(cd.m_Depth, 0u);
  EXPECT_EQ(cd.m_pData, nullptr);
  EXPECT_EQ(cd.m_Palette.m_Count, 0u);
  EXPECT_EQ(cd.pfnPutPixel, nullptr);
  EXPECT_EQ(cd.pfnAlphaCopyArea, nullptr);
  // The routine pointers are still null, so the public methods must notice the detached state
  // before they use one. A read then answers 0.
  cd.PutPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(cd.GetPixel(0, 0), 0u);
  cd.Box(0, 0, 10, 10, 0xFFFFFF);
  cd.PutDirectPixel(0, 0, 1);
  EXPECT_EQ(cd.GetDirectPixel(0, 0), 0u);
}

// Which routine each depth has: P put, H hline, G get, C copy pixel, A alpha pixel,
// M mask pixel, a depth alpha area (else the generic one), K mask area, S stretch,
// Y keyed alpha area, B alpha box, L copy line, Z keyed copy line.
TEST(ContextDescriptorSetup, RoutinesAndRowSizePerDepth) {
  struct Row {
    DepthCase d;
    const char* routines;
  };
  // One letter or dot per routine in the order listed above, except that 'a' has no dot. Depths
  // using the generic alpha copy thus have 12 characters and those with their own have 13.
  const Row rows[] = {
      {{1, 12}, "PHG.......L."},  {{4, 11}, "PHG.......LZ"},  {{8, 1}, "PHGC.MK...LZ"},
      {{15, 3}, "PHGCAMaKSYBLZ"}, {{16, 4}, "PHGCAMaK.YBLZ"}, {{24, 5}, "PHGCAMaKSY.LZ"},
      {{32, 6}, "PHGCAMaKSY.LZ"}, {{16, 2}, "PHGCAMaK.YBLZ"}, {{16, 9}, "PHGCAMaK.YBLZ"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.d.format);
    ContextDescriptor cd;
    // The 64 is a requested pitch, far more than 13 pixels need at these depths, so the row size
    // checks below can tell whether it was kept.
    ASSERT_TRUE(cd.CreateData(13, 7, r.d.format, 64));
    EXPECT_EQ(cd.m_Detached, 0);
    EXPECT_EQ(cd.m_Depth, uint32_t(r.d.depth));
    // The depth's row size replaces the pitch asked for.
    EXPECT_EQ(cd.m_BytesPerLine, RowSize(r.d.depth, 13));
    EXPECT_EQ(cd.m_LineSize, RowSize(r.d.depth, 13));
    // Clip edges are inclusive: a 13 x 7 picture ends at column 12 and row 6.
    EXPECT_EQ(cd.m_ClipLeft, 0);
    EXPECT_EQ(cd.m_ClipTop, 0);
    EXPECT_EQ(cd.m_ClipRight, 12);
    EXPECT_EQ(cd.m_ClipBottom, 6);
    std::string have;
    have += cd.pfnPutPixel ? 'P' : '.';
    have += cd.pfnHLine ? 'H' : '.';
    have += cd.pfnGetPixel ? 'G' : '.';
    have += cd.pfnCopyPixel ? 'C' : '.';
    have += cd.pfnAlphaPixel ? 'A' : '.';
    have += cd.pfnMaskPixel ? 'M' : '.';
    ASSERT_NE(cd.pfnAlphaCopyArea, nullptr);
    // The pointer itself is non-null at every depth here, so it is compared with the generic
    // routine instead of being tested for null.
    if (cd.pfnAlphaCopyArea != Zor::Graphic::GenericAlphaCopyArea) have += 'a';
    have += cd.pfnMaskCopyArea ? 'K' : '.';
    have += cd.pfnMaskStretchArea ? 'S' : '.';
    have += cd.pfnAlphaCopyAreaColorKey ? 'Y' : '.';
    have += cd.pfnAlphaBox ? 'B' : '.';
    have += cd.pfnCopyLine ? 'L' : '.';
    have += cd.pfnCopyLineColorKey ? 'Z' : '.';
    EXPECT_EQ(have, r.routines);
  }
}

// Depths without routines (2-bit pictures, unknown formats) must not crash any public
// operation: they draw nothing and read 0.
TEST(ContextDescriptorSetup, DepthsWithoutRoutinesDoNothing) {
  for (uint32_t format : {13u, 10u, 14u}) {
    SCOPED_TRACE(format);
    // Room for two 8 x 4 pictures with an 8-byte pitch: the first 32 bytes belong to cd and the
    // rest to other. The non-zero fill also reveals a clear, not only a drawn pixel.
    std::vector<uint8_t> bytes(64, 0x5A);
    ContextDescriptor cd;
    cd.SetData(8, 4, 8, format, bytes.data());
    EXPECT_EQ(cd.pfnPutPixel, nullptr);
    EXPECT_EQ(cd.pfnCopyLine, nullptr);
    EXPECT_EQ(cd.pfnAlphaCopyArea, Zor::Graphic::GenericAlphaCopyArea);
    cd.PutPixel(1, 1, 0xFFFFFF);
    EXPECT_EQ(cd.GetPixel(1, 1), 0u);
    cd.Box(0, 0, 8, 4, 0xFFFFFF);
    // A null target means a copy within the same picture.
    cd.CopyArea(0, 0, 4, 4, 2, 0, nullptr);
    ContextDescriptor other;
    other.SetData(8, 4, 8, format, bytes.data() + 32);
    // The generic routine is installed even here, so it has to cope with both pictures lacking
    // pixel routines.
    cd.pfnAlphaCopyArea(&cd, 0, 0, 4, 4, 0, 0, 128, &other);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0x5A);
  }
}

TEST(ContextDescriptorSetup, DirectPixelsOfUnsupportedDepthLog) {
  TestSupport::LogCapture log;
  std::vector<uint8_t> bytes(16, 0);
  ContextDescriptor cd;
  // Format 13 has depth 2. A pitch of 0 asks the descriptor to use its own row size.
  cd.SetData(8, 2, 0, 13, bytes.data());
  cd.PutDirectPixel(1, 1, 3);
  EXPECT_EQ(cd.GetDirectPixel(1, 1), 0u);
  EXPECT_TRUE(log.Contains("ContextDescriptor::PutDirectPixel unsupported depth 2\n"));
  EXPECT_TRUE(log.Contains("ContextDescriptor::GetDirectPixel unsupported depth 2\n"));
}

// Borrowing must never allocate or clear: the huge texture and the font letters lend
// pixels that have to be read as they are.
TEST(ContextDescriptorSetup, SetDataBorrowsWithoutTouchingThePixels) {
  for (const DepthCase& d : kDepths) {
    SCOPED_TRACE(d.depth);
    const int pitch = RowSize(d.depth, 13) + 5;
    std::vector<uint8_t> bytes(size_t(pitch) * 7);
    // Varying bytes make any clearing or conversion of the lent buffer visible in the comparison
    // with the copy taken before.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> before = bytes;
    ContextDescriptor cd;
    ASSERT_TRUE(cd.CreateData(4, 4, d.format));  // an owned buffer is released first
    cd.SetData(13, 7, pitch, d.format, bytes.data());
    EXPECT_EQ(cd.m_pData, bytes.data());
    EXPECT_EQ(cd.m_OwnsData, 0);
    EXPECT_EQ(cd.m_BytesPerLine, pitch);
    EXPECT_EQ(cd.m_Detached, 0);
    EXPECT_EQ(cd.m_Depth, uint32_t(d.depth));
    EXPECT_EQ(bytes, before);
    // Reads use the lent pitch.
    EXPECT_EQ(cd.GetDirectPixel(0, 3) & NativeMask(d.depth),
              [&] {
                // A second descriptor is lent row 3 alone, so its first pixel is found without
                // using a pitch. If cd stepped by its own row size at depth 8, it would read byte
                // 39 instead of byte 54.
                ContextDescriptor probe;
                probe.SetData(13, 1, 0, d.format, bytes.data() + 3 * pitch);
                return probe.GetDirectPixel(0, 0);
              }());
    // With pitch 0 the row size of the depth is used, so the rows count as tightly packed.
    cd.SetData(13, 7, 0, d.format, bytes.data());
    EXPECT_EQ(cd.m_BytesPerLine, RowSize(d.depth, 13));
  }
}

TEST(ContextDescriptorSetup, ConvertSelfToSetsTheNewDepth) {
  ContextDescriptor cd;
  ASSERT_TRUE(cd.CreateData(5, 3, 5));
  // After conversion this becomes red 0x30 >> 3 = 6, green 0x20 >> 2 = 8 and blue 0x10 >> 3 = 2,
  // which packs to 0x3000 + 0x100 + 2 = 0x3102.
  cd.PutPixel(1, 1, 0x302010);
  ASSERT_TRUE(cd.ConvertSelfTo(4));
  EXPECT_EQ(cd.m_Depth, 16u);
  EXPECT_EQ(cd.m_BytesPerLine, 10);
  EXPECT_NE(cd.pfnAlphaBox, nullptr);
  EXPECT_EQ(cd.GetDirectPixel(1, 1), 0x3102u);

  // A conversion with nothing to do keeps a lent buffer at its own pitch.
  std::vector<uint8_t> bytes(40 * 3, 0);
  // Row 1 starts at byte 40, and its first pixel is stored low byte first, giving 0x1234. With the
  // minimal pitch of 10 the read would land on zeros.
  bytes[40] = 0x34;
  bytes[41] = 0x12;
  ContextDescriptor lent;
  lent.SetData(5, 3, 40, 4, bytes.data());
  ASSERT_TRUE(lent.ConvertSelfTo(4));
  EXPECT_EQ(lent.m_BytesPerLine, 40);
  EXPECT_EQ(lent.m_pData, bytes.data());
  EXPECT_EQ(lent.GetDirectPixel(0, 1), 0x1234u);

  // Besides reporting failure, the call must leave the descriptor usable at its old depth.
  EXPECT_FALSE(lent.ConvertSelfTo(9 + 4));  // no conversion into 2-bit pictures
  EXPECT_EQ(lent.m_Depth, 16u);
}

// ---- colours and pixels ----

TEST(ContextDescriptorPixels, MapColorPerDepth) {
  struct Row {
    uint32_t format;
    uint32_t rgb, expected;
  };
  // Channels are cut down by dropping low bits: 0x80 becomes 16 in five bits and 32 in six, and
  // 0x40 becomes 8. Format 5 drops the top byte, while formats 6 and 7 keep it.
  const Row rows[] = {
      {3, 0x00FF8040, (31u << 10) | (16u << 5) | 8u}, {4, 0x00FF8040, (31u << 11) | (32u << 5) | 8u},
      {5, 0xAB123456, 0x00123456},                     {6, 0xAB123456, 0xAB123456},
      {7, 0xAB123456, 0xAB123456},                     {2, 0x0000FF00, 63u << 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    ContextDescriptor cd;
    ASSERT_TRUE(cd.CreateData(2, 2, r.format));
    EXPECT_EQ(cd.MapColor(r.rgb), r.expected);
  }
  ContextDescriptor indexed;
  ASSERT_TRUE(indexed.CreateData(2, 2, 1));
  indexed.m_Palette.SetColor(9, 200, 100, 50);
  EXPECT_EQ(indexed.MapColor(0x00C86432), 9u);
  // Blue is 48 where entry 9 has 50, so no exact match exists and the closest entry must win.
  EXPECT_EQ(indexed.MapColor(0x00C86430), 9u);  // nearest
  // With no entries to search, the answer falls back to index 0.
  indexed.m_Palette.Empty();
  EXPECT_EQ(indexed.MapColor(0x00C86432), 0u);
}

TEST(ContextDescriptorPixels, PutAndGetThroughTheClipRectangle) {
  struct Row {
    uint32_t format;
    uint32_t rgb;      // drawn
    uint32_t native;   // stored
    uint32_t readRgb;  // read back
  };
  // The second and fourth rows use the smallest non-zero channel values, where a plain shift and a
  // true widening are easiest to tell apart from a lost bit.
  const Row rows[] = {
      {3, 0x00FFFFFF, 0x7FFF, 0x00FFFFFF},
      {3, 0x000F0F0F, 0x0421, 0x00080808},  // 5-bit 1 reads as 255 / 31 = 8
      {4, 0x00FFFFFF, 0xFFFF, 0x00FFFFFF},
      {4, 0x00080408, 0x0821, 0x00080408},  // green 1 of 63 reads as 4
      {5, 0x00123456, 0x123456, 0x00123456},
      {6, 0x80123456, 0x80123456, 0x80123456},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    ContextDescriptor cd;
    ASSERT_TRUE(cd.CreateData(6, 4, r.format));
    cd.PutPixel(2, 3, r.rgb);
    EXPECT_EQ(cd.GetDirectPixel(2, 3), r.native);
    EXPECT_EQ(cd.GetPixel(2, 3), r.readRgb);
    // Moving the left edge to 3 puts column 2 outside. The pixel stored at (2, 3) is still in
    // memory, but GetPixel now hides it, while GetDirectPixel would still show it.
    cd.m_ClipLeft = 3;
    cd.PutPixel(2, 1, r.rgb);
    EXPECT_EQ(cd.GetDirectPixel(2, 1), 0u);
    EXPECT_EQ(cd.GetPixel(2, 3), 0u);  // outside the clip rectangle reads 0
    // One step beyond the right edge and one before the left: both must be dropped.
    cd.PutPixel(6, 0, r.rgb);
    cd.PutPixel(-1, 0, r.rgb);
    EXPECT_EQ(cd.GetDirectPixel(0, 0), 0u);
  }
  // Indexed depths answer the palette entry.
  for (uint32_t format : {12u, 11u, 1u}) {
    SCOPED_TRACE(format);
    ContextDescriptor cd;
    ASSERT_TRUE(cd.CreateData(9, 2, format));
    cd.m_Palette.SetColor(1, 10, 20, 30);
    // 0x0A141E is 10, 20, 30, the colour just given to entry 1. Column 8 is the first pixel of a
    // new byte at depths 1 and 4, so the byte step inside a row is tested too.
    cd.PutPixel(8, 1, 0x000A141E);
    EXPECT_EQ(cd.GetDirectPixel(8, 1), 1u);
    EXPECT_EQ(cd.GetPixel(8, 1), 0x000A141Eu);
    EXPECT_EQ(cd.GetPixel(7, 1), 0u);
  }
}

// Every 5-bit channel of depths 15 and 16 reads as the one widening table.
TEST(ContextDescriptorPixels, ReadsWidenEveryFiveBitChannelAlike) {
  using WidenedFiveBits::kValue;
  for (uint32_t format : {3u, 4u}) {
    ContextDescriptor cd;
    // One pixel for each of the 32 values a five-bit channel can take; the column number is the
    // channel value.
    ASSERT_TRUE(cd.CreateData(32, 1, format));
    for (uint32_t c = 0; c < 32; ++c) {
      cd.PutDirectPixel(int(c), 0, format == 3 ? WidenedFiveBits::Grey555(c)
                                               : WidenedFiveBits::RedBlue565(c));
    }
    for (uint32_t c = 0; c < 32; ++c) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", channel " << c);
      const uint32_t rgb = cd.GetPixel(int(c), 0);
      EXPECT_EQ(rgb >> 16, kValue[c]);
      EXPECT_EQ(rgb & 255, kValue[c]);
      // The 16-bit pattern sets only red and blue, so green must read 0; the 15-bit one sets all
      // three channels alike.
      EXPECT_EQ((rgb >> 8) & 255, format == 3 ? kValue[c] : 0u);
    }
  }
}

TEST(ContextDescriptorPixels, DirectPixelsAreBoundedByThePicture) {
  for (const DepthCase& d : kDepths) {
    SCOPED_TRACE(d.depth);
    Canvas c(d, 13, 7);
    // The last pixel of the picture lies outside this narrowed clip rectangle, so the write
    // succeeds only if the clip is ignored.
    c.cd.m_ClipRight = 3;  // direct access ignores the clip rectangle
    c.cd.PutDirectPixel(12, 6, Pattern(d.depth, 1, 1));
    EXPECT_EQ(c.cd.GetDirectPixel(12, 6), Pattern(d.depth, 1, 1));
    // One point just past each edge. The write must be dropped and the read must give 0, and the
    // guards then confirm that nothing landed in the padding or in the neighbouring rows.
    for (auto [x, y] : {std::pair{13, 0}, {0, 7}, {-1, 0}, {0, -1}}) {
      c.cd.PutDirectPixel(x, y, NativeMask(d.depth));
      EXPECT_EQ(c.cd.GetDirectPixel(x, y), 0u);
    }
    c.ExpectGuards();
  }
}

// ---- spans and boxes ----

TEST(ContextDescriptorBox, OneBitSpanSetsExactlyItsBits) {
  ContextDescriptor cd;
  ASSERT_TRUE(cd.CreateData(32, 2, 12));
  cd.m_Palette.SetColor(1, 255, 255, 255);
  // The arguments are the first and last column, both included, then the row. Columns 3 to 20 set
  // the low five bits of byte 0 (0x1F), all of byte 1, and the high five bits of byte 2 (0xF8),
  // since the leftmost pixel is the highest bit.
  cd.pfnHLine(&cd, 3, 20, 1, 0x00FFFFFF);
  const uint8_t* row = cd.GetLineData(1);
  EXPECT_EQ(row[0], 0x1F);
  EXPECT_EQ(row[1], 0xFF);
  EXPECT_EQ(row[2], 0xF8);
  EXPECT_EQ(row[3], 0x00);
  EXPECT_EQ(cd.GetLineData(0)[0], 0);
}

TEST(ContextDescriptorBox, NegativeWidthSpansBackwards) {
  ContextDescriptor cd;
  ASSERT_TRUE(cd.CreateData(16, 3, 1));
  cd.m_Palette.SetColor(4, 1, 2, 3);
  // The far end is x + w - 1 = 10 - 3 - 1 = 6, and the two ends are swapped. Width -3 therefore
  // fills the five columns 6 to 10, not three.
  cd.Box(10, 1, -3, 1, 0x00010203);
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(cd.GetDirectPixel(x, 1), (x >= 6 && x <= 10) ? 4u : 0u) << x;
}

// Property: a box fills exactly the pixels of its rectangle cut to the clip rectangle, at
// every depth, and nothing outside the rows it owns.
TEST(ContextDescriptorBox, FillsExactlyItsPixelsAtEveryDepth) {
  struct Case {
    int x, y, w, h;
    int clipL, clipT, clipR, clipB;  // -1: the default clip rectangle
  };
  // The cases include boxes hanging over each edge, one wholly outside, a negative width, a zero
  // height, a clip rectangle of a single pixel, and a clip rectangle reaching beyond the picture.
  const Case cases[] = {
      {2, 1, 5, 3, -1, 0, 0, 0},   {-3, -2, 6, 4, -1, 0, 0, 0}, {10, 5, 10, 10, -1, 0, 0, 0},
      {0, 0, 13, 7, -1, 0, 0, 0},  {20, 0, 3, 3, -1, 0, 0, 0},  {5, 3, -3, 2, -1, 0, 0, 0},
      {3, 2, 4, 0, -1, 0, 0, 0},   {0, 0, 13, 7, 2, 1, 9, 5},   {1, 0, 1, 7, -1, 0, 0, 0},
      {7, 6, 1, 1, -1, 0, 0, 0},   {0, 0, 13, 7, 3, 2, 3, 2},   {-5, -5, 100, 100, 4, 0, 30, 30},
  };
  for (const DepthCase& d : kDepths) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "depth " << d.depth << " box " << k.x << "," << k.y
                                      << " " << k.w << "x" << k.h);
      Canvas c(d, 13, 7);
      uint32_t rgb = 0x00C08040;
      if (d.depth <= 8) {
        uint32_t index = d.depth == 1 ? 1 : 5;
        // The palette gets 2, 16 or 256 entries, as many as the depth can index, so the chosen
        // index exists at each of them.
        c.cd.m_Palette.Create(1u << (d.depth == 8 ? 8 : d.depth));
        c.cd.m_Palette.SetColor(index, 0xC0, 0x80, 0x40);
      }
      uint32_t native = c.cd.MapColor(rgb);
      // The picture starts out as zeros, so a colour that mapped to 0 would make drawn and
      // untouched pixels look the same.
      ASSERT_NE(native, 0u);
      if (k.clipL >= 0) {
        c.cd.m_ClipLeft = k.clipL;
        c.cd.m_ClipTop = k.clipT;
        c.cd.m_ClipRight = k.clipR;
        c.cd.m_ClipBottom = k.clipB;
      }
      Zor::Graphic::ContextDescriptor::Rect clip = c.cd.VisibleRect();
      c.cd.Box(k.x, k.y, k.w, k.h, rgb);
      // The same end-point rule as for negative widths: x = 5 with w = -3 gives columns 1 to 5.
      int x1 = k.x, x2 = k.x + k.w - 1;
      if (x2 < x1) std::swap(x1, x2);
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
          // Width 0 needs its own test. Its end point would be x - 1, and after the swap two
          // columns would count as inside although nothing is drawn.
          bool inside = k.w != 0 && x >= x1 && x <= x2 && y >= k.y && y < k.y + k.h &&
                        x >= clip.Left && x <= clip.Right && y >= clip.Top &&
                        y <= clip.Bottom;
          ASSERT_EQ(c.cd.GetDirectPixel(x, y), inside ? native : 0u) << x << "," << y;
        }
      c.ExpectGuards();
    }
  }
}

// ---- region copies ----

struct CopyCase {
  int x, y, w, h, tx, ty;
  int clipL;  // target clip left, -1 for the default
};
// Some cases start left of or above the source, some run past the target, and some must copy
// nothing: a target corner at (12, 6) or column 13 lies outside the 11 x 6 target, and a clip edge
// at 8 excludes a copy that ends at column 4.
const CopyCase kCopies[] = {
    {0, 0, 13, 7, 0, 0, -1},  {2, 1, 5, 3, 6, 2, -1},   {-4, -2, 8, 5, 1, 1, -1},
    {3, 2, 9, 9, -3, -1, -1}, {1, 1, 20, 20, 9, 4, -1}, {0, 0, 13, 7, 12, 6, -1},
    {0, 0, 13, 7, 13, 0, -1}, {0, 0, 5, 5, 0, 0, 8},    {5, 1, 6, 4, 3, 0, 5},
    {12, 6, 1, 1, 0, 0, -1},  {0, 0, 0, 5, 0, 0, -1},   {1, 0, 7, 2, 2, 5, -1},
};

// Property: the copy writes exactly the pixels of the clipped target rectangle, each from
// its source pixel, and touches nothing else in the target or the source.
TEST(ContextDescriptorCopy, TouchesNothingOutsideItsRectangle) {
  for (const DepthCase& d : kDepths) {
    for (const CopyCase& k : kCopies) {
      SCOPED_TRACE(testing::Message() << "depth " << d.depth << " copy " << k.x << "," << k.y
                                      << " " << k.w << "x" << k.h << " to " << k.tx << ","
                                      << k.ty);
      // The two pictures differ in size and so in pitch at nearly all depths; a routine that used
      // one picture's limits or row step for the other would give wrong pixels.
      Canvas src(d, 13, 7), dst(d, 11, 6);
      src.Fill(1);
      dst.Fill(2);
      if (k.clipL >= 0) dst.cd.m_ClipLeft = k.clipL;
      std::vector<uint32_t> srcBefore = src.Pixels(), dstBefore = dst.Pixels();
      std::vector<uint32_t> expected = dstBefore;
      // The expected picture is built one pixel at a time, skipping a pixel if either end is out
      // of bounds. This avoids repeating the rectangle arithmetic that CopyArea has to get right.
      for (int j = 0; j < k.h; ++j)
        for (int i = 0; i < k.w; ++i) {
          int sx = k.x + i, sy = k.y + j, tx = k.tx + i, ty = k.ty + j;
          if (sx < 0 || sy < 0 || sx >= 13 || sy >= 7) continue;
          if (tx < dst.cd.m_ClipLeft || ty < 0 || tx >= 11 || ty >= 6) continue;
          expected[ty * 11 + tx] = srcBefore[sy * 13 + sx];
        }
      src.cd.CopyArea(k.x, k.y, k.w, k.h, k.tx, k.ty, &dst.cd);
      ASSERT_EQ(dst.Pixels(), expected);
      // The formats are equal, so no conversion takes place and the source must come back
      // unchanged.
      ASSERT_EQ(src.Pixels(), srcBefore);
      src.ExpectGuards();
      dst.ExpectGuards();
    }
  }
}

// Within one buffer, overlapping rectangles copy as if through a temporary, in every
// direction and with every nibble and bit alignment.
TEST(ContextDescriptorCopy, OverlapWithinOneBuffer) {
  struct Shift {
    int x, y, w, h, tx, ty;
  };
  // The shifts go down, up, left and right, and the last copies the picture onto itself. Moving
  // columns 1 to 9 to 4 to 12 in the same rows needs care: copied from the left, column 4 would be
  // overwritten before it is read. Shifts by one and three columns change the nibble and bit
  // alignment.
  const Shift shifts[] = {
      {1, 1, 9, 4, 2, 2}, {1, 1, 9, 4, 0, 0}, {1, 2, 9, 3, 4, 2}, {3, 2, 9, 3, 0, 2},
      {1, 2, 9, 3, 3, 2}, {2, 2, 9, 3, 1, 2}, {0, 0, 13, 5, 0, 2}, {0, 2, 13, 5, 0, 0},
      {0, 1, 12, 1, 1, 1}, {1, 1, 12, 1, 0, 1}, {2, 0, 8, 6, 5, -1}, {0, 0, 13, 7, 0, 0},
  };
  for (const DepthCase& d : kDepths) {
    for (const Shift& s : shifts) {
      SCOPED_TRACE(testing::Message() << "depth " << d.depth << " " << s.x << "," << s.y
                                      << " " << s.w << "x" << s.h << " to " << s.tx << ","
                                      << s.ty);
      Canvas c(d, 13, 7);
      c.Fill(3);
      // Expected pixels are always taken from the state before the copy, never from ones already
      // moved, which is what copying through a temporary means.
      std::vector<uint32_t> before = c.Pixels(), expected = before;
      for (int j = 0; j < s.h; ++j)
        for (int i = 0; i < s.w; ++i) {
          int sx = s.x + i, sy = s.y + j, tx = s.tx + i, ty = s.ty + j;
          if (sx < 0 || sy < 0 || sx >= 13 || sy >= 7) continue;
          if (tx < 0 || ty < 0 || tx >= 13 || ty >= 7) continue;
          expected[ty * 13 + tx] = before[sy * 13 + sx];
        }
      c.cd.CopyArea(s.x, s.y, s.w, s.h, s.tx, s.ty, nullptr);
      ASSERT_EQ(c.Pixels(), expected);
      c.ExpectGuards();
    }
  }
}

TEST(ContextDescriptorCopy, TargetLeftOfItsClipShiftsTheSource) {
  ContextDescriptor src, dst;
  ASSERT_TRUE(src.CreateData(20, 1, 1));
  ASSERT_TRUE(dst.CreateData(20, 1, 1));
  // Each source pixel holds 100 plus its column, so a copied value tells where it came from.
  for (int x = 0; x < 20; ++x) src.PutDirectPixel(x, 0, 100 + x);
  // Columns 0 to 4 of the target are cut off. The remaining five must still take source columns 5
  // to 9; starting again from source column 0 would put 100 at column 5.
  dst.m_ClipLeft = 5;
  src.CopyArea(0, 0, 10, 1, 0, 0, &dst);
  EXPECT_EQ(dst.GetDirectPixel(4, 0), 0u);
  EXPECT_EQ(dst.GetDirectPixel(5, 0), 105u);  // 5 pixels further right in the source
  EXPECT_EQ(dst.GetDirectPixel(9, 0), 109u);
  EXPECT_EQ(dst.GetDirectPixel(10, 0), 0u);
}

TEST(ContextDescriptorCopy, ConvertsTheSourceToTheTargetFormat) {
  ContextDescriptor src, dst;
  ASSERT_TRUE(src.CreateData(3, 2, 5));
  ASSERT_TRUE(dst.CreateData(3, 2, 4));
  src.PutPixel(1, 1, 0x00302010);
  // The 24-bit source does not match the 16-bit target, so the copy first calls for a conversion.
  // The caller's source picture changes format for good, not just for this call.
  src.CopyArea(0, 0, 3, 2, 0, 0, &dst);
  EXPECT_EQ(src.m_ImageFormat, 4u);  // the source itself was converted
  EXPECT_EQ(src.m_Depth, 16u);
  EXPECT_EQ(dst.GetDirectPixel(1, 1), 0x3102u);

  TestSupport::LogCapture log;
  ContextDescriptor a4, argb;
  // A 16-bit format 9 source has no conversion to the 32-bit format 7, so the copy must log both
  // messages and leave the target pixel as it was.
  ASSERT_TRUE(a4.CreateData(2, 2, 9));
  ASSERT_TRUE(argb.CreateData(2, 2, 7));
  argb.PutDirectPixel(0, 0, 0x11223344);
  a4.CopyArea(0, 0, 2, 2, 0, 0, &argb);
  EXPECT_TRUE(log.Contains("CopyArea: ConvertSelfTo failed"));
  EXPECT_TRUE(log.Contains("Format not matching  (9 != 7)"));
  EXPECT_EQ(argb.GetDirectPixel(0, 0), 0x11223344u);
}

TEST(ContextDescriptorCopy, DetachedOrEmptyTargetsAreLeftAlone) {
  ContextDescriptor src, empty;
  ASSERT_TRUE(src.CreateData(4, 4, 6));
  // Setting the format by hand gets past the format comparison, so the missing pixel buffer is
  // what has to stop the copy.
  empty.m_ImageFormat = 6;  // same format, but no pixels
  src.CopyArea(0, 0, 4, 4, 0, 0, &empty);
  EXPECT_EQ(empty.m_pData, nullptr);
  // The source still has its pixels here; the flag alone must prevent the copy.
  src.m_Detached = 1;
  ContextDescriptor dst;
  ASSERT_TRUE(dst.CreateData(4, 4, 6));
  src.PutDirectPixel(0, 0, 7);
  src.CopyArea(0, 0, 4, 4, 0, 0, &dst);
  EXPECT_EQ(dst.GetDirectPixel(0, 0), 0u);
}

// The huge texture's use: a context over a picture with a padded pitch, tiles created in
// its format, areas copied into their top-left corners.
TEST(ContextDescriptorCopy, TilesFromALentPicture) {
  ImageData picture;
  // The pixels take 1200 bytes a row, so the pitch of 1300 leaves 100 bytes of padding that the
  // view has to step over.
  ASSERT_TRUE(picture.CreateData(300, 20, 7, 1300));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 300; ++x) {
      // Rows stay below 20 and fit the low byte, with the column above them, so each pixel value
      // names its own position.
      uint32_t v = 0xFF000000u | (x << 8) | y;
      std::memcpy(picture.GetLineData(y) + 4 * x, &v, 4);
    }
  ContextDescriptor view;
  view.SetData(picture.m_Width, picture.m_Height, picture.m_BytesPerLine,
               picture.m_ImageFormat, picture.m_pData);
  ContextDescriptor tile;
  ASSERT_TRUE(tile.CreateData(64, 32, 7));
  // The picture ends at column 256 + 44 = 300, so the tile is only partly covered and the rest
  // must keep the zeros it was created with.
  view.CopyArea(256, 0, 44, 20, 0, 0, &tile);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t expected = (x < 44 && y < 20) ? 0xFF000000u | ((256 + x) << 8) | y : 0u;
      ASSERT_EQ(tile.GetDirectPixel(x, y), expected) << x << "," << y;
    }
  // The formats match, so the view was not converted and still points at the lent pixels.
  EXPECT_EQ(view.m_pData, picture.m_pData);
}

// ---- blends ----

TEST(ContextDescriptorBlend, BlendColor) {
  struct Row {
    uint32_t a, b;
    uint8_t alpha;
    uint32_t expected;
  };
  // Alpha weights the first colour. In the first row, blue is 255 x 128 / 255 = 0x80 and green is
  // 255 x 127 / 255 = 0x7F. The ends 0 and 255 must give one colour exactly, and blending a colour
  // with itself must not drift through rounding.
  const Row rows[] = {
      {0xFF0000FF, 0xFF00FF00, 128, 0xFF007F80}, {0xFF0000FF, 0xFF00FF00, 0, 0xFF00FF00},
      {0xFF0000FF, 0xFF00FF00, 255, 0xFF0000FF}, {0x12345678, 0x12345678, 77, 0x12345678},
      {0x00FFFFFF, 0x00000000, 1, 0x00010101},   {0x00000000, 0x00FFFFFF, 254, 0x00010101},
  };
  for (const Row& r : rows) EXPECT_EQ(BlendColor(r.a, r.b, r.alpha), r.expected);
}

TEST(ContextDescriptorBlend, GenericAlphaCopy) {
  // Alpha 255 is exactly CopyArea, clipping included.
  for (const DepthCase& d : {DepthCase{1, 12}, DepthCase{4, 11}, DepthCase{8, 1}}) {
    SCOPED_TRACE(d.depth);
    Canvas src(d, 13, 7), a(d, 11, 6), b(d, 11, 6);
    src.Fill(4);
    a.Fill(5);
    b.Fill(5);
    // The same clipped rectangle goes through both routines onto equal targets: it starts left of
    // the source, reaches past its bottom and lands above the target.
    src.cd.pfnAlphaCopyArea(&src.cd, -2, 1, 9, 9, 3, -1, 255, &a.cd);
    src.cd.CopyArea(-2, 1, 9, 9, 3, -1, &b.cd);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    std::vector<uint32_t> before = a.Pixels();
    // Alpha 0 must leave the target exactly as it was, without a trip through the palette that
    // could choose another index of similar colour.
    src.cd.pfnAlphaCopyArea(&src.cd, 0, 0, 13, 7, 0, 0, 0, &a.cd);
    EXPECT_EQ(a.Pixels(), before);
  }
  // Other alphas blend in RGB and map back through the palette.
  ContextDescriptor src, dst;
  ASSERT_TRUE(src.CreateData(2, 1, 1));
  ASSERT_TRUE(dst.CreateData(2, 1, 1));
  for (ContextDescriptor* cd : {&src, &dst}) {
    cd->m_Palette.SetColor(1, 200, 0, 0);
    cd->m_Palette.SetColor(2, 0, 0, 200);
    // Red 200 blended with blue 200 at alpha 128 gives about 100 of each, so this entry is the
    // nearest match; averaging the indices 1 and 2 could not give 3.
    cd->m_Palette.SetColor(3, 100, 0, 100);
  }
  src.PutDirectPixel(0, 0, 1);
  dst.PutDirectPixel(0, 0, 2);
  dst.PutDirectPixel(1, 0, 2);
  src.pfnAlphaCopyArea(&src, 0, 0, 1, 1, 0, 0, 128, &dst);
  EXPECT_EQ(dst.GetDirectPixel(0, 0), 3u);
  // The copy was one pixel wide, so the second pixel keeps its old index.
  EXPECT_EQ(dst.GetDirectPixel(1, 0), 2u);
}

TEST(ContextDescriptorBlend, DepthAlphaCopy) {
  struct Row {
    uint32_t format;
    uint32_t src, dst, expected;  // native values, alpha 51 (one fifth)
  };
  // At one fifth, 31 becomes 6.2, 63 becomes 12.6 and 255 becomes 51 (0x33). The 16-bit green
  // expects 12, so the fraction is dropped and not rounded.
  const Row rows[] = {
      {3, 0x7FFF, 0x0000, (6u << 10) | (6u << 5) | 6u},
      {4, 0xFFFF, 0x0000, (6u << 11) | (12u << 5) | 6u},
      {5, 0xFFFFFF, 0x000000, 0x333333},
      {6, 0x00FFFFFF, 0xAB000000, 0xAB333333},  // the fourth byte is kept
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    ContextDescriptor src, dst;
    ASSERT_TRUE(src.CreateData(4, 4, r.format));
    ASSERT_TRUE(dst.CreateData(4, 4, r.format));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        src.PutDirectPixel(x, y, r.src);
        dst.PutDirectPixel(x, y, r.dst);
      }
    src.pfnAlphaCopyArea(&src, 0, 0, 8, 8, 2, 2, 51, &dst);  // clipped to 2 x 2
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(dst.GetDirectPixel(x, y), (x >= 2 && y >= 2) ? r.expected : r.dst)
            << x << "," << y;
  }
}

TEST(ContextDescriptorBlend, MaskedCopy) {
  struct Row {
    uint32_t format;
    uint32_t src, dst;
    uint8_t alpha, mask;
    uint32_t expected;
  };
  // The alpha and the mask value together give the weight. At depth 8 the stored bytes themselves
  // are blended, not palette colours: 30600 / 255 = 120. For format 5, mask 102 is two fifths, so
  // blue becomes 0x66 and red falls to 0x99. The 16-bit row expects 16 and 32, one more than the
  // 15 and 31 that the alpha box and keyed copy tests below expect for alpha 128, so these
  // routines do not round alike.
  const Row rows[] = {
      {1, 200, 100, 255, 255, 200},     {1, 200, 100, 255, 0, 100},
      {1, 200, 100, 255, 51, 120},      // u = 51: (100 x 204 + 200 x 51) / 255
      {3, 0x7FFF, 0x0000, 255, 255, 0x7FFF},
      {4, 0xFFFF, 0x0000, 128, 255, (16u << 11) | (32u << 5) | 16u},
      {5, 0x0000FF, 0xFF0000, 255, 102, 0x990066},
      {6, 0x110000FF, 0x22FF0000, 255, 255, 0x220000FF},  // the fourth byte is kept
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.format << " mask " << int(r.mask));
    ContextDescriptor src, dst, mask;
    ASSERT_TRUE(src.CreateData(3, 3, r.format));
    ASSERT_TRUE(dst.CreateData(3, 3, r.format));
    ASSERT_TRUE(mask.CreateData(3, 3, 8));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        src.PutDirectPixel(x, y, r.src);
        dst.PutDirectPixel(x, y, r.dst);
        // Only the middle column has a mask value; the columns beside it must stay unchanged
        // whatever the alpha.
        mask.PutDirectPixel(x, y, x == 1 ? r.mask : 0);
      }
    src.pfnMaskCopyArea(&src, 0, 0, 3, 3, 0, 0, r.alpha, &mask, &dst);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(dst.GetDirectPixel(0, y), r.dst);
      EXPECT_EQ(dst.GetDirectPixel(1, y), r.expected);
      EXPECT_EQ(dst.GetDirectPixel(2, y), r.dst);
    }
  }
}

// The area routines that have no clipping of their own are held inside both buffers and
// the mask.
TEST(ContextDescriptorBlend, UnclippedRoutinesStayInsideTheBuffers) {
  const DepthCase d{16, 4};
  Canvas src(d, 6, 5), dst(d, 4, 3);
  src.Fill(6);
  dst.Fill(7);
  ContextDescriptor mask;
  // The mask is as large as the source, whereas the one created further down is smaller than the
  // area asked for.
  ASSERT_TRUE(mask.CreateData(6, 5, 8));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) mask.PutDirectPixel(x, y, 255);
  // The rectangle begins before both pictures and runs past both, so the start and the size must
  // each be cut. Only the guards are checked afterwards, not the blended pixels.
  src.cd.pfnMaskCopyArea(&src.cd, -3, -3, 20, 20, -1, -2, 255, &mask, &dst.cd);
  src.cd.pfnAlphaCopyAreaColorKey(&src.cd, 2, 2, 30, 30, 1, 1, 128, 0x123456, &dst.cd);
  dst.cd.pfnAlphaBox(&dst.cd, -10, -10, 100, 100, 0xFFFFFF, 100);
  ContextDescriptor small;
  ASSERT_TRUE(small.CreateData(2, 2, 8));
  dst.cd.pfnMaskCopyArea(&dst.cd, 0, 0, 4, 3, 0, 0, 255, &small, &src.cd);  // mask too small
  src.ExpectGuards();
  dst.ExpectGuards();
}

TEST(ContextDescriptorBlend, ColorKeyedAlphaCopy) {
  struct Row {
    uint32_t format;
    uint32_t keyRgb, keyNative, other, dst;
    uint8_t alpha;
    uint32_t expected;
  };
  // The key is passed as RGB but compared with stored pixels, so it must be mapped first: 0xFF00FF
  // is 0x7C1F in 15 bits and 0xF81F in 16. In the last row the target keeps its own fourth byte
  // 0x99 and the source's 0x77 is dropped.
  const Row rows[] = {
      {3, 0xFF00FF, 0x7C1F, 0x03E0, 0x0000, 255, 0x03E0},
      {4, 0xFF00FF, 0xF81F, 0x07E0, 0x0000, 255, 0x07E0},
      {4, 0xFF00FF, 0xF81F, 0x07E0, 0x0000, 128, 31u << 5},  // 63 x 128 / 255
      {5, 0xFF00FF, 0xFF00FF, 0x00FF00, 0x000000, 51, 0x003300},
      {6, 0xFF00FF, 0xFF00FF, 0x7700FF00, 0x99000000, 255, 0x9900FF00},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    ContextDescriptor src, dst;
    ASSERT_TRUE(src.CreateData(4, 1, r.format));
    ASSERT_TRUE(dst.CreateData(4, 1, r.format));
    for (int x = 0; x < 4; ++x) {
      // Odd columns hold the key and even ones a colour, so skipped and copied pixels alternate
      // within one row.
      src.PutDirectPixel(x, 0, x % 2 ? r.keyNative : r.other);
      dst.PutDirectPixel(x, 0, r.dst);
    }
    src.pfnAlphaCopyAreaColorKey(&src, 0, 0, 4, 1, 0, 0, r.alpha, r.keyRgb, &dst);
    EXPECT_EQ(dst.GetDirectPixel(0, 0), r.expected);
    EXPECT_EQ(dst.GetDirectPixel(1, 0), r.dst);
    EXPECT_EQ(dst.GetDirectPixel(2, 0), r.expected);
    EXPECT_EQ(dst.GetDirectPixel(3, 0), r.dst);
  }
}

TEST(ContextDescriptorBlend, StretchedMaskedCopyDoublesEachPixel) {
  for (uint32_t format : {3u, 5u, 6u}) {
    SCOPED_TRACE(format);
    ContextDescriptor src, dst, mask;
    ASSERT_TRUE(src.CreateData(10, 10, format));
    ASSERT_TRUE(dst.CreateData(20, 20, format));
    ASSERT_TRUE(mask.CreateData(10, 10, 8));
    int depth = int(src.m_Depth);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // At depth 32 a 24-bit pattern leaves the fourth byte 0, as it is in the new target, so
        // whole stored values can be compared below.
        src.PutDirectPixel(x, y, Pattern(depth == 32 ? 24 : depth, x, y));
        mask.PutDirectPixel(x, y, 255);
      }
    // This routine's alpha runs from 0 to 32, not to 255, so 32 is full weight. With a mask of 255
    // throughout, the target must equal the source, each pixel covering a 2 x 2 block.
    src.pfnMaskStretchArea(&src, 0, 0, 10, 10, 0, 0, 20, 20, 32, &mask, &dst);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(dst.GetDirectPixel(x, y), src.GetDirectPixel(x / 2, y / 2)) << x << "," << y;

    // Zero or negative sizes and a mask of another size do nothing.
    ContextDescriptor fresh;
    ASSERT_TRUE(fresh.CreateData(20, 20, format));
    // The sizes come in the order source width and height, target corner, target width and height.
    // A zero size must be caught before any scale is worked out from it.
    src.pfnMaskStretchArea(&src, 0, 0, 10, 10, 0, 0, 0, 20, 32, &mask, &fresh);
    src.pfnMaskStretchArea(&src, 0, 0, 0, 10, 0, 0, 20, 20, 32, &mask, &fresh);
    src.pfnMaskStretchArea(&src, 0, 0, 10, 10, 0, 0, 20, -5, 32, &mask, &fresh);
    ContextDescriptor wrongMask;
    // One column narrower than the source is enough for the mask to be refused.
    ASSERT_TRUE(wrongMask.CreateData(9, 10, 8));
    src.pfnMaskStretchArea(&src, 0, 0, 10, 10, 0, 0, 20, 20, 32, &wrongMask, &fresh);
    src.pfnMaskStretchArea(&src, 0, 0, 10, 10, 0, 0, 20, 20, 32, nullptr, &fresh);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(fresh.GetDirectPixel(x, y), 0u);
  }
}

TEST(ContextDescriptorBlend, StretchClipsToTheTarget) {
  ContextDescriptor src, dst, mask;
  ASSERT_TRUE(src.CreateData(4, 4, 5));
  ASSERT_TRUE(dst.CreateData(6, 6, 5));
  ASSERT_TRUE(mask.CreateData(4, 4, 8));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The sixteen source pixels hold 0x10, 0x20 and so on in row order, so a result shows which
      // pixel was sampled.
      src.PutDirectPixel(x, y, 0x10 * (y * 4 + x + 1));
      mask.PutDirectPixel(x, y, 255);
    }
  // Half weight: alpha 16 of 32.
  src.pfnMaskStretchArea(&src, 0, 0, 4, 4, -4, -4, 8, 8, 16, &mask, &dst);
  // Target (0, 0) is 4 target pixels into the stretch: source (2, 2).
  uint32_t v = 0x10 * (2 * 4 + 2 + 1);
  // 0x10 x 11 = 0xB0, and half of that is 0x58. The 8-pixel stretch starts at column -4 and ends
  // before column 4, where the target must still be 0.
  EXPECT_EQ(dst.GetDirectPixel(0, 0), (v & 0xFF) / 2);
  EXPECT_EQ(dst.GetDirectPixel(4, 0), 0u);  // beyond the stretched area
}

TEST(ContextDescriptorBlend, AlphaBox) {
  ContextDescriptor cd;
  ASSERT_TRUE(cd.CreateData(4, 4, 3));
  cd.pfnAlphaBox(&cd, 1, 1, 2, 2, 0xFFFFFF, 255);
  // One column wide and four rows high, so it stays clear of the 2 x 2 box drawn before.
  cd.pfnAlphaBox(&cd, 0, 0, 1, 4, 0xFFFFFF, 128);
  EXPECT_EQ(cd.GetDirectPixel(1, 1), 0x7FFFu);
  EXPECT_EQ(cd.GetDirectPixel(2, 2), 0x7FFFu);
  EXPECT_EQ(cd.GetDirectPixel(3, 3), 0u);
  // 15.56 is cut down to 15 in each channel.
  EXPECT_EQ(cd.GetDirectPixel(0, 3), (15u << 10) | (15u << 5) | 15u);  // 31 x 128 / 255
}

TEST(ContextDescriptorCopy, KeyedLineCopy) {
  for (uint32_t format : {11u, 1u, 4u, 5u, 6u}) {
    SCOPED_TRACE(format);
    ContextDescriptor src, dst;
    ASSERT_TRUE(src.CreateData(7, 1, format));
    ASSERT_TRUE(dst.CreateData(7, 1, format));
    uint32_t key = 3;
    for (int x = 0; x < 7; ++x) {
      // Every third pixel is the key. The others hold 9, 10, 12 and 13, which fit in four bits and
      // differ from both the key and the target's 1.
      src.PutDirectPixel(x, 0, x % 3 == 0 ? key : 8 + x);
      dst.PutDirectPixel(x, 0, 1);
    }
    // Here the key is a stored value, unlike in pfnAlphaCopyAreaColorKey, which takes an RGB
    // colour.
    src.pfnCopyLineColorKey(&src, 0, 0, 7, 0, 0, key, &dst);
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(dst.GetDirectPixel(x, 0), x % 3 == 0 ? 1u : (8u + x) & (format == 11 ? 15 : ~0u))
          << x;
  }
}

// ---- attaching ----

TEST(ContextDescriptorAttach, AttachImageBorrowsItsPixels) {
  ContextDescriptor cd;
  EXPECT_FALSE(cd.AttachImage(nullptr, nullptr));

  Image image(9, 3, 8, 0, 5);
  // Rows are 9 bytes, so this is pixel (2, 1), read back below through palette entry 7.
  image.m_pData[9 + 2] = 7;
  Palette palette;
  palette.SetColor(7, 1, 2, 3);
  palette.SetColor(5, 40, 50, 60);
  ASSERT_TRUE(cd.CreateData(4, 4, 6));  // owned memory is released, not leaked or kept
  ASSERT_TRUE(cd.AttachImage(&image, &palette));
  EXPECT_EQ(cd.m_pData, image.m_pData);
  EXPECT_EQ(cd.m_OwnsData, 0);
  EXPECT_EQ(cd.m_Width, 9);
  EXPECT_EQ(cd.m_Height, 3);
  EXPECT_EQ(cd.m_Depth, 8u);
  EXPECT_EQ(cd.m_ImageFormat, 1u);
  EXPECT_EQ(cd.m_BytesPerLine, 9);
  EXPECT_EQ(cd.m_ClipRight, 8);
  EXPECT_EQ(cd.m_ClipBottom, 2);
  EXPECT_EQ(cd.GetPixel(2, 1), 0x00010203u);
  EXPECT_EQ(cd.m_ColorKey, 0u);  // no extra data, key untouched
  // The source palette is also the destination, so attaching must not empty it before it has been
  // copied.
  ASSERT_TRUE(cd.AttachImage(&image, &cd.m_Palette));  // its own palette, passed back in
  EXPECT_EQ(cd.GetPixel(2, 1), 0x00010203u);

  // Extra data on the image is what makes the attach set a colour key. The key is then the colour
  // of entry 5: 40, 50, 60 is 0x28323C.
  image.m_pExtraData = new uint8_t[4]();
  image.m_ExtraSize = 4;
  ASSERT_TRUE(cd.AttachImage(&image, &palette));
  EXPECT_EQ(cd.m_ColorKey, 0x0028323Cu);

  Image deep(5, 2, 15, 0, 0x7C00);
  deep.m_pExtraData = new uint8_t[1]();
  ASSERT_TRUE(cd.AttachImage(&deep, &palette));
  EXPECT_EQ(cd.m_Depth, 15u);
  EXPECT_EQ(cd.m_ImageFormat, 3u);
  EXPECT_EQ(cd.m_Palette.m_Count, 0u);  // deeper images take no palette
  // 0x7C00 is full red in 15 bits, widened to 0xFF0000; without a palette the key comes from the
  // pixel value itself.
  EXPECT_EQ(cd.m_ColorKey, 0x00FF0000u);
  cd.PutPixel(4, 1, 0xFFFFFF);
  // Pixel (4, 1) starts at byte 2 x 5 + 8 = 18, and white is 0x7FFF, low byte first. Finding it in
  // the image's own memory shows that drawing goes straight to the borrowed pixels.
  EXPECT_EQ(deep.m_pData[2 * 5 + 8], 0xFF);
  EXPECT_EQ(deep.m_pData[2 * 5 + 9], 0x7F);
}

TEST(ContextDescriptorAttach, PageBitsWithAnOffset) {
  std::vector<uint8_t> bits(16 * 10, 0);
  ContextDescriptor cd;
  EXPECT_FALSE(cd.AttachPage(nullptr, nullptr));

  ASSERT_TRUE(cd.AttachPageBits(bits.data(), 13, 10, 8, 16, 0, 0, 12, 9, 0, 0, nullptr));
  EXPECT_EQ(cd.m_BytesPerLine, 16);
  EXPECT_EQ(cd.m_Detached, 0);
  EXPECT_EQ(cd.m_pData, bits.data());

  // The arguments after the pitch are the clip edges 2, 1, 11, 8 and then the offset (3, 4). The
  // offset becomes the new origin: the size shrinks from 13 x 10 to 10 x 6, and the clip edges
  // move by the offset, with left -1 and top -3 held at 0 and right and bottom becoming 8 and 4.
  ASSERT_TRUE(cd.AttachPageBits(bits.data(), 13, 10, 8, 16, 2, 1, 11, 8, 3, 4, nullptr));
  EXPECT_EQ(cd.m_Detached, 0);
  EXPECT_EQ(cd.m_pData, bits.data() + 4 * 16 + 3);
  EXPECT_EQ(cd.m_Width, 10);
  EXPECT_EQ(cd.m_Height, 6);
  EXPECT_EQ(cd.m_ClipLeft, 0);
  EXPECT_EQ(cd.m_ClipTop, 0);
  EXPECT_EQ(cd.m_ClipRight, 8);
  EXPECT_EQ(cd.m_ClipBottom, 4);
  cd.m_Palette.Create(256);
  cd.m_Palette.SetColor(9, 9, 9, 9);
  // The oversized box is cut to the shifted clip rectangle. Adding the offset back gives page
  // columns 3 to 11 and rows 4 to 8, and the check covers the padding up to column 15 as well.
  cd.Box(0, 0, 100, 100, 0x090909);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(bits[y * 16 + x], (x >= 3 && x <= 11 && y >= 4 && y <= 8) ? 9 : 0) << x << "," << y;

  // The first two offsets lie one step beyond the right and bottom clip edges, leaving nothing
  // visible, and the third is negative. The call still returns true; the detached flag is how the
  // caller learns that nothing can be drawn.
  for (auto [ox, oy] : {std::pair{12, 0}, {0, 9}, {-1, 0}}) {
    ASSERT_TRUE(cd.AttachPageBits(bits.data(), 13, 10, 8, 16, 0, 0, 11, 8, ox, oy, nullptr));
    EXPECT_EQ(cd.m_Detached, 1) << ox << "," << oy;
  }
}

}  // namespace
