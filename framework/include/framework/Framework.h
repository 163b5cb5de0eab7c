// Zor::Gamebase::Framework: plug-ins, configuration, folders and settings under the application.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Database.h"
#include "foundation/EventProducer.h"
#include "foundation/LocalRegistry.h"
#include "framework/XAssetAnimation.h"
#include "framework/NorvikEvent.h"
#include "framework/RenderFrame.h"
#include "framework/ValueStorage.h"
#include "framework/Win32Window.h"
#include "interfaces/PluginKind.h"

class IIOStream;
class XInputDevice;
class XMusic;
class XSound;
namespace Zor {
class IEnvironment;
}
namespace Zor::Database {
class Table;
}

namespace Zor::Gamebase {

// The key/value part is the "GlobalRegistry" service; the producer part sends the framework
// events (tNorvikEvent) at once to its listeners.
class Framework : public EventProducer<tNorvikEvent>, public LocalRegistry {
 public:
  // Both bases take listeners: framework-event listeners and registry callbacks.
  using EventProducer<tNorvikEvent>::AddListener;
  using LocalRegistry::AddListener;
  // Action number to key code of the input plug-in.
  using KeyBindings = std::map<uint32_t, uint32_t>;

  static constexpr uint16_t ConfigChunkId = 0xF100;
  static constexpr const char* ConfigFileName = "trevane.cfg";
  static constexpr const char* DefaultSound = "Tindral.dll";
  static constexpr const char* DefaultInput = "Harrowgate.dll";
  static constexpr const char* DefaultMusic = "Vesperon.dll";
  static constexpr const char* DefaultRenderer = "Marrowby.dll";

  Framework();
  // Removes "SubclassManager" and "ValueStorage".
  ~Framework() override;
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // Writes the one configuration chunk; false when the stream took fewer bytes than given.
  virtual bool SaveConfig(IIOStream& stream);
  // True when a chunk with id 0xF100 was read. Without one the bindings are empty, the
  // volumes default and the names and display mode keep their values.
  virtual bool LoadConfig(IIOStream& stream);
  // Drops the current renderer and loads the named one without initialising it; null only
  // drops. True when a renderer object was obtained.
  virtual bool LoadRenderer(const char* dllName) = 0;
  // Sound, input and music (the switches "f" and "w" set the full-screen flag first).
  virtual bool InitPlugins();
  // Unloads sound, music and input; what is already unloaded is skipped.
  virtual void ExitPlugins();
  virtual void DeactivateStates() {}
  virtual void ActivateStates() {}

  // Each releases the kind's current plug-in first. Sound and music fall back to the silent
  // services (the result is then null but GetSound/GetMusic are set); input has none.
  XSound* LoadSound(const char* dllName);
  XMusic* LoadMusic(const char* dllName);
  XInputDevice* LoadInput(const char* dllName);

  // 0 when the action is not bound.
  uint32_t GetKeyBinding(uint32_t action) const;
  void SetKeyBinding(uint32_t action, uint32_t key) { m_KeyBindings[action] = key; }

  // The per-user path of a file ("trevane.cfg" lives there).
  void UserPath(std::string& out, const std::string& fileName);
  // Rebuilds the command line and the argument list from GetCommandLineW.
  void ParseCommandLine();
  // The same from a given command line text.
  void ParseCommandLineText(const std::string& commandLine);
  // True when an argument is "-" or "/" followed by exactly name.
  bool HasSwitch(const char* name) const;
  const std::vector<std::string>& GetArguments() const { return m_Arguments; }
  const std::string& GetCommandLineText() const { return m_CommandLine; }

