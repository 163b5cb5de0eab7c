// Pentarch.dll as the game uses it: loaded by name, started on a real Direct3D 9 device in
// a window of exact client size, cleared and captured; the screenshot files are parsed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "foundation/IEnvironment.h"
#include "interfaces/XRenderer.h"
#include "testsupport/LogCapture.h"

namespace {

using DllHarness::Export;
using DllHarness::kStyle;
using DllHarness::ModuleFolder;
using DllHarness::Pump;
using DllHarness::R;
using DllHarness::Rgb;
using DllHarness::ScreenshotHeader;
using DllHarness::SetClientSize;
using DllHarness::Tga;

// A registry that knows no services and only writes down the notifications it gets, so tests can
// check what the renderer announces and in which order.
class RecordingEnvironment : public Zor::IEnvironment {
 public:
  std::vector<std::string> Notes;
  // Left empty by the fixture tests, so that no file is written.
  std::string MarkerFile;  // created when "Released" arrives
  void SetService(const char*, Zor::IService*) override {}
  void RemoveService(const char*) override {}
  Zor::IService* GetService(const char*) override { return nullptr; }
  const char* GetServiceName(Zor::IService*) override { return ""; }
  bool NotifyService(const char* target, const char* message, Zor::IService*) override {
    // Kept as target and message joined by a slash, such as "Renderer/Released".
    Notes.push_back(std::string(target) + "/" + message);
    // A file outlives the process, so a parent can see after a child has ended whether this
    // message arrived. Its existence is the whole signal, so the handle is closed at once with
    // nothing written.
    if (!MarkerFile.empty() && std::string(message) == "Released") {
      HANDLE h =
          CreateFileA(MarkerFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return true;
  }
  void AddListener(EnvironmentCallback) override {}
  void RemoveListener(EnvironmentCallback) override {}
  void NotifyListeners(int, const char*, const char*, Zor::IService*) override {}
};

HWND MakeWindow(int w, int h) {
  // A static initialiser runs once per process. Registering the same class name a second time
  // would fail, and each test makes its own window.
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DllHarness::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PentarchTestWindow";
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    return RegisterClassA(&wc);
  }();
  (void)atom;
  // Width and height are those of the client area. The frame is added here, because CreateWindowEx
  // takes the outer size.
  RECT rc{0, 0, w, h};
  AdjustWindowRectEx(&rc, kStyle, FALSE, 0);
  HWND window =
      CreateWindowExA(0, "PentarchTestWindow", "Pentarch test", kStyle, 0, 0, rc.right - rc.left,
                      rc.bottom - rc.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Shows the window without taking the focus from whatever is active.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Sets the client area once more on the finished window, since the captures are compared with
  // this exact size.
  SetClientSize(window, w, h);
  return window;
}

// Checks the header and the size; the result has Width 0 when they are wrong.
Tga ParseTga(const std::string& file, int w, int h) {
  Tga tga;
  std::ifstream in(file, std::ios::binary);
  tga.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An 18-byte header and three bytes a pixel, with no padding or trailer: 230418 bytes for 320 by
  // 240.
  EXPECT_EQ(tga.Bytes.size(), 18 + size_t(3) * w * h) << file;
  // The check above does not stop the function. A missing or short file leaves here with Width
  // still 0, before the header bytes are touched, and callers test Width before they read pixels.
  if (tga.Bytes.size() != 18 + size_t(3) * w * h) return tga;
  EXPECT_EQ(std::vector<uint8_t>(tga.Bytes.begin(), tga.Bytes.begin() + 18), ScreenshotHeader(w, h))
      << file;
  tga.Width = w;
  tga.Height = h;
  return tga;
}

}  // namespace

class PentarchDll : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded by full path from the test's own folder, so a library of the same name elsewhere is
    // not picked up.
    module = LoadLibraryA((ModuleFolder() + "Pentarch.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    auto getInterface = Export<GetRendererInterfaceFn>(module, "GetInterface");
    getType = Export<GetInterfaceTypeFn>(module, "GetInterfaceType");
    ASSERT_NE(getInterface, nullptr);
    ASSERT_NE(getType, nullptr);
    // The library owns this object. Tests release it but must not delete it.
    renderer = getInterface();
    ASSERT_NE(renderer, nullptr);
    window = MakeWindow(320, 240);
    RECT rc;
    GetClientRect(window, &rc);
    // The pixel checks rely on the exact size, so a desktop that forces another one stops the test
    // here.
    ASSERT_EQ(rc.right - rc.left, 320);
    ASSERT_EQ(rc.bottom - rc.top, 240);
  }
  void TearDown() override {
    // The order matters. The renderer's code lives in the library, so it is released before the
    // library is unloaded, and the window goes after both because the device draws into it. Each
    // step checks for null, since this also runs when SetUp stopped halfway.
    if (renderer) renderer->Release();
    if (module) FreeLibrary(module);
    if (window) DestroyWindow(window);
    // Last, when nothing can be writing to the files any more.
    for (const std::string& f : files) DeleteFileA(f.c_str());
  }
  bool Start(int w = 320, int h = 240) {
    // 32-bit colour, in a window. The registry is a fixture member, so it is still alive when
    // TearDown makes the renderer announce its release.
    return renderer->Initialize(w, h, 32, window, false, &registry);
  }
  std::string File(const char* name) {
    files.push_back(name);
    // Removes what an earlier run may have left, so a capture that never happened cannot pass on
    // an old file. The name is noted first and the file is deleted again in TearDown.
    DeleteFileA(name);
    return name;
  }
  // One frame cleared to colour, captured into file.
  void ClearFrame(uint32_t colour, const std::string& file) {
    // The colour has to be set before the clear that uses it. A failed ASSERT in here only leaves
    // this helper; the calling test goes on and notices through the missing or wrong file.
    ASSERT_TRUE(renderer->SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(colour), 0));
    ASSERT_TRUE(renderer->BeginScene());
    renderer->Clear(true, true);
    renderer->EndScene();
    // Asked for after the scene has ended and before Present; the tests read the file only once
    // Present has returned.
    ASSERT_TRUE(renderer->SaveScreenshot(file.c_str()));
    renderer->Present(nullptr, nullptr);
  }

