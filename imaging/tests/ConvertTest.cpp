// Tests of pixel-format conversion: every pair with its exact output bytes, the colour key,
// clipping and in-place conversion.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImageData.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::ImageData;
namespace G = Zor::Graphic;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as the 16-bit pixels lie in memory: 0x3102 becomes 02 31. Bits above
// 15 of a value are dropped by the casts.
Bytes U16(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  return out;
}

// The 32-bit counterpart, again low byte first, so 0xFF302010 becomes 10 20 30 FF: blue, green,
// red, then alpha.
Bytes U32(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

// Target memory starts as this byte, so unwritten bytes show.
constexpr uint8_t kFill = 0xAB;
// The keys in the table are 24-bit colours, 0xRRGGBB, so a value with the top byte set cannot
// collide with one of them.
constexpr uint32_t kNoKey = 0xFFFFFFFF;  // in a case: the key flag clear

// The indexed sources share one palette: entry i is (i, 255 - i, i ^ 0x5A), except entry 5
// and entry 9, both (0x30, 0x20, 0x10), and entry 1, magenta.
void FillPalette(Palette& palette) {
  // Only entries that already exist are set, so the palette must have its size before this call,
  // and an empty palette is left as it is.
  for (uint32_t i = 0; i < palette.Count(); ++i)
    palette.SetColor(i, uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A));
  // The count checks let one function serve palettes of different sizes; entry 1 is magenta
  // because that is the key colour of the noise tests.
  if (palette.Count() > 1) palette.SetColor(1, 0xFF, 0x00, 0xFF);
  // Two entries of equal colour tell the two ways of matching a key apart. In 1 to 7 only entry 5
  // turns transparent, while in 1 to 2 the colour is compared, so pixels 5 and 9 both do.
  if (palette.Count() > 9) {
    palette.SetColor(5, 0x30, 0x20, 0x10);
    palette.SetColor(9, 0x30, 0x20, 0x10);
  }
}

// One row of pixels through one conversion. What a matching key does depends on the pair, so it is
// spelled out in the bytes: 5 to 2 clears bit 15 and keeps the colour (0x1882), 4 to 2 and 2 to 2
// write a whole zero pixel, and 5 to 3 or 7 to 9 ignore the key.
struct Case {
  const char* name;
  // Format numbers are the values of the IF_ constants, for example 5 for IF_R8G8B8, 7 for
  // IF_A8R8G8B8 and 9 for IF_A4R4G4B4.
  uint32_t from;
  int width;  // pixels in the one source row
  // May be shorter than the row but not longer, which MakeSource asserts. Sub-byte formats put the
  // leftmost pixel in the highest bits.
  Bytes source;
  uint32_t to;
  // The colour is 0xRRGGBB and may be compared at reduced precision. For 5 to 2 the key 0x302010
  // is reduced to 0x1882, so the pixel 17 27 37 matches as well, since each channel shifted right
  // by 3 gives the same 2, 4, 6. For 5 to 7 the comparison is exact and blue 0x11 misses.
  uint32_t key;    // kNoKey: key flag clear
  // Must be exactly as long as the target's line size, because the vectors are compared whole. A
  // kFill in it means that the conversion has to leave that byte alone, as with the fourth byte in
  // 3 to 6 without a key.
  Bytes expected;  // the target row
};

