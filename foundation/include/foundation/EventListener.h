// IEventListener and EventListener: the receiving side of typed in-process events.
#pragma once

#include <deque>
#include <utility>

template <class T>
class IEventListener {
 public:
  virtual ~IEventListener() = default;
  // Keeps a copy of the event for ProcessQueuedEvents.
  virtual void QueueEvent(const T& event) = 0;
  // Implemented by the class that listens; true means the event was handled.
  virtual bool ProcessEvent(const T& event) = 0;
  // Hands queued events to ProcessEvent up to and including the first one handled.
  virtual void ProcessQueuedEvents() = 0;
};

template <class T>
class EventListener : public IEventListener<T> {
 public:
  EventListener() = default;
  // Components and game states are cloned by copy; a copy starts with an empty queue, and
  // assignment keeps the target's own queue, so no event is worked off twice.
  EventListener(const EventListener&) : IEventListener<T>() {}
  EventListener& operator=(const EventListener&) { return *this; }
  ~EventListener() override {
    if (m_Destroyed) *m_Destroyed = true;
  }

  void QueueEvent(const T& event) override { m_Queue.push_back(event); }

  void ProcessQueuedEvents() override {
    // A listener may delete itself while it handles an event; the walk then ends at once.
    bool destroyed = false;
    bool* outer = m_Destroyed;
    m_Destroyed = &destroyed;
    while (!m_Queue.empty()) {
      // Taken off before the call, so a nested walk does not see the same event again.
      T event(std::move(m_Queue.front()));
      m_Queue.pop_front();
      bool handled = this->ProcessEvent(event);
      if (destroyed) {
        if (outer) *outer = true;
        return;
      }
      if (handled) break;
    }
    m_Destroyed = outer;
  }

 protected:
  // Events queued during the walk are appended and reached by the same walk.
  std::deque<T> m_Queue;

 private:
  bool* m_Destroyed = nullptr;
};
