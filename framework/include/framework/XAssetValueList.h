// Trevane::Asset::XAssetValueList: a "ParameterTable" asset, names mapped to values.
#pragma once

#include <map>
#include <string>

#include "interfaces/XAsset.h"

namespace Trevane::Asset {

class XAssetValueList : public XAsset {
 public:
  void* Get(const char*) override { return nullptr; }
  bool Unload() override {
    Values.clear();
    return false;
  }

  // Stores, replacing an earlier value of the name.
  void Set(const std::string& name, const std::string& value) { Values[name] = value; }

  std::map<std::string, std::string> Values;
};

}  // namespace Trevane::Asset
