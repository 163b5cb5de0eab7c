// The player's rules: walking with the view rotation and the edge, climbing, corners, arcs
// and their timers, roofs, jumps and key presses once per frame; the tables give each case
// a small set-up with the outcome a player would see.
#include <gtest/gtest.h>

#include "game/Player.h"
#include "GameTestSupport.h"

using namespace GameTest;

namespace {

enum class Phase { Nothing, Step, Grab, Arc, Turn, Corner, LetGo, OverTop };

const char* PhaseName(Phase p) {
  static const char* const names[] = {"nothing", "step",   "grab",   "arc",
                                      "turn",    "corner", "let go", "over the top"};
  return names[static_cast<int>(p)];
}

// What the first update after the key press started.
Phase PhaseOf(const ::Player* p) {
  if (p->OverEdge) return Phase::Arc;
  if (p->OverTop) return Phase::OverTop;
  if (p->Turning) return Phase::Turn;
  if (p->CornerTurn) return Phase::Corner;
  if (p->LettingGo) return Phase::LetGo;
  if (p->Stepping) return Phase::Step;
  if (p->Catching) return Phase::Grab;
  return Phase::Nothing;
}

struct Face {
  int x, y, k, side;  // side as in WithFace
  const char* face;
};

void ApplyFaces(Level& level, const std::vector<Face>& faces) {
  for (const Face& f : faces) {
    tLevelTile& t = level.GetStack(f.x, f.y)->at(size_t(f.k));
    std::string* slots[6] = {&t.East, &t.North, &t.West, &t.South, &t.Top, &t.Bottom};
    *slots[f.side] = f.face;
  }
}

const int kUnit[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};

// A 5 x 5 floor with a one-level wall beside (2, 2) on that side; the player stands at
// (2, 2) on level 0, clinging to the wall. Returns the player.
::Player* ClingingBesideWall(World& world, Level& level, int side) {
  std::vector<std::vector<std::string>> rows(5, std::vector<std::string>(5, "G"));
  rows[size_t(2 + kUnit[side][1])][size_t(2 + kUnit[side][0])] = "GB";
  MakeLevel(level, rows);
  PlaceUnit(level, 2, 2, 0, "player");
  return SpawnClinging(world, level, side);
}

// Held for one update, then released.
void HoldOnce(World& world, Level& level, std::initializer_list<uint32_t> keys) {
  world.Run(level, 0.02f, keys);
}

}  // namespace

// Walking.

TEST(Player, WalksOneTilePerStepTurnedByTheViewRotation) {
  struct Case {
    int rotation;
    uint32_t action;
    int x, y;
    const char* animation;
  };
  const std::vector<Case> cases = {
      {0, ACTION_MOVE_RIGHT, 2, 1, "Player.R"}, {0, ACTION_MOVE_UP, 1, 0, "Player.U"},
      {1, ACTION_MOVE_RIGHT, 1, 2, "Player.R"}, {1, ACTION_MOVE_UP, 2, 1, "Player.U"},
      {2, ACTION_MOVE_LEFT, 2, 1, "Player.L"},  {3, ACTION_MOVE_DOWN, 2, 1, "Player.D"},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "G", "G"}, {"G", "G", "G"}, {"G", "G", "G"}});
    PlaceUnit(level, 1, 1, 0, "player");
    ::Player* p = SpawnPlayer(world, level);
    level.ViewRotation = c.rotation;
    world.Run(level, 0.1f, {c.action});
    EXPECT_TRUE(p->Stepping);
    EXPECT_EQ(p->AnimationName, c.animation);
    world.Run(level, 0.2f);
    ExpectAt(p, c.x, c.y, 1);
    EXPECT_TRUE(p->Standing);
  }
}

TEST(Player, UpWinsOverASideKeyAndFloorEdgesAreNotWalkedOff) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G"}, {"G", "H"}});
  PlaceUnit(level, 0, 1, 0, "player");
  ::Player* p = SpawnPlayer(world, level);
  world.Run(level, 0.3f, {ACTION_MOVE_RIGHT, ACTION_MOVE_UP});
  ExpectAt(p, 0, 0, 1);
  // West is outside the grid and there is no floor: no step.
  world.Run(level, 0.3f, {ACTION_MOVE_LEFT});
  ExpectAt(p, 0, 0, 1);
}

