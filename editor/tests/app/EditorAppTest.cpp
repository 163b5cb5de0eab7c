// The editor in the real game under Wine, used as a level designer uses it: E in the menu,
// clicks in the level view and on the dialog, a face and a unit chosen by mouse, a layer
// added, a level saved and read back, a test play and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "../../../game/tests/app/KestrunProcess.h"
#include "game/KestrunRules.h"
#include "game/Level.h"
#include "../EditorProjection.h"
#include "testsupport/Skip.h"

using namespace KestrunTest;

namespace {

// The frame pixel of a ground point seen from the editor's start camera.
void ScreenOf(float wx, float wy, int& mx, int& my) {
  const float eye[3] = {7.46875f, 3.46875f, 1.8f}, target[3] = {7.46875f, 0.46875f, 0.0f};
  const float up[3] = {0.0f, 0.0f, 3.0f};
  EditorCamera::ScreenOf(eye, target, up, wx, wy, mx, my);
}

// The value after "prefix" in the newest log line that holds it.
std::string LastValue(const TestSupport::LogCapture& log, const std::string& prefix) {
  std::string value;
  for (const std::string& line : log.Lines()) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) value = line.substr(at + prefix.size());
  }
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

class EditorApp : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = KestrunProcess::Missing();
    if (!missing.empty()) SKIP_MISSING(missing);
    KestrunProcess::DeleteConfig();
  }
  // A left click at a frame pixel of the game's window. The move and the click reach the
  // GUI in their order, however many fall in one pass; what the click does is waited for
  // by the caller.
  bool Click(KestrunProcess& game, int x, int y) {
    const unsigned long window = FrameworkTest::XWindowOf(game.Window());
    if (!window) return false;
    const std::string w = std::to_string(window);
    return FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(),
                                     "mousemove --window " + w + " " + std::to_string(x) + " " +
                                         std::to_string(y) + " click 1") == 0;
  }
  bool Type(KestrunProcess& game, const std::string& text) {
    const unsigned long window = FrameworkTest::XWindowOf(game.Window());
    return FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(),
                                     "windowfocus --sync " + std::to_string(window) +
                                         " type --delay 80 " + text) == 0;
  }
  // Opens the combo box whose top left is (x, y) in the dialog and clicks its row-th item,
  // until the line that choice logs comes (choosing the same row again changes nothing).
  bool ChooseInCombo(KestrunProcess& game, TestSupport::LogCapture& log, int x, int y, int row,
                     const std::string& expectLine) {
    // The box and its rows are 20 pixels high; the list opens right under the box.
    const int rowHeight = 20;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = KestrunProcess::CountLines(log, expectLine);
      if (!Click(game, 600 + x + 128, y + 9)) return false;  // the drop button at the right end
      if (!Click(game, 600 + x + 40, y + 20 + rowHeight * row + rowHeight / 2)) return false;
      if (game.WaitForLog(log, expectLine, before + 1, 20000)) return true;
    }
    return false;
  }
  // Types name into the level-name box (after erase BackSpaces), saves, and reads the saved
  // file back into level.
  testing::AssertionResult SaveAs(KestrunProcess& game, TestSupport::LogCapture& log,
                                  const std::string& name, int erase, Level& level) {
    if (!Click(game, 600 + 120, 16)) return testing::AssertionFailure() << "no click on the name box";
    for (int i = 0; i < erase; ++i)
      if (!game.Press("BackSpace")) return testing::AssertionFailure() << "BackSpace not pressed";
    if (!Type(game, name)) return testing::AssertionFailure() << name << " not typed";
    if (!Click(game, 600 + 90, 41)) return testing::AssertionFailure() << "no click on Save";
    if (!game.WaitForLog(log, "saved level " + name))
      return testing::AssertionFailure() << "no \"saved level " << name << "\" line";
    KestrunRules rules;
    rules.RegisterGameTypes();
    const std::vector<uint8_t> saved = FrameworkTest::ReadBytes(game.Path("data\\" + name + ".dat"));
    if (!level.LoadFromMemory(saved.data(), saved.size()))
      return testing::AssertionFailure() << name << ".dat does not load";
    return testing::AssertionSuccess();
  }
  // The 10-wide test level with the one tile of the given face and the player at (5, 1).
  static void ExpectThePlayersTile(const Level& level, const std::string& face) {
    ASSERT_EQ(level.Width, 10);
    ASSERT_EQ(level.GetStack(5, 1)->size(), 1u);
    EXPECT_EQ((*level.GetStack(5, 1))[0].Top, face);
    EXPECT_EQ((*level.GetStack(5, 1))[0].UnitType, "player");
  }
};

