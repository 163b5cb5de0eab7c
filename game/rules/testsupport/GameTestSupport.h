// Headless game fixtures: fake input, sound and asset services, key bindings and level set-ups.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/Service.h"
#include "framework/NullSound.h"
#include "game/GameObject.h"
#include "game/GameServices.h"
#include "Guard.h"
#include "game/KestrunRules.h"
#include "game/Level.h"
#include "game/Player.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XInputDevice.h"
#include "testsupport/NullInput.h"

namespace GameTest {

// Keys held and pressed for the coming updates, by binding code.
class FakeInput : public TestSupport::NullInput {
 public:
  std::set<int> Held;
  std::set<int> Pressed;
  bool Shift = false;

  int GetPressedKey() override { return Pressed.empty() ? 0 : *Pressed.begin(); }
  bool IsKeyDown(int code) override { return Held.count(code) != 0; }
  bool IsKeyPressed(int code) override { return Pressed.count(code) != 0; }
  bool IsButtonDown(int code) override { return code != 0 && Held.count(code) != 0; }
  bool IsButtonPressed(int code) override { return code != 0 && Pressed.count(code) != 0; }
  void ClearButton(int code) override { Pressed.erase(code); }
  bool IsShiftDown() override { return Shift; }
};

// Sound assets whose handles are 1, 2, 3, ... in order of first request.
class FakeSoundAsset : public Trevane::Asset::XAsset {
 public:
  explicit FakeSoundAsset(intptr_t handle) : m_Handle(handle) {}
  bool Unload() override { return true; }
  void* Get(const char*) override { return reinterpret_cast<void*>(m_Handle); }

 private:
  intptr_t m_Handle;
};

class FakeAssetLoader : public Zor::Service::ServiceImpl<Trevane::Asset::IAssetLoader> {
 public:
  ~FakeAssetLoader() override {
    for (auto& entry : m_Assets) delete entry.second;
  }
  bool Load(const char*) override { return true; }
  void Unload() override {}
  Trevane::Asset::XAsset* GetAssetByIndex(int, int) override { return nullptr; }
  Trevane::Asset::XAsset* GetAsset(int type, const char* name) override {
    if (type != Trevane::Asset::AT_SOUND) return nullptr;
    auto it = m_Assets.find(name);
    if (it != m_Assets.end()) return it->second;
    Names.push_back(name);
    FakeSoundAsset* asset = new FakeSoundAsset(static_cast<intptr_t>(Names.size()));
    m_Assets[name] = asset;
    return asset;
  }
  int GetAssetCount(int) override { return 0; }
  Zor::Strings::XMLElement* GetXML(int, int) override { return nullptr; }
  void SetAsset(int, int, Trevane::Asset::XAsset*) override {}
  const char* GetAttribute(int, int, const char*) override { return ""; }

  std::string NameOf(intptr_t handle) const {
    return handle >= 1 && handle <= static_cast<intptr_t>(Names.size())
               ? Names[size_t(handle - 1)]
               : std::string("?");
  }
  std::vector<std::string> Names;

 private:
  std::map<std::string, FakeSoundAsset*> m_Assets;
};

// Records "Play Name", "Loop Name" and "Stop Name".
class FakeSound : public XNullSound {
 public:
  explicit FakeSound(const FakeAssetLoader& loader) : m_Loader(loader) {}
  bool Play(intptr_t sound, int) override {
    Log.push_back("Play " + m_Loader.NameOf(sound));
    return true;
  }
  bool PlayLooped(intptr_t sound) override {
    Log.push_back("Loop " + m_Loader.NameOf(sound));
    return true;
  }
  bool Stop(intptr_t sound) override {
    Log.push_back("Stop " + m_Loader.NameOf(sound));
    return true;
  }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const std::string& e : Log) n += e == entry;
    return n;
  }
  std::vector<std::string> Log;

 private:
  const FakeAssetLoader& m_Loader;
};

// Action a is bound to code 100 + a.
class TestBindings : public IKeyBindings {
 public:
  uint32_t GetKeyBinding(uint32_t action) const override { return 100 + action; }
};

inline int Key(uint32_t action) { return 100 + static_cast<int>(action); }

// The services and registries every game test runs with.
struct World {
  KestrunRules Rules;
  TestBindings Bindings;
  FakeInput Input;
  FakeAssetLoader Assets;
  FakeSound Sound{Assets};
  std::vector<std::string> Messages;
  int Coins = 0;
  std::vector<std::vector<float>> Caught;

  World() {
    Rules.RegisterGameTypes();
    GameServices::SetKeyBindings(&Bindings);
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->SetService("AssetLoader", &Assets);
    env->SetService("Input", static_cast<Zor::IService*>(&Input));
    env->SetService("Sound", static_cast<Zor::Service::Service*>(&Sound));
  }
  ~World() {
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->RemoveService("Sound");
    env->RemoveService("Input");
    env->RemoveService("AssetLoader");
    GameServices::SetKeyBindings(nullptr);
  }

  static void OnMessage(void* user, GameObject* object, const char* text) {
    static_cast<World*>(user)->Messages.push_back(object->Type + ": " + text);
  }
  static void OnCoins(void* user, int amount) { static_cast<World*>(user)->Coins += amount; }
  static void OnCaught(void* user, const float* p) {
    static_cast<World*>(user)->Caught.push_back({p[0], p[1], p[2]});
  }

