// What the player's touch does to trinkets and the door.
#include "game/Level.h"

#include <vector>

#include "game/GameObject.h"
#include "game/GameServices.h"

void Level::CheckTouches(GameObject* toucher) {
  // A touch does something only for the player (HandleTouch).
  if (!toucher || toucher->Removed || toucher->Type != "player") return;
  const tBox box = toucher->GetBox(0, 0, 0);
  // A copy: what a touch calls back must not disturb the walk.
  std::vector<GameObject*> near;
  FindObjectsNear(box, near);
  for (GameObject* other : near) {
    if (other == toucher || toucher->Removed || other->Removed) continue;
    const tBox b = other->GetBox(0, 0, 0);
    if (box.x < b.x + b.Width && b.x < box.x + box.Width && box.y < b.y + b.Height &&
        b.y < box.y + box.Height && box.z < b.z + b.Depth && b.z < box.z + box.Depth)
      HandleTouch(toucher, other);
  }
}

void Level::HandleTouch(GameObject* toucher, GameObject* other) {
  m_ObjectsAsSpawned = false;
  if (toucher->Type != "player") return;
  if (other->Type == "trinket") {
    other->Removed = true;
    ++TrinketsCollected;
    GameServices::PlaySound("Trinket");
    if (OnCoins) OnCoins(UserData, 50);
  } else if (other->Type == "door") {
    if (!ExitReached) ExitReached = true;
  }
}
