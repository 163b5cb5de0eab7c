// Trevane::Asset::IAssetLoader: the "AssetLoader" service interface and the asset type numbers.
#pragma once

#include "foundation/IEnvironment.h"
#include "foundation/IService.h"
#include "interfaces/XAsset.h"

namespace Zor::Strings {
class XMLElement;
}

namespace Trevane::Asset {

// Type numbers of the asset project's groups; the project names them by their type strings.
enum eAssetType : int {
  AT_IMAGE = 1,            // "Image": built by the renderer
  AT_IMAGESECTION = 2,     // "ImageSection": built by the renderer
  AT_ANIMATION = 3,        // "Animation"
  AT_SOUND = 4,            // "Sound": built by the sound plug-in
  AT_FONT = 5,             // "Font": built by the renderer
  AT_TEXTBASE = 6,         // "Textbase": loaded into the text database, no object
  AT_MESH = 7,             // "Mesh": built by the renderer
  AT_SPLINE = 8,           // "Spline"
  AT_GUICOMPONENT = 9,     // "GUIComponent": GUI documents; the group holds the GUI defaults
  AT_TILESET = 10,         // "Tileset"
  AT_LAYEREDMAP = 11,      // "Layered Map"
  AT_PARAMETERTABLE = 12,  // "ParameterTable"
  AT_VALUETABLE = 13,      // "ValueTable"
  AT_SCRIPT = 14,          // "Script"
};

// Assets are addressed by type and name (exact bytes) or by type and index, the index
// counting a type's assets in name order (byte order). The plug-ins call the loader only
// through these operations, after the eight service slots, in this order.
class IAssetLoader : public Zor::IService {
 public:
  ~IAssetLoader() override = default;
  // Adds the project's assets to what is loaded; false when the file does not open or
  // does not parse (nothing is added then).
  virtual bool Load(const char* projectFile) = 0;
  // Forgets every entry; objects still stored are logged, never deleted.
  virtual void Unload() = 0;
  // Null for an unknown type, an index outside 0..count-1 or an asset not built yet.
  virtual XAsset* GetAssetByIndex(int type, int index) = 0;
  // Null when the name is unknown or the asset is not built yet.
  virtual XAsset* GetAsset(int type, const char* name) = 0;
  // Assets declared for the type; 0 for an unknown type.
  virtual int GetAssetCount(int type) = 0;
  // Index -1 gives the type's group element (the first group of the type that holds an
  // asset), 0..count-1 the asset's element; null otherwise. The loader owns the element.
  virtual Zor::Strings::XMLElement* GetXML(int type, int index) = 0;
  // Stores the object (null forgets it); ignored for an unknown type or a bad index. The
  // loader never deletes objects: whoever built one deletes it and stores null.
  virtual void SetAsset(int type, int index, XAsset* object) = 0;
  // The attribute's text, "" when the type, the index or the attribute is missing. The
  // text lives in one buffer that the next call overwrites: copy it at once.
  virtual const char* GetAttribute(int type, int index, const char* attribute) = 0;
};

// The "AssetLoader" service of registry; null without a registry or a loader. The loader
// is registered through its Zor::IService base, along a single line.
inline IAssetLoader* AssetLoaderOf(Zor::IEnvironment* registry) {
  return registry ? static_cast<IAssetLoader*>(registry->GetService("AssetLoader")) : nullptr;
}

}  // namespace Trevane::Asset
