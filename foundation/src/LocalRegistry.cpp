// The local key/value registry.
#include "foundation/LocalRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/StringUtil.h"

void LocalRegistry::Set(const std::string& key, const std::string& value) {
  // Own copies: a listener may set further keys, which must not change what it is told.
  const std::string name(key);
  auto it = m_Values.find(name);
  const int existed = it != m_Values.end() ? 1 : 0;
  if (existed)
    it->second = value;
  else
    m_Values.emplace(name, value);
  // By index and by copy: a listener may add listeners (the list grows) or set keys
  // (re-entering this walk).
  for (size_t i = 0; i < m_Listeners.size(); ++i) {
    const RegistryCallback listener = m_Listeners[i];
    if (listener.IsSet()) listener(existed, name);
  }
}

void LocalRegistry::SetInt(const std::string& key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Set(key, text);
}

bool LocalRegistry::Has(const std::string& key) const { return m_Values.count(key) != 0; }

std::string LocalRegistry::Get(const std::string& key) const {
  auto it = m_Values.find(key);
  return it == m_Values.end() ? std::string() : it->second;
}

int LocalRegistry::GetInt(const std::string& key) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(StringToInt(it->second)));
}

void LocalRegistry::AddListener(RegistryCallback callback) {
  if (std::find(m_Listeners.begin(), m_Listeners.end(), callback) == m_Listeners.end())
    m_Listeners.push_back(callback);
}
