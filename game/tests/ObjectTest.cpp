// Game objects: spawning, the slice loop, steps and turns, falls and deaths, collision, touches.
#include <gtest/gtest.h>

#include <cmath>

#include "GameTestSupport.h"
#include "Door.h"
#include "Guard.h"

using namespace GameTest;

namespace {

struct CountingObject : GameObject {
  int Thinks = 0, Updates = 0, RotationSteps = 0;
  float UpdatedSeconds = 0;
  void Think(Level&) override { ++Thinks; }
  void Update(Level& level, float seconds) override {
    ++Updates;
    UpdatedSeconds += seconds;
    GameObject::Update(level, seconds);
  }
  void OnRotationStep() override { ++RotationSteps; }
};

CountingObject* AddCounter(Level& level) {
  CountingObject* o = new CountingObject();
  o->Floating = true;
  level.Objects.push_back(o);
  return o;
}

}  // namespace

TEST(Objects, SpawnPlacesObjectsOnTheirTilesAndCountsTrinkets) {
  World world;
  Level level;
  MakeLevel(level, {{"GG", "G", "G"}});
  PlaceUnit(level, 0, 0, 1, "player");
  PlaceUnit(level, 1, 0, 0, "door", "90");
  PlaceUnit(level, 2, 0, 0, "trinket");
  PlaceUnit(level, 2, 0, 2, "trinket");
  PlaceUnit(level, 2, 0, 3, "dragon");
  world.Spawn(level);
  ASSERT_EQ(level.Objects.size(), 4u);  // the unregistered "dragon" spawns nothing
  ASSERT_NE(level.Player, nullptr);
  EXPECT_EQ(level.Player->TileZ, 2);
  EXPECT_EQ(level.Player->PixelX, 15);
  EXPECT_EQ(level.Player->PixelY, 15);
  EXPECT_EQ(level.Player->PixelZ, 32);
  EXPECT_EQ(level.TrinketTotal, 2);
  GameObject* door = *std::next(level.Objects.begin());
  EXPECT_EQ(door->Type, "door");
  EXPECT_EQ(door->FixedAngle, 90);
  EXPECT_EQ(door->PixelX, 47);
  EXPECT_FALSE(door->Floating);
  EXPECT_TRUE(level.Objects.back()->Floating);
  level.DeleteObjects();
  EXPECT_EQ(level.Player, nullptr);
  EXPECT_EQ(level.TrinketTotal, 0);
}

TEST(Objects, DoorAngleFromItsParameter) {
  World world;
  for (auto c : std::vector<std::pair<std::string, int>>{{"90", 90}, {"", 0}, {"abc", 0}, {"-45", -45}}) {
    Door door;
    door.Parameter = c.first;
    door.OnSpawned();
    EXPECT_EQ(door.FixedAngle, c.second) << c.first;
  }
}

TEST(Objects, ThinkRunsOncePerCompletedSlice) {
  World world;
  Level level;
  MakeLevel(level, {{"G"}});
  CountingObject* o = AddCounter(level);
  level.Update(0.05f);  // two slices and 0.01 s into the third
  EXPECT_EQ(o->Thinks, 2);
  EXPECT_EQ(o->Updates, 3);
  EXPECT_NEAR(level.StepAccumulator, 0.01f, 1e-5);
  level.Update(0.005f);
  EXPECT_EQ(o->Thinks, 2);
  level.Update(0.006f);  // the carried 0.015 s plus this completes the slice
  EXPECT_EQ(o->Thinks, 3);
  EXPECT_NEAR(o->UpdatedSeconds, 0.061f, 1e-5);
}

