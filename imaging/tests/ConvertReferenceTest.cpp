// Every conversion the converter accepts, compared byte for byte with the plain per-pixel
// rules of ConvertReference.h and with output hashes recorded from the converter before its
// row loops were specialised: odd widths and pitches, rectangles, short palettes, keys that
// match, keys with high bits, and every byte of the target (padding and unwritten bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "ConvertReference.h"
#include "PixelConverter.h"
#include "WidenedFiveBits.h"
#include "imaging/ImageData.h"
#include "testsupport/LogCapture.h"

using Zor::Graphic::ImageData;
using Zor::Graphic::PixelConverter;
namespace Rows = Zor::Graphic::ConvertRows;

namespace {

// This processor's level and each narrower one, widest first: the wide loops run only
// where the processor has them, so each narrower level is run here too by a converter made
// without what this processor offers above it.
struct Level {
  const char* name;
  Rows::CpuFeatures features;
};
std::vector<Level> Levels() {
  const Rows::CpuFeatures have = Rows::ThisProcessor();
  static bool told = false;
  if (!have.avx512vbmi && !told) {
    told = true;
    std::printf("This processor has no AVX-512 (VBMI, BW): its loops are not run here.\n");
  }
  return {{"this processor", have},
          {"without AVX-512", {have.ssse3, have.avx2, false, have.fastStrings}},
          {"without AVX2", {have.ssse3, false, false, have.fastStrings}},
          {"SSE2 only", {false, false, false, false}}};
}

const uint32_t kFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13};

struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// One picture shape: the source's size and pitch padding, the rectangle asked for, and the
// target's size and pitch padding.
struct Shape {
  int w, h, srcPad;
  int x, y, rw, rh;
  int tw, th, dstPad;
};

const Shape kShapes[] = {
    {1, 1, 0, 0, 0, 0, 0, 1, 1, 0},       {3, 2, 1, 0, 0, 0, 0, 3, 2, 3},
    {7, 3, 5, 1, 1, 0, 0, 7, 3, 1},       {17, 4, 3, 0, 0, 0, 0, 17, 4, 0},
    {33, 3, 0, 5, 0, 21, 3, 24, 3, 7},    {64, 2, 0, 0, 0, 0, 0, 64, 2, 0},
    {100, 5, 13, 3, 2, 90, 2, 95, 3, 5},  {130, 2, 1, 0, 0, 0, 0, 120, 3, 0},
    {257, 3, 0, 9, 0, 0, 0, 257, 2, 11},  {1031, 2, 7, 1, 0, 0, 0, 1031, 2, 1},
};

// Only compared with the reference (the recorded hashes cover kShapes): pictures without
// padding, which the converter takes as one long row, with row ends inside a vector step
// (37 is no whole number of 4- or 1-bit source bytes, so those rows stay apart), and one
// large enough for the block copy of the same-format pairs.
const Shape kJoinedShapes[] = {
    {40, 7, 0, 0, 0, 0, 0, 40, 7, 0},
    {37, 9, 0, 0, 0, 0, 0, 37, 9, 0},
    {250, 3, 0, 0, 0, 0, 0, 250, 3, 0},
    {1100, 4, 0, 0, 0, 0, 0, 1100, 4, 0},
};

// Keys: magenta, black, a key with its high byte set (matches in 5-5-5 and 5-6-5 form and
// in the 32-bit sources' colour bits, never in a 24-bit compare), and one in no picture.
const uint32_t kKeys[] = {0x00FF00FF, 0x00000000, 0xFF10C830, 0x00123457};

uint32_t To555(uint32_t c) {
  return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
}
uint32_t To565(uint32_t c) {
  return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
}

