// The confirming keys shared by the menus and the closing screen.
#include "game/GameKeys.h"

#include "interfaces/XInputDevice.h"

namespace GameKeys {

bool ConfirmPressed(XInputDevice* input) {
  if (!input) return false;
  return input->IsKeyPressed(ScanCode::Return) || input->IsKeyPressed(ScanCode::PadEnter) ||
         input->IsKeyPressed(ScanCode::LeftCtrl) || input->IsKeyPressed(ScanCode::Space) ||
         input->IsButtonPressed(input->GetControllerCode(ControlConfirm));
}

}  // namespace GameKeys