TEST(Objects, RemovedObjectsAreDeletedAndNeverUpdatedAgain) {
  World world;
  Level level;
  MakeLevel(level, {{"G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  world.Spawn(level);
  CountingObject* o = AddCounter(level);
  level.Update(0.02f);
  EXPECT_EQ(o->Updates, 1);
  o->Removed = true;
  level.Player->Removed = true;
  level.UpdateObjects(0.01f);
  EXPECT_EQ(level.Objects.size(), 0u);
  EXPECT_EQ(level.Player, nullptr);
}

TEST(Objects, QuarterTurnCallsTheRotationStepAtHalfwayAndAtTheEnd) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G"}, {"G", "G"}});
  CountingObject* o = AddCounter(level);
  o->TileX = 1;
  o->TileY = 1;
  o->TileZ = 1;
  const int pivot[3] = {1, 0, 1};
  o->StartRotation(270, 271, pivot);
  for (int i = 0; i < 2; ++i) o->Update(level, 0.1f);
  EXPECT_EQ(o->RotationSteps, 0);
  o->Update(level, 0.1f);  // 54 degrees
  EXPECT_EQ(o->RotationSteps, 1);
  EXPECT_EQ(o->PixelX, 32 + int(32 * std::cos(324 * 3.1415925f / 180)) + 15);
  o->Update(level, 0.1f);
  o->Update(level, 0.1f);
  EXPECT_FALSE(o->Turning);
  EXPECT_EQ(o->RotationSteps, 2);
  EXPECT_EQ(o->PixelX, 47);
  EXPECT_EQ(o->PixelY, 47);

  o->RotationSteps = 0;
  o->StartRotation(0, 90, pivot);
  o->Update(level, 0.6f);
  EXPECT_EQ(o->RotationSteps, 1);
}

// A guard walks east off a stack and falls onto the cell east of it.
TEST(Objects, FallsAndDeaths) {
  struct Case {
    const char* name;
    std::string from, to;  // stacks; the guard stands on the top of from
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
  };
  const std::vector<Case> cases = {
      {"one level", "GG", "G", {}, {}},
      {"two levels", "GGG", "G", {}, {}},
      {"three levels", "GGGG", "G", {"guard: You fell to your death!"}, {"Play FallDeath"}},
      {"into water", "GG", "W", {"guard: You drowned!"}, {"Play HitWater"}},
      {"three into water", "GGGG", "W",
       {"guard: You drowned!", "guard: You fell to your death!"},
       {"Play HitWater", "Play FallDeath"}},
      {"off the world", "G", "", {"guard: You fell off!"}, {}},
  };
  for (const Case& c : cases) {
    World world;
    Level level;
    MakeLevel(level, {{c.from, c.to}});
    PlaceUnit(level, 0, 0, static_cast<int>(c.from.size()) - 1, "guard", "E........");
    world.Spawn(level);
    Guard* guard = FirstGuard(level);
    world.Run(level, 1.1f);
    EXPECT_EQ(guard->TileX, 1) << c.name;
    world.Run(level, 3.3f);
    EXPECT_EQ(world.Messages, c.messages) << c.name;
    EXPECT_EQ(world.Sound.Log, c.sounds) << c.name;
    if (c.messages.empty()) {
      ASSERT_EQ(level.Objects.size(), 1u) << c.name;
      EXPECT_EQ(guard->TileZ, static_cast<int>(c.to.size()) + 0) << c.name;
      EXPECT_EQ(guard->PixelZ, (guard->TileZ - 1) * 32) << c.name;
      EXPECT_EQ(guard->LevelsFallen, 0) << c.name;
    } else {
      EXPECT_TRUE(level.Objects.empty()) << c.name;
    }
  }
}

TEST(Collision, BoxesAgainstTheGridAndSolidTiles) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "GG"}});
  level.BuildMesh();
  struct Case {
    tBox box;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {{-1, 0, 40, 5, 5, 5}, true},      // left of the grid
      {{0, -1, 40, 5, 5, 5}, true},
      {{0, 0, -1, 5, 5, 5}, true},       // below z 0
      {{59, 0, 40, 5, 5, 5}, false},     // right edge on pixel 63
      {{60, 0, 40, 5, 5, 5}, true},      // past the grid
      {{5, 5, 0, 20, 20, 20}, false},    // above cell 0's level 0, which spans -32..-1
      {{40, 5, 0, 20, 20, 20}, true},    // inside cell 1's level 1
      {{40, 5, 32, 20, 20, 20}, false},  // on top of it
      {{40, 5, 31, 20, 20, 20}, true},   // one pixel into it
      {{5, 5, 500, 5, 5, 5}, false},     // no upper bound
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    GameObject* hit = reinterpret_cast<GameObject*>(1);
    EXPECT_EQ(level.TestCollision(nullptr, cases[i].box, 0, 0, 0, &hit), cases[i].blocked) << i;
    EXPECT_EQ(hit, nullptr) << i;
  }
}

