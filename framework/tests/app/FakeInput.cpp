// A stand-in input plug-in: records its calls (FakeLog.h) and reports no keys.
#include <windows.h>

#include <string>

#include "FakeLog.h"
#include "interfaces/PluginKind.h"
#include "testsupport/NullInput.h"

namespace {

class FakeInput : public TestSupport::NullInput {
 public:
  bool Initialize(Zor::IEnvironment*) override {
    FakePlugin::Log("Initialize");
    return !FakePlugin::Fails("Initialize");
  }
  void Release() override { FakePlugin::Log("Release"); }
};

}  // namespace

extern "C" __attribute__((dllexport)) XInputDevice* GetInterface() {
  static FakeInput input;
  return &input;
}

extern "C" __attribute__((dllexport)) int GetInterfaceType() { return PLUGIN_INPUT; }
