// Tests of the TGA codec: tool-made files of every depth, map and row order, the footer
// test, run-length clipping and the writer (alpha mask, colour map, layout).
#include "FormatTGA.h"

#include <gtest/gtest.h>

#include <iterator>

#include "CodecTestSupport.h"
#include "WidenedFiveBits.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Tga() { return Codec("TGA Image"); }

TEST(TGALoad, ToolMadeFilesMatchTheToolsDecode) {
  // The numbers are picture formats: 1 has 8-bit indices, 3 has 16 bits, 5 has 24 and 7 has 32
  // bits per pixel. Grey files also load as format 1, with a grey ramp as palette. FiveBit is the
  // mode for files whose colours are stored in five-bit channels, whether in the pixels or in the
  // colour map.
  const struct { const char* name; uint32_t format; Compare mode; } fixtures[] = {
      {"tga_8_map", 1, Compare::Exact},         {"tga_8_map_rle", 1, Compare::Exact},
      {"tga_8_map_id", 1, Compare::Exact},      {"tga_8_map16", 1, Compare::FiveBit},
      {"tga_8_grey", 1, Compare::Exact},        {"tga_8_grey_rle", 1, Compare::Exact},
      {"tga_15", 3, Compare::FiveBit},          {"tga_16", 3, Compare::FiveBit},
      {"tga_16_rle", 3, Compare::FiveBit},      {"tga_24", 5, Compare::Exact},
      {"tga_24_id", 5, Compare::Exact},         {"tga_24_id_rle", 5, Compare::Exact},
      {"tga_24_rle", 5, Compare::Exact},        {"tga_24_topdown", 5, Compare::Exact},
      {"tga_24_cmap", 5, Compare::Exact},       {"tga_32", 7, Compare::Exact},
      {"tga_32_rle_topdown", 7, Compare::Exact},
  };
  for (const auto& f : fixtures) {
    std::string base = std::string("data/") + f.name;
    IAbstractFormat* used = nullptr;
    // No codec is named here, so the manager has to pick one itself and report it through the
    // second argument. The caller owns the picture.
    std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage((base + ".tga").c_str(), &used));
    ASSERT_NE(image, nullptr) << f.name;
    EXPECT_EQ(used, Tga()) << f.name;
    EXPECT_EQ(image->GetImageFormat(), f.format) << f.name;
    EXPECT_EQ(image->Width(), 13) << f.name;
    EXPECT_EQ(image->Height(), 7) << f.name;
    ExpectPixels(*image, ReadBytes(base + ".rgba"), f.mode, f.name);
  }
}

TEST(TGALoad, SixteenBitPixelsKeepBit15AsStored) {
  auto raw = LoadWith("TGA Image", "data/tga_16.tga");
  auto rle = LoadWith("TGA Image", "data/tga_16_rle.tga");
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(rle, nullptr);
  std::vector<uint8_t> file = ReadBytes("data/tga_16.tga");
  // The first stored pixel is the bottom-left one.
  EXPECT_EQ(U16At(file, 18), U16At(std::vector<uint8_t>(raw->GetLineData(6), raw->GetLineData(6) + 2), 0));
  // 26 bytes are the 13 pixels of two bytes each; padding after them is left out of the
  // comparison.
  for (int y = 0; y < 7; ++y)
    EXPECT_TRUE(std::equal(raw->GetLineData(y), raw->GetLineData(y) + 26, rle->GetLineData(y))) << y;
}

// Builds the 18 header bytes with no ID field and zero origins. Sizes are stored low byte first,
// so a width of 300 becomes 0x2C, 0x01. Types 1 and 2 are raw mapped and true-colour pictures, and
// 9, 10 and 11 are run-length coded mapped, true-colour and grey ones. Descriptor 0x20 means that
// the top row comes first.
std::vector<uint8_t> Header(uint8_t mapType, uint8_t type, uint16_t mapLength, uint8_t entryBits,
                            uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor) {
  return {0, mapType, type, 0, 0, uint8_t(mapLength), uint8_t(mapLength >> 8), entryBits, 0, 0, 0, 0,
          uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), bits, descriptor};
}

