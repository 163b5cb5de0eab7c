// CGSMenu: the main menu over the still title level ("GSMenu").
#pragma once

#include <string>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "game/CaptionBanner.h"
#include "game/Level.h"
#include "game/TextMenu.h"
#include "gui/OutputEvent.h"

class XRenderer;

class CGSMenu : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  // Parameters of a play that ended on a level it could not play: the level's name and
  // the fault, one of the three below. The menu then shows a line that says so.
  static constexpr const char* LevelParam = "Level";
  static constexpr const char* FaultParam = "Fault";
  static constexpr const char* FaultMissing = "missing";
  static constexpr const char* FaultUnreadable = "unreadable";
  static constexpr const char* FaultNoPlayer = "noplayer";
  // The line's top edge: between the title and the menu.
  static constexpr int NoticeY = 340;

  ICloneAble* Clone() const override;
  // Items "Play Game", "Options", "Quit"; music "title"; the backdrop; the notice of a
  // level that could not be played, when the parameters name one.
  void Init() override;
  // Only while this is the top active state, so the keys meant for a screen above it
  // (the options) reach nothing here.
  void Update(float seconds) override;
  void Render(XRenderer* renderer) override;
  bool ProcessEvent(const GUI::OutputEvent&) override { return false; }

  static ICloneAble* Create();

  TextMenu& GetMenu() { return m_Menu; }
  Level& GetBackdrop() { return m_Backdrop; }
  // The notice line; empty text when there is none.
  const CaptionBanner& Notice() const { return m_Notice; }
  // The notice's text for a level and a fault ("" for no level).
  static std::string NoticeText(const std::string& level, const std::string& fault);

 private:
  // A direct state key: a state the factory does not know (the editor, until it exists)
  // is logged and leaves the menu as it is.
  void ChangeTo(const char* name);

  TextMenu m_Menu;
  Level m_Backdrop;
  CaptionBanner m_Notice;
};
