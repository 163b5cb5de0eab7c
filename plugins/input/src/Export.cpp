// The plug-in's one export.
#include <type_traits>

#include "InputDevice.h"

extern "C" __declspec(dllexport) XInputDevice* GetInterface() {
  return Harrowgate::InputDevice::Instance();
}

static_assert(std::is_same<decltype(&GetInterface), GetInputInterfaceFn>::value,
              "GetInterface has the type the executable calls");
