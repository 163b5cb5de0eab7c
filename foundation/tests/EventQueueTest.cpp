// Event queue: ids, posting, listener-major cycles, deferred listener changes, re-entrancy.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/EventQueue.h"
#include "testsupport/LogCapture.h"

namespace {

using Journal = std::vector<std::string>;

// Writes "<tag>(<event text>)" for every event. Retired marks a listener its owner would have
// deleted: a call after that is a use of a dead listener.
class Listener : public IGlobalEventListener {
 public:
  Listener(const std::string& tag, Journal& journal) : Tag(tag), Log(journal) {}
  void OnGlobalEvent(const tGlobalEvent& event) override {
    EXPECT_FALSE(Retired) << Tag << " was called after it was retired";
    Log.push_back(Tag + "(" + event.Text + ")");
    // The journal entry and Last are stored before the hook runs, so deliveries caused by the hook
    // are listed after the event that caused them.
    Last = event;
    // An empty std::function throws when called, so listeners without a hook must be skipped here.
    if (Hook) Hook(event);
  }
  std::string Tag;
  // A reference to the fixture's journal: all listeners write to the same one, which is what makes
  // the call order between them visible.
  Journal& Log;
  bool Retired = false;
  tGlobalEvent Last;
  std::function<void(const tGlobalEvent&)> Hook;
};

class Queue : public ::testing::Test {
 protected:
  // "E" receives id 3, since the queue registers two events of its own first.
  void SetUp() override { queue.RegisterEvent("E"); }
  void Post(const char* text) { queue.PostTextEvent("E", text, 0, 0, 0, 0); }

  Journal log;
  EventQueue queue;
  Listener a{"A", log}, b{"B", log}, c{"C", log};
};

TEST_F(Queue, IdsStartAfterTheQueuesOwnEventsAndAreNeverReused) {
  EventQueue fresh;
  EXPECT_EQ(fresh.GetEventId("Queue.AddListener"), 1);
  EXPECT_EQ(fresh.GetEventId("Queue.RemoveListener"), 2);
  EXPECT_EQ(fresh.RegisterEvent("App.ChangeState"), 3);
  EXPECT_EQ(fresh.RegisterEvent("App.ChangeState"), 3);
  EXPECT_EQ(fresh.GetEventId("nothing"), -1);
  // The freed id 3 is not handed out again: the name is unknown afterwards and gets 4 when
  // registered anew, so an id somebody still holds cannot come to mean another event.
  fresh.UnregisterEvent(3);
  fresh.UnregisterEvent(99);
  EXPECT_EQ(fresh.GetEventId("App.ChangeState"), -1);
  EXPECT_EQ(fresh.RegisterEvent("App.ChangeState"), 4);
  // A name still registered when the queue is destroyed would be logged.
  fresh.UnregisterEvent(4);
}

TEST_F(Queue, CycleIsListenerMajorAndEmptiesTheQueue) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  queue.AddGlobalListener(&a);  // already listed
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  // Each listener receives all events of the cycle before the next listener is called. Code that
  // relies on every listener having seen E1 before anyone sees E2 would be wrong.
  EXPECT_EQ(log, (Journal{"A(E1)", "A(E2)", "B(E1)", "B(E2)"}));
  log.clear();
  queue.ProcessEvents();
  EXPECT_TRUE(log.empty());
}

TEST_F(Queue, RemovingAnotherListenerDuringACycleSkipsItAtOnce) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  queue.AddGlobalListener(&c);
  a.Hook = [&](const tGlobalEvent& e) {
    // The hook also runs for E2 and E3, but the removal is to happen once, while B has not yet
    // been called in this cycle.
    if (e.Text != "E1") return;
    queue.RemoveGlobalListener(&b);
    // From here on a call to B fails the check in OnGlobalEvent, as its owner could already have
    // deleted it.
    b.Retired = true;
  };
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)", "A(E2)", "C(E1)", "C(E2)"}));
  // The queue sets this flag when a removal falls inside a cycle and has to be deferred. A removal
  // outside a cycle leaves it false.
  EXPECT_TRUE(b.Removed);
  log.clear();
  Post("E3");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E3)", "C(E3)"}));
}

