// The game's window as a player treats it: resized while playing, with the console left
// open, switched with Alt+Enter in the menus, and its renderer switched from the console.
// Each step waits for its effect (a screenshot of a later frame, the window's new size, a
// message the game has handled), never for a fixed time.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KestrunProcess.h"

using KestrunTest::KestrunProcess;
using KestrunTest::LogTail;
using KestrunTest::ResizeClient;
using KestrunTest::Screenshot;

namespace {

std::string Started(const std::string& level) { return "GSGame: level " + level + " started"; }

testing::AssertionResult StartPlaying(KestrunProcess& game, TestSupport::LogCapture& log) {
  if (!game.Ok()) return testing::AssertionFailure() << "the game folder was not copied";
  if (!game.Start(log)) return testing::AssertionFailure() << "no main menu" << LogTail(log);
  // A press that falls before the window takes keys is pressed again.
  for (int attempt = 0; attempt < 3; ++attempt)
    if (game.Press("p") && game.WaitForLog(log, Started("tutdoor"), 1, 8000))
      return testing::AssertionSuccess();
  return testing::AssertionFailure() << "P did not start tutdoor" << LogTail(log);
}

// Mean brightness (0..1) of the level's part of the picture: the middle, above the banners.
double Brightness(const Screenshot& shot) {
  double sum = 0;
  int count = 0;
  for (int y = shot.Height / 4; y < shot.Height * 3 / 4; y += 2)
    for (int x = shot.Width / 8; x < shot.Width * 7 / 8; x += 2) {
      const uint32_t p = shot.Pixel(x, y);
      sum += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 765.0;
      ++count;
    }
  return count ? sum / count : 0;
}

size_t LevelColours(const Screenshot& shot) {
  std::set<uint32_t> colours;
  for (int y = shot.Height / 4; y < shot.Height * 3 / 4; y += 2)
    for (int x = shot.Width / 8; x < shot.Width * 7 / 8; x += 2) colours.insert(shot.Pixel(x, y));
  return colours.size();
}

// A part of a screenshot.
struct Area {
  int X, Y, Width, Height;
};

Area Whole(const Screenshot& shot) { return Area{0, 0, shot.Width, shot.Height}; }

// Where the 4:3 picture stands in a back buffer of width x height: the largest 4:3
// rectangle, centred, black bars beside it or above and below.
Area PictureIn(int width, int height) {
  int w = width, h = height;
  if (width * 3 > height * 4)
    w = (height * 4 + 1) / 3;
  else if (width * 3 < height * 4)
    h = (width * 3 + 2) / 4;
  return Area{(width - w) / 2, (height - h) / 2, w, h};
}

// The picture in 20 x 15 blocks, each the mean colour of its pixels: the same picture at
// another size gives nearly the same blocks.
std::vector<double> Blocks(const Screenshot& shot, const Area& area) {
  const int columns = 20, rows = 15;
  std::vector<double> blocks(columns * rows * 3, 0.0);
  std::vector<int> counts(columns * rows, 0);
  for (int y = 0; y < area.Height; ++y)
    for (int x = 0; x < area.Width; ++x) {
      const int b = (y * rows / area.Height) * columns + x * columns / area.Width;
      const uint32_t p = shot.Pixel(area.X + x, area.Y + y);
      blocks[3 * b] += p >> 16 & 0xFF;
      blocks[3 * b + 1] += p >> 8 & 0xFF;
      blocks[3 * b + 2] += p & 0xFF;
      ++counts[b];
    }
  for (size_t b = 0; b < counts.size(); ++b)
    for (int c = 0; c < 3; ++c) blocks[3 * b + c] /= counts[b] ? counts[b] : 1;
  return blocks;
}

// Share of the blocks whose mean colour is within 24 of the other picture's, every channel
// (of the part of a given, by default all of it).
double SamePicture(const Screenshot& a, const Area& part, const Screenshot& b) {
  const std::vector<double> x = Blocks(a, part), y = Blocks(b, Whole(b));
  int same = 0;
  const int count = static_cast<int>(x.size() / 3);
  for (int i = 0; i < count; ++i) {
    bool close = true;
    for (int c = 0; c < 3; ++c) close = close && std::fabs(x[3 * i + c] - y[3 * i + c]) < 24.0;
    same += close;
  }
  return double(same) / count;
}

double SamePicture(const Screenshot& a, const Screenshot& b) { return SamePicture(a, Whole(a), b); }

// Share of the pixels outside the picture (two pixels off its edge) that are black; 1 when
// there are none.
double BarsBlack(const Screenshot& shot, const Area& picture) {
  int bars = 0, black = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      if (x >= picture.X - 2 && x < picture.X + picture.Width + 2 && y >= picture.Y - 2 &&
          y < picture.Y + picture.Height + 2)
        continue;
      ++bars;
      black += (shot.Pixel(x, y) & 0xF0F0F0) == 0;
    }
  return bars ? double(black) / bars : 1.0;
}