  // Spawns the level's objects and wires the callbacks to this world.
  void Spawn(Level& level) {
    level.BuildMesh();
    level.SpawnObjects();
    level.UserData = this;
    level.OnCoins = &World::OnCoins;
    for (GameObject* o : level.Objects) {
      o->MessageUserData = this;
      o->OnMessage = &World::OnMessage;
      o->CaughtUserData = this;
      o->OnCaught = &World::OnCaught;
    }
  }

  // Runs the level in fixed 0.02-s updates with the given actions held.
  void Run(Level& level, float seconds, std::initializer_list<uint32_t> held = {}) {
    Input.Held.clear();
    for (uint32_t a : held) Input.Held.insert(Key(a));
    const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) level.Update(0.02f);
    Input.Held.clear();
  }
  // One update with the action pressed (a jump).
  void Press(Level& level, uint32_t action) {
    Input.Pressed.insert(Key(action));
    level.Update(0.02f);
    Input.Pressed.clear();
  }
};

// A tile from a set-up letter: G grass, B brick wall, M moss, H hedge, X blocked wall,
// R roof, W water, N window wall (all faces), . empty.
inline tLevelTile TileFor(char c) {
  KestrunRules* rules = KestrunRules::Current();
  const char* preset = "Empty";
  switch (c) {
    case 'G': preset = "Floor.Grass"; break;
    case 'B': preset = "Brick.Wall"; break;
    case 'M': preset = "Brick.Moss"; break;
    case 'H': preset = "Hedge"; break;
    case 'X': preset = "Brick.Wall.Blocked"; break;
    case 'R': preset = "Roof"; break;
    case 'W': preset = "Water"; break;
    case 'N': {
      tLevelTile t = rules->GetTileTypes()["Brick.Wall"];
      t.North = t.South = t.East = t.West = "Tile.Brick.Wall.Window";
      return t;
    }
    default: break;
  }
  return rules->GetTileTypes()[preset];
}

// rows[y][x] is the stack of cell (x, y), bottom first, one letter per tile.
inline void MakeLevel(Level& level, const std::vector<std::vector<std::string>>& rows) {
  level.Clear();
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  level.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (char c : rows[size_t(y)][size_t(x)]) level.GetStack(x, y)->push_back(TileFor(c));
  level.Title = "Test";
  level.NextLevel = "done";
}

// Puts a unit on tile k of cell (x, y), growing the stack with empty tiles when needed.
inline void PlaceUnit(Level& level, int x, int y, int k, const std::string& type,
                      const std::string& parameter = "") {
  TileStack& stack = *level.GetStack(x, y);
  while (static_cast<int>(stack.size()) <= k) stack.push_back(tLevelTile());
  stack[size_t(k)].UnitType = type;
  stack[size_t(k)].UnitParameter = parameter;
}

// The tile of a set-up letter with one face replaced; side 0 east, 1 north, 2 west,
// 3 south, 4 top, 5 bottom.
inline tLevelTile WithFace(char c, int side, const std::string& face) {
  tLevelTile t = TileFor(c);
  std::string* faces[6] = {&t.East, &t.North, &t.West, &t.South, &t.Top, &t.Bottom};
  *faces[side] = face;
  return t;
}

// Replaces tile k of cell (x, y), growing the stack with empty tiles when needed.
inline void SetTile(Level& level, int x, int y, int k, const tLevelTile& tile) {
  TileStack& stack = *level.GetStack(x, y);
  while (static_cast<int>(stack.size()) <= k) stack.push_back(tLevelTile());
  const std::string unit = stack[size_t(k)].UnitType, parameter = stack[size_t(k)].UnitParameter;
  stack[size_t(k)] = tile;
  stack[size_t(k)].UnitType = unit;
  stack[size_t(k)].UnitParameter = parameter;
}

// A two-cell floor with the player on cell 0 and a door on cell 1; returns the door.
inline GameObject* SpawnPlayerAndDoor(World& world, Level& level) {
  MakeLevel(level, {{"G", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  PlaceUnit(level, 1, 0, 0, "door");
  world.Spawn(level);
  return level.Objects.back();
}

// The first guard in spawn order; null when there is none.
inline Guard* FirstGuard(Level& level) {
  for (GameObject* o : level.Objects)
    if (o->Type == "guard") return static_cast<Guard*>(o);
  return nullptr;
}

inline ::Player* SpawnPlayer(World& world, Level& level) {
  world.Spawn(level);
  return static_cast<::Player*>(level.Player);
}

// The player spawned hanging on the wall on that side.
inline ::Player* SpawnClinging(World& world, Level& level, int wallSide) {
  ::Player* p = SpawnPlayer(world, level);
  p->Clinging = true;
  p->Floating = true;
  p->WallSide = wallSide;
  return p;
}

// Puts an object at rest on tile position (x, y, z).
inline void PlaceAt(GameObject* o, int x, int y, int z) {
  o->TileX = x;
  o->TileY = y;
  o->TileZ = z;
  o->SnapToTile();
}

inline void ExpectAt(const GameObject* p, int x, int y, int z) {
  EXPECT_EQ(p->TileX, x);
  EXPECT_EQ(p->TileY, y);
  EXPECT_EQ(p->TileZ, z);
  EXPECT_EQ(p->PixelX, x * 32 + 15);
  EXPECT_EQ(p->PixelY, y * 32 + 15);
  EXPECT_EQ(p->PixelZ, (z - 1) * 32);
}

// The sounds played, without the "Climb" stops that every clinging update sends.
inline std::vector<std::string> Played(const World& world) {
  std::vector<std::string> out;
  for (const std::string& e : world.Sound.Log)
    if (e != "Stop Climb") out.push_back(e);
  return out;
}

}  // namespace GameTest
