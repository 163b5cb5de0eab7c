// GameAssets: the fonts and image sections the game draws with, found by name; each missing
// name is logged once, not on every frame.
#pragma once

#include <string>

#include "interfaces/XTextureSection.h"

class XFont;

namespace GameAssets {

// The "Font" asset's font; null when missing.
XFont* Font(const std::string& name);
// The "ImageSection" asset's section into out; false (out empty) when missing or without
// texture, so the caller draws nothing.
bool Section(const std::string& name, XTextureSection& out);
// Forgets which names were reported (tests, a reloaded project).
void ResetMissing();

}  // namespace GameAssets
