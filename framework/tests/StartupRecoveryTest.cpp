// Starts that must never lock the player out: a damaged input name, a full-screen mode the
// machine cannot set, plug-in DLLs of the wrong kind, a minimised window at exit and huge
// WM_COPYDATA messages from another program. Each runs the start-up program as a player
// starts it and reads back the configuration it saves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StartupSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using namespace FrameworkTest;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// How long a step may take before the test gives up on it: a guard only, far above what a
// busy machine needs; each wait ends as soon as its step is done.
const int kGuardMs = 240000;

std::string Fake(const std::string& kind) { return "fakeplugins\\fake_" + kind + ".dll"; }

// The configuration a start reads: the given names, 640 x 480 in 16 bits.
void WriteConfig(const std::string& input, const std::string& renderer, bool fullScreen) {
  // A new test prefix has neither folder yet.
  CreateDirectoryA(PathJoin(GetAppDataFolder(), "Zor Games").c_str(), nullptr);
  CreateDirectoryA(UserFolder().c_str(), nullptr);
  ConfigReader config;
  config.m_InputName = input;
  config.m_RendererName = renderer;
  config.m_Frame.Width = 640;
  config.m_Frame.Height = 480;
  config.m_Frame.Format = 4;
  config.m_Frame.FullScreen = fullScreen;
  ASSERT_TRUE(config.WriteConfigFile(UserConfig()));
}

// Waits (taking the program's log lines meanwhile) until a line holds text.
bool WaitForLine(TestSupport::LogCapture& log, const std::string& text, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (log.Contains(text)) return true;
    Pump(50);
  }
  return log.Contains(text);
}

// A start that must run: its window reaches the mode, no setup box shows, and closing it
// ends the program in order with the configuration saved, which is returned.
std::unique_ptr<ConfigReader> RunUntilClosed(AppProcess& app, const std::string& arguments,
                                             const std::function<void(HWND)>& whileRunning = {}) {
  MessageBoxWatcher boxes;
  EXPECT_TRUE(app.Start(arguments));
  HWND window = app.WaitForWindow(kGuardMs);
  EXPECT_NE(window, nullptr);
  if (!window) return nullptr;
  EXPECT_EQ(WaitForClientSize(window, 640, 480).right, 640);
  if (whileRunning) whileRunning(window);
  EXPECT_EQ(app.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the program ended";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(kGuardMs), 0u);
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  auto saved = std::make_unique<ConfigReader>();
  EXPECT_TRUE(saved->ReadConfigFile(UserConfig()));
  return saved;
}

}  // namespace

TEST(StartupRecovery, DamagedInputNameFallsBackToTheDefaultPlugin) {
  // A stray byte in the file: a name that no DLL has, and one that is no file name at all.
  for (const std::string& damaged : {std::string("Harrowgat\x01.dll"), std::string("Harrow/gate")}) {
    WriteConfig(damaged, "Pentarch.dll", false);
    TestSupport::LogCapture log;
    AppProcess app("recovery_input", {{Fake("renderer"), "Pentarch.dll"},
                                      {Fake("input"), "Harrowgate.dll"}});
    ASSERT_TRUE(app.Ok);
    ClearFakeCalls();
    auto saved = RunUntilClosed(app, "");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(log.Contains("trying Harrowgate.dll")) << damaged;
    // The name that worked is saved, so the next start needs no fall-back.
    EXPECT_EQ(saved->m_InputName, "Harrowgate.dll");
  }
  DeleteFileA(UserConfig().c_str());
}

// Wine cannot fail a mode switch on demand: the stand-in renderer fails every full-screen
// start, as a machine that cannot set the mode does.
TEST(StartupRecovery, FailedFullScreenStartRetriesInAWindowAndSavesIt) {
  struct Case {
    bool storedFullScreen;
    std::string arguments;
  } cases[] = {{true, ""}, {false, "-f"}};
  for (const Case& c : cases) {
    WriteConfig("Harrowgate.dll", "Pentarch.dll", c.storedFullScreen);
    TestSupport::LogCapture log;
    AppProcess app("recovery_fullscreen", {{Fake("renderer"), "Pentarch.dll"},
                                           {Fake("input"), "Harrowgate.dll"}});
    ASSERT_TRUE(app.Ok);
    ClearFakeCalls();
    // A machine that sets no full-screen mode at all, neither at the start nor afterwards.
    FailFakeCall("Pentarch.dll", "InitializeFullScreen");
    FailFakeCall("Pentarch.dll", "SetMode");
    auto saved = RunUntilClosed(app, c.arguments);
    ClearFakeCalls();
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(log.Contains("full-screen start at 640x480 failed, starting in a window at 640x480"))
        << c.arguments;
    EXPECT_TRUE(log.Contains("full screen at 640x480, the mode nearest 640x480, failed too, going on "
                             "in a window at 640x480"))
        << c.arguments;
    EXPECT_FALSE(log.Contains("RenderClass Initialize failed")) << c.arguments;
    EXPECT_FALSE(saved->m_Frame.FullScreen) << c.arguments;
    EXPECT_EQ(saved->m_RendererName, "Pentarch.dll");
  }
  DeleteFileA(UserConfig().c_str());
}