  // The folders and the asset project; false when the per-user folder cannot be made or
  // the project does not load.
  bool Setup(const char* assetProjectFile, const char* userSubFolder);
  // Registers the asset loader as "AssetLoader" and builds the executable's asset types;
  // false only when the service is then missing.
  bool LoadAssets();
  // Deletes the executable's asset objects, removes "AssetLoader" and unloads the project.
  void ReleaseAssets();
  // Volumes are 0..100 wherever they enter.
  static int ClampVolume(int64_t volume);
  // The framework's own listener on its "GlobalRegistry".
  void OnSettingChanged(int existed, const std::string& key);
  // Every key of the "GlobalRegistry", in key order.
  const std::set<std::string>& RegistryKeys() const { return m_RegistryKeys; }

  // The configuration file at path: read, or written through a temporary file beside it
  // that replaces the old one only once complete.
  bool ReadConfigFile(const std::string& path);
  bool WriteConfigFile(const std::string& path);

  // Loads a plug-in DLL from the executable's folder. Only bare file names are taken; a
  // name with a folder, drive or stream part is refused with a log line.
  static HMODULE LoadPluginLibrary(const char* dllName);
  // Loads a plug-in DLL of the given kind and returns its GetInterface object; null, with
  // nothing kept loaded and a log line, when the DLL does not load, declares another kind
  // through "GetInterfaceType" or gives no object.
  static void* LoadPluginOfKind(const char* dllName, ePluginKind kind, HMODULE& dll);
  // A file name without folder, drive or stream part (what LoadPluginLibrary accepts).
  static bool IsPlainFileName(const std::string& name);
  // Where plug-ins are loaded from; empty (the default) means the executable's folder.
  // Tests point it at a folder of their own.
  static void SetPluginFolder(const std::string& folder);
  // Whether a display mode can be handed to a renderer.
  static bool IsUsableDisplayMode(int width, int height, int format);

  Zor::IEnvironment* GetRegistry() const;
  XSound* GetSound() const { return m_Sound; }
  XMusic* GetMusic() const { return m_Music; }
  XInputDevice* GetInput() const { return m_Input; }
  Zor::RenderFrame& GetFrame() { return m_Frame; }
  Trevane::Win32Window& GetWindow() { return m_Window; }
  ValueStorage& GetValueStorage() { return m_ValueStorage; }
  HWND GetMainWindow() const { return m_Frame.Window; }
  KeyBindings& GetKeyBindings() { return m_KeyBindings; }
  int GetMusicVolume() const { return m_MusicVolume; }
  int GetSoundVolume() const { return m_SoundVolume; }

  // In declaration order, as the asset set-up, the game and the options screen use them.
  ValueStorage m_ValueStorage;
  KeyBindings m_KeyBindings;
  std::string m_CommandLine;
  Zor::RenderFrame m_Frame;
  HMODULE m_SoundDll = nullptr;
  HMODULE m_InputDll = nullptr;
  HMODULE m_MusicDll = nullptr;
  HMODULE m_RendererDll = nullptr;
  std::string m_SoundName;
  std::string m_MusicName;
  std::string m_InputName;
  std::string m_RendererName;
  Trevane::Win32Window m_Window;
  std::vector<std::string> m_Arguments;
  // The GUI's text table in m_TextDatabase, set by the asset set-up; null when absent.
  Zor::Database::Table* m_TextTable = nullptr;
  std::string m_AssetProjectFile;
  XMusic* m_Music = nullptr;
  XSound* m_Sound = nullptr;
  XInputDevice* m_Input = nullptr;
  int m_MusicVolume = 80;
  int m_SoundVolume = 100;
  // Carried by the configuration file; nothing else reads it.
  bool m_ConfigFlag = false;
  Zor::Database::Database m_TextDatabase;
  // One frame list per animation asset; an animation's id is its index.
  tAnimationList m_Animations;

 protected:
  void SendFrameworkEvent(int type, const std::string& text = std::string());

 private:
  // Keys seen by OnSettingChanged: the registry itself offers no walk over its keys, and
  // every change passes through the listener, which is added before any key exists.
  std::set<std::string> m_RegistryKeys;
};

}  // namespace Zor::Gamebase
