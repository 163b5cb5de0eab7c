// Device creation, resets after resizes, loss, vertical-sync changes and window/full-screen
// switches, and start-up failures that must not report success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestRenderer.h"
#include "testsupport/LogCapture.h"

// ---------------------------------------------------------------------------------------
// Device start and resets

class ResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = MakeWindow(320, 200);
    ASSERT_NE(window, nullptr);
    backBuffer.Desc.Format = D3DFMT_X8R8G8B8;
    backBuffer.Desc.Width = 320;
    backBuffer.Desc.Height = 200;
    device.BackBuffer = &backBuffer;
    renderer.AttachRunning(&device, window, 320, 200);
    renderer.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0);
    device.Forget();
  }
  void TearDown() override { DestroyWindow(window); }
  HWND window = nullptr;
  FakeSurface backBuffer;
  RecordingDevice device;
  TestRenderer renderer;
};

TEST_F(ResetTest, ResizeResetsToTheClientSizeAndReplaysStates) {
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
  device.Forget();
  EXPECT_TRUE(renderer.OnResize());
  EXPECT_TRUE(renderer.IsReady());
  EXPECT_EQ(renderer.Width(), 400);
  EXPECT_EQ(renderer.Height(), 300);
  tViewport v = renderer.GetViewport();
  EXPECT_EQ(v.Width, 400u);
  EXPECT_EQ(v.Height, 300u);
  ASSERT_GE(device.Calls.size(), 2u);
  EXPECT_EQ(device.Calls[0], "RESET 400 300");
  EXPECT_EQ(device.Calls[1], "RS 137 1");
  EXPECT_EQ(backBuffer.Refs, 1u);
}

// The lights that are on go off just before the reset and on again in the replay after it:
// Direct3D keeps an active light's place across a reset, and a light switched on again
// without letting go of the old place runs out of places after a few resets.
TEST_F(ResetTest, LightsThatAreOnGoOffBeforeTheResetAndOnAfterIt) {
  renderer.SetState(R::RS_LIGHT, R::RSV_TRUE, 0);
  renderer.SetState(R::RS_LIGHT, R::RSV_TRUE, 3);
  renderer.SetState(R::RS_LIGHT, R::RSV_FALSE, 2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    device.Forget();
    EXPECT_TRUE(renderer.OnResize());
    ASSERT_GE(device.Calls.size(), 3u);
    EXPECT_EQ(device.Calls[0], "LIGHTENABLE 0 0");
    EXPECT_EQ(device.Calls[1], "LIGHTENABLE 3 0");
    EXPECT_EQ(device.Calls[2], "RESET 320 200");
    const Strings after(device.Calls.begin() + 3, device.Calls.end());
    for (const char* call : {"LIGHTENABLE 0 1", "LIGHTENABLE 2 0", "LIGHTENABLE 3 1"})
      EXPECT_EQ(std::count(after.begin(), after.end(), call), 1) << call;
  }
}

// A failed reset after a resize used to leave the renderer stuck until the next size
// message; the next frame now tries again.
TEST_F(ResetTest, FailedResizeResetIsRetriedByBeginScene) {
  TestSupport::LogCapture log;
  device.ResetResult = D3DERR_INVALIDCALL;
  EXPECT_FALSE(renderer.OnResize());
  EXPECT_FALSE(renderer.IsReady());
  EXPECT_TRUE(log.Contains("MsgProc: Failed to Resize3DEnvironment"));
  EXPECT_FALSE(renderer.BeginScene());  // still failing
  device.ResetResult = D3D_OK;
  device.Forget();
  EXPECT_TRUE(renderer.BeginScene());
  EXPECT_TRUE(renderer.IsReady());
  ASSERT_FALSE(device.Calls.empty());
  EXPECT_EQ(device.Calls.front(), "RESET 320 200");
  EXPECT_EQ(device.Calls.back(), "BEGIN");
}

TEST_F(ResetTest, LostDeviceSkipsFramesUntilItCanBeReset) {
  device.CooperativeLevel = D3DERR_DEVICELOST;
  EXPECT_FALSE(renderer.BeginScene());
  EXPECT_TRUE(device.Calls.empty());
  device.CooperativeLevel = D3DERR_DEVICENOTRESET;
  EXPECT_TRUE(renderer.BeginScene());
  EXPECT_EQ(device.Calls.front(), "RESET 320 200");
  EXPECT_EQ(device.Calls.back(), "BEGIN");
  device.CooperativeLevel = D3D_OK;
  device.Forget();
  EXPECT_TRUE(renderer.BeginScene());
  EXPECT_EQ(device.Calls, (Strings{"BEGIN"}));
}

