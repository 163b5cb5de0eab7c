// The named event queue.
#include "foundation/EventQueue.h"

#include <algorithm>

#include "foundation/Log.h"

EventQueue* EventQueue::Instance() {
  static EventQueue queue;
  return &queue;
}

EventQueue::EventQueue() {
  m_AddListenerId = RegisterEvent("Queue.AddListener");
  m_RemoveListenerId = RegisterEvent("Queue.RemoveListener");
  AddGlobalListener(this);
}

// Runs among the static destructors at exit: it may only use its own members and the log
// helpers, whose settings are never destroyed.
EventQueue::~EventQueue() {
  UnregisterEvent(m_AddListenerId);
  UnregisterEvent(m_RemoveListenerId);
  if (!m_Names.empty()) {
    DebugLog("EventQueue %d Events not unregistered!", static_cast<int>(m_Names.size()));
    for (const auto& entry : m_Names) DebugLog("Event %s", entry.first.c_str());
  }
}

void EventQueue::OnGlobalEvent(const tGlobalEvent& event) {
  auto* listener = reinterpret_cast<IGlobalEventListener*>(event.Param1);
  if (event.Id == m_AddListenerId)
    AddGlobalListener(listener);
  else if (event.Id == m_RemoveListenerId)
    RemoveGlobalListener(listener);
}

int EventQueue::RegisterEvent(const char* name) {
  const std::string key(name ? name : "");
  auto it = m_Names.find(key);
  if (it != m_Names.end()) return it->second;
  m_Names.emplace(key, ++m_Counter);
  return m_Counter;
}

void EventQueue::UnregisterEvent(int id) {
  for (auto it = m_Names.begin(); it != m_Names.end(); ++it) {
    if (it->second == id) {
      m_Names.erase(it);
      return;
    }
  }
}

int EventQueue::GetEventId(const char* name) {
  auto it = m_Names.find(name ? name : "");
  return it == m_Names.end() ? -1 : it->second;
}

bool EventQueue::IsListed(IGlobalEventListener* listener) const {
  return std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
}

void EventQueue::Unlink(IGlobalEventListener* listener) {
  m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void EventQueue::AddGlobalListener(IGlobalEventListener* listener) {
  if (!listener || IsListed(listener)) return;
  if (m_Dispatching) {
    // One pending entry per listener, so it is not appended twice.
    if (std::find(m_PendingAdd.begin(), m_PendingAdd.end(), listener) == m_PendingAdd.end())
      m_PendingAdd.push_back(listener);
    m_Changed = true;
    return;
  }
  m_Listeners.push_back(listener);
}

void EventQueue::RemoveGlobalListener(IGlobalEventListener* listener) {
  if (!listener) return;
  if (m_Dispatching) {
    listener->Removed = true;
    m_PendingRemove.insert(listener);
    m_Changed = true;
    return;
  }
  Unlink(listener);
}

void EventQueue::PostEvent(const char* name, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) {
  int id = GetEventId(name);
  if (id == -1) return;
  tGlobalEvent event("", p1, p2, p3, p4);
  event.Id = id;
  QueueEvent(event);
}

void EventQueue::PostTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                               intptr_t p4) {
  int id = GetEventId(name);
  if (id == -1) {
    DebugLog("Event %s not found (%d Events registered)", name ? name : "", static_cast<int>(m_Names.size()));
    return;
  }
  tGlobalEvent event(text, p1, p2, p3, p4);
  event.Id = id;
  QueueEvent(event);
}

void EventQueue::PostEventRecord(const char* name, const tGlobalEvent& event) {
  int id = GetEventId(name);
  if (id == -1) return;
  tGlobalEvent copy(event);
  copy.Id = id;
  QueueEvent(copy);
}

void EventQueue::QueueEvent(const tGlobalEvent& event) {
  if (m_Dispatching)
    m_PostedDuringCycle.push_back(event);
  else
    m_Pending.push_back(event);
}

void EventQueue::SendEventRecord(const char* name, const tGlobalEvent& event) {
  int id = GetEventId(name);
  if (id == -1) return;
  tGlobalEvent copy(event);
  copy.Id = id;
  DispatchEvent(copy);
}

void EventQueue::SendTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                               intptr_t p4) {
  int id = GetEventId(name);
  if (id == -1) return;
  tGlobalEvent event(text, p1, p2, p3, p4);
  event.Id = id;
  DispatchEvent(event);
}

void EventQueue::DispatchEvent(const tGlobalEvent& event) {
  // Outside a cycle a listener may add or remove listeners at once, so the walk goes over a
  // copy and calls only those still listed. Listeners whose removal is pending in the
  // running cycle are skipped; one removed in an earlier cycle and added again is a member
  // like any other and gets the delivery.
  const ListenerList listeners = m_Listeners;
  for (IGlobalEventListener* listener : listeners) {
    if (m_PendingRemove.count(listener) || !IsListed(listener)) continue;
    listener->OnGlobalEvent(event);
  }
}

void EventQueue::ProcessEvents() {
  // A cycle inside a cycle would deliver the pending events twice.
  if (m_Dispatching) return;
  m_Dispatching = true;
  // The list cannot change during the cycle (changes are deferred), so indices stay valid.
  for (size_t i = 0; i < m_Listeners.size(); ++i) {
    IGlobalEventListener* listener = m_Listeners[i];
    if (m_PendingRemove.count(listener)) continue;
    for (size_t e = 0; e < m_Pending.size(); ++e) {
      listener->OnGlobalEvent(m_Pending[e]);
      if (m_Changed && m_PendingRemove.count(listener)) break;
    }
  }
  m_Pending.clear();
  m_Pending.swap(m_PostedDuringCycle);
  for (IGlobalEventListener* listener : m_PendingAdd) m_Listeners.push_back(listener);
  m_PendingAdd.clear();
  for (IGlobalEventListener* listener : m_PendingRemove) Unlink(listener);
  m_PendingRemove.clear();
  m_Dispatching = false;
  m_Changed = false;
}
