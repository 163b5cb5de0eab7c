// Trevane::Asset::XAssetTileset: the level tiles, fixed sections or animations, with their types.
#pragma once

#include <string>
#include <vector>

#include "framework/XAssetAnimation.h"
#include "interfaces/XAsset.h"

namespace Trevane::Asset {

struct tTilesetTile {
  std::string Animation;       // an "Animation" asset's name; empty for a fixed tile
  tAnimationPos AnimationPos;  // advanced every frame for animated tiles
  std::string Section;         // an "ImageSection" asset's name, for a fixed tile
  int Type = 0;                // the tile type number the level code uses
};

class XAssetTileset : public XAsset {
 public:
  // Users read Tiles directly; no key is known.
  void* Get(const char*) override { return nullptr; }
  bool Unload() override;

  void AddTile(const std::string& section, int type);
  void AddAnimatedTile(const std::string& animation, int type);

  std::vector<tTilesetTile> Tiles;
};

}  // namespace Trevane::Asset
