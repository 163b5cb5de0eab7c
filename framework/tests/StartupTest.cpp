// The program started as a player starts it: window, per-user folder, and the start that
// fails when no renderer plug-in loads.
#include <gtest/gtest.h>

#include <string>

#include "app/AppProcess.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/LogCapture.h"

using namespace FrameworkTest;

namespace {

std::string UserFolder() { return PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V"); }

class ConfigReader : public Zor::Gamebase::Framework {
 public:
  bool LoadRenderer(const char*) override { return false; }
};

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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
  EXPECT_FALSE(Exists(config));
  Pump(200);
  EXPECT_TRUE(log.Contains("-no fallback left"));
}

// With our renderer and input plug-ins beside it the program starts, applies the display
// mode, runs its main loop until the window is closed, and saves the plug-ins it used.
// FIXME: that a frame was drawn is not looked at yet; the renderer side adds the pixel check
// (its clear colour in the client area) to this case.
TEST(Startup, WithRendererAndInputRunsUntilClosed) {
  const std::string renderer = FullPath("..\\renderer_d3d9\\Pentarch.dll");
  const std::string input = FullPath("..\\plugins\\input\\Harrowgate.dll");
  if (!Exists(renderer) || !Exists(input)) GTEST_SKIP() << "the plug-ins are not built";
  const std::string config = PathJoin(UserFolder(), "trevane.cfg");
  DeleteFileA(config.c_str());

  TestSupport::LogCapture log;
  AppProcess app("startup_renderer", {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  ASSERT_TRUE(app.Start());
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  // The default display mode reaches the window once the renderer starts.
  RECT client = {};
  for (int waited = 0; waited < 30000; waited += 50) {
    GetClientRect(window, &client);
    if (client.right == 640 && client.bottom == 480) break;
    Pump(50);
  }
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  Pump(1000);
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
