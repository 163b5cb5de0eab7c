// Levels crowded with units: one player per level, and touches and door collisions that look
// only at the objects near the player yet find every one a walk through the whole list finds,
// wherever the objects stand and however they got there.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "PlayTestSupport.h"
#include "game/LevelMesh.h"
#include "testsupport/LogCapture.h"

using namespace GameTest;

namespace {

bool Overlap(const tBox& a, const tBox& b) {
  return a.x < b.x + b.Width && b.x < a.x + a.Width && a.y < b.y + b.Height &&
         b.y < a.y + a.Height && a.z < b.z + b.Depth && b.z < a.z + a.Depth;
}

// A width x height floor with the unit on every cell.
void MakeCrowd(Level& level, int width, int height, const std::string& unit) {
  std::vector<std::vector<std::string>> rows(size_t(height),
                                             std::vector<std::string>(size_t(width), "G"));
  MakeLevel(level, rows);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) PlaceUnit(level, x, y, 0, unit);
}

// An object of type "door" that jumps 40 pixels west on every update, without any test:
// the way steps and turns move objects, by writing the position.
struct JumpingDoor : GameObject {
  JumpingDoor() {
    Type = "door";
    Floating = true;
  }
  void Update(Level&, float) override { PixelX -= 40; }
};

}  // namespace

TEST(Crowds, OnlyTheFirstPlayerUnitSpawnsTheOthersAreLogged) {
  World world;
  Level level;
  MakeCrowd(level, 8, 8, "player");
  PlaceUnit(level, 3, 5, 0, "trinket");
  TestSupport::LogCapture capture;
  EXPECT_TRUE(TestSupport::LogsLine(capture,
                                    "Level: 62 more player units refused (the first at 1,0,0); "
                                    "the player is the one at 0,0,0",
                                    [&] { world.Spawn(level); }));
  ASSERT_NE(level.Player, nullptr);
  EXPECT_EQ(level.Player->TileX, 0);
  EXPECT_EQ(level.Player->TileY, 0);
  ASSERT_EQ(level.Objects.size(), 2u);
  EXPECT_EQ(level.Objects.front(), level.Player);
  EXPECT_EQ(level.Objects.back()->Type, "trinket");
  EXPECT_EQ(level.TrinketTotal, 1);

  // A level with one player logs nothing.
  MakeCrowd(level, 4, 4, "trinket");
  PlaceUnit(level, 2, 2, 0, "player");
  capture.Clear();
  world.Spawn(level);
  EXPECT_FALSE(capture.Contains("player units refused"));
  EXPECT_EQ(level.Player->TileX, 2);
  EXPECT_EQ(level.Objects.size(), 16u);
}