// Share of the blocks that are black here but not in the other picture: a picture that
// stays in a corner leaves a black margin where the level was. (The whole black share is
// no measure: a wider window shows more of the dark sky.)
double NewlyBlack(const Screenshot& shot, const Area& part, const Screenshot& before) {
  const std::vector<double> x = Blocks(shot, part), y = Blocks(before, Whole(before));
  auto black = [](const std::vector<double>& v, int i) { return v[3 * i] + v[3 * i + 1] + v[3 * i + 2] < 6.0; };
  int count = static_cast<int>(x.size() / 3), newly = 0;
  for (int i = 0; i < count; ++i) newly += black(x, i) && !black(y, i);
  return double(newly) / count;
}

// The window's client area resized by the window manager's path (xdotool, as a player's
// drag), then a screenshot of a frame drawn at that size.
Screenshot ResizeAndShoot(KestrunProcess& game, int width, int height) {
  const std::string window = std::to_string(FrameworkTest::XWindowOf(game.Window()));
  if (FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(), "windowsize " + window + " " +
                                                                  std::to_string(width) + " " +
                                                                  std::to_string(height)) != 0)
    return Screenshot();
  return game.ShotUntil([&](const Screenshot& s) { return s.Width == width && s.Height == height; });
}

// What the renderer holds after a reset, as its line after each reset says.
const char* const kResetLine = "Renderer: reset to ";
struct tHeld {
  unsigned Textures = 0, Buffers = 0, Fonts = 0;
  bool operator<(const tHeld& o) const {
    return std::tie(Fonts, Textures, Buffers) < std::tie(o.Fonts, o.Textures, o.Buffers);
  }
  bool operator==(const tHeld& o) const {
    return Textures == o.Textures && Buffers == o.Buffers && Fonts == o.Fonts;
  }
};

std::vector<tHeld> HeldAtResets(const TestSupport::LogCapture& log) {
  std::vector<tHeld> held;
  for (const std::string& line : log.Lines()) {
    const size_t at = line.find(kResetLine);
    if (at == std::string::npos) continue;
    int width = 0, height = 0;
    tHeld h;
    if (std::sscanf(line.c_str() + at,
                    "Renderer: reset to %d x %d, holding %u textures, %u vertex buffers, %u fonts",
                    &width, &height, &h.Textures, &h.Buffers, &h.Fonts) == 5)
      held.push_back(h);
  }
  return held;
}

std::string Describe(const tHeld& h) {
  return std::to_string(h.Textures) + " textures, " + std::to_string(h.Buffers) +
         " vertex buffers, " + std::to_string(h.Fonts) + " fonts";
}

// Esc opens the options, Up wraps to "Back to Main Menu", Esc in the menu quits.
// KestrunProcess::QuitFromPlay, with the game's last lines on failure.
testing::AssertionResult QuitFromPlay(KestrunProcess& game, TestSupport::LogCapture& log) {
  if (!game.QuitFromPlay(log)) return testing::AssertionFailure() << game.Failure() << LogTail(log);
  return testing::AssertionSuccess();
}