// The player stands on stack px of a one-row level and holds the keys for one update.
TEST(Player, WalkingAndTheEdgeOfAFloor) {
  struct Case {
    const char* name;
    std::vector<std::string> row;
    std::vector<Face> faces;
    int px, pk;  // the player's cell and the level it stands on
    std::initializer_list<uint32_t> keys;
    Phase phase;
    int x, z;  // where the player ends
    bool clinging;
    int wallSide;
  };
  const uint32_t R = ACTION_MOVE_RIGHT, L = ACTION_MOVE_LEFT;
  const std::vector<Case> cases = {
      {"onto a floor", {"G", "G", "G"}, {}, 1, 0, {R}, Phase::Step, 2, 1, false, -1},
      {"onto a hedge top", {"G", "G", "H"}, {}, 1, 0, {R}, Phase::Step, 2, 1, false, -1},
      {"onto a roof top", {"G", "G", "R"}, {}, 1, 0, {R}, Phase::Step, 2, 1, false, -1},
      {"left wins over right", {"G", "G", "G"}, {}, 1, 0, {L, R}, Phase::Step, 0, 1, false, -1},
      {"off a ledge onto the wall below", {"G", "GG", "G"}, {}, 1, 1, {R}, Phase::Arc, 2, 1, true,
       2},
      {"off a ledge above a hedge", {"G", "GG", "H"}, {}, 1, 1, {R}, Phase::Arc, 2, 1, true, 2},
      {"off a hedge ledge", {"G", "GH", "G"}, {}, 1, 1, {R}, Phase::Nothing, 1, 2, false, -1},
      {"off a ledge whose outer face is a window", {"G", "GG", "G"}, {{1, 0, 1, 0,
       "Tile.Brick.Wall.Window"}}, 1, 1, {R}, Phase::Nothing, 1, 2, false, -1},
      {"off a ledge whose other faces are hedge", {"G", "GG", "G"}, {{1, 0, 1, 2, "Tile.Hedge"}, {1,
       0, 1, 1, "Tile.Hedge"}}, 1, 1, {R}, Phase::Arc, 2, 1, true, 2},
      {"over the edge of a hole", {"G", "G", ""}, {}, 1, 0, {R}, Phase::Arc, 2, 0, true, 2},
      {"off the grid", {"G", "G", "G"}, {}, 2, 0, {R}, Phase::Nothing, 2, 1, false, -1},
      {"into a wall", {"G", "G", "GB"}, {}, 1, 0, {R}, Phase::Grab, 1, 1, true, 0},
      {"into a wall under a ceiling", {"G", "G.B", "GB"}, {}, 1, 0, {R}, Phase::Grab, 1, 1, true,
       0},
      {"into a wall whose near face is hedge", {"G", "G", "GB"}, {{2, 0, 1, 2, "Tile.Hedge"}}, 1, 0,
       {R}, Phase::Nothing, 1, 1, false, -1},
      {"into a wall whose far face is hedge", {"G", "G", "GB"}, {{2, 0, 1, 0, "Tile.Hedge"}}, 1, 0,
       {R}, Phase::Grab, 1, 1, true, 0},
      {"into a blocked wall", {"G", "G", "GX"}, {}, 1, 0, {R}, Phase::Nothing, 1, 1, false, -1},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {c.row});
    ApplyFaces(level, c.faces);
    PlaceUnit(level, c.px, 0, c.pk, "player");
    ::Player* p = SpawnPlayer(world, level);
    HoldOnce(world, level, c.keys);
    EXPECT_EQ(PhaseName(PhaseOf(p)), std::string(PhaseName(c.phase))) << c.name;
    world.Run(level, 0.6f);
    ASSERT_EQ(level.Player, p) << c.name;
    ExpectAt(p, c.x, 0, c.z);
    EXPECT_EQ(p->Clinging, c.clinging) << c.name;
    EXPECT_EQ(p->Floating, c.clinging) << c.name;
    EXPECT_EQ(p->WallSide, c.clinging ? c.wallSide : p->WallSide) << c.name;
    EXPECT_TRUE(world.Messages.empty()) << c.name;
  }
}

TEST(Player, WalkingOntoWaterDrowns) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "W"}});
  PlaceUnit(level, 0, 0, 0, "player");
  SpawnPlayer(world, level);
  HoldOnce(world, level, {ACTION_MOVE_RIGHT});
  world.Run(level, 0.3f);
  EXPECT_EQ(world.Messages, std::vector<std::string>{"player: You drowned!"});
  EXPECT_EQ(level.Player, nullptr);
}

// Climbing.

// The player walks east into a stack; what it grabs depends on the face toward it.
TEST(Player, GrabsClimbableWallsOnly) {
  const std::vector<std::pair<char, bool>> cases = {
      {'B', true}, {'M', true}, {'R', true}, {'H', false}, {'N', false}, {'X', false}};
  for (const auto& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G", std::string("G") + c.first}});
    PlaceUnit(level, 0, 0, 0, "player");
    ::Player* p = SpawnPlayer(world, level);
    world.Run(level, 0.04f, {ACTION_MOVE_RIGHT});
    EXPECT_EQ(p->Clinging, c.second) << c.first;
    ExpectAt(p, 0, 0, 1);
    if (c.second) {
      EXPECT_EQ(p->WallSide, 0);
      EXPECT_TRUE(p->Catching);
      EXPECT_TRUE(p->Floating);
    }
  }
}

TEST(Player, ClimbsUpAndOverTheTopThenWalksUnderGravity) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "GBB", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  ::Player* p = SpawnPlayer(world, level);
  world.Run(level, 0.02f, {ACTION_MOVE_RIGHT});
  ASSERT_TRUE(p->Clinging);
  world.Run(level, 0.5f);
  EXPECT_FALSE(p->Catching);
  EXPECT_EQ(world.Sound.Count("Play Cling"), 1);  // the catching cue
  EXPECT_EQ(p->AnimationName, "Player.Climb.R");

  world.Run(level, 0.26f, {ACTION_MOVE_UP});  // released before the step ends
  world.Run(level, 0.02f);
  ExpectAt(p, 0, 0, 2);
  EXPECT_TRUE(p->Clinging);
  EXPECT_GE(world.Sound.Count("Loop Climb"), 1);

  world.Run(level, 0.02f, {ACTION_MOVE_UP});
  EXPECT_TRUE(p->OverTop);
  EXPECT_EQ(p->TileX, 1);
  EXPECT_EQ(p->TileZ, 3);
  world.Run(level, 0.52f);
  EXPECT_FALSE(p->OverTop);
  EXPECT_FALSE(p->Clinging);
  EXPECT_FALSE(p->Floating);  // mended: the arc over the top ends on foot
  ExpectAt(p, 1, 0, 3);

  // On foot again: east of the wall is a floor two levels down, reached over the edge.
  world.Run(level, 0.02f, {ACTION_MOVE_RIGHT});
  EXPECT_TRUE(p->OverEdge);
  EXPECT_EQ(p->WallSide, 2);
  world.Run(level, 0.52f);
  EXPECT_FALSE(p->OverEdge);
  EXPECT_TRUE(p->Clinging);
  ExpectAt(p, 2, 0, 2);
}

