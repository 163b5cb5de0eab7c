// Harrowgate.dll loaded as the executable loads it, fed with real window messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/EventListener.h"
#include "interfaces/InputEvent.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"

using Trevane::tInputEvent;

namespace {

// Answers every record handled, as the GUI root does, so each ProcessQueuedEvents call
// takes exactly one record.
class RecordingListener : public EventListener<tInputEvent> {
 public:
  bool ProcessEvent(const tInputEvent& event) override {
    records.push_back(event);
    return true;
  }
  size_t Queued() const { return m_Queue.size(); }
  std::vector<tInputEvent> records;
};

LPARAM KeyParam(int scan, bool extended, bool up, bool repeat = false) {
  LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (extended) lp |= 1 << 24;
  if (repeat || up) lp |= 1 << 30;
  if (up) lp |= static_cast<LPARAM>(1u << 31);
  return lp;
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class HarrowgateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA("Harrowgate.dll");
    ASSERT_NE(module_, nullptr) << "Harrowgate.dll not beside the test";
    auto get = reinterpret_cast<GetInputInterfaceFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "GetInterface")));
    ASSERT_NE(get, nullptr);
    device_ = get();
    ASSERT_NE(device_, nullptr);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HarrowgateTestWindow";
    RegisterClassA(&wc);
    // Hidden, so the window never takes or loses the focus on its own during a test. Away
    // from the screen's corner, so client and screen positions differ.
    window_ = CreateWindowExA(0, "HarrowgateTestWindow", "input", WS_OVERLAPPEDWINDOW, 60, 50,
                              400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
  }

  static void TearDownTestSuite() {
    if (device_) device_->Release();
    if (window_) DestroyWindow(window_);
    // The device's hooks are gone after Release, so the DLL may go.
    if (module_) FreeLibrary(module_);
    device_ = nullptr;
    window_ = nullptr;
    module_ = nullptr;
  }

  void SetUp() override {
    // A failed SetUpTestSuite only skips the tests: without these the run would pass.
    ASSERT_NE(device_, nullptr);
    ASSERT_NE(window_, nullptr) << "no window: the test needs a display";
    ASSERT_TRUE(device_->Initialize(&registry_));
    Pass();
  }

  void TearDown() override {
    device_->RemoveListener(&listener_);
    device_->Release();
    Pump();
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  static void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(PostMessageA(window_, message, wParam, lParam));
  }
  static void KeyDown(int scan, bool extended = false, bool repeat = false) {
    Post(WM_KEYDOWN, 0, KeyParam(scan, extended, false, repeat));
  }
  static void KeyUp(int scan, bool extended = false) {
    Post(WM_KEYUP, 0, KeyParam(scan, extended, true));
  }

  // One main-loop pass: the messages are dispatched, then the device updates.
  static void Pass() {
    Pump();
    device_->Update(0.02f);
  }

  static HMODULE module_;
  static XInputDevice* device_;
  static HWND window_;
  Zor::Service::Environment registry_;
  RecordingListener listener_;
};

HMODULE HarrowgateTest::module_ = nullptr;
XInputDevice* HarrowgateTest::device_ = nullptr;
HWND HarrowgateTest::window_ = nullptr;

TEST_F(HarrowgateTest, ExportAndFixedAnswers) {
  auto get = reinterpret_cast<GetInputInterfaceFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "GetInterface")));
  EXPECT_EQ(get(), device_);
  EXPECT_FALSE(device_->HasAlternativeKeys());
  for (int code : {1, 28, 203, 216, 0})
    EXPECT_EQ(device_->MapKey(code), code);
  EXPECT_EQ(device_->GetControllerCode(0), 203);
  EXPECT_EQ(device_->GetControllerCode(1), 205);
  EXPECT_EQ(device_->GetControllerCode(6), 28);
  EXPECT_EQ(device_->GetControllerCode(3), 0);
  // Unbound actions and codes outside the table are never down.
  KeyDown(0x1E);
  Pass();
  for (int code : {0, -1, 256, 100000}) {
    EXPECT_FALSE(device_->IsButtonDown(code));
    EXPECT_FALSE(device_->IsButtonPressed(code));
    EXPECT_FALSE(device_->IsKeyDown(code));
    EXPECT_FALSE(device_->IsButtonReleased(code));
  }
}

