// The base object rules as tables: the slice loop, falling off, the water face, fall counts,
// the ground test, carriers and the animation cursor.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameTestSupport.h"
#include "framework/AppAssets.h"
#include "Guard.h"

using namespace GameTest;

namespace {

struct Counter : GameObject {
  int Thinks = 0, Updates = 0;
  float Seconds = 0;
  Counter() { Floating = true; }
  void Think(Level&) override { ++Thinks; }
  void Update(Level& level, float seconds) override {
    ++Updates;
    Seconds += seconds;
    GameObject::Update(level, seconds);
  }
};

}  // namespace

// Frames of these lengths, one Level::Update each.
TEST(RulesObjects, SlicesCarryTheirRemainder) {
  struct Case {
    std::vector<float> frames;
    int thinks, updates;
    float accumulator;
  };
  const std::vector<Case> cases = {
      {{0.05f}, 2, 3, 0.01f},
      {{0.09f}, 4, 5, 0.01f},
      {{0.01f, 0.015f}, 1, 3, 0.005f},
      {{0.015f, 0.006f}, 1, 3, 0.001f},
      {{0.015f, 0.006f, 0.016f}, 1, 4, 0.017f},
      {{0.015f, 0.006f, 0.02f}, 2, 5, 0.001f},
      {{0.012f, 0.012f, 0.012f, 0.012f}, 2, 6, 0.008f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    World world;
    Level level;
    MakeLevel(level, {{"G"}});
    Counter* o = new Counter();
    level.Objects.push_back(o);
    float total = 0;
    for (float f : c.frames) {
      level.Update(f);
      total += f;
    }
    EXPECT_EQ(o->Thinks, c.thinks) << i;
    EXPECT_EQ(o->Updates, c.updates) << i;
    EXPECT_NEAR(level.StepAccumulator, c.accumulator, 1e-5f) << i;
    EXPECT_NEAR(o->Seconds, total, 1e-5f) << i;
    EXPECT_EQ(level.FrameNumber, c.frames.size()) << i;
  }
}

// An object without ground drops a whole tile per step and is removed once it reaches
// tile z 0, never lower.
TEST(RulesObjects, FallingOffTheWorld) {
  for (int z : {1, 3}) {
    World world;
    Level level;
    MakeLevel(level, {{"G", ""}});
    PlaceUnit(level, 0, 0, 0, "door");
    world.Spawn(level);
    GameObject* door = level.Objects.front();
    PlaceAt(door, 1, 0, z);
    int lowest = z, updates = 0;
    // Without the think ticks, which would delete the removed object at once.
    while (!level.Objects.empty() && updates < 200) {
      level.UpdateObjects(0.02f);
      ++updates;
      if (!level.Objects.empty()) lowest = std::min(lowest, door->TileZ);
    }
    EXPECT_EQ(lowest, 0) << z;
    EXPECT_EQ(world.Messages, std::vector<std::string>{"door: You fell off!"}) << z;
    // A tile per 13 updates of 0.02 s at 128 pixels per second, from the update that starts
    // the fall; the removed object is deleted in the pass after.
    EXPECT_EQ(updates, 13 * z + 2) << z;
  }
}

// A guard steps east onto the tile of cell 1; only a water Top face drowns, and floating
// objects never fall or drown.
TEST(RulesObjects, WaterIsTheTopFace) {
  struct Case {
    const char* name;
    char tile;
    int side;  // the face replaced, as in WithFace
    const char* face;
    bool drowns;
  };
  const std::vector<Case> cases = {
      {"water", 'W', 4, "Tile.Water.Floor", true},
      {"water top only", 'G', 4, "Tile.Water.Floor", true},
      {"water sides, grass top", 'W', 4, "Tile.Grass", false},
      {"water bottom, grass top", 'G', 5, "Tile.Water.Floor", false},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G", ""}});
    SetTile(level, 1, 0, 0, WithFace(c.tile, c.side, c.face));
    PlaceUnit(level, 0, 0, 0, "guard", "E.......");
    world.Spawn(level);
    world.Run(level, 1.2f);
    EXPECT_EQ(world.Messages.size(), c.drowns ? 1u : 0u) << c.name;
    EXPECT_EQ(level.Objects.empty(), c.drowns) << c.name;
    EXPECT_EQ(world.Sound.Count("Play HitWater"), c.drowns ? 1 : 0) << c.name;
  }
  World world;
  Level level;
  MakeLevel(level, {{"W", ""}});
  PlaceUnit(level, 0, 0, 0, "trinket");
  PlaceUnit(level, 1, 0, 2, "trinket");
  world.Spawn(level);
  world.Run(level, 1.0f);
  EXPECT_EQ(level.Objects.size(), 2u);
  EXPECT_TRUE(world.Messages.empty());
  EXPECT_EQ(level.Objects.back()->TileZ, 3);
}

// Falls down a staircase: every landing starts the count again.
TEST(RulesObjects, FallCountsRestartOnLanding) {
  struct Case {
    std::vector<std::string> row;
    bool dies;
  };
  const std::vector<Case> cases = {
      {{"GGGGG", "GGG", "G"}, false},  // two and two {{"GGGGG", "GG", "G"}, true},
                // three, then one {{"GGGG", "GGG", "GG", "G"}, false},  // one, one, one
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {c.row});
    PlaceUnit(level, 0, 0, static_cast<int>(c.row[0].size()) - 1, "guard",
              std::string(c.row.size() - 1, 'E') + std::string(60, '.'));
    world.Spawn(level);
    world.Run(level, 8.0f);
    EXPECT_EQ(world.Messages.size(), c.dies ? 1u : 0u) << c.row[1];
    if (!c.dies) {
      Guard* guard = FirstGuard(level);
      ExpectAt(guard, static_cast<int>(c.row.size()) - 1, 0, 1);
    }
  }
}

