// GUI::OutputEvent: the record a component raises to its handlers and listeners, and the drag
// and custom-draw records that travel in its parameters.
#pragma once

#include <cstdint>

#include "gui/GUIConstants.h"
#include "gui/Geometry.h"

class XRenderer;

namespace GUI {

class Component;

// Param1 to Param4 carry pointers for several codes (the other component of focus and
// capture changes, tDragInfo*, tDrawInfo*, item data), so they are pointer-sized.
struct OutputEvent {
  uint32_t Type = 0;
  int32_t ID = 0;  // the sender's ID
  intptr_t Param1 = 0;
  intptr_t Param2 = 0;
  intptr_t Param3 = 0;
  intptr_t Param4 = 0;
  Component* Sender = nullptr;
};

static_assert(sizeof(OutputEvent::Param1) == sizeof(void*) &&
                  sizeof(OutputEvent::Param2) == sizeof(void*) &&
                  sizeof(OutputEvent::Param3) == sizeof(void*) &&
                  sizeof(OutputEvent::Param4) == sizeof(void*),
              "output event parameters carry pointers");

// Drag and drop; passed by pointer in Param (CET_DRAG_QUERY) or Param1 (the OET_DRAG codes).
// It lives on the stack of whoever raised the event: valid only during the call.
struct tDragInfo {
  Component* Source = nullptr;  // the drag source
  Component* Image = nullptr;   // the component that follows the mouse
  tPoint Point;                 // the image's offset from the mouse, set by whoever answers
};

// Custom drawing; passed by pointer in Param1 of OET_CUSTOM_DRAW and OET_CUSTOM_DRAW_CELL.
struct tDrawInfo {
  GUI::Component* Component = nullptr;  // the component being drawn
  int32_t X = 0;                        // draw origin on the render target
  int32_t Y = 0;
  int32_t Item = -1;  // -1 for the whole client area, else the list-control row
  // The area to draw, relative to the origin.
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  XRenderer* Renderer = nullptr;
};

}  // namespace GUI