TEST_F(HarrowgateTest, ScanCodesFromKeyMessages) {
  struct Case {
    UINT vk;
    int scan;
    bool extended;
    int code;
  } cases[] = {
      {VK_ESCAPE, 0x01, false, 1},    {VK_RETURN, 0x1C, false, 28},
      {VK_RETURN, 0x1C, true, 156},   {VK_CONTROL, 0x1D, false, 29},
      {VK_CONTROL, 0x1D, true, 157},  {VK_LEFT, 0x4B, true, 203},
      {VK_NUMPAD4, 0x4B, false, 75},  {VK_UP, 0x48, true, 200},
      {VK_DOWN, 0x50, true, 208},     {VK_RIGHT, 0x4D, true, 205},
      {VK_F3, 0x3D, false, 61},       {'N', 0x31, false, 0x31},
      {VK_SHIFT, 0x36, false, 54},    {VK_NUMLOCK, 0x45, true, 0x45},
      {VK_PAUSE, 0x45, false, 0xC5},  {VK_DIVIDE, 0x35, true, 0xB5},
      {VK_PRIOR, 0x49, true, 201},    {VK_NEXT, 0x51, true, 209},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Post(WM_KEYDOWN, c.vk, KeyParam(c.scan, c.extended, false));
    Pass();
    EXPECT_TRUE(device_->IsKeyPressed(c.code));
    EXPECT_TRUE(device_->IsKeyDown(c.code));
    // The plain and the extended key of one scan code are two keys.
    EXPECT_FALSE(device_->IsKeyDown(c.code ^ 0x80));
    Post(WM_KEYUP, c.vk, KeyParam(c.scan, c.extended, true));
    Pass();
    EXPECT_FALSE(device_->IsKeyDown(c.code));
  }
  // A message without a scan code falls back to the virtual key's.
  Post(WM_KEYDOWN, VK_ESCAPE, 1);
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(1));
}

TEST_F(HarrowgateTest, PressIsOnePassAndHeldLastsUntilRelease) {
  KeyDown(0x1E);  // A
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(0x1E));
  EXPECT_TRUE(device_->IsButtonPressed(0x1E));
  EXPECT_TRUE(device_->IsKeyDown(0x1E));
  EXPECT_TRUE(device_->IsButtonDown(0x1E));

  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x1E));
  EXPECT_TRUE(device_->IsKeyDown(0x1E));

  // Auto-repeat is no new press.
  KeyDown(0x1E, false, true);
  KeyDown(0x1E, false, true);
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x1E));
  EXPECT_TRUE(device_->IsKeyDown(0x1E));

  KeyUp(0x1E);
  Pass();
  EXPECT_FALSE(device_->IsKeyDown(0x1E));
  EXPECT_FALSE(device_->IsKeyPressed(0x1E));

  // A tap between two passes is pressed and held for one pass.
  KeyDown(0x39);
  KeyUp(0x39);
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(0x39));
  EXPECT_TRUE(device_->IsKeyDown(0x39));
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x39));
  EXPECT_FALSE(device_->IsKeyDown(0x39));

  // Messages count only from the pass they were dispatched before.
  KeyDown(0x30);
  Pump();
  EXPECT_FALSE(device_->IsKeyPressed(0x30));
  device_->Update(0.02f);
  EXPECT_TRUE(device_->IsKeyPressed(0x30));
}

// Alt+Enter switches the window mode: its Enter is no press, no held key, no pressed key
// and no record, however Alt and Enter are let go; a plain Enter afterwards is one.
TEST_F(HarrowgateTest, AltEnterIsNotSeenAsEnter) {
  const LPARAM alt = 1 << 29;
  struct Case {
    const char* name;
    int scan;
    bool extended;
    bool altUpFirst;  // Alt let go before Enter: the Enter's key-up is a plain WM_KEYUP
  } cases[] = {{"Enter", 0x1C, false, false},
               {"Enter, Alt up first", 0x1C, false, true},
               {"numeric-pad Enter", 0x1C, true, false}};
  device_->AddListener(&listener_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int code = c.extended ? 156 : 28;
    listener_.records.clear();
    Post(WM_SYSKEYDOWN, VK_MENU, KeyParam(0x38, false, false) | alt);
    Pass();
    listener_.records.clear();
    Post(WM_SYSKEYDOWN, VK_RETURN, KeyParam(c.scan, c.extended, false) | alt);
    Post(WM_SYSKEYDOWN, VK_RETURN, KeyParam(c.scan, c.extended, false, true) | alt);
    Pass();
    EXPECT_FALSE(device_->IsKeyPressed(code));
    EXPECT_FALSE(device_->IsButtonPressed(code));
    EXPECT_FALSE(device_->IsKeyDown(code));
    EXPECT_EQ(device_->GetPressedKey(), 0);
    if (c.altUpFirst) {
      Post(WM_KEYUP, VK_MENU, KeyParam(0x38, false, true));
      Post(WM_KEYUP, VK_RETURN, KeyParam(c.scan, c.extended, true));
    } else {
      Post(WM_SYSKEYUP, VK_RETURN, KeyParam(c.scan, c.extended, true) | alt);
      Post(WM_KEYUP, VK_MENU, KeyParam(0x38, false, true));
    }
    Pass();
    EXPECT_FALSE(device_->IsKeyPressed(code));
    for (const tInputEvent& record : listener_.records) EXPECT_NE(record.KeyOrY, code);

    Post(WM_KEYDOWN, VK_RETURN, KeyParam(c.scan, c.extended, false));
    Pass();
    EXPECT_TRUE(device_->IsKeyPressed(code));
    Post(WM_KEYUP, VK_RETURN, KeyParam(c.scan, c.extended, true));
    Pass();
  }
}

