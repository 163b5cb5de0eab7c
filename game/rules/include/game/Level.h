// Level: the grid of tile stacks, its file "data/%s.dat", its objects and their collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "game/LevelTile.h"

struct ByteBuffer;
class GameObject;
class XVertexBuffer;

typedef void (*CoinCallback)(void* userData, int amount);

// Chunk ids of the level file.
namespace LevelChunk {
enum : unsigned short { Header = 1, Cell = 16, Tile = 17 };
}

class Level {
 public:
  // What one level file may make: a file past any of these is refused before anything is
  // allocated for it. A tile takes some 264 bytes in memory where its chunk in the file can
  // take 6, so the tiles are bounded in each cell and in the whole level (about 280 MB of
  // tiles at most). Levels hold a few tiles a cell (the level tool makes at most 64), the
  // benchmarks' largest some 130,000 tiles in all.
  static constexpr int MaxSide = 256;
  static constexpr int MaxCells = 65536;
  static constexpr int MaxStackTiles = 1024;
  static constexpr int MaxTiles = 1 << 20;
  // Bytes of a level file: a level of MaxTiles tiles with every face named takes about half.
  static constexpr uint32_t MaxFileBytes = uint32_t(256) << 20;
  static constexpr size_t MaxNameLength = 64;

  Level();
  // The copy has no objects, no player and no mesh buffer.
  Level(const Level& other);
  Level& operator=(const Level& other);
  ~Level();

  // Replaces the level with the file's. False when the file is missing, empty, malformed or
  // past a bound: the level is then kept as it was (the one in play or in the editor), and
  // every fault but a missing file is logged with the file's name. Objects are not spawned
  // and the mesh is not built.
  bool Load(const std::string& name);
  // Writes a temporary file beside the level file and then replaces it, so a failed
  // write keeps the old file. False, with a log line, when nothing was replaced; a level
  // past a bound (WithinBounds) is not written, as no load would take it back.
  bool Save(const std::string& name) const;
  // The bytes of the level file at path: false when it is missing, and with a log line
  // naming it when it is empty, larger than MaxFileBytes or cannot be read.
  static bool ReadFile(const std::string& path, ByteBuffer& bytes);
  // Loads from the bytes of a level file, as Load does (no bytes: an empty level); file
  // names the bytes in the log lines.
  bool LoadFromMemory(const unsigned char* data, size_t size, const char* file = nullptr);
  std::vector<unsigned char> ToBytes() const;
  // True when the level's file would load again: its grid, every stack and the whole level
  // within the bounds above; otherwise false, with what passes them in fault.
  bool WithinBounds(std::string* fault = nullptr) const;
  // True for a name that may become "data/<name>.dat": 1 to 64 letters, digits, '_' or
  // '-', so no separator, "..", drive letter or device path can reach the file name.
  static bool IsValidName(const std::string& name);

  void Resize(int newWidth, int newHeight);
  void Clear();
  // A default (empty, non-solid) tile outside the grid or above the stack.
  tLevelTile GetTile(int x, int y, int z) const;
  // The same without the copy: the level's own tile, or a shared default one. Valid until
  // the cells change.
  const tLevelTile& TileAt(int x, int y, int z) const;
  int GroundHeight(int px, int py, int pz) const;
  // Null outside the grid.
  TileStack* GetStack(int x, int y);
  const TileStack* GetStack(int x, int y) const;

  // Solid and the hidden flags of every tile, from the faces.
  void PrepareFaces();
  // The same for the stacks of x0..x1, y0..y1 only (clipped to the grid), after an edit that
  // changed nothing outside them.
  void PrepareFaces(int x0, int y0, int x1, int y1);
  // PrepareFaces, then the mesh buffer.
  void BuildMesh();

  // The drawing side builds and releases the mesh buffer: it hands its functions in once
  // (the level view does when it is linked). Without them BuildMesh only prepares the
  // faces and a level never holds a buffer (a tool that reads and writes level files).
  typedef void (*MeshFunction)(Level& level);
  static void SetMeshFunctions(MeshFunction build, MeshFunction release);

  // Objects.
  GameObject* SpawnObject(const std::string& type, int x, int y, int k,
                          const std::string& parameter);
  // A level has one player: the first "player" unit in spawn order is spawned, later ones
  // are refused with a log line.
  void SpawnObjects();
  // After an edit that changed units only in the stacks of x0..x1, y0..y1: the objects,
  // their order, the player and the trinket total become what SpawnObjects would give, with
  // only those stacks' objects made again (the others are kept, view rotation and all).
  // While the objects may differ from what the last spawn made (an update or a move ran,
  // an object was spawned by hand, the grid was resized), or the player may change (it is
  // in the rectangle, or a player unit is and the player does not come before it), it is
  // SpawnObjects itself: false then. Player units a partial respawn refuses are not logged.
  bool RespawnObjectsIn(int x0, int y0, int x1, int y1);
  void DeleteObjects();
  // The per-frame entry: call it once per frame with the frame's time. It counts the
  // frame (FrameNumber), so a key press is acted on in one slice of the frame only.
  void Update(float seconds);
  void UpdateObjects(float seconds);
  void ThinkObjects();
  void ApplyViewRotation();

