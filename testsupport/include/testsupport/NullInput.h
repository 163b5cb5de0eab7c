// An input device that reports nothing: no keys, no buttons, the mouse at (0, 0), no
// records. Test doubles derive from it and override only what they record or fake.
#pragma once

#include "foundation/Service.h"
#include "interfaces/XInputDevice.h"

namespace TestSupport {

class NullInput : public Zor::Service::ServiceImpl<XInputDevice> {
 public:
  void AddListener(IEventListener<Trevane::tInputEvent>*) override {}
  void RemoveListener(IEventListener<Trevane::tInputEvent>*) override {}
  void RemoveAllListeners() override {}
  void PostEvent(const Trevane::tInputEvent&) override {}
  bool SendEvent(const Trevane::tInputEvent&) override { return false; }
  void ProcessQueuedEvents() override {}
  void Update(float) override {}
  bool Initialize(Zor::IEnvironment*) override { return true; }
  void Release() override {}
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

}  // namespace TestSupport
