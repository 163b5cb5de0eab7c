// The title level as a still backdrop, with its camera.
#include "game/TitleBackdrop.h"

#include <windows.h>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "game/GameObject.h"
#include "game/LevelCamera.h"
#include "game/LevelMesh.h"

namespace TitleBackdrop {

void PlaceCamera(Level& level, float targetX, float targetY, float targetZ) {
  // The offset and up vector of play's unturned camera, though the eye sits further out.
  LevelCamera(level).Turn(0.0f);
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
    PlaceCamera(level, LevelCamera::ToTiles(player->PixelX),
                LevelCamera::ToTiles(player->PixelY) - 3.0f, LevelCamera::ToTiles(player->PixelZ));
    return;
  }
  if (level.Width == 0) {
    // Nothing loaded: say why, the file being what a player can put back.
    const std::string path = AppPath("data/title.dat");
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      DebugWarning("Kestrun: the level file %s is missing; the backdrop stays empty", path.c_str());
    else
      DebugWarning("Kestrun: the level file %s could not be read; the backdrop stays empty",
                   path.c_str());
  } else {
    DebugWarning("Kestrun: the level title has no player; the backdrop looks at its middle");
  }
  PlaceCamera(level, level.Width / 2.0f, level.Height / 2.0f - 3.0f, 0.0f);
}

}  // namespace TitleBackdrop
