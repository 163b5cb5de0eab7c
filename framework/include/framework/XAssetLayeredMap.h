// Trevane::Asset::XAssetLayeredMap: a layered map asset, its name and data file.
#pragma once

#include <string>

#include "interfaces/XAsset.h"

namespace Trevane::Asset {

class XAssetLayeredMap : public XAsset {
 public:
  void* Get(const char*) override { return nullptr; }
  bool Unload() override { return true; }

  std::string Name;
  std::string DataFile;
};

}  // namespace Trevane::Asset
