// The shipped levels as the game loads them: units, the level chain and scripted playthroughs.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "GameTestSupport.h"
#include "foundation/Paths.h"
#include "game/Player.h"

using namespace GameTest;

namespace {

// Names of the level files in data/ beside the test (copies of the built dist/data files).
std::set<std::string> BuiltLevels() {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(AppPath("data\\*.dat").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string file = found.cFileName;
    names.insert(file.substr(0, file.size() - 4));
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

int CountUnits(const Level& level, const std::string& type) {
  int n = 0;
  for (const TileStack& stack : level.Cells)
    for (const tLevelTile& tile : stack) n += tile.UnitType == type;
  return n;
}

// One scripted move: the action held for one update, then idle long enough for any step,
// arc, turn or timer it starts to end (all take at most 0.5 s).
struct Move {
  uint32_t Action;
  bool Press = false;  // a jump is pressed, not held
};

struct Playthrough {
  const char* Level;
  std::vector<Move> Moves;
  int Trinkets;
};

}  // namespace

TEST(Levels, EveryBuiltLevelLoadsWithOnePlayerAndADoor) {
  World world;
  const std::set<std::string> names = BuiltLevels();
  ASSERT_TRUE(names.count("title"));
  ASSERT_TRUE(names.count("tutdoor"));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Level::IsValidName(name));
    Level level;
    level.Load(name);
    ASSERT_GT(level.Width, 0);
    ASSERT_GT(level.Height, 0);
    EXPECT_FALSE(level.Title.empty());
    EXPECT_EQ(CountUnits(level, "player"), 1);
    EXPECT_GE(CountUnits(level, "door"), 1);
    // Every unit is a registered type, so nothing is silently not spawned.
    world.Spawn(level);
    int units = 0;
    for (const TileStack& stack : level.Cells)
      for (const tLevelTile& tile : stack) units += !tile.UnitType.empty();
    EXPECT_EQ(static_cast<int>(level.Objects.size()), units);
    ASSERT_NE(level.Player, nullptr);
    // The player starts on solid ground, not in the air or in water.
    const GameObject* p = level.Player;
    const tLevelTile floor = level.GetTile(p->TileX, p->TileY, p->TileZ - 1);
    EXPECT_TRUE(floor.Solid);
    EXPECT_NE(floor.Top, "Tile.Water.Floor");
  }
}

TEST(Levels, TheChainRunsFromTutdoorToDoneThroughEveryLevel) {
  World world;
  const std::set<std::string> names = BuiltLevels();
  std::set<std::string> seen;
  std::string name = "tutdoor";
  while (name != "done") {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Level::IsValidName(name));
    ASSERT_TRUE(names.count(name)) << "no level file for " << name;
    ASSERT_TRUE(seen.insert(name).second) << "the chain returns to " << name;
    Level level;
    level.Load(name);
    name = level.NextLevel;
  }
  // Every level but the menu backdrop is part of the game.
  for (const std::string& n : names) {
    if (n == "title") continue;
    EXPECT_TRUE(seen.count(n)) << n << " is not in the chain";
  }
  EXPECT_GE(seen.size(), 3u);
}

// Each level played through by the rules with scripted keys: the door is reached, every
// trinket is taken, nobody dies and no guard sees the player.
TEST(Levels, ScriptedPlaythroughsReachTheDoor) {
  const Move R{ACTION_MOVE_RIGHT}, L{ACTION_MOVE_LEFT}, U{ACTION_MOVE_UP},
      D{ACTION_MOVE_DOWN}, J{ACTION_JUMP, true};
  (void)L;
  const std::vector<Playthrough> plays = {
      {"tutdoor", {R, R, R, R, R, R}, 0},
      // Grab, climb, over the top, trinket, over the edge, climb down, let go, door.
      {"climb", {R, R, U, U, R, R, D, D, R}, 1},
      // Up the wall, over its edge above the pond, jump to the far wall (trinket), over it,
      // down onto the roof, over the roof's edge (the slide lands on the grass), door.
      {"leap", {R, R, U, U, R, J, U, R, D, R, R}, 1},
      // Up the column, round its corner (trinket), down, past the guard's beat, door.
      {"garden", {R, R, U, U, U, R, D, D, R, R, U, U}, 1},
  };
  for (const Playthrough& play : plays) {
    SCOPED_TRACE(play.Level);
    World world;
    Level level;
    level.Load(play.Level);
    world.Spawn(level);
    ASSERT_NE(level.Player, nullptr);
    int step = 0;
    for (const Move& move : play.Moves) {
      SCOPED_TRACE(step++);
      if (move.Press)
        world.Press(level, move.Action);
      else
        world.Run(level, 0.02f, {move.Action});
      world.Run(level, 0.6f);
      ASSERT_TRUE(world.Messages.empty()) << world.Messages.front();
      ASSERT_TRUE(world.Caught.empty());
      ASSERT_NE(level.Player, nullptr);
    }
    EXPECT_TRUE(level.ExitReached);
    EXPECT_EQ(level.TrinketsCollected, play.Trinkets);
  }
}
