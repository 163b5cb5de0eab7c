// GUI::ComponentIdIndex: the components below one container by ID, in the order of its
// FindComponentByID search, so that a tree read from a document finds IDs without a walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace GUI {

class Component;
class ComponentContainer;

// Holds every component below the owner, deleted ones and those under them included: the
// search skips those, so the first one of a list that the search could reach is its answer,
// whatever was deleted since. The index is read again from the tree after any other change
// (ComponentContainer counts them); children appended to a container without a parent,
// which is how a document's tree grows, are only added at its end.
class ComponentIdIndex {
 public:
  // FindComponentByID's answer on owner; edits is the tree's change count now.
  Component* Find(ComponentContainer& owner, int32_t id, uint64_t edits);

 private:
  // Appends the owner's children from m_Counted on; each child's own subtree follows, in
  // search order, at the end of the deeper entries.
  void CatchUp(ComponentContainer& owner);
  void AddBelow(Component* c);
  // Not deleted, no deleted container between it and owner, and still inside owner.
  static bool Reachable(const ComponentContainer& owner, Component* c, int32_t id);

  uint64_t m_Edits = 0;
  bool m_Built = false;
  size_t m_Counted = 0;
  // The owner's children come first in the search, then each child's subtree in turn.
  std::unordered_map<int32_t, std::vector<Component*>> m_Direct;
  std::unordered_map<int32_t, std::vector<Component*>> m_Deeper;
};

}  // namespace GUI