// The screenshot written beside the test, to look at.
void Keep(const Screenshot& shot, const std::string& name) {
  if (shot.Width == 0) return;
  std::vector<uint8_t> bytes = shot.Header;
  bytes.insert(bytes.end(), shot.Pixels.begin(), shot.Pixels.end());
  if (FILE* file = std::fopen((name + ".tga").c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The file names (in lower case) of the modules another process has loaded.
std::set<std::string> ModulesOf(HANDLE process) {
  std::set<std::string> names;
  HMODULE modules[1024];
  DWORD bytes = 0;
  if (!K32EnumProcessModules(process, modules, sizeof modules, &bytes)) return names;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i) {
    char name[MAX_PATH] = {};
    if (!K32GetModuleBaseNameA(process, modules[i], name, MAX_PATH)) continue;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.insert(lower);
  }
  return names;
}

// A line typed into the console (F11, the line, Return), its effect waited for as the
// count-th such line of the log, and the console closed again.
testing::AssertionResult ConsoleLine(KestrunProcess& game, TestSupport::LogCapture& log,
                                     const std::string& line, const std::string& effect, int count = 1) {
  static const std::string xdotool = FrameworkTest::FindXdotool();
  if (!game.Press("F11")) return testing::AssertionFailure() << "F11";
  if (FrameworkTest::TypeText(xdotool, game.Window(), line) != 0 || !game.Press("Return"))
    return testing::AssertionFailure() << "typing " << line;
  if (!game.WaitForLog(log, effect, count))
    return testing::AssertionFailure() << "no line " << effect << LogTail(log);
  if (!game.Press("F11")) return testing::AssertionFailure() << "F11";
  return testing::AssertionSuccess();
}

}  // namespace

// Growing and shrinking the window scales the 800 x 600 picture to the largest 4:3
// rectangle that fits, centred, with black bars beside it (a wide window) or above and
// below (a tall one): the characters keep their shape, nothing is cut off (the coin counter
// at the right stays) and no black margin is left in the picture. Below the smallest size
// the window takes, it stays at that size.
TEST(WindowApp, ThePictureKeepsItsShapeBetweenBlackBarsAtAnySize) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_fill");
  ASSERT_TRUE(StartPlaying(game, log));
  const Screenshot before = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
  ASSERT_EQ(before.Width, 800);
  ASSERT_EQ(before.Height, 600);
  Keep(before, "window_fill_800");
  struct Size {
    int width, height;
  } sizes[] = {{1100, 800}, {560, 420}, {960, 540}, {1200, 500}, {500, 900}, {500, 375}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const Screenshot shot = ResizeAndShoot(game, size.width, size.height);
    ASSERT_EQ(shot.Width, size.width) << LogTail(log);
    Keep(shot, "window_fill_" + std::to_string(size.width) + "x" + std::to_string(size.height));
    const Area picture = PictureIn(shot.Width, shot.Height);
    // A picture left at 800 x 600 in a corner blackens a fifth of the blocks at 1100 x 800
    // and a twelfth at 960 x 540.
    EXPECT_LE(NewlyBlack(shot, picture, before), 0.04) << "a black margin in the picture";
    std::printf("%d x %d: picture %d x %d at %d, %d; %.0f%% of it as at 800 x 600, %.1f%% "
                "newly black, %.1f%% of the bars black\n",
                size.width, size.height, picture.Width, picture.Height, picture.X, picture.Y,
                100 * SamePicture(shot, picture, before), 100 * NewlyBlack(shot, picture, before),
                100 * BarsBlack(shot, picture));
    // A picture stretched to the window's shape matches the 800 x 600 one in few blocks
    // at 1200 x 500 and 500 x 900.
    EXPECT_GE(SamePicture(shot, picture, before), 0.85) << "not the same picture, kept in shape";
    EXPECT_GE(BarsBlack(shot, picture), 0.99) << "the bars are not black";
  }
  // A size below the smallest the window takes leaves it at the smallest, still 4:3.
  const std::string window = std::to_string(FrameworkTest::XWindowOf(game.Window()));
  ASSERT_EQ(FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(), "windowsize " + window + " 320 240"), 0);
  const Screenshot small = game.ShotUntil([](const Screenshot& s) { return s.Width != 500; });
  Keep(small, "window_fill_smallest");
  EXPECT_EQ(small.Width, 480) << LogTail(log);
  EXPECT_EQ(small.Height, 360);
  EXPECT_TRUE(QuitFromPlay(game, log));
}

// Every size change resets the device; the lights, the material and the render states come
// back with it each time, so the level keeps its brightness.
TEST(WindowApp, TwentyResizesInPlayKeepTheLevelLit) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_lit");
  ASSERT_TRUE(StartPlaying(game, log));
  const Screenshot before = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
  ASSERT_EQ(before.Width, 800);
  const double lit = Brightness(before);
  ASSERT_GT(lit, 0.1);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const int width = 640 + 16 * (i % 10), height = width * 3 / 4;
    ASSERT_EQ(ResizeAndShoot(game, width, height).Width, width) << LogTail(log);
  }
  const Screenshot after = ResizeAndShoot(game, 800, 600);
  ASSERT_EQ(after.Width, 800) << LogTail(log);
  Keep(after, "window_lit_after");
  std::printf("level brightness before 20 resizes %.3f, after %.3f\n", lit, Brightness(after));
  EXPECT_NEAR(Brightness(after), lit, lit * 0.1) << "the level's brightness changed";
  EXPECT_GE(SamePicture(after, before), 0.9);
  EXPECT_TRUE(QuitFromPlay(game, log));
}

// Alt+Enter switches the window mode (to full screen in the menu, back in the options); its
// Enter starts no game in the main menu and changes no volume in the options. A plain Enter
// still does.
TEST(WindowApp, AltEnterInTheMenusIsNoEnter) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_altenter");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.Press("alt+Return"));
  // The screenshot is taken in a pass after the one that saw Alt+Enter.
  ASSERT_GT(game.Shot().Width, 0);
  EXPECT_FALSE(log.Contains("GSGame: level")) << "Alt+Enter started a game" << LogTail(log);
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSMenu::Init"), 1);

  ASSERT_TRUE(game.Press("o"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSOptions::Init"));
  // The options open on "Sound Volume": Enter would take it from 100 to 0.
  ASSERT_TRUE(game.Press("alt+Return"));
  ASSERT_GT(game.Shot().Width, 0);
  // Esc closes the options, then quits from the menu.
  ASSERT_TRUE(game.PressUntilExit("Escape"));
  const std::vector<uint8_t> config = FrameworkTest::ReadBytes(KestrunTest::ConfigPath());
  // After the header, the count and nine bindings: the effects volume, then the music's.
  ASSERT_GE(config.size(), 6u + 4u + 72u + 8u);
  EXPECT_EQ(config[82], 100) << "Alt+Enter changed the effects volume";
  EXPECT_EQ(config[86], 80);

  // Plain Enter in the main menu starts the game.
  TestSupport::LogCapture again;
  KestrunProcess second("window_altenter2");
  ASSERT_TRUE(second.Start(again));
  ASSERT_TRUE(second.Press("Return"));
  EXPECT_TRUE(second.WaitForLog(again, Started("tutdoor"))) << LogTail(again);
  EXPECT_TRUE(QuitFromPlay(second, again));
}

const uint32_t kDefaultKeys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};