TEST(Player, ClimbsDownAndLetsGoOntoAUsableTopOnly) {
  for (char floor : {'G', 'H'}) {
    World world;
    Level level;
    MakeLevel(level, {{std::string(1, floor), "GBB"}});
    PlaceUnit(level, 0, 0, 0, "player");
    ::Player* p = SpawnPlayer(world, level);
    p->TileZ = 2;
    p->SnapToTile();
    p->Clinging = true;
    p->Floating = true;
    p->WallSide = 0;
    world.Run(level, 0.3f, {ACTION_MOVE_DOWN});
    ExpectAt(p, 0, 0, 2 - 1);
    world.Run(level, 0.02f, {ACTION_MOVE_DOWN});
    EXPECT_EQ(p->LettingGo, floor == 'G') << floor;
    world.Run(level, 0.5f);
    EXPECT_EQ(p->Clinging, floor == 'H') << floor;
    EXPECT_EQ(p->Floating, floor == 'H') << floor;
    if (floor == 'G') {
      EXPECT_EQ(p->WallSide, -1);
    }
  }
}

// The player clings at (1, 1) of a 3 x 3 level and holds the keys for one update.
TEST(Player, Climbing) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<Face> faces;
    int z, wallSide, rotation;
    std::initializer_list<uint32_t> keys;
    Phase phase;
    int x, y, endZ;
    bool clinging;
    int endSide;
  };
  const uint32_t U = ACTION_MOVE_UP, D = ACTION_MOVE_DOWN, L = ACTION_MOVE_LEFT,
                 R = ACTION_MOVE_RIGHT;
  const std::vector<std::string> floor = {"G", "G", "G"};
  const std::vector<std::string> eastWall = {"G", "G", "GB"};
  const std::vector<Case> cases = {
      {"up the wall", {floor, {"G", "G", "GBB"}, floor}, {}, 1, 0, 0, {U}, Phase::Step, 1, 1, 2,
       true, 0},
      {"up wins over a side key", {eastWall, {"G", "G", "GBB"}, eastWall}, {}, 1, 0, 0, {U, L},
       Phase::Step, 1, 1, 2, true, 0},
      {"up into a hedge", {floor, {"G", "G", "GBH"}, floor}, {}, 1, 0, 0, {U}, Phase::Nothing, 1, 1,
       1, true, 0},
      {"up under a ceiling", {floor, {"G", "G.B", "GBB"}, floor}, {}, 1, 0, 0, {U}, Phase::Nothing,
       1, 1, 1, true, 0},
      {"up into a wall whose near face is a window", {floor, {"G", "G", "GBB"}, floor}, {{2, 1, 2,
       2, "Tile.Brick.Wall.Window"}}, 1, 0, 0, {U}, Phase::Nothing, 1, 1, 1, true, 0},
      {"up into a wall whose far face is a window", {floor, {"G", "G", "GBB"}, floor}, {{2, 1, 2, 0,
       "Tile.Brick.Wall.Window"}}, 1, 0, 0, {U}, Phase::Step, 1, 1, 2, true, 0},
      {"over the top", {floor, eastWall, floor}, {}, 1, 0, 0, {U}, Phase::OverTop, 2, 1, 2, false,
       0},
      {"not over a hedge top", {floor, eastWall, floor}, {{2, 1, 1, 4, "Tile.Hedge"}}, 1, 0, 0, {U},
       Phase::Nothing, 1, 1, 1, true, 0},
      {"down the wall", {floor, {"G", "G", "GBB"}, floor}, {}, 2, 0, 0, {D}, Phase::Step, 1, 1, 1,
       true, 0},
      {"up wins over down", {floor, {"G", "G", "GBB"}, floor}, {}, 1, 0, 0, {U, D}, Phase::Step, 1,
       1, 2, true, 0},
      {"down wins over a side key", {eastWall, {"G", "G", "GBB"}, eastWall}, {}, 2, 0, 0, {D, R},
       Phase::Step, 1, 1, 1, true, 0},
      {"down past a window", {floor, {"G", "G", "GNB"}, floor}, {}, 2, 0, 0, {D}, Phase::Nothing, 1,
       1, 2, true, 0},
      {"down past a wall whose far face is a hedge", {floor, {"G", "G", "GBB"}, floor}, {{2, 1, 1,
       0, "Tile.Hedge"}}, 2, 0, 0, {D}, Phase::Step, 1, 1, 1, true, 0},
      {"down past a wall whose near face is a hedge", {floor, {"G", "G", "GBB"}, floor}, {{2, 1, 1,
       2, "Tile.Hedge"}}, 2, 0, 0, {D}, Phase::Nothing, 1, 1, 2, true, 0},
      {"down onto a floor", {floor, eastWall, floor}, {}, 1, 0, 0, {D}, Phase::LetGo, 1, 1, 1,
       false, -1},
      {"down onto a hedge", {floor, {"G", "H", "GB"}, floor}, {}, 1, 0, 0, {D}, Phase::Nothing, 1,
       1, 1, true, 0},
      {"down onto a tile without a top face", {floor, eastWall, floor}, {{1, 1, 0, 4, ""}}, 1, 0, 0,
       {D}, Phase::Nothing, 1, 1, 1, true, 0},
      {"not over a wall without a top face", {floor, eastWall, floor}, {{2, 1, 1, 4, ""}}, 1, 0, 0,
       {U}, Phase::Nothing, 1, 1, 1, true, 0},
      {"left along an east wall", {eastWall, eastWall, eastWall}, {}, 1, 0, 0, {L}, Phase::Step, 1,
       0, 1, true, 0},
      {"right along an east wall", {eastWall, eastWall, eastWall}, {}, 1, 0, 0, {R}, Phase::Step, 1,
       2, 1, true, 0},
      {"left along an east wall, view turned", {eastWall, eastWall, eastWall}, {}, 1, 0, 1, {L},
       Phase::Step, 1, 0, 1, true, 0},
      {"left along a north wall", {{"GB", "GB", "GB"}, floor, floor}, {}, 1, 1, 0, {L}, Phase::Step,
       0, 1, 1, true, 1},
      {"right along a north wall", {{"GB", "GB", "GB"}, floor, floor}, {}, 1, 1, 3, {R},
       Phase::Step, 2, 1, 1, true, 1},
      {"left along a west wall", {{"GB", "G", "G"}, {"GB", "G", "G"}, {"GB", "G", "G"}}, {}, 1, 2,
       0, {L}, Phase::Step, 1, 2, 1, true, 2},
      {"right along a south wall", {floor, floor, {"GB", "GB", "GB"}}, {}, 1, 3, 2, {R},
       Phase::Step, 0, 1, 1, true, 3},
      {"along to a hedge", {{"G", "G", "GH"}, eastWall, eastWall}, {}, 1, 0, 0, {L}, Phase::Nothing,
       1, 1, 1, true, 0},
      {"along to a wall whose near face is a hedge", {eastWall, eastWall, eastWall}, {{2, 0, 1, 2,
       "Tile.Hedge"}}, 1, 0, 0, {L}, Phase::Nothing, 1, 1, 1, true, 0},
      {"along to a wall whose far face is a hedge", {eastWall, eastWall, eastWall}, {{2, 0, 1, 0,
       "Tile.Hedge"}}, 1, 0, 0, {L}, Phase::Step, 1, 0, 1, true, 0},
      {"into an inner corner", {{"G", "GB", "GB"}, eastWall, floor}, {}, 1, 0, 0, {L},
       Phase::Corner, 1, 1, 1, true, 1},
      {"into an inner corner whose far face is a hedge", {{"G", "GB", "GB"}, eastWall, floor}, {{1,
       0, 1, 1, "Tile.Hedge"}}, 1, 0, 0, {L}, Phase::Nothing, 1, 1, 1, true, 0},
      {"around an outer corner", {floor, eastWall, floor}, {}, 1, 0, 0, {L}, Phase::Turn, 2, 0, 1,
       true, 3},
      {"around an outer corner to a hedge face", {floor, eastWall, floor}, {{2, 1, 1, 1,
       "Tile.Hedge"}}, 1, 0, 0, {L}, Phase::Nothing, 1, 1, 1, true, 0},
      {"around an outer corner whose other face is a hedge", {floor, eastWall, floor}, {{2, 1, 1, 3,
       "Tile.Hedge"}}, 1, 0, 0, {L}, Phase::Turn, 2, 0, 1, true, 3},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, c.rows);
    ApplyFaces(level, c.faces);
    PlaceUnit(level, 1, 1, c.z - 1, "player");
    ::Player* p = SpawnClinging(world, level, c.wallSide);
    level.ViewRotation = c.rotation;
    HoldOnce(world, level, c.keys);
    EXPECT_EQ(PhaseName(PhaseOf(p)), std::string(PhaseName(c.phase))) << c.name;
    world.Run(level, 0.6f);
    ASSERT_EQ(level.Player, p) << c.name;
    ExpectAt(p, c.x, c.y, c.endZ);
    EXPECT_EQ(p->Clinging, c.clinging) << c.name;
    EXPECT_EQ(p->Floating, c.clinging) << c.name;
    EXPECT_EQ(p->WallSide, c.endSide) << c.name;
    EXPECT_TRUE(world.Messages.empty()) << c.name;
  }
}