// Source pixel (blue 0x10, green 0x20, red 0x30) as 5-5-5 is 0x1882, as 5-6-5 0x3102.
const Case kCases[] = {
    // Format 5 source.
    {"5 to 4", 5, 1, {0x10, 0x20, 0x30}, 4, kNoKey, U16({0x3102})},
    {"5 to 3", 5, 1, {0x10, 0x20, 0x30}, 3, kNoKey, U16({0x1882})},
    {"5 to 3 ignores key", 5, 1, {0x10, 0x20, 0x30}, 3, 0x302010, U16({0x1882})},
    {"5 to 4 ignores key", 5, 1, {0x10, 0x20, 0x30}, 4, 0x302010, U16({0x3102})},
    {"5 to 2", 5, 1, {0x10, 0x20, 0x30}, 2, kNoKey, U16({0x9882})},
    {"5 to 2 key by 555",
     5,
     2,
     {0x10, 0x20, 0x30, 0x17, 0x27, 0x37},
     2,
     0x302010,
     U16({0x1882, 0x1882})},
    {"5 to 2 key misses", 5, 1, {0x10, 0x20, 0x30}, 2, 0x402010, U16({0x9882})},
    {"5 to 6", 5, 1, {0x10, 0x20, 0x30}, 6, kNoKey, {0x10, 0x20, 0x30, 0xFF}},
    {"5 to 7", 5, 1, {0x10, 0x20, 0x30}, 7, kNoKey, U32({0xFF302010})},
    {"5 to 7 key exact only",
     5,
     2,
     {0x10, 0x20, 0x30, 0x11, 0x20, 0x30},
     7,
     0x302010,
     U32({0x00302010, 0xFF302011})},

    // Format 3 source.
    {"3 white to 7", 3, 1, U16({0x7FFF}), 7, kNoKey, U32({0xFFFFFFFF})},
    {"3 to 4 green 1 becomes 2", 3, 1, U16({0x0421}), 4, kNoKey, U16({0x0841})},
    {"3 to 4 full green", 3, 2, U16({0x03E0, 0x0200}), 4, kNoKey, U16({0x07E0, 0x0420})},
    {"3 to 4 drops bit 15", 3, 1, U16({0xFFFF}), 4, kNoKey, U16({0xFFFF})},
    {"3 to 5", 3, 2, U16({0x7C00, 0x4210}), 5, kNoKey, {0, 0, 0xFF, 0x83, 0x83, 0x83}},
    {"3 to 6 keeps fourth byte", 3, 1, U16({0x7C00}), 6, kNoKey, {0, 0, 0xFF, kFill}},
    {"3 to 6 with key", 3, 2, U16({0x7C00, 0x001F}), 6, 0xFF0000, U32({0, 0xFF0000FF})},
    {"3 to 7 with key", 3, 2, U16({0x7C00, 0x001F}), 7, 0xFF0000, U32({0, 0xFF0000FF})},
    {"3 to 7 key ignores bit 15", 3, 1, U16({0xFC00}), 7, 0xFF0000, U32({0})},
    {"3 to 2", 3, 1, U16({0x1234}), 2, kNoKey, U16({0x9234})},
    {"3 to 2 with key", 3, 2, U16({0x1234, 0x1235}), 2, 0x2088A0, U16({0x1234, 0x9235})},
    {"3 to 2 key clears bit 15", 3, 1, U16({0x9234}), 2, 0x2088A0, U16({0x1234})},
    {"3 to 3 with key", 3, 3, U16({0x1234, 0x9234, 0x1235}), 3, 0x2088A0, U16({0, 0, 0x1235})},
    {"3 to 9", 3, 3, U16({0x7FFF, 0x0000, 0x4210}), 9, kNoKey, U16({0xFFFF, 0xF000, 0xF888})},

    // Format 2 source.
    {"2 clear alpha to 4", 2, 1, U16({0x7C00}), 4, kNoKey, U16({0})},
    {"2 clear alpha to 7", 2, 1, U16({0x7C00}), 7, kNoKey, U32({0x00FF0000})},
    {"2 to 4", 2, 2, U16({0xFC00, 0x8020}), 4, kNoKey, U16({0xF800, 0x0040})},
    {"2 to 7", 2, 1, U16({0xFC00}), 7, kNoKey, U32({0xFFFF0000})},
    {"2 to 4 with key", 2, 2, U16({0xFC00, 0x83E0}), 4, 0xFF0000, U16({0, 0x07E0})},
    {"2 to 7 with key", 2, 2, U16({0xFC00, 0x83E0}), 7, 0xFF0000, U32({0x00FF0000, 0xFF00FF00})},
    {"2 to 2 with key", 2, 3, U16({0xFC00, 0x7C00, 0x03E0}), 2, 0xFF0000, U16({0, 0, 0x83E0})},
    {"2 to 3", 2, 2, U16({0x83E0, 0x03E0}), 3, kNoKey, U16({0x83E0, 0x03E0})},
    {"2 to 3 with key", 2, 2, U16({0xFC00, 0x83E0}), 3, 0xFF0000, U16({0, 0x83E0})},

    // Format 4 source.
    {"4 to 2", 4, 2, U16({0xFFFF, 0x07E0}), 2, kNoKey, U16({0xFFFF, 0x83E0})},
    {"4 to 2 green drops low bit", 4, 1, U16({0x0020}), 2, kNoKey, U16({0x8000})},
    {"4 to 2 key writes 0", 4, 2, U16({0x07E0, 0xF800}), 2, 0x00FF00, U16({0, 0xFC00})},
    {"4 to 3", 4, 1, U16({0xF81F}), 3, kNoKey, U16({0x7C1F})},
    {"4 to 3 ignores key", 4, 1, U16({0xF81F}), 3, 0xFF00FF, U16({0x7C1F})},

    // Formats 6 and 7.
    {"6 to 2", 6, 2, U32({0x80FF00FF, 0x00010203}), 2, kNoKey, U16({0xFC1F, 0x8000})},
    {"6 to 2 magenta key", 6, 2, U32({0x80FF00FF, 0x00FF00FE}), 2, 0xFF00FF, U16({0x7C1F, 0xFC1F})},
    {"7 to 2 key ignores alpha", 7, 1, U32({0x12FF00FF}), 2, 0xFF00FF, U16({0x7C1F})},
    {"6 to 3", 6, 1, U32({0x80FF00FF}), 3, kNoKey, U16({0x7C1F})},
    {"6 to 4", 6, 1, U32({0x80FF00FF}), 4, kNoKey, U16({0xF81F})},
    {"7 to 4 rounds down", 7, 1, U32({0xFF070307}), 4, kNoKey, U16({0x0000})},
    {"7 to 5", 7, 1, U32({0x80112233}), 5, kNoKey, {0x33, 0x22, 0x11}},
    {"6 to 7", 6, 1, U32({0x12345678}), 7, kNoKey, U32({0xFF345678})},
    {"6 to 7 with key", 6, 2, U32({0x12FF00FF, 0x12FF00FE}), 7, 0xFF00FF,
     U32({0x00FF00FF, 0xFFFF00FE})},
    {"7 to 7 with key", 7, 2, U32({0x80FF00FF, 0x80123456}), 7, 0xFF00FF,
     U32({0x00FF00FF, 0x80123456})},
    {"6 to 8", 6, 2, U32({0x00FF00FF, 0x00123456}), 8, kNoKey, {255, 255}},
    {"6 to 8 with key", 6, 2, U32({0x00FF00FF, 0x00123456}), 8, 0xFF00FF, {0, 255}},
    {"7 to 8", 7, 2, U32({0x80FF00FF, 0x00123456}), 8, kNoKey, {0x80, 0x00}},
    {"7 to 8 with key", 7, 2, U32({0x80FF00FF, 0x40123456}), 8, 0xFF00FF, {0, 0x40}},
    {"6 to 9", 6, 1, U32({0x00112233}), 9, kNoKey, U16({0xF123})},
    {"6 to 9 with key", 6, 2, U32({0x00112233, 0x00FFFFFF}), 9, 0x112233, U16({0x0123, 0xFFFF})},
    {"7 to 9", 7, 1, U32({0x80112233}), 9, kNoKey, U16({0x8123})},
    {"7 to 9 ignores key", 7, 1, U32({0x80112233}), 9, 0x112233, U16({0x8123})},

    // Format 8 source.
    {"8 to 7", 8, 2, {0x80, 0x00}, 7, kNoKey, U32({0x80FFFFFF, 0x00FFFFFF})},
    {"8 to 4 magenta", 8, 2, {0x80, 0x00}, 4, kNoKey, U16({0xF81F, 0})},
    {"8 to 3", 8, 2, {0x01, 0x00}, 3, kNoKey, U16({0x7FFF, 0})},
    {"8 to 8 key has no effect", 8, 2, {0x80, 0x00}, 8, 0x000080, {0x80, 0x00}},

    // Format 1 source (palette above).
    {"1 to 2", 1, 2, {5, 2}, 2, kNoKey, U16({0x9882, 0x83EB})},
    {"1 to 2 key by 555 of entry", 1, 2, {5, 9}, 2, 0x302010, U16({0x1882, 0x1882})},
    {"1 to 3", 1, 1, {5}, 3, kNoKey, U16({0x1882})},
    {"1 to 4", 1, 1, {5}, 4, kNoKey, U16({0x3102})},
    {"1 to 5", 1, 1, {5}, 5, kNoKey, {0x10, 0x20, 0x30}},
    {"1 to 6 keeps fourth byte", 1, 1, {5}, 6, kNoKey, {0x10, 0x20, 0x30, kFill}},
    {"1 to 7", 1, 2, {5, 1}, 7, kNoKey, U32({0xFF302010, 0xFFFF00FF})},
    // Only the first entry with the key's colour is transparent.
    {"1 to 7 key index", 1, 3, {5, 9, 1}, 7, 0x302010, U32({0x00302010, 0xFF302010, 0xFFFF00FF})},
    {"1 to 7 key in no entry", 1, 2, {5, 1}, 7, 0x010203, U32({0xFF302010, 0xFFFF00FF})},

    // Format 11 source: row 0x12 0x3F is the pixels 1, 2, 3, 15.
    {"11 to 1", 11, 4, {0x12, 0x3F}, 1, kNoKey, {1, 2, 3, 15}},
    {"11 to 1 odd width", 11, 3, {0x12, 0x3F}, 1, kNoKey, {1, 2, 3}},
    {"11 to 3", 11, 2, {0x15}, 3, kNoKey, U16({0x7C1F, 0x1882})},
    {"11 to 4", 11, 2, {0x15}, 4, kNoKey, U16({0xF81F, 0x3102})},
    {"11 to 5", 11, 2, {0x15}, 5, kNoKey, {0xFF, 0x00, 0xFF, 0x10, 0x20, 0x30}},
    {"11 to 6", 11, 2, {0x15}, 6, kNoKey, U32({0xFFFF00FF, 0xFF302010})},
    {"11 to 6 ignores key", 11, 1, {0x10}, 6, 0xFF00FF, U32({0xFFFF00FF})},

    // Format 12 source: 0xA5 0x80 is 1 0 1 0 0 1 0 1 | 1.
    {"12 to 1", 12, 9, {0xA5, 0x80}, 1, kNoKey, {1, 0, 1, 0, 0, 1, 0, 1, 1}},
    {"12 to 6", 12, 2, {0x80}, 6, kNoKey, U32({0xFFFF00FF, 0xFF00FF5A})},
    {"12 to 3", 12, 2, {0x40}, 3, kNoKey, U16({0x03EB, 0x7C1F})},
};