// In a window of another shape the editor's 800 x 600 picture stands between black bars
// (its own clear colour is yellow): a click on the ground and one on the dialog reach what
// is drawn under the mouse, through the picture's rectangle, and a click in a bar reaches
// nothing. Esc with unsaved work warns before it leaves, and nothing is kept for the next
// visit.
TEST_F(EditorApp, ClicksInAPictureBetweenBarsReachWhatIsDrawnThere) {
  TestSupport::LogCapture log;
  KestrunProcess game("EditorBars");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  ASSERT_EQ(game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; }).Width, 800);
  const std::string window = std::to_string(FrameworkTest::XWindowOf(game.Window()));
  ASSERT_EQ(FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(), "windowsize " + window + " 1200 500"), 0);
  const Screenshot shot = game.ShotUntil([](const Screenshot& s) { return s.Width == 1200; });
  ASSERT_EQ(shot.Width, 1200);
  ASSERT_EQ(shot.Height, 500);
  // The 667 x 500 picture from x 266: bars black on both sides, the view yellow inside.
  for (int y : {10, 250, 490}) {
    EXPECT_EQ(shot.Pixel(100, y), 0u) << y;
    EXPECT_EQ(shot.Pixel(1100, y), 0u) << y;
  }
  EXPECT_EQ(shot.Pixel(266 + 300 * 667 / 800, 580 * 500 / 600), 0xFFFF00u);
  auto frameX = [](int x) { return 266 + x * 667 / 800; };
  auto frameY = [](int y) { return y * 500 / 600; };

  int mx, my;
  ScreenOf(5.5f, 1.5f, mx, my);
  bool picked = false;
  for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
    ASSERT_TRUE(Click(game, frameX(mx), frameY(my)));
    picked = game.WaitForLog(log, "CGSEdit cell 5,1: 0 layers", 1, 20000);
  }
  ASSERT_TRUE(picked) << LastValue(log, "CGSEdit cell ");
  ASSERT_TRUE(Click(game, frameX(600 + 124 + 34), frameY(170 + 10)));
  EXPECT_TRUE(game.WaitForLog(log, "CGSEdit added layer 0 at 5,1"));

  // With the view picking (a click there gives it the keys), a click in the black bar left
  // of the picture picks nothing, though the ground cell (3, 1) lies beyond the picture's
  // edge there; the click after it, on the view, is the next pick.
  auto pickAt = [&](float wx, float wy, const std::string& line) {
    int x, y;
    ScreenOf(wx, wy, x, y);
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!Click(game, frameX(x), frameY(y))) return false;
      if (game.WaitForLog(log, line, 1, 20000)) return true;
    }
    return false;
  };
  ASSERT_TRUE(pickAt(6.5f, 1.5f, "CGSEdit cell 6,1: 0 layers")) << LastValue(log, "CGSEdit cell ");
  ScreenOf(3.5f, 1.5f, mx, my);
  ASSERT_LT(mx, 0) << "the cell lies left of the picture";
  ASSERT_GT(frameX(mx), 0);
  ASSERT_TRUE(Click(game, frameX(mx), frameY(my)));
  ASSERT_TRUE(pickAt(7.5f, 1.5f, "CGSEdit cell 7,1: 0 layers")) << LastValue(log, "CGSEdit cell ");
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSEdit cell 3,1"), 0) << "the click in the bar picked";

  // With the focus in the name box Esc only leaves the box; with the work unsaved the next
  // Esc says so in the status line and the editor stays; the one after leaves.
  ASSERT_TRUE(Click(game, frameX(600 + 120), frameY(16)));
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSEdit: Esc left the box 1")) << game.Failure();
  ASSERT_TRUE(game.PressFor(log, "Escape", "Unsaved changes: Esc again leaves without saving")) << game.Failure();
  auto statusDark = [&](const Screenshot& s) {
    int dark = 0;
    // Inside the label's border.
    for (int y = frameY(502); y < frameY(592); ++y)
      for (int x = frameX(609); x < frameX(796); ++x) dark += (s.Pixel(x, y) & 0xFF) < 0x60;
    return dark;
  };
  const Screenshot warned = game.ShotUntil([&](const Screenshot& s) { return s.Width == 1200 && statusDark(s) > 40; });
  ASSERT_EQ(warned.Width, 1200);
  EXPECT_GT(statusDark(warned), 40) << "the warning is written in the dialog";
  EXPECT_EQ(warned.Pixel(frameX(300), frameY(580)), 0xFFFF00u) << "the editor's view stays";
  EXPECT_EQ(KestrunProcess::CountLines(log, "CGSMenu::Init"), 1);
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.WaitForLog(log, "CGSEdit: Esc leaves the editor without saving"));

  // E opens a fresh level: the cell edited before is empty.
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  ScreenOf(5.5f, 1.5f, mx, my);
  picked = false;
  for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
    ASSERT_TRUE(Click(game, frameX(mx), frameY(my)));
    picked = game.WaitForLog(log, "CGSEdit cell 5,1: 0 layers", 2, 20000);
  }
  ASSERT_TRUE(picked) << LastValue(log, "CGSEdit cell ");
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

