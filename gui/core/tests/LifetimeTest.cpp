// Lifetime of tree references: focus, capture, modal, hover, move, drag and owner links after
// a component (or one of its ancestors) is removed, deleted or destroyed, also from inside
// its own events; re-entrant deletion.
#include <gtest/gtest.h>

#include "gui/Component.h"
#include "testsupport/GUITestSupport.h"

using namespace GUITest;
using GUI::FromParam;
using GUI::tDragInfo;
using GUI::tPoint;

namespace {

// root > panel (10, 10, 200, 200) > inner (5, 5, 100, 100) > leaf (0, 0, 50, 50)
struct Tree {
  ComponentContainer root;
  Probe* panel = new Probe(1, 10, 10, 200, 200, "panel");
  Probe* inner = new Probe(2, 5, 5, 100, 100, "inner");
  Probe* leaf = new Probe(3, 0, 0, 50, 50, "leaf");
  OutputLog rootLog{"root"};
  Tree() {
    root.Add(panel);
    panel->Add(inner);
    inner->Add(leaf);
    root.AddListener(&rootLog);
  }
  ~Tree() { root.RemoveListener(&rootLog); }
};

enum class Way { ComponentRemove, Delete, Destroy };
const char* Name(Way w) {
  switch (w) {
    case Way::ComponentRemove: return "component Remove";
    case Way::Delete: return "Delete";
    case Way::Destroy: return "delete";
  }
  return "";
}

// Takes the inner panel out of the tree (or destroys it), the way given.
void TakeOut(Tree& t, Way way) {
  switch (way) {
    case Way::ComponentRemove: t.panel->Remove(t.inner); break;
    case Way::Delete: t.panel->Delete(t.inner); break;
    case Way::Destroy: delete t.inner; break;
  }
}

}  // namespace

// The focus, capture and modal component lie inside the subtree that goes: none may be
// left pointing into it, whichever way it leaves.
TEST(Lifetime, TreeReferencesIntoARemovedSubtreeAreCleared) {
  for (Way way : {Way::ComponentRemove, Way::Delete, Way::Destroy}) {
    Tree t;
    t.leaf->Focus();
    t.root.SetCapture(t.leaf);
    t.root.SetModal(t.leaf);
    ASSERT_EQ(t.root.GetFocus(), t.leaf);
    Probe* leaf = t.leaf;
    const bool destroyed = way == Way::Destroy;
    TakeOut(t, way);
    EXPECT_EQ(t.root.GetFocus(), nullptr) << Name(way);
    EXPECT_EQ(t.root.GetCapture(), nullptr) << Name(way);
    EXPECT_EQ(t.root.GetModal(), nullptr) << Name(way);
    if (!destroyed) {
      // Given up the usual way, with events to the live component.
      EXPECT_FALSE(leaf->GetFlags() & CFT_FOCUSED) << Name(way);
      EXPECT_EQ(leaf->CountOf(CET_FOCUS_LOST), 1u) << Name(way);
      EXPECT_EQ(t.rootLog.CountOf(OET_FOCUS_LOST), 1u) << Name(way);
    } else {
      // A dying component is not called back.
      EXPECT_EQ(t.rootLog.CountOf(OET_FOCUS_LOST), 0u);
    }
    t.root.DeletePending();
    if (way == Way::ComponentRemove) delete t.inner;
    ExpectReferencesLive(t.root);
    // Input after the removal reaches nothing dead.
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 20, 20));
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 500, 500));
    EXPECT_TRUE(GraveyardUntouched()) << Name(way);
  }
}

