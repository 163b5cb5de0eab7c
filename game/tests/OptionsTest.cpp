// The options screen: its lines from the menu and from play, volumes, rebinding, the way back.
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "game/GameKeys.h"
#include "interfaces/ScanCodes.h"

using ScreenTest::App;

namespace {

TEST(OptionsVolume, StepsClampAndConfirmWraps) {
  struct Case {
    int Volume, Up, Down, Cycle;
  } cases[] = {
      {0, 10, 0, 10},
      {50, 60, 40, 60},
      {90, 100, 80, 100},
      {100, 100, 90, 0},
      // Off the steps of 10, as an edited configuration may hold: never out of 0..100.
      {95, 100, 85, 100},
      {5, 15, 0, 15},
      {250, 100, 90, 0},
      {-20, 10, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CGSOptions::VolumeUp(c.Volume), c.Up) << c.Volume;
    EXPECT_EQ(CGSOptions::VolumeDown(c.Volume), c.Down) << c.Volume;
    EXPECT_EQ(CGSOptions::VolumeCycle(c.Volume), c.Cycle) << c.Volume;
  }
}

// The options pushed over a menu (Menu=1) or over play (no parameters).
struct Options : App {
  explicit Options(bool fromMenu) {
    Stack().PushState(new CGSMenu());
    EventQueue::Instance()->PostTextEvent(
        "App.PushState", fromMenu ? "GSOptions( Menu=1 )" : "GSOptions", 0, 0, 0, 0);
    EventQueue::Instance()->ProcessEvents();
    Screen = Top<CGSOptions>();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& item : Screen->GetMenu().Items) out.push_back(item.Text);
    return out;
  }
  // Moves the selection to the item by Down presses from the first.
  void Select(int item) {
    Pass();
    for (int i = 0; i < item; ++i) Pass({ScanCode::Down});
    ASSERT_EQ(Screen->GetMenu().Selected, item);
  }
  CGSOptions* Screen = nullptr;
};

TEST(OptionsScreen, FromTheMenuStartsWithTheSoundVolume) {
  Options app(true);
  ASSERT_NE(app.Screen, nullptr);
  const std::vector<std::string> expected = {
      "Sound Volume 100%", "Music Volume 80%",  "Move Left: Key203",    "Move Right: Key205",
      "Move Up: Key200",   "Move Down: Key208", "Rotate Left: Key2",    "Rotate Right: Key3",
      "Jump: Key29",       "Menu/Abort: Key1",  "Restart Level: Key19", "Toggle Window Mode",
      "Back to Main Menu"};
  EXPECT_EQ(app.Texts(), expected);
}

TEST(OptionsScreen, FromPlayResumeGameComesFirstAndReturns) {
  Options app(false);
  ASSERT_EQ(app.Texts().size(), 14u);
  EXPECT_EQ(app.Texts()[0], "Resume Game");
  EXPECT_EQ(app.Texts()[1], "Sound Volume 100%");
  app.Pass();
  app.Pass({ScanCode::Return});
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
}

TEST(OptionsScreen, VolumesChangeTheRegistryAndTheirLine) {
  Options app(true);
  app.Select(0);
  app.Pass({ScanCode::Right});  // at 100 it stays
  EXPECT_EQ(app.Game.GetInt("FX.Volume"), 100);
  app.Sound.Played.clear();
  app.Pass({ScanCode::Return});  // wraps
  EXPECT_EQ(app.Game.GetInt("FX.Volume"), 0);
  EXPECT_EQ(app.Sound.Played, std::vector<std::string>{"Menu"});
  EXPECT_EQ(app.Texts()[0], "Sound Volume 0%");
  app.Pass({ScanCode::PadLeft});  // at 0 it stays
  EXPECT_EQ(app.Game.GetInt("FX.Volume"), 0);
  app.Sound.Played.clear();
  app.Pass({ScanCode::PadRight});
  EXPECT_EQ(app.Texts()[0], "Sound Volume 10%");
  EXPECT_EQ(app.Sound.Played, std::vector<std::string>{"Menu"});

  app.Pass({ScanCode::Down});
  app.Pass({ScanCode::Left});
  EXPECT_EQ(app.Game.GetInt("Music.Volume"), 70);
  EXPECT_EQ(app.Texts()[1], "Music Volume 70%");
  // The framework hears the registry: the volume the configuration file keeps.
  EXPECT_EQ(app.Game.GetMusicVolume(), 70);
  EXPECT_EQ(app.Game.GetSoundVolume(), 10);
}

