// The play state: loading along the chain, completion and coins, restarts, deaths and
// captures, the quarter turns, the menu key and the mesh kept once per load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "PlayTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "GSGame.h"
#include "interfaces/ScanCodes.h"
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
    const int stops = w.Base.Sound.Count("Stop Climb");
    WalkEast(w, *game, 2);
    ASSERT_TRUE(game->IsCompleted()) << c.what;
    // The door ends any climbing loop.
    EXPECT_EQ(w.Base.Sound.Count("Stop Climb"), stops + 1) << c.what;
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
  // The banner takes 3 s (0.5 in, 2 held, 0.5 out) before the restart.
  w.Run(*game, 2.4f);
  EXPECT_TRUE(game->IsCaught());
  EXPECT_EQ(game->GetLevel().Player->TileX, 3);
  w.Run(*game, 0.5f);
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
  const int stops = w.Base.Sound.Count("Stop Climb");
  w.Run(*game, 0.1f);
  ASSERT_TRUE(game->IsSpinning());
  EXPECT_EQ(w.Base.Sound.Count("Stop Climb"), stops + 1) << "a capture ends any climbing loop";
  EXPECT_TRUE(game->IsCaught());
  EXPECT_EQ(game->MessageBanner().Text(), "You got caught!");
  const float target[2] = {game->GetLevel().CameraTarget[0], game->GetLevel().CameraTarget[1]};
  // The spin centre is the guard's place.
  EXPECT_NEAR(target[0], (4 * 32 + 15) / 32.0f, 1e-4f);
  // The eye's bearing about the centre, in degrees.
  auto bearing = [&] {
    const float* e = game->GetLevel().CameraEye;
    return std::atan2(-(e[0] - target[0]), e[1] - target[1]) * 180.0f / 3.14159265f;
  };
  const float before = bearing();
  w.Run(*game, 1.0f, {ACTION_MOVE_RIGHT});
  EXPECT_NEAR(bearing() - before, 45.0f, 0.1f);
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
    w.PressCode(*game, ScanCode::N);
    EXPECT_EQ(game->LevelName(), "playtest_b");
    EXPECT_EQ(game->TitleBanner().Text(), "B");
    w.Run(*game, 0.05f);
    w.PressCode(*game, ScanCode::N);
    EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Change GSDone"}));
  }
  w.Requests.Seen.clear();
  {
    auto game = w.Start("playtest_b");
    w.Run(*game, 0.05f);
    w.PressCode(*game, ScanCode::N);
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
    // A file that does not load leaves the level in play as it was while play leaves.
    bool kept;
  };
  // The menu is told which level stopped the run and why, so that it can say so.
  const std::vector<Case> cases = {
      {"playtest_missing", false, "Change GSMenu( Level=playtest_missing, Fault=missing )", true},
      {"playtest_missing", true, "Pop", true},
      {"playtest_noplayer", false, "Change GSMenu( Level=playtest_noplayer, Fault=noplayer )", false},
      {"playtest_noplayer", true, "Pop", false},
      {"../data/tutdoor", false, "Change GSMenu( Level=../data/tutdoor, Fault=missing )", true},
      {"playtest_empty", false, "Change GSMenu( Level=playtest_empty, Fault=unreadable )", true},
      {"playtest_toomany", false, "Change GSMenu( Level=playtest_toomany, Fault=unreadable )", true},
      {"playtest_toomany", true, "Pop", true},
      {"", true, "Pop", true},
  };
  // A level file that is there but holds nothing.
  FILE* empty = std::fopen(AppPath("data/playtest_empty.dat").c_str(), "wb");
  ASSERT_NE(empty, nullptr);
  std::fclose(empty);
  // One whose only cell holds one tile more than a cell may: 1025 empty tile chunks.
  {
    // The header of a 1 x 1 grid, then the cell: id 16, its length, the stored count 0.
    std::vector<unsigned char> bytes = {1, 0, 16, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t tiles = uint32_t(Level::MaxStackTiles) + 1, length = 4 + 6 * tiles;
    bytes.insert(bytes.end(), {16, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                               uint8_t(length >> 24), 0, 0, 0, 0});
    for (uint32_t i = 0; i < tiles; ++i) bytes.insert(bytes.end(), {0x11, 0, 0, 0, 0, 0});
    FILE* file = std::fopen(AppPath("data/playtest_toomany.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  for (const Case& c : cases) {
    SaveRow("playtest_first", c.next, 3);
    SaveRow("tutdoor", c.next, 3);
    TestSupport::LogCapture log;
    std::unique_ptr<CGSGame> game;
    w.Requests.Seen.clear();
    EXPECT_TRUE(TestSupport::LogsLine(log, "Level without player!", [&] {
      game = w.Start(c.testPlay ? "playtest_first" : "");
      w.Run(*game, 0.05f);
      w.PressCode(*game, ScanCode::N);
    })) << c.next << ::testing::PrintToString(log.Lines());
    if (c.kept) {
      ASSERT_NE(game->GetLevel().Player, nullptr) << c.next;
      EXPECT_EQ(game->GetLevel().Title, "Row") << c.next;
    } else {
      EXPECT_EQ(game->GetLevel().Player, nullptr) << c.next;
    }
    if (c.next == "playtest_toomany") {
      EXPECT_TRUE(log.Contains("Level file " + AppPath("data/playtest_toomany.dat") +
                               " refused: cell 0,0 holds more than 1024 tiles"))
          << ::testing::PrintToString(log.Lines());
    }
    const std::vector<std::string>& seen = w.Requests.Take();
    ASSERT_FALSE(seen.empty()) << c.next;
    EXPECT_EQ(seen.back(), c.request) << c.next;
    // Leaving is asked for once; further updates do nothing.
    const size_t count = seen.size();
    w.Run(*game, 0.1f);
    w.PressCode(*game, ScanCode::N);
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
    ASSERT_EQ(game->Mesh().Chunks.size(), 1u);
    EXPECT_NE(game->Mesh().Chunks[0], nullptr);
    EXPECT_EQ(w.Renderer.Drawn[9], game->Mesh().Chunks[0]);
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
  // Nor a death message of the player standing in the door.
  GameObject* player = nullptr;
  for (GameObject* o : game->GetLevel().Objects)
    if (o->Type == "player") player = o;
  ASSERT_NE(player, nullptr);
  Say(player, "You drowned!");
  EXPECT_FALSE(game->IsCaught());
  EXPECT_EQ(game->Coins(), 500);
  w.Run(*game, 1.6f);
  EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Change GSDone"}));
}

// A death whose banner runs while the player steps into the door wins: no bonus, and the
// level restarts with the coins of its start.
TEST(PlayState, TheDoorReachedUnderADeathMessageDoesNotWin) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 1);
  auto game = w.Start();
  w.Run(*game, 0.05f);
  w.Run(*game, 0.1f, {ACTION_MOVE_RIGHT});
  ASSERT_NE(game->GetLevel().Player, nullptr);
  Say(game->GetLevel().Player, "You fell to your death!");
  w.Run(*game, 0.3f);
  EXPECT_TRUE(game->GetLevel().ExitReached);
  EXPECT_FALSE(game->IsCompleted());
  EXPECT_EQ(game->Coins(), 0);
  w.Run(*game, 3.0f);
  EXPECT_FALSE(game->IsCaught());
  ASSERT_NE(game->GetLevel().Player, nullptr);
  EXPECT_EQ(game->GetLevel().Player->TileX, 0);
  EXPECT_EQ(game->Coins(), 0);
}

// The camera keeps its height while the player is in the air and glides to the floor it
// lands on at 3.5 tiles a second, never past it.
TEST(PlayState, TheCameraHeightWaitsForTheLandingThenEases) {
  PlayWorld w;
  Level level;
  MakeLevel(level, {{"G", "G"}});
  PlaceUnit(level, 0, 0, 2, "player");  // two floors above the grass
  ASSERT_TRUE(level.Save("tutdoor"));
  auto game = w.Start();
  const GameObject* player = game->GetLevel().Player;
  const float* target = game->GetLevel().CameraTarget;
  const float* eye = game->GetLevel().CameraEye;
  EXPECT_FLOAT_EQ(target[2], 2.0f);
  int updates = 0;
  while (!player->Standing && updates < 100) {
    game->Update(0.02f);
    ++updates;
    if (!player->Standing) {
      EXPECT_FLOAT_EQ(target[2], 2.0f) << "in the air, update " << updates;
    }
  }
  ASSERT_TRUE(player->Standing);
  EXPECT_EQ(player->PixelZ, 0);
  EXPECT_GT(updates, 10) << "a fall of two floors takes a while";
  // 0.07 tiles an update of 0.02 s, from the landing on.
  float expected = 2.0f - 0.07f;
  for (int i = 0; i < 40; ++i) {
    EXPECT_NEAR(target[2], expected, 1e-4f) << "update " << i << " after the landing";
    EXPECT_NEAR(eye[2] - target[2], 1.8f, 1e-4f);
    game->Update(0.02f);
    expected = std::max(0.0f, expected - 0.07f);
  }
  EXPECT_FLOAT_EQ(target[2], 0.0f);
}

// Skipping past the last level with N while a climbing step plays its loop stops it: the
// closing screen must not go on with the climbing sound.
TEST(PlayState, LeavingTheLastLevelMidClimbStopsTheClimbSound) {
  PlayWorld w;
  Level level;
  MakeLevel(level, {{"G", "G", "GBB"}});
  PlaceUnit(level, 1, 0, 0, "player");
  ASSERT_TRUE(level.Save("tutdoor"));  // its next level is "done"
  auto game = w.Start();
  w.Run(*game, 0.04f);
  w.Run(*game, 0.02f, {ACTION_MOVE_RIGHT});  // grabs the wall
  w.Run(*game, 0.6f);
  ASSERT_NE(game->GetLevel().Player, nullptr);
  ASSERT_TRUE(game->GetLevel().Player->Floating);
  w.Run(*game, 0.02f, {ACTION_MOVE_UP});
  ASSERT_TRUE(game->GetLevel().Player->Stepping);
  ASSERT_EQ(w.Base.Sound.Log.back(), "Loop Climb");
  w.Run(*game, 0.1f);
  ASSERT_EQ(w.Base.Sound.Log.back(), "Loop Climb") << "still climbing";
  w.PressCode(*game, ScanCode::N);
  EXPECT_EQ(w.Requests.Take(), std::vector<std::string>({"Change GSDone"}));
  EXPECT_EQ(w.Base.Sound.Log.back(), "Stop Climb");
}

// What is drawn over the level in each phase, by the sections' own sizes: the frames'
// corner (3 x 3), the coin (6 x 5) and the trinket (7 x 4) at twice their size.
TEST(PlayState, TheBannersAPlayerSeesInEachPhase) {
  PlayWorld w;
  w.Sections.AddDrawn("GUI.TL", 3, 3);
  w.Sections.AddDrawn("Unit.Coin", 6, 5);
  w.Sections.AddDrawn("Unit.Trinket", 7, 4);
  SaveRow("tutdoor", "done", 2, {1});
  auto game = w.Start();
  // Frame corners and icons of one frame, as "x,y" (icons with their drawn size): every
  // banner's frame first, then the icons.
  auto drawn = [&] {
    w.Renderer.Sections2d.clear();
    game->Render(&w.Renderer);
    std::vector<std::string> out;
    for (const auto& s : w.Renderer.Sections2d) {
      std::string what = s.SectionWidth == 3 ? "frame" : s.SectionWidth == 6 ? "coin" : "trinket";
      if (what != "frame") what += " " + std::to_string(s.Width) + "x" + std::to_string(s.Height);
      out.push_back(what + " " + std::to_string(s.X) + "," + std::to_string(s.Y));
    }
    return out;
  };
  using Lines = std::vector<std::string>;
  // The title enters from the right edge at y 484 (no font here: a box of two units of
  // 64, centred at x 336); the coin counter at (602, 6); no trinket counter yet.
  EXPECT_EQ(drawn(), (Lines{"frame 800,484", "frame 602,6", "coin 12x10 602,6"}));
  w.Run(*game, 1.0f);
  EXPECT_EQ(drawn(), (Lines{"frame 336,484", "frame 602,6", "coin 12x10 602,6"}));
  // It holds 2 s and leaves in 0.5: gone 3 s after the start.
  w.Run(*game, 1.8f);
  EXPECT_FALSE(game->TitleBanner().IsFinished());
  w.Run(*game, 0.3f);
  EXPECT_TRUE(game->TitleBanner().IsFinished());
  EXPECT_EQ(game->TitleBanner().Y(), 484);

  WalkEast(w, *game, 1);
  ASSERT_EQ(game->GetLevel().TrinketsCollected, 1);
  EXPECT_EQ(drawn(), (Lines{"frame -128,484", "frame 6,6", "frame 602,6", "trinket 14x8 6,6",
                            "coin 12x10 602,6"}));
  EXPECT_EQ(game->CoinBanner().Text(), "50");

  WalkEast(w, *game, 1);
  ASSERT_TRUE(game->IsCompleted());
  EXPECT_EQ(game->CompletionBanner().Text(), "Mastered!");
  w.Run(*game, 0.8f);  // in 0.5 s, held 0.5
  EXPECT_EQ(drawn(), (Lines{"frame -128,484", "frame 6,6", "frame 602,6", "frame 336,290",
                            "trinket 14x8 6,6", "coin 12x10 602,6"}));

  // A death message at y 390, over the counters, in a fresh play.
  auto again = w.Start();
  game = std::move(again);
  w.Run(*game, 0.05f);
  Say(game->GetLevel().Player, "You drowned!");
  w.Run(*game, 1.0f);
  EXPECT_EQ(drawn(), (Lines{"frame 336,484", "frame 602,6", "frame 336,390", "coin 12x10 602,6"}));
}

// The level stands still for the whole half second of a quarter turn, then plays on in
// the turned view: Up walks away from the eye, east once it looks from the west.
TEST(PlayState, AQuarterTurnHoldsTheLevelForHalfASecond) {
  PlayWorld w;
  SaveRow("tutdoor", "done", 5);
  auto game = w.Start();
  w.Run(*game, 0.05f);
  const GameObject* player = game->GetLevel().Player;
  w.Press(*game, ACTION_ROTATE_LEFT);
  w.Run(*game, 0.46f, {ACTION_MOVE_UP});
  EXPECT_FALSE(player->Stepping);
  EXPECT_EQ(player->TileX, 0);
  w.Run(*game, 0.1f, {ACTION_MOVE_UP});
  w.Run(*game, 0.3f);
  EXPECT_EQ(player->TileX, 1);
}
