// GameObject: the base of everything in a level that moves or can be touched.
#pragma once

#include <string>
#include <vector>

#include "framework/XAssetAnimation.h"
#include "game/LevelTile.h"

class Level;
class XRenderer;
class GameObject;

// position: pixel x, pixel y, pixel z + 0.8 of the guard that saw the player.
typedef void (*CaughtCallback)(void* userData, const float* position);
typedef void (*MessageCallback)(void* userData, GameObject* object, const char* text);

class GameObject {
 public:
  GameObject() = default;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Slot order is part of the game's object model: keep it.
  virtual ~GameObject();
  // Draws the sprite in the object's local frame (the level sets the world transform),
  // through the sprite painter; nothing without one.
  virtual void Render(XRenderer* renderer);
  // Step, quarter turn, gravity with the deaths, and the ground test.
  virtual void Update(Level& level, float seconds);
  // The 50-Hz tick, after the update of each completed 0.02-s slice.
  virtual void Think(Level& level);
  virtual void AttachRider(GameObject* rider);
  virtual void DetachRider(GameObject* rider);
  // Twice per quarter turn: when the turned angle passes 45 degrees and when it ends.
  virtual void OnRotationStep();
  // Once, after the level spawned the object from its tile.
  virtual void OnSpawned();
  // After the level's view rotation changed.
  virtual void OnViewRotated();

  // The collision box at the pixel position, shifted by the given pixels.
  tBox GetBox(int dx, int dy, int dz) const;
  void MoveRiders(Level& level, int dx, int dy, int dz);
  // The same name keeps the running animation.
  void SetAnimation(const std::string& name);
  // endAngle gives only the direction and must differ from startAngle.
  void StartRotation(int startAngle, int endAngle, const int pivot[3]);

  // Starts a one-tile step from rest (progress 0).
  void StartStep(int dx, int dy, int dz);
  // Puts the pixel position on the rest position of the tile position; rests 0.
  void SnapToTile();
  // Calls the message callback, if any.
  void SendMessage(const char* text);

  // The drawing side's painter of a sprite, handed in once (the level view does when it is
  // linked); the rules themselves draw nothing.
  typedef void (*SpritePainter)(const GameObject& object, XRenderer* renderer);
  static void SetSpritePainter(SpritePainter painter);

  int TileX = 0, TileY = 0, TileZ = 0;
  int StepX = 0, StepY = 0, StepZ = 0;
  float StepProgress = 0.0f;
  bool Stepping = false;
  float Speed = 128.0f;  // pixels per second
  bool Turning = false;
  int StartAngle = 0;
  int TurnDirection = 1;
  float AngleTurned = 0.0f;
  int PivotX = 0, PivotY = 0, PivotZ = 0;
  int PixelX = 0, PixelY = 0, PixelZ = 0;
  float RestX = 0.0f, RestY = 0.0f, RestZ = 0.0f;
  std::string Section;
  std::string Overlay;
  std::string Parameter;
  tBox Box;
  unsigned int Colour = 0xFFFFFFFFu;
  bool Removed = false;
  bool Standing = false;
  bool Airborne = false;
  std::string Type;
  bool Floating = false;
  bool HasOverlay = false;
  bool CastsShadow = true;
  int FixedAngle = -1;  // degrees; -1 faces the camera
  std::vector<GameObject*> Riders;  // not owned
  GameObject* Carrier = nullptr;    // not owned
  std::string AnimationName;
  tAnimationPos AnimationPosition;
  int ViewRotation = 0;
  void* CaughtUserData = nullptr;
  CaughtCallback OnCaught = nullptr;
  void* MessageUserData = nullptr;
  MessageCallback OnMessage = nullptr;
  int LevelsFallen = 0;
  // The cell of the tile the level spawned this object from; -1 for none.
  int SpawnX = -1, SpawnY = -1;

  // Where the level's object index keeps this object; only the level reads or writes it.
  struct tIndexEntry {
    bool Indexed = false;
    bool Loose = false;        // in the list every query looks at, not in a cell
    int CellX = 0, CellY = 0;  // cell of the box's north-west corner
    int SpanX = 0, SpanY = 0;  // further cells the box reaches east and south
    GameObject* Previous = nullptr;  // neighbours in the cell's list
    GameObject* Next = nullptr;
    size_t LooseSlot = 0;
    unsigned int Order = 0;  // grows with the position in the level's object list
  } IndexEntry;
};
