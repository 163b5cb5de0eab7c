// The play state: loading along the chain, completion and coins, restarts, deaths and
// captures, the quarter turns, the menu key and the mesh kept once per load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "PlayTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "game/GSGame.h"
#include "game/GameKeys.h"
#include "testsupport/LogCapture.h"

using namespace GameTest;

namespace {

struct PlayWorld {
  World Base;
  PlayTest::SectionLoader Sections{Base.Assets};
  PlayTest::MeshRenderer Renderer;
  PlayTest::StateRequests Requests;
  PlayWorld() {
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->RemoveService("AssetLoader");  // the world's, which has no sections
    env->SetService("AssetLoader", &Sections);
    env->SetService("Renderer", &Renderer);
    Win::Util::CreateSubDir(AppPath("data"));
  }
  ~PlayWorld() { Zor::Service::Environment::Instance()->RemoveService("Renderer"); }

  // Without a level name the state plays "tutdoor", as from the menu; with one it is a
  // test play from the editor.
  std::unique_ptr<CGSGame> Start(const std::string& testPlayLevel = "") {
    auto game = std::make_unique<CGSGame>();
    if (!testPlayLevel.empty()) game->GetParams()["level"] = testPlayLevel;
    game->Init();
    return game;
  }

  void Run(CGSGame& game, float seconds, std::initializer_list<uint32_t> held = {}) {
    Base.Input.Held.clear();
    for (uint32_t a : held) Base.Input.Held.insert(Key(a));
    const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
    for (int i = 0; i < steps; ++i) game.Update(0.02f);
    Base.Input.Held.clear();
  }
  void PressCode(CGSGame& game, int code) {
    Base.Input.Pressed.insert(code);
    game.Update(0.02f);
    Base.Input.Pressed.clear();
  }
  void Press(CGSGame& game, uint32_t action) { PressCode(game, Key(action)); }
};

// A row of grass, the player on the west end and the door east of it; trinkets at the
// given cells of the row.
void SaveRow(const std::string& name, const std::string& next, int doorX,
             const std::vector<int>& trinkets = {}, const std::string& title = "Row") {
  Level level;
  MakeLevel(level, {{"G", "G", "G", "G", "G", "G"}});
  level.Title = title;
  level.NextLevel = next;
  PlaceUnit(level, 0, 0, 0, "player");
  if (doorX >= 0) PlaceUnit(level, doorX, 0, 0, "door");
  for (int x : trinkets) PlaceUnit(level, x, 0, 0, "trinket");
  ASSERT_TRUE(level.Save(name));
}

// One step east at a time: the key held long enough to start it, then let go.
void WalkEast(PlayWorld& w, CGSGame& game, int tiles) {
  for (int i = 0; i < tiles; ++i) {
    w.Run(game, 0.1f, {ACTION_MOVE_RIGHT});
    w.Run(game, 0.2f);
  }
}

// What GameObject::SendMessage does; that name is a windows.h macro here.
void Say(GameObject* object, const char* text) {
  ASSERT_NE(object->OnMessage, nullptr);
  object->OnMessage(object->MessageUserData, object, text);
}

}  // namespace

TEST(PlayState, TheDoorGivesItsBonusAndTheNextLevelStartsWithTheCoins) {
  struct Case {
    const char* what;
    std::vector<int> trinkets;
    const char* banner;
    int coins;
  };
  const std::vector<Case> cases = {
      {"no trinkets in the level", {}, "Mastered!", 500},
      {"the one trinket taken on the way", {1}, "Mastered!", 550},
      {"a trinket left behind the door", {4}, "Completed!", 300},
  };
  for (const Case& c : cases) {
    PlayWorld w;
    SaveRow("tutdoor", "playtest_next", 2, c.trinkets);
    SaveRow("playtest_next", "done", 3, {}, "Next");
    auto game = w.Start();
    EXPECT_EQ(game->LevelName(), "tutdoor");
    EXPECT_TRUE(game->IsTitleShown());
    EXPECT_EQ(game->TitleBanner().Text(), "Row");
    WalkEast(w, *game, 2);
    ASSERT_TRUE(game->IsCompleted()) << c.what;
    EXPECT_EQ(game->CompletionBanner().Text(), c.banner) << c.what;
    EXPECT_EQ(game->Coins(), c.coins) << c.what;
    EXPECT_EQ(game->CoinBanner().Text(), std::to_string(c.coins)) << c.what;
    EXPECT_EQ(game->CoinsAtLevelStart(), c.coins) << c.what;
    // Held keys do nothing while the banner runs (1.5 s); then the next level loads.
    w.Run(*game, 1.0f, {ACTION_MOVE_RIGHT});
    EXPECT_EQ(game->LevelName(), "tutdoor") << c.what;
    w.Run(*game, 0.6f);
    EXPECT_EQ(game->LevelName(), "playtest_next") << c.what;
    EXPECT_FALSE(game->IsCompleted());
    EXPECT_EQ(game->TitleBanner().Text(), "Next");
    EXPECT_EQ(game->Coins(), c.coins) << c.what;
    ASSERT_NE(game->GetLevel().Player, nullptr);
    EXPECT_EQ(game->GetLevel().Player->TileX, 0);
  }
}