// A one-row source of the case's format holding its bytes, with the shared palette.
void MakeSource(ImageData& image, uint32_t format, int width, int height, const Bytes& bytes) {
  // ASSERT macros return from the function they stand in and need it to be void, which is why the
  // image is handed back through a reference.
  ASSERT_TRUE(image.CreateData(width, height, format));
  ASSERT_LE(bytes.size(), size_t(image.m_LineSize) * height);
  // The bytes go in as one run from the start of the buffer, so they line up with the pixels only
  // for the first row, or for further rows if the pitch has no padding.
  std::memcpy(image.m_pData, bytes.data(), bytes.size());
  FillPalette(image.m_Palette);
}

// A pitch of 0 leaves the choice to CreateData; tests that look at padding pass their own.
void MakeTarget(ImageData& image, uint32_t format, int width, int height, int pitch = 0) {
  ASSERT_TRUE(image.CreateData(width, height, format, pitch));
  // The fill covers the full pitch and not just the line size, so a write into the padding shows
  // too.
  std::memset(image.m_pData, kFill, size_t(image.m_BytesPerLine) * height);
}

void St16Bytes(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The caller chooses how much to see: the line size gives only the pixels, the pitch includes the
// padding behind them.
Bytes Row(const ImageData& image, int y, int bytes) {
  const uint8_t* p = image.GetLineData(y);
  return Bytes(p, p + bytes);
}

TEST(ConvertInto, EveryPairGivesItsExactBytes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ImageData source;
    // Source and target are built anew for every case, so no bytes or palette entries carry over
    // from the case before.
    MakeSource(source, c.from, c.width, 1, c.source);
    ImageData target;
    MakeTarget(target, c.to, c.width, 1);
    const bool useKey = c.key != kNoKey;
    // With the flag clear a key that the common test colour would match is passed anyway:
    // the flag alone decides.
    EXPECT_TRUE(source.ConvertInto(&target, useKey, useKey ? c.key : 0x302010));
    EXPECT_EQ(Row(target, 0, target.m_LineSize), c.expected);
  }
}

