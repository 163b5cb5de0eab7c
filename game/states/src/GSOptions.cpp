// The options screen.
#include "GSOptions.h"

#include <algorithm>

#include "application/NorvikApp.h"
#include "foundation/EventQueue.h"
#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "game/GameKeys.h"
#include "game/GameServices.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"

namespace {

// Shows the volumes, key bindings and window mode as menu lines and applies changes to the
// application's settings. Update either drives the menu or, while a binding line waits for its
// key, gives the whole pass to WaitForKey, which ends in Bind. Lines have two numbers: the
// position in m_Menu and a logical index that stays the same whether or not "Resume Game" is
// shown. LogicalIndex converts the first into the second, and code that picks an action must use
// the logical one.
const ClassRegistration<CGSOptions> kRegistration(CCloneFactory::Instance(), "GSOptions");

// Indexed by the same action number that GetKeyBinding takes, so the order must follow the action
// numbers.
const char* const kActionNames[9] = {"Move Left", "Move Right",  "Move Up",
                                     "Move Down", "Rotate Left", "Rotate Right",
                                     "Jump",      "Menu/Abort",  "Restart Level"};

// Whatever is not the sound line counts as music, so callers must check for a volume line first.
const char* VolumeKey(int logical) {
  return logical == CGSOptions::ItemSoundVolume ? "FX.Volume" : "Music.Volume";
}

bool IsAlt(int code) { return code == ScanCode::LeftAlt || code == ScanCode::RightAlt; }

bool PressedAny(XInputDevice* input, int key, int padKey, int control) {
  return input->IsKeyPressed(key) || input->IsKeyPressed(padKey) ||
         input->IsButtonPressed(input->GetControllerCode(control));
}

}  // namespace

ICloneAble* CGSOptions::Create() { return kRegistration.Create(); }

ICloneAble* CGSOptions::Clone() const { return kRegistration.Clone(*this); }

// An action outside 0 to 8 gives an empty text, and a key without a name leaves nothing after the
// colon. The rebuilt flag only changes the wording of the menu action.
std::string CGSOptions::BindingText(int action, bool rebuilt) {
  if (action < 0 || action > 8) return std::string();
  XInputDevice* input = GameServices::Input();
  const char* key =
      input ? input->GetKeyName(static_cast<int>(GameServices::GetKeyBinding(action))) : nullptr;
  const char* name = rebuilt && action == ACTION_MENU ? "Abort/Menu" : kActionNames[action];
  return std::string(name) + ": " + (key ? key : "");
}

// The old value is brought into range before the step: -5 becomes 10, and 95 becomes 100.
int CGSOptions::VolumeUp(int volume) { return std::min(std::max(volume, 0) + 10, 100); }
// Here 120 becomes 90, and 5 becomes 0.
int CGSOptions::VolumeDown(int volume) { return std::max(std::min(volume, 100) - 10, 0); }
// Confirming repeatedly goes round: 90, 100, 0, 10.
int CGSOptions::VolumeCycle(int volume) { return volume >= 100 ? 0 : VolumeUp(volume); }

// Only the presence of the "Menu" parameter counts, not its value.
bool CGSOptions::HasResume() const { return GetParams().find("Menu") == GetParams().end(); }

// Opened from the main menu, the first line is the sound volume, so item 0 becomes logical index
// 1.
int CGSOptions::LogicalIndex(int item) const { return HasResume() ? item : item + 1; }

std::string CGSOptions::ItemText(int logical, bool rebuilt) const {
  Zor::Gamebase::Framework* app = CNorvikApp::GetApp();
  switch (logical) {
    case ItemResume: return "Resume Game";
    case ItemSoundVolume:
      return "Sound Volume " + std::to_string(app ? app->GetInt("FX.Volume") : 0) + "%";
    case ItemMusicVolume:
      return "Music Volume " + std::to_string(app ? app->GetInt("Music.Volume") : 0) + "%";
    case ItemWindowMode: return "Toggle Window Mode";
    case ItemBack: return "Back to Main Menu";
    default: return BindingText(logical - ItemFirstBinding, rebuilt);
  }
}

