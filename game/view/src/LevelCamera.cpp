// The level camera: its turn about the vertical axis, its eye and its matrices.
#include "game/LevelCamera.h"

#include <cmath>

#include "game/GameObject.h"
#include "game/Level.h"

namespace {

// Derives the camera's vectors and matrices, keeping all state in the level. Turn starts from the
// base vectors each time, so turns replace one another and don't add up. View reads the stored
// eye, so PlaceEye has to run after Turn or Target for their changes to reach it fully.
void TurnVector(const float in[3], float degrees, float out[3]) {
  const float a = degrees * math::kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  out[0] = in[0] * c - in[1] * s;
  out[1] = in[0] * s + in[1] * c;
  out[2] = in[2];
}

}  // namespace

void LevelCamera::Turn(float degrees) {
  TurnVector(BaseEyeOffset, degrees, m_Level.EyeOffset);
  TurnVector(BaseUp, degrees, m_Level.UpVector);
}

void LevelCamera::PlaceEye() {
  // The offset points from eye to target, hence the minus: target (5, 5, 0) with the unturned
  // offset puts the eye at (5, 8, 1.8).
  for (int i = 0; i < 3; ++i) m_Level.CameraEye[i] = m_Level.CameraTarget[i] - m_Level.EyeOffset[i];
}

void LevelCamera::Target(const GameObject& object) {
  m_Level.CameraTarget[0] = ToTiles(object.PixelX);
  m_Level.CameraTarget[1] = ToTiles(object.PixelY);
  m_Level.CameraTarget[2] = ToTiles(object.PixelZ);
}

matrix4 LevelCamera::View() const {
  return View(m_Level.CameraEye, m_Level.CameraTarget, m_Level.UpVector);
}

matrix4 LevelCamera::View(const float eye[3], const float target[3], const float up[3]) {
  matrix4 view;
  view.lookAt(Vector3(eye[0], eye[1], eye[2]), Vector3(target[0], target[1], target[2]),
              Vector3(up[0], up[1], up[2]));
  return view;
}

matrix4 LevelCamera::Projection() {
  const float zNear = 0.01f, zFar = 100.0f;
  const float yScale = 1.0f;  // 1 / tan(45 degrees)
  matrix4 m;
  m.at(0, 0) = yScale / 1.3333334f;
  m.at(1, 1) = yScale;
  // With w taking the view depth from the next entry, depth 0.01 comes out as 0 and depth 100 as 1
  // after the division.
  m.at(2, 2) = zFar / (zFar - zNear);
  m.at(2, 3) = 1.0f;
  m.at(3, 2) = -zNear * zFar / (zFar - zNear);
  return m;
}
