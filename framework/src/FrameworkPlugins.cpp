// Loading and unloading of the sound, music and input plug-ins.
#include <string>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringUtil.h"
#include "framework/Framework.h"
#include "framework/NullMusic.h"
#include "framework/NullSound.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XMusic.h"
#include "interfaces/XSound.h"

namespace Zor::Gamebase {

namespace {

// Finds, loads and swaps the plug-in DLLs behind m_Sound, m_Music and m_Input. Each load method
// first drops the current plug-in, then gets a new object through LoadPluginOfKind, which opens
// the DLL with LoadPluginLibrary and checks its kind. An object is released before its DLL is
// freed, because its code lives in that DLL. When loading fails, sound and music fall back to a
// silent built-in object, while input stays null. The folder held here is shared by all Framework
// objects; while it is empty, the executable's folder is used.
std::string& PluginFolder() {
  static std::string folder;
  return folder;
}

// Gives the folder without a trailing separator, or an empty string when the module path cannot be
// read or holds no separator.
std::wstring ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    // A result equal to the buffer size means the path was cut, so only a smaller one is complete;
    // otherwise the buffer doubles, from MAX_PATH to twice that and so on.
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      const size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

const char* KindName(ePluginKind kind) {
  switch (kind) {
    case PLUGIN_RENDERER: return "renderer";
    case PLUGIN_SOUND: return "sound";
    case PLUGIN_MUSIC: return "music";
    case PLUGIN_INPUT: return "input";
  }
  return "unknown";
}

}  // namespace

bool Framework::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Folders, drives ("C:x.dll") and alternate streams would all leave the folder.
  return name.find_first_of("\\/:") == std::string::npos;
}

// Affects later loads only; DLLs that are already loaded stay as they are. The text is taken as
// UTF-8.
void Framework::SetPluginFolder(const std::string& folder) { PluginFolder() = folder; }

HMODULE Framework::LoadPluginLibrary(const char* dllName) {
  if (!dllName) return nullptr;
  const std::string name(dllName);
  if (!IsPlainFileName(name)) {
    DebugError(
        "Framework: plug-in name \"%s\" refused: only file names in the application folder are "
        "loaded",
        name.c_str());
    return nullptr;
  }
  std::wstring folder = PluginFolder().empty() ? ExecutableFolder() : Utf8ToUtf16(PluginFolder());
  // Accepts the folder with or without a closing separator, so "D:\Game" and "D:\Game\" lead to
  // the same path.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  const std::wstring path = folder + Utf8ToUtf16(name);
  // The altered search path lets a plug-in find its own dependencies beside it.
  HMODULE dll = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) DebugLog("Framework: plug-in %s not loaded (error %lu)", name.c_str(), GetLastError());
  return dll;
}

// On success the caller owns the library reference in dll and must free it after releasing the
// object. On failure dll is null again and nothing is left to free.
void* Framework::LoadPluginOfKind(const char* dllName, ePluginKind kind, HMODULE& dll) {
  dll = LoadPluginLibrary(dllName);
  if (!dll) return nullptr;
  // A DLL of another kind under this kind's name (a copied file, a wrong name in the
  // configuration) would have its object called through the wrong table.
  FARPROC typeProc = GetProcAddress(dll, "GetInterfaceType");
  // A DLL without this export skips the kind check and is judged by GetInterface alone.
  if (typeProc) {
    const int declared = reinterpret_cast<GetInterfaceTypeFn>(
        reinterpret_cast<void (*)()>(typeProc))();
    if (declared != kind) {
      DebugError("Framework: %s is a plug-in of kind %d, refused as the %s plug-in", dllName,
                 declared, KindName(kind));
      FreeLibrary(dll);
      dll = nullptr;
      return nullptr;
    }
  }
  // A cast through a plain function type keeps the compiler's function-type check quiet;
  // every GetInterface takes no argument and returns a pointer.
  FARPROC proc = GetProcAddress(dll, "GetInterface");
  // The callers cast this untyped pointer straight to their interface, so the plug-in must return
  // exactly that interface's address and not that of another base class.
  void* object = proc ? reinterpret_cast<void* (*)()>(reinterpret_cast<void (*)()>(proc))() : nullptr;
  if (!object) {
    DebugError("Framework: %s gives no %s interface: not loaded", dllName, KindName(kind));
    FreeLibrary(dll);
    dll = nullptr;
  }
  return object;
}

