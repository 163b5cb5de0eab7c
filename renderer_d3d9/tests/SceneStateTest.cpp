// Transforms, viewport, lights and material on the device; the matrix product and
// inverse; projection, unprojection and pick rays against hand-computed values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestRenderer.h"
#include "MatrixMath.h"
#include "testsupport/LogCapture.h"

// ---------------------------------------------------------------------------------------
// Transforms, viewport, lights, material

TEST(SceneState, TransformsGoToTheirDeviceSlots) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  // The index is the engine's transform type. Projection is 1 and view is 2, the reverse of their
  // Direct3D numbers, so a mix-up of those two would show here.
  const D3DTRANSFORMSTATETYPE slots[] = {D3DTS_WORLD, D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_TEXTURE0,
                                         D3DTS_TEXTURE1};
  for (int type = 0; type < 5; ++type) {
    matrix4 m;
    // Gives every element of every matrix its own value: element 12 of type 2 is 212.
    for (int i = 0; i < 16; ++i) m.m[i] = float(type * 100 + i);
    r.SetTransform(type, &m);
    const D3DMATRIX& sent = device.Transforms[slots[type]];
    // These corners reveal a transposed copy: _14 must come from element 3 and _41 from element
    // 12, and a transposition would exchange them.
    EXPECT_EQ(sent._11, float(type * 100));
    EXPECT_EQ(sent._14, float(type * 100 + 3));
    EXPECT_EQ(sent._41, float(type * 100 + 12));
    EXPECT_EQ(sent._44, float(type * 100 + 15));
    matrix4 back;
    r.GetTransform(&back, type);
    EXPECT_EQ(0, std::memcmp(back.m, m.m, sizeof m.m));
  }
  // One device call per SetTransform; reading the matrices back adds none.
  EXPECT_EQ(device.Calls.size(), 5u);
}

// Bad types and null matrices are dropped before the device is reached, and GetTransform still
// returns the pointer it was given.
TEST(SceneState, TransformTypeOutsideRangeIsIgnored) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  matrix4 m;
  for (float& v : m.m) v = 7.0f;
  r.SetTransform(5, &m);
  r.SetTransform(-1, &m);
  r.SetTransform(0, nullptr);
  EXPECT_TRUE(device.Calls.empty());
  matrix4 out;
  // A marker value: if it survives, GetTransform left the output alone for a type out of range.
  out.m[0] = 42.0f;
  EXPECT_EQ(r.GetTransform(&out, 5), &out);
  EXPECT_EQ(out.m[0], 42.0f);
  EXPECT_EQ(r.GetTransform(&out, -3), &out);
  EXPECT_EQ(out.m[0], 42.0f);
  EXPECT_EQ(r.GetTransform(nullptr, 0), nullptr);
}

// The origin is clamped first, then the size is cut to what remains. At x 700 a width of 200
// becomes 800 - 700 = 100, and at y 550 a height of 200 becomes 50. An origin beyond the edge
// gives an empty viewport, which is still sent and reported as success. In the last row 100 +
// 0xFFFFFFF0 wraps to 84 in 32 bits, so a plain sum test would wrongly find that it fits.
TEST(SceneState, ViewportIsClampedToTheBackBuffer) {
  struct Row {
    tViewport In;
    uint32_t X, Y, W, H;
  };
  const Row rows[] = {
      {{900, 0, 100, 100, 0.0f, 1.0f}, 800, 0, 0, 100},
      {{700, 550, 200, 200, 0.0f, 1.0f}, 700, 550, 100, 50},
      {{0, 600, 50, 50, 0.0f, 1.0f}, 0, 600, 50, 0},
      {{10, 20, 30, 40, 0.25f, 0.75f}, 10, 20, 30, 40},
      {{100, 100, 0xFFFFFFF0u, 0xFFFFFFF0u, 0.0f, 1.0f}, 100, 100, 700, 500},
  };
  for (const Row& row : rows) {
    TestRenderer r;
    RecordingDevice device;
    r.Attach(&device, 800, 600);
    EXPECT_TRUE(r.SetViewportRect(&row.In));
    tViewport v = r.GetViewport();
    EXPECT_EQ(v.X, row.X);
    EXPECT_EQ(v.Y, row.Y);
    EXPECT_EQ(v.Width, row.W);
    EXPECT_EQ(v.Height, row.H);
    // The depth range is not part of the clamping and must pass through unchanged.
    EXPECT_EQ(v.MinZ, row.In.MinZ);
    EXPECT_EQ(v.MaxZ, row.In.MaxZ);
    EXPECT_EQ(device.Calls, (Strings{Fmt("VIEWPORT %u %u %u %u", row.X, row.Y, row.W, row.H)}));
  }
}

