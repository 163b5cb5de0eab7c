// A stand-in input plug-in: records its calls (FakeLog.h) and reports no keys.
#include <windows.h>

#include <string>

#include "FakeLog.h"
#include "foundation/Service.h"
#include "interfaces/XInputDevice.h"

namespace {

class FakeInput : public Zor::Service::ServiceImpl<XInputDevice> {
 public:
  void AddListener(IEventListener<Trevane::tInputEvent>*) override {}
  void RemoveListener(IEventListener<Trevane::tInputEvent>*) override {}
  void RemoveAllListeners() override {}
  void PostEvent(const Trevane::tInputEvent&) override {}
  bool SendEvent(const Trevane::tInputEvent&) override { return false; }
  void ProcessQueuedEvents() override {}
  void Update(float) override {}

  bool Initialize(Zor::IEnvironment*) override {
    FakePlugin::Log("Initialize");
    return !FakePlugin::Fails("Initialize");
  }
  void Release() override { FakePlugin::Log("Release"); }
  bool HasAlternativeKeys() override { return false; }
  int GetPressedKey() override { return 0; }
  bool IsKeyDown(int) override { return false; }
  bool IsKeyPressed(int) override { return false; }
  int MapKey(int code) override { return code; }
  bool IsButtonDown(int) override { return false; }
  bool IsButtonPressed(int) override { return false; }
  bool IsButtonReleased(int) override { return true; }
  void ClearButton(int) override {}
  bool IsShiftDown() override { return false; }
  bool IsCtrlDown() override { return false; }
  int GetMouseX() override { return 0; }
  int GetMouseY() override { return 0; }
  POINT* GetMousePos(POINT* out) override {
    if (out) *out = {0, 0};
    return out;
  }
  const char* GetKeyName(int) override { return ""; }
  int GetControllerCode(int) override { return 0; }
};

}  // namespace

extern "C" __attribute__((dllexport)) XInputDevice* GetInterface() {
  static FakeInput input;
  return &input;
}
