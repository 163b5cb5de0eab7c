// The malformed-input sweep over every codec: truncated and byte-flipped copies of each
// fixture must load cleanly or fail, never crash, hang or allocate without bound.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "imaging/AbstractImageFileFormat.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

// One row per fixture in data/. Each codec adds the rows of its own fixtures.
const char* const kFixtures[] = {
    // BMP
    "bmp_1.bmp", "bmp_4.bmp", "bmp_4_rle.bmp", "bmp_8.bmp", "bmp_8_rle.bmp",
    "bmp_8_rle_delta.bmp", "bmp_8_used16.bmp", "bmp_16_565.bmp", "bmp_16_565_v5.bmp",
    "bmp_16_555_v5.bmp", "bmp_16_plain.bmp", "bmp_24.bmp", "bmp_24_topdown.bmp", "bmp_32.bmp",
    "bmp_32_bitfields.bmp", "bmp_v4_24.bmp", "bmp_v4_8_rle.bmp", "bmp_v5_24.bmp",
    "bmp_v5_32.bmp", "bmp_v5_8_rle.bmp",
    // BTN
    "btn_13x7.btn",
    // DDS
    "dds_argb.dds", "dds_argb_mip.dds",
    // PCX
    "pcx_8.pcx", "pcx_8_netpbm.pcx", "pcx_8_nopal.pcx", "pcx_24.pcx", "pcx_24_magick.pcx",
    // TGA
    "tga_8_map.tga", "tga_8_map_rle.tga", "tga_8_map_id.tga", "tga_8_map16.tga",
    "tga_8_grey.tga", "tga_8_grey_rle.tga", "tga_15.tga", "tga_16.tga", "tga_16_rle.tga",
    "tga_24.tga", "tga_24_id.tga", "tga_24_id_rle.tga", "tga_24_rle.tga",
    "tga_24_topdown.tga", "tga_24_cmap.tga", "tga_32.tga", "tga_32_rle_topdown.tga",
    // GIF
    "gif_global.gif", "gif_transparent.gif", "gif_localonly.gif", "gif_interlaced.gif",
    "gif_anim.gif", "gif_fullcode.gif", "gif_save_key.gif", "gif_saveset.gif",
    // ICO
    "ico_odd_4.ico", "ico_odd_8.ico", "ico_odd_24.ico", "ico_even_4.ico", "ico_save_mask.ico",
    // IGF
    "igf_t1_d8.igf", "igf_t5_d16.igf", "igf_t6_d32.igf", "igf_t7_d8.igf", "igf_t1_d24.igf",
    "igf_t6_d15.igf",
    // JPEG
    "jpeg_colour.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg", "jpeg_cmyk.jpg",
    // PNG
    "png_grey1.png", "png_grey2.png", "png_grey4.png", "png_grey8.png", "png_grey16.png",
    "png_grey2_interlaced.png", "png_pal1.png", "png_pal2.png", "png_pal4.png",
    "png_pal8_trns.png", "png_greyalpha.png", "png_grey_trns.png", "png_rgb8.png",
    "png_rgb16.png", "png_rgb_interlaced.png", "png_rgba8.png", "png_rgba16.png",
};

// No variant of a small fixture may produce more pixel memory than this in one set.
constexpr int64_t kMaxSetBytes = int64_t(64) << 20;
// A load of a few-KB file that takes longer than this is taken for a hang.
constexpr uint64_t kMaxLoadMs = 3000;

