// Immediate drawing: the vertices each operation hands the device (pixel offset, rhw,
// colour rule, normals, section turns, mirrors and alignment), then the pictures a real
// device makes of them through Pentarch.dll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "DrawingDoubles.h"
#include "framework/XMesh.h"
#include "imaging/ImageData.h"
#include "CDX9Texture.h"

using Strings = std::vector<std::string>;
using Draw = DrawingDevice::tDraw;

namespace {

// Screen-space line vertex. The fields follow the fixed Direct3D order of position, rhw, diffuse,
// so recorded bytes can be read through the struct; four floats and a colour make the 20 bytes
// that the line test expects as stride.
struct V2 {  // 0x44
  float X, Y, Z, Rhw;
  uint32_t C;
};
// World-space line vertex: no rhw, because the position still has to pass through the transforms.
// It takes 16 bytes.
struct V3 {  // 0x42
  float X, Y, Z;
  uint32_t C;
};
// Screen-space vertex of quads, triangles and 2D sections: the line vertex plus one texture
// coordinate pair, 28 bytes. Moving a field would make the expectations read the wrong bytes
// without any compile error.
struct VT {  // 0x144
  float X, Y, Z, Rhw;
  uint32_t C;
  float U, V;
};
// World-space vertex with a normal, 36 bytes. The format puts the normal between position and
// colour, unlike rhw, which follows the position directly in the screen-space forms.
struct VL {  // 0x152
  float X, Y, Z, NX, NY, NZ;
  uint32_t C;
  float U, V;
};

// Tells a normalised normal (1) from a raw cross product (4 in the normals test) and from a
// degenerate one (0).
float Length(const VL& v) { return std::sqrt(v.NX * v.NX + v.NY * v.NY + v.NZ * v.NZ); }

// Runs the renderer against recording doubles instead of a real device. The members are destroyed
// in reverse order, so the renderer goes first while the device and d3d objects it was attached to
// still exist; keep it declared last.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { renderer.Attach(&device, &d3d); }
  // The one draw so far, waiting screen-space quads drawn first.
  const Draw& Only() {
    // Screen-space quads are held back, so without this flush the count below would still be 0.
    // Flushing an empty queue adds no draw, which is why tests can call Only() repeatedly inside a
    // loop.
    renderer.FlushQuads();
    EXPECT_EQ(device.Draws.size(), 1u);
    // An empty list has already failed the expectation above; the blank draw keeps back() from
    // being called on an empty vector. The returned reference points into device.Draws, so it must
    // not be used after that list is cleared or grows.
    static Draw none{};
    return device.Draws.empty() ? none : device.Draws.back();
  }
  DrawingDevice device;
  FormatDirect3D d3d;
  DoubleRenderer renderer;
};

const float kUV0[2] = {0.0f, 0.0f};

}  // namespace

TEST_F(Drawing, IntegerQuadAddsTheOffsetWithRhwPointNine) {
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.5f);
  const Draw& d = Only();
  EXPECT_EQ(d.Type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(d.Count, 2u);
  EXPECT_EQ(d.Fvf, 0x144u);
  EXPECT_EQ(d.Stride, 28u);
  // Strip order: top-left, top-right, bottom-left, bottom-right. The two triangles share the edge
  // from top-right to bottom-left.
  const float corners[4][2] = {{9.5f, 19.5f}, {39.5f, 19.5f}, {9.5f, 59.5f}, {39.5f, 59.5f}};
  for (int i = 0; i < 4; ++i) {
    VT v = d.Vertex<VT>(i);
    EXPECT_EQ(v.X, corners[i][0]) << i;
    EXPECT_EQ(v.Y, corners[i][1]) << i;
    EXPECT_EQ(v.Z, 0.5f);
    EXPECT_EQ(v.Rhw, 0.9f);
    EXPECT_EQ(v.C, 0xFF112233u);
    EXPECT_EQ(v.U + v.V, 0.0f);
  }
}

// Neither form gets the pixel offset: the float quad's far corner is 1.25 + 10 = 11.25 and 2.5 +
// 20 = 22.5, and the corner form passes its points through unchanged.
TEST_F(Drawing, FloatQuadsAndCornerQuadsUseTheirPositionsWithRhwOne) {
  const float a[2] = {0.1f, 0.2f}, b[2] = {0.3f, 0.4f}, c[2] = {0.5f, 0.6f}, e[2] = {0.7f, 0.8f};
  renderer.RenderQuad2dFloat(1.25f, 2.5f, 10.0f, 20.0f, a, b, c, e, 1, 2, 3, 4, 0.25f);
  const float p1[2] = {5, 6}, p2[2] = {7, 8}, p3[2] = {9, 10}, p4[2] = {11, 12};
  renderer.RenderQuad2dCorners(p1, p2, p3, p4, a, b, c, e, 1, 2, 3, 4, 0.75f);
  renderer.FlushQuads();
  // Both quads share one texture and state and may sit in one strip, so they are looked up as
  // quads and not as draws.
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 2u);
  const float floatCorners[4][2] = {{1.25f, 2.5f}, {11.25f, 2.5f}, {1.25f, 22.5f}, {11.25f, 22.5f}};
  const float* given[4] = {p1, p2, p3, p4};
  const float* uvs[4] = {a, b, c, e};
  for (int i = 0; i < 4; ++i) {
    VT f = quads[0].Vertex<VT>(i);
    EXPECT_EQ(f.X, floatCorners[i][0]);
    EXPECT_EQ(f.Y, floatCorners[i][1]);
    EXPECT_EQ(f.Rhw, 1.0f);
    EXPECT_EQ(f.C, uint32_t(i + 1));
    EXPECT_EQ(f.U, uvs[i][0]);
    EXPECT_EQ(f.V, uvs[i][1]);
    VT q = quads[1].Vertex<VT>(i);
    EXPECT_EQ(q.X, given[i][0]);
    EXPECT_EQ(q.Y, given[i][1]);
    EXPECT_EQ(q.Z, 0.75f);
    EXPECT_EQ(q.Rhw, 1.0f);
  }
}