void CGSOptions::Init() {
  m_WaitingForKey = false;
  m_Menu = TextMenu();
  // Lines are added in the order of the logical indices without gaps; LogicalIndex depends on
  // that.
  for (int logical = HasResume() ? ItemResume : ItemSoundVolume; logical <= ItemBack; ++logical)
    m_Menu.Add(ItemText(logical, false));
  DebugLog("CGSOptions::Init %s", HasResume() ? "with Resume Game" : "from the menu");
}

void CGSOptions::RefreshLabels(int item) {
  if (item < 0 || item >= static_cast<int>(m_Menu.Items.size())) return;
  const int logical = LogicalIndex(item);
  if (logical < ItemSoundVolume || logical > ItemLastBinding) return;
  m_Menu.Items[item].Text = ItemText(logical, true);
}

// The item must be an existing volume line: the position is not checked before the label is
// logged.
void CGSOptions::ChangeVolume(int item, int (*change)(int)) {
  Zor::Gamebase::Framework* app = CNorvikApp::GetApp();
  if (!app) return;
  const char* key = VolumeKey(LogicalIndex(item));
  app->SetInt(key, change(app->GetInt(key)));
  RefreshLabels(item);
  DebugLog("CGSOptions: %s", m_Menu.Items[item].Text.c_str());
}

// On the window mode line both directions do the same toggle and the change function is ignored.
void CGSOptions::Step(int item, int (*change)(int)) {
  const int logical = LogicalIndex(item);
  if (logical == ItemSoundVolume || logical == ItemMusicVolume) {
    ChangeVolume(item, change);
    GameServices::PlaySound("Menu");
  } else if (logical == ItemWindowMode) {
    GameServices::PlaySound("Menu");
    if (CNorvikApp* app = CNorvikApp::GetApp()) app->ToggleFullscreen();
  }
}

void CGSOptions::SwitchWatch::Attach(Zor::Gamebase::Framework* framework) {
  // Attaching again to the same framework must not register the listener twice.
  if (framework == m_Framework) return;
  Detach();
  m_Framework = framework;
  if (m_Framework) m_Framework->AddListener(this);
}

void CGSOptions::SwitchWatch::Detach() {
  if (m_Framework) m_Framework->RemoveListener(this);
  m_Framework = nullptr;
}

bool CGSOptions::SwitchWatch::ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) {
  // The count is not reset on attach or detach, so users compare it with a value they saved
  // earlier.
  if (event.Type == Zor::Gamebase::NE_FULLSCREEN_TOGGLING) ++m_Count;
  return false;
}

// Most keys are bound directly, but an Alt may be the start of Alt+Enter. It is therefore parked
// in m_HeldAlt and decided in a later pass: a window switch discards it, while letting it go or
// pressing another key binds it.
void CGSOptions::WaitForKey(XInputDevice* input, int selected) {
  // The window procedure switches on Alt+Enter between two passes; the input device hides
  // that Enter, but not the Alt.
  const bool switched = m_Switches.Count() != m_SwitchesSeen;
  // Saved at once, so a switch affects one pass only.
  m_SwitchesSeen = m_Switches.Count();
  int code = input->GetPressedKey();
  if (m_HeldAlt != 0) {
    if (!switched) {
      // When another key ends the wait, it is still the parked Alt that gets bound, not that other
      // key.
      if ((code != 0 && code != m_HeldAlt) || !input->IsKeyDown(m_HeldAlt))
        Bind(input, selected, m_HeldAlt);
      return;
    }
    DebugLog("CGSOptions: the window mode switched, still waiting for a key");
    m_HeldAlt = 0;
  }
  if (switched) {
    // A busy pass can hold the Alts of several switches and the key pressed after them:
    // the Alts are the switches', the key is still taken.
    for (int i = 0; i < 2 && IsAlt(code); ++i) {
      // Clearing the Alt lets the next query report a different key; two rounds cover the left and
      // the right one.
      input->ClearButton(code);
      code = input->GetPressedKey();
    }
  }
  if (code == 0 || !input->IsButtonReleased(code)) return;
  if (IsAlt(code)) {
    input->ClearButton(code);
    // Pressed and the switch already made within the same pass: nothing to bind.
    if (!switched) m_HeldAlt = code;
    return;
  }
  Bind(input, selected, code);
}