TEST_F(HarrowgateTest, PressedKeyAndClearButton) {
  EXPECT_EQ(device_->GetPressedKey(), 0);
  KeyDown(0x13);  // R
  KeyDown(0x01);  // Esc
  Pass();
  EXPECT_EQ(device_->GetPressedKey(), 0x13);
  device_->ClearButton(0x13);
  EXPECT_FALSE(device_->IsKeyPressed(0x13));
  EXPECT_FALSE(device_->IsButtonPressed(0x13));
  EXPECT_TRUE(device_->IsKeyDown(0x13));
  EXPECT_EQ(device_->GetPressedKey(), 0x01);
  device_->ClearButton(0x01);
  EXPECT_EQ(device_->GetPressedKey(), 0);
  // Held keys are no pressed keys in later passes.
  Pass();
  EXPECT_EQ(device_->GetPressedKey(), 0);
  // A click is a press of code 216, but not a key for the bindings.
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(216));
  EXPECT_EQ(device_->GetPressedKey(), 0);
  Post(WM_LBUTTONUP, 0, PointParam(5, 5));
  KeyUp(0x13);
  KeyUp(0x01);
  Pass();
}

// The options screen's wait for a new binding, as it polls the device each pass.
int WaitForBinding(XInputDevice* device) {
  const int code = device->GetPressedKey();
  if (code != 0 && device->IsButtonReleased(code)) {
    device->ClearButton(code);
    return code;
  }
  return 0;
}

TEST_F(HarrowgateTest, RebindingDoesNotTakeTheKeyThatStartedTheWait) {
  // Return confirms the menu item and starts the wait in this pass.
  KeyDown(0x1C);
  Pass();
  ASSERT_TRUE(device_->IsKeyPressed(28));
  // From the next pass on the screen waits; Return is still held, then auto-repeats.
  Pass();
  EXPECT_EQ(WaitForBinding(device_), 0);
  EXPECT_FALSE(device_->IsButtonReleased(28));
  KeyDown(0x1C, false, true);
  Pass();
  EXPECT_EQ(WaitForBinding(device_), 0);
  KeyUp(0x1C);
  Pass();
  EXPECT_EQ(WaitForBinding(device_), 0);
  // Esc during the wait becomes the binding and leaves no press for the rest of the pass,
  // so it does not also leave the screen.
  KeyDown(0x01);
  Pass();
  EXPECT_EQ(WaitForBinding(device_), 1);
  EXPECT_FALSE(device_->IsKeyPressed(1));
  EXPECT_FALSE(device_->IsButtonPressed(1));
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(1));
  KeyUp(0x01);
  Pass();
  // Let go and pressed again between two passes: a new press.
  KeyDown(0x1C);
  Pass();
  KeyUp(0x1C);
  KeyDown(0x1C);
  Pass();
  EXPECT_TRUE(device_->IsButtonReleased(28));
  EXPECT_EQ(WaitForBinding(device_), 28);
  KeyUp(0x1C);
  Pass();
}

TEST_F(HarrowgateTest, ShiftAndCtrl) {
  EXPECT_FALSE(device_->IsShiftDown());
  EXPECT_FALSE(device_->IsCtrlDown());
  struct Case {
    int scan;
    bool extended;
    bool shift;
  } cases[] = {{0x2A, false, true}, {0x36, false, true}, {0x1D, false, false}, {0x1D, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan + (c.extended ? 0x80 : 0));
    KeyDown(c.scan, c.extended);
    Pass();
    EXPECT_EQ(device_->IsShiftDown(), c.shift);
    EXPECT_EQ(device_->IsCtrlDown(), !c.shift);
    KeyUp(c.scan, c.extended);
    Pass();
    EXPECT_FALSE(device_->IsShiftDown());
    EXPECT_FALSE(device_->IsCtrlDown());
  }
}