TEST_F(Queue, ListenerRemovingItselfGetsNoFurtherEventsAndTheCycleGoesOn) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  a.Hook = [&](const tGlobalEvent&) {
    // A's own E2 is still due in this cycle, so the queue has to check for removal between two
    // events of one listener, not just between listeners.
    queue.RemoveGlobalListener(&a);
    a.Retired = true;
  };
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)", "B(E1)", "B(E2)"}));
  log.clear();
  Post("E3");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"B(E3)"}));
}

TEST_F(Queue, ListenerAddedDuringACycleJoinsAtTheEndAfterIt) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  a.Hook = [&](const tGlobalEvent&) {
    // The hook runs for E1 and again for E2, so C is added four times in this cycle and must still
    // end up with one entry.
    queue.AddGlobalListener(&c);
    queue.AddGlobalListener(&c);  // one entry only
  };
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)", "A(E2)", "B(E1)", "B(E2)"}));
  log.clear();
  a.Hook = nullptr;
  Post("E3");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E3)", "B(E3)", "C(E3)"}));
}

TEST_F(Queue, RemovedThenAddedAgainInOneCycleEndsRemoved) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  a.Hook = [&](const tGlobalEvent&) {
    queue.RemoveGlobalListener(&b);
    // Adding B back does not cancel its pending removal. An owner that wants B listed again has to
    // add it after the cycle.
    queue.AddGlobalListener(&b);
    queue.AddGlobalListener(&c);
    queue.RemoveGlobalListener(&c);  // a pending add that is removed again never joins
    c.Retired = true;
  };
  Post("E1");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)"}));
  log.clear();
  a.Hook = nullptr;
  Post("E2");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E2)"}));
}

TEST_F(Queue, RemovingEveryListenerDuringACycle) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  queue.AddGlobalListener(&c);
  b.Hook = [&](const tGlobalEvent&) {
    // B is called second, so this removes a listener that is already done (A), the one being
    // called (B) and one still to come (C).
    for (Listener* l : {&a, &b, &c}) {
      queue.RemoveGlobalListener(l);
      l->Retired = true;
    }
  };
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)", "A(E2)", "B(E1)"}));
  log.clear();
  Post("E3");
  queue.ProcessEvents();
  EXPECT_TRUE(log.empty());
}

TEST_F(Queue, EventPostedDuringACycleWaitsForTheNext) {
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  a.Hook = [&](const tGlobalEvent& e) {
    // Without the text check, "Later" would post another "Later" in every following cycle.
    if (e.Text == "E1") Post("Later");
  };
  Post("E1");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)", "B(E1)"}));
  log.clear();
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(Later)", "B(Later)"}));
}

TEST_F(Queue, ProcessEventsInsideACycleDeliversNothingTwice) {
  queue.AddGlobalListener(&a);
  // The inner call must find no event to deliver: if E1 were still waiting in the queue, this hook
  // would call itself without end.
  a.Hook = [&](const tGlobalEvent&) { queue.ProcessEvents(); };
  Post("E1");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"A(E1)"}));
}

// A listener sends an immediate event during a cycle; another listener, handling it,
// removes itself and is deleted by its owner. Neither the immediate walk nor the cycle may
// reach it again.
TEST_F(Queue, NestedSendThenDeleteDuringACycle) {
  int id = queue.RegisterEvent("Now");
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  queue.AddGlobalListener(&c);
  a.Hook = [&](const tGlobalEvent& e) {
    // A also receives N and N2, so without the check on E1 it would send again from within its own
    // send and never return.
    if (e.Text == "E1") queue.SendTextEvent("Now", "N", 0, 0, 0, 0);
  };
  b.Hook = [&](const tGlobalEvent& e) {
    if (e.Id != id) return;
    queue.RemoveGlobalListener(&b);
    b.Retired = true;
    queue.SendTextEvent("Now", "N2", 0, 0, 0, 0);  // B is skipped here already
  };
  Post("E1");
  Post("E2");
  queue.ProcessEvents();
  // E1 makes A send N, which reaches A and B. B removes itself and sends N2, which goes to A and C
  // only. Then the walk for N resumes with C, and the cycle goes on with A's E2 and C's two
  // events, leaving B out.
  EXPECT_EQ(log, (Journal{"A(E1)", "A(N)", "B(N)", "A(N2)", "C(N2)", "C(N)", "A(E2)", "C(E1)", "C(E2)"}));
  log.clear();
  queue.SendTextEvent("Now", "N3", 0, 0, 0, 0);
  EXPECT_EQ(log, (Journal{"A(N3)", "C(N3)"}));
}

