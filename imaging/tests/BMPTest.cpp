// Tests of the BMP codec: tool-made files of every depth and header, run-length clipping,
// header checks and the writer's layout and round trips.
#include "FormatBMP.h"

#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Bmp() { return Codec("BMP Image"); }

struct Fixture {
  const char* name;
  uint32_t format;
  Compare mode;
};

// Made by tools/imagefixtures/make_fixtures.py; each compared with the tools' decode.
const Fixture kFixtures[] = {
    {"bmp_1", 12, Compare::Exact},
    {"bmp_4", 11, Compare::Exact},
    {"bmp_4_rle", 11, Compare::Exact},
    {"bmp_8", 1, Compare::Exact},
    {"bmp_8_rle", 1, Compare::Exact},
    {"bmp_8_rle_delta", 1, Compare::Exact},
    {"bmp_8_used16", 1, Compare::Exact},
    {"bmp_16_565", 3, Compare::FiveBit},
    {"bmp_16_565_v5", 3, Compare::FiveBit},
    {"bmp_16_555_v5", 3, Compare::FiveBit},
    {"bmp_16_plain", 3, Compare::FiveBit},
    {"bmp_24", 5, Compare::Exact},
    {"bmp_24_topdown", 5, Compare::Exact},
    {"bmp_32", 6, Compare::Rgb},
    {"bmp_32_bitfields", 6, Compare::Rgb},
    {"bmp_v4_24", 5, Compare::Exact},
    {"bmp_v4_8_rle", 1, Compare::Exact},
    {"bmp_v5_24", 5, Compare::Exact},
    {"bmp_v5_32", 6, Compare::Rgb},
    {"bmp_v5_8_rle", 1, Compare::Exact},
};

TEST(BMPLoad, ToolMadeFilesMatchTheToolsDecode) {
  for (const Fixture& f : kFixtures) {
    std::string base = std::string("data/") + f.name;
    IAbstractFormat* used = nullptr;
    std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage((base + ".bmp").c_str(), &used));
    ASSERT_NE(image, nullptr) << f.name;
    EXPECT_EQ(used, Bmp()) << f.name;
    EXPECT_EQ(image->GetImageFormat(), f.format) << f.name;
    EXPECT_EQ(image->Width(), 13) << f.name;
    EXPECT_EQ(image->Height(), 7) << f.name;
    ExpectPixels(*image, ReadBytes(base + ".rgba"), f.mode, f.name);
  }
}

TEST(BMPLoad, OneFrameWithoutMaskOrKey) {
  std::unique_ptr<ImageSet> set(Bmp()->Load("data/bmp_8.bmp"));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->FrameCount(), 1u);
  ASSERT_EQ(set->m_Frames[0]->m_Layers.size(), 1u);
  EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pMask, nullptr);
  EXPECT_FALSE(set->m_Frames[0]->m_Layers[0]->m_pImage->HasColorKey());
}

TEST(BMPLoad, ColoursUsedSixteenLeavesTheOtherEntriesBlack) {
  auto image = LoadWith("BMP Image", "data/bmp_8_used16.bmp");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->m_Palette.Count(), 256u);
  bool anyColour = false;
  for (uint32_t i = 0; i < 16; ++i) anyColour = anyColour || image->m_Palette.Red(i) || image->m_Palette.Green(i);
  EXPECT_TRUE(anyColour);
  for (uint32_t i = 16; i < 256; ++i) {
    ASSERT_EQ(image->m_Palette.Red(i) | image->m_Palette.Green(i) | image->m_Palette.Blue(i), 0) << i;
  }
}

TEST(BMPLoad, TopDownFileEqualsBottomUpFile) {
  auto bottomUp = LoadWith("BMP Image", "data/bmp_24.bmp");
  auto topDown = LoadWith("BMP Image", "data/bmp_24_topdown.bmp");
  ASSERT_NE(bottomUp, nullptr);
  ASSERT_NE(topDown, nullptr);
  EXPECT_EQ(RGBAOf(*bottomUp), RGBAOf(*topDown));
}

TEST(BMPLoad, Green565IsReducedToFiveBits) {
  auto image = LoadWith("BMP Image", "data/bmp_16_565.bmp");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_X1R5G5B5));
  std::vector<uint8_t> file = ReadBytes("data/bmp_16_565.bmp");
  uint32_t off = U32At(file, 10);
  // Row 6 is the first stored row; its first pixel in 5-6-5 and in our 5-5-5.
  uint16_t stored = U16At(file, off);
  uint16_t loaded = U16At(std::vector<uint8_t>(image->GetLineData(6), image->GetLineData(6) + 2), 0);
  EXPECT_EQ((loaded >> 10) & 31, stored >> 11);
  EXPECT_EQ((loaded >> 5) & 31, (stored >> 6) & 31);
  EXPECT_EQ(loaded & 31, stored & 31);
}