// Every picture of a loaded set is fully built and its sizes agree with each other.
void ExpectConsistent(const ImageSet& set, const std::string& what) {
  ASSERT_GT(set.FrameCount(), 0u) << what;
  int64_t total = 0;
  for (const ImageSet::Frame* frame : set.m_Frames) {
    ASSERT_FALSE(frame->m_Layers.empty()) << what;
    for (const ImageSet::Layer* layer : frame->m_Layers) {
      for (const ImageData* image : {layer->m_pImage, layer->m_pMask}) {
        if (!image) continue;
        ASSERT_TRUE(AbstractImageFileFormat::HasPixels(image)) << what;
        ASSERT_EQ(image->m_LineSize, ImageData::LineSizeFor(image->GetImageFormat(), image->Width())) << what;
        ASSERT_GE(image->m_BytesPerLine, image->m_LineSize) << what;
        total += int64_t(image->m_BytesPerLine) * image->Height();
      }
      ASSERT_NE(layer->m_pImage, nullptr) << what;
    }
  }
  ASSERT_LE(total, kMaxSetBytes) << what;
}

// Loads one variant through the manager; withImage also takes the LoadImage path.
void LoadVariant(const std::string& path, const std::vector<uint8_t>& bytes, bool withImage,
                 const std::string& what) {
  WriteBytes(path, bytes);
  uint64_t start = GetTickCount64();
  std::unique_ptr<ImageSet> set(ImageFormatManager::Instance()->LoadSet(path.c_str()));
  if (set) ExpectConsistent(*set, what);
  if (withImage) {
    std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage(path.c_str()));
    if (image) {
      EXPECT_TRUE(AbstractImageFileFormat::HasPixels(image.get())) << what;
      EXPECT_GE(image->m_BytesPerLine, image->m_LineSize) << what;
    }
  }
  EXPECT_LT(GetTickCount64() - start, kMaxLoadMs) << what;
}

class Malformed : public ::testing::TestWithParam<const char*> {};

TEST_P(Malformed, TruncatedAndFlippedCopiesFailCleanlyOrLoadConsistently) {
  const std::string name = GetParam();
  QuietLog quiet;
  const std::vector<uint8_t> original = ReadBytes("data/" + name);
  ASSERT_FALSE(original.empty()) << name;
  {
    std::unique_ptr<ImageSet> set(ImageFormatManager::Instance()->LoadSet(("data/" + name).c_str()));
    ASSERT_NE(set, nullptr) << name << " must load unchanged";
    ExpectConsistent(*set, name);
  }
  // The copy keeps the extension: several codecs recognise files by name.
  const std::string path = Scratch("malformed" + name.substr(name.rfind('.')));
  const size_t size = original.size();

  // Every length inside the first 64 bytes, then 40 cuts through the rest; the first
  // cuts also go through LoadImage.
  std::vector<size_t> lengths;
  for (size_t n = 0; n < size && n < 64; ++n) lengths.push_back(n);
  for (size_t i = 1; i <= 40 && size > 64; ++i) lengths.push_back(64 + (size - 64) * i / 41);
  for (size_t k = 0; k < lengths.size(); ++k) {
    size_t n = lengths[k];
    LoadVariant(path, std::vector<uint8_t>(original.begin(), original.begin() + n), k % 4 == 0,
                name + " cut to " + std::to_string(n));
    if (HasFatalFailure()) return;
  }

  // The first 64 header bytes set to 0x00 and 0xFF and with the top bit flipped; the next
  // 96 with the top bit flipped; then 48 positions of the rest, picked by a fixed
  // generator, flipped by a varying mask.
  std::vector<uint8_t> variant = original;
  auto flip = [&](size_t at, uint8_t value) {
    variant[at] = value;
    LoadVariant(path, variant, false, name + " byte " + std::to_string(at) + " = " + std::to_string(value));
    variant[at] = original[at];
  };
  for (size_t at = 0; at < size && at < 160; ++at) {
    if (at < 64) {
      flip(at, 0x00);
      flip(at, 0xFF);
    }
    flip(at, uint8_t(original[at] ^ 0x80));
    if (HasFatalFailure()) return;
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 48 && size > 160; ++i) {
    seed = seed * 1103515245u + 12345u;
    size_t at = 160 + (seed >> 8) % (size - 160);
    flip(at, uint8_t(original[at] ^ (1u << (i % 8)) ^ (seed >> 24)));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Malformed, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