// Noise with about a quarter of the pixels in the source format's forms of the key (and
// of near misses), and a palette whose entries 3 and 200 hold the key's colour.
void MakeSource(ImageData& image, uint32_t format, const Shape& s, uint32_t key, Random& rnd,
                bool shortPalette) {
  const int pitch = ImageData::LineSizeFor(format, s.w) + s.srcPad;
  ASSERT_TRUE(image.CreateData(s.w, s.h, format, pitch));
  for (int i = 0; i < pitch * s.h; ++i) image.m_pData[i] = uint8_t(rnd.Next() >> 24);
  const int bytes = image.BytesPerPixel();
  for (int y = 0; y < s.h && bytes > 0; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const uint32_t r = rnd.Next();
      if (r & 3) continue;
      uint8_t* p = image.GetPixelData(x, y);
      const uint32_t variant = (r >> 2) & 3;
      switch (format) {
        case 1: *p = variant & 1 ? 3 : 200; break;
        case 2:
        case 3: {
          uint32_t v = To555(key) | (variant & 1) << 15;
          if (variant == 2) v ^= 1;
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
          break;
        }
        case 4: {
          uint32_t v = To565(key);
          if (variant == 2) v ^= 0x20;
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
          break;
        }
        case 5:
        case 6:
        case 7:
          p[0] = uint8_t(key), p[1] = uint8_t(key >> 8), p[2] = uint8_t(key >> 16);
          if (variant == 2) p[0] ^= 4;  // same 5-5-5 value, another colour
          break;
        case 8: *p = variant & 1 ? 0 : uint8_t(r >> 24); break;
        default: break;
      }
    }
  }
  if (shortPalette) image.m_Palette.Create(format == 1 ? 100 : format == 11 ? 5 : 1);
  for (uint32_t i = 0; i < image.m_Palette.Count(); ++i) {
    const uint32_t c = rnd.Next();
    image.m_Palette.SetColor(i, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  }
  for (uint32_t i : {3u, 200u}) {
    if (i < image.m_Palette.Count())
      image.m_Palette.SetColor(i, uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key));
  }
}

// A target of the shape's size whose every byte starts as noise, so bytes left unwritten
// and bytes written by mistake both show.
void MakeTarget(ImageData& image, uint32_t format, const Shape& s, Random& rnd) {
  const int pitch = ImageData::LineSizeFor(format, s.tw) + s.dstPad;
  ASSERT_TRUE(image.CreateData(s.tw, s.th, format, pitch));
  for (int i = 0; i < pitch * s.th; ++i) image.m_pData[i] = uint8_t(rnd.Next() >> 24);
}

std::vector<uint8_t> Bytes(const ImageData& image) {
  std::vector<uint8_t> out(image.m_pData,
                           image.m_pData + size_t(image.m_BytesPerLine) * image.m_Height);
  for (uint32_t i = 0; i < image.m_Palette.Count(); ++i) {
    out.push_back(image.m_Palette.Red(i));
    out.push_back(image.m_Palette.Green(i));
    out.push_back(image.m_Palette.Blue(i));
  }
  return out;
}

using PairKey = std::tuple<uint32_t, uint32_t, int>;

// Runs fn(from, to, useKey) for every pair, the unsupported ones included.
template <class Fn>
void ForEveryPair(Fn fn) {
  for (uint32_t from : kFormats)
    for (uint32_t to : kFormats)
      for (int useKey : {0, 1}) fn(from, to, useKey);
}

