// Mouse routing through the tree: hit tests and coordinate conversions with nested client
// offsets, client and non-client codes, hover, capture, modal blocking, moving by the frame,
// and drag and drop.
#include <gtest/gtest.h>

#include "gui/Component.h"
#include "testsupport/GUITestSupport.h"

using namespace GUITest;
using GUI::FromParam;
using GUI::tDragInfo;
using GUI::tPoint;
using GUI::tRect;
using GUI::ToParam;

namespace {

// root > a (10, 20, 200 x 150, client offset (3, 4)) > b (5, 6, 100 x 80, client offset
// (2, 7)) > c (7, 8, 30 x 20, client offset (1, 1))
struct Nested {
  ComponentContainer root;
  Probe* a = new Probe(1, 10, 20, 200, 150, "a");
  Probe* b = new Probe(2, 5, 6, 100, 80, "b");
  Probe* c = new Probe(3, 7, 8, 30, 20, "c");
  Nested() {
    root.Add(a);
    a->Add(b);
    b->Add(c);
    a->SetClientRectRaw(tRect{3, 4, 197, 146});
    b->SetClientRectRaw(tRect{2, 7, 98, 78});
  }
};

}  // namespace

TEST(Coordinates, ConversionsWithNestedClientOffsets) {
  Nested n;
  // Screen origin of c's window: 10+3 + 5+2 + 7 = 27, 20+4 + 6+7 + 8 = 45; its client area
  // starts one further.
  tPoint p{100, 100};
  n.root.ScreenToClient(p, n.c);
  EXPECT_EQ(p, (tPoint{100 - 28, 100 - 46}));
  p = tPoint{100, 100};
  n.root.ScreenToWindow(p, n.c);
  EXPECT_EQ(p, (tPoint{100 - 27, 100 - 45}));
  // Client to screen adds positions only: the inverse of ScreenToWindow only without
  // client offsets above.
  p = tPoint{1, 2};
  n.root.ClientToScreen(p, n.c);
  EXPECT_EQ(p, (tPoint{1 + 7 + 5 + 10, 2 + 8 + 6 + 20}));
  tRect r{0, 0, 30, 20};
  n.root.ClientToScreenRect(r, n.c);
  EXPECT_EQ(r, (tRect{22, 34, 52, 54}));
  // The outer rectangle on screen counts the offsets.
  n.c->GetScreenRect(r);
  EXPECT_EQ(r, (tRect{27, 45, 57, 65}));
  n.a->GetScreenRect(r);
  EXPECT_EQ(r, (tRect{10, 20, 210, 170}));
  // A null component leaves the point alone.
  p = tPoint{5, 5};
  n.root.ScreenToClient(p, nullptr);
  n.root.ScreenToWindow(p, nullptr);
  n.root.ClientToScreen(p, nullptr);
  EXPECT_EQ(p, (tPoint{5, 5}));
}

TEST(HitTest, ComponentAt) {
  Nested n;
  auto* top = new Probe(4, 150, 100, 40, 40, "top");  // over a's lower right, in a's client
  n.a->Add(top);
  struct Case {
    tPoint p;
    bool recursive;
    const char* expected;
  } cases[] = {
      {{10, 20}, false, "a"},   // a's corner
      {{9, 20}, false, "-"},    // just outside
      {{209, 169}, false, "a"}, // a's last pixel
      {{210, 169}, false, "-"},
      {{28, 46}, false, "a"},  // over c, but not recursive
      {{28, 46}, true, "c"},
      {{26, 46}, true, "b"},  // just left of c
      {{12, 22}, true, "a"},  // a's frame, above its client area
      {{10 + 3 + 150, 20 + 4 + 100}, true, "top"},
  };
  for (const Case& c : cases) {
    Component* got = n.root.ComponentAt(c.p, c.recursive, true);
    EXPECT_EQ(got ? static_cast<Probe*>(got)->name : "-", c.expected) << c.p.x << "," << c.p.y;
  }
  // The last child is on top; hidden, deleted and (when asked) no-hit-test ones are skipped.
  auto* under = new Probe(5, 150, 100, 40, 40, "under");
  n.a->Add(under);
  tPoint inA{150 + 5, 100 + 5};
  EXPECT_EQ(n.a->ComponentAt(inA, false, true), under);
  under->SetFlagBits(CFT_NO_HIT_TEST);
  EXPECT_EQ(n.a->ComponentAt(inA, false, true), top);
  EXPECT_EQ(n.a->ComponentAt(inA, false, false), under);
  top->Hide();
  EXPECT_EQ(n.a->ComponentAt(inA, false, true), nullptr);
  under->ClearFlagBits(CFT_NO_HIT_TEST);
  n.a->Delete(under);
  EXPECT_EQ(n.a->ComponentAt(inA, false, false), nullptr);
}

