// The text menu (selection, highlight, layout) and the main menu state's keys.
#include <gtest/gtest.h>

#include <windows.h>

#include "GameTestSupport.h"
#include "ScreenTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "game/GameKeys.h"
#include "game/TextMenu.h"

using ScreenTest::App;
using ScreenTest::Services;

namespace {

TextMenu ThreeItems() {
  TextMenu menu;
  menu.Left = 200;
  menu.Top = 400;
  menu.Right = 600;
  menu.Bottom = 560;
  menu.Add("Play Game");
  menu.Add("Options");
  menu.Add("Quit");
  return menu;
}

struct Bindings : IKeyBindings {
  uint32_t GetKeyBinding(uint32_t action) const override { return 100 + action; }
};

TEST(TextMenu, SelectionWrapsAndMovesOneStepAPress) {
  Services services;
  Bindings bindings;
  GameServices::SetKeyBindings(&bindings);
  struct Case {
    int From;
    int Key;
    int To;
  } cases[] = {
      {0, GameKeys::Up, 2}, {2, GameKeys::Down, 0},
      {1, GameKeys::Up, 0}, {1, GameKeys::Down, 2},
      {0, 102, 2},          {2, 103, 0},  // Move Up / Down bindings
  };
  for (const Case& c : cases) {
    TextMenu menu = ThreeItems();
    menu.Selected = c.From;
    services.Sound.Played.clear();
    services.Input.Pressed = {c.Key};
    menu.Update(0.05f);
    EXPECT_EQ(menu.Selected, c.To) << c.From << " key " << c.Key;
    EXPECT_EQ(services.Sound.Played, std::vector<std::string>{"Menu"});
    // Held, not pressed again: no further step.
    services.Input.Pressed.clear();
    menu.Update(0.05f);
    EXPECT_EQ(menu.Selected, c.To);
  }
  GameServices::SetKeyBindings(nullptr);
}

TEST(TextMenu, FirstUpdateSelectsTheFirstItemAndFadesItsHighlight) {
  Services services;
  TextMenu menu = ThreeItems();
  menu.Items[2].Highlight = 1.0f;
  menu.Update(0.05f);
  EXPECT_EQ(menu.Selected, 0);
  EXPECT_FLOAT_EQ(menu.Items[0].Highlight, 0.5f);
  EXPECT_FLOAT_EQ(menu.Items[2].Highlight, 0.5f);
  menu.Update(0.2f);
  EXPECT_FLOAT_EQ(menu.Items[0].Highlight, 1.0f);
  EXPECT_FLOAT_EQ(menu.Items[2].Highlight, 0.0f);

  TextMenu empty;
  empty.Update(0.1f);
  EXPECT_EQ(empty.Selected, -1);
}

TEST(TextMenu, LinesAreCentredInTheFrameWithTheirHighlightAsGrey) {
  Services services;  // 20 pixels high, 10 a letter
  TextMenu menu = ThreeItems();
  menu.Items[0].Highlight = 1.0f;
  menu.Items[1].Highlight = 0.5f;
  menu.Draw(&services.Renderer);
  const auto lines = services.Renderer.CallsOf("RenderText");
  ASSERT_EQ(lines.size(), 3u);
  const int ys[] = {440, 470, 500};
  const int xs[] = {200 + (400 - 90) / 2, 200 + (400 - 70) / 2, 200 + (400 - 40) / 2};
  const int64_t colours[] = {0xFFFFFFFF, 0xFF000000 + 127 * 0x10101, 0xFF000000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].Ints[0], xs[i]) << i;
    EXPECT_EQ(lines[i].Ints[1], ys[i]) << i;
    EXPECT_EQ(lines[i].Ints[2], colours[i]) << i;
  }
  // The frame of 12 x 5 tiles comes first.
  EXPECT_EQ(services.Renderer.Sections.front(),
            (ScreenTest::tDrawnSection{"GUI.TL", 200, 400, 32, 32}));
  EXPECT_EQ(services.Renderer.Sections[3], (ScreenTest::tDrawnSection{"GUI.BR", 552, 528, 32, 32}));
}

TEST(TextMenu, WithoutTheFontOnlyTheFrameIsDrawn) {
  Services services;
  services.Assets.HasFont = false;
  TextMenu menu = ThreeItems();
  menu.Draw(&services.Renderer);
  EXPECT_EQ(services.Renderer.Count("RenderText"), 0u);
  EXPECT_EQ(services.Renderer.Sections.size(), 9u);
}