TEST(Collision, OnlyThePlayerCollidesAndOnlyWithDoors) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  PlaceUnit(level, 1, 0, 0, "door");
  PlaceUnit(level, 2, 0, 0, "guard");
  world.Spawn(level);
  GameObject* player = level.Player;
  GameObject* door = *std::next(level.Objects.begin());
  GameObject* guard = level.Objects.back();
  GameObject* hit = nullptr;
  EXPECT_TRUE(level.TestCollision(player, door->GetBox(0, 0, 0), 1, 0, 0, &hit));
  EXPECT_EQ(hit, door);
  // Boxes that only touch do not overlap.
  EXPECT_FALSE(level.TestCollision(player, door->GetBox(20, 0, 0), 1, 0, 0, &hit));
  EXPECT_FALSE(level.TestCollision(guard, door->GetBox(0, 0, 0), 1, 0, 0, &hit));
  EXPECT_FALSE(level.TestCollision(player, guard->GetBox(0, 0, 0), 1, 0, 0, &hit));

  // A move into the door stops at the touching position.
  EXPECT_FALSE(level.MoveObject(player, 40.0f, 0.0f, 0.0f));
  EXPECT_EQ(player->PixelX, door->PixelX - 20);
  EXPECT_EQ(player->RestX, 0.0f);
}

TEST(Collision, RemaindersAndRiders) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "G", "G"}});
  PlaceUnit(level, 0, 0, 0, "trinket");
  PlaceUnit(level, 2, 0, 0, "door");
  world.Spawn(level);
  GameObject* o = level.Objects.front();
  GameObject* door = level.Objects.back();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(level.MoveObject(o, 0.4f, 0, 0));
    EXPECT_EQ(o->PixelX, 15);
  }
  EXPECT_TRUE(level.MoveObject(o, 0.4f, 0, 0));
  EXPECT_EQ(o->PixelX, 16);
  EXPECT_NEAR(o->RestX, 0.2f, 1e-5);

  o->PixelZ = 10;
  EXPECT_TRUE(level.MoveObject(o, 0, 0, -0.5f));
  EXPECT_EQ(o->PixelZ, 9);
  EXPECT_NEAR(o->RestZ, 0.5f, 1e-5);

  // A rider follows its carrier pixel by pixel, and a shift carries it along too.
  door->AttachRider(o);
  EXPECT_EQ(o->Carrier, door);
  door->AttachRider(o);
  EXPECT_EQ(door->Riders.size(), 1u);
  level.ShiftObject(door, -3.0f, 0, 2.0f);
  EXPECT_EQ(o->PixelX, 13);
  EXPECT_EQ(o->PixelZ, 11);
  door->DetachRider(o);
  EXPECT_EQ(o->Carrier, nullptr);
  EXPECT_TRUE(door->Riders.empty());
}

TEST(Collision, GroundTestUnderObjects) {
  World world;
  Level level;
  MakeLevel(level, {{"G", "GG"}});
  PlaceUnit(level, 0, 0, 0, "guard");
  world.Spawn(level);
  GameObject* guard = level.Objects.front();
  level.Update(0.02f);
  EXPECT_TRUE(guard->Standing);  // pixel z 0: the box below has z < 0
  guard->TileX = 1;
  guard->TileZ = 2;
  guard->SnapToTile();
  level.Update(0.02f);
  EXPECT_TRUE(guard->Standing);
  EXPECT_EQ(guard->TileZ, 2);
}

TEST(Touches, TrinketsAndTheDoor) {
  World world;
  Level level;
  SpawnPlayerAndDoor(world, level);
  for (int i = 0; i < 2; ++i) {
    GameObject* t = level.SpawnObject("trinket", 0, 0, 0, "");
    t->PixelX += 3 * i;
  }
  GameObject* gone = level.SpawnObject("trinket", 0, 0, 0, "");
  gone->Removed = true;
  level.CheckTouches(level.Player);
  EXPECT_EQ(world.Coins, 100);
  EXPECT_EQ(level.TrinketsCollected, 2);
  EXPECT_EQ(world.Sound.Count("Play Trinket"), 2);
  level.CheckTouches(level.Player);
  EXPECT_EQ(level.TrinketsCollected, 2);

  // Touches by anything but the player do nothing.
  GameObject* guard = level.SpawnObject("guard", 1, 0, 0, "");
  level.CheckTouches(guard);
  EXPECT_FALSE(level.ExitReached);

  // The player walks into the door's cell: the step is not stopped, the touch marks the exit.
  world.Run(level, 0.3f, {ACTION_MOVE_RIGHT});
  EXPECT_EQ(level.Player->TileX, 1);
  EXPECT_TRUE(level.ExitReached);
  world.Run(level, 0.1f);
  EXPECT_TRUE(level.ExitReached);
  level.Clear();
  EXPECT_FALSE(level.ExitReached);
}