  HMODULE module = nullptr;
  GetInterfaceTypeFn getType = nullptr;
  XRenderer* renderer = nullptr;
  HWND window = nullptr;
  RecordingEnvironment registry;
  std::vector<std::string> files;
};

TEST_F(PentarchDll, ExportsOneRendererAndTypeZero) {
  EXPECT_EQ(getType(), 0);
  auto getInterface = Export<GetRendererInterfaceFn>(module, "GetInterface");
  // A second request gives the same pointer, so everyone in the process who asks the library
  // shares one renderer and its state.
  EXPECT_EQ(getInterface(), renderer);
}

TEST_F(PentarchDll, EverythingIsSafeBeforeInitialize) {
  const std::string shot = File("dll_early.tga");
  EXPECT_EQ(renderer->Width(), 0);
  EXPECT_EQ(renderer->Height(), 0);
  EXPECT_FALSE(renderer->IsFullscreen());
  EXPECT_FALSE(renderer->IsReady());
  EXPECT_FALSE(renderer->OnResize());
  EXPECT_FALSE(renderer->BeginScene());
  // The list of modes is empty until a start has succeeded.
  EXPECT_EQ(renderer->GetDisplayModeCount(), 0);
  EXPECT_FALSE(renderer->SetState(R::RS_ZENABLE, R::RSV_TRUE, 0));
  renderer->SetRenderMode(R::RM_COLORED);
  renderer->SetTexture(0, nullptr);
  renderer->Clear(true, true);
  renderer->RenderQuad2d(0, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f);
  int a[2] = {0, 0}, b[2] = {5, 5};
  renderer->RenderLine2d(a, b, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f);
  renderer->EndScene();
  EXPECT_TRUE(renderer->SaveScreenshot(shot.c_str()));
  renderer->Present(nullptr, nullptr);
  // Checked after Present, since SaveScreenshot has already reported success without a device.
  EXPECT_EQ(GetFileAttributesA(shot.c_str()), INVALID_FILE_ATTRIBUTES);
  tLight light{};
  light.Type = LIGHT_POINT;
  EXPECT_FALSE(renderer->SetLight(-1, &light));
  EXPECT_FALSE(renderer->SetLight(8, &light));
  // Kept states reach the device once it exists.
  ASSERT_TRUE(Start());
  EXPECT_TRUE(renderer->IsReady());
}

TEST_F(PentarchDll, StartsOnceAndNotifiesOnlySuccess) {
  // A start without a window fails and tells the registry nothing. The same object can still be
  // started afterwards, as the next steps show.
  EXPECT_FALSE(renderer->Initialize(320, 240, 32, nullptr, false, &registry));
  EXPECT_TRUE(registry.Notes.empty());
  EXPECT_FALSE(renderer->BeginScene());
  ASSERT_TRUE(Start());
  // The whole list is compared, so a second or an extra notification would fail too.
  EXPECT_EQ(registry.Notes, (std::vector<std::string>{"Renderer/Initialised"}));
  EXPECT_TRUE(renderer->IsReady());
  EXPECT_FALSE(renderer->IsFullscreen());
  EXPECT_EQ(renderer->Width(), 320);
  EXPECT_EQ(renderer->Height(), 240);
  Zor::Graphic::ImageFormat format = renderer->GetBackBufferFormat();
  // Either layout is acceptable for 32-bit colour; which one comes up may depend on the machine.
  EXPECT_TRUE(format == Zor::Graphic::IF_X8R8G8B8 || format == Zor::Graphic::IF_A8R8G8B8) << format;
  tViewport v = renderer->GetViewport();
  // A successful start sets the viewport to the whole back buffer.
  EXPECT_EQ(v.Width, 320u);
  EXPECT_EQ(v.Height, 240u);
  EXPECT_TRUE(renderer->Release());
  EXPECT_EQ(registry.Notes.back(), "Renderer/Released");
  EXPECT_FALSE(renderer->IsReady());
  EXPECT_FALSE(renderer->BeginScene());
  // The size goes back to 0, as before the start, and is not left at its last value.
  EXPECT_EQ(renderer->Width(), 0);
}

TEST_F(PentarchDll, ClearedFrameIsCapturedAsTga) {
  ASSERT_TRUE(Start());
  const std::string first = File("dll_clear_a.tga");
  const std::string second = File("dll_clear_b.tga");
  // Red, green and blue all differ, so swapped channels cannot go unnoticed.
  ClearFrame(0xFF204080, first);
  Tga a = ParseTga(first, 320, 240);
  ASSERT_EQ(a.Width, 320);
  // Samples every 7th row and every 11th column, 35 * 30 = 1050 pixels. The ASSERT stops at the
  // first wrong one instead of listing them all.
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 11) ASSERT_EQ(a.Pixel(x, y), Rgb(0xFF204080)) << x << "," << y;
  // The first pixel follows the 18 header bytes as blue, green, red: 80 40 20.
  EXPECT_EQ(a.Bytes[18], 0x80);  // blue first
  EXPECT_EQ(a.Bytes[20], 0x20);

