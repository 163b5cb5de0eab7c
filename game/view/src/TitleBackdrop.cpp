// The title level as a still backdrop, with its camera.
#include "game/TitleBackdrop.h"

#include "foundation/Log.h"
#include "game/GameObject.h"
#include "game/LevelMesh.h"

namespace TitleBackdrop {

void PlaceCamera(Level& level, float targetX, float targetY, float targetZ) {
  level.EyeOffset[0] = 0.0f;
  level.EyeOffset[1] = -3.0f;
  level.EyeOffset[2] = -1.8f;
  level.UpVector[0] = 0.0f;
  level.UpVector[1] = 0.0f;
  level.UpVector[2] = 3.0f;
  level.CameraTarget[0] = targetX;
  level.CameraTarget[1] = targetY;
  level.CameraTarget[2] = targetZ;
  level.CameraEye[0] = targetX;
  level.CameraEye[1] = targetY + 7.0f;
  level.CameraEye[2] = targetZ + 4.0f;
}

void Load(Level& level) {
  level.Load("title");
  LevelMesh::Build(level);
  level.SpawnObjects();
  if (const GameObject* player = level.Player) {
    PlaceCamera(level, player->PixelX / 32.0f, player->PixelY / 32.0f - 3.0f,
                player->PixelZ / 32.0f);
    return;
  }
  DebugWarning("Kestrun: the level title has no player; the backdrop looks at its middle");
  PlaceCamera(level, level.Width / 2.0f, level.Height / 2.0f - 3.0f, 0.0f);
}

}  // namespace TitleBackdrop
