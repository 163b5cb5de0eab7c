// GameKeys: the confirm press and the controller codes the menus and screens read besides
// the bindings; their fixed keys are the scan codes of ScanCodes.h.
#pragma once

#include "interfaces/ScanCodes.h"

class XInputDevice;

namespace GameKeys {

// Controls of XInputDevice::GetControllerCode.
enum : int { ControlLeft = 0, ControlRight = 1, ControlConfirm = 6 };

// Return, pad Enter, left Ctrl, Space or the controller's confirm pressed in this pass.
bool ConfirmPressed(XInputDevice* input);

}  // namespace GameKeys
