// TestRenderer: a CDX9RenderClass whose protected device state unit tests set up by hand,
// and small helpers shared by the unit tests.
#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RecordingDevice.h"
#include "CDX9RenderClass.h"

using R = XRenderer;
using Strings = std::vector<std::string>;
using R = XRenderer;
using Strings = std::vector<std::string>;

// A renderer whose protected device state the tests set up by hand.
class TestRenderer : public CDX9RenderClass {
 public:
  TestRenderer() : CDX9RenderClass(nullptr) {}
  ~TestRenderer() override {
    // The doubles belong to the test.
    m_pd3dDevice = nullptr;
    m_pD3D = nullptr;
  }
  using CDX9RenderClass::Initialize3DEnvironment;
  using CDX9RenderClass::WriteScreenshot;

  void Attach(IDirect3DDevice9* device, int width, int height) {
    m_pd3dDevice = device;
    m_BackBufferWidth = width;
    m_BackBufferHeight = height;
  }
  // A windowed device that has been running, as after a successful start.
  void AttachRunning(IDirect3DDevice9* device, HWND window, int width, int height) {
    Attach(device, width, height);
    m_hWnd = window;
    m_Windowed = 1;
    m_DeviceState = DS_READY;
    m_d3dpp.Windowed = TRUE;
    tD3DAdapterInfo adapter;
    adapter.DesktopMode.Format = D3DFMT_X8R8G8B8;
    m_Adapters.assign(1, adapter);
    m_DeviceAdapter = 0;
  }
  std::vector<tDisplayMode>& Modes() { return m_DisplayModes; }
  void SetDirect3D(IDirect3D9* d3d) { m_pD3D = d3d; }
  std::vector<tD3DAdapterInfo>& Adapters() { return m_Adapters; }
  void SetWindowed(bool windowed) { m_Windowed = windowed ? 1 : 0; }
  // The device window and focus window, as Initialize sets them.
  void SetWindow(HWND window) { m_hWnd = m_hWndFocus = window; }
  // What Initialize stores before it enumerates.
  void Request(IDirect3D9* d3d, int w, int h, int depth, bool windowed) {
    m_pD3D = d3d;
    m_RequestedWidth = w;
    m_RequestedHeight = h;
    m_RequestedDepth = depth;
    m_Windowed = windowed ? 1 : 0;
  }
  using CDX9RenderClass::BuildDeviceList;
  using CDX9RenderClass::FindMode;
  const tDisplayMode& CurrentMode() const { return m_CurrentMode; }
  uint32_t CurrentAdapter() const { return m_CurrentAdapter; }
};

inline tDisplayMode Mode(uint32_t w, uint32_t h, uint32_t format) {
  tDisplayMode m{};
  m.Width = w;
  m.Height = h;
  m.Format = format;
  return m;
}

inline std::vector<uint8_t> ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

// A borderless window of exactly w x h client pixels.
inline HWND MakeWindow(int w, int h) {
  return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}
