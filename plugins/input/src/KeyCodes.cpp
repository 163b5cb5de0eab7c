// Scan codes from key messages, and the display names of the codes.
#include "KeyCodes.h"

#include <cstdio>

namespace Harrowgate {

namespace {

// Keys that Windows marks extended, for messages that arrive without a scan code.
bool IsExtendedVirtualKey(WPARAM vk) {
  switch (vk) {
    case VK_RCONTROL: case VK_RMENU: case VK_INSERT: case VK_DELETE: case VK_HOME:
    case VK_END: case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT: case VK_UP:
    case VK_DOWN: case VK_DIVIDE: case VK_NUMLOCK: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

struct NamedCode {
  int Code;
  const char* Name;
};

const NamedCode kNames[] = {
    {0x01, "Esc"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"},
    {0x07, "6"}, {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "-"},
    {0x0D, "="}, {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x10, "Q"}, {0x11, "W"}, {0x12, "E"},
    {0x13, "R"}, {0x14, "T"}, {0x15, "Y"}, {0x16, "U"}, {0x17, "I"}, {0x18, "O"},
    {0x19, "P"}, {0x1A, "["}, {0x1B, "]"}, {0x1C, "Return"}, {0x1D, "Left Ctrl"},
    {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"}, {0x23, "H"},
    {0x24, "J"}, {0x25, "K"}, {0x26, "L"}, {0x27, ";"}, {0x28, "'"}, {0x29, "`"},
    {0x2A, "Left Shift"}, {0x2B, "\\"}, {0x2C, "Z"}, {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"},
    {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, ","}, {0x34, "."}, {0x35, "/"},
    {0x36, "Right Shift"}, {0x37, "Num *"}, {0x38, "Left Alt"}, {0x39, "Space"},
    {0x3A, "Caps Lock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"},
    {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"},
    {0x45, "Num Lock"}, {0x46, "Scroll Lock"}, {0x47, "Num 7"}, {0x48, "Num 8"},
    {0x49, "Num 9"}, {0x4A, "Num -"}, {0x4B, "Num 4"}, {0x4C, "Num 5"}, {0x4D, "Num 6"},
    {0x4E, "Num +"}, {0x4F, "Num 1"}, {0x50, "Num 2"}, {0x51, "Num 3"}, {0x52, "Num 0"},
    {0x53, "Num ."}, {0x56, "<"}, {0x57, "F11"}, {0x58, "F12"}, {0x9C, "Num Enter"},
    {0x9D, "Right Ctrl"}, {0xB5, "Num /"}, {0xB7, "Print Screen"}, {0xB8, "Right Alt"},
    {0xC5, "Pause"}, {0xC7, "Home"}, {0xC8, "Up"}, {0xC9, "Page Up"}, {0xCB, "Left"},
    {0xCD, "Right"}, {0xCF, "End"}, {0xD0, "Down"}, {0xD1, "Page Down"}, {0xD2, "Insert"},
    {0xD3, "Delete"}, {0xD8, "Left Button"}, {0xD9, "Right Button"},
    {0xDA, "Middle Button"}, {0xDB, "Left Windows"}, {0xDC, "Right Windows"},
    {0xDD, "Menu"},
};

// Built once; the options screen keeps the pointers it is given.
struct NameTable {
  const char* Names[kCodeCount] = {};
  char Generated[kCodeCount][12] = {};

  NameTable() {
    for (int code = 1; code < kCodeCount; ++code) {
      std::snprintf(Generated[code], sizeof Generated[code], "Key %d", code);
      Names[code] = Generated[code];
    }
    Names[0] = "";
    for (const NamedCode& entry : kNames) Names[entry.Code] = entry.Name;
  }
};

}  // namespace

int ScanCodeFromKeyMessage(WPARAM wParam, LPARAM lParam) {
  int scan = static_cast<int>((lParam >> 16) & 0xFF);
  bool extended = ((lParam >> 24) & 1) != 0;
  if (scan == 0) {
    // Injected keys may carry no scan code: take the virtual key's.
    scan = static_cast<int>(MapVirtualKeyA(static_cast<UINT>(wParam), MAPVK_VK_TO_VSC) & 0xFF);
    extended = IsExtendedVirtualKey(wParam);
  }
  scan &= 0x7F;
  if (scan == 0) return 0;
  // Windows reports Num Lock as the extended 0x45 and Pause as the plain one; DirectInput
  // has them the other way round.
  if (scan == 0x45) return extended ? 0x45 : 0xC5;
  return extended ? (scan | 0x80) : scan;
}

const char* KeyName(int code) {
  static const NameTable table;
  if (code < 0 || code >= kCodeCount) return "";
  return table.Names[code];
}

}  // namespace Harrowgate
