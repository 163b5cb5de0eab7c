// Screen-space quads joined into strips: they wait, reach the device as one strip, go
// first when anything else comes, are drawn alone while the fill is not solid; a bound
// texture is not bound again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "imaging/ImageData.h"
#include "CDX9Texture.h"

namespace {

// The corners a quad at (x, y) of size 4 x 4 and colour c gets drawn alone.
void ExpectQuadAt(const DrawingDevice::tQuad& quad, int x, int y, uint32_t c) {
  const float left = x - 0.5f, top = y - 0.5f;
  const float corner[4][2] = {{left, top}, {left + 4, top}, {left, top + 4}, {left + 4, top + 4}};
  for (int i = 0; i < 4; ++i) {
    const VT v = quad.Vertex<VT>(i);
    EXPECT_EQ(v.X, corner[i][0]) << x << " corner " << i;
    EXPECT_EQ(v.Y, corner[i][1]) << x << " corner " << i;
    EXPECT_EQ(v.C, c) << x << " corner " << i;
  }
}

bool SameVertex(const Draw& d, size_t a, size_t b) {
  return std::memcmp(&d.Bytes[a * d.Stride], &d.Bytes[b * d.Stride], d.Stride) == 0;
}

}  // namespace

TEST_F(Drawing, QuadsWaitAndReachTheDeviceAsOneStripWithEachQuadOnAnEvenVertex) {
  XTexture* texture = renderer.CreateTexture(4, 4, Zor::Graphic::IF_A8R8G8B8, 0, false);
  ASSERT_NE(texture, nullptr);
  XTextureSection section = Section(texture, 4, 4);
  renderer.RenderQuad2d(10, 10, 4, 4, 0xFF000001, 0, 0, 0, 0.0f);
  renderer.RenderQuad2d(20, 10, 4, 4, 0xFF000002, 0, 0, 0, 0.0f);
  const float f[2] = {0, 0};
  renderer.RenderQuad2dFloat(29.5f, 9.5f, 4, 4, f, f, f, f, 0xFF000003, 0, 0, 0, 0.0f);
  EXPECT_TRUE(device.Draws.empty());
  renderer.EndScene();
  ASSERT_EQ(device.Draws.size(), 1u);
  const Draw& strip = device.Draws[0];
  EXPECT_EQ(strip.Type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(strip.Fvf, 0x144u);
  EXPECT_EQ(strip.Stride, 28u);
  EXPECT_EQ(strip.Count, 4u + 6u + 6u - 2u);
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 3u);
  for (size_t k = 0; k < quads.size(); ++k) {
    EXPECT_EQ(quads[k].First % 2, 0u) << k;
    ExpectQuadAt(quads[k], 10 + 10 * int(k), 10, 0xFF000001u + uint32_t(k));
  }
  // The joins repeat the last corner before and the first corner after: the triangles
  // over them have no area.
  for (size_t join : {4u, 10u}) {
    EXPECT_TRUE(SameVertex(strip, join, join - 1)) << join;
    EXPECT_TRUE(SameVertex(strip, join + 1, join + 2)) << join;
  }

  // Sections and text of one texture join as well; a texture bound again is no change.
  device.Draws.clear();
  renderer.RenderSection2d(0, 0, &section, 1, -1, -1, -1, 0.0f);
  renderer.SetTexture(0, texture);
  renderer.RenderSection2d(8, 0, &section, 1, -1, -1, -1, 0.0f);
  renderer.SetRenderMode(XRenderer::RM_TEXTURED);
  renderer.SetRenderMode(XRenderer::RM_TEXTURED);  // the states are as they were: no change
  renderer.RenderSection2d(16, 0, &section, 1, -1, -1, -1, 0.0f);
  renderer.FlushQuads();
  EXPECT_EQ(device.Quads().size(), 2u + 1u);
  ASSERT_EQ(device.Draws.size(), 2u);  // the first mode change drew the two before it
  EXPECT_EQ(device.Draws[0].Texture, static_cast<CDX9Texture*>(texture)->D3DTexture);

  // A long run is drawn in several strips, none of them beyond the limit.
  device.Draws.clear();
  for (int i = 0; i < 3000; ++i) renderer.RenderQuad2d(i % 300, i / 300, 4, 4, 1, 0, 0, 0, 0.0f);
  renderer.FlushQuads();
  EXPECT_EQ(device.Quads().size(), 3000u);
  EXPECT_GT(device.Draws.size(), 1u);
  for (const Draw& d : device.Draws) EXPECT_LE(d.Count + 2, 6u * 1024u + 4u);
}

