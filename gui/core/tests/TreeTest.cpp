// The component tree: construction, adding and removing, deferred deletion, owners and
// relations, clones and the per-frame update pass.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Component.h"
#include "gui/ProbeCounters.h"
#include "testsupport/GUITestSupport.h"
#include "testsupport/LogCapture.h"

using namespace GUITest;
using GUI::tPoint;
using GUI::tRect;

TEST(ComponentConstruction, InitialFieldsAndClientRect) {
  Component byId(7);
  EXPECT_EQ(byId.GetID(), 7);
  EXPECT_EQ(byId.GetHottipID(), -1);
  EXPECT_EQ(byId.GetTextAlignment(), 15u);
  EXPECT_EQ(byId.GetFlags(), 0u);
  EXPECT_EQ(byId.GetEdge(), 0u);
  EXPECT_EQ(byId.GetName(), "Component");
  for (int i = 0; i < Component::kColourCount; ++i) {
    EXPECT_EQ(byId.GetColour(i), 0u);
    EXPECT_FALSE(byId.IsColourSet(i));
  }

  Component sized(10, 20, 50, 30, 3);
  EXPECT_EQ(sized.GetX(), 10);
  EXPECT_EQ(sized.GetY(), 20);
  // Edge 0: one pixel inside the outer rectangle.
  EXPECT_EQ(sized.GetClientArea(), (tRect{1, 1, 49, 29}));
  tRect client;
  sized.GetClientRect(client);
  EXPECT_EQ(client, (tRect{0, 0, 48, 28}));
  tPoint offset;
  sized.GetClientOffset(offset);
  EXPECT_EQ(offset, (tPoint{1, 1}));

  Component captioned(std::string("Hello"));
  EXPECT_EQ(captioned.GetCaption(), "Hello");
  EXPECT_EQ(captioned.GetID(), 0);
}

TEST(ComponentConstruction, EdgeRuleDrivesClientRect) {
  struct Case {
    uint32_t edge;
    tRect client;  // for a 40 x 20 component
  } cases[] = {
      {0, {1, 1, 39, 19}},
      {EDGE_THIN, {1, 1, 39, 19}},
      {EDGE_RAISED, {2, 2, 38, 18}},
      {EDGE_SUNKEN, {2, 2, 38, 18}},
      {EDGE_SUNKEN | EDGE_THIN, {1, 1, 39, 19}},
  };
  for (const Case& c : cases) {
    Component comp(0, 0, 40, 20, 1);
    comp.ModifyEdge(c.edge, 0xFFFFFFFFu);
    EXPECT_EQ(comp.GetClientArea(), c.client) << c.edge;
    tPoint size{10, 10};
    comp.AdjustRect(size, true);
    const int pad = c.client.left * 2;
    EXPECT_EQ(size, (tPoint{10 + pad, 10 + pad})) << c.edge;
    comp.AdjustRect(size, false);
    EXPECT_EQ(size, (tPoint{10, 10}));
  }
}

TEST(ComponentTree, AddSetsLinksAndSendsAdded) {
  ComponentContainer root;
  auto* panel = new Probe(1);
  auto* child = new Probe(2);
  HandlerLog added;
  child->AddEventHandler(OET_ADDED, &added, &HandlerLog::On);
  // While the child hears it was added, its parent is set but its parent component not yet.
  Component* parentComponentDuringAdd = reinterpret_cast<Component*>(1);
  ComponentContainer* parentDuringAdd = nullptr;
  child->onEvent = [&](const ComponentEvent& e) {
    if (e.Type != CET_ADDED_TO_PARENT) return;
    parentDuringAdd = child->GetParent();
    parentComponentDuringAdd = child->GetParentComponent();
  };
  root.Add(panel);
  panel->Add(child);
  EXPECT_EQ(parentDuringAdd, panel);
  EXPECT_EQ(parentComponentDuringAdd, nullptr);
  EXPECT_EQ(child->GetParent(), panel);
  EXPECT_EQ(child->GetParentComponent(), panel);
  EXPECT_EQ(child->GetOwner(), panel);
  EXPECT_EQ(panel->GetParent(), &root);
  EXPECT_EQ(panel->GetParentComponent(), nullptr);
  EXPECT_EQ(panel->GetOwner(), nullptr);  // the root is not a component
  EXPECT_EQ(added.CountOf(OET_ADDED), 1u);
  EXPECT_EQ(root.GetRoot(), &root);
  EXPECT_EQ(child->GetRoot(), &root);
}

