// Component and output events: the records, raising to handlers and listeners, global events,
// capture changes and the default reactions of a component to component events.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/Component.h"
#include "testsupport/GUITestSupport.h"
#include "testsupport/RecordingRenderer.h"

using namespace GUITest;
using GUI::FromParam;
using GUI::tDrawInfo;
using GUI::tPoint;
using GUI::ToParam;

// Exercises both directions of component events. Component events go in through ProcessEvent and
// drive the default reactions; output events come out through RaiseEvent to a component's handlers
// and listeners, or through RaiseGlobalEvent to the root's listeners first. Log objects from the
// test support record what arrives, and logs sharing one journal also reveal the order between
// them. Later tests build small trees under a ComponentContainer, because capture, the modal
// component and global events are kept or heard at the root.
TEST(EventRecords, Defaults) {
  ComponentEvent e(CET_CHAR);
  EXPECT_EQ(e.Type, static_cast<uint32_t>(CET_CHAR));
  EXPECT_EQ(e.Flags, 0u);
  EXPECT_EQ(e.Position, (tPoint{0, 0}));
  EXPECT_EQ(e.Param, 0);
  EXPECT_EQ(e.Key, 0);
  EXPECT_EQ(e.Param2, 0);
  ComponentEvent withSender(CET_STYLE_CHANGED, 1234);
  EXPECT_EQ(withSender.Param2, 1234);
  EXPECT_EQ(withSender.Param, 0);
  tDrawInfo draw;
  EXPECT_EQ(draw.Item, -1);
  EXPECT_EQ(draw.Renderer, nullptr);
}

// A pointer above 4 GiB must come through Param1 to a handler unchanged: the custom-draw
// record with its renderer, as the screen's state drawing receives it.
TEST(EventRecords, PointersTravelWhole) {
  TestSupport::RecordingRenderer renderer;
  HandlerLog draw;
  Component c(0, 0, 30, 20, 4);
  c.AddEventHandler(OET_CUSTOM_DRAW, &draw, &HandlerLog::On);
  tDrawInfo info;
  info.Component = &c;
  info.Renderer = &renderer;
  info.Width = 28;
  c.AddEventHandler(OET_ITEM_HOVER, &draw, &HandlerLog::On);
  draw.hook = [](const OutputEvent& e) {
    // The same log also hears OET_ITEM_HOVER below, whose Param1 is a bare number. Reading that as
    // a draw record would follow an invalid pointer, so the hook must leave first.
    if (e.Type != OET_CUSTOM_DRAW) return;
    const tDrawInfo* got = FromParam<const tDrawInfo>(e.Param1);
    got->Renderer->RenderQuad2d(got->X, got->Y, got->Width, got->Height, 0xFF00FF00u, 0, 0, 0, 0.0f);
  };
  c.RaiseEvent(OET_CUSTOM_DRAW, ToParam(&info));
  ASSERT_EQ(renderer.Count("RenderQuad2d"), 1u);
  // The third integer is the width, 28 from the record, which shows that the handler reached both
  // the record and its renderer through Param1.
  EXPECT_EQ(renderer.CallsOf("RenderQuad2d")[0].Ints[2], 28);

  // The value needs more than 32 bits: a step through a 32-bit integer would keep only 0x12345678.
  // The offsets 1 to 3 make each parameter different, so exchanged ones would show up too.
  const intptr_t high = static_cast<intptr_t>(0x7FF812345678LL);
  c.RaiseEvent(OET_ITEM_HOVER, high, high + 1, high + 2, high + 3);
  const OutputEvent& e = draw.events.back();
  EXPECT_EQ(e.Param1, high);
  EXPECT_EQ(e.Param4, high + 3);
  ComponentEvent ce(CET_DRAG_QUERY, high);
  ce.Param = high;
  EXPECT_EQ(ce.Param2, high);
  EXPECT_EQ(ce.Param, high);
}