// The ground test looks one pixel below the box: an object at its rest height stands, one
// pixel above it does not.
TEST(RulesObjects, StandingIsOnePixelBelow) {
  struct Case {
    std::string stack;
    int z, lift;
    bool standing;
  };
  const std::vector<Case> cases = {{"G", 1, 0, true},   {"G", 1, 1, false},   {"GG", 2, 0, true},
                                   {"GG", 2, 1, false}, {"GG", 2, 13, false}, {"G.G", 3, 0, true}};
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{c.stack}});
    PlaceUnit(level, 0, 0, 0, "guard");
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    PlaceAt(guard, 0, 0, c.z);
    guard->PixelZ += c.lift;
    guard->Update(level, 0.0f);
    EXPECT_EQ(guard->Standing, c.standing) << c.stack << " +" << c.lift;
  }
}

// Carriers: only a door under the player carries it; tiles below, floating and a bump up
// into another object change the link as the ground test says.
TEST(RulesObjects, Carriers) {
  World world;
  Level level;
  GameObject* door = SpawnPlayerAndDoor(world, level);
  GameObject* player = level.Player;
  // The door hangs in the air under the player, where no tile is.
  door->PixelX = player->PixelX;
  door->PixelZ = 20;
  player->PixelZ = 40;
  player->Update(level, 0.0f);
  EXPECT_TRUE(player->Standing);
  EXPECT_EQ(player->Carrier, door);
  ASSERT_EQ(door->Riders.size(), 1u);

  player->PixelZ = 100;  // nothing below: the link stays
  player->Update(level, 0.0f);
  EXPECT_FALSE(player->Standing);
  EXPECT_EQ(player->Carrier, door);

  player->PixelZ = 0;  // on the ground: the tiles carry it now
  player->Update(level, 0.0f);
  EXPECT_TRUE(player->Standing);
  EXPECT_EQ(player->Carrier, nullptr);
  EXPECT_TRUE(door->Riders.empty());

  door->AttachRider(player);
  player->Floating = true;
  player->Update(level, 0.0f);
  EXPECT_EQ(player->Carrier, nullptr);
  player->Floating = false;

  // Moving up into the door's box: blocked, and the door takes the player as its rider.
  door->PixelZ = player->PixelZ + 20;
  EXPECT_FALSE(level.MoveObject(player, 0, 0, 1.0f));
  EXPECT_EQ(player->PixelZ, 0);
  EXPECT_EQ(player->Carrier, door);

  // Attaching a rider again keeps the riders in their order.
  GameObject* other = level.SpawnObject("trinket", 0, 0, 0, "");
  door->AttachRider(other);
  door->AttachRider(player);
  EXPECT_EQ(door->Riders, (std::vector<GameObject*>{player, other}));
}

