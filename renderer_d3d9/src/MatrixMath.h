// The renderer's own 4 x 4 matrix product and inverse (row-major matrix4, row vectors).
#pragma once

#include "foundation/Matrix4.h"

namespace MatrixMath {

// a x b: element [i][j] is the sum over k of a[i][k] * b[k][j].
matrix4 Multiply(const matrix4& a, const matrix4& b);

// The inverse by expansion in 2 x 2 minors. A determinant of exactly 0 logs
// "matrix4::getInverse failed" and returns false with out unchanged.
bool GetInverse(const matrix4& m, matrix4& out);

// The row vector (x, y, z, 1) times m, divided by the resulting w (as a multiplication by
// 1 / w); the result goes back into point.
void TransformCoord(float point[3], const matrix4& m);

}  // namespace MatrixMath