// Climbing steps play the looped "Climb"; every clinging update stops it again, walking
// updates leave it alone.
TEST(Player, ClimbSound) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "GBB"}});
  PlaceUnit(level, 0, 0, 0, "player");
  ::Player* p = SpawnPlayer(world, level);
  world.Run(level, 0.2f, {ACTION_MOVE_RIGHT});
  world.Run(level, 0.1f);
  EXPECT_EQ(p->TileX, 1);
  EXPECT_EQ(world.Sound.Count("Stop Climb"), 0);
  EXPECT_EQ(world.Sound.Count("Loop Climb"), 0);
  HoldOnce(world, level, {ACTION_MOVE_RIGHT});
  ASSERT_TRUE(p->Clinging);
  world.Run(level, 0.52f);
  HoldOnce(world, level, {ACTION_MOVE_UP});
  EXPECT_EQ(world.Sound.Log.back(), "Loop Climb");
  const int stops = world.Sound.Count("Stop Climb");
  world.Run(level, 0.3f);
  EXPECT_EQ(p->TileZ, 2);
  EXPECT_GT(world.Sound.Count("Stop Climb"), stops);
}

// A view turn shows the climbing animation of the new view while the player clings.
TEST(Player, ViewTurnWhileClinging) {
  for (bool clinging : {true, false}) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "GB"}});
    PlaceUnit(level, 0, 0, 0, "player");
    ::Player* p = SpawnClinging(world, level, 0);
    p->Clinging = clinging;
    p->SetAnimation("Player.R");
    level.ViewRotation = 1;
    level.ApplyViewRotation();
    EXPECT_EQ(p->AnimationName, clinging ? "Player.Climb.D" : "Player.R");
  }
}

// Corners.

TEST(Player, GoesAroundAnOuterCornerInAQuarterTurn) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G"}, {"G", "GB"}, {"G", "G"}});
  PlaceUnit(level, 0, 1, 0, "player");
  ::Player* p = SpawnClinging(world, level, 0);
  world.Run(level, 0.02f, {ACTION_MOVE_RIGHT});  // right of an east wall is south
  EXPECT_TRUE(p->Turning);
  EXPECT_EQ(p->WallSide, 1);
  world.Run(level, 0.52f);
  EXPECT_FALSE(p->Turning);
  ExpectAt(p, 1, 2, 1);
  EXPECT_TRUE(p->Clinging);
  EXPECT_EQ(p->AnimationName, "Player.Climb.D");
}

