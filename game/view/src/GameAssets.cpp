// Font and section lookups through the "AssetLoader" service, each miss logged once.
#include "game/GameAssets.h"

#include <set>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"

namespace GameAssets {

namespace {

// Finds fonts and image sections through the "AssetLoader" service and turns a miss into an empty
// result and a single warning. Font and Section share Lookup, which gives null when the service,
// the asset or its key is absent; the set held here remembers what was reported until ResetMissing
// empties it.
std::set<std::string>& Missing() {
  static std::set<std::string> missing;
  return missing;
}

void ReportMissing(const char* kind, const std::string& name) {
  // insert reports true only for a new key. The kind is part of it, so a font and a section of the
  // same name are each logged.
  if (Missing().insert(std::string(kind) + ":" + name).second)
    DebugWarning("Kestrun: %s %s not found, drawn as nothing", kind, name.c_str());
}

void* Lookup(int type, const char* key, const std::string& name) {
  auto* loader = static_cast<Trevane::Asset::IAssetLoader*>(
      Zor::Service::Environment::Instance()->GetService("AssetLoader"));
  if (!loader) return nullptr;
  Trevane::Asset::XAsset* asset = loader->GetAsset(type, name.c_str());
  return asset ? asset->Get(key) : nullptr;
}

}  // namespace

XFont* Font(const std::string& name) {
  auto* font = static_cast<XFont*>(Lookup(Trevane::Asset::AT_FONT, "Font", name));
  if (!font) ReportMissing("Font", name);
  return font;
}

bool Section(const std::string& name, XTextureSection& out) {
  // Cleared first, so a failed lookup leaves nothing from an earlier call in out.
  out = XTextureSection();
  auto* section =
      static_cast<XTextureSection*>(Lookup(Trevane::Asset::AT_IMAGESECTION, "Section", name));
  if (!section || !section->Texture) {
    ReportMissing("Section", name);
    return false;
  }
  out = *section;
  return true;
}

void ResetMissing() { Missing().clear(); }

}  // namespace GameAssets
