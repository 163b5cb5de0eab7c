// Kestrun: the game's application class (plug-ins, lights, registries, first-run bindings,
// the first state, the music).
#pragma once

#include <cstdint>
#include <string>

#include "application/NorvikApp.h"
#include "game/GameServices.h"
#include "game/KestrunMusic.h"
#include "game/KestrunRules.h"

class XInputDevice;
class XRenderer;

class Kestrun : public CNorvikApp, public KestrunRules {
 public:
  // Per-user folder "Zor Games\Plovenda V", asset project "Kestrun.assetproject".
  Kestrun();
  ~Kestrun() override;

  // The application object as a Kestrun; null when none lives (tests of the states).
  static Kestrun* GetKestrun();

  // Plug-ins, renderer states and lights, registries, first-run bindings, the main menu.
  bool InitInstance() override;
  // Pops every game state.
  void ExitInstance() override;
  // The music fade, then the GUI root.
  void UpdateFrame(float elapsedSeconds) override;
  bool ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) override;
  // A console "SwitchRenderer": the new renderer gets the game's states and lights.
  void OnRendererSwitched(XRenderer* renderer) override;

  // Starts the named music on the application's track with the cross-fade; an empty name
  // fades the current music out. Nothing without an application object.
  static void PlayMusic(const std::string& name);

  // When action 0 is unbound: the first-run bindings (mapped by the input device, or
  // their alternative codes when it has them) and the volumes FX 100 and Music 80.
  // True when they were stored.
  static bool SetFirstRunDefaults(Zor::Gamebase::Framework& framework, XInputDevice* input);
  // The screens are laid out for 800 x 600: without a usable configured display mode (a
  // first start) the game starts in an 800 x 600 window with 16-bit colour, where the
  // framework's own default, 640 x 480, would cut off the menus. True when it set it.
  static bool SetLayoutDisplayMode(Zor::Gamebase::Framework& framework);
  // The renderer's filtering, two directional lights, material and ambient colour.
  static void SetupRenderer(XRenderer* renderer);

  KestrunMusic& GetMusicTrack() { return m_Music; }

 private:
  KestrunMusic m_Music;
  FrameworkKeyBindings m_Bindings;
};
