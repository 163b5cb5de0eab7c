// The game as a player meets it: the first start shows the main menu over the title level,
// the keys move the selection, the closing screen, the options from the menu and from
// play, a rebound key kept in trevane.cfg, and the first-run configuration written on exit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "KestrunProcess.h"
#include "testsupport/Skip.h"

using KestrunTest::KestrunProcess;
using KestrunTest::LogOnFailure;
using KestrunTest::Screenshot;

namespace {

const uint32_t kDefaultKeys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};

bool IsWhite(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

// A rectangle of the 800 x 600 GUI frame in the shot's pixels.
struct Area {
  int X0, Y0, X1, Y1;
  Area In(const Screenshot& shot) const {
    const double sx = shot.Width / 800.0, sy = shot.Height / 600.0;
    return {int(X0 * sx), int(Y0 * sy), int(X1 * sx), int(Y1 * sy)};
  }
};

// The middle row of the rows holding white text in the area; -1 when none does.
double WhiteTextRow(const Screenshot& shot, const Area& gui) {
  const Area a = gui.In(shot);
  double sum = 0;
  int rows = 0;
  for (int y = a.Y0; y < a.Y1; ++y) {
    int white = 0;
    for (int x = a.X0; x < a.X1; ++x) white += IsWhite(shot.Pixel(x, y));
    if (white >= 3) {
      sum += y;
      ++rows;
    }
  }
  return rows ? sum / rows : -1;
}

int WhitePixels(const Screenshot& shot, const Area& gui) {
  const Area a = gui.In(shot);
  int white = 0;
  for (int y = a.Y0; y < a.Y1; ++y)
    for (int x = a.X0; x < a.X1; ++x) white += IsWhite(shot.Pixel(x, y));
  return white;
}

// The share of the area's pixels brighter than a dark backdrop, 0..1.
double LitShare(const Screenshot& shot, const Area& gui) {
  const Area a = gui.In(shot);
  int lit = 0, all = 0;
  for (int y = a.Y0; y < a.Y1; ++y)
    for (int x = a.X0; x < a.X1; ++x, ++all) {
      const uint32_t p = shot.Pixel(x, y);
      lit += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) > 240;
    }
  return all ? double(lit) / all : 0;
}

// The main menu's lines, inside its frame (200, 400)-(600, 560), where the text goes.
const Area kMenuLines = {260, 420, 540, 540};
const Area kTitle = {20, 100, 780, 227};
// The closing screen's three lines in their band.
const Area kClosingLines = {40, 92, 760, 220};

// The notice line a play that could not load its level leaves in the menu.
const Area kNotice = {100, 340, 700, 372};

// Pixels of the area further than tolerance (in any channel) from colour.
int Differing(const Screenshot& shot, const Area& gui, uint32_t colour, int tolerance) {
  const Area a = gui.In(shot);
  int out = 0;
  for (int y = a.Y0; y < a.Y1; ++y)
    for (int x = a.X0; x < a.X1; ++x) {
      const uint32_t p = shot.Pixel(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) > tolerance) {
          ++out;
          break;
        }
    }
  return out;
}

// Pixels that differ between two shots of the same size inside the area.
int Changed(const Screenshot& a, const Screenshot& b, const Area& gui) {
  const Area r = gui.In(a);
  int out = 0;
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x) out += a.Pixel(x, y) != b.Pixel(x, y);
  return out;
}

// Relative luminance of an sRGB colour, 0..1.
double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
         0.0722 * channel(rgb & 0xFF);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (uint8_t v : bytes) {
    snprintf(b, sizeof b, "%02X ", v);
    out += b;
  }
  return out;
}

// Each case starts the game fresh (no configuration) in a folder of its own.
class KestrunApp : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = KestrunProcess::Missing();
    if (!missing.empty()) SKIP_MISSING(missing);
    KestrunProcess::DeleteConfig();
  }
  // True once the main menu is up.
  bool StartGame(const std::string& folder, const std::vector<std::string>& leaveOut = {}) {
    game = std::make_unique<KestrunProcess>(folder, leaveOut);
    return game->Ok() && game->Start(log);
  }
  // What the game wrote to trevane.cfg, against the first-run file with these keys.
  void ExpectConfig(const uint32_t keys[9]) {
    EXPECT_EQ(Hex(FrameworkTest::ReadBytes(KestrunTest::ConfigPath())),
              Hex(KestrunTest::FirstRunConfig(keys)));
  }

  LogOnFailure log;
  std::unique_ptr<KestrunProcess> game;
};