// The player in the middle of a crowd of trinkets with two doors among them, moved by every
// offset that matters (touching, one pixel apart, across cell borders, above and below),
// with the crowd at rest inside its cells or shifted across the cell borders:
// CheckTouches takes exactly the objects whose boxes overlap the player's, and the player's
// collision test hits exactly the first overlapping door in list order.
TEST(Crowds, TouchesAndDoorsAtEveryRelativePosition) {
  World world;
  Level level;
  std::vector<int> offsets;
  for (int d = -44; d <= 44; d += 4) offsets.push_back(d);
  for (int d : {-21, -20, -19, 19, 20, 21}) offsets.push_back(d);
  int touched = 0, doorsHit = 0;
  for (int crowdShift : {0, 13})
  for (int dz : {-20, -19, 0, 19, 20}) {
    for (int dx : offsets) {
      for (int dy : offsets) {
        MakeCrowd(level, 5, 5, "trinket");
        PlaceUnit(level, 2, 2, 0, "player");
        // Two doors among the trinkets: the north-west one comes first in the list.
        PlaceUnit(level, 1, 1, 0, "door");
        PlaceUnit(level, 3, 2, 0, "door");
        world.Spawn(level);
        GameObject* player = level.Player;
        for (GameObject* o : level.Objects)
          if (o != player) level.ShiftObject(o, float(crowdShift), float(crowdShift), 0.0f);
        level.ShiftObject(player, float(dx), float(dy), float(dz));

        // What a walk through the whole list finds.
        const tBox box = player->GetBox(0, 0, 0);
        std::set<GameObject*> expected;
        GameObject* firstDoor = nullptr;
        for (GameObject* o : level.Objects) {
          if (o == player || !Overlap(box, o->GetBox(0, 0, 0))) continue;
          expected.insert(o);
          if (o->Type == "door" && !firstDoor) firstDoor = o;
        }
        const tBox probe = player->GetBox(1, 0, 0);
        GameObject* firstDoorAhead = nullptr;
        for (GameObject* o : level.Objects)
          if (o->Type == "door" && Overlap(probe, o->GetBox(0, 0, 0))) {
            firstDoorAhead = o;
            break;
          }
        GameObject* hit = nullptr;
        const bool tilesBlock = level.TestCollision(nullptr, probe, 1, 0, 0, &hit);
        const bool blocked = level.TestCollision(player, probe, 1, 0, 0, &hit);
        if (!tilesBlock) {
          SCOPED_TRACE(crowdShift);
        EXPECT_EQ(blocked, firstDoorAhead != nullptr) << dx << "," << dy << "," << dz;
          EXPECT_EQ(hit, firstDoorAhead) << dx << "," << dy << "," << dz;
          doorsHit += hit != nullptr;
        }

        level.CheckTouches(player);
        std::set<GameObject*> taken;
        for (GameObject* o : level.Objects)
          if (o->Type == "trinket" && o->Removed) taken.insert(o);
        std::set<GameObject*> expectedTrinkets;
        for (GameObject* o : expected)
          if (o->Type == "trinket") expectedTrinkets.insert(o);
        EXPECT_EQ(taken, expectedTrinkets) << dx << "," << dy << "," << dz;
        EXPECT_EQ(level.ExitReached, firstDoor != nullptr) << dx << "," << dy << "," << dz;
        EXPECT_EQ(world.Coins, 50 * int(expectedTrinkets.size()));
        touched += int(expected.size());
        world.Coins = 0;
      }
    }
  }
  // The offsets reach every neighbour, and both doors.
  EXPECT_GT(touched, 1000);
  EXPECT_GT(doorsHit, 100);
}

// An object that moves from cell to cell is found where it is now: moved by the level pixel
// by pixel, written from outside, slid by its own update before or after the player's in the
// same pass, or added to the list by hand.
TEST(Crowds, ObjectsThatMoveBetweenCellsAreFound) {
  World world;
  Level level;
  MakeCrowd(level, 6, 3, "");
  PlaceUnit(level, 1, 1, 0, "player");
  PlaceUnit(level, 4, 1, 0, "trinket");
  world.Spawn(level);
  GameObject* player = level.Player;
  GameObject* trinket = level.Objects.back();
  // Moved west by the level, a pixel at a time: taken on the first pixel of overlap.
  int moves = 0;
  while (!trinket->Removed && moves < 200) {
    ASSERT_TRUE(level.MoveObject(trinket, -1.0f, 0.0f, 0.0f));
    ++moves;
    level.CheckTouches(player);
  }
  EXPECT_EQ(moves, 3 * 32 - 19);
  EXPECT_EQ(level.TrinketsCollected, 1);

  // Written from outside, into the player's box from three cells away.
  GameObject* distant = level.SpawnObject("trinket", 5, 2, 0, "");
  level.CheckTouches(player);
  EXPECT_FALSE(distant->Removed);
  distant->PixelX = player->PixelX + 5;
  distant->PixelY = player->PixelY - 7;
  level.CheckTouches(player);
  EXPECT_TRUE(distant->Removed);

  // Put into the list by hand, beside the player.
  GameObject* byHand = new GameObject();
  byHand->Type = "trinket";
  byHand->Floating = true;
  byHand->PixelX = player->PixelX - 10;
  byHand->PixelY = player->PixelY;
  level.Objects.push_back(byHand);
  level.CheckTouches(player);
  EXPECT_TRUE(byHand->Removed);

  // A door jumping west by its own update, from three cells away into the player's box
  // (19 pixels off) and out again on the far side: with the door before the player in the
  // list, the player's touch sees this pass's position; after it, the last pass's.
  for (bool doorFirst : {true, false}) {
    world.Spawn(level);
    player = level.Player;
    JumpingDoor* door = new JumpingDoor();
    door->PixelX = player->PixelX + 99;
    door->PixelY = player->PixelY;
    door->PixelZ = player->PixelZ;
    if (doorFirst)
      level.Objects.push_front(door);
    else
      level.Objects.push_back(door);
    int updates = 0;
    while (!level.ExitReached && updates < 5) {
      level.Update(0.02f);
      ++updates;
    }
    EXPECT_TRUE(level.ExitReached) << doorFirst;
    EXPECT_EQ(updates, doorFirst ? 2 : 3) << doorFirst;
    level.ExitReached = false;
  }
}