TEST(HitTest, InsideRules) {
  Component c(0, 0, 10, 8, 1);  // client (1, 1, 9, 7): 8 x 6
  EXPECT_TRUE(c.IsInside(tPoint{0, 0}));
  EXPECT_TRUE(c.IsInside(tPoint{9, 7}));
  EXPECT_FALSE(c.IsInside(tPoint{10, 7}));
  EXPECT_FALSE(c.IsInside(tPoint{-1, 0}));
  EXPECT_TRUE(c.IsInsideClient(tPoint{7, 5}));
  EXPECT_FALSE(c.IsInsideClient(tPoint{8, 5}));
  EXPECT_FALSE(c.IsInsideClient(tPoint{0, -1}));
}

TEST(Routing, ClientAndNonClientCodes) {
  ComponentContainer root;
  auto* c = new Probe(1, 10, 10, 50, 40);
  c->ModifyEdge(EDGE_RAISED, 0);  // client (2, 2, 48, 38)
  root.Add(c);
  struct Case {
    uint32_t in;
    uint32_t nonClient;
  } cases[] = {{CET_MOUSE_MOVE, CET_NC_MOUSE_MOVE},
               {CET_LBUTTON_DOWN, CET_NC_LBUTTON_DOWN},
               {CET_LBUTTON_UP, CET_NC_LBUTTON_UP},
               {CET_RBUTTON_DOWN, CET_NC_RBUTTON_DOWN},
               {CET_RBUTTON_UP, CET_NC_RBUTTON_UP}};
  for (const Case& k : cases) {
    // Over the frame: the non-client code in window coordinates, always handled.
    c->received.clear();
    EXPECT_TRUE(root.ProcessEvent(Mouse(k.in, 11, 12)));
    const ComponentEvent* got = c->Last(k.nonClient);
    ASSERT_NE(got, nullptr) << k.in;
    EXPECT_EQ(got->Position, (tPoint{1, 2}));
    // Over the client area: the code itself in client coordinates.
    c->received.clear();
    root.ProcessEvent(Mouse(k.in, 20, 30, 0));
    got = c->Last(k.in);
    ASSERT_NE(got, nullptr) << k.in;
    EXPECT_EQ(got->Position, (tPoint{8, 18}));
  }
  // A wheel over the frame is dropped; over the client area it arrives with its Param.
  c->received.clear();
  ComponentEvent wheel = Mouse(CET_MOUSE_WHEEL, 11, 12);
  wheel.Param = 1;
  EXPECT_FALSE(root.ProcessEvent(wheel));
  EXPECT_EQ(c->CountOf(CET_MOUSE_WHEEL), 0u);
  wheel.Position = tPoint{20, 30};
  root.ProcessEvent(wheel);
  ASSERT_NE(c->Last(CET_MOUSE_WHEEL), nullptr);
  EXPECT_EQ(c->Last(CET_MOUSE_WHEEL)->Param, 1);
  // Nothing under the point: not handled. Other codes are not routed.
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 500, 500)));
  c->received.clear();
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_KEY_DOWN, 20, 30)));
  EXPECT_TRUE(c->received.empty());
  // Disabled input on a container swallows everything.
  root.EnableInput(false);
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 20, 30)));
  EXPECT_EQ(c->CountOf(CET_LBUTTON_DOWN), 0u);
  EXPECT_FALSE(root.EnableInput(true));
}