// Header fields the reader takes from the file: the header size (V4/V5 palettes) and the
// pixel-data offset; a data offset outside the file falls back to the bytes after the palette.
TEST(BMPLoad, DataOffsetOutsideTheFileFallsBackToThePixelsAfterThePalette) {
  for (const char* name : {"bmp_24", "bmp_8"}) {
    std::vector<uint8_t> file = ReadBytes(std::string("data/") + name + ".bmp");
    file[10] = 0xFF;
    file[11] = 0xFF;
    file[12] = 0xFF;
    std::string path = Scratch(std::string(name) + "_badoffset.bmp");
    WriteBytes(path, file);
    auto image = LoadWith("BMP Image", path);
    ASSERT_NE(image, nullptr) << name;
    ExpectPixels(*image, ReadBytes(std::string("data/") + name + ".rgba"), Compare::Exact, name);
  }
}

// A minimal file: 40-byte header, given palette entries, then pixel bytes.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             uint32_t colorsUsed, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> b = {'B', 'M'};
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  u32(uint32_t(54 + palette.size() + pixels.size()));
  u32(0);
  u32(uint32_t(54 + palette.size()));
  u32(40);
  u32(uint32_t(width));
  u32(uint32_t(height));
  u16(1);
  u16(bits);
  u32(compression);
  u32(uint32_t(pixels.size()));
  u32(0);
  u32(0);
  u32(colorsUsed);
  u32(0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

std::vector<uint8_t> GreyPalette(int n) {
  std::vector<uint8_t> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  return p;
}

TEST(BMPLoad, RejectsUnsupportedDepthsAndBadSizes) {
  TestSupport::LogCapture log;
  std::string path = Scratch("bits2.bmp");
  WriteBytes(path, MakeBmp(4, 4, 2, 0, 0, GreyPalette(4), std::vector<uint8_t>(16)));
  EXPECT_EQ(LoadWith("BMP Image", path), nullptr);
  EXPECT_TRUE(log.Contains("CFormatBMP::Load  biBitCount 2 not supported yet.\n"));

  struct Case { int32_t w, h; } bad[] = {{0, 4}, {-3, 4}, {4, 0}, {4, INT32_MIN}};
  for (const Case& c : bad) {
    WriteBytes(path, MakeBmp(c.w, c.h, 24, 0, 0, {}, std::vector<uint8_t>(48)));
    EXPECT_EQ(LoadWith("BMP Image", path), nullptr) << c.w << " x " << c.h;
  }
  // The old 12-byte core header is not read as an information header.
  std::vector<uint8_t> core = MakeBmp(4, 4, 24, 0, 0, {}, std::vector<uint8_t>(48));
  core[14] = 12;
  WriteBytes(path, core);
  EXPECT_EQ(LoadWith("BMP Image", path), nullptr);
  // A file cut inside its header.
  WriteBytes(path, std::vector<uint8_t>(core.begin(), core.begin() + 30));
  EXPECT_EQ(LoadWith("BMP Image", path), nullptr);
}

TEST(BMPLoad, HugeColoursUsedIsCappedAt256) {
  TestSupport::LogCapture log;
  std::vector<uint8_t> palette = GreyPalette(256);
  std::string path = Scratch("used_huge.bmp");
  WriteBytes(path, MakeBmp(4, 1, 8, 0, 0xFFFFFFFFu, palette, {1, 2, 3, 255}));
  auto image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->m_Palette.Red(255), 255);
  EXPECT_EQ(image->GetLineData(0)[3], 255);
  EXPECT_LT(log.Lines().size(), 5u);
}

TEST(BMPLoad, ShortFileLeavesTheMissingPixelsZero) {
  std::vector<uint8_t> file = ReadBytes("data/bmp_24.bmp");
  file.resize(file.size() - 40 * 3);  // the top rows are stored last
  std::string path = Scratch("short.bmp");
  WriteBytes(path, file);
  auto image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> ref = ReadBytes("data/bmp_24.rgba");
  for (int x = 0; x < 13; ++x) EXPECT_EQ(image->GetLineData(0)[3 * x], 0) << x;
  uint8_t px[4];
  PixelRGBA(*image, 0, 6, px);
  EXPECT_EQ(px[0], ref[(6 * 13) * 4]);
}

