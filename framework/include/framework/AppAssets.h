// The application's asset set-up and release, its accessors by name and the animation cursors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/XAssetAnimation.h"
#include "interfaces/XTextureSection.h"

class XTexture;
class XFont;

namespace Zor::Database {
class Database;
class Table;
}  // namespace Zor::Database
namespace Zor::Strings {
class XMLElement;
}

// Lookups through the "AssetLoader" service. Each logs a name it could not find the first
// time only (a name drawn every frame is not logged every frame).
namespace NorvikApp {
// A copy of the "ImageSection" asset's section; an empty section (no texture, UV 0) when
// the loader or the section is missing.
XTextureSection Section(const std::string& name);
// The section into out; false (out empty) when it is missing or has no texture, so the
// caller draws nothing.
bool Section(const std::string& name, XTextureSection& out);
// The "Image" asset's texture; null when missing.
XTexture* Texture(const std::string& name);
// The "Font" asset's renderer font; null when missing.
XFont* Font(const std::string& name);
// The "Sound" asset's pointer-sized handle for XSound::Play; 0 when missing.
intptr_t Sound(const std::string& name);
// The names of a type's assets in index order (byte order of the names); empty without
// the loader.
std::vector<std::string> AssetNames(int type);
// Forgets which missing names were logged (tests; the release of the assets does it too).
void ResetMissing();
// Goes up every time the renderer plug-in is dropped or replaced. Whatever a renderer made
// (a vertex buffer, a texture) is gone with it once this number has changed since.
unsigned RendererGeneration();
}  // namespace NorvikApp

// Animation cursors. The forms without a list use the framework's animation list, bound
// by AppAssets::LoadAssets.
class CNorvikApp2d {
 public:
  // Advances pos by elapsed (in the unit of the frame lengths) and returns the name of the
  // section to show; "" for an unknown or empty animation. A frame is left only when the
  // time spent in it exceeds its length strictly; leftover time carries on.
  static std::string AdvanceAnimation(const tAnimationList& animations, float elapsed,
                                      tAnimationPos& pos);
  static std::string AdvanceAnimation(float elapsed, tAnimationPos& pos);
  // The start of the named animation; Animation 0 with an error line when it is unknown.
  static tAnimationPos AnimationPos(const std::string& animationName);
  // The current frame's section name (frame 0's when pos.Frame is out of range).
  static std::string AnimationFrameName(const tAnimationList& animations,
                                        const tAnimationPos& pos);
  static std::string AnimationFrameName(const tAnimationPos& pos);
  // NorvikApp::Section of AnimationFrameName.
  static XTextureSection AnimationSection(const tAnimationList& animations,
                                          const tAnimationPos& pos);
  static XTextureSection AnimationSection(const tAnimationPos& pos);

  // The list the list-less forms read; null unbinds (they then see an empty list). The
  // framework binds its own list and unbinds it before the list is destroyed.
  static void SetAnimationList(const tAnimationList* animations);
  static const tAnimationList& AnimationList();
};

// The framework's asset steps; CNorvikApp calls them with its members.
namespace AppAssets {

// What the GUI side gives the skin step: the GUI root's default-font and default-edge
// setters (GUIComponentDisplayer), each optional.
struct tGuiSkin {
  std::function<void(XFont* font)> SetDefaultFont;
  std::function<void(int index, const XTextureSection& section)> SetDefaultEdgeSection;
};

// Framework::Setup's project step: loads the application path of projectFile into the
// loader. userFolderReady false (the per-user folder could not be created) is logged with
// userFolder and loads nothing. False, with a log line, whenever the project is not loaded.
bool LoadProject(const char* projectFile, bool userFolderReady, const std::string& userFolder);

// Framework::LoadAssets: registers the loader as "AssetLoader" and builds the text base
// (into texts), splines, scripts, layered maps, animations (appended to animations, which
// is bound as the framework's list), tilesets, parameter tables and value tables. False
// only when the "AssetLoader" service is then not found.
bool LoadAssets(Zor::Database::Database& texts, tAnimationList& animations);

// CNorvikApp::SetupLoadedAssets: guiTextTable becomes the text base's table named by the
// "GUIComponent" group's "TextTable" (null when absent) and initGuiLoader runs with that
// group and table (GUI::Loader::Init with the "GlobalRegistry"); then every animated tile
// restarts at frame 0. Nothing without a loader; no GUI step without the group.
void SetupLoadedAssets(
    Zor::Database::Database& texts, Zor::Database::Table*& guiTextTable,
    const std::function<void(Zor::Strings::XMLElement& group, Zor::Database::Table* table)>&
        initGuiLoader);

// CNorvikApp::UpdateTilesetAnimations: every animated tile advances by elapsedSeconds.
void UpdateTilesetAnimations(const tAnimationList& animations, float elapsedSeconds);

// CNorvikApp::OnEnvironmentEvent: on event 3 "GUI"/"AssetsLoaded" applies the
// "GUIComponent" group's "Font" (only when that font is found) and its edge sections.
void OnEnvironmentEvent(int event, const char* name, const char* text, const tGuiSkin& skin);

// Framework::ReleaseAssets: deletes the objects of the seven executable types, removes the
// "AssetLoader" service and unloads the project. The text base and the animation list stay.
void ReleaseAssets();
// The renderer plug-in was released: NorvikApp::RendererGeneration moves on.
void RendererDropped();

}  // namespace AppAssets