TEST(Routing, HoverEnterAndLeave) {
  ComponentContainer root;
  auto* a = new Probe(1, 0, 0, 50, 50, "a");
  auto* b = new Probe(2, 60, 0, 50, 50, "b");
  root.Add(a);
  root.Add(b);
  OutputLog rootLog;
  root.AddListener(&rootLog);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 10, 10));
  EXPECT_EQ(root.GetHoverChild(), a);
  EXPECT_TRUE(a->IsMouseInside());
  EXPECT_EQ(a->CountOf(CET_MOUSE_ENTER), 1u);
  EXPECT_EQ(rootLog.CountOf(OET_MOUSE_ENTER), 1u);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 12, 12));
  EXPECT_EQ(a->CountOf(CET_MOUSE_ENTER), 1u);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 70, 10));
  EXPECT_EQ(root.GetHoverChild(), b);
  EXPECT_FALSE(a->IsMouseInside());
  EXPECT_EQ(a->CountOf(CET_MOUSE_LEAVE), 1u);
  EXPECT_EQ(rootLog.CountOf(OET_MOUSE_LEAVE), 1u);
  EXPECT_TRUE(b->IsMouseInside());
  // Into empty space: the hover child leaves.
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 300, 300));
  EXPECT_EQ(root.GetHoverChild(), nullptr);
  EXPECT_EQ(b->CountOf(CET_MOUSE_LEAVE), 1u);
  // A leave sent to the root passes down the hover chain.
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 10, 10));
  root.ProcessEvent(ComponentEvent(CET_MOUSE_LEAVE));
  EXPECT_EQ(root.GetHoverChild(), nullptr);
  EXPECT_EQ(a->CountOf(CET_MOUSE_LEAVE), 2u);
  root.RemoveListener(&rootLog);
}

TEST(Routing, CaptureTakesEveryMouseEvent) {
  ComponentContainer root;
  auto* target = new Probe(1, 100, 100, 50, 50, "target");
  auto* other = new Probe(2, 0, 0, 50, 50, "other");
  root.Add(target);
  root.Add(other);
  root.SetCapture(target);
  target->received.clear();
  other->received.clear();
  // Over another component: the capture gets it in its window coordinates.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 10, 10, 1)));
  EXPECT_TRUE(other->received.empty());
  const ComponentEvent* got = target->Last(CET_LBUTTON_DOWN);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Position, (tPoint{-90, -90}));
  EXPECT_EQ(target->CountOf(CET_MOUSE_ENTER), 0u);
  // Crossing into the capture's rectangle: enter, in its client coordinates.
  target->received.clear();
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 110, 120, 1));
  ASSERT_EQ(target->Types().front(), static_cast<uint32_t>(CET_MOUSE_ENTER));
  EXPECT_EQ(target->received.front().Position, (tPoint{9, 19}));
  EXPECT_EQ(target->received.front().Flags, 1u);
  EXPECT_TRUE(target->IsMouseInside());
  EXPECT_EQ(target->Last(CET_MOUSE_MOVE)->Position, (tPoint{10, 20}));
  // And out again: leave.
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 300, 120, 1));
  EXPECT_FALSE(target->IsMouseInside());
  EXPECT_EQ(target->CountOf(CET_MOUSE_LEAVE), 1u);
  // Codes the capture does not take go the usual way.
  other->received.clear();
  root.ProcessEvent(Mouse(CET_KEY_DOWN, 10, 10));
  EXPECT_TRUE(other->received.empty());
  root.ReleaseCapture();
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 10, 10, 1));
  EXPECT_EQ(other->CountOf(CET_LBUTTON_DOWN), 1u);
}

