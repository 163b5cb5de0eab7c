// The debug-window sink of the log helpers.
#include "foundation/Log.h"

#include <windows.h>

tDebugSettings& DebugSettings() {
  static tDebugSettings* settings = new tDebugSettings;
  return *settings;
}

bool DebugOutput(const std::string& line) {
  HWND window = FindWindowA(nullptr, "Lumbrix V2");
  if (!window) return false;
  std::string text = DebugSettings().Prefix + line;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(text.size() + 1);
  data.lpData = const_cast<char*>(text.c_str());
  // A send with a short time-out: a hung debug window must never stall the game.
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                      SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &result);
  return true;
}
