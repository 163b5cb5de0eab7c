// The guard: its sight of the player (at its exact limits, the cone, the elevation and the
// ray's height, the log), its patrol scripts and their timing, the wait cue and the facing
// animations.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "Guard.h"
#include "testsupport/LogCapture.h"

using namespace GameTest;

namespace {

struct Tile {
  int x, y, k;
};

// A 16 x 5 floor with the guard at (2, 2) on level 0 (pixel 79, 79, 0) and the player
// spawned at (0, 0); the walls are brick tiles.
struct SightSetUp {
  World world;
  Level level;
  Guard* guard = nullptr;
  GameObject* player = nullptr;

  explicit SightSetUp(const std::vector<Tile>& walls) {
    std::vector<std::vector<std::string>> rows(5, std::vector<std::string>(16, "G"));
    MakeLevel(level, rows);
    for (const Tile& w : walls) SetTile(level, w.x, w.y, w.k, TileFor('B'));
    PlaceUnit(level, 2, 2, 0, "guard");
    PlaceUnit(level, 0, 0, 0, "player");
    world.Spawn(level);
    guard = FirstGuard(level);
    player = level.Player;
  }
  // The player at these pixels from the guard, standing on the level its height gives.
  void PutPlayer(int dx, int dy, int dz) {
    player->PixelX = guard->PixelX + dx;
    player->PixelY = guard->PixelY + dy;
    player->PixelZ = guard->PixelZ + dz;
    player->TileZ = player->PixelZ / 32 + 1;
  }
};

}  // namespace

// Sight.

TEST(Guard, Sight) {
  struct Case {
    const char* name;
    int px, py, pk;  // player cell and the level it stands on
    int facing;
    bool wall;       // a wall at (3, 2), between guard and player on the row
    bool seen;
  };
  // The guard stands at (2, 2) on level 0 of a 16 x 5 floor; sight ends at 360 px of ray.
  const std::vector<Case> cases = {
      {"ahead", 5, 2, 0, 0, false, true},
      {"ahead within reach", 12, 2, 0, 0, false, true},
      {"ahead beyond reach", 14, 2, 0, 0, false, false},
      {"behind", 0, 2, 0, 0, false, false},
      {"off the facing by 45+", 3, 0, 0, 0, false, false},
      {"inside 45", 5, 1, 0, 0, false, true},
      {"behind a wall", 5, 2, 0, 0, true, false},
      {"far above", 3, 2, 2, 0, false, false},
      {"facing north", 2, 0, 0, 1, false, true},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    std::vector<std::vector<std::string>> rows(5, std::vector<std::string>(16, "G"));
    if (c.wall) rows[2][3] = "GB";
    if (c.pk > 0) rows[size_t(c.py)][size_t(c.px)] = std::string(size_t(c.pk) + 1, 'G');
    MakeLevel(level, rows);
    PlaceUnit(level, 2, 2, 0, "guard", "");
    PlaceUnit(level, c.px, c.py, c.pk, "player");
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    guard->Facing = c.facing;
    EXPECT_EQ(guard->CanSeePlayer(level), c.seen) << c.name;
    level.Update(0.04f);
    EXPECT_EQ(world.Caught.size(), c.seen ? 2u : 0u) << c.name;
    if (c.seen) {
      EXPECT_EQ(world.Caught[0][0], 79.0f);
      EXPECT_NEAR(world.Caught[0][2], 0.8f, 1e-5);
    }
  }
}

TEST(Guard, SightLimits) {
  struct Case {
    const char* name;
    int dx, dy, dz;
    int facing;
    std::vector<Tile> walls;
    bool seen;
  };
  const std::vector<Case> cases = {
      // East along the row the ray examines cells 3, 4, 5, ... at 32, 64, 96 ... pixels.
      {"reach ends exactly on a cell boundary", 39, 0, 0, 0, {{5, 2, 1}}, true},
      {"one pixel further the wall behind counts", 40, 0, 0, 0, {{5, 2, 1}}, false},
      {"at the far end of the ray", 359, 0, 0, 0, {}, true},
      {"past the far end of the ray", 360, 0, 0, 0, {}, false},
      {"a wall at body height between", 96, 0, 0, 0, {{4, 2, 1}}, false},
      {"a tile overhead between", 96, 0, 0, 0, {{4, 2, 2}}, true},
      {"on the guard's own spot", 0, 0, 0, 2, {}, true},
      {"no facing yet looks east", 96, 0, 0, -1, {}, true},
      // Elevation limit 22.5 degrees.
      {"18 degrees up", 96, 0, 32, 0, {}, true},
      {"27 degrees up", 96, 0, 48, 0, {}, false},
      {"one level up on its own stack, four tiles away", 128, 0, 32, 0, {{6, 2, 1}}, true},
      // Cone of 45 degrees either side of the facing.
      {"34 degrees off east", 96, -64, 0, 0, {}, true},
      {"41 degrees off east", 96, -85, 0, 0, {}, true},
      {"56 degrees off east", 64, -96, 0, 0, {}, false},
      {"34 degrees off north", 64, -96, 0, 1, {}, true},
      {"34 degrees off north, other side", -64, -96, 0, 1, {}, true},
      {"north-east while facing south", 64, -96, 0, 3, {}, false},
      {"straight west", -96, 0, 0, 2, {}, true},
      {"straight south", 0, 96, 0, 3, {}, true},
      // A diagonal ray toward (5, 0) passes (3, 2), (3, 1), (4, 1), (4, 0).
      {"a wall on the diagonal", 96, -64, 0, 0, {{4, 1, 1}}, false},
      {"a wall beside the diagonal", 96, -64, 0, 0, {{4, 2, 1}}, true},
      // Slanted rays: the cells examined and the distance run decide, with the wall in the
      // cell past the player or beside the line.
      {"steep north-east, wall past the player", 16, -32, 0, 1, {{3, 0, 1}}, true},
      {"shallow north-east, wall past the player", 32, -16, 0, 0, {{4, 1, 1}}, true},
      {"east by north, wall behind and below the line", 112, -16, 0, 0, {{6, 2, 1}}, true},
      {"east by south, wall right behind the player", 112, 16, 0, 0, {{6, 2, 1}}, false},
      {"south by east, wall beside the player", 16, 80, 0, 3, {{3, 4, 1}}, true},
  };
  for (const Case& c : cases) {
    SightSetUp s(c.walls);
    s.guard->Facing = c.facing;
    s.PutPlayer(c.dx, c.dy, c.dz);
    EXPECT_EQ(s.guard->CanSeePlayer(s.level), c.seen) << c.name;
  }
}

