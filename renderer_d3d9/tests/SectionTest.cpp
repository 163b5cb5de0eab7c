// Image sections: the corners' texture pairs by turn and mirror, the drawn size, the
// alignment bits, and the texture each binds.
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "CDX9Texture.h"

// Draws image sections through the renderer against a recording device and compares the vertices
// and texture of each recorded draw with tables of expected values. The fixture supplies the
// renderer, the device and the section builder; each table row issues a call, and the draw it
// leaves is read back corner by corner in the order top-left, top-right, bottom-left,
// bottom-right. Recorded draws pile up, so the list is cleared before a call whose draw is read
// alone.
TEST_F(Drawing, SectionCornersFollowTheTurnAndMirrorTable) {
  const float L = 0.1f, R = 0.9f, T = 0.2f, B = 0.8f;
  struct Row {
    int Flags;
    float UV[4][2];  // top-left, top-right, bottom-left, bottom-right
  };
  // The low two bits count quarter turns, 0x04 swaps left and right and 0x08 swaps top and bottom,
  // with mirrors applied before turns. For 0x05 the mirror gives RT, LT, RB, LB; one turn then
  // takes corners 1, 3, 0, 2 of that, which is LT, LB, RT, RB.
  const Row rows[] = {
      {0, {{L, T}, {R, T}, {L, B}, {R, B}}},
      {1, {{R, T}, {R, B}, {L, T}, {L, B}}},
      {2, {{R, B}, {L, B}, {R, T}, {L, T}}},
      {3, {{L, B}, {L, T}, {R, B}, {R, T}}},
      {0x04, {{R, T}, {L, T}, {R, B}, {L, B}}},
      {0x08, {{L, B}, {R, B}, {L, T}, {R, T}}},
      {0x0C, {{R, B}, {L, B}, {R, T}, {L, T}}},
      {0x06, {{L, B}, {R, B}, {L, T}, {R, T}}},  // mirrored, then two turns
      {0x05, {{L, T}, {L, B}, {R, T}, {R, B}}},
      {0x101, {{R, T}, {R, B}, {L, T}, {L, B}}},  // bits above the low eight do not count
  };
  XTextureSection s = Section(nullptr, 8, 8);
  for (const Row& row : rows) {
    device.Draws.clear();
    renderer.RenderSection2d(0, 0, &s, 0xFFFFFFFF, -1, -1, row.Flags, 0.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Only().Vertex<VT>(i).U, row.UV[i][0]) << "flags " << row.Flags << " corner " << i;
      EXPECT_EQ(Only().Vertex<VT>(i).V, row.UV[i][1]) << "flags " << row.Flags << " corner " << i;
    }
    device.Draws.clear();
    // Bit 0 of the index is x and bit 1 is y, so the 3D corners come in the same order as the
    // table's pairs.
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    renderer.RenderSection3d(p[0], p[1], p[2], p[3], &s, 1, 2, 3, 4, row.Flags);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Only().Vertex<VL>(i).U, row.UV[i][0]) << "3d flags " << row.Flags;
      EXPECT_EQ(Only().Vertex<VL>(i).V, row.UV[i][1]) << "3d flags " << row.Flags;
      EXPECT_EQ(Only().Vertex<VL>(i).C, uint32_t(i + 1));
    }
  }
  // Flags -1 take the section's own.
  s.Flags = 2;
  device.Draws.clear();
  renderer.RenderSection2d(0, 0, &s, 0xFFFFFFFF, -1, -1, -1, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(0).U, R);
  EXPECT_EQ(Only().Vertex<VT>(0).V, B);
}

