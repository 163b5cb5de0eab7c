// What the benchmark programs share: the clock in milliseconds, the message pump and a
// plain visible window of a given client size for the renderer.
#pragma once

#include <windows.h>

#include "foundation/Clock.h"

namespace TestSupport {

// Milliseconds of the engine's high-resolution clock.
inline double NowMs() { return GetTime(4) * 1000.0; }

inline void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A window of its own class (named like its title) with that client size, shown.
inline HWND CreateBenchWindow(const char* name, int width, int height) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
  RECT r = {0, 0, width, height};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA(name, name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, windowClass.hInstance, nullptr);
  PumpMessages();
  return window;
}

}  // namespace TestSupport
