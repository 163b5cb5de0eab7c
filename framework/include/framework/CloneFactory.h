// CCloneFactory: objects made by key (the game states; the GUI root holds the GUI classes).
#pragma once

#include <map>
#include <string>
#include <type_traits>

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

// A static registration of a plain function (ClassRegistration below also makes the
// class's Create and Clone).
struct CloneFactoryRegistration {
  CloneFactoryRegistration(CCloneFactory* factory, const char* key,
                           CCloneFactory::FactoryFunction function) {
    if (factory) factory->Register(key, function);
  }
};

// One class's key, written once: registers T in a factory under the key and makes the
// class's Create and Clone, whose objects carry the key as their name (or name, for a
// class whose objects are named apart from their key). make builds the object Create
// returns; without it T's default constructor does. One static object per class, next to
// the class; key and name are kept as given (string literals).
template <class T>
class ClassRegistration {
 public:
  using MakeFunction = T* (*)();

  ClassRegistration(CCloneFactory* factory, const char* key, MakeFunction make = nullptr,
                    const char* name = nullptr) {
    s_Name = name ? name : key;
    s_Make = make;
    if (factory) factory->Register(key, &Create);
  }

  static ICloneAble* Create() {
    if (s_Make) return Named(s_Make());
    if constexpr (std::is_default_constructible_v<T>)
      return Named(new T());
    else
      return nullptr;
  }
  static ICloneAble* Clone(const T& source) { return Named(new T(source)); }

 private:
  static ICloneAble* Named(T* object) {
    if (object && s_Name) object->SetName(s_Name);
    return object;
  }

  static inline const char* s_Name = nullptr;
  static inline MakeFunction s_Make = nullptr;
};