TEST_F(ResetTest, VSyncChangeResetsOnlyWhenItDiffers) {
  renderer.SetVSync(false);
  EXPECT_TRUE(device.Calls.empty());
  renderer.SetVSync(true);
  EXPECT_TRUE(renderer.GetVSync());
  ASSERT_FALSE(device.Calls.empty());
  EXPECT_EQ(device.Calls.front(), "RESET 320 200");
}

TEST_F(ResetTest, MinimisedWindowIsNotResetEveryFrame) {
  device.ResetResult = D3DERR_INVALIDCALL;
  EXPECT_FALSE(renderer.OnResize());
  device.ResetResult = D3D_OK;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
  device.Forget();
  EXPECT_FALSE(renderer.BeginScene());
  EXPECT_TRUE(device.Calls.empty());
}

// Minimising sends a size message with a 0 x 0 client area: the device is left alone (no
// reset, no "invalid backbuffer size"), the buffer keeps its size, and the restore resets
// to the window's size again.
TEST_F(ResetTest, MinimisingLeavesTheDeviceAloneAndTheRestoreResets) {
  TestSupport::LogCapture log;
  ShowWindow(window, SW_MINIMIZE);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  ASSERT_EQ(client.right, 0) << "the window did not minimise";
  device.Forget();
  EXPECT_TRUE(renderer.OnResize());
  EXPECT_TRUE(device.Calls.empty());
  EXPECT_TRUE(renderer.IsReady());
  EXPECT_EQ(renderer.Width(), 320);
  EXPECT_EQ(renderer.Height(), 200);
  EXPECT_FALSE(log.Contains("invalid backbuffer size"));
  ShowWindow(window, SW_RESTORE);
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOMOVE);
  ASSERT_TRUE(GetClientRect(window, &client));
  device.Forget();
  EXPECT_TRUE(renderer.OnResize());
  ASSERT_FALSE(device.Calls.empty());
  EXPECT_EQ(device.Calls.front(), "RESET " + std::to_string(client.right) + " " +
                                      std::to_string(client.bottom));
  EXPECT_EQ(renderer.Width(), client.right);
}

// A device that cannot be created never reports the start as done, also not after the
// fall-back to the reference rasteriser.
TEST(DeviceStart, FailedCreationNotifiesNothing) {
  TestSupport::LogCapture log;
  RecordingEnvironment registry;
  FailingDirect3D d3d;
  TestRenderer r;
  r.SetEnvironment(&registry);
  r.SetDirect3D(&d3d);
  r.SetWindowed(false);
  tD3DAdapterInfo adapter;
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    tD3DDeviceInfo device;
    device.DeviceType = type;
    device.Modes.push_back(
        tD3DModeInfo{640, 480, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DFMT_X8R8G8B8, D3DFMT_D16});
    adapter.Devices.push_back(device);
  }
  r.Adapters().assign(1, adapter);
  EXPECT_TRUE(FAILED(r.Initialize3DEnvironment()));
  EXPECT_EQ(d3d.CreateTypes, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
  EXPECT_TRUE(registry.Notes.empty());
  EXPECT_TRUE(log.Contains("Initialize3DEnvironment: CreateDevice failed"));
  EXPECT_TRUE(log.Contains("Initialize3DEnvironment: 2nd time failed"));
  EXPECT_EQ(r.GetDevice(), nullptr);
  r.SetEnvironment(nullptr);
}

TEST(DeviceStart, InitializeWithoutWindowFailsAndNotifiesNothing) {
  TestSupport::LogCapture log;
  RecordingEnvironment registry;
  TestRenderer r;
  EXPECT_FALSE(r.Initialize(320, 200, 32, nullptr, false, &registry));
  EXPECT_TRUE(registry.Notes.empty());
  EXPECT_EQ(r.GetDirect3D(), nullptr);
  EXPECT_EQ(r.GetDevice(), nullptr);
  EXPECT_TRUE(log.Contains("Create: no valid window handle") ||
              log.Contains("Create: failed to find suitable mode"));
  r.SetEnvironment(nullptr);
}

// Full screen drops the frame and the menu; the windowed branch puts back exactly what
// was kept, without the topmost flag.
TEST(WindowStyles, FullScreenAndBackRestoresStyleMenuAndPlacement) {
  HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "styles",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_STRING, 1, "File");
  SetMenu(window, menu);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  RECT before;
  GetWindowRect(window, &before);

  TestRenderer r;
  r.AdjustWindowForMode(window, false);
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS),
            DWORD(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(GetMenu(window), nullptr);

  r.AdjustWindowForMode(window, true);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), style);
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(GetMenu(window), menu);
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  DestroyWindow(window);
}