TEST(OutputEvents, HandlersInOrderThenListeners) {
  std::vector<std::string> journal;
  HandlerLog h1("h1");
  HandlerLog h2("h2");
  OutputLog l1("l1");
  OutputLog l2("l2");
  for (auto* h : {&h1, &h2}) h->journal = &journal;
  for (auto* l : {&l1, &l2}) l->journal = &journal;
  Component c(0, 0, 10, 10, 77);
  c.AddEventHandler(OET_CLICKED, &h1, &HandlerLog::On);
  c.AddEventHandler(OET_CLICKED, &h2, &HandlerLog::On);
  c.AddEventHandler(OET_CLICKED, &h1, &HandlerLog::On);     // the same pair again: ignored
  c.AddEventHandler(OET_CLICKED, &h1, &HandlerLog::Other);  // another function: a new entry
  c.AddEventHandler(OET_PUSHED, &h2, &HandlerLog::On);
  c.AddListener(&l1);
  c.AddListener(&l2);
  // The handlers run but do not affect the result; it stays false because neither listener reports
  // the event as handled.
  EXPECT_FALSE(c.RaiseEvent(OET_CLICKED, 5, 6));
  const std::string code = std::to_string(OET_CLICKED);
  // h1 appears twice because On and Other are separate entries, while the repeated pair adds
  // nothing. The handler for OET_PUSHED stays silent, so h2 appears once.
  EXPECT_EQ(journal, (std::vector<std::string>{"h1:" + code, "h2:" + code, "h1:" + code, "l1:" + code,
                                               "l2:" + code}));
  const OutputEvent& got = h2.events.back();
  EXPECT_EQ(got.ID, 77);
  EXPECT_EQ(got.Sender, &c);
  EXPECT_EQ(got.Param1, 5);
  EXPECT_EQ(got.Param2, 6);
  // A listener that handles it makes the result true.
  l2.handled = true;
  // l1 still leaves the event unhandled, so a single listener is enough to turn the result true.
  EXPECT_TRUE(c.RaiseEvent(OET_CLICKED));
  // No sender, nothing.
  EXPECT_FALSE(c.RaiseEventFor(nullptr, 1, OET_CLICKED));
}

TEST(OutputEvents, HandlerListsChangingDuringARaise) {
  HandlerLog first("first");
  HandlerLog second("second");
  HandlerLog third("third");
  Component c(1);
  c.AddEventHandler(OET_CLOSING, &first, &HandlerLog::On);
  c.AddEventHandler(OET_CLOSING, &second, &HandlerLog::On);
  // The first removes the second, which must not be called any more; it adds a third,
  // which waits for the next raise.
  first.hook = [&](const OutputEvent&) {
    c.RemoveEventHandler(&second, &HandlerLog::On);
    c.AddEventHandler(OET_CLOSING, &third, &HandlerLog::On);
  };
  c.RaiseEvent(OET_CLOSING);
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(second.events.empty());
  EXPECT_TRUE(third.events.empty());
  // The hook runs again here and adds the third handler a second time. That pair is already
  // listed, so it is ignored and the third is called exactly once.
  c.RaiseEvent(OET_CLOSING);
  EXPECT_EQ(third.events.size(), 1u);
}

TEST(OutputEvents, RemoveEventHandlerOnlyTouchesTheClosingList) {
  HandlerLog h;
  Component c(1);
  c.AddEventHandler(OET_CLICKED, &h, &HandlerLog::On);
  c.AddEventHandler(OET_CLOSING, &h, &HandlerLog::On);
  // The call names no event type, yet it takes the pair out of the OET_CLOSING list alone. The
  // same pair on OET_CLICKED stays registered and still hears its event.
  c.RemoveEventHandler(&h, &HandlerLog::On);
  c.RaiseEvent(OET_CLOSING);
  c.RaiseEvent(OET_CLICKED);
  EXPECT_EQ(h.CountOf(OET_CLOSING), 0u);
  EXPECT_EQ(h.CountOf(OET_CLICKED), 1u);
}

