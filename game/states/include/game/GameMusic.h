// GameMusic: how the states start the music. The application class hands in its track's
// Play (it owns the track and its cross-fade); without one nothing plays.
#pragma once

#include <functional>
#include <string>

namespace GameMusic {

using Player = std::function<void(const std::string& name)>;

// Empty (the default) makes Play do nothing.
void SetPlayer(Player player);
// Starts the named music; an empty name fades the current music out.
void Play(const std::string& name);

}  // namespace GameMusic