// The viewport is stored only once the device has accepted it.
TEST(SceneState, RejectedViewportIsNotStored) {
  TestRenderer r;
  RecordingDevice device;
  device.ViewportResult = D3DERR_INVALIDCALL;
  r.Attach(&device, 800, 600);
  tViewport v{1, 2, 3, 4, 0.0f, 1.0f};
  EXPECT_FALSE(r.SetViewport(&v));
  // Width is still the initial 0, not the 3 that was asked for.
  EXPECT_EQ(r.GetViewport().Width, 0u);
  EXPECT_FALSE(r.SetViewport(nullptr));
}

TEST(SceneState, LightIndexOutsideZeroToSevenIsRejected) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  tLight light{};
  light.Type = LIGHT_POINT;
  // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
  // in an int. The literal would get another type, and the braced list needs a single one.
  for (int index : {8, -1, 100, -2147483647 - 1}) EXPECT_FALSE(r.SetLight(index, &light)) << index;
  EXPECT_FALSE(r.SetLight(0, nullptr));
  EXPECT_TRUE(device.Calls.empty());
  // No rejected call may leave a trace in a slot; type 0 still means unused.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.GetLight(i).Type, 0u);
}

// Packed colours hold alpha, red, green and blue from the top byte down, and each byte is divided
// by 255. 0x80FF3300 gives alpha 128/255, red 1, green 51/255 and blue 0.
TEST(SceneState, LightAndMaterialColoursBecomeFloats) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  tLight light{};
  light.Type = LIGHT_SPOT;
  light.Diffuse = 0x80FF3300;
  light.Specular = 0xFF000000;
  light.Ambient = 0x000000FF;
  light.Position[1] = 2.5f;
  light.Direction[2] = -1.0f;
  light.Range = 100.0f;
  light.Attenuation1 = 0.5f;
  light.Theta = 0.25f;
  light.Phi = 0.75f;
  // Index 7 is the last one accepted.
  EXPECT_TRUE(r.SetLight(7, &light));
  EXPECT_EQ(device.Calls, (Strings{"LIGHT 7"}));
  const D3DLIGHT9& d = device.LastLight;
  EXPECT_EQ(d.Type, D3DLIGHT_SPOT);
  EXPECT_FLOAT_EQ(d.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(d.Diffuse.g, 51.0f / 255.0f);
  EXPECT_FLOAT_EQ(d.Diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(d.Diffuse.a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(d.Specular.a, 1.0f);
  EXPECT_FLOAT_EQ(d.Ambient.b, 1.0f);
  EXPECT_FLOAT_EQ(d.Ambient.a, 0.0f);
  // Positions, ranges and angles are copied without arithmetic, so exact comparison is right here,
  // unlike for the colours.
  EXPECT_EQ(d.Position.y, 2.5f);
  EXPECT_EQ(d.Direction.z, -1.0f);
  EXPECT_EQ(d.Range, 100.0f);
  EXPECT_EQ(d.Attenuation1, 0.5f);
  EXPECT_EQ(d.Theta, 0.25f);
  EXPECT_EQ(d.Phi, 0.75f);
  // GetLight hands back the engine's packed colour, not the converted floats.
  EXPECT_EQ(r.GetLight(7).Diffuse, 0x80FF3300u);

  tMaterial material{0xFF00FF00, 0x40404040, 0x00000000, 0xFFFFFFFF, 12.0f};
  EXPECT_TRUE(r.SetMaterial(&material));
  const D3DMATERIAL9& m = device.LastMaterial;
  EXPECT_FLOAT_EQ(m.Diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.0f);
  // 0x40 is 64.
  EXPECT_FLOAT_EQ(m.Ambient.r, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(m.Emissive.a, 1.0f);
  EXPECT_EQ(m.Power, 12.0f);
  EXPECT_FALSE(r.SetMaterial(nullptr));
}

// ---------------------------------------------------------------------------------------
// Matrices, projection and picking

namespace {

matrix4 Identity() {
  matrix4 m;
  m.identity();
  return m;
}

// Fills a matrix row by row. Vectors are rows multiplied from the left, so a translation sits in
// the last four values. Expects sixteen values.
matrix4 Rows(std::initializer_list<float> values) {
  matrix4 m;
  int i = 0;
  for (float v : values) m.m[i++] = v;
  return m;
}

void ExpectPoint(const float* p, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(p[0], x, tolerance);
  EXPECT_NEAR(p[1], y, tolerance);
  EXPECT_NEAR(p[2], z, tolerance);
}

}  // namespace

TEST(MatrixMathTest, ProductIsRowTimesColumn) {
  matrix4 a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  matrix4 b = Rows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1});
  matrix4 p = MatrixMath::Multiply(a, b);
  // Row 0: (1*2 + 4*1, 2*3 + 4*1, 3*4 + 4*1, 4*1).
  EXPECT_EQ(p.m[0], 6.0f);
  EXPECT_EQ(p.m[1], 10.0f);
  EXPECT_EQ(p.m[2], 16.0f);
  EXPECT_EQ(p.m[3], 4.0f);
  // Row 3 times column 0: 13*2 + 14*0 + 15*0 + 16*1 = 42. With the factors exchanged, element 0
  // would be 2 instead of 6, so the test also fixes the argument order.
  EXPECT_EQ(p.m[12], 13.0f * 2 + 16.0f);
  EXPECT_EQ(p.m[15], 16.0f);
}

TEST(MatrixMathTest, InverseTimesMatrixIsIdentity) {
  matrix4 camera;
  camera.lookAt(Vector3(3, -7, 12), Vector3(1, 2, 0), Vector3(0, 0, 1));
  matrix4 projection;
  projection.perspective(45.0f, 4.0f / 3.0f, 0.5f, 500.0f);
  // The third case has zeros along its whole diagonal, which defeats an elimination that divides
  // by the diagonal without exchanging rows. The last is a full camera and perspective product,
  // the kind that unprojection has to invert.
  const matrix4 cases[] = {
      Identity(),
      Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 5, -6, 7, 1}),
      Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}),
      camera,
      MatrixMath::Multiply(camera, projection),
  };
  for (const matrix4& m : cases) {
    matrix4 inverse;
    ASSERT_TRUE(MatrixMath::GetInverse(m, inverse));
    matrix4 product = MatrixMath::Multiply(m, inverse);
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
  }
}