TEST_F(Queue, ImmediateDeliveryOutsideACycleIsSafeAgainstChanges) {
  queue.RegisterEvent("Now");
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  Listener d("D", log);
  a.Hook = [&](const tGlobalEvent&) {
    queue.RemoveGlobalListener(&b);
    b.Retired = true;
    queue.RemoveGlobalListener(&a);
    queue.AddGlobalListener(&c);
    queue.AddGlobalListener(&d);
  };
  queue.SendTextEvent("Now", "N1", 0, 0, 0, 0);
  // The send reaches neither B, removed before its turn, nor C and D, added while the walk was
  // under way. They are first called for N2.
  EXPECT_EQ(log, (Journal{"A(N1)"}));
  EXPECT_FALSE(b.Removed);  // removed at once, not deferred
  log.clear();
  queue.SendTextEvent("Now", "N2", 0, 0, 0, 0);
  EXPECT_EQ(log, (Journal{"C(N2)", "D(N2)"}));
}

TEST_F(Queue, ListenerAddedAgainAfterACycleRemovalGetsEveryDelivery) {
  queue.RegisterEvent("Now");
  queue.AddGlobalListener(&a);
  queue.AddGlobalListener(&b);
  a.Hook = [&](const tGlobalEvent& e) {
    if (e.Text == "E1") queue.RemoveGlobalListener(&b);
  };
  Post("E1");
  queue.ProcessEvents();
  ASSERT_TRUE(b.Removed);
  queue.AddGlobalListener(&b);
  EXPECT_TRUE(b.Removed);  // the queue never clears the flag
  log.clear();
  queue.SendTextEvent("Now", "N", 0, 0, 0, 0);
  Post("E2");
  queue.ProcessEvents();
  // B gets both the immediate and the queued event although its flag is still set, so the flag
  // alone must not decide whether a listed listener is called.
  EXPECT_EQ(log, (Journal{"A(N)", "B(N)", "A(E2)", "B(E2)"}));
}

