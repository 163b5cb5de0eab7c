// Key codes of the input plug-in: scan codes from key messages, and the keys' display names.
#pragma once

#include <windows.h>

#include "interfaces/ScanCodes.h"

namespace Harrowgate {

// Codes 0..255; the keyboard uses those of DirectInput, the mouse buttons 216 to 218.
constexpr int kCodeCount = 256;

inline bool IsMouseCode(int code) {
  return code >= ScanCode::MouseLeft && code <= ScanCode::MouseMiddle;
}

// The DirectInput code of a WM_KEYDOWN/WM_KEYUP/WM_SYSKEY* message: the scan code of lParam
// bits 16-23, plus 0x80 when bit 24 marks an extended key; 0 when there is none.
int ScanCodeFromKeyMessage(WPARAM wParam, LPARAM lParam);

// A fixed text for every code (never null; "" for 0).
const char* KeyName(int code);

}  // namespace Harrowgate
