// The frame pixel (800 x 600) of a ground point seen through an editor camera, with the
// renderer's own matrix code: where a designer clicks to pick that point.
#pragma once

#include <cmath>

#include "foundation/Matrix4.h"
#include "MatrixMath.h"
#include "game/LevelCamera.h"

namespace EditorCamera {

inline void ScreenOf(const float eye[3], const float target[3], const float up[3], float wx,
                     float wy, int& mx, int& my) {
  matrix4 world, view = LevelCamera::View(eye, target, up), projection = LevelCamera::Projection();
  world.identity();
  float p[3] = {wx, wy, 0.0f};
  MatrixMath::TransformCoord(p, MatrixMath::Multiply(MatrixMath::Multiply(world, view), projection));
  mx = static_cast<int>(std::lround((p[0] + 1.0f) * 400.0f));
  my = static_cast<int>(std::lround((1.0f - p[1]) * 300.0f));
}

}  // namespace EditorCamera
