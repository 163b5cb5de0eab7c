// GameKeys: the fixed keyboard scan codes the menus and screens read besides the bindings.
#pragma once

class XInputDevice;

namespace GameKeys {

enum : int {
  Escape = 1,
  Key1 = 2,
  Key2 = 3,
  E = 18,
  R = 19,
  O = 24,
  P = 25,
  Return = 28,
  LeftCtrl = 29,
  D = 32,
  C = 46,
  V = 47,
  N = 0x31,
  Space = 57,
  PadLeft = 75,
  PadRight = 77,
  PadEnter = 156,
  Up = 200,
  PageUp = 201,
  Left = 203,
  Right = 205,
  Down = 208,
  PageDown = 209,
  // The input device's code for the pick (left mouse) button.
  Pick = 216,
};

// Controls of XInputDevice::GetControllerCode.
enum : int { ControlLeft = 0, ControlRight = 1, ControlConfirm = 6 };

// Return, pad Enter, left Ctrl, Space or the controller's confirm pressed in this pass.
bool ConfirmPressed(XInputDevice* input);

}  // namespace GameKeys