TEST(TGALoad, RunLengthPacketsAreClippedAtThePicturesEnd) {
  // 2 x 2 bottom-up 8-bit grey: a repeat packet of 128 and then more packets.
  std::vector<uint8_t> file = Header(0, 11, 0, 0, 2, 2, 8, 0);
  // 0x81 repeats 0x11 twice and fills the bottom row. 0xFF asks for 128 pixels of 0x22, but two
  // are left, so it fills the top row and stops. The bytes from 0x05 on must not be written past
  // the picture.
  file.insert(file.end(), {0x80 | 1, 0x11, 0xFF, 0x22, 0x05, 1, 2, 3, 4, 5, 6});
  std::string path = Scratch("clip.tga");
  WriteBytes(path, file);
  auto image = LoadWith("TGA Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetLineData(1)[0], 0x11);
  EXPECT_EQ(image->GetLineData(1)[1], 0x11);
  EXPECT_EQ(image->GetLineData(0)[0], 0x22);
  EXPECT_EQ(image->GetLineData(0)[1], 0x22);
  EXPECT_EQ(image->m_Palette.Red(200), 200);  // grey ramp without a colour map

  // A raw packet cut by the end of the file: the missing pixels stay 0.
  file = Header(0, 10, 0, 0, 3, 1, 24, 0x20);
  // 0x02 announces three raw pixels, nine bytes, and five follow. The second pixel therefore keeps
  // its two stored bytes and gets a 0 as its third.
  file.insert(file.end(), {0x02, 1, 2, 3, 4, 5});
  WriteBytes(path, file);
  image = LoadWith("TGA Image", path);
  ASSERT_NE(image, nullptr);
  const uint8_t expect[9] = {1, 2, 3, 4, 5, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(expect, expect + 9, image->GetLineData(0)));
}

TEST(TGALoad, RawRowsCutShortLeaveZeros) {
  // 5 x 4 24-bit raw files, both row orders, cut inside a row and at a row end. A full
  // file of 0xAA pixels is loaded and freed first, so a picture made in its memory would
  // show stale bytes where the file ends.
  for (uint8_t descriptor : {uint8_t(0), uint8_t(0x20)}) {
    // A row is 5 * 3 = 15 bytes and the picture 60. The cuts leave nothing, part of the first row,
    // exactly one row, two rows and a byte, and all but the last byte.
    for (size_t cut : {size_t(0), size_t(7), size_t(15), size_t(31), size_t(59)}) {
      SCOPED_TRACE(testing::Message() << "descriptor " << int(descriptor) << ", " << cut << " bytes");
      std::string path = Scratch("cut.tga");
      std::vector<uint8_t> full = Header(0, 2, 0, 0, 5, 4, 24, descriptor);
      full.insert(full.end(), 60, 0xAA);
      WriteBytes(path, full);
      ASSERT_NE(LoadWith("TGA Image", path), nullptr);

      std::vector<uint8_t> file = Header(0, 2, 0, 0, 5, 4, 24, descriptor);
      // Values 1 to 59 are neither 0 nor 0xAA, so stored, missing and stale bytes can be told
      // apart.
      for (size_t i = 0; i < cut; ++i) file.push_back(uint8_t(1 + i));
      WriteBytes(path, file);
      auto image = LoadWith("TGA Image", path);
      ASSERT_NE(image, nullptr);
      for (size_t i = 0; i < 60; ++i) {
        const int stored = int(i / 15);  // the stored row of byte i
        const int y = descriptor ? stored : 3 - stored;
        EXPECT_EQ(image->GetLineData(y)[i % 15], i < cut ? 1 + i : 0) << "byte " << i;
      }
    }
  }
}

TEST(TGALoad, PacketsThatCrossRowEndsInBottomUpFiles) {
  // 3 x 2 8-bit colour-mapped RLE: one repeat packet of 4 crosses from the bottom row
  // into the top row.
  std::vector<uint8_t> file = Header(1, 9, 4, 24, 3, 2, 8, 0);
  for (int i = 0; i < 4; ++i) file.insert(file.end(), {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i)});
  // 0x83 repeats index 2 four times: three pixels fill the bottom row and the fourth starts the
  // top one. 0x01 then brings two raw pixels, 3 and 1, which complete the six.
  file.insert(file.end(), {0x80 | 3, 2, 0x01, 3, 1});
  std::string path = Scratch("cross.tga");
  WriteBytes(path, file);
  auto image = LoadWith("TGA Image", path);
  ASSERT_NE(image, nullptr);
  // Listed by picture line, so the top row, stored last, comes first.
  const uint8_t expect[2][3] = {{2, 3, 1}, {2, 2, 2}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image->GetLineData(y)[x], expect[y][x]) << x << "," << y;
  EXPECT_EQ(image->m_Palette.Red(3), 90);  // blue, green, red entries
  EXPECT_EQ(image->m_Palette.Blue(3), 30);
}