// The offset that moves quads by -0.5 is subtracted for lines, so a line from 0 to 10 runs from
// 0.5 to 10.5. Changing the sign in one place and not the other would shift outlines against
// fills.
TEST_F(Drawing, LinesSubtractTheOffsetAndRectanglesAreFourLines) {
  const int a[2] = {0, 0}, b[2] = {10, 0};
  renderer.RenderLine2d(a, b, 0xFF00FF00, 0, 0.25f);
  const Draw& line = Only();
  EXPECT_EQ(line.Type, D3DPT_LINELIST);
  EXPECT_EQ(line.Count, 1u);
  EXPECT_EQ(line.Fvf, 0x44u);
  EXPECT_EQ(line.Stride, 20u);
  EXPECT_EQ(line.Vertex<V2>(0).X, 0.5f);
  EXPECT_EQ(line.Vertex<V2>(0).Y, 0.5f);
  EXPECT_EQ(line.Vertex<V2>(1).X, 10.5f);
  EXPECT_EQ(line.Vertex<V2>(1).Rhw, 1.0f);
  EXPECT_EQ(line.Vertex<V2>(1).Z, 0.25f);
  EXPECT_EQ(line.Vertex<V2>(1).C, 0xFF00FF00u);  // a second colour 0 takes the first

  device.Draws.clear();
  // The far edge of a rectangle lies at position + size - 1, so a 1 x 1 rectangle has both edges
  // on the same pixel and all eight end points fall on 0.5, 0.5. Four lines are still drawn.
  const int pos[2] = {0, 0}, one[2] = {1, 1};
  renderer.RenderRect2d(pos, one, 0xFFFFFFFF, 0.0f);
  ASSERT_EQ(device.Draws.size(), 4u);
  for (const Draw& d : device.Draws)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(d.Vertex<V2>(i).X, 0.5f);
      EXPECT_EQ(d.Vertex<V2>(i).Y, 0.5f);
    }

  device.Draws.clear();
  // The last column is 5 + 4 - 1 = 8 and the last row 7 + 3 - 1 = 9, which gives 8.5 and 9.5 with
  // the offset subtracted.
  const int at[2] = {5, 7}, size[2] = {4, 3};
  renderer.RenderRect2d(at, size, 0xFF0000FF, 0.0f);
  ASSERT_EQ(device.Draws.size(), 4u);
  // One row per line as x, y of the start and x, y of the end. The order is fixed too: top, right,
  // left, bottom.
  const float ends[4][4] = {{5.5f, 7.5f, 8.5f, 7.5f},
                            {8.5f, 7.5f, 8.5f, 9.5f},
                            {5.5f, 7.5f, 5.5f, 9.5f},
                            {5.5f, 9.5f, 8.5f, 9.5f}};
  for (int i = 0; i < 4; ++i) {
    const Draw& d = device.Draws[i];
    EXPECT_EQ(d.Vertex<V2>(0).X, ends[i][0]) << i;
    EXPECT_EQ(d.Vertex<V2>(0).Y, ends[i][1]) << i;
    EXPECT_EQ(d.Vertex<V2>(1).X, ends[i][2]) << i;
    EXPECT_EQ(d.Vertex<V2>(1).Y, ends[i][3]) << i;
    EXPECT_EQ(d.Vertex<V2>(1).C, 0xFF0000FFu);
  }
}

