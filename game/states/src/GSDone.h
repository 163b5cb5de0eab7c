// CGSDone: the closing screen after the last level ("GSDone"), over the still title level.
#pragma once

#include <string>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "game/Level.h"
#include "gui/OutputEvent.h"

class XRenderer;

class CGSDone : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  ICloneAble* Clone() const override;
  void Init() override;
  // Esc and each confirming key pressed post the change to "GSMenu", while on top.
  void Update(float seconds) override;
  void Render(XRenderer* renderer) override;
  bool ProcessEvent(const GUI::OutputEvent&) override { return false; }

  // One line of white text centred on the 800-pixel-wide screen.
  static void DrawCentredText(XRenderer* renderer, int y, const std::string& text);
  static ICloneAble* Create();

  Level& GetBackdrop() { return m_Backdrop; }

 private:
  Level m_Backdrop;
};