TEST(PlayState, RestartsAndDeathsGoBackToTheCoinsOfTheLevelStart) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 5, {1, 2});
  auto game = w.Start();
  WalkEast(w, *game, 1);
  EXPECT_EQ(game->Coins(), 50);
  EXPECT_EQ(game->TrinketBanner().Text(), "1");
  const int stops = w.Base.Sound.Count("Stop Climb");
  w.Press(*game, ACTION_RESTART);
  // A restart in the middle of a climb must not leave its loop playing.
  EXPECT_EQ(w.Base.Sound.Count("Stop Climb"), stops + 1);
  EXPECT_EQ(game->Coins(), 0);
  EXPECT_EQ(game->CoinBanner().Text(), "0");
  EXPECT_EQ(game->GetLevel().TrinketsCollected, 0);
  EXPECT_EQ(game->GetLevel().Player->TileX, 0);

  // A death message keeps the level running under its banner, then restarts it.
  w.Run(*game, 0.05f);
  WalkEast(w, *game, 2);
  EXPECT_EQ(game->Coins(), 100);
  Say(game->GetLevel().Player, "You fell to your death!");
  EXPECT_TRUE(game->IsCaught());
  EXPECT_FALSE(game->IsSpinning());
  EXPECT_EQ(game->MessageBanner().Text(), "You fell to your death!");
  WalkEast(w, *game, 1);
  EXPECT_EQ(game->GetLevel().Player->TileX, 3);
  w.Run(*game, 2.9f);
  EXPECT_FALSE(game->IsCaught());
  EXPECT_EQ(game->Coins(), 0);
  EXPECT_EQ(game->GetLevel().Player->TileX, 0);

  // Messages of other objects are not the player's death.
  GameObject* door = game->GetLevel().Objects.back();
  ASSERT_EQ(door->Type, "door");
  Say(door, "You fell off!");
  EXPECT_FALSE(game->IsCaught());
}

TEST(PlayState, ACaptureSpinsTheCameraWithTheLevelStoppedThenRestarts) {
  PlayWorld w;
  Level level;
  MakeLevel(level, {{"G", "G", "G", "G", "G", "G"}});
  PlaceUnit(level, 0, 0, 0, "player");
  PlaceUnit(level, 4, 0, 0, "guard", "w");
  PlaceUnit(level, 5, 0, 0, "door");
  ASSERT_TRUE(level.Save("tutdoor"));
  auto game = w.Start();
  w.Run(*game, 0.1f);
  ASSERT_TRUE(game->IsSpinning());
  EXPECT_TRUE(game->IsCaught());
  EXPECT_EQ(game->MessageBanner().Text(), "You got caught!");
  const float target[2] = {game->GetLevel().CameraTarget[0], game->GetLevel().CameraTarget[1]};
  // The spin centre is the guard's place.
  EXPECT_NEAR(target[0], (4 * 32 + 15) / 32.0f, 1e-4f);
  w.Run(*game, 1.0f, {ACTION_MOVE_RIGHT});
  EXPECT_EQ(game->GetLevel().Player->TileX, 0);
  EXPECT_FALSE(game->GetLevel().Player->Stepping);
  // The eye has turned 45 degrees a second about the centre, 3 tiles away in the plane.
  const float* eye = game->GetLevel().CameraEye;
  EXPECT_NEAR(std::hypot(eye[0] - target[0], eye[1] - target[1]), 3.0f, 1e-3f);
  // The message banner runs 3 s; the level then restarts (and the guard, still there,
  // catches the player again at its first look).
  int updates = 0;
  while (game->IsSpinning() && updates < 200) game->Update(0.02f), ++updates;
  EXPECT_GE(updates, 90);
  EXPECT_LT(updates, 200);
  EXPECT_TRUE(game->IsTitleShown());
  EXPECT_EQ(game->GetLevel().Player->TileX, 0);
}

