// The scripted way through each level of the chain: the one table that both the rules'
// play-through and the play-through of the real program read. Add a level here when it
// joins the chain.
#pragma once

#include <string>
#include <vector>

namespace LevelScripts {

// One letter a move: R, L, U, D hold that movement key for one update; J presses Jump;
// '.' is an update without keys (waiting). After each move the player is left alone for
// Pause seconds, long enough for any step, arc, turn or timer it starts to end.
constexpr float Pause = 0.6f;

struct tScript {
  const char* Level;
  const char* Moves;
  int Trinkets;  // taken on the way
};

inline const std::vector<tScript>& All() {
  static const std::vector<tScript> scripts = {
      {"tutdoor", "RRRRRR", 0},
      // Grab, climb, over the top, trinket, over the edge, climb down, let go, door.
      {"climb", "RRUURRDDR", 1},
      // Up the planter's wall above the hedge, along it, round its outer corner, down.
      {"corner", "RRUUURRRDDUU", 0},
      // Over the first wall's far edge, jump across the hedges, over the second wall, down.
      {"gap", "RRUURJURDDR", 0},
      // Up the gable, onto the roof, over its edges: each slide ends on the tile below.
      {"roofs", "RRUURRRR", 0},
      // Along the boardwalk to the side board's trinket, back, and across to the bank.
      {"pond", "RRRRRLLDDRRR", 2},
      // Wait while the watchman walks east and back, then cross its row behind its back.
      {"sneak", ".......RRRUUUURRR", 0},
      // Up the wall, over its edge above the pond, jump to the far wall (trinket), over it,
      // down onto the roof, over the roof's edge (the slide lands on the grass), door.
      {"leap", "RRUURJURDRR", 1},
      // Up the column, round its corner (trinket), down, past the guard's beat, door.
      {"garden", "RRUUURDDRRUU", 1},
  };
  return scripts;
}

// Null when the level has no script.
inline const tScript* Find(const std::string& level) {
  for (const tScript& s : All())
    if (level == s.Level) return &s;
  return nullptr;
}

}  // namespace LevelScripts
