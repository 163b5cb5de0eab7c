// Collision of object boxes with solid tiles and doors, and the pixel moves with remainders.
#include "game/Level.h"

#include <cmath>

#include "game/GameObject.h"

namespace {
// Ranges are half open, so boxes that merely touch do not overlap: x 0 with Width 32 misses a box
// starting at x 32.
bool Overlaps(const tBox& a, const tBox& b) {
  return a.x < b.x + b.Width && b.x < a.x + a.Width && a.y < b.y + b.Height &&
         b.y < a.y + a.Height && a.z < b.z + b.Depth && b.z < a.z + a.Depth;
}
}  // namespace

// Returns true when the box is blocked. hit stays null for tiles and the level's borders, so a
// caller can tell those from a door.
bool Level::TestCollision(GameObject* mover, const tBox& box, int, int, int, GameObject** hit) {
  if (hit) *hit = nullptr;
  // Refused before any division, because -5 / 32 rounds to 0 and would pass for the first cell.
  if (box.x < 0 || box.y < 0 || box.z < 0) return true;
  const int lastX = (box.x + box.Width - 1) / 32;
  const int lastY = (box.y + box.Height - 1) / 32;
  if (lastX >= Width || lastY >= Height) return true;
  const int lastZ = (box.z + box.Depth - 1) / 32;
  for (int cx = box.x / 32; cx <= lastX; ++cx) {
    for (int cy = box.y / 32; cy <= lastY; ++cy) {
      const TileStack& stack = *GetStack(cx, cy);
      for (int tz = box.z / 32; tz <= lastZ; ++tz) {
        // Pixel heights 0 to 31 belong to stack index 1, so a box at z 0 is not tested against
        // index 0. Heights above the stack are free.
        const size_t level = size_t(tz) + 1;
        if (level < stack.size() && stack[level].Solid) return true;
      }
    }
  }
  // Of all objects only a door blocks, and only the player; the first in list order is hit.
  if (!mover || mover->Type != "player") return false;
  FindObjectsNear(box, m_Near);
  for (GameObject* other : m_Near) {
    if (other == mover || other->Type != "door") continue;
    if (!Overlaps(box, other->GetBox(0, 0, 0))) continue;
    if (hit) *hit = other;
    return true;
  }
  return false;
}

// Moves at most one pixel and brings rest one closer to the range 0 to 1. A rest of 2.5 becomes
// 1.5 after a step up; -0.25 steps back one pixel and leaves 0.75.
void Level::MoveAxis(GameObject* object, float& rest, int axis, bool test, bool& blocked) {
  // NaN fails every comparison in RestsSettled, so the callers' loops would not end.
  if (std::isnan(rest)) rest = 0.0f;
  if (rest >= 0.0f && rest < 1.0f) return;
  int* pixel = axis == 0 ? &object->PixelX : axis == 1 ? &object->PixelY : &object->PixelZ;
  const int step = rest < 0.0f ? -1 : 1;
  const int d[3] = {axis == 0 ? step : 0, axis == 1 ? step : 0, axis == 2 ? step : 0};
  if (test) {
    GameObject* hit = nullptr;
    if (TestCollision(object, object->GetBox(d[0], d[1], d[2]), d[0], d[1], d[2], &hit)) {
      // Dropping the remainder settles this axis, which lets the caller's loop finish.
      rest = 0.0f;
      blocked = true;
      // Bumping up into an object makes that object the carrier.
      if (axis == 2 && step > 0 && hit && hit != object->Carrier) {
        if (object->Carrier) object->Carrier->DetachRider(object);
        hit->AttachRider(object);
      }
      return;
    }
  }
  *pixel += step;
  rest -= float(step);
  // Riders test against where their carrier is now.
  RefreshInObjectIndex(object);
  object->MoveRiders(*this, d[0], d[1], d[2]);
}

namespace {
bool RestsSettled(const GameObject* o) {
  return o->RestX >= 0.0f && o->RestX < 1.0f && o->RestY >= 0.0f && o->RestY < 1.0f &&
         o->RestZ >= 0.0f && o->RestZ < 1.0f;
}
}  // namespace

// The axes take turns pixel by pixel, so a move of 3 in x and 1 in y goes x, y, x, x. A blocked
// axis does not stop the others, but makes the result false.
bool Level::MoveObject(GameObject* object, float dx, float dy, float dz) {
  m_ObjectsAsSpawned = false;
  object->RestX += dx;
  object->RestY += dy;
  object->RestZ += dz;
  bool blocked = false;
  while (!RestsSettled(object)) {
    MoveAxis(object, object->RestX, 0, true, blocked);
    MoveAxis(object, object->RestY, 1, true, blocked);
    MoveAxis(object, object->RestZ, 2, true, blocked);
  }
  return !blocked;
}

// As MoveObject, but through tiles and doors; the caller must know that the way is free.
void Level::ShiftObject(GameObject* object, float dx, float dy, float dz) {
  m_ObjectsAsSpawned = false;
  object->RestX += dx;
  object->RestY += dy;
  object->RestZ += dz;
  bool blocked = false;
  while (!RestsSettled(object)) {
    MoveAxis(object, object->RestX, 0, false, blocked);
    MoveAxis(object, object->RestY, 1, false, blocked);
    MoveAxis(object, object->RestZ, 2, false, blocked);
  }
}
