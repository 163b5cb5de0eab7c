// Immediate drawing in screen and world space: the vertices each operation hands the device
// (pixel offset, rhw, colour rule, normals, the 2-D scale and origin), and nothing drawn
// without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingFixture.h"
#include "foundation/BoundingBox.h"

namespace {

// Checks the vertex bytes a renderer passes to a recording device for screen-space and world-space
// shapes. Each test calls the renderer, then reads the recorded draws back as typed vertices and
// compares them with values worked out by hand. Screen-space quads wait in a queue, so they must
// be flushed before they can be read, while lines, triangles and world shapes arrive as draws of
// their own. Clearing the recorded draws between calls keeps index and count checks tied to the
// latest call. Length supports the normal checks, where the distinction is between unit, unscaled
// and zero vectors.
float Length(const VL& v) { return std::sqrt(v.NX * v.NX + v.NY * v.NY + v.NZ * v.NZ); }

}  // namespace

// The right and bottom edges come from position plus size, then the half-pixel offset: x = 10 + 30
// - 0.5 = 39.5 and y = 20 + 40 - 0.5 = 59.5. Halves are exact in binary floating point, so plain
// equality is enough here.
TEST_F(Drawing, IntegerQuadAddsTheOffsetWithRhwPointNine) {
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.5f);
  const Draw& d = Only();
  EXPECT_EQ(d.Type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(d.Count, 2u);
  EXPECT_EQ(d.Fvf, 0x144u);
  EXPECT_EQ(d.Stride, 28u);
  // Corners run top left, top right, bottom left, bottom right. A triangle strip needs this zigzag
  // order; going round the outline instead would cover the wrong area.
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

// Neither form applies the half-pixel offset: the first quad's right edge is 1.25 + 10 = 11.25,
// not 10.75. Callers that want pixel alignment have to put it into their own coordinates.
TEST_F(Drawing, FloatQuadsAndCornerQuadsUseTheirPositionsWithRhwOne) {
  const float a[2] = {0.1f, 0.2f}, b[2] = {0.3f, 0.4f}, c[2] = {0.5f, 0.6f}, e[2] = {0.7f, 0.8f};
  renderer.RenderQuad2dFloat(1.25f, 2.5f, 10.0f, 20.0f, a, b, c, e, 1, 2, 3, 4, 0.25f);
  const float p1[2] = {5, 6}, p2[2] = {7, 8}, p3[2] = {9, 10}, p4[2] = {11, 12};
  renderer.RenderQuad2dCorners(p1, p2, p3, p4, a, b, c, e, 1, 2, 3, 4, 0.75f);
  // Both quads may travel in one joined strip, so the test flushes and then reads them through
  // Quads(), which splits strips back into single quads. Counting draws would not give two.
  renderer.FlushQuads();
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
    // The colours 1 to 4 stay as given because the last three are not all zero, so each corner can
    // be matched with its own argument.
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

// The offset is -0.5, so subtracting it moves a line by +0.5: x = 0 becomes 0.5 and x = 10 becomes
// 10.5. Quads and triangles move the other way, which leaves a full pixel between a line and a
// quad edge given the same integer coordinate.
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
  // A rectangle's far corner is position + size - 1, so size 1 x 1 ends where it starts. Four
  // lines are still issued, each with both ends on the point (0.5, 0.5).
  const int pos[2] = {0, 0}, one[2] = {1, 1};
  renderer.RenderRect2d(pos, one, 0xFFFFFFFF, 0.0f);
  ASSERT_EQ(device.Draws.size(), 4u);
  for (const Draw& d : device.Draws)
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(d.Vertex<V2>(i).X, 0.5f);
      EXPECT_EQ(d.Vertex<V2>(i).Y, 0.5f);
    }

  device.Draws.clear();
  // With the inclusive far corner, x ends at 5 + 4 - 1 = 8, drawn at 8.5, and y ends at 7 + 3 - 1
  // = 9, drawn at 9.5.
  const int at[2] = {5, 7}, size[2] = {4, 3};
  renderer.RenderRect2d(at, size, 0xFF0000FF, 0.0f);
  ASSERT_EQ(device.Draws.size(), 4u);
  // One row per line as start x, start y, end x, end y, in the order the lines are issued: top,
  // right, left, bottom. The left edge runs downwards and the bottom edge to the right, so this is
  // not a closed walk round the outline.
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

// The first colour spreads to the other corners only if every one of them is zero. A single
// non-zero colour among them makes the zeros count as real, fully transparent colours: {1, 0, 0,
// 4} stays as it is and does not become {1, 1, 1, 4}.
TEST_F(Drawing, ColourRuleFillsTheOthersOnlyWhenAllAreZero) {
  // Serves quads and triangles alike. Triangle rows list three values, the fourth is
  // zero-initialised, and the triangle loops stop before it.
  struct Row {
    uint32_t In[4];
    uint32_t Out[4];
  };
  // The mixed rows put the non-zero colour in different places, so a rule that looked at just one
  // of the other corners would fail on at least one of them.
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
    device.Draws.clear();
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The same row goes through the world-space form too, which keeps both vertex layouts under
    // one colour rule.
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
  // With a non-zero second colour the line keeps both, so its end vertex carries 6 and not the 5
  // of its start.
  renderer.RenderLine3d(l1, l2, 5, 6);
  EXPECT_EQ(Only().Vertex<V3>(1).C, 6u);
  EXPECT_EQ(Only().Fvf, 0x42u);
  EXPECT_EQ(Only().Stride, 16u);
}

// Triangles share the quads' offset direction (10 - 0.5 = 9.5, 30 - 0.5 = 29.5) but use rhw 1,
// where the integer quad uses 0.9.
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
  renderer.Set2dScale(2.0f, 1.5f);
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.0f);
  // Position and size are both scaled: x runs from 10 * 2 - 0.5 = 19.5 to 40 * 2 - 0.5 = 79.5, y
  // from 20 * 1.5 - 0.5 = 29.5 to 60 * 1.5 - 0.5 = 89.5. Scaling after the offset would give 19
  // for the left edge.
  const float quad[4][2] = {{19.5f, 29.5f}, {79.5f, 29.5f}, {19.5f, 89.5f}, {79.5f, 89.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Only().Vertex<VT>(i).X, quad[i][0]) << i;
    EXPECT_EQ(Only().Vertex<VT>(i).Y, quad[i][1]) << i;
  }
  device.Draws.clear();
  const float f[2] = {0, 0};
  renderer.RenderQuad2dFloat(1.0f, 2.0f, 10.0f, 20.0f, f, f, f, f, 1, 0, 0, 0, 0.0f);
  // The far corner is scaled as a sum, (1 + 10) * 2 = 22 and (2 + 20) * 1.5 = 33, with no offset
  // in this form.
  EXPECT_EQ(Only().Vertex<VT>(3).X, 22.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 33.0f);
  device.Draws.clear();
  const float p1[2] = {5, 6}, p2[2] = {7, 8};
  renderer.RenderQuad2dCorners(p1, p2, p1, p2, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 14.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).Y, 12.0f);
  device.Draws.clear();
  const int a[2] = {0, 0}, b[2] = {10, 4};
  renderer.RenderLine2d(a, b, 1, 0, 0.0f);
  // For lines the half pixel is added after scaling: 10 * 2 + 0.5 = 20.5 and 4 * 1.5 + 0.5 = 6.5.
  EXPECT_EQ(Only().Vertex<V2>(1).X, 20.5f);
  EXPECT_EQ(Only().Vertex<V2>(1).Y, 6.5f);
  device.Draws.clear();
  const int t[3][2] = {{10, 10}, {20, 10}, {10, 30}};
  renderer.RenderTriangle2d(t[0], t[1], t[2], 1, 0, 0, 0.0f);
  // 20 * 2 - 0.5 = 39.5 for the second corner's x, and 30 * 1.5 - 0.5 = 44.5 for the third
  // corner's y.
  EXPECT_EQ(Only().Vertex<VT>(1).X, 39.5f);
  EXPECT_EQ(Only().Vertex<VT>(2).Y, 44.5f);
  device.Draws.clear();
  const float w[4][3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}};
  renderer.RenderQuad3dFull(w[0], w[1], w[2], w[3], 1, 0, 0, 0);
  EXPECT_EQ(Only().Vertex<VL>(3).X, 3.0f);
  EXPECT_EQ(Only().Vertex<VL>(3).Y, 3.0f);

  // The scale is still 2 and 1.5 when the loop starts, so the results show that a bad factor is
  // replaced by 1 rather than ignored: keeping the old one would give 79.5. NaN has its own round
  // because every ordered comparison with it is false, so a test for "zero or less" alone would
  // let it through.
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
  renderer.Set2dScale(2.0f, 1.5f);
  renderer.Set2dOrigin(100.0f, 7.0f);
  renderer.RenderQuad2d(10, 20, 30, 40, 0xFF112233, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(0).X, 119.5f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 96.5f);
  device.Draws.clear();
  const float f[2] = {0, 0};
  renderer.RenderQuad2dFloat(1.0f, 2.0f, 10.0f, 20.0f, f, f, f, f, 1, 0, 0, 0, 0.0f);
  // The float form follows the same order without the half pixel: 11 * 2 + 100 = 122 and 22 * 1.5
  // + 7 = 40.
  EXPECT_EQ(Only().Vertex<VT>(3).X, 122.0f);
  EXPECT_EQ(Only().Vertex<VT>(3).Y, 40.0f);
  device.Draws.clear();
  const float p1[2] = {5, 6}, p2[2] = {7, 8};
  renderer.RenderQuad2dCorners(p1, p2, p1, p2, f, f, f, f, 1, 0, 0, 0, 0.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).X, 114.0f);
  EXPECT_EQ(Only().Vertex<VT>(1).Y, 19.0f);
  device.Draws.clear();
  const int a[2] = {0, 0}, b[2] = {10, 4};
  renderer.RenderLine2d(a, b, 1, 0, 0.0f);
  // For the line's end the half pixel is again added: 20 + 100 + 0.5 = 120.5 and 6 + 7 + 0.5 =
  // 13.5.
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

  // The scale goes back to 1 first, so the numbers in the loop depend on the origin alone.
  renderer.Set2dScale(1.0f, 1.0f);
  for (float origin : {0.0f, std::nanf("")}) {
    device.Draws.clear();
    renderer.Set2dOrigin(origin, origin);
    renderer.RenderQuad2d(10, 20, 30, 40, 1, 0, 0, 0, 0.0f);
    EXPECT_EQ(Only().Vertex<VT>(3).X, 39.5f) << origin;
    EXPECT_EQ(Only().Vertex<VT>(3).Y, 59.5f) << origin;
  }
}

