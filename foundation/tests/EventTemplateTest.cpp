// Event producer, listener and handler templates: delivery, queues, deferred listener changes
// and re-entrancy (listeners that remove, add, send or delete while they are called).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/EventHandler.h"
#include "foundation/EventListener.h"
#include "foundation/EventProducer.h"

namespace {

struct Ev {
  std::string text;
};

using Journal = std::vector<std::string>;
// Behaviour run when a participant receives an event, keyed by tag + event text ("A1").
// Kept outside the participants so that one may destroy itself from its own hook.
using Hooks = std::map<std::string, std::function<void()>>;

// Both a listener object (for the producer) and the object of a handler entry. Retired marks
// a participant its owner would have deleted: a call after that is a use of a dead object.
struct Party : EventListener<Ev> {
  Party(const std::string& t, Journal& j, Hooks& h) : tag(t), log(&j), hooks(&h) {}

  bool ProcessEvent(const Ev& e) override {
    bool r = result;
    Handle(e);
    return r;  // nothing of the object is touched after the hook: it may have deleted it
  }
  void OnEvent(const Ev& e) { Handle(e); }
  void OnOther(const Ev& e) { Handle(Ev{e.text + "'"}); }
  size_t Queued() const { return m_Queue.size(); }

  void Handle(const Ev& e) {
    EXPECT_FALSE(retired) << tag << " was called after it was retired";
    log->push_back(tag + e.text);
    Hooks* h = hooks;
    auto it = h->find(tag + e.text);
    if (it != h->end()) it->second();
  }

  std::string tag;
  Journal* log;
  Hooks* hooks;
  bool retired = false;
  bool result = false;
};

// Dead memory is filled with this byte; a storage that still holds only it afterwards was not
// written to by anyone after its object died.
constexpr unsigned char kPoison = 0xDD;
bool StillPoisoned(const unsigned char* storage, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (storage[i] != kPoison) return false;
  return true;
}

// The producer and the handler behind one set of operations, so that the re-entrancy
// scenarios run against both.
struct Bus {
  virtual ~Bus() = default;
  virtual void Add(Party& p) = 0;
  virtual void Remove(Party& p) = 0;
  virtual void RemoveAll() = 0;
  virtual bool Send(const std::string& text) = 0;
};

struct ProducerBus : Bus {
  EventProducer<Ev> producer;
  void Add(Party& p) override { producer.AddListener(&p); }
  void Remove(Party& p) override { producer.RemoveListener(&p); }
  void RemoveAll() override { producer.RemoveAllListeners(); }
  bool Send(const std::string& text) override { return producer.SendEvent(Ev{text}); }
};

struct HandlerBus : Bus {
  EventHandler<Ev> handler;
  static EventHandlerCallback<Ev> Entry(Party& p) { return EventHandlerCallback<Ev>(&p, &Party::OnEvent); }
  void Add(Party& p) override { handler.AddHandler(Entry(p)); }
  void Remove(Party& p) override { handler.RemoveHandler(Entry(p)); }
  void RemoveAll() override { handler.RemoveAllHandlers(); }
  bool Send(const std::string& text) override { return handler.SendEvent(Ev{text}); }
};

// Four participants in one array, so their addresses rise from A to D.
struct Cast {
  Journal log;
  Hooks hooks;
  Party p[4] = {{"A", log, hooks}, {"B", log, hooks}, {"C", log, hooks}, {"D", log, hooks}};
  Party& A() { return p[0]; }
  Party& B() { return p[1]; }
  Party& C() { return p[2]; }
  Party& D() { return p[3]; }
  void Retire(Party& x) { x.retired = true; }
};

struct Scenario {
  const char* name;
  std::function<void(Cast&, Bus&)> hooks;
  Journal first;   // log of Send("1") with A, B and C listening
  Journal second;  // log of the following Send("2")
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> table = {
      {"plain delivery", [](Cast&, Bus&) {}, {"A1", "B1", "C1"}, {"A2", "B2", "C2"}},
      {"remove other",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Remove(c.B());
           c.Retire(c.B());
         };
       },
       {"A1", "C1"},
       {"A2", "C2"}},
      {"remove self",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Remove(c.A());
           c.Retire(c.A());
         };
       },
       {"A1", "B1", "C1"},
       {"B2", "C2"}},
      {"remove all",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.RemoveAll();
           for (Party& x : c.p) c.Retire(x);
         };
       },
       {"A1"},
       {}},
      {"add during delivery, twice",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Add(c.D());
           bus.Add(c.D());
           bus.Add(c.B());  // already listed
         };
       },
       {"A1", "B1", "C1"},
       {"A2", "B2", "C2", "D2"}},
      {"add then remove during delivery",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Add(c.D());
           bus.Remove(c.D());
           c.Retire(c.D());
         };
       },
       {"A1", "B1", "C1"},
       {"A2", "B2", "C2"}},
      {"remove then add again during delivery",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Remove(c.B());
           bus.Add(c.B());  // still listed, so ignored: B stays removed
         };
       },
       {"A1", "C1"},
       {"A2", "C2"}},
      {"nested send, then delete",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] { bus.Send("n"); };
         c.hooks["Bn"] = [&] {
           bus.Remove(c.B());
           c.Retire(c.B());
         };
       },
       {"A1", "An", "Bn", "Cn", "C1"},
       {"A2", "C2"}},
      // The removal is requested before the nested delivery, which must not lose it.
      {"remove, then nested send",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Remove(c.C());
           c.Retire(c.C());
           bus.Send("n");
         };
       },
       {"A1", "An", "Bn", "B1"},
       {"A2", "B2"}},
      {"nested send adds, outer removes it again",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] {
           bus.Send("n");
           bus.Remove(c.D());
           c.Retire(c.D());
         };
         c.hooks["Bn"] = [&] { bus.Add(c.D()); };
       },
       {"A1", "An", "Bn", "Cn", "B1", "C1"},
       {"A2", "B2", "C2"}},
      {"nested remove all",
       [](Cast& c, Bus& bus) {
         c.hooks["A1"] = [&] { bus.Send("n"); };
         c.hooks["Bn"] = [&] {
           bus.RemoveAll();
           for (Party& x : c.p) c.Retire(x);
         };
       },
       {"A1", "An", "Bn"},
       {}},
  };
  return table;
}