// Run-length data that runs off its row, its picture or its file: nothing is written
// outside the rows, a row's overflow never wraps into the next one, and the decoder
// stops at the end of the file.
TEST(BMPLoad, RunLengthCodesAreClippedToRowAndPicture) {
  std::string path = Scratch("rle_clip.bmp");
  // 5 x 3, bottom-up. File row 0 (picture row 2): a run of 255 x 7.
  // File row 1: delta to x = 3, then a literal of 5 (two land, three dropped), padded.
  // File row 2: a delta past the last row, then pixels that must not appear.
  std::vector<uint8_t> rle = {255, 7, 0, 0,                       // row 0
                              0, 2, 3, 0, 0, 5, 1, 2, 3, 4, 5, 0,  // row 1 (no end-of-row)
                              0, 0,                                // end of row 1
                              0, 2, 0, 9, 3, 9, 0, 1};
  WriteBytes(path, MakeBmp(5, 3, 8, 1, 0, GreyPalette(256), rle));
  auto image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  const uint8_t expect[3][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 2}, {7, 7, 7, 7, 7}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image->GetLineData(y)[x], expect[y][x]) << x << "," << y;

  // RLE4: a run of 9 nibbles in a 4-wide row and a literal of 7 in the next.
  std::vector<uint8_t> rle4 = {9, 0x12, 0, 0, 0, 7, 0x34, 0x56, 0x78, 0x90, 0, 0};
  WriteBytes(path, MakeBmp(4, 2, 4, 2, 0, GreyPalette(16), rle4));
  image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetLineData(1)[0], 0x12);
  EXPECT_EQ(image->GetLineData(1)[1], 0x12);
  EXPECT_EQ(image->GetLineData(0)[0], 0x34);
  EXPECT_EQ(image->GetLineData(0)[1], 0x56);

  // No end-of-picture code: the file's end ends the picture.
  WriteBytes(path, MakeBmp(5, 3, 8, 1, 0, GreyPalette(256), {3, 4}));
  image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetLineData(2)[2], 4);
  EXPECT_EQ(image->GetLineData(2)[3], 0);
}

