// Trevane::Asset::XAssetValueTable: a "ValueTable" asset, texts by position.
#pragma once

#include <string>
#include <vector>

#include "interfaces/XAsset.h"

namespace Trevane::Asset {

class XAssetValueTable : public XAsset {
 public:
  void* Get(const char*) override { return nullptr; }
  bool Unload() override {
    Values.clear();
    return false;
  }

  // Grows the table to index + 1 when needed and stores; a negative index is ignored.
  void Set(int index, const std::string& text) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= Values.size()) Values.resize(static_cast<size_t>(index) + 1);
    Values[static_cast<size_t>(index)] = text;
  }

  std::vector<std::string> Values;
};

}  // namespace Trevane::Asset
