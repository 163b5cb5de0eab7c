// The GUI's codes and bits: component and output event codes, component flags, edge bits
// and text-alignment bits.
#pragma once

// winuser.h defines EDGE_SUNKEN and EDGE_RAISED for DrawEdge, with other values; the GUI's
// edge bits carry the same names. windows.h comes first so that its include guard keeps a
// later include from bringing the Win32 values back.
#include <windows.h>
#undef EDGE_SUNKEN
#undef EDGE_RAISED

#include <cstdint>

// Component event codes (GUI::ComponentEvent::Type).
enum : uint32_t {
  CET_MOUSE_ENTER = 1,
  CET_MOUSE_LEAVE = 2,
  CET_MOUSE_MOVE = 3,
  CET_MOUSE_WHEEL = 4,  // Param -1 or +1
  CET_LBUTTON_DOWN = 5,
  CET_LBUTTON_UP = 6,
  CET_NC_MOUSE_MOVE = 7,  // the non-client codes carry window coordinates
  CET_RBUTTON_DOWN = 8,
  CET_RBUTTON_UP = 9,
  CET_NC_LBUTTON_DOWN = 10,
  CET_NC_LBUTTON_UP = 11,
  CET_NC_RBUTTON_DOWN = 12,
  CET_NC_RBUTTON_UP = 13,
  CET_KEY_DOWN = 32,  // Key, Param = the input record's value
  CET_KEY_UP = 33,
  CET_CHAR = 34,  // Key = the character
  CET_FOCUS_GAINED = 48,
  CET_FOCUS_LOST = 49,
  CET_SET_SIZE = 256,      // Position = width, height
  CET_SET_POSITION = 257,  // Position = x, y
  CET_CLOSE = 258,
  CET_ADDED_TO_PARENT = 259,
  CET_REMOVED_FROM_PARENT = 260,
  CET_ENABLE = 261,           // Param = enable
  CET_SET_CLIENT_SIZE = 262,  // Position = client width, height
  CET_SET_CAPTION = 263,      // Param = const std::string*
  CET_STYLE_CHANGED = 264,    // Param2 = the component
  CET_FLAGS_CHANGED = 265,
  CET_EDGE_CHANGED = 266,
  CET_CUSTOM_SECTION_CHANGED = 267,  // Param = section index, Param2 = the component
  CET_SET_TEXT_TABLE = 268,          // Param = the text table, Param2 = the component
  CET_SCREEN_RESIZED = 512,          // Position = frame width, height
  CET_DRAG_QUERY = 768,              // Param = GUI::tDragInfo*, Param2 = the source
  CET_ACTIVATE = 0x10000,
  CET_CLOSE_REQUEST = 0x10200,
};