TEST(ComponentTree, RefusedAdds) {
  TestSupport::LogCapture log;
  ComponentContainer root;
  ComponentContainer other;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  root.Add(a);
  a->Add(b);

  EXPECT_FALSE(root.Add(nullptr));
  // Already in a tree.
  EXPECT_FALSE(other.Add(b));
  EXPECT_TRUE(log.Contains("[Error]Component already has parent!\n"));
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_EQ(b->GetParentComponent(), a);
  EXPECT_TRUE(other.GetChildren().empty());
  // A component refused by the container part must not take the parent component link.
  Probe stranger(6);
  EXPECT_FALSE(stranger.Add(b));
  EXPECT_EQ(b->GetParentComponent(), a);
  EXPECT_TRUE(stranger.GetChildren().empty());
  // To itself.
  log.Clear();
  Probe loose(3);
  EXPECT_FALSE(loose.Add(&loose));
  EXPECT_TRUE(log.Contains("[Error]Tried to add component to itself!\n"));
  // An ancestor below its own descendant would close the parent chain into a loop.
  Probe top(4);
  auto* mid = new Probe(5);
  top.Add(mid);
  log.Clear();
  EXPECT_FALSE(mid->Add(&top));
  EXPECT_TRUE(log.Contains("[Error]Tried to add component to itself!\n"));
  EXPECT_EQ(top.GetParent(), nullptr);
  EXPECT_EQ(top.GetRoot(), &top);
  // Adding the same child twice to a component does nothing.
  EXPECT_FALSE(a->Add(b));
  EXPECT_EQ(a->GetChildren().size(), 1u);
}

TEST(ComponentTree, ContainerRemoveSendsRemovedAndDetaches) {
  ComponentContainer root;
  auto* a = new Probe(1);
  root.Add(a);
  HandlerLog removed;
  a->AddEventHandler(OET_REMOVED, &removed, &HandlerLog::On);
  root.Remove(a);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(a->CountOf(CET_REMOVED_FROM_PARENT), 1u);
  EXPECT_EQ(removed.CountOf(OET_REMOVED), 1u);
  // A second remove finds no child.
  root.Remove(a);
  EXPECT_EQ(a->CountOf(CET_REMOVED_FROM_PARENT), 1u);
  // Detached, it can go elsewhere.
  ComponentContainer other;
  other.Add(a);
  EXPECT_EQ(a->GetParent(), &other);
}

TEST(ComponentTree, ComponentRemoveIsSilentAndKeepsOwner) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  root.Add(a);
  a->Add(b);
  b->received.clear();
  a->Remove(b);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(b->GetParentComponent(), nullptr);
  EXPECT_TRUE(a->GetChildren().empty());
  EXPECT_EQ(b->CountOf(CET_REMOVED_FROM_PARENT), 0u);
  // Owner is kept when the node moves elsewhere.
  root.Add(b);
  EXPECT_EQ(b->GetOwner(), a);
  EXPECT_TRUE(b->IsRelated(a));
}

// The owner is the first component a node was added to, or the one given before: a move
// under another component keeps it, so a pop-up stays related to whoever opened it.
TEST(ComponentTree, AddUnderAnotherComponentKeepsTheOwner) {
  Probe first(1), second(2), given(3);
  auto* moved = new Probe(4);
  first.Add(moved);
  first.Remove(moved);
  second.Add(moved);
  EXPECT_EQ(moved->GetParentComponent(), &second);
  EXPECT_EQ(moved->GetOwner(), &first);
  EXPECT_TRUE(moved->IsRelated(&first));
  second.Remove(moved);
  delete moved;

  auto* popup = new Probe(5);
  popup->SetOwner(&given);
  second.Add(popup);
  EXPECT_EQ(popup->GetParentComponent(), &second);
  EXPECT_EQ(popup->GetOwner(), &given);
}

