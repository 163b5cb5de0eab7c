// The unit-type and tile-preset registries.
#include "game/KestrunRules.h"

namespace {
// Keeps the unit types and tile presets by name and gives access to the rules object in force.
// Constructing an object makes it the current one and remembers the one before, which its
// destructor puts back. RegisterGameTypes fills both registries, and FindUnitType reads the unit
// types.
KestrunRules*& CurrentRules() {
  static KestrunRules* current = nullptr;
  return current;
}
}  // namespace

KestrunRules::KestrunRules() {
  m_Previous = CurrentRules();
  CurrentRules() = this;
}

KestrunRules::~KestrunRules() {
  // Objects should go in the reverse order of their construction: m_Previous is a bare pointer,
  // put back without a check that its object still lives.
  if (CurrentRules() == this) CurrentRules() = m_Previous;
}

KestrunRules* KestrunRules::Current() { return CurrentRules(); }

void KestrunRules::RegisterUnitType(const std::string& key, const std::string& section,
                                    bool floating) {
  tUnitType type;
  type.Section = section;
  type.Floating = floating;
  m_UnitTypes[key] = type;
}

void KestrunRules::RegisterTileType(const std::string& name, const std::string& top,
                                    const std::string& side, const std::string& bottom) {
  tLevelTile tile;
  tile.Top = top;
  // Without a bottom of its own a tile shows its top below as well: "Brick.Wall" gets
  // "Tile.Brick.Floor" on both.
  tile.Bottom = bottom.empty() ? top : bottom;
  tile.North = side;
  tile.South = side;
  tile.West = side;
  tile.East = side;
  m_TileTypes[name] = tile;
}

void KestrunRules::RegisterGameTypes() {
  RegisterUnitType("player", "Unit.Player.R.1", false);
  RegisterUnitType("door", "Unit.Door", false);
  RegisterUnitType("guard", "Unit.Guard.D.1", false);
  RegisterUnitType("trinket", "Unit.Trinket", true);

  RegisterTileType("Empty", "", "", "");
  RegisterTileType("Empty.Barrier", "", "", "");
  RegisterTileType("Floor.Grass", "Tile.Grass", "Tile.Earth", "Tile.Earth.Ceiling");
  RegisterTileType("Brick.Wall", "Tile.Brick.Floor", "Tile.Brick.Wall", "");
  RegisterTileType("Brick.Wall.Blocked", "Tile.Brick.Floor", "Tile.Brick.Wall.Blocking", "");
  RegisterTileType("Brick.Moss", "Tile.Brick.Floor", "Tile.Brick.Moss", "");
  RegisterTileType("Roof", "Tile.Roof", "Tile.Roof", "");
  RegisterTileType("Water", "Tile.Water.Floor", "Tile.Water.Side", "");
  RegisterTileType("Hedge", "Tile.Hedge", "Tile.Hedge", "");
  RegisterTileType("Column", "Tile.Brick.Floor", "Tile.Column.Wall", "");
  RegisterTileType("Wood", "Tile.Wood.Plank", "Tile.Wood.Side", "");
  // Has to follow the registration, which replaces the whole record with one whose Barrier is
  // false.
  m_TileTypes["Empty.Barrier"].Barrier = true;
}

const tUnitType* KestrunRules::FindUnitType(const std::string& key) const {
  // The result points into the registry, so it must not outlive this object; an unknown key gives
  // null.
  auto it = m_UnitTypes.find(key);
  return it == m_UnitTypes.end() ? nullptr : &it->second;
}
