// Service registry: registration order of effects, removal, notifications, listeners, re-entrancy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/Service.h"
#include "testsupport/LogCapture.h"

namespace {

using Zor::IEnvironment;
using Zor::IService;
using Zor::Service::Environment;

// Every call a service or listener receives, in order, as one text each.
using Journal = std::vector<std::string>;

// Null becomes "null"; otherwise the text is "#" and the address modulo 100000, so address 1234567
// gives "#34567". Expected entries are built with this same function, so they match in each run
// although addresses change. Addresses a multiple of 100000 apart would give the same text.
std::string Ptr(const void* p) { return p ? "#" + std::to_string(reinterpret_cast<uintptr_t>(p) % 100000) : "null"; }

// A service that writes every call into the journal. Retired marks an object its owner would
// have deleted: any call after that is a use of a dead service.
class Recorder : public Zor::Service::Service {
 public:
  Recorder(const std::string& tag, Journal& journal) : Tag(tag), Log(journal) {}

  // The entry is written before the hook runs, so calls the hook makes into the registry show up
  // after this one in the journal. The result is whatever the test put in Handles, which lets it
  // check what NotifyService passes back.
  bool OnNotify(const char* text, IService* sender) override {
    Check();
    Log.push_back(Tag + ".OnNotify(" + text + ")");
    if (OnNotifyHook) OnNotifyHook();
    return Handles;
  }
  void ServiceAdded(const char* name, IService* service) override {
    Check();
    Log.push_back(Tag + ".ServiceAdded(" + name + ")");
    if (AddedHook) AddedHook(name);
  }
  void ServiceRemoved(const char* name, IService* service) override {
    Check();
    Log.push_back(Tag + ".ServiceRemoved(" + name + ")");
    if (RemovedHook) RemovedHook(name);
  }
  void Init() override {
    Check();
    Log.push_back(Tag + ".Init");
    if (InitHook) InitHook();
  }
  void Exit() override {
    Check();
    Log.push_back(Tag + ".Exit");
  }
  // Forwards to the base after logging; without that, GetEnvironment and the service's own
  // NotifyService would have no registry to work with.
  void SetEnvironment(IEnvironment* registry) override {
    Check();
    Log.push_back(Tag + ".SetEnvironment(" + (registry ? "registry" : "null") + ")");
    Service::SetEnvironment(registry);
  }
  // EXPECT does not stop the call, so a late call both fails the test and still appears in the
  // journal. The object itself stays alive; only the flag marks it as gone.
  void Check() const { EXPECT_FALSE(Retired) << Tag << " was called after it was retired"; }