  // A second frame in another colour shows that the capture is taken anew each time.
  ClearFrame(0xFFFFFF00, second);
  Tga b = ParseTga(second, 320, 240);
  ASSERT_EQ(b.Width, 320);
  EXPECT_EQ(b.Pixel(0, 0), Rgb(0xFFFFFF00));
  EXPECT_EQ(b.Pixel(319, 239), Rgb(0xFFFFFF00));
  EXPECT_EQ(b.Pixel(160, 120), Rgb(0xFFFFFF00));
}

// A clear covers the viewport only, so a clamped viewport shows where it landed: the
// picture's top rows tell top from bottom.
TEST_F(PentarchDll, ViewportClearLandsInTheRightRectangle) {
  ASSERT_TRUE(Start());
  const std::string shot = File("dll_viewport.tga");
  // The whole picture becomes black first, so red can come only from the second clear.
  ASSERT_TRUE(renderer->SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFF000000), 0));
  ASSERT_TRUE(renderer->BeginScene());
  renderer->Clear(true, true);
  tViewport band{300, 0, 100, 40, 0.0f, 1.0f};  // clamped to x 300-319, rows 0-39
  ASSERT_TRUE(renderer->SetViewport(&band));
  // Reading the viewport back gives the clamped rectangle, not the one passed in: 300 + 100 would
  // end at 400, so 20 of the 100 columns remain.
  tViewport stored = renderer->GetViewport();
  EXPECT_EQ(stored.X, 300u);
  EXPECT_EQ(stored.Width, 20u);
  EXPECT_EQ(stored.Height, 40u);
  ASSERT_TRUE(renderer->SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFFFF0000), 0));
  renderer->Clear(true, false);
  renderer->EndScene();
  // Back to the full area before the capture.
  tViewport whole{0, 0, 320, 240, 0.0f, 1.0f};
  renderer->SetViewport(&whole);
  renderer->SaveScreenshot(shot.c_str());
  renderer->Present(nullptr, nullptr);
  Tga t = ParseTga(shot, 320, 240);
  ASSERT_EQ(t.Width, 320);
  EXPECT_EQ(t.Pixel(300, 0), Rgb(0xFFFF0000));
  EXPECT_EQ(t.Pixel(319, 39), Rgb(0xFFFF0000));
  EXPECT_EQ(t.Pixel(310, 20), Rgb(0xFFFF0000));
  // Each of these lies just outside one edge, left and then below. Pixel drops the alpha, so
  // opaque black reads as 0.
  EXPECT_EQ(t.Pixel(299, 20), 0u);
  EXPECT_EQ(t.Pixel(310, 40), 0u);
  // In a picture stored upside down the red band would fill rows 200 to 239, and this pixel would
  // be red.
  EXPECT_EQ(t.Pixel(310, 239), 0u);
  EXPECT_EQ(t.Pixel(0, 0), 0u);
}

