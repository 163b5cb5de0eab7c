// The music player the application class hands to the states.
#include "game/GameMusic.h"

#include <utility>

namespace GameMusic {

namespace {
Player& Current() {
  static Player player;
  return player;
}
}  // namespace

void SetPlayer(Player player) { Current() = std::move(player); }

void Play(const std::string& name) {
  if (Current()) Current()(name);
}

}  // namespace GameMusic