// The numbers after "after the switch, " in the newest such line ("WxH"); 0, 0 without.
std::pair<int, int> SwitchedSize(const TestSupport::LogCapture& log) {
  const std::string line = KestrunProcess::LastLine(log, "after the switch, ");
  int width = 0, height = 0;
  const size_t at = line.find("after the switch, ");
  if (at != std::string::npos)
    std::sscanf(line.c_str() + at + 18, "%dx%d", &width, &height);
  return {width, height};
}

// The numbers of passes and frames in the newest line holding text ("... after P passes,
// F frames"); -1, -1 without.
std::pair<int, int> PassesAndFrames(const TestSupport::LogCapture& log, const std::string& text) {
  const std::string line = KestrunProcess::LastLine(log, text);
  int passes = -1, frames = -1;
  const size_t at = line.find(" after ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at + 7, "%d passes, %d frames", &passes, &frames);
  return {passes, frames};
}

// A window of a size that is no display mode (one small screen gave 800 x 587), saved so by
// the last run: Alt+Enter switches to full screen all the same, in the mode the renderer
// lists nearest it (under Xvfb the screen's own), and back to the window at the size it
// had, which is what the configuration keeps at the end. The options' "Toggle Window Mode"
// line does the same.
TEST(WindowApp, AltEnterGoesFullScreenFromAnyWindowSizeAndBack) {
  SKIP_WITHOUT_GAME();
  struct Size {
    int width, height;
  } sizes[] = {{333, 222}, {800, 587}};
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    ASSERT_TRUE(KestrunTest::WriteConfig(
        KestrunTest::FirstRunConfig(kDefaultKeys, uint32_t(size.width), uint32_t(size.height))));
    TestSupport::LogCapture log;
    KestrunProcess game("window_mode_" + name);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Start(log));
    HWND window = game.Window();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // The saved size, or the smallest the window takes.
    const int width = client.right, height = client.bottom;
    EXPECT_EQ(width, std::max(size.width, 480));
    EXPECT_EQ(height, std::max(size.height, 360));
    const Screenshot windowed = game.Shot();
    ASSERT_EQ(windowed.Width, width) << LogTail(log);

    ASSERT_TRUE(game.PressFor(log, "alt+Return", "full screen after the switch")) << game.Failure() << LogTail(log);
    EXPECT_FALSE(log.Contains("Try to set invalid mode")) << LogTail(log);
    const std::pair<int, int> mode = SwitchedSize(log);
    EXPECT_GT(mode.first, 0);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP) << "no full-screen window";
    const Screenshot full = game.ShotUntil([&](const Screenshot& s) { return s.Width == mode.first; });
    Keep(full, "window_mode_full_" + name);
    EXPECT_EQ(full.Width, mode.first) << LogTail(log);
    EXPECT_EQ(full.Height, mode.second);
    EXPECT_GE(BarsBlack(full, PictureIn(full.Width, full.Height)), 0.99);

    ASSERT_TRUE(game.PressFor(log, "alt+Return", "in a window after the switch")) << game.Failure() << LogTail(log);
    EXPECT_EQ(SwitchedSize(log), std::make_pair(width, height));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) << "the window has no frame again";
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    const Screenshot back = game.ShotUntil([&](const Screenshot& s) { return s.Width == width; });
    Keep(back, "window_mode_back_" + name);
    EXPECT_EQ(back.Width, width) << LogTail(log);
    EXPECT_EQ(back.Height, height);
    EXPECT_GE(SamePicture(back, windowed), 0.9) << "not the menu as before the switch";

    // The options' "Toggle Window Mode" does the same, there and back.
    ASSERT_TRUE(game.PressFor(log, "o", "CGSOptions::Init")) << game.Failure();
    ASSERT_TRUE(game.SelectLine(log, "Up", "Toggle Window Mode")) << game.Failure() << LogTail(log);
    ASSERT_TRUE(game.PressFor(log, "Return", "full screen after the switch")) << game.Failure() << LogTail(log);
    EXPECT_EQ(SwitchedSize(log), mode);
    ASSERT_TRUE(game.PressFor(log, "Return", "in a window after the switch")) << game.Failure() << LogTail(log);
    EXPECT_EQ(SwitchedSize(log), std::make_pair(width, height));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    EXPECT_FALSE(log.Contains("Try to set invalid mode")) << LogTail(log);

    // Esc closes the options, then quits from the menu.
    ASSERT_TRUE(game.PressUntilExit("Escape"));
    const std::vector<uint8_t> config = FrameworkTest::ReadBytes(KestrunTest::ConfigPath());
    ASSERT_GE(config.size(), 20u);
    auto u32 = [&](size_t at) {
      return int(config[at] | config[at + 1] << 8 | config[at + 2] << 16 | config[at + 3] << 24);
    };
    // Width, height, format, full screen and the flag close the file.
    EXPECT_EQ(u32(config.size() - 20), width);
    EXPECT_EQ(u32(config.size() - 16), height);
    EXPECT_EQ(u32(config.size() - 8), 0) << "saved as full screen";
  }
}