TEST(PlayState, TheChainEndsAtTheClosingScreenOrBackInTheEditor) {
  PlayWorld w;
  SaveRow("tutdoor", "playtest_b", 3);
  SaveRow("playtest_b", "done", 3, {}, "B");
  {
    auto game = w.Start();
    w.Run(*game, 0.05f);
    w.PressCode(*game, GameKeys::N);
    EXPECT_EQ(game->LevelName(), "playtest_b");
    EXPECT_EQ(game->TitleBanner().Text(), "B");
    w.Run(*game, 0.05f);
    w.PressCode(*game, GameKeys::N);
    EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Change GSDone"}));
  }
  w.Requests.Seen.clear();
  {
    auto game = w.Start("playtest_b");
    w.Run(*game, 0.05f);
    w.PressCode(*game, GameKeys::N);
    EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Pop"}));
  }
}

TEST(PlayState, ALevelThatCannotBePlayedGoesBackToTheMenuOrTheEditor) {
  PlayWorld w;
  DeleteFileA(AppPath("data/playtest_missing.dat").c_str());
  Level noPlayer;
  MakeLevel(noPlayer, {{"G", "G"}});
  PlaceUnit(noPlayer, 1, 0, 0, "door");
  ASSERT_TRUE(noPlayer.Save("playtest_noplayer"));
  struct Case {
    std::string next;
    bool testPlay;
    const char* request;
  };
  // The menu is told which level stopped the run and why, so that it can say so.
  const std::vector<Case> cases = {
      {"playtest_missing", false, "Change GSMenu( Level=playtest_missing, Fault=missing )"},
      {"playtest_missing", true, "Pop"},
      {"playtest_noplayer", false, "Change GSMenu( Level=playtest_noplayer, Fault=noplayer )"},
      {"playtest_noplayer", true, "Pop"},
      {"../data/tutdoor", false, "Change GSMenu( Level=../data/tutdoor, Fault=missing )"},
      {"playtest_empty", false, "Change GSMenu( Level=playtest_empty, Fault=unreadable )"},
      {"", true, "Pop"},
  };
  // A level file that is there but holds nothing.
  FILE* empty = std::fopen(AppPath("data/playtest_empty.dat").c_str(), "wb");
  ASSERT_NE(empty, nullptr);
  std::fclose(empty);
  for (const Case& c : cases) {
    SaveRow("playtest_first", c.next, 3);
    SaveRow("tutdoor", c.next, 3);
    TestSupport::LogCapture log;
    std::unique_ptr<CGSGame> game;
    w.Requests.Seen.clear();
    EXPECT_TRUE(TestSupport::LogsLine(log, "Level without player!", [&] {
      game = w.Start(c.testPlay ? "playtest_first" : "");
      w.Run(*game, 0.05f);
      w.PressCode(*game, GameKeys::N);
    })) << c.next << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(game->GetLevel().Player, nullptr) << c.next;
    const std::vector<std::string>& seen = w.Requests.Take();
    ASSERT_FALSE(seen.empty()) << c.next;
    EXPECT_EQ(seen.back(), c.request) << c.next;
    // Leaving is asked for once; further updates do nothing.
    const size_t count = seen.size();
    w.Run(*game, 0.1f);
    w.PressCode(*game, GameKeys::N);
    EXPECT_EQ(w.Requests.Take().size(), count) << c.next;
  }
}

