// A stand-in sound plug-in: the silent sound that records its start, stop and volume.
#include <string>

#include "FakeLog.h"
#include "interfaces/PluginKind.h"
#include "framework/NullSound.h"

namespace {

// Logs start, stop and volume changes and leaves other sound calls to XNullSound. Only Initialize
// can be told to fail, and it logs first, so a refused start is recorded too.
class FakeSound : public XNullSound {
 public:
  bool Initialize(Zor::IEnvironment*, int kind) override {
    FakePlugin::Log("Initialize " + std::to_string(kind));
    return !FakePlugin::Fails("Initialize");
  }
  bool Release() override {
    FakePlugin::Log("Release");
    return true;
  }
  bool SetVolume(int volume, int group) override {
    FakePlugin::Log("SetVolume " + std::to_string(volume) + " " + std::to_string(group));
    return true;
  }
};

}  // namespace

extern "C" __attribute__((dllexport)) XSound* GetInterface() {
  // One object serves every call; callers must not delete it.
  static FakeSound sound;
  return &sound;
}

extern "C" __attribute__((dllexport)) int GetInterfaceType() { return PLUGIN_SOUND; }
