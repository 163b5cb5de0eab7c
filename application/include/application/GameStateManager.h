// IGameStateManager: the stack of game states (push, the pops, updates, activation) and its
// state-change callbacks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "application/GameState.h"
#include "foundation/EventListener.h"
#include "foundation/EventQueue.h"
#include "foundation/MemberCallback.h"
#include "foundation/StringUtil.h"
#include "gui/OutputEvent.h"

// The manager owns the states on its stack: a pop deletes the state. Requests from outside
// name a state by address only; an address is compared, never followed, until it is found
// on the stack.
template <class R>
class IGameStateManager : public EventListener<GUI::OutputEvent> {
 public:
  using State = IGameState<R>;
  using Params = std::map<std::string, std::string>;

  // Codes of the state-change callbacks.
  enum : int {
    SC_BEFORE_PUSH = 1,  // before the push
    SC_AFTER_INIT = 2,   // after the pushed state's Init
    SC_BEFORE_POP = 3,   // before the pop
    SC_AFTER_EXIT = 4,   // after the popped state's Exit and "App.StateExited", before deletion
  };
  struct tStateChange {
    int Code = 0;
    State* StatePointer = nullptr;
  };
  using StateChangeCallback = Zor::MemberCallback<void(const tStateChange&)>;

  IGameStateManager() {
    EventQueue* queue = EventQueue::Instance();
    for (int i = 0; i < 5; ++i) m_EventIds[i] = queue->RegisterEvent(kEventNames[i]);
  }
  IGameStateManager(const IGameStateManager&) = delete;
  IGameStateManager& operator=(const IGameStateManager&) = delete;
  // Pops whatever is left, then unregisters the five events.
  ~IGameStateManager() override {
    while (!m_States.empty()) PopAnyState(Params());
    EventQueue* queue = EventQueue::Instance();
    for (int id : m_EventIds)
      if (id > 0) queue->UnregisterEvent(id);
  }