TEST(OutputEvents, GlobalGoesToTheRootFirst) {
  std::vector<std::string> journal;
  OutputLog rootLog("root");
  OutputLog own("own");
  HandlerLog handler("handler");
  rootLog.journal = own.journal = handler.journal = &journal;
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* panel = new Component(1);
  auto* c = new Component(2);
  root.Add(panel);
  panel->Add(c);
  c->AddListener(&own);
  c->AddEventHandler(OET_KEY_DOWN, &handler, &HandlerLog::On);
  c->RaiseGlobalEvent(OET_KEY_DOWN, 30);
  const std::string code = std::to_string(OET_KEY_DOWN);
  EXPECT_EQ(journal, (std::vector<std::string>{"root:" + code, "handler:" + code, "own:" + code}));
  // The root hears the event first, but the sender remains the component that raised it, so a root
  // listener can tell where it came from.
  EXPECT_EQ(rootLog.events[0].Sender, c);
  EXPECT_EQ(rootLog.events[0].Param1, 30);

  // A deleted sender raises nothing globally.
  panel->Delete(c);
  journal.clear();
  c->RaiseGlobalEvent(OET_KEY_DOWN);
  root.RaiseGlobalEventFor(c, 2, OET_KEY_DOWN);
  root.RaiseGlobalEventFor(nullptr, 2, OET_KEY_DOWN);
  EXPECT_TRUE(journal.empty());

  // A detached component is its own root: its listeners hear a global event as the root's
  // and then as its own, its handlers once.
  Component loose(3);
  OutputLog looseLog;
  HandlerLog looseHandler;
  loose.AddListener(&looseLog);
  loose.AddEventHandler(OET_CHAR, &looseHandler, &HandlerLog::On);
  loose.RaiseGlobalEvent(OET_CHAR, 65);
  EXPECT_EQ(looseLog.events.size(), 2u);
  EXPECT_EQ(looseHandler.events.size(), 1u);
  // looseLog is declared after loose and so is destroyed before it; removing it here keeps a dead
  // listener out of the component's list.
  loose.RemoveListener(&looseLog);
  root.RemoveListener(&rootLog);
}

TEST(Capture, SetAndReleaseRaiseOnTheComponents) {
  ComponentContainer root;
  auto* a = new Component(1);
  auto* b = new Component(2);
  root.Add(a);
  root.Add(b);
  HandlerLog la("a");
  HandlerLog lb("b");
  for (uint32_t type : {OET_CAPTURE_GAINED, OET_CAPTURE_LOST}) {
    a->AddEventHandler(type, &la, &HandlerLog::On);
    b->AddEventHandler(type, &lb, &HandlerLog::On);
  }
  root.SetCapture(a);
  EXPECT_EQ(root.GetCapture(), a);
  EXPECT_EQ(la.CountOf(OET_CAPTURE_GAINED), 1u);
  // Called on an inner component: still the root's capture.
  a->SetCapture(b);
  EXPECT_EQ(root.GetCapture(), b);
  ASSERT_EQ(la.CountOf(OET_CAPTURE_LOST), 1u);
  // The loser is told who takes over: Param1 carries the new holder as a pointer. After a plain
  // release further down it is 0, because nobody follows.
  EXPECT_EQ(FromParam<Component>(la.events.back().Param1), b);
  EXPECT_EQ(lb.CountOf(OET_CAPTURE_GAINED), 1u);
  root.SetCapture(nullptr);  // needs a component: ignored
  EXPECT_EQ(root.GetCapture(), b);
  root.ReleaseCapture();
  EXPECT_EQ(root.GetCapture(), nullptr);
  ASSERT_EQ(lb.CountOf(OET_CAPTURE_LOST), 1u);
  EXPECT_EQ(lb.events.back().Param1, 0);
  // With no holder left there is nobody to notify, so a second release raises nothing and the
  // count stays at 1.
  root.ReleaseCapture();
  EXPECT_EQ(lb.CountOf(OET_CAPTURE_LOST), 1u);
}

// A component taking the capture it already holds loses nothing: a widget that closes or
// lets go of something when its capture is lost must not do so then.
TEST(Capture, TakingTheCaptureItHoldsRaisesNoLoss) {
  ComponentContainer root;
  auto* a = new Component(1);
  root.Add(a);
  HandlerLog la("a");
  for (uint32_t type : {OET_CAPTURE_GAINED, OET_CAPTURE_LOST}) a->AddEventHandler(type, &la, &HandlerLog::On);
  root.SetCapture(a);
  a->SetCapture(a);
  root.SetCapture(a);
  EXPECT_EQ(root.GetCapture(), a);
  EXPECT_EQ(la.CountOf(OET_CAPTURE_LOST), 0u);
  // The gain is raised on each call, even when the holder does not change: three calls give three
  // gains. A handler for it must therefore cope with repeats.
  EXPECT_EQ(la.CountOf(OET_CAPTURE_GAINED), 3u);
}