// With Shift held every examined cell is logged and a failure says why; a success logs the
// cells whether Shift is held or not.
TEST(Guard, SightLog) {
  struct Case {
    const char* name;
    int dx;
    std::vector<Tile> walls;
    bool shift;
    std::vector<std::string> logged, silent;
  };
  const std::vector<Case> cases = {
      {"hit wall", 96, {{4, 2, 1}}, true, {"Checked Tile 3,2,1", "Checked Tile 4,2,1", "hit wall"},
       {"too far"}},
      {"too far", 400, {}, true, {"Checked Tile 13,2,1", "too far"}, {"hit wall"}},
      {"seen", 96, {}, false, {"Checked Tile 3,2,1", "Checked Tile 6,2,1"}, {}},
      {"not seen, no shift", 96, {{4, 2, 1}}, false, {}, {"Checked Tile", "hit wall"}},
  };
  for (const Case& c : cases) {
    SightSetUp s(c.walls);
    s.guard->Facing = 0;
    s.PutPlayer(c.dx, 0, 0);
    s.world.Input.Shift = c.shift;
    TestSupport::LogCapture log;
    for (const std::string& line : c.logged)
      EXPECT_TRUE(TestSupport::LogsLine(log, line, [&] { s.guard->CanSeePlayer(s.level); }))
          << c.name << ": " << line;
    log.Clear();
    s.guard->CanSeePlayer(s.level);
    for (const std::string& line : c.silent) EXPECT_FALSE(log.Contains(line)) << c.name;
  }
}

// Patrols.

TEST(Guard, PatrolTiming) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "G", "G", "G", "G", "G", "G"}});
  PlaceUnit(level, 0, 0, 0, "guard", "E");
  PlaceUnit(level, 4, 0, 0, "guard", "EW");
  world.Spawn(level);
  Guard* east = static_cast<Guard*>(level.Objects.front());
  Guard* back = static_cast<Guard*>(level.Objects.back());
  world.Run(level, 1.06f);  // one tile a second, no pause between steps
  EXPECT_EQ(east->TileX, 1);
  EXPECT_EQ(back->TileX, 5);
  world.Run(level, 1.0f);
  EXPECT_EQ(east->TileX, 2);
  EXPECT_TRUE(east->Stepping);
  // The second guard turned west, waited 0.5 s and is half-way through its step back.
  EXPECT_EQ(back->TileX, 5);
  EXPECT_EQ(back->Facing, 2);
  EXPECT_TRUE(back->Stepping);
  EXPECT_EQ(back->StepX, -1);
  EXPECT_EQ(back->AnimationName, "Guard.L");
  world.Run(level, 0.6f);
  EXPECT_EQ(back->TileX, 4);
  EXPECT_FALSE(back->Stepping);
  EXPECT_TRUE(back->Waiting);  // turning east again before the next step
  EXPECT_EQ(back->Facing, 0);
  EXPECT_EQ(east->TileX, 2);
}