TEST(ComponentTree, DeleteIsDeferredAndSkipped) {
  ComponentContainer root;
  auto* panel = new Probe(1, 0, 0, 100, 100);
  auto* a = new Probe(10, 0, 0, 50, 50);
  auto* b = new Probe(20, 0, 0, 50, 50);
  root.Add(panel);
  panel->Add(a);
  panel->Add(b);
  a->SetFlagBits(CFT_TAB_STOP);
  b->SetFlagBits(CFT_TAB_STOP);
  HandlerLog closing;
  OutputLog listener;
  b->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
  b->AddListener(&listener);

  panel->Delete(b);
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 1u);
  EXPECT_EQ(listener.CountOf(OET_CLOSING), 1u);
  EXPECT_TRUE(Probe::Live().count(b));
  EXPECT_TRUE(b->GetFlags() & CFT_DELETED);
  EXPECT_EQ(panel->GetChildren().size(), 2u);
  EXPECT_EQ(panel->GetPendingDeletions().size(), 1u);
  // Skipped by the searches, the hit test and the tab order.
  EXPECT_EQ(panel->FindChildByID(20), nullptr);
  EXPECT_EQ(root.FindComponentByID(20), nullptr);
  EXPECT_EQ(panel->ComponentAt(tPoint{5, 5}, false, false), a);
  EXPECT_EQ(panel->NextTabStop(a, false), a);
  // Its listeners are gone.
  b->RaiseEvent(OET_CLICKED);
  EXPECT_EQ(listener.events.size(), 1u);
  // A second Delete does nothing.
  panel->Delete(b);
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 1u);
  EXPECT_EQ(panel->GetPendingDeletions().size(), 1u);

  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(b));
  EXPECT_EQ(panel->GetChildren().size(), 1u);
  EXPECT_TRUE(panel->GetPendingDeletions().empty());
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, AddRunsDeletePendingFirst) {
  ComponentContainer root;
  auto* a = new Probe(1);
  root.Add(a);
  root.Delete(a);
  EXPECT_TRUE(Probe::Live().count(a));
  root.Add(new Probe(2));
  EXPECT_FALSE(Probe::Live().count(a));
  ASSERT_EQ(root.GetChildren().size(), 1u);
  EXPECT_EQ(root.GetChildren()[0]->GetID(), 2);
}

// Deletions far below the container that runs DeletePending, and ones a subtree brings
// along when it is added, are all found: Add skips only subtrees with nothing pending.
TEST(ComponentTree, PendingDeletionsAnywhereBelowAreDestroyed) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  auto* c = new Probe(3);
  auto* sibling = new Probe(4);
  root.Add(a);
  a->Add(b);
  b->Add(c);
  root.Add(sibling);
  sibling->Add(new Probe(5));
  b->Delete(c);
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(c));
  EXPECT_TRUE(b->GetChildren().empty());

  // Pending in a detached subtree: the subtree's own parent never ran DeletePending.
  auto* top = new Probe(10);
  auto* mid = new Probe(11);
  auto* leaf = new Probe(12);
  top->Add(mid);
  mid->Add(leaf);
  mid->Delete(leaf);
  root.Add(top);
  EXPECT_TRUE(Probe::Live().count(leaf));
  root.Add(new Probe(13));
  EXPECT_FALSE(Probe::Live().count(leaf));
  EXPECT_TRUE(mid->GetChildren().empty());

  // A second pending deletion in the same place after a pass that cleared everything.
  auto* again = new Probe(14);
  mid->Add(again);
  mid->Delete(again);
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(again));
  EXPECT_TRUE(Probe::Live().count(mid));
  EXPECT_TRUE(GraveyardUntouched());
}

