// The level model's rules as tables: the shipped presets and unit types, Solid and the
// hidden faces by neighbour, Resize, Clear and the copy.
#include <gtest/gtest.h>

#include "GameTestSupport.h"

using namespace GameTest;

TEST(RulesLevel, PresetsAndUnitTypesAsShipped) {
  World world;
  struct Preset {
    const char* name;
    const char* top;
    const char* side;
    const char* bottom;
    bool barrier;
  };
  const std::vector<Preset> presets = {
      {"Empty", "", "", "", false},
      {"Empty.Barrier", "", "", "", true},
      {"Floor.Grass", "Tile.Grass", "Tile.Earth", "Tile.Earth.Ceiling", false},
      {"Brick.Wall", "Tile.Brick.Floor", "Tile.Brick.Wall", "Tile.Brick.Floor", false},
      {"Brick.Wall.Blocked", "Tile.Brick.Floor", "Tile.Brick.Wall.Blocking", "Tile.Brick.Floor",
       false},
      {"Brick.Moss", "Tile.Brick.Floor", "Tile.Brick.Moss", "Tile.Brick.Floor", false},
      {"Roof", "Tile.Roof", "Tile.Roof", "Tile.Roof", false},
      {"Water", "Tile.Water.Floor", "Tile.Water.Side", "Tile.Water.Floor", false},
      {"Hedge", "Tile.Hedge", "Tile.Hedge", "Tile.Hedge", false},
      {"Column", "Tile.Brick.Floor", "Tile.Column.Wall", "Tile.Brick.Floor", false},
      {"Wood", "Tile.Wood.Plank", "Tile.Wood.Side", "Tile.Wood.Plank", false},
  };
  // Non-const on purpose, because operator[] is used on it below. The size check and the lookup of
  // each listed name together pin the exact set: an added preset fails the size, a renamed one
  // fails its count.
  auto& tiles = world.Rules.GetTileTypes();
  EXPECT_EQ(tiles.size(), presets.size());
  for (const Preset& p : presets) {
    // Has to be an ASSERT ahead of the lookup: operator[] on a missing key would insert a blank
    // preset into the rules' own table and compare against that.
    ASSERT_EQ(tiles.count(p.name), 1u) << p.name;
    const tLevelTile& t = tiles[p.name];
    EXPECT_EQ(t.Top, p.top) << p.name;
    EXPECT_EQ(t.Bottom, p.bottom) << p.name;
    for (const std::string* side : {&t.North, &t.South, &t.West, &t.East})
      EXPECT_EQ(*side, p.side) << p.name;
    EXPECT_EQ(t.Barrier, p.barrier) << p.name;
    // Even Brick.Wall has Solid false here: the flag is worked out from the faces when a mesh is
    // built, so the preset table doesn't carry it.
    EXPECT_FALSE(t.Solid) << p.name;
    EXPECT_TRUE(t.UnitType.empty()) << p.name;
  }
  struct Unit {
    const char* key;
    const char* section;
    bool floating;
  };
  const std::vector<Unit> units = {{"player", "Unit.Player.R.1", false},
                                   {"door", "Unit.Door", false},
                                   {"guard", "Unit.Guard.D.1", false},
                                   {"trinket", "Unit.Trinket", true}};
  auto& types = world.Rules.GetUnitTypes();
  EXPECT_EQ(types.size(), units.size());
  for (const Unit& u : units) {
    ASSERT_EQ(types.count(u.key), 1u) << u.key;
    const tUnitType& t = types[u.key];
    EXPECT_EQ(t.Section, u.section) << u.key;
    EXPECT_EQ(t.Floating, u.floating) << u.key;
    EXPECT_TRUE(t.CastsShadow) << u.key;
    EXPECT_TRUE(t.OverlaySection.empty()) << u.key;
    const tBox& b = t.Box;
    // Compared as one vector so that a mismatch prints all six numbers. The box runs from -10 to
    // 10 in x and y and from 0 to 20 in z.
    EXPECT_EQ(std::vector<int>({b.x, b.y, b.z, b.Width, b.Height, b.Depth}),
              std::vector<int>({-10, -10, 0, 20, 20, 20}))
        << u.key;
  }
}