TEST(Routing, ModalBlocksUnrelatedComponents) {
  ComponentContainer root;
  auto* screen = new Probe(1, 0, 0, 400, 400, "screen");
  auto* dialog = new Probe(2, 100, 100, 100, 100, "dialog");
  auto* button = new Probe(3, 10, 10, 20, 20, "button");
  auto* popup = new Probe(4, 300, 0, 50, 50, "popup");
  auto* stranger = new Probe(5, 300, 300, 50, 50, "stranger");
  root.Add(screen);
  root.Add(dialog);
  dialog->Add(button);
  root.Add(popup);
  popup->SetOwner(dialog);  // a list dropped down from the dialog
  root.Add(stranger);
  root.SetModal(dialog);
  for (Probe* p : {screen, dialog, button, popup, stranger}) p->received.clear();
  EXPECT_TRUE(root.IsBlockedByModal(stranger));
  EXPECT_TRUE(root.IsBlockedByModal(screen));
  EXPECT_FALSE(root.IsBlockedByModal(dialog));
  EXPECT_FALSE(root.IsBlockedByModal(button));
  EXPECT_FALSE(root.IsBlockedByModal(popup));
  EXPECT_FALSE(root.IsBlockedByModal(nullptr));

  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 310, 310, 1)));
  EXPECT_TRUE(stranger->received.empty());
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 5, 5, 1)));
  EXPECT_TRUE(screen->received.empty());
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 115, 115, 1)));
  EXPECT_EQ(button->CountOf(CET_LBUTTON_DOWN), 1u);
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 310, 10, 1));
  EXPECT_EQ(popup->CountOf(CET_LBUTTON_DOWN), 1u);
  root.SetModal(nullptr);
  root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 310, 310, 1));
  EXPECT_EQ(stranger->CountOf(CET_LBUTTON_DOWN), 1u);
}

namespace {

// Keeps its x at most 120, as a widget limited to its parent would.
class Clamped : public Probe {
 public:
  using Probe::Probe;
  bool ProcessEvent(const ComponentEvent& e) override {
    if (e.Type != CET_SET_POSITION || e.Position.x <= 120) return Probe::ProcessEvent(e);
    ComponentEvent clamped = e;
    clamped.Position.x = 120;
    return Probe::ProcessEvent(clamped);
  }
};

}  // namespace

TEST(Routing, MovingByTheFrame) {
  ComponentContainer root;
  auto* window = new Clamped(1, 100, 100, 80, 60, "window");
  auto* fixed = new Probe(2, 0, 0, 50, 50, "fixed");
  root.Add(window);
  root.Add(fixed);
  window->SetFlagBits(CFT_MOVABLE);
  fixed->received.clear();
  // A press on the frame arrives as a non-client move with the left button: the move starts
  // and the window takes the focus.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 100, 105, 1)));
  EXPECT_EQ(root.GetMoving(), window);
  EXPECT_TRUE(window->GetFlags() & CFT_MOVING);
  EXPECT_EQ(window->GetAnchor(), (tPoint{100, 105}));
  EXPECT_EQ(root.GetFocus(), window);
  // Everything but mouse moves is swallowed while it runs.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_DOWN, 10, 10, 1)));
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_KEY_DOWN, 10, 10)));
  EXPECT_TRUE(fixed->received.empty());
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 95, 110, 1));
  EXPECT_EQ(window->GetX(), 95);
  EXPECT_EQ(window->GetY(), 105);
  // Clamped at 120, then back: the grab offset of 0 pixels is kept, not the clamped gap.
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 200, 110, 1));
  EXPECT_EQ(window->GetX(), 120);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 110, 110, 1));
  EXPECT_EQ(window->GetX(), 110);
  // The first move without buttons ends it.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 110, 110, 0)));
  EXPECT_EQ(root.GetMoving(), nullptr);
  EXPECT_FALSE(window->GetFlags() & CFT_MOVING);
  EXPECT_EQ(window->GetX(), 110);
  // A component that is not movable does not move.
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 0, 0, 1)) && root.GetMoving());
  EXPECT_EQ(root.GetMoving(), nullptr);
}