// Many children deleted at once: destroyed in the order they were deleted, the others kept
// in their order.
TEST(ComponentTree, ManyDeletionsKeepTheirOrder) {
  struct Order : Component::IDestroyWatcher {
    void OnComponentDestroyed(Component* c) override { ids.push_back(c->GetID()); }
    std::vector<int> ids;
  } order;
  ComponentContainer root;
  std::vector<Probe*> children;
  for (int i = 0; i < 200; ++i) {
    children.push_back(new Probe(i));
    root.Add(children.back());
  }
  std::vector<int> deleted, kept;
  for (int i = 199; i >= 0; --i)
    if (i % 3 == 0) {
      root.Delete(children[static_cast<size_t>(i)]);
      deleted.push_back(i);
    }
  for (int i = 0; i < 200; ++i)
    if (i % 3 != 0) kept.push_back(i);
  Component::AddDestroyWatcher(&order);
  root.DeletePending();
  Component::RemoveDestroyWatcher(&order);
  EXPECT_EQ(order.ids, deleted);
  std::vector<int> left;
  for (Component* c : root.GetChildren()) left.push_back(c->GetID());
  EXPECT_EQ(left, kept);
  EXPECT_TRUE(root.GetPendingDeletions().empty());
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, DeleteAllOnlyHiddenOrDeleted) {
  ComponentContainer root;
  auto* shown = new Probe(1);
  auto* hidden = new Probe(2);
  root.Add(shown);
  root.Add(hidden);
  hidden->Hide();
  root.DeleteAll(true);
  EXPECT_TRUE(Probe::Live().count(shown));
  EXPECT_FALSE(Probe::Live().count(hidden));
  root.DeleteAll(false);
  EXPECT_FALSE(Probe::Live().count(shown));
  EXPECT_TRUE(root.GetChildren().empty());
}

TEST(ComponentTree, DestroyingDestroysSubtreeWithClosingEvents) {
  HandlerLog closing;
  Probe* grandchild;
  {
    ComponentContainer root;
    auto* a = new Probe(1);
    auto* b = new Probe(2);
    grandchild = new Probe(3);
    root.Add(a);
    a->Add(b);
    b->Add(grandchild);
    b->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
    grandchild->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
  }
  EXPECT_FALSE(Probe::Live().count(grandchild));
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 2u);
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, ComponentRemoveAllGoesThroughDeferredPath) {
  ComponentContainer root;
  auto* panel = new Probe(1);
  auto* a = new Probe(2);
  auto* b = new Probe(3);
  root.Add(panel);
  panel->Add(a);
  panel->Add(b);
  HandlerLog closing;
  a->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
  // b is already pending: destroying it at once and again in DeletePending would be a
  // double delete.
  panel->Delete(b);
  panel->RemoveAll();
  EXPECT_FALSE(Probe::Live().count(a));
  EXPECT_FALSE(Probe::Live().count(b));
  EXPECT_TRUE(panel->GetChildren().empty());
  EXPECT_TRUE(panel->GetPendingDeletions().empty());
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 1u);
  root.DeletePending();
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, ContainerRemoveAllLetsChildrenBeAddedAgain) {
  TestSupport::LogCapture log;
  ComponentContainer root;
  auto* a = new Probe(1, 0, 0, 50, 50);
  auto* b = new Probe(2, 60, 0, 50, 50);
  root.Add(a);
  root.Add(b);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 10, 10));
  ASSERT_EQ(root.GetHoverChild(), a);
  root.RemoveAll();
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(root.GetHoverChild(), nullptr);
  EXPECT_EQ(a->GetParent(), nullptr);
  ComponentContainer other;
  EXPECT_FALSE(log.Contains("Component already has parent!"));
  other.Add(a);
  other.Add(b);
  EXPECT_FALSE(log.Contains("Component already has parent!"));
  EXPECT_EQ(a->GetParent(), &other);
  EXPECT_EQ(other.GetChildren().size(), 2u);
}

