// Spawning the level's objects from its tiles, the fixed-slice update and the think ticks.
#include "game/Level.h"

#include "game/Door.h"
#include "game/GameObject.h"
#include "game/Guard.h"
#include "game/KestrunRules.h"
#include "game/Player.h"

// Turns the unit names on a level's tiles into objects, then moves them and lets them think as
// time passes. SpawnObjects empties the level and fills it through SpawnObject, which returns null
// for a type the rules do not know. Update cuts the frame time into slices for UpdateObjects and
// runs ThinkObjects whenever 0.02 seconds are full. Objects holds owning raw pointers: both passes
// take out and delete what is flagged Removed.
GameObject* Level::SpawnObject(const std::string& type, int x, int y, int k,
                               const std::string& parameter) {
  KestrunRules* rules = KestrunRules::Current();
  const tUnitType* unit = rules ? rules->FindUnitType(type) : nullptr;
  if (!unit) return nullptr;
  GameObject* object = nullptr;
  if (type == "player")
    object = new ::Player();
  else if (type == "guard")
    object = new Guard();
  else if (type == "door")
    object = new Door();
  else
    object = new GameObject();
  object->Parameter = parameter;
  object->Type = type;
  object->Airborne = false;
  object->Section = unit->Section;
  object->Overlay = unit->OverlaySection;
  object->Box = unit->Box;
  object->CastsShadow = unit->CastsShadow;
  object->Floating = unit->Floating;
  object->HasOverlay = !unit->OverlaySection.empty();
  object->TileX = x;
  object->TileY = y;
  // The two heights differ by one level: for k = 2, TileZ is 3 while PixelZ is 64.
  object->TileZ = k + 1;
  object->PixelX = x * 32 + 15;
  object->PixelY = y * 32 + 15;
  object->PixelZ = k * 32;
  Objects.push_back(object);
  return object;
}

void Level::SpawnObjects() {
  DeleteObjects();
  Player = nullptr;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const TileStack& stack = *GetStack(x, y);
      for (size_t k = 0; k < stack.size(); ++k) {
        const tLevelTile& tile = stack[k];
        if (tile.UnitType.empty()) continue;
        GameObject* object =
            SpawnObject(tile.UnitType, x, y, static_cast<int>(k), tile.UnitParameter);
        if (object) {
          // Runs once the object is in the list with its position and unit data set; objects of
          // later tiles do not exist yet.
          object->OnSpawned();
          if (object->Type == "player") Player = object;
        }
        if (tile.UnitType == "trinket") ++TrinketTotal;
      }
    }
  }
}

// The caller must already have erased the object from Objects, or the list keeps a dangling
// pointer.
void Level::DestroyObject(GameObject* object) {
  if (object->Carrier) object->Carrier->DetachRider(object);
  while (!object->Riders.empty()) object->DetachRider(object->Riders.front());
  if (Player == object) Player = nullptr;
  delete object;
}

void Level::DeleteObjects() {
  // Links between objects are cut first, so no destructor meets a deleted neighbour.
  for (GameObject* object : Objects) {
    object->Carrier = nullptr;
    object->Riders.clear();
  }
  for (GameObject* object : Objects) delete object;
  Objects.clear();
  Player = nullptr;
  TrinketTotal = 0;
}

// With 0.015 accumulated and 0.03 passed: move 0.005 and think, move 0.02 and think, then move the
// last 0.005 and keep it accumulated.
void Level::Update(float seconds) {
  ++FrameNumber;
  while (seconds > 0.0f) {
    if (StepAccumulator + seconds < 0.02f) {
      UpdateObjects(seconds);
      StepAccumulator += seconds;
      return;
    }
    const float slice = 0.02f - StepAccumulator;
    UpdateObjects(slice);
    ThinkObjects();
    StepAccumulator = 0.0f;
    seconds -= slice;
  }
}

void Level::UpdateObjects(float seconds) {
  for (auto it = Objects.begin(); it != Objects.end();) {
    GameObject* object = *it;
    object->ViewRotation = ViewRotation;
    if (object->Removed) {
      // The erase comes first and yields the next position, so the loop never returns to the
      // deleted object.
      it = Objects.erase(it);
      DestroyObject(object);
      continue;
    }
    object->Update(*this, seconds);
    ++it;
  }
}

void Level::ThinkObjects() {
  for (auto it = Objects.begin(); it != Objects.end();) {
    GameObject* object = *it;
    // Catches objects flagged during the movement just before, so they do not think once more.
    if (object->Removed) {
      it = Objects.erase(it);
      DestroyObject(object);
      continue;
    }
    object->Think(*this);
    ++it;
  }
}

void Level::ApplyViewRotation() {
  for (GameObject* object : Objects) {
    object->ViewRotation = ViewRotation;
    object->OnViewRotated();
  }
}