TEST(PlayState, TheMenuKeyOpensTheOptionsOrReturnsToTheEditor) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 3);
  {
    auto game = w.Start();
    w.Press(*game, ACTION_MENU);
    EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Push GSOptions"}));
  }
  w.Requests.Seen.clear();
  {
    auto game = w.Start("tutdoor");
    w.Press(*game, ACTION_MENU);
    EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Pop"}));
  }
}

TEST(PlayState, AQuarterTurnFreezesTheLevelAndTurnsTheSpritesHalfWay) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 5);
  auto game = w.Start();
  w.Run(*game, 0.05f);
  GameObject* player = game->GetLevel().Player;
  const float* target = game->GetLevel().CameraTarget;
  const float* eye = game->GetLevel().CameraEye;
  // Unturned: the eye 3 tiles south of and 1.8 above the player.
  EXPECT_NEAR(target[0], 15 / 32.0f, 1e-5f);
  EXPECT_NEAR(eye[1] - target[1], 3.0f, 1e-5f);
  EXPECT_NEAR(eye[2] - target[2], 1.8f, 1e-5f);

  w.Press(*game, ACTION_ROTATE_LEFT);
  EXPECT_EQ(game->ViewRotation(), 1);
  EXPECT_EQ(game->GetLevel().ViewRotation, 1);
  EXPECT_EQ(player->ViewRotation, 0);
  w.Run(*game, 0.2f, {ACTION_MOVE_RIGHT});
  EXPECT_EQ(player->ViewRotation, 0);
  w.Run(*game, 0.1f, {ACTION_MOVE_RIGHT});
  EXPECT_EQ(player->ViewRotation, 1);
  w.Run(*game, 0.2f, {ACTION_MOVE_RIGHT});
  EXPECT_FALSE(player->Stepping);
  EXPECT_EQ(player->TileX, 0);
  // A quarter turn of +90 degrees puts the eye 3 tiles west of the target.
  EXPECT_NEAR(target[0] - eye[0], 3.0f, 1e-4f);
  EXPECT_NEAR(eye[1] - target[1], 0.0f, 1e-4f);

  w.Press(*game, ACTION_ROTATE_RIGHT);
  w.Run(*game, 0.6f);
  w.Press(*game, ACTION_ROTATE_RIGHT);
  EXPECT_EQ(game->ViewRotation(), 3);
  w.Run(*game, 0.6f);
  EXPECT_NEAR(eye[0] - target[0], 3.0f, 1e-4f);

  // Walking follows the player in x and y.
  // Turned by three quarters, Down walks east.
  w.Run(*game, 0.1f, {ACTION_MOVE_DOWN});
  w.Run(*game, 0.2f);
  EXPECT_EQ(player->TileX, 1);
  EXPECT_NEAR(target[0], player->PixelX / 32.0f, 1e-5f);
  EXPECT_NEAR(eye[0] - target[0], 3.0f, 1e-4f);
}

TEST(PlayState, OneMeshPerLoadAndNoneLeftAfterwards) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 5);
  {
    auto game = w.Start();
    for (int i = 0; i < 5; ++i) w.Press(*game, ACTION_RESTART);
    EXPECT_EQ(w.Renderer.Meshes.size(), 6u);
    EXPECT_EQ(w.Renderer.Alive.size(), 1u);
    // Frames draw that buffer and upload nothing.
    for (int i = 0; i < 10; ++i) {
      game->Update(0.02f);
      game->Render(&w.Renderer);
    }
    EXPECT_EQ(w.Renderer.Meshes.size(), 6u);
    ASSERT_EQ(w.Renderer.Drawn.size(), 10u);
    EXPECT_EQ(w.Renderer.Drawn[9], game->GetLevel().MeshBuffer);
  }
  EXPECT_TRUE(w.Renderer.Alive.empty());
  EXPECT_EQ(w.Renderer.Unknown, 0);
}

TEST(PlayState, ACaptureAfterTheDoorDoesNotUndoTheWin) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 1);
  auto game = w.Start();
  WalkEast(w, *game, 1);
  ASSERT_TRUE(game->IsCompleted());
  const float at[3] = {100, 15, 0};
  CGSGame::OnCaught(game.get(), at);
  EXPECT_FALSE(game->IsSpinning());
  EXPECT_FALSE(game->IsCaught());
  EXPECT_EQ(game->Coins(), 500);
}
