// Zor::Gamebase::tNorvikEvent: the framework event, sent at once to the framework's listeners.
#pragma once

#include <cstdint>
#include <string>

namespace Zor::Gamebase {

// Event types; 5 and 7 are not used.
enum : int {
  NE_RENDERER_CHANGED = 1,     // a renderer plug-in was loaded or dropped (also on failure)
  NE_SOUND_CHANGED = 2,        // a sound plug-in or the silent sound was installed
  NE_INPUT_CHANGED = 3,        // an input plug-in was installed
  NE_DISPLAY_CHANGED = 4,      // the window size or the display mode changed
  NE_CONSOLE_COMMAND = 6,      // Text is the line typed into the console
  NE_SHUTDOWN = 8,             // first step of the orderly shutdown
  NE_MUSIC_CHANGED = 9,        // a music plug-in was loaded and initialised
  NE_FULLSCREEN_TOGGLING = 10, // before a window/full-screen switch
  NE_FULLSCREEN_TOGGLED = 11,  // after a successful switch
};

struct tNorvikEvent {
  tNorvikEvent(int type = 0, const std::string& text = std::string(), intptr_t param1 = 0,
               intptr_t param2 = 0)
      : Type(type), Param1(param1), Param2(param2), Text(text) {}

  int Type;
  // Pointer-sized; no sender sets them, they travel as null.
  intptr_t Param1;
  intptr_t Param2;
  std::string Text;
};

}  // namespace Zor::Gamebase