TEST_F(HarrowgateTest, MousePositionAndButtons) {
  Post(WM_MOUSEMOVE, 0, PointParam(123, 45));
  Pass();
  EXPECT_EQ(device_->GetMouseX(), 123);
  EXPECT_EQ(device_->GetMouseY(), 45);
  POINT p = {-1, -1};
  EXPECT_EQ(device_->GetMousePos(&p), &p);
  EXPECT_EQ(p.x, 123);
  EXPECT_EQ(p.y, 45);
  EXPECT_EQ(device_->GetMousePos(nullptr), nullptr);

  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(10, 20));
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(216));
  EXPECT_TRUE(device_->IsKeyDown(216));
  EXPECT_EQ(device_->GetMouseX(), 10);
  EXPECT_EQ(device_->GetMouseY(), 20);
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(216));
  EXPECT_TRUE(device_->IsButtonDown(216));
  Post(WM_LBUTTONUP, 0, PointParam(11, 21));
  Post(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(11, 21));
  Pass();
  EXPECT_FALSE(device_->IsKeyDown(216));
  EXPECT_TRUE(device_->IsKeyPressed(217));
  Post(WM_RBUTTONUP, 0, PointParam(11, 21));
  Pass();
  EXPECT_FALSE(device_->IsKeyDown(217));
  // Captured moves outside the client area give negative positions.
  Post(WM_MOUSEMOVE, 0, PointParam(-7, -3));
  Pass();
  EXPECT_EQ(device_->GetMouseX(), -7);
  EXPECT_EQ(device_->GetMouseY(), -3);
}

struct Expected {
  int32_t type;
  int16_t keyOrY;
  int16_t x;
  int32_t value;
};

void ExpectRecords(const std::vector<tInputEvent>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Type, want[i].type);
    EXPECT_EQ(got[i].KeyOrY, want[i].keyOrY);
    EXPECT_EQ(got[i].X, want[i].x);
    EXPECT_EQ(got[i].Value, want[i].value);
    EXPECT_EQ(got[i].Data, nullptr);
    EXPECT_EQ(got[i].DataLength, 0u);
  }
}

TEST_F(HarrowgateTest, RecordsReachTheListenerInOrderAtTheUpdate) {
  device_->AddListener(&listener_);
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);

  KeyDown(0x2A);  // Left Shift
  KeyDown(0x1E);  // A
  Post(WM_CHAR, 'A', KeyParam(0x1E, false, false));
  KeyUp(0x1E);
  KeyUp(0x2A);
  KeyDown(0x1D, true);  // Right Ctrl
  KeyDown(0x2F);        // V
  KeyUp(0x2F);
  KeyUp(0x1D, true);
  Post(WM_MOUSEMOVE, 0, PointParam(30, 40));
  Post(WM_MOUSEMOVE, 0, PointParam(31, 41));  // collapses into the one before
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(32, 42));
  Post(WM_MOUSEMOVE, MK_LBUTTON, PointParam(35, 45));  // keeps the press where it was
  Post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, PointParam(32, 42));
  Post(WM_LBUTTONUP, MK_RBUTTON, PointParam(33, 43));
  Post(WM_RBUTTONUP, 0, PointParam(33, 43));
  Post(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), PointParam(origin.x + 50, origin.y + 60));
  Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)),
       PointParam(origin.x + 50, origin.y + 60));
  // Half notches add up to one.
  Post(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), PointParam(origin.x + 50, origin.y + 60));
  Post(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), PointParam(origin.x + 50, origin.y + 60));
  Pump();
  EXPECT_TRUE(listener_.records.empty());
  device_->Update(0.02f);

  ExpectRecords(listener_.records, {
                                       {7, 0x2A, 0, 2},
                                       {7, 0x1E, 0, 2},
                                       {2, 0, 0, 'A'},
                                       {8, 0x1E, 0, 2},
                                       {8, 0x2A, 0, 0},
                                       {7, 0x9D, 0, 1},
                                       {7, 0x2F, 0, 1},
                                       {8, 0x2F, 0, 1},
                                       {8, 0x9D, 0, 0},
                                       {1, 41, 31, 0},
                                       {1, 42, 32, 1},
                                       {1, 45, 35, 1},
                                       {1, 42, 32, 3},
                                       {1, 43, 33, 2},
                                       {1, 43, 33, 0},
                                       {3, 60, 50, 0},
                                       {4, 60, 50, 0},
                                       {4, 60, 50, 0},
                                       {3, 60, 50, 0},
                                   });
  // Each record was worked off by its own call.
  EXPECT_EQ(listener_.Queued(), 0u);
  listener_.records.clear();
  Pass();
  EXPECT_TRUE(listener_.records.empty());

  // Sent input counts once as well.
  SendMessageA(window_, WM_KEYDOWN, 0, KeyParam(0x30, false, false));
  SendMessageA(window_, WM_KEYUP, 0, KeyParam(0x30, false, true));
  Pass();
  EXPECT_TRUE(device_->IsKeyPressed(0x30));
  ExpectRecords(listener_.records, {{7, 0x30, 0, 0}, {8, 0x30, 0, 0}});

  // A removed listener gets nothing more.
  device_->RemoveListener(&listener_);
  listener_.records.clear();
  KeyDown(0x30);
  Pass();
  EXPECT_TRUE(listener_.records.empty());
  KeyUp(0x30);
  Pass();
}