TEST(TGALoad, SixteenBitMapEntriesWidenAsEveryFiveBitChannel) {
  // Each entry as stored (x1R5G5B5, bit 15 ignored) and the red, green, blue it gives: the
  // 5-bit channels widen by the one table of the system, so 16 is 131 and 31 is 255.
  struct Entry {
    uint16_t entry;
    uint8_t r, g, b;
  };
  std::vector<Entry> entries;
  for (uint32_t c = 0; c < 32; ++c) {
    const uint8_t v = WidenedFiveBits::kValue[c];
    // Odd channel values also set bit 15, which must not change the colour. For c = 31 the entry
    // is 0xFFFF and still gives 255 in all channels.
    entries.push_back({uint16_t(WidenedFiveBits::Grey555(c) | (c & 1) << 15), v, v, v});
  }
  // Grey entries look the same when channels are swapped, so three pure colours check the channel
  // order.
  entries.push_back({0x7C00, 255, 0, 0});
  entries.push_back({0x03E0, 0, 255, 0});
  entries.push_back({0x801F, 0, 0, 255});
  const uint16_t count = uint16_t(entries.size());
  // A top-down 8-bit colour-mapped file whose pixels name each entry in turn.
  std::vector<uint8_t> file = Header(1, 1, count, 16, count, 1, 8, 0x20);
  for (const auto& e : entries) file.insert(file.end(), {uint8_t(e.entry), uint8_t(e.entry >> 8)});
  for (uint16_t i = 0; i < count; ++i) file.push_back(uint8_t(i));
  std::string path = Scratch("map16.tga");
  WriteBytes(path, file);
  auto image = LoadWith("TGA Image", path);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_INDEXED8));
  for (uint16_t i = 0; i < count; ++i) {
    SCOPED_TRACE(testing::Message() << "entry " << std::hex << entries[i].entry);
    EXPECT_EQ(image->GetLineData(0)[i], i);
    EXPECT_EQ(image->m_Palette.Red(i), entries[i].r);
    EXPECT_EQ(image->m_Palette.Green(i), entries[i].g);
    EXPECT_EQ(image->m_Palette.Blue(i), entries[i].b);
  }
}

TEST(TGALoad, RefusedDepthsAndSizes) {
  std::string path = Scratch("bad.tga");
  for (uint8_t bits : {0, 1, 4, 12, 31, 48}) {
    std::vector<uint8_t> file = Header(0, 2, 0, 0, 2, 2, bits, 0);
    // 64 bytes are more than a 2 x 2 picture needs even at 48 bits per pixel (24 bytes), so the
    // refusal has to come from the depth and not from missing data.
    file.insert(file.end(), 64, 1);
    WriteBytes(path, file);
    EXPECT_EQ(LoadWith("TGA Image", path), nullptr) << int(bits);
  }
  // A zero side on either axis is refused, and so is the largest size the header can hold: 65535 *
  // 65535 * 3 is about 12.9 billion bytes, more than a 32-bit size can count.
  for (auto wh : {std::pair<int, int>{0, 5}, {5, 0}, {65535, 65535}}) {
    std::vector<uint8_t> file = Header(0, 2, 0, 0, uint16_t(wh.first), uint16_t(wh.second), 24, 0);
    file.insert(file.end(), 64, 1);
    WriteBytes(path, file);
    EXPECT_EQ(LoadWith("TGA Image", path), nullptr) << wh.first << " x " << wh.second;
  }
  // Five bytes end inside the header, so there is no complete size or depth to read.
  WriteBytes(path, {0, 0, 2, 0, 0});
  EXPECT_EQ(Tga()->Load(path.c_str()), nullptr);
  EXPECT_EQ(Tga()->Load("data/missing.tga"), nullptr);
}

TEST(TGAType, FooterOrName) {
  std::vector<uint8_t> withFooter = ReadBytes("data/tga_24_rle.tga");
  // The .dat name gives no hint, so the footer alone must identify the file.
  std::string dat = Scratch("footer.dat");
  WriteBytes(dat, withFooter);
  EXPECT_TRUE(Tga()->IsFileOfType(dat.c_str()));
  EXPECT_EQ(ImageFormatManager::Instance()->GetFormatName(dat.c_str()), "TGA Image");
  std::string plain = Scratch("plain.dat");
  WriteBytes(plain, ReadBytes("data/tga_24_id.tga"));  // netpbm writes no footer
  EXPECT_FALSE(Tga()->IsFileOfType(plain.c_str()));
  // Three meaningless bytes are accepted because of the name, and the upper-case extension counts
  // too. The type test therefore does not promise that a file loads.
  std::string anything = Scratch("Anything.TGA");
  WriteBytes(anything, {1, 2, 3});
  EXPECT_TRUE(Tga()->IsFileOfType(anything.c_str()));
  // Two bytes are shorter than a footer, so the test must cope with a file that has no room for
  // one.
  std::string tiny = Scratch("tiny.dat");
  WriteBytes(tiny, {'T', 'R'});
  EXPECT_FALSE(Tga()->IsFileOfType(tiny.c_str()));
  EXPECT_FALSE(Tga()->IsFileOfType("data/missing.tga"));  // the file must open
  EXPECT_STREQ(Tga()->GetDescription(), "TGA Image");
  EXPECT_STREQ(Tga()->GetFilter(), "*.tga");
}