// The first colour spreads to the other corners just when every one of them is 0. One non-zero
// value among them switches the rule off, and the remaining zeros then stay as transparent black:
// 1, 0, 0, 4 is drawn as given.
TEST_F(Drawing, ColourRuleFillsTheOthersOnlyWhenAllAreZero) {
  // Triangle rows fill three entries; the fourth is zero-initialised and not read.
  struct Row {
    uint32_t In[4];
    uint32_t Out[4];
  };
  const Row quads[] = {
      {{0xFF0000FF, 0, 0, 0}, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
      {{1, 0, 0, 4}, {1, 0, 0, 4}},
      {{1, 0, 3, 0}, {1, 0, 3, 0}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Row& row : quads) {
    device.Draws.clear();
    renderer.RenderQuad2d(0, 0, 4, 4, row.In[0], row.In[1], row.In[2], row.In[3], 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Only().Vertex<VT>(i).C, row.Out[i]) << i;
    // The world-space form shares the rule. Clearing is needed because Only() expects a single
    // draw, and the 2D quad's draw is still in the list.
    device.Draws.clear();
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    renderer.RenderQuad3dFull(p[0], p[1], p[2], p[3], row.In[0], row.In[1], row.In[2], row.In[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Only().Vertex<VL>(i).C, row.Out[i]) << i;
  }
  const Row triangles[] = {
      {{7, 0, 0}, {7, 7, 7}}, {{7, 8, 0}, {7, 8, 0}}, {{7, 0, 9}, {7, 0, 9}}};
  for (const Row& row : triangles) {
    device.Draws.clear();
    const int p[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    renderer.RenderTriangle2d(p[0], p[1], p[2], row.In[0], row.In[1], row.In[2], 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Only().Vertex<VT>(i).C, row.Out[i]) << i;
    device.Draws.clear();
    const float q[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    renderer.RenderTriangle3d(q[0], q[1], q[2], row.In[0], row.In[1], row.In[2]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Only().Vertex<VL>(i).C, row.Out[i]) << i;
  }
  device.Draws.clear();
  const float l1[3] = {0, 0, 0}, l2[3] = {1, 2, 3};
  // With both colours given, the second end keeps its own 6. World lines use the format without
  // rhw.
  renderer.RenderLine3d(l1, l2, 5, 6);
  EXPECT_EQ(Only().Vertex<V3>(1).C, 6u);
  EXPECT_EQ(Only().Fvf, 0x42u);
  EXPECT_EQ(Only().Stride, 16u);
}

// Positions move by -0.5 as for integer quads (10 becomes 9.5, 30 becomes 29.5), but rhw is 1
// where the integer quad has 0.9.
TEST_F(Drawing, TrianglesInScreenSpaceAddTheOffsetWithRhwOne) {
  const int p[3][2] = {{10, 10}, {20, 10}, {10, 30}};
  const float a[2] = {0.0f, 0.0f}, b[2] = {1.0f, 0.0f}, c[2] = {0.0f, 1.0f};
  renderer.RenderTriangle2dUV(p[0], p[1], p[2], a, b, c, 1, 2, 3, 0.5f);
  const Draw& d = Only();
  EXPECT_EQ(d.Type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.Count, 1u);
  EXPECT_EQ(d.Fvf, 0x144u);
  EXPECT_EQ(d.Vertex<VT>(0).X, 9.5f);
  EXPECT_EQ(d.Vertex<VT>(2).Y, 29.5f);
  EXPECT_EQ(d.Vertex<VT>(1).Rhw, 1.0f);
  EXPECT_EQ(d.Vertex<VT>(1).U, 1.0f);
  EXPECT_EQ(d.Vertex<VT>(2).V, 1.0f);
}

// A picture laid out for one frame size drawn on a back buffer of another: every
// screen-space position is scaled before the pixel offset; world space is left alone, and
// 1, 1 (or a factor that is no positive number) draws in target pixels again.
TEST_F(Drawing, ScreenSpaceScaleMultipliesPositionsBeforeTheOffset) {
  // Different factors for x and y, so that a swap of the two would show. The order matters: 10 * 2
  // - 0.5 = 19.5, whereas offsetting first would give 19. The far corner is (10 + 30) * 2 - 0.5 =
  // 79.5 and (20 + 40) * 1.5 - 0.5 = 89.5.
  renderer.Set2dScale(2.0f, 1.5f);
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.0f);
  const float quad[4][2] = {{19.5f, 29.5f}, {79.5f, 29.5f}, {19.5f, 89.5f}, {79.5f, 89.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Only().Vertex<VT>(i).X, quad[i][0]) << i;
    EXPECT_EQ(Only().Vertex<VT>(i).Y, quad[i][1]) << i;
  }
  device.Draws.clear();
  const float f[2] = {0, 0};
  // The size is scaled together with the position: (1 + 10) * 2 = 22 and (2 + 20) * 1.5 = 33,
  // without a pixel offset.
  renderer.RenderQuad2dFloat(1.0f, 2.0f, 10.0f, 20.0f, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).X, 22.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 33.0f);
  device.Draws.clear();
  const float p1[2] = {5, 6}, p2[2] = {7, 8};
  renderer.RenderQuad2dCorners(p1, p2, p1, p2, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 14.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).Y, 12.0f);
  device.Draws.clear();
  const int a[2] = {0, 0}, b[2] = {10, 4};
  // The scaled end is 10 * 2 = 20 and 4 * 1.5 = 6; the offset stays half a pixel whatever the
  // scale, giving 20.5 and 6.5.
  renderer.RenderLine2d(a, b, 1, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<V2>(1).X, 20.5f);
  EXPECT_EQ(Only().Vertex<V2>(1).Y, 6.5f);
  device.Draws.clear();
  const int t[3][2] = {{10, 10}, {20, 10}, {10, 30}};
  renderer.RenderTriangle2d(t[0], t[1], t[2], 1, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 39.5f);
  EXPECT_EQ(Only().Vertex<VT>(2).Y, 44.5f);
  device.Draws.clear();
  const float w[4][3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}};
  // A world quad drawn while the scale is still 2, 1.5 has to keep its 3, 3 corner.
  renderer.RenderQuad3dFull(w[0], w[1], w[2], w[3], 1, 0, 0, 0);
  EXPECT_EQ(Only().Vertex<VL>(3).X, 3.0f);
  EXPECT_EQ(Only().Vertex<VL>(3).Y, 3.0f);

  // Zero would collapse the picture, a negative factor would mirror it and NaN would spoil every
  // vertex. With each of them the quad has to come out as at scale 1: 39.5 and 59.5.
  for (float bad : {0.0f, -2.0f, std::nanf("")}) {
    device.Draws.clear();
    renderer.Set2dScale(bad, bad);
    renderer.RenderQuad2d(10, 20, 30, 40, 1, 0, 0, 0, 0.0f);
    EXPECT_EQ(Only().Vertex<VT>(3).X, 39.5f) << bad;
    EXPECT_EQ(Only().Vertex<VT>(3).Y, 59.5f) << bad;
  }
  renderer.Set2dScale(1.0f, 1.0f);
}

// A picture standing between bars: the origin is added after the scale to every
// screen-space form (the lines subtract the pixel offset, the others add it); world space
// is left alone, and 0, 0 (or a number that is none) draws from the target's corner again.
TEST_F(Drawing, ScreenSpaceOriginIsAddedAfterTheScale) {
  // With scale and origin both set, x is 10 * 2 + 100 - 0.5 = 119.5 and the bottom 60 * 1.5 + 7 -
  // 0.5 = 96.5. Adding the origin before the scale would give 219.5 for x, so the numbers pin the
  // order.
  renderer.Set2dScale(2.0f, 1.5f);
  renderer.Set2dOrigin(100.0f, 7.0f);
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(0).X, 119.5f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 96.5f);
  device.Draws.clear();
  const float f[2] = {0, 0};
  // No pixel offset here: 11 * 2 + 100 = 122 and 22 * 1.5 + 7 = 40.
  renderer.RenderQuad2dFloat(1.0f, 2.0f, 10.0f, 20.0f, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).X, 122.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 40.0f);
  device.Draws.clear();
  const float p1[2] = {5, 6}, p2[2] = {7, 8};
  renderer.RenderQuad2dCorners(p1, p2, p1, p2, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 114.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).Y, 19.0f);
  device.Draws.clear();
  const int a[2] = {0, 0}, b[2] = {10, 4};
  // The line end is 20 + 100 + 0.5 = 120.5 and 6 + 7 + 0.5 = 13.5; the origin is added even though
  // the offset is subtracted.
  renderer.RenderLine2d(a, b, 1, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<V2>(1).X, 120.5f);
  EXPECT_EQ(Only().Vertex<V2>(1).Y, 13.5f);
  device.Draws.clear();
  const int t[3][2] = {{10, 10}, {20, 10}, {10, 30}};
  renderer.RenderTriangle2d(t[0], t[1], t[2], 1, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 139.5f);
  EXPECT_EQ(Only().Vertex<VT>(2).Y, 51.5f);
  device.Draws.clear();
  const float w[4][3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}};
  renderer.RenderQuad3dFull(w[0], w[1], w[2], w[3], 1, 0, 0, 0);
  EXPECT_EQ(Only().Vertex<VL>(3).X, 3.0f);

  // The scale goes back to 1 first, so that the plain positions expected in the loop depend on the
  // origin alone.
  renderer.Set2dScale(1.0f, 1.0f);
  for (float origin : {0.0f, std::nanf("")}) {
    device.Draws.clear();
    renderer.Set2dOrigin(origin, origin);
    renderer.RenderQuad2d(10, 20, 30, 40, 1, 0, 0, 0, 0.0f);
    EXPECT_EQ(Only().Vertex<VT>(3).X, 39.5f) << origin;
    EXPECT_EQ(Only().Vertex<VT>(3).Y, 59.5f) << origin;
  }
}

