// EventQueue: the application-wide queue of named events, registered as "GlobalQueue".
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/GlobalAllocator.h"
#include "foundation/IEventQueue.h"

// Listens to itself: "Queue.AddListener" and "Queue.RemoveListener" (ids 1 and 2) add or
// remove the listener their Param1 points to.
class EventQueue : public IGlobalEventListener, public IEventQueue {
 public:
  // The one queue of the executable; created on first use and destroyed at process exit.
  static EventQueue* Instance();

  EventQueue();
  // Logs the names nobody unregistered.
  ~EventQueue() override;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void OnGlobalEvent(const tGlobalEvent& event) override;

  int RegisterEvent(const char* name) override;
  void UnregisterEvent(int id) override;
  int GetEventId(const char* name) override;
  void AddGlobalListener(IGlobalEventListener* listener) override;
  void RemoveGlobalListener(IGlobalEventListener* listener) override;
  void PostEvent(const char* name, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) override;
  void PostTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                     intptr_t p4) override;
  void PostEventRecord(const char* name, const tGlobalEvent& event) override;
  void QueueEvent(const tGlobalEvent& event) override;
  void SendEventRecord(const char* name, const tGlobalEvent& event) override;
  void SendTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                     intptr_t p4) override;
  void DispatchEvent(const tGlobalEvent& event) override;
  void ProcessEvents() override;

 private:
  // Everything lives on the process heap, so either side of the plug-in boundary may free it.
  using ListenerList = std::vector<IGlobalEventListener*, Zor::GlobalAllocator<IGlobalEventListener*>>;
  using ListenerSet = std::set<IGlobalEventListener*, std::less<IGlobalEventListener*>,
                               Zor::GlobalAllocator<IGlobalEventListener*>>;
  using EventList = std::vector<tGlobalEvent, Zor::GlobalAllocator<tGlobalEvent>>;
  using NameMap = std::map<std::string, int, std::less<std::string>,
                           Zor::GlobalAllocator<std::pair<const std::string, int>>>;

  bool IsListed(IGlobalEventListener* listener) const;
  void Unlink(IGlobalEventListener* listener);

  int m_Counter = 0;
  int m_AddListenerId = 0;
  int m_RemoveListenerId = 0;
  ListenerList m_Listeners;
  ListenerList m_PendingAdd;
  ListenerSet m_PendingRemove;
  EventList m_Pending;
  EventList m_PostedDuringCycle;
  NameMap m_Names;
  bool m_Dispatching = false;
  bool m_Changed = false;
};
