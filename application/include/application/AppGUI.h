// CAppGUI: the GUI root, the GUI loader and the game-state stack as the application drives
// them (the GUI side of CNorvikApp), with the handler of the state requests.
#pragma once

#include <map>
#include <string>

#include "application/GUIGameStateManager.h"
#include "application/NorvikApp.h"
#include "gui/GUILoader.h"

class XRenderer;

// The application owns one and hands it to CNorvikApp::SetGUI. Built after the GUI root
// exists (it takes it on construction), destroyed before the root: the states are popped
// and their screens handed back, then the loader lets go of the tree.
class CAppGUI : public Zor::Gamebase::IAppGUI {
 public:
  using StateManager = GUIGameStateManager<XRenderer>;
  using State = IGameState<XRenderer>;

  CAppGUI();
  CAppGUI(const CAppGUI&) = delete;
  CAppGUI& operator=(const CAppGUI&) = delete;
  ~CAppGUI() override;

  void Attach(CNorvikApp* app) override;
  // The state manager stops listening to the root, and every picture gives back its tiles
  // and forgets the renderer and the framework (the root outlives both).
  void Detach(CNorvikApp* app) override;
  void FixedStepTopState() override;
  void UpdateStates(float elapsedSeconds) override;
  void PopAllStates() override;
  void ActivateAll() override;
  void DeactivateAll() override;
  void OnStateEvent(eStateRequest request, const tGlobalEvent& event) override;
  void Display(XRenderer* renderer, int width, int height) override;
  void SetSize(int width, int height) override;
  void DeleteAllTopLevel() override;
  void InitLoader(Zor::Strings::XMLElement& group, Zor::Database::Table* textTable) override;
  void SetDefaultFont(XFont* font) override;
  void SetDefaultEdgeSection(int index, const XTextureSection& section) override;
  void ForgetRenderer() override;
  // Asks the states from the top down; the first that refuses keeps the game running.
  bool AllowClose() override;

  // The four state requests, as the application applies them at the queue's dispatch.
  void ChangeState(const tGlobalEvent& event);
  void PushState(const tGlobalEvent& event);
  void PopState(const tGlobalEvent& event);
  void PopAnyState(const tGlobalEvent& event);

  // The frame size the game's screens are laid out for (0, 0: none, the GUI works in
  // target pixels). With one, the GUI root's coordinates are that size whatever the back
  // buffer's, and the states draw scaled to fill it.
  void SetLayoutSize(int width, int height);

  // Where the laid-out picture stands in a back buffer of width x height: the largest
  // rectangle of the layout's shape, centred (the whole buffer without a layout size).
  struct tPicture {
    int X, Y, Width, Height;
  };
  tPicture PictureIn(int width, int height) const;

  GUIComponentDisplayer* GetRoot() const { return m_Root; }
  GUI::Loader& GetLoader() { return m_Loader; }
  StateManager& GetStateManager() { return m_StateManager; }
  CNorvikApp* GetApp() const { return m_App; }

 private:
  // The state the event's Param1 carries, null for none: a new state for a change or a push;
  // a pop only compares it with the stack, so a stale address is never followed.
  static State* StateFromParam(intptr_t param);
  // The state factory's object of that name; null when it makes none (or no state).
  static State* CreateState(const std::string& name);
  // The event's parameters, then those of its text (replacing); returns the name.
  static std::string Parameters(const tGlobalEvent& event, State::Params& params);

  GUIComponentDisplayer* m_Root;
  GUI::Loader m_Loader;
  StateManager m_StateManager;
  CNorvikApp* m_App = nullptr;
  int m_LayoutWidth = 0;
  int m_LayoutHeight = 0;

  // The root's target rectangle and the states' 2-D scale and origin for a back buffer of
  // this size.
  void FitLayout(int width, int height);
  // The back buffer outside the picture, black.
  void PaintBars(XRenderer* renderer, int width, int height) const;
};