TEST_F(EditorApp, ADesignerEditsSavesTestPlaysAndComesBack) {
  TestSupport::LogCapture log;
  KestrunProcess game("EditorApp");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();

  // The dialog right of x 600 in its face colour, the view left of it in yellow.
  Screenshot shot = game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; });
  ASSERT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Pixel(300, 580), 0xFFFF00u);
  EXPECT_EQ(shot.Pixel(603, 300), 0xD4D0C8u);

  // A click on the ground in cell (5, 1) moves the cursor there.
  int mx, my;
  ScreenOf(5.5f, 1.5f, mx, my);
  ASSERT_LT(mx, 600);
  bool picked = false;
  for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
    ASSERT_TRUE(Click(game, mx, my));
    picked = game.WaitForLog(log, "CGSEdit cell 5,1: 0 layers", 1, 20000);
  }
  ASSERT_TRUE(picked) << LastValue(log, "CGSEdit cell ");

  // Add a layer, then a face and a unit chosen with the mouse.
  ASSERT_TRUE(Click(game, 600 + 124 + 34, 170 + 10));
  ASSERT_TRUE(game.WaitForLog(log, "CGSEdit added layer 0 at 5,1"));
  ASSERT_TRUE(ChooseInCombo(game, log, 58, 242, 1, "CGSEdit face 20 of 5,1 layer 0: Tile."));
  const std::string face = LastValue(log, "CGSEdit face 20 of 5,1 layer 0: ");
  // Row 3 of the unit list: "", door, guard, player.
  ASSERT_TRUE(ChooseInCombo(game, log, 58, 378, 3, "CGSEdit unit of 5,1 layer 0: player"));

  // The posts stand on the picked cell's corners: the mark's red ones over the cursor's
  // (a click puts both on the cell), brightest at the foot.
  shot = game.Shot();
  ASSERT_EQ(shot.Width, 800);
  int red = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      const uint32_t p = shot.Pixel(x, y);
      red += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
    }
  EXPECT_GT(red, 100);

  // Name the level and save it.
  Level level;
  ASSERT_TRUE(SaveAs(game, log, "edtest", 0, level));
  ExpectThePlayersTile(level, face);

  // Test play: the play state runs the saved level; Menu comes back to the editor.
  ASSERT_TRUE(Click(game, 600 + 160, 41));
  ASSERT_TRUE(game.WaitForLog(log, "GSGame: level edtest started"));
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSEdit::OnResume back in the editor")) << game.Failure();

  // The level is as it was: saved again under another name, the same bytes.
  ASSERT_TRUE(Click(game, 600 + 120, 16));
  ASSERT_TRUE(Type(game, "2"));
  ASSERT_TRUE(Click(game, 600 + 90, 41));
  ASSERT_TRUE(game.WaitForLog(log, "saved level edtest2"));
  EXPECT_EQ(FrameworkTest::ReadBytes(game.Path("data\\edtest2.dat")),
            FrameworkTest::ReadBytes(game.Path("data\\edtest.dat")));

  // Esc leaves for the menu; Esc there quits.
  ASSERT_TRUE(game.PressFor(log, "Escape", "CGSMenu::Init")) << game.Failure();
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace

