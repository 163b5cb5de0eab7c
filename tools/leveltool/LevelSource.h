// LevelSource: parses a level's text description (README.md) into the game's Level.
#pragma once

#include <string>

#include "game/Level.h"

class KestrunRules;

// Fills level from text, with the presets and unit types of rules; the stored Solid flags
// are computed from the faces. False with error "fileName:line: message" (and the level
// cleared) for a malformed description or a level without exactly one player.
bool ParseLevelSource(const std::string& fileName, const std::string& text, KestrunRules& rules,
                      Level& level, std::string& error);
