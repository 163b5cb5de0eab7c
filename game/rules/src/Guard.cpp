// The guard's patrol script and its line of sight to the player.
#include "Guard.h"

#include <cmath>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Vector3.h"
#include "framework/AppAssets.h"
#include "game/GameServices.h"
#include "game/Level.h"
#include "interfaces/XInputDevice.h"

namespace {
// Walks a patrol script one character at a time and looks for the player along a ray through the
// tile grid. Update lets the base class work on steps, turns and falls first and reads the script
// when the guard is at rest; a change of facing or a '.' starts a wait of half a second. Think
// runs the sight test, which goes from cheap angle checks to the ray march, and calls OnCaught
// each time the player is seen.
constexpr float kPi = 3.1415925f;
// Beyond this distance in pixels no ray reaches the player (see CanSeePlayer).
constexpr int kFarthestSeen = 400;

// Direction code and step of a patrol character; -1 for characters that are no move.
int MoveDirection(char c, bool& step) {
  // Capitals turn the guard and walk one tile; small letters just turn it.
  step = c == 'E' || c == 'N' || c == 'W' || c == 'S';
  switch (c) {
    case 'E': case 'e': return 0;
    case 'N': case 'n': return 1;
    case 'W': case 'w': return 2;
    case 'S': case 's': return 3;
    default: return -1;
  }
}

// Indexed by direction code; y grows to the south, so north is -1.
const int kUnit[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
}  // namespace

Guard::Guard() { Speed = 32.0f; }

void Guard::ShowFacingAnimation() {
  static const char* const names[4] = {"Guard.R", "Guard.U", "Guard.L", "Guard.D"};
  if (Facing < 0) return;
  // With ViewRotation 3, a guard facing north (1) gives 4 % 4 = 0 and is shown with "Guard.R".
  SetAnimation(names[(Facing + ViewRotation) % 4]);
}

void Guard::OnViewRotated() { ShowFacingAnimation(); }

void Guard::Update(Level& level, float seconds) {
  GameObject::Update(level, seconds);
  if (Stepping || Turning) {
    CNorvikApp2d::AdvanceAnimation(seconds * 1000.0f, AnimationPosition);
    return;
  }
  const std::string& script = Parameter;
  if (script.empty()) return;
  if (Waiting) {
    const float t = WaitTime + seconds;
    if (t < 0.5f) {
      WaitTime = t;
      // Facing changed when the wait began, but the picture follows about halfway through. With
      // slices of 0.1 the test holds at t = 0.2, as one more slice would pass 0.25.
      if (t < 0.25f && t + seconds >= 0.25f) ShowFacingAnimation();
      return;
    }
    Waiting = false;
    ShowFacingAnimation();
  }
  const int length = static_cast<int>(script.size());
  if (ScriptPosition < 0 || ScriptPosition >= length) ScriptPosition = 0;
  const int at = ScriptPosition;
  const char c = script[size_t(at)];
  ScriptPosition = at + 1 >= length ? 0 : at + 1;

  if (c == '.') {
    Waiting = true;
    WaitTime = 0.0f;
    return;
  }
  bool step = false;
  const int direction = MoveDirection(c, step);
  if (direction < 0) return;
  if (Facing == -1) Facing = direction;
  if (step) {
    if (Facing != direction) {
      // Puts the same character back: after the wait it is read again, Facing now matches, and the
      // step starts.
      ScriptPosition = at;
      Waiting = true;
      WaitTime = 0.0f;
      Facing = direction;
      return;
    }
    StartStep(kUnit[direction][0], kUnit[direction][1], 0);
    ShowFacingAnimation();
    return;
  }
  if (Facing != direction) {
    Waiting = true;
    WaitTime = 0.0f;
    Facing = direction;
  }
}

void Guard::Think(Level& level) {
  if (CanSeePlayer(level) && OnCaught) {
    const float position[3] = {float(PixelX), float(PixelY), float(PixelZ) + 0.8f};
    OnCaught(CaughtUserData, position);
  }
  GameObject::Think(level);
}

bool Guard::CanSeePlayer(Level& level) {
  const GameObject* player = level.Player;
  if (!player) return false;
  const int dx = PixelX - player->PixelX;
  const int dy = PixelY - player->PixelY;
  const int dz = PixelZ - player->PixelZ;
  const int h = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
  const int d = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
  if (d == 0) return true;

  // h is never larger than d, so the ratio stays within the range of acos. 100 pixels flat and 45
  // up give 100 / 109, about 23 degrees, which is just too steep.
  const float elevation = std::acos(float(h) / float(d)) * 57.295784f;
  if (AngleDifference(elevation, 0.0f) > 22.5f) return false;

  // Negated because y grows to the south: a player due north gives 90, as in the table, and one
  // due south gives -90, which AngleDifference has to treat as 270.
  const float heading =
      std::atan2(float(player->PixelY - PixelY), float(player->PixelX - PixelX)) * -180.0f / kPi;
  static const float facingAngles[4] = {0.0f, 90.0f, 180.0f, 270.0f};
  const float facingAngle = Facing >= 0 && Facing < 4 ? facingAngles[Facing] : 0.0f;
  if (AngleDifference(facingAngle, heading) > 45.0f) return false;
  if (dx == 0 && dy == 0) return true;

  XInputDevice* input = GameServices::Input();
  const bool verbose = input && input->IsShiftDown();
  // Each step of the ray below moves its point by at most 32 * sqrt(2) pixels, so the ray
  // gives up (360) before it can pass d + 25 when d is above 381: no march needed, unless
  // the march is to be logged.
  if (d > kFarthestSeen && !verbose) return false;
  const float theta = heading * kPi / 180.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  int cx = PixelX / 32, cy = PixelY / 32;
  float rx = float(PixelX), ry = float(PixelY);
  // The divisions may meet an exact 0: the infinite delta then never wins the comparison.
  const float deltaX = std::sqrt((s * s) / (c * c) + 1.0f);
  // The two deltas are the ray length per pixel of x and of y, 1/|c| and 1/|s|: at 60 degrees 2
  // and about 1.15.
  const float deltaY = std::sqrt((c * c) / (s * s) + 1.0f);
  int stepX = 0, stepY = 0;
  float sideX = 0.0f, sideY = 0.0f;
  if (c < 0) {
    stepX = -1;
    sideX = (rx - cx * 32) * deltaX;
  } else if (c > 0) {
    stepX = 1;
    sideX = (cx * 32 + 32 - rx) * deltaX;
  }
  if (-s < 0) {
    stepY = -1;
    sideY = (ry - cy * 32) * deltaY;
  } else if (-s > 0) {
    stepY = 1;
    sideY = (cy * 32 + 32 - ry) * deltaY;
  }
  const float fromZ = TileZ * 32 + 0.8f;
  const float toZ = player->TileZ * 32 + 0.8f;
  std::vector<int> examined;
  bool seen = false;
  for (;;) {
    // Takes the nearer tile border. A ray along an axis is settled by dx and dy, as rounding may
    // leave c or s slightly off 0.
    if ((sideX < sideY && dx != 0) || dy == 0) {
      cx += stepX;
      sideX += deltaX * 32;
      rx += stepX * 32;
      ry -= s * 32;
    } else {
      cy += stepY;
      sideY += deltaY * 32;
      ry += stepY * 32;
      rx += c * 32;
    }
    const float travelled = std::sqrt((rx - PixelX) * (rx - PixelX) + (ry - PixelY) * (ry - PixelY));
    const float fx = float(static_cast<int>(rx)) - PixelX, fy = float(static_cast<int>(ry)) - PixelY;
    const float flat = std::sqrt(fx * fx + fy * fy);
    // The ray's height at this point, in levels: going from level 1 to 2 with d 160 and flat 80 it
    // is 48.8 pixels, so cz is 1.
    const int cz = static_cast<int>(flat * (toZ - fromZ) / float(d) + fromZ) / 32;
    examined.insert(examined.end(), {cx, cy, cz});
    if (verbose) DebugLog("Checked Tile %d,%d,%d", cx, cy, cz);
    // Outside the grid TileAt gives an empty tile, so a ray that leaves the level runs on until a
    // distance test ends it.
    if (level.TileAt(cx, cy, cz).Solid) {
      if (verbose) DebugLog("hit wall");
      break;
    }
    if (travelled >= float(d) + 25.0f) {
      seen = true;
      break;
    }
    if (travelled >= 360.0f) {
      if (verbose) DebugLog("too far");
      break;
    }
  }
  if (seen)
    for (size_t i = 0; i + 2 < examined.size(); i += 3)
      DebugLog("Checked Tile %d,%d,%d", examined[i], examined[i + 1], examined[i + 2]);
  return seen;
}
