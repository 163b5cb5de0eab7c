// A stand-in music plug-in: the silent music that records its start, stop and volume.
#include <string>

#include "FakeLog.h"
#include "interfaces/PluginKind.h"
#include "framework/NullMusic.h"

namespace {

class FakeMusic : public XNullMusic {
 public:
  bool Initialize(Zor::IEnvironment* registry, HWND) override {
    // Registered before it starts, so it finds itself.
    const bool registered = registry && registry->GetService("Music") == this;
    FakePlugin::Log(std::string("Initialize") + (registered ? " registered" : ""));
    return !FakePlugin::Fails("Initialize");
  }
  bool Release() override {
    FakePlugin::Log("Release");
    return true;
  }
  bool SetVolume(int volume) override {
    FakePlugin::Log("SetVolume " + std::to_string(volume));
    return true;
  }
};

}  // namespace

extern "C" __attribute__((dllexport)) XMusic* GetInterface() {
  static FakeMusic music;
  return &music;
}

extern "C" __attribute__((dllexport)) int GetInterfaceType() { return PLUGIN_MUSIC; }