TEST(MatrixMathTest, SingularMatrixHasNoInverse) {
  TestSupport::LogCapture log;
  // The second row is twice the first, so the determinant is zero.
  matrix4 singular = Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
  // The nines show that a failed inversion leaves the output as it was.
  matrix4 out = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  EXPECT_FALSE(MatrixMath::GetInverse(singular, out));
  EXPECT_EQ(out.m[0], 9.0f);
  EXPECT_EQ(out.m[15], 9.0f);
  EXPECT_EQ(log.Lines(), (Strings{"matrix4::getInverse failed\n"}));
}

TEST(Projection, IdentityCentreOfAnEightHundredBySixHundredViewport) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  tViewport v{0, 0, 800, 600, 0.0f, 1.0f};
  ASSERT_TRUE(r.SetViewport(&v));
  float p[3] = {0, 0, 0};
  // Project uses the renderer's own viewport and transforms, which act as identities here because
  // none was set. The origin goes to x = (0 + 1)/2 * 800 = 400, y = (1 - 0)/2 * 600 = 300 and z =
  // (0 + 1)/2 = 0.5. The point is changed in place and the same pointer is returned.
  EXPECT_EQ(r.Project(p), p);
  ExpectPoint(p, 400, 300, 0.5f);
  matrix4 identity = Identity();
  float q[3] = {400, 300, 0.5f};
  EXPECT_EQ(r.Unproject(q, &v, &identity, &identity, &identity), q);
  ExpectPoint(q, 0, 0, 0);
}