// Noise in any format, with every fifth pixel in the format's form of magenta, the key
// that the tests pass.
void MakeNoise(ImageData& image, uint32_t format, int width, int height) {
  // The sequence is fixed, so a failure can be repeated; the seed depends on the format, which
  // gives each format its own noise.
  ASSERT_TRUE(image.CreateData(width, height, format));
  FillPalette(image.m_Palette);
  uint32_t seed = format * 7919u;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.GetLineData(y);
    for (int i = 0; i < image.m_LineSize; ++i) {
      // A linear congruential step modulo 2^32. The byte is taken from the top because the low
      // bits of such a generator repeat after very short periods.
      seed = seed * 1664525u + 1013904223u;
      row[i] = uint8_t(seed >> 24);
    }
    // With a width of 37 the key lands in columns 0, 5, 10 and so on to 35, so its position shifts
    // against blocks of 2, 4, 8 or 16 pixels and hits different places in a bulk loop.
    for (int x = 0; x < width; x += 5) {
      uint8_t* p = image.GetPixelData(x, y);
      switch (format) {
        // Index 1 is the magenta entry set by FillPalette.
        case 1: *p = 1; break;
        case 2:
        // Bit 15 varies so that the key is met in both states: columns 10, 15, 25 and 30 have it
        // set, while 0, 5, 20 and 35 have it clear.
        case 3: St16Bytes(p, (x & 8) ? 0xFC1F : 0x7C1F); break;
        case 4: St16Bytes(p, 0xF81F); break;
        case 5: p[0] = 0xFF, p[1] = 0, p[2] = 0xFF; break;
        case 6:
        // The fourth byte keeps its noise, so a comparison that wrongly took alpha into account
        // would miss these pixels.
        case 7: p[0] = 0xFF, p[1] = 0, p[2] = 0xFF; break;
        // The remaining formats stay pure noise; a pixel of the sub-byte ones has no address of
        // its own to write through.
        default: break;
      }
    }
  }
}

// Long rows run through the bulk loops and single pixels through the plain ones; every
// supported pair, with and without the key, must give the same bytes either way.
TEST(ConvertInto, WideRowsMatchSinglePixels) {
  // 37 is 32 + 5, so loops working in blocks of 2, 4, 8 or 16 pixels also leave a remainder to
  // handle. Three rows make the step from row to row count.
  const int kWidth = 37, kHeight = 3;
  int pairs = 0;
  for (uint32_t from = 1; from <= 13; ++from) {
    for (uint32_t to = 1; to <= 9; ++to) {
      for (uint8_t useKey : {0, 1}) {
        if (from == 10 || to == 10) continue;               // no such format
        if (from == to && !useKey && from >= 11) continue;  // raw bytes, not pixels
        ImageData source;
        MakeNoise(source, from, kWidth, kHeight);
        ImageData wide;
        MakeTarget(wide, to, kWidth, kHeight);
        TestSupport::LogCapture log;  // keeps the missing-pair lines off the debug window
        // An unsupported combination is simply passed over here; the total at the end catches one
        // that drops out by mistake.
        if (!source.ConvertInto(&wide, useKey, 0xFF00FF)) continue;
        ++pairs;
        SCOPED_TRACE(testing::Message() << from << " to " << to << " key " << int(useKey));
        // Targets stop at format 9, so a pixel is a whole number of bytes and can be compared
        // directly.
        const int bytes = wide.BytesPerPixel();
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            ImageData one;
            MakeTarget(one, to, 1, 1);
            // A 1 x 1 rectangle reads the same source pixel alone. For sub-byte sources this also
            // starts in the middle of a byte, for instance at x = 1.
            ASSERT_TRUE(source.ConvertInto(&one, useKey, 0xFF00FF, x, y, 1, 1));
            ASSERT_EQ(std::memcmp(one.m_pData, wide.GetPixelData(x, y), bytes), 0)
                << "pixel " << x << "," << y;
          }
        }
      }
    }
  }
  // The key setting counts as part of the combination. The total is odd because not every pair
  // takes both settings; 4 to 4 with the key, for one, is among the failures tested below.
  EXPECT_EQ(pairs, 109);  // the pairs of the tables, each with and without the key
}

TEST(ConvertInto, SubByteToIndexedCopiesThePalette) {
  for (uint32_t from : {11u, 12u}) {
    ImageData source;
    // Fewer bytes than eight 4-bit pixels need are enough here, since only the palette is checked
    // afterwards.
    MakeSource(source, from, 8, 1, from == 11 ? Bytes{0x12, 0x3F} : Bytes{0xA5});
    ImageData target;
    MakeTarget(target, G::IF_INDEXED8, 8, 1);
    ASSERT_TRUE(source.ConvertInto(&target, 0, 0));
    // Asserted before the loop, so that the loop never asks the target for entries it does not
    // have.
    ASSERT_EQ(target.m_Palette.Count(), source.m_Palette.Count()) << from;
    for (uint32_t i = 0; i < source.m_Palette.Count(); ++i) {
      EXPECT_EQ(target.m_Palette.Red(i), source.m_Palette.Red(i));
      EXPECT_EQ(target.m_Palette.Green(i), source.m_Palette.Green(i));
      EXPECT_EQ(target.m_Palette.Blue(i), source.m_Palette.Blue(i));
    }
  }
}

