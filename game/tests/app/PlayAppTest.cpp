// Play in the real program as a player plays it: P starts "tutdoor", scripted keys reach
// the door and the next level loads, a death restarts the level, a rebound Jump jumps,
// Alt+Enter twice and window resizes keep the level drawn and playing, and the whole
// chain ends on the closing screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "KestrunProcess.h"
#include "testsupport/LevelScripts.h"

using KestrunTest::KestrunProcess;
using KestrunTest::LogTail;
using KestrunTest::Screenshot;

namespace {

// The games these cases start log the game's clock while the player waits (PlayMoves).
const bool kPlayerClock = SetEnvironmentVariableA("KESTRUN_PLAYER_CLOCK", "1") != 0;

const uint32_t kDefaultKeys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};

std::string Started(const std::string& level) { return "GSGame: level " + level + " started"; }

// Whether the player's newest line about its keys since the level last started says it is
// ready for one.
bool PlayerReady(const TestSupport::LogCapture& log) {
  const std::vector<std::string>& lines = log.Lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find("Player: ready at") != std::string::npos) return true;
    if (line->find("Player: key taken at") != std::string::npos ||
        line->find(" started with ") != std::string::npos)
      return false;
  }
  return false;
}

bool WaitUntilReady(KestrunProcess& game, const TestSupport::LogCapture& log,
                    DWORD timeoutMs = 15000) {
  for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
    if (PlayerReady(log)) return true;
    if (game.Exited()) return false;
    KestrunTest::Pump(20);
  }
  return false;
}

// How many colours the middle of the screen shows: a drawn level has many, a cleared
// screen one.
size_t LevelColours(const Screenshot& shot) {
  std::set<uint32_t> colours;
  for (int y = shot.Height / 4; y < shot.Height * 3 / 4; y += 2)
    for (int x = shot.Width / 8; x < shot.Width * 7 / 8; x += 2) colours.insert(shot.Pixel(x, y));
  return colours.size();
}

// The level name of the last "started" line.
std::string LastStarted(const TestSupport::LogCapture& log) {
  std::string name;
  const std::string mark = "GSGame: level ";
  for (const std::string& line : log.Lines()) {
    const size_t at = line.find(mark);
    const size_t end = line.find(" started");
    if (at != std::string::npos && end != std::string::npos && end > at)
      name = line.substr(at + mark.size(), end - at - mark.size());
  }
  return name;
}

void WriteConfig(const uint32_t keys[9]) {
  const std::vector<uint8_t> bytes = KestrunTest::FirstRunConfig(keys);
  const std::string folder = PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V");
  Win::Util::CreateSubDir(folder);
  const std::string path = KestrunTest::ConfigPath();
  // The game of the case before may still be writing it on its way out.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) KestrunTest::Pump(50);
  }
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// Skips with N, one level a press, until the level has started.
testing::AssertionResult SkipTo(KestrunProcess& game, TestSupport::LogCapture& log,
                                const std::string& level) {
  for (int i = 0; i < 20; ++i) {
    if (KestrunProcess::CountLines(log, Started(level)) > 0) return testing::AssertionSuccess();
    // N counts only in play: not in the pass that starts a level.
    if (!WaitUntilReady(game, log))
      return testing::AssertionFailure() << "the level is not in play" << LogTail(log);
    if (!game.PressFor(log, "n", " started with "))
      return testing::AssertionFailure() << game.Failure() << LogTail(log);
  }
  return testing::AssertionFailure() << "the chain never reached " << level << LogTail(log);
}

// The game's clock (whole 0.02 s level steps) from the player's newest line that gives it;
// -1 when none does.
int GameStep(const TestSupport::LogCapture& log) {
  const std::vector<std::string>& lines = log.Lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find(" started with ") != std::string::npos) return -1;
    const size_t at = line->find(", step ");
    if (line->find("Player: ") != std::string::npos && at != std::string::npos)
      return std::atoi(line->c_str() + at + 7);
  }
  return -1;
}

