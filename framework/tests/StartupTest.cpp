// The program started as a player starts it: window, per-user folder, and the start that
// fails when no renderer plug-in loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartupSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using namespace FrameworkTest;

namespace {

// The start waits in the setup box: the test answers it, and the program ends with 1.
void ExpectSetupBoxAndFailedStart(AppProcess& app) {
  std::vector<std::string> boxes;
  DWORD exitCode = STILL_ACTIVE;
  {
    MessageBoxWatcher watcher;
    // This thread keeps taking the program's log lines meanwhile.
    for (int waited = 0; waited < 30000 && watcher.Texts().empty(); waited += 50) Pump(50);
    exitCode = app.WaitForExit(30000);
    boxes = watcher.Texts();
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"An error occurred. Please rerun the setup."});
  // A failed start is reported to whoever started the program.
  EXPECT_EQ(exitCode, 1u);
}

}  // namespace

TEST(Startup, WithoutRendererTheSetupBoxEndsTheStart) {
  ASSERT_FALSE(GetAppDataFolder().empty());
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());
  RemoveDirectoryA(UserFolder().c_str());
  ASSERT_FALSE(Win::Util::DirectoryExists(UserFolder()));

  TestSupport::LogCapture log;
  AppProcess app("startup_norenderer", {});
  ASSERT_TRUE(app.Ok);
  ASSERT_TRUE(app.Start());

  // The window exists before the plug-ins start, and the start waits in the box, so the
  // window can be looked at before the box is answered.
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  EXPECT_STREQ(text, "Kestrun");
  GetClassNameA(window, text, sizeof text);
  EXPECT_STREQ(text, "NorvikWndClass");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
  EXPECT_TRUE(Win::Util::DirectoryExists(UserFolder()));

  ExpectSetupBoxAndFailedStart(app);
  EXPECT_FALSE(Exists(config));
  // The program has ended: every line it sent is in.
  EXPECT_TRUE(log.Contains("-no fallback left"));
}

// A renderer alone is not enough: without the input plug-in the same box ends the start.
TEST(Startup, WithoutInputTheSetupBoxEndsTheStart) {
  const std::string renderer = FullPath("..\\renderer_d3d9\\Pentarch.dll");
  if (!Exists(renderer)) SKIP_MISSING("the renderer is not built");
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());

  AppProcess app("startup_noinput", {{renderer, "Pentarch.dll"}});
  ASSERT_TRUE(app.Ok);
  ASSERT_TRUE(app.Start());
  ASSERT_NE(app.WaitForWindow(30000), nullptr);
  ExpectSetupBoxAndFailedStart(app);
  EXPECT_FALSE(Exists(config));
}