TEST(RulesObjects, SetAnimationKeepsARunningAnimation) {
  World world;
  GameObject o;
  o.SetAnimation("Player.R");
  o.AnimationPosition.Frame = 3;
  o.AnimationPosition.Time = 7.0f;
  o.SetAnimation("Player.R");
  EXPECT_EQ(o.AnimationPosition.Frame, 3);
  EXPECT_EQ(o.AnimationPosition.Time, 7.0f);
  o.SetAnimation("Player.L");
  EXPECT_EQ(o.AnimationName, "Player.L");
  EXPECT_EQ(o.AnimationPosition.Frame, 0);
  EXPECT_EQ(o.AnimationPosition.Time, 0.0f);
}

// A level has one player: the first unit in spawn order; the later ones spawn nothing.
TEST(RulesObjects, TheFirstPlayerUnitIsThePlayer) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G"}, {"G", "G"}});
  PlaceUnit(level, 1, 0, 0, "player");
  PlaceUnit(level, 0, 1, 0, "player");
  PlaceUnit(level, 1, 1, 0, "trinket");
  world.Spawn(level);
  ASSERT_NE(level.Player, nullptr);
  EXPECT_EQ(level.Player->TileX, 1);
  EXPECT_EQ(level.Player->TileY, 0);
  EXPECT_EQ(level.Player, level.Objects.front());
  ASSERT_EQ(level.Objects.size(), 2u);
  EXPECT_EQ(level.Objects.back()->Type, "trinket");
}

// A trinket at these pixels from the player is taken only when the boxes overlap on every
// axis; boxes that only touch do not.
TEST(RulesObjects, TouchesNeedOverlap) {
  struct Case {
    int dx, dy, dz;
    bool taken;
  };
  const std::vector<Case> cases = {{19, 0, 0, true},   {20, 0, 0, false},  {-20, 0, 0, false},
                                   {0, 19, 0, true},   {0, -20, 0, false}, {0, 0, 19, true},
                                   {0, 0, 20, false},  {0, 0, -20, false}, {-19, 19, -19, true},
                                   {19, 20, 19, false}};
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{"G", "G", "G"}, {"G", "G", "G"}, {"G", "G", "G"}});
    PlaceUnit(level, 1, 1, 0, "player");
    world.Spawn(level);
    GameObject* trinket = level.SpawnObject("trinket", 1, 1, 0, "");
    trinket->PixelX += c.dx;
    trinket->PixelY += c.dy;
    trinket->PixelZ += c.dz;
    level.CheckTouches(level.Player);
    EXPECT_EQ(trinket->Removed, c.taken) << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(world.Coins, c.taken ? 50 : 0);
  }
}

// Steps move without collision: the player walks into the door's box and its cell.
TEST(RulesObjects, StepsPassThroughTheDoor) {
  World world;
  Level level;
  SpawnPlayerAndDoor(world, level);
  GameObject* player = level.Player;
  world.Run(level, 0.2f, {ACTION_MOVE_RIGHT});
  EXPECT_TRUE(player->Stepping);
  EXPECT_NEAR(player->PixelX, 15 + 0.18f * 128, 1.5f);
  world.Run(level, 0.1f);
  ExpectAt(player, 1, 0, 1);
  EXPECT_TRUE(level.ExitReached);
}

// The animation runs (in milliseconds) only while a step or a turn is under way.
TEST(RulesObjects, AnimationsRunOnlyWhileMoving) {
  tAnimationList animations(1);
  for (int i = 0; i < 10; ++i) animations[0].push_back({"Frame" + std::to_string(i), 100.0f});
  CNorvikApp2d::SetAnimationList(&animations);
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "G", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  PlaceUnit(level, 3, 0, 0, "guard", "W");
  world.Spawn(level);
  GameObject* player = level.Player;
  Guard* guard = FirstGuard(level);
  world.Run(level, 0.5f);
  EXPECT_EQ(player->AnimationPosition.Frame, 0);  // standing still
  EXPECT_EQ(guard->AnimationPosition.Frame, 4);   // 480 ms of its step
  world.Run(level, 0.24f, {ACTION_MOVE_RIGHT});
  EXPECT_TRUE(player->Stepping);
  EXPECT_EQ(player->AnimationPosition.Frame, 2);  // 220 ms: the first update only starts
  CNorvikApp2d::SetAnimationList(nullptr);
}