// A filled 2-D rectangle in the coloured mode covers exactly its pixels: the renderer's
// half-pixel offset puts integer rectangles on pixel centres.
TEST_F(PentarchDll, ColouredQuadCoversExactlyItsPixels) {
  ASSERT_TRUE(Start());
  const std::string shot = File("dll_quad.tga");
  ASSERT_TRUE(renderer->SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFF000000), 0));
  // Depth test, lighting and culling are off, so neither depth, lights nor the winding of the
  // corners can hide the rectangle or change its colour.
  renderer->SetState(R::RS_ZENABLE, R::RSV_FALSE, 0);
  renderer->SetState(R::RS_LIGHTING, R::RSV_FALSE, 0);
  renderer->SetState(R::RS_CULLMODE, R::RSV_CULL_NONE, 0);
  renderer->SetRenderMode(R::RM_COLORED);
  ASSERT_TRUE(renderer->BeginScene());
  renderer->Clear(true, true);
  const uint32_t red = 0xFFFF0000;
  // Position, then size: columns 40 to 139 (40 + 100 - 1) and rows 30 to 79 (30 + 50 - 1).
  renderer->RenderQuad2d(40, 30, 100, 50, red, red, red, red, 0.0f);
  renderer->EndScene();
  renderer->SaveScreenshot(shot.c_str());
  renderer->Present(nullptr, nullptr);
  Tga t = ParseTga(shot, 320, 240);
  ASSERT_EQ(t.Width, 320);
  // Two opposite corners and the centre must be red, and the nearest pixel beyond each of the four
  // sides must not. An offset wrong by half a pixel can gain or lose a row or column at these
  // edges.
  EXPECT_EQ(t.Pixel(40, 30), Rgb(red));
  EXPECT_EQ(t.Pixel(139, 79), Rgb(red));
  EXPECT_EQ(t.Pixel(90, 55), Rgb(red));
  EXPECT_EQ(t.Pixel(39, 55), 0u);
  EXPECT_EQ(t.Pixel(140, 55), 0u);
  EXPECT_EQ(t.Pixel(90, 29), 0u);
  EXPECT_EQ(t.Pixel(90, 80), 0u);
}

