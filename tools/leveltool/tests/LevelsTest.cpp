// The shipped levels as the game loads them: units, the level chain and scripted playthroughs.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "GameTestSupport.h"
#include "foundation/Paths.h"
#include "game/Player.h"
#include "testsupport/LevelScripts.h"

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

// The faces a level may use: those of the tile presets, and the window the presets lack
// (the pictures test checks that each of them is painted on "Tiles.1").
std::set<std::string> KnownFaces(KestrunRules& rules) {
  std::set<std::string> faces{"Tile.Brick.Wall.Window"};
  for (const auto& preset : rules.GetTileTypes()) {
    const tLevelTile& t = preset.second;
    for (const std::string* face : {&t.Top, &t.Bottom, &t.North, &t.South, &t.West, &t.East})
      if (!face->empty()) faces.insert(*face);
  }
  return faces;
}

int CountUnits(const Level& level, const std::string& type) {
  int n = 0;
  for (const TileStack& stack : level.Cells)
    for (const tLevelTile& tile : stack) n += tile.UnitType == type;
  return n;
}

// One move of a level script: the key held (a jump pressed) for one update, then the
// player is left alone long enough for any step, arc, turn or timer it starts to end.
void PlayMove(World& world, Level& level, char move) {
  switch (move) {
    case 'R': world.Run(level, 0.02f, {ACTION_MOVE_RIGHT}); break;
    case 'L': world.Run(level, 0.02f, {ACTION_MOVE_LEFT}); break;
    case 'U': world.Run(level, 0.02f, {ACTION_MOVE_UP}); break;
    case 'D': world.Run(level, 0.02f, {ACTION_MOVE_DOWN}); break;
    case 'J': world.Press(level, ACTION_JUMP); break;
    default: world.Run(level, 0.02f); break;
  }
  world.Run(level, LevelScripts::Pause);
}

}  // namespace

TEST(Levels, EveryBuiltLevelLoadsWithOnePlayerAndADoor) {
  World world;
  const std::set<std::string> faces = KnownFaces(world.Rules);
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
    for (const TileStack& stack : level.Cells)
      for (const tLevelTile& tile : stack)
        for (const std::string* face :
             {&tile.Top, &tile.Bottom, &tile.North, &tile.South, &tile.West, &tile.East})
          EXPECT_TRUE(face->empty() || faces.count(*face)) << "unpainted face " << *face;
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

// The levels from "tutdoor" along their next-level names; stops at "done", at a name without
// a level file or at a level seen before (the caller checks that the last one is "done").
static std::vector<std::string> Chain(const std::set<std::string>& names, std::string* end) {
  std::vector<std::string> chain;
  std::set<std::string> seen;
  std::string name = "tutdoor";
  while (name != "done" && Level::IsValidName(name) && names.count(name) &&
         seen.insert(name).second) {
    chain.push_back(name);
    Level level;
    level.Load(name);
    name = level.NextLevel;
  }
  *end = name;
  return chain;
}

TEST(Levels, TheChainRunsFromTutdoorToDoneThroughEveryLevel) {
  World world;
  const std::set<std::string> names = BuiltLevels();
  std::string end;
  const std::vector<std::string> chain = Chain(names, &end);
  ASSERT_EQ(end, "done") << "the chain breaks after " << (chain.empty() ? "" : chain.back());
  const std::set<std::string> seen(chain.begin(), chain.end());
  // Every level but the menu backdrop is part of the game.
  for (const std::string& n : names) {
    if (n == "title") continue;
    EXPECT_TRUE(seen.count(n)) << n << " is not in the chain";
  }
  // The tutorial chain teaches one move a level before combining them.
  EXPECT_GE(seen.size(), 8u);
}

// Each level played through by the rules with scripted keys: the door is reached, every
// trinket is taken, nobody dies and no guard sees the player.
TEST(Levels, ScriptedPlaythroughsReachTheDoor) {
  // Every level of the chain is proven completable.
  {
    World world;
    std::string end;
    for (const std::string& name : Chain(BuiltLevels(), &end))
      EXPECT_NE(LevelScripts::Find(name), nullptr) << name << " has no script";
  }
  for (const LevelScripts::tScript& play : LevelScripts::All()) {
    SCOPED_TRACE(play.Level);
    World world;
    Level level;
    level.Load(play.Level);
    world.Spawn(level);
    ASSERT_NE(level.Player, nullptr);
    for (const char* move = play.Moves; *move; ++move) {
      SCOPED_TRACE(move - play.Moves);
      PlayMove(world, level, *move);
      ASSERT_TRUE(world.Messages.empty()) << world.Messages.front();
      ASSERT_TRUE(world.Caught.empty());
      ASSERT_NE(level.Player, nullptr);
    }
    EXPECT_TRUE(level.ExitReached);
    EXPECT_EQ(level.TrinketsCollected, play.Trinkets);
  }
}

// The guard level teaches waiting: rushing straight across walks into the watchman's view.
TEST(Levels, TheWatchmanCatchesAPlayerWhoDoesNotWait) {
  World world;
  Level level;
  level.Load("sneak");
  world.Spawn(level);
  ASSERT_NE(level.Player, nullptr);
  // The level's own script without its waiting at the start.
  const std::string script = LevelScripts::Find("sneak")->Moves;
  const std::string rush = script.substr(script.find_first_not_of('.'));
  ASSERT_LT(rush.size(), script.size());
  for (char move : rush) {
    PlayMove(world, level, move);
    if (!world.Caught.empty()) break;
  }
  EXPECT_FALSE(world.Caught.empty());
  EXPECT_FALSE(level.ExitReached);
}