// ---------------------------------------------------------------------------------------
// Window and full-screen switches

// A framed window with a menu, running windowed on a recording device, with two listed
// modes. The desktop is R5G6B5 so that the windowed back-buffer format is told apart from
// the full-screen mode's.
class WindowSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = CreateWindowExA(0, "STATIC", "switch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20,
                             360, 260, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1, "File");
    SetMenu(window, menu);
    style = GetWindowLongA(window, GWL_STYLE);
    RECT client;
    GetClientRect(window, &client);
    backBuffer.Desc.Format = D3DFMT_X8R8G8B8;
    device.BackBuffer = &backBuffer;
    renderer.AttachRunning(&device, window, client.right, client.bottom);
    renderer.Adapters()[0].DesktopMode.Format = D3DFMT_R5G6B5;
    renderer.Modes() = {Mode(640, 480, Zor::Graphic::IF_X8R8G8B8),
                        Mode(800, 600, Zor::Graphic::IF_X8R8G8B8)};
    renderer.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0);
    device.Forget();
  }
  void TearDown() override { DestroyWindow(window); }

  bool FramedAgain() const {
    return GetWindowLongA(window, GWL_STYLE) == style && GetMenu(window) == menu;
  }
  bool Borderless() const {
    // The system adds WS_CLIPSIBLINGS to every top-level window.
    return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS)) ==
               DWORD(WS_POPUP | WS_VISIBLE) &&
           GetMenu(window) == nullptr;
  }
  static tDisplayMode FullScreen(uint32_t w, uint32_t h) {
    tDisplayMode m = Mode(w, h, Zor::Graphic::IF_X8R8G8B8);
    m.FullScreen = 1;
    return m;
  }

  HWND window = nullptr;
  HMENU menu = nullptr;
  LONG style = 0;
  FakeSurface backBuffer;
  RecordingDevice device;
  TestRenderer renderer;
};