TEST_F(HarrowgateTest, AutoRepeatGivesKeyRecordsButNoPress) {
  device_->AddListener(&listener_);
  KeyDown(0x0E);  // Backspace
  Pass();
  KeyDown(0x0E, false, true);
  KeyDown(0x0E, false, true);
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x0E));
  ExpectRecords(listener_.records, {{7, 0x0E, 0, 0}, {7, 0x0E, 0, 0}, {7, 0x0E, 0, 0}});
  KeyUp(0x0E);
  Pass();
}

TEST_F(HarrowgateTest, FocusLossLetsGoOfHeldKeys) {
  device_->AddListener(&listener_);
  KeyDown(0xCB - 0x80, true);  // Left
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(1, 2));
  Pass();
  ASSERT_TRUE(device_->IsButtonDown(203));
  listener_.records.clear();
  SendMessageA(window_, WM_KILLFOCUS, 0, 0);
  Pass();
  EXPECT_FALSE(device_->IsButtonDown(203));
  EXPECT_FALSE(device_->IsKeyDown(216));
  ExpectRecords(listener_.records, {{8, 203, 0, 0}, {1, 2, 1, 0}});
  // The late key-up of the let-go key is no second release.
  listener_.records.clear();
  KeyUp(0xCB - 0x80, true);
  Pass();
  EXPECT_TRUE(listener_.records.empty());
}

// A held button keeps the mouse capture, so a drag or a scroll-bar thumb let go outside
// the window still gets its release; the capture goes with the last button held.
TEST_F(HarrowgateTest, CaptureLastsFromAPressToTheLastRelease) {
  struct Step {
    UINT message;
    WPARAM wParam;
    int x, y;
    bool captured;
  } steps[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 10, true},
      {WM_LBUTTONUP, 0, 10, 10, false},
      {WM_RBUTTONDOWN, MK_RBUTTON, 11, 12, true},
      {WM_RBUTTONUP, 0, 11, 12, false},
      {WM_MBUTTONDOWN, MK_MBUTTON, 13, 14, true},
      {WM_MBUTTONUP, 0, 13, 14, false},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, 15, 16, true},
      {WM_LBUTTONUP, 0, 15, 16, false},
      // A release whose press went to another window takes nothing.
      {WM_RBUTTONUP, 0, 5, 5, false},
      // Drag out of the window with the left button, add the right, let go outside.
      {WM_LBUTTONDOWN, MK_LBUTTON, 20, 20, true},
      {WM_MOUSEMOVE, MK_LBUTTON, -30, 400, true},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, -30, 400, true},
      {WM_LBUTTONUP, MK_RBUTTON, -31, 401, true},
      {WM_MOUSEMOVE, MK_RBUTTON, -40, -50, true},
      {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, -40, -50, true},
      {WM_RBUTTONUP, MK_MBUTTON, -41, -51, true},
      {WM_MBUTTONUP, 0, -42, -52, false},
  };
  ASSERT_EQ(GetCapture(), nullptr);
  for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i);
    Post(s.message, s.wParam, PointParam(s.x, s.y));
    Pass();
    EXPECT_EQ(GetCapture(), s.captured ? window_ : nullptr);
    EXPECT_EQ(device_->GetMouseX(), s.x);
    EXPECT_EQ(device_->GetMouseY(), s.y);
  }
  EXPECT_FALSE(device_->IsButtonDown(216));
  EXPECT_FALSE(device_->IsButtonDown(217));
  EXPECT_FALSE(device_->IsButtonDown(218));
}