  // A null state does nothing. The top active state is suspended, the state goes on top,
  // is initialised, and "App.StateInitialized" is posted with its name.
  virtual void PushState(State* state) {
    if (!state) return;
    Notify(SC_BEFORE_PUSH, state);
    if (State* top = GetTopActiveState()) top->OnSuspend();
    m_States.push_back(state);
    state->SetManager(this);
    state->Init();
    Notify(SC_AFTER_INIT, state);
    EventQueue::Instance()->PostTextEvent("App.StateInitialized", state->GetName().c_str(), 0, 0, 0, 0);
  }
  // The given state; without one the top active state, or the top state when none is active.
  virtual void PopState(State* state = nullptr) {
    State* target = state ? Find(state) : GetTopActiveState();
    if (!state && !target && !m_States.empty()) target = m_States.back();
    if (state && !target) return;
    if (target) Pop(target);
    ResumeTop(nullptr);
  }
  virtual void PopAllStates() {
    while (!m_States.empty()) PopState(nullptr);
  }
  // The state named by the parameter "State", else the top state.
  virtual void PopAnyState(const Params& params) {
    if (m_States.empty()) return;
    State* target = Named(params);
    if (!target) {
      if (HasNamed(params)) return;
      target = m_States.back();
    }
    Pop(target);
    ResumeTop(nullptr);
  }
  // The given state, else the one named by "State", else the top state; the new top
  // active state resumes with the parameters.
  virtual void PopStateWithParams(const Params& params, State* state = nullptr) {
    if (m_States.empty()) return;
    State* target = nullptr;
    if (state) {
      target = Find(state);
      if (!target) return;
    } else {
      target = Named(params);
      if (!target) {
        if (HasNamed(params)) return;
        target = m_States.back();
      }
    }
    Pop(target);
    ResumeTop(&params);
  }
  // From the top down; a state below one that blocks lower states is covered and gets the
  // elapsed time only when it is inactive or updates while covered, else 0.
  virtual void UpdateStates(float elapsedSeconds) {
    const std::vector<State*> states = m_States;
    bool covered = false;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
      State* s = *it;
      if (!Find(s)) continue;
      if (!covered) {
        // The update may pop the state, which deletes it: then its flag from before counts.
        const bool blocked = s->BlocksLower();
        s->Update(elapsedSeconds);
        if (Find(s) ? s->BlocksLower() : blocked) covered = true;
      } else {
        s->Update((s->IsInactive() || s->UpdatesWhenCovered()) ? elapsedSeconds : 0.0f);
      }
    }
  }
  virtual void DeactivateAll() {
    const std::vector<State*> states = m_States;
    for (State* s : states)
      if (Find(s)) s->OnAppDeactivate();
  }
  virtual void ActivateAll() {
    const std::vector<State*> states = m_States;
    for (State* s : states)
      if (Find(s)) s->OnAppActivate();
  }
  // The top active state's OnGUIEvent; always handled.
  bool ProcessEvent(const GUI::OutputEvent& e) override {
    if (State* top = GetTopActiveState()) top->OnGUIEvent(e);
    return true;
  }

  // The first state from the top whose Inactive flag is clear.
  State* GetTopActiveState() const {
    for (auto it = m_States.rbegin(); it != m_States.rend(); ++it)
      if (!(*it)->IsInactive()) return *it;
    return nullptr;
  }
  // The state on the stack at that address; null when none is.
  State* FindState(intptr_t address) const {
    for (State* s : m_States)
      if (reinterpret_cast<intptr_t>(s) == address) return s;
    return nullptr;
  }
  const std::vector<State*>& GetStates() const { return m_States; }
  int GetEventId(int index) const { return index >= 0 && index < 5 ? m_EventIds[index] : 0; }

  void AddStateChangeCallback(const StateChangeCallback& callback) {
    if (std::find(m_Callbacks.begin(), m_Callbacks.end(), callback) == m_Callbacks.end())
      m_Callbacks.push_back(callback);
  }
  void RemoveStateChangeCallback(const StateChangeCallback& callback) {
    m_Callbacks.erase(std::remove(m_Callbacks.begin(), m_Callbacks.end(), callback), m_Callbacks.end());
  }

  // While one lives, pops do not resume the state below: a change pops and pushes, and the
  // state under the replaced one is suspended once by the push instead.
  class ResumeSuppression {
   public:
    explicit ResumeSuppression(IGameStateManager& manager) : m_Manager(manager) {
      ++m_Manager.m_SuppressResume;
    }
    ~ResumeSuppression() { --m_Manager.m_SuppressResume; }
    ResumeSuppression(const ResumeSuppression&) = delete;
    ResumeSuppression& operator=(const ResumeSuppression&) = delete;

   private:
    IGameStateManager& m_Manager;
  };
  int GetSuppressResume() const { return m_SuppressResume; }

 protected:
  // Not 0 while a ResumeSuppression lives.
  int m_SuppressResume = 0;

  static constexpr const char* kEventNames[5] = {"App.StateInitialized", "App.StateExited",
                                                 "App.StatePushedOnStack",
                                                 "App.StateRemovedFromStack", "App.SendStateParam"};

  State* Find(const State* state) const {
    return FindState(reinterpret_cast<intptr_t>(state));
  }
  static bool HasNamed(const Params& params) {
    auto it = params.find("State");
    return it != params.end() && StringToInt(it->second) != 0;
  }
  // The state whose address the parameter "State" holds (0 counts as none).
  State* Named(const Params& params) const {
    auto it = params.find("State");
    if (it == params.end()) return nullptr;
    const int64_t address = StringToInt(it->second);
    return address != 0 ? FindState(static_cast<intptr_t>(address)) : nullptr;
  }
  void Notify(int code, State* state) {
    tStateChange change;
    change.Code = code;
    change.StatePointer = state;
    const std::vector<StateChangeCallback> callbacks = m_Callbacks;
    for (const StateChangeCallback& callback : callbacks) callback(change);
  }
  void Pop(State* state) {
    Notify(SC_BEFORE_POP, state);
    m_States.erase(std::remove(m_States.begin(), m_States.end(), state), m_States.end());
    state->Exit();
    EventQueue::Instance()->PostTextEvent("App.StateExited", state->GetName().c_str(), 0, 0, 0, 0);
    Notify(SC_AFTER_EXIT, state);
    delete state;
  }
  void ResumeTop(const Params* params) {
    if (m_SuppressResume != 0) return;
    State* top = GetTopActiveState();
    if (!top) return;
    if (params)
      top->OnResumeWithParams(*params);
    else
      top->OnResume();
  }

  int m_EventIds[5] = {};
  // Bottom to top.
  std::vector<State*> m_States;
  std::vector<StateChangeCallback> m_Callbacks;
};