  std::string Tag;
  Journal& Log;
  bool Handles = false;
  bool Retired = false;
  // Hooks are optional. Each caller tests for an empty function first, because invoking an empty
  // std::function throws.
  std::function<void()> OnNotifyHook, InitHook;
  std::function<void(const std::string&)> AddedHook, RemovedHook;
};

class ListenerObject {
 public:
  ListenerObject(const std::string& tag, Journal& journal) : Tag(tag), Log(journal) {}
  // An empty text leaves two commas side by side: event 1 for B reads "L(1,B,," followed by the
  // pointer text. The hook runs last, so whatever it triggers is journaled after this entry.
  void OnEvent(int event, const char* name, const char* text, IService* service) {
    EXPECT_FALSE(Retired) << Tag << " was called after it was retired";
    Log.push_back(Tag + "(" + std::to_string(event) + "," + name + "," + text + "," + Ptr(service) + ")");
    if (Hook) Hook();
  }
  // Has the same signature as OnEvent, so two callbacks can share an object and differ only in the
  // function.
  void Other(int, const char*, const char*, IService*) { Log.push_back(Tag + ".Other"); }
  std::string Tag;
  Journal& Log;
  bool Retired = false;
  std::function<void()> Hook;
};

// The journal is declared before the recorders because they bind a reference to it. Members are
// destroyed in reverse order, so the recorders are gone before env; tests that leave them
// registered rely on env not calling them while it is destroyed.
class ServiceRegistry : public ::testing::Test {
 protected:
  Journal log;
  Environment env;
  Recorder a{"A", log}, b{"B", log}, c{"C", log};
};

// C is registered before A on purpose: the expected A, C order can then only come from the names,
// not from the order of registration. B gets no ServiceAdded for itself.
TEST_F(ServiceRegistry, RegistrationRunsSetEnvironmentInitThenOthersInNameOrderThenListeners) {
  env.SetService("C", &c);
  env.SetService("A", &a);
  ListenerObject listener("L", log);
  env.AddListener(EnvironmentCallback(&listener, &ListenerObject::OnEvent));
  log.clear();

  env.SetService("B", &b);
  EXPECT_EQ(log, (Journal{"B.SetEnvironment(registry)", "B.Init", "A.ServiceAdded(B)", "C.ServiceAdded(B)",
                          "L(1,B,," + Ptr(&b) + ")"}));
  EXPECT_EQ(env.GetService("B"), &b);
  EXPECT_EQ(b.GetEnvironment(), &env);
}

TEST_F(ServiceRegistry, DuplicateNameLogsAndKeepsTheFirstService) {
  env.SetService("A", &a);
  log.clear();
  TestSupport::LogCapture capture;
  env.SetService("A", &b);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(env.GetService("A"), &a);
  // The refused service was never given a registry, so it remains free to be registered elsewhere.
  EXPECT_EQ(b.GetEnvironment(), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "IEnvironment::SetService Service A already registered!\n");
}

TEST_F(ServiceRegistry, RemovalExitsClearsThenTellsOthersWhileTheEntryStillExists) {
  env.SetService("A", &a);
  env.SetService("B", &b);
  env.SetService("C", &c);
  ListenerObject listener("L", log);
  env.AddListener(EnvironmentCallback(&listener, &ListenerObject::OnEvent));
  IService* seenDuringWalk = nullptr;
  // Looks B up from inside the walk. At that point B has already had Exit and lost its registry,
  // yet the lookup must still find it; the entry goes away only afterwards.
  a.RemovedHook = [&](const std::string&) { seenDuringWalk = env.GetService("B"); };
  log.clear();

  env.RemoveService("B");
  EXPECT_EQ(log, (Journal{"B.Exit", "B.SetEnvironment(null)", "A.ServiceRemoved(B)", "C.ServiceRemoved(B)",
                          "L(2,B,," + Ptr(&b) + ")"}));
  EXPECT_EQ(seenDuringWalk, &b);
  EXPECT_EQ(env.GetService("B"), nullptr);
  EXPECT_EQ(b.GetEnvironment(), nullptr);

  log.clear();
  // Removing a name that is already gone, or was never there, is silent: no service or listener
  // hears of it.
  env.RemoveService("B");
  env.RemoveService("nobody");
  EXPECT_TRUE(log.empty());
}

// The sender's name is found from the object, so A, registered as "AssetLoader", sends
// "AssetLoader.AssetsLoaded" to the target. The listener gets the target's name and the message
// without that prefix, and is told even when the target returns false.
TEST_F(ServiceRegistry, NotifyBuildsSenderDotMessageAndListenersGetTargetAndBareMessage) {
  env.SetService("AssetLoader", &a);
  env.SetService("GUI", &b);
  ListenerObject listener("L", log);
  env.AddListener(EnvironmentCallback(&listener, &ListenerObject::OnEvent));
  log.clear();

  b.Handles = true;
  EXPECT_TRUE(a.NotifyService("GUI", "AssetsLoaded"));
  EXPECT_EQ(log, (Journal{"B.OnNotify(AssetLoader.AssetsLoaded)", "L(3,GUI,AssetsLoaded," + Ptr(&b) + ")"}));

  log.clear();
  b.Handles = false;
  // This recorder is not registered and so has no name. The prefix is then empty but the dot
  // stays, giving ".Hello", the same as for a null sender.
  Recorder stranger("S", log);
  EXPECT_FALSE(env.NotifyService("GUI", "Hello", &stranger));
  EXPECT_FALSE(env.NotifyService("GUI", "Hello", nullptr));
  EXPECT_EQ(log, (Journal{"B.OnNotify(.Hello)", "L(3,GUI,Hello," + Ptr(&b) + ")", "B.OnNotify(.Hello)",
                          "L(3,GUI,Hello," + Ptr(&b) + ")"}));
}

TEST_F(ServiceRegistry, NotifyOfAnUnknownTargetLogsAndFails) {
  env.SetService("A", &a);
  TestSupport::LogCapture capture;
  EXPECT_FALSE(a.NotifyService("Nobody", "x"));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "IEnvironment::NotifyService Service Nobody unknown!\n");
}

