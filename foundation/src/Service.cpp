// Default behaviour of the service slots.
#include "foundation/Service.h"

namespace Zor::Service {

// Gives a service empty default hooks, with OnNotify answering false, and sends outgoing
// notifications through the stored environment; until SetEnvironment has supplied one,
// NotifyService returns false.
bool Service::OnNotify(const char*, IService*) { return false; }
void Service::ServiceAdded(const char*, IService*) {}
void Service::ServiceRemoved(const char*, IService*) {}
void Service::Init() {}
void Service::Exit() {}

bool Service::NotifyService(const char* target, const char* message) {
  if (!m_Environment) return false;
  return m_Environment->NotifyService(target, message, this);
}

void Service::SetEnvironment(IEnvironment* registry) { m_Environment = registry; }

}  // namespace Zor::Service