TEST(TGASave, HeaderLayoutPerFormat) {
  const struct { uint32_t format; uint8_t bits; uint8_t type; } cases[] = {
      {1, 8, 1}, {3, 16, 2}, {5, 24, 2}, {6, 32, 2}, {7, 32, 2}};
  for (const auto& c : cases) {
    // Rows get four bytes of padding, which the size check below would reveal if the writer stored
    // them.
    auto image = Pattern(c.format, 13, 7, ImageData::LineSizeFor(c.format, 13) + 4);
    std::string path = Scratch("layout.tga");
    ASSERT_TRUE(Tga()->Save(path.c_str(), image.get(), nullptr)) << c.format;
    std::vector<uint8_t> b = ReadBytes(path);
    bool map = c.format == 1;
    size_t pixels = size_t(image->LineSize()) * 7;
    // The header, then 256 map entries of three bytes for the indexed format, then the bare rows.
    // The indexed picture gives 18 + 768 + 13 * 7 = 877 bytes.
    ASSERT_EQ(b.size(), 18 + (map ? 768 : 0) + pixels) << c.format;
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], map ? 1 : 0) << c.format;
    EXPECT_EQ(b[2], c.type) << c.format;
    EXPECT_EQ(U16At(b, 3), 0);
    EXPECT_EQ(U16At(b, 5), map ? 256 : 0);
    EXPECT_EQ(b[7], map ? 24 : 0);
    EXPECT_EQ(b[8], 0x00);  // x origin 256
    EXPECT_EQ(b[9], 0x01);
    EXPECT_EQ(U16At(b, 10), 0);
    EXPECT_EQ(U16At(b, 12), 13);
    EXPECT_EQ(U16At(b, 14), 7);
    EXPECT_EQ(b[16], c.bits) << c.format;
    // Descriptor 0 stands for bottom-up rows and declares no alpha bits, even for the 32-bit
    // formats.
    EXPECT_EQ(b[17], 0) << c.format;
    size_t first = 18 + (map ? 768 : 0);
    // The bottom row first, only the row's pixels.
    EXPECT_TRUE(std::equal(image->GetLineData(6), image->GetLineData(6) + image->LineSize(), b.begin() + first))
        << c.format;
    if (map) {
      // Entry 9 starts at 18 + 27 = 45. Map entries are stored blue, green, red, the reverse of
      // the palette's own order.
      EXPECT_EQ(b[18 + 3 * 9], image->m_Palette.Blue(9));
      EXPECT_EQ(b[18 + 3 * 9 + 2], image->m_Palette.Red(9));
    }
  }
}

TEST(TGASave, RoundTripsAndToolReadableFiles) {
  // Format 6 comes back as 7: both are written with 32 bits and descriptor 0, so the file does not
  // say which one it was.
  const struct { uint32_t format; uint32_t loaded; const char* name; } cases[] = {
      {1, 1, "tga_8_round.tga"}, {3, 3, "bits5_tga_16_round.tga"}, {5, 5, "tga_24_round.tga"},
      {6, 7, "rgbonly_tga_32x_round.tga"}, {7, 7, "tga_32_round.tga"}};
  for (const auto& c : cases) {
    auto image = Pattern(c.format);
    std::string path = Scratch(c.name);
    ASSERT_TRUE(ImageFormatManager::Instance()->GetFormat("TGA Image")->Save(path.c_str(), image.get(), nullptr));
    auto back = LoadWith("TGA Image", path);
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->GetImageFormat(), c.loaded) << c.name;
    for (int y = 0; y < 7; ++y)
      EXPECT_TRUE(std::equal(image->GetLineData(y), image->GetLineData(y) + image->LineSize(), back->GetLineData(y)))
          << c.name << " row " << y;
    KeepWritten(path, c.name, RGBAOf(*image));
  }
}