// The last four u32 of a saved configuration: width, height, format and full screen (the
// flag closes the file).
struct SavedMode {
  int width = -1, height = -1, fullScreen = -1;
};
SavedMode ReadSavedMode() {
  const std::vector<uint8_t> config = FrameworkTest::ReadBytes(KestrunTest::ConfigPath());
  SavedMode saved;
  if (config.size() < 26) return saved;
  auto u32 = [&](size_t at) {
    return int(config[at] | config[at + 1] << 8 | config[at + 2] << 16 | config[at + 3] << 24);
  };
  saved.width = u32(config.size() - 20);
  saved.height = u32(config.size() - 16);
  saved.fullScreen = u32(config.size() - 8);
  return saved;
}

RECT WorkArea() {
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT area;
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) && area.right > area.left) work = area;
  return work;
}

// The window's frame and client area lie on the work area.
testing::AssertionResult OnWorkArea(HWND window) {
  RECT frame;
  if (!GetWindowRect(window, &frame)) return testing::AssertionFailure() << "no window";
  const RECT work = WorkArea();
  if (frame.left < work.left || frame.top < work.top || frame.right > work.right ||
      frame.bottom > work.bottom)
    return testing::AssertionFailure()
           << "window " << frame.left << "," << frame.top << " - " << frame.right << ","
           << frame.bottom << " is not on the work area " << work.left << "," << work.top
           << " - " << work.right << "," << work.bottom;
  return testing::AssertionSuccess();
}

// The window the saved settings bring back, as a player meets it: a window saved on a
// larger screen opens on this one, its title bar and client area in sight, as the largest
// 4:3 picture that fits; an older file that ended in full screen kept the full-screen mode
// where the window's size goes, so its window comes back at 800 x 600 (also when "-w"
// starts it in a window); a saved size that is no display mode starts full screen in the
// nearest mode. Quitting in full screen keeps the window's size for the next start.
TEST(WindowApp, TheSavedWindowComesBackOnTheScreen) {
  SKIP_WITHOUT_GAME();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* name;
    int width, height;
    bool fullScreen;
    const char* arguments;
    // The window: its size exactly (0: the largest 4:3 that fits the work area).
    int windowWidth, windowHeight;
  } cases[] = {
      {"wide", 1920, 1080, false, "", 0, 0},
      {"huge", 5000, 5000, false, "", 0, 0},
      {"oldfull", screenWidth, screenHeight, true, "", 800, 600},
      {"oldfull_w", screenWidth, screenHeight, true, "-w", 800, 600},
      {"nomode", 800, 587, true, "", 800, 587},
  };
  const RECT work = WorkArea();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(KestrunTest::WriteConfig(KestrunTest::FirstRunConfig(
        kDefaultKeys, uint32_t(c.width), uint32_t(c.height), c.fullScreen)));
    KestrunTest::LogOnFailure log;
    KestrunProcess game(std::string("window_saved_") + c.name);
    ASSERT_TRUE(game.Ok());
    game.SetArguments(c.arguments);
    ASSERT_TRUE(game.Start(log));
    HWND window = game.Window();
    const bool startsFull = c.fullScreen && std::string(c.arguments) != "-w";
    EXPECT_FALSE(log.Contains("RenderClass Initialize failed"));
    if (startsFull) {
      EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP) << "not started full screen";
      const Screenshot full = game.Shot();
      EXPECT_EQ(full.Width, screenWidth) << "not the screen's own mode";
      EXPECT_EQ(full.Height, screenHeight);
      ASSERT_TRUE(game.PressFor(log, "alt+Return", "in a window after the switch")) << game.Failure();
    }
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) << "no window frame";
    EXPECT_TRUE(OnWorkArea(window));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    if (c.windowWidth) {
      EXPECT_EQ(client.right, c.windowWidth);
      EXPECT_EQ(client.bottom, c.windowHeight);
    } else {
      // As large as the work area lets it be, in one side at least.
      RECT frame = {0, 0, 0, 0};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
      const int roomWidth = (work.right - work.left) - (frame.right - frame.left);
      const int roomHeight = (work.bottom - work.top) - (frame.bottom - frame.top);
      EXPECT_EQ(client.bottom, client.right * 3 / 4) << client.right << " x " << client.bottom;
      EXPECT_TRUE(client.right == roomWidth || client.right == roomHeight * 4 / 3)
          << client.right << " x " << client.bottom << " in " << roomWidth << " x " << roomHeight;
    }
    const Screenshot shot = game.ShotUntil([&](const Screenshot& s) { return s.Width == client.right; });
    Keep(shot, std::string("window_saved_") + c.name);
    EXPECT_EQ(shot.Width, client.right);
    EXPECT_EQ(shot.Height, client.bottom);
    if (startsFull) {
      ASSERT_TRUE(game.PressFor(log, "alt+Return", "full screen after the switch")) << game.Failure();
    }
    ASSERT_TRUE(game.PressUntilExit("Escape"));
    const SavedMode saved = ReadSavedMode();
    EXPECT_EQ(saved.width, client.right) << "not the window's size";
    EXPECT_EQ(saved.height, client.bottom);
    EXPECT_EQ(saved.fullScreen, startsFull ? 1 : 0);
  }
}

