// IEventProducer and EventProducer: a list of listener objects that typed events are sent to.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/EventListener.h"

template <class T>
class IEventProducer {
 public:
  virtual ~IEventProducer() = default;
  // During a delivery the change waits until the outermost delivery ends.
  virtual void AddListener(IEventListener<T>* listener) = 0;
  virtual void RemoveListener(IEventListener<T>* listener) = 0;
  // During a delivery the delivery also ends after the listener now being called.
  virtual void RemoveAllListeners() = 0;
  // Queues the event with every listener.
  virtual void PostEvent(const T& event) = 0;
  // Delivers at once; true when some listener handled the event.
  virtual bool SendEvent(const T& event) = 0;
  // Has every listener work off its queue.
  virtual void ProcessQueuedEvents() = 0;
};

// Listeners may add and remove listeners, send further events on the same producer or
// delete themselves (removing themselves first) while they are called. The listener list
// changes only when the outermost delivery ends, so a walk never runs over a changed list,
// and a listener whose removal is pending is not called again.
template <class T>
class EventProducer : public IEventProducer<T> {
 public:
  using Listener = IEventListener<T>;

  EventProducer() = default;
  // Components are cloned by copy. Listeners joined the original and leave only the
  // original, so a copy starts without listeners and idle, and assignment keeps the
  // target's own list.
  EventProducer(const EventProducer&) : IEventProducer<T>() {}
  EventProducer& operator=(const EventProducer&) { return *this; }
  ~EventProducer() override {
    if (m_Destroyed) *m_Destroyed = true;
  }

  void AddListener(Listener* listener) override {
    if (!listener || Contains(m_Listeners, listener)) return;
    if (m_Depth > 0) {
      if (!Contains(m_PendingAdd, listener)) m_PendingAdd.push_back(listener);
      m_Changed = true;
      return;
    }
    m_Listeners.push_back(listener);
  }

  void RemoveListener(Listener* listener) override {
    if (m_Depth > 0) {
      // A listener that is only waiting to be added never joins.
      auto pending = std::find(m_PendingAdd.begin(), m_PendingAdd.end(), listener);
      if (pending != m_PendingAdd.end()) {
        m_PendingAdd.erase(pending);
        m_Changed = true;
      }
      if (Contains(m_Listeners, listener) && !Contains(m_PendingRemove, listener)) {
        m_PendingRemove.push_back(listener);
        m_Changed = true;
      }
      return;
    }
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
  }

  void RemoveAllListeners() override {
    if (m_Depth > 0) {
      for (Listener* listener : m_Listeners)
        if (!Contains(m_PendingRemove, listener)) m_PendingRemove.push_back(listener);
      m_PendingAdd.clear();
      m_Changed = true;
      m_Stop = true;
      return;
    }
    m_Listeners.clear();
  }

  void PostEvent(const T& event) override {
    Deliver([&](Listener* listener) {
      listener->QueueEvent(event);
      return false;
    });
  }

  bool SendEvent(const T& event) override {
    return Deliver([&](Listener* listener) { return listener->ProcessEvent(event); });
  }

  void ProcessQueuedEvents() override {
    Deliver([](Listener* listener) {
      listener->ProcessQueuedEvents();
      return false;
    });
  }

 private:
  static bool Contains(const std::vector<Listener*>& list, Listener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
  }

  // Calls each listener in list order; true when some call returned true.
  template <class Call>
  bool Deliver(Call call) {
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    ++m_Depth;
    bool handled = false;
    for (size_t i = 0; i < m_Listeners.size(); ++i) {
      Listener* listener = m_Listeners[i];
      if (Contains(m_PendingRemove, listener)) continue;
      if (call(listener)) handled = true;
      // The producer itself was deleted by the listener.
      if (destroyed) {
        if (outer) *outer = true;
        return handled;
      }
      if (m_Stop) break;
    }
    --m_Depth;
    m_Stop = false;
    m_Destroyed = outer;
    if (m_Depth == 0 && m_Changed) ApplyPending();
    return handled;
  }

  void ApplyPending() {
    // Pending listeners are merged by address in one walk over the list: each goes before
    // the first listener, from where the walk stands, whose address is greater.
    size_t at = 0;
    for (Listener* listener : m_PendingAdd) {
      while (at < m_Listeners.size() && !std::less<Listener*>()(listener, m_Listeners[at])) ++at;
      m_Listeners.insert(m_Listeners.begin() + static_cast<std::ptrdiff_t>(at), listener);
      ++at;
    }
    m_PendingAdd.clear();
    for (Listener* listener : m_PendingRemove)
      m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
    m_PendingRemove.clear();
    m_Changed = false;
  }

  std::vector<Listener*> m_Listeners;
  std::vector<Listener*> m_PendingAdd;
  std::vector<Listener*> m_PendingRemove;
  bool m_Changed = false;
  bool m_Stop = false;
  int m_Depth = 0;
  // Points at a flag of the innermost running delivery, set when the producer is destroyed.
  bool* m_Destroyed = nullptr;
};