TEST_F(Queue, UnknownNamesAreIgnoredAndOnlyPostTextEventLogs) {
  queue.AddGlobalListener(&a);
  TestSupport::LogCapture capture;
  queue.PostEvent("Nope", 1, 2, 3, 4);
  queue.PostEventRecord("Nope", tGlobalEvent("x"));
  queue.SendEventRecord("Nope", tGlobalEvent("x"));
  queue.SendTextEvent("Nope", "x", 0, 0, 0, 0);
  EXPECT_TRUE(capture.Lines().empty());
  queue.PostTextEvent("Nope", "x", 0, 0, 0, 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  // The three are the queue's own two events and the fixture's "E".
  EXPECT_EQ(capture.Lines()[0], "Event Nope not found (3 Events registered)\n");
  queue.ProcessEvents();
  EXPECT_TRUE(log.empty());
}

// State objects travel through the integer parameters, so they must keep all 64 bits.
TEST_F(Queue, ParametersArePointerSizedAndRecordsKeepTheirFields) {
  // Both values need more than 32 bits: cut to 32, big would become 0x45678ABC and negative would
  // become -1, so a narrower parameter on the way shows up.
  const intptr_t big = static_cast<intptr_t>(0x0000012345678ABCLL);
  const intptr_t negative = -static_cast<intptr_t>(0x100000001LL);
  int id = queue.GetEventId("E");
  int other = queue.RegisterEvent("Other");
  queue.AddGlobalListener(&a);

  struct Case {
    std::function<void()> post;
    bool immediate;
  };
  tGlobalEvent record("rec", big, negative, 3, big + 1);
  // An id that belongs to neither "E" nor "Other", so the checks can tell a replaced id from one
  // that was kept.
  record.Id = 77;
  record.Params["level"] = "one";
  const Case cases[] = {
      {[&] { queue.PostEvent("E", big, negative, big, negative); }, false},
      {[&] { queue.PostTextEvent("E", "t", big, negative, big, negative); }, false},
      {[&] { queue.SendTextEvent("E", "t", big, negative, big, negative); }, true},
  };
  for (const Case& kase : cases) {
    // Cleared so that a case that delivers nothing cannot pass on the values of the case before
    // it.
    a.Last = tGlobalEvent();
    kase.post();
    // Immediate cases get no cycle, so their event must have arrived by the time the call
    // returned.
    if (!kase.immediate) queue.ProcessEvents();
    EXPECT_EQ(a.Last.Id, id);
    EXPECT_EQ(a.Last.Param1, big);
    EXPECT_EQ(a.Last.Param2, negative);
    EXPECT_EQ(a.Last.Param3, big);
    EXPECT_EQ(a.Last.Param4, negative);
    EXPECT_TRUE(a.Last.Params.empty());
  }

  queue.PostEventRecord("Other", record);  // the id is replaced by the name's
  queue.ProcessEvents();
  EXPECT_EQ(a.Last.Id, other);
  EXPECT_EQ(a.Last.Text, "rec");
  EXPECT_EQ(a.Last.Param1, big);
  EXPECT_EQ(a.Last.Param4, big + 1);
  EXPECT_EQ(a.Last.Params.at("level"), "one");

  queue.QueueEvent(record);  // the id stays as set by the caller
  queue.ProcessEvents();
  EXPECT_EQ(a.Last.Id, 77);

  queue.SendEventRecord("E", record);
  EXPECT_EQ(a.Last.Id, id);
  EXPECT_EQ(a.Last.Params.at("level"), "one");
}

TEST_F(Queue, ListenersJoinAndLeaveThroughTheQueuesOwnEvents) {
  // The listener's address travels as the first integer parameter. Posting only queues the
  // request; the queue acts on it when the cycle delivers the event to it.
  queue.PostEvent("Queue.AddListener", reinterpret_cast<intptr_t>(&a), 0, 0, 0);
  Post("E1");
  queue.ProcessEvents();  // A joins after this cycle
  EXPECT_TRUE(log.empty());
  Post("E2");
  // Although posted after E2, the removal takes effect first: the queue works through all events
  // of the cycle before A gets its turn.
  queue.PostEvent("Queue.RemoveListener", reinterpret_cast<intptr_t>(&a), 0, 0, 0);
  queue.ProcessEvents();  // the queue, listening first, defers the removal: A is skipped
  EXPECT_TRUE(log.empty());
  queue.AddGlobalListener(&b);
  Post("E3");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"B(E3)"}));
}

TEST_F(Queue, RemovingAnUnlistedListenerDoesNothing) {
  queue.RemoveGlobalListener(&a);
  // The flag stays false because there was no entry to remove, so nothing is left pending for a
  // later add.
  EXPECT_FALSE(a.Removed);
  queue.AddGlobalListener(&b);
  Post("E1");
  queue.ProcessEvents();
  EXPECT_EQ(log, (Journal{"B(E1)"}));
}

TEST(QueueDestruction, LogsTheNamesLeftRegisteredInNameOrder) {
  TestSupport::LogCapture capture;
  {
    // The inner scope destroys the queue before the lines are checked, while the capture, declared
    // outside, is still there to record them.
    EventQueue queue;
    queue.RegisterEvent("Zulu");
    queue.RegisterEvent("App.PopState");
  }
  // "Zulu" was registered first but is logged last. The count is 2, so the queue's own events are
  // not reported as left over.
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"EventQueue 2 Events not unregistered!\n", "Event App.PopState\n", "Event Zulu\n"}));
  capture.Clear();
  {
    EventQueue queue;
    queue.UnregisterEvent(queue.RegisterEvent("Gone"));
  }
  EXPECT_TRUE(capture.Lines().empty());
}

// The single queue keeps a name registered, so its destructor logs among the static
// destructors at exit; the test executable would fail if that touched a dead object.
TEST(QueueInstance, IsOneObjectThatLogsAtExit) {
  EXPECT_EQ(EventQueue::Instance(), EventQueue::Instance());
  // The id is 3 only while no other test in this executable registers another name with the shared
  // queue first.
  EXPECT_EQ(EventQueue::Instance()->RegisterEvent("Left.At.Exit"), 3);
}

}  // namespace