// Every pair against the reference; the count of pairs accepted.
int CompareEveryPair(const PixelConverter& converter) {
  std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
  shapes.insert(shapes.end(), std::begin(kJoinedShapes), std::end(kJoinedShapes));
  int accepted = 0;
  ForEveryPair([&](uint32_t from, uint32_t to, int useKey) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to << (useKey ? " key" : ""));
    bool any = false;
    Random rnd{from * 131u + to * 7u + uint32_t(useKey)};
    for (const Shape& s : shapes) {
      for (uint32_t key : kKeys) {
        for (bool shortPalette : {false, true}) {
          if (shortPalette && from != 1 && from != 11 && from != 12) continue;
          SCOPED_TRACE(testing::Message() << s.w << " x " << s.h << " at " << s.x << "," << s.y
                                          << " key " << std::hex << key
                                          << (shortPalette ? " short palette" : ""));
          ImageData source;
          MakeSource(source, from, s, key, rnd, shortPalette);
          ImageData got, want;
          MakeTarget(got, to, s, rnd);
          ASSERT_TRUE(want.CreateData(got.m_Width, got.m_Height, to, got.m_BytesPerLine));
          std::memcpy(want.m_pData, got.m_pData, size_t(got.m_BytesPerLine) * got.m_Height);
          const bool ok =
              converter.ConvertInto(source, &got, uint8_t(useKey), key, s.x, s.y, s.rw, s.rh);
          ASSERT_EQ(ok, ConvertReference::ConvertInto(source, &want, uint8_t(useKey), key, s.x,
                                                      s.y, s.rw, s.rh));
          if (!ok) continue;
          any = true;
          ASSERT_EQ(Bytes(got), Bytes(want));
        }
      }
    }
    accepted += any;
  });
  return accepted;
}

// A converter made for a narrower level runs only that level's loops: a row loop the
// level lacks does no pixels, so the comparisons below really run the narrower loops.
TEST(ConvertMatchesReference, ConvertersForNarrowerLevelsLackTheWiderLoops) {
  std::vector<uint8_t> source(400, 0x5A), target(400);
  for (const Level& level : Levels()) {
    SCOPED_TRACE(level.name);
    const PixelConverter converter(level.features);
    const Rows::RowTable& rows = converter.Rows();
    const bool ssse3 = level.features.ssse3, avx2 = ssse3 && level.features.avx2;
    // SSSE3 byte shuffles, sixteen pixels a step; AVX2 only, thirty-two a step.
    EXPECT_EQ(rows.SwapRedBlue24(target.data(), 100), ssse3 ? 96 : 0);
    EXPECT_EQ(rows.X8R8G8B8ToA8(source.data(), target.data(), 100, 0xFFFFFFFFu), avx2 ? 96 : 0);
  }
}

TEST(ConvertMatchesReference, EveryPairShapeAndKeyAtEveryProcessorLevel) {
  TestSupport::LogCapture log;  // short palettes and missing pairs log
  for (const Level& level : Levels()) {
    SCOPED_TRACE(level.name);
    EXPECT_EQ(CompareEveryPair(PixelConverter(level.features)), 112);
    if (HasFatalFailure()) return;
  }
}


// The 5-5-5 sources widen each channel by the one table at every processor level: rows of
// 63 pixels go through each loop the level has (32, 16 and 8 pixels a step) and the pixel
// loop after them, and each row starts one channel value further on, so every value meets
// every position of every loop.
TEST(ConvertMatchesReference, FiveBitChannelsWidenByTheOneTableAtEveryLevel) {
  using WidenedFiveBits::kValue;
  const struct {
    uint32_t from, to;
    uint8_t useKey;
  } pairs[] = {{2, 7, 0}, {2, 7, 1}, {3, 7, 0}, {3, 7, 1}, {3, 6, 0}, {3, 6, 1}, {3, 5, 0}};
  const int width = 63, height = 32;
  for (const Level& level : Levels()) {
    const PixelConverter converter(level.features);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(testing::Message() << pair.from << " -> " << pair.to
                                      << (pair.useKey ? " key" : "") << ", " << level.name);
      ImageData source, target;
      // Padded rows stay apart, so each row runs through the loops on its own.
      ASSERT_TRUE(source.CreateData(width, height, pair.from, 2 * width + 6));
      ASSERT_TRUE(target.CreateData(width, height, pair.to,
                                    ImageData::LineSizeFor(pair.to, width) + 4));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint16_t p = uint16_t(WidenedFiveBits::Grey555((x + y) % 32) | 0x8000);
          std::memcpy(source.GetPixelData(x, y), &p, 2);
        }
      }
      // A key no grey pixel has.
      ASSERT_TRUE(converter.ConvertInto(source, &target, pair.useKey, 0x00123457, 0, 0, 0, 0));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint8_t* t = target.GetPixelData(x, y);
          const uint8_t want = kValue[(x + y) % 32];
          ASSERT_EQ(t[0], want) << x << ", " << y;
          ASSERT_EQ(t[1], want) << x << ", " << y;
          ASSERT_EQ(t[2], want) << x << ", " << y;
          if (pair.to == 7 || (pair.to == 6 && pair.useKey)) {
            ASSERT_EQ(t[3], 255) << x << ", " << y;
          }
        }
      }
    }
  }
}

