// Game objects: spawning, the slice loop, steps and turns, falls and deaths, collision,
// carriers, touches and the animation cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Door.h"
#include "framework/AppAssets.h"
#include "GameTestSupport.h"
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

// Spawning.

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

// A level has one player: the first unit in spawn order; the later ones spawn nothing.
TEST(Objects, TheFirstPlayerUnitIsThePlayer) {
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

namespace {

// Everything spawning and the view rotation give an object, in list order, with the player
// marked and the trinket total.
std::string SpawnedObjects(const Level& level) {
  std::string out = "trinkets " + std::to_string(level.TrinketTotal) + "\n";
  for (const GameObject* o : level.Objects) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s%s '%s' tile %d,%d,%d px %d,%d,%d %s|%s box %d,%d,%d,%d,%d,%d %d%d%d%d%d angle %d "
                  "turn %d anim '%s' %08X\n",
                  o == level.Player ? "* " : "", o->Type.c_str(), o->Parameter.c_str(), o->TileX, o->TileY,
                  o->TileZ, o->PixelX, o->PixelY, o->PixelZ, o->Section.c_str(), o->Overlay.c_str(), o->Box.x,
                  o->Box.y, o->Box.z, o->Box.Width, o->Box.Height, o->Box.Depth, o->CastsShadow, o->Floating,
                  o->HasOverlay, o->Airborne, o->Removed, o->FixedAngle, o->ViewRotation,
                  o->AnimationName.c_str(), o->Colour);
    out += line;
  }
  return out;
}

// The level's tiles spawned afresh in a level of their own, turned as the level is.
std::string FullSpawnOf(const Level& level) {
  Level fresh(level);
  fresh.SpawnObjects();
  fresh.ViewRotation = level.ViewRotation;
  fresh.ApplyViewRotation();
  return SpawnedObjects(fresh);
}

}  // namespace

// An edit makes again only the objects of the stacks it changed. After a long run of
// random edits of units, parameters and layers (cells, rectangles, rectangles reaching
// outside the grid, player units moved about, unknown types, view turns between them),
// the objects, their order, the player and the trinket total are what a full spawn gives.
// Where the player may change (it is in the edit, or a player unit is and the player does
// not come before it) or the objects may no longer be what spawning made (an update ran,
// an object was added by hand), everything is spawned again.
TEST(Objects, RespawningTheEditedStacksGivesWhatAFullSpawnGives) {
  World world;
  Level level;
  level.Resize(13, 9);
  uint32_t seed = 2024;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  const char* const kUnits[] = {"", "", "", "guard", "door", "trinket", "trinket", "dragon"};
  auto randomTile = [&](tLevelTile& tile) {
    tile = tLevelTile();
    if (next(3) != 0) tile.Top = tile.South = tile.North = "Tile.Grass";
    tile.UnitType = kUnits[next(8)];
    if (tile.UnitType == "door") tile.UnitParameter = std::to_string(next(4) * 90);
    if (tile.UnitType == "guard") tile.UnitParameter = next(2) ? "EW" : "nN.";
  };
  for (TileStack& stack : level.Cells) {
    stack.resize(size_t(next(4)));
    for (tLevelTile& tile : stack) randomTile(tile);
  }
  PlaceUnit(level, 6, 4, 0, "player");
  level.SpawnObjects();
  ASSERT_EQ(SpawnedObjects(level), FullSpawnOf(level));

  int partial = 0, full = 0;
  for (int step = 0; step < 400; ++step) {
    int x0 = next(15) - 1, y0 = next(11) - 1, x1 = x0, y1 = y0;
    if (next(4) == 0) {
      x1 = x0 + next(4);
      y1 = y0 + next(3);
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        TileStack* stack = level.GetStack(x, y);
        if (!stack) continue;
        switch (next(5)) {
          case 0: stack->emplace_back(); randomTile(stack->back()); break;
          case 1: if (!stack->empty()) stack->pop_back(); break;
          case 2: if (!stack->empty()) stack->front().UnitParameter = std::to_string(next(360)); break;
          default:
            for (tLevelTile& tile : *stack) {
              if (next(2)) continue;
              // Now and then the player unit goes elsewhere, or a second one turns up.
              tile.UnitType = next(25) == 0 ? "player" : kUnits[next(8)];
            }
        }
      }
    const bool madeOnlyThose = level.RespawnObjectsIn(x0, y0, x1, y1);
    (madeOnlyThose ? partial : full)++;
    // The editor turns its objects with the view on every frame.
    if (next(10) == 0) level.ViewRotation = next(4);
    level.ApplyViewRotation();
    ASSERT_EQ(SpawnedObjects(level), FullSpawnOf(level)) << "step " << step;
  }
  EXPECT_GT(partial, 100);
  EXPECT_GT(full, 0);

  // After the objects ran, or with one added by hand, everything is spawned again.
  level.Update(0.5f);
  EXPECT_FALSE(level.RespawnObjectsIn(2, 2, 2, 2));
  level.ApplyViewRotation();
  EXPECT_EQ(SpawnedObjects(level), FullSpawnOf(level));
  level.Objects.push_back(new GameObject());
  EXPECT_FALSE(level.RespawnObjectsIn(3, 3, 3, 3));
  level.ApplyViewRotation();
  EXPECT_EQ(SpawnedObjects(level), FullSpawnOf(level));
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

// The slice loop, steps and turns.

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

// Frames of these lengths, one Level::Update each.
TEST(Objects, SlicesCarryTheirRemainder) {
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

// Falls and deaths.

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

// An object without ground drops a whole tile per step and is removed once it reaches
// tile z 0, never lower.
TEST(Objects, FallingOffTheWorld) {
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
TEST(Objects, WaterIsTheTopFace) {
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
TEST(Objects, FallCountsRestartOnLanding) {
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

// Collision, the ground test and carriers.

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

// The ground test looks one pixel below the box: an object at its rest height stands, one
// pixel above it does not.
TEST(Objects, StandingIsOnePixelBelow) {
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
TEST(Objects, Carriers) {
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

// Touches.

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

// A trinket at these pixels from the player is taken only when the boxes overlap on every
// axis; boxes that only touch do not.
TEST(Objects, TouchesNeedOverlap) {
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
TEST(Objects, StepsPassThroughTheDoor) {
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

// Animations.

TEST(Objects, SetAnimationKeepsARunningAnimation) {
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

// The animation runs (in milliseconds) only while a step or a turn is under way.
TEST(Objects, AnimationsRunOnlyWhileMoving) {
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
