// CGSGame: the play state ("GSGame"): one level at a time along the chain of levels, its
// camera, quarter turns, coins, banners, restarts and the way to the closing screen.
#pragma once

#include <string>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "foundation/MathIterator.h"
#include "game/CaptionBanner.h"
#include "game/Level.h"
#include "game/LevelMesh.h"
#include "gui/OutputEvent.h"

class XRenderer;
class GameObject;

class CGSGame : public GUIGameState<XRenderer>, public EventListener<GUI::OutputEvent> {
 public:
  // The level the chain starts at.
  static constexpr const char* FirstLevel = "tutdoor";

  CGSGame();
  CGSGame(const CGSGame& other);
  ~CGSGame() override;

  ICloneAble* Clone() const override;
  // Plays the level of the "level" parameter (a test play from the editor) or the first.
  void Init() override;
  void Render(XRenderer* renderer) override;
  void Update(float seconds) override;
  // The restart hint follows the Restart binding as it is now.
  void OnResume() override;
  // The level's mesh buffers go back to the renderer.
  void Exit() override;
  // Play reads the keys itself; GUI output events are not used.
  bool ProcessEvent(const GUI::OutputEvent& event) override { return false; }

  // Callbacks of the level and its objects; userData is the state.
  static void AddCoins(void* userData, int amount);
  static void OnCaught(void* userData, const float* position);
  static void OnMessage(void* userData, GameObject* object, const char* text);

  // Read-outs for the drawing and for tests.
  const Level& GetLevel() const { return m_Level; }
  const LevelMesh::Layout& Mesh() const { return m_Mesh; }
  Level& GetLevel() { return m_Level; }
  const std::string& LevelName() const { return m_LevelName; }
  int Coins() const { return m_Coins; }
  int CoinsAtLevelStart() const { return m_CoinsAtLevelStart; }
  bool IsCompleted() const { return m_Completed; }
  bool IsCaught() const { return m_Caught; }
  bool IsSpinning() const { return m_Spinning; }
  bool IsTitleShown() const { return m_TitleShown; }
  bool IsTestPlay() const;
  int ViewRotation() const { return m_ViewRotation; }
  const CaptionBanner& TitleBanner() const { return m_TitleBanner; }
  const CaptionBanner& TrinketBanner() const { return m_TrinketBanner; }
  const CaptionBanner& CoinBanner() const { return m_CoinBanner; }
  const CaptionBanner& CompletionBanner() const { return m_CompletionBanner; }
  const CaptionBanner& MessageBanner() const { return m_MessageBanner; }
  const CaptionBanner& RestartHint() const { return m_RestartHint; }

 private:
  void LoadLevel();
  void NextLevel();
  void AddCoins(int amount);
  void ShowMessage(const std::string& text);
  // Back to the editor in a test play, else to the menu, which names the level and why it
  // could not be played (fault: one of CGSMenu's Fault texts).
  void Leave(const char* fault);
  void BuildRestartHint();
  void RebuildTrinketBanner();

  Level m_Level;
  // The level's mesh in chunks, built as they come into view: a frame draws only what may be
  // seen of a big level, and a load builds only that.
  LevelMesh::Layout m_Mesh;
  float m_CameraHeight = 0.0f;
  bool m_Completed = false;
  bool m_TitleShown = false;
  bool m_Caught = false;
  std::string m_LevelName;
  CaptionBanner m_TitleBanner;
  CaptionBanner m_TrinketBanner;
  CaptionBanner m_CoinBanner;
  CaptionBanner m_CompletionBanner;
  CaptionBanner m_MessageBanner;
  CaptionBanner m_RestartHint;
  bool m_Spinning = false;
  float m_SpinAngle = 0.0f;
  float m_SpinCentre[3] = {0, 0, 0};
  int m_Coins = 0;
  int m_CoinsAtLevelStart = 0;
  int m_ViewRotation = 0;
  math::Iterator::AcceleratingSlowingIterator m_ViewTurn{0.0f, 0.0f, 0.5f, false};
  float m_ViewTurnTime = 0.0f;
};