TEST(DefaultReactions, ChangeEvents) {
  ComponentContainer root;
  auto* c = new Probe(1, 5, 6, 40, 30);
  root.Add(c);
  HandlerLog moved;
  c->AddEventHandler(OET_MOVED, &moved, &HandlerLog::On);

  c->SetPosition(11, 12);
  EXPECT_EQ(c->GetX(), 11);
  EXPECT_EQ(c->GetY(), 12);
  ASSERT_EQ(moved.events.size(), 1u);
  EXPECT_EQ(moved.events[0].Param1, 11);
  EXPECT_EQ(moved.events[0].Param2, 12);

  c->SetSize(60, 50);
  EXPECT_EQ(c->GetWidth(), 60);
  // One pixel is taken off each side at this point: 60 by 50 gives a client area from 1, 1 to 59,
  // 49.
  EXPECT_EQ(c->GetClientArea(), (GUI::tRect{1, 1, 59, 49}));

  EXPECT_TRUE(c->SetCaption("abc"));
  EXPECT_EQ(c->GetCaption(), "abc");
  // A null text is accepted and empties the caption.
  EXPECT_TRUE(c->SetCaption(static_cast<const char*>(nullptr)));
  EXPECT_EQ(c->GetCaption(), "");

  // The client size grows by the edges.
  c->ModifyEdge(EDGE_RAISED, 0);
  ComponentEvent client(CET_SET_CLIENT_SIZE);
  // The position carries the wanted client size. The raised edge adds 2 pixels on each side, so 20
  // by 10 becomes 24 by 14 outside, with the client area from 2, 2 to 22, 12.
  client.Position = tPoint{20, 10};
  EXPECT_TRUE(c->ProcessEvent(client));
  EXPECT_EQ(c->GetWidth(), 24);
  EXPECT_EQ(c->GetHeight(), 14);
  EXPECT_EQ(c->GetClientArea(), (GUI::tRect{2, 2, 22, 12}));

  // Style, flags and edge changes notify the component with itself as Param2; style and
  // edge then set the size again.
  c->received.clear();
  EXPECT_EQ(c->ModifyStyle(0x5, 0), 0x5u);
  // The first argument holds the bits to set and the second those to clear: 0x5 without 0x1 is
  // 0x4, and adding 0x2 gives 0x6. The new style is returned.
  EXPECT_EQ(c->ModifyStyle(0x2, 0x1), 0x6u);
  EXPECT_EQ(c->Types(), (std::vector<uint32_t>{CET_STYLE_CHANGED, CET_SET_SIZE, CET_STYLE_CHANGED,
                                               CET_SET_SIZE}));
  EXPECT_EQ(c->received[0].Param2, ToParam(c));
  c->received.clear();
  c->ModifyFlags(CFT_MOVABLE, 0);
  c->ModifyEdge(EDGE_THIN, EDGE_RAISED);
  EXPECT_EQ(c->Types(), (std::vector<uint32_t>{CET_FLAGS_CHANGED, CET_EDGE_CHANGED, CET_SET_SIZE}));
  EXPECT_EQ(c->GetEdge(), static_cast<uint32_t>(EDGE_THIN));

  c->Enable(false);
  EXPECT_TRUE(c->GetFlags() & CFT_DISABLED);
  c->Enable(true);
  EXPECT_FALSE(c->GetFlags() & CFT_DISABLED);
}

TEST(DefaultReactions, DisabledIgnoresInputButTakesChanges) {
  OutputLog rootLog;
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* panel = new Probe(1, 0, 0, 100, 100);
  auto* child = new Probe(2, 10, 10, 20, 20);
  root.Add(panel);
  panel->Add(child);
  // Only the panel is disabled. The child keeps its own flags and must still refuse input because
  // of its ancestor.
  panel->Enable(false);
  for (Probe* p : {panel, child}) {
    for (uint32_t type : {CET_MOUSE_MOVE, CET_LBUTTON_DOWN, CET_NC_LBUTTON_DOWN, CET_KEY_DOWN, CET_CHAR}) {
      EXPECT_FALSE(p->ProcessEvent(Mouse(type, 1, 1, 1))) << type;
    }
    // Size and caption are also changed through a disabled component, so a program can keep
    // updating it while the user cannot operate it.
    p->SetSize(30, 30);
    EXPECT_EQ(p->GetWidth(), 30);
    p->SetCaption("x");
    EXPECT_EQ(p->GetCaption(), "x");
  }
  EXPECT_TRUE(rootLog.events.empty());
  EXPECT_EQ(root.GetFocus(), nullptr);
  root.RemoveListener(&rootLog);
}

