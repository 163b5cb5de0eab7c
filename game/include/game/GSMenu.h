// CGSMenu: the main menu over the still title level ("GSMenu").
#pragma once

#include "foundation/EventListener.h"
#include "framework/GameState.h"
#include "game/Level.h"
#include "game/TextMenu.h"
#include "gui/OutputEvent.h"

class XRenderer;

class CGSMenu : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  ICloneAble* Clone() const override;
  // Items "Play Game", "Options", "Quit"; music "title"; the backdrop.
  void Init() override;
  // Only while this is the top active state, so the keys meant for a screen above it
  // (the options) reach nothing here.
  void Update(float seconds) override;
  void Render(XRenderer* renderer) override;
  bool ProcessEvent(const GUI::OutputEvent&) override { return false; }

  static ICloneAble* Create();

  TextMenu& GetMenu() { return m_Menu; }
  Level& GetBackdrop() { return m_Backdrop; }

 private:
  // A direct state key: a state the factory does not know (the editor, until it exists)
  // is logged and leaves the menu as it is.
  void ChangeTo(const char* name);

  TextMenu m_Menu;
  Level m_Backdrop;
};
