// Tests of the PCX codec: tool-made 8- and 24-bit files, header checks, run clipping and
// the writer's run-length stream.
#include "FormatPCX.h"

#include <gtest/gtest.h>

#include "CodecTestSupport.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

// Checks the PCX codec from both sides: what it decodes or refuses, and which bytes it writes.
// Loading tests use either fixtures with reference pixels beside them or a 128-byte header from
// Header() followed by a few hand-coded run-length bytes in a scratch file. Saving tests build an
// ImageData in memory, save it, then compare the raw bytes or load the file again. The codec is
// looked up by its description, so the tests run the instance the format manager holds.
IAbstractFormat* Pcx() { return Codec("PCX Image"); }

TEST(PCXLoad, ToolMadeFilesMatchTheToolsDecode) {
  const struct { const char* name; uint32_t format; } fixtures[] = {
      {"pcx_8", 1}, {"pcx_8_netpbm", 1}, {"pcx_24", 5}, {"pcx_24_magick", 5}};
  for (const auto& f : fixtures) {
    std::string base = std::string("data/") + f.name;
    IAbstractFormat* used = nullptr;
    // The manager picks the codec here, and the pointer it returns in used shows that recognition
    // settled on PCX.
    std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage((base + ".pcx").c_str(), &used));
    ASSERT_NE(image, nullptr) << f.name;
    EXPECT_EQ(used, Pcx()) << f.name;
    EXPECT_EQ(image->GetImageFormat(), f.format) << f.name;
    EXPECT_EQ(image->Width(), 13) << f.name;
    EXPECT_EQ(image->Height(), 7) << f.name;
    ExpectPixels(*image, ReadBytes(base + ".rgba"), Compare::Exact, f.name);
  }
}

