// Zor::IService: the interface every registered service implements.
#pragma once

namespace Zor {

class IEnvironment;

// The slot order is shared with the plug-ins, which call services through it: keep it.
class IService {
 public:
  virtual ~IService() = default;
  // A text notification "<sender name>.<message>"; true when handled.
  virtual bool OnNotify(const char* text, IService* sender) = 0;
  // Another service was registered under name.
  virtual void ServiceAdded(const char* name, IService* service) = 0;
  // Another service is being removed; it is still registered during the call.
  virtual void ServiceRemoved(const char* name, IService* service) = 0;
  // Called once the service is registered and holds the registry.
  virtual void Init() = 0;
  // Called when the service is removed, before its registry pointer is cleared.
  virtual void Exit() = 0;
  // Sends message to the service named target, with this service as sender; false when
  // there is no registry, the target is unknown or did not handle it.
  virtual bool NotifyService(const char* target, const char* message) = 0;
  // The registry that holds the service, or null once it is removed.
  virtual void SetEnvironment(IEnvironment* registry) = 0;
};

}  // namespace Zor
