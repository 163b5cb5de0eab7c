// Zor::Service::Environment: the one service registry, by name, with its listeners.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/GlobalAllocator.h"
#include "foundation/IEnvironment.h"

namespace Zor::Service {

class Environment : public IEnvironment {
 public:
  // The registry the whole executable shares; created on first use, also from static
  // initialisers, and destroyed at process exit.
  static Environment* Instance();

  Environment() = default;
  // Frees the map and the listener list only: no service is told.
  ~Environment() override = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void SetService(const char* name, IService* service) override;
  void RemoveService(const char* name) override;
  IService* GetService(const char* name) override;
  const char* GetServiceName(IService* service) override;
  bool NotifyService(const char* target, const char* message, IService* sender) override;
  void AddListener(EnvironmentCallback callback) override;
  void RemoveListener(EnvironmentCallback callback) override;
  void NotifyListeners(int event, const char* name, const char* text, IService* service) override;

 private:
  // The nodes live on the process heap, so a plug-in may free what the executable grew.
  using NameMap = std::map<std::string, IService*, std::less<std::string>,
                           GlobalAllocator<std::pair<const std::string, IService*>>>;

  // Names in map order, taken before a walk that calls out: the callee may register or
  // remove services, so each name is looked up again before it is used.
  std::vector<std::string> Names() const;

  std::vector<EnvironmentCallback> m_Listeners;
  NameMap m_Services;
  // Names whose removal is running, so a nested removal of the same name is ignored.
  std::set<std::string> m_Removing;
};

}  // namespace Zor::Service
