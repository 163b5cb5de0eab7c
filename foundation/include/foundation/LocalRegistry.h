// LocalRegistry: an in-memory store of string settings that tells its listeners of every Set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/MemberCallback.h"
#include "foundation/Service.h"

// A store listener: an object and its member function, called with (existed, key), where
// existed is 1 when the key had a value before the change and 0 when it is new.
using RegistryCallback = Zor::MemberCallback<void(int, const std::string&)>;

// Keeps every service slot at its default; the framework registers it as "GlobalRegistry".
class LocalRegistry : public Zor::Service::Service {
 public:
  LocalRegistry() = default;
  // Frees the values and the listener list without calling anybody.
  ~LocalRegistry() override = default;

  // Stores the value, then calls every listener, also when the value did not change.
  void Set(const std::string& key, const std::string& value);
  // Set with the value written in decimal.
  void SetInt(const std::string& key, int value);
  bool Has(const std::string& key) const;
  // "" when the key is missing.
  std::string Get(const std::string& key) const;
  // StringToInt of the value cut to 32 bits; 0 when the key is missing.
  int GetInt(const std::string& key) const;
  // Appends the entry unless an equal one is listed; entries are never removed.
  void AddListener(RegistryCallback callback);

 private:
  std::vector<RegistryCallback> m_Listeners;
  std::map<std::string, std::string> m_Values;
};
