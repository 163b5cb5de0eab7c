// The confirming keys shared by the menus and the closing screen.
#include "game/GameKeys.h"

#include "interfaces/XInputDevice.h"

namespace GameKeys {

bool ConfirmPressed(XInputDevice* input) {
  if (!input) return false;
  return input->IsKeyPressed(Return) || input->IsKeyPressed(PadEnter) ||
         input->IsKeyPressed(LeftCtrl) || input->IsKeyPressed(Space) ||
         input->IsButtonPressed(input->GetControllerCode(ControlConfirm));
}

}  // namespace GameKeys
