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

// Loads one variant through the manager; withImage also takes the LoadImage path.
void LoadVariant(const std::string& path, const std::vector<uint8_t>& bytes, bool withImage,
                 const std::string& what) {
  WriteBytes(path, bytes);
  std::unique_ptr<ImageSet> set(ImageFormatManager::Instance()->LoadSet(path.c_str()));
  if (set) ExpectConsistent(*set, what);
  if (withImage) {
    std::unique_ptr<ImageData> image(ImageFormatManager::Instance()->LoadImage(path.c_str()));
    if (image) {
      EXPECT_TRUE(AbstractImageFileFormat::HasPixels(image.get())) << what;
      EXPECT_GE(image->m_BytesPerLine, image->m_LineSize) << what;
    }
  }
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

INSTANTIATE_TEST_SUITE_P(Fixtures, Malformed, ::testing::ValuesIn(kFixtures), FixtureTestName);

}  // namespace
