// Screenshots of 16-bit back buffers: every 5-bit channel widens by the one table of the
// imaging library, so a screenshot shows the colours a picture read back would show.
#include <gtest/gtest.h>

#include <vector>

#include "CDX9RenderClass.h"
#include "WidenedFiveBits.h"

namespace {

// One row of 32 pixels, channel c at pixel c; the pixels as the TGA's blue, green, red.
std::vector<uint8_t> Encoded(D3DFORMAT format, uint16_t (*pixel)(uint32_t)) {
  std::vector<uint8_t> bits;
  for (uint32_t c = 0; c < 32; ++c) {
    const uint16_t p = pixel(c);
    bits.push_back(uint8_t(p));
    bits.push_back(uint8_t(p >> 8));
  }
  std::vector<uint8_t> out;
  EXPECT_TRUE(CDX9RenderClass::EncodeScreenshot(bits.data(), int(bits.size()), 32, 1, format, out));
  EXPECT_EQ(out.size(), 18u + 3 * 32);
  out.erase(out.begin(), out.begin() + 18);
  return out;
}

}  // namespace

TEST(ScreenshotChannels, FiveBitChannelsWidenByTheOneTable) {
  using WidenedFiveBits::kValue;
  const struct {
    D3DFORMAT format;
    uint16_t (*pixel)(uint32_t);
    bool greenToo;
  } cases[] = {
      {D3DFMT_X1R5G5B5, [](uint32_t c) { return WidenedFiveBits::Grey555(c); }, true},
      {D3DFMT_A1R5G5B5, [](uint32_t c) { return uint16_t(WidenedFiveBits::Grey555(c) | 0x8000); },
       true},
      {D3DFMT_R5G6B5, [](uint32_t c) { return WidenedFiveBits::RedBlue565(c); }, false},
  };
  for (const auto& k : cases) {
    const std::vector<uint8_t> out = Encoded(k.format, k.pixel);
    ASSERT_EQ(out.size(), 3u * 32);
    for (uint32_t c = 0; c < 32; ++c) {
      SCOPED_TRACE(testing::Message() << "format " << k.format << ", channel " << c);
      EXPECT_EQ(out[3 * c], kValue[c]);  // blue
      EXPECT_EQ(out[3 * c + 1], k.greenToo ? kValue[c] : 0);
      EXPECT_EQ(out[3 * c + 2], kValue[c]);  // red
    }
  }
}