TEST(OptionsScreen, RebindingTakesTheNextNewKeyEvenEscape) {
  Options app(true);
  app.Select(8);  // Jump
  app.Pass({ScanCode::Return});
  EXPECT_TRUE(app.Screen->IsWaitingForKey());
  EXPECT_EQ(app.Texts()[8], "Jump: Press Key");
  // The key that started it, still down, is not taken.
  app.Pass({ScanCode::Return});
  EXPECT_TRUE(app.Screen->IsWaitingForKey());
  EXPECT_EQ(app.Game.GetKeyBinding(ACTION_JUMP), 29u);
  app.Pass();
  // Nothing else reacts meanwhile: Space confirms nothing, it is the new key.
  app.Sound.Played.clear();
  app.Pass({ScanCode::Space});
  EXPECT_EQ(app.Sound.Played, std::vector<std::string>{"Menu"});
  EXPECT_EQ(app.Screen->GetMenu().Selected, 8);
  EXPECT_FALSE(app.Screen->IsWaitingForKey());
  EXPECT_EQ(app.Game.GetKeyBinding(ACTION_JUMP), 57u);
  EXPECT_EQ(app.Texts()[8], "Jump: Key57");

  // Esc during the wait is the new key, and the screen stays.
  app.Pass();
  app.Pass({ScanCode::Return});
  app.Pass();
  app.Pass({ScanCode::Escape});
  EXPECT_EQ(app.Game.GetKeyBinding(ACTION_JUMP), 1u);
  EXPECT_EQ(app.StateClasses(), (std::vector<std::string>{"Menu", "Options"}));
  EXPECT_FALSE(app.Game.IsQuitting());
}