TEST(DefaultReactions, KeysAndMouseRaiseGlobally) {
  OutputLog rootLog;
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* c = new Probe(1, 0, 0, 100, 100);
  root.Add(c);
  struct Case {
    uint32_t in;
    uint32_t out;
  } keys[] = {{CET_KEY_DOWN, OET_KEY_DOWN}, {CET_KEY_UP, OET_KEY_UP}, {CET_CHAR, OET_CHAR}};
  for (const Case& k : keys) {
    rootLog.events.clear();
    ComponentEvent e(k.in);
    e.Key = 203;
    // The result is false although the event was raised, as the root's listener did not report it
    // handled. The key code arrives as Param1.
    EXPECT_FALSE(c->ProcessEvent(e));
    ASSERT_EQ(rootLog.events.size(), 1u);
    EXPECT_EQ(rootLog.events[0].Type, k.out);
    EXPECT_EQ(rootLog.events[0].Param1, 203);
  }
  // The mouse codes carry x, y, the buttons and the event's Param.
  rootLog.events.clear();
  ComponentEvent wheel = Mouse(CET_MOUSE_WHEEL, 7, 8, 2);
  // A negative value checks that the wheel's Param keeps its sign on the way to Param4.
  wheel.Param = -1;
  EXPECT_FALSE(c->ProcessEvent(wheel));
  ASSERT_EQ(rootLog.events.size(), 1u);
  const OutputEvent& w = rootLog.events[0];
  EXPECT_EQ(w.Type, static_cast<uint32_t>(OET_MOUSE_WHEEL));
  EXPECT_EQ(w.Param1, 7);
  EXPECT_EQ(w.Param2, 8);
  EXPECT_EQ(w.Param3, 2);
  EXPECT_EQ(w.Param4, -1);
  struct MouseCase {
    uint32_t in;
    uint32_t out;
  } mouse[] = {{CET_LBUTTON_UP, OET_LBUTTON_UP},
               {CET_RBUTTON_DOWN, OET_RBUTTON_DOWN},
               {CET_RBUTTON_UP, OET_RBUTTON_UP},
               {CET_LBUTTON_DOWN, OET_LBUTTON_DOWN}};
  for (const MouseCase& m : mouse) {
    rootLog.events.clear();
    c->ProcessEvent(Mouse(m.in, 3, 4, 1));
    ASSERT_FALSE(rootLog.events.empty()) << m.in;
    // Only the first event is compared, so the check still holds if a button press raises further
    // events after it.
    EXPECT_EQ(rootLog.events[0].Type, m.out);
    EXPECT_EQ(rootLog.events[0].Param1, 3);
  }
  // While moving, mouse reactions are ignored.
  c->BeginMove();
  rootLog.events.clear();
  c->ProcessEvent(Mouse(CET_LBUTTON_DOWN, 3, 4, 1));
  c->ProcessEvent(Mouse(CET_MOUSE_MOVE, 3, 4, 1));
  c->ProcessEvent(wheel);
  EXPECT_TRUE(rootLog.events.empty());
  c->EndMove();
  root.RemoveListener(&rootLog);
}

TEST(DefaultReactions, CloseAndCloseRequest) {
  OutputLog rootLog;
  ComponentContainer root;
  root.AddListener(&rootLog);
  auto* dialog = new Probe(1);
  root.Add(dialog);
  root.SetModal(dialog);
  // CET_CLOSE ends the modal state and raises OET_CLOSING once, but the component stays in
  // existence; only the close request below marks it deleted.
  EXPECT_FALSE(dialog->ProcessEvent(ComponentEvent(CET_CLOSE)));
  EXPECT_EQ(root.GetModal(), nullptr);
  EXPECT_EQ(rootLog.CountOf(OET_CLOSING), 1u);
  EXPECT_FALSE(dialog->GetFlags() & CFT_DELETED);

  rootLog.events.clear();
  ComponentEvent request(CET_CLOSE_REQUEST);
  request.Param = 99;
  dialog->ProcessEvent(request);
  // The request is announced first, with its Param passed on as Param1. Only a minimum count is
  // asserted, since closing may raise more events after it.
  ASSERT_GE(rootLog.events.size(), 1u);
  EXPECT_EQ(rootLog.events[0].Type, static_cast<uint32_t>(OET_CLOSE_REQUESTED));
  EXPECT_EQ(rootLog.events[0].Param1, 99);
  EXPECT_TRUE(dialog->GetFlags() & CFT_DELETED);
  // Deleted components ignore every event.
  EXPECT_FALSE(dialog->ProcessEvent(Mouse(CET_SET_SIZE, 5, 5)));
  EXPECT_NE(dialog->GetWidth(), 5);
  root.RemoveListener(&rootLog);
}
