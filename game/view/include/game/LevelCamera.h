// LevelCamera: the camera a level is drawn with, acting on the level's own fields
// (CameraTarget, EyeOffset, UpVector, CameraEye), for play, the editor and the title
// backdrop alike.
#pragma once

#include "foundation/Matrix4.h"

class GameObject;
class Level;

class LevelCamera {
 public:
  // Pixels per tile side: positions of the rules are in pixels, the drawing works in tiles
  // (a sprite's section pixels are drawn at the same scale).
  static constexpr float PixelsPerTile = 32.0f;
  static float ToTiles(float pixels) { return pixels / PixelsPerTile; }

  // Before any turn: the eye 3 tiles south of and 1.8 tiles above the point looked at.
  static constexpr float BaseEyeOffset[3] = {0.0f, -3.0f, -1.8f};
  static constexpr float BaseUp[3] = {0.0f, 0.0f, 3.0f};

  // The level must outlive the camera; a camera is made where it is used.
  explicit LevelCamera(Level& level) : m_Level(level) {}

  // EyeOffset and UpVector: the base ones turned by degrees about the vertical axis.
  void Turn(float degrees);
  // CameraEye: CameraTarget less EyeOffset.
  void PlaceEye();
  // CameraTarget on the object's pixel position.
  void Target(const GameObject& object);

  // The view matrix of the level's eye, target and up vector.
  matrix4 View() const;
  // The same of the eye, target and up vector given.
  static matrix4 View(const float eye[3], const float target[3], const float up[3]);
  // Left-handed, 90 degrees vertically, 4:3, near 0.01, far 100.
  static matrix4 Projection();

 private:
  Level& m_Level;
};
