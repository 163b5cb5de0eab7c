// The named event queue's interface: the event record tGlobalEvent, the listener base
// IGlobalEventListener and IEventQueue, the "GlobalQueue" service interface.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/Service.h"

// Copied whenever it is queued. The parameters are pointer-sized because they carry object
// pointers (listeners, game states).
struct tGlobalEvent {
  tGlobalEvent(const char* text = "", intptr_t param1 = 0, intptr_t param2 = 0, intptr_t param3 = 0,
               intptr_t param4 = 0)
      : Param1(param1), Param2(param2), Param3(param3), Param4(param4), Text(text ? text : "") {}

  int Id = 0;  // the registered id of the event's name, set by the queue
  intptr_t Param1 = 0;
  intptr_t Param2 = 0;
  intptr_t Param3 = 0;
  intptr_t Param4 = 0;
  std::string Text;
  std::map<std::string, std::string> Params;
};

class IGlobalEventListener {
 public:
  IGlobalEventListener() = default;
  virtual ~IGlobalEventListener() = default;
  virtual void OnGlobalEvent(const tGlobalEvent& event) = 0;

  // Set by the queue when the listener is removed during a dispatch cycle.
  bool Removed = false;
};

// The first eight slots are the service slots; the order of the rest is shared with the
// plug-ins as well.
class IEventQueue : public Zor::Service::Service {
 public:
  ~IEventQueue() override = default;
  // Returns the name's id, registering it when it is new; ids start at 1 and are never reused.
  virtual int RegisterEvent(const char* name) = 0;
  virtual void UnregisterEvent(int id) = 0;
  // -1 when the name is unknown.
  virtual int GetEventId(const char* name) = 0;
  // Both take effect after the current dispatch cycle when called during one.
  virtual void AddGlobalListener(IGlobalEventListener* listener) = 0;
  virtual void RemoveGlobalListener(IGlobalEventListener* listener) = 0;
  // The Post and Queue operations deliver in the next ProcessEvents; unknown names are ignored.
  virtual void PostEvent(const char* name, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) = 0;
  virtual void PostTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                             intptr_t p4) = 0;
  // Queues a copy of the record with the name's id.
  virtual void PostEventRecord(const char* name, const tGlobalEvent& event) = 0;
  // Queues a copy of the record with the id it already holds.
  virtual void QueueEvent(const tGlobalEvent& event) = 0;
  // The Send and Dispatch operations deliver at once.
  virtual void SendEventRecord(const char* name, const tGlobalEvent& event) = 0;
  virtual void SendTextEvent(const char* name, const char* text, intptr_t p1, intptr_t p2, intptr_t p3,
                             intptr_t p4) = 0;
  virtual void DispatchEvent(const tGlobalEvent& event) = 0;
  // One dispatch cycle: every listener gets every pending event, listener by listener.
  virtual void ProcessEvents() = 0;
};
