// The pictures a real device makes of the immediate drawing through Pentarch.dll: quads,
// gradients, lines, sections, world primitives, lights across resets, text, and joined
// quads against quads drawn one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "DllHarness.h"
#include "imaging/ImageData.h"

namespace {

using DllHarness::Near;
using DllHarness::Rgb;

constexpr uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};  // TL TR BL BR

const float kUV0[2] = {0.0f, 0.0f};
class DrawingDevice3d : public DllHarness::PentarchDevice {
 protected:
  XTexture* FourColours() {
    XTexture* t = renderer->CreateTexture(2, 2, Zor::Graphic::IF_X8R8G8B8, 0, false);
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    Zor::Graphic::ImageData image;
    image.CreateData(2, 2, Zor::Graphic::IF_X8R8G8B8);
    for (int i = 0; i < 4; ++i)
      std::memcpy(image.GetLineData(i / 2) + (i % 2) * 4, &kTexels[i], 4);
    EXPECT_TRUE(renderer->CopyDataToTexture(t, &image, 0, 0));
    return t;
  }
};

// Bilinear expectation of a gradient quad at a pixel centre: the strip's diagonal runs from
// the top-right to the bottom-left corner.
uint32_t Gradient(const uint32_t c[4], float u, float v) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    float tl = float((c[0] >> shift) & 0xFF), tr = float((c[1] >> shift) & 0xFF);
    float bl = float((c[2] >> shift) & 0xFF), br = float((c[3] >> shift) & 0xFF);
    float value = (u + v <= 1.0f) ? tl + u * (tr - tl) + v * (bl - tl)
                                  : br + (1 - u) * (bl - br) + (1 - v) * (tr - br);
    out |= uint32_t(std::lround(value)) << shift;
  }
  return out;
}

}  // namespace

