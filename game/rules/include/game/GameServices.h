// The game rules' reach into the application: key bindings, the "Input" device and sounds by name.
#pragma once

#include <cstdint>
#include <string>

class XInputDevice;
class XSound;

namespace Zor::Gamebase {
class Framework;
}

// The nine bindable actions; the framework keeps a key code for each.
enum eGameAction : uint32_t {
  ACTION_MOVE_LEFT = 0,
  ACTION_MOVE_RIGHT = 1,
  ACTION_MOVE_UP = 2,
  ACTION_MOVE_DOWN = 3,
  ACTION_ROTATE_LEFT = 4,
  ACTION_ROTATE_RIGHT = 5,
  ACTION_JUMP = 6,
  ACTION_MENU = 7,
  ACTION_RESTART = 8,
};

// Where the rules read the key bound to an action. The application class hands the
// framework's bindings in (FrameworkKeyBindings); tests give their own table.
class IKeyBindings {
 public:
  virtual ~IKeyBindings() = default;
  // The key code bound to action; 0 when unbound.
  virtual uint32_t GetKeyBinding(uint32_t action) const = 0;
};

// The framework's bindings as IKeyBindings; the framework must outlive it.
class FrameworkKeyBindings : public IKeyBindings {
 public:
  explicit FrameworkKeyBindings(const Zor::Gamebase::Framework& framework)
      : m_Framework(framework) {}
  uint32_t GetKeyBinding(uint32_t action) const override;

 private:
  const Zor::Gamebase::Framework& m_Framework;
};

namespace GameServices {

// Not owned; null (the default) means every action is unbound.
void SetKeyBindings(const IKeyBindings* bindings);
uint32_t GetKeyBinding(uint32_t action);

// The "Input" and "Sound" services of the registry; null when not registered.
XInputDevice* Input();
XSound* Sound();

// Held / pressed in this pass for the key bound to action; false without input device.
bool IsActionDown(uint32_t action);
bool IsActionPressed(uint32_t action);

// Sounds by asset name (NorvikApp::Sound gives the handle, 0 when the asset is missing);
// nothing happens without a sound service.
void PlaySound(const std::string& name);
void PlayLooped(const std::string& name);
void StopSound(const std::string& name);

}  // namespace GameServices