TEST(ComponentTree, RemovedPendingComponentIsNotDestroyedLater) {
  ComponentContainer root;
  auto* a = new Probe(1);
  root.Add(a);
  root.Delete(a);
  // Taken back by whoever removes it: the parent no longer destroys it.
  root.Remove(a);
  root.DeletePending();
  EXPECT_TRUE(Probe::Live().count(a));
  delete a;
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, DirectDeleteLeavesParentLists) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* b = new Probe(2);
  root.Add(a);
  root.Add(b);
  root.Delete(b);
  delete a;
  delete b;
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_TRUE(root.GetPendingDeletions().empty());
  root.DeletePending();
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentTree, FindByIdSearchesChildrenFirst) {
  ComponentContainer root;
  auto* a = new Probe(1);
  auto* deep = new Probe(5);
  auto* b = new Probe(5);
  root.Add(a);
  a->Add(deep);
  root.Add(b);
  // The direct child wins over an earlier child's descendant with the same ID.
  EXPECT_EQ(root.FindComponentByID(5), b);
  EXPECT_EQ(a->FindChildByID(5), deep);
  EXPECT_EQ(root.FindComponentByID(99), nullptr);
}

// The indexed ID search against the plain one, after every step of a run of random edits:
// appends to a tree without a parent (a document being built) and inside one, removals,
// deferred and direct deletions, new IDs and moves. IDs come from a small range, so that
// most searches have several candidates and the search order decides.
TEST(ComponentTree, IndexedIdSearchAnswersAsThePlainOne) {
  ComponentContainer root;
  auto* built = new Probe(0);  // a tree not yet added anywhere
  std::vector<Component*> all;
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto pick = [&]() -> Component* {
    std::vector<Component*> live;
    for (Component* c : all)
      if (Probe::Live().count(c) && !(c->GetFlags() & CFT_DELETED)) live.push_back(c);
    return live.empty() ? nullptr : live[next(static_cast<uint32_t>(live.size()))];
  };
  auto compare = [&](ComponentContainer& on, int step) {
    for (int id = 0; id < 8; ++id)
      ASSERT_EQ(on.FindComponentByIDIndexed(id), on.FindComponentByID(id)) << "step " << step << " id " << id;
  };
  for (int step = 0; step < 1500; ++step) {
    Component* c = pick();
    switch (next(9)) {
      case 0:
      case 1: {  // appended to the tree being built: the index only grows
        auto* fresh = new Probe(static_cast<int>(next(8)));
        all.push_back(fresh);
        built->Add(fresh);
        break;
      }
      case 2: {  // appended somewhere inside a tree
        auto* fresh = new Probe(static_cast<int>(next(8)));
        all.push_back(fresh);
        (c ? static_cast<ComponentContainer*>(c) : &root)->Add(fresh);
        break;
      }
      case 3:
        if (c) c->SetID(static_cast<int>(next(8)));
        break;
      case 4:
        if (c && c->GetParent()) c->GetParent()->Delete(c);
        break;
      case 5: root.DeletePending(); built->DeletePending(); break;
      case 6:  // moved: out of its tree and into another place
        if (c && c->GetParent()) {
          c->GetParent()->Remove(c);
          ComponentContainer* to = pick();
          for (ComponentContainer* k = to; k; k = k->GetParent())
            if (k == c) to = nullptr;
          (to ? to : &root)->Add(c);
        }
        break;
      case 7:
        if (c && next(4) == 0) delete c;
        break;
      case 8:  // the tree being built reaches the root now and then, and a new one begins
        if (next(20) == 0) {
          root.Add(built);
          built = new Probe(0);
        }
        break;
    }
    compare(root, step);
    compare(*built, step);
    if (Component* inner = pick()) compare(*inner, step);
    if (HasFatalFailure()) break;
  }
  delete built;
}

// A tree that grows by appends, searched after each, is indexed once: a few visits a child,
// not one per child before it.
TEST(ComponentTree, IndexedIdSearchWhileATreeGrowsVisitsEachChildOnce) {
  // A plain container as the GUI root is, and a component as the top of a document's tree,
  // which already holds a built subtree.
  ComponentContainer plain;
  Component document(0);
  auto* box = new Probe(0);
  box->Add(new Probe(0));
  document.Add(box);
  for (ComponentContainer* tree : {&plain, static_cast<ComponentContainer*>(&document)}) {
    const int children = 5000;
    const int64_t before = GUI::ProbeCounters::IdVisits;
    for (int k = 1; k <= children; ++k) {
      tree->Add(new Probe(k));
      // The last child is found, an absent ID is not, and an earlier child still is.
      ASSERT_EQ(tree->FindComponentByIDIndexed(k)->GetID(), k);
      ASSERT_EQ(tree->FindComponentByIDIndexed(-1), nullptr);
      ASSERT_EQ(tree->FindComponentByIDIndexed((k + 1) / 2)->GetID(), (k + 1) / 2);
    }
    EXPECT_LE(GUI::ProbeCounters::IdVisits - before, int64_t{8} * children);
  }
}

