// GameKeys: the fixed keyboard scan codes the menus and screens read besides the bindings.
#pragma once

class XInputDevice;

namespace GameKeys {

enum : int {
  Escape = 1,
  E = 18,
  R = 19,
  O = 24,
  P = 25,
  Return = 28,
  LeftCtrl = 29,
  D = 32,
  N = 0x31,
  Space = 57,
  PadLeft = 75,
  PadRight = 77,
  PadEnter = 156,
  Up = 200,
  Left = 203,
  Right = 205,
  Down = 208,
};

// Controls of XInputDevice::GetControllerCode.
enum : int { ControlLeft = 0, ControlRight = 1, ControlConfirm = 6 };

// Return, pad Enter, left Ctrl, Space or the controller's confirm pressed in this pass.
bool ConfirmPressed(XInputDevice* input);

}  // namespace GameKeys
