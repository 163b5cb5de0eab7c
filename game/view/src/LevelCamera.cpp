// The level camera: its turn about the vertical axis, its eye and its matrices.
#include "game/LevelCamera.h"

#include <cmath>

#include "game/GameObject.h"
#include "game/Level.h"

namespace LevelCamera {

namespace {

constexpr float kPi = 3.1415925f;

void TurnVector(const float in[3], float degrees, float out[3]) {
  const float a = degrees * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  out[0] = in[0] * c - in[1] * s;
  out[1] = in[0] * s + in[1] * c;
  out[2] = in[2];
}

}  // namespace

void Turn(Level& level, float degrees) {
  TurnVector(BaseEyeOffset, degrees, level.EyeOffset);
  TurnVector(BaseUp, degrees, level.UpVector);
}

void PlaceEye(Level& level) {
  for (int i = 0; i < 3; ++i) level.CameraEye[i] = level.CameraTarget[i] - level.EyeOffset[i];
}

void Target(Level& level, const GameObject& object) {
  level.CameraTarget[0] = ToTiles(object.PixelX);
  level.CameraTarget[1] = ToTiles(object.PixelY);
  level.CameraTarget[2] = ToTiles(object.PixelZ);
}

matrix4 View(const Level& level) { return View(level.CameraEye, level.CameraTarget, level.UpVector); }

matrix4 View(const float eye[3], const float target[3], const float up[3]) {
  matrix4 view;
  view.lookAt(Vector3(eye[0], eye[1], eye[2]), Vector3(target[0], target[1], target[2]),
              Vector3(up[0], up[1], up[2]));
  return view;
}

matrix4 Projection() {
  const float zNear = 0.01f, zFar = 100.0f;
  const float yScale = 1.0f;  // 1 / tan(45 degrees)
  matrix4 m;
  m.at(0, 0) = yScale / 1.3333334f;
  m.at(1, 1) = yScale;
  m.at(2, 2) = zFar / (zFar - zNear);
  m.at(2, 3) = 1.0f;
  m.at(3, 2) = -zNear * zFar / (zFar - zNear);
  return m;
}

}  // namespace LevelCamera
