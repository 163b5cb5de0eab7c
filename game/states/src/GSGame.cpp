// The play state: loads levels along the chain, runs them, follows the player with the
// camera and shows the banners.
#include "GSGame.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "application/GameStateManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringFormat.h"
#include "framework/CloneFactory.h"
#include "game/GSMenu.h"
#include "game/GameMusic.h"
#include "game/GameObject.h"
#include "game/GameServices.h"
#include "game/LevelCamera.h"
#include "game/LevelMesh.h"
#include "game/Player.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

namespace {

// Seconds into a quarter turn at which the sprites take the new view rotation.
constexpr float kViewRotationCue = 0.25f;

const ClassRegistration<CGSGame> kRegistration(CCloneFactory::Instance(), "GSGame");

std::string Number(int n) { return StringFormat("%1%").Arg(n).Str(); }

}  // namespace

CGSGame::CGSGame() = default;

CGSGame::CGSGame(const CGSGame& other)
    : GUIGameState<XRenderer>(other), EventListener<GUI::OutputEvent>(other) {}

ICloneAble* CGSGame::Clone() const { return kRegistration.Clone(*this); }

bool CGSGame::IsTestPlay() const { return GetParams().count("level") != 0; }

void CGSGame::Init() {
  m_LevelName = FirstLevel;
  m_Completed = m_TitleShown = m_Caught = m_Spinning = false;
  m_Coins = m_CoinsAtLevelStart = 0;
  m_ViewTurnTime = 0.0f;
  auto level = GetParams().find("level");
  if (level != GetParams().end()) m_LevelName = level->second;
  BuildRestartHint();
  GameMusic::Play("ingame");
  // So short that the first update finishes it and places the camera.
  m_ViewTurn.Loop = false;
  m_ViewTurn.Duration = 0.000001f;
  m_ViewTurn.Start = m_ViewTurn.End = 0.0f;
  m_ViewTurn.Reset();
  m_Level.UserData = this;
  m_Level.OnCoins = &CGSGame::AddCoins;
  LoadLevel();
}

CGSGame::~CGSGame() { LevelMesh::Release(m_Mesh); }

void CGSGame::Exit() {
  LevelMesh::Release(m_Mesh);
  LevelMesh::Release(m_Level);
}

void CGSGame::OnResume() {
  BuildRestartHint();
  DebugLog("GSGame: level %s resumed", m_LevelName.c_str());
}

void CGSGame::BuildRestartHint() {
  std::string key;
  if (XInputDevice* input = GameServices::Input()) {
    const char* name = input->GetKeyName(int(GameServices::GetKeyBinding(ACTION_RESTART)));
    if (name) key = name;
  }
  m_RestartHint = CaptionBanner(key + " to restart", 560, false, false, 600, 0.5f);
}

void CGSGame::RebuildTrinketBanner() {
  m_TrinketBanner = CaptionBanner(Number(m_Level.TrinketsCollected), "Unit.Trinket", 6);
}

void CGSGame::Leave(const char* fault) {
  if (IsTestPlay()) {
    PopState();
    return;
  }
  // The menu names the level that stopped the run; a state text cannot carry the brackets
  // and commas of its own syntax, which level names never hold anyway.
  std::string name = m_LevelName;
  for (char& c : name)
    if (c == '(' || c == ')' || c == ',' || c == '=') c = '?';
  ChangeState(std::string("GSMenu( ") + CGSMenu::LevelParam + "=" + name + ", " +
              CGSMenu::FaultParam + "=" + fault + " )");
}