// Alt+Enter switches the window mode: the window procedure does it between two passes, and
// the input device hides the Enter but not the Alt. The switch is no binding; an Alt on its
// own is.
TEST(OptionsScreen, AltIsBoundButTheWindowSwitchIsNot) {
  enum Step { PressAlt, Switch, HoldAlt, ReleaseAlt, PressX, PressAltAndKey, ReleaseAltPressKey };
  // Pressed in one pass with an Alt, the Alt comes first (the fake reports the lowest code).
  const int key = ScanCode::Down;
  struct Case {
    const char* Name;
    int Alt;
    std::vector<Step> Steps;
    uint32_t Bound;  // 29 (the old Jump key) when nothing was bound
    bool StillWaiting;
  } cases[] = {
      {"left Alt+Enter", ScanCode::LeftAlt, {PressAlt, Switch, HoldAlt, ReleaseAlt}, 29, true},
      {"right Alt+Enter", ScanCode::RightAlt, {PressAlt, HoldAlt, Switch, ReleaseAlt}, 29, true},
      // Alt and Enter down and the switch made before the pass that sees the Alt.
      {"switch in the Alt's pass", ScanCode::LeftAlt, {Switch, PressAlt, ReleaseAlt}, 29, true},
      {"Alt alone", ScanCode::LeftAlt, {PressAlt, HoldAlt, ReleaseAlt}, 56, false},
      {"right Alt alone", ScanCode::RightAlt, {PressAlt, ReleaseAlt}, 184, false},
      {"Alt then another key", ScanCode::LeftAlt, {PressAlt, PressX}, 56, false},
      // A busy pass: both switches' Alts and the key pressed after them.
      {"two switches and the key in one pass", ScanCode::LeftAlt,
       {Switch, Switch, PressAltAndKey}, 208, false},
      {"right Alt, two switches and the key in one pass", ScanCode::RightAlt,
       {Switch, Switch, PressAltAndKey}, 208, false},
      {"one switch and the key in one pass", ScanCode::LeftAlt, {Switch, PressAltAndKey}, 208,
       false},
      // The Alt held back, then its switch, its key-up and the next key in one pass.
      {"held Alt, then the switch and the key", ScanCode::LeftAlt,
       {PressAlt, HoldAlt, Switch, ReleaseAltPressKey}, 208, false},
      // No switch: the Alt came first and is the key.
      {"Alt and another key in one pass", ScanCode::LeftAlt, {PressAltAndKey, ReleaseAlt}, 56,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Options app(true);
    app.Game.SetRenderer(&app.Renderer);
    app.Select(8);  // Jump
    app.Pass({ScanCode::Return});
    app.Pass();
    ASSERT_TRUE(app.Screen->IsWaitingForKey());
    int switches = 0;
    for (Step step : c.Steps) {
      switch (step) {
        case Switch: ++switches; continue;
        case PressAlt: app.Input.Pressed = {c.Alt}; break;
        case HoldAlt: app.Input.Held = {c.Alt}; break;
        case ReleaseAlt: app.Input.Held.clear(); break;
        case PressX: app.Input.Pressed = {ScanCode::X}, app.Input.Held = {c.Alt}; break;
        case PressAltAndKey: app.Input.Pressed = {c.Alt, key}; break;
        case ReleaseAltPressKey: app.Input.Held.clear(), app.Input.Pressed = {key}; break;
      }
      for (; switches > 0; --switches) app.Game.ToggleFullscreen();
      app.Stack().UpdateStates(0.05f);
      app.Input.Held.insert(app.Input.Pressed.begin(), app.Input.Pressed.end());
      app.Input.Pressed.clear();
      EventQueue::Instance()->ProcessEvents();
    }
    EXPECT_EQ(app.Screen->IsWaitingForKey(), c.StillWaiting);
    EXPECT_EQ(app.Game.GetKeyBinding(ACTION_JUMP), c.Bound);
    EXPECT_EQ(app.Texts()[8], c.StillWaiting ? std::string("Jump: Press Key")
                                             : "Jump: Key" + std::to_string(c.Bound));
    if (c.StillWaiting) {
      // The wait goes on and takes the next key.
      app.Input.Held.clear();
      app.Pass({ScanCode::Space});
      EXPECT_EQ(app.Game.GetKeyBinding(ACTION_JUMP), 57u);
    }
  }
}

TEST(OptionsScreen, TheMenuActionLineIsRebuiltAsAbortMenu) {
  Options app(true);
  app.Select(9);
  EXPECT_EQ(app.Texts()[9], "Menu/Abort: Key1");
  app.Pass({ScanCode::Return});
  EXPECT_EQ(app.Texts()[9], "Menu/Abort: Press Key");
  app.Pass();
  app.Pass({16});
  EXPECT_EQ(app.Game.GetKeyBinding(ACTION_MENU), 16u);
  EXPECT_EQ(app.Texts()[9], "Abort/Menu: Key16");
  // The new Menu key leaves the screen.
  app.Pass();
  app.Pass({16});
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
}

TEST(OptionsScreen, BackToTheMainMenuReplacesWhatWasBelow) {
  Options app(false);
  app.Select(13);
  app.Pass({ScanCode::Return});
  // The options and the state below are gone; a fresh menu has the stack to itself.
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
  EXPECT_EQ(app.Top<CGSMenu>()->GetMenu().Selected, -1);
}

TEST(OptionsScreen, ToggleWindowModeSwitchesTheRendererOnConfirmLeftAndRight) {
  Options app(true);
  app.Game.SetRenderer(&app.Renderer);
  app.Select(11);
  ASSERT_EQ(app.Texts()[11], "Toggle Window Mode");
  app.Pass({ScanCode::Return});
  app.Pass({ScanCode::Left});
  app.Pass({ScanCode::PadRight});
  EXPECT_EQ(app.Renderer.Count("SetMode"), 3u);
  EXPECT_EQ(app.StateClasses(), (std::vector<std::string>{"Menu", "Options"}));
  // Left and Right elsewhere switch nothing.
  app.Pass({ScanCode::Up});
  app.Pass({ScanCode::Right});
  EXPECT_EQ(app.Renderer.Count("SetMode"), 3u);
}

// The controller's left and right step the volume and its confirm wraps it, as the keys do.
TEST(OptionsScreen, AControllerStepsAndWrapsTheVolume) {
  Options app(true);
  app.Select(1);
  const int left = 500 + GameKeys::ControlLeft, right = 500 + GameKeys::ControlRight,
            confirm = 500 + GameKeys::ControlConfirm;
  app.Pass({left});
  EXPECT_EQ(app.Game.GetInt("Music.Volume"), 70);
  app.Pass();
  app.Pass({right});
  app.Pass();
  app.Pass({right});
  EXPECT_EQ(app.Game.GetInt("Music.Volume"), 90);
  app.Pass();
  app.Pass({confirm});
  EXPECT_EQ(app.Game.GetInt("Music.Volume"), 100);
  app.Pass();
  app.Pass({confirm});
  EXPECT_EQ(app.Game.GetInt("Music.Volume"), 0);
  EXPECT_EQ(app.Texts()[1], "Music Volume 0%");
}

TEST(OptionsScreen, EscapeLeavesTheScreen) {
  Options app(true);
  app.Pass();
  app.Pass({ScanCode::Escape});
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
  EXPECT_FALSE(app.Game.IsQuitting());
}

}  // namespace
