// The base game object: steps, quarter turns, gravity in whole tiles, deaths and riders.
#include "game/GameObject.h"

#include <algorithm>
#include <cmath>

#include "framework/AppAssets.h"
#include "game/GameServices.h"
#include "game/Level.h"

namespace {
// Moves a level object in whole tiles. StartStep and StartRotation just record a motion; Update
// carries it out over the following slices, then applies gravity, water and death by falling. Tile
// coordinates say where the object belongs and pixel coordinates where it is at the moment, and
// SnapToTile brings the two together when a motion ends. Carrier and Riders are two ends of one
// link, so change them through AttachRider and DetachRider.
constexpr float kPi = 3.1415925f;
GameObject::SpritePainter g_SpritePainter = nullptr;
}  // namespace

GameObject::~GameObject() = default;

void GameObject::SetSpritePainter(SpritePainter painter) { g_SpritePainter = painter; }

void GameObject::Render(XRenderer* renderer) {
  if (g_SpritePainter) g_SpritePainter(*this, renderer);
}

void GameObject::Think(Level&) {}
void GameObject::OnRotationStep() {}
void GameObject::OnSpawned() {}
void GameObject::OnViewRotated() {}

void GameObject::AttachRider(GameObject* rider) {
  if (!rider || rider->Carrier == this) return;
  if (rider->Carrier) rider->Carrier->DetachRider(rider);
  rider->Carrier = this;
  Riders.push_back(rider);
}

void GameObject::DetachRider(GameObject* rider) {
  if (!rider || rider->Carrier != this) return;
  rider->Carrier = nullptr;
  Riders.erase(std::remove(Riders.begin(), Riders.end(), rider), Riders.end());
}

tBox GameObject::GetBox(int dx, int dy, int dz) const {
  tBox box = Box;
  box.x += PixelX + dx;
  box.y += PixelY + dy;
  box.z += PixelZ + dz;
  return box;
}

void GameObject::MoveRiders(Level& level, int dx, int dy, int dz) {
  // A rider's move may hand it to another carrier, which edits this list.
  const std::vector<GameObject*> riders = Riders;
  for (GameObject* rider : riders) level.MoveObject(rider, float(dx), float(dy), float(dz));
}

void GameObject::SetAnimation(const std::string& name) {
  // Asking again for the running animation leaves its position alone, so repeated calls don't
  // restart it.
  if (name == AnimationName) return;
  AnimationName = name;
  AnimationPosition = CNorvikApp2d::AnimationPos(name);
}

void GameObject::StartRotation(int startAngle, int endAngle, const int pivot[3]) {
  Turning = true;
  AngleTurned = 0.0f;
  StartAngle = startAngle;
  // Only the sign of the difference counts, as Update turns by 90 degrees whatever the end angle:
  // 0 to 270 turns the same way as 0 to 90, and 0 to -90 the other way.
  TurnDirection = endAngle > startAngle ? 1 : -1;
  PivotX = pivot[0];
  PivotY = pivot[1];
  PivotZ = pivot[2];
}

void GameObject::StartStep(int dx, int dy, int dz) {
  Stepping = true;
  StepX = dx;
  StepY = dy;
  StepZ = dz;
  StepProgress = 0.0f;
}

void GameObject::SnapToTile() {
  // Tile 2 gives 79, near the middle of its 32 pixels. TileZ 1 gives PixelZ 0, as the object then
  // stands on level 0.
  PixelX = TileX * 32 + 15;
  PixelY = TileY * 32 + 15;
  PixelZ = (TileZ - 1) * 32;
  RestX = RestY = RestZ = 0.0f;
}

void GameObject::SendMessage(const char* text) {
  if (OnMessage) OnMessage(MessageUserData, this, text);
}

void GameObject::Update(Level& level, float seconds) {
  if (Stepping) {
    const float d = Speed * seconds;
    if (StepProgress + d < 32.0f) {
      level.ShiftObject(this, StepX * d, StepY * d, StepZ * d);
      StepProgress += d;
      return;
    }
    TileX += StepX;
    TileY += StepY;
    TileZ += StepZ;
    SnapToTile();
    Stepping = false;
    // The time left over goes on to what follows: at speed 32 with 24 pixels done, a slice of 0.5
    // uses 0.25 and leaves 0.25.
    seconds -= (32.0f - StepProgress) / Speed;
  }

  if (Turning) {
    const float a = seconds * 180.0f;
    if (AngleTurned + a < 90.0f) {
      const bool crosses = AngleTurned < 45.0f && AngleTurned + a >= 45.0f;
      if (crosses) OnRotationStep();
      AngleTurned += a;
      const float angle = (TurnDirection * AngleTurned + StartAngle) * kPi / 180.0f;
      PixelX = PivotX * 32 + static_cast<int>(32.0f * std::cos(angle)) + 15;
      PixelY = PivotY * 32 - static_cast<int>(32.0f * std::sin(angle)) + 15;
      return;
    }
    // The turn itself leaves TileX and TileY alone, so they must hold the destination tile by now.
    SnapToTile();
    Turning = false;
    seconds -= (90.0f - AngleTurned) / 180.0f;
    OnRotationStep();
  }

  if (!Airborne && !Floating) {
    if (TileZ - 1 < 0) {
      Removed = true;
      SendMessage("You fell off!");
      return;
    }
    const tLevelTile& below = level.TileAt(TileX, TileY, TileZ - 1);
    if (!below.Solid) {
      StartStep(0, 0, -1);
      ++LevelsFallen;
      return;
    }
    if (below.Top == "Tile.Water.Floor") {
      Removed = true;
      SendMessage("You drowned!");
      GameServices::PlaySound("HitWater");
    }
    // Counts the one-tile falls since the last landing: two are survived, three are not.
    if (LevelsFallen >= 3) {
      Removed = true;
      SendMessage("You fell to your death!");
      GameServices::PlaySound("FallDeath");
    }
    LevelsFallen = 0;
  }

  if (Airborne || Floating) {
    if (Carrier) Carrier->DetachRider(this);
    return;
  }
  GameObject* hit = nullptr;
  Standing = level.TestCollision(this, GetBox(0, 0, -1), 0, 0, -1, &hit);
  if (Standing && hit != Carrier) {
    // A null hit that differs from Carrier means Carrier is set, so the detach below has an object
    // to work on.
    if (hit)
      hit->AttachRider(this);
    else
      Carrier->DetachRider(this);
  }
}