TEST(Player, TurnsToTheNextWallAtAnInnerCorner) {
  World world;
  Level level;
  MakeLevel(level, {{"GB", "GB"}, {"G", "GB"}});
  PlaceUnit(level, 0, 1, 0, "player");
  ::Player* p = SpawnClinging(world, level, 0);
  world.Run(level, 0.02f, {ACTION_MOVE_LEFT});  // left of an east wall is north
  EXPECT_TRUE(p->CornerTurn);
  EXPECT_EQ(p->WallSide, 1);
  world.Run(level, 0.5f);
  EXPECT_FALSE(p->CornerTurn);
  ExpectAt(p, 0, 1, 1);
}

// Sideways along a wall, around its outer corner in a quarter turn about the wall tile.
// Half-way (45 degrees) the player is 22 pixels from the corner's centre on both axes.
TEST(Player, OuterCornerTurnPath) {
  const int left[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  for (int side = 0; side < 4; ++side) {
    for (uint32_t key : {ACTION_MOVE_LEFT, ACTION_MOVE_RIGHT}) {
      const int m = key == ACTION_MOVE_RIGHT ? 1 : -1;
      const int dx = key == ACTION_MOVE_LEFT ? left[side][0] : -left[side][0];
      const int dy = key == ACTION_MOVE_LEFT ? left[side][1] : -left[side][1];
      World world;
      Level level;
      ::Player* p = ClingingBesideWall(world, level, side);
      const int wx = 2 + kUnit[side][0], wy = 2 + kUnit[side][1];
      HoldOnce(world, level, {key});
      ASSERT_TRUE(p->Turning) << side << " " << m;
      p->Update(level, 0.25f);
      EXPECT_EQ(p->PixelX, wx * 32 + 15 + 22 * (dx - kUnit[side][0])) << side << " " << m;
      EXPECT_EQ(p->PixelY, wy * 32 + 15 + 22 * (dy - kUnit[side][1])) << side << " " << m;
      EXPECT_EQ(p->PixelZ, 0);
      p->Update(level, 0.25f);
      EXPECT_FALSE(p->Turning);
      ExpectAt(p, wx + dx, wy + dy, 1);
      EXPECT_EQ(p->WallSide, (side + m + 4) % 4);
      // The wall is now on the player's new side.
      EXPECT_EQ(wx, p->TileX + kUnit[p->WallSide][0]);
      EXPECT_EQ(wy, p->TileY + kUnit[p->WallSide][1]);
    }
  }
}

// Arcs and timers.

// Half-way through each arc (0.25 s of 0.5 s), for every wall side.
TEST(Player, ArcPaths) {
  for (int side = 0; side < 4; ++side) {
    // Over the top: from (2, 2) up onto the wall tile on that side.
    {
      World world;
      Level level;
      ::Player* p = ClingingBesideWall(world, level, side);
      const int wx = 2 + kUnit[side][0], wy = 2 + kUnit[side][1];
      HoldOnce(world, level, {ACTION_MOVE_UP});
      ASSERT_TRUE(p->OverTop) << side;
      p->Update(level, 0.25f);
      const int along = kUnit[side][0] ? p->PixelX : p->PixelY;
      const int across = kUnit[side][0] ? p->PixelY : p->PixelX;
      const int pivot = kUnit[side][0] ? wx : wy;
      EXPECT_EQ(along, pivot * 32 + 15 - 22 * (kUnit[side][0] + kUnit[side][1])) << side;
      EXPECT_EQ(across, 2 * 32 + 15) << side;
      EXPECT_EQ(p->PixelZ, 22) << side;
      EXPECT_EQ(world.Sound.Log.back(), "Play Cling") << side;
      p->Update(level, 0.25f);
      EXPECT_FALSE(p->OverTop);
      ExpectAt(p, wx, wy, 2);
    }
    // Over the edge: from the top of (2, 2), walking toward the side, down onto its face.
    {
      World world;
      Level level;
      std::vector<std::vector<std::string>> rows(5, std::vector<std::string>(5, "G"));
      rows[2][2] = "GG";
      MakeLevel(level, rows);
      PlaceUnit(level, 2, 2, 1, "player");
      ::Player* p = SpawnPlayer(world, level);
      static const uint32_t keys[4] = {ACTION_MOVE_RIGHT, ACTION_MOVE_UP, ACTION_MOVE_LEFT,
                                       ACTION_MOVE_DOWN};
      HoldOnce(world, level, {keys[side]});
      ASSERT_TRUE(p->OverEdge) << side;
      EXPECT_EQ(p->WallSide, (side + 2) % 4);
      const int px = 2 + kUnit[side][0], py = 2 + kUnit[side][1];
      p->Update(level, 0.25f);
      // By the direction walked: the pixel along the move, 45 degrees in.
      const int expected[4] = {px * 32 + 15 - 22, py * 32 + 15 + 22, px * 32 + 15 + 22,
                               py * 32 + 5};
      const int along = kUnit[side][0] ? p->PixelX : p->PixelY;
      EXPECT_EQ(along, expected[side]) << side;
      EXPECT_EQ(p->PixelZ, 22) << side;
      EXPECT_EQ(world.Sound.Log.back(), "Play Cling") << side;
      p->Update(level, 0.25f);
      EXPECT_FALSE(p->OverEdge);
      EXPECT_TRUE(p->Clinging);
      ExpectAt(p, px, py, 1);
    }
  }
}

// Both arcs start the looped "Climb", play "Cling" in the update that takes them past 45
// degrees (7.2 degrees per 0.04 s: the seventh) and end in the one that reaches 90. The
// arc over the top shows the walking animation turned by the view.
TEST(Player, ArcCues) {
  for (bool overTop : {true, false}) {
    World world;
    Level level;
    MakeLevel(level, {{"G", overTop ? "G" : "GG", overTop ? "GB" : "G"}});
    PlaceUnit(level, 1, 0, overTop ? 0 : 1, "player");
    ::Player* p = overTop ? SpawnClinging(world, level, 0) : SpawnPlayer(world, level);
    level.ViewRotation = overTop ? 1 : 0;
    HoldOnce(world, level, {overTop ? ACTION_MOVE_UP : ACTION_MOVE_RIGHT});
    ASSERT_TRUE(overTop ? p->OverTop : p->OverEdge);
    EXPECT_EQ(world.Sound.Log.back(), "Loop Climb");
    const char* animation = overTop ? "Player.U" : "Player.Climb.L";
    int cue = 0, end = 0;
    for (int i = 1; i <= 20 && !end; ++i) {
      world.Sound.Log.clear();
      p->Update(level, 0.04f);
      if (world.Sound.Count("Play Cling")) {
        cue = i;
        EXPECT_EQ(p->AnimationName, animation) << overTop;
      }
      if (i == 3) {
        // 21.6 degrees: 29 pixels from the pivot across, 11 up over the top; 29 up from
        // the lower level over the edge.
        EXPECT_EQ(p->PixelX, 64 - 29 + 15) << overTop;
        EXPECT_EQ(p->PixelZ, overTop ? 11 : 29) << overTop;
      }
      if (!(overTop ? p->OverTop : p->OverEdge)) end = i;
    }
    EXPECT_EQ(cue, 7) << overTop;
    EXPECT_EQ(end, 13) << overTop;
    EXPECT_EQ(p->AnimationName, animation) << overTop;
  }
}

// Each timer runs 0.5 s; its quarter-second cue fires in the update whose new time is still
// below 0.25 s while one more update of the same length reaches it.
TEST(Player, TimerCues) {
  struct Timing {
    float dt;
    int cue;     // update that plays the cue, 0 = none
    int finish;  // update that ends the timer
  };
  const std::vector<Timing> timings = {{0.03f, 8, 17}, {0.07f, 3, 8}, {0.2f, 1, 3}, {0.3f, 0, 2}};
  enum Timer { Catching, Corner, LettingGo };
  for (Timer timer : {Catching, Corner, LettingGo}) {
    for (const Timing& t : timings) {
      World world;
      Level level;
      MakeLevel(level, {{"G", "G", "GB"}});
      PlaceUnit(level, 1, 0, 0, "player");
      ::Player* p = SpawnClinging(world, level, 0);
      bool* flag = timer == Catching ? &p->Catching
                   : timer == Corner ? &p->CornerTurn
                                     : &p->LettingGo;
      *flag = true;
      p->SetAnimation("Player.D");  // the cue and the finish show their own
      int cue = 0, finish = 0;
      for (int i = 1; i <= 20 && !finish; ++i) {
        world.Sound.Log.clear();
        p->Update(level, t.dt);
        if (world.Sound.Count("Play Cling")) {
          EXPECT_EQ(cue, 0) << "the cue fired twice";
          cue = i;
          EXPECT_EQ(p->AnimationName, timer == LettingGo ? "Player.R" : "Player.Climb.R");
        }
        if (!*flag) finish = i;
      }
      EXPECT_EQ(cue, t.cue) << timer << " dt " << t.dt;
      EXPECT_EQ(finish, t.finish) << timer << " dt " << t.dt;
      EXPECT_EQ(p->AnimationName, timer == LettingGo ? "Player.R" : "Player.Climb.R") << timer;
      EXPECT_EQ(p->Clinging, timer != LettingGo) << timer;
      EXPECT_EQ(p->Floating, timer != LettingGo) << timer;
      EXPECT_EQ(p->WallSide, timer == LettingGo ? -1 : 0) << timer;
    }
  }
}

// A timer ends the update before the keys are read; the update it runs out in reads them.
TEST(Player, TimersHoldTheKeysBack) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "GBB"}});
  PlaceUnit(level, 1, 0, 0, "player");
  ::Player* p = SpawnClinging(world, level, 0);
  p->Catching = true;
  p->CatchingTime = 0.45f;
  world.Input.Held.insert(Key(ACTION_MOVE_UP));
  p->Update(level, 0.02f);
  EXPECT_FALSE(p->Stepping);
  p->Update(level, 0.04f);
  EXPECT_FALSE(p->Catching);
  EXPECT_TRUE(p->Stepping);
}

