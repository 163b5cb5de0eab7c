// CGSOptions: the options screen ("GSOptions"): volumes, key bindings, window mode.
#pragma once

#include <string>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "framework/NorvikEvent.h"
#include "game/TextMenu.h"
#include "gui/OutputEvent.h"

class XInputDevice;
class XRenderer;
namespace Zor::Gamebase {
class Framework;
}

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

  // Counts the window-mode switches the framework announces while it is attached. A copy
  // starts detached.
  class SwitchWatch : public EventListener<Zor::Gamebase::tNorvikEvent> {
   public:
    SwitchWatch() = default;
    SwitchWatch(const SwitchWatch&) : SwitchWatch() {}
    SwitchWatch& operator=(const SwitchWatch&) { return *this; }
    ~SwitchWatch() override { Detach(); }
    void Attach(Zor::Gamebase::Framework* framework);
    void Detach();
    bool ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) override;
    int Count() const { return m_Count; }

   private:
    Zor::Gamebase::Framework* m_Framework = nullptr;
    int m_Count = 0;
  };

  // The wait for a key: the key pressed, or an Alt held back.
  void WaitForKey(XInputDevice* input, int selected);
  void Bind(XInputDevice* input, int selected, int code);
  void StopWaiting();

  TextMenu m_Menu;
  bool m_WaitingForKey = false;
  // Alt+Enter switches the window mode, so an Alt is taken only once it goes up with no
  // switch meanwhile (or when another key follows it). 0 = none held back.
  int m_HeldAlt = 0;
  SwitchWatch m_Switches;
  int m_SwitchesSeen = 0;
};