TEST(Projection, HandComputedPoints) {
  TestRenderer r;
  matrix4 identity = Identity();
  // World moves x by 1, projection doubles x and y: (0, 0, 0) lands on clip x 2.
  matrix4 world = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
  matrix4 projection = Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  tViewport v{10, 20, 200, 100, 0.3f, 0.6f};
  float p[3] = {0, 0, 0};
  // The matrices are passed as projection, view, world, the reverse of the order in which they
  // apply. Clip x 2 gives 10 + 200 * (2 + 1)/2 = 310, and y 0 gives 20 + 100/2 = 70. Depth is 0.5
  // despite the 0.3 to 0.6 range, so the viewport's MinZ and MaxZ take no part.
  r.ProjectWith(p, &v, &projection, &identity, &world);
  ExpectPoint(p, 310, 70, 0.5f);

  // A w taken from z: (2, 4, 2) divides by 2.
  matrix4 perspective = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  tViewport square{0, 0, 100, 100, 0.0f, 1.0f};
  float q[3] = {2, 4, 2};
  // After the division the point is (1, 2, 1): x is 100, y is (1 - 2)/2 * 100 = -50 and z is 1.
  // Points outside the viewport are not clamped.
  r.ProjectWith(q, &square, &perspective, &identity, &identity);
  ExpectPoint(q, 100, -50, 1.0f);

  // The view matrix takes part, after world and before projection.
  matrix4 view = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});
  float s[3] = {0, 1, 0};
  // The view moves y from 1 to 0, which lands in the middle at 50. Without the view the result
  // would be y 0.
  r.ProjectWith(s, &square, &identity, &view, &identity);
  ExpectPoint(s, 50, 50, 0.5f);
}

TEST(Projection, UnprojectUndoesProjectThroughACamera) {
  TestRenderer r;
  matrix4 world = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 32, 64, 0, 1});
  matrix4 view;
  view.lookAt(Vector3(100, 300, 400), Vector3(100, 100, 0), Vector3(0, 0, 1));
  matrix4 projection;
  projection.perspective(60.0f, 800.0f / 600.0f, 1.0f, 2000.0f);
  tViewport v{0, 0, 800, 600, 0.0f, 1.0f};
  const float points[][3] = {{0, 0, 0}, {96, 32, 64}, {-40, 10, 200}};
  for (const auto& point : points) {
    float p[3] = {point[0], point[1], point[2]};
    r.ProjectWith(p, &v, &projection, &view, &world);
    r.Unproject(p, &v, &projection, &view, &world);
    // The tolerance is wider than the default because float rounding grows through the perspective
    // division and the inverted product.
    ExpectPoint(p, point[0], point[1], point[2], 2e-2f);
  }
}

TEST(Projection, PickRayRunsFromNearToFarPlane) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  tViewport v{0, 0, 800, 600, 0.0f, 1.0f};
  ASSERT_TRUE(r.SetViewport(&v));
  float nearPoint[3], farPoint[3];
  // The last argument is the window depth of the near point. Depth 0 unprojects to z = 2*0 - 1 =
  // -1, and the far point is taken at depth 1.
  r.GetPickRay(400, 300, nearPoint, farPoint, 0.0f);
  ExpectPoint(nearPoint, 0, 0, -1);
  ExpectPoint(farPoint, 0, 0, 1);
  // Pixel (0, 0) is the top left corner, so y comes out as +1. A starting depth of 0.5 moves the
  // near point to z 0 and leaves the far point where it was.
  r.GetPickRay(0, 0, nearPoint, farPoint, 0.5f);
  ExpectPoint(nearPoint, -1, 1, 0);
  ExpectPoint(farPoint, -1, 1, 1);
}

TEST(Projection, SingularProductIsLoggedAndUsedAsItIs) {
  TestSupport::LogCapture log;
  TestRenderer r;
  matrix4 zero;
  matrix4 identity = Identity();
  tViewport v{0, 0, 800, 600, 0.0f, 1.0f};
  float p[3] = {400, 300, 0.5f};
  // The product of the three matrices cannot be inverted. Unproject carries on regardless and
  // logs; the resulting point is deliberately left unchecked, since no value for it is meaningful.
  r.Unproject(p, &v, &zero, &identity, &identity);
  EXPECT_TRUE(log.Contains("matrix4::getInverse failed"));
}
