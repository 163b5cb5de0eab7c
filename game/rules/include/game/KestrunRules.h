// KestrunRules: the game-rule side of the application class, its unit-type and tile-preset registries.
#pragma once

#include <map>
#include <string>

#include "game/LevelTile.h"

// The application class derives from this, so the registries are reached as
// Kestrun::UnitTypes and Kestrun::TileTypes. Levels look the registries up through
// Current(): the one live instance, which tests create on their own without a window.
class KestrunRules {
 public:
  typedef std::map<std::string, tUnitType> UnitTypes;  // unit-type key -> type
  typedef std::map<std::string, tLevelTile> TileTypes;  // preset name -> tile

  KestrunRules();
  virtual ~KestrunRules();
  KestrunRules(const KestrunRules&) = delete;
  KestrunRules& operator=(const KestrunRules&) = delete;

  // The most recently constructed instance still alive; null when there is none.
  static KestrunRules* Current();

  // Box (-10, -10, 0, 20, 20, 20), casts a shadow, no overlay.
  void RegisterUnitType(const std::string& key, const std::string& section, bool floating);
  // Bottom falls back to top; the four sides share one face; no unit, flags false.
  void RegisterTileType(const std::string& name, const std::string& top, const std::string& side,
                        const std::string& bottom);
  // The four unit types and the eleven presets the game ships with.
  void RegisterGameTypes();

  UnitTypes& GetUnitTypes() { return m_UnitTypes; }
  TileTypes& GetTileTypes() { return m_TileTypes; }
  // Null for a key that is not registered.
  const tUnitType* FindUnitType(const std::string& key) const;

 protected:
  TileTypes m_TileTypes;
  UnitTypes m_UnitTypes;

 private:
  KestrunRules* m_Previous = nullptr;
};
