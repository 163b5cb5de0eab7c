// Zor::IEnvironment: the service registry interface, and its listener entry EnvironmentCallback.
#pragma once

#include "foundation/IService.h"
#include "foundation/MemberCallback.h"

// A registry listener: an object and its member function, called with (event, name, text,
// service). Events: 1 a service was registered, 2 removed, 3 sent a notification.
using EnvironmentCallback = Zor::MemberCallback<void(int, const char*, const char*, Zor::IService*)>;

namespace Zor {

// The slot order is shared with the plug-ins, which receive the registry at initialisation.
class IEnvironment {
 public:
  virtual ~IEnvironment() = default;
  // Registers service under name; an already used name keeps its earlier service.
  virtual void SetService(const char* name, IService* service) = 0;
  // Unregisters name; the registry never deletes the service.
  virtual void RemoveService(const char* name) = 0;
  // Null when the name is unknown.
  virtual IService* GetService(const char* name) = 0;
  // The first name (in name order) under which service is registered, "" when none; valid
  // while that entry exists.
  virtual const char* GetServiceName(IService* service) = 0;
  // Delivers "<sender name>.<message>" to the target's OnNotify; false when the target is
  // unknown or did not handle it.
  virtual bool NotifyService(const char* target, const char* message, IService* sender) = 0;
  // Appends the entry unless an equal one is listed.
  virtual void AddListener(EnvironmentCallback callback) = 0;
  // Removes every equal entry.
  virtual void RemoveListener(EnvironmentCallback callback) = 0;
  virtual void NotifyListeners(int event, const char* name, const char* text, IService* service) = 0;
};

}  // namespace Zor