struct MainMenu : App {
  CGSMenu* Menu = nullptr;
  MainMenu() {
    Stack().PushState(new CGSMenu());
    Menu = Top<CGSMenu>();
  }
  // The play state took the menu's place: it plays the first level, or, where the play
  // tests have not left that level in the data folder, it gave way to a new menu that
  // names it. Either way the stack holds the one state and the menu is gone.
  ::testing::AssertionResult PlayReplacedTheMenu(const TestSupport::LogCapture& log) {
    if (StateClasses().size() != 1 || Top<CGSMenu>() == Menu)
      return ::testing::AssertionFailure() << ::testing::PrintToString(StateClasses());
    if (!log.Contains("GSGame: level tutdoor started") && !log.Contains("Level without player!"))
      return ::testing::AssertionFailure() << "the play state did not run";
    return ::testing::AssertionSuccess();
  }
};

// A level file in the game's data folder while it lives: a 3 x 3 floor with the player on
// cell (1, 2).
struct LevelFile {
  explicit LevelFile(const std::string& name) : Path(AppPath("data/%s.dat", name.c_str())) {
    Win::Util::CreateSubDir(AppPath("data"));
    Level level;
    GameTest::MakeLevel(level, {{"G", "G", "G"}, {"G", "G", "G"}, {"G", "G", "G"}});
    GameTest::PlaceUnit(level, 1, 2, 0, "player");
    Saved = level.Save(name);
  }
  ~LevelFile() { DeleteFileA(Path.c_str()); }
  std::string Path;
  bool Saved = false;
};

TEST(MainMenu, StartsWithTheThreeItemsOverTheTitleBackdrop) {
  MainMenu app;
  ASSERT_NE(app.Menu, nullptr);
  const auto& items = app.Menu->GetMenu().Items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text, "Play Game");
  EXPECT_EQ(items[1].Text, "Options");
  EXPECT_EQ(items[2].Text, "Quit");
  // No title level here: the camera still looks somewhere sane.
  const Level& backdrop = app.Menu->GetBackdrop();
  EXPECT_FLOAT_EQ(backdrop.CameraEye[1] - backdrop.CameraTarget[1], 7.0f);
  EXPECT_FLOAT_EQ(backdrop.CameraEye[2] - backdrop.CameraTarget[2], 4.0f);
  EXPECT_FLOAT_EQ(backdrop.UpVector[2], 3.0f);

  EXPECT_EQ(app.Game.GetMusicTrack().CurrentMusic(), "title");

  app.Menu->Render(&app.Renderer);
  ASSERT_FALSE(app.Renderer.Sections.empty());
  EXPECT_EQ(app.Renderer.Sections.front(),
            (ScreenTest::tDrawnSection{"Title.1", 20, 100, 760, 127}));
  // The title picture's pixels stay sharp.
  const auto states = app.Renderer.CallsOf("SetState");
  ASSERT_GE(states.size(), 3u);
  const std::vector<std::vector<int64_t>> point = {
      {XRenderer::RS_MINFILTER, XRenderer::RSV_POINT, 0},
      {XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT, 0},
      {XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT, 0}};
  for (size_t i = 0; i < point.size(); ++i) EXPECT_EQ(states[i].Ints, point[i]) << i;
  // The menu's frame (200, 400)-(600, 560) under the title, its three lines in it.
  EXPECT_EQ(app.Renderer.Sections[1], (ScreenTest::tDrawnSection{"GUI.TL", 200, 400, 32, 32}));
  const auto lines = app.Renderer.CallsOf("RenderText");
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].Ints[1], 440 + 30 * i) << i;
}

TEST(MainMenu, TheTitleLevelIsSeenFromSouthOfItsPlayerAlsoOnTheClosingScreen) {
  App app;
  LevelFile title("title");
  ASSERT_TRUE(title.Saved);
  app.Stack().PushState(new CGSMenu());
  // The player at pixel (47, 79, 0): the camera looks 3 tiles north of it from 7 tiles
  // further south and 4 above.
  const float target[3] = {47 / 32.0f, 79 / 32.0f - 3.0f, 0.0f};
  for (int screen = 0; screen < 2; ++screen) {
    const Level* backdrop = screen == 0 ? &app.Top<CGSMenu>()->GetBackdrop()
                                        : &app.Top<CGSDone>()->GetBackdrop();
    ASSERT_NE(backdrop->Player, nullptr) << screen;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(backdrop->CameraTarget[i], target[i]) << screen;
    EXPECT_FLOAT_EQ(backdrop->CameraEye[0], target[0]) << screen;
    EXPECT_FLOAT_EQ(backdrop->CameraEye[1], target[1] + 7.0f) << screen;
    EXPECT_FLOAT_EQ(backdrop->CameraEye[2], target[2] + 4.0f) << screen;
    app.Pass({GameKeys::D});
    ASSERT_EQ(app.StateClasses(), std::vector<std::string>{"Done"});
  }
}

