// Guard: walks the patrol script of its parameter and reports the player when it sees it.
#pragma once

#include "game/GameObject.h"

class Guard : public GameObject {
 public:
  Guard();
  void Update(Level& level, float seconds) override;
  void Think(Level& level) override;
  void OnViewRotated() override;

  bool CanSeePlayer(Level& level);
  void ShowFacingAnimation();

  int Facing = -1;  // 0 east, 1 north, 2 west, 3 south, -1 not yet set
  int ScriptPosition = 0;
  bool Waiting = false;
  float WaitTime = 0.0f;
};
