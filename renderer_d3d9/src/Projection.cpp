// World-to-screen projection, its inverse and pick rays, on the stored or given state.
#include "MatrixMath.h"
#include "XBasicRenderer.h"

// Turns world points into screen points and back by multiplying world, view and projection into
// one matrix and applying it, or its inverse, with the divide by w. Project and GetPickRay supply
// the stored viewport and transforms, while ProjectWith and Unproject take them from the caller.
// Points are changed in place, and the viewport and matrices are left alone.
float* XBasicRenderer::Project(float point[3]) {
  return ProjectWith(point, &m_Viewport, &m_Transforms[TS_PROJECTION], &m_Transforms[TS_VIEW],
                     &m_Transforms[TS_WORLD]);
}

float* XBasicRenderer::ProjectWith(float point[3], const tViewport* viewport,
                                   const matrix4* projection, const matrix4* view,
                                   const matrix4* world) {
  // With any argument null the point comes back untouched.
  if (!point || !viewport || !projection || !view || !world) return point;
  matrix4 m = MatrixMath::Multiply(MatrixMath::Multiply(*world, *view), *projection);
  MatrixMath::TransformCoord(point, m);
  // minZ and maxZ of the viewport take no part: z stays in 0 to 1.
  point[0] = (point[0] + 1.0f) * static_cast<float>(viewport->Width) * 0.5f +
             static_cast<float>(viewport->X);
  // Screen y grows downwards, hence the flip. In an 800 x 600 viewport at 0, 0 the centre (0, 0)
  // maps to (400, 300), and y = 1 maps to row 0.
  point[1] = (1.0f - point[1]) * static_cast<float>(viewport->Height) * 0.5f +
             static_cast<float>(viewport->Y);
  point[2] = (point[2] + 1.0f) * 0.5f;
  return point;
}

float* XBasicRenderer::Unproject(float point[3], const tViewport* viewport,
                                 const matrix4* projection, const matrix4* view,
                                 const matrix4* world) {
  if (!point || !viewport || !projection || !view || !world) return point;
  // Undoes the viewport step of ProjectWith: in the same viewport (400, 300) gives (0, 0), and
  // depths 0 and 1 give -1 and 1. Width and Height must not be 0, as both are divisors.
  float n[3];
  n[0] = (point[0] - static_cast<float>(viewport->X)) * 2.0f / static_cast<float>(viewport->Width) -
         1.0f;
  n[1] = 1.0f -
         (point[1] - static_cast<float>(viewport->Y)) * 2.0f / static_cast<float>(viewport->Height);
  n[2] = point[2] * 2.0f - 1.0f;
  matrix4 m = MatrixMath::Multiply(MatrixMath::Multiply(*world, *view), *projection);
  matrix4 inverse;
  // A singular product has no inverse; the product itself stands in, as callers have
  // always received.
  if (!MatrixMath::GetInverse(m, inverse)) inverse = m;
  MatrixMath::TransformCoord(n, inverse);
  point[0] = n[0];
  point[1] = n[1];
  point[2] = n[2];
  return point;
}

// Either output may be null and is then skipped. Both ends share the same x and y and differ in
// depth: nearZ for the near point, 1 for the far one.
void XBasicRenderer::GetPickRay(int x, int y, float nearPoint[3], float farPoint[3], float nearZ) {
  if (nearPoint) {
    nearPoint[0] = static_cast<float>(x);
    nearPoint[1] = static_cast<float>(y);
    nearPoint[2] = nearZ;
    Unproject(nearPoint, &m_Viewport, &m_Transforms[TS_PROJECTION], &m_Transforms[TS_VIEW],
              &m_Transforms[TS_WORLD]);
  }
  if (farPoint) {
    farPoint[0] = static_cast<float>(x);
    farPoint[1] = static_cast<float>(y);
    farPoint[2] = 1.0f;
    Unproject(farPoint, &m_Viewport, &m_Transforms[TS_PROJECTION], &m_Transforms[TS_VIEW],
              &m_Transforms[TS_WORLD]);
  }
}