void CGSOptions::Bind(XInputDevice* input, int selected, int code) {
  Zor::Gamebase::Framework* app = CNorvikApp::GetApp();
  if (app)
    app->SetKeyBinding(static_cast<uint32_t>(LogicalIndex(selected) - ItemFirstBinding),
                       static_cast<uint32_t>(code));
  StopWaiting();
  // Otherwise the key just bound could be read again as a menu command, such as Return confirming
  // the line.
  input->ClearButton(code);
  // Must follow SetKeyBinding, since the label reads the binding back; it also replaces the "Press
  // Key" prompt.
  RefreshLabels(selected);
  GameServices::PlaySound("Menu");
  if (selected >= 0 && selected < static_cast<int>(m_Menu.Items.size()))
    DebugLog("CGSOptions: key bound, %s", m_Menu.Items[selected].Text.c_str());
}

void CGSOptions::StopWaiting() {
  m_WaitingForKey = false;
  m_HeldAlt = 0;
  m_Switches.Detach();
}

void CGSOptions::Update(float seconds) {
  XInputDevice* input = GameServices::Input();
  if (!input) return;
  EventQueue* queue = EventQueue::Instance();
  const int selected = m_Menu.Selected;
  // Handled before the menu keys, so Escape or an arrow can itself be bound, and the selection
  // cannot move during the wait.
  if (m_WaitingForKey) {
    WaitForKey(input, selected);
    return;
  }
  if (input->IsKeyPressed(ScanCode::Escape) || GameServices::IsActionPressed(ACTION_MENU)) {
    queue->PostEvent("App.PopState", 0, 0, 0, 0);
    return;
  }
  m_Menu.Update(seconds);
  // Read again because the menu update may have moved the selection since the start of the pass.
  const int item = m_Menu.Selected;
  const int logical = LogicalIndex(item);
  const bool volume = logical == ItemSoundVolume || logical == ItemMusicVolume;
  if (PressedAny(input, ScanCode::Right, ScanCode::PadRight, GameKeys::ControlRight))
    Step(item, &VolumeUp);
  if (PressedAny(input, ScanCode::Left, ScanCode::PadLeft, GameKeys::ControlLeft))
    Step(item, &VolumeDown);
  if (!GameKeys::ConfirmPressed(input)) return;
  GameServices::PlaySound("Menu");
  if (logical == ItemResume) {
    queue->PostEvent("App.PopState", 0, 0, 0, 0);
  } else if (volume) {
    ChangeVolume(item, &VolumeCycle);
  } else if (logical >= ItemFirstBinding && logical <= ItemLastBinding) {
    m_WaitingForKey = true;
    m_HeldAlt = 0;
    m_Switches.Attach(CNorvikApp::GetApp());
    // Switches made before the wait began must not count as new ones.
    m_SwitchesSeen = m_Switches.Count();
    std::string& text = m_Menu.Items[item].Text;
    const size_t colon = text.find(':');
    // Keeps the name up to the colon, so "Jump: Space" turns into "Jump: Press Key".
    text = (colon == std::string::npos ? text : text.substr(0, colon + 1)) + " Press Key";
    DebugLog("CGSOptions: %s", text.c_str());
  } else if (logical == ItemWindowMode) {
    if (CNorvikApp* app = CNorvikApp::GetApp()) app->ToggleFullscreen();
  } else if (logical == ItemBack) {
    PopState();
    queue->PostTextEvent("App.ChangeState", "GSMenu", 0, 0, 0, 0);
  }
}

void CGSOptions::Render(XRenderer* renderer) { m_Menu.Draw(renderer); }
