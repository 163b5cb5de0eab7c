// The plug-in's one export.
#include <type_traits>

#include "InputDevice.h"
#include "interfaces/PluginKind.h"

extern "C" __declspec(dllexport) XInputDevice* GetInterface() {
  return Harrowgate::InputDevice::Instance();
}

// Lets the executable refuse this DLL when it is found under another plug-in's name.
extern "C" __declspec(dllexport) int GetInterfaceType() { return PLUGIN_INPUT; }

static_assert(std::is_same<decltype(&GetInterface), GetInputInterfaceFn>::value,
              "GetInterface has the type the executable calls");