void CGSGame::LoadLevel() {
  m_Completed = m_TitleShown = m_Caught = m_Spinning = false;
  m_SpinAngle = 0.0f;
  // A restart or a skip in the middle of a climb must not leave the loop playing.
  GameServices::StopSound("Climb");
  // A file that does not load leaves the level as it was: play leaves it standing.
  const bool loaded = m_Level.Load(m_LevelName);
  if (loaded) {
    m_Level.SpawnObjects();
    m_Mesh.OnSight = true;
    LevelMesh::Build(m_Level, m_Mesh);
  }
  if (!loaded || !m_Level.Player) {
    const char* fault = CGSMenu::FaultNoPlayer;
    if (!loaded || m_Level.Width == 0) {
      DebugWarning("Level \"%s\" could not be loaded", m_LevelName.c_str());
      // A name the level refuses cannot be a level file either.
      const std::string path = AppPath("data/%s.dat", m_LevelName.c_str());
      const bool there = Level::IsValidName(m_LevelName) &&
                         GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
      fault = there ? CGSMenu::FaultUnreadable : CGSMenu::FaultMissing;
    }
    DebugWarning("Level without player!");
    Leave(fault);
    return;
  }
  m_Coins = m_CoinsAtLevelStart;
  for (GameObject* object : m_Level.Objects) {
    object->CaughtUserData = this;
    object->OnCaught = &CGSGame::OnCaught;
    object->MessageUserData = this;
    object->OnMessage = &CGSGame::OnMessage;
  }
  const GameObject& player = *m_Level.Player;
  m_CameraHeight = LevelCamera::ToTiles(player.PixelZ);
  m_ViewRotation = 0;
  m_Level.ViewRotation = 0;
  LevelCamera camera(m_Level);
  camera.Turn(0.0f);
  camera.Target(player);
  camera.PlaceEye();
  // What can be seen from the start is built with the load; the rest as it comes into view.
  LevelMesh::BuildInView(m_Level, m_Mesh);
  m_TitleBanner = CaptionBanner(m_Level.Title, 484, true, true, CaptionBanner::Centred, 2.0f);
  m_CoinBanner = CaptionBanner(Number(m_Coins), "Unit.Coin", 602);
  RebuildTrinketBanner();
  m_TitleShown = true;
  DebugLog("GSGame: level %s started with %d coins", m_LevelName.c_str(), m_Coins);
}

void CGSGame::NextLevel() {
  m_Completed = false;
  if (m_Level.NextLevel == "done") {
    GameServices::StopSound("Climb");
    // A test play goes back to the editor it came from, not to the closing screen above it.
    if (IsTestPlay())
      PopState();
    else
      ChangeState("GSDone");
    return;
  }
  m_LevelName = m_Level.NextLevel;
  LoadLevel();
}

void CGSGame::Update(float seconds) {
  if (GetManager() && GetManager()->GetTopActiveState() != this) return;
  if (IsLeaving()) return;

  if (GameServices::IsActionPressed(ACTION_MENU)) {
    if (IsTestPlay())
      PopState();
    else
      PushState("GSOptions");
    return;
  }
  if (GameServices::IsActionPressed(ACTION_RESTART)) {
    LoadLevel();
    return;
  }
  if (m_TitleShown) m_TitleBanner.Update(seconds);
  if (m_Caught) {
    m_MessageBanner.Update(seconds);
    if (m_MessageBanner.IsFinished()) {
      LoadLevel();
      return;
    }
  }
  if (m_Spinning) {
    m_SpinAngle += seconds * 45.0f;
    for (int i = 0; i < 3; ++i) m_Level.CameraTarget[i] = m_SpinCentre[i];
    LevelCamera camera(m_Level);
    camera.Turn(m_SpinAngle);
    camera.PlaceEye();
    return;
  }
  if (!m_ViewTurn.IsFinished()) {
    LevelCamera camera(m_Level);
    camera.Turn(m_ViewTurn.Advance(seconds));
    if (const GameObject* player = m_Level.Player) camera.Target(*player);
    camera.PlaceEye();
    if (m_ViewTurnTime < kViewRotationCue && m_ViewTurnTime + seconds >= kViewRotationCue) {
      m_Level.ApplyViewRotation();
      Player* player = dynamic_cast<Player*>(m_Level.Player);
      if (player && player->Clinging) player->ShowClimbAnimation();
    }
    m_ViewTurnTime += seconds;
    return;
  }
  if (m_Completed) {
    m_CompletionBanner.Update(seconds);
    if (m_CompletionBanner.IsFinished()) NextLevel();
    return;
  }
  const bool left = GameServices::IsActionPressed(ACTION_ROTATE_LEFT);
  if (left || GameServices::IsActionPressed(ACTION_ROTATE_RIGHT)) {
    const int step = left ? 1 : -1;
    m_ViewTurn.Start = m_ViewRotation * 90.0f;
    m_ViewTurn.End = (m_ViewRotation + step) * 90.0f;
    m_ViewTurn.Duration = 0.5f;
    m_ViewTurn.Reset();
    m_ViewRotation = (m_ViewRotation + (left ? 1 : 3)) % 4;
    m_ViewTurnTime = 0.0f;
    m_Level.ViewRotation = m_ViewRotation;
    return;
  }
  if (XInputDevice* input = GameServices::Input()) {
    if (input->IsKeyPressed(ScanCode::N)) {
      NextLevel();
      return;
    }
  }

  m_Level.Update(seconds);

  if (!m_Completed && !m_Caught && m_Level.Player) {
    const GameObject& player = *m_Level.Player;
    if (player.Standing) m_CameraHeight = LevelCamera::ToTiles(player.PixelZ);
    float& z = m_Level.CameraTarget[2];
    const float step = 3.5f * seconds;
    if (z < m_CameraHeight)
      z = std::min(z + step, m_CameraHeight);
    else
      z = std::max(z - step, m_CameraHeight);
    m_Level.CameraTarget[0] = LevelCamera::ToTiles(player.PixelX);
    m_Level.CameraTarget[1] = LevelCamera::ToTiles(player.PixelY);
    LevelCamera(m_Level).PlaceEye();
  }
  // A death or capture that came first in this frame wins: the level restarts unrewarded.
  if (m_Level.ExitReached && !m_Caught) {
    m_Level.Player = nullptr;
    if (!m_Completed) {
      m_Completed = true;
      GameServices::StopSound("Climb");
      const bool mastered = m_Level.TrinketsCollected == m_Level.TrinketTotal;
      m_CompletionBanner = CaptionBanner(mastered ? "Mastered!" : "Completed!", 290, true, true,
                                         CaptionBanner::Centred, 0.5f);
      AddCoins(mastered ? 500 : 300);
      m_CoinsAtLevelStart = m_Coins;
      DebugLog("GSGame: level %s %s, %d coins", m_LevelName.c_str(),
               mastered ? "mastered" : "completed", m_Coins);
    }
  }
  // Rebuilt on a change only: a banner measures its text through the asset loader.
  if (m_TrinketBanner.Text() != Number(m_Level.TrinketsCollected)) RebuildTrinketBanner();
}

