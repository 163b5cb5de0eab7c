// What a player sees and is told while the game starts: the loading screen from the window's
// first picture to the game's first frame, and a missing title level named as missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../framework/tests/app/StartupSupport.h"
#include "KestrunProcess.h"
#include "testsupport/Skip.h"

using KestrunTest::KestrunProcess;
using KestrunTest::LogOnFailure;
using KestrunTest::LogTail;
using KestrunTest::Screenshot;

namespace {

// The loading screen as GDI draws it on a width x height client area: black, "loading..."
// in white in the default GUI font, centred in one line.
Screenshot LoadingScreen(int width, int height) {
  Screenshot out;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom up, as the shots keep their rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc && page && bits) {
    HGDIOBJ oldPage = SelectObject(dc, page);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "loading...", -1, &all, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    GdiFlush();
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPage);
    const int pitch = (width * 3 + 3) & ~3;
    out.Width = width;
    out.Height = height;
    out.Pixels.resize(3u * width * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&out.Pixels[3u * y * width], static_cast<uint8_t*>(bits) + size_t(y) * pitch,
                  3u * width);
  }
  if (page) DeleteObject(page);
  if (dc) DeleteDC(dc);
  return out;
}

// Pixels of two pictures of one size that differ by more than a little in some channel.
int Differing(const Screenshot& a, const Screenshot& b) {
  int out = 0;
  for (size_t i = 0; i + 2 < a.Pixels.size(); i += 3)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a.Pixels[i + c]) - int(b.Pixels[i + c])) > 40) {
        ++out;
        break;
      }
  return out;
}

int Lit(const Screenshot& s) {
  int out = 0;
  for (size_t i = 0; i + 2 < s.Pixels.size(); i += 3)
    out += s.Pixels[i] + s.Pixels[i + 1] + s.Pixels[i + 2] > 120;
  return out;
}

// The share of the picture in the colour of its top-left pixel.
double PlainShare(const Screenshot& s) {
  const uint32_t first = s.Pixel(0, 0);
  int same = 0;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) same += s.Pixel(x, y) == first;
  return s.Width > 0 ? double(same) / (double(s.Width) * s.Height) : 1.0;
}

void Keep(const Screenshot& s, const std::string& name) {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int v : {s.Width, s.Height}) {
    tga.push_back(uint8_t(v));
    tga.push_back(uint8_t(v >> 8));
  }
  tga.push_back(24);
  tga.push_back(0);
  tga.insert(tga.end(), s.Pixels.begin(), s.Pixels.end());
  if (FILE* file = std::fopen((name + ".tga").c_str(), "wb")) {
    std::fwrite(tga.data(), 1, tga.size(), file);
    std::fclose(file);
  }
}

class StartApp : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = KestrunProcess::Missing();
    if (!missing.empty()) SKIP_MISSING(missing);
    if (GetFileAttributesA("Z:\\usr\\bin\\import") == INVALID_FILE_ATTRIBUTES)
      SKIP_MISSING("ImageMagick's import is not installed");
    KestrunProcess::DeleteConfig();
  }
  LogOnFailure log;
};

// From the moment the window exists, the X server shows nothing but the loading screen
// until the game draws its first frame: never a plain fill in its place, and never the
// loading text half gone.
TEST_F(StartApp, TheLoadingScreenShowsUntilTheFirstFrame) {
  KestrunProcess game("start_loading");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Launch());
  const HWND window = game.Window();
  int loading = 0, before = 0;
  Screenshot frame, wrong;
  std::string fault;
  for (int grabs = 0; grabs < 2000 && fault.empty() && frame.Width == 0; ++grabs) {
    Screenshot grab;
    if (!FrameworkTest::CaptureXWindow(window, grab)) {
      if (game.Exited()) fault = "the game ended";
      continue;
    }
    const Screenshot expected = LoadingScreen(grab.Width, grab.Height);
    ASSERT_EQ(expected.Width, grab.Width);
    if (Differing(grab, expected) == 0) {
      ++loading;
      if (loading == 1) Keep(grab, "start_loading_screen");
      continue;
    }
    if (loading == 0 && PlainShare(grab) > 0.99) {
      // Only before the window's first paint, which the grab may just have caught (a busy
      // machine can hold the game there a while).
      ++before;
      wrong = grab;
      continue;
    }
    if (PlainShare(grab) > 0.99 || Lit(grab) < 1000) {
      fault = "a plain window after the loading screen";
      wrong = grab;
    } else {
      frame = grab;
    }
  }
  if (wrong.Width) Keep(wrong, "start_loading_wrong");
  EXPECT_TRUE(fault.empty()) << fault;
  EXPECT_GT(loading, 0) << "no grab showed the loading screen; " << before
                        << " showed a plain window";
  ASSERT_GT(frame.Width, 0) << "no frame came";
  Keep(frame, "start_loading_frame");
  std::printf("%d grabs of the loading screen, %d plain before it\n", loading, before);
  ASSERT_TRUE(game.WaitForLog(log, "CGSMenu::Init", 1, 30000));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// Without data\title.dat the menu still comes, over an empty backdrop, and the log names
// the missing file rather than a level without a player.
TEST_F(StartApp, AMissingTitleLevelIsNamedAsMissing) {
  KestrunProcess game("start_no_title", {"data\\title.dat"});
  ASSERT_TRUE(game.Ok());
  ASSERT_FALSE(KestrunTest::Exists(game.Path("data\\title.dat")));
  ASSERT_TRUE(game.Start(log));
  EXPECT_TRUE(log.Contains("title.dat is missing")) << "the file is not named";
  EXPECT_FALSE(log.Contains("has no player"));
  const Screenshot menu = game.Shot();
  ASSERT_GT(menu.Width, 0);
  Keep(menu, "start_no_title_menu");
  EXPECT_GT(Lit(menu), 1000) << "the menu is drawn";
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace

// A player who starts the game again while it runs (a second double-click) gets the
// running window back, restored and in front, and the second copy ends at once: it opens no
// window and writes no settings, so nothing the first copy keeps is overwritten when either
// ends. The copy that ran writes them when it quits.
TEST(SecondStart, BringsTheRunningWindowBackAndEnds) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  KestrunTest::LogOnFailure log;
  KestrunProcess game("start_running");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  HWND window = game.Window();
  ASSERT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0));
  ASSERT_TRUE(game.WaitForLog(log, "minimised, drawing stops")) << LogTail(log);

  // Another folder of the game: the settings are the user's, whichever copy runs.
  KestrunProcess second("start_again");
  ASSERT_TRUE(second.Ok());
  ASSERT_TRUE(second.StartProcess());
  EXPECT_EQ(second.WaitForExit(60000), 0u) << "the second copy did not end";
  EXPECT_TRUE(game.WaitForLog(log, "already running")) << LogTail(log);
  EXPECT_TRUE(game.WaitForLog(log, "NorvikApp: restored after")) << LogTail(log);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(game.Exited());
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSMenu::Init"), 1) << "the second copy started";
  EXPECT_FALSE(FrameworkTest::Exists(KestrunTest::ConfigPath())) << "the second copy saved";
  ASSERT_TRUE(game.PressUntilExit("Escape"));
  EXPECT_TRUE(FrameworkTest::Exists(KestrunTest::ConfigPath()));
}
