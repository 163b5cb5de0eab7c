// The level's value records: one tile of a stack, the stack, the collision box and a unit type.
#pragma once

#include <string>
#include <vector>

// One layer of a cell's stack. Face names are image sections; an empty name is no face.
struct tLevelTile {
  // Order of the hidden flags, which is also the face order of the level file.
  enum eHidden { HiddenTop = 0, HiddenSouth, HiddenWest, HiddenEast, HiddenNorth, HiddenBottom };

  std::string Top;
  std::string Bottom;
  std::string North;
  std::string South;
  std::string West;
  std::string East;
  std::string UnitType;       // key into the unit types; empty = no unit
  std::string UnitParameter;  // free text for the spawned object
  bool Solid = false;         // recomputed from the faces whenever the mesh is built
  bool Barrier = false;       // keeps the vertical neighbours' faces visible
  bool Hidden[6] = {false, false, false, false, false, false};  // never stored in the file

  bool HasAnyFace() const {
    return !Top.empty() || !Bottom.empty() || !North.empty() || !South.empty() ||
           !West.empty() || !East.empty();
  }
};

// Index = height level, 0 = lowest; may be empty.
typedef std::vector<tLevelTile> TileStack;

// Pixels, relative to an object's pixel position; covers x .. x+Width-1 and so on.
struct tBox {
  int x = -10;
  int y = -10;
  int z = 0;
  int Width = 20;
  int Height = 20;
  int Depth = 20;
};

struct tUnitType {
  std::string Section;         // drawn for the object
  std::string OverlaySection;  // drawn in front of and behind it; empty = none
  tBox Box;
  bool CastsShadow = true;
  bool Floating = false;       // no gravity
};
