// Key bindings, the input device and sounds, found through the service registry.
#include "game/GameServices.h"

#include "foundation/Environment.h"
#include "foundation/Service.h"
#include "framework/AppAssets.h"
#include "framework/Framework.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XSound.h"

// Gives the game rules their key bindings, input device and sounds through free functions. The
// bindings come from a pointer that SetKeyBindings stores, while the device and the sound object
// are looked up in the registry on each call, so nothing goes stale here. When a service is not
// there, key queries answer false and sound calls do nothing.
uint32_t FrameworkKeyBindings::GetKeyBinding(uint32_t action) const {
  return m_Framework.GetKeyBinding(action);
}

namespace GameServices {

namespace {
const IKeyBindings*& Bindings() {
  // Not owned: the object must live until SetKeyBindings replaces it, and null means no bindings.
  static const IKeyBindings* bindings = nullptr;
  return bindings;
}
}  // namespace

void SetKeyBindings(const IKeyBindings* bindings) { Bindings() = bindings; }

uint32_t GetKeyBinding(uint32_t action) {
  return Bindings() ? Bindings()->GetKeyBinding(action) : 0;
}

XInputDevice* Input() {
  Zor::IService* service = Zor::Service::Environment::Instance()->GetService("Input");
  // The device is registered through its IService base.
  return service ? static_cast<XInputDevice*>(service) : nullptr;
}

XSound* Sound() {
  // The static casts check nothing at run time, so what is registered as "Sound" must really be an
  // XSound.
  Zor::IService* service = Zor::Service::Environment::Instance()->GetService("Sound");
  // The sound object is registered through its Service part.
  return service ? static_cast<XSound*>(static_cast<Zor::Service::Service*>(service)) : nullptr;
}

bool IsActionDown(uint32_t action) {
  XInputDevice* input = Input();
  return input && input->IsButtonDown(static_cast<int>(GetKeyBinding(action)));
}

bool IsActionPressed(uint32_t action) {
  XInputDevice* input = Input();
  return input && input->IsButtonPressed(static_cast<int>(GetKeyBinding(action)));
}

void PlaySound(const std::string& name) {
  if (XSound* sound = Sound()) sound->Play(NorvikApp::Sound(name), 0);
}

void PlayLooped(const std::string& name) {
  if (XSound* sound = Sound()) sound->PlayLooped(NorvikApp::Sound(name));
}

void StopSound(const std::string& name) {
  if (XSound* sound = Sound()) sound->Stop(NorvikApp::Sound(name));
}

}  // namespace GameServices