// The wide loops align their stores to the target: a target starting at every byte of a
// cache line, for a picture that is one long row and for one whose rows stay apart, at
// every processor level. Bytes before and after the target's rows must stay as they were.
TEST(ConvertMatchesReference, TargetAtEveryOffsetOfACacheLine) {
  TestSupport::LogCapture log;
  const Shape shapes[] = {{1030, 2, 0, 0, 0, 0, 0, 1030, 2, 0}, {150, 2, 0, 0, 0, 0, 0, 150, 2, 2}};
  const uint32_t key = kKeys[0];
  for (const Level& level : Levels()) {
    const PixelConverter converter(level.features);
    ForEveryPair([&](uint32_t from, uint32_t to, int useKey) {
      Random rnd{from * 977u + to * 13u + uint32_t(useKey)};
      for (const Shape& s : shapes) {
        ImageData source;
        MakeSource(source, from, s, key, rnd, false);
        const int pitch = ImageData::LineSizeFor(to, s.tw) + s.dstPad;
        const size_t bytes = size_t(pitch) * s.th;
        for (int offset = 0; offset < 64; ++offset) {
          SCOPED_TRACE(testing::Message() << from << " -> " << to << (useKey ? " key" : "")
                                          << ", width " << s.w << ", target at byte "
                                          << offset << " of a line, " << level.name);
          // 64-byte aligned blocks with room around the target.
          std::vector<uint8_t> gotBlock(bytes + 192), wantBlock;
          for (uint8_t& b : gotBlock) b = uint8_t(rnd.Next() >> 24);
          wantBlock = gotBlock;
          uint8_t* gotBase = gotBlock.data() + (64 - uintptr_t(gotBlock.data()) % 64) % 64;
          uint8_t* wantBase = wantBlock.data() + (64 - uintptr_t(wantBlock.data()) % 64) % 64;
          std::memcpy(wantBase, gotBase, bytes + 128);
          ImageData got, want;
          got.SetData(s.tw, s.th, pitch, to, gotBase + 64 + offset);
          want.SetData(s.tw, s.th, pitch, to, wantBase + 64 + offset);
          const bool ok = converter.ConvertInto(source, &got, uint8_t(useKey), key, 0, 0, 0, 0);
          ASSERT_EQ(ok, ConvertReference::ConvertInto(source, &want, uint8_t(useKey), key, 0, 0,
                                                      0, 0));
          if (!ok) break;
          ASSERT_EQ(std::vector<uint8_t>(gotBase, gotBase + bytes + 128),
                    std::vector<uint8_t>(wantBase, wantBase + bytes + 128));
        }
      }
    });
    if (HasFatalFailure()) return;
  }
}

