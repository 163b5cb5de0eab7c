// GUIGameStateManager: the state stack that gives every state a GUI "Screen" component,
// through whose custom drawing the state is rendered.
#pragma once

#include <map>

#include "application/GameStateManager.h"
#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "framework/RenderFrame.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"

template <class R>
class GUIGameStateManager : public IGameStateManager<R> {
 public:
  using Base = IGameStateManager<R>;
  using State = typename Base::State;
  using tStateChange = typename Base::tStateChange;

  GUIGameStateManager() {
    this->AddStateChangeCallback(
        typename Base::StateChangeCallback(this, &GUIGameStateManager::OnStateChange));
  }
  // Pops what is left while the screens can still be handed back, then lets go of the GUI
  // root.
  ~GUIGameStateManager() override {
    while (!this->m_States.empty()) this->PopAnyState(typename Base::Params());
    this->RemoveStateChangeCallback(
        typename Base::StateChangeCallback(this, &GUIGameStateManager::OnStateChange));
    if (GUIComponentDisplayer* root = Root()) root->RemoveListener(this);
  }

  // The "GUI" service; null without one.
  static GUIComponentDisplayer* Root() {
    return dynamic_cast<GUIComponentDisplayer*>(Zor::Service::Environment::Instance()->GetService("GUI"));
  }

  void OnStateChange(const tStateChange& change) {
    GUIComponentDisplayer* root = Root();
    auto* state = dynamic_cast<GUIGameState<R>*>(change.StatePointer);
    if (!root || !state) return;
    switch (change.Code) {
      case Base::SC_BEFORE_PUSH:
        if (!state->GetScreen()) {
          if (GUIComponent* screen = CreateScreen(root)) {
            state->SetScreen(screen);
            m_Screens[state] = screen;
          }
        }
        break;
      case Base::SC_AFTER_INIT: {
        bool replaced = false;
        auto remembered = m_Screens.find(state);
        if (remembered != m_Screens.end()) {
          if (remembered->second != state->GetScreen()) {
            // The state made a screen of its own in Init: the one made for it goes.
            DeleteScreen(root, remembered->second);
            replaced = true;
          }
          m_Screens.erase(remembered);
        }
        if (!state->GetScreen()) state->SetScreen(CreateScreen(root));
        GUIComponent* screen = state->GetScreen();
        if (!screen) return;
        screen->ModifyFlags(CFT_CUSTOM_DRAW, 0);
        screen->AddEventHandler(OET_CUSTOM_DRAW, static_cast<IGameState<R>*>(state),
                                &IGameState<R>::OnScreenDraw);
        if (replaced && !screen->GetParent()) root->Add(screen);
        if (GUI::Component* focused = FindFocused(screen)) root->SetFocus(focused);
        break;
      }
      case Base::SC_AFTER_EXIT: {
        m_Screens.erase(state);
        if (GUIComponent* screen = state->GetScreen()) {
          // The state is deleted next while the screen lives on until the root's pending
          // deletions run: its drawing must no longer reach the state.
          screen->RemoveEventHandler(
              OET_CUSTOM_DRAW,
              GUI::Component::Handler(static_cast<IGameState<R>*>(state), &IGameState<R>::OnScreenDraw));
          DeleteScreen(root, screen);
        }
        state->SetScreen(nullptr);
        break;
      }
      default:
        break;
    }
  }

  // The screen's OET_CUSTOM_DRAW: the state renders with the renderer of the draw record.
  // Its screen-space drawing is scaled by the manager's state scale.
  static void DrawState(IGameState<R>* state, const GUI::OutputEvent& e) {
    const GUI::tDrawInfo* info = GUI::FromParam<const GUI::tDrawInfo>(e.Param1);
    if (!state || !info || !info->Renderer) return;
    auto* manager = dynamic_cast<GUIGameStateManager*>(state->GetManager());
    if (manager) manager->Begin2dScale(info->Renderer);
    state->Render(info->Renderer);
    if (manager) manager->End2dScale(info->Renderer);
  }

  // The factors by which the states' screen-space drawing fills its picture in the back
  // buffer (the screens are laid out for a fixed frame size), and where that picture's
  // top-left corner lies (target pixels).
  void SetStateScale(float x, float y) {
    m_ScaleX = x;
    m_ScaleY = y;
  }
  void SetStateOrigin(float x, float y) {
    m_OriginX = x;
    m_OriginY = y;
  }
  void Begin2dScale(R* renderer) const {
    if (!renderer) return;
    renderer->Set2dScale(m_ScaleX, m_ScaleY);
    renderer->Set2dOrigin(m_OriginX, m_OriginY);
  }
  void End2dScale(R* renderer) const {
    if (!renderer) return;
    renderer->Set2dScale(1.0f, 1.0f);
    renderer->Set2dOrigin(0.0f, 0.0f);
  }

  // The screen a state on this stack is drawn through; null for a state without one or one
  // that is not on the stack.
  GUIComponent* ScreenOf(const State* state) const {
    State* listed = this->Find(state);
    auto* guiState = dynamic_cast<GUIGameState<R>*>(listed);
    return guiState ? guiState->GetScreen() : nullptr;
  }

  // Screens made before a push, until the pushed state's Init is done.
  const std::map<State*, GUIComponent*>& GetRememberedScreens() const { return m_Screens; }

 private:
  // A "Screen" sized to the frame (in GUI coordinates) and added to the root; null, with
  // the error line, when the class is not registered.
  static GUIComponent* CreateScreen(GUIComponentDisplayer* root) {
    ICloneAble* object = root->Create("Screen");
    auto* screen = dynamic_cast<GUIComponent*>(object);
    if (!screen) {
      delete object;
      DebugError("Screen is not a registered GUI class (add GUIScreen to project!)");
      return nullptr;
    }
    // "WindowFrame" is registered through its IRenderFrame part.
    if (auto* frame = dynamic_cast<Zor::IRenderFrame*>(
            Zor::Service::Environment::Instance()->GetService("WindowFrame"))) {
      // The GUI's own area: its virtual size where it has one (the bars beside a picture of
      // another shape than the frame's are no part of it), else the frame.
      GUI::tPoint size = root->GetVirtualSize();
      if (size.x == 0 || size.y == 0)
        root->ScreenToVirtual(size, GUI::tPoint{frame->GetWidth(), frame->GetHeight()});
      screen->SetSize(size.x, size.y);
    }
    // Added also without a frame, so that the root owns it and its pop can delete it.
    root->Add(screen);
    return screen;
  }

  // Deferred deletion by whoever holds the screen; a screen nobody holds goes at once.
  static void DeleteScreen(GUIComponentDisplayer* root, GUIComponent* screen) {
    if (GUI::ComponentContainer* parent = screen->GetParent())
      parent->Delete(screen);
    else
      delete screen;
    (void)root;
  }

  static GUI::Component* FindFocused(GUI::ComponentContainer* c) {
    for (GUI::Component* child : c->GetChildren()) {
      if (child->GetFlags() & CFT_DELETED) continue;
      if (child->GetFlags() & CFT_FOCUSED) return child;
      if (GUI::Component* inner = FindFocused(child)) return inner;
    }
    return nullptr;
  }

  std::map<State*, GUIComponent*> m_Screens;
  float m_ScaleX = 1.0f;
  float m_ScaleY = 1.0f;
  float m_OriginX = 0.0f;
  float m_OriginY = 0.0f;
};

template <class R>
void IGameState<R>::OnScreenDraw(const GUI::OutputEvent& e) {
  GUIGameStateManager<R>::DrawState(this, e);
}
