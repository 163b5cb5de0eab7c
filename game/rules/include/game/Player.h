// Player: the object steered by the keys: walking, clinging, climbing, arcs and the jump.
#pragma once

#include "game/GameObject.h"

class Player : public GameObject {
 public:
  void Update(Level& level, float seconds) override;
  void Think(Level& level) override;
  void OnRotationStep() override;
  void OnViewRotated() override;

  // True: the caller may start the plain step (dx, dy, dz). False: no step, though the
  // call may have started another motion (a grab, an arc, a corner, letting go).
  bool TryMove(Level& level, int dx, int dy, int dz);

  void ShowWalkAnimation(int direction);
  void ShowClimbAnimation();

  int WallSide = -1;  // 0 east, 1 north, 2 west, 3 south, -1 none
  bool Clinging = false;
  bool CornerTurn = false;
  float CornerTurnTime = 0.0f;
  bool LettingGo = false;
  float LettingGoTime = 0.0f;
  bool Catching = false;
  float CatchingTime = 0.0f;
  bool OverTop = false;
  float OverTopAngle = 0.0f;
  int OverTopPivot[3] = {0, 0, 0};
  bool OverEdge = false;
  float OverEdgeAngle = 0.0f;
  int OverEdgePivot[3] = {0, 0, 0};
  float JumpProgress = 0.0f;
  int JumpTiles = 0;
  int JumpDirection[3] = {0, 0, 0};
  // The level frame whose Jump press was acted on: a frame of two or more slices reads
  // the press in each of them, and a second jump would take the player straight back.
  unsigned int JumpPressFrame = ~0u;
  // The level frame whose freshly pressed move key was acted on (once per frame, as Jump).
  unsigned int MovePressFrame = ~0u;

 private:
  bool TryWalk(Level& level, int dx, int dy);
  bool TryClimb(Level& level, int dx, int dy, int dz);

  // Whether the last update read the keys and found none, or found one.
  bool m_ReadyForKeys = false;
  bool m_KeyRead = false;
  // The last level step a waiting line was logged at (see Player.cpp).
  unsigned int m_ClockLineStep = ~0u;
};
