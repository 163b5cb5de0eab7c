// LevelCamera: the camera a level is drawn with, acting on the level's own fields
// (CameraTarget, EyeOffset, UpVector, CameraEye), for play, the editor and the title
// backdrop alike.
#pragma once

#include "foundation/Matrix4.h"

class GameObject;
class Level;

namespace LevelCamera {

// Pixels per tile side: positions of the rules are in pixels, the drawing works in tiles
// (a sprite's section pixels are drawn at the same scale).
constexpr float PixelsPerTile = 32.0f;
inline float ToTiles(float pixels) { return pixels / PixelsPerTile; }

// Before any turn: the eye 3 tiles south of and 1.8 tiles above the point looked at.
constexpr float BaseEyeOffset[3] = {0.0f, -3.0f, -1.8f};
constexpr float BaseUp[3] = {0.0f, 0.0f, 3.0f};

// EyeOffset and UpVector: the base ones turned by degrees about the vertical axis.
void Turn(Level& level, float degrees);
// CameraEye: CameraTarget less EyeOffset.
void PlaceEye(Level& level);
// CameraTarget on the object's pixel position.
void Target(Level& level, const GameObject& object);

// The view matrix of the level's eye, target and up vector, or of the ones given.
matrix4 View(const Level& level);
matrix4 View(const float eye[3], const float target[3], const float up[3]);
// Left-handed, 90 degrees vertically, 4:3, near 0.01, far 100.
matrix4 Projection();

}  // namespace LevelCamera