// The input plug-in copied over the sound plug-in's name is refused (the game runs silent);
// a sound plug-in under the input plug-in's name is no input (the setup box, as without one).
TEST(StartupRecovery, PluginOfTheWrongKindIsRefused) {
  const std::string input = BuiltInput();
  if (!Exists(input)) SKIP_MISSING("the input plug-in is not built");
  DeleteFileA(UserConfig().c_str());
  {
    TestSupport::LogCapture log;
    AppProcess app("recovery_kind_sound", {{Fake("renderer"), "Pentarch.dll"},
                                           {input, "Harrowgate.dll"},
                                           {input, "Tindral.dll"}});
    ASSERT_TRUE(app.Ok);
    ClearFakeCalls();
    WriteConfig("Harrowgate.dll", "Pentarch.dll", false);
    auto saved = RunUntilClosed(app, "");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(log.Contains("Tindral.dll is a plug-in of kind 3, refused as the sound plug-in"));
  }
  {
    TestSupport::LogCapture log;
    AppProcess app("recovery_kind_input", {{Fake("renderer"), "Pentarch.dll"},
                                           {Fake("sound"), "Harrowgate.dll"}});
    ASSERT_TRUE(app.Ok);
    ClearFakeCalls();
    WriteConfig("Harrowgate.dll", "Pentarch.dll", false);
    MessageBoxWatcher boxes;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(WaitForLine(log, "Harrowgate.dll is a plug-in of kind 1, refused as the input plug-in", kGuardMs));
    EXPECT_TRUE(boxes.WaitForBox(kGuardMs));
    EXPECT_EQ(app.WaitForExit(kGuardMs), 1u);
  }
  DeleteFileA(UserConfig().c_str());
}

// Minimised, the real renderer's frame is empty: the mode saved at exit stays the last
// usable one.
TEST(StartupRecovery, MinimisedWindowKeepsTheSavedMode) {
  const std::string renderer = BuiltRenderer(), input = BuiltInput();
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  DeleteFileA(UserConfig().c_str());
  AppProcess app("recovery_minimised", {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  auto saved = RunUntilClosed(app, "", [](HWND window) {
    ShowWindowAsync(window, SW_MINIMIZE);
    for (int waited = 0; waited < kGuardMs && !IsIconic(window); waited += 50) Pump(50);
    EXPECT_TRUE(IsIconic(window));
    // A message sent after the minimise returns once the program has handled the change.
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kGuardMs, &result), 0);
  });
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->m_Frame.Width, 640);
  EXPECT_EQ(saved->m_Frame.Height, 480);
  DeleteFileA(UserConfig().c_str());
}

// Two very large WM_COPYDATA messages from this process: Wine never hands the program a
// message this large, and now and then its GetMessage fails meanwhile (how it goes on from
// that is AppRunTest's). The program neither ends nor copies them; a setting sent
// afterwards still arrives, and the end is orderly. The verdict is what the program did and
// saved; no send's time-out is one.
TEST(StartupRecovery, HugeCopyDataMessagesDoNotEndTheGame) {
  DeleteFileA(UserConfig().c_str());
  TestSupport::LogCapture log;
  AppProcess app("recovery_copydata", {{Fake("renderer"), "Pentarch.dll"},
                                       {Fake("input"), "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  ClearFakeCalls();
  auto send = [](HWND window, const void* data, size_t size, DWORD timeoutMs) {
    return WhilePumping([&] {
      COPYDATASTRUCT copy = {0, static_cast<DWORD>(size), const_cast<void*>(data)};
      DWORD_PTR result = 0;
      return SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                 SMTO_NORMAL, timeoutMs, &result) != 0;
    });
  };
  auto saved = RunUntilClosed(app, "", [&](HWND window) {
    const size_t size = 256u << 20;
    std::vector<char> huge(size, 'x');
    std::memcpy(huge.data(), "[set]FX.Volume=7", 16);
    // No reply comes: the send's time-out only ends the wait for one, its result is no
    // verdict.
    for (int i = 0; i < 2; ++i) send(window, huge.data(), size, 2000);
    // The send returns once the program has taken the setting.
    const char set[] = "[set]Music.Volume=250";
    EXPECT_TRUE(send(window, set, sizeof set, kGuardMs)) << "the setting was not taken";
    EXPECT_EQ(TestSupport::CountLines(log, "times in a row, quitting"), 0);
  });
  ASSERT_NE(saved, nullptr);
  // The huge texts are refused whole; the short one arrives (from 80), within 0..100.
  EXPECT_EQ(saved->m_SoundVolume, 100);
  EXPECT_EQ(saved->m_MusicVolume, 100);
  DeleteFileA(UserConfig().c_str());
}