TEST_F(ServiceRegistry, NotifyTextIsCutTo2047Characters) {
  env.SetService("Sender", &a);
  struct Catcher : Zor::Service::Service {
    std::string text;
    bool OnNotify(const char* t, IService*) override { text = t; return true; }
  } catcher;
  env.SetService("Catch", &catcher);
  const std::string message(5000, 'm');
  EXPECT_TRUE(a.NotifyService("Catch", message.c_str()));
  // The limit covers the prefix too: 7 characters of "Sender." leave room for 2040 of the 5000
  // message characters.
  ASSERT_EQ(catcher.text.size(), 2047u);
  EXPECT_EQ(catcher.text.substr(0, 7), "Sender.");
  // The catcher is a local and ends before the fixture's env, so it is taken out while it is still
  // alive.
  env.RemoveService("Catch");
}

TEST_F(ServiceRegistry, NullEntriesAreStoredButNeverCalled) {
  env.SetService("A", &a);
  log.clear();
  env.SetService("N", nullptr);
  // A null entry is announced to the others like a real service, but there is no object to receive
  // SetEnvironment or Init. GetService then returns null, just as it does for an unknown name.
  EXPECT_EQ(log, (Journal{"A.ServiceAdded(N)"}));
  EXPECT_EQ(env.GetService("N"), nullptr);
  EXPECT_FALSE(a.NotifyService("N", "x"));
  env.SetService("B", &b);  // the null entry is skipped in the walk
  env.RemoveService("N");
  EXPECT_EQ(env.GetService("B"), &b);
}

TEST_F(ServiceRegistry, ServiceNameLookup) {
  EXPECT_STREQ(env.GetServiceName(&a), "");
  EXPECT_STREQ(env.GetServiceName(nullptr), "");
  env.SetService("Zeta", &a);
  env.SetService("Alpha", &a);  // the same object under a second name
  // The lookup yields the first match in name order, so "Alpha" wins although "Zeta" was
  // registered earlier.
  EXPECT_STREQ(env.GetServiceName(&a), "Alpha");
  // Byte-wise order: upper case sorts before lower case.
  env.SetService("beta", &b);
  env.SetService("Beta", &c);
  EXPECT_STREQ(env.GetServiceName(&c), "Beta");
  log.clear();
  env.SetService("D", nullptr);
  // Notifications go out per entry, not per object. The order is Alpha (A), Beta (C), Zeta (A),
  // beta (B), so A is told twice.
  EXPECT_EQ(log, (Journal{"A.ServiceAdded(D)", "C.ServiceAdded(D)", "A.ServiceAdded(D)", "B.ServiceAdded(D)"}));
}

TEST_F(ServiceRegistry, DefaultsOfServiceAndServiceImpl) {
  struct IThing : IService {
    virtual int Value() = 0;
  };
  // Only Value is written here; ServiceImpl supplies the rest of IService for an interface derived
  // from it.
  struct Thing : Zor::Service::ServiceImpl<IThing> {
    int Value() override { return 7; }
  } thing;
  Zor::Service::Service plain;
  for (IService* s : {static_cast<IService*>(&thing), static_cast<IService*>(&plain)}) {
    EXPECT_FALSE(s->OnNotify("x", nullptr));
    s->ServiceAdded("x", nullptr);
    s->ServiceRemoved("x", nullptr);
    s->Init();
    s->Exit();
    EXPECT_FALSE(s->NotifyService("A", "hello"));  // no registry yet
  }
  a.Handles = true;
  env.SetService("A", &a);
  env.SetService("Thing", &thing);
  env.SetService("Plain", &plain);
  EXPECT_EQ(thing.GetEnvironment(), &env);
  log.clear();
  EXPECT_TRUE(thing.NotifyService("A", "one"));
  EXPECT_TRUE(plain.NotifyService("A", "two"));
  EXPECT_EQ(log, (Journal{"A.OnNotify(Thing.one)", "A.OnNotify(Plain.two)"}));
  env.RemoveService("Thing");
  env.RemoveService("Plain");
  EXPECT_EQ(thing.GetEnvironment(), nullptr);
  // A would still answer true, as Handles is set, so false shows that the message did not reach it
  // once the registry link was cleared.
  EXPECT_FALSE(thing.NotifyService("A", "three"));
}

