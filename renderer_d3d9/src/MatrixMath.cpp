// Matrix product, inverse and point transform for projection and picking.
#include "MatrixMath.h"

#include "foundation/Log.h"

namespace MatrixMath {

// The sums go into a local matrix, so a caller may assign the result back to a or b. With row
// vectors the transform in a acts on a point first and the one in b second.
matrix4 Multiply(const matrix4& a, const matrix4& b) {
  matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
      r.at(i, j) = sum;
    }
  }
  return r;
}

// The twelve minors are shared by the determinant and the sixteen cofactors. out must be another
// object than m, because a is still read after b has been partly written. For the diagonal matrix
// 2, 4, 5, 1, s0 is 8 and c5 is 5, so det is 40 and b[0] is 4 * 5 / 40 = 0.5.
bool GetInverse(const matrix4& m, matrix4& out) {
  const float* a = m.m;
  // Minors of the upper two rows (s) and of the lower two rows (c).
  float s0 = a[0] * a[5] - a[4] * a[1];
  float s1 = a[0] * a[6] - a[4] * a[2];
  float s2 = a[0] * a[7] - a[4] * a[3];
  float s3 = a[1] * a[6] - a[5] * a[2];
  float s4 = a[1] * a[7] - a[5] * a[3];
  float s5 = a[2] * a[7] - a[6] * a[3];
  float c5 = a[10] * a[15] - a[14] * a[11];
  float c4 = a[9] * a[15] - a[13] * a[11];
  float c3 = a[9] * a[14] - a[13] * a[10];
  float c2 = a[8] * a[15] - a[12] * a[11];
  float c1 = a[8] * a[14] - a[12] * a[10];
  float c0 = a[8] * a[13] - a[12] * a[9];
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (det == 0.0f) {
    DebugLog("matrix4::getInverse failed");
    return false;
  }
  float inv = 1.0f / det;
  float* b = out.m;
  b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
  b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
  b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
  b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
  b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
  b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
  b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
  b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
  b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
  b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
  b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
  b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
  b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
  b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
  b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
  b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
  return true;
}

// x, y and z are copied first, since all three results need the old values. The caller must pass a
// point whose w is not 0; a last column of 0, 0, 0, 1 gives w = 1.
void TransformCoord(float point[3], const matrix4& m) {
  float x = point[0], y = point[1], z = point[2];
  float w = x * m.at(0, 3) + y * m.at(1, 3) + z * m.at(2, 3) + m.at(3, 3);
  float rw = 1.0f / w;
  point[0] = (x * m.at(0, 0) + y * m.at(1, 0) + z * m.at(2, 0) + m.at(3, 0)) * rw;
  point[1] = (x * m.at(0, 1) + y * m.at(1, 1) + z * m.at(2, 1) + m.at(3, 1)) * rw;
  point[2] = (x * m.at(0, 2) + y * m.at(1, 2) + z * m.at(2, 2) + m.at(3, 2)) * rw;
}

}  // namespace MatrixMath
