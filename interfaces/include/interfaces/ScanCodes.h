// ScanCode: the key codes of the input device, as the game, the editor and the GUI name them.
#pragma once

// DirectInput keyboard scan codes: the scan code of the key, plus 0x80 for the extended keys
// (the cursor block, the right Ctrl, the numeric-pad Enter). The numeric-pad keys keep their
// plain codes, so each cursor key has a pad twin. The mouse buttons share the code space.
namespace ScanCode {

enum : int {
  Escape = 1,
  Key1 = 2,
  Key2 = 3,
  Backspace = 14,
  E = 18,
  R = 19,
  O = 24,
  P = 25,
  Return = 28,
  LeftCtrl = 29,
  D = 32,
  LeftShift = 42,
  X = 45,
  C = 46,
  V = 47,
  N = 49,
  RightShift = 54,
  LeftAlt = 56,
  Space = 57,
  F3 = 61,
  PadHome = 71,
  PadUp = 72,
  PadPageUp = 73,
  PadLeft = 75,
  PadRight = 77,
  PadEnd = 79,
  PadDown = 80,
  PadPageDown = 81,
  PadDelete = 83,
  PadEnter = 156,
  RightCtrl = 157,
  RightAlt = 184,
  Home = 199,
  Up = 200,
  PageUp = 201,
  Left = 203,
  Right = 205,
  End = 207,
  Down = 208,
  PageDown = 209,
  Delete = 211,
  // The editor picks with the left button.
  MouseLeft = 216,
  MouseRight = 217,
  MouseMiddle = 218,
};

// A key or its numeric-pad twin.
constexpr bool Is(int code, int key, int padTwin) { return code == key || code == padTwin; }

}  // namespace ScanCode