TEST(Lifetime, ContainerRemoveClearsReferencesIntoTheSubtree) {
  Tree t;
  t.leaf->Focus();
  t.root.SetCapture(t.inner);
  t.root.SetModal(t.leaf);
  HandlerLog capture;
  t.inner->AddEventHandler(OET_CAPTURE_LOST, &capture, &HandlerLog::On);
  t.root.Remove(t.panel);
  EXPECT_EQ(t.root.GetFocus(), nullptr);
  EXPECT_EQ(t.root.GetCapture(), nullptr);
  EXPECT_EQ(t.root.GetModal(), nullptr);
  EXPECT_EQ(capture.CountOf(OET_CAPTURE_LOST), 1u);
  EXPECT_EQ(t.panel->CountOf(CET_REMOVED_FROM_PARENT), 1u);
  delete t.panel;
  ExpectReferencesLive(t.root);
  t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 20, 20));
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, HoverChildIsClearedOnEveryLevel) {
  for (Way way : {Way::ComponentRemove, Way::Delete, Way::Destroy}) {
    Tree t;
    // Over the leaf: root hovers the panel, the panel hovers the inner panel, and so on.
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 20, 20));
    ASSERT_EQ(t.root.GetHoverChild(), t.panel);
    ASSERT_EQ(t.panel->GetHoverChild(), t.inner) << Name(way);
    TakeOut(t, way);
    EXPECT_EQ(t.panel->GetHoverChild(), nullptr) << Name(way);
    t.root.DeletePending();
    if (way == Way::ComponentRemove) delete t.inner;
    // A leave or a move elsewhere would send CET_MOUSE_LEAVE to the old hover child.
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 150, 150));
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 500, 500));
    EXPECT_TRUE(GraveyardUntouched()) << Name(way);
  }
}

TEST(Lifetime, MovingComponentThatGoesEndsTheMove) {
  for (Way way : {Way::Delete, Way::Destroy}) {
    Tree t;
    t.inner->SetFlagBits(CFT_MOVABLE);
    // Inner's client area starts at (1, 1) of its window: (0, 0) is its frame.
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 10 + 1 + 5, 10 + 1 + 5, 1));
    ASSERT_EQ(t.root.GetMoving(), t.inner) << Name(way);
    Probe* inner = t.inner;
    TakeOut(t, way);
    EXPECT_EQ(t.root.GetMoving(), nullptr) << Name(way);
    if (way == Way::Delete) {
      EXPECT_FALSE(inner->GetFlags() & CFT_MOVING);
    }
    t.root.DeletePending();
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 40, 40, 1));
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 40, 40, 0));
    EXPECT_TRUE(GraveyardUntouched()) << Name(way);
  }
}

namespace {

// Starts a drag from source with the given image (answering the query itself).
void StartDrag(ComponentContainer& root, Probe* source, Component* image, tPoint at) {
  source->SetFlagBits(CFT_DRAG_SOURCE);
  source->handles = [image](const ComponentEvent& e) {
    if (e.Type != CET_DRAG_QUERY) return false;
    FromParam<tDragInfo>(e.Param)->Image = image;
    return true;
  };
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, at.x, at.y, 1));
}

}  // namespace

TEST(Lifetime, DragSourceThatGoesCancelsTheDrag) {
  for (Way way : {Way::Delete, Way::Destroy}) {
    Tree t;
    auto* image = new Probe(90, 0, 0, 10, 10, "image");
    StartDrag(t.root, t.leaf, image, tPoint{20, 20});
    ASSERT_EQ(t.root.GetDragImage(), image) << Name(way);
    ASSERT_EQ(t.root.GetDragSource(), t.leaf);
    TakeOut(t, way);
    EXPECT_EQ(t.root.GetDragSource(), nullptr) << Name(way);
    EXPECT_EQ(t.root.GetDragImage(), nullptr) << Name(way);
    if (way == Way::Delete) {
      // Cancelled the way a drop on nothing is, with the source still alive in the record.
      ASSERT_EQ(t.rootLog.CountOf(OET_DRAG_CANCELLED), 1u);
      for (const OutputEvent& e : t.rootLog.events)
        if (e.Type == OET_DRAG_CANCELLED) {
          EXPECT_EQ(e.Sender, image);
        }
    }
    // The image goes with the drag.
    EXPECT_TRUE(image->GetFlags() & CFT_DELETED) << Name(way);
    t.root.DeletePending();
    EXPECT_FALSE(Probe::Live().count(image));
    // The next move without buttons would have been the drop with a dead source.
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 30, 30, 0));
    ExpectReferencesLive(t.root);
    EXPECT_TRUE(GraveyardUntouched()) << Name(way);
  }
}