// The second, identical add has no effect: L1 appears once in the journal. Changing either the
// object or the function makes a separate entry, and entries are called in the order they were
// added.
TEST_F(ServiceRegistry, ListenerEntriesCompareObjectAndFunction) {
  ListenerObject one("L1", log), two("L2", log);
  env.AddListener(EnvironmentCallback(&one, &ListenerObject::OnEvent));
  env.AddListener(EnvironmentCallback(&one, &ListenerObject::OnEvent));
  env.AddListener(EnvironmentCallback(&one, &ListenerObject::Other));
  env.AddListener(EnvironmentCallback(&two, &ListenerObject::OnEvent));
  env.AddListener(EnvironmentCallback());  // an empty entry is kept but never called
  env.SetService("A", &a);
  EXPECT_EQ(log, (Journal{"A.SetEnvironment(registry)", "A.Init", "L1(1,A,," + Ptr(&a) + ")", "L1.Other",
                          "L2(1,A,," + Ptr(&a) + ")"}));
  log.clear();
  // A newly built callback matches the stored one by value, so callers need not keep the original
  // to remove it.
  env.RemoveListener(EnvironmentCallback(&one, &ListenerObject::OnEvent));
  env.NotifyListeners(7, "n", "t", nullptr);
  EXPECT_EQ(log, (Journal{"L1.Other", "L2(7,n,t,null)"}));
}

// Entries keep the whole member-function pointer: a virtual function reached through a
// second base needs both of its words (the vtable slot and the this-adjustment).
TEST(MemberCallback, VirtualFunctionOfASecondBaseKeepsBothWords) {
  // First has a vtable and a data member so that the Second part of Both lies at a non-zero
  // offset. Without it, a lost this-adjustment would go unnoticed.
  struct First {
    virtual ~First() = default;
    int pad = 1;
  };
  struct Second {
    virtual ~Second() = default;
    virtual void On(int event, const char*, const char*, IService*) { got = event + 100; }
    int got = 0;
  };
  struct Both : First, Second {
    void On(int event, const char*, const char*, IService*) override { got = event; }
  } both;
  static_assert(sizeof(&Second::On) > sizeof(void*), "x64 member-function pointers are two words");
  EnvironmentCallback viaDerived(&both, &Second::On);
  EnvironmentCallback viaBase(static_cast<Second*>(&both), &Second::On);
  EXPECT_EQ(viaDerived, viaBase);
  // The object must be converted to Second* before its type is erased; the address of Both itself
  // would be the wrong one.
  EXPECT_EQ(viaDerived.Object(), static_cast<void*>(static_cast<Second*>(&both)));
  viaDerived(5, "", "", nullptr);
  // Second's own version would have stored 105.
  EXPECT_EQ(both.got, 5);  // dispatched virtually to the override
  EXPECT_TRUE(viaDerived.IsSet());
  EXPECT_FALSE(EnvironmentCallback().IsSet());
  EXPECT_FALSE(EnvironmentCallback(static_cast<Second*>(nullptr), &Second::On).IsSet());
}

