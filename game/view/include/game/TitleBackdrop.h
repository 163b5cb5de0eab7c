// TitleBackdrop: the level "title" standing still behind the main menu and the closing
// screen.
#pragma once

#include "game/Level.h"

namespace TitleBackdrop {

// Loads "title", builds its mesh and spawns its objects, then places the camera 3 tiles
// north of the player, looking from 7 tiles south and 4 above. Without a player (the level
// missing or damaged) the camera looks at the middle of the grid's floor, logged.
void Load(Level& level);
// The camera of Load for a target in tiles.
void PlaceCamera(Level& level, float targetX, float targetY, float targetZ);

}  // namespace TitleBackdrop