// The four calls are recorded in the order UV quad, quad, triangle, degenerate triangle, and the
// indices into Draws below rely on it. World-space primitives need no flush before they are
// counted.
TEST_F(Drawing, WorldQuadNormalsAreNormalisedExceptForTheUVForm) {
  const float p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 2, 0}, p3[3] = {2, 2, 0};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  renderer.RenderQuad3dUV(p0, p1, p2, p3, uv[0], uv[1], uv[2], uv[3], 1, 0, 0, 0);
  renderer.RenderQuad3d(p0, p1, p2, p3, 0.1f, 0.2f, 0.3f, 0.4f, 1, 0, 0, 0);
  renderer.RenderTriangle3d(p0, p1, p2, 1, 0, 0);
  // This point lies on the line from p0 to p1, so the cross product is zero. Normalising must
  // leave it at zero: dividing by its length would give NaN, which compares unequal to 0 and fails
  // the check below.
  const float flat[3] = {1, 0, 0};
  renderer.RenderTriangle3d(p0, p1, flat, 1, 0, 0);  // degenerate: no direction at all
  ASSERT_EQ(device.Draws.size(), 4u);
  EXPECT_EQ(device.Draws[0].Fvf, 0x152u);
  EXPECT_EQ(device.Draws[0].Stride, 36u);
  EXPECT_EQ(device.Draws[0].Type, D3DPT_TRIANGLESTRIP);
  // The edges are (2, 0, 0) and (0, 2, 0), so the raw cross product is (0, 0, 4). The UV form
  // hands it on unnormalised, while the plain quad below has length 1 from the same corners.
  EXPECT_FLOAT_EQ(Length(device.Draws[0].Vertex<VL>(3)), 4.0f);
  EXPECT_EQ(device.Draws[0].Vertex<VL>(0).NZ, 4.0f);  // (p1 - p0) x (p2 - p0) points up z
  EXPECT_FLOAT_EQ(Length(device.Draws[1].Vertex<VL>(2)), 1.0f);
  EXPECT_EQ(device.Draws[2].Type, D3DPT_TRIANGLELIST);
  EXPECT_FLOAT_EQ(device.Draws[2].Vertex<VL>(1).NZ, 1.0f);
  EXPECT_EQ(Length(device.Draws[3].Vertex<VL>(0)), 0.0f);
  // RenderQuad3d's corners take (tu0, tv0), (tu1, tv0), (tu0, tv1), (tu1, tv1).
  const float tex[4][2] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.4f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(device.Draws[1].Vertex<VL>(i).U, tex[i][0]) << i;
    EXPECT_EQ(device.Draws[1].Vertex<VL>(i).V, tex[i][1]) << i;
  }
}

// The size extends along +x and +y and z is constant: 1 + 4 = 5, 2 + 5 = 7, z = 3. No pixel offset
// and no "minus one" apply in world space. The plain variant leaves its texture coordinates at 0.
TEST_F(Drawing, SizedWorldQuadsSpanTheXYPlane) {
  const float at[3] = {1, 2, 3}, size[2] = {4, 5};
  renderer.RenderQuad3dSized(at, size, 0.1f, 0.2f, 0.3f, 0.4f, 7, 0, 0, 0);
  renderer.RenderQuad3dSizedPlain(at, size, 7, 0, 0, 0);
  ASSERT_EQ(device.Draws.size(), 2u);
  const float corners[4][3] = {{1, 2, 3}, {5, 2, 3}, {1, 7, 3}, {5, 7, 3}};
  for (int i = 0; i < 4; ++i) {
    VL v = device.Draws[0].Vertex<VL>(i);
    EXPECT_EQ(v.X, corners[i][0]);
    EXPECT_EQ(v.Y, corners[i][1]);
    EXPECT_EQ(v.Z, corners[i][2]);
    EXPECT_EQ(device.Draws[1].Vertex<VL>(i).U + device.Draws[1].Vertex<VL>(i).V, 0.0f);
  }
  // The four texture numbers come as u0, v0, u1, v1, so the last corner's U is the third of them.
  EXPECT_EQ(device.Draws[0].Vertex<VL>(3).U, 0.3f);
}

TEST_F(Drawing, OutlinesAndBoxesDrawTheirEdgesAndFaces) {
  const float at[3] = {1, 2, 3}, size[2] = {4, 5};
  renderer.RenderRect3d(at, size, 9);
  ASSERT_EQ(device.Draws.size(), 4u);
  // The corners in walking order. Line i runs from corner i to corner i + 1, and the modulo closes
  // the loop from the last back to the first.
  const float rect[4][2] = {{1, 2}, {5, 2}, {5, 7}, {1, 7}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).X, rect[i][0]);
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).Y, rect[i][1]);
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).X, rect[(i + 1) % 4][0]);
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).Z, 3.0f);
  }

  device.Draws.clear();
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
  renderer.RenderBoxOutline(lo, hi, 9);
  ASSERT_EQ(device.Draws.size(), 12u);
  // Box edges are parallel to an axis, so the sum of the absolute differences is an edge's length.
  // Four edges each of length 1, 2 and 3 add up to 24.
  float total = 0;
  for (const Draw& d : device.Draws) {
    V3 a = d.Vertex<V3>(0), b = d.Vertex<V3>(1);
    total += std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y) + std::fabs(a.Z - b.Z);
  }
  EXPECT_EQ(total, 4 * (1 + 2 + 3.0f));  // every edge once

  device.Draws.clear();
  BoundingBox box;
  box.Min = Vector3(0, 0, 0);
  box.Max = Vector3(1, 2, 3);
  renderer.RenderBoundingBox(&box, 9);
  EXPECT_EQ(device.Draws.size(), 12u);
  device.Draws.clear();
  box.Oriented = true;
  // The x of every corner is its index, so the end points of a line name the corners it joins. Min
  // and Max still hold the earlier box, which shows that an oriented box is drawn from its
  // Corners.
  for (int i = 0; i < 8; ++i) box.Corners[i] = Vector3(float(i), 0, 0);
  renderer.RenderBoundingBox(&box, 9);
  ASSERT_EQ(device.Draws.size(), 12u);
  // Two rings of four, 0 to 3 and 4 to 7, then the four edges that connect them. The corner
  // numbering of BoundingBox has to fit this table.
  const int pairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).X, float(pairs[i][0]));
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).X, float(pairs[i][1]));
  }
  // A null box adds nothing: the count stays at the 12 lines of the box before.
  renderer.RenderBoundingBox(nullptr, 9);
  EXPECT_EQ(device.Draws.size(), 12u);

  device.Draws.clear();
  const float p[3] = {1, 2, 3}, s[3] = {4, 5, 6};
  // The box takes a position and a size, unlike RenderBoxOutline above, which takes two corners.
  // It spans x 1 to 5, y 2 to 7 and begins at z = 3. Draw 0 is the front, 4 the top and 5 the
  // bottom.
  renderer.RenderBox(p, s, 0xFF00FF00);
  ASSERT_EQ(device.Draws.size(), 6u);
  // Front: (x0, y1, z0), (x1, y1, z0), (x0, y0, z0), (x1, y0, z0); top: y1 throughout.
  const float front[4][3] = {{1, 7, 3}, {5, 7, 3}, {1, 2, 3}, {5, 2, 3}};
  for (int i = 0; i < 4; ++i) {
    VL v = device.Draws[0].Vertex<VL>(i);
    EXPECT_EQ(v.X, front[i][0]);
    EXPECT_EQ(v.Y, front[i][1]);
    EXPECT_EQ(v.Z, front[i][2]);
    EXPECT_EQ(v.C, 0xFF00FF00u);
    EXPECT_EQ(device.Draws[4].Vertex<VL>(i).Y, 7.0f);
    EXPECT_EQ(device.Draws[5].Vertex<VL>(i).Y, 2.0f);
  }
  EXPECT_EQ(device.Draws[3].Vertex<VL>(3).U, 1.0f);
}