// Minimised (as the window's minimise command does it), the game waits for messages: no
// pass of its main loop runs and no frame is drawn, whatever messages and paint requests
// come meanwhile, and the device is left alone (no "invalid backbuffer size"). Restored,
// it draws the level again.
TEST(WindowApp, MinimisedTheGameRunsNoPassAndLeavesTheDeviceAlone) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_minimised");
  ASSERT_TRUE(StartPlaying(game, log));
  const Screenshot before = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
  ASSERT_EQ(before.Width, 800);
  HWND window = game.Window();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int minimised = KestrunProcess::CountLines(log, "minimised, drawing stops");
    const int restored = KestrunProcess::CountLines(log, "NorvikApp: restored after");
    ASSERT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(game.WaitForLog(log, "minimised, drawing stops", minimised + 1)) << LogTail(log);
    EXPECT_TRUE(IsIconic(window));
    // Each message is handled in a pass of the loop, had it one to run; paint requests
    // would draw a frame each.
    DWORD_PTR result = 0;
    for (int i = 0; i < 40; ++i) {
      InvalidateRect(window, nullptr, FALSE);
      ASSERT_TRUE(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result));
    }
    const std::pair<int, int> atMinimise = PassesAndFrames(log, "minimised, drawing stops");
    ASSERT_TRUE(PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0));
    ASSERT_TRUE(game.WaitForLog(log, "NorvikApp: restored after", restored + 1)) << LogTail(log);
    const std::pair<int, int> atRestore = PassesAndFrames(log, "NorvikApp: restored after");
    ASSERT_GE(atMinimise.first, 0);
    EXPECT_EQ(atRestore.first, atMinimise.first) << "passes ran while minimised";
    EXPECT_EQ(atRestore.second, atMinimise.second) << "frames were drawn while minimised";
    const Screenshot after = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
    Keep(after, "window_minimised_restored");
    ASSERT_EQ(after.Width, 800) << "no frame after the restore" << LogTail(log);
    EXPECT_GT(LevelColours(after), 8u);
  }
  EXPECT_FALSE(log.Contains("invalid backbuffer size")) << LogTail(log);
  EXPECT_FALSE(log.Contains("Failed to Resize3DEnvironment")) << LogTail(log);
  EXPECT_TRUE(QuitFromPlay(game, log));
}