void RunScenarios(const std::function<std::unique_ptr<Bus>()>& make) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    Cast cast;
    std::unique_ptr<Bus> bus = make();
    bus->Add(cast.A());
    bus->Add(cast.B());
    bus->Add(cast.C());
    s.hooks(cast, *bus);
    bus->Send("1");
    EXPECT_EQ(cast.log, s.first);
    cast.log.clear();
    bus->Send("2");
    EXPECT_EQ(cast.log, s.second);
  }
}

TEST(EventReentrancy, Producer) {
  RunScenarios([] { return std::unique_ptr<Bus>(new ProducerBus); });
}

TEST(EventReentrancy, Handler) {
  RunScenarios([] { return std::unique_ptr<Bus>(new HandlerBus); });
}

// A participant that really is destroyed from its own hook, its memory then poisoned: a
// later call through the list would jump through a garbage vtable and crash, and a write to
// the dead object shows in the poisoned bytes.
template <class MakeBus>
void RunSelfDestruction(MakeBus make) {
  Journal log;
  Hooks hooks;
  alignas(Party) unsigned char storage[sizeof(Party)];
  Party* doomed = new (storage) Party("X", log, hooks);
  Party a("A", log, hooks), c("C", log, hooks);
  auto bus = make();
  bus->Add(a);
  bus->Add(*doomed);
  bus->Add(c);
  hooks["A1"] = [&] { bus->Send("n"); };
  hooks["Xn"] = [&] {
    bus->Remove(*doomed);
    doomed->~Party();
    std::memset(storage, kPoison, sizeof storage);
  };
  bus->Send("1");
  bus->Send("2");
  EXPECT_EQ(log, (Journal{"A1", "An", "Xn", "Cn", "C1", "A2", "C2"}));
  EXPECT_TRUE(StillPoisoned(storage, sizeof storage));
}

TEST(EventReentrancy, DestroyedListenerIsNeverCalledAgain) {
  RunSelfDestruction([] { return std::unique_ptr<Bus>(new ProducerBus); });
  RunSelfDestruction([] { return std::unique_ptr<Bus>(new HandlerBus); });
}