// The tile at (1, 1) level 0 of a 3 x 3 grid with one neighbour: which of its faces the
// neighbour hides. Side codes as in WithFace: 0 east, 1 north, 2 west, 3 south, 4 top,
// 5 bottom.
TEST(RulesLevel, HiddenFacesByNeighbour) {
  struct Case {
    const char* name;
    int x, y, k;  // the neighbour
    int removed;  // the neighbour's face that is emptied, -1 none
    int hidden;   // the centre's hidden flag expected, -1 none
  };
  // What counts is the neighbour's face that points at the centre. For the east neighbour that is
  // its west face, code 2: emptying it uncovers the centre, while emptying its east face, code 0,
  // changes nothing.
  const std::vector<Case> cases = {
      {"east neighbour", 2, 1, 0, -1, tLevelTile::HiddenEast},
      {"east neighbour without its west face", 2, 1, 0, 2, -1},
      {"east neighbour without its east face", 2, 1, 0, 0, tLevelTile::HiddenEast},
      {"west neighbour", 0, 1, 0, -1, tLevelTile::HiddenWest},
      {"west neighbour without its east face", 0, 1, 0, 0, -1},
      {"west neighbour without its west face", 0, 1, 0, 2, tLevelTile::HiddenWest},
      {"south neighbour", 1, 2, 0, -1, tLevelTile::HiddenSouth},
      {"south neighbour without its north face", 1, 2, 0, 1, -1},
      {"north neighbour", 1, 0, 0, -1, tLevelTile::HiddenNorth},
      {"north neighbour without its south face", 1, 0, 0, 3, -1},
      {"tile above", 1, 1, 1, -1, tLevelTile::HiddenTop},
      {"tile above without its bottom face", 1, 1, 1, 5, -1},
      {"east neighbour one level up", 2, 1, 1, -1, -1},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    // Rows run along y, strings along x, and each character is one level of a stack from the
    // bottom up, so only cell (1, 1) holds a tile.
    MakeLevel(level, {{"", "", ""}, {"", "B", ""}, {"", "", ""}});
    tLevelTile n = TileFor('B');
    if (c.removed >= 0) n = WithFace('B', c.removed, "");
    SetTile(level, c.x, c.y, c.k, n);
    level.BuildMesh();
    const tLevelTile centre = level.GetTile(1, 1, 0);
    // Checks all six flags, not just the expected one: with hidden at -1 no f matches, so every
    // flag must be false. The index comes from the tLevelTile constants, a separate set from the
    // WithFace codes in removed.
    for (int f = 0; f < 6; ++f) EXPECT_EQ(centre.Hidden[f], f == c.hidden) << c.name << " " << f;
    // A rebuild after the neighbour is gone shows every face again.
    level.GetStack(c.x, c.y)->resize(size_t(c.k));
    // Cutting the stack to k tiles drops the neighbour but keeps what lies under it; for the tile
    // above, k is 1 and the centre itself stays. The flags change only with a build, hence the
    // second one.
    level.BuildMesh();
    for (int f = 0; f < 6; ++f) EXPECT_FALSE(level.GetTile(1, 1, 0).Hidden[f]) << c.name;
  }
}

// Each pass stacks a tile with a single named face under one with no faces, so the flag must come
// out true for the lower and false for the upper.
TEST(RulesLevel, SolidMeansAnyFace) {
  World world;
  for (int side = 0; side < 6; ++side) {
    Level level;
    level.Resize(1, 1);
    tLevelTile t;
    std::string* faces[6] = {&t.East, &t.North, &t.West, &t.South, &t.Top, &t.Bottom};
    *faces[side] = "Tile.Brick.Wall";
    level.GetStack(0, 0)->push_back(t);
    level.GetStack(0, 0)->push_back(tLevelTile());
    level.GetStack(0, 0)->back().Solid = true;  // a stale flag
    // Resize rebuilds the flags like any other mesh build.
    level.Resize(1, 1);
    EXPECT_TRUE(level.GetTile(0, 0, 0).Solid) << side;
    EXPECT_FALSE(level.GetTile(0, 0, 1).Solid) << side;
  }
}

