// GUI::ComponentEvent: the record of an event flowing into a component, and the helpers that
// put pointers into and take them out of event parameters.
#pragma once

#include <cstdint>

#include "gui/GUIConstants.h"
#include "gui/Geometry.h"

namespace GUI {

// Passed by reference to ComponentContainer::ProcessEvent. Param and Param2 carry pointers
// for several codes (the caption, the drag record, the text table, the sender), so they are
// pointer-sized; the other fields keep their widths.
struct ComponentEvent {
  uint32_t Type = 0;
  uint32_t Flags = 0;  // mouse buttons held for the mouse codes: bit 0 left, bit 1 right
  tPoint Position;     // in the receiver's coordinates, or a size
  intptr_t Param = 0;
  uint16_t Key = 0;  // key code, or the character of CET_CHAR
  intptr_t Param2 = 0;

  explicit ComponentEvent(uint32_t type = 0, intptr_t param2 = 0) : Type(type), Param2(param2) {}
};

static_assert(sizeof(ComponentEvent::Param) == sizeof(void*) &&
                  sizeof(ComponentEvent::Param2) == sizeof(void*),
              "component event parameters carry pointers");

inline intptr_t ToParam(const volatile void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

template <class T>
T* FromParam(intptr_t value) {
  return reinterpret_cast<T*>(value);
}

}  // namespace GUI