TEST_F(PentarchDll, ResizeResetsTheDeviceAndFramesFollowTheNewSize) {
  ASSERT_TRUE(Start());
  const std::string before = File("dll_before_resize.tga");
  const std::string after = File("dll_after_resize.tga");
  ClearFrame(0xFF00FF00, before);
  EXPECT_EQ(ParseTga(before, 320, 240).Width, 320);

  // The screenshot above must have let go of every surface, or this reset fails.
  SetClientSize(window, 400, 300);
  // Lets the window handle the messages caused by the new size before the renderer is asked to
  // follow.
  Pump();
  // OnResize takes no size; the checks below show that it ends up with that of the client area.
  ASSERT_TRUE(renderer->OnResize());
  EXPECT_TRUE(renderer->IsReady());
  EXPECT_EQ(renderer->Width(), 400);
  EXPECT_EQ(renderer->Height(), 300);
  ClearFrame(0xFF0000FF, after);
  Tga t = ParseTga(after, 400, 300);
  ASSERT_EQ(t.Width, 400);
  EXPECT_EQ(t.Pixel(0, 0), Rgb(0xFF0000FF));
  EXPECT_EQ(t.Pixel(399, 299), Rgb(0xFF0000FF));
  EXPECT_EQ(t.Pixel(200, 150), Rgb(0xFF0000FF));

  // And back again, twice in a row.
  SetClientSize(window, 256, 128);
  Pump();
  ASSERT_TRUE(renderer->OnResize());
  // The second call finds the size unchanged and must succeed as well.
  ASSERT_TRUE(renderer->OnResize());
  // Overwrites the earlier capture under the same name. The size check tells them apart: 98322
  // bytes now against 360018 for 400 by 300.
  ClearFrame(0xFF808080, after);
  EXPECT_EQ(ParseTga(after, 256, 128).Pixel(255, 127), Rgb(0xFF808080));
}

TEST_F(PentarchDll, DisplayModesAreSortedUniqueAndCopiedByCapacity) {
  ASSERT_TRUE(Start());
  int count = renderer->GetDisplayModeCount();
  ASSERT_GT(count, 0);
  // One element more than needed, so the buffer is larger than any capacity passed below.
  std::vector<tDisplayMode> modes(count + 1);
  // The capacity is in bytes at 16 per mode, and 15 is too small for even one.
  EXPECT_FALSE(renderer->GetDisplayModes(modes.data(), 15));
  // A buffer one byte short of the full list is refused, not partly filled. With 3 modes, 47 fails
  // and 48 works.
  EXPECT_FALSE(renderer->GetDisplayModes(modes.data(), count * 16 - 1));
  ASSERT_TRUE(renderer->GetDisplayModes(modes.data(), count * 16));
  for (int i = 1; i < count; ++i) {
    const tDisplayMode& p = modes[i - 1];
    const tDisplayMode& m = modes[i];
    // Compared by width, then height, then format. The order is strict, so two equal neighbours
    // fail and the list is shown to hold no duplicates.
    bool ordered = p.Width < m.Width || (p.Width == m.Width && p.Height < m.Height) ||
                   (p.Width == m.Width && p.Height == m.Height && p.Format < m.Format);
    EXPECT_TRUE(ordered) << i;
  }
  for (int i = 0; i < count; ++i) EXPECT_EQ(modes[i].FullScreen, 0) << i;

  TestSupport::LogCapture log;
  // An odd size that displays are not expected to offer, so the lookup has nothing to find.
  tDisplayMode missing{};
  missing.Width = 321;
  missing.Height = 241;
  missing.Format = Zor::Graphic::IF_X8R8G8B8;
  EXPECT_FALSE(renderer->SetMode(&missing));
  EXPECT_TRUE(log.Contains("CDX9RenderClass::SetMode Try to set invalid mode 321x241,6"));
  // Refusing the mode leaves the running device as it was.
  EXPECT_TRUE(renderer->IsReady());
}