// The guard starts at (4, 2) of a 9 x 5 floor; each sample is taken in the middle of a phase.
TEST(Guard, PatrolScripts) {
  struct Sample {
    float at;  // seconds since the start
    int x, y, facing;
    bool stepping, waiting;
  };
  struct Case {
    const char* script;
    std::vector<Sample> samples;
  };
  const std::vector<Case> cases = {
      {"E", {{0.5f, 4, 2, 0, true, false}, {3.5f, 7, 2, 0, true, false}}},
      {"Ew", {{1.25f, 5, 2, 2, false, true}, {1.75f, 5, 2, 0, false, true}, {2.5f, 5, 2, 0, true,
       false}, {4.5f, 6, 2, 0, true, false}, {5.25f, 7, 2, 2, false, true}}},
      {"En", {{1.25f, 5, 2, 1, false, true}, {1.75f, 5, 2, 0, false, true}, {2.5f, 5, 2, 0, true,
       false}}},
      {"E.", {{1.25f, 5, 2, 0, false, true}, {2.0f, 5, 2, 0, true, false}, {2.75f, 6, 2, 0, false,
       true}, {3.5f, 6, 2, 0, true, false}}},
      {"nN", {{0.5f, 4, 2, 1, true, false}, {1.5f, 4, 1, 1, true, false}}},
      {"WE", {{0.5f, 4, 2, 2, true, false}, {1.25f, 3, 2, 0, false, true}, {2.25f, 3, 2, 0, true,
       false}}},
      {"x?E", {{0.5f, 4, 2, 0, true, false}, {1.5f, 5, 2, 0, true, false}}},
      {"S", {{0.5f, 4, 2, 3, true, false}, {1.5f, 4, 3, 3, true, false}}},
      {"", {{1.0f, 4, 2, -1, false, false}}},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, std::vector<std::vector<std::string>>(5, std::vector<std::string>(9, "G")));
    PlaceUnit(level, 4, 2, 0, "guard", c.script);
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    float now = 0;
    for (const Sample& s : c.samples) {
      world.Run(level, s.at - now);
      now = s.at;
      const std::string at = std::string(c.script) + " at " + std::to_string(s.at);
      EXPECT_EQ(guard->TileX, s.x) << at;
      EXPECT_EQ(guard->TileY, s.y) << at;
      EXPECT_EQ(guard->Facing, s.facing) << at;
      EXPECT_EQ(guard->Stepping, s.stepping) << at;
      EXPECT_EQ(guard->Waiting, s.waiting) << at;
      // A step shows the facing it is made in.
      static const char* const names[4] = {"Guard.R", "Guard.U", "Guard.L", "Guard.D"};
      if (s.stepping) {
        EXPECT_EQ(guard->AnimationName, names[s.facing]) << at;
      }
    }
  }
}

// The wait is 0.5 s; the new facing shows in the update before the wait crosses 0.25 s,
// and the update that ends the wait goes on with the script.
TEST(Guard, WaitCue) {
  struct Timing {
    float dt;
    int cue, finish;
  };
  const std::vector<Timing> timings = {{0.03f, 8, 17}, {0.07f, 3, 8}, {0.2f, 1, 3}, {0.3f, 0, 2}};
  for (const Timing& t : timings) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "G", "G"}});
    PlaceUnit(level, 2, 0, 0, "guard", "W");
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    guard->SetAnimation("Guard.R");
    guard->Facing = 2;
    guard->Waiting = true;
    int cue = 0, finish = 0;
    for (int i = 1; i <= 20 && !finish; ++i) {
      guard->Update(level, t.dt);
      if (!cue && guard->Waiting && guard->AnimationName == "Guard.L") cue = i;
      if (!guard->Waiting) {
        finish = i;
        EXPECT_TRUE(guard->Stepping) << t.dt;
        EXPECT_EQ(guard->StepX, -1) << t.dt;
      }
    }
    EXPECT_EQ(cue, t.cue) << t.dt;
    EXPECT_EQ(finish, t.finish) << t.dt;
    EXPECT_EQ(guard->AnimationName, "Guard.L");
  }
  // Without a cue and without a step after it, the end of the wait shows the facing.
  World world;
  Level level;
  MakeLevel(level, {{"G"}});
  PlaceUnit(level, 0, 0, 0, "guard", "x");
  world.Spawn(level);
  Guard* guard = FirstGuard(level);
  guard->SetAnimation("Guard.R");
  guard->Facing = 2;
  guard->Waiting = true;
  guard->Update(level, 0.3f);
  EXPECT_EQ(guard->AnimationName, "Guard.R");
  guard->Update(level, 0.3f);
  EXPECT_FALSE(guard->Waiting);
  EXPECT_EQ(guard->AnimationName, "Guard.L");
}

// Facing.

TEST(Guard, FacingAnimationFollowsTheView) {
  struct Case {
    int facing, rotation;
    const char* animation;
  };
  const std::vector<Case> cases = {{0, 0, "Guard.R"}, {1, 0, "Guard.U"}, {2, 0, "Guard.L"},
                                   {3, 0, "Guard.D"}, {0, 1, "Guard.U"}, {1, 3, "Guard.R"},
                                   {2, 1, "Guard.D"}, {-1, 1, ""}};
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G"}});
    PlaceUnit(level, 0, 0, 0, "guard");
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    guard->Facing = c.facing;
    level.ViewRotation = c.rotation;
    level.ApplyViewRotation();
    EXPECT_EQ(guard->AnimationName, c.animation) << c.facing << " " << c.rotation;
  }
}
