// Test doubles for the GUI tree tests: a component that records what it receives and whose
// objects are registered while they live (their storage is poisoned and kept after death),
// an output-event listener and a handler object that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "foundation/EventListener.h"
#include "gui/Component.h"
#include "gui/ComponentContainer.h"

namespace GUITest {

using GUI::Component;
using GUI::ComponentContainer;
using GUI::ComponentEvent;
using GUI::OutputEvent;

constexpr unsigned char kPoison = 0xDD;

// Blocks of destroyed probes: filled with kPoison and never handed out again, so that a
// later write into a dead probe shows as a changed byte and a read finds garbage.
struct Grave {
  unsigned char* block;
  size_t size;
};
inline std::vector<Grave>& Graveyard() {
  static std::vector<Grave> graves;
  return graves;
}
inline bool GraveyardUntouched() {
  for (const Grave& g : Graveyard())
    for (size_t i = 0; i < g.size; ++i)
      if (g.block[i] != kPoison) return false;
  return true;
}

// A component that logs the component events it receives and runs an optional hook on
// each. Live() holds the address of every probe that exists.
class Probe : public Component {
 public:
  explicit Probe(int id, int x = 0, int y = 0, int w = 100, int h = 100, const std::string& tag = "")
      : Component(x, y, w, h, id), name(tag.empty() ? "P" + std::to_string(id) : tag) {
    Live().insert(static_cast<Component*>(this));
  }
  ~Probe() override { Live().erase(static_cast<Component*>(this)); }

  static std::set<const Component*>& Live() {
    static std::set<const Component*> live;
    return live;
  }
  // Null counts as live: the question is whether a reference may be followed.
  static bool IsLiveOrNull(const Component* c) { return !c || Live().count(c) > 0; }

  // Out of line, so that the compiler does not pair the global allocation with the
  // class's own release below.
  __attribute__((noinline)) static void* operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void* p, size_t size) {
    std::memset(p, kPoison, size);
    Graveyard().push_back(Grave{static_cast<unsigned char*>(p), size});
  }

  bool ProcessEvent(const ComponentEvent& e) override {
    received.push_back(e);
    if (onEvent) onEvent(e);
    if (handles && handles(e)) return true;
    return Component::ProcessEvent(e);
  }

  // Codes received, in order.
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> out;
    for (const ComponentEvent& e : received) out.push_back(e.Type);
    return out;
  }
  // The last event of that code, or null.
  const ComponentEvent* Last(uint32_t type) const {
    for (size_t i = received.size(); i-- > 0;)
      if (received[i].Type == type) return &received[i];
    return nullptr;
  }
  size_t CountOf(uint32_t type) const {
    size_t n = 0;
    for (const ComponentEvent& e : received)
      if (e.Type == type) ++n;
    return n;
  }

  void SetFlagBits(uint32_t bits) { m_Flags |= bits; }
  void ClearFlagBits(uint32_t bits) { m_Flags &= ~bits; }
  void SetClientRectRaw(GUI::tRect r) { m_ClientRect = r; }
  void SetEdgeRaw(uint32_t edge) { m_Edge = edge; }

  std::string name;
  std::vector<ComponentEvent> received;
  std::function<void(const ComponentEvent&)> onEvent;
  // When set and true for an event, the probe answers it handled without the base.
  std::function<bool(const ComponentEvent&)> handles;
};

// Records output events; answers handled when told to.
class OutputLog : public EventListener<OutputEvent> {
 public:
  explicit OutputLog(std::string tag = "L") : name(std::move(tag)) {}
  bool ProcessEvent(const OutputEvent& e) override {
    events.push_back(e);
    if (journal) journal->push_back(name + ":" + std::to_string(e.Type));
    if (hook) hook(e);
    return handled;
  }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> out;
    for (const OutputEvent& e : events) out.push_back(e.Type);
    return out;
  }
  size_t CountOf(uint32_t type) const {
    size_t n = 0;
    for (const OutputEvent& e : events)
      if (e.Type == type) ++n;
    return n;
  }
  std::string name;
  std::vector<OutputEvent> events;
  std::vector<std::string>* journal = nullptr;
  std::function<void(const OutputEvent&)> hook;
  bool handled = false;
};

// The object of handler entries.
class HandlerLog {
 public:
  explicit HandlerLog(std::string tag = "H") : name(std::move(tag)) {}
  void On(const OutputEvent& e) {
    events.push_back(e);
    if (journal) journal->push_back(name + ":" + std::to_string(e.Type));
    if (hook) hook(e);
  }
  void Other(const OutputEvent& e) { On(e); }
  size_t CountOf(uint32_t type) const {
    size_t n = 0;
    for (const OutputEvent& e : events)
      if (e.Type == type) ++n;
    return n;
  }
  std::string name;
  std::vector<OutputEvent> events;
  std::vector<std::string>* journal = nullptr;
  std::function<void(const OutputEvent&)> hook;
};

inline ComponentEvent Mouse(uint32_t type, int x, int y, uint32_t buttons = 0) {
  ComponentEvent e(type);
  e.Position = GUI::tPoint{x, y};
  e.Flags = buttons;
  return e;
}

// Every tree reference of a container that could be followed.
inline void ExpectReferencesLive(ComponentContainer& root) {
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetFocus()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetCapture()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetModal()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetHoverChild()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetMoving()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetDragImage()));
  EXPECT_TRUE(Probe::IsLiveOrNull(root.GetDragSource()));
}

}  // namespace GUITest
