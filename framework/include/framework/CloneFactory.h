// CCloneFactory: objects made by key (the game states; the GUI root holds the GUI classes).
#pragma once

#include <map>
#include <string>

#include "framework/ICloneAble.h"

class CCloneFactory {
 public:
  // Returns a new object; the caller owns it.
  using FactoryFunction = ICloneAble* (*)();

  // The state factory: created on first use (also from static initialisers), destroyed at
  // process exit.
  static CCloneFactory* Instance();

  CCloneFactory() = default;
  CCloneFactory(const CCloneFactory&) = delete;
  CCloneFactory& operator=(const CCloneFactory&) = delete;
  virtual ~CCloneFactory() = default;

  // Stores the function under key, replacing an earlier one; a null function is ignored.
  void Register(const std::string& key, FactoryFunction function);
  bool IsRegistered(const std::string& key) const;
  // The function's new object, named key; null for a key without a function. The result is
  // the object's ICloneAble part: convert it with dynamic_cast.
  ICloneAble* Create(const std::string& key) const;
  // Keys in key order.
  const std::map<std::string, FactoryFunction>& GetClassFactories() const { return m_ClassFactories; }

 protected:
  std::map<std::string, FactoryFunction> m_ClassFactories;
};

// A static registration: one object per class, next to the class.
struct CloneFactoryRegistration {
  CloneFactoryRegistration(CCloneFactory* factory, const char* key,
                           CCloneFactory::FactoryFunction function) {
    if (factory) factory->Register(key, function);
  }
};