TEST(ComponentRelations, IsRelatedTable) {
  Probe owner(1);
  auto* popup = new Probe(2);
  auto* popupChild = new Probe(3);
  Probe stranger(4);
  owner.Add(popup);
  owner.Remove(popup);  // the owner stays
  popup->Add(popupChild);
  ComponentContainer root;
  root.Add(popup);

  EXPECT_FALSE(popup->IsRelated(nullptr));
  EXPECT_TRUE(popup->IsRelated(popup));
  EXPECT_TRUE(popupChild->IsRelated(popup));   // ancestor
  EXPECT_FALSE(popup->IsRelated(popupChild));  // not the other way
  EXPECT_TRUE(popup->IsRelated(&owner));       // owner
  EXPECT_TRUE(popupChild->IsRelated(&owner));  // the parent's owner
  EXPECT_FALSE(popup->IsRelated(&stranger));
  EXPECT_FALSE(stranger.IsRelated(popup));
}

TEST(ComponentRelations, OwnerCycleEnds) {
  Probe a(1);
  Probe b(2);
  Probe c(3);
  // a owned by b, b owned by a.
  a.SetOwner(&b);
  b.SetOwner(&a);
  EXPECT_FALSE(a.IsRelated(&c));
  EXPECT_TRUE(a.IsRelated(&b));
  c.SetOwner(&c);
  EXPECT_FALSE(c.IsRelated(&a));
  // Through Add: x owned by y, then y added below x.
  Probe x(10);
  auto* y = new Probe(11);
  auto* z = new Probe(12);
  x.Add(y);  // y owned by x
  x.Remove(y);
  y->Add(z);  // z owned by y
  y->SetOwner(z);
  EXPECT_FALSE(z->IsRelated(&a));
  delete y;
}