TEST_F(PentarchDll, UnsupportedStateIsLoggedFromThePlugIn) {
  ASSERT_TRUE(Start());
  // Capturing begins after the start, because the exact list below leaves no room for start-up
  // messages.
  TestSupport::LogCapture log;
  // The first call reports that the state is not supported. The same call again returns true and
  // adds no log line, so a false result is seen only once for a repeated value.
  EXPECT_FALSE(renderer->SetState(R::RS_SRCBLEND, R::RSV_INVSRCALPHA, 0));
  EXPECT_TRUE(renderer->SetState(R::RS_SRCBLEND, R::RSV_INVSRCALPHA, 0));
  EXPECT_EQ(
      log.Lines(),
      (std::vector<std::string>{"CDX9RenderClass::SetState not supported (5 - 5 - Stage 0)\n"}));
  // Changing the setting on a running device must leave it ready.
  renderer->SetVSync(false);
  EXPECT_TRUE(renderer->IsReady());
}

// Unloading runs the full clean-up (the registry hears "Released" again); at process exit
// the library skips it, since the loader lock is held and other modules may be gone.
TEST(PentarchDllDetach, FreeLibraryCleansUpAndProcessExitDoesNot) {
  // The test runs itself as a child process, and this variable selects the role. In the parent it
  // is not set, so the zeroed buffer gives an empty string.
  char mode[16] = {};
  GetEnvironmentVariableA("PENTARCH_DETACH_CHILD", mode, sizeof mode);
  const std::string childMode = mode;
  const std::string marker = ModuleFolder() + "detach_marker.txt";
  if (!childMode.empty()) {
    // Child: start a device, then either unload the library or just end the process.
    HWND window = MakeWindow(64, 64);
    HMODULE module = LoadLibraryA((ModuleFolder() + "Pentarch.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto getInterface = Export<GetRendererInterfaceFn>(module, "GetInterface");
    // In the "exit" case the library is still loaded when this function returns, so a local
    // registry would be gone before the process ends. A heap object that is never deleted stays
    // valid for any late notification.
    auto* registry = new RecordingEnvironment;  // outlives the library on purpose
    registry->MarkerFile = marker;
    // If this fails, the child ends with a non-zero exit code, and that is how the parent hears of
    // it.
    ASSERT_TRUE(getInterface()->Initialize(64, 64, 32, window, false, registry));
    // Unloads without calling Release first, so a marker file can come only from the library's own
    // clean-up.
    if (childMode == "free") FreeLibrary(module);
    return;
  }
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  for (const char* childKind : {"free", "exit"}) {
    // The "free" round leaves a marker behind, which would make the "exit" round fail.
    DeleteFileA(marker.c_str());
    // The child inherits the environment as it is when it is created.
    SetEnvironmentVariableA("PENTARCH_DETACH_CHILD", childKind);
    // Quoted because the path may contain spaces. The filter keeps the child to this one test.
    std::string command =
        std::string("\"") + exe +
        "\" --gtest_filter=PentarchDllDetach.FreeLibraryCleansUpAndProcessExitDoesNot";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Takes a writable command line, hence the address of the string's own buffer.
    BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &si, &pi);
    // Cleared before any check can leave the function; otherwise a repeated run in this process
    // would take itself for a child.
    SetEnvironmentVariableA("PENTARCH_DETACH_CHILD", nullptr);
    ASSERT_TRUE(started);
    // Waits at most 60 seconds, so a child stuck while shutting down becomes a failure and not an
    // endless wait.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0) << childKind;
    // Starts as a failure, so the check below also catches an exit code that could not be read.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u) << childKind;
    bool released = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Works in both directions: the marker must exist after "free" and must be absent after
    // "exit".
    EXPECT_EQ(released, std::string(childKind) == "free") << childKind;
  }
  DeleteFileA(marker.c_str());
}