// --------------------------------------------------------------------------------------
// Sections

namespace {

// L, R = 0.1, 0.9 and T, B = 0.2, 0.8, so that each corner's pair names its source.
XTextureSection Section(XTexture* texture, int w, int h, uint32_t flags = 0) {
  XTextureSection s;
  s.Texture = texture;
  s.Width = w;
  s.Height = h;
  s.U0 = 0.1f;
  s.U1 = 0.9f;
  s.V0 = 0.2f;
  s.V1 = 0.8f;
  s.Flags = flags;
  return s;
}

}  // namespace

// The low two bits count quarter turns, 0x04 swaps left and right, 0x08 swaps top and bottom. The
// mirror is applied before the turn: for 0x05 the mirrored corners are TR, TL, BR, BL, and the
// turn that maps corners to TR, BR, TL, BL then yields TL, BL, TR, BR. Turning first would give
// another result.
TEST_F(Drawing, SectionCornersFollowTheTurnAndMirrorTable) {
  const float L = 0.1f, R = 0.9f, T = 0.2f, B = 0.8f;
  struct Row {
    int Flags;
    float UV[4][2];  // top-left, top-right, bottom-left, bottom-right
  };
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
    // The flags handed over replace the section's own, and -1 for width and height takes the
    // section's size.
    renderer.RenderSection2d(0, 0, &s, 0xFFFFFFFF, -1, -1, row.Flags, 0.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Only().Vertex<VT>(i).U, row.UV[i][0]) << "flags " << row.Flags << " corner " << i;
      EXPECT_EQ(Only().Vertex<VT>(i).V, row.UV[i][1]) << "flags " << row.Flags << " corner " << i;
    }
    device.Draws.clear();
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    renderer.RenderSection3d(p[0], p[1], p[2], p[3], &s, 1, 2, 3, 4, row.Flags);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Only().Vertex<VL>(i).U, row.UV[i][0]) << "3d flags " << row.Flags;
      EXPECT_EQ(Only().Vertex<VL>(i).V, row.UV[i][1]) << "3d flags " << row.Flags;
      // Colours stay with the corner they are given for; a turn or mirror moves the texture
      // coordinates and nothing else.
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

// The size is settled first (given, or the section's own for -1), then an odd turn swaps width and
// height, then the alignment moves the corner. An 8 x 4 section with one turn at x = 10 therefore
// covers 4 x 8 and ends at 9.5 + 4 = 13.5 and 19.5 + 8 = 27.5.
TEST_F(Drawing, SectionSizeTurnAndAlignment) {
  struct Row {
    int X, Y, W, H, Flags;
    int SectionW, SectionH, SectionFlags;
    float Left, Top, Right, Bottom;  // vertex positions, pixel offset included
  };
  // 0x10 centres in x and 0x20 in y, with integer halves: 31 / 2 = 15, so 100 - 15 - 0.5 = 84.5.
  // 0x80 aligns right and 0x40 bottom, where the position names the last pixel covered: 100 - 20 +
  // 1 - 0.5 = 80.5 for a width of 20, ending at 100.5.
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
  // The sized form takes one colour per corner and hands them on in strip order.
  renderer.RenderSection2dSized(0, 0, &s, 1, 2, 3, 4, -1, -1, 0, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Only().Vertex<VT>(i).C, uint32_t(i + 1));
}

TEST_F(Drawing, SectionsBindTheirTextureAndANullSectionDrawsNothing) {
  XTexture* texture = renderer.CreateTexture(4, 4, Zor::Graphic::IF_A8R8G8B8, 0, false);
  ASSERT_NE(texture, nullptr);
  XTextureSection s = Section(texture, 4, 4);
  renderer.RenderSection2d(0, 0, &s, 1, -1, -1, -1, 0.0f);
  // Drawing a section binds its texture by itself; the test makes no SetTexture call.
  EXPECT_EQ(Only().Texture, static_cast<CDX9Texture*>(texture)->D3DTexture);
  s.Texture = nullptr;
  const float p[3] = {0, 0, 0};
  // A section without a texture still draws, and it unbinds the texture left by the section
  // before. Otherwise it would show the wrong picture.
  renderer.RenderSection3d(p, p, p, p, &s, 1, 0, 0, 0, -1);
  ASSERT_EQ(device.Draws.size(), 2u);
  EXPECT_EQ(device.Draws[1].Texture, nullptr);
  renderer.RenderSection2d(0, 0, nullptr, 1, -1, -1, -1, 0.0f);
  renderer.RenderSection2dSized(0, 0, nullptr, 1, 0, 0, 0, -1, -1, -1, 0.0f);
  renderer.RenderSection3d(p, p, p, p, nullptr, 1, 0, 0, 0, -1);
  EXPECT_EQ(device.Draws.size(), 2u);
}