TEST(TGASave, AlphaFromAMask) {
  auto image = Pattern(Zor::Graphic::IF_R8G8B8);
  ImageData mask;
  ASSERT_TRUE(mask.CreateData(13, 7, Zor::Graphic::IF_A8, 16));
  for (int y = 0; y < 7; ++y) std::fill(mask.GetLineData(y), mask.GetLineData(y) + 16, uint8_t(0x80));
  std::string path = Scratch("masked.tga");
  ASSERT_TRUE(Tga()->Save(path.c_str(), image.get(), &mask));
  std::vector<uint8_t> b = ReadBytes(path);
  // The mask turns the 24-bit picture into a 32-bit file: 18 + 13 * 7 * 4 = 382 bytes, with the
  // mask value as the fourth byte of each pixel.
  ASSERT_EQ(b.size(), 18u + 13 * 7 * 4);
  EXPECT_EQ(b[16], 32);
  EXPECT_EQ(b[17], 0);
  for (size_t i = 18; i < b.size(); i += 4) ASSERT_EQ(b[i + 3], 0x80) << i;
  auto back = LoadWith("TGA Image", path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetImageFormat(), uint32_t(Zor::Graphic::IF_A8R8G8B8));
  std::vector<uint8_t> want = RGBAOf(*image);
  // The expected pixels are the picture's own colours with the alpha byte replaced by the mask
  // value.
  for (size_t i = 3; i < want.size(); i += 4) want[i] = 0x80;
  EXPECT_EQ(RGBAOf(*back), want);
  KeepWritten(path, "tga_masked.tga", want);
  // The picture itself is unchanged.
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_R8G8B8));
}

TEST(TGASave, MaskMustBeAnAlphaPictureOfTheSameSize) {
  auto image = Pattern(Zor::Graphic::IF_R8G8B8);
  std::string path = Scratch("badmask.tga");
  ImageData small;
  ASSERT_TRUE(small.CreateData(4, 4, Zor::Graphic::IF_A8));
  ImageData wrongFormat;
  ASSERT_TRUE(wrongFormat.CreateData(13, 7, Zor::Graphic::IF_INDEXED1));
  ImageData empty;
  // The three masks fail for different reasons: wrong size, right size but wrong format, and no
  // picture data at all.
  for (const ImageData* mask : {&small, &wrongFormat, &empty}) {
    EXPECT_FALSE(Tga()->Save(path.c_str(), image.get(), mask));
    // A refused save must leave no file behind, so the mask has to be checked before the file is
    // created. This holds as a test only while nothing else writes to this scratch name.
    EXPECT_FALSE(FileExists(path));
  }
}

TEST(TGASave, PaletteWithoutEntriesAndRefusedFormats) {
  auto image = Pattern(Zor::Graphic::IF_INDEXED8);
  ImageData borrowed;
  // The second picture takes the pixels but not the palette, so the writer has no entries to
  // store.
  borrowed.SetData(13, 7, 0, Zor::Graphic::IF_INDEXED8, image->m_pData);
  std::string path = Scratch("nomap.tga");
  ASSERT_TRUE(Tga()->Save(path.c_str(), &borrowed, nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 18u + 13 * 7);
  // Without entries the map flag and map length are 0 and the 768 map bytes are left out, yet the
  // type stays 1. The file is 18 + 91 = 109 bytes.
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(U16At(b, 5), 0);

  // CanSave and Save must agree on these formats, and Save must refuse before it creates the file.
  for (uint32_t format : {2u, 4u, 8u, 11u, 12u}) {
    auto refused = Pattern(format);
    EXPECT_FALSE(Tga()->CanSave(refused.get())) << format;
    std::string p = Scratch("refused.tga");
    EXPECT_FALSE(Tga()->Save(p.c_str(), refused.get(), nullptr)) << format;
    EXPECT_FALSE(FileExists(p)) << format;
  }
  EXPECT_FALSE(Tga()->CanSave(nullptr));
}

TEST(TGASave, ThirtyTwoBitFileSavesBackAsThirtyTwoBits) {
  auto image = LoadWith("TGA Image", "data/tga_32.tga");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_A8R8G8B8));
  std::string path = Scratch("resave32.tga");
  ASSERT_TRUE(ImageFormatManager::Instance()->GetFormat("TGA Image")->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  EXPECT_EQ(b[16], 32);
  EXPECT_EQ(b[17], 0);
  auto back = LoadWith("TGA Image", path);
  ASSERT_NE(back, nullptr);
  // The saved header declares no alpha bits, but the loader still takes the fourth byte as alpha,
  // so the pixels match the original decode exactly, transparency included.
  ExpectPixels(*back, ReadBytes("data/tga_32.rgba"), Compare::Exact, "resaved tga_32");
}

}  // namespace
