// Tests of the BTN codec: the built-in palette, loading by name, short files and round trips.
#include "FormatBTN.h"

#include <gtest/gtest.h>

#include "CodecTestSupport.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

// Exercises one codec both directly and through the format manager, with files written byte by
// byte into a scratch folder plus one stored fixture. The bytes used here are a little-endian
// 16-bit width and height followed by one index byte per pixel, with no colours in the file.
// Loading therefore has to supply a palette, and saving drops the one the picture carries. Btn()
// fetches the codec by its description, the same key LoadWith uses.
IAbstractFormat* Btn() { return Codec("BTN Image"); }

TEST(BTNLoad, FixtureMatchesTheToolsPaletteLookup) {
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage("data/btn_13x7.btn", &used));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(used, Btn());
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_INDEXED8));
  EXPECT_EQ(image->Width(), 13);
  EXPECT_EQ(image->Height(), 7);
  ExpectPixels(*image, ReadBytes("data/btn_13x7.rgba"), Compare::Exact, "btn_13x7");
}

TEST(BTNLoad, TwoPixelFileAndPaletteEntries) {
  std::string path = Scratch("two.btn");
  // Width 2, height 1, then the indices 7 and 15.
  WriteBytes(path, {0x02, 0x00, 0x01, 0x00, 0x07, 0x0F});
  auto image = LoadWith("BTN Image", path);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width(), 2);
  ASSERT_EQ(image->Height(), 1);
  EXPECT_EQ(image->GetLineData(0)[0], 7);
  EXPECT_EQ(image->GetLineData(0)[1], 15);
  const Palette& p = image->m_Palette;
  ASSERT_EQ(p.Count(), 256u);
  // Expected levels are six-bit values times four: 42 gives 168, 63 gives 252, and 10 gives 40 for
  // entry 223.
  EXPECT_EQ(p.Red(7), 168);
  EXPECT_EQ(p.Green(7), 168);
  EXPECT_EQ(p.Blue(7), 168);
  EXPECT_EQ(p.Red(15), 252);
  EXPECT_EQ(p.Blue(15), 252);
  EXPECT_EQ(p.Red(255) | p.Green(255) | p.Blue(255), 0);
  EXPECT_EQ(p.Red(254), 252);
  EXPECT_EQ(p.Green(254) | p.Blue(254), 0);
  EXPECT_EQ(p.Red(1) | p.Green(1), 0);
  EXPECT_EQ(p.Blue(1), 168);
  EXPECT_EQ(p.Red(119), 0);     // 0,63,63
  EXPECT_EQ(p.Green(119), 252);
  EXPECT_EQ(p.Red(141), 64);    // 16,16,63
  EXPECT_EQ(p.Red(223), 40);    // 10,8,3
  EXPECT_EQ(p.Blue(223), 12);
  // Every entry: a checksum over the table as the fixture script holds it.
  uint32_t sum = 0;
  // Multiplying by 31 at each step makes the result depend on the order of the entries, and the
  // weights 3, 5 and 7 make swapped channels show. The sum wraps modulo 2^32, which is well
  // defined for uint32_t.
  for (uint32_t i = 0; i < 256; ++i) sum = sum * 31 + p.Red(i) * 3u + p.Green(i) * 5u + p.Blue(i) * 7u + i;
  EXPECT_EQ(sum, 3988988636u);
}

TEST(BTNLoad, ShortFileAndEmptyFile) {
  std::string path = Scratch("short.btn");
  // A 3 x 2 picture needs six indices but only two follow the header; the load still succeeds and
  // the rest read as 0.
  WriteBytes(path, {0x03, 0x00, 0x02, 0x00, 0x05, 0x06});
  auto image = LoadWith("BTN Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetLineData(0)[1], 6);
  EXPECT_EQ(image->GetLineData(0)[2], 0);
  EXPECT_EQ(image->GetLineData(1)[0], 0);

  WriteBytes(path, {});
  EXPECT_EQ(LoadWith("BTN Image", path), nullptr);
  // A width of 0 is refused even though pixel bytes follow.
  WriteBytes(path, {0x00, 0x00, 0x05, 0x00, 1, 2, 3});
  EXPECT_EQ(LoadWith("BTN Image", path), nullptr);
  // 65535 x 65535 from a six-byte file is refused before anything is allocated.
  WriteBytes(path, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
  EXPECT_EQ(LoadWith("BTN Image", path), nullptr);
}

TEST(BTNType, ByNameOnly) {
  EXPECT_TRUE(Btn()->IsFileOfType("b.btn"));
  EXPECT_TRUE(Btn()->IsFileOfType("B.BtN"));
  // No dot is needed: the bare name "btn" passes, while "tn" and the empty name are too short to
  // match.
  EXPECT_TRUE(Btn()->IsFileOfType("btn"));
  EXPECT_FALSE(Btn()->IsFileOfType("b.bt"));
  EXPECT_FALSE(Btn()->IsFileOfType("tn"));
  EXPECT_FALSE(Btn()->IsFileOfType(""));
  // The codec also insists on the name when asked to load.
  std::string path = Scratch("named.bin");
  // The content is a valid 1 x 1 picture, so only the name can cause the refusal.
  WriteBytes(path, {0x01, 0x00, 0x01, 0x00, 0x09});
  EXPECT_EQ(Btn()->Load(path.c_str()), nullptr);
  EXPECT_STREQ(Btn()->GetDescription(), "BTN Image");
  EXPECT_STREQ(Btn()->GetFilter(), "*.btn");
}

TEST(BTNSave, RoundTripKeepsIndicesAndUsesTheBuiltInPalette) {
  // A padded pitch: the header gives the width, so the rows must be width bytes.
  auto image = Pattern(Zor::Graphic::IF_INDEXED8, 13, 7, 16);
  std::string path = Scratch("round.btn");
  ASSERT_TRUE(Btn()->Save(path.c_str(), image.get(), nullptr));
  std::vector<uint8_t> b = ReadBytes(path);
  // 4 + 91 = 95 bytes; writing whole 16-byte rows would give 116.
  ASSERT_EQ(b.size(), 4u + 13 * 7);
  EXPECT_EQ(U16At(b, 0), 13);
  EXPECT_EQ(U16At(b, 2), 7);
  auto back = LoadWith("BTN Image", path);
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 7; ++y)
    EXPECT_TRUE(std::equal(image->GetLineData(y), image->GetLineData(y) + 13, back->GetLineData(y))) << y;
  EXPECT_EQ(back->m_Palette.Red(7), 168);  // not the picture's own palette
  // Pattern sets red to 3 x 7 = 21 here, so 168 can only come from loading.
  EXPECT_NE(image->m_Palette.Red(7), 168);
  KeepWritten(path, "btn_round.btn", RGBAOf(*back));
}

TEST(BTNSave, RefusesWhatTheFormatCannotHold) {
  std::string path = Scratch("refused.btn");
  // These are 24-bit, 4-bit, 1-bit and 32-bit pictures. Scratch removed any earlier file, so one
  // found afterwards would have been created by the refused save.
  for (uint32_t format : {5u, 11u, 12u, 7u}) {
    auto image = Pattern(format);
    EXPECT_FALSE(Btn()->CanSave(image.get())) << format;
    EXPECT_FALSE(Btn()->Save(path.c_str(), image.get(), nullptr)) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  // 70000 does not fit the 16-bit width field, which ends at 65535; cut to 16 bits it would read
  // back as 4464.
  auto wide = Pattern(Zor::Graphic::IF_INDEXED8, 70000, 1);
  EXPECT_FALSE(Btn()->Save(path.c_str(), wide.get(), nullptr));
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
