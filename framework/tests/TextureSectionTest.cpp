// XTextureSection: UVs from the pixel rectangle and the corner coordinates for every flag value.
#include <gtest/gtest.h>

#include <string>

#include "interfaces/XTexture.h"
#include "interfaces/XTextureSection.h"

namespace {

// Edges are pixel positions divided by the texture's size. In the first row U0 = 32 / 128 = 0.25,
// U1 = (32 + 32) / 128 = 0.5 and V1 = 16 / 64 = 0.25. The last row has an empty rectangle, so both
// edges meet at 8 / 32 = 0.25.
TEST(TextureSectionUV, FromThePixelRectangle) {
  struct Case {
    int textureWidth, textureHeight, x, y, width, height;
    float u0, u1, v0, v1;
  };
  const Case cases[] = {
      {128, 64, 32, 0, 32, 16, 0.25f, 0.5f, 0.0f, 0.25f},
      {64, 64, 16, 0, 16, 16, 0.25f, 0.5f, 0.0f, 0.25f},
      {256, 128, 0, 96, 256, 32, 0.0f, 1.0f, 0.75f, 1.0f},
      {32, 32, 8, 8, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    XTexture texture;
    texture.Width = c.textureWidth;
    texture.Height = c.textureHeight;
    XTextureSection section;
    section.Texture = &texture;
    section.X = c.x;
    section.Y = c.y;
    section.Width = c.width;
    section.Height = c.height;
    section.UpdateUV();
    EXPECT_FLOAT_EQ(section.U0, c.u0) << c.textureWidth << " " << c.x;
    EXPECT_FLOAT_EQ(section.U1, c.u1) << c.textureWidth << " " << c.x;
    EXPECT_FLOAT_EQ(section.V0, c.v0) << c.textureHeight << " " << c.y;
    EXPECT_FLOAT_EQ(section.V1, c.v1) << c.textureHeight << " " << c.y;
  }
}

TEST(TextureSectionUV, WithoutTextureAllZero) {
  XTextureSection section;
  section.X = 5;
  section.Width = 10;
  // Start away from zero, so the test passes only if UpdateUV writes the zeros itself instead of
  // leaving the old values.
  section.U0 = section.U1 = section.V0 = section.V1 = 0.5f;
  section.UpdateUV();
  EXPECT_EQ(section.U0, 0.0f);
  EXPECT_EQ(section.U1, 0.0f);
  EXPECT_EQ(section.V0, 0.0f);
  EXPECT_EQ(section.V1, 0.0f);
}

// The low two bits of the flags select the turn, 4 mirrors horizontally and 8 vertically, so the
// table reads as row flags / 4, column flags % 4. Flags 5 is row 1, column 1: "ACBD".
TEST(TextureSectionCorners, EveryFlagValue) {
  // Corner letters: A = (U0, V0), B = (U1, V0), C = (U0, V1), D = (U1, V1); each row gives
  // what top-left, top-right, bottom-left and bottom-right receive.
  const char* expected[16] = {
      "ABCD", "BDAC", "DCBA", "CADB",  // turns only
      "BADC", "ACBD", "CDAB", "DBCA",  // mirrored horizontally
      "CDAB", "DBCA", "BADC", "ACBD",  // mirrored vertically
      "DCBA", "CADB", "ABCD", "BDAC",  // both mirrors
  };
  XTextureSection section;
  section.U0 = 0.1f;
  section.U1 = 0.9f;
  section.V0 = 0.2f;
  section.V1 = 0.8f;
  for (uint32_t flags = 0; flags < 16; ++flags) {
    section.Flags = flags;
    float uv[4][2];
    section.GetCornerUV(uv);
    std::string got;
    for (auto& corner : uv) {
      // Exact comparison works because the corners must be copies of the section's values, not
      // results of arithmetic. The two asserts below stop a stray value from passing as left or
      // top.
      const bool right = corner[0] == 0.9f;
      const bool bottom = corner[1] == 0.8f;
      ASSERT_TRUE(right || corner[0] == 0.1f);
      ASSERT_TRUE(bottom || corner[1] == 0.2f);
      got += static_cast<char>('A' + (right ? 1 : 0) + (bottom ? 2 : 0));
    }
    EXPECT_EQ(got, expected[flags]) << "flags " << flags;
  }
}

TEST(TextureSectionCorners, DisplaySizeFollowsQuarterTurns) {
  XTextureSection section;
  section.Width = 40;
  section.Height = 10;
  for (uint32_t flags = 0; flags < 16; ++flags) {
    section.Flags = flags;
    // Only the turn bits count; mirrors keep the size. Flags 5 has turn 1, so 40 x 10 shows as 10
    // x 40.
    const bool sideways = (flags & 3) == 1 || (flags & 3) == 3;
    EXPECT_EQ(section.DisplayWidth(), sideways ? 10 : 40) << flags;
    EXPECT_EQ(section.DisplayHeight(), sideways ? 40 : 10) << flags;
  }
}

}  // namespace