TEST_F(Drawing, WithoutDeviceNothingIsDrawnAndTextIgnoresNulls) {
  // This renderer is not attached to a device, unlike the fixture's. The calls below have to
  // return without reaching for one.
  DoubleRenderer bare;
  const int a[2] = {0, 0}, b[2] = {4, 4}, c[2] = {0, 4};
  const float p[3] = {0, 0, 0}, q[3] = {1, 1, 1}, s[2] = {1, 1};
  const float f[2] = {0, 0};
  XTextureSection section = Section(nullptr, 4, 4);
  BoundingBox box;
  bare.RenderLine2d(a, b, 1, 1, 0);
  bare.RenderRect2d(a, b, 1, 0);
  bare.RenderTriangle2d(a, b, c, 1, 0, 0, 0);
  bare.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0);
  bare.RenderQuad2dFloat(0, 0, 4, 4, f, f, f, f, 1, 0, 0, 0, 0);
  bare.RenderQuad2dCorners(f, f, f, f, f, f, f, f, 1, 0, 0, 0, 0);
  bare.RenderLine3d(p, q, 1, 1);
  bare.RenderRect3d(p, s, 1);
  bare.RenderQuadOutline3d(p, q, p, q, 1);
  bare.RenderTriangle3d(p, q, p, 1, 0, 0);
  bare.RenderQuad3dFull(p, q, p, q, 1, 0, 0, 0);
  bare.RenderQuad3dSizedPlain(p, s, 1, 0, 0, 0);
  bare.RenderBox(p, q, 1);
  bare.RenderBoxOutline(p, q, 1);
  bare.RenderBoundingBox(&box, 1);
  bare.RenderSection2d(0, 0, &section, 1, -1, -1, -1, 0);
  bare.RenderSection3d(p, q, p, q, &section, 1, 0, 0, 0, -1);
  bare.RenderText(nullptr, 0, 0, "x", 1, 0);
  EXPECT_TRUE(device.Draws.empty());

  // Text with a null font or a null text draws nothing on a live device either.
  renderer.RenderText(nullptr, 0, 0, "text", 1, 0.0f);
  renderer.RenderTextScaled(nullptr, 0, 0, "text", 1, 1, 1, 0, 0, 0, 0.0f);
  renderer.RenderText3d(nullptr, p, "text", s, 1);
  // A minimal font, there so that a non-null font can be combined with a null text. The text has
  // to be checked before any letter is looked up.
  struct NoLetters : XFont {
    void Reload() override {}
    void ReleaseLetters() override {}
  } letters;
  XFont* font = &letters;
  renderer.RenderText(font, 0, 0, nullptr, 1, 0.0f);
  renderer.RenderTextScaled(font, 0, 0, nullptr, 1, 1, 1, 0, 0, 0, 0.0f);
  renderer.RenderText3d(font, p, nullptr, s, 1);
  EXPECT_TRUE(device.Draws.empty());
}

// --------------------------------------------------------------------------------------
// Screen-space quads joined into strips

