// Device resets after resizes, loss and vertical-sync changes, and start-up failures that
// must not report success.
#include <gtest/gtest.h>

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