TEST(EventProducer, SendReturnsTrueWhenAnyListenerHandled) {
  Cast cast;
  EventProducer<Ev> producer;
  EXPECT_FALSE(producer.SendEvent(Ev{"0"}));
  for (Party& x : cast.p) producer.AddListener(&x);
  EXPECT_FALSE(producer.SendEvent(Ev{"1"}));
  cast.B().result = true;
  EXPECT_TRUE(producer.SendEvent(Ev{"2"}));
  // A's result still counts when A then removes every listener.
  cast.B().result = false;
  cast.A().result = true;
  cast.hooks["A3"] = [&] { producer.RemoveAllListeners(); };
  cast.log.clear();
  EXPECT_TRUE(producer.SendEvent(Ev{"3"}));
  EXPECT_EQ(cast.log, (Journal{"A3"}));
  EXPECT_FALSE(producer.SendEvent(Ev{"4"}));
}

TEST(EventProducer, RemovedDuringADeliveryAndAddedBackLaterStays) {
  Cast cast;
  EventProducer<Ev> producer;
  producer.AddListener(&cast.A());
  producer.AddListener(&cast.B());
  cast.hooks["A1"] = [&] { producer.RemoveListener(&cast.B()); };
  producer.SendEvent(Ev{"1"});
  producer.AddListener(&cast.B());
  cast.hooks["A2"] = [&] { producer.AddListener(&cast.C()); };  // a later change
  producer.SendEvent(Ev{"2"});
  cast.log.clear();
  producer.SendEvent(Ev{"3"});
  EXPECT_EQ(cast.log, (Journal{"A3", "B3", "C3"}));
}

// Listeners added during a delivery are merged by address in one walk over the list.
TEST(EventProducer, PendingListenersMergeByAddress) {
  struct Case {
    std::vector<int> listed, added;
    std::vector<int> result;
  };
  const Case cases[] = {
      {{0, 2}, {1, 3}, {0, 1, 2, 3}},
      {{0, 2}, {3, 1}, {0, 2, 3, 1}},  // one walk: 1 comes after 3, where the walk stood
      {{3}, {0}, {0, 3}},
      {{2, 0}, {1}, {1, 2, 0}},  // before the first greater one, not in sorted place
  };
  for (const Case& k : cases) {
    Cast cast;
    EventProducer<Ev> producer;
    for (int i : k.listed) producer.AddListener(&cast.p[i]);
    // The first listed participant adds the others while it is called.
    cast.hooks[cast.p[k.listed[0]].tag + "go"] = [&] {
      for (int i : k.added) producer.AddListener(&cast.p[i]);
    };
    producer.SendEvent(Ev{"go"});
    cast.log.clear();
    producer.SendEvent(Ev{"x"});
    Journal expected;
    for (int i : k.result) expected.push_back(cast.p[i].tag + "x");
    EXPECT_EQ(cast.log, expected);
  }
}

TEST(EventProducer, PostThenProcessQueuedDeliversOnceToEachListener) {
  Cast cast;
  EventProducer<Ev> producer;
  producer.AddListener(&cast.A());
  producer.AddListener(&cast.B());
  cast.A().result = true;
  producer.PostEvent(Ev{"1"});
  producer.PostEvent(Ev{"2"});
  producer.ProcessQueuedEvents();
  // A stops after the first event it handled; B, handling none, works off its whole queue.
  EXPECT_EQ(cast.log, (Journal{"A1", "B1", "B2"}));
  EXPECT_EQ(cast.A().Queued(), 1u);
  cast.log.clear();
  producer.ProcessQueuedEvents();
  EXPECT_EQ(cast.log, (Journal{"A2"}));
}

// A listener that leaves while working off its queue through the producer, and is then
// destroyed, is not reached by the next post or send.
TEST(EventProducer, RemovalDuringProcessQueuedEventsIsApplied) {
  Journal log;
  Hooks hooks;
  alignas(Party) unsigned char storage[sizeof(Party)];
  Party* doomed = new (storage) Party("X", log, hooks);
  Party a("A", log, hooks);
  EventProducer<Ev> producer;
  producer.AddListener(doomed);
  producer.AddListener(&a);
  hooks["X1"] = [&] {
    producer.RemoveListener(doomed);
    doomed->~Party();
    std::memset(storage, kPoison, sizeof storage);
  };
  hooks["A1"] = [&] { producer.AddListener(doomed); };  // a stale add of the dead listener
  producer.PostEvent(Ev{"1"});
  producer.PostEvent(Ev{"2"});
  producer.ProcessQueuedEvents();
  producer.PostEvent(Ev{"3"});
  producer.SendEvent(Ev{"4"});
  producer.ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"X1", "A1", "A2", "A4", "A3"}));
  EXPECT_TRUE(StillPoisoned(storage, sizeof storage));
}

