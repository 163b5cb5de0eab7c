// Trevane::Asset::XAssetTileset: adding fixed and animated tiles.
#include "framework/XAssetTileset.h"

namespace Trevane::Asset {

bool XAssetTileset::Unload() {
  Tiles.clear();
  return false;
}

// Fills Section and leaves Animation at its default; AddAnimatedTile does the reverse. Both
// append, so the new tile's index is the number of tiles held before the call.
void XAssetTileset::AddTile(const std::string& section, int type) {
  tTilesetTile tile;
  tile.Section = section;
  tile.Type = type;
  Tiles.push_back(tile);
}

void XAssetTileset::AddAnimatedTile(const std::string& animation, int type) {
  tTilesetTile tile;
  tile.Animation = animation;
  tile.Type = type;
  Tiles.push_back(tile);
}

}  // namespace Trevane::Asset