// Output event codes (GUI::OutputEvent::Type). The mouse codes carry x, y, the buttons held
// and the component event's Param in Param1 to Param4.
enum : uint32_t {
  OET_MOUSE_ENTER = 0x1000,
  OET_MOUSE_LEAVE = 0x1001,
  OET_LBUTTON_UP = 0x1002,
  OET_LBUTTON_DOWN = 0x1003,
  OET_MOUSE_MOVE = 0x1004,
  OET_RBUTTON_UP = 0x1005,
  OET_RBUTTON_DOWN = 0x1006,
  OET_MOUSE_WHEEL = 0x1007,
  OET_KEY_DOWN = 0x1100,  // Param1 = key
  OET_KEY_UP = 0x1101,
  OET_CHAR = 0x1102,  // Param1 = character
  OET_ITEM_HOVER = 0x1200,
  OET_CUSTOM_DRAW = 0x1300,       // Param1 = GUI::tDrawInfo*
  OET_CUSTOM_DRAW_CELL = 0x1301,  // Param1 = GUI::tDrawInfo*
  OET_FOCUS_LOST = 0x2000,        // Param1 = the new focus (or 0)
  OET_FOCUS_GAINED = 0x2001,      // Param1 = the old focus
  OET_CAPTURE_GAINED = 0x2010,
  OET_CAPTURE_LOST = 0x2011,  // Param1 = the new capture (or 0)
  OET_ADDED = 0x2020,
  OET_REMOVED = 0x2021,
  OET_DRAG_STARTED = 0x2030,  // Param1 = GUI::tDragInfo* for the four drag codes
  OET_DRAG_CANCELLED = 0x2031,
  OET_DROPPED = 0x2032,
  OET_DRAG_QUERY = 0x2033,
  OET_CLICKED = 0x3000,
  OET_PUSHED = 0x3001,
  OET_RELEASED = 0x3002,
  OET_SLIDER_RELEASED = 0x4001,
  OET_SLIDER_POSITION = 0x4002,
  OET_TEXT_CHANGED = 0x5000,
  OET_TEXT_RETURN = 0x5001,
  OET_SCROLLED = 0x6000,
  OET_SELECTION_CHANGED = 0x7000,
  OET_ITEM_DOUBLE_CLICKED = 0x7001,
  OET_ITEM_RETURN = 0x7002,
  OET_ITEM_CLICKED = 0x7003,
  OET_HEADER_CLICKED = 0x7010,
  OET_TREE_SELECTION_CHANGED = 0x8000,
  OET_TREE_ITEM_DOUBLE_CLICKED = 0x8001,
  OET_TREE_ITEM_EXPANDED = 0x8002,
  OET_TREE_ITEM_COLLAPSED = 0x8003,
  OET_TREE_ITEM_RETURN = 0x8004,
  OET_DOUBLE_CLICKED = 0x8100,
  OET_MOVED = 0x9000,  // x, y
  OET_CLOSING = 0x9100,
  OET_CLOSE_REQUESTED = 0x9101,  // Param1 = the close request's Param
  OET_COMBO_SELECTION_CHANGED = 0xA000,
  OET_PROGRESS_CHANGED = 0xB000,
};

// Component flags (GUI::Component flags).
enum : uint32_t {
  CFT_HIDDEN = 0x1,
  CFT_DISABLED = 0x2,
  CFT_FOCUSED = 0x4,
  CFT_MOUSE_INSIDE = 0x8,
  CFT_MOVABLE = 0x10,
  CFT_MOVING = 0x20,
  CFT_DELETED = 0x40,
  CFT_TAB_STOP = 0x80,
  CFT_NO_FOCUS_ON_CLICK = 0x400,
  CFT_NO_HIT_TEST = 0x800,
  CFT_TEXT_FROM_TABLE = 0x1000,
  CFT_SUB_CONTROL = 0x2000,
  CFT_CUSTOM_DRAW = 0x4000,
  CFT_DRAG_SOURCE = 0x8000,
  CFT_DROP_TARGET = 0x10000,
  CFT_CUSTOM_DRAW_CELLS = 0x20000,
};

// Edge bits. With EDGE_SUNKEN and EDGE_RAISED both set, EDGE_RAISED wins in drawing.
enum : uint32_t {
  EDGE_SUNKEN = 0x1,  // skin pieces 8-15
  EDGE_THIN = 0x2,
  EDGE_RAISED = 0x4,  // skin pieces 0-7
  EDGE_NO_BACKGROUND = 0x8,
  EDGE_TILED_BACKGROUND = 0x10,
  EDGE_TILED_EDGES = 0x20,
  EDGE_NO_FRAME = 0x100,
};

// Text alignment bits; left and top when neither the centre nor the right or bottom bits say
// otherwise.
enum : uint32_t {
  TXA_LEFT = 0x1,
  TXA_RIGHT = 0x2,
  TXA_HCENTER = 0x3,
  TXA_TOP = 0x4,
  TXA_BOTTOM = 0x8,
  TXA_VCENTER = 0xC,
  TXA_MULTILINE = 0x10,
  TXA_WORDWRAP = 0x20,
  TXA_SHADOW = 0x40,
};