// A crowd in play: the player walks a row of trinkets through a level of guards and
// trinkets, taking those it passes and no other, while the guards stand on their floor.
TEST(Crowds, APlayerWalksThroughACrowd) {
  World world;
  Level level;
  MakeCrowd(level, 24, 24, "guard");
  for (int x = 2; x < 12; ++x) PlaceUnit(level, x, 5, 0, "trinket");
  PlaceUnit(level, 1, 5, 0, "player");
  PlaceUnit(level, 1, 6, 0, "trinket");  // beside the start, one cell south
  world.Spawn(level);
  ASSERT_NE(level.Player, nullptr);
  world.Run(level, 8 * 0.25f - 0.1f, {ACTION_MOVE_RIGHT});
  world.Run(level, 0.3f);
  EXPECT_EQ(level.Player->TileX, 9);
  EXPECT_EQ(level.TrinketsCollected, 8);
  EXPECT_EQ(world.Coins, 400);
  for (GameObject* o : level.Objects) {
    if (o->Type == "trinket") {
      EXPECT_TRUE(o->TileX > 9 || o->TileY != 5) << o->TileX;
    }
    if (o->Type == "guard") {
      EXPECT_TRUE(o->Standing);
    }
  }
  EXPECT_TRUE(world.Messages.empty());
}

// Drawing a crowd: only the sprites around the view, and of those the nearest, are drawn,
// still shadows first and then sprites in order of y.
TEST(Crowds, DrawingACrowdDrawsTheNearestSpritesInView) {
  World world;
  PlayTest::SectionLoader sections(world.Assets);
  PlayTest::MeshRenderer renderer;
  Zor::IEnvironment* env = Zor::Service::Environment::Instance();
  env->RemoveService("AssetLoader");
  env->SetService("AssetLoader", &sections);
  env->SetService("Renderer", &renderer);
  sections.Add("Unit.Shadow", 32, 16);
  sections.Add("Unit.Trinket", 16, 12);
  sections.Add("Unit.Player.R.1", 24, 44);
  {
    Level level;
    MakeCrowd(level, 40, 40, "trinket");
    PlaceUnit(level, 20, 20, 0, "player");
    world.Spawn(level);
    // The game's camera: 3 tiles south of the player and 1.8 up, looking at it.
    const float px = level.Player->PixelX / 32.0f, py = level.Player->PixelY / 32.0f;
    level.CameraTarget[0] = px;
    level.CameraTarget[1] = py;
    level.CameraEye[0] = px;
    level.CameraEye[1] = py + 3.0f;
    level.CameraEye[2] = 1.8f;
    level.UpVector[2] = 3.0f;
    LevelMesh::Render(level, &renderer);

    const auto& q = renderer.Quads;
    ASSERT_GT(q.size(), 100u);
    ASSERT_LE(q.size(), 400u);
    std::set<std::pair<int, int>> drawn;  // cells of the sprites drawn
    float lastY = -1.0f;
    bool playerDrawn = false;
    for (const PlayTest::tSpriteQuad& quad : q) {
      if (quad.Width == 32) continue;  // a shadow
      const float x = quad.World.at(3, 0), y = quad.World.at(3, 1);
      EXPECT_GE(y, lastY);  // in order of y
      lastY = y;
      drawn.insert({int(x), int(y)});
      playerDrawn |= quad.Height == 44;
      // Nothing behind the eye.
      EXPECT_LT(y, py + 3.0f + 2.5f);
    }
    EXPECT_TRUE(playerDrawn);
    EXPECT_LE(drawn.size(), 200u);
    // Every trinket less than five tiles ahead of the eye, within 45 degrees of where it
    // looks, is among them.
    for (int cy = 0; cy < 40; ++cy)
      for (int cx = 0; cx < 40; ++cx) {
        if (cx == 20 && cy == 20) continue;  // the player's cell
        const float dx = cx + 0.47f - px, dy = cy + 0.47f - (py + 3.0f);
        if (dy < -1.0f && std::fabs(dx) < -dy && dx * dx + dy * dy < 25.0f) {
          EXPECT_EQ(drawn.count({cx, cy}), 1u) << cx << "," << cy;
        }
      }
  }
  env->RemoveService("Renderer");
  env->RemoveService("AssetLoader");
  env->SetService("AssetLoader", &world.Assets);
}