// Roofs.

TEST(Player, RoofSlideEndsOnFoot) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "GR"}});
  PlaceUnit(level, 0, 0, 0, "player");
  ::Player* p = SpawnPlayer(world, level);
  world.Run(level, 0.02f, {ACTION_MOVE_RIGHT});
  ASSERT_TRUE(p->Clinging);
  world.Run(level, 0.6f);
  EXPECT_FALSE(p->Clinging);
  EXPECT_EQ(p->WallSide, -1);
  EXPECT_FALSE(p->Floating);  // mended: off the roof the player is under gravity again
}

// Clinging to a roof: the player slides down tile by tile and stands up where a floor is
// below it; the face tested is the roof tile's face on the far side.
TEST(Player, RoofSlide) {
  struct Case {
    const char* name;
    std::string roof;
    std::vector<Face> faces;
    int z;
    bool slides;
  };
  const std::vector<Case> cases = {
      {"three levels down", "GRRRR", {}, 4, true},
      {"from the lowest level", "GR", {}, 1, true},
      {"a brick wall", "GBBBB", {}, 4, false},
      {"only the near face is roof", "GBBBB", {{2, 0, 4, 2, "Tile.Roof"}}, 4, false},
      {"only the far face is roof", "GBBBB", {{2, 0, 4, 0, "Tile.Roof"}, {2, 0, 3, 0, "Tile.Roof"},
       {2, 0, 2, 0, "Tile.Roof"}, {2, 0, 1, 0, "Tile.Roof"}}, 4, true},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "G", c.roof}});
    ApplyFaces(level, c.faces);
    PlaceUnit(level, 1, 0, c.z - 1, "player");
    ::Player* p = SpawnClinging(world, level, 0);
    HoldOnce(world, level, {});
    if (c.z > 1) {
      EXPECT_EQ(p->Stepping, c.slides) << c.name;
      EXPECT_EQ(p->StepZ, c.slides ? -1 : 0) << c.name;
    }
    world.Run(level, 0.26f * float(c.z));
    ASSERT_EQ(level.Player, p) << c.name;
    EXPECT_TRUE(world.Messages.empty()) << c.name;
    if (c.slides) {
      ExpectAt(p, 1, 0, 1);
      EXPECT_FALSE(p->Clinging) << c.name;
      EXPECT_FALSE(p->Floating) << c.name;
      EXPECT_EQ(p->WallSide, -1) << c.name;
      EXPECT_EQ(p->AnimationName, "Player.R") << c.name;
    } else {
      ExpectAt(p, 1, 0, c.z);
      EXPECT_TRUE(p->Clinging) << c.name;
    }
  }
}