// Plays the moves of a level script as the rules' play-through does. Each key is pressed
// once the player takes keys and waited for until the game has taken it, so no press falls
// in a step or counts twice. The moves, and the waits that '.' stands for, are spaced as in
// that play-through (an update of 0.02 s and the pause after it) from the player's first
// chance to move, on the game's own clock, which the waiting player's lines give: however
// long the game or this test stalls, guards are where that play-through found them when
// the player passes.
testing::AssertionResult PlayMoves(KestrunProcess& game, TestSupport::LogCapture& log,
                                   const std::string& moves,
                                   const std::string& jumpKey = "Control_L") {
  const int spacing = int((0.02f + LevelScripts::Pause) / 0.02f + 0.5f);
  if (!WaitUntilReady(game, log))
    return testing::AssertionFailure() << "the player never took keys" << LogTail(log);
  const int start = GameStep(log);
  if (!kPlayerClock || start < 0) return testing::AssertionFailure() << "no step on the player's line" << LogTail(log);
  for (size_t i = 0; i < moves.size(); ++i) {
    const char move = moves[i];
    if (move == '.') continue;
    const int due = start + int(i) * spacing;
    // A guard only: the waiting player's lines come every other step.
    for (DWORD waited = 0; waited <= 60000; waited += 10) {
      if (!WaitUntilReady(game, log))
        return testing::AssertionFailure() << "move " << i << " (" << move
                                           << "): the player does not take keys" << LogTail(log);
      if (GameStep(log) >= due) break;
      KestrunTest::Pump(10);
    }
    if (GameStep(log) < due)
      return testing::AssertionFailure() << "move " << i << " (" << move << "): the game's clock"
                                         << " stopped at step " << GameStep(log) << LogTail(log);
    const std::string key = move == 'R' ? "Right" : move == 'L' ? "Left" : move == 'U' ? "Up"
                          : move == 'D' ? "Down" : jumpKey;
    if (!game.PressFor(log, key, "Player: key taken at"))
      return testing::AssertionFailure() << "move " << i << " (" << move << "): " << game.Failure()
                                         << LogTail(log);
  }
  return testing::AssertionSuccess();
}

// Starts the game in its folder and plays from the main menu with P.
testing::AssertionResult StartPlaying(KestrunProcess& game, TestSupport::LogCapture& log) {
  if (!game.Ok()) return testing::AssertionFailure() << "the game folder was not copied";
  if (!game.Start(log)) return testing::AssertionFailure() << "no main menu" << LogTail(log);
  if (!game.PressFor(log, "p", Started("tutdoor")))
    return testing::AssertionFailure()
           << "P did not start tutdoor: " << game.Failure() << LogTail(log);
  return testing::AssertionSuccess();
}

// A screenshot that shows a level (Width 0 when none came).
Screenshot DrawnShot(KestrunProcess& game) {
  return game.ShotUntil([](const Screenshot& s) { return LevelColours(s) > 8; });
}

// Plays the level's script from LevelScripts.h and waits for its door.
testing::AssertionResult PlayLevel(KestrunProcess& game, TestSupport::LogCapture& log,
                                   const std::string& level, const std::string& jumpKey = "Control_L") {
  const LevelScripts::tScript* script = LevelScripts::Find(level);
  if (!script) return testing::AssertionFailure() << "no script for " << level << " in LevelScripts.h";
  const testing::AssertionResult played = PlayMoves(game, log, script->Moves, jumpKey);
  if (!played) return played;
  if (!game.WaitForLog(log, "GSGame: level " + level + " mastered"))
    return testing::AssertionFailure() << level << " was not mastered" << LogTail(log);
  return testing::AssertionSuccess();
}