namespace {

// The corners a quad at (x, y) of size 4 x 4 and colour c gets drawn alone.
void ExpectQuadAt(const DrawingDevice::tQuad& quad, int x, int y, uint32_t c) {
  // The same rule as for a quad drawn alone: joining must not move a corner or mix up colours
  // between neighbours.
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
  // Compares the whole vertex, colour and texture coordinates included, not just the position.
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
  // 29.5, 9.5 is where an integer quad at 30, 10 would begin, so the loop below can check this one
  // by the same formula. Its rhw of 1 does not keep it out of the strip, since rhw is stored per
  // vertex.
  renderer.RenderQuad2dFloat(29.5f, 9.5f, 4, 4, f, f, f, f, 0xFF000003, 0, 0, 0, 0.0f);
  // Nothing has reached the device yet; ending the scene is what sends the quads. Holding them
  // back past that point would leave them out of the picture.
  EXPECT_TRUE(device.Draws.empty());
  renderer.EndScene();
  ASSERT_EQ(device.Draws.size(), 1u);
  const Draw& strip = device.Draws[0];
  EXPECT_EQ(strip.Type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(strip.Fvf, 0x144u);
  EXPECT_EQ(strip.Stride, 28u);
  // The first quad takes 4 vertices and each further one 6, two of them for the join. A strip of n
  // vertices has n - 2 triangles: 16 - 2 = 14.
  EXPECT_EQ(strip.Count, 4u + 6u + 6u - 2u);
  const std::vector<DrawingDevice::tQuad> quads = device.Quads();
  ASSERT_EQ(quads.size(), 3u);
  for (size_t k = 0; k < quads.size(); ++k) {
    // Triangles in a strip alternate their winding. A quad beginning on an odd vertex would have
    // its facing reversed and could be culled, so the quads start at 0, 6 and 12.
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
  // Drawn as one strip, these would need 4 + 2999 * 6 = 17998 vertices.
  for (int i = 0; i < 3000; ++i) renderer.RenderQuad2d(i % 300, i / 300, 4, 4, 1, 0, 0, 0, 0.0f);
  renderer.FlushQuads();
  EXPECT_EQ(device.Quads().size(), 3000u);
  EXPECT_GT(device.Draws.size(), 1u);
  // Count + 2 is the number of vertices in the strip. The limit of 6 * 1024 + 4 = 6148 has room
  // for 1025 quads, so the 3000 need at least three strips, and none may be lost where one ends.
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
  // The actions capture the locals above by reference, so the table must stay within this
  // function.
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
    // Puts back what an earlier row may have changed. Without it an action could set a value that
    // is already current, which counts as no change and would leave the quads waiting.
    renderer.SetTexture(0, nullptr);
    renderer.SetRenderMode(XRenderer::RM_COLORED);
    renderer.SetState(XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_FALSE, 0);
    renderer.SetTexture(1, nullptr);
    // The flush comes before the clearing, so that nothing left over from the setup is counted for
    // this row.
    renderer.FlushQuads();
    device.Draws.clear();
    device.Forget();
    renderer.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    renderer.RenderQuad2d(8, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    row.Action();
    // The two waiting quads make one strip. Actions that draw add a second draw, and the strip has
    // to be the first of the two.
    ASSERT_EQ(device.Draws.size(), row.Draws ? 2u : 1u) << row.Name;
    EXPECT_EQ(device.Quads().size(), 2u) << row.Name;
    EXPECT_EQ(device.Draws[0].Fvf, 0x144u) << row.Name;
    // No other recorded call may come before the strip. A state change that reached the device
    // first would apply to quads queued before it.
    EXPECT_EQ(device.Draws[0].CallsBefore, 0u) << row.Name;
    EXPECT_EQ(renderer.QueuedQuadVertices(), 0u) << row.Name;
  }
}

// In wireframe or point fill the zero-area triangles of a join would show as lines or points
// between the quads. Such quads go out at once as two triangles each; no flush is needed before
// counting.
TEST_F(Drawing, QuadsAreDrawnOneByOneWhileTheFillIsNotSolid) {
  for (XRenderer::eStateValue fill : {XRenderer::RSV_WIREFRAME, XRenderer::RSV_FILL_POINT}) {
    renderer.SetState(XRenderer::RS_FILLMODE, fill, 0);
    device.Draws.clear();
    renderer.RenderQuad2d(0, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    renderer.RenderQuad2d(8, 0, 4, 4, 1, 0, 0, 0, 0.0f);
    ASSERT_EQ(device.Draws.size(), 2u) << fill;
    for (const Draw& d : device.Draws) EXPECT_EQ(d.Count, 2u) << fill;
  }
  // Back in solid fill the queue is used again: no draw until the flush, then one for both quads.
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
  // Counts the bindings of a real texture on stage 0. Binding null is not recorded under this
  // text, so the sequence null, texture adds one and not two.
  auto bindings = [&] {
    return std::count(device.Calls.begin(), device.Calls.end(), std::string("TEXTURE 0 set"));
  };
  device.Forget();
  renderer.SetTexture(0, texture);
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 1);
  // Unbinding changes what the device holds, so the same texture has to be sent again afterwards.
  renderer.SetTexture(0, nullptr);
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 2);
  renderer.ResetDevice();
  // Called after the reset, so that calls made during the reset are not counted. The one binding
  // expected below comes from SetTexture alone, with the very pointer that was bound before.
  device.Forget();
  renderer.SetTexture(0, texture);
  EXPECT_EQ(bindings(), 1);
  // Stages past the known ones always reach the device.
  renderer.SetTexture(12, texture);
  renderer.SetTexture(12, texture);
  EXPECT_EQ(std::count(device.Calls.begin(), device.Calls.end(), std::string("TEXTURE 12 set")), 2);
}

// --------------------------------------------------------------------------------------
// On a real device

namespace {

using DllHarness::Near;
using DllHarness::Rgb;

constexpr uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};  // TL TR BL BR

class DrawingDevice3d : public DllHarness::PentarchDevice {
 protected:
  // Builds a 2 x 2 texture with one colour per texel. On failure it records the error and returns
  // null, so callers must check the pointer before using it.
  XTexture* FourColours() {
    XTexture* t = renderer->CreateTexture(2, 2, Zor::Graphic::IF_X8R8G8B8, 0, false);
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    Zor::Graphic::ImageData image;
    image.CreateData(2, 2, Zor::Graphic::IF_X8R8G8B8);
    // Texel i goes to row i / 2 and column i % 2, at four bytes per texel: 3 is the second texel
    // of the second row. Rows are fetched one at a time, so no assumption about the distance
    // between them is needed.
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

// Direct3D 9 puts pixel centres on whole coordinates, so edges at 9.5 and 39.5 enclose exactly the
// centres 10 to 39. Without the half-pixel offset the edges would run through the centres and the
// fill rule would decide. The rows and columns just outside must stay black.
TEST_F(DrawingDevice3d, QuadsCoverExactlyTheirPixels) {
  auto t = Frame("draw_quad.tga", [&] {
    Plain();
    renderer->RenderQuad2d(10, 20, 30, 40, 0xFF3366CC, 0, 0, 0, 0.0f);
    renderer->RenderQuad2dFloat(99.5f, 19.5f, 10.0f, 10.0f, kUV0, kUV0, kUV0, kUV0, 0xFF00FF00,
                                0, 0, 0, 0.0f);
  });
  // A picture of the wrong size ends the test here, before any pixel is read from it.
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
    // Gouraud shading is what blends the corner colours; with flat shading each triangle would
    // have a single colour.
    renderer->SetState(XRenderer::RS_SHADEMODE, XRenderer::RSV_GOURAUD, 0);
    renderer->RenderQuad2d(64, 32, 128, 128, c[0], c[1], c[2], c[3], 0.0f);
  });
  ASSERT_EQ(t.Width, kWidth);
  // Samples every ninth pixel, starting four pixels inside the quad, so the edges are not touched.
  for (int y = 36; y < 160; y += 9)
    for (int x = 68; x < 192; x += 9) {
      // The quad begins at 63.5, so pixel x lies x - 63.5 from its left edge, which is where the
      // added half comes from.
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
  // The pixels near both ends are left unchecked; the rows just above and below must stay black,
  // which shows that the line is one pixel thick.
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
  // The inside of the outline stays black, and so do the pixels just past the last row and column:
  // 20 + 30 = 50 and 100 + 40 = 140 lie outside.
  EXPECT_EQ(t.Pixel(120, 35), 0u);
  EXPECT_EQ(t.Pixel(120, 50), 0u);
  EXPECT_EQ(t.Pixel(140, 35), 0u);
  // The triangle fills the half above its long side.
  EXPECT_EQ(t.Pixel(165, 105), 0xFFFF00u);
  EXPECT_EQ(t.Pixel(160, 100), 0xFFFF00u);
  // The long side runs from (220, 100) to (160, 160), where x + y = 320. This point sums to 310
  // and is inside; (200, 140) sums to 340 and is outside.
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
  // The quadrants of each entry name texels in the order of kTexels. With flag 1 the top-left
  // shows texel 1, the top-right one, in agreement with the corner table tested on the recording
  // device.
  const Row rows[] = {{0, {0, 1, 2, 3}}, {1, {1, 3, 0, 2}},    {2, {3, 2, 1, 0}},
                      {3, {2, 0, 3, 1}}, {0x04, {1, 0, 3, 2}}, {0x08, {2, 3, 0, 1}},
                      {0x0C, {3, 2, 1, 0}}, {0x06, {2, 3, 0, 1}}};
  auto t = Frame("draw_sections.tga", [&] {
    Textured();
    // Lays the 32 x 32 sections out five to a row, 48 pixels apart across and 40 down, so none
    // overlaps another. The position formula is repeated in the check below and has to change with
    // it.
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
      // Reads the middle of each 16 x 16 quadrant: 8 or 24 pixels from the section's corner, bit 0
      // of q choosing the column and bit 1 the row. There the texel colour is far from any edge.
      const int x = 8 + int(i % 5) * 48 + 8 + (q & 1) * 16;
      const int y = 8 + int(i / 5) * 40 + 8 + (q >> 1) * 16;
      EXPECT_EQ(t.Pixel(x, y), Rgb(kTexels[rows[i].Quadrant[q]]))
          << "flags " << rows[i].Flags << " quadrant " << q;
    }
  }
  // Centred: pixels 32 to 47 both ways.
  EXPECT_EQ(t.Pixel(32, 92), Rgb(kTexels[0]));
  // A centred width of 16 starts at 40 - 8 = 32 and ends at 47; in y it is 92 to 107. The opposite
  // corners show the first and the last texel, so the size given stretches the whole section.
  EXPECT_EQ(t.Pixel(47, 107), Rgb(kTexels[3]));
  EXPECT_EQ(t.Pixel(31, 100), 0u);
  EXPECT_EQ(t.Pixel(48, 100), 0u);
  // Right and bottom: pixels 135 to 150.
  EXPECT_EQ(t.Pixel(135, 135), Rgb(kTexels[0]));
  // Right alignment makes 150 the last column: 150 - 16 + 1 = 135 is the first.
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
    // Depth 0.5 lies inside the 0 to 1 range that Direct3D clips to. World space gets no pixel
    // offset, so the samples below keep clear of the edges.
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
  // Joins five neighbouring columns, because the exact one the line falls on is left open. Black
  // pixels add nothing, so white must come from the line itself.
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
  // The second light shines the opposite way along z, so the two do not light the same side of the
  // quad.
  light.Direction[2] = -2.0f;
  ASSERT_TRUE(renderer->SetLight(1, &light));
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1);
  tMaterial material = {};
  material.Ambient = 0xFF404040;
  ASSERT_TRUE(renderer->SetMaterial(&material));
  // The state call takes its values as an enum, so a plain colour has to be cast to pass through
  // it.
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
          // Lighting is switched off again at the end of the frame; the lights and the material
          // are left as they are.
          renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
        },
        w, h);
  };
  const auto before = lit("draw_lit_before.tga");
  ASSERT_EQ(before.Width, kWidth);
  const uint32_t centre = before.Pixel(kWidth / 2, kHeight / 2);
  // Guards the comparisons below: if the first frame were black, later black frames would match it
  // and the test would prove nothing.
  ASSERT_GT(centre & 0xFF, 0x20u) << std::hex << centre;
  for (int i = 0; i < 12; ++i) {
    // Even steps shrink the window and odd steps bring it back, so each step is a real size
    // change. The last one, 11, is odd, which leaves the window at full size for the final frame.
    // OnResize follows once the window's messages have been pumped.
    DllHarness::SetClientSize(window, i % 2 ? kWidth : kWidth - 32, i % 2 ? kHeight : kHeight - 24);
    DllHarness::Pump();
    ASSERT_TRUE(renderer->OnResize()) << i;
    // A frame between the resets, as the game draws one: lit as the first.
    const int w = i % 2 ? kWidth : kWidth - 32, h = i % 2 ? kHeight : kHeight - 24;
    // The frame is taken at the new client size, so the centre is computed from w and h as well.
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
  // The bands below are derived from the font's own measurements, so the test does not depend on a
  // particular letter size. Two lower bounds make sure the bands are large enough to say
  // something.
  const int length = font->TextLength("WWWW");
  const int height = font->TextHeight(nullptr);
  ASSERT_GT(length, 8);
  ASSERT_GT(height, 4);
  auto t = Frame("draw_text.tga", [&] {
    Plain();
    renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
    renderer->RenderText(font, 10, 10, "WWWW", 0xFFFFFFFF, 0.0f);
    renderer->RenderTextScaled(font, 10, 60, "WWWW", 2.0f, 2.0f, 0xFFFFFFFF, 0, 0, 0, 0.0f);
    // A null text and a null font on the real device: both calls have to return without drawing or
    // failing.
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
  // Two pixels of slack follow the measured width. The rows end at 50, above the scaled text,
  // which starts at 60 and reaches further right.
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
  // A size and texture range that do not map texels onto whole pixels, so that filtering plays a
  // part in the comparison.
  section.Width = 19;
  section.Height = 13;
  section.U0 = 0.1f;
  section.U1 = 0.85f;
  section.V0 = 0.05f;
  section.V1 = 0.9f;
  auto scene = [&](bool alone) {
    // alone is captured by value because it is a parameter of the outer lambda and is gone by the
    // time Frame runs the returned one. The other captures outlive both frames.
    return [&, alone] {
      Textured();
      renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
      renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_LINEAR, 0);
      renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_LINEAR, 0);
      renderer->SetTexture(0, texture);
      renderer->Set2dScale(1.37f, 0.83f);
      renderer->Set2dOrigin(3.25f, 1.5f);
      // Setting the viewport flushes the queue even when the value is unchanged, so this splits
      // the strip without altering the picture. In the joined run it does nothing.
      auto apart = [&] {
        if (!alone) return;
        const tViewport v = renderer->GetViewport();
        renderer->SetViewport(&v);
      };
      for (int i = 0; i < 24; ++i) {
        // The alpha starts at 0x60 and differs with each i; the colour mask moves by 0, 4 or 8
        // bits, giving FFFFFF, 0FFFFF or 00FFFF. Overlapping blended quads then show a wrong
        // drawing order as a wrong colour.
        const uint32_t colour = (0x60u + 0x07u * uint32_t(i)) << 24 | (0x00FFFFFFu >> (i % 3) * 4);
        const float uv[4][2] = {{0.03f * i, 0.0f}, {1.0f, 0.02f * i}, {0.0f, 1.0f - 0.01f * i}, {0.9f, 1.0f}};
        // Odd quads have four colours of their own, even ones leave three at 0 and take the first
        // everywhere. The four forms drawn in this loop share a texture and state, so they can
        // join one strip.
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
        // The flags run from 0 to 15, which covers every combination of turn and mirror.
        renderer->RenderSection2d(11 * (i % 8), 130 + 9 * (i / 8), &section, colour, -1, -1, i % 16, 0.0f);
        apart();
      }
      // Scale and origin are kept by the renderer after the closure ends, so they are set back
      // before the frame is finished.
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
      // The counter goes up just for pixels that differ, because && stops before it otherwise. The
      // first five are reported one by one and the rest are merely counted.
      if (joined.Pixel(x, y) != alone.Pixel(x, y) && different++ < 5)
        ADD_FAILURE() << x << "," << y << ": " << std::hex << joined.Pixel(x, y) << " joined, "
                      << alone.Pixel(x, y) << " alone";
    }
  EXPECT_EQ(different, 0);
  // At least a quarter of the picture has to be lit, so that two empty pictures cannot pass as
  // equal.
  EXPECT_GT(lit, kWidth * kHeight / 4);
}