// Returns null when the silent sound is installed, although m_Sound then points to it. Callers
// that need an object use m_Sound; the result only tells whether a real plug-in runs.
XSound* Framework::LoadSound(const char* dllName) {
  Zor::IEnvironment* registry = GetRegistry();
  registry->RemoveService("Sound");
  if (m_Sound) m_Sound->Release();
  m_Sound = nullptr;
  if (m_SoundDll) FreeLibrary(m_SoundDll);
  m_SoundDll = nullptr;

  if (dllName) {
    HMODULE dll = nullptr;
    if (auto* sound = static_cast<XSound*>(LoadPluginOfKind(dllName, PLUGIN_SOUND, dll))) {
      m_SoundDll = dll;
      m_Sound = sound;
      // Both members are already set here, so the nested call releases the failed object, frees
      // its DLL and installs the silent sound. The recursion ends there, as a null name loads
      // nothing.
      if (!sound->Initialize(registry, 16)) return LoadSound(nullptr);
      registry->SetService("Sound", static_cast<Zor::Service::Service*>(sound));
      SendFrameworkEvent(NE_SOUND_CHANGED);
      return sound;
    }
    return LoadSound(nullptr);
  }
  m_Sound = XNullSound::Instance();
  m_Window.Invalidate();
  SendFrameworkEvent(NE_SOUND_CHANGED);
  return nullptr;
}

// Like LoadSound, returns null for the silent fallback while m_Music stays usable.
XMusic* Framework::LoadMusic(const char* dllName) {
  Zor::IEnvironment* registry = GetRegistry();
  if (m_Music) m_Music->Release();
  registry->RemoveService("Music");
  m_Music = nullptr;
  if (m_MusicDll) FreeLibrary(m_MusicDll);
  m_MusicDll = nullptr;

  if (!dllName) {
    m_Music = XNullMusic::Instance();
    return nullptr;
  }
  HMODULE dll = nullptr;
  auto* music = static_cast<XMusic*>(LoadPluginOfKind(dllName, PLUGIN_MUSIC, dll));
  if (!music) return LoadMusic(nullptr);
  m_MusicDll = dll;
  m_Music = music;
  // The plug-in is registered before it starts: it may look itself up.
  registry->SetService("Music", music);
  // The nested call also takes back the service entry made just above.
  if (!music->Initialize(registry, m_Frame.Window)) return LoadMusic(nullptr);
  SendFrameworkEvent(NE_MUSIC_CHANGED);
  return music;
}

XInputDevice* Framework::LoadInput(const char* dllName) {
  Zor::IEnvironment* registry = GetRegistry();
  if (m_Input) m_Input->Release();
  registry->RemoveService("Input");
  m_Input = nullptr;
  if (m_InputDll) FreeLibrary(m_InputDll);
  m_InputDll = nullptr;

  HMODULE dll = nullptr;
  auto* input =
      dllName ? static_cast<XInputDevice*>(LoadPluginOfKind(dllName, PLUGIN_INPUT, dll)) : nullptr;
  if (input) {
    m_InputDll = dll;
    m_Input = input;
    // Initialization comes before registration, so a plug-in that fails here is never published as
    // a service.
    if (!input->Initialize(registry)) return LoadInput(nullptr);
  }
  if (!m_Input) return nullptr;
  registry->SetService("Input", static_cast<Zor::IService*>(m_Input));
  SendFrameworkEvent(NE_INPUT_CHANGED);
  return m_Input;
}

// Plug-in names and volumes come from the members that LoadConfig fills, so the configuration must
// be read first for saved settings to count. A plug-in that fails to load does not change the
// result.
bool Framework::InitPlugins() {
  if (HasSwitch("f")) m_Frame.FullScreen = true;
  // Tested second, so "-w" wins when both switches are given.
  if (HasSwitch("w")) m_Frame.FullScreen = false;
  if (m_SoundName.empty()) m_SoundName = DefaultSound;
  LoadSound(m_SoundName.c_str());
  if (m_InputName.empty()) m_InputName = DefaultInput;
  // Without input every start would end in the setup box: a damaged or stale name in the
  // configuration falls back to the default plug-in, as the renderer does.
  if (!LoadInput(m_InputName.c_str()) && m_InputName != DefaultInput) {
    DebugWarning("Framework: input plug-in %s did not load, trying %s", m_InputName.c_str(),
                 DefaultInput);
    // The name changes only once the default has loaded, so a later SaveConfig stores a name that
    // worked.
    if (LoadInput(DefaultInput)) m_InputName = DefaultInput;
  }
  if (m_MusicName.empty()) m_MusicName = DefaultMusic;
  LoadMusic(m_MusicName.c_str());
  // Volumes are set last because each load may have put a new object in place.
  if (m_Sound) m_Sound->SetVolume(m_SoundVolume, 1);
  if (m_Music) m_Music->SetVolume(m_MusicVolume);
  return true;
}

void Framework::ExitPlugins() {
  Zor::IEnvironment* registry = GetRegistry();
  if (m_Sound) {
    m_Sound->Release();
    registry->RemoveService("Sound");
    m_Sound = nullptr;
  }
  if (m_SoundDll) FreeLibrary(m_SoundDll);
  m_SoundDll = nullptr;
  if (m_Music) {
    m_Music->Release();
    registry->RemoveService("Music");
    m_Music = nullptr;
  }
  if (m_MusicDll) FreeLibrary(m_MusicDll);
  m_MusicDll = nullptr;
  if (m_Input) {
    m_Input->Release();
    registry->RemoveService("Input");
    m_Input = nullptr;
  }
  if (m_InputDll) FreeLibrary(m_InputDll);
  m_InputDll = nullptr;
}

}  // namespace Zor::Gamebase