void CGSGame::AddCoins(int amount) {
  m_Coins += amount;
  m_CoinBanner = CaptionBanner(Number(m_Coins), "Unit.Coin", 602);
}

void CGSGame::ShowMessage(const std::string& text) {
  DebugLog("GSGame: %s", text.c_str());
  m_Caught = true;
  m_MessageBanner = CaptionBanner(text, 390, true, true, CaptionBanner::Centred, 2.0f);
}

void CGSGame::AddCoins(void* userData, int amount) {
  static_cast<CGSGame*>(userData)->AddCoins(amount);
}

void CGSGame::OnCaught(void* userData, const float* position) {
  CGSGame* game = static_cast<CGSGame*>(userData);
  // Once the door is reached the level is won; a guard seeing the player in the same
  // frame must not restart it with the bonus already banked.
  if (game->m_Spinning || game->m_Level.ExitReached || game->m_Completed) return;
  game->m_Spinning = true;
  GameServices::StopSound("Climb");
  for (int i = 0; i < 3; ++i) game->m_SpinCentre[i] = LevelCamera::ToTiles(position[i]);
  game->m_SpinAngle = 0.0f;
  game->ShowMessage("You got caught!");
}

void CGSGame::OnMessage(void* userData, GameObject* object, const char* text) {
  CGSGame* game = static_cast<CGSGame*>(userData);
  if (!object || object->Type != "player" || !text) return;
  if (game->m_Level.ExitReached || game->m_Completed) return;
  game->ShowMessage(text);
}

void CGSGame::Render(XRenderer* renderer) {
  if (!renderer) return;
  LevelMesh::Render(m_Level, renderer, &m_Mesh);
  // The banners lie apart: the counters share the top row, the title, "Completed!" and the
  // messages have rows of their own.
  CaptionBanner::DrawApart(renderer, {m_TitleShown ? &m_TitleBanner : nullptr,
                                      m_Level.TrinketsCollected > 0 ? &m_TrinketBanner : nullptr,
                                      &m_CoinBanner, m_Completed ? &m_CompletionBanner : nullptr,
                                      m_Caught ? &m_MessageBanner : nullptr});
}