// Jumps.

// The player clings to a wall west of it and jumps east; a wall stands n tiles east of it.
TEST(Player, JumpReach) {
  struct Case {
    int wallDistance;  // 0 = no wall
    int x;             // where the player ends
    bool clinging;
    const char* sound;  // the last sound
  };
  const std::vector<Case> cases = {
      {1, 1, true, "Play Cling"}, {2, 2, true, "Play Cling"}, {3, 3, true, "Play Cling"},
      {4, 4, false, "Play Cling"}, {0, 4, false, "Play Cling"}};
  for (const Case& c : cases) {
    World world;
    Level level;
    std::vector<std::string> row = {"GB", "G", "G", "G", "G", "G", "G"};
    if (c.wallDistance) row[size_t(1 + c.wallDistance)] = "GB";
    MakeLevel(level, {row});
    PlaceUnit(level, 1, 0, 0, "player");
    ::Player* p = SpawnClinging(world, level, 2);
    world.Press(level, ACTION_JUMP);
    EXPECT_EQ(Played(world).front(), "Play Jump");
    EXPECT_EQ(p->WallSide, 0);
    world.Run(level, 0.1f);
    if (c.wallDistance > 1) {
      EXPECT_EQ(p->PixelX, 47 + 12) << c.wallDistance;  // 128 px/s for five updates
    }
    world.Run(level, 1.0f);
    ExpectAt(p, c.x, 0, 1);
    EXPECT_FALSE(p->Airborne);
    EXPECT_EQ(p->Clinging, c.clinging) << c.wallDistance;
    EXPECT_EQ(p->Floating, c.clinging) << c.wallDistance;
    EXPECT_EQ(Played(world).back(), c.sound) << c.wallDistance;
  }
}

TEST(Player, JumpAgainstAWallThatCannotBeClimbedDrops) {
  World world;
  Level level;
  MakeLevel(level, {{"GB", "G", "GH"}});
  PlaceUnit(level, 1, 0, 0, "player");
  ::Player* p = SpawnClinging(world, level, 2);
  world.Press(level, ACTION_JUMP);
  EXPECT_EQ(Played(world), (std::vector<std::string>{"Play Jump", "Play HitWall"}));
  EXPECT_FALSE(p->Clinging);
  EXPECT_FALSE(p->Floating);
  ExpectAt(p, 1, 0, 1);
}

TEST(Player, JumpLandingOverADropFallsAndCountsTheLevels) {
  for (int depth : {2, 3}) {
    World world;
    Level level;
    const std::string high(size_t(depth) + 1, 'G');
    MakeLevel(level, {{high + "B", high, high, high, "G"}});
    PlaceUnit(level, 1, 0, depth, "player");
    ::Player* p = SpawnClinging(world, level, 2);
    world.Press(level, ACTION_JUMP);
    world.Run(level, 2.0f);
    // No floor under the third tile: the landing is silent.
    EXPECT_EQ(Played(world).front(), "Play Jump");
    EXPECT_EQ(world.Sound.Count("Play Cling"), 0);
    if (depth == 3) {
      EXPECT_EQ(world.Messages, std::vector<std::string>{"player: You fell to your death!"});
      EXPECT_EQ(level.Player, nullptr);
    } else {
      EXPECT_TRUE(world.Messages.empty());
      ExpectAt(p, 4, 0, 1);
    }
  }
}

// The player clings to the wall west of it at x 1 and jumps east.
TEST(Player, JumpFaces) {
  struct Case {
    const char* name;
    std::vector<std::string> row;
    std::vector<Face> faces;
    int x;  // where the player ends
    bool clinging;
    int wallSide;
    std::vector<std::string> sounds;
  };
  const std::vector<Case> cases = {
      {"over two holes", {"GB", "G", "", "", "G", "G"}, {}, 4, false, 0, {"Play Jump",
       "Play Cling"}},
      {"caught by the far face", {"GB", "G", "G", "GB"}, {{3, 0, 1, 2, "Tile.Hedge"}}, 2, true, 0,
       {"Play Jump", "Play Cling"}},
      {"not caught by the near face", {"GB", "G", "G", "GB", "G"}, {{3, 0, 1, 0, "Tile.Hedge"}}, 2,
       false, 0, {"Play Jump", "Play HitWall"}},
      {"back to the wall behind by its far face", {"GB", "G", "GB"}, {{2, 0, 1, 2, "Tile.Hedge"}},
       1, true, 0, {"Play Jump", "Play Cling"}},
      {"not back to the wall behind by its near face", {"GB", "G", "GB"}, {{2, 0, 1, 0,
       "Tile.Hedge"}}, 1, false, 0, {"Play Jump", "Play HitWall"}},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {c.row});
    ApplyFaces(level, c.faces);
    PlaceUnit(level, 1, 0, 0, "player");
    ::Player* p = SpawnClinging(world, level, 2);
    world.Press(level, ACTION_JUMP);
    world.Run(level, 1.0f);
    ASSERT_EQ(level.Player, p) << c.name;
    ExpectAt(p, c.x, 0, 1);
    EXPECT_FALSE(p->Airborne) << c.name;
    EXPECT_EQ(p->Clinging, c.clinging) << c.name;
    EXPECT_EQ(p->Floating, c.clinging) << c.name;
    EXPECT_EQ(p->WallSide, c.wallSide) << c.name;
    EXPECT_EQ(Played(world), c.sounds) << c.name;
    EXPECT_EQ(p->LevelsFallen, 0) << c.name;
    EXPECT_TRUE(world.Messages.empty()) << c.name;
  }
}

