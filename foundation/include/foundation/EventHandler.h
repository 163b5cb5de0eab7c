// IEventHandler and EventHandler: typed events delivered to object-and-member-function entries.
#pragma once

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "foundation/MemberCallback.h"

// An object and its member function taking the event; equal when both parts are equal.
template <class T>
using EventHandlerCallback = Zor::MemberCallback<void(const T&)>;

template <class T>
class IEventHandler {
 public:
  virtual ~IEventHandler() = default;
  // During a delivery the change waits until the outermost delivery ends.
  virtual void AddHandler(EventHandlerCallback<T> handler) = 0;
  virtual void RemoveHandler(EventHandlerCallback<T> handler) = 0;
  // During a delivery the delivery also ends after the entry now being called.
  virtual void RemoveAllHandlers() = 0;
  // Keeps a copy of the event for ProcessQueuedEvents.
  virtual void QueueEvent(const T& event) = 0;
  // Delivers at once to every entry; always false.
  virtual bool SendEvent(const T& event) = 0;
  // Delivers every queued event, in order, to every entry.
  virtual void ProcessQueuedEvents() = 0;
};

// The same deferral rules as EventProducer: the entry list changes only when the outermost
// delivery ends, and an entry whose removal is pending is not called again.
template <class T>
class EventHandler : public IEventHandler<T> {
 public:
  using Callback = EventHandlerCallback<T>;

  EventHandler() = default;
  // Entries were registered with the original and are removed from the original only, so
  // a copy starts without entries or queued events, and assignment keeps the target's own.
  EventHandler(const EventHandler&) : IEventHandler<T>() {}
  EventHandler& operator=(const EventHandler&) { return *this; }
  ~EventHandler() override {
    if (m_Destroyed) *m_Destroyed = true;
  }

  void AddHandler(Callback handler) override {
    if (Contains(m_Handlers, handler)) return;
    if (m_Depth > 0) {
      if (!Contains(m_PendingAdd, handler)) m_PendingAdd.push_back(handler);
      m_Changed = true;
      return;
    }
    m_Handlers.push_back(handler);
  }

  void RemoveHandler(Callback handler) override {
    if (m_Depth > 0) {
      // An entry that is only waiting to be added never joins.
      auto pending = std::find(m_PendingAdd.begin(), m_PendingAdd.end(), handler);
      if (pending != m_PendingAdd.end()) {
        m_PendingAdd.erase(pending);
        m_Changed = true;
      }
      if (Contains(m_Handlers, handler) && !Contains(m_PendingRemove, handler)) {
        m_PendingRemove.push_back(handler);
        m_Changed = true;
      }
      return;
    }
    m_Handlers.erase(std::remove(m_Handlers.begin(), m_Handlers.end(), handler), m_Handlers.end());
  }

  void RemoveAllHandlers() override {
    if (m_Depth > 0) {
      for (const Callback& handler : m_Handlers)
        if (!Contains(m_PendingRemove, handler)) m_PendingRemove.push_back(handler);
      m_PendingAdd.clear();
      m_Changed = true;
      m_Stop = true;
      return;
    }
    m_Handlers.clear();
  }

  void QueueEvent(const T& event) override { m_Queue.push_back(event); }

  bool SendEvent(const T& event) override {
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    ++m_Depth;
    if (!Deliver(event, destroyed, outer)) return false;
    End(outer);
    return false;
  }

  void ProcessQueuedEvents() override {
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    ++m_Depth;
    while (!m_Queue.empty()) {
      // Taken off before the calls, so a nested walk does not deliver it again; events
      // queued meanwhile are appended and reached by this walk.
      T event(std::move(m_Queue.front()));
      m_Queue.pop_front();
      if (!Deliver(event, destroyed, outer)) return;
    }
    End(outer);
  }

 private:
  static bool Contains(const std::vector<Callback>& list, const Callback& handler) {
    return std::find(list.begin(), list.end(), handler) != list.end();
  }

  void End(bool* outer) {
    --m_Depth;
    m_Destroyed = outer;
    if (m_Depth == 0 && m_Changed) ApplyPending();
  }

  // One walk over the entries; false when an entry destroyed the handler, which must then
  // not be touched any more (the flag of the enclosing delivery is set instead).
  bool Deliver(const T& event, const bool& destroyed, bool* outer) {
    for (size_t i = 0; i < m_Handlers.size(); ++i) {
      // A copy: the call may outlive the entry it came from.
      Callback handler = m_Handlers[i];
      if (Contains(m_PendingRemove, handler)) continue;
      handler(event);
      if (destroyed) {
        if (outer) *outer = true;
        return false;
      }
      if (m_Stop) break;
    }
    m_Stop = false;
    return true;
  }

  void ApplyPending() {
    // Pending entries are merged by object address, then function, in one walk over the
    // list: each goes before the first entry, from where the walk stands, that is greater.
    size_t at = 0;
    for (const Callback& handler : m_PendingAdd) {
      while (at < m_Handlers.size() && !(handler < m_Handlers[at])) ++at;
      m_Handlers.insert(m_Handlers.begin() + static_cast<std::ptrdiff_t>(at), handler);
      ++at;
    }
    m_PendingAdd.clear();
    for (const Callback& handler : m_PendingRemove)
      m_Handlers.erase(std::remove(m_Handlers.begin(), m_Handlers.end(), handler), m_Handlers.end());
    m_PendingRemove.clear();
    m_Changed = false;
  }

  std::deque<T> m_Queue;
  std::vector<Callback> m_Handlers;
  std::vector<Callback> m_PendingAdd;
  std::vector<Callback> m_PendingRemove;
  bool m_Changed = false;
  bool m_Stop = false;
  int m_Depth = 0;
  // Points at a flag of the innermost running delivery, set when the handler is destroyed.
  bool* m_Destroyed = nullptr;
};
