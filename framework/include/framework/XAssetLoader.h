// Trevane::Asset::XAssetLoader: the asset project's entries by type and name (the "AssetLoader" service).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "foundation/GlobalAllocator.h"
#include "foundation/Service.h"
#include "interfaces/IAssetLoader.h"

namespace Trevane::Asset {

// Holds one entry per declared asset: a copy of its XML element and, once a builder has
// stored one, its object. It builds and deletes no objects itself.
class XAssetLoader : public Zor::Service::ServiceImpl<IAssetLoader> {
 public:
  // The one loader, created on first use and destroyed at process exit.
  static XAssetLoader* Instance();

  XAssetLoader() = default;
  XAssetLoader(const XAssetLoader&) = delete;
  XAssetLoader& operator=(const XAssetLoader&) = delete;
  // Deletes the element copies; objects still stored are left to their builders.
  ~XAssetLoader() override;

  bool Load(const char* projectFile) override;
  void Unload() override;
  XAsset* GetAssetByIndex(int type, int index) override;
  XAsset* GetAsset(int type, const char* name) override;
  int GetAssetCount(int type) override;
  Zor::Strings::XMLElement* GetXML(int type, int index) override;
  void SetAsset(int type, int index, XAsset* object) override;
  const char* GetAttribute(int type, int index, const char* attribute) override;

  // The name of the index-th "ImageSection" asset in name order, in a buffer of its own that
  // the next call overwrites; "" when out of range.
  const char* AssetName(int index);

  // The type number of a group's "Type" text (exact bytes); 0 when it names no type.
  static int TypeFromString(const std::string& typeName);

 private:
  struct tAssetEntry {
    Zor::Strings::XMLElement* Element = nullptr;  // owned copy
    XAsset* Object = nullptr;                     // the builder's, null until built
  };
  using AssetMap =
      std::map<std::string, tAssetEntry, std::less<std::string>,
               Zor::GlobalAllocator<std::pair<const std::string, tAssetEntry>>>;
  struct tTypeEntry {
    Zor::Strings::XMLElement* Group = nullptr;  // owned copy of the type's first group
    AssetMap Assets;
  };
  using TypeMap = std::map<int, tTypeEntry, std::less<int>,
                           Zor::GlobalAllocator<std::pair<const int, tTypeEntry>>>;

  tTypeEntry* FindType(int type);
  tAssetEntry* FindEntry(int type, int index);
  void AddGroup(Zor::Strings::XMLElement& group);

  TypeMap m_Types;
  std::string m_Attribute;  // GetAttribute's result
  std::string m_AssetName;  // AssetName's result
};

}  // namespace Trevane::Asset
