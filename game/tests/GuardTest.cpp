// The guard's patrol script timing and its sight of the player.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "Guard.h"

using namespace GameTest;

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