TEST(ConvertInto, MissingPairsFailWithoutWriting) {
  struct Pair {
    uint32_t from, to;
    bool key;
  };
  // The list mixes numbers without a conversion at all (0, 10, 14), pairs missing in one direction
  // only, such as 7 to 6 where 6 to 7 exists, and same-format pairs that fail because of the key.
  const Pair pairs[] = {
      {9, 7, false},  {9, 2, false}, {13, 1, false}, {13, 7, false}, {10, 7, false}, {0, 7, false},
      {14, 7, false}, {4, 4, true},  {4, 7, false},  {4, 5, false},  {5, 5, true},   {1, 1, true},
      {1, 8, false},  {6, 6, true},  {7, 6, false},  {2, 5, false},  {2, 6, false},  {3, 8, false},
      {8, 2, false},  {8, 5, false}, {11, 7, false}, {11, 2, false}, {12, 7, false}, {11, 11, true},
      {6, 1, false},  {2, 9, false}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(testing::Message() << p.from << " to " << p.to << (p.key ? " key" : ""));
    ImageData source;
    // The explicit pitch of 16 with two rows gives 32 bytes for whatever format number is tried,
    // and the fill and the final check rely on that size.
    ASSERT_TRUE(source.CreateData(3, 2, p.from, 16));
    ImageData target;
    ASSERT_TRUE(target.CreateData(3, 2, p.to, 16));
    std::memset(target.m_pData, kFill, 32);
    TestSupport::LogCapture log;
    EXPECT_FALSE(source.ConvertInto(&target, p.key, 0xFF00FF));
    // The message names both formats in decimal and says nothing of the key, even where the key is
    // the reason for the failure.
    EXPECT_TRUE(log.Contains("ImageData::ConvertInto missing conversion code from " +
                             std::to_string(p.from) + " to " + std::to_string(p.to)));
    for (int i = 0; i < 32; ++i) ASSERT_EQ(target.m_pData[i], kFill) << i;
  }
}

TEST(ConvertInto, NullOrEmptyTarget) {
  ImageData source;
  ASSERT_TRUE(source.CreateData(2, 2, G::IF_R8G8B8));
  TestSupport::LogCapture log;
  EXPECT_FALSE(source.ConvertInto(nullptr, 0, 0));
  EXPECT_TRUE(log.Contains("ImageData::ConvertInto no targetdata"));
  ImageData empty;
  // Only the format is set, to one that format 5 does convert to, so the failure comes from the
  // absent pixel memory and not from a missing pair.
  empty.m_ImageFormat = G::IF_A8R8G8B8;
  EXPECT_FALSE(source.ConvertInto(&empty, 0, 0));
  ImageData target;
  ASSERT_TRUE(target.CreateData(2, 2, G::IF_A8R8G8B8));
  // The reverse case: a default-constructed source with nothing to read, and a valid target.
  EXPECT_FALSE(ImageData().ConvertInto(&target, 0, 0));
}

// A 4 x 3 format-5 picture whose pixel (x, y) is (blue x, green y, red 0x40).
void MakeGrid(ImageData& image, uint32_t format = G::IF_R8G8B8) {
  ImageData rgb;
  // Four pixels take 12 bytes, so the pitch of 16 leaves 4 bytes of padding and a conversion that
  // ignores the pitch goes wrong from the second row on.
  ASSERT_TRUE(rgb.CreateData(4, 3, G::IF_R8G8B8, 16));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = rgb.GetPixelData(x, y);
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 0x40;
    }
  if (format == G::IF_R8G8B8) {
    ASSERT_TRUE(image.CreateData(4, 3, G::IF_R8G8B8, 16));
    std::memcpy(image.m_pData, rgb.m_pData, 48);
  } else {
    // Again wider than the pixels: 16 bytes of format 7 in a pitch of 20. This branch relies on
    // ConvertInto itself, whose exact bytes the table above checks.
    ASSERT_TRUE(image.CreateData(4, 3, format, 20));
    ASSERT_TRUE(rgb.ConvertInto(&image, 0, 0));
  }
}

// The pixel of MakeGrid as an opaque A8R8G8B8 value, so that a result tells where it came from:
// Grid(3, 2) is 0xFF400203.
uint32_t Grid(int x, int y) { return 0xFF400000u | uint32_t(y) << 8 | uint32_t(x); }

TEST(ConvertInto, RectangleRowsAndPitches) {
  ImageData source;
  MakeGrid(source);
  ImageData target;
  MakeTarget(target, G::IF_A8R8G8B8, 2, 2, 12);
  // The rectangle starts at source pixel (1, 1) but lands at the target's (0, 0). Two pixels fill
  // 8 of the 12 bytes of pitch, and the last 4 must keep the fill.
  ASSERT_TRUE(source.ConvertInto(&target, 0, 0, 1, 1, 2, 2));
  EXPECT_EQ(Row(target, 0, 12),
            (Bytes{1, 1, 0x40, 0xFF, 2, 1, 0x40, 0xFF, kFill, kFill, kFill, kFill}));
  EXPECT_EQ(Row(target, 1, 12),
            (Bytes{1, 2, 0x40, 0xFF, 2, 2, 0x40, 0xFF, kFill, kFill, kFill, kFill}));
}