// Everything that draws something else or changes how the quads are drawn sends the
// waiting ones first, before its own call.
TEST_F(Drawing, WhateverComesNextDrawsTheWaitingQuadsFirst) {
  XTexture* other = renderer.CreateTexture(4, 4, Zor::Graphic::IF_A8R8G8B8, 0, false);
  ASSERT_NE(other, nullptr);
  XVertexBuffer* buffer = renderer.CreateVertexBuffer(2, 0x152);
  ASSERT_NE(buffer, nullptr);
  Zor::Graphic::ImageData image;
  image.CreateData(4, 4, Zor::Graphic::IF_A8R8G8B8);
  const int a[2] = {0, 0}, b[2] = {4, 4}, c[2] = {0, 4};
  const float p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0}, s[3] = {1, 1, 0};
  matrix4 identity;
  identity.identity();
  tLight light{};
  light.Type = LIGHT_DIRECTIONAL;
  tMaterial material{};
  struct Row {
    const char* Name;
    std::function<void()> Action;
    bool Draws;  // the action draws one thing of its own after the quads
  };
  const Row rows[] = {
      {"texture", [&] { renderer.SetTexture(0, other); }, false},
      {"texture of stage 1", [&] { renderer.SetTexture(1, other); }, false},
      {"state", [&] { renderer.SetState(XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_TRUE, 0); }, false},
      {"mode", [&] { renderer.SetRenderMode(XRenderer::RM_ALPHABLEND); }, false},
      {"transform", [&] { renderer.SetTransform(XRenderer::TS_WORLD, &identity); }, false},
      {"viewport", [&] { const tViewport v = renderer.GetViewport(); renderer.SetViewport(&v); }, false},
      {"light", [&] { renderer.SetLight(0, &light); }, false},
      {"material", [&] { renderer.SetMaterial(&material); }, false},
      {"clear", [&] { renderer.Clear(true, true); }, false},
      {"texture written", [&] { renderer.CopyDataToTexture(other, &image, 0, 0); }, false},
      {"scene begun", [&] { renderer.BeginScene(); }, false},
      {"scene ended", [&] { renderer.EndScene(); }, false},
      {"present", [&] { renderer.Present(nullptr, nullptr); }, false},
      {"line", [&] { renderer.RenderLine2d(a, b, 1, 0, 0.0f); }, true},
      {"triangle", [&] { renderer.RenderTriangle2d(a, b, c, 1, 0, 0, 0.0f); }, true},
      {"world quad", [&] { renderer.RenderQuad3dFull(p, q, r, s, 1, 0, 0, 0); }, true},
      {"world section", [&] { XTextureSection t = Section(other, 4, 4); renderer.RenderSection3d(p, q, r, s, &t, 1, 0, 0, 0, -1); }, true},
      {"vertex buffer", [&] { renderer.RenderVertexBuffer(buffer, 0, 0); }, true},
  };
  for (const Row& row : rows) {
    renderer.SetTexture(0, nullptr);
    renderer.SetRenderMode(XRenderer::RM_COLORED);
    renderer.SetState(XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_FALSE, 0);
    renderer.SetTexture(1, nullptr);
    renderer.FlushQuads();
    device.Draws.clear();
    device.Forget();
    renderer.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    renderer.RenderQuad2d(8, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    row.Action();
    ASSERT_EQ(device.Draws.size(), row.Draws ? 2u : 1u) << row.Name;
    EXPECT_EQ(device.Quads().size(), 2u) << row.Name;
    EXPECT_EQ(device.Draws[0].Fvf, 0x144u) << row.Name;
    EXPECT_EQ(device.Draws[0].CallsBefore, 0u) << row.Name;
    EXPECT_EQ(renderer.QueuedQuadVertices(), 0u) << row.Name;
  }
}

TEST_F(Drawing, QuadsAreDrawnOneByOneWhileTheFillIsNotSolid) {
  for (XRenderer::eStateValue fill : {XRenderer::RSV_WIREFRAME, XRenderer::RSV_FILL_POINT}) {
    renderer.SetState(XRenderer::RS_FILLMODE, fill, 0);
    device.Draws.clear();
    renderer.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    renderer.RenderQuad2d(8, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    ASSERT_EQ(device.Draws.size(), 2u) << fill;
    for (const Draw& d : device.Draws) EXPECT_EQ(d.Count, 2u) << fill;
  }
  renderer.SetState(XRenderer::RS_FILLMODE, XRenderer::RSV_SOLID, 0);
  device.Draws.clear();
  renderer.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0.0f);
  renderer.RenderQuad2d(8, 0, 4, 4, 1, 0, 0, 0, 0.0f);
  EXPECT_TRUE(device.Draws.empty());
  renderer.FlushQuads();
  EXPECT_EQ(device.Draws.size(), 1u);
}

// The renderer leaves out binding the texture that is bound, but only while it knows what
// the device holds: a reset unbinds everything, and a texture released there may come back
// at the same address.
TEST_F(Drawing, ABoundTextureIsNotBoundAgainUntilTheDeviceIsReset) {
  XTexture* texture = renderer.CreateTexture(4, 4, Zor::Graphic::IF_A8R8G8B8, 0, false);
  ASSERT_NE(texture, nullptr);
  auto bindings = [&] {
    return std::count(device.Calls.begin(), device.Calls.end(), std::string("TEXTURE 0 set"));
  };
  device.Forget();
  renderer.SetTexture(0, texture);
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 1);
  renderer.SetTexture(0, nullptr);
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 2);
  renderer.ResetDevice();
  device.Forget();
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 1);
  // Stages past the known ones always reach the device.
  renderer.SetTexture(12, texture);
  renderer.SetTexture(12, texture);
  EXPECT_EQ(std::count(device.Calls.begin(), device.Calls.end(), std::string("TEXTURE 12 set")), 2);
}
