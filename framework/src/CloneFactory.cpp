// CCloneFactory: the registry of factory functions by key and the state factory instance.
#include "framework/CloneFactory.h"

CCloneFactory* CCloneFactory::Instance() {
  static CCloneFactory factory;
  return &factory;
}

void CCloneFactory::Register(const std::string& key, FactoryFunction function) {
  if (!function) return;
  m_ClassFactories[key] = function;
}

bool CCloneFactory::IsRegistered(const std::string& key) const {
  return m_ClassFactories.count(key) != 0;
}

ICloneAble* CCloneFactory::Create(const std::string& key) const {
  auto it = m_ClassFactories.find(key);
  if (it == m_ClassFactories.end()) return nullptr;
  ICloneAble* object = it->second();
  if (object) object->SetName(key);
  return object;
}