// Clipping to both images: whatever rectangle is asked, nothing outside either buffer is
// read or written. The target lies in a larger block whose guard bytes must survive.
TEST(ConvertInto, ClipsToSourceAndTarget) {
  struct Case {
    const char* name;
    uint32_t from;  // 5 converts, 7 takes the raw path into format 7
    // A width or height of 0 asks for the rest of the source from x or y on, as in the raw case
    // that starts at x = 1 and still fills two columns.
    int x, y, w, h;
    int targetW, targetH;
    // Rows or pairs left out count as unwritten, the same as -1.
    std::vector<std::vector<int>> expected;  // per target row: source x, y pairs or -1
  };
  // Take the negative origin: x -1 with width 3 covers columns -1 to 1 and y -2 with height 4
  // covers rows -2 to 1. What remains is columns and rows 0 to 1, and it goes to the target's
  // corner without being shifted by the part cut off.
  const Case cases[] = {
      {"rect past source", 5, 2, 1, 10, 10, 4, 3, {{2, 1, 3, 1, -1, -1}, {2, 2, 3, 2, -1, -1}, {}}},
      {"target smaller", 5, 0, 0, 0, 0, 2, 1, {{0, 0, 1, 0}}},
      {"negative origin", 5, -1, -2, 3, 4, 3, 3, {{0, 0, 1, 0, -1, -1}, {0, 1, 1, 1, -1, -1}, {}}},
      {"origin outside", 5, 4, 0, 0, 0, 3, 1, {{-1, -1, -1, -1, -1, -1}}},
      {"raw past source", 7, 3, 2, 5, 5, 3, 2, {{3, 2, -1, -1, -1, -1}, {}}},
      {"raw target smaller", 7, 1, 0, 0, 0, 2, 2, {{1, 0, 2, 0}, {1, 1, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData source;
    MakeGrid(source, c.from);
    const int pitch = c.targetW * 4;
    // 32 guard bytes lie before the pixels and 32 behind them. The block is declared before the
    // target that borrows it and so outlives it.
    std::vector<uint8_t> block(size_t(pitch) * c.targetH + 64, kFill);
    ImageData target;
    target.SetData(c.targetW, c.targetH, pitch, G::IF_A8R8G8B8, block.data() + 32);
    // A rectangle that misses the source entirely is still a success that writes nothing.
    EXPECT_TRUE(source.ConvertInto(&target, 0, 0, c.x, c.y, c.w, c.h));
    for (int i = 0; i < 32; ++i) ASSERT_EQ(block[i], kFill);
    for (size_t i = block.size() - 32; i < block.size(); ++i) ASSERT_EQ(block[i], kFill);
    for (int ty = 0; ty < c.targetH; ++ty) {
      const std::vector<int>& row =
          ty < int(c.expected.size()) ? c.expected[ty] : std::vector<int>{};
      for (int tx = 0; tx < c.targetW; ++tx) {
        uint32_t want = 0xABABABABu;
        // Target column tx takes entries 2 * tx and 2 * tx + 1 of its row, so column 2 reads
        // entries 4 and 5.
        if (2 * tx + 1 < int(row.size()) && row[2 * tx] >= 0)
          want = Grid(row[2 * tx], row[2 * tx + 1]);
        uint32_t got;
        // Copying the four bytes avoids any assumption about the alignment or type of the borrowed
        // memory.
        std::memcpy(&got, target.GetPixelData(tx, ty), 4);
        EXPECT_EQ(got, want) << "target " << tx << "," << ty;
      }
    }
  }
}

TEST(ConvertInto, SameFormatCopiesRowsOnly) {
  ImageData source;
  // Three 4-bit pixels take 2 bytes, the last half byte unused. The two pitches differ, 8 here and
  // 4 in the target, so the rows cannot be copied as one block.
  ASSERT_TRUE(source.CreateData(3, 2, G::IF_INDEXED4, 8));
  source.m_pData[0] = 0x12;
  source.m_pData[1] = 0x30;
  source.m_pData[8] = 0x45;
  source.m_pData[9] = 0x60;
  ImageData target;
  MakeTarget(target, G::IF_INDEXED4, 3, 2, 4);
  // The key colour is passed with its flag clear; with the flag set, 11 to 11 is one of the
  // missing pairs.
  ASSERT_TRUE(source.ConvertInto(&target, 0, 0xFF00FF));
  EXPECT_EQ(Row(target, 0, 4), (Bytes{0x12, 0x30, kFill, kFill}));
  EXPECT_EQ(Row(target, 1, 4), (Bytes{0x45, 0x60, kFill, kFill}));
}

TEST(ConvertInto, PaletteShorterThanTheIndices) {
  uint8_t pixels[2] = {0, 200};
  ImageData source;
  source.SetData(2, 1, 0, G::IF_INDEXED8, pixels);
  // Four entries only, while the second pixel asks for entry 200.
  source.m_Palette.Create(4);
  source.m_Palette.SetColor(0, 1, 2, 3);
  ImageData target;
  MakeTarget(target, G::IF_A8R8G8B8, 2, 1);
  TestSupport::LogCapture log;
  ASSERT_TRUE(source.ConvertInto(&target, 0, 0));
  // The index beyond the palette gives opaque black and a log line; the conversion as a whole
  // still succeeds.
  EXPECT_EQ(Row(target, 0, 8), U32({0xFF010203, 0xFF000000}));
  EXPECT_TRUE(log.Contains("Palette::Red Index out of bounds"));
}

// The rounding rules checked over every value they take.
TEST(ConvertInto, RoundingRulesForEveryValue) {
  ImageData all16;
  // 256 x 256 is one pixel for each 16-bit value, with value p at column p & 255 and row p >> 8.
  // Filling by a running index needs rows of exactly 512 bytes without padding.
  ASSERT_TRUE(all16.CreateData(256, 256, G::IF_X1R5G5B5));
  for (int i = 0; i < 65536; ++i) {
    all16.m_pData[2 * i] = uint8_t(i);
    all16.m_pData[2 * i + 1] = uint8_t(i >> 8);
  }
  ImageData argb;
  ASSERT_TRUE(argb.CreateData(256, 256, G::IF_A8R8G8B8));
  ASSERT_TRUE(all16.ConvertInto(&argb, 0, 0));
  ImageData rgb565;
  ASSERT_TRUE(rgb565.CreateData(256, 256, G::IF_R5G6B5));
  ASSERT_TRUE(all16.ConvertInto(&rgb565, 0, 0));
  for (uint32_t p = 0; p < 65536; ++p) {
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    // Five bits widen by a truncating division: 1 gives 8, 16 gives 131 (0x83) and 31 gives 255.
    // Bit 15 plays no part, so p and p + 0x8000 give the same colour.
    const uint32_t want = 0xFF000000u | (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | b * 255 / 31;
    ASSERT_EQ(argb.GetPixel(p & 255, p >> 8), want) << std::hex << p;
    // Green gains a bit and is rounded: 1 gives 78 / 31 = 2, 16 gives 1023 / 31 = 33 and 31 gives
    // 63. Red and blue keep their five bits.
    ASSERT_EQ(rgb565.GetPixel(p & 255, p >> 8), r << 11 | ((g * 63 + 15) / 31) << 5 | b)
        << std::hex << p;
  }
  // Back from 8-bit channels: truncation only.
  ImageData grey;
  ASSERT_TRUE(grey.CreateData(256, 1, G::IF_X8R8G8B8));
  for (uint32_t c = 0; c < 256; ++c) {
    // The multiplication puts c into blue, green and red alike, so one row of 256 pixels covers
    // every value of each channel.
    const uint32_t v = c * 0x010101u;
    std::memcpy(grey.GetPixelData(c, 0), &v, 4);
  }
  ImageData to565, to555;
  ASSERT_TRUE(to565.CreateData(256, 1, G::IF_R5G6B5));
  ASSERT_TRUE(to555.CreateData(256, 1, G::IF_X1R5G5B5));
  ASSERT_TRUE(grey.ConvertInto(&to565, 0, 0));
  ASSERT_TRUE(grey.ConvertInto(&to555, 0, 0));
  for (uint32_t c = 0; c < 256; ++c) {
    // For c = 7 red and blue become 0 but green, with its sixth bit, becomes 1; 255 gives 31, 63,
    // 31.
    EXPECT_EQ(to565.GetPixel(c, 0), (c >> 3) << 11 | (c >> 2) << 5 | (c >> 3));
    EXPECT_EQ(to555.GetPixel(c, 0), (c >> 3) << 10 | (c >> 3) << 5 | (c >> 3));
  }
}

// With the key flag set these formats still return early, although ConvertInto would fail for 4 to
// 4 and would change pixels for 3 to 3.
TEST(ConvertSelfTo, SameFormatReturnsAtOnce) {
  for (uint32_t format : {4u, 5u, 6u, 1u, 3u}) {
    for (uint8_t key : {0, 1}) {
      ImageData image;
      ASSERT_TRUE(image.CreateData(3, 3, format));
      uint8_t* before = image.m_pData;
      image.m_pData[0] = 0x1F;
      EXPECT_TRUE(image.ConvertSelfTo(format, 0, key, 0x0000FF));
      EXPECT_EQ(image.m_pData, before);
      EXPECT_EQ(image.m_pData[0], 0x1F);
      // The early return comes before the key is stored, unlike a conversion that really runs.
      EXPECT_EQ(image.m_ColorKey, 0u);
    }
  }
}

TEST(ConvertSelfTo, KeyReappliedToAlphaFormats) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(2, 1, G::IF_A8R8G8B8));
  const Bytes pixels = U32({0xFFFF00FF, 0xFF00FF00});
  std::memcpy(image.m_pData, pixels.data(), 8);
  // Same format, but with alpha to rewrite: the match loses its alpha and keeps its colour, while
  // the other pixel is unchanged.
  ASSERT_TRUE(image.ConvertSelfTo(G::IF_A8R8G8B8, 0, 1, 0xFF00FF));
  EXPECT_EQ(Row(image, 0, 8), U32({0x00FF00FF, 0xFF00FF00}));
  EXPECT_EQ(image.m_ColorKey, 0xFF00FFu);
  EXPECT_EQ(image.m_ColorKeyUsed, 0);  // the flag is the caller's

  ImageData a1;
  ASSERT_TRUE(a1.CreateData(2, 1, G::IF_A1R5G5B5));
  const Bytes p16 = U16({0xFC1F, 0x83E0});
  std::memcpy(a1.m_pData, p16.data(), 4);
  ASSERT_TRUE(a1.ConvertSelfTo(G::IF_A1R5G5B5, 0, 1, 0xFF00FF));
  // In this format a match becomes a whole zero pixel, colour included.
  EXPECT_EQ(Row(a1, 0, 4), U16({0x0000, 0x83E0}));
}

TEST(ConvertSelfTo, A4R4G4B4WithKeyFails) {
  ImageData image;
  ASSERT_TRUE(image.CreateData(2, 2, G::IF_A4R4G4B4));
  uint8_t* before = image.m_pData;
  TestSupport::LogCapture log;
  EXPECT_FALSE(image.ConvertSelfTo(G::IF_A4R4G4B4, 0, 1, 0xFF00FF));
  EXPECT_TRUE(log.Contains("ImageData::ConvertInto missing conversion code from 9 to 9"));
  // Both levels report: ConvertInto names the pair, then ConvertSelfTo adds the key flag and the
  // key in hexadecimal.
  EXPECT_TRUE(log.Contains("ImageData::ConvertSelfTo Unsupported Conversion 9 to 9 (1,ff00ff)."));
  EXPECT_EQ(image.m_pData, before);
  EXPECT_EQ(image.m_ImageFormat, 9u);
}

TEST(ConvertSelfTo, ConvertsInPlace) {
  ImageData image;
  MakeGrid(image);
  // Set beforehand to show that a conversion called with the flag clear does not reset it.
  image.m_ColorKeyUsed = 1;
  ASSERT_TRUE(image.ConvertSelfTo(G::IF_A8R8G8B8, 0, 0, 0x123456));
  EXPECT_EQ(image.m_ImageFormat, 7u);
  EXPECT_EQ(image.m_Width, 4);
  EXPECT_EQ(image.m_Height, 3);
  EXPECT_EQ(image.m_LineSize, 16);
  EXPECT_EQ(image.m_BytesPerLine, 16);
  EXPECT_EQ(image.m_OwnsData, 1);
  EXPECT_EQ(image.m_ColorKey, 0x123456u);  // stored even with the flag clear
  EXPECT_EQ(image.m_ColorKeyUsed, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetPixel(x, y), Grid(x, y));

  // A second conversion starts from the result of the first. The wider pitch changes only the row
  // step; the line size stays 4 pixels of 2 bytes.
  ASSERT_TRUE(image.ConvertSelfTo(G::IF_R5G6B5, 64));
  EXPECT_EQ(image.m_BytesPerLine, 64);
  EXPECT_EQ(image.m_LineSize, 8);
  EXPECT_EQ(image.GetPixel(3, 2), 0x4000u);  // red 0x40 >> 3 = 8; green 2 >> 2 = 0
}

TEST(ConvertSelfTo, BorrowedPixelsAreLeftAlone) {
  uint8_t pixels[4] = {0x10, 0x20, 0x30, 0x99};
  ImageData image;
  image.SetData(1, 1, 4, G::IF_R8G8B8, pixels);
  ASSERT_TRUE(image.ConvertSelfTo(G::IF_X1R5G5B5));
  // The result goes into memory the image owns, so it can free that later, while the caller's
  // array is neither written nor released.
  EXPECT_NE(image.m_pData, pixels);
  EXPECT_EQ(image.m_OwnsData, 1);
  EXPECT_EQ(image.GetPixel(0, 0), 0x1882u);
  EXPECT_EQ(pixels[0], 0x10);
  EXPECT_EQ(pixels[3], 0x99);
}

TEST(ConvertSelfTo, ToIndexedTakesTheNewPalette) {
  ImageData image;
  MakeSource(image, G::IF_INDEXED4, 4, 1, {0x12, 0x3F});
  ASSERT_TRUE(image.ConvertSelfTo(G::IF_INDEXED8));
  EXPECT_EQ(Row(image, 0, 4), (Bytes{1, 2, 3, 15}));
  // The 16 entries come from the 4-bit source, so the indices 1, 2, 3 and 15 keep their colours.
  EXPECT_EQ(image.m_Palette.Count(), 16u);
  EXPECT_EQ(image.m_Palette.Red(5), 0x30);
}

// Failures of every kind leave the picture exactly as it was.
TEST(ConvertSelfTo, FailuresKeepThePicture) {
  struct Case {
    const char* name;
    uint32_t format;
    int pitch;
    int x, y, w, h;
  };
  // A row of format 7 needs 16 bytes, so a pitch of 8 is refused. The last two cases show that an
  // image can only be converted as a whole, not cut down on the way.
  const Case cases[] = {
      {"missing pair", G::IF_A8, 0, 0, 0, 0, 0},
      {"buffer refused", G::IF_A8R8G8B8, INT_MAX, 0, 0, 0, 0},
      {"pitch below line size", G::IF_A8R8G8B8, 8, 0, 0, 0, 0},
      {"part of the image", G::IF_A8R8G8B8, 0, 1, 0, 0, 0},
      {"smaller size", G::IF_A8R8G8B8, 0, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData image;
    MakeGrid(image);
    uint8_t* before = image.m_pData;
    TestSupport::LogCapture log;
    EXPECT_FALSE(image.ConvertSelfTo(c.format, c.pitch, 0, 0, c.x, c.y, c.w, c.h));
    EXPECT_TRUE(log.Contains("ImageData::ConvertSelfTo"));
    // The same pointer, format, pitch and line size prove that nothing was swapped before the
    // failure was known.
    EXPECT_EQ(image.m_pData, before);
    EXPECT_EQ(image.m_ImageFormat, 5u);
    EXPECT_EQ(image.m_BytesPerLine, 16);
    EXPECT_EQ(image.m_LineSize, 12);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetPixel(x, y) | 0xFF000000u, Grid(x, y));
  }
}

}  // namespace