// The corners give edges (2, 0, 0) and (0, 2, 0), whose cross product is (0, 0, 4). The UV form
// passes that on with length 4, so its normal grows with the quad's area; the other forms tested
// here divide by the length and give 1.
TEST_F(Drawing, WorldQuadNormalsAreNormalisedExceptForTheUVForm) {
  const float p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0}, p2[3] = {0, 2, 0}, p3[3] = {2, 2, 0};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  renderer.RenderQuad3dUV(p0, p1, p2, p3, uv[0], uv[1], uv[2], uv[3], 1, 0, 0, 0);
  renderer.RenderQuad3d(p0, p1, p2, p3, 0.1f, 0.2f, 0.3f, 0.4f, 1, 0, 0, 0);
  renderer.RenderTriangle3d(p0, p1, p2, 1, 0, 0);
  const float flat[3] = {1, 0, 0};
  // All three points lie on the x axis, so the cross product is zero. The normal has to stay a
  // zero vector: dividing by its length would give NaN, and the length check on this draw would
  // fail.
  renderer.RenderTriangle3d(p0, p1, flat, 1, 0, 0);  // degenerate: no direction at all
  // The draws are told apart by call order alone, so the indexes below follow the four calls
  // above.
  ASSERT_EQ(device.Draws.size(), 4u);
  EXPECT_EQ(device.Draws[0].Fvf, 0x152u);
  EXPECT_EQ(device.Draws[0].Stride, 36u);
  EXPECT_EQ(device.Draws[0].Type, D3DPT_TRIANGLESTRIP);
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