TEST(ComponentRelations, OwnerLinksClearedWhenOwnerDies) {
  ComponentContainer root;
  auto* owner = new Probe(1);
  auto* popup = new Probe(2);
  root.Add(owner);
  owner->Add(popup);
  owner->Remove(popup);
  root.Add(popup);
  ASSERT_EQ(popup->GetOwner(), owner);
  root.Delete(owner);
  root.DeletePending();
  EXPECT_EQ(popup->GetOwner(), nullptr);
  EXPECT_FALSE(popup->IsRelated(owner));
  // And the other way: an owned component that dies leaves its owner's list.
  auto* owner2 = new Probe(3);
  auto* popup2 = new Probe(4);
  root.Add(owner2);
  owner2->Add(popup2);
  owner2->Delete(popup2);
  owner2->DeletePending();
  root.Delete(owner2);
  root.DeletePending();
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(ComponentClone, CopiesFieldsNotTreeLinks) {
  // Declared first: they must outlive the components they are registered with.
  HandlerLog handler;
  OutputLog listener;
  ComponentContainer root;
  Probe owner(9);
  auto* original = new Component(5, 6, 70, 80, 42);
  owner.Add(original);
  owner.Remove(original);
  root.Add(original);
  original->Add(new Component(1));
  original->SetCaption("Text");
  original->ModifyStyle(0x30, 0);
  original->SetColour(3, 0xFF112233u, true);
  original->AddEventHandler(OET_CLICKED, &handler, &HandlerLog::On);
  original->AddListener(&listener);

  std::unique_ptr<ICloneAble> cloned(original->Clone());
  auto* copy = dynamic_cast<Component*>(cloned.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Component");
  EXPECT_EQ(copy->GetID(), 42);
  EXPECT_EQ(copy->GetX(), 5);
  EXPECT_EQ(copy->GetWidth(), 70);
  EXPECT_EQ(copy->GetCaption(), "Text");
  EXPECT_EQ(copy->GetStyle(), 0x30u);
  EXPECT_EQ(copy->GetColour(3), 0xFF112233u);
  EXPECT_TRUE(copy->IsColourSet(3));
  EXPECT_EQ(copy->GetClientArea(), original->GetClientArea());
  EXPECT_EQ(copy->GetOwner(), &owner);
  // A new, detached node.
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_TRUE(copy->GetChildren().empty());
  // The handler map is copied, the listeners are not.
  copy->RaiseEvent(OET_CLICKED);
  EXPECT_EQ(handler.CountOf(OET_CLICKED), 1u);
  EXPECT_TRUE(listener.events.empty());
}

TEST(UpdatePass, ChildrenWalkedByIndexWhileTheListChanges) {
  struct Updater : Probe {
    using Probe::Probe;
    void Update(float elapsed) override {
      ++updates;
      last = elapsed;
      if (onUpdate) onUpdate();
    }
    int updates = 0;
    float last = 0;
    std::function<void()> onUpdate;
  };
  ComponentContainer root;
  auto* parent = new Updater(1);
  root.Add(parent);
  auto* a = new Updater(2);
  auto* b = new Updater(3);
  auto* c = new Updater(4);
  parent->Add(a);
  parent->Add(b);
  parent->Add(c);
  // a adds a child on each of its first two passes: the count changed, so the index stays
  // and a is visited again, until a pass of a leaves the count alone.
  int added = 0;
  a->onUpdate = [&] {
    if (added < 2) {
      ++added;
      parent->Add(new Updater(100 + added));
    }
  };
  // b removes itself: c moves into its place and is visited next.
  b->onUpdate = [&] { parent->Remove(b); };

  ComponentContainer::UpdateComponentTree(parent, 0.25f);
  EXPECT_EQ(parent->updates, 1);
  EXPECT_EQ(a->updates, 3);
  EXPECT_EQ(b->updates, 1);
  EXPECT_EQ(c->updates, 1);
  EXPECT_FLOAT_EQ(c->last, 0.25f);
  EXPECT_EQ(added, 2);
  // The children added during the pass sit at the end and are reached by the walk.
  ASSERT_EQ(parent->GetChildren().size(), 4u);
  EXPECT_EQ(static_cast<Updater*>(parent->GetChildren()[2])->updates, 1);
  EXPECT_EQ(static_cast<Updater*>(parent->GetChildren()[3])->updates, 1);
  delete b;

  // A child that adds a sibling on every pass cannot hold the walk: its visits are capped
  // and the walk then goes on over the newcomers.
  auto* spawner = new Updater(50);
  Probe host(60);
  host.Add(spawner);
  int spawned = 0;
  spawner->onUpdate = [&] {
    ++spawned;
    host.Add(new Probe(70 + spawned));
  };
  host.UpdateChildTrees(0.1f);
  EXPECT_EQ(spawned, ComponentContainer::kMaxUpdateVisits);
  EXPECT_EQ(spawner->updates, ComponentContainer::kMaxUpdateVisits);
  EXPECT_EQ(host.GetChildren().size(), 1u + ComponentContainer::kMaxUpdateVisits);
}

TEST(UpdatePass, ProcessesQueuedEvents) {
  ComponentContainer root;
  auto* a = new Probe(1);
  root.Add(a);
  a->received.clear();
  // Component events queue until the pass; it stops after the first handled one.
  ComponentEvent size(CET_SET_SIZE);
  size.Position = tPoint{33, 44};
  a->EventListener<ComponentEvent>::QueueEvent(ComponentEvent(CET_MOUSE_ENTER));
  a->EventListener<ComponentEvent>::QueueEvent(size);
  a->EventListener<ComponentEvent>::QueueEvent(ComponentEvent(CET_MOUSE_LEAVE));
  ComponentContainer::UpdateComponentTree(a, 0.0f);
  EXPECT_EQ(a->GetWidth(), 33);
  EXPECT_EQ(a->CountOf(CET_MOUSE_LEAVE), 0u);
  a->EventListener<ComponentEvent>::ProcessQueuedEvents();
  EXPECT_EQ(a->CountOf(CET_MOUSE_LEAVE), 1u);
}