// Every way the window loses the mouse lets go of the capture and the held buttons, and
// the next press takes the capture again. Focus loss lets go of the keys as well; a
// capture another window takes leaves them held.
TEST_F(HarrowgateTest, LosingTheWindowLetsGoOfTheCapture) {
  HWND other = CreateWindowExA(0, "HarrowgateTestWindow", "other", WS_OVERLAPPEDWINDOW, 0, 0,
                               100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    std::function<void()> lose;
    bool keysStay;
    HWND captureAfter;
  };
  const Case cases[] = {
      {"focus lost", [] { SendMessageA(window_, WM_KILLFOCUS, 0, 0); }, false, nullptr},
      {"deactivated", [] { SendMessageA(window_, WM_ACTIVATE, WA_INACTIVE, 0); }, false, nullptr},
      {"device released", [this] {
         device_->Release();
         ASSERT_TRUE(device_->Initialize(&registry_));
       }, false, nullptr},
      {"capture taken", [other] { SetCapture(other); }, true, other},
  };
  device_->AddListener(&listener_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDown(0x4B, true);  // Left
    Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(7, 8));
    Post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, PointParam(7, 8));
    Pass();
    ASSERT_EQ(GetCapture(), window_);
    listener_.records.clear();

    c.lose();
    Pass();
    EXPECT_EQ(GetCapture(), c.captureAfter);
    EXPECT_FALSE(device_->IsButtonDown(216));
    EXPECT_FALSE(device_->IsButtonDown(217));
    EXPECT_EQ(device_->IsKeyDown(203), c.keysStay);
    if (std::string(c.name) != "device released") {
      // The buttons' release reaches the GUI as a mouse record without buttons.
      EXPECT_FALSE(listener_.records.empty());
      if (!listener_.records.empty()) {
        EXPECT_EQ(listener_.records.back().Type, 1);
        EXPECT_EQ(listener_.records.back().Value, 0);
      }
    }
    if (GetCapture() == other) ReleaseCapture();

    Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(9, 9));
    Pass();
    EXPECT_EQ(GetCapture(), window_);
    EXPECT_TRUE(device_->IsButtonDown(216));
    Post(WM_LBUTTONUP, 0, PointParam(9, 9));
    KeyUp(0x4B, true);
    Pass();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(device_->IsButtonDown(216));
    EXPECT_FALSE(device_->IsKeyDown(203));
  }
  DestroyWindow(other);
}

// The wheel turned during a drag with a key held is no focus loss.
TEST_F(HarrowgateTest, WheelKeepsHeldKeysButtonsAndCapture) {
  device_->AddListener(&listener_);
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  KeyDown(0x4B, true);  // Left
  KeyDown(0x2A);        // Left Shift
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(20, 30));
  Pass();
  ASSERT_EQ(GetCapture(), window_);
  listener_.records.clear();
  for (int notches : {1, -1, 3}) {
    SCOPED_TRACE(notches);
    Post(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, static_cast<WORD>(notches * WHEEL_DELTA)),
         PointParam(origin.x + 20, origin.y + 30));
    Pass();
    EXPECT_TRUE(device_->IsKeyDown(203));
    EXPECT_TRUE(device_->IsShiftDown());
    EXPECT_TRUE(device_->IsButtonDown(216));
    EXPECT_EQ(GetCapture(), window_);
    ASSERT_EQ(listener_.records.size(), static_cast<size_t>(std::abs(notches)));
    for (const tInputEvent& record : listener_.records)
      EXPECT_EQ(record.Type, notches > 0 ? 3 : 4);
    listener_.records.clear();
  }
  KeyUp(0x4B, true);
  KeyUp(0x2A);
  Post(WM_LBUTTONUP, 0, PointParam(20, 30));
  Pass();
  ExpectRecords(listener_.records, {{8, 203, 0, 2}, {8, 0x2A, 0, 0}, {1, 30, 20, 0}});
}

