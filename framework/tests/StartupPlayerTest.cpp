// What a player sees and keeps: the console's text, screenshots across runs, a Release
// build started from its own folder, the skin after a renderer switch, and resizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartupSupport.h"
#include "testsupport/GuiFontLine.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using namespace FrameworkTest;

// The console as the player opens it with F11: its first line in the renderer's default
// font, compared pixel by pixel with the ink GDI draws for each character, two pixels apart.
TEST(StartupPlayer, ConsoleTextIsDrawnLetterForLetter) {
  const std::string renderer = BuiltRenderer(), input = BuiltInput();
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  const std::string xdotool = FindXdotool();
  if (xdotool.empty()) SKIP_MISSING("xdotool is not installed");
  DeleteFileA(UserConfig().c_str());

  TestSupport::LogCapture log;
  AppProcess app("startup_console", {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  ASSERT_TRUE(app.Start());
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(WaitForClientSize(window, 640, 480).right, 640);

  // The newest line sits 30 pixels above the frame's bottom, four from its left.
  const TestSupport::GuiFontLine line("NorvikApp Trevane 1.0 InitInstance done");
  const int lineX = 4, lineY = 480 - 30;
  Screenshot shot;
  std::vector<std::string> wrong = {"no capture"};
  // F11 once, taken once (a second press would close the console again); then the window
  // is looked at until the console's text is drawn.
  ASSERT_TRUE(PressKeysFor(xdotool, window, "F11", log, "NorvikApp: console open"));
  for (int waited = 0; waited < 30000 && !wrong.empty(); waited += 100) {
    if (CaptureXWindow(window, shot) && shot.Width == 640 && shot.Height == 480)
      wrong = line.Differences([&](int x, int y) { return shot.Pixel(x, y); }, lineX, lineY);
    if (!wrong.empty()) Pump(100);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels differ, first " << wrong.front();
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(30000), 0u);
  DeleteFileA(UserConfig().c_str());
}

// The keys of a long run: past this process's share of the Unix programs it starts itself,
// the shell is started through Wine's start, and the exit code still comes back, the
// quoted arguments intact.
TEST(StartupPlayer, UnixProgramsPastTheProcesssShareStartThroughWinesStart) {
  int& left = DirectUnixStarts();
  const int share = left;
  ASSERT_GT(share, 1);
  left = 1;
  for (int code : {3, 0, 7})
    EXPECT_EQ(RunXdotool("/bin/sh", "-c 'set -- $0; test $# = 2 && exit " +
                                        std::to_string(code) + "; exit 9' 'a b'"),
              code);
  EXPECT_EQ(left, 0);
  left = share;
}

namespace {

void Touch(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

// A Release build started from inside its own folder: the project, the font and the skin
// come from the parent (the application folder), where the screenshots go too, numbered on
// from those of earlier runs. After the console's "SwitchRenderer Pentarch.dll" the GUI is
// drawn with its skin as before.
TEST(StartupPlayer, ReleaseBuildSessionWithScreenshotsAndARendererSwitch) {
  const std::string renderer = BuiltRenderer(), input = BuiltInput();
  if (!Exists(renderer) || !Exists(input)) SKIP_MISSING("the plug-ins are not built");
  const std::string xdotool = FindXdotool();
  if (xdotool.empty()) SKIP_MISSING("xdotool is not installed");
  DeleteFileA(UserConfig().c_str());

  const std::string appFolder = FullPath("startup_release");
  CreateDirectoryA(appFolder.c_str(), nullptr);
  // The content lies in the application folder, beside the Release folder.
  for (const auto& file : GUIContent()) {
    const size_t slash = file.second.find('\\');
    if (slash != std::string::npos)
      CreateDirectoryA((appFolder + "\\" + file.second.substr(0, slash)).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(FullPath(file.first).c_str(), (appFolder + "\\" + file.second).c_str(),
                          FALSE))
        << file.first << " (the content target builds dist/)";
  }
  AppProcess app("startup_release\\Release",
                 {{renderer, "Pentarch.dll"}, {input, "Harrowgate.dll"}});
  ASSERT_TRUE(app.Ok);
  // Shots of earlier runs, and names that only look like them.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((appFolder + "\\shot*.tga").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do DeleteFileA((appFolder + "\\" + found.cFileName).c_str());
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  for (const char* old : {"shot1.tga", "SHOT7.TGA", "shot12x.tga", "shotx.tga", "shot.tga"})
    Touch(appFolder + "\\" + old);

  TestSupport::LogCapture log;
  ASSERT_TRUE(app.Start("/gui"));
  HWND window = app.WaitForWindow(30000);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(WaitForClientSize(window, 640, 480).right, 640);
  const std::string first = appFolder + "\\shot8.tga";
  ASSERT_TRUE(PressF3Until(xdotool, window, first)) << "no shot8.tga in " << appFolder;
  EXPECT_FALSE(Exists(app.Path("shot8.tga")));
  Screenshot shot;
  ASSERT_TRUE(shot.Parse(ReadBytes(first)));
  ExpectNoticeDrawnWithTheSkin(shot, "from the Release folder");

  // The console: the renderer goes and comes back.
  ASSERT_TRUE(PressKeysFor(xdotool, window, "F11", log, "NorvikApp: console open"));
  ASSERT_EQ(TypeText(xdotool, window, "SwitchRenderer Pentarch.dll"), 0);
  ASSERT_TRUE(
      PressKeysFor(xdotool, window, "Return", log, "NorvikApp: SwitchRenderer Pentarch.dll "));
  EXPECT_TRUE(log.Contains("NorvikApp: SwitchRenderer Pentarch.dll done"));
  ASSERT_TRUE(PressKeysFor(xdotool, window, "F11", log, "NorvikApp: console closed"));
  // Whatever number F3 reaches next, the newest file shows the frame after the switch.
  std::string next;
  for (int attempt = 0; attempt < 5 && next.empty(); ++attempt) {
    for (int number = 9; number < 20 && next.empty(); ++number) {
      const std::string name = appFolder + "\\shot" + std::to_string(number) + ".tga";
      if (!Exists(name)) {
        ASSERT_EQ(PressKeys(xdotool, window, "F3"), 0);
        if (WaitForFile(name, kShotSize, 15000)) next = name;
        break;
      }
    }
  }
  ASSERT_FALSE(next.empty()) << "no screenshot after the renderer switch";
  Screenshot after;
  ASSERT_TRUE(after.Parse(ReadBytes(next)));
  ExpectNoticeDrawnWithTheSkin(after, "after SwitchRenderer");

  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.WaitForExit(30000), 0u);
  EXPECT_FALSE(log.Contains("not found"));
  DeleteFileA(UserConfig().c_str());
}
