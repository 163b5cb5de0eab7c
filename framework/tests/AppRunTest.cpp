// The run operation in this process: quit requests, the shutdown sequence and failed starts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "foundation/EventQueue.h"
#include "foundation/FileStream.h"
#include "foundation/Service.h"
#include "interfaces/XInputDevice.h"
#include "testsupport/NullInput.h"
#include "testsupport/NullRenderer.h"

using namespace FrameworkTest;
using Zor::Gamebase::NE_SHUTDOWN;

namespace {

class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainMessages();
    CreateDirectoryA(m_UserFolder.c_str(), nullptr);
    // A configuration left by an earlier test would be read by Run and would also satisfy the
    // Exists checks.
    DeleteFileA(Config().c_str());
    m_App.AddListener(&m_Events);
    ASSERT_TRUE(CNorvikApp::CreateAppWindow());
    m_App.GetValueStorage().SetUserFolder(m_UserFolder);
    m_Window = m_App.GetMainWindow();
    // Without a window manager nothing may activate the window; the loop runs only while
    // it is active.
    SendMessageA(m_Window, WM_ACTIVATE, WA_ACTIVE, 0);
  }
  void TearDown() override {
    // Run destroys the window when it ends in order, while a failed start may leave it, hence the
    // test. It has to go before the next line, because UnregisterClassA fails while a window of
    // the class exists.
    if (IsWindow(m_Window)) DestroyWindow(m_Window);
    UnregisterClassA("NorvikWndClass", GetModuleHandleA(nullptr));
    m_App.ReleaseAssets();
    // m_Events is declared after m_App and so is destroyed first; the application must have
    // dropped the pointer by then.
    m_App.RemoveListener(&m_Events);
    DeleteFileA(Config().c_str());
    DrainMessages();
  }
  std::string Config() const { return m_UserFolder + "\\trevane.cfg"; }

  std::string m_UserFolder = FullPath("run_user");
  TestApp m_App;
  EventRecorder m_Events;
  HWND m_Window = nullptr;
};

}  // namespace

TEST_F(AppRun, ShutDownEventEndsTheLoopWithItsCode) {
  // Posted before the loop starts, the event waits in the queue; its first number, 5, becomes the
  // code that Run returns.
  EventQueue::Instance()->PostEvent("App.ShutDown", 5, 0, 0, 0);
  EXPECT_EQ(m_App.Run(), 5);
  EXPECT_GE(m_App.Frames, 1);
  EXPECT_EQ(m_Events.Count(NE_SHUTDOWN), 1);
  EXPECT_TRUE(Exists(Config()));
  EXPECT_FALSE(IsWindow(m_Window));
  EXPECT_EQ(m_App.ExitCalls, 1);
  EXPECT_EQ(m_App.GetLines().front(), "NorvikApp Trevane 1.0 InitInstance done");
}