TEST(PCXLoad, WithoutTrailingPaletteTheEntriesStayBlack) {
  auto image = LoadWith("PCX Image", "data/pcx_8_nopal.pcx");
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> indices = ReadBytes("data/pcx_8.idx");
  // Guards the row comparison below, which steps through the reference 13 indices at a time
  // without checking for its end.
  ASSERT_EQ(indices.size(), 13u * 7);
  for (int y = 0; y < 7; ++y)
    EXPECT_TRUE(std::equal(indices.begin() + 13 * y, indices.begin() + 13 * (y + 1), image->GetLineData(y))) << y;
  for (uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(image->m_Palette.Red(i) | image->m_Palette.Green(i) | image->m_Palette.Blue(i), 0) << i;
}

// Builds an uncommented-field-free 128-byte header: 16-bit values are little-endian and bytes not
// set stay 0. The bounds are inclusive, so xmin 10 and xmax 14 describe a width of 5.
std::vector<uint8_t> Header(uint8_t bits, uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax,
                            uint8_t planes, uint16_t bytesPerLine) {
  std::vector<uint8_t> h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = bits;
  auto u16 = [&](size_t at, uint16_t v) { h[at] = uint8_t(v); h[at + 1] = uint8_t(v >> 8); };
  u16(4, xmin);
  u16(6, ymin);
  u16(8, xmax);
  u16(10, ymax);
  h[65] = planes;
  u16(66, bytesPerLine);
  return h;
}

TEST(PCXLoad, RefusedHeaders) {
  std::string path = Scratch("bad.pcx");
  // Each header departs from an acceptable 4 x 4, 8-bit, one-plane picture in one respect. The
  // swapped bounds are off by just one, so 5 to 4 gives a size of 0 when counted inclusively.
  const struct { const char* what; std::vector<uint8_t> header; } cases[] = {
      {"4 bits", Header(4, 0, 0, 3, 3, 1, 4)},
      {"xmax < xmin", Header(8, 5, 0, 4, 3, 1, 4)},
      {"ymax < ymin", Header(8, 0, 5, 3, 4, 1, 4)},
      {"0 planes", Header(8, 0, 0, 3, 3, 0, 4)},
      {"2 planes", Header(8, 0, 0, 3, 3, 2, 4)},
      {"4 planes", Header(8, 0, 0, 3, 3, 4, 4)},
      {"bytes per line < width", Header(8, 0, 0, 3, 3, 1, 3)},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = c.header;
    // Bytes below 0xC0 stand for themselves, so this is 64 pixels of data. That is enough even for
    // four planes of 4 x 4, and no case can fail merely for want of data.
    file.insert(file.end(), 64, 0x01);
    WriteBytes(path, file);
    EXPECT_EQ(LoadWith("PCX Image", path), nullptr) << c.what;
  }
  std::vector<uint8_t> file = Header(8, 0, 0, 3, 3, 1, 4);
  file[0] = 11;
  WriteBytes(path, file);
  EXPECT_EQ(Pcx()->Load(path.c_str()), nullptr);
  WriteBytes(path, std::vector<uint8_t>(file.begin(), file.begin() + 60));
  EXPECT_EQ(Pcx()->Load(path.c_str()), nullptr);
  // A tool's 1-bit file.
  EXPECT_EQ(LoadWith("PCX Image", "data/pcx_1.pcx"), nullptr);
}

TEST(PCXLoad, RunsAreCutAtTheEndOfTheScanLine) {
  // 5 x 2, one plane: a run of 63 fills row 0 and is cut; row 1 reads the bytes after it.
  std::vector<uint8_t> file = Header(8, 10, 20, 14, 21, 1, 5);
  // 0xFF is 0xC0 plus a count of 63: five 7s fill row 0 and the other 58 are dropped. Row 1 then
  // takes 1 and 2 as literals and 0xC3 0x09 as three 9s.
  file.insert(file.end(), {0xFF, 0x07, 0x01, 0x02, 0xC3, 0x09});
  std::string path = Scratch("runs.pcx");
  WriteBytes(path, file);
  auto image = LoadWith("PCX Image", path);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width(), 5);
  ASSERT_EQ(image->Height(), 2);
  const uint8_t expect[2][5] = {{7, 7, 7, 7, 7}, {1, 2, 9, 9, 9}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image->GetLineData(y)[x], expect[y][x]) << x << "," << y;

  // A count byte of 0 adds nothing; a short file leaves the rest 0; the file is shorter
  // than a trailing palette, so none is looked for before its start.
  file = Header(8, 0, 0, 2, 1, 3, 4);
  // 0xC0 0x55 is a run of length 0, so 0x55 never reaches the picture. 0x10 and 0x20 then become
  // the first two bytes of row 0's red plane. Pixels are stored blue, green, red, which puts them
  // at offsets 2 and 5.
  file.insert(file.end(), {0xC0, 0x55, 0x10, 0x20});
  WriteBytes(path, file);
  image = LoadWith("PCX Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_R8G8B8));
  EXPECT_EQ(image->GetLineData(0)[2], 0x10);  // pixel 0 red
  EXPECT_EQ(image->GetLineData(0)[5], 0x20);  // pixel 1 red
  EXPECT_EQ(image->GetLineData(1)[2], 0);
}

TEST(PCXSave, RunLengthStream) {
  auto image = std::make_unique<ImageData>();
  ASSERT_TRUE(image->CreateData(104, 1, Zor::Graphic::IF_INDEXED8));
  uint8_t* row = image->GetLineData(0);
  std::fill(row, row + 100, 0x20);
  row[100] = 0xC5;
  row[101] = 0x05;
  row[102] = 0xC0;
  row[103] = 0xC0;
  std::string path = Scratch("stream.pcx");
  ASSERT_TRUE(Pcx()->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  // The 128-byte header, 9 bytes of runs, then the palette: a marker byte of 12 and 256 entries of
  // 3 bytes.
  ASSERT_EQ(b.size(), 128u + 9 + 769);
  // Byte 8 holds xmax, the last column rather than the width: 104 pixels give 103.
  const std::vector<uint8_t> header = {10, 5, 1, 8, 0, 0, 0, 0, 103, 0, 0, 0, 72, 0, 72, 0};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), b.begin()));
  EXPECT_EQ(b[65], 1);
  EXPECT_EQ(U16At(b, 66), 104);
  EXPECT_EQ(U16At(b, 68), 1);
  // A count has six bits, so 100 equal pixels split into 63 (0xFF) and 37 (0xE5). A lone 0xC5
  // needs a count of 1 in front, because a byte with its top two bits set would be read as a
  // count; 0x05 can stand alone.
  const std::vector<uint8_t> data = {0xFF, 0x20, 0xE5, 0x20, 0xC1, 0xC5, 0x05, 0xC2, 0xC0};
  EXPECT_TRUE(std::equal(data.begin(), data.end(), b.begin() + 128));
  EXPECT_EQ(b[128 + 9], 12);
}