TEST_F(WindowSwitchTest, ListedFullScreenModeAndToggleBackResetInPlace) {
  const tDisplayMode wanted = FullScreen(640, 480);
  ASSERT_TRUE(renderer.SetMode(&wanted));
  EXPECT_TRUE(renderer.IsFullscreen());
  EXPECT_EQ(device.LastReset.Windowed, FALSE);
  EXPECT_EQ(device.LastReset.BackBufferWidth, 640u);
  EXPECT_EQ(device.LastReset.BackBufferHeight, 480u);
  EXPECT_EQ(device.LastReset.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(device.LastReset.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(device.LastReset.hDeviceWindow, window);
  EXPECT_EQ(renderer.Width(), 640);
  EXPECT_EQ(renderer.Height(), 480);
  const tViewport v = renderer.GetViewport();
  EXPECT_EQ(v.Width, 640u);
  EXPECT_EQ(v.Height, 480u);
  EXPECT_EQ(renderer.CurrentMode().Width, 640u);
  EXPECT_EQ(renderer.CurrentMode().FullScreen, 1);
  EXPECT_TRUE(Borderless());
  // States come back after the reset.
  ASSERT_GE(device.Calls.size(), 2u);
  EXPECT_EQ(device.Calls[0], "RESET 640 480");
  EXPECT_EQ(device.Calls[1], "RS 137 1");

  // Vertical sync in full screen waits with the default interval.
  renderer.SetVSync(true);
  EXPECT_EQ(device.LastReset.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);

  RECT client;
  GetClientRect(window, &client);
  ASSERT_TRUE(renderer.ToggleFullscreen());
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_EQ(device.LastReset.Windowed, TRUE);
  EXPECT_EQ(device.LastReset.BackBufferWidth, static_cast<UINT>(client.right));
  EXPECT_EQ(device.LastReset.BackBufferHeight, static_cast<UINT>(client.bottom));
  EXPECT_EQ(device.LastReset.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(device.LastReset.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_TRUE(FramedAgain());

  // And once more to full screen: the mode chosen before is used again.
  ASSERT_TRUE(renderer.ToggleFullscreen());
  EXPECT_EQ(device.LastReset.BackBufferWidth, 640u);
  EXPECT_TRUE(Borderless());
  EXPECT_EQ(backBuffer.Refs, 1u);
}

TEST_F(WindowSwitchTest, ModeToModeInFullScreenKeepsTheSavedWindow) {
  const tDisplayMode first = FullScreen(640, 480), second = FullScreen(800, 600);
  ASSERT_TRUE(renderer.SetMode(&first));
  ASSERT_TRUE(renderer.SetMode(&second));
  EXPECT_EQ(device.LastReset.BackBufferWidth, 800u);
  EXPECT_EQ(renderer.CurrentMode().Width, 800u);
  // A listed mode with the flag 0 goes back to the window; the full-screen mode stays.
  const tDisplayMode windowed = Mode(640, 480, Zor::Graphic::IF_X8R8G8B8);
  ASSERT_TRUE(renderer.SetMode(&windowed));
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_EQ(device.LastReset.Windowed, TRUE);
  EXPECT_EQ(renderer.CurrentMode().Width, 800u);
  EXPECT_TRUE(FramedAgain());
}

// A reset back to the window that fails has already marked the parameters windowed; the
// retry from the next frame still has to give the window its frame and menu back.
TEST_F(WindowSwitchTest, FailedReturnToTheWindowIsRetriedWithTheFrame) {
  const tDisplayMode wanted = FullScreen(640, 480);
  ASSERT_TRUE(renderer.SetMode(&wanted));
  TestSupport::LogCapture log;
  device.ResetResult = D3DERR_DEVICELOST;
  EXPECT_FALSE(renderer.ToggleFullscreen());
  EXPECT_TRUE(log.Contains("Resize3DEnvironment: m_pd3dDevice->Reset failed"));
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_TRUE(Borderless());

  device.ResetResult = D3D_OK;
  device.CooperativeLevel = D3DERR_DEVICENOTRESET;
  device.Forget();
  EXPECT_TRUE(renderer.BeginScene());
  EXPECT_EQ(device.LastReset.Windowed, TRUE);
  EXPECT_EQ(device.Calls.back(), "BEGIN");
  EXPECT_TRUE(FramedAgain());
}

// A display that takes no full-screen mode: the switch fails and the renderer is back in
// its framed window, drawing, instead of retrying the full-screen reset every frame.
TEST_F(WindowSwitchTest, FailedSwitchToFullScreenGoesBackToTheWindow) {
  device.FailFullScreenResets = true;
  TestSupport::LogCapture log;
  const tDisplayMode wanted = FullScreen(640, 480);
  EXPECT_FALSE(renderer.SetMode(&wanted));
  EXPECT_TRUE(log.Contains("full screen failed, back to the window"));
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_EQ(device.LastReset.Windowed, TRUE);
  EXPECT_TRUE(FramedAgain());
  EXPECT_TRUE(renderer.IsReady());
  device.Forget();
  EXPECT_TRUE(renderer.BeginScene());
  EXPECT_EQ(device.Calls.back(), "BEGIN");
  // The toggle fails the same way and stays windowed.
  EXPECT_FALSE(renderer.ToggleFullscreen());
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_TRUE(FramedAgain());
}

// The reference device's retry of a failed full-screen start passes the window set-up a
// second time; the styles kept for the way back must still be the window's own.
TEST(DeviceStart, ReferenceRetryKeepsTheWindowsOwnStyles) {
  HWND window = CreateWindowExA(0, "STATIC", "retry", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  FailingDirect3D d3d;
  TestRenderer r;
  r.SetDirect3D(&d3d);
  r.AttachRunning(nullptr, window, 0, 0);
  r.SetWindowed(false);
  tD3DAdapterInfo adapter;
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    tD3DDeviceInfo device;
    device.DeviceType = type;
    device.Modes.push_back(
        tD3DModeInfo{640, 480, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DFMT_X8R8G8B8, D3DFMT_D16});
    adapter.Devices.push_back(device);
  }
  r.Adapters().assign(1, adapter);
  EXPECT_TRUE(FAILED(r.Initialize3DEnvironment()));
  EXPECT_EQ(d3d.CreateTypes.size(), 2u);
  r.AdjustWindowForMode(window, true);
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), style);
  DestroyWindow(window);
}

// ---------------------------------------------------------------------------------------
// Device creation parameters

namespace {

// Hands out one recording device and keeps what CreateDevice was given; the HAL device
// can be made to fail so that the reference retry runs.
class CreatingDirect3D : public StubDirect3D9 {
 public:
  RecordingDevice* Device = nullptr;
  bool FailHal = false;
  std::vector<D3DDEVTYPE> CreateTypes;
  D3DPRESENT_PARAMETERS Params{};
  HWND Focus = nullptr;
  DWORD Behavior = 0;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                         D3DPRESENT_PARAMETERS* p,
                                         IDirect3DDevice9** device) override {
    CreateTypes.push_back(type);
    *device = nullptr;
    if (type == D3DDEVTYPE_HAL && FailHal) return D3DERR_NOTAVAILABLE;
    Params = *p;
    Focus = focus;
    Behavior = behavior;
    *device = Device;
    return D3D_OK;
  }
};

// One adapter with an R5G6B5 desktop and a HAL and a REF record of one 640 x 480 mode.
tD3DAdapterInfo OneModeAdapter() {
  tD3DAdapterInfo adapter;
  adapter.DesktopMode = D3DDISPLAYMODE{800, 600, 60, D3DFMT_R5G6B5};
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    tD3DDeviceInfo device;
    device.DeviceType = type;
    device.CanDoWindowed = device.Windowed = type == D3DDEVTYPE_HAL ? 1 : 0;
    device.Modes.push_back(tD3DModeInfo{640, 480, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                        D3DFMT_X8R8G8B8, D3DFMT_D24X8});
    adapter.Devices.push_back(device);
  }
  return adapter;
}

}  // namespace