// Services that register or remove services from inside the registry's own walks.
TEST_F(ServiceRegistry, ChangesDuringAWalkAreSafeAndRemovedServicesAreNotCalled) {
  Recorder d("D", log), e("E", log);
  env.SetService("A", &a);
  env.SetService("C", &c);
  env.SetService("E", &e);
  // A, told that B came, removes C (whose owner then retires it) and registers D.
  a.AddedHook = [&](const std::string& name) {
    // A is also told about D, which this hook registers, so the guard limits the reaction to B.
    if (name != "B") return;
    env.RemoveService("C");
    // Set only after RemoveService returns, since Exit and SetEnvironment(null) are proper calls
    // during the removal.
    c.Retired = true;
    env.SetService("D", &d);
  };
  log.clear();
  env.SetService("B", &b);
  // B is already an entry when A reacts, so it hears of C leaving and D arriving. When the outer
  // walk resumes, it skips C, which is gone, and D, which joined after the walk began, and ends
  // with E.
  EXPECT_EQ(log, (Journal{"B.SetEnvironment(registry)", "B.Init", "A.ServiceAdded(B)", "C.Exit",
                          "C.SetEnvironment(null)", "A.ServiceRemoved(C)", "B.ServiceRemoved(C)",
                          "E.ServiceRemoved(C)", "D.SetEnvironment(registry)", "D.Init", "A.ServiceAdded(D)",
                          "B.ServiceAdded(D)", "E.ServiceAdded(D)", "E.ServiceAdded(B)"}));
  EXPECT_EQ(env.GetService("C"), nullptr);
  EXPECT_EQ(env.GetService("D"), &d);

  // During B's removal, A removes E and B itself again; each is removed once.
  a.AddedHook = nullptr;
  a.RemovedHook = [&](const std::string& name) {
    if (name != "B") return;
    env.RemoveService("B");
    env.RemoveService("E");
    e.Retired = true;
  };
  log.clear();
  env.RemoveService("B");
  // The nested removal of B adds nothing, as B is already being removed. B's entry still exists at
  // that time, so B is told about E even after its own Exit. The outer walk then passes over E and
  // reaches D.
  EXPECT_EQ(log, (Journal{"B.Exit", "B.SetEnvironment(null)", "A.ServiceRemoved(B)", "E.Exit",
                          "E.SetEnvironment(null)", "A.ServiceRemoved(E)", "B.ServiceRemoved(E)",
                          "D.ServiceRemoved(E)", "D.ServiceRemoved(B)"}));
  EXPECT_EQ(env.GetService("B"), nullptr);
  EXPECT_EQ(env.GetService("E"), nullptr);

  // A service removed by another's Init is not announced any further.
  Recorder f("F", log);
  f.InitHook = [&] { env.RemoveService("F"); };
  log.clear();
  env.SetService("F", &f);
  EXPECT_EQ(env.GetService("F"), nullptr);
  // A and D see F removed without having seen it added, so a ServiceRemoved may come with no
  // matching ServiceAdded.
  EXPECT_EQ(log, (Journal{"F.SetEnvironment(registry)", "F.Init", "F.Exit", "F.SetEnvironment(null)",
                          "A.ServiceRemoved(F)", "D.ServiceRemoved(F)"}));
}

TEST_F(ServiceRegistry, ListenerThatRemovesAnotherDuringNotificationDoesNotReachIt) {
  ListenerObject one("L1", log), two("L2", log), three("L3", log);
  env.AddListener(EnvironmentCallback(&one, &ListenerObject::OnEvent));
  env.AddListener(EnvironmentCallback(&two, &ListenerObject::OnEvent));
  // Runs inside L1's own call and changes the list being walked: L2 must not be reached any more,
  // L1 takes itself out, and L3 waits for the next notification.
  one.Hook = [&] {
    env.RemoveListener(EnvironmentCallback(&two, &ListenerObject::OnEvent));
    two.Retired = true;
    env.RemoveListener(EnvironmentCallback(&one, &ListenerObject::OnEvent));
    env.AddListener(EnvironmentCallback(&three, &ListenerObject::OnEvent));
  };
  env.NotifyListeners(9, "x", "y", nullptr);
  EXPECT_EQ(log, (Journal{"L1(9,x,y,null)"}));
  log.clear();
  env.NotifyListeners(9, "x", "y", nullptr);
  EXPECT_EQ(log, (Journal{"L3(9,x,y,null)"}));
}

// Instance returns the shared registry; the other tests use the fixture's own env, so they leave
// no entries in this one.
TEST(ServiceRegistryInstance, IsOneObject) {
  EXPECT_EQ(Environment::Instance(), Environment::Instance());
  EXPECT_NE(Environment::Instance(), nullptr);
}

}  // namespace