  // Moves and collision.
  bool TestCollision(GameObject* mover, const tBox& box, int stepX, int stepY, int stepZ,
                     GameObject** hit);
  bool MoveObject(GameObject* object, float dx, float dy, float dz);
  void ShiftObject(GameObject* object, float dx, float dy, float dz);

  // Touches. Only the objects whose boxes may reach the toucher's are examined.
  void CheckTouches(GameObject* toucher);
  void HandleTouch(GameObject* toucher, GameObject* other);

  int Width = 0;
  int Height = 0;
  std::vector<TileStack> Cells;  // cell (x, y) at x + Width * y
  std::string NextLevel;
  std::string Title;
  XVertexBuffer* MeshBuffer = nullptr;
  // NorvikApp::RendererGeneration when MeshBuffer was made: a buffer of an earlier
  // renderer died with it.
  unsigned MeshGeneration = 0;
  std::list<GameObject*> Objects;  // owned, in spawn order
  float StepAccumulator = 0.0f;
  float CameraEye[3] = {0, 0, 0};
  float CameraTarget[3] = {0, 0, 0};
  float EyeOffset[3] = {0, 0, 0};
  float UpVector[3] = {0, 0, 0};
  int TrinketsCollected = 0;
  int TrinketTotal = 0;
  GameObject* Player = nullptr;  // not owned
  int ViewRotation = 0;
  bool ExitReached = false;
  void* UserData = nullptr;
  CoinCallback OnCoins = nullptr;
  // Calls of Update so far. A key stays pressed for the whole frame, however many slices
  // it has; the rules act on a press once per value of this number.
  unsigned int FrameNumber = 0;
  // Whole 0.02 s steps since the level object was made: the game's own clock, which the
  // player's log lines give so a test driver can time its keys against the guards.
  unsigned int Steps = 0;

 private:
  void CopyFrom(const Level& other);
  // A new object of that unit, not yet in the list; null for a type not registered.
  GameObject* MakeObject(const std::string& type, int x, int y, int k, const std::string& parameter);
  void ReleaseMesh();
  // Deletes a removed object's links and the object; it must be unlinked by the caller.
  void DestroyObject(GameObject* object);
  void MoveAxis(GameObject* object, float& rest, int axis, bool test, bool& blocked);

  // The object index: every object of the list sits in the grid cell of its box's
  // north-west corner (or in a loose list when its box leaves the grid), so the touch and
  // door tests of the player look at the objects around a box and not at the whole list.
  // The level keeps it current as objects spawn, move and go; objects added to the list or
  // moved from outside are taken in at the next pass of the update loop or the next query
  // made outside one.
  void ResetObjectIndex();
  void RebuildObjectIndex();
  void SyncObjectIndex();
  // A spawned object, last in the list.
  void AddToObjectIndex(GameObject* object);
  void InsertIntoObjectIndex(GameObject* object);
  // Puts an indexed object in the cell of its current box; nothing for other objects.
  void RefreshInObjectIndex(GameObject* object);
  void RemoveFromObjectIndex(GameObject* object);
  void PlaceInObjectIndex(GameObject* object);
  void UnlinkFromObjectIndex(GameObject* object);
  // Objects whose boxes may overlap box, in the order of the object list.
  void FindObjectsNear(const tBox& box, std::vector<GameObject*>& out);
  bool ObjectIndexMatchesList() const;

  std::vector<GameObject*> m_IndexCells;  // first object of each cell's list
  std::vector<GameObject*> m_IndexLoose;
  int m_IndexWidth = -1, m_IndexHeight = -1;  // grid the cells were made for; -1 none
  int m_IndexSpanX = 0, m_IndexSpanY = 0;     // most cells a box reaches past its corner
  size_t m_IndexCount = 0;
  unsigned int m_IndexOrder = 0;
  bool m_InUpdatePass = false;
  std::vector<GameObject*> m_Near;  // scratch of TestCollision

  // The objects are exactly what spawning from the tiles made (see RespawnObjectsIn).
  bool m_ObjectsAsSpawned = false;
  bool m_Spawning = false;
};
