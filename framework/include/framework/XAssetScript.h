// Trevane::Asset::XAssetScript: a script asset, the name of its file.
#pragma once

#include <string>

#include "interfaces/XAsset.h"

namespace Trevane::Asset {

class XAssetScript : public XAsset {
 public:
  void* Get(const char*) override { return nullptr; }
  bool Unload() override { return false; }

  std::string File;
};

}  // namespace Trevane::Asset