// Three hundred resizes with the console open, in the menu, counted by what the renderer
// holds after each reset. The console's font goes back to the renderer at every resize and
// is made again at the next frame, so a reset finds it there or not, at random; everything
// else is the same at every reset. So each reading is one of two: the rest, or the rest and
// that font with its one page. Anything a reset leaves behind (the old font's page, once)
// would grow the counts hundreds of times over.
TEST(WindowApp, ThreeHundredResizesWithTheConsoleOpenLeaveNothingBehind) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_console");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_GT(game.Shot().Width, 0);
  ASSERT_TRUE(game.Press("F11"));
  ASSERT_TRUE(game.WaitForLog(log, "NorvikApp: console open")) << LogTail(log);
  const int before = KestrunProcess::CountLines(log, kResetLine);
  for (int i = 0; i < 300; ++i) {
    const int width = i % 2 ? 800 : 760, height = i % 2 ? 600 : 570;
    ASSERT_TRUE(ResizeClient(game.Window(), width, height)) << i << LogTail(log);
  }
  ASSERT_TRUE(game.WaitForLog(log, kResetLine, before + 300)) << LogTail(log);
  const std::vector<tHeld> held = HeldAtResets(log);
  ASSERT_GE(held.size(), 300u);
  std::map<tHeld, int> kinds;
  for (const tHeld& h : held) ++kinds[h];
  const tHeld& low = kinds.begin()->first;
  const tHeld withFont = {low.Textures + 1, low.Buffers, low.Fonts + 1};
  std::string seen;
  int others = 0, listed = 0;
  for (const auto& kind : kinds) {
    others += !(kind.first == low) && !(kind.first == withFont);
    if (++listed <= 8)
      seen += "\n  " + std::to_string(kind.second) + " resets holding " + Describe(kind.first);
  }
  if (listed > 8) seen += "\n  and " + std::to_string(listed - 8) + " other readings";
  std::printf("%zu resets:%s\n", held.size(), seen.c_str());
  EXPECT_EQ(others, 0) << "readings other than the two: the first reset held "
                       << Describe(held.front()) << ", the last " << Describe(held.back())
                       << "; seen:" << seen;
  ASSERT_TRUE(game.Press("F11"));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// 2,000 console lines, each setting a key of its own to a value of its own, then one setting
// the effects volume and one listing the registry: every key is listed with its value (the
// console's lines reach the log through "/log:Console"), and the game closes in order with
// the volume in its configuration file.
TEST(WindowApp, TwoThousandConsoleKeysAreTakenAndTheGameClosesWithItsConfiguration) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_console_keys");
  ASSERT_TRUE(game.Ok());
  game.SetArguments("/log:Console");
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "F11", "NorvikApp: console open")) << game.Failure();
  const int keys = 2000;
  auto value = [](int i) { return std::to_string(i * 7 + 3); };
  std::vector<std::string> lines;
  for (int i = 0; i < keys; ++i) lines.push_back("Key" + std::to_string(i) + "=" + value(i));
  // The listing comes after the last key; the line after it says the listing is complete.
  for (const char* line : {"FX.Volume=37", "set", "Listing.Done=1"}) lines.push_back(line);
  // Posted as the typed keys arrive, a line's characters and its Return.
  auto post = [&](WPARAM c) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (PostMessageA(game.Window(), WM_CHAR, c, 0)) return true;
      FrameworkTest::Pump(20);
    }
    return false;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i]) ASSERT_TRUE(post(static_cast<WPARAM>(c))) << "line " << i;
    ASSERT_TRUE(post(13)) << "line " << i;
    if (i % 50 == 0) FrameworkTest::Pump(1);
  }
  ASSERT_TRUE(game.WaitForLog(log, "Listing.Done set to 1", 1, 120000)) << LogTail(log);

  // The registry's listing, "key=value" a line: each key once, with the value its line gave.
  std::map<int, std::string> listed;
  int twice = 0;
  for (const std::string& line : log.Lines()) {
    int key = -1, end = 0;
    if (std::sscanf(line.c_str(), "Key%d=%n", &key, &end) != 1 || end == 0) continue;
    const std::string text = line.substr(static_cast<size_t>(end));
    twice += listed.count(key) != 0;
    listed[key] = text.substr(0, text.find('\n'));
  }
  EXPECT_EQ(twice, 0) << "keys listed more than once";
  int missing = 0, wrong = 0;
  std::string firstMissing, firstWrong;
  for (int i = 0; i < keys; ++i) {
    const auto it = listed.find(i);
    if (it == listed.end()) {
      if (!missing++) firstMissing = "Key" + std::to_string(i);
    } else if (it->second != value(i)) {
      if (!wrong++) firstWrong = "Key" + std::to_string(i) + "=" + it->second;
    }
  }
  EXPECT_EQ(listed.size(), static_cast<size_t>(keys));
  EXPECT_EQ(missing, 0) << "keys not in the registry, the first " << firstMissing;
  EXPECT_EQ(wrong, 0) << "keys with another value, the first " << firstWrong;

  ASSERT_TRUE(game.PressFor(log, "F11", "NorvikApp: console closed", 120000)) << game.Failure();
  PostMessageA(game.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(game.WaitForExit(120000), 0u);
  // The chunk's id and size, the count of key bindings and the bindings, then the volume.
  const std::vector<uint8_t> config = FrameworkTest::ReadBytes(KestrunTest::ConfigPath());
  ASSERT_GE(config.size(), 10u);
  const size_t bindings = config[6] | config[7] << 8 | config[8] << 16 | static_cast<size_t>(config[9]) << 24;
  const size_t at = 10 + 8 * bindings;
  ASSERT_GE(config.size(), at + 4);
  EXPECT_EQ(config[at] | config[at + 1] << 8, 37);
}

