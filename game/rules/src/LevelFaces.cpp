// Solid and hidden faces of the tiles, and the level's mesh buffer.
#include <algorithm>

#include "game/Level.h"

namespace {
Level::MeshFunction g_BuildMesh = nullptr;
Level::MeshFunction g_ReleaseMesh = nullptr;
}  // namespace

void Level::SetMeshFunctions(MeshFunction build, MeshFunction release) {
  g_BuildMesh = build;
  g_ReleaseMesh = release;
}

void Level::PrepareFaces() { PrepareFaces(0, 0, Width - 1, Height - 1); }

void Level::PrepareFaces(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, Width - 1);
  y1 = std::min(y1, Height - 1);
  // Solid first: the hidden flags read their neighbours' Solid, which lie in the rectangle
  // or did not change. Rows outer: the cells of a row lie side by side in memory.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (tLevelTile& tile : *GetStack(x, y)) {
        for (bool& hidden : tile.Hidden) hidden = false;
        tile.Solid = tile.HasAnyFace();
      }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      TileStack& stack = *GetStack(x, y);
      for (size_t k = 0; k < stack.size(); ++k) {
        tLevelTile& tile = stack[k];
        if (!tile.Solid) continue;
        auto sideCovers = [&](int nx, int ny, const std::string tLevelTile::*face) {
          const TileStack* other = GetStack(nx, ny);
          if (!other || k >= other->size()) return false;
          const tLevelTile& n = (*other)[k];
          return n.Solid && !(n.*face).empty();
        };
        if (k + 1 < stack.size()) {
          const tLevelTile& above = stack[k + 1];
          tile.Hidden[tLevelTile::HiddenTop] = above.Solid && !above.Bottom.empty() && !above.Barrier;
        }
        if (k > 0) {
          const tLevelTile& below = stack[k - 1];
          tile.Hidden[tLevelTile::HiddenBottom] = below.Solid && !below.Top.empty() && !below.Barrier;
        }
        tile.Hidden[tLevelTile::HiddenWest] = sideCovers(x - 1, y, &tLevelTile::East);
        tile.Hidden[tLevelTile::HiddenEast] = sideCovers(x + 1, y, &tLevelTile::West);
        tile.Hidden[tLevelTile::HiddenSouth] = sideCovers(x, y + 1, &tLevelTile::North);
        tile.Hidden[tLevelTile::HiddenNorth] = sideCovers(x, y - 1, &tLevelTile::South);
      }
    }
  }
}

void Level::ReleaseMesh() {
  if (g_ReleaseMesh) g_ReleaseMesh(*this);
}

void Level::BuildMesh() {
  // The faces, then the one vertex buffer of the visible ones (through the "Renderer"
  // service; without one only the flags the rules need are recomputed).
  if (g_BuildMesh)
    g_BuildMesh(*this);
  else
    PrepareFaces();
}
