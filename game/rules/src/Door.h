// Door: the level's exit, drawn at the fixed angle its parameter gives.
#pragma once

#include "game/GameObject.h"

class Door : public GameObject {
 public:
  // Fixed angle = the parameter as an integer in degrees; empty or non-numeric gives 0.
  void OnSpawned() override;
};