TEST_F(KestrunApp, FirstStartMenuSelectionClosingScreenAndQuit) {
  ASSERT_TRUE(StartGame("kestrun_first")) << "no main menu";

  // The first line is lit once its highlight has faded in.
  Screenshot menu =
      game->ShotUntil([](const Screenshot& s) { return WhiteTextRow(s, kMenuLines) >= 0; });
  // A first start runs at the screens' own size, so nothing is cut off.
  ASSERT_EQ(menu.Width, 800);
  ASSERT_EQ(menu.Height, 600);
  const double first = WhiteTextRow(menu, kMenuLines);
  ASSERT_GE(first, 0) << "no lit menu line";
  // The title picture fills its band: its letters light a good part of it.
  EXPECT_GT(LitShare(menu, kTitle), 0.2);

  // Down lights the next line, and from the last it wraps to the first.
  double previous = first;
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(game->PressFor(log, "Down", "TextMenu: ")) << game->Failure();
    Screenshot next = game->ShotUntil(
        [&](const Screenshot& s) { return WhiteTextRow(s, kMenuLines) > previous + 10; });
    const double row = WhiteTextRow(next, kMenuLines);
    EXPECT_GT(row, previous + 10) << "step " << step;
    previous = row;
  }
  ASSERT_TRUE(game->PressFor(log, "Down", "TextMenu: Play Game selected")) << game->Failure();
  Screenshot wrapped = game->ShotUntil([&](const Screenshot& s) {
    const double row = WhiteTextRow(s, kMenuLines);
    return row >= 0 && row < first + 5;
  });
  EXPECT_NEAR(WhiteTextRow(wrapped, kMenuLines), first, 5);

  // D: the closing screen with its white lines; Return goes back to the menu.
  ASSERT_TRUE(game->PressFor(log, "d", "CGSDone::Init")) << game->Failure();
  Screenshot closing =
      game->ShotUntil([](const Screenshot& s) { return WhitePixels(s, kClosingLines) > 200; });
  EXPECT_GT(WhitePixels(closing, kClosingLines), 200);
  EXPECT_EQ(WhitePixels(closing, kMenuLines), 0) << "the menu is gone";
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSMenu::Init")) << game->Failure();

  // Esc in the menu quits; the configuration holds the first-run settings.
  EXPECT_TRUE(game->PressUntilExit("Escape"));
  ExpectConfig(kDefaultKeys);
  EXPECT_FALSE(log.Contains("[Error]")) << "errors were logged";
}

