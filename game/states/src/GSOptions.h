// CGSOptions: the options screen ("GSOptions"): volumes, key bindings, window mode.
#pragma once

#include <string>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "game/TextMenu.h"
#include "gui/OutputEvent.h"

class XRenderer;

class CGSOptions : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  // Logical item indices; without "Resume Game" (the parameter "Menu") the selected item
  // is one less.
  enum : int {
    ItemResume = 0,
    ItemSoundVolume = 1,
    ItemMusicVolume = 2,
    ItemFirstBinding = 3,  // actions 0 .. 8
    ItemLastBinding = 11,
    ItemWindowMode = 12,
    ItemBack = 13,
  };

  ICloneAble* Clone() const override;
  void Init() override;
  void Update(float seconds) override;
  // Only the menu: the state below shows through.
  void Render(XRenderer* renderer) override;
  bool ProcessEvent(const GUI::OutputEvent&) override { return false; }

  // Rebuilds the text of one (selected-)item index.
  void RefreshLabels(int item);
  // The logical index of a selected-item index.
  int LogicalIndex(int item) const;
  bool IsWaitingForKey() const { return m_WaitingForKey; }
  TextMenu& GetMenu() { return m_Menu; }

  static ICloneAble* Create();

  // "Move Left: %s" .. "Restart Level: %s" with the key name of the action; the Menu action
  // reads "Menu/Abort" when the list is built and "Abort/Menu" once rebuilt.
  static std::string BindingText(int action, bool rebuilt);
  // A volume after Right (+10, at most 100), Left (-10, at least 0) and confirm (+10, wrapping
  // from 100 to 0). A volume off the steps of 10 (from an edited configuration) stays in range.
  static int VolumeUp(int volume);
  static int VolumeDown(int volume);
  static int VolumeCycle(int volume);

 private:
  bool HasResume() const;
  std::string ItemText(int logical, bool rebuilt) const;
  // The volume behind a logical item, changed to f(volume), the line rebuilt, "Menu" played.
  void ChangeVolume(int item, int (*change)(int));
  // Left or Right on an item: a volume changed by change, or the window mode switched.
  void Step(int item, int (*change)(int));

  TextMenu m_Menu;
  bool m_WaitingForKey = false;
};