// The size extends the first corner along x and y, 1 + 4 = 5 and 2 + 5 = 7, while z stays 3. The
// plain form has the same colour arguments but takes no texture coordinates and leaves them at
// zero.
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
  EXPECT_EQ(device.Draws[0].Vertex<VL>(3).U, 0.3f);
}

TEST_F(Drawing, OutlinesAndBoxesDrawTheirEdgesAndFaces) {
  const float at[3] = {1, 2, 3}, size[2] = {4, 5};
  renderer.RenderRect3d(at, size, 9);
  ASSERT_EQ(device.Draws.size(), 4u);
  // World outlines use the full size, 1 + 4 = 5, without the minus one of the screen rectangle.
  // The corners go round in order, so each line starts where the previous one ended.
  const float rect[4][2] = {{1, 2}, {5, 2}, {5, 7}, {1, 7}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).X, rect[i][0]);
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).Y, rect[i][1]);
    // The modulo sends the fourth line back to the first corner and so closes the outline.
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).X, rect[(i + 1) % 4][0]);
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).Z, 3.0f);
  }

  device.Draws.clear();
  // These are two opposite corners, not a position and a size as RenderBox takes further down.
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
  renderer.RenderBoxOutline(lo, hi, 9);
  ASSERT_EQ(device.Draws.size(), 12u);
  float total = 0;
  for (const Draw& d : device.Draws) {
    V3 a = d.Vertex<V3>(0), b = d.Vertex<V3>(1);
    // Each edge is parallel to an axis, so two of the three differences are zero and the sum
    // equals the edge's length. Four edges of each length make 4 * (1 + 2 + 3) = 24; with the
    // count of twelve this catches a repeated edge standing in for one of another length.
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
  // Each corner's x is its own index, so the x values of a drawn line name the two corners it
  // joins. Most of them lie outside Min and Max, which shows that an oriented box is drawn from
  // Corners.
  for (int i = 0; i < 8; ++i) box.Corners[i] = Vector3(float(i), 0, 0);
  renderer.RenderBoundingBox(&box, 9);
  ASSERT_EQ(device.Draws.size(), 12u);
  // Four edges round corners 0 to 3, four round 4 to 7, then four linking each corner to the one
  // four places on. Code that fills Corners has to keep this numbering.
  const int pairs[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(device.Draws[i].Vertex<V3>(0).X, float(pairs[i][0]));
    EXPECT_EQ(device.Draws[i].Vertex<V3>(1).X, float(pairs[i][1]));
  }
  // The draws are not cleared beforehand, so a count still at twelve means the null box added
  // nothing.
  renderer.RenderBoundingBox(nullptr, 9);
  EXPECT_EQ(device.Draws.size(), 12u);

  device.Draws.clear();
  // Position and size: the box reaches from (1, 2, 3) to (5, 7, 9).
  const float p[3] = {1, 2, 3}, s[3] = {4, 5, 6};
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
    // Faces come in a fixed order, with the top as the fifth draw and the bottom as the sixth; y
    // is the same at all four corners of each.
    EXPECT_EQ(device.Draws[4].Vertex<VL>(i).Y, 7.0f);
    EXPECT_EQ(device.Draws[5].Vertex<VL>(i).Y, 2.0f);
  }
  EXPECT_EQ(device.Draws[3].Vertex<VL>(3).U, 1.0f);
}

TEST_F(Drawing, WithoutDeviceNothingIsDrawnAndTextIgnoresNulls) {
  // A renderer that was given no device. Reaching the expectation after these calls is part of the
  // check, since a call that used the missing device would crash the test.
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
  // A font with empty overrides, just enough to have a non-null pointer, which leaves the null
  // text as the reason nothing is drawn.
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