TEST_F(DrawingDevice3d, QuadsCoverExactlyTheirPixels) {
  auto t = Frame("draw_quad.tga", [&] {
    Plain();
    renderer->RenderQuad2d(10, 20, 30, 40, 0xFF3366CC, 0, 0, 0, 0.0f);
    renderer->RenderQuad2dFloat(99.5f, 19.5f, 10.0f, 10.0f, kUV0, kUV0, kUV0, kUV0, 0xFF00FF00,
                                0, 0, 0, 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  for (int y = 20; y < 60; ++y)
    for (int x = 10; x < 40; ++x) ASSERT_EQ(t.Pixel(x, y), 0x3366CCu) << x << "," << y;
  for (int y = 20; y < 60; ++y) {
    EXPECT_EQ(t.Pixel(9, y), 0u) << y;
    EXPECT_EQ(t.Pixel(40, y), 0u) << y;
  }
  for (int x = 10; x < 40; ++x) {
    EXPECT_EQ(t.Pixel(x, 19), 0u) << x;
    EXPECT_EQ(t.Pixel(x, 60), 0u) << x;
  }
  // The float quad takes its position as it is: 99.5 to 109.5 covers pixels 100 to 109.
  EXPECT_EQ(t.Pixel(100, 20), 0x00FF00u);
  EXPECT_EQ(t.Pixel(109, 29), 0x00FF00u);
  EXPECT_EQ(t.Pixel(99, 25), 0u);
  EXPECT_EQ(t.Pixel(110, 25), 0u);
}

TEST_F(DrawingDevice3d, FourColourQuadBlendsBetweenItsCorners) {
  const uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  auto t = Frame("draw_gradient.tga", [&] {
    Plain();
    renderer->SetState(XRenderer::RS_SHADEMODE, XRenderer::RSV_GOURAUD, 0);
    renderer->RenderQuad2d(64, 32, 128, 128, c[0], c[1], c[2], c[3], 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  for (int y = 36; y < 160; y += 9)
    for (int x = 68; x < 192; x += 9) {
      const float u = (x - 64 + 0.5f) / 128.0f, v = (y - 32 + 0.5f) / 128.0f;
      if (std::fabs(u + v - 1.0f) < 0.02f) continue;  // on the diagonal either side may win
      EXPECT_TRUE(Near(t.Pixel(x, y), Rgb(Gradient(c, u, v)), 2))
          << x << "," << y << " got " << std::hex << t.Pixel(x, y) << " want "
          << Rgb(Gradient(c, u, v));
    }
}

TEST_F(DrawingDevice3d, LinesRectanglesAndTrianglesLightTheirPixels) {
  auto t = Frame("draw_lines.tga", [&] {
    Plain();
    const int a[2] = {20, 10}, b[2] = {60, 10}, c[2] = {20, 30}, d[2] = {20, 70};
    renderer->RenderLine2d(a, b, 0xFFFF0000, 0, 0.0f);
    renderer->RenderLine2d(c, d, 0xFF00FF00, 0xFF00FF00, 0.0f);
    const int at[2] = {100, 20}, size[2] = {40, 30};
    renderer->RenderRect2d(at, size, 0xFF0000FF, 0.0f);
    const int p1[2] = {160, 100}, p2[2] = {220, 100}, p3[2] = {160, 160};
    renderer->RenderTriangle2d(p1, p2, p3, 0xFFFFFF00, 0, 0, 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  for (int x = 22; x < 58; ++x) EXPECT_EQ(t.Pixel(x, 10), 0xFF0000u) << x;
  EXPECT_EQ(t.Pixel(40, 9), 0u);
  EXPECT_EQ(t.Pixel(40, 11), 0u);
  for (int y = 32; y < 68; ++y) EXPECT_EQ(t.Pixel(20, y), 0x00FF00u) << y;
  EXPECT_EQ(t.Pixel(19, 50), 0u);
  EXPECT_EQ(t.Pixel(21, 50), 0u);
  // The outline: top row 20, bottom row 49, left column 100, right column 139.
  for (int x = 102; x < 138; ++x) {
    EXPECT_EQ(t.Pixel(x, 20), 0x0000FFu) << x;
    EXPECT_EQ(t.Pixel(x, 49), 0x0000FFu) << x;
  }
  for (int y = 22; y < 48; ++y) {
    EXPECT_EQ(t.Pixel(100, y), 0x0000FFu) << y;
    EXPECT_EQ(t.Pixel(139, y), 0x0000FFu) << y;
  }
  EXPECT_EQ(t.Pixel(120, 35), 0u);
  EXPECT_EQ(t.Pixel(120, 50), 0u);
  EXPECT_EQ(t.Pixel(140, 35), 0u);
  // The triangle fills the half above its long side.
  EXPECT_EQ(t.Pixel(165, 105), 0xFFFF00u);
  EXPECT_EQ(t.Pixel(160, 100), 0xFFFF00u);
  EXPECT_EQ(t.Pixel(185, 125), 0xFFFF00u);
  EXPECT_EQ(t.Pixel(200, 140), 0u);
  EXPECT_EQ(t.Pixel(159, 120), 0u);
}

TEST_F(DrawingDevice3d, SectionsShowTheirTexelsTurnedMirroredAndAligned) {
  XTexture* texture = FourColours();
  ASSERT_NE(texture, nullptr);
  XTextureSection s;
  s.Texture = texture;
  s.Width = 32;
  s.Height = 32;
  s.U0 = 0.0f;
  s.U1 = 1.0f;
  s.V0 = 0.0f;
  s.V1 = 1.0f;
  // Which texel shows in each quadrant (TL, TR, BL, BR) for a set of flags.
  struct Row {
    int Flags;
    int Quadrant[4];
  };
  const Row rows[] = {{0, {0, 1, 2, 3}}, {1, {1, 3, 0, 2}},    {2, {3, 2, 1, 0}},
                      {3, {2, 0, 3, 1}}, {0x04, {1, 0, 3, 2}}, {0x08, {2, 3, 0, 1}},
                      {0x0C, {3, 2, 1, 0}}, {0x06, {2, 3, 0, 1}}};
  auto t = Frame("draw_sections.tga", [&] {
    Textured();
    for (size_t i = 0; i < std::size(rows); ++i)
      renderer->RenderSection2d(8 + int(i % 5) * 48, 8 + int(i / 5) * 40, &s, 0xFFFFFFFF, -1, -1,
                                rows[i].Flags, 0.0f);
    // Centred on (40, 100) and right/bottom-aligned on (150, 150), a quarter size.
    renderer->RenderSection2d(40, 100, &s, 0xFFFFFFFF, 16, 16, 0x30, 0.0f);
    renderer->RenderSection2d(150, 150, &s, 0xFFFFFFFF, 16, 16, 0xC0, 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  for (size_t i = 0; i < std::size(rows); ++i) {
    for (int q = 0; q < 4; ++q) {
      const int x = 8 + int(i % 5) * 48 + 8 + (q & 1) * 16;
      const int y = 8 + int(i / 5) * 40 + 8 + (q >> 1) * 16;
      EXPECT_EQ(t.Pixel(x, y), Rgb(kTexels[rows[i].Quadrant[q]]))
          << "flags " << rows[i].Flags << " quadrant " << q;
    }
  }
  // Centred: pixels 32 to 47 both ways.
  EXPECT_EQ(t.Pixel(32, 92), Rgb(kTexels[0]));
  EXPECT_EQ(t.Pixel(47, 107), Rgb(kTexels[3]));
  EXPECT_EQ(t.Pixel(31, 100), 0u);
  EXPECT_EQ(t.Pixel(48, 100), 0u);
  // Right and bottom: pixels 135 to 150.
  EXPECT_EQ(t.Pixel(135, 135), Rgb(kTexels[0]));
  EXPECT_EQ(t.Pixel(150, 150), Rgb(kTexels[3]));
  EXPECT_EQ(t.Pixel(151, 145), 0u);
  EXPECT_EQ(t.Pixel(145, 151), 0u);
  EXPECT_EQ(t.Pixel(134, 145), 0u);
}

TEST_F(DrawingDevice3d, WorldPrimitivesThroughIdentityTransforms) {
  // With identity transforms world x, y in -1..1 are the viewport from left to right and
  // from bottom to top.
  auto t = Frame("draw_world.tga", [&] {
    Plain();
    const float a[3] = {-1.0f, 1.0f, 0.5f}, b[3] = {0.0f, 1.0f, 0.5f};
    const float c[3] = {-1.0f, 0.0f, 0.5f}, d[3] = {0.0f, 0.0f, 0.5f};
    renderer->RenderQuad3dFull(a, b, c, d, 0xFFFF00FF, 0, 0, 0);
    const float p1[3] = {0.25f, -0.25f, 0.5f}, p2[3] = {0.75f, -0.25f, 0.5f};
    const float p3[3] = {0.25f, -0.75f, 0.5f};
    renderer->RenderTriangle3d(p1, p2, p3, 0xFF00FFFF, 0, 0);
    const float l1[3] = {-0.5f, -0.5f, 0.5f}, l2[3] = {-0.5f, -0.9f, 0.5f};
    renderer->RenderLine3d(l1, l2, 0xFFFFFFFF, 0);
  });
  ASSERT_EQ(t.Width, kWidth);
  EXPECT_EQ(t.Pixel(10, 10), 0xFF00FFu);    // the top-left quarter
  EXPECT_EQ(t.Pixel(120, 90), 0xFF00FFu);
  EXPECT_EQ(t.Pixel(136, 10), 0u);
  EXPECT_EQ(t.Pixel(10, 106), 0u);
  EXPECT_EQ(t.Pixel(170, 125), 0x00FFFFu);  // the triangle's right-angle corner region
  EXPECT_EQ(t.Pixel(215, 160), 0u);
  uint32_t line = 0;
  for (int x = 62; x <= 66; ++x) line |= t.Pixel(x, 160);
  EXPECT_EQ(line, 0xFFFFFFu);
}

// The lights, the material and the lighting states set once at the start are what every
// reset restores: a lit quad is as bright after many size changes as before them.
TEST_F(DrawingDevice3d, LightsAndMaterialOutlastEveryReset) {
  tLight light = {};
  light.Type = LIGHT_DIRECTIONAL;
  light.Diffuse = 0xFFC0C0C0;
  light.Ambient = 0xFF101010;
  light.Direction[0] = 0.75f;
  light.Direction[1] = -0.75f;
  light.Direction[2] = 2.0f;
  ASSERT_TRUE(renderer->SetLight(0, &light));
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 0);
  light.Diffuse = 0xFF101010;
  light.Ambient = 0xFF707070;
  light.Direction[2] = -2.0f;
  ASSERT_TRUE(renderer->SetLight(1, &light));
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1);
  tMaterial material = {};
  material.Ambient = 0xFF404040;
  ASSERT_TRUE(renderer->SetMaterial(&material));
  renderer->SetState(XRenderer::RS_AMBIENT, static_cast<XRenderer::eStateValue>(0xFF404040u), 0);
  auto lit = [&](const char* name, int w = kWidth, int h = kHeight) {
    return Frame(
        name,
        [&] {
          Plain();
          renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_TRUE, 0);
          const float a[3] = {-1.0f, 1.0f, 0.5f}, b[3] = {1.0f, 1.0f, 0.5f};
          const float c[3] = {-1.0f, -1.0f, 0.5f}, d[3] = {1.0f, -1.0f, 0.5f};
          renderer->RenderQuad3dFull(a, b, c, d, 0xFFFFFFFF, 0, 0, 0);
          renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
        },
        w, h);
  };
  const auto before = lit("draw_lit_before.tga");
  ASSERT_EQ(before.Width, kWidth);
  const uint32_t centre = before.Pixel(kWidth / 2, kHeight / 2);
  ASSERT_GT(centre & 0xFF, 0x20u) << std::hex << centre;
  for (int i = 0; i < 12; ++i) {
    DllHarness::SetClientSize(window, i % 2 ? kWidth : kWidth - 32, i % 2 ? kHeight : kHeight - 24);
    DllHarness::Pump();
    ASSERT_TRUE(renderer->OnResize()) << i;
    // A frame between the resets, as the game draws one: lit as the first.
    const int w = i % 2 ? kWidth : kWidth - 32, h = i % 2 ? kHeight : kHeight - 24;
    const auto between = lit("draw_lit_between.tga", w, h);
    ASSERT_EQ(between.Width, w);
    EXPECT_TRUE(DllHarness::Near(between.Pixel(w / 2, h / 2), centre, 2))
        << i << ": " << std::hex << between.Pixel(w / 2, h / 2);
  }
  const auto after = lit("draw_lit_after.tga");
  ASSERT_EQ(after.Width, kWidth);
  EXPECT_TRUE(DllHarness::Near(after.Pixel(kWidth / 2, kHeight / 2), centre, 2))
      << std::hex << after.Pixel(kWidth / 2, kHeight / 2) << " after, " << centre << " before";
}

// The letters' shapes come from Wine's GUI font, so only where ink lands is checked.
TEST_F(DrawingDevice3d, TextGoesThroughTheFontIntoItsBands) {
  XFont* font = renderer->CreateDefaultFont();
  ASSERT_NE(font, nullptr);
  const int length = font->TextLength("WWWW");
  const int height = font->TextHeight(nullptr);
  ASSERT_GT(length, 8);
  ASSERT_GT(height, 4);
  auto t = Frame("draw_text.tga", [&] {
    Plain();
    renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
    renderer->RenderText(font, 10, 10, "WWWW", 0xFFFFFFFF, 0.0f);
    renderer->RenderTextScaled(font, 10, 60, "WWWW", 2.0f, 2.0f, 0xFFFFFFFF, 0, 0, 0, 0.0f);
    renderer->RenderText(font, 10, 150, nullptr, 0xFFFFFFFF, 0.0f);
    renderer->RenderText(nullptr, 10, 150, "WWWW", 0xFFFFFFFF, 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  // Ink inside a band, nothing right of it or below the last band.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += t.Pixel(x, y) != 0;
    return n;
  };
  const int plain = inked(10, 10, 10 + length, 10 + height);
  const int scaled = inked(10, 60, 10 + 2 * length, 60 + 2 * height);
  EXPECT_GT(plain, 10);
  EXPECT_GT(scaled, 3 * plain);  // four times the area, give or take the spacing
  EXPECT_EQ(inked(10 + length + 2, 0, kWidth, 50), 0);
  EXPECT_EQ(inked(0, 60 + 2 * height + 2, kWidth, kHeight), 0);
  EXPECT_EQ(inked(0, 0, 8, kHeight), 0);
}

// Quads joined into one strip must light exactly the pixels, in exactly the colours, that
// they light drawn one at a time: overlapping, blended, filtered, scaled off whole pixels
// and turned. A viewport set again between the quads sends each one alone.
TEST_F(DrawingDevice3d, JoinedQuadsGiveThePixelsOfQuadsDrawnOneByOne) {
  XTexture* texture = FourColours();
  ASSERT_NE(texture, nullptr);
  XTextureSection section;
  section.Texture = texture;
  section.Width = 19;
  section.Height = 13;
  section.U0 = 0.1f;
  section.U1 = 0.85f;
  section.V0 = 0.05f;
  section.V1 = 0.9f;
  auto scene = [&](bool alone) {
    return [&, alone] {
      Textured();
      renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
      renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_LINEAR, 0);
      renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_LINEAR, 0);
      renderer->SetTexture(0, texture);
      renderer->Set2dScale(1.37f, 0.83f);
      renderer->Set2dOrigin(3.25f, 1.5f);
      auto apart = [&] {
        if (!alone) return;
        const tViewport v = renderer->GetViewport();
        renderer->SetViewport(&v);
      };
      for (int i = 0; i < 24; ++i) {
        const uint32_t colour = (0x60u + 0x07u * uint32_t(i)) << 24 | (0x00FFFFFFu >> (i % 3) * 4);
        const float uv[4][2] = {{0.03f * i, 0.0f}, {1.0f, 0.02f * i}, {0.0f, 1.0f - 0.01f * i}, {0.9f, 1.0f}};
        renderer->RenderQuad2dUV(7 * i, 5 * (i % 7), 23 + i, 17 + 2 * (i % 5), uv[0], uv[1], uv[2], uv[3],
                                 colour, i % 2 ? 0xFF20A040u : 0u, i % 2 ? 0x8040C0FFu : 0u,
                                 i % 2 ? 0xC0FF8000u : 0u, 0.0f);
        apart();
        renderer->RenderQuad2dFloat(3.3f + 9.7f * i, 90.6f + 2.2f * (i % 4), 14.4f, 11.9f, uv[0], uv[1],
                                    uv[2], uv[3], colour, 0, 0, 0, 0.0f);
        apart();
        const float p1[2] = {150.25f + i, 20.0f + 3 * i}, p2[2] = {190.5f + i, 24.75f + 3 * i};
        const float p3[2] = {146.0f + i, 45.5f + 3 * i}, p4[2] = {187.75f + 2 * i, 52.0f + 3 * i};
        renderer->RenderQuad2dCorners(p1, p2, p3, p4, uv[0], uv[1], uv[2], uv[3], colour, 0, 0, 0, 0.0f);
        apart();
        renderer->RenderSection2d(11 * (i % 8), 130 + 9 * (i / 8), &section, colour, -1, -1, i % 16, 0.0f);
        apart();
      }
      renderer->Set2dScale(1.0f, 1.0f);
      renderer->Set2dOrigin(0.0f, 0.0f);
    };
  };
  const auto joined = Frame("draw_joined.tga", scene(false));
  const auto alone = Frame("draw_alone.tga", scene(true));
  ASSERT_EQ(joined.Width, kWidth);
  ASSERT_EQ(alone.Width, kWidth);
  int lit = 0, different = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      lit += joined.Pixel(x, y) != 0;
      if (joined.Pixel(x, y) != alone.Pixel(x, y) && different++ < 5)
        ADD_FAILURE() << x << "," << y << ": " << std::hex << joined.Pixel(x, y) << " joined, "
                      << alone.Pixel(x, y) << " alone";
    }
  EXPECT_EQ(different, 0);
  EXPECT_GT(lit, kWidth * kHeight / 4);
}
