// Tests of the DDS codec: A8R8G8B8 files from ImageMagick, the refused layouts and their
// log lines, and the save that writes nothing.
#include "FormatDDS.h"

#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

IAbstractFormat* Dds() { return Codec("DDS Image"); }

TEST(DDSLoad, ArgbFileMatchesTheToolsDecode) {
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage("data/dds_argb.dds", &used));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(used, Dds());
  EXPECT_EQ(image->GetImageFormat(), uint32_t(Zor::Graphic::IF_A8R8G8B8));
  EXPECT_EQ(image->Width(), 13);
  EXPECT_EQ(image->Height(), 7);
  ExpectPixels(*image, ReadBytes("data/dds_argb.rgba"), Compare::Exact, "dds_argb");
}

TEST(DDSLoad, MipmappedFileGivesItsTopLevel) {
  std::unique_ptr<ImageSet> set(Dds()->Load("data/dds_argb_mip.dds"));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->FrameCount(), 1u);
  ImageData* image = set->m_Frames[0]->m_Layers[0]->m_pImage;
  EXPECT_EQ(set->m_Frames[0]->m_Layers[0]->m_pMask, nullptr);
  ASSERT_EQ(image->Width(), 16);
  ASSERT_EQ(image->Height(), 8);
  ExpectPixels(*image, ReadBytes("data/dds_argb_mip.rgba"), Compare::Exact, "dds_argb_mip");
}

TEST(DDSLoad, RefusedLayoutsLogWhy) {
  const struct {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      {"data/dds_dxt1.dds",
       {"Im Moment nicht unterst\xFC" "tztes DDS-Format FourCC (4) = (DXT1).\n\n"}},
      {"data/dds_indexed.dds",
       {"Indexed to 8\n\n", "Im Moment nicht unterst\xFC" "tztes DDS-Format.\n\n"}},
      {"data/dds_rgb24.dds", {"rgb\n\n", "Im Moment nicht unterst\xFC" "tztes DDS-Format.\n\n"}},
  };
  for (const auto& c : cases) {
    TestSupport::LogCapture log;
    EXPECT_EQ(LoadWith("DDS Image", c.file), nullptr) << c.file;
    EXPECT_EQ(log.Lines(), c.lines) << c.file;
    // 8-bit text like every other message: the u is the one byte 0xFC, not UTF-8's two.
    for (const std::string& line : log.Lines()) {
      if (line.find("DDS-Format") == std::string::npos) continue;
      EXPECT_NE(line.find("nicht unterst\xFC" "tztes"), std::string::npos) << c.file;
      EXPECT_EQ(line.find("\xC3"), std::string::npos) << c.file;
    }
  }
  // No flag the reader knows: the flags in hexadecimal.
  std::vector<uint8_t> b = ReadBytes("data/dds_argb.dds");
  b[80] = 0x02;  // alpha only
  std::string path = Scratch("alpha_only.dds");
  WriteBytes(path, b);
  TestSupport::LogCapture log;
  EXPECT_EQ(LoadWith("DDS Image", path), nullptr);
  EXPECT_TRUE(log.Contains("Im Moment nicht unterst\xFC" "tztes DDS-Format (2).\n"));
}

TEST(DDSLoad, HeaderSizeAndMasksAreChecked) {
  std::vector<uint8_t> good = ReadBytes("data/dds_argb.dds");
  ASSERT_GT(good.size(), 128u);
  std::string path = Scratch("bad.dds");
  {
    std::vector<uint8_t> b = good;
    b[4] = 123;
    WriteBytes(path, b);
    TestSupport::LogCapture log;
    EXPECT_EQ(LoadWith("DDS Image", path), nullptr);
    EXPECT_TRUE(log.Lines().empty());
  }
  for (size_t at : {92u, 104u}) {  // red mask, alpha mask
    std::vector<uint8_t> b = good;
    b[at] ^= 0x01;
    WriteBytes(path, b);
    EXPECT_EQ(LoadWith("DDS Image", path), nullptr) << at;
  }
  // Sizes of 2^31 and more, and sizes the file cannot hold.
  for (uint32_t height : {0x80000000u, 0xFFFFFFFFu, 400000u}) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(height >> (8 * i));
    WriteBytes(path, b);
    EXPECT_EQ(LoadWith("DDS Image", path), nullptr) << height;
  }
  // Cut inside the header.
  WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + 100));
  EXPECT_EQ(LoadWith("DDS Image", path), nullptr);
  // Cut inside the pixels: the rest stays zero.
  WriteBytes(path, std::vector<uint8_t>(good.begin(), good.begin() + 128 + 52 * 3));
  auto image = LoadWith("DDS Image", path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetLineData(6)[0], 0);
  EXPECT_EQ(image->GetLineData(0)[0], good[128]);
}

// The format has no writer here: a save that writes nothing answers false, so the manager
// never reports a saved file for the formats only this codec accepts.
TEST(DDSSave, WritesNothingAndSaysSo) {
  std::string path = Scratch("never.dds");
  for (uint32_t format : {1u, 5u, 7u, 8u}) {
    auto image = Pattern(format);
    EXPECT_TRUE(Dds()->CanSave(image.get())) << format;
    EXPECT_FALSE(Dds()->Save(path.c_str(), image.get(), nullptr)) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  EXPECT_TRUE(Dds()->CanSave(nullptr));
  EXPECT_TRUE(Dds()->IsFileOfType("data/dds_argb.dds"));
  EXPECT_FALSE(Dds()->IsFileOfType("data/bmp_24.bmp"));
  EXPECT_FALSE(Dds()->IsFileOfType("data/missing.dds"));
  EXPECT_STREQ(Dds()->GetDescription(), "DDS Image");
  EXPECT_STREQ(Dds()->GetFilter(), "*.dds");
}

}  // namespace
