// GUI::ComponentIdIndex: the ID index of one container's subtree, kept up to date while a
// document's tree is appended to and read again from the tree after any other change.
#include "ComponentIdIndex.h"

#include "gui/Component.h"
#include "gui/ProbeCounters.h"

namespace GUI {

// Answers an ID search from two maps that list components by ID. A lookup first drops both maps if
// the tree's change count moved, then CatchUp adds the children not yet counted, and then the
// lists are read, direct children before deeper ones. Entries are tested against the live tree as
// they are read, so a deleted or renumbered component may stay listed without being returned.
Component* ComponentIdIndex::Find(ComponentContainer& owner, int32_t id, uint64_t edits) {
  if (!m_Built || m_Edits != edits || m_Counted > owner.GetChildren().size()) {
    m_Direct.clear();
    m_Deeper.clear();
    m_Counted = 0;
    m_Edits = edits;
    m_Built = true;
  }
  CatchUp(owner);
  for (const auto* lists : {&m_Direct, &m_Deeper}) {
    auto it = lists->find(id);
    if (it == lists->end()) continue;
    for (Component* c : it->second) {
      ++ProbeCounters::IdVisits;
      if (Reachable(owner, c, id)) return c;
    }
  }
  return nullptr;
}

void ComponentIdIndex::CatchUp(ComponentContainer& owner) {
  const std::vector<Component*>& children = owner.GetChildren();
  for (; m_Counted < children.size(); ++m_Counted) {
    Component* c = children[m_Counted];
    ++ProbeCounters::IdVisits;
    m_Direct[c->GetID()].push_back(c);
    AddBelow(c);
  }
}

void ComponentIdIndex::AddBelow(Component* c) {
  const std::vector<Component*>& children = c->GetChildren();
  for (Component* child : children) {
    ++ProbeCounters::IdVisits;
    m_Deeper[child->GetID()].push_back(child);
  }
  // Runs after all siblings are listed: for A with child A1 and its sibling B, the order is A, B,
  // A1.
  for (Component* child : children) AddBelow(child);
}

bool ComponentIdIndex::Reachable(const ComponentContainer& owner, Component* c, int32_t id) {
  if (c->GetID() != id) return false;
  for (Component* k = c; k; k = k->GetParentComponent()) {
    if (k->GetFlags() & CFT_DELETED) return false;
    if (k->GetParent() == &owner) return true;
  }
  return false;
}

}  // namespace GUI