TEST_F(Drawing, SectionSizeTurnAndAlignment) {
  struct Row {
    int X, Y, W, H, Flags;
    int SectionW, SectionH, SectionFlags;
    float Left, Top, Right, Bottom;  // vertex positions, pixel offset included
  };
  // Every expected edge is half a pixel below the integer position. Right and bottom alignment
  // keep the given pixel inside the image: x 100 with width 20 starts at 100 - 20 + 1 = 81, hence
  // 80.5 to 100.5. Centring subtracts the integer half, so width 31 starts at 100 - 15 = 85, hence
  // 84.5.
  const Row rows[] = {
      {10, 20, -1, -1, -1, 32, 16, 0, 9.5f, 19.5f, 41.5f, 35.5f},
      {10, 20, -1, -1, 1, 32, 16, 0, 9.5f, 19.5f, 25.5f, 51.5f},   // a quarter turn
      {10, 20, -1, -1, -1, 32, 16, 3, 9.5f, 19.5f, 25.5f, 51.5f},  // its own flags
      {10, 20, 8, 4, 0, 32, 16, 0, 9.5f, 19.5f, 17.5f, 23.5f},     // a size given
      {10, 20, 8, 4, 1, 32, 16, 0, 9.5f, 19.5f, 13.5f, 27.5f},
      {100, 100, -1, -1, 0x30, 31, 31, 0, 84.5f, 84.5f, 115.5f, 115.5f},  // centred
      {100, 100, -1, -1, 0x10, 31, 31, 0, 84.5f, 99.5f, 115.5f, 130.5f},
      {100, 100, -1, -1, 0xC0, 20, 10, 0, 80.5f, 90.5f, 100.5f, 100.5f},  // right, bottom
      {100, 100, -1, -1, 0x40, 20, 10, 0, 99.5f, 90.5f, 119.5f, 100.5f},
      {-5, -5, -1, -1, 0x30, 5, 5, 0, -7.5f, -7.5f, -2.5f, -2.5f},  // halves toward zero
  };
  for (const Row& row : rows) {
    XTextureSection s = Section(nullptr, row.SectionW, row.SectionH, row.SectionFlags);
    device.Draws.clear();
    renderer.RenderSection2d(row.X, row.Y, &s, 0xFF808080, row.W, row.H, row.Flags, 0.5f);
    const Draw& d = Only();
    EXPECT_EQ(d.Vertex<VT>(0).X, row.Left) << row.Flags << " " << row.W;
    EXPECT_EQ(d.Vertex<VT>(0).Y, row.Top) << row.Flags << " " << row.W;
    EXPECT_EQ(d.Vertex<VT>(3).X, row.Right) << row.Flags << " " << row.W;
    EXPECT_EQ(d.Vertex<VT>(3).Y, row.Bottom) << row.Flags << " " << row.W;
    EXPECT_EQ(d.Vertex<VT>(3).Rhw, 0.9f);
    EXPECT_EQ(d.Vertex<VT>(2).C, 0xFF808080u);
    EXPECT_EQ(d.Vertex<VT>(1).Z, 0.5f);
  }
  XTextureSection s = Section(nullptr, 4, 4);
  device.Draws.clear();
  // The sized form takes a colour for each corner; the values 1 to 4 show which vertex gets which.
  renderer.RenderSection2dSized(0, 0, &s, 1, 2, 3, 4, -1, -1, 0, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Only().Vertex<VT>(i).C, uint32_t(i + 1));
}

TEST_F(Drawing, SectionsBindTheirTextureAndANullSectionDrawsNothing) {
  XTexture* texture = renderer.CreateTexture(4, 4, Zor::Graphic::IF_A8R8G8B8, 0, false);
  ASSERT_NE(texture, nullptr);
  XTextureSection s = Section(texture, 4, 4);
  renderer.RenderSection2d(0, 0, &s, 1, -1, -1, -1, 0.0f);
  EXPECT_EQ(Only().Texture, static_cast<CDX9Texture*>(texture)->D3DTexture);
  // A section without a texture still draws, with null bound; a null section pointer is skipped,
  // which keeps the count at two below.
  s.Texture = nullptr;
  const float p[3] = {0, 0, 0};
  renderer.RenderSection3d(p, p, p, p, &s, 1, 0, 0, 0, -1);
  ASSERT_EQ(device.Draws.size(), 2u);
  EXPECT_EQ(device.Draws[1].Texture, nullptr);
  renderer.RenderSection2d(0, 0, nullptr, 1, -1, -1, -1, 0.0f);
  renderer.RenderSection2dSized(0, 0, nullptr, 1, 0, 0, 0, -1, -1, -1, 0.0f);
  renderer.RenderSection3d(p, p, p, p, nullptr, 1, 0, 0, 0, -1);
  EXPECT_EQ(device.Draws.size(), 2u);
}
