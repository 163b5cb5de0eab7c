// The frame pixel (800 x 600) of a ground point seen through an editor camera, with the
// renderer's own matrix code: where a designer clicks to pick that point.
#pragma once

#include <cmath>

#include "foundation/Matrix4.h"
#include "MatrixMath.h"

namespace EditorCamera {

inline void ScreenOf(const float eye[3], const float target[3], const float up[3], float wx,
                     float wy, int& mx, int& my) {
  matrix4 world, view, projection;
  world.identity();
  view.lookAt(Vector3(eye[0], eye[1], eye[2]), Vector3(target[0], target[1], target[2]),
              Vector3(up[0], up[1], up[2]));
  projection.perspective(90.0f, 4.0f / 3.0f, 0.01f, 100.0f);
  float p[3] = {wx, wy, 0.0f};
  MatrixMath::TransformCoord(p, MatrixMath::Multiply(MatrixMath::Multiply(world, view), projection));
  mx = static_cast<int>(std::lround((p[0] + 1.0f) * 400.0f));
  my = static_cast<int>(std::lround((1.0f - p[1]) * 300.0f));
}

}  // namespace EditorCamera