// Button messages carry client positions, the release of the middle button too, also
// outside the window during a capture; only the wheel's are screen positions.
TEST_F(HarrowgateTest, ButtonMessagesReportClientPositions) {
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  ASSERT_TRUE(origin.x != 0 && origin.y != 0) << "client and screen positions must differ";
  device_->AddListener(&listener_);
  struct Case {
    UINT message;
    WPARAM wParam;
    int x, y;
    int32_t buttons;
  } cases[] = {
      {WM_MBUTTONDOWN, MK_MBUTTON, 30, 40, 0},  {WM_MBUTTONUP, 0, 31, 42, 0},
      {WM_MBUTTONDBLCLK, MK_MBUTTON, 5, 6, 0},  {WM_MBUTTONUP, 0, -15, -25, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, 50, 60, 1},  {WM_LBUTTONUP, 0, 51, 61, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, 70, 80, 2},  {WM_RBUTTONUP, 0, 390, 290, 0},
      {WM_MOUSEMOVE, 0, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message << std::dec << " at "
                                    << c.x << "," << c.y);
    listener_.records.clear();
    Post(c.message, c.wParam, PointParam(c.x, c.y));
    Pass();
    EXPECT_EQ(device_->GetMouseX(), c.x);
    EXPECT_EQ(device_->GetMouseY(), c.y);
    POINT p = {};
    device_->GetMousePos(&p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    ExpectRecords(listener_.records,
                  {{1, static_cast<int16_t>(c.y), static_cast<int16_t>(c.x), c.buttons}});
  }
}

// Records wait for the next pass up to a limit (moves keep coming while the game is
// inactive); beyond it the newest are dropped, while the state still follows every
// message, and the next pass starts with an empty queue.
TEST_F(HarrowgateTest, PendingRecordsAreCappedButStateIsKept) {
  constexpr int kLimit = 1024;  // the device's cap on records between two passes
  device_->AddListener(&listener_);
  for (int i = 1; i <= kLimit + 300; ++i) SendMessageA(window_, WM_CHAR, i, 0);
  KeyDown(0x1E);  // A: its record is dropped, its press is not
  Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(33, 44));
  Pass();
  ASSERT_EQ(listener_.records.size(), static_cast<size_t>(kLimit));
  for (int i = 0; i < kLimit; ++i) {
    ASSERT_EQ(listener_.records[size_t(i)].Type, 2) << i;
    ASSERT_EQ(listener_.records[size_t(i)].Value, i + 1) << i;
  }
  EXPECT_TRUE(device_->IsKeyPressed(0x1E));
  EXPECT_TRUE(device_->IsButtonPressed(216));
  EXPECT_EQ(device_->GetMouseX(), 33);
  EXPECT_EQ(GetCapture(), window_);

  listener_.records.clear();
  KeyUp(0x1E);
  Post(WM_LBUTTONUP, 0, PointParam(34, 45));
  Pass();
  ExpectRecords(listener_.records, {{8, 0x1E, 0, 0}, {1, 45, 34, 0}});
  EXPECT_EQ(GetCapture(), nullptr);

  // Exactly the limit is delivered whole.
  listener_.records.clear();
  for (int i = 1; i <= kLimit; ++i) SendMessageA(window_, WM_CHAR, 'a', 0);
  Pass();
  EXPECT_EQ(listener_.records.size(), static_cast<size_t>(kLimit));
}

TEST_F(HarrowgateTest, ReleasedDeviceReportsNothingAndStartsAgain) {
  device_->AddListener(&listener_);
  KeyDown(0x1F);  // S, held while the console opens
  Pass();
  ASSERT_TRUE(device_->IsKeyDown(0x1F));
  listener_.records.clear();

  device_->Release();
  EXPECT_FALSE(device_->IsKeyDown(0x1F));
  KeyDown(0x3D);  // typing into the console
  Post(WM_CHAR, 'x', 0);
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x3D));
  EXPECT_EQ(device_->GetPressedKey(), 0);
  EXPECT_FALSE(device_->IsShiftDown());
  EXPECT_TRUE(listener_.records.empty());
  device_->Release();  // twice is harmless

  ASSERT_TRUE(device_->Initialize(&registry_));
  // Keys held through the console come back as repeats: held, never pressed.
  KeyDown(0x1F, false, true);
  KeyDown(0x1E);
  Pass();
  EXPECT_FALSE(device_->IsKeyPressed(0x1F));
  EXPECT_TRUE(device_->IsKeyDown(0x1F));
  EXPECT_TRUE(device_->IsKeyPressed(0x1E));
  EXPECT_EQ(device_->GetPressedKey(), 0x1E);
  EXPECT_EQ(listener_.records.size(), 2u);
  KeyUp(0x1F);
  KeyUp(0x1E);
  KeyUp(0x3D);
  Pass();
}

TEST_F(HarrowgateTest, KeyNames) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {1, "Esc"},          {2, "1"},           {19, "R"},           {28, "Return"},
      {29, "Left Ctrl"},   {30, "A"},          {57, "Space"},       {61, "F3"},
      {156, "Num Enter"},  {157, "Right Ctrl"}, {200, "Up"},        {203, "Left"},
      {205, "Right"},      {208, "Down"},      {216, "Left Button"}, {0x45, "Num Lock"},
      {0xC5, "Pause"},     {0x54, "Key 84"},   {0, ""},             {-1, ""},
      {256, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const char* name = device_->GetKeyName(c.code);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.name);
    // The options screen keeps the pointer.
    EXPECT_EQ(device_->GetKeyName(c.code), name);
  }
  // Every code has a name, and a released device still names keys.
  device_->Release();
  for (int code = 1; code < 256; ++code) EXPECT_STRNE(device_->GetKeyName(code), "") << code;
}

