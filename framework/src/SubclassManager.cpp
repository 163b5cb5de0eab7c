// The chain of window-message handlers.
#include "framework/SubclassManager.h"

#include <algorithm>

#include "foundation/Log.h"

// Passes window messages along a list of named handlers, newest first, and ends at DefWindowProcA.
// CallFirst starts a message at the front, and a handler calls CallNext to hand it on. m_Running
// holds one name per message in progress, so a message sent from inside a handler gets its own
// place. Adding a name again replaces its handler without moving it.
bool SubclassManager::AddHandler(const char* name, void* object, SubclassHandlerFn handler) {
  const std::string key(name ? name : "");
  const int at = Find(key);
  if (at >= 0) {
    m_Handlers[at].Object = object;
    m_Handlers[at].Function = handler;
    return true;
  }
  SubclassHandler entry;
  entry.Name = key;
  entry.Object = object;
  entry.Function = handler;
  m_Handlers.insert(m_Handlers.begin(), entry);
  return true;
}

bool SubclassManager::RemoveHandler(const char* name) {
  const std::string key(name ? name : "");
  const int at = Find(key);
  if (at < 0) return true;
  // While a handler runs, the entry stays in the list, so CallNext can still find its place by
  // name. The removal waits until m_Depth is back at 0.
  if (m_Depth >= 1) {
    m_PendingRemoval.push_back(key);
    return true;
  }
  m_Handlers.erase(m_Handlers.begin() + at);
  return true;
}

bool SubclassManager::IsEmpty() { return m_Handlers.empty(); }

LRESULT SubclassManager::CallFirst(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_Handlers.empty()) return DefWindowProcA(window, message, wParam, lParam);
  // A copy: the handler may add or remove handlers, which moves the entries.
  const SubclassHandler first = m_Handlers.front();
  const size_t before = m_Running.size();
  m_Running.push_back(first.Name);
  ++m_Depth;
  const LRESULT result =
      first.Function ? first.Function(first.Object, window, message, wParam, lParam) : 0;
  --m_Depth;
  if (!m_Running.empty()) m_Running.pop_back();
  if (m_Depth == 0) ApplyPendingRemovals();
  if (m_Running.size() != before) DebugError("SubclassManager: Handler list size corrupted!");
  return result;
}

// With handlers C, B, A, a call from C finds index 0 and runs B; a call from A finds index 2, has
// no entry after it and goes to DefWindowProcA.
LRESULT SubclassManager::CallNext(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_Handlers.empty()) {
    DebugError("SubclassManager: Callnext - List is empty! This should never happen!");
    return 0;
  }
  if (m_Running.empty()) {
    DebugError("SubclassManager: Ran out of current handlers! This should never happen!");
    return 0;
  }
  // Looked up by name, not by a stored index, since a handler added meanwhile goes in front and
  // shifts the others.
  const int at = Find(m_Running.back());
  if (at < 0) {
    DebugError("SubclassManager: Callnext - List is empty! This should never happen!");
    return 0;
  }
  if (static_cast<size_t>(at) + 1 >= m_Handlers.size())
    return DefWindowProcA(window, message, wParam, lParam);
  const SubclassHandler next = m_Handlers[at + 1];
  // Moves this message's place forward, so that a CallNext made by the next handler continues
  // after it.
  m_Running.back() = next.Name;
  ++m_Depth;
  const LRESULT result =
      next.Function ? next.Function(next.Object, window, message, wParam, lParam) : 0;
  --m_Depth;
  if (m_Depth == 0) ApplyPendingRemovals();
  return result;
}

std::vector<std::string> SubclassManager::HandlerNames() const {
  std::vector<std::string> names;
  for (const SubclassHandler& entry : m_Handlers) names.push_back(entry.Name);
  return names;
}

int SubclassManager::Find(const std::string& name) const {
  for (size_t i = 0; i < m_Handlers.size(); ++i)
    if (m_Handlers[i].Name == name) return static_cast<int>(i);
  return -1;
}

void SubclassManager::ApplyPendingRemovals() {
  // Taken first: nothing runs during the erasing, but keep the list whole while walking.
  std::vector<std::string> pending;
  pending.swap(m_PendingRemoval);
  for (const std::string& name : pending) {
    const int at = Find(name);
    if (at >= 0) m_Handlers.erase(m_Handlers.begin() + at);
  }
}