TEST(Lifetime, DragImageThatGoesEndsTheDrag) {
  Tree t;
  auto* image = new Probe(90, 0, 0, 10, 10, "image");
  StartDrag(t.root, t.leaf, image, tPoint{20, 20});
  ASSERT_EQ(t.root.GetDragImage(), image);
  t.root.Delete(image);
  EXPECT_EQ(t.root.GetDragImage(), nullptr);
  EXPECT_EQ(t.root.GetDragSource(), nullptr);
  EXPECT_FALSE(image->GetFlags() & CFT_MOVING);
  t.root.DeletePending();
  // Input flows normally again.
  t.root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 20, 20, 1));
  EXPECT_EQ(t.root.GetFocus(), t.leaf);
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, DeleteSelfInsideOwnHandler) {
  ComponentContainer root;
  auto* panel = new Probe(1, 0, 0, 200, 200);
  auto* button = new Probe(2, 10, 10, 50, 50);
  root.Add(panel);
  panel->Add(button);
  OutputLog listener;
  button->AddListener(&listener);
  HandlerLog handler;
  bool aliveAfterPending = false;
  handler.hook = [&](const OutputEvent& e) {
    if (e.Type != OET_LBUTTON_DOWN) return;
    panel->Delete(button);
    // Anything that runs DeletePending now (an Add to the same parent here) must not
    // destroy the component whose event is still on the stack.
    panel->Add(new Probe(3, 100, 100, 10, 10));
    root.DeletePending();
    aliveAfterPending = Probe::Live().count(button) > 0;
  };
  button->AddEventHandler(OET_LBUTTON_DOWN, &handler, &HandlerLog::On);
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 20, 20, 1));
  EXPECT_TRUE(aliveAfterPending);
  EXPECT_TRUE(Probe::Live().count(button));
  // Its listeners were removed by the Delete before the handler returned.
  EXPECT_EQ(listener.CountOf(OET_LBUTTON_DOWN), 0u);
  ASSERT_EQ(panel->GetPendingDeletions().size(), 1u);
  // The next pass, with nothing running, destroys it.
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(button));
  EXPECT_TRUE(panel->GetPendingDeletions().empty());
  ExpectReferencesLive(root);
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, DeleteParentInsideChildHandler) {
  ComponentContainer root;
  auto* dialog = new Probe(1, 0, 0, 200, 200, "dialog");
  auto* button = new Probe(2, 10, 10, 50, 50, "button");
  root.Add(dialog);
  dialog->Add(button);
  button->Focus();
  HandlerLog handler;
  handler.hook = [&](const OutputEvent& e) {
    if (e.Type != OET_LBUTTON_DOWN) return;
    root.Delete(dialog);
    // A new dialog replaces it at once: Add runs DeletePending on the root.
    root.Add(new Probe(5, 0, 0, 200, 200, "next"));
  };
  button->AddEventHandler(OET_LBUTTON_DOWN, &handler, &HandlerLog::On);
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 20, 20, 1));
  EXPECT_TRUE(Probe::Live().count(dialog));
  EXPECT_TRUE(Probe::Live().count(button));
  EXPECT_EQ(root.GetFocus(), nullptr);
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(dialog));
  EXPECT_FALSE(Probe::Live().count(button));
  ASSERT_EQ(root.GetChildren().size(), 1u);
  ExpectReferencesLive(root);
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, DeleteInsideClosingHandlerRaisesClosingOnce) {
  ComponentContainer root;
  auto* a = new Probe(1);
  root.Add(a);
  HandlerLog closing;
  closing.hook = [&](const OutputEvent&) { root.Delete(a); };
  a->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
  root.Delete(a);
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 1u);
  EXPECT_EQ(root.GetPendingDeletions().size(), 1u);
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(a));
}

