// IGameState and GUIGameState: a screen of the game on the state stack, and its requests to
// change, push and pop states through the event queue.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/EventQueue.h"
#include "foundation/StringFormat.h"
#include "framework/ICloneAble.h"
#include "gui/OutputEvent.h"

class GUIComponent;

template <class R>
class IGameStateManager;

// The state events carry a state as its IGameState<R>* (Param1) or as the decimal text of
// that pointer ("OldState", "State"), always with every bit of a 64-bit address.
template <class R>
class IGameState : public ICloneAble {
 public:
  using Params = std::map<std::string, std::string>;

  IGameState() = default;
  IGameState(const IGameState& other)
      : ICloneAble(other),
        m_Leaving(other.m_Leaving),
        m_Manager(other.m_Manager),
        m_Params(other.m_Params),
        m_BlocksLower(other.m_BlocksLower),
        m_Inactive(other.m_Inactive),
        m_UpdateWhenCovered(other.m_UpdateWhenCovered) {}
  IGameState& operator=(const IGameState&) = delete;
  ~IGameState() override = default;

  // Operations in this order.
  ICloneAble* Clone() const override = 0;
  // After the push, before "App.StateInitialized".
  virtual void Init() {}
  // During the pop, before "App.StateExited"; the state is deleted afterwards.
  virtual void Exit() {}
  virtual void Render(R* renderer) = 0;
  virtual void Update(float elapsedSeconds) {}
  virtual void FixedStep() {}
  // Another state was pushed above this one.
  virtual void OnSuspend() {}
  // This state is on top again after a pop that carried parameters.
  virtual void OnResumeWithParams(const Params& params) { OnResume(); }
  virtual void OnResume() {}
  virtual void OnAppDeactivate() {}
  virtual void OnAppActivate() {}
  // The GUI root's output events while this is the top active state; true when handled.
  virtual bool OnGUIEvent(const GUI::OutputEvent& e) { return false; }
  // The window is asked to close (its close box, Alt+F4, WM_CLOSE): false keeps the game
  // running, the state having told the player why.
  virtual bool OnCloseRequest() { return true; }

  // The state's address as the state events write it.
  std::string AddressText() const {
    return StringFormat("%1%")
        .Arg(static_cast<int64_t>(reinterpret_cast<intptr_t>(static_cast<const IGameState*>(this))))
        .Str();
  }

  // The handler the state manager gives the screen's OET_CUSTOM_DRAW (defined with the
  // manager): Render with the renderer of the draw record.
  void OnScreenDraw(const GUI::OutputEvent& e);

  bool IsLeaving() const { return m_Leaving; }
  IGameStateManager<R>* GetManager() const { return m_Manager; }
  void SetManager(IGameStateManager<R>* manager) { m_Manager = manager; }
  Params& GetParams() { return m_Params; }
  const Params& GetParams() const { return m_Params; }
  void SetParams(const Params& params) { m_Params = params; }
  bool BlocksLower() const { return m_BlocksLower; }
  bool IsInactive() const { return m_Inactive; }
  bool UpdatesWhenCovered() const { return m_UpdateWhenCovered; }

 protected:
  // Set by the first change or pop request, so that a state asks for at most one.
  bool m_Leaving = false;
  IGameStateManager<R>* m_Manager = nullptr;
  Params m_Params;
  bool m_BlocksLower = true;
  bool m_Inactive = false;
  bool m_UpdateWhenCovered = true;
};

// A state drawn through its GUI screen, which the state manager gives it at the push.
template <class R>
class GUIGameState : public IGameState<R> {
 public:
  using Params = typename IGameState<R>::Params;

  GUIGameState() = default;
  GUIGameState(const GUIGameState& other) : IGameState<R>(other), m_Screen(nullptr) {}
  ~GUIGameState() override = default;

  // Replaces this state by the named one ("Name( key=value, ... )" allowed): posts
  // "App.ChangeState" with "OldState" = this state's address. Only the first request.
  void ChangeState(const std::string& name) {
    if (this->m_Leaving) return;
    this->m_Leaving = true;
    tGlobalEvent e(name.c_str());
    e.Params["OldState"] = this->AddressText();
    Queue("App.ChangeState", e);
  }
  // Posts "App.PushState" with the name and the parameters.
  static void PushState(const std::string& name, const Params& params = Params()) {
    tGlobalEvent e(name.c_str());
    e.Params = params;
    Queue("App.PushState", e);
  }
  // Posts "App.PopState" for this state. Only the first request.
  void PopState() {
    if (this->m_Leaving) return;
    this->m_Leaving = true;
    tGlobalEvent e("", reinterpret_cast<intptr_t>(static_cast<IGameState<R>*>(this)));
    Queue("App.PopState", e);
  }

  GUIComponent* GetScreen() const { return m_Screen; }
  void SetScreen(GUIComponent* screen) { m_Screen = screen; }

 protected:
  // Takes effect at the queue's next dispatch; nothing while the application has not
  // registered the event.
  static void Queue(const char* name, tGlobalEvent& e) {
    EventQueue* queue = EventQueue::Instance();
    e.Id = queue->GetEventId(name);
    if (e.Id > 0) queue->QueueEvent(e);
  }

  GUIComponent* m_Screen = nullptr;
};