// KestrunProcess::QuitFromPlay, with the game's last lines on failure.
testing::AssertionResult QuitFromPlay(KestrunProcess& game, TestSupport::LogCapture& log) {
  if (!game.QuitFromPlay(log)) return testing::AssertionFailure() << game.Failure() << LogTail(log);
  return testing::AssertionSuccess();
}

}  // namespace

TEST(PlayApp, PStartsTheFirstLevelAndItsDoorLeadsToTheNext) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("play_first");
  ASSERT_TRUE(StartPlaying(game, log));
  ASSERT_TRUE(log.Contains(Started("tutdoor") + " with 0 coins"));
  const Screenshot shot = DrawnShot(game);
  EXPECT_GT(LevelColours(shot), 8u) << "the level is not drawn";

  ASSERT_TRUE(PlayLevel(game, log, "tutdoor"));
  EXPECT_TRUE(log.Contains("GSGame: level tutdoor mastered, 500 coins"));
  // The completion banner runs, then the next level starts with the coins carried over.
  ASSERT_TRUE(game.WaitForLog(log, "started with 500 coins"));
  EXPECT_NE(LastStarted(log), "tutdoor");
  EXPECT_FALSE(log.Contains("Level without player!"));
  EXPECT_TRUE(QuitFromPlay(game, log));
}

TEST(PlayApp, DrowningShowsTheMessageAndRestartsTheLevel) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("play_death");
  ASSERT_TRUE(StartPlaying(game, log));
  ASSERT_TRUE(SkipTo(game, log, "leap")) << "no level leap in the chain";
  // Over the wall's edge above the pond, then down into the water.
  ASSERT_TRUE(PlayMoves(game, log, "RRUURDD"));
  ASSERT_TRUE(game.WaitForLog(log, "GSGame: You drowned!"));
  ASSERT_TRUE(game.WaitForLog(log, Started("leap"), 2)) << "the level did not restart";
  // R restarts at once as well (in play: not in the pass that starts the level).
  ASSERT_TRUE(WaitUntilReady(game, log)) << LogTail(log);
  ASSERT_TRUE(game.PressFor(log, "r", Started("leap"))) << game.Failure() << LogTail(log);
  EXPECT_TRUE(QuitFromPlay(game, log));
}

TEST(PlayApp, JumpReboundInTheConfigurationJumpsInPlay) {
  SKIP_WITHOUT_GAME();
  uint32_t keys[9];
  std::copy(kDefaultKeys, kDefaultKeys + 9, keys);
  keys[6] = 36;  // J
  WriteConfig(keys);
  TestSupport::LogCapture log;
  KestrunProcess game("play_rebound");
  ASSERT_TRUE(StartPlaying(game, log));
  ASSERT_TRUE(SkipTo(game, log, "leap"));
  const LevelScripts::tScript* script = LevelScripts::Find("leap");
  ASSERT_NE(script, nullptr);
  ASSERT_NE(std::string(script->Moves).find('J'), std::string::npos);
  // The trinket floats above the pond on the way to the far wall, which only the jump
  // reaches: mastering the level shows that the rebound key jumped.
  ASSERT_TRUE(PlayLevel(game, log, "leap", "j"));
  EXPECT_FALSE(log.Contains("GSGame: You"));
  EXPECT_TRUE(QuitFromPlay(game, log));
  KestrunProcess::DeleteConfig();
}

// Alt+Enter twice in play, to full screen and back: the game comes back to its window at its
// size, drawing and playing (a switch that fails must not retry the reset every frame).
TEST(PlayApp, AltEnterTwiceInPlayKeepsTheLevelDrawnAndPlaying) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("play_altenter");
  ASSERT_TRUE(StartPlaying(game, log));
  const Screenshot before = DrawnShot(game);
  ASSERT_GT(LevelColours(before), 8u);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(game.PressFor(log, "alt+Return", " after the switch"))
        << game.Failure() << LogTail(log);
  const Screenshot after = DrawnShot(game);
  EXPECT_EQ(after.Width, before.Width) << LogTail(log);
  EXPECT_GT(LevelColours(after), 8u) << "the level is not drawn after the switches";
  EXPECT_TRUE(PlayLevel(game, log, "tutdoor"));
  EXPECT_TRUE(QuitFromPlay(game, log));
}