// Every code the game, the editor and the widgets name is the key the device names so: a
// mistyped code in the shared table shows here as the wrong key.
TEST_F(HarrowgateTest, SharedScanCodesNameTheirKeys) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {ScanCode::Escape, "Esc"},         {ScanCode::Key1, "1"},
      {ScanCode::Key2, "2"},             {ScanCode::Backspace, "Backspace"},
      {ScanCode::E, "E"},                {ScanCode::R, "R"},
      {ScanCode::O, "O"},                {ScanCode::P, "P"},
      {ScanCode::Return, "Return"},      {ScanCode::LeftCtrl, "Left Ctrl"},
      {ScanCode::D, "D"},                {ScanCode::LeftShift, "Left Shift"},
      {ScanCode::X, "X"},                {ScanCode::C, "C"},
      {ScanCode::V, "V"},                {ScanCode::N, "N"},
      {ScanCode::RightShift, "Right Shift"}, {ScanCode::Space, "Space"},
      {ScanCode::F3, "F3"},              {ScanCode::PadHome, "Num 7"},
      {ScanCode::PadUp, "Num 8"},        {ScanCode::PadPageUp, "Num 9"},
      {ScanCode::PadLeft, "Num 4"},      {ScanCode::PadRight, "Num 6"},
      {ScanCode::PadEnd, "Num 1"},       {ScanCode::PadDown, "Num 2"},
      {ScanCode::PadPageDown, "Num 3"},  {ScanCode::PadDelete, "Num ."},
      {ScanCode::PadEnter, "Num Enter"}, {ScanCode::RightCtrl, "Right Ctrl"},
      {ScanCode::Home, "Home"},          {ScanCode::Up, "Up"},
      {ScanCode::PageUp, "Page Up"},     {ScanCode::Left, "Left"},
      {ScanCode::Right, "Right"},        {ScanCode::End, "End"},
      {ScanCode::Down, "Down"},          {ScanCode::PageDown, "Page Down"},
      {ScanCode::Delete, "Delete"},      {ScanCode::MouseLeft, "Left Button"},
      {ScanCode::MouseRight, "Right Button"}, {ScanCode::MouseMiddle, "Middle Button"},
  };
  for (const auto& c : cases) EXPECT_STREQ(device_->GetKeyName(c.code), c.name) << c.code;
  EXPECT_TRUE(ScanCode::Is(ScanCode::PadUp, ScanCode::Up, ScanCode::PadUp));
  EXPECT_TRUE(ScanCode::Is(ScanCode::Up, ScanCode::Up, ScanCode::PadUp));
  EXPECT_FALSE(ScanCode::Is(ScanCode::Down, ScanCode::Up, ScanCode::PadUp));
}

TEST(InputEventTest, CopiesOwnTheirPayload) {
  tInputEvent a(7, 28, 0, 3);
  const char text[] = {'a', 'b', 'c'};  // no terminator of its own
  a.SetData(text, 3);
  ASSERT_NE(a.Data, nullptr);
  EXPECT_EQ(a.DataLength, 3u);
  EXPECT_EQ(std::memcmp(a.Data, "abc", 4), 0);

  tInputEvent b(a);
  EXPECT_NE(b.Data, a.Data);
  EXPECT_EQ(b.DataLength, 3u);
  EXPECT_EQ(std::memcmp(b.Data, "abc", 4), 0);
  EXPECT_EQ(b.Type, 7);
  EXPECT_EQ(b.KeyOrY, 28);
  EXPECT_EQ(b.Value, 3);

  tInputEvent c(1, 2, 3, 4);
  c = b;
  EXPECT_NE(c.Data, b.Data);
  EXPECT_EQ(std::memcmp(c.Data, "abc", 4), 0);
  EXPECT_EQ(c.Type, 7);
  c = c;  // self-assignment keeps the payload
  EXPECT_EQ(std::memcmp(c.Data, "abc", 4), 0);

  uint8_t* owned = c.Data;
  tInputEvent d(std::move(c));
  EXPECT_EQ(d.Data, owned);
  EXPECT_EQ(c.Data, nullptr);
  EXPECT_EQ(c.DataLength, 0u);
}

TEST(InputEventTest, NullPayloadCopiesAsNull) {
  tInputEvent a(2, 0, 0, 'x');
  tInputEvent b(a);
  EXPECT_EQ(b.Data, nullptr);
  EXPECT_EQ(b.DataLength, 0u);
  // A length without data is no payload.
  a.SetData(nullptr, 10);
  EXPECT_EQ(a.Data, nullptr);
  EXPECT_EQ(a.DataLength, 0u);
  // An empty payload is still a payload: one zero byte.
  a.SetData("", 0);
  ASSERT_NE(a.Data, nullptr);
  EXPECT_EQ(a.Data[0], 0);
  tInputEvent c(a);
  ASSERT_NE(c.Data, nullptr);
  EXPECT_EQ(c.DataLength, 0u);
}

}  // namespace
