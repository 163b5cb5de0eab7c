// Pentarch.dll on a real device for the drawing tests: loaded from beside the test, started
// windowed in a window of exact client size with a null registry, frames captured with the
// plug-in's own screenshot and parsed back from the TGA.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "interfaces/XRenderer.h"

namespace DllHarness {

using R = XRenderer;

inline std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

inline LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(window, msg, wp, lp);
}

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

inline void SetClientSize(HWND window, int w, int h) {
  RECT rc{0, 0, w, h};
  AdjustWindowRectEx(&rc, kStyle, FALSE, 0);
  SetWindowPos(window, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

inline HWND MakeWindow(int w, int h) {
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PentarchDrawingTestWindow";
    return RegisterClassA(&wc);
  }();
  (void)atom;
  RECT rc{0, 0, w, h};
  AdjustWindowRectEx(&rc, kStyle, FALSE, 0);
  HWND window = CreateWindowExA(0, "PentarchDrawingTestWindow", "Pentarch drawing test", kStyle,
                                0, 0, rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  SetClientSize(window, w, h);
  return window;
}

inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The 18 bytes every screenshot starts with: uncompressed true-colour, 24 bits, bottom-up.
inline std::vector<uint8_t> ScreenshotHeader(int w, int h) {
  return {0,          0,
          2,          0,
          0,          0,
          0,          0,
          0,          0,
          uint8_t(h), uint8_t(h >> 8),
          uint8_t(w), uint8_t(w >> 8),
          uint8_t(h), uint8_t(h >> 8),
          24,         0};
}

// A parsed screenshot; Width is 0 when the file was missing or malformed.
struct Tga {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Bytes;
  // 0x00RRGGBB of pixel (x, y), y counted from the top.
  uint32_t Pixel(int x, int y) const {
    size_t at = 18 + (size_t(Height - 1 - y) * Width + x) * 3;
    return uint32_t(Bytes[at]) | (uint32_t(Bytes[at + 1]) << 8) | (uint32_t(Bytes[at + 2]) << 16);
  }
};

inline Tga ParseTga(const std::string& file, int w, int h) {
  Tga tga;
  std::ifstream in(file, std::ios::binary);
  tga.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  EXPECT_EQ(tga.Bytes.size(), 18 + size_t(3) * w * h) << file;
  if (tga.Bytes.size() != 18 + size_t(3) * w * h) return tga;
  EXPECT_EQ(tga.Bytes[2], 2);
  EXPECT_EQ(tga.Bytes[16], 24);
  tga.Width = w;
  tga.Height = h;
  return tga;
}

// Each channel within tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

inline uint32_t Rgb(uint32_t argb) { return argb & 0x00FFFFFF; }

// One device per test, in a window of kWidth x kHeight.
class PentarchDevice : public ::testing::Test {
 protected:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 192;

  void SetUp() override {
    module = LoadLibraryA((ModuleFolder() + "Pentarch.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    auto getInterface = Export<GetRendererInterfaceFn>(module, "GetInterface");
    ASSERT_NE(getInterface, nullptr);
    renderer = getInterface();
    ASSERT_NE(renderer, nullptr);
    window = MakeWindow(kWidth, kHeight);
    RECT rc;
    GetClientRect(window, &rc);
    ASSERT_EQ(rc.right - rc.left, kWidth);
    ASSERT_EQ(rc.bottom - rc.top, kHeight);
    ASSERT_TRUE(renderer->Initialize(kWidth, kHeight, 32, window, false, nullptr));
    started = true;
  }
  void TearDown() override {
    if (renderer) renderer->Release();
    if (module) FreeLibrary(module);
    if (window) DestroyWindow(window);
    for (const std::string& f : files) DeleteFileA(f.c_str());
  }

  // Colour-only drawing of pre-transformed and unlit vertices, nothing culled.
  void Plain() {
    renderer->SetRenderMode(R::RM_COLORED);
    renderer->SetState(R::RS_CULLMODE, R::RSV_CULL_NONE, 0);
    renderer->SetState(R::RS_LIGHTING, R::RSV_FALSE, 0);
    renderer->SetState(R::RS_ZENABLE, R::RSV_FALSE, 0);
  }
  // Texture times diffuse, sampled without filtering.
  void Textured() {
    Plain();
    renderer->SetRenderMode(R::RM_TEXTURED);
    renderer->SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
    renderer->SetState(R::RS_MAGFILTER, R::RSV_POINT, 0);
  }

  // One frame: cleared to black, drawn, captured under name and parsed.
  Tga Frame(const char* name, const std::function<void()>& draw, int w = kWidth,
            int h = kHeight) {
    files.push_back(name);
    DeleteFileA(name);
    renderer->SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFF000000u), 0);
    EXPECT_TRUE(renderer->BeginScene());
    renderer->Clear(true, true);
    draw();
    renderer->EndScene();
    EXPECT_TRUE(renderer->SaveScreenshot(name));
    renderer->Present(nullptr, nullptr);
    return ParseTga(name, w, h);
  }

  HMODULE module = nullptr;
  XRenderer* renderer = nullptr;
  HWND window = nullptr;
  bool started = false;
  std::vector<std::string> files;
};

}  // namespace DllHarness
