// matrix4, the 4 x 4 transform shared with the renderer plug-in, and Plane.
#pragma once

#include "foundation/Vector3.h"

// Sixteen floats, row-major (element [row][column] at index row * 4 + column), used with
// row vectors: points multiply from the left and the translation sits in the last row
// (indices 12, 13, 14). The renderer plug-in reads and writes this exact layout.
struct matrix4 {
  float m[16] = {};

  float& at(int row, int column) { return m[row * 4 + column]; }
  float at(int row, int column) const { return m[row * 4 + column]; }

  matrix4& identity();
  // Left-handed projection; the matrix is set and a copy returned.
  matrix4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  // Left-handed view matrix looking from eye at target.
  matrix4& lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
};

// The points p with a * p.x + b * p.y + c * p.z + d = 0.
struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  Plane() = default;
  Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

  // Where the unbounded line through from and to meets the plane; false, hit untouched,
  // when the line runs parallel to it.
  bool IntersectLine(const Vector3& from, const Vector3& to, Vector3& hit) const;
};
