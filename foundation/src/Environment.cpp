// The service registry.
#include "foundation/Environment.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Log.h"

namespace Zor::Service {

Environment* Environment::Instance() {
  static Environment registry;
  return &registry;
}

// Returns copies of the names because service callbacks may add or remove entries, which could
// invalidate an iterator held over the map.
std::vector<std::string> Environment::Names() const {
  std::vector<std::string> names;
  names.reserve(m_Services.size());
  for (const auto& entry : m_Services) names.push_back(entry.first);
  return names;
}

void Environment::SetService(const char* name, IService* service) {
  if (!name) name = "";
  if (m_Services.count(name)) {
    DebugLog("IEnvironment::SetService Service %s already registered!", name);
    return;
  }
  // Registered before Init runs, so a service can already be found by name, and has its
  // environment, while it initialises.
  m_Services.emplace(name, service);
  if (service) {
    service->SetEnvironment(this);
    service->Init();
  }
  const std::string self(name);
  for (const std::string& other : Names()) {
    // Stop announcing a service that was removed again meanwhile.
    auto me = m_Services.find(self);
    if (me == m_Services.end() || me->second != service) break;
    auto it = m_Services.find(other);
    // Passes over services removed by an earlier callback, empty entries, and the new service
    // itself, even where it is also registered under another name.
    if (it == m_Services.end() || it->second == nullptr || it->second == service) continue;
    it->second->ServiceAdded(self.c_str(), service);
  }
  NotifyListeners(1, self.c_str(), "", service);
}

// The entry stays in the map until the other services have been told, so lookups by name still
// succeed during Exit and ServiceRemoved.
void Environment::RemoveService(const char* name) {
  if (!name) name = "";
  const std::string self(name);
  auto found = m_Services.find(self);
  // m_Removing stops a nested removal of the same name, for example from within Exit, from running
  // the shutdown twice.
  if (found == m_Services.end() || m_Removing.count(self)) return;
  m_Removing.insert(self);
  IService* service = found->second;
  if (service) {
    // Exit comes before the environment is taken away, so the service can still reach others while
    // shutting down.
    service->Exit();
    service->SetEnvironment(nullptr);
  }
  for (const std::string& other : Names()) {
    auto it = m_Services.find(other);
    if (it == m_Services.end() || it->second == nullptr || it->second == service) continue;
    it->second->ServiceRemoved(self.c_str(), service);
  }
  // Looked up afresh because the callbacks may have changed the map; an entry that now holds a
  // different service is left in place.
  found = m_Services.find(self);
  if (found != m_Services.end() && found->second == service) m_Services.erase(found);
  m_Removing.erase(self);
  NotifyListeners(2, self.c_str(), "", service);
}

IService* Environment::GetService(const char* name) {
  auto it = m_Services.find(name ? name : "");
  return it == m_Services.end() ? nullptr : it->second;
}

// The returned pointer belongs to the map key and is valid only while that entry exists. An
// unregistered service normally yields an empty string.
const char* Environment::GetServiceName(IService* service) {
  for (const auto& entry : m_Services)
    if (entry.second == service) return entry.first.c_str();
  return "";
}

bool Environment::NotifyService(const char* target, const char* message, IService* sender) {
  if (!target) target = "";
  if (!message) message = "";
  auto it = m_Services.find(target);
  if (it == m_Services.end()) {
    DebugLog("IEnvironment::NotifyService Service %s unknown!", target);
    return false;
  }
  IService* service = it->second;
  // Copied because OnNotify may remove the entry whose key target points to.
  const std::string name(target);
  char text[2048];
  // The receiver sees "sender.message", cut to 2047 characters if longer; listeners get the
  // message without the prefix.
  std::snprintf(text, sizeof text, "%s.%s", GetServiceName(sender), message);
  bool handled = service ? service->OnNotify(text, sender) : false;
  NotifyListeners(3, name.c_str(), message, service);
  return handled;
}

void Environment::AddListener(EnvironmentCallback callback) {
  if (std::find(m_Listeners.begin(), m_Listeners.end(), callback) == m_Listeners.end())
    m_Listeners.push_back(callback);
}

void Environment::RemoveListener(EnvironmentCallback callback) {
  m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), callback), m_Listeners.end());
}

void Environment::NotifyListeners(int event, const char* name, const char* text, IService* service) {
  // A listener may add or remove listeners; one removed meanwhile is not called any more.
  const std::vector<EnvironmentCallback> listeners = m_Listeners;
  for (const EnvironmentCallback& listener : listeners) {
    if (!listener.IsSet()) continue;
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end()) continue;
    listener(event, name, text, service);
  }
}

}  // namespace Zor::Service
