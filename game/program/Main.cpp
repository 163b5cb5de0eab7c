// Kestrun.exe: the one application object. WinMain (in the framework) runs it; the game
// states register themselves from the game library, linked whole.
#include "game/Kestrun.h"

Kestrun g_Kestrun;