// "SwitchRenderer" with a DLL that is not there: the renderer before is started again, says
// the log, and the menu is drawn as before. That is the one drawing, not the configured one:
// after a switch to a second renderer (a copy of Pentarch.dll under another name) a failed
// switch brings the second one back. A good name afterwards still switches.
TEST(WindowApp, AFailedSwitchRendererLeavesTheRendererBeforeDrawing) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_switch_failed");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(CopyFileA(game.Path("Pentarch.dll").c_str(), game.Path("Tallowmere.dll").c_str(), FALSE));
  ASSERT_TRUE(game.Start(log));
  auto type = [&](const std::string& line, const std::string& effect) { return ConsoleLine(game, log, line, effect); };
  auto drawnAsBefore = [&](const Screenshot& menu, const std::string& name) {
    const Screenshot after = game.ShotUntil([&](const Screenshot& s) { return SamePicture(s, menu) >= 0.8; });
    Keep(after, name);
    EXPECT_GT(after.Width, 0) << "no frame after the failed switch (" << name << ")" << LogTail(log);
    EXPECT_GE(SamePicture(after, menu), 0.8) << "the menu is not drawn as before (" << name << ")";
  };

  const Screenshot menu = game.Shot();
  ASSERT_GT(menu.Width, 0);
  ASSERT_TRUE(type("SwitchRenderer Missing.dll",
                   "NorvikApp: SwitchRenderer Missing.dll failed, renderer Pentarch.dll drawing again"));
  EXPECT_EQ(KestrunProcess::CountLines(log, "drawing again"), 1);
  EXPECT_EQ(KestrunProcess::CountLines(log, "NorvikApp: renderer Missing.dll started"), 0);
  drawnAsBefore(menu, "window_switch_failed_menu");

  ASSERT_TRUE(type("SwitchRenderer Tallowmere.dll", "NorvikApp: renderer Tallowmere.dll started"));
  ASSERT_TRUE(ConsoleLine(game, log, "SwitchRenderer Missing.dll",
                          "NorvikApp: SwitchRenderer Missing.dll failed, renderer ", 2));
  EXPECT_EQ(KestrunProcess::LastLine(log, "drawing again"),
            "[Warning]NorvikApp: SwitchRenderer Missing.dll failed, renderer Tallowmere.dll drawing again\n");
  EXPECT_EQ(KestrunProcess::CountLines(log, "drawing again"), 2);
  const std::set<std::string> modules = ModulesOf(game.Process());
  EXPECT_EQ(modules.count("tallowmere.dll"), 1u);
  EXPECT_EQ(modules.count("pentarch.dll"), 0u);
  drawnAsBefore(menu, "window_switch_failed_second");

  ASSERT_TRUE(type("SwitchRenderer Pentarch.dll", "NorvikApp: renderer Pentarch.dll started"));
  const Screenshot good = game.ShotUntil([&](const Screenshot& s) { return SamePicture(s, menu) >= 0.8; });
  EXPECT_GE(SamePicture(good, menu), 0.8);
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// "SwitchRenderer Pentarch.dll" typed into the console, in the menu and then in play: the
// old renderer's buffers, textures and fonts are made again by the new one, so the menu and
// the level are drawn as before (the level lit as before), and Esc still leads out.
TEST(WindowApp, SwitchRendererInTheMenuAndInPlayKeepsDrawing) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("window_switch");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  int switches = 0;
  auto switchRenderer = [&] {
    return ConsoleLine(game, log, "SwitchRenderer Pentarch.dll", "NorvikApp: renderer Pentarch.dll started", ++switches);
  };

  const Screenshot menu = game.Shot();
  ASSERT_GT(menu.Width, 0);
  ASSERT_TRUE(switchRenderer());
  const Screenshot menuAfter = game.Shot();
  ASSERT_GT(menuAfter.Width, 0) << "no frame after the switch in the menu" << LogTail(log);
  Keep(menuAfter, "window_switch_menu");
  EXPECT_GE(SamePicture(menuAfter, menu), 0.8) << "the menu is not drawn as before";

  bool playing = false;
  for (int attempt = 0; attempt < 3 && !playing; ++attempt)
    playing = game.Press("p") && game.WaitForLog(log, Started("tutdoor"), 1, 8000);
  ASSERT_TRUE(playing) << LogTail(log);
  const Screenshot before = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
  ASSERT_GT(LevelColours(before), 8u);
  ASSERT_TRUE(switchRenderer());
  const Screenshot after = game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
  ASSERT_GT(after.Width, 0) << "no frame after the switch in play" << LogTail(log);
  Keep(after, "window_switch_play");
  EXPECT_GT(LevelColours(after), 8u) << "the level is not drawn after the switch";
  std::printf("level brightness before the switch %.3f, after %.3f\n", Brightness(before),
              Brightness(after));
  EXPECT_NEAR(Brightness(after), Brightness(before), Brightness(before) * 0.1);
  EXPECT_GE(SamePicture(after, before), 0.9);
  EXPECT_TRUE(QuitFromPlay(game, log));
}
