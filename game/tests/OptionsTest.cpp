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