namespace {

// Pixels of the frame with exactly that colour, inside x0 <= x < x1.
int CountColour(const Screenshot& shot, uint32_t colour, int x0, int x1) {
  int n = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = x0; x < x1; ++x) n += shot.Pixel(x, y) == colour;
  return n;
}

TEST_F(EditorApp, AFailedLoadKeepsTheWorkAndATestPlayLooksLikePlay) {
  TestSupport::LogCapture log;
  KestrunProcess game("EditorPlay");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.Press("e"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSEdit::Init editor"));
  game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; });

  // A tile with a face and the player on it at (5, 1).
  int mx, my;
  ScreenOf(5.5f, 1.5f, mx, my);
  bool picked = false;
  for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
    Click(game, mx, my);
    picked = game.WaitForLog(log, "CGSEdit cell 5,1: 0 layers", 1, 3000);
  }
  ASSERT_TRUE(picked);
  ASSERT_TRUE(Click(game, 600 + 124 + 34, 170 + 10));
  ASSERT_TRUE(game.WaitForLog(log, "CGSEdit added layer 0 at 5,1"));
  ASSERT_TRUE(ChooseInCombo(game, log, 58, 242, 1, "CGSEdit face 20 of 5,1 layer 0: Tile."));
  const std::string face = LastValue(log, "CGSEdit face 20 of 5,1 layer 0: ");
  ASSERT_TRUE(ChooseInCombo(game, log, 58, 378, 3, "CGSEdit unit of 5,1 layer 0: player"));

  // Loading a name without a file keeps all of it and says why in the dialog.
  ASSERT_TRUE(Click(game, 600 + 120, 16));
  ASSERT_TRUE(Type(game, "nosuch"));
  ASSERT_TRUE(Click(game, 600 + 34, 41));
  ASSERT_TRUE(game.WaitForLog(log, "Not loaded: no file data/nosuch.dat; the level being edited is kept"));
  // The status line shows dark text on the dialog's face.
  Screenshot shot = game.ShotUntil([](const Screenshot& s) {
    int dark = 0;
    for (int y = 500; y < 594; ++y)
      for (int x = 606; x < 794; ++x) dark += (s.Pixel(x, y) & 0xFF) < 0x60;
    return dark > 40;
  });
  ASSERT_EQ(shot.Width, 800);
  int dark = 0;
  for (int y = 500; y < 594; ++y)
    for (int x = 606; x < 794; ++x) dark += (shot.Pixel(x, y) & 0xFF) < 0x60;
  EXPECT_GT(dark, 40) << "the reason is written in the dialog";

  // Saved under a name of its own: the tile and the player are still there.
  Level level;
  ASSERT_TRUE(SaveAs(game, log, "edplay", 6, level));
  ExpectThePlayersTile(level, face);

  // Test play: the whole 800 pixels are the play's, on its own black, not the editor's yellow.
  ASSERT_TRUE(Click(game, 600 + 160, 41));
  ASSERT_TRUE(game.WaitForLog(log, "GSGame: level edplay started"));
  shot = game.ShotUntil([](const Screenshot& s) {
    return CountColour(s, 0xD4D0C8, 600, 800) < 200 && CountColour(s, 0xFFFF00, 0, 800) == 0;
  });
  ASSERT_EQ(shot.Width, 800);
  EXPECT_LT(CountColour(shot, 0xD4D0C8, 600, 800), 200) << "no dialog over the right 200 pixels";
  EXPECT_EQ(CountColour(shot, 0xFFFF00, 0, 800), 0) << "no yellow sky";
  EXPECT_GT(CountColour(shot, 0x000000, 600, 800), 200 * 300) << "the play's black sky right of 600";
  EXPECT_EQ(shot.Pixel(799, 0), 0x000000u);

  // Back with the Menu key: the editor's view, dialog and yellow again.
  ASSERT_TRUE(game.Press("Escape"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSEdit::OnResume back in the editor"));
  shot = game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00 && s.Pixel(603, 300) == 0xD4D0C8; });
  EXPECT_EQ(shot.Pixel(300, 580), 0xFFFF00u);
  EXPECT_EQ(shot.Pixel(603, 300), 0xD4D0C8u);

  // Shift+Left with the y box emptied moves the x box only: the y box stays empty.
  ASSERT_TRUE(Click(game, 600 + 160, 156));
  ASSERT_TRUE(game.Press("End BackSpace BackSpace"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSEdit cell 5,0: 0 layers"));
  // A Ctrl-click in the view gives it the keys and moves only the mark.
  const unsigned long window = FrameworkTest::XWindowOf(game.Window());
  ASSERT_EQ(FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(),
                                      "mousemove --window " + std::to_string(window) + " " + std::to_string(mx) +
                                          " " + std::to_string(my) +
                                          " sleep 0.15 keydown ctrl sleep 0.1 click 1 sleep 0.1 keyup ctrl sleep 0.15"),
            0);
  bool moved = false;
  for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
    game.Press("shift+Left");
    moved = game.WaitForLog(log, "CGSEdit cursor boxes \"4\", \"\"", 1, 3000);
  }
  EXPECT_TRUE(moved) << LastValue(log, "CGSEdit cursor boxes ");

  ASSERT_TRUE(game.Press("Escape"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSMenu::Init", 2));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace

namespace {

// Share of the view's lower half (the ground in front of the camera) that is not the
// editor's yellow sky.
double GroundShare(const Screenshot& shot) {
  int ground = 0, all = 0;
  for (int y = 320; y < 600; y += 2)
    for (int x = 0; x < 600; x += 2) {
      ++all;
      ground += shot.Pixel(x, y) != 0xFFFF00u;
    }
  return all ? double(ground) / all : 0.0;
}

// The cell the newest "CGSEdit cell x,y" line names; false when there is none.
bool LastPicked(const TestSupport::LogCapture& log, int& x, int& y) {
  const std::string value = LastValue(log, "CGSEdit cell ");
  return std::sscanf(value.c_str(), "%d,%d", &x, &y) == 2;
}

// A level larger than many of the editor's chunks, grass on every cell, panned to from its
// near corner to its far one: every step shows ground in front of the camera, so no chunk
// in view is left out of the drawing.
TEST_F(EditorApp, ABigLevelShowsItsTilesFromCornerToCorner) {
  TestSupport::LogCapture log;
  KestrunProcess game("EditorBig");
  ASSERT_TRUE(game.Ok());
  {
    KestrunRules rules;
    rules.RegisterGameTypes();
    const tLevelTile grass = rules.GetTileTypes().at("Floor.Grass");
    Level level;
    level.Resize(64, 64);
    for (TileStack& stack : level.Cells) stack.push_back(grass);
    level.Title = "Big";
    const std::vector<unsigned char> bytes = level.ToBytes();
    FILE* file = std::fopen(game.Path("data\\edbig.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; });
  ASSERT_TRUE(Click(game, 600 + 120, 16));
  ASSERT_TRUE(Type(game, "edbig"));
  ASSERT_TRUE(Click(game, 600 + 34, 41));
  ASSERT_TRUE(game.WaitForLog(log, "Loaded edbig (64 x 64)"));

  // A pick in front of the camera tells where it looks; the keys pan it in short holds
  // (the pan speed is per second of frames, however slow the machine is), right and down
  // towards the far corner, until the picked cell is near it.
  const unsigned long window = FrameworkTest::XWindowOf(game.Window());
  const std::string w = std::to_string(window);
  auto pick = [&](int& x, int& y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = KestrunProcess::CountLines(log, "CGSEdit cell ");
      if (!Click(game, 300, 470)) return false;
      if (game.WaitForLog(log, "CGSEdit cell ", before + 1, 10000)) return LastPicked(log, x, y);
    }
    return false;
  };
  // The first click in the view gives it the keys; the camera of the load is derived again
  // from then on, so the pick that counts comes after the ground shows.
  ASSERT_TRUE(Click(game, 300, 470));
  Screenshot shot = game.ShotUntil([](const Screenshot& s) { return GroundShare(s) > 0.95; });
  int x = 0, y = 0;
  ASSERT_TRUE(pick(x, y));
  EXPECT_GT(GroundShare(shot), 0.95) << "at the near corner, picked " << x << "," << y;
  // A stalled frame on a busy machine can carry the camera past the far edge (its pan is
  // per second of frames): a pick off the grid logs nothing, and the keys then go back.
  std::vector<std::string> seen;
  std::string last;
  bool reached = false, known = true;
  for (int step = 0; step < 80 && !reached; ++step) {
    std::string keys;
    if (!known) {
      keys = last == " keydown Right" ? " keydown Left" : last == " keydown Down" ? " keydown Up" : " keydown Left keydown Up";
    } else {
      if (x < 52) keys += " keydown Right";
      if (x > 60) keys += " keydown Left";
      if (y < 52) keys += " keydown Down";
      if (y > 60) keys += " keydown Up";
    }
    std::string ups = keys;
    for (size_t at = ups.find("keydown"); at != std::string::npos; at = ups.find("keydown", at))
      ups.replace(at, 7, "keyup");
    ASSERT_EQ(FrameworkTest::RunXdotool(FrameworkTest::FindXdotool(),
                                        "mousemove --window " + w + " 300 470" + keys + " sleep 0.1" + ups),
              0);
    if (known) last = keys;
    known = pick(x, y);
    if (!known) continue;
    // Wherever the camera is over the level, the ground in front of it is drawn.
    if (x >= 0 && y >= 0 && x < 60 && y < 60) {
      shot = game.ShotUntil([](const Screenshot& s) { return GroundShare(s) > 0.95; });
      EXPECT_GT(GroundShare(shot), 0.95) << "picked " << x << "," << y;
    }
    seen.push_back(std::to_string(x) + "," + std::to_string(y));
    reached = x >= 52 && x <= 60 && y >= 52 && y <= 60;
  }
  ASSERT_TRUE(reached) << "the far corner was not reached; last picked " << (seen.empty() ? "none" : seen.back());

  ASSERT_TRUE(game.Press("Escape"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSMenu::Init", 2));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace

namespace {

// Text rows of the status label (its client starts at y 498, a line is 16 pixels, its
// border columns are x 606 and 799): how many of its six lines hold dark letters.
int StatusLines(const Screenshot& shot) {
  int lines = 0;
  for (int line = 0; line < 6; ++line) {
    int dark = 0;
    for (int y = 498 + 16 * line; y < 498 + 16 * line + 16; ++y)
      for (int x = 607; x < 799; ++x) dark += (shot.Pixel(x, y) & 0xFF) < 0x60;
    lines += dark > 10;
  }
  return lines;
}

// Whether the two shots agree inside the rectangle.
bool SameArea(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// What the designer reads in the status line: a damaged file said so over several lines, a
// test play without a player refused there, and a refused size put back in its boxes.
TEST_F(EditorApp, TheStatusLineTellsWhatHappenedInFull) {
  TestSupport::LogCapture log;
  KestrunProcess game("EditorStatus");
  ASSERT_TRUE(game.Ok());
  {
    // A 10 x 6 level of grass without a player, and one cell chunk before its header and
    // two after its grid.
    KestrunRules rules;
    rules.RegisterGameTypes();
    Level level;
    level.Resize(10, 6);
    for (TileStack& stack : level.Cells) stack.push_back(rules.GetTileTypes().at("Floor.Grass"));
    const std::vector<unsigned char> bytes = level.ToBytes();
    const size_t header = 6 + (bytes[2] | bytes[3] << 8);
    const size_t cell = 6 + (bytes[header + 2] | bytes[header + 3] << 8);
    const std::vector<unsigned char> stray(bytes.begin() + std::ptrdiff_t(header),
                                           bytes.begin() + std::ptrdiff_t(header + cell));
    std::vector<unsigned char> file = stray;
    file.insert(file.end(), bytes.begin(), bytes.end());
    for (int i = 0; i < 2; ++i) file.insert(file.end(), stray.begin(), stray.end());
    FILE* out = std::fopen(game.Path("data\\dmg_outside.dat").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    std::fclose(out);
  }
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
  game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; });

  ASSERT_TRUE(Click(game, 600 + 120, 16));
  ASSERT_TRUE(Type(game, "dmg_outside"));
  ASSERT_TRUE(Click(game, 600 + 34, 41));
  ASSERT_TRUE(game.WaitForLog(log, "Loaded dmg_outside (10 x 6); damaged file: 3 cells outside the grid dropped"));
  Screenshot loaded = game.ShotUntil([](const Screenshot& s) { return StatusLines(s) >= 3; });
  ASSERT_EQ(loaded.Width, 800);
  EXPECT_GE(StatusLines(loaded), 3) << "the whole message, over its lines";

  // Test play of a level without a player: saved, not played, and said.
  ASSERT_TRUE(Click(game, 600 + 160, 41));
  ASSERT_TRUE(game.WaitForLog(log, "Saved dmg_outside, but it has no player: nothing to test play"));
  EXPECT_EQ(KestrunProcess::CountLines(log, "GSGame: level"), 0);
  Screenshot refused = game.ShotUntil([&](const Screenshot& s) { return !SameArea(s, loaded, 600, 498, 800, 596); });
  EXPECT_EQ(refused.Pixel(603, 300), 0xD4D0C8u) << "the editor's dialog stays";
  EXPECT_GE(StatusLines(refused), 2);

  // A width of 0 is refused, and the box shows the level's width again.
  ASSERT_TRUE(Click(game, 600 + 80, 66));
  ASSERT_TRUE(game.Press("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(Type(game, "0"));
  ASSERT_TRUE(Click(game, 600 + 166, 66));
  ASSERT_TRUE(game.WaitForLog(log, "0 x 6 is no level size"));
  Screenshot back = game.ShotUntil([&](const Screenshot& s) { return SameArea(s, loaded, 650, 56, 736, 76); });
  EXPECT_TRUE(SameArea(back, loaded, 650, 56, 736, 76)) << "the size boxes show 10 x 6";

  // The longest level name, of the widest letter: the status line shows as much of it as
  // one line holds, and all of the message after it.
  const std::string longest(Level::MaxNameLength, 'W');
  ASSERT_TRUE(Click(game, 600 + 120, 16));
  ASSERT_TRUE(game.Press("End"));
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(game.Press("BackSpace"));
  ASSERT_TRUE(Type(game, longest));
  ASSERT_TRUE(Click(game, 600 + 160, 41));
  ASSERT_TRUE(game.WaitForLog(log, "Saved " + longest + ", but it has no player: nothing to test play"));
  Screenshot full = game.ShotUntil([](const Screenshot& s) { return StatusLines(s) == 4; });
  EXPECT_EQ(StatusLines(full), 4) << "\"Saved\", \"WWW...,\", \"but it has no player:\", \"nothing to test play\"";
  EXPECT_FALSE(FrameworkTest::ReadBytes(game.Path("data\\" + longest + ".dat")).empty());

  ASSERT_TRUE(game.Press("Escape"));
  ASSERT_TRUE(game.WaitForLog(log, "CGSMenu::Init", 2));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

}  // namespace

namespace {

// Closing the window with unsaved work, by Alt+F4 or by a WM_CLOSE from another program,
// only warns, in the status line and the log: the game goes on with the work as it was. An
// edit asks again; the close after a warning ends the game. Without unsaved work a close
// ends it at once. On the way, a click in the sky above a 40 x 40 level picks nothing: the
// Add after it edits the cell picked before, not one behind the camera.
TEST_F(EditorApp, ClosingTheWindowWithUnsavedWorkWarnsFirst) {
  const std::string warning = "Unsaved changes: close again to quit without saving";
  TestSupport::LogCapture log;
  {
    KestrunProcess game("EditorClose");
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Start(log));
    ASSERT_TRUE(game.PressFor(log, "e", "CGSEdit::Init editor")) << game.Failure();
    game.ShotUntil([](const Screenshot& s) { return s.Pixel(300, 580) == 0xFFFF00; });
    // The width and height boxes, then Resize.
    for (int box : {68, 118}) {
      ASSERT_TRUE(Click(game, 600 + box, 66));
      ASSERT_TRUE(game.Press("End BackSpace BackSpace BackSpace"));
      ASSERT_TRUE(Type(game, "40"));
    }
    ASSERT_TRUE(Click(game, 600 + 166, 66));
    ASSERT_TRUE(game.WaitForLog(log, "CGSEdit: Resized to 40 x 40"));

    int mx, my;
    ScreenOf(5.5f, 1.5f, mx, my);
    bool picked = false;
    for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
      ASSERT_TRUE(Click(game, mx, my));
      picked = game.WaitForLog(log, "CGSEdit cell 5,1: 0 layers", 1, 20000);
    }
    ASSERT_TRUE(picked) << LastValue(log, "CGSEdit cell ");
    const int cells = KestrunProcess::CountLines(log, "CGSEdit cell ");
    ASSERT_TRUE(Click(game, 4, 4));  // the sky at the picture's top-left corner
    auto add = [&](int layer) {
      const int before = KestrunProcess::CountLines(log, "CGSEdit added layer ");
      if (!Click(game, 600 + 124 + 34, 170 + 10)) return testing::AssertionFailure() << "no click on Add";
      if (!game.WaitForLog(log, "CGSEdit added layer ", before + 1))
        return testing::AssertionFailure() << "no \"added layer\" line";
      const std::string line = KestrunProcess::LastLine(log, "CGSEdit added layer ");
      if (line.find("CGSEdit added layer " + std::to_string(layer) + " at 5,1") == std::string::npos)
        return testing::AssertionFailure() << line;
      return testing::AssertionSuccess();
    };
    ASSERT_TRUE(add(0));
    EXPECT_EQ(KestrunProcess::CountLines(log, "CGSEdit cell "), cells) << "the click in the sky picked";

    // Alt+F4: the warning, and the editor stays with its work.
    const Screenshot before = game.ShotUntil([](const Screenshot& s) { return StatusLines(s) == 1; });
    ASSERT_EQ(StatusLines(before), 1) << "\"Resized to 40 x 40\"";
    ASSERT_TRUE(game.PressFor(log, "alt+F4", warning)) << game.Failure();
    const Screenshot warned = game.ShotUntil([](const Screenshot& s) { return StatusLines(s) >= 2; });
    EXPECT_GE(StatusLines(warned), 2) << "the warning is written in the dialog";
    EXPECT_EQ(warned.Pixel(300, 580), 0xFFFF00u) << "the editor's view stays";
    EXPECT_FALSE(game.Exited());
    ASSERT_TRUE(add(1)) << "the work is kept";

    // After the edit a WM_CLOSE asks again; the close after it ends the game.
    ASSERT_TRUE(PostMessageA(game.Window(), WM_CLOSE, 0, 0));
    ASSERT_TRUE(game.WaitForLog(log, warning, 2));
    EXPECT_FALSE(game.Exited());
    ASSERT_TRUE(game.Press("alt+F4"));
    EXPECT_EQ(game.WaitForExit(60000), 0u);
    EXPECT_EQ(KestrunProcess::CountLines(log, "CGSEdit: the window closes without saving"), 1);
  }
  {
    // Nothing edited: a WM_CLOSE ends the game at once.
    TestSupport::LogCapture clean;
    KestrunProcess game("EditorCloseClean");
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Start(clean));
    ASSERT_TRUE(game.PressFor(clean, "e", "CGSEdit::Init editor")) << game.Failure();
    ASSERT_TRUE(PostMessageA(game.Window(), WM_CLOSE, 0, 0));
    EXPECT_EQ(game.WaitForExit(60000), 0u);
    EXPECT_EQ(KestrunProcess::CountLines(clean, "CGSEdit: the window closes"), 1);
    EXPECT_EQ(KestrunProcess::CountLines(clean, "Unsaved"), 0);
  }
}

}  // namespace