// The producer may be destroyed by a listener in the middle of a (nested) delivery.
TEST(EventProducer, DestroyedByItsListenerDuringANestedDelivery) {
  Journal log;
  Hooks hooks;
  Party a("A", log, hooks), b("B", log, hooks), c("C", log, hooks);
  alignas(EventProducer<Ev>) unsigned char storage[sizeof(EventProducer<Ev>)];
  auto* producer = new (storage) EventProducer<Ev>;
  producer->AddListener(&a);
  producer->AddListener(&b);
  producer->AddListener(&c);
  hooks["A1"] = [&] { producer->SendEvent(Ev{"n"}); };
  hooks["Bn"] = [&] {
    producer->~EventProducer<Ev>();
    std::memset(storage, kPoison, sizeof storage);
  };
  producer->SendEvent(Ev{"1"});
  EXPECT_EQ(log, (Journal{"A1", "An", "Bn"}));
  EXPECT_TRUE(StillPoisoned(storage, sizeof storage));
}

TEST(EventListener, ProcessQueuedStopsAfterTheFirstHandledEvent) {
  Journal log;
  Hooks hooks;
  struct Picky : Party {
    using Party::Party;
    bool ProcessEvent(const Ev& e) override {
      Handle(e);
      return e.text == "2";
    }
  } listener("L", log, hooks);
  listener.QueueEvent(Ev{"1"});
  listener.QueueEvent(Ev{"2"});
  listener.QueueEvent(Ev{"3"});
  listener.ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"L1", "L2"}));
  EXPECT_EQ(listener.Queued(), 1u);
  // Events queued during the walk are reached by the same walk.
  hooks["L3"] = [&] { listener.QueueEvent(Ev{"4"}); };
  log.clear();
  listener.ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"L3", "L4"}));
  EXPECT_EQ(listener.Queued(), 0u);
}

TEST(EventListener, NestedProcessingDoesNotRepeatAnEvent) {
  Journal log;
  Hooks hooks;
  Party listener("L", log, hooks);
  hooks["L1"] = [&] { listener.ProcessQueuedEvents(); };
  for (const char* t : {"1", "2", "3"}) listener.QueueEvent(Ev{t});
  listener.ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"L1", "L2", "L3"}));
}

TEST(EventListener, DestroyedWhileWorkingOffItsQueue) {
  Journal log;
  Hooks hooks;
  alignas(Party) unsigned char storage[sizeof(Party)];
  Party* doomed = new (storage) Party("X", log, hooks);
  hooks["X2"] = [&] {
    doomed->~Party();
    std::memset(storage, kPoison, sizeof storage);
  };
  for (const char* t : {"1", "2", "3"}) doomed->QueueEvent(Ev{t});
  doomed->ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"X1", "X2"}));
  EXPECT_TRUE(StillPoisoned(storage, sizeof storage));
}

TEST(EventHandler, EntriesCompareBothPartsAndSendReturnsFalse) {
  Cast cast;
  EventHandler<Ev> handler;
  using Entry = EventHandlerCallback<Ev>;
  handler.AddHandler(Entry(&cast.A(), &Party::OnEvent));
  handler.AddHandler(Entry(&cast.A(), &Party::OnEvent));
  handler.AddHandler(Entry(&cast.A(), &Party::OnOther));
  handler.AddHandler(Entry(&cast.B(), &Party::OnEvent));
  handler.AddHandler(Entry());  // an empty entry is never called
  EXPECT_FALSE(handler.SendEvent(Ev{"1"}));
  EXPECT_EQ(cast.log, (Journal{"A1", "A1'", "B1"}));
  cast.log.clear();
  handler.RemoveHandler(Entry(&cast.A(), &Party::OnEvent));
  handler.SendEvent(Ev{"2"});
  EXPECT_EQ(cast.log, (Journal{"A2'", "B2"}));
}

