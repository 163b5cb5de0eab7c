// The player's rules: walking, grabbing and climbing walls, corners, arcs, roof slides, jumps.
#include "game/Player.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Log.h"
#include "framework/AppAssets.h"
#include "game/GameServices.h"
#include "game/Level.h"

namespace {

constexpr float kPi = 3.1415925f;

// Map offsets by side: 0 east, 1 north (y falls), 2 west, 3 south. The opposite of side s is (s +
// 2) % 4, and Face uses the same numbers.
const int kUnit[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
// Along the wall, to the player's left as it faces the wall on that side.
const int kLeft[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};

// Returns a reference into the tile, so the tile must outlive it. A side outside 0 to 3 reads as
// an empty face.
const std::string& Face(const tLevelTile& tile, int side) {
  static const std::string none;
  switch (side) {
    case 0: return tile.East;
    case 1: return tile.North;
    case 2: return tile.West;
    case 3: return tile.South;
    default: return none;
  }
}

// side names a face of the tile itself, not the direction in which the player looks.
bool Climbable(const tLevelTile& tile, int side) {
  const std::string& face = Face(tile, side);
  return !face.empty() && face != "Tile.Hedge" && face != "Tile.Brick.Wall.Window" &&
         face != "Tile.Brick.Wall.Blocking";
}

bool Roof(const tLevelTile& tile, int side) { return Face(tile, side) == "Tile.Roof"; }

bool TopUsable(const tLevelTile& tile) { return !tile.Top.empty() && tile.Top != "Tile.Hedge"; }

// Where the player stands around its wall, in degrees: with the wall to the east it is on the
// west, at 180. Each higher side adds 90, wrapping at 360.
int SideAngle(int side) {
  switch (side) {
    case 0: return 180;
    case 1: return 270;
    case 2: return 0;
    case 3: return 90;
    default: return 0;
  }
}

// x wins when both offsets are set. A purely vertical move gives -1, which the callers refuse.
int DirectionOf(int dx, int dy) {
  if (dx < 0) return 2;
  if (dx > 0) return 0;
  if (dy < 0) return 1;
  if (dy > 0) return 3;
  return -1;
}

// The timers' shared shape: false ends the update; true means the timer ran out (or was
// not running) and the update goes on.
template <class Cue>
bool RunTimer(bool& active, float& time, float seconds, Cue cue, bool& finished) {
  // Cleared even for a timer that is not running, since the calls in Update share one flag.
  finished = false;
  if (!active) return true;
  const float t = time + seconds;
  if (t < 0.5f) {
    time = t;
    // Fires in the slice before the halfway point, taking the next slice to be as long as this
    // one. With slices of 0.02 it comes at 0.24, because 0.26 would be past 0.25.
    if (t < 0.25f && t + seconds >= 0.25f) cue();
    return false;
  }
  active = false;
  finished = true;
  return true;
}

}  // namespace

// Any other direction, such as a WallSide of -1, leaves the animation as it was.
void Player::ShowWalkAnimation(int direction) {
  static const char* const names[4] = {"Player.R", "Player.U", "Player.L", "Player.D"};
  if (direction >= 0 && direction < 4) SetAnimation(names[direction]);
}

void Player::ShowClimbAnimation() {
  static const char* const names[4] = {"Player.Climb.L", "Player.Climb.U", "Player.Climb.R",
                                       "Player.Climb.D"};
  // The double modulo keeps the index within 0 to 3 even when the sum is negative.
  SetAnimation(names[((ViewRotation + WallSide + 2) % 4 + 4) % 4]);
}

void Player::Think(Level& level) { GameObject::Think(level); }

void Player::OnRotationStep() { ShowClimbAnimation(); }

void Player::OnViewRotated() {
  if (Clinging) ShowClimbAnimation();
}

// Runs the player's states in a fixed order: step or rotation, jump, timers, arcs, roof slide,
// then keys and touches. A state still in progress returns early, so keys are read only once the
// player has come to rest on a tile.
void Player::Update(Level& level, float seconds) {
  // Set again below only by an update that gets as far as reading the keys.
  const bool wasReady = m_ReadyForKeys, keyWasRead = m_KeyRead;
  m_ReadyForKeys = m_KeyRead = false;
  GameObject::Update(level, seconds);

  if (Stepping || Turning) {
    CNorvikApp2d::AdvanceAnimation(seconds * 1000.0f, AnimationPosition);
    return;
  }

  // A loop, because one slice may finish a tile and go on into the next.
  while (Airborne) {
    const float d = Speed * seconds;
    if (JumpProgress + d < 32.0f) {
      // Needs no collision test: the tile ahead was found free when the jump began or when the
      // previous tile was finished.
      level.ShiftObject(this, JumpDirection[0] * d, JumpDirection[1] * d, JumpDirection[2] * d);
      JumpProgress += d;
      return;
    }
    TileX += JumpDirection[0];
    TileY += JumpDirection[1];
    TileZ += JumpDirection[2];
    SnapToTile();
    ++JumpTiles;
    // Takes off just the time needed to finish the tile. At JumpProgress 30 and a Speed of 100,
    // the last 2 pixels use 0.02 seconds and the rest carries on.
    seconds -= (32.0f - JumpProgress) / Speed;
    // A jump that meets no wall ends after three tiles, and with Floating off the player is under
    // gravity again.
    if (JumpTiles == 3) {
      Airborne = false;
      Floating = false;
      if (level.GetTile(TileX, TileY, TileZ - 1).Solid) {
        GameServices::PlaySound("Cling");
        ShowWalkAnimation(WallSide);
      }
      break;
    }
    const tLevelTile ahead =
        level.GetTile(TileX + JumpDirection[0], TileY + JumpDirection[1], TileZ);
    if (ahead.Solid) {
      if (Climbable(ahead, WallSide)) {
        GameServices::PlaySound("Cling");
        Airborne = false;
        Clinging = true;
        ShowClimbAnimation();
        return;
      }
      GameServices::PlaySound("HitWall");
      Airborne = false;
      Floating = false;
      break;
    }
    JumpProgress = 0.0f;
  }

  // No step is running at this point, so the climbing loop is silenced; a new climb below starts
  // it again.
  if (Clinging) GameServices::StopSound("Climb");

  bool finished = false;
  if (!RunTimer(CornerTurn, CornerTurnTime, seconds,
                [this] {
                  ShowClimbAnimation();
                  GameServices::PlaySound("Cling");
                },
                finished))
    return;
  if (finished) ShowClimbAnimation();
  if (!RunTimer(LettingGo, LettingGoTime, seconds,
                [this] {
                  ShowWalkAnimation(WallSide);
                  GameServices::PlaySound("Cling");
                },
                finished))
    return;
  if (finished) {
    // Must come before WallSide is cleared, since the walk animation is chosen from it.
    ShowWalkAnimation(WallSide);
    Clinging = false;
    WallSide = -1;
    Floating = false;
  }
  if (!RunTimer(Catching, CatchingTime, seconds,
                [this] {
                  ShowClimbAnimation();
                  GameServices::PlaySound("Cling");
                },
                finished))
    return;
  if (finished) ShowClimbAnimation();

  if (OverTop) {
    // At 180 degrees a second the quarter circle takes half a second.
    const float a = seconds * 180.0f;
    if (OverTopAngle + a < 90.0f) {
      if (OverTopAngle < 45.0f && OverTopAngle + a >= 45.0f) {
        ShowWalkAnimation((WallSide + ViewRotation) % 4);
        GameServices::PlaySound("Cling");
      }
      OverTopAngle += a;
      // The position comes from the angle, not from adding small moves, so no error builds up. For
      // WallSide 0 and pivot 5, 5, 2, PixelX goes from 143 to 175 and PixelZ from 32 to 64, the
      // centre and height of the tile that TryClimb already set.
      const float rad = OverTopAngle * kPi / 180.0f;
      const int h = static_cast<int>(32.0f * std::cos(rad));
      const int v = static_cast<int>(32.0f * std::sin(rad));
      switch (WallSide) {
        case 0: PixelX = OverTopPivot[0] * 32 - h + 15; break;
        case 1: PixelY = OverTopPivot[1] * 32 + h + 15; break;
        case 2: PixelX = OverTopPivot[0] * 32 + h + 15; break;
        case 3: PixelY = OverTopPivot[1] * 32 - h + 15; break;
        default: break;
      }
      PixelZ = OverTopPivot[2] * 32 - 32 + v;
      return;
    }
    SnapToTile();
    OverTop = false;
    Clinging = false;
    // The player stands on the wall's top now; left floating it would ignore gravity,
    // falls and water from here on.
    Floating = false;
    seconds -= (90.0f - OverTopAngle) / 180.0f;
    ShowWalkAnimation((WallSide + ViewRotation) % 4);
  }

  // The way back from a top: TryWalk has already set the tile beside and one below, and the pixels
  // follow. PixelZ falls by 32 over the arc; with a pivot height of 3 it goes from 64 to 32.
  if (OverEdge) {
    const float a = seconds * 180.0f;
    if (OverEdgeAngle + a < 90.0f) {
      if (OverEdgeAngle < 45.0f && OverEdgeAngle + a >= 45.0f) {
        ShowClimbAnimation();
        GameServices::PlaySound("Cling");
      }
      OverEdgeAngle += a;
      const float rad = OverEdgeAngle * kPi / 180.0f;
      const int c = static_cast<int>(32.0f * std::cos(rad));
      switch (WallSide) {
        case 0: PixelX = OverEdgePivot[0] * 32 + c + 15; break;
        case 1: PixelY = OverEdgePivot[1] * 32 + static_cast<int>(32.0f * std::sin(rad)) - 17; break;
        case 2: PixelX = OverEdgePivot[0] * 32 - c + 15; break;
        case 3: PixelY = OverEdgePivot[1] * 32 + c + 15; break;
        default: break;
      }
      PixelZ = (OverEdgePivot[2] - 2) * 32 + c;
      return;
    }
    SnapToTile();
    OverEdge = false;
    // Set at the end of the arc, so the keys are read as climbing keys from here on.
    Clinging = true;
    ShowClimbAnimation();
  }

  if (Clinging && WallSide >= 0) {
    const tLevelTile wall =
        level.GetTile(TileX + kUnit[WallSide][0], TileY + kUnit[WallSide][1], TileZ);
    if (wall.Solid && Roof(wall, WallSide)) {
      // On a roof the player cannot hold on: it is stepped down tile by tile, without keys being
      // read, until the tile below is solid.
      if (!level.GetTile(TileX, TileY, TileZ - 1).Solid) {
        StartStep(0, 0, -1);
        return;
      }
      ShowWalkAnimation(WallSide);
      Clinging = false;
      WallSide = -1;
      // Off the roof the player walks again, under gravity.
      Floating = false;
    }
  }

  // 0 to 3 are directions on the screen; 4 and 5 are up and down a wall. Left wins over right and
  // up over down, and a vertical key replaces a sideways one.
  int d = -1;
  uint32_t action = 0;
  if (GameServices::IsActionDown(ACTION_MOVE_LEFT)) {
    d = 2;
    action = ACTION_MOVE_LEFT;
  } else if (GameServices::IsActionDown(ACTION_MOVE_RIGHT)) {
    d = 0;
    action = ACTION_MOVE_RIGHT;
  }
  if (GameServices::IsActionDown(ACTION_MOVE_UP)) {
    d = Clinging ? 4 : 1;
    action = ACTION_MOVE_UP;
  } else if (GameServices::IsActionDown(ACTION_MOVE_DOWN)) {
    d = Clinging ? 5 : 3;
    action = ACTION_MOVE_DOWN;
  }
  // A key pressed in this pass counts as held for the whole pass, even when it was let go
  // at once; each slice of the frame reads it. So a tap moves the player once per frame,
  // however long the frame (on a busy machine it can outlast a step). A key that stays
  // held walks on from the next frame.
  if (d >= 0 && GameServices::IsActionPressed(action)) {
    if (MovePressFrame == level.FrameNumber)
      d = -1;
    else
      MovePressFrame = level.FrameNumber;
  }

  // The lines a player's keys can be timed by (test drivers press a key once the player
  // is ready and wait until it is taken): once as the player becomes ready, once as a key
  // is read at a new chance, not again while one stays held against a wall.
  if (d >= 0 || GameServices::IsActionPressed(ACTION_JUMP)) {
    if (!keyWasRead)
      DebugLog("Player: key taken at %d,%d,%d, step %u", TileX, TileY, TileZ, level.Steps);
    m_KeyRead = true;
  } else {
    if (!wasReady)
      DebugLog("Player: ready at %d,%d,%d, step %u", TileX, TileY, TileZ, level.Steps);
    m_ReadyForKeys = true;
    // A driver that spaces its keys by the game's clock (the program tests set
    // KESTRUN_PLAYER_CLOCK) reads it from these lines while the player waits; a player never
    // sees them.
    static const bool clockLines = std::getenv("KESTRUN_PLAYER_CLOCK") != nullptr;
    if (clockLines && level.Steps % 2 == 0 && level.Steps != m_ClockLineStep) {
      m_ClockLineStep = level.Steps;
      DebugLog("Player: waiting, step %u", level.Steps);
    }
  }

  if (!Clinging) {
    if (d >= 0 && d <= 3) {
      // Turns the screen direction into a map side. With ViewRotation 1, the right key (0) gives
      // side 3, a step south.
      const int w = (d - ViewRotation + 4) % 4;
      const int dx = kUnit[w][0], dy = kUnit[w][1];
      // A plain step needs a free tile ahead and solid ground under it; walls and edges go to
      // TryMove.
      const bool canStep = !level.GetTile(TileX + dx, TileY + dy, TileZ).Solid &&
                           level.GetTile(TileX + dx, TileY + dy, TileZ - 1).Solid;
      if (canStep) {
        StartStep(dx, dy, 0);
        ShowWalkAnimation(d);
      } else if (TryMove(level, dx, dy, 0)) {
        WallSide = w;
        Floating = true;
        Clinging = true;
        Catching = true;
        CatchingTime = 0.0f;
      }
    }
  } else if (WallSide >= 0) {
    const int wx = kUnit[WallSide][0], wy = kUnit[WallSide][1];
    // Each slice of a frame sees the same press, so the frame number limits it to one jump.
    // Without it, a long frame could jump back and forth.
    if (JumpPressFrame != level.FrameNumber && GameServices::IsActionPressed(ACTION_JUMP)) {
      JumpPressFrame = level.FrameNumber;
      GameServices::PlaySound("Jump");
      const int back = (WallSide + 2) % 4;
      const tLevelTile behind = level.GetTile(TileX - wx, TileY - wy, TileZ);
      // With free space behind, the player leaves the wall. With a solid tile there it stays on
      // its own tile and either changes to that wall or lets go and falls.
      if (!behind.Solid) {
        Airborne = true;
        Clinging = false;
        JumpProgress = 0.0f;
        JumpTiles = 0;
        JumpDirection[0] = -wx;
        JumpDirection[1] = -wy;
        JumpDirection[2] = 0;
        // From here on WallSide is the side the jump flies towards, which is where the loop above
        // looks for a wall.
        WallSide = back;
        ShowClimbAnimation();
      } else if (Climbable(behind, back)) {
        GameServices::PlaySound("Cling");
        WallSide = back;
        ShowClimbAnimation();
      } else {
        GameServices::PlaySound("HitWall");
        Clinging = false;
        WallSide = back;
        ShowClimbAnimation();
        Floating = false;
      }
      return;
    }
    int sx = 0, sy = 0, sz = 0;
    bool move = true;
    if (d == 2) {
      sx = kLeft[WallSide][0];
      sy = kLeft[WallSide][1];
    } else if (d == 0) {
      sx = -kLeft[WallSide][0];
      sy = -kLeft[WallSide][1];
    } else if (d == 4) {
      sz = 1;
    } else if (d == 5) {
      sz = -1;
    } else {
      move = false;
    }
    // True means that a plain step of one tile remains to be started. Corners, arcs and letting go
    // are set up inside TryClimb, which then returns false.
    if (move && TryMove(level, sx, sy, sz)) {
      StartStep(sx, sy, sz);
      GameServices::PlayLooped("Climb");
    }
  }

  // Reached only when no return above ended the update, so trinkets and doors are not touched in
  // the middle of a step, jump or arc.
  level.CheckTouches(this);
}

bool Player::TryMove(Level& level, int dx, int dy, int dz) {
  return Clinging ? TryClimb(level, dx, dy, dz) : TryWalk(level, dx, dy);
}

// Returns true only for a wall that the caller should catch. Other outcomes return false, even
// when this call has started a catch or a way over the edge.
bool Player::TryWalk(Level& level, int dx, int dy) {
  const int s = DirectionOf(dx, dy);
  if (s < 0) return false;
  const int x = TileX, y = TileY, z = TileZ;
  const tLevelTile target = level.GetTile(x + dx, y + dy, z);
  const tLevelTile targetBelow = level.GetTile(x + dx, y + dy, z - 1);
  const tLevelTile below = level.GetTile(x, y, z - 1);
  const tLevelTile above = level.GetTile(x, y, z + 1);
  if (target.Solid) {
    if (!Climbable(target, (s + 2) % 4)) return false;
    // With a solid tile overhead the catch is started below instead, with the same values the
    // caller would set.
    if (!above.Solid) return true;
    Clinging = true;
    WallSide = s;
    Floating = true;
    Catching = true;
    CatchingTime = 0.0f;
    return false;
  }
  // Keeps the player from climbing down the outside of the level.
  const bool inside = x + dx >= 0 && x + dx < level.Width && y + dy >= 0 && y + dy < level.Height;
  // At an edge, the side of the tile underfoot becomes the wall. Walking east from 4,4,3 sets the
  // pivot to 5,4,3, the tile to 5,4,2 and WallSide to 2, facing back west.
  if (!targetBelow.Solid && below.Solid && Climbable(below, s) && inside) {
    OverEdge = true;
    Floating = true;
    OverEdgeAngle = 0.0f;
    GameServices::PlayLooped("Climb");
    WallSide = (s + 2) % 4;
    OverEdgePivot[0] = x + dx;
    OverEdgePivot[1] = y + dy;
    OverEdgePivot[2] = z;
    TileX = x + dx;
    TileY = y + dy;
    TileZ = z - 1;
  }
  return false;
}

// Returns true when the wall goes on and a plain step will do. It changes the player's state
// itself for letting go, going over the top and turning corners.
bool Player::TryClimb(Level& level, int dx, int dy, int dz) {
  const int s = WallSide;
  if (s < 0 || s > 3) return false;
  const int wx = kUnit[s][0], wy = kUnit[s][1];
  const int x = TileX, y = TileY, z = TileZ;
  if (dz < 0) {
    const tLevelTile target = level.GetTile(x, y, z - 1);
    // The way down ends on solid ground. The player lets go if that top can be stood on, and
    // otherwise stays on the wall.
    if (target.Solid) {
      if (TopUsable(target)) {
        LettingGo = true;
        LettingGoTime = 0.0f;
      }
      return false;
    }
    const tLevelTile wallBelow = level.GetTile(x + wx, y + wy, z - 1);
    return wallBelow.Solid && Climbable(wallBelow, (s + 2) % 4);
  }
  if (dz > 0) {
    // Free space overhead is needed both for climbing on and for going over the top.
    if (level.GetTile(x, y, z + 1).Solid) return false;
    const tLevelTile wallAbove = level.GetTile(x + wx, y + wy, z + 1);
    if (wallAbove.Solid) return Climbable(wallAbove, (s + 2) % 4);
    const tLevelTile wall = level.GetTile(x + wx, y + wy, z);
    // The wall ends here, so the player goes onto it: from 4,4,2 with the wall at 5,4,2 the new
    // tile is 5,4,3. The tile changes at once while the pixels follow the arc.
    if (wall.Solid && TopUsable(wall)) {
      OverTop = true;
      OverTopAngle = 0.0f;
      GameServices::PlayLooped("Climb");
      OverTopPivot[0] = x + wx;
      OverTopPivot[1] = y + wy;
      OverTopPivot[2] = z;
      TileX = x + wx;
      TileY = y + wy;
      TileZ = z + 1;
    }
    return false;
  }
  const int k = DirectionOf(dx, dy);
  if (k < 0) return false;
  int m = 0;
  // m is 1 for a move to the player's right and -1 for one to its left. It is also the change in
  // WallSide when going round an outer corner.
  if (dx == -kLeft[s][0] && dy == -kLeft[s][1])
    m = 1;
  else if (dx == kLeft[s][0] && dy == kLeft[s][1])
    m = -1;
  const tLevelTile target = level.GetTile(x + dx, y + dy, z);
  // An inner corner: the player stays on its tile and turns to the wall in its way. If that cannot
  // be climbed, it stays as it is.
  if (target.Solid) {
    if (Climbable(target, k)) {
      CornerTurn = true;
      CornerTurnTime = 0.0f;
      WallSide = k;
    }
    return false;
  }
  const tLevelTile next = level.GetTile(x + wx + dx, y + wy + dy, z);
  if (next.Solid) return Climbable(next, (s + 2) % 4);
  const tLevelTile wall = level.GetTile(x + wx, y + wy, z);
  // An outer corner: the wall ends and its next side is taken. At 4,4 with the wall east at 5,4, a
  // move right checks the wall's south face, then puts the player at 5,5 with WallSide 1, the same
  // wall now to its north.
  if (m != 0 && wall.Solid && Climbable(wall, (s - m + 4) % 4)) {
    const int pivot[3] = {x + wx, y + wy, z};
    StartRotation(SideAngle(s), SideAngle(s) + m, pivot);
    TileX = x + wx + dx;
    TileY = y + wy + dy;
    WallSide = (s + m + 4) % 4;
    GameServices::PlayLooped("Climb");
  }
  return false;
}
