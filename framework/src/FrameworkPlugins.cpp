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

std::string& PluginFolder() {
  static std::string folder;
  return folder;
}

std::wstring ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      const size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The export every plug-in has; a cast through a plain function type keeps the compiler's
// function-type check quiet, the calling convention of the export is the default one.
template <class Fn>
Fn GetInterfaceExport(HMODULE dll) {
  FARPROC proc = GetProcAddress(dll, "GetInterface");
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

bool Framework::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Folders, drives ("C:x.dll") and alternate streams would all leave the folder.
  return name.find_first_of("\\/:") == std::string::npos;
}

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
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  const std::wstring path = folder + Utf8ToUtf16(name);
  // The altered search path lets a plug-in find its own dependencies beside it.
  HMODULE dll = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) DebugLog("Framework: plug-in %s not loaded (error %lu)", name.c_str(), GetLastError());
  return dll;
}

XSound* Framework::LoadSound(const char* dllName) {
  Zor::IEnvironment* registry = GetRegistry();
  registry->RemoveService("Sound");
  if (m_Sound) m_Sound->Release();
  m_Sound = nullptr;
  if (m_SoundDll) FreeLibrary(m_SoundDll);
  m_SoundDll = nullptr;

  if (dllName) {
    HMODULE dll = LoadPluginLibrary(dllName);
    if (dll) {
      auto getInterface = GetInterfaceExport<GetSoundInterfaceFn>(dll);
      XSound* sound = getInterface ? getInterface() : nullptr;
      if (!sound) {
        FreeLibrary(dll);
        return LoadSound(nullptr);
      }
      m_SoundDll = dll;
      m_Sound = sound;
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
  HMODULE dll = LoadPluginLibrary(dllName);
  if (!dll) return LoadMusic(nullptr);
  auto getInterface = GetInterfaceExport<GetMusicInterfaceFn>(dll);
  XMusic* music = getInterface ? getInterface() : nullptr;
  if (!music) {
    FreeLibrary(dll);
    return LoadMusic(nullptr);
  }
  m_MusicDll = dll;
  m_Music = music;
  // The plug-in is registered before it starts: it may look itself up.
  registry->SetService("Music", music);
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

  HMODULE dll = dllName ? LoadPluginLibrary(dllName) : nullptr;
  if (dll) {
    auto getInterface = GetInterfaceExport<GetInputInterfaceFn>(dll);
    XInputDevice* input = getInterface ? getInterface() : nullptr;
    if (!input) {
      FreeLibrary(dll);
    } else {
      m_InputDll = dll;
      m_Input = input;
      if (!input->Initialize(registry)) return LoadInput(nullptr);
    }
  }
  if (!m_Input) return nullptr;
  registry->SetService("Input", static_cast<Zor::IService*>(m_Input));
  SendFrameworkEvent(NE_INPUT_CHANGED);
  return m_Input;
}

bool Framework::InitPlugins() {
  if (HasSwitch("f")) m_Frame.FullScreen = true;
  if (HasSwitch("w")) m_Frame.FullScreen = false;
  if (m_SoundName.empty()) m_SoundName = DefaultSound;
  LoadSound(m_SoundName.c_str());
  if (m_InputName.empty()) m_InputName = DefaultInput;
  LoadInput(m_InputName.c_str());
  if (m_MusicName.empty()) m_MusicName = DefaultMusic;
  LoadMusic(m_MusicName.c_str());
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
