// The framework's construction, folders, settings and asset steps.
#include "framework/Framework.h"

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringUtil.h"
#include "foundation/WinUtil.h"
#include "framework/AppAssets.h"
#include "interfaces/XMusic.h"
#include "interfaces/XSound.h"

namespace Zor::Gamebase {

namespace {
// Only our own entry: a name someone else registered first keeps its service.
void RemoveOwnService(const char* name, Zor::IService* service) {
  auto* registry = Zor::Service::Environment::Instance();
  if (registry->GetService(name) == service) registry->RemoveService(name);
}
}  // namespace

Framework::Framework() {
  LocalRegistry::AddListener(RegistryCallback(this, &Framework::OnSettingChanged));
  GetRegistry()->SetService("ValueStorage", &m_ValueStorage);
}

Framework::~Framework() {
  if (&CNorvikApp2d::AnimationList() == &m_Animations) CNorvikApp2d::SetAnimationList(nullptr);
  RemoveOwnService("SubclassManager", &m_Window.GetSubclassManager());
  RemoveOwnService("ValueStorage", &m_ValueStorage);
}

Zor::IEnvironment* Framework::GetRegistry() const { return Zor::Service::Environment::Instance(); }

void Framework::SendFrameworkEvent(int type, const std::string& text) {
  SendEvent(tNorvikEvent(type, text));
}

uint32_t Framework::GetKeyBinding(uint32_t action) const {
  auto it = m_KeyBindings.find(action);
  return it == m_KeyBindings.end() ? 0 : it->second;
}

void Framework::UserPath(std::string& out, const std::string& fileName) {
  m_ValueStorage.UserPath(out, fileName.c_str());
}

bool Framework::Setup(const char* assetProjectFile, const char* userSubFolder) {
  m_AssetProjectFile = assetProjectFile ? assetProjectFile : "";
  const std::string subFolder = userSubFolder ? userSubFolder : "";
  // Without an AppData value the folder is the sub-folder alone, relative to the current
  // directory.
  const std::string userFolder = PathJoin(GetAppDataFolder(), subFolder, "\\/");
  m_ValueStorage.SetUserFolder(userFolder);
  m_ValueStorage.SetAppFolder(AppPath("%s", ""));
  bool userFolderReady = true;
  if (!subFolder.empty()) userFolderReady = Win::Util::CreateSubDir(userFolder, "\\/");
  return AppAssets::LoadProject(m_AssetProjectFile.c_str(), userFolderReady, userFolder);
}

bool Framework::LoadAssets() { return AppAssets::LoadAssets(m_TextDatabase, m_Animations); }

void Framework::ReleaseAssets() { AppAssets::ReleaseAssets(); }

int Framework::ClampVolume(int64_t volume) {
  return volume < 0 ? 0 : volume > 100 ? 100 : static_cast<int>(volume);
}

void Framework::OnSettingChanged(int, const std::string& key) {
  m_RegistryKeys.insert(key);
  if (key == "FX.Volume" || key == "Music.Volume") {
    // Console lines, WM_COPYDATA and the file all arrive here; the plug-ins and the saved
    // file only ever see 0..100, and the registry is corrected to what was applied.
    const bool sound = key == "FX.Volume";
    const int64_t given = StringToInt(Get(key));
    const int volume = ClampVolume(given);
    (sound ? m_SoundVolume : m_MusicVolume) = volume;
    if (volume != given) {
      SetInt(key, volume);
      return;
    }
    if (sound && m_Sound) m_Sound->SetVolume(volume, 1);
    if (!sound && m_Music) m_Music->SetVolume(volume);
  } else if (key == "GUI.Language") {
    m_TextDatabase.SetCurrentColumn(GetInt(key));
  }
}

}  // namespace Zor::Gamebase