TEST(Lifetime, DeletesDuringDestructionAreDoneInTheSamePass) {
  // As a loader's closing handler does: a child that closes deletes a tooltip of the root
  // while the root's DeletePending is destroying the child's parent.
  ComponentContainer root;
  auto* screen = new Probe(1);
  auto* dialog = new Probe(2);
  auto* tip = new Probe(3);
  root.Add(screen);
  screen->Add(dialog);
  root.Add(tip);
  HandlerLog closing;
  closing.hook = [&](const OutputEvent&) { root.Delete(tip); };
  dialog->AddEventHandler(OET_CLOSING, &closing, &HandlerLog::On);
  root.Delete(screen);
  root.DeletePending();
  EXPECT_EQ(closing.CountOf(OET_CLOSING), 1u);
  EXPECT_FALSE(Probe::Live().count(screen));
  EXPECT_FALSE(Probe::Live().count(dialog));
  EXPECT_FALSE(Probe::Live().count(tip));
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_TRUE(root.GetPendingDeletions().empty());
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, DirectDeleteOfAFocusedCapturedHoveredChild) {
  Tree t;
  t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 15, 15));
  t.leaf->Focus();
  t.root.SetCapture(t.leaf);
  t.root.SetModal(t.panel);
  delete t.panel;
  ExpectReferencesLive(t.root);
  EXPECT_EQ(t.root.GetHoverChild(), nullptr);
  EXPECT_TRUE(t.root.GetChildren().empty());
  t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 15, 15));
  EXPECT_TRUE(GraveyardUntouched());
}

TEST(Lifetime, RootTeardownDestroysEverything) {
  Probe* leaf;
  {
    Tree t;
    leaf = t.leaf;
    t.leaf->Focus();
    t.root.SetCapture(t.inner);
    auto* image = new Probe(90, 0, 0, 10, 10);
    StartDrag(t.root, t.leaf, image, tPoint{20, 20});
    t.root.RemoveListener(&t.rootLog);
  }
  EXPECT_FALSE(Probe::Live().count(leaf));
  EXPECT_TRUE(GraveyardUntouched());
}

// Handlers of the focus and capture changes that a removal makes may take the focus and the
// capture back into the subtree that goes: the detached subtree keeps no reference from the
// tree, so destroying it later leaves nothing dangling.
TEST(Lifetime, ReferencesTakenBackWhileASubtreeLeavesAreDropped) {
  for (bool containerRemove : {false, true}) {
    SCOPED_TRACE(containerRemove ? "container Remove" : "component Remove");
    Tree t;
    t.leaf->Focus();
    t.root.SetCapture(t.leaf);
    t.leaf->onEvent = [&](const ComponentEvent& e) {
      if (e.Type == CET_FOCUS_LOST) t.root.SetFocus(t.leaf);
    };
    HandlerLog grabber;
    grabber.hook = [&](const OutputEvent& e) {
      if (e.Type == OET_CAPTURE_LOST) t.root.SetCapture(t.leaf);
    };
    t.leaf->AddEventHandler(OET_CAPTURE_LOST, &grabber, &HandlerLog::On);
    if (containerRemove) {
      t.root.Remove(t.panel);
      EXPECT_EQ(t.panel->GetParent(), nullptr);
      delete t.panel;
    } else {
      t.panel->Remove(t.inner);
      delete t.inner;
    }
    EXPECT_EQ(t.root.GetFocus(), nullptr);
    EXPECT_EQ(t.root.GetCapture(), nullptr);
    ExpectReferencesLive(t.root);
    t.root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 15, 15));
    EXPECT_TRUE(GraveyardUntouched());
  }
}

// The root may be pointed at components that are not in its tree (a focus, capture or modal
// component set before it was added, or after it left): those references go when the
// component dies.
TEST(Lifetime, ReferencesToComponentsOutsideTheTreeGoWhenTheyDie) {
  ComponentContainer root;
  auto* inTree = new Probe(1, 0, 0, 50, 50);
  root.Add(inTree);
  auto* loose = new Probe(2, 0, 0, 50, 50);
  auto* looseChild = new Probe(3, 0, 0, 10, 10);
  loose->Add(looseChild);
  root.SetFocus(looseChild);
  root.SetCapture(loose);
  root.SetModal(looseChild);
  delete loose;
  EXPECT_EQ(root.GetFocus(), nullptr);
  EXPECT_EQ(root.GetCapture(), nullptr);
  EXPECT_EQ(root.GetModal(), nullptr);
  ExpectReferencesLive(root);
  // Input reaches the tree again instead of a dead modal or capture.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 5, 5)));
  EXPECT_EQ(inTree->CountOf(CET_LBUTTON_DOWN), 1u);
  EXPECT_TRUE(GraveyardUntouched());
}