// Same-format copies of large pictures (one for the copy that bypasses the cache, one for
// the plain memcpy between it and the string copy, which the small shapes above cover)
// into targets at several byte offsets: every byte arrives, none beside the target
// changes, with and without the wide loops.
TEST(ConvertMatchesReference, LargeRawCopiesAtEveryLevel) {
  const struct {
    uint32_t format;
    int side;
  } pictures[] = {{6, 2100}, {2, 2100}};
  for (const Level& level : Levels()) {
    const PixelConverter converter(level.features);
    for (const auto& p : pictures) {
      Random rnd{p.format * 31u + uint32_t(p.side)};
      ImageData source;
      ASSERT_TRUE(source.CreateData(p.side, p.side, p.format));
      const size_t bytes = size_t(source.m_BytesPerLine) * p.side;
      ASSERT_GT(bytes, Rows::kCachedCopyUpTo);
      ASSERT_TRUE(p.format != 6 || bytes >= Rows::kStreamFrom);
      for (size_t i = 0; i < bytes; ++i) source.m_pData[i] = uint8_t(rnd.Next() >> 24);
      for (int offset : {0, 1, 6, 31}) {
        SCOPED_TRACE(testing::Message() << "format " << p.format << ", target at byte "
                                        << offset << ", " << level.name);
        std::vector<uint8_t> block(bytes + 128, 0xA5);
        ImageData target;
        target.SetData(p.side, p.side, source.m_BytesPerLine, p.format, block.data() + 64 + offset);
        ASSERT_TRUE(converter.ConvertInto(source, &target, 0, 0, 0, 0, 0, 0));
        EXPECT_TRUE(std::equal(source.m_pData, source.m_pData + bytes, block.data() + 64 + offset));
        EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 64 + offset,
                                [](uint8_t b) { return b == 0xA5; }));
        EXPECT_TRUE(std::all_of(block.begin() + 64 + offset + bytes, block.end(),
                                [](uint8_t b) { return b == 0xA5; }));
      }
    }
  }
}

// FNV-1a over the converter's result and target bytes of every shape and key.
uint64_t PairHash(uint32_t from, uint32_t to, int useKey, bool& accepted) {
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](uint8_t b) {
    hash ^= b;
    hash *= 0x100000001B3ull;
  };
  accepted = false;
  Random rnd{0x2468ACE1u ^ (from << 8) ^ (to << 16) ^ uint32_t(useKey)};
  for (const Shape& s : kShapes) {
    for (uint32_t key : kKeys) {
      ImageData source, target;
      MakeSource(source, from, s, key, rnd, false);
      MakeTarget(target, to, s, rnd);
      const bool ok = source.ConvertInto(&target, uint8_t(useKey), key, s.x, s.y, s.rw, s.rh);
      accepted = accepted || ok;
      mix(ok);
      for (uint8_t b : Bytes(target)) mix(b);
    }
  }
  return hash;
}