TEST_F(AppRun, CloseFinishesThePassThenSavesAndDestroys) {
  // Posted rather than sent, so the message is handled inside Run's loop; a sent one would arrive
  // before Run begins.
  PostMessageA(m_Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(m_App.Run(), 0);
  EXPECT_EQ(m_App.Frames, 1);
  EXPECT_TRUE(Exists(Config()));
  EXPECT_FALSE(IsWindow(m_Window));
  EXPECT_EQ(m_App.ExitCalls, 1);
  // What was saved reads back.
  ConfigReader reader;
  EXPECT_TRUE(reader.ReadConfigFile(Config()));
}

TEST_F(AppRun, OpenConsoleStopsGameTime) {
  m_App.m_ConsoleOpen = true;
  PostMessageA(m_Window, WM_CLOSE, 0, 0);
  m_App.Run();
  EXPECT_EQ(m_App.LastElapsed, 0.0f);
}

TEST_F(AppRun, FailedStartSavesNothingAndReportsFailure) {
  m_App.InitResult = false;
  EXPECT_EQ(m_App.Run(), 1);
  EXPECT_EQ(m_App.Frames, 0);
  EXPECT_FALSE(Exists(Config()));
  EXPECT_EQ(m_Events.Count(NE_SHUTDOWN), 0);
  // The window no longer reaches the application.
  const char set[] = "[set]after=1";
  // sizeof counts the closing null character, 13 bytes in all, so the text travels with its
  // terminator. SendMessageA returns after the window has handled the message, so the check below
  // needs no wait.
  COPYDATASTRUCT copy = {0, sizeof set, const_cast<char*>(set)};
  SendMessageA(m_Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  EXPECT_FALSE(m_App.Has("after"));
}

TEST_F(AppRun, ConfigurationIsReadAtTheStart) {
  {
    ConfigReader writer;
    writer.m_RendererName = "Quillet.dll";
    writer.m_SoundVolume = 42;
    ASSERT_TRUE(writer.WriteConfigFile(Config()));
  }
  // A failed start is enough here: the file must have been read before Run gives up, and no save
  // rewrites it.
  m_App.InitResult = false;
  m_App.Run();
  EXPECT_EQ(m_App.m_RendererName, "Quillet.dll");
  EXPECT_EQ(m_App.Get("FX.Volume"), "42");
}

namespace {

// The GUI side as the application drives it, recorded.
class RecordingGUI : public Zor::Gamebase::IAppGUI {
 public:
  void Attach(CNorvikApp*) override { Calls.push_back("Attach"); }
  void Detach(CNorvikApp*) override { Calls.push_back("Detach"); }
  // Counted instead of listed, since the number of steps and updates depends on timing and would
  // break the comparisons of Calls.
  void FixedStepTopState() override { ++FixedSteps; }
  void UpdateStates(float) override { ++Updates; }
  void PopAllStates() override { Calls.push_back("PopAllStates"); }
  void ActivateAll() override { Calls.push_back("ActivateAll"); }
  void DeactivateAll() override { Calls.push_back("DeactivateAll"); }
  void OnStateEvent(eStateRequest request, const tGlobalEvent& event) override {
    // The request goes in as its number, followed by a space even when the text is empty, so a pop
    // reads "State2 ".
    Calls.push_back("State" + std::to_string(request) + " " + event.Text);
  }
  void Display(XRenderer*, int, int) override { Calls.push_back("Display"); }
  void SetSize(int width, int height) override {
    Calls.push_back("SetSize " + std::to_string(width) + "x" + std::to_string(height));
  }
  void DeleteAllTopLevel() override { Calls.push_back("DeleteAllTopLevel"); }
  void InitLoader(Zor::Strings::XMLElement&, Zor::Database::Table*) override {
    Calls.push_back("InitLoader");
  }
  void SetDefaultFont(XFont*) override { Calls.push_back("SetDefaultFont"); }
  void SetDefaultEdgeSection(int, const XTextureSection&) override {
    Calls.push_back("SetDefaultEdgeSection");
  }
  void ForgetRenderer() override { Calls.push_back("ForgetRenderer"); }

  std::vector<std::string> Calls;
  int FixedSteps = 0;
  int Updates = 0;
};

}  // namespace

TEST_F(AppRun, StateEventsAndTheShutdownReachTheGUISide) {
  RecordingGUI gui;
  m_App.SetGUI(&gui);
  EventQueue* queue = EventQueue::Instance();
  queue->PostTextEvent("App.PushState", "GSOptions( Menu=1 )", 0, 0, 0, 0);
  queue->PostTextEvent("App.ChangeState", "GSGame", 0, 0, 0, 0);
  queue->PostTextEvent("App.PopState", "", 0, 0, 0, 0);
  queue->PostTextEvent("App.PopAnyState", "", 0, 0, 0, 0);
  queue->PostEvent("App.ShutDown", 3, 0, 0, 0);
  EXPECT_EQ(m_App.Run(), 3);
  // Destroying the window may deactivate it afterwards; that comes last if at all.
  ASSERT_GE(gui.Calls.size(), 7u);
  // Push is request 1, change 0, pop 2 and pop-any 3. They arrive in the order posted, and
  // PopAllStates has to come before DeleteAllTopLevel.
  EXPECT_EQ(std::vector<std::string>(gui.Calls.begin(), gui.Calls.begin() + 7),
            (std::vector<std::string>{"Attach", "State1 GSOptions( Menu=1 )", "State0 GSGame",
                                      "State2 ", "State3 ", "PopAllStates", "DeleteAllTopLevel"}));
  EXPECT_EQ(gui.Updates, m_App.Frames);
  // gui lives on this function's stack and m_App outlives it, so it is detached before the test
  // returns.
  m_App.SetGUI(nullptr);
  EXPECT_EQ(gui.Calls.back(), "Detach");
}

TEST_F(AppRun, ActivationReachesEveryState) {
  RecordingGUI gui;
  m_App.SetGUI(&gui);
  // The fixture activated the window before gui was attached, so only these two changes are
  // recorded.
  SendMessageA(m_Window, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(m_Window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(gui.Calls, (std::vector<std::string>{"Attach", "DeactivateAll", "ActivateAll"}));
  m_App.SetGUI(nullptr);
}

TEST_F(AppRun, FixedStepBacklogIsCappedAt25) {
  RecordingGUI gui;
  m_App.SetGUI(&gui);
  // The steps of the first pass (a busy machine may take a step's time to reach it) are
  // not counted.
  int appBefore = 0, guiBefore = 0;
  m_App.OnFrame = [&](int frame) {
    // A 1.5-second pass leaves 30 steps of backlog for the next one.
    if (frame == 1) {
      appBefore = m_App.FixedSteps;
      guiBefore = gui.FixedSteps;
      Sleep(1500);
    }
    if (frame == 2) EventQueue::Instance()->PostEvent("App.ShutDown", 0, 0, 0, 0);
  };
  m_App.Run();
  EXPECT_EQ(m_App.Frames, 2);
  // 1.5 seconds for 30 steps means 0.05 seconds a step. Pass two runs 25 of them, 1.25 seconds'
  // worth, and is also the last pass, so the difference counts it alone.
  EXPECT_EQ(m_App.FixedSteps - appBefore, 25);
  EXPECT_EQ(gui.FixedSteps - guiBefore, 25);
  // The cap applies to the fixed steps only; the elapsed time of the pass is still the full stall,
  // with a margin below 1.5 for the timer.
  EXPECT_GT(m_App.LastElapsed, 1.4f);
  m_App.SetGUI(nullptr);
}

TEST_F(AppRun, StallOverTenSecondsCountsAsNoTimeAndDropsTheBacklog) {
  RecordingGUI gui;
  m_App.SetGUI(&gui);
  std::vector<float> elapsed;
  int before = 0;
  m_App.OnFrame = [&](int frame) {
    elapsed.push_back(m_App.LastElapsed);
    if (frame == 1) {
      before = m_App.FixedSteps;  // the first pass's own, as above
      Sleep(10500);
    }
    if (frame == 2) EventQueue::Instance()->PostEvent("App.ShutDown", 0, 0, 0, 0);
  };
  m_App.Run();
  ASSERT_EQ(elapsed.size(), 2u);
  EXPECT_EQ(elapsed[1], 0.0f);
  // At 0.05 seconds a step the stall is worth 210 steps, yet pass two runs 25, even though its
  // elapsed time is 0.
  EXPECT_EQ(m_App.FixedSteps - before, 25);
  m_App.SetGUI(nullptr);
}

namespace {

// An input device on which F3 is pressed in every pass.
class F3Input : public TestSupport::NullInput {
 public:
  void Update(float) override { ++Updates; }
  int GetPressedKey() override { return ScanCode::F3; }
  bool IsKeyDown(int code) override { return code == ScanCode::F3; }
  bool IsKeyPressed(int code) override { return code == ScanCode::F3; }

  int Updates = 0;
};

class ShotRenderer : public TestSupport::NullRenderer {
 public:
  bool SaveScreenshot(const char* file) override {
    Shots.push_back(file ? file : "");
    return true;
  }
  std::vector<std::string> Shots;
};

// Three passes with F3 pressed in each.
void RunThreeF3Passes(TestApp& app, F3Input& input, XRenderer* renderer) {
  app.m_Input = &input;
  app.m_Renderer = renderer;
  app.OnFrame = [](int frame) {
    if (frame == 3) EventQueue::Instance()->PostEvent("App.ShutDown", 0, 0, 0, 0);
  };
  app.Run();
}

}  // namespace

TEST_F(AppRun, F3WithoutARendererTakesNoScreenshot) {
  F3Input input;
  RunThreeF3Passes(m_App, input, nullptr);
  EXPECT_EQ(m_App.Frames, 3);
  EXPECT_EQ(input.Updates, 3);
  // The input is updated in each pass, but without a renderer the counter does not move, so no
  // shot number is used up.
  EXPECT_EQ(m_App.GetScreenshotCounter(), 0);
}

TEST_F(AppRun, F3InThreePassesRequestsShotsOneToThree) {
  F3Input input;
  ShotRenderer renderer;
  RunThreeF3Passes(m_App, input, &renderer);
  EXPECT_EQ(m_App.Frames, 3);
  EXPECT_EQ(m_App.GetScreenshotCounter(), 3);
  // The counter goes from 0 to 3, one per pass, and its new value names the file, so the first is
  // shot1.
  EXPECT_EQ(renderer.Shots, (std::vector<std::string>{"shot1.tga", "shot2.tga", "shot3.tga"}));
}

namespace {

// Activates its window and asks to quit with a code of its own, as a game may.
class QuittingApp : public TestApp {
 public:
  bool InitInstance() override {
    // Leaves before posting: an App.ShutDown from a start that failed would stay in the shared
    // queue and could reach a later run.
    if (!InitResult) return false;
    SendMessageA(GetMainWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    EventQueue::Instance()->PostEvent("App.ShutDown", 5, 0, 0, 0);
    return true;
  }
};

}  // namespace

TEST(WinMainEntry, OrderlyEndReportsZeroAndAFailedStartOne) {
  const std::string userFolder = FullPath("winmain_user");
  CreateDirectoryA(userFolder.c_str(), nullptr);
  for (bool starts : {true, false}) {
    DrainMessages();
    // WinMain is not handed the application and finds this object by itself, so it must exist
    // before the call; a fresh one per case keeps the exit codes apart.
    QuittingApp app;
    app.InitResult = starts;
    app.GetValueStorage().SetUserFolder(userFolder);
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW);
    HWND window = app.GetMainWindow();
    if (starts) {
      EXPECT_EQ(app.GetExitCode(), 5);
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(IsWindow(window));
    } else {
      EXPECT_EQ(result, 1);
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassA("NorvikWndClass", GetModuleHandleA(nullptr));
    app.ReleaseAssets();
    DrainMessages();
  }
  DeleteFileA((userFolder + "\\trevane.cfg").c_str());
}

TEST(StateText, NameAndParameters) {
  // Blanks are dropped at the outer ends of a pair but kept next to the equals sign, so " x = 2 "
  // gives the key "x " and the value " 2". An item without an equals sign is ignored, one without
  // a key gets the empty key, and without a closing bracket after the opening one there are no
  // parameters.
  struct Case {
    std::string text, name;
    std::map<std::string, std::string> params;
  } cases[] = {
      {"GSOptions( Menu=1 )", "GSOptions", {{"Menu", "1"}}},
      {"GSOptions ( Menu=1 )", "GSOptions ", {{"Menu", "1"}}},
      {"GSGame(level=a b, x = 2 ,flag,=v)", "GSGame", {{"level", "a b"}, {"x ", " 2"}, {"", "v"}}},
      {"GSMenu", "GSMenu", {}},
      {"GSMenu(open", "GSMenu", {}},
      {"GSMenu)(k=1", "GSMenu)", {}},
      {"(k=v)", "", {{"k", "v"}}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> params;
    EXPECT_EQ(CNorvikApp::ParseStateText(c.text, params), c.name) << c.text;
    EXPECT_EQ(params, c.params) << c.text;
  }
  // The text's pairs replace what the event brought.
  std::map<std::string, std::string> params = {{"Menu", "0"}, {"Keep", "1"}};
  CNorvikApp::ParseStateText("GSOptions(Menu=1)", params);
  EXPECT_EQ(params, (std::map<std::string, std::string>{{"Keep", "1"}, {"Menu", "1"}}));
}

TEST(StateText, AddressesKeepAll64Bits) {
  // The upper half is not zero, so cutting the address to 32 bits would leave 3735928552 and fail
  // both comparisons.
  const intptr_t high = static_cast<intptr_t>(0x00007FF6DEADBEE8ll);
  const std::string text = CNorvikApp::StateAddressText(reinterpret_cast<void*>(high));
  EXPECT_EQ(text, "140698274610920");
  EXPECT_EQ(CNorvikApp::StateAddressFromText(text), high);
  EXPECT_EQ(CNorvikApp::StateAddressText(nullptr), "0");
  EXPECT_EQ(CNorvikApp::StateAddressFromText(""), 0);
  int local = 0;
  EXPECT_EQ(CNorvikApp::StateAddressFromText(CNorvikApp::StateAddressText(&local)),
            reinterpret_cast<intptr_t>(&local));
}

namespace {

// GetMessageA, failing the first FailuresLeft calls.
int g_FailuresLeft = 0;
BOOL WINAPI FailingGetMessage(LPMSG message, HWND window, UINT first, UINT last) {
  // A negative count never goes down, so -1 fails every call, while 3 fails three calls and then
  // lets messages through.
  if (g_FailuresLeft != 0) {
    if (g_FailuresLeft > 0) --g_FailuresLeft;
    // GetMessageA reports an error as -1, distinct from the 0 it returns for WM_QUIT; a plain test
    // for non-zero would take it for a message.
    return -1;
  }
  return GetMessageA(message, window, first, last);
}

}  // namespace

// A failing GetMessage neither ends the game at once nor loses its configuration: a few
// failures are passed over (an active window goes on drawing); a queue that keeps failing
// ends the game in order.
TEST(AppRunMessages, FailingGetMessageGoesOnOrEndsInOrder) {
  const std::string userFolder = FullPath("messages_user");
  const std::string config = userFolder + "\\trevane.cfg";
  CreateDirectoryA(userFolder.c_str(), nullptr);
  // Each failure still draws one pass in an active window: three failures and the pass that takes
  // WM_CLOSE make 4 frames. With endless failures Run ends after 100 frames; an inactive window
  // draws nothing either way.
  struct Case {
    int failures;  // -1: every call fails
    bool active;
    int frames;
  } cases[] = {{3, true, 4}, {3, false, 0}, {-1, true, 100}, {-1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failures) + (c.active ? " active" : " inactive"));
    DrainMessages();
    DeleteFileA(config.c_str());
    TestApp app;
    ASSERT_TRUE(CNorvikApp::CreateAppWindow());
    app.GetValueStorage().SetUserFolder(userFolder);
    HWND window = app.GetMainWindow();
    SendMessageA(window, WM_ACTIVATE, c.active ? WA_ACTIVE : WA_INACTIVE, 0);
    g_FailuresLeft = c.failures;
    // The source belongs to the class, not to app, so it is reset to null after Run; otherwise
    // later runs would go on fetching through this function.
    CNorvikApp::SetMessageSource(&FailingGetMessage);
    // Taken once the failures are over.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    CNorvikApp::SetMessageSource(nullptr);
    // With -1 the WM_CLOSE never comes through, so the save and the window's end must come from
    // Run's own orderly ending.
    EXPECT_TRUE(Exists(config));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.Frames, c.frames);
    if (c.failures > 0) {
      EXPECT_EQ(g_FailuresLeft, 0);
    }
    UnregisterClassA("NorvikWndClass", GetModuleHandleA(nullptr));
    app.ReleaseAssets();
    DrainMessages();
  }
  DeleteFileA(config.c_str());
}