TEST(MainMenu, ConfirmOnEachItem) {
  {
    // Play Game: the play state takes the menu's place.
    MainMenu app;
    TestSupport::LogCapture log;
    app.Pass();
    app.Pass({GameKeys::Return});
    EXPECT_TRUE(app.PlayReplacedTheMenu(log));
    EXPECT_EQ(app.Sound.Played, std::vector<std::string>{"Menu"});
  }
  {
    MainMenu app;
    app.Pass({GameKeys::Down});
    app.Sound.Played.clear();
    app.Pass({GameKeys::Return});
    // Options over the menu, without "Resume Game".
    EXPECT_EQ(app.StateClasses(), (std::vector<std::string>{"Menu", "Options"}));
    EXPECT_EQ(app.Top<CGSOptions>()->GetMenu().Items[0].Text, "Sound Volume 100%");
    EXPECT_EQ(app.Sound.Played, std::vector<std::string>{"Menu"});
  }
  {
    MainMenu app;
    app.Pass({GameKeys::Up});
    app.Pass({GameKeys::Space});
    EXPECT_TRUE(app.Game.IsQuitting());
  }
}

TEST(MainMenu, EscapeQuits) {
  MainMenu app;
  app.Pass({GameKeys::Escape});
  EXPECT_TRUE(app.Game.IsQuitting());
}

TEST(MainMenu, DirectKeysForScreensThatExistAndNotForTheOthers) {
  {
    MainMenu app;
    TestSupport::LogCapture log;
    app.Pass({GameKeys::P});
    EXPECT_TRUE(app.PlayReplacedTheMenu(log));
  }
  MainMenu app;
  app.Pass({GameKeys::O});
  // Pushed like the menu line does, so leaving the options comes back here.
  EXPECT_EQ(app.StateClasses(), (std::vector<std::string>{"Menu", "Options"}));
  EXPECT_EQ(app.Top<CGSOptions>()->GetMenu().Items[0].Text, "Sound Volume 100%");
  app.Pass({GameKeys::Escape});
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
  EXPECT_FALSE(app.Game.IsQuitting());

  const bool editor = CCloneFactory::Instance()->IsRegistered("GSEdit");
  app.Pass({GameKeys::E});
  if (!editor) {
    EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
    EXPECT_EQ(app.Top<CGSMenu>(), app.Menu);
  }
  if (!editor) {
    // The menu still answers after the missing editor.
    app.Pass({GameKeys::D});
    EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Done"});
  }
}

TEST(MainMenu, ALineNamesTheLevelAPlayCouldNotLoad) {
  struct Case {
    const char* request;
    const char* notice;
  };
  // As the play state asks for the menu when a level stops it; a plain change has no line.
  const Case cases[] = {
      {"GSMenu( Level=gap, Fault=missing )", "Level \"gap\" is missing (data/gap.dat)"},
      {"GSMenu( Level=gap, Fault=unreadable )", "Level \"gap\" could not be read (data/gap.dat)"},
      {"GSMenu( Level=gap, Fault=noplayer )", "Level \"gap\" has no player"},
      {"GSMenu", ""},
  };
  for (const Case& c : cases) {
    MainMenu app;
    EventQueue::Instance()->PostTextEvent("App.ChangeState", c.request, 0, 0, 0, 0);
    EventQueue::Instance()->ProcessEvents();
    CGSMenu* menu = app.Top<CGSMenu>();
    ASSERT_NE(menu, nullptr) << c.request;
    ASSERT_NE(menu, app.Menu) << c.request;
    EXPECT_EQ(menu->Notice().Text(), c.notice) << c.request;
    app.Renderer.Clear();
    menu->Render(&app.Renderer);
    const auto texts = app.Renderer.CallsOf("RenderText");
    if (*c.notice == 0) {
      EXPECT_EQ(texts.size(), 3u) << c.request;
      continue;
    }
    // Its own framed line between the title and the menu, in white, before the menu.
    ASSERT_EQ(texts.size(), 4u) << c.request;
    EXPECT_EQ(texts[0].Text, c.notice);
    EXPECT_EQ(texts[0].Ints[1], CGSMenu::NoticeY + 4);
    EXPECT_EQ(texts[0].Ints[2], 0xFFFFFFFF);
    EXPECT_LT(CGSMenu::NoticeY, 400);
    EXPECT_GT(CGSMenu::NoticeY, 227);
    // The menu still answers under it.
    app.Pass({GameKeys::Down});
    EXPECT_EQ(menu->GetMenu().Selected, 1);
  }
}

TEST(MainMenu, KeysForTheOptionsAboveDoNotReachTheMenu) {
  MainMenu app;
  app.Pass({GameKeys::O});
  app.Pass({GameKeys::Down});
  app.Pass({GameKeys::Return});
  EXPECT_EQ(app.Menu->GetMenu().Selected, 0);
  EXPECT_EQ(app.StateClasses(), (std::vector<std::string>{"Menu", "Options"}));
  EXPECT_FALSE(app.Game.IsQuitting());
}

}  // namespace
