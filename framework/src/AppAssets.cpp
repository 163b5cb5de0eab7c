// The application's asset steps: building the executable's types, the GUI skin, the accessors.
#include "framework/AppAssets.h"

#include <set>
#include <vector>

#include "foundation/Database.h"
#include "foundation/Environment.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/XAssetLayeredMap.h"
#include "framework/XAssetLoader.h"
#include "framework/XAssetScript.h"
#include "framework/XAssetSpline.h"
#include "framework/XAssetTileset.h"
#include "framework/XAssetValueList.h"
#include "framework/XAssetValueTable.h"

using Trevane::Asset::IAssetLoader;
using Trevane::Asset::XAsset;
using Zor::Strings::XMLElement;

namespace {

// Builds the asset objects that need nothing but their XML (splines, scripts, layered maps,
// animations, tilesets, parameter and value tables) and looks assets up by name for the
// application. LoadProject reads the project file, LoadAssets registers the loader as a service
// and stores the objects in it, SetupLoadedAssets then ties animated tiles to their animations,
// and ReleaseAssets deletes the objects and removes the service. The accessors reach the loader
// through this lookup and return empty results when it finds none. Animations are played from a
// list the caller owns, shared through g_Animations.
IAssetLoader* FindLoader() {
  return Trevane::Asset::AssetLoaderOf(Zor::Service::Environment::Instance());
}

// Frame advances one call may make: a frame of a tiny length fed a long elapsed time
// would otherwise spin for ever.
const int kMaxFrameAdvances = 100000;

// Borrowed, not owned: the list given to SetAnimationList must stay alive until another list or
// null is set.
const tAnimationList* g_Animations = nullptr;

// A null element counts as one without children, so GetXML's result can be passed in unchecked.
template <class Visit>
void ForEachChild(XMLElement* element, Visit visit) {
  if (!element) return;
  for (XMLElement::ChildIterator child(element->GetFirstChild()); child.Get(); child.Next())
    visit(*child);
}

int AttributeInt(const XMLElement& element, const char* name) {
  return static_cast<int>(StringToIntBase(element.GetAttribute(name), 10));
}

// Stores a new object of type T for every asset of the type, filled by fill(object, element).
template <class T, class Fill>
void BuildAll(IAssetLoader& loader, int type, Fill fill) {
  const int count = loader.GetAssetCount(type);
  for (int index = 0; index < count; ++index) {
    XMLElement* element = loader.GetXML(type, index);
    // The object is stored even when there is no element, so every index of the type ends up with
    // one, if only with default values. The loader does not delete it; ReleaseAssets does.
    T* object = new T;
    if (element) fill(*object, *element);
    loader.SetAsset(type, index, object);
  }
}

void LoadTextbase(IAssetLoader& loader, Zor::Database::Database& texts) {
  if (loader.GetAssetCount(Trevane::Asset::AT_TEXTBASE) == 0) return;
  // Only the first text base is used.
  const std::string file = loader.GetAttribute(Trevane::Asset::AT_TEXTBASE, 0, "File");
  // The file name goes in as an argument of "%s", so a percent sign in it is not read as a format.
  const std::string path = AppPath("%s", file.c_str());
  Zor::IO::FileStream stream;
  if (!stream.Open(path.c_str(), 1)) DebugError("Framework::LoadAssets Cannot open text base %s", path.c_str());
  if (!texts.Load(stream)) DebugError("Framework::LoadAssets Text base %s not loaded", path.c_str());
}

// Passes each tile by reference so the visitor can change its AnimationPos in place; fixed tiles,
// whose Animation is empty, are left out.
void ForEachTilesetTile(const std::function<void(Trevane::Asset::tTilesetTile&)>& visit) {
  IAssetLoader* loader = FindLoader();
  if (!loader) return;
  const int count = loader->GetAssetCount(Trevane::Asset::AT_TILESET);
  for (int index = 0; index < count; ++index) {
    // The cast gives null both for an index with no object yet and for an object of another class.
    auto* tileset = dynamic_cast<Trevane::Asset::XAssetTileset*>(
        loader->GetAssetByIndex(Trevane::Asset::AT_TILESET, index));
    if (!tileset) continue;
    for (Trevane::Asset::tTilesetTile& tile : tileset->Tiles)
      if (!tile.Animation.empty()) visit(tile);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Accessors

namespace {
// Only ever counted up, so code that remembers a value can tell from a difference that the
// renderer was dropped in between.
unsigned s_RendererGeneration = 0;
}  // namespace

void AppAssets::RendererDropped() { ++s_RendererGeneration; }

namespace NorvikApp {

namespace {

// One set for all kinds, created on first use and emptied by ResetMissing.
std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

// True the first time a kind's name is missed: a name drawn every frame is logged once.
bool FirstMiss(const char* kind, const std::string& name) {
  // The kind is part of the key, so a font and a texture missing under the same name are each
  // logged. The insert reports true only when the key was new.
  return Reported().insert(std::string(kind) + ":" + name).second;
}

}  // namespace

// Returns a copy, so changing the result does not touch the asset. A name without a section gives
// a default one, which a caller can recognise by its null Texture, as the overload below does.
XTextureSection Section(const std::string& name) {
  XTextureSection section;
  IAssetLoader* loader = FindLoader();
  if (loader) {
    XAsset* asset = loader->GetAsset(Trevane::Asset::AT_IMAGESECTION, name.c_str());
    void* found = asset ? asset->Get("Section") : nullptr;
    if (found) return *static_cast<XTextureSection*>(found);
    if (FirstMiss("Section", name))
      DebugLog("NorvikApp::Section Section (%s) not found", name.c_str());
  }
  section.UpdateUV();
  return section;
}

// Success is judged by the texture, not by the asset: a section that exists but has no texture
// also returns false and leaves a default section in out.
bool Section(const std::string& name, XTextureSection& out) {
  out = Section(name);
  if (out.Texture) return true;
  out = XTextureSection();
  return false;
}

XTexture* Texture(const std::string& name) {
  IAssetLoader* loader = FindLoader();
  if (!loader) {
    DebugLog("NorvikApp::Texture No AssetLoader found");
    return nullptr;
  }
  XAsset* asset = loader->GetAsset(Trevane::Asset::AT_IMAGE, name.c_str());
  XTexture* texture = asset ? static_cast<XTexture*>(asset->Get("Texture")) : nullptr;
  if (!texture && FirstMiss("Texture", name))
    DebugLog("NorvikApp::Texture Texture %s not found", name.c_str());
  return texture;
}

unsigned RendererGeneration() { return s_RendererGeneration; }

XFont* Font(const std::string& name) {
  IAssetLoader* loader = FindLoader();
  if (!loader) {
    DebugLog("NorvikApp::Font No AssetLoader found");
    return nullptr;
  }
  XAsset* asset = loader->GetAsset(Trevane::Asset::AT_FONT, name.c_str());
  XFont* font = asset ? static_cast<XFont*>(asset->Get("Font")) : nullptr;
  if (!font && FirstMiss("Font", name))
    DebugLog("NorvikApp::Font Font %s not found", name.c_str());
  return font;
}

// Zero stands for no sound, whether the loader, the asset or its handle is missing.
intptr_t Sound(const std::string& name) {
  IAssetLoader* loader = FindLoader();
  if (!loader) {
    DebugLog("NorvikApp::Sound No AssetLoader found");
    return 0;
  }
  XAsset* asset = loader->GetAsset(Trevane::Asset::AT_SOUND, name.c_str());
  // The sound plug-in hands its handle over as the pointer-sized value itself.
  const intptr_t handle = asset ? reinterpret_cast<intptr_t>(asset->Get("Sound")) : 0;
  if (!handle && FirstMiss("Sound", name))
    DebugLog("NorvikApp::Sound Sound %s not found", name.c_str());
  return handle;
}

// Names come in index order, so a name's place in the result is the index the loader knows it by.
std::vector<std::string> AssetNames(int type) {
  std::vector<std::string> names;
  IAssetLoader* loader = FindLoader();
  if (!loader) return names;
  const int count = loader->GetAssetCount(type);
  for (int index = 0; index < count; ++index)
    names.emplace_back(loader->GetAttribute(type, index, "Name"));
  return names;
}

void ResetMissing() { Reported().clear(); }

}  // namespace NorvikApp

// ---------------------------------------------------------------------------------------
// Animations

std::string CNorvikApp2d::AdvanceAnimation(const tAnimationList& animations, float elapsed,
                                           tAnimationPos& pos) {
  // A position that names no animation gives an empty name and stays unchanged.
  if (pos.Animation < 0 || pos.Animation >= static_cast<int>(animations.size())) return "";
  const Trevane::Asset::tAnimationFrameList& frames = animations[static_cast<size_t>(pos.Animation)];
  if (frames.empty()) return "";
  const int count = static_cast<int>(frames.size());
  if (pos.Frame >= 0 && pos.Frame < count) {
    const float length = frames[static_cast<size_t>(pos.Frame)].Length;
    // A length of 0 or -1 marks a frame that holds: it is shown without using up time, so the
    // animation stops there.
    if (length == 0.0f || length == -1.0f) return frames[static_cast<size_t>(pos.Frame)].Section;
  } else {
    // A frame number outside the list restarts at the first frame; the time already counted is
    // kept and applies to that frame.
    pos.Frame = 0;
  }
  // Spends the elapsed time frame by frame. With lengths 100 and 50, at frame 0 with Time 80 and
  // 100 elapsed, 20 finish frame 0 and leave 80, 50 finish frame 1 and leave 30, and the wrap to
  // frame 0 ends with Time 30.
  for (int advances = 0;; ++advances) {
    const Trevane::Asset::tAnimationFrame& frame = frames[static_cast<size_t>(pos.Frame)];
    const float length = frame.Length;
    if (length <= 0.0f) return frame.Section;
    // The comparison is strict, so a frame whose time exactly reaches its length is still shown
    // until the next call with time to add.
    if (!(pos.Time + elapsed > length)) {
      pos.Time += elapsed;
      return frame.Section;
    }
    // Only the rest of the current frame is taken off, so the surplus carries over and playback
    // speed does not depend on how often this is called.
    elapsed -= length - pos.Time;
    pos.Frame = (pos.Frame + 1) % count;
    pos.Time = 0.0f;
    if (!(elapsed > 0.0f) || advances >= kMaxFrameAdvances)
      return frames[static_cast<size_t>(pos.Frame)].Section;
  }
}

std::string CNorvikApp2d::AdvanceAnimation(float elapsed, tAnimationPos& pos) {
  return AdvanceAnimation(AnimationList(), elapsed, pos);
}

// On failure the position comes back as constructed, after an error is logged. The number found is
// valid only for the list that LoadAssets filled.
tAnimationPos CNorvikApp2d::AnimationPos(const std::string& animationName) {
  tAnimationPos pos;
  IAssetLoader* loader = FindLoader();
  if (!loader) {
    DebugError("CNorvikApp2d::AnimationPos Missing AssetLoader Service");
    return pos;
  }
  XAsset* asset = loader->GetAsset(Trevane::Asset::AT_ANIMATION, animationName.c_str());
  if (!asset) {
    DebugError("CNorvikApp2d::AnimationPos Animation %s not found", animationName.c_str());
    return pos;
  }
  // The pointer returned for this key carries the number itself and must not be dereferenced.
  pos.Animation = static_cast<int>(reinterpret_cast<intptr_t>(asset->Get("AnimationID")));
  return pos;
}

std::string CNorvikApp2d::AnimationFrameName(const tAnimationList& animations,
                                             const tAnimationPos& pos) {
  if (pos.Animation < 0 || pos.Animation >= static_cast<int>(animations.size())) return "";
  const Trevane::Asset::tAnimationFrameList& frames = animations[static_cast<size_t>(pos.Animation)];
  if (frames.empty()) return "";
  const bool valid = pos.Frame >= 0 && pos.Frame < static_cast<int>(frames.size());
  // Unlike AdvanceAnimation, a bad frame number only falls back to the first frame's name here;
  // the position is not corrected.
  return frames[valid ? static_cast<size_t>(pos.Frame) : 0].Section;
}

std::string CNorvikApp2d::AnimationFrameName(const tAnimationPos& pos) {
  return AnimationFrameName(AnimationList(), pos);
}

XTextureSection CNorvikApp2d::AnimationSection(const tAnimationList& animations,
                                               const tAnimationPos& pos) {
  return NorvikApp::Section(AnimationFrameName(animations, pos));
}

XTextureSection CNorvikApp2d::AnimationSection(const tAnimationPos& pos) {
  return AnimationSection(AnimationList(), pos);
}

void CNorvikApp2d::SetAnimationList(const tAnimationList* animations) { g_Animations = animations; }

// The static empty list lets callers hold a reference even when no list is set. Framework's
// destructor compares the address returned here with its own list before clearing it.
const tAnimationList& CNorvikApp2d::AnimationList() {
  static const tAnimationList empty;
  return g_Animations ? *g_Animations : empty;
}

// ---------------------------------------------------------------------------------------
// Framework steps

namespace AppAssets {

// Goes to the loader instance directly, because the service is registered only later, in
// LoadAssets.
bool LoadProject(const char* projectFile, bool userFolderReady, const std::string& userFolder) {
  const char* file = projectFile ? projectFile : "";
  if (!userFolderReady) {
    DebugError("Framework::Setup Cannot create the user folder %s; asset project %s not loaded",
               userFolder.c_str(), file);
    return false;
  }
  const std::string path = AppPath("%s", file);
  if (!Trevane::Asset::XAssetLoader::Instance()->Load(path.c_str())) {
    DebugError("Framework::Setup Asset project %s not loaded", path.c_str());
    return false;
  }
  return true;
}

bool LoadAssets(Zor::Database::Database& texts, tAnimationList& animations) {
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  registry->SetService("AssetLoader", Trevane::Asset::XAssetLoader::Instance());
  IAssetLoader* loader = FindLoader();
  if (!loader) return false;
  // Only the address is kept, so the list can be shared now and filled below.
  CNorvikApp2d::SetAnimationList(&animations);

  using namespace Trevane::Asset;
  LoadTextbase(*loader, texts);
  BuildAll<XAssetSpline>(*loader, AT_SPLINE,
                         [](XAssetSpline& spline, XMLElement& element) { spline.ReadXML(&element); });
  BuildAll<XAssetScript>(*loader, AT_SCRIPT, [](XAssetScript& script, XMLElement& element) {
    script.File = element.GetAttribute("File");
  });
  BuildAll<XAssetLayeredMap>(*loader, AT_LAYEREDMAP,
                             [](XAssetLayeredMap& map, XMLElement& element) {
                               map.Name = element.GetAttribute("Name");
                               map.DataFile = element.GetAttribute("DataFile");
                             });
  const int animationCount = loader->GetAssetCount(AT_ANIMATION);
  for (int index = 0; index < animationCount; ++index) {
    // Built by hand rather than through BuildAll because each animation also needs a place in the
    // shared list.
    auto* animation = new XAssetAnimation;
    ForEachChild(loader->GetXML(AT_ANIMATION, index), [&](XMLElement& child) {
      if (child.GetName() != "Frame") return;
      tAnimationFrame frame;
      frame.Section = child.GetAttribute("Section");
      frame.Length = static_cast<float>(StringToDouble(child.GetAttribute("Length")));
      animation->Frames.push_back(frame);
    });
    animations.push_back(animation->Frames);
    // The number is the position just appended: with two animations already in the list, the next
    // gets 2. Removing or reordering list entries would make stored numbers point at the wrong
    // animation.
    animation->AnimationID = static_cast<int>(animations.size()) - 1;
    loader->SetAsset(AT_ANIMATION, index, animation);
  }
  BuildAll<XAssetTileset>(*loader, AT_TILESET, [](XAssetTileset& tileset, XMLElement& element) {
    ForEachChild(&element, [&](XMLElement& child) {
      if (child.GetName() != "Tile") return;
      // The presence of the attribute decides the kind of tile; a Section given beside Animation
      // is ignored.
      if (child.HasAttribute("Animation"))
        tileset.AddAnimatedTile(child.GetAttribute("Animation"), AttributeInt(child, "Type"));
      else
        tileset.AddTile(child.GetAttribute("Section"), AttributeInt(child, "Type"));
    });
  });
  BuildAll<XAssetValueList>(*loader, AT_PARAMETERTABLE,
                            [](XAssetValueList& list, XMLElement& element) {
                              ForEachChild(&element, [&](XMLElement& child) {
                                // Children are not filtered by element name, and a repeated Name
                                // keeps the last Value.
                                list.Set(child.GetAttribute("Name"), child.GetAttribute("Value"));
                              });
                            });
  BuildAll<XAssetValueTable>(*loader, AT_VALUETABLE,
                             [](XAssetValueTable& table, XMLElement& element) {
                               int row = 0;
                               ForEachChild(&element, [&](XMLElement& child) {
                                 // Rows are numbered by position whatever the child is called, so
                                 // three children fill rows 0, 1 and 2.
                                 table.Set(row++, child.GetContent());
                               });
                             });
  return true;
}

// Must run after LoadAssets, since the tile positions are looked up from the animation objects
// built there.
void SetupLoadedAssets(
    Zor::Database::Database& texts, Zor::Database::Table*& guiTextTable,
    const std::function<void(Zor::Strings::XMLElement& group, Zor::Database::Table* table)>&
        initGuiLoader) {
  IAssetLoader* loader = FindLoader();
  if (!loader) return;
  // Index -1 asks for the group element itself instead of one of its assets. Without a group
  // guiTextTable keeps its value.
  XMLElement* group = loader->GetXML(Trevane::Asset::AT_GUICOMPONENT, -1);
  if (group) {
    guiTextTable = texts.GetTable(group->GetAttribute("TextTable"));
    if (initGuiLoader) initGuiLoader(*group, guiTextTable);
  }
  ForEachTilesetTile([](Trevane::Asset::tTilesetTile& tile) {
    tile.AnimationPos = CNorvikApp2d::AnimationPos(tile.Animation);
  });
}

void UpdateTilesetAnimations(const tAnimationList& animations, float elapsedSeconds) {
  ForEachTilesetTile([&](Trevane::Asset::tTilesetTile& tile) {
    // Frame lengths are in milliseconds, so 0.016 seconds advances a tile by 16. The returned
    // section name is not needed, only the updated position.
    CNorvikApp2d::AdvanceAnimation(animations, elapsedSeconds * 1000.0f, tile.AnimationPos);
  });
}

void OnEnvironmentEvent(int event, const char* name, const char* text, const tGuiSkin& skin) {
  // Reacts to a single message, event 3 from "GUI" with the text "AssetsLoaded"; anything else is
  // ignored.
  if (event != 3 || !name || !text) return;
  if (std::string(name) != "GUI" || std::string(text) != "AssetsLoaded") return;
  IAssetLoader* loader = FindLoader();
  if (!loader) return;
  XMLElement* group = loader->GetXML(Trevane::Asset::AT_GUICOMPONENT, -1);
  if (!group) return;
  // A missing or unbuilt font keeps the GUI root's default font instead of clearing it.
  if (group->HasAttribute("Font")) {
    XFont* font = NorvikApp::Font(group->GetAttribute("Font"));
    if (font && skin.SetDefaultFont) skin.SetDefaultFont(font);
  }
  // The order matters: the place in this table is the edge number handed to the skin, from 0 for
  // the top left to 7 for the bottom right.
  static const char* const kEdges[8] = {"EdgeTopLeft",    "EdgeTop",    "EdgeTopRight",
                                        "EdgeLeft",       "EdgeRight",  "EdgeBottomLeft",
                                        "EdgeBottom",     "EdgeBottomRight"};
  for (int index = 0; index < 8; ++index) {
    // An edge the group does not mention keeps what the skin already has, while one naming an
    // unknown section is set to the default section.
    if (!group->HasAttribute(kEdges[index])) continue;
    const XTextureSection section = NorvikApp::Section(group->GetAttribute(kEdges[index]));
    if (skin.SetDefaultEdgeSection) skin.SetDefaultEdgeSection(index, section);
  }
}

void ReleaseAssets() {
  IAssetLoader* loader = FindLoader();
  if (!loader) return;
  using namespace Trevane::Asset;
  // Only the types LoadAssets builds are listed; objects of other types belong to their own
  // builders and must not be deleted here.
  for (int type : {AT_SPLINE, AT_SCRIPT, AT_LAYEREDMAP, AT_ANIMATION, AT_TILESET,
                   AT_PARAMETERTABLE, AT_VALUETABLE}) {
    const int count = loader->GetAssetCount(type);
    for (int index = 0; index < count; ++index) {
      delete loader->GetAssetByIndex(type, index);
      // Cleared at once so that no lookup can return the deleted object.
      loader->SetAsset(type, index, nullptr);
    }
  }
  Zor::Service::Environment::Instance()->RemoveService("AssetLoader");
  // Comes after the deletions, which still need the entries to find the objects. The pointer
  // fetched at the start is used because the service is already removed.
  loader->Unload();
  // A project loaded again reports its missing names again.
  NorvikApp::ResetMissing();
}

}  // namespace AppAssets