TEST_F(KestrunApp, JumpReboundInTheOptionsIsKeptInTheConfiguration) {
  ASSERT_TRUE(StartGame("kestrun_rebind"));
  // Each press waits until the game has taken it: a press of a burst that falls in the
  // same pass as the one before would be seen once for two.
  ASSERT_TRUE(game->PressFor(log, "Down", "TextMenu: Options selected")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSOptions::Init from the menu")) << game->Failure();
  // The options' frame over the menu, its first line lit: 13 lines centred in 40..560.
  const Area optionLines = {100, 60, 700, 540};
  Screenshot options =
      game->ShotUntil([&](const Screenshot& s) { return WhiteTextRow(s, optionLines) >= 0; });
  EXPECT_GT(WhiteTextRow(options, optionLines), 120);
  EXPECT_LT(WhiteTextRow(options, optionLines), 170);
  // From the menu the list starts with the sound volume: Jump is the ninth line.
  for (int line = 2; line <= 9; ++line)
    ASSERT_TRUE(game->PressFor(log, "Down", "TextMenu: ")) << "line " << line << game->Failure();
  ASSERT_EQ(KestrunProcess::LastLine(log, "TextMenu: "), "TextMenu: Jump: Left Ctrl selected\n");
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSOptions: Jump: Press Key")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "j", "CGSOptions: key bound, Jump: J")) << game->Failure();
  // Esc leaves the options, then quits from the menu.
  EXPECT_TRUE(game->PressUntilExit("Escape"));
  uint32_t keys[9];
  std::copy(kDefaultKeys, kDefaultKeys + 9, keys);
  keys[6] = 36;  // J
  ExpectConfig(keys);
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSMenu::Init"), 1) << "the menu was never replaced";
}

// Alt+Enter while a line waits for its key switches the window mode (under Xvfb the switch
// to full screen fails and the game stays in its window) and binds nothing: the line waits
// on and takes the next key; Left Alt is in no binding the game keeps.
TEST_F(KestrunApp, AltEnterWhileTheJumpLineWaitsBindsNoAlt) {
  ASSERT_TRUE(StartGame("kestrun_rebind_alt"));
  ASSERT_TRUE(game->PressFor(log, "o", "CGSOptions::Init from the menu")) << game->Failure();
  ASSERT_TRUE(game->SelectLine(log, "Down", "Jump: Left Ctrl")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSOptions: Jump: Press Key")) << game->Failure();
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(game->PressFor(log, "alt+Return", " after the switch")) << game->Failure();
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSOptions: key bound"), 0)
      << KestrunProcess::LastLine(log, "CGSOptions: key bound");
  ASSERT_TRUE(game->PressFor(log, "j", "CGSOptions: key bound, Jump: J")) << game->Failure();
  EXPECT_EQ(KestrunProcess::CountLines(log, "Left Alt"), 0)
      << KestrunProcess::LastLine(log, "Left Alt");
  EXPECT_TRUE(game->PressUntilExit("Escape"));
  // The header, the count and the nine bindings as the first run's, with J for Jump.
  uint32_t keys[9];
  std::copy(kDefaultKeys, kDefaultKeys + 9, keys);
  keys[6] = 36;
  const std::vector<uint8_t> expected = KestrunTest::FirstRunConfig(keys);
  const std::vector<uint8_t> config = FrameworkTest::ReadBytes(KestrunTest::ConfigPath());
  ASSERT_GE(config.size(), 82u);
  EXPECT_EQ(Hex(std::vector<uint8_t>(config.begin() + 6, config.begin() + 82)),
            Hex(std::vector<uint8_t>(expected.begin() + 6, expected.begin() + 82)));
}

TEST_F(KestrunApp, PlayFromTheMenuAndEscapeInPlayOpensTheOptionsWithResumeGame) {
  ASSERT_TRUE(StartGame("kestrun_play"));
  // "Play Game" is the first line.
  ASSERT_TRUE(game->PressFor(log, "Return", "GSGame: level tutdoor started"))
      << "play did not start: " << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Escape", "CGSOptions::Init with Resume Game")) << game->Failure();
  // Resume returns to the level: Esc there opens the options again.
  ASSERT_TRUE(game->PressFor(log, "Return", "GSGame: level tutdoor resumed")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Escape", "CGSOptions::Init with Resume Game")) << game->Failure();
  // Up wraps to "Back to Main Menu".
  ASSERT_TRUE(game->PressFor(log, "Up", "TextMenu: Back to Main Menu selected")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSMenu::Init")) << game->Failure();
  // P plays straight from the menu.
  ASSERT_TRUE(game->PressFor(log, "p", "GSGame: level tutdoor started")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Escape", "CGSOptions::Init with Resume Game")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Up", "TextMenu: Back to Main Menu selected")) << game->Failure();
  ASSERT_TRUE(game->PressFor(log, "Return", "CGSMenu::Init")) << game->Failure();
  EXPECT_TRUE(game->PressUntilExit("Escape"));
}

TEST_F(KestrunApp, TheOptionsPanelHidesTheMenuUnderItAndLeavesTheRestInSight) {
  ASSERT_TRUE(StartGame("kestrun_panel"));
  const Screenshot menu =
      game->ShotUntil([](const Screenshot& s) { return WhiteTextRow(s, kMenuLines) >= 0; });
  ASSERT_GT(menu.Width, 0);
  ASSERT_TRUE(game->Press("o"));
  ASSERT_TRUE(game->WaitForLog(log, "CGSOptions::Init from the menu"));
  // The panel (40, 40)-(760, 560) with "Sound Volume 100%" selected, white, near its top.
  const Area optionLines = {200, 72, 600, 528};
  const Screenshot options = game->ShotUntil([&](const Screenshot& s) {
    return WhiteTextRow(s, optionLines) >= 0 && WhiteTextRow(s, optionLines) < 300;
  });
  ASSERT_GT(options.Width, 0);
  ASSERT_EQ(options.Width, menu.Width);
  // Beside the options' lines and over the menu's frame (200, 400)-(600, 560): nothing but
  // the panel's face, where the menu showed its frame.
  const Area overMenu[] = {{80, 400, 240, 520}, {560, 400, 720, 520}};
  const uint32_t face = options.Pixel(overMenu[0].In(options).X0, overMenu[0].In(options).Y0);
  for (const Area& a : overMenu) {
    EXPECT_EQ(Differing(options, a, face, 12), 0) << "the menu shows through the panel";
    EXPECT_GT(Differing(menu, a, face, 12), 100) << "the menu's frame was there before";
  }
  // Black and white lines both read on the face.
  const double l = Luminance(face);
  EXPECT_GE((l + 0.05) / 0.05, 3.0) << std::hex << face;
  EXPECT_GE(1.05 / (l + 0.05), 3.0) << std::hex << face;
  // Around the panel the menu's screen stays as it was.
  const Area around[] = {{0, 0, 36, 600}, {764, 0, 800, 600}, {0, 564, 800, 600}};
  for (const Area& a : around) {
    const Area r = a.In(options);
    EXPECT_LT(Changed(menu, options, a), (r.X1 - r.X0) * (r.Y1 - r.Y0) / 50);
  }
  EXPECT_GT(LitShare(options, {0, 0, 36, 600}) + LitShare(options, {764, 0, 800, 600}), 0.0)
      << "the title level is in sight beside the panel";
  EXPECT_TRUE(game->PressUntilExit("Escape"));
}

// Without its level file, a play goes back to the menu, whose line names the level.
class MissingLevel : public KestrunApp {
 protected:
  // keys: pressed once the first level plays ("" when it cannot).
  void Run(const char* folder, const char* missing, const char* keys, const std::string& notice) {
    ASSERT_TRUE(StartGame(folder, {missing}));
    ASSERT_FALSE(KestrunTest::Exists(game->Path(missing)));
    const Screenshot before =
        game->ShotUntil([](const Screenshot& s) { return WhiteTextRow(s, kMenuLines) >= 0; });
    ASSERT_GT(before.Width, 0);
    EXPECT_EQ(WhitePixels(before, kNotice), 0) << "no line before a play";
    ASSERT_TRUE(game->Press("p"));
    if (*keys) {
      ASSERT_TRUE(game->WaitForLog(log, "GSGame: level tutdoor started"));
      ASSERT_TRUE(game->Press(keys));
    }
    ASSERT_TRUE(game->WaitForLog(log, "CGSMenu: " + notice));
    ASSERT_TRUE(game->WaitForLog(log, "CGSMenu::Init", 2));
    // The new menu fades its selected line in.
    const Screenshot after = game->ShotUntil([](const Screenshot& s) {
      return WhitePixels(s, kNotice) > 40 && WhiteTextRow(s, kMenuLines) >= 0;
    });
    EXPECT_GT(WhitePixels(after, kNotice), 40) << "the menu names the missing level";
    EXPECT_GE(WhiteTextRow(after, kMenuLines), 0) << "and the menu is there to go on";
    EXPECT_TRUE(game->PressUntilExit("Escape"));
  }
};

TEST_F(MissingLevel, TheFirstLevelOnPlay) {
  Run("kestrun_no_first", "data\\tutdoor.dat", "", "Level \"tutdoor\" is missing");
}

// N in play goes on along the chain as the door does.
TEST_F(MissingLevel, TheNextLevelAfterTheFirst) {
  Run("kestrun_no_next", "data\\climb.dat", "n", "Level \"climb\" is missing");
}

}  // namespace