TEST(DeviceStart, WindowedDeviceFollowsTheClientAreaAndTheDesktop) {
  HWND window = MakeWindow(320, 200);
  ASSERT_NE(window, nullptr);
  FakeSurface backBuffer;
  backBuffer.Desc.Format = D3DFMT_R5G6B5;
  backBuffer.Desc.Width = 320;
  backBuffer.Desc.Height = 200;
  RecordingDevice device;
  device.BackBuffer = &backBuffer;
  CreatingDirect3D d3d;
  d3d.Device = &device;
  TestRenderer r;
  r.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0);  // cached until there is a device
  r.SetDirect3D(&d3d);
  r.SetWindow(window);
  r.SetWindowed(true);
  r.Adapters().assign(1, OneModeAdapter());

  ASSERT_EQ(r.Initialize3DEnvironment(), D3D_OK);
  EXPECT_EQ(d3d.CreateTypes, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL}));
  EXPECT_EQ(d3d.Focus, window);
  EXPECT_EQ(d3d.Behavior, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  const D3DPRESENT_PARAMETERS& p = d3d.Params;
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(p.hDeviceWindow, window);
  EXPECT_EQ(p.Windowed, TRUE);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24X8);
  EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(p.BackBufferWidth, 320u);
  EXPECT_EQ(p.BackBufferHeight, 200u);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(r.GetDevice(), &device);
  EXPECT_EQ(r.Width(), 320);
  EXPECT_EQ(r.Height(), 200);
  EXPECT_EQ(r.GetBackBufferFormat(), Zor::Graphic::IF_R5G6B5);
  const tViewport v = r.GetViewport();
  EXPECT_EQ(v.Width, 320u);
  EXPECT_EQ(v.Height, 200u);
  // The state set before the device existed reaches it.
  EXPECT_NE(std::find(device.Calls.begin(), device.Calls.end(), "RS 137 1"), device.Calls.end());
  EXPECT_EQ(backBuffer.Refs, 1u);
  r.SetDirect3D(nullptr);
  DestroyWindow(window);
}

TEST(DeviceStart, FullScreenTakesTheModeAndFallsBackToTheReferenceDevice) {
  HWND window = CreateWindowExA(0, "STATIC", "full", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  FakeSurface backBuffer;
  backBuffer.Desc.Format = D3DFMT_X8R8G8B8;
  backBuffer.Desc.Width = 640;
  backBuffer.Desc.Height = 480;
  RecordingDevice device;
  device.BackBuffer = &backBuffer;
  CreatingDirect3D d3d;
  d3d.Device = &device;
  d3d.FailHal = true;
  TestSupport::LogCapture log;
  TestRenderer r;
  r.SetDirect3D(&d3d);
  r.SetWindow(window);
  r.SetWindowed(false);
  r.Adapters().assign(1, OneModeAdapter());

  ASSERT_EQ(r.Initialize3DEnvironment(), D3D_OK);
  EXPECT_EQ(d3d.CreateTypes, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
  EXPECT_TRUE(log.Contains("Initialize3DEnvironment: CreateDevice failed"));
  EXPECT_FALSE(log.Contains("Initialize3DEnvironment: 2nd time failed"));
  EXPECT_EQ(r.Adapters()[0].CurrentDevice, 1u);
  EXPECT_EQ(d3d.Params.Windowed, FALSE);
  EXPECT_EQ(d3d.Params.BackBufferWidth, 640u);
  EXPECT_EQ(d3d.Params.BackBufferHeight, 480u);
  EXPECT_EQ(d3d.Params.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(r.Width(), 640);
  EXPECT_TRUE(r.IsFullscreen());
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CAPTION, 0u);
  r.SetDirect3D(nullptr);
  DestroyWindow(window);
}