// Grabbed with the left button, the right one pressed too and the left one let go: the
// window goes on following the mouse until no button is held.
TEST(Routing, AMoveLastsWhileEitherButtonIsHeld) {
  ComponentContainer root;
  auto* window = new Probe(1, 100, 100, 80, 60, "window");
  root.Add(window);
  window->SetFlagBits(CFT_MOVABLE);
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 100, 105, 1));
  ASSERT_EQ(root.GetMoving(), window);
  struct Step {
    int x, y, buttons;
    int windowX;
    bool moving;
  } steps[] = {
      {110, 105, 1, 110, true},  // left
      {120, 105, 3, 120, true},  // left and right
      {130, 105, 2, 130, true},  // right only
      {140, 105, 2, 140, true},
      {150, 105, 0, 140, false},  // none: the move ends where it was
      {160, 100, 2, 140, false},  // the right button alone on the frame starts none
  };
  for (const Step& s : steps) {
    root.ProcessEvent(Mouse(CET_MOUSE_MOVE, s.x, s.y, s.buttons));
    EXPECT_EQ(window->GetX(), s.windowX) << s.x;
    EXPECT_EQ(root.GetMoving() == window, s.moving) << s.x;
    EXPECT_EQ((window->GetFlags() & CFT_MOVING) != 0, s.moving) << s.x;
  }
}

TEST(DragAndDrop, StartMoveDrop) {
  OutputLog rootLog("root");
  HandlerLog targetHandlers("target");
  OutputLog targetListener("targetListener");
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* source = new Probe(1, 10, 10, 50, 50, "source");
  auto* target = new Probe(2, 200, 10, 50, 50, "target");
  auto* image = new Probe(3, 0, 0, 16, 16, "image");
  root.Add(source);
  root.Add(target);
  source->SetFlagBits(CFT_DRAG_SOURCE);
  target->SetFlagBits(CFT_DROP_TARGET);
  target->AddEventHandler(OET_DROPPED, &targetHandlers, &HandlerLog::On);
  target->AddListener(&targetListener);
  // The source does not answer the query itself: the root's listeners are asked and see the
  // mouse position in the record.
  tPoint queriedAt{-1, -1};
  rootLog.hook = [&](const OutputEvent& e) {
    if (e.Type != OET_DRAG_QUERY) return;
    tDragInfo* info = FromParam<tDragInfo>(e.Param1);
    queriedAt = info->Point;
    info->Image = image;
    info->Point = tPoint{50, 50};  // reset after the query
  };
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 21, 21, 1)));
  EXPECT_EQ(source->CountOf(CET_DRAG_QUERY), 1u);
  EXPECT_EQ(queriedAt, (tPoint{10, 10}));
  EXPECT_EQ(root.GetDragImage(), image);
  EXPECT_EQ(root.GetDragSource(), source);
  EXPECT_EQ(image->GetParent(), &root);
  EXPECT_TRUE(image->GetFlags() & CFT_NO_HIT_TEST);
  EXPECT_TRUE(image->GetFlags() & CFT_MOVING);
  EXPECT_EQ(source->GetAnchor(), (tPoint{0, 0}));
  EXPECT_EQ(image->GetX(), 20);  // the client point on screen, positions only
  EXPECT_EQ(image->GetY(), 20);
  ASSERT_EQ(rootLog.CountOf(OET_DRAG_STARTED), 1u);

  // Moves with a button held carry the image; everything else is swallowed.
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 150, 30, 1));
  EXPECT_EQ(image->GetX(), 150);
  EXPECT_EQ(image->GetAnchor(), (tPoint{150, 30}));
  target->received.clear();
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_LBUTTON_UP, 210, 20, 0)));
  EXPECT_TRUE(target->received.empty());

  // The drop over the target: its handlers and listeners hear it twice, the root's once.
  rootLog.events.clear();
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 210, 20, 0)));
  EXPECT_EQ(targetHandlers.CountOf(OET_DROPPED), 2u);
  EXPECT_EQ(targetListener.CountOf(OET_DROPPED), 2u);
  ASSERT_EQ(rootLog.CountOf(OET_DROPPED), 1u);
  EXPECT_EQ(rootLog.CountOf(OET_DRAG_CANCELLED), 0u);
  EXPECT_EQ(targetHandlers.events[0].Sender, target);
  EXPECT_EQ(root.GetDragImage(), nullptr);
  EXPECT_EQ(root.GetDragSource(), nullptr);
  EXPECT_TRUE(image->GetFlags() & CFT_DELETED);
  root.DeletePending();
  EXPECT_FALSE(Probe::Live().count(image));
  target->RemoveListener(&targetListener);
  root.RemoveListener(&rootLog);
}