TEST(PlayApp, TheWholeChainIsPlayedToTheClosingScreen) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("play_chain");
  ASSERT_TRUE(StartPlaying(game, log));
  int coins = 0;
  std::set<std::string> played;
  for (int levels = 0; levels < 40; ++levels) {
    const std::string level = LastStarted(log);
    SCOPED_TRACE(level);
    ASSERT_TRUE(played.insert(level).second) << "the chain came back to " << level;
    const LevelScripts::tScript* script = LevelScripts::Find(level);
    ASSERT_NE(script, nullptr) << "no script for level " << level << " in LevelScripts.h";
    ASSERT_TRUE(PlayMoves(game, log, script->Moves));
    // "Mastered!" when every trinket was taken, else "Completed!"; the coins carry over.
    const std::string mastered = "GSGame: level " + level + " mastered, ";
    const std::string completed = "GSGame: level " + level + " completed, ";
    for (DWORD waited = 0; waited < 30000 && !log.Contains(mastered) && !log.Contains(completed);
         waited += 50)
      KestrunTest::Pump(50);
    ASSERT_TRUE(log.Contains(mastered) || log.Contains(completed)) << LogTail(log, 8);
    coins += (log.Contains(mastered) ? 500 : 300) + 50 * script->Trinkets;
    EXPECT_TRUE(log.Contains((log.Contains(mastered) ? mastered : completed) + std::to_string(coins) +
                             " coins"))
        << LogTail(log, 8);
    ASSERT_FALSE(log.Contains("GSGame: You"));
    // Then the next level, or the closing screen after the last.
    for (DWORD waited = 0; waited < 30000; waited += 50) {
      if (log.Contains("CGSDone::Init")) break;
      if (KestrunProcess::CountLines(log, " started with ") > int(played.size())) break;
      KestrunTest::Pump(50);
    }
    if (log.Contains("CGSDone::Init")) break;
  }
  ASSERT_TRUE(log.Contains("CGSDone::Init")) << "the closing screen never came";
  EXPECT_GE(played.size(), 3u);
  // Return on the closing screen goes back to the menu.
  ASSERT_TRUE(game.PressFor(log, "Return", "CGSMenu::Init")) << game.Failure() << LogTail(log);
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// Each size change resets the device with the level's buffer alive: the level is drawn
// afterwards and play goes on.
TEST(PlayApp, ResizingTheWindowInPlayKeepsTheLevelDrawnAndPlaying) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("play_resize");
  ASSERT_TRUE(StartPlaying(game, log));
  const Screenshot before = DrawnShot(game);
  ASSERT_GT(LevelColours(before), 8u);
  const std::string window = std::to_string(FrameworkTest::XWindowOf(game.Window()));
  const std::string xdotool = FrameworkTest::FindXdotool();
  for (int width : {720, 560, before.Width}) {
    SCOPED_TRACE(width);
    const int height = width * 3 / 4;
    ASSERT_EQ(FrameworkTest::RunXdotool(xdotool, "windowsize " + window + " " +
                                                     std::to_string(width) + " " + std::to_string(height)),
              0);
    const Screenshot shot = game.ShotUntil([&](const Screenshot& s) { return s.Width == width; });
    EXPECT_EQ(shot.Width, width) << LogTail(log);
    EXPECT_GT(LevelColours(shot), 8u) << "the level is not drawn after the resize" << LogTail(log);
  }
  EXPECT_FALSE(log.Contains("Reset failed")) << LogTail(log);
  EXPECT_TRUE(PlayLevel(game, log, "tutdoor"));
  EXPECT_TRUE(QuitFromPlay(game, log));
}
