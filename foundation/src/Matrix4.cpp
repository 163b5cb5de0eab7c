// Camera matrix builders and the plane-line intersection.
#include "foundation/Matrix4.h"

#include <cmath>

// Builds camera matrices for row vectors, with translation in the last row, and intersects lines
// with planes.
matrix4& matrix4::identity() {
  // Diagonal elements sit at 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return *this;
}

matrix4 matrix4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovYDegrees * math::kPi * 0.5f / 180.0f);
  float xScale = yScale / aspect;
  for (float& v : m) v = 0.0f;
  at(0, 0) = xScale;
  at(1, 1) = yScale;
  // With the terms below, depth after dividing by w runs from 0 at zNear to 1 at zFar.
  at(2, 2) = zFar / (zFar - zNear);
  at(2, 3) = 1.0f;
  at(3, 2) = zNear * zFar / (zNear - zFar);
  return *this;
}

matrix4& matrix4::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  Vector3 zAxis = (target - eye).Normalised();
  // up must not be parallel to the view direction, or this cross product is zero.
  Vector3 xAxis = up.Cross(zAxis).Normalised();
  Vector3 yAxis = zAxis.Cross(xAxis);
  const float rows[4][4] = {
      {xAxis.x, yAxis.x, zAxis.x, 0.0f},
      {xAxis.y, yAxis.y, zAxis.y, 0.0f},
      {xAxis.z, yAxis.z, zAxis.z, 0.0f},
      {-xAxis.Dot(eye), -yAxis.Dot(eye), -zAxis.Dot(eye), 1.0f},
  };
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) at(r, c) = rows[r][c];
  return *this;
}

bool Plane::IntersectLine(const Vector3& from, const Vector3& to, Vector3& hit) const {
  Vector3 n(a, b, c);
  Vector3 dir = to - from;
  float denominator = n.Dot(dir);
  if (denominator == 0.0f) return false;
  // s is not limited to 0..1, so the hit may lie beyond either point.
  float s = -(n.Dot(from) + d) / denominator;
  hit = from + dir * s;
  return true;
}