TEST(RulesLevel, ClearKeepsOnlyTheNextNameCameraAndCallback) {
  // Declared before the level so that it is destroyed after it: the level's UserData points to
  // this world.
  World world;
  Level level;
  MakeLevel(level, {{"G", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  world.Spawn(level);
  // Each value set from here on differs from what Clear leaves, otherwise the checks below would
  // pass even if Clear skipped the field.
  level.TrinketsCollected = 2;
  level.TrinketTotal = 3;
  level.ViewRotation = 2;
  level.ExitReached = true;
  level.CameraEye[1] = 5.0f;
  level.NextLevel = "next";
  level.Clear();
  EXPECT_EQ(level.Width, 0);
  EXPECT_EQ(level.Height, 0);
  EXPECT_TRUE(level.Cells.empty());
  EXPECT_TRUE(level.Objects.empty());
  // Player points to one of the level's Objects, so it has to be reset together with the list.
  EXPECT_EQ(level.Player, nullptr);
  EXPECT_EQ(level.Title, "");
  EXPECT_EQ(level.TrinketsCollected, 0);
  EXPECT_EQ(level.TrinketTotal, 0);
  EXPECT_EQ(level.ViewRotation, 0);
  EXPECT_FALSE(level.ExitReached);
  EXPECT_EQ(level.NextLevel, "next");
  EXPECT_EQ(level.CameraEye[1], 5.0f);
  EXPECT_EQ(level.UserData, &world);
  EXPECT_NE(level.OnCoins, nullptr);
}

// A copy (a cloned play state) has the grid, names, camera, counters and callback, and no
// objects of its own.
TEST(RulesLevel, CopyTakesTheGridNotTheObjects) {
  World world;
  Level level;
  MakeLevel(level, {{"GB", "G"}});
  PlaceUnit(level, 1, 0, 0, "player");
  // Spawning gives the original a player and an object list; without them the empty list and null
  // Player expected of the copy would prove nothing.
  world.Spawn(level);
  level.TrinketsCollected = 1;
  level.ViewRotation = 3;
  level.CameraTarget[2] = 2.5f;
  Level copy(level);
  EXPECT_EQ(copy.Width, 2);
  EXPECT_EQ(copy.Height, 1);
  ASSERT_EQ(copy.Cells.size(), 2u);
  EXPECT_EQ(copy.GetStack(0, 0)->size(), 2u);
  EXPECT_EQ(copy.GetTile(0, 0, 1).East, "Tile.Brick.Wall");
  EXPECT_EQ(copy.Title, "Test");
  EXPECT_EQ(copy.NextLevel, "done");
  EXPECT_EQ(copy.TrinketsCollected, 1);
  EXPECT_EQ(copy.ViewRotation, 3);
  EXPECT_EQ(copy.CameraTarget[2], 2.5f);
  EXPECT_EQ(copy.UserData, &world);
  EXPECT_TRUE(copy.Objects.empty());
  // A copied pointer would lead into the original's objects, which the copy does not own.
  EXPECT_EQ(copy.Player, nullptr);
  EXPECT_EQ(copy.MeshBuffer, nullptr);
  // The cells are its own.
  copy.GetStack(0, 0)->clear();
  EXPECT_EQ(level.GetStack(0, 0)->size(), 2u);
  Level assigned;
  // Assignment is a separate path from the copy constructor and must leave the objects out too.
  // The source is the original, whose first stack still has its two tiles.
  assigned = level;
  EXPECT_EQ(assigned.GetStack(0, 0)->size(), 2u);
  EXPECT_TRUE(assigned.Objects.empty());
}