TEST(BMPLoad, DeltaAfterARunContinuesRightOfTheRun) {
  // 8 x 1: a run of 2, a delta of 3, a run of 2.
  std::string path = Scratch("rle_delta.bmp");
  WriteBytes(path, MakeBmp(8, 1, 8, 1, 0, GreyPalette(256), {2, 9, 0, 2, 3, 0, 2, 8, 0, 1}));
  auto image = LoadWith("BMP Image", path);
  ASSERT_NE(image, nullptr);
  const uint8_t expect[8] = {9, 9, 0, 0, 0, 8, 8, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(image->GetLineData(0)[x], expect[x]) << x;
}

// --- Saving ------------------------------------------------------------------------------

TEST(BMPSave, LayoutOfA24BitPicture) {
  auto image = Pattern(Zor::Graphic::IF_R8G8B8, 3, 2);
  std::string path = Scratch("save_3x2.bmp");
  ASSERT_TRUE(Bmp()->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 78u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32At(b, 2), 78u);
  EXPECT_EQ(U32At(b, 10), 54u);
  EXPECT_EQ(U32At(b, 14), 40u);
  EXPECT_EQ(U32At(b, 18), 3u);
  EXPECT_EQ(U32At(b, 22), 2u);
  EXPECT_EQ(U16At(b, 26), 1);
  EXPECT_EQ(U16At(b, 28), 24);
  for (int at = 30; at < 54; at += 4) EXPECT_EQ(U32At(b, at), 0u) << at;
  // Bottom row first, 9 bytes and 3 zero bytes each.
  EXPECT_TRUE(std::equal(b.begin() + 54, b.begin() + 63, image->GetLineData(1)));
  EXPECT_EQ(b[63] | b[64] | b[65], 0);
  EXPECT_TRUE(std::equal(b.begin() + 66, b.begin() + 75, image->GetLineData(0)));
}

TEST(BMPSave, PaletteEntriesAndTheirCount) {
  auto image = Pattern(Zor::Graphic::IF_INDEXED8);
  std::string path = Scratch("save_pal.bmp");
  ASSERT_TRUE(Bmp()->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  EXPECT_EQ(U32At(b, 10), 1078u);
  EXPECT_EQ(U32At(b, 46), 256u);  // colours used: the entries written
  EXPECT_EQ(b[54 + 4 * 10], image->m_Palette.Blue(10));
  EXPECT_EQ(b[54 + 4 * 10 + 2], image->m_Palette.Red(10));

  // A picture without palette entries (borrowed pixels) still gets a readable palette.
  ImageData borrowed;
  borrowed.SetData(image->Width(), image->Height(), 0, Zor::Graphic::IF_INDEXED8, image->m_pData);
  ASSERT_EQ(borrowed.m_Palette.Count(), 0u);
  ASSERT_TRUE(Bmp()->Save(path.c_str(), &borrowed, nullptr));
  b = ReadBytes(path);
  EXPECT_EQ(U32At(b, 46), 256u);
  EXPECT_EQ(U32At(b, 10), 1078u);
  auto back = LoadWith("BMP Image", path);
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < image->Height(); ++y)
    EXPECT_TRUE(std::equal(image->GetLineData(y), image->GetLineData(y) + image->Width(), back->GetLineData(y))) << y;
}

TEST(BMPSave, EveryWritableFormatRoundTrips) {
  const struct { uint32_t format; int bits; const char* name; } formats[] = {
      {1, 8, "bmp_8.bmp"}, {3, 16, "bits5_bmp_16.bmp"}, {5, 24, "bmp_24.bmp"},
      {6, 32, "rgbonly_bmp_32.bmp"}, {11, 4, "bmp_4.bmp"}, {12, 1, "bmp_1.bmp"}};
  for (const auto& f : formats) {
    // A padded pitch: only each row's pixels may reach the file.
    auto image = Pattern(f.format, 13, 7, ImageData::LineSizeFor(f.format, 13) + 6);
    if (f.format == 3) {
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) image->GetLineData(y)[2 * x + 1] &= 0x7F;
    }
    if (f.format == 6) {
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) image->GetLineData(y)[4 * x + 3] = 0xFF;
    }
    std::string path = Scratch(f.name);
    ASSERT_TRUE(ImageFormatManager::Instance()->SaveImage(path.c_str(), image.get())) << f.name;
    std::vector<uint8_t> b = ReadBytes(path);
    EXPECT_EQ(U16At(b, 28), f.bits) << f.name;
    int stride = (ImageData::LineSizeFor(f.format, 13) + 3) & ~3;
    uint32_t entries = f.bits <= 8 ? (1u << f.bits) : 0;
    EXPECT_EQ(U32At(b, 46), entries) << f.name;
    EXPECT_EQ(b.size(), 54 + 4 * entries + size_t(stride) * 7) << f.name;
    auto back = LoadWith("BMP Image", path);
    ASSERT_NE(back, nullptr) << f.name;
    EXPECT_EQ(back->GetImageFormat(), f.format) << f.name;
    for (int y = 0; y < 7; ++y)
      EXPECT_TRUE(std::equal(image->GetLineData(y), image->GetLineData(y) + image->LineSize(), back->GetLineData(y)))
          << f.name << " row " << y;
    EXPECT_EQ(RGBAOf(*back), RGBAOf(*image)) << f.name;
    KeepWritten(path, f.name, RGBAOf(*image));
  }
}

TEST(BMPSave, RefusedPicturesWriteNothing) {
  for (uint32_t format : {2u, 4u, 7u, 8u, 9u, 13u}) {
    auto image = Pattern(format);
    EXPECT_FALSE(Bmp()->CanSave(image.get())) << format;
    std::string path = Scratch("refused.bmp");
    EXPECT_FALSE(Bmp()->Save(path.c_str(), image.get(), nullptr)) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  EXPECT_FALSE(Bmp()->CanSave(nullptr));
  ImageData empty;
  empty.CreateData(0, 0, Zor::Graphic::IF_R8G8B8);
  EXPECT_FALSE(Bmp()->Save(Scratch("empty.bmp").c_str(), &empty, nullptr));
  auto image = Pattern(Zor::Graphic::IF_R8G8B8);
  EXPECT_FALSE(Bmp()->Save("no_such_folder/x.bmp", image.get(), nullptr));
}

TEST(BMPType, SignatureAndDescription) {
  EXPECT_TRUE(Bmp()->IsFileOfType("data/bmp_24.bmp"));
  EXPECT_FALSE(Bmp()->IsFileOfType("data/tga_24.tga"));
  EXPECT_FALSE(Bmp()->IsFileOfType("data/missing.bmp"));
  EXPECT_STREQ(Bmp()->GetDescription(), "BMP Image");
  EXPECT_STREQ(Bmp()->GetFilter(), "*.bmp");
  EXPECT_EQ(Bmp()->Load("data/missing.bmp"), nullptr);
}

}  // namespace
