// The player's rules: walking with the view rotation, grabbing, climbing, corners, arcs, jumps.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "game/Player.h"

using namespace GameTest;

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
