// Zor::Service::Service and Zor::Service::ServiceImpl: the default behaviour of every service slot.
#pragma once

#include "foundation/IEnvironment.h"
#include "foundation/IService.h"

namespace Zor::Service {

// Base of services that implement Zor::IService directly.
class Service : public IService {
 public:
  Service() = default;
  ~Service() override = default;

  bool OnNotify(const char* text, IService* sender) override;
  void ServiceAdded(const char* name, IService* service) override;
  void ServiceRemoved(const char* name, IService* service) override;
  void Init() override;
  void Exit() override;
  bool NotifyService(const char* target, const char* message) override;
  void SetEnvironment(IEnvironment* registry) override;

  // Null until the service is registered.
  IEnvironment* GetEnvironment() const { return m_Environment; }

 protected:
  IEnvironment* m_Environment = nullptr;
};

// Base of services reached through their own interface I, which derives from Zor::IService;
// the concrete class implements only I's own operations.
template <class I>
class ServiceImpl : public I {
 public:
  ServiceImpl() = default;
  ~ServiceImpl() override = default;

  bool OnNotify(const char*, IService*) override { return false; }
  void ServiceAdded(const char*, IService*) override {}
  void ServiceRemoved(const char*, IService*) override {}
  void Init() override {}
  void Exit() override {}
  bool NotifyService(const char* target, const char* message) override {
    return m_Environment ? m_Environment->NotifyService(target, message, this) : false;
  }
  void SetEnvironment(IEnvironment* registry) override { m_Environment = registry; }

  IEnvironment* GetEnvironment() const { return m_Environment; }

 protected:
  IEnvironment* m_Environment = nullptr;
};

}  // namespace Zor::Service