TEST(EventHandler, QueuedEventsGoToEveryEntryInOrderAndChangesAreApplied) {
  Cast cast;
  EventHandler<Ev> handler;
  using Entry = EventHandlerCallback<Ev>;
  handler.AddHandler(Entry(&cast.A(), &Party::OnEvent));
  handler.AddHandler(Entry(&cast.B(), &Party::OnEvent));
  handler.AddHandler(Entry(&cast.C(), &Party::OnEvent));
  cast.hooks["A1"] = [&] {
    handler.QueueEvent(Ev{"3"});  // reached by this walk
    handler.RemoveHandler(Entry(&cast.B(), &Party::OnEvent));
    cast.Retire(cast.B());
    handler.AddHandler(Entry(&cast.D(), &Party::OnEvent));
  };
  handler.QueueEvent(Ev{"1"});
  handler.QueueEvent(Ev{"2"});
  handler.ProcessQueuedEvents();
  EXPECT_EQ(cast.log, (Journal{"A1", "C1", "A2", "C2", "A3", "C3"}));
  cast.log.clear();
  handler.SendEvent(Ev{"4"});
  handler.ProcessQueuedEvents();  // nothing left
  EXPECT_EQ(cast.log, (Journal{"A4", "C4", "D4"}));
}

TEST(EventHandler, DestroyedByAnEntryWhileProcessingItsQueue) {
  Journal log;
  Hooks hooks;
  Party a("A", log, hooks), b("B", log, hooks);
  alignas(EventHandler<Ev>) unsigned char storage[sizeof(EventHandler<Ev>)];
  auto* handler = new (storage) EventHandler<Ev>;
  handler->AddHandler(EventHandlerCallback<Ev>(&a, &Party::OnEvent));
  handler->AddHandler(EventHandlerCallback<Ev>(&b, &Party::OnEvent));
  hooks["A1"] = [&] { handler->SendEvent(Ev{"n"}); };
  hooks["An"] = [&] {
    handler->~EventHandler<Ev>();
    std::memset(storage, kPoison, sizeof storage);
  };
  handler->QueueEvent(Ev{"1"});
  handler->QueueEvent(Ev{"2"});
  handler->ProcessQueuedEvents();
  EXPECT_EQ(log, (Journal{"A1", "An"}));
  EXPECT_TRUE(StillPoisoned(storage, sizeof storage));
}

// Components and game states are cloned by copy: the clone must not deliver to listeners of
// the original (which leave only the original) nor work off the original's queue again.
TEST(EventTemplates, CopiesStartEmptyAndIdle) {
  Cast cast;
  EventProducer<Ev> producer;
  producer.AddListener(&cast.A());
  std::unique_ptr<EventProducer<Ev>> copy;
  cast.hooks["A1"] = [&] { copy.reset(new EventProducer<Ev>(producer)); };  // made during a delivery
  producer.SendEvent(Ev{"1"});
  ASSERT_TRUE(copy);
  cast.log.clear();
  EXPECT_FALSE(copy->SendEvent(Ev{"2"}));
  EXPECT_TRUE(cast.log.empty());
  copy->AddListener(&cast.B());  // idle: joins at once
  copy->SendEvent(Ev{"3"});
  EXPECT_EQ(cast.log, (Journal{"B3"}));
  *copy = producer;  // assignment keeps the target's own listeners
  cast.log.clear();
  copy->SendEvent(Ev{"4"});
  EXPECT_EQ(cast.log, (Journal{"B4"}));

  cast.C().QueueEvent(Ev{"q"});
  Party clone(cast.C());
  cast.log.clear();
  clone.ProcessQueuedEvents();
  EXPECT_TRUE(cast.log.empty());
  EXPECT_EQ(cast.C().Queued(), 1u);

  EventHandler<Ev> handler;
  handler.AddHandler(EventHandlerCallback<Ev>(&cast.A(), &Party::OnEvent));
  handler.QueueEvent(Ev{"h"});
  EventHandler<Ev> handlerCopy(handler);
  handlerCopy.SendEvent(Ev{"5"});
  handlerCopy.ProcessQueuedEvents();
  EXPECT_TRUE(cast.log.empty());
}

}  // namespace
