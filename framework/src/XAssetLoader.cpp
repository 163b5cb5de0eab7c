// The asset project loader: reading the project file and the lookups by type, name and index.
#include "framework/XAssetLoader.h"

#include <iterator>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/XML.h"
#include "foundation/XMLElement.h"

namespace Trevane::Asset {

namespace {

// Reads an asset project from XML and keeps, per asset type, a copy of the group element and of
// each asset element under its name. Load fills m_Types through AddGroup, and the lookups then
// find entries by type and name or by index. Elements belong to the loader, while the asset
// objects are only pointers handed in through SetAsset. Unload empties everything, so entries and
// elements obtained earlier must not be used after it.
struct tTypeName {
  int Type;
  const char* Name;
};

// Names must match the project's "Type" attribute exactly, including case and the blank in
// "Layered Map".
const tTypeName kTypeNames[] = {
    {AT_IMAGE, "Image"},
    {AT_IMAGESECTION, "ImageSection"},
    {AT_ANIMATION, "Animation"},
    {AT_SOUND, "Sound"},
    {AT_FONT, "Font"},
    {AT_TEXTBASE, "Textbase"},
    {AT_MESH, "Mesh"},
    {AT_SPLINE, "Spline"},
    {AT_GUICOMPONENT, "GUIComponent"},
    {AT_TILESET, "Tileset"},
    {AT_LAYEREDMAP, "Layered Map"},
    {AT_PARAMETERTABLE, "ParameterTable"},
    {AT_VALUETABLE, "ValueTable"},
    {AT_SCRIPT, "Script"},
};

}  // namespace

XAssetLoader* XAssetLoader::Instance() {
  static XAssetLoader loader;
  return &loader;
}

// Deletes the cloned elements but not the asset objects, which the loader does not own.
XAssetLoader::~XAssetLoader() {
  for (auto& type : m_Types) {
    delete type.second.Group;
    for (auto& asset : type.second.Assets) delete asset.second.Element;
  }
}

// Returns 0 for an unknown name; AddGroup then skips the whole group.
int XAssetLoader::TypeFromString(const std::string& typeName) {
  for (const tTypeName& entry : kTypeNames)
    if (typeName == entry.Name) return entry.Type;
  return 0;
}

bool XAssetLoader::Load(const char* projectFile) {
  const char* fileName = projectFile ? projectFile : "";
  Zor::IO::FileStream stream;
  if (!stream.Open(fileName, 1)) {
    DebugError("XAssetLoader::Load Cannot open asset project %s", fileName);
    return false;
  }
  XML document;
  if (!document.Load(stream)) {
    DebugError("XAssetLoader::Load Asset project %s is not valid XML", fileName);
    return false;
  }
  Zor::Strings::XMLElement* project = document.FindElement("AssetProject");
  if (!project) {
    // An empty file, or one cut before its first element is complete, holds no element at
    // all: that is a damaged project, not an empty one.
    bool anyElement = false;
    for (Zor::Strings::XMLElement::ChildIterator node(document.GetRoot().GetFirstChild());
         node.Get() && !anyElement; node.Next())
      anyElement = !node->GetName().empty();
    if (!anyElement) {
      DebugError("XAssetLoader::Load Asset project %s holds no element", fileName);
      return false;
    }
    DebugWarning("XAssetLoader::Load %s holds no AssetProject element", fileName);
    // A well-formed document with other elements counts as a project without assets, so this
    // succeeds.
    return true;
  }
  for (Zor::Strings::XMLElement::ChildIterator group(project->GetFirstChild()); group.Get();
       group.Next())
    if (group->GetName() == "AssetGroup") AddGroup(*group);
  return true;
}

void XAssetLoader::AddGroup(Zor::Strings::XMLElement& group) {
  const int type = TypeFromString(group.GetAttribute("Type"));
  if (type == 0) return;
  for (Zor::Strings::XMLElement::ChildIterator asset(group.GetFirstChild()); asset.Get();
       asset.Next()) {
    // Created inside the loop, so a group without children leaves no entry for its type.
    tTypeEntry& entry = m_Types[type];
    // The first group of a type that holds an asset carries the type's defaults.
    if (!entry.Group) entry.Group = group.Clone();
    const std::string name = asset->GetAttribute("Name");
    // Names are unique per type, across groups too: a second "Hero" image replaces the first,
    // while a "Hero" sound is separate.
    tAssetEntry& slot = entry.Assets[name];
    if (slot.Element) {
      DebugError("Asset Info was already allocated! (%p, type %d) for %s",
                 static_cast<void*>(slot.Element), type, name.c_str());
      delete slot.Element;
    }
    // Cloned because the parsed document is local to Load and ends with it, while the entry lives
    // on.
    slot.Element = asset->Clone();
    slot.Object = nullptr;
  }
}

void XAssetLoader::Unload() {
  for (auto& type : m_Types) {
    delete type.second.Group;
    type.second.Group = nullptr;
    for (auto& asset : type.second.Assets) {
      // The object is only reported, not deleted; its owner should have cleared it with SetAsset
      // and null beforehand.
      if (asset.second.Object) DebugError("Asset %s is still allocated!", asset.first.c_str());
      delete asset.second.Element;
      asset.second.Element = nullptr;
    }
  }
  m_Types.clear();
}

XAssetLoader::tTypeEntry* XAssetLoader::FindType(int type) {
  auto found = m_Types.find(type);
  return found == m_Types.end() ? nullptr : &found->second;
}

// An index is a position in the container's iteration order, not in the file, and may shift when
// assets are added. Each lookup walks there from the start.
XAssetLoader::tAssetEntry* XAssetLoader::FindEntry(int type, int index) {
  tTypeEntry* entry = FindType(type);
  if (!entry || index < 0 || index >= static_cast<int>(entry->Assets.size())) return nullptr;
  auto asset = entry->Assets.begin();
  std::advance(asset, index);
  return &asset->second;
}

// Null can mean an unknown type, an index out of range, or an entry whose object has not been set.
XAsset* XAssetLoader::GetAssetByIndex(int type, int index) {
  tAssetEntry* asset = FindEntry(type, index);
  return asset ? asset->Object : nullptr;
}

XAsset* XAssetLoader::GetAsset(int type, const char* name) {
  tTypeEntry* entry = FindType(type);
  if (!entry || !name) return nullptr;
  auto asset = entry->Assets.find(name);
  return asset == entry->Assets.end() ? nullptr : asset->second.Object;
}

int XAssetLoader::GetAssetCount(int type) {
  tTypeEntry* entry = FindType(type);
  return entry ? static_cast<int>(entry->Assets.size()) : 0;
}

// Index -1 asks for the type's group element, which holds the shared defaults. The loader keeps
// ownership in both cases.
Zor::Strings::XMLElement* XAssetLoader::GetXML(int type, int index) {
  if (index == -1) {
    tTypeEntry* entry = FindType(type);
    return entry ? entry->Group : nullptr;
  }
  tAssetEntry* asset = FindEntry(type, index);
  return asset ? asset->Element : nullptr;
}

// An unknown type or index is ignored without a report.
void XAssetLoader::SetAsset(int type, int index, XAsset* object) {
  tAssetEntry* asset = FindEntry(type, index);
  if (asset) asset->Object = object;
}

// The text lives in m_Attribute, so the pointer holds only until the next call; copy it to keep
// it. A missing entry gives an empty string, not null.
const char* XAssetLoader::GetAttribute(int type, int index, const char* attribute) {
  tAssetEntry* asset = FindEntry(type, index);
  if (asset && asset->Element && attribute)
    m_Attribute = asset->Element->GetAttribute(attribute);
  else
    m_Attribute.clear();
  return m_Attribute.c_str();
}

// Looks only among image sections. The result shares one buffer between calls, and a bad index
// gives an empty string.
const char* XAssetLoader::AssetName(int index) {
  m_AssetName.clear();
  tTypeEntry* entry = FindType(AT_IMAGESECTION);
  if (entry && index >= 0 && index < static_cast<int>(entry->Assets.size())) {
    auto asset = entry->Assets.begin();
    std::advance(asset, index);
    m_AssetName = asset->first;
  }
  return m_AssetName.c_str();
}

}  // namespace Trevane::Asset