// The flight covers a tile in 0.25 s; an update that crosses a tile boundary flies on into
// the next tile with the time left.
TEST(Player, JumpFlightTiming) {
  World world;
  Level level;
  MakeLevel(level, {{"GB", "G", "G", "G", "G", "G"}});
  PlaceUnit(level, 1, 0, 0, "player");
  ::Player* p = SpawnClinging(world, level, 2);
  world.Press(level, ACTION_JUMP);
  ASSERT_TRUE(p->Airborne);
  EXPECT_EQ(p->PixelX, 47);
  struct Expect {
    float seconds;
    int tileX, pixelX, jumpTiles;
    bool airborne;
  };
  const std::vector<Expect> steps = {
      {0.3f, 2, 64 + 15 + 6, 1, true},    // 38.4 px: a tile and 6.4 into the next
      {0.3f, 3, 96 + 15 + 12, 2, true},   // 25.6 to the tile boundary, 12.8 into the next
      {0.12f, 3, 96 + 15 + 28, 2, true},  // 15.36 more: 28.16 into the tile
      {0.3f, 4, 128 + 15, 3, false}};     // lands on the third tile
  for (const Expect& e : steps) {
    p->Update(level, e.seconds);
    EXPECT_EQ(p->TileX, e.tileX) << e.pixelX;
    EXPECT_EQ(p->PixelX, e.pixelX) << e.pixelX;
    EXPECT_EQ(p->JumpTiles, e.jumpTiles) << e.pixelX;
    EXPECT_EQ(p->Airborne, e.airborne) << e.pixelX;
  }
  EXPECT_EQ(Played(world), (std::vector<std::string>{"Play Jump", "Play Cling"}));
}

// Key presses, once per frame.

// Clinging between two climbable walls, Jump turns the player to the wall behind. The press
// is read in every 0.02-s slice of a frame, and it must turn the player once per frame.
TEST(Player, AJumpPressIsActedOnOncePerFrame) {
  struct Case {
    float frame;        // seconds per frame
    float accumulator;  // the part of a slice already run
  };
  const std::vector<Case> cases = {
      {1.0f / 60, 0.01f}, {1.0f / 60, 0.0f}, {1.0f / 30, 0.0f}, {0.05f, 0.015f}, {0.02f, 0.0f}};
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"GB", "G", "GB"}});
    PlaceUnit(level, 1, 0, 0, "player");
    ::Player* p = SpawnClinging(world, level, 2);
    level.StepAccumulator = c.accumulator;
    for (int frame = 1; frame <= 10; ++frame) {
      world.Input.Pressed.insert(Key(ACTION_JUMP));
      level.Update(c.frame);
      world.Input.Pressed.clear();
      EXPECT_EQ(p->WallSide, frame % 2 ? 0 : 2) << c.frame << " frame " << frame;
      EXPECT_TRUE(p->Clinging);
    }
    EXPECT_EQ(world.Sound.Count("Play Jump"), 10) << c.frame;
    EXPECT_EQ(world.Sound.Count("Play Cling"), 10) << c.frame;
  }
}

// A move key pressed in a frame counts as held for the whole frame, even when it was let go
// at once. However long the frame (on a busy machine it can outlast a step), the press moves
// the player one tile; a key that stays held walks on in the frames after.
TEST(Player, AMovePressIsActedOnOncePerFrame) {
  for (float frame : {0.3f, 0.55f, 1.0f}) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "G", "G", "G", "G", "G", "G", "G"}});
    PlaceUnit(level, 0, 0, 0, "player");
    ::Player* p = SpawnPlayer(world, level);
    world.Input.Held.insert(Key(ACTION_MOVE_RIGHT));
    world.Input.Pressed.insert(Key(ACTION_MOVE_RIGHT));
    level.Update(frame);
    world.Input.Pressed.clear();
    world.Input.Held.clear();
    world.Run(level, 0.6f);
    EXPECT_EQ(p->TileX, 1) << "a frame of " << frame << " s";
    // Held from the frame before, the key walks a step every quarter of a second.
    world.Input.Held.insert(Key(ACTION_MOVE_RIGHT));
    level.Update(frame);
    world.Input.Held.clear();
    world.Run(level, 0.6f);
    EXPECT_GE(p->TileX, 1 + int(frame / 0.25f)) << "a frame of " << frame << " s";
    EXPECT_TRUE(world.Messages.empty());
  }
}

// A slice that ends before the keys are read does not use up the frame's press.
TEST(Player, AJumpPressWaitsForTheSliceThatReadsTheKeys) {
  World world;
  Level level;
  MakeLevel(level, {{"GB", "G", "G", "G", "G"}});
  PlaceUnit(level, 1, 0, 0, "player");
  ::Player* p = SpawnClinging(world, level, 2);
  p->Catching = true;
  p->CatchingTime = 0.47f;
  world.Input.Pressed.insert(Key(ACTION_JUMP));
  level.Update(0.04f);  // the catch ends in the second slice
  world.Input.Pressed.clear();
  EXPECT_FALSE(p->Catching);
  EXPECT_TRUE(p->Airborne);
  EXPECT_EQ(world.Sound.Count("Play Jump"), 1);
}