// Recorded from the converter as it was before its row loops were specialised.
const std::map<PairKey, uint64_t> kRecorded = {
    {{1, 1, 0}, 0x8beac0537ab49596ull},
    {{1, 2, 0}, 0xacbb752bb62aed49ull},
    {{1, 2, 1}, 0x9b86328ddb602caaull},
    {{1, 3, 0}, 0x35723bcb154f6d61ull},
    {{1, 3, 1}, 0x117b064bd39d33e6ull},
    {{1, 4, 0}, 0x566008ac28d506cfull},
    {{1, 4, 1}, 0x876ed5a6599fd483ull},
    {{1, 5, 0}, 0x449492924a63c35cull},
    {{1, 5, 1}, 0x294c9a4e4ddc0059ull},
    {{1, 6, 0}, 0xd589d1052c92187bull},
    {{1, 6, 1}, 0x20e44de2384fa6a5ull},
    {{1, 7, 0}, 0x583f073f0a7a0c43ull},
    {{1, 7, 1}, 0xd5d7a8dee5ad5fa5ull},
    {{2, 2, 0}, 0xfc81cd88cda5b807ull},
    {{2, 2, 1}, 0xca8f128f7d9df5b8ull},
    {{2, 3, 0}, 0xf332b4e1dec3129cull},
    {{2, 3, 1}, 0x1de58cc427df31bdull},
    {{2, 4, 0}, 0xe8e12516b75ed083ull},
    {{2, 4, 1}, 0xbb5303823b3c5f6cull},
    {{2, 7, 0}, 0x2ec05c55d5b780b7ull},
    {{2, 7, 1}, 0x775b0813be6298e0ull},
    {{3, 2, 0}, 0xc4f6675ee01a9bb0ull},
    {{3, 2, 1}, 0xb5c3a4d710fa7c67ull},
    {{3, 3, 0}, 0x8883321afdfa910eull},
    {{3, 3, 1}, 0x85851f44127591cdull},
    {{3, 4, 0}, 0xaccb3530274d2fceull},
    {{3, 4, 1}, 0x90bd8ed314909c8dull},
    {{3, 5, 0}, 0x31b8b6290b4da029ull},
    {{3, 5, 1}, 0x4dc9c489f1170078ull},
    {{3, 6, 0}, 0xf23aba2bb5d6695cull},
    {{3, 6, 1}, 0xca1ebe7a86b267aeull},
    {{3, 7, 0}, 0xf9d268817f55b994ull},
    {{3, 7, 1}, 0x27b65f0563c5fed8ull},
    {{3, 9, 0}, 0xa06ecc44f39bbc6aull},
    {{3, 9, 1}, 0x834d12eec288badfull},
    {{4, 2, 0}, 0x8d341de311b7d71eull},
    {{4, 2, 1}, 0x3682866a33cf6febull},
    {{4, 3, 0}, 0x42c02df409111a40ull},
    {{4, 3, 1}, 0x9969c1ba118f1041ull},
    {{4, 4, 0}, 0xf4db660f7db8efb5ull},
    {{5, 2, 0}, 0x633546fa80da65bull},
    {{5, 2, 1}, 0x3f468a6ff11a3195ull},
    {{5, 3, 0}, 0x734ec2aec3cab2dbull},
    {{5, 3, 1}, 0x69690900ac25f68ull},
    {{5, 4, 0}, 0xf651300384b68adaull},
    {{5, 4, 1}, 0x9455b4e51b83cf16ull},
    {{5, 5, 0}, 0xfeec6c5b3ef6f70bull},
    {{5, 6, 0}, 0x77d9ebe8e76cc9e4ull},
    {{5, 6, 1}, 0x213872c74c711f46ull},
    {{5, 7, 0}, 0x51cbfd06989b5a07ull},
    {{5, 7, 1}, 0xdc15e7b2362963bfull},
    {{6, 2, 0}, 0xf2cc675f661a3562ull},
    {{6, 2, 1}, 0xe0cc5130907e1152ull},
    {{6, 3, 0}, 0x81d47d3b575c1476ull},
    {{6, 3, 1}, 0xffc1ad982e2098b9ull},
    {{6, 4, 0}, 0x8243e439b50bd070ull},
    {{6, 4, 1}, 0xa8670edb8a1e770cull},
    {{6, 5, 0}, 0x2ef6967409011a5aull},
    {{6, 5, 1}, 0xa8505f6328a135dbull},
    {{6, 6, 0}, 0x14f3d1e71b27cebeull},
    {{6, 7, 0}, 0xfa2db9cc2718fdull},
    {{6, 7, 1}, 0xf388faf6d5b492f4ull},
    {{6, 8, 0}, 0x3c02fc39367fcbb7ull},
    {{6, 8, 1}, 0x4eba25a578b26f71ull},
    {{6, 9, 0}, 0x6760decc90984ae8ull},
    {{6, 9, 1}, 0xf648afdf066f93full},
    {{7, 2, 0}, 0x9c577c822a675f3full},
    {{7, 2, 1}, 0x23c2c0158910d442ull},
    {{7, 3, 0}, 0x93d1fe3abf5d78afull},
    {{7, 3, 1}, 0x5ef412917f803064ull},
    {{7, 4, 0}, 0x30675e5a39edb4d0ull},
    {{7, 4, 1}, 0x10658f11f39af6acull},
    {{7, 5, 0}, 0xb931bd8258979d11ull},
    {{7, 5, 1}, 0x8074d8830f5e35d4ull},
    {{7, 7, 0}, 0x95d7abddd812e525ull},
    {{7, 7, 1}, 0xdbddb0ae9ac78ab9ull},
    {{7, 8, 0}, 0xf3ae84a2e899cbaull},
    {{7, 8, 1}, 0xc2aa8f518e20774bull},
    {{7, 9, 0}, 0x84776b3a24b27ff0ull},
    {{7, 9, 1}, 0xf63d0df6396fcb1full},
    {{8, 3, 0}, 0xb783ac94b0917449ull},
    {{8, 3, 1}, 0x7b787a8e90366292ull},
    {{8, 4, 0}, 0x67e42189ef9f9262ull},
    {{8, 4, 1}, 0x642d400217a425a0ull},
    {{8, 7, 0}, 0x2ff2dc5dcc35716cull},
    {{8, 7, 1}, 0xe46cc765afb3061ull},
    {{8, 8, 0}, 0x3f0e5724c370d481ull},
    {{8, 8, 1}, 0x8c4505403d11031aull},
    {{9, 9, 0}, 0xe0b9804a23db794eull},
    {{11, 1, 0}, 0xbc4314852ef15602ull},
    {{11, 1, 1}, 0x67ce970f1020b8e5ull},
    {{11, 3, 0}, 0xa0fc51054a0201a4ull},
    {{11, 3, 1}, 0xbac51a4718b8d74bull},
    {{11, 4, 0}, 0xf68ad0c0e5d27b3ull},
    {{11, 4, 1}, 0x5c7e36ce8303731aull},
    {{11, 5, 0}, 0xe1319fa654e798c8ull},
    {{11, 5, 1}, 0xe433c27eb3387fbdull},
    {{11, 6, 0}, 0xf70893fd84f16090ull},
    {{11, 6, 1}, 0xe255fd0644928173ull},
    {{11, 11, 0}, 0x6421003b976dc7f4ull},
    {{12, 1, 0}, 0x1cc415cdabd46c6eull},
    {{12, 1, 1}, 0xbb3899b06610da71ull},
    {{12, 3, 0}, 0x518c80a0cc439375ull},
    {{12, 3, 1}, 0x71711a1225e0789ull},
    {{12, 4, 0}, 0x632161f673314fd0ull},
    {{12, 4, 1}, 0x1c717042612a88bull},
    {{12, 5, 0}, 0x735fe8722e1eace3ull},
    {{12, 5, 1}, 0x8ac15535abdc15efull},
    {{12, 6, 0}, 0x3aacffe8f2febb47ull},
    {{12, 6, 1}, 0x47f723f94b2b325aull},
    {{12, 12, 0}, 0xf575bcd6bc8c75e4ull},
    {{13, 13, 0}, 0x8cff3da21f0cc030ull},
};

TEST(ConvertMatchesReference, RecordedHashes) {
  TestSupport::LogCapture log;
  int accepted = 0;
  ForEveryPair([&](uint32_t from, uint32_t to, int useKey) {
    bool ok = false;
    const uint64_t hash = PairHash(from, to, useKey, ok);
    if (!ok) return;
    ++accepted;
    const auto it = kRecorded.find({from, to, useKey});
    if (it == kRecorded.end()) {
      ADD_FAILURE() << "no recorded hash: {{" << from << ", " << to << ", " << useKey << "}, 0x"
                    << std::hex << hash << "ull},";
    } else {
      EXPECT_EQ(it->second, hash) << from << " -> " << to << (useKey ? " key" : "");
    }
  });
  EXPECT_EQ(accepted, int(kRecorded.size()));
}

}  // namespace