TEST(DragAndDrop, DropOnNothingCancels) {
  OutputLog rootLog("root");
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* source = new Probe(1, 10, 10, 50, 50, "source");
  auto* notTarget = new Probe(2, 200, 10, 50, 50, "plain");
  auto* image = new Probe(3, 0, 0, 16, 16, "image");
  root.Add(source);
  root.Add(notTarget);
  source->SetFlagBits(CFT_DRAG_SOURCE);
  // The source answers itself, with an offset for the image.
  source->handles = [image](const ComponentEvent& e) {
    if (e.Type != CET_DRAG_QUERY) return false;
    EXPECT_EQ(FromParam<Component>(e.Param2)->GetID(), 1);
    tDragInfo* info = FromParam<tDragInfo>(e.Param);
    info->Image = image;
    info->Point = tPoint{-3, -4};
    return true;
  };
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 21, 21, 1));
  EXPECT_EQ(rootLog.CountOf(OET_DRAG_QUERY), 0u);
  EXPECT_EQ(source->GetAnchor(), (tPoint{-3, -4}));
  EXPECT_EQ(image->GetX(), 17);
  EXPECT_EQ(image->GetY(), 16);
  const OutputEvent* started = nullptr;
  for (const OutputEvent& e : rootLog.events)
    if (e.Type == OET_DRAG_STARTED) started = &e;
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->Sender, source);

  tDragInfo seen;
  rootLog.hook = [&](const OutputEvent& e) {
    if (e.Type == OET_DRAG_CANCELLED) seen = *FromParam<tDragInfo>(e.Param1);
  };
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 210, 20, 0));
  EXPECT_EQ(rootLog.CountOf(OET_DRAG_CANCELLED), 1u);
  EXPECT_EQ(rootLog.CountOf(OET_DROPPED), 0u);
  EXPECT_EQ(seen.Source, source);
  EXPECT_EQ(seen.Image, image);
  EXPECT_EQ(root.GetDragImage(), nullptr);
  EXPECT_TRUE(image->GetFlags() & CFT_DELETED);
  root.RemoveListener(&rootLog);
}

TEST(DragAndDrop, NoImageNoDrag) {
  ComponentContainer root;
  auto* source = new Probe(1, 10, 10, 50, 50, "source");
  root.Add(source);
  source->SetFlagBits(CFT_DRAG_SOURCE);
  // Nobody answers the query: no drag, but the move counts as handled.
  EXPECT_TRUE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 21, 21, 1)));
  EXPECT_EQ(root.GetDragImage(), nullptr);
  // Without the left button no query is made.
  source->received.clear();
  EXPECT_FALSE(root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 22, 22, 2)));
  EXPECT_EQ(source->CountOf(CET_DRAG_QUERY), 0u);
  // An image that belongs to another tree cannot follow the mouse here: no drag, so the
  // root never holds a component outside its own tree.
  ComponentContainer elsewhere;
  auto* foreign = new Probe(9, 0, 0, 5, 5, "foreign");
  elsewhere.Add(foreign);
  source->handles = [foreign](const ComponentEvent& e) {
    if (e.Type != CET_DRAG_QUERY) return false;
    FromParam<tDragInfo>(e.Param)->Image = foreign;
    return true;
  };
  root.ProcessEvent(Mouse(CET_MOUSE_MOVE, 23, 23, 1));
  EXPECT_EQ(root.GetDragImage(), nullptr);
  EXPECT_EQ(root.GetDragSource(), nullptr);
  EXPECT_FALSE(foreign->GetFlags() & CFT_MOVING);
  EXPECT_EQ(foreign->GetParent(), &elsewhere);
}