// With our renderer and input plug-ins beside it the program starts, applies the display
// mode, runs its main loop until the window is closed, and saves the plug-ins it used. What
// the frames show is looked at by the next case, through the program's own screenshots.
TEST(Startup, WithRendererAndInputRunsUntilClosed) {
  const std::string renderer = FullPath("..\\renderer_d3d9\\Pentarch.dll");
  const std::string input = FullPath("..\\plugins\\input\\Harrowgate.dll");
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());

  TestSupport::LogCapture log;
  AppProcess app("startup_renderer", {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  ASSERT_TRUE(app.Start());
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  // The default display mode reaches the window once the renderer starts.
  const RECT client = WaitForClientSize(window, 640, 480);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // The loop runs frames with the renderer, and the program goes on.
  EXPECT_TRUE(WaitForLogLine(log, "StartupApp: frames drawn"));
  EXPECT_EQ(app.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(30000), 0u);
  EXPECT_FALSE(log.Contains("RenderClass Initialize failed"));
  ConfigReader saved;
  ASSERT_TRUE(saved.ReadConfigFile(config));
  EXPECT_EQ(saved.m_RendererName, "Pentarch.dll");
  EXPECT_EQ(saved.m_InputName, "Harrowgate.dll");
  EXPECT_EQ(saved.m_SoundName, "Tindral.dll");
  EXPECT_EQ(saved.m_MusicName, "Vesperon.dll");
  EXPECT_EQ(saved.m_Frame.Width, 640);
  EXPECT_EQ(saved.m_Frame.Height, 480);
  DeleteFileA(config.c_str());
}

// The player's session: frames drawn, F3 writes "shot1.tga" beside the program with the
// frame's size and pixels, Alt+Enter is taken without upsetting the loop (Xvfb has no mode to
// switch to, so only that frames go on is asserted), and closing the window saves the
// configuration and ends the program with 0.
TEST(Startup, PlayerTakesScreenshotsTogglesFullScreenAndQuits) {
  const std::string renderer = FullPath("..\\renderer_d3d9\\Pentarch.dll");
  const std::string input = FullPath("..\\plugins\\input\\Harrowgate.dll");
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  const std::string xdotool = FindXdotool();
  if (xdotool.empty()) SKIP_MISSING("xdotool is not installed");
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());

  TestSupport::LogCapture log;
  AppProcess app("startup_player", {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  for (const std::string& shot : Shots(app)) DeleteFileA(app.Path(shot).c_str());
  ASSERT_TRUE(app.Start("/marks"));
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  const RECT client = WaitForClientSize(window, 640, 480);
  ASSERT_EQ(client.right, 640);
  ASSERT_EQ(client.bottom, 480);

  // Only the first file is looked at.
  ASSERT_TRUE(PressF3Until(xdotool, window, app.Path("shot1.tga")))
      << "no shot1.tga of " << kShotSize << " bytes in " << app.Path("");
  Screenshot shot;
  ASSERT_TRUE(shot.Parse(ReadBytes(app.Path("shot1.tga"))));
  const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                       0xE0, 0x01, 0x80, 0x02, 0xE0, 0x01, 24, 0};
  EXPECT_EQ(shot.Header, header);
  // The test program clears to yellow and draws a blue band over the top 120 rows; the
  // first rows of the file are the bottom of the frame.
  const struct {
    int X, Y;
    uint32_t Colour;
  } probes[] = {{320, 240, 0xFFFF00}, {5, 475, 0xFFFF00}, {634, 300, 0xFFFF00},
                {320, 130, 0xFFFF00}, {320, 60, 0x0000FF}, {5, 5, 0x0000FF},
                {634, 110, 0x0000FF}};
  for (const auto& probe : probes)
    EXPECT_EQ(shot.Pixel(probe.X, probe.Y), probe.Colour)
        << std::hex << "at " << std::dec << probe.X << "," << probe.Y;
  EXPECT_EQ(app.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));

  // Twice, so that the window ends where it started whether or not a switch happened.
  for (int toggle = 0; toggle < 2; ++toggle) {
    ASSERT_TRUE(PressKeysFor(xdotool, window, "alt+Return", log, " after the switch"));
    ASSERT_EQ(app.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "after Alt+Enter";
    ASSERT_TRUE(IsWindow(window));
  }
  // The frames go on at the same size after the toggles: the next F3 is the second shot.
  // The first presses may each have been counted, so the next number is one past the files.
  std::string next;
  for (int attempt = 0; attempt < 5 && next.empty(); ++attempt) {
    const std::string name = app.Path("shot" + std::to_string(Shots(app).size() + 1) + ".tga");
    ASSERT_EQ(PressKeys(xdotool, window, "F3"), 0);
    if (WaitForFile(name, kShotSize, 15000)) next = name;
  }
  if (next.empty()) {
    std::string lines;
    for (const auto& line : log.Lines()) lines += line;
    for (const std::string& shot : Shots(app)) lines += shot + "\n";
    FAIL() << "no screenshot after Alt+Enter; the program's log and files:\n" << lines;
  }
  Screenshot after;
  ASSERT_TRUE(after.Parse(ReadBytes(next)));
  EXPECT_EQ(after.Header, header);
  EXPECT_EQ(after.Pixel(320, 240), 0xFFFF00u);
  EXPECT_EQ(after.Pixel(320, 60), 0x0000FFu);

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(30000), 0u);
  ConfigReader saved;
  ASSERT_TRUE(saved.ReadConfigFile(config));
  EXPECT_EQ(saved.m_RendererName, "Pentarch.dll");
  EXPECT_EQ(saved.m_InputName, "Harrowgate.dll");
  EXPECT_EQ(saved.m_Frame.Width, 640);
  EXPECT_EQ(saved.m_Frame.Height, 480);
  EXPECT_FALSE(saved.m_Frame.FullScreen);
  DeleteFileA(config.c_str());
}

// The game's content and the real plug-ins: a state pushed through the state events gets
// its screen, the GUI document "Notice" on it is drawn with the skin's edge sections and the
// colour table, and the state's own drawing shows through the screen's custom drawing.
TEST(Startup, TheGUIIsDrawnThroughTheRenderer) {
  const std::string renderer = FullPath("..\\renderer_d3d9\\Pentarch.dll");
  const std::string input = FullPath("..\\plugins\\input\\Harrowgate.dll");
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  const std::string xdotool = FindXdotool();
  if (xdotool.empty()) SKIP_MISSING("xdotool is not installed");
  std::vector<std::pair<std::string, std::string>> files = {{renderer, "Pentarch.dll"},
                                                             {input, "Harrowgate.dll"}};
  for (const char* content : {"Kestrun.assetproject", "fonts\\GUI.tga", "images\\GUISkin.png",
                              "data\\Kestrun.db"})
    files.emplace_back(std::string("..\\dist\\") + content, content);
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());

  TestSupport::LogCapture log;
  AppProcess app("startup_gui", files);
  ASSERT_TRUE(app.Ok) << "the content target builds dist/";
  for (const std::string& shot : Shots(app)) DeleteFileA(app.Path(shot).c_str());
  ASSERT_TRUE(app.Start("/gui"));
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(WaitForClientSize(window, 640, 480).right, 640);
  ASSERT_TRUE(PressF3Until(xdotool, window, app.Path("shot1.tga")));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(30000), 0u);
  DeleteFileA(config.c_str());
  EXPECT_FALSE(log.Contains("Screen is not a registered GUI class"));

  Screenshot shot;
  ASSERT_TRUE(shot.Parse(ReadBytes(app.Path("shot1.tga"))));
  ExpectNoticeDrawnWithTheSkin(shot);
}