TEST(PCXSave, RunsCrossPlanesButNotRows) {
  auto image = std::make_unique<ImageData>();
  ASSERT_TRUE(image->CreateData(2, 2, Zor::Graphic::IF_R8G8B8));
  // Fills both rows in one go, which relies on them lying 6 bytes apart with no padding.
  std::fill(image->m_pData, image->m_pData + 12, 0x10);
  std::string path = Scratch("planes.pcx");
  ASSERT_TRUE(Pcx()->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  EXPECT_EQ(b[65], 3);
  ASSERT_EQ(b.size(), 128u + 4);  // no palette for a picture without one
  // A row is three planes of 2 bytes, one run of 6 (0xC6). Had runs crossed rows as well, a single
  // run of 12 (0xCC) would have covered the picture.
  const std::vector<uint8_t> data = {0xC6, 0x10, 0xC6, 0x10};
  EXPECT_TRUE(std::equal(data.begin(), data.end(), b.begin() + 128));
}

TEST(PCXSave, RoundTripsAndToolReadableFiles) {
  for (uint32_t format : {1u, 5u}) {
    // The extra 3 bytes make lines longer than their pixels, so a writer that took rows as tightly
    // packed would shift every row after the first. Only LineSize() bytes are compared, leaving
    // the padding out.
    auto image = Pattern(format, 13, 7, ImageData::LineSizeFor(format, 13) + 3);
    std::string name = format == 1 ? "pcx_8_round.pcx" : "pcx_24_round.pcx";
    std::string path = Scratch(name);
    ASSERT_TRUE(Pcx()->Save(path.c_str(), image.get(), nullptr)) << format;
    auto back = LoadWith("PCX Image", path);
    ASSERT_NE(back, nullptr) << format;
    EXPECT_EQ(back->GetImageFormat(), format);
    for (int y = 0; y < 7; ++y)
      EXPECT_TRUE(std::equal(image->GetLineData(y), image->GetLineData(y) + image->LineSize(), back->GetLineData(y)))
          << format << " row " << y;
    EXPECT_EQ(RGBAOf(*back), RGBAOf(*image)) << format;
    KeepWritten(path, name, RGBAOf(*image));
  }
}

TEST(PCXSave, RefusedPicturesWriteNothing) {
  std::string path = Scratch("refused.pcx");
  for (uint32_t format : {3u, 6u, 7u, 11u, 12u}) {
    auto image = Pattern(format);
    EXPECT_FALSE(Pcx()->CanSave(image.get())) << format;
    // Save must refuse by itself, without relying on the caller to ask CanSave first, and must do
    // so before it creates the file.
    EXPECT_FALSE(Pcx()->Save(path.c_str(), image.get(), nullptr)) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  EXPECT_FALSE(Pcx()->CanSave(nullptr));
  EXPECT_TRUE(Pcx()->IsFileOfType("data/pcx_8.pcx"));
  EXPECT_FALSE(Pcx()->IsFileOfType("data/bmp_8.bmp"));
  // A matching extension is not enough: the file has to exist.
  EXPECT_FALSE(Pcx()->IsFileOfType("data/missing.pcx"));
  EXPECT_STREQ(Pcx()->GetDescription(), "PCX Image");
  EXPECT_STREQ(Pcx()->GetFilter(), "*.pcx");
}

}  // namespace
