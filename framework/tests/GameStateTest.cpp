// The game-state stack: push, pop and change through the application's event queue, the
// state factory, state texts with parameters, the Screen of every state and its drawing,
// updates, GUI events, and states at addresses above 4 GB.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "application/AppGUI.h"
#include "application/GUIGameStateManager.h"
#include "foundation/EventQueue.h"
#include "foundation/KeyTable.h"
#include "framework/CloneFactory.h"
#include "gui/GUIScreen.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"

using FrameworkTest::TestApp;
using Params = std::map<std::string, std::string>;

namespace {

// The vector is a function-local static, built on first use and shared by the states of the whole
// test program. Entries therefore outlive the states that wrote them, and a test clears the
// journal before the part it wants to check.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A state that writes every call it gets into the journal, prefixed with its name.
class TestState : public GUIGameState<XRenderer> {
 public:
  ICloneAble* Clone() const override { return new TestState(*this); }
  void Init() override {
    // The note comes before the hook, so the journal shows Init ahead of whatever the hook causes.
    Note("Init");
    if (OnInit) OnInit(this);
  }
  void Exit() override { Note("Exit"); }
  void Render(XRenderer* renderer) override {
    // Stored before Note, because Note may pop the state and destroy it; a member write after that
    // call would hit freed memory.
    LastRenderer = renderer;
    Note("Render");
  }
  // Seconds become whole milliseconds by truncation, so 0.25f is noted as "Update 250" and a zero
  // step as "Update 0".
  void Update(float elapsed) override { Note("Update " + std::to_string(static_cast<int>(elapsed * 1000))); }
  void FixedStep() override { Note("FixedStep"); }
  void OnSuspend() override { Note("Suspend"); }
  void OnResumeWithParams(const Params& params) override {
    std::string text = "ResumeWithParams";
    // The map is walked in key order, so the text is predictable: Score=300 gives
    // "ResumeWithParams Score=300", and an empty map leaves the bare word.
    for (const auto& p : params) text += " " + p.first + "=" + p.second;
    Note(text);
    // The base class goes on to call OnResume, which is why the expected journals have a "Resume"
    // entry right after each "ResumeWithParams".
    GUIGameState<XRenderer>::OnResumeWithParams(params);
  }
  void OnResume() override { Note("Resume"); }
  void OnAppDeactivate() override { Note("Deactivate"); }
  void OnAppActivate() override { Note("Activate"); }
  bool OnGUIEvent(const GUI::OutputEvent& e) override {
    Note("GUI " + std::to_string(e.Type));
    return true;
  }
  // Every call ends here, so that a state told to pop itself on a call does it last: after
  // a pop through the manager the object is gone.
  void Note(const std::string& what) {
    // The name is read at the time of the call, so a state renamed between two calls would appear
    // under both names.
    Journal().push_back(GetName() + " " + what);
    // PopOn is matched as a prefix: "Update" fits "Update 250" and "GUI" fits the event note
    // whatever its number. An empty PopOn would be a prefix of everything, so it is ruled out
    // first.
    if (PopOn.empty() || what.compare(0, PopOn.size(), PopOn) != 0) return;
    // The direct pop deletes this object before it returns, so nothing may follow it here. The
    // request only queues an event, and the object lives until the queue is next processed.
    if (PopDirectly)
      GetManager()->PopState(this);
    else
      PopState();
  }
  void SetFlags(bool blocksLower, bool inactive, bool updateWhenCovered) {
    m_BlocksLower = blocksLower;
    m_Inactive = inactive;
    m_UpdateWhenCovered = updateWhenCovered;
  }

  // Written by Render, so a test can check that the renderer given to Display is the one that
  // reached the state.
  XRenderer* LastRenderer = nullptr;
  // A plain function pointer, so only a lambda without captures fits. A hook that must hand
  // something back to its test has to use static variables.
  void (*OnInit)(TestState*) = nullptr;
  // The call on which the state pops itself: through its manager at once, or by request.
  std::string PopOn;
  // Read only when PopOn matches a call; true pops before the call returns, false waits for the
  // next Dispatch.
  bool PopDirectly = false;
};

// Memory above 4 GB, so that a state's address does not fit 32 bits.
void* HighAlloc(size_t size) {
  // Tries fixed addresses from 20 GB up to 4 TB in steps of 4 GB. An address that is already taken
  // makes VirtualAlloc return null, and the loop moves on to the next.
  for (uint64_t base = 0x500000000ull; base < 0x40000000000ull; base += 0x100000000ull) {
    if (void* p = VirtualAlloc(reinterpret_cast<void*>(base), size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
      return p;
  }
  // With no fixed address free, Windows picks one from the top of the address space. That need not
  // lie above 4 GB, so the test that depends on it checks the address itself.
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
}

// Each object gets a memory region of its own, which serves two kinds of test: those that need an
// address wider than 32 bits, and those that need the memory to become inaccessible as soon as the
// state is deleted.
class HighState : public TestState {
 public:
  static void* operator new(size_t size) { return HighAlloc(size); }
  // MEM_RELEASE requires a size of 0 and gives back the whole region reserved by HighAlloc. Plain
  // delete would not do, since the memory never came from the heap.
  static void operator delete(void* p) { VirtualFree(p, 0, MEM_RELEASE); }
};

// The state is returned without a name; the factory names it after the key it was asked for, so
// one function can serve several keys.
ICloneAble* MakeA() { return new TestState; }
ICloneAble* MakeHigh() { return new HighState; }

// These registrations are built during static initialization, so the keys are known before the
// first test runs. The keys sharing MakeA differ only in the name their states show in the
// journal.
const CloneFactoryRegistration kA(CCloneFactory::Instance(), "GSTestA", &MakeA);
const CloneFactoryRegistration kB(CCloneFactory::Instance(), "GSTestB", &MakeA);
const CloneFactoryRegistration kC(CCloneFactory::Instance(), "GSTestC", &MakeA);
const CloneFactoryRegistration kOptions(CCloneFactory::Instance(), "GSOptions", &MakeA);
const CloneFactoryRegistration kHigh(CCloneFactory::Instance(), "GSHigh", &MakeHigh);

// States whose key is held by a ClassRegistration: made by a function of their own, and
// named apart from their key.
class KeyedState : public TestState {
 public:
  // There is no default constructor, so the registration has to supply a function that picks the
  // value.
  explicit KeyedState(int value) : Value(value) {}
  // Only declared here: the body uses kKeyed, which can be defined only after the class is
  // complete.
  ICloneAble* Clone() const override;
  int Value;
};
class NamedApartState : public TestState {
 public:
  ICloneAble* Clone() const override;
};

// The value 7 lets a test tell that this function, and not some other way of construction, made
// the object.
const ClassRegistration<KeyedState> kKeyed(CCloneFactory::Instance(), "GSKeyed",
                                           [] { return new KeyedState(7); });
// No function of its own is given, and Create still makes a NamedApartState. Key and name differ
// only in case, so a comparison that ignored case could not tell them apart.
const ClassRegistration<NamedApartState> kApart(CCloneFactory::Instance(), "GSApart", nullptr,
                                                "GSAPART");

// Copying goes through the registration so that the copy is named by it; a bare copy constructor
// would carry over the name of the source.
ICloneAble* KeyedState::Clone() const { return kKeyed.Clone(*this); }
ICloneAble* NamedApartState::Clone() const { return kApart.Clone(*this); }

// The queue's notices, by name.
class Notices : public IGlobalEventListener {
 public:
  // The queue keeps a raw pointer to this object, so the constructor and destructor frame the time
  // it listens. An instance must stay where it was built and not be copied.
  Notices() { EventQueue::Instance()->AddGlobalListener(this); }
  ~Notices() override { EventQueue::Instance()->RemoveGlobalListener(this); }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    EventQueue* q = EventQueue::Instance();
    // Events carry a numeric id, so the names are turned into ids through the queue. The two kinds
    // land in one list, which keeps their relative order.
    if (e.Id == q->GetEventId("App.StateInitialized")) Seen.push_back("Initialized " + e.Text);
    if (e.Id == q->GetEventId("App.StateExited")) Seen.push_back("Exited " + e.Text);
  }
  std::vector<std::string> Seen;
};

// The state requests as they travel through the queue.
class Requests : public IGlobalEventListener {
 public:
  Requests() { EventQueue::Instance()->AddGlobalListener(this); }
  ~Requests() override { EventQueue::Instance()->RemoveGlobalListener(this); }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    EventQueue* q = EventQueue::Instance();
    // The whole event is copied, so Text, Param1 and Params can still be checked after dispatch.
    // App.PushState and App.PopAnyState are not recorded.
    if (e.Id == q->GetEventId("App.ChangeState") || e.Id == q->GetEventId("App.PopState")) Seen.push_back(e);
  }
  std::vector<tGlobalEvent> Seen;
};

// The parameter type makes the compiler convert to the IGameState part of the object before the
// cast. That part's address is the one the manager looks for, and it may differ from the address
// of the whole object.
intptr_t Address(IGameState<XRenderer>* state) { return reinterpret_cast<intptr_t>(state); }

// Stands for a registered class whose function yields no object, as opposed to a class that is not
// registered at all.
ICloneAble* MakeNothing() { return nullptr; }

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    // The size is set before states are pushed, because their Screens are expected to come out at
    // 640 by 480.
    m_App.m_Frame.Width = 640;
    m_App.m_Frame.Height = 480;
    m_App.SetGUI(&m_GUI);
    // Delivers events left in the process-wide queue and those caused by attaching the GUI; the
    // journal is then cleared again, so a test starts with an empty one.
    Dispatch();
    Journal().clear();
  }
  void TearDown() override {
    // States go first, then the events their pops queued are delivered while the application and
    // the GUI still exist, and last the shared GUI root is emptied so that no component reaches
    // the next test.
    m_GUI.PopAllStates();
    Dispatch();
    GUIComponentDisplayer::Instance()->DeleteAll(false);
  }
  static void Dispatch() { EventQueue::Instance()->ProcessEvents(); }
  // Posting only queues the event; nothing happens to the stack before Dispatch. An object for the
  // event travels as an integer in p1, and 0 means none.
  static void Post(const char* name, const std::string& text, intptr_t p1 = 0, const Params& params = {}) {
    tGlobalEvent e(text.c_str(), p1);
    e.Params = params;
    EventQueue::Instance()->PostEventRecord(name, e);
  }
  // The order is bottom to top, so index 0 is the lowest state and back() the top one. The
  // pointers are borrowed and end with the pop of their state.
  std::vector<TestState*> Stack() {
    std::vector<TestState*> out;
    for (auto* s : m_GUI.GetStateManager().GetStates()) out.push_back(dynamic_cast<TestState*>(s));
    return out;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto* s : m_GUI.GetStateManager().GetStates()) out.push_back(s->GetName());
    return out;
  }

  TestApp m_App;
  // Declared after m_App and therefore destroyed before it.
  CAppGUI m_GUI;
};

}  // namespace

TEST(StateFactory, MakesStatesByNameAndReplacesRegistrations) {
  std::unique_ptr<ICloneAble> a(CCloneFactory::Instance()->Create("GSTestA"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), "GSTestA");
  // The factory hands out ICloneAble, so the cast checks that the object is also usable as a state
  // of this renderer.
  EXPECT_NE(dynamic_cast<IGameState<XRenderer>*>(a.get()), nullptr);
  // An unknown name yields null and no exception, which callers have to check for.
  EXPECT_EQ(CCloneFactory::Instance()->Create("GSNothing"), nullptr);
  CCloneFactory local;
  local.Register("X", &MakeA);
  // The second registration under the same key wins, so Create("X") gives a HighState and no
  // longer a plain TestState.
  local.Register("X", &MakeHigh);
  std::unique_ptr<ICloneAble> x(local.Create("X"));
  EXPECT_NE(dynamic_cast<HighState*>(x.get()), nullptr);
  // The GUI root is a factory of its own.
  EXPECT_EQ(GUIComponentDisplayer::Instance()->Create("GSTestA"), nullptr);
}

TEST(StateFactory, ClassRegistrationNamesWhatItMakesAndCopies) {
  CCloneFactory* factory = CCloneFactory::Instance();
  std::unique_ptr<ICloneAble> made(factory->Create("GSKeyed"));
  auto* keyed = dynamic_cast<KeyedState*>(made.get());
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->Value, 7);
  EXPECT_EQ(keyed->GetName(), "GSKeyed");
  // A copy keeps the state and carries the key, whatever the source is named.
  keyed->Value = 9;
  keyed->SetName("renamed");
  std::unique_ptr<ICloneAble> copy(keyed->Clone());
  ASSERT_NE(dynamic_cast<KeyedState*>(copy.get()), nullptr);
  // The 9 shows that the copy was taken from the object; a fresh one from the registered function
  // would hold 7.
  EXPECT_EQ(dynamic_cast<KeyedState*>(copy.get())->Value, 9);
  EXPECT_EQ(copy->GetName(), "GSKeyed");
  // Made without the factory, the object is named all the same.
  std::unique_ptr<ICloneAble> direct(kKeyed.Create());
  EXPECT_EQ(direct->GetName(), "GSKeyed");

  // A class named apart from its key: its own Create and Clone use the name, the factory
  // names what it makes by the key.
  std::unique_ptr<ICloneAble> apart(kApart.Create());
  ASSERT_NE(dynamic_cast<NamedApartState*>(apart.get()), nullptr);
  EXPECT_EQ(apart->GetName(), "GSAPART");
  EXPECT_EQ(std::unique_ptr<ICloneAble>(apart->Clone())->GetName(), "GSAPART");
  // The same class gets "GSApart" here and "GSAPART" from kApart.Create() above: whoever makes the
  // object decides its name.
  EXPECT_EQ(std::unique_ptr<ICloneAble>(factory->Create("GSApart"))->GetName(), "GSApart");

  // Without a factory nothing is registered; the key still names the copies.
  const ClassRegistration<TestState> unlisted(nullptr, "GSUnlisted");
  // A null factory is accepted, and the registration still works as a maker of named copies.
  EXPECT_FALSE(factory->IsRegistered("GSUnlisted"));
  EXPECT_EQ(std::unique_ptr<ICloneAble>(unlisted.Clone(TestState()))->GetName(), "GSUnlisted");
}

TEST_F(GameStateTest, PushSuspendsPopResumesAndTheNoticesFollow) {
  Notices notices;
  Post("App.PushState", "GSTestA");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
  Post("App.PushState", "GSTestB");
  Dispatch();
  // The lower state is suspended before the new one is initialized, so its Suspend can run while
  // it has not yet been affected by the newcomer.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestA Init", "GSTestA Suspend", "GSTestB Init"}));
  Journal().clear();
  // This only posts a request; GSTestB stays on the stack until the Dispatch that follows.
  Stack().back()->PopState();
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
  // Popped by Param1: the state below resumes with the event's parameters.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestB Exit", "GSTestA ResumeWithParams", "GSTestA Resume"}));
  // Gives notices that were queued while the pop was being handled a further round in which to
  // arrive.
  Dispatch();
  EXPECT_EQ(notices.Seen,
            (std::vector<std::string>{"Initialized GSTestA", "Initialized GSTestB", "Exited GSTestB"}));
}

TEST_F(GameStateTest, TextParametersAndUnknownNames) {
  // Both sources of parameters are merged and the text wins: Menu is "0" in the map and "1" in the
  // text, so the state sees "1", while From, found only in the map, is kept.
  Post("App.PushState", "GSOptions( Menu=1 )", 0, Params{{"From", "menu"}, {"Menu", "0"}});
  Dispatch();
  ASSERT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Stack()[0]->GetParams(), (Params{{"From", "menu"}, {"Menu", "1"}}));
  TestSupport::LogCapture log;
  // A blank before the bracket belongs to the name.
  EXPECT_TRUE(TestSupport::LogsLine(log, "[Warning]NorvikApp: Trying to push unregistered state GSOptions \n", [] {
    Post("App.PushState", "GSOptions ( Menu=1 )");
    Dispatch();
  }));
  EXPECT_TRUE(TestSupport::LogsLine(log, "[Warning]NorvikApp: Trying to change to unregistered state GSNothing( a=1 )\n",
                                    [] {
                                      Post("App.ChangeState", "GSNothing( a=1 )");
                                      Dispatch();
                                    }));
  EXPECT_TRUE(TestSupport::LogsLine(log, "[Error]NorvikApp: ChangeState event without set state encountered!\n", [] {
    // Neither a name nor an object is given, so there is nothing to change to. That is logged as
    // an error, and the current state must not be popped for it.
    Post("App.ChangeState", "");
    Dispatch();
  }));
  Post("App.PushState", "");
  Dispatch();
  // None of the failed requests touched the stack: GSOptions from the first push is still its only
  // state.
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSOptions"}));
}

TEST_F(GameStateTest, AStateAsksToLeaveOnce) {
  Post("App.PushState", "GSTestA");
  Dispatch();
  TestState* a = Stack()[0];
  a->ChangeState("GSTestB");
  // Only the first request counts. Were this one carried out too, GSTestC would appear on the
  // stack, and the pop after it could take away a state that never asked to leave.
  a->ChangeState("GSTestC");
  a->PopState();
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestB"}));
  EXPECT_EQ(Stack()[0]->GetParams().count("OldState"), 1u);
}

TEST_F(GameStateTest, AChangeReplacesTheAskingStateEvenBelowAnother) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Dispatch();
  Journal().clear();
  // The asking state is at the bottom. It is removed from there, but its successor goes on top and
  // not into the gap: A, B becomes B and then B, C.
  Stack()[0]->ChangeState("GSTestC( Level=2 )");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestB", "GSTestC"}));
  // B is neither resumed by the pop nor suspended twice: once, by the push.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestA Exit", "GSTestB Suspend", "GSTestC Init"}));
  EXPECT_EQ(Stack()[1]->GetParams().at("Level"), "2");
}

TEST_F(GameStateTest, ChangeWithAnObjectPopsTheTopActiveState) {
  Post("App.PushState", "GSTestA");
  Dispatch();
  // Handed over as a raw pointer: from the push on the manager owns the state and deletes it when
  // it is popped, so the test must not.
  auto* made = new TestState;
  made->SetName("Made");
  // The cast to IGameState has to come before the cast to an integer, since the receiver turns the
  // number back into that type with no way to check it.
  Post("App.ChangeState", "", reinterpret_cast<intptr_t>(static_cast<IGameState<XRenderer>*>(made)),
       Params{{"k", "v"}});
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Made"}));
  EXPECT_EQ(made->GetParams(), (Params{{"k", "v"}}));
  // A pushed object keeps its own values for keys it has.
  auto* pushed = new TestState;
  pushed->SetName("Pushed");
  pushed->GetParams()["k"] = "own";
  Post("App.PushState", "", reinterpret_cast<intptr_t>(static_cast<IGameState<XRenderer>*>(pushed)),
       Params{{"k", "event"}, {"j", "1"}});
  Dispatch();
  // For a pushed object the merge fills gaps only: "k" is already there and stays "own", while "j"
  // is missing and is added.
  EXPECT_EQ(pushed->GetParams(), (Params{{"j", "1"}, {"k", "own"}}));
}

TEST_F(GameStateTest, PopsByParameterAndPopsOfStrangersDoNothing) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Post("App.PushState", "GSTestC");
  Dispatch();
  TestState* b = Stack()[1];
  // The address travels as decimal text in the "State" parameter, an alternative to passing it in
  // Param1.
  Post("App.PopAnyState", "", 0, Params{{"State", b->AddressText()}});
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA", "GSTestC"}));
  // A state named in the text's parameters.
  Post("App.PopState", "( State=" + Stack()[0]->AddressText() + " )");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestC"}));
  // Addresses that are on no stack pop nothing.
  Post("App.PopState", "", 12345);
  Post("App.PopAnyState", "", 0, Params{{"State", "12345"}});
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestC"}));
  // With no state named, the pop takes the top one, here the last.
  Post("App.PopAnyState", "");
  Dispatch();
  EXPECT_TRUE(Names().empty());
  // Pops on the empty stack have to pass without effect or crash.
  Post("App.PopState", "");
  Post("App.PopAnyState", "");
  Dispatch();
}

TEST_F(GameStateTest, StatesAboveFourGigabytesAreFoundByTheirAddress) {
  Post("App.PushState", "GSHigh");
  Dispatch();
  ASSERT_EQ(Stack().size(), 1u);
  TestState* high = Stack()[0];
  // Converted as unsigned, so that the decimal text compared below can have no minus sign.
  const uint64_t address = reinterpret_cast<uintptr_t>(static_cast<IGameState<XRenderer>*>(high));
  ASSERT_GT(address, 0xFFFFFFFFull) << "no memory above 4 GB to test with";
  EXPECT_EQ(high->AddressText(), std::to_string(address));
  // Its change request names it by the full address, so it is the one replaced.
  Requests requests;
  high->ChangeState("GSTestA");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
  ASSERT_EQ(requests.Seen.size(), 1u);
  EXPECT_EQ(requests.Seen[0].Text, "GSTestA");
  // Param1 of a change is the place for a ready-made new state, so the asking state travels in
  // "OldState" instead and Param1 stays 0.
  EXPECT_EQ(requests.Seen[0].Param1, 0);
  EXPECT_EQ(requests.Seen[0].Params, (Params{{"OldState", std::to_string(address)}}));

  // Three states share one name, so only their addresses can tell which of them a pop is meant
  // for. An address cut to 32 bits would match none of them.
  Post("App.PushState", "GSHigh");
  Post("App.PushState", "GSHigh");
  Post("App.PushState", "GSHigh");
  Dispatch();
  ASSERT_EQ(Stack().size(), 4u);
  TestState* first = Stack()[1];
  TestState* second = Stack()[2];
  TestState* third = Stack()[3];
  requests.Seen.clear();
  third->PopState();
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA", "GSHigh", "GSHigh"}));
  ASSERT_EQ(requests.Seen.size(), 1u);
  // A pop request carries its state in Param1, so this checks that the upper half of the address
  // survives the trip. Text and Params stay empty.
  EXPECT_GT(static_cast<uint64_t>(requests.Seen[0].Param1), 0xFFFFFFFFull);
  EXPECT_TRUE(requests.Seen[0].Text.empty());
  EXPECT_TRUE(requests.Seen[0].Params.empty());
  // By the "State" parameter, in the event's map and in the text.
  Post("App.PopAnyState", "", 0, Params{{"State", first->AddressText()}});
  Dispatch();
  // The pointers are compared, not the names: removing the second state instead of the first would
  // leave the same list of names.
  EXPECT_EQ(Stack(), (std::vector<TestState*>{Stack()[0], second}));
  Post("App.PopState", "( State=" + second->AddressText() + " )");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
}

TEST_F(GameStateTest, PopByObjectPopsExactlyThatStateAndResumesTheTopWithTheParameters) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Post("App.PushState", "GSTestC");
  Dispatch();
  Journal().clear();
  // B lies between A and C. The parameters go to C, the state on top after the pop, although C was
  // never covered and so never suspended.
  Post("App.PopState", "", Address(Stack()[1]), Params{{"Score", "300"}});
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA", "GSTestC"}));
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"GSTestB Exit", "GSTestC ResumeWithParams Score=300", "GSTestC Resume"}));
}

// A state that pops itself from inside one of its own calls, directly through its manager or
// by request, is not called or read again. Its memory goes back to the system at the delete,
// so a later touch faults.
TEST_F(GameStateTest, AStatePoppedFromItsOwnCallIsNeverTouchedAgain) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  // Without this registration the button's event would not reach the manager, and the GUI cases
  // would have nothing to check.
  root->AddListener(&m_GUI.GetStateManager());
  TestSupport::RecordingRenderer renderer(640, 480);
  Post("App.PushState", "GSTestA");
  Dispatch();
  const std::string click = "GSHigh GUI " + std::to_string(OET_CLICKED);
  // What the journal gains once the state is gone by a direct pop: its exit, the resume of the
  // state below, then the update and drawing that close each case.
  const std::vector<std::string> afterDirect = {"GSHigh Exit", "GSTestA Resume", "GSTestA Update 250",
                                                "GSTestA Render"};
  // A requested pop names its state in Param1 and resumes with parameters, hence the extra
  // "ResumeWithParams" entry compared with the direct pop.
  const std::vector<std::string> afterRequest = {"GSHigh Exit", "GSTestA ResumeWithParams", "GSTestA Resume",
                                                 "GSTestA Update 250", "GSTestA Render"};
  // The journal member holds what the tested call itself writes; the common tail is appended
  // later, except for the direct Update, whose row is complete.
  struct Case {
    const char* call;
    bool directly;
    std::vector<std::string> journal;
  };
  // In the first row the pop happens in the middle of UpdateStates, which must still go on to
  // GSTestA. That gives one "GSTestA Update 250" from the same pass and a second from the closing
  // update.
  const Case cases[] = {
      {"Update", true, {"GSHigh Update 250", "GSHigh Exit", "GSTestA Resume", "GSTestA Update 250",
                        "GSTestA Update 250", "GSTestA Render"}},
      {"Update", false, {"GSHigh Update 250", "GSTestA Update 250"}},
      {"GUI", true, {click}},
      {"GUI", false, {click}},
      {"Render", true, {"GSTestA Render", "GSHigh Render"}},
      {"Render", false, {"GSTestA Render", "GSHigh Render"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.directly ? " directly" : " by request"));
    Post("App.PushState", "GSHigh");
    Dispatch();
    ASSERT_EQ(Names(), (std::vector<std::string>{"GSTestA", "GSHigh"}));
    // After a direct pop this pointer dangles, so the state is set up through it beforehand and
    // not used afterwards.
    TestState* high = Stack()[1];
    GUIComponent* screen = high->GetScreen();
    ASSERT_NE(screen, nullptr);
    auto* button = new GUIComponent(0, 0, 10, 10, 1);
    screen->Add(button);
    high->PopOn = c.call;
    high->PopDirectly = c.directly;
    Journal().clear();
    // The comparison goes through std::string because two const char pointers would be compared by
    // address and not by content.
    if (c.call == std::string("Update")) m_GUI.UpdateStates(0.25f);
    // Raised on a child of the state's Screen, so the pop runs while the GUI is still in the
    // middle of delivering that event.
    if (c.call == std::string("GUI")) button->RaiseGlobalEvent(OET_CLICKED);
    if (c.call == std::string("Render")) m_GUI.Display(&renderer, 640, 480);
    std::vector<std::string> expected = c.journal;
    if (!c.directly) {
      // Until this call the request is only queued and the state still exists; the checks on the
      // Screen are meaningful only after it.
      Dispatch();
      // The screen waits for the root's pending deletions, no longer drawing the state.
      EXPECT_TRUE(screen->GetFlags() & CFT_DELETED);
      auto draw = screen->GetHandlers().find(OET_CUSTOM_DRAW);
      EXPECT_TRUE(draw == screen->GetHandlers().end() || draw->second.empty());
      expected.insert(expected.end(), afterRequest.begin(), afterRequest.end());
    } else if (c.call != std::string("Update")) {
      expected.insert(expected.end(), afterDirect.begin(), afterDirect.end());
    }
    // The same closing round runs after every case. It gives the update, drawing and event code a
    // chance to reach the popped state, which would show as an extra entry or a crash.
    Dispatch();
    m_GUI.UpdateStates(0.25f);
    m_GUI.Display(&renderer, 640, 480);
    // Removes the components marked as deleted, so the next case starts with the Screen of GSTestA
    // alone.
    root->Update(0.0f);
    Dispatch();
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
    EXPECT_EQ(root->GetChildren(), (std::vector<GUI::Component*>{Stack()[0]->GetScreen()}));
  }
}

TEST_F(GameStateTest, WithoutAScreenClassAStateIsPushedWithoutAScreen) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  // Checked first because at() below throws for a missing key.
  ASSERT_TRUE(root->IsRegistered("Screen"));
  // The GUI root is shared by the whole test program, so the real Screen class has to be put back.
  // Doing it in a destructor covers an early return from a failed ASSERT as well.
  struct Restore {
    GUIComponentDisplayer* root;
    CCloneFactory::FactoryFunction screen;
    ~Restore() { root->Register("Screen", screen); }
  } restore{root, root->GetClassFactories().at("Screen")};
  TestSupport::LogCapture log;
  // A class that makes nothing, and one that makes something other than a component.
  for (CCloneFactory::FactoryFunction factory : {&MakeNothing, &MakeA}) {
    // Replaces the registration, so the key stays known while what it makes is useless as a
    // Screen. Both factories must lead to the same error.
    root->Register("Screen", factory);
    EXPECT_TRUE(TestSupport::LogsLine(log, "[Error]Screen is not a registered GUI class (add GUIScreen to project!)\n",
                                      [] {
                                        Post("App.PushState", "GSTestA");
                                        Dispatch();
                                      }));
    ASSERT_FALSE(Stack().empty());
    for (TestState* s : Stack()) EXPECT_EQ(s->GetScreen(), nullptr);
    EXPECT_TRUE(root->GetChildren().empty());
    TestSupport::RecordingRenderer renderer(640, 480);
    Journal().clear();
    // A state is drawn by way of its Screen, so without one Display produces no Render entry.
    m_GUI.Display(&renderer, 640, 480);
    EXPECT_TRUE(Journal().empty());
    // Empties the stack so that the second factory starts from the same point as the first.
    m_GUI.PopAllStates();
    EXPECT_TRUE(Names().empty());
  }
}

TEST_F(GameStateTest, EveryStateGetsTheElapsedTimeTopFirst) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Dispatch();
  Journal().clear();
  // Both states get the full 250 ms, although B covers A, since A also wants updates while
  // covered. The fixed step after it goes to the top state alone, and deactivation and activation
  // run from bottom to top.
  m_GUI.UpdateStates(0.25f);
  m_GUI.FixedStepTopState();
  m_GUI.DeactivateAll();
  m_GUI.ActivateAll();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestB Update 250", "GSTestA Update 250", "GSTestB FixedStep",
                                                 "GSTestA Deactivate", "GSTestB Deactivate", "GSTestA Activate",
                                                 "GSTestB Activate"}));
}

TEST_F(GameStateTest, EachStateIsDrawnThroughItsScreen) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Dispatch();
  TestState* a = Stack()[0];
  TestState* b = Stack()[1];
  ASSERT_NE(a->GetScreen(), nullptr);
  ASSERT_NE(b->GetScreen(), nullptr);
  EXPECT_EQ(a->GetScreen()->GetName(), "Screen");
  EXPECT_EQ(a->GetScreen()->GetWidth(), 640);
  EXPECT_EQ(a->GetScreen()->GetHeight(), 480);
  EXPECT_TRUE(a->GetScreen()->GetFlags() & CFT_CUSTOM_DRAW);
  // Children are listed in the order they were pushed, and Display draws in that order, so the top
  // state ends up over the lower one.
  EXPECT_EQ(root->GetChildren(), (std::vector<GUI::Component*>{a->GetScreen(), b->GetScreen()}));
  EXPECT_TRUE(m_GUI.GetStateManager().GetRememberedScreens().empty());

  // A component of neither screen is drawn after the states.
  auto* overlay = new GUIComponent(0, 0, 10, 10, 0);
  root->Add(overlay);
  TestSupport::RecordingRenderer renderer(640, 480);
  Journal().clear();
  m_GUI.Display(&renderer, 640, 480);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestA Render", "GSTestB Render"}));
  EXPECT_EQ(a->LastRenderer, &renderer);
  EXPECT_EQ(root->GetRenderer(), &renderer);
  // The kept viewport is restored before each top-level component and at the end.
  EXPECT_GE(renderer.Count("SetViewport"), 4u);

  // Fetched before the pop, since b is destroyed by it while the Screen lives on until the root's
  // next update.
  GUIComponent* screen = b->GetScreen();
  b->PopState();
  Dispatch();
  EXPECT_TRUE(screen->GetFlags() & CFT_DELETED);
  root->Update(0.0f);
  // Only pointer values are compared here; the Screen has been deleted and must not be read.
  EXPECT_EQ(std::count(root->GetChildren().begin(), root->GetChildren().end(), screen), 0);
}

TEST_F(GameStateTest, AStateThatBuildsItsOwnScreenKeepsIt) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  // Static, because the hook below cannot capture locals but can refer to static ones.
  static GUIComponent* own = nullptr;
  static GUIComponent* focused = nullptr;
  auto* state = new TestState;
  state->SetName("Own");
  state->OnInit = [](TestState* s) {
    own = new GUIScreen();
    focused = new GUIComponent(0, 0, 10, 10, 5);
    own->Add(focused);
    // The focus flag is set before the tree is attached to the root, so the root has to find the
    // focused component when the Screen is added.
    focused->ModifyFlags(CFT_FOCUSED, 0);
    s->SetScreen(own);
  };
  Post("App.PushState", "", reinterpret_cast<intptr_t>(static_cast<IGameState<XRenderer>*>(state)));
  Dispatch();
  EXPECT_EQ(state->GetScreen(), own);
  EXPECT_EQ(own->GetParent(), root);
  EXPECT_TRUE(own->GetFlags() & CFT_CUSTOM_DRAW);
  // The screen made for it before Init went (adding the own one destroyed it).
  EXPECT_EQ(root->GetChildren(), (std::vector<GUI::Component*>{own}));
  EXPECT_EQ(root->GetFocus(), focused);
}

TEST_F(GameStateTest, GUIEventsGoToTheTopActiveState) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  root->AddListener(&m_GUI.GetStateManager());
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Dispatch();
  auto* button = new GUIComponent(0, 0, 10, 10, 1);
  // The button sits in the Screen of the top state; A below is active too but must not hear of the
  // click.
  Stack()[1]->GetScreen()->Add(button);
  Journal().clear();
  button->RaiseGlobalEvent(OET_CLICKED);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestB GUI " + std::to_string(OET_CLICKED)}));
  // Detaching the application lets go of the root's listener.
  m_App.SetGUI(nullptr);
  Journal().clear();
  button->RaiseGlobalEvent(OET_CLICKED);
  EXPECT_TRUE(Journal().empty());
  // Attached again so that TearDown finds the application set up as SetUp left it.
  m_App.SetGUI(&m_GUI);
}

TEST_F(GameStateTest, TheLoaderListensToTheApplicationsRegistry) {
  auto group = std::make_unique<Zor::Strings::XMLElement>("AssetGroup");
  Zor::Database::KeyTable table;
  // One key holds two texts, in columns 1 and 2, so a switch of the current column is a switch of
  // language.
  table.SetByKey("1", "one", 1);
  table.SetByKey("1", "eins", 2);
  table.SetCurrentColumn(1);
  m_GUI.InitLoader(*group, &table);
  EXPECT_EQ(m_GUI.GetLoader().GetRegistry(), static_cast<LocalRegistry*>(&m_App));
  // The loader is expected to react to the registry value at once: with no Dispatch in between,
  // the table moves from column 1 to column 2.
  m_App.SetInt("GUI.Language", 2);
  EXPECT_EQ(table.GetCurrentColumn(), 2);
}

TEST(GameStateManager, ItsDestructionPopsEveryStateAndHandsBackTheScreens) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  Journal().clear();
  {
    GUIGameStateManager<XRenderer> manager;
    auto* a = new TestState;
    a->SetName("A");
    manager.PushState(a);
    // A null state is ignored: no second Screen appears and nothing is written to the journal.
    manager.PushState(nullptr);
    ASSERT_NE(a->GetScreen(), nullptr);
    EXPECT_EQ(root->GetChildren().size(), 1u);
  }
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A Init", "A Exit"}));
  // The Screen outlives its manager. It is only marked as deleted, and the root destroys it in its
  // next update.
  ASSERT_EQ(root->GetChildren().size(), 1u);
  EXPECT_TRUE(root->GetChildren()[0]->GetFlags() & CFT_DELETED);
  root->Update(0.0f);
  EXPECT_TRUE(root->GetChildren().empty());
  // Delivers the events this manager queued, so that they do not turn up in the next test.
  EventQueue::Instance()->ProcessEvents();
}

// The stack rules that hang on the three flags (no state of the game changes them), on a
// manager without screens.
TEST(GameStateManager, TheFlagsDecideCoveringAndWhichStateAPopTakes) {
  using Manager = IGameStateManager<XRenderer>;
  // The members follow the parameter order of SetFlags, so the braces in the tables read the same
  // way.
  struct tFlags {
    bool blocksLower, inactive, updateWhenCovered;
  };
  const tFlags def{true, false, true};
  // Names follow the position, S0 being the bottom. The journal is cleared at the end, which drops
  // the Init and Suspend entries of the pushes and what the previous case's manager wrote while
  // being destroyed.
  auto build = [](Manager& manager, const std::vector<tFlags>& flags) {
    for (size_t i = 0; i < flags.size(); ++i) {
      auto* s = new TestState;
      s->SetName("S" + std::to_string(i));
      s->SetFlags(flags[i].blocksLower, flags[i].inactive, flags[i].updateWhenCovered);
      manager.PushState(s);
    }
    Journal().clear();
  };
  struct UpdateCase {
    const char* name;
    std::vector<tFlags> flags;  // bottom to top
    std::vector<std::string> journal;
  };
  // A covered state is still called, but with 0 elapsed time if it does not want updates while
  // covered. In the last row S2 does not block, so S1 gets 250; S1 blocks, so S0 gets 0. An
  // inactive state is exempt and gets the full time.
  const UpdateCase updates[] = {
      {"a top that does not block leaves the next uncovered",
       {{true, false, false}, {false, false, true}},
       {"S1 Update 250", "S0 Update 250"}},
      {"covered and not updated while covered", {{true, false, false}, def}, {"S1 Update 250", "S0 Update 0"}},
      {"covered but inactive", {{true, true, false}, def}, {"S1 Update 250", "S0 Update 250"}},
      {"the first blocking state covers the rest",
       {{true, false, false}, {true, false, false}, {false, false, true}},
       {"S2 Update 250", "S1 Update 250", "S0 Update 0"}},
  };
  for (const UpdateCase& c : updates) {
    SCOPED_TRACE(c.name);
    Manager manager;
    build(manager, c.flags);
    manager.UpdateStates(0.25f);
    EXPECT_EQ(Journal(), c.journal);
  }

  struct PopCase {
    const char* name;
    std::vector<tFlags> flags;
    // A plain function pointer: the lambdas capture nothing and are given the manager of their
    // case.
    void (*pop)(Manager&);
    std::vector<std::string> journal;
  };
  const tFlags off{true, true, true};
  // In the first row S1 is inactive, so the pop without a named state reaches past it to S0. The
  // top has not changed, so nobody is resumed. The other two kinds of pop ignore the flag and take
  // S1.
  const PopCase pops[] = {
      {"PopState takes the top active state", {def, off}, [](Manager& m) { m.PopState(nullptr); }, {"S0 Exit"}},
      {"PopState takes the top when none is active", {off, off}, [](Manager& m) { m.PopState(nullptr); },
       {"S1 Exit"}},
      {"PopStateWithParams takes the top whatever its flags", {def, off},
       [](Manager& m) { m.PopStateWithParams(Params{{"k", "v"}}, nullptr); },
       {"S1 Exit", "S0 ResumeWithParams k=v", "S0 Resume"}},
      {"PopAnyState takes the top", {def, off}, [](Manager& m) { m.PopAnyState(Params()); },
       {"S1 Exit", "S0 Resume"}},
      {"a state named by \"State\" = 0 counts as none", {def, def},
       [](Manager& m) { m.PopAnyState(Params{{"State", "0"}}); }, {"S1 Exit", "S0 Resume"}},
      {"pops of a stranger do nothing, not even a resume", {def, def},
       [](Manager& m) {
         TestState stranger;
         m.PopState(&stranger);
         m.PopStateWithParams(Params(), &stranger);
         m.PopStateWithParams(Params{{"State", stranger.AddressText()}}, nullptr);
         m.PopAnyState(Params{{"State", stranger.AddressText()}});
       },
       {}},
  };
  for (const PopCase& c : pops) {
    SCOPED_TRACE(c.name);
    Manager manager;
    build(manager, c.flags);
    c.pop(manager);
    EXPECT_EQ(Journal(), c.journal);
  }
  // Empty stacks.
  Manager empty;
  // Each kind of pop has to cope with having no state to take, with or without parameters.
  empty.PopState(nullptr);
  empty.PopStateWithParams(Params(), nullptr);
  empty.PopAnyState(Params());
  empty.PopAllStates();
  EXPECT_EQ(empty.GetTopActiveState(), nullptr);
  EventQueue::Instance()->ProcessEvents();
}

TEST(GameStateManager, CallbacksFrameEveryPushAndPop) {
  using Manager = IGameStateManager<XRenderer>;
  struct Recorder {
    Manager* manager;
    void OnChange(const Manager::tStateChange& c) {
      // Looks the state up by address to record whether the callback came while it was on the
      // stack. The name is read in the same step, so the object must still exist even at the last
      // callback of a pop.
      const bool onStack = manager->FindState(reinterpret_cast<intptr_t>(c.StatePointer)) != nullptr;
      Journal().push_back("cb" + std::to_string(c.Code) + " " + c.StatePointer->GetName() + (onStack ? " on" : " off"));
    }
  };
  Manager manager;
  Recorder recorder{&manager};
  const Manager::StateChangeCallback callback(&recorder, &Recorder::OnChange);
  manager.AddStateChangeCallback(callback);
  // Adding the same callback twice must not double it; the journals below have one entry per
  // change.
  manager.AddStateChangeCallback(callback);
  Journal().clear();
  auto make = [](const char* name) {
    auto* s = new TestState;
    s->SetName(name);
    return s;
  };
  TestState* a = make("A");
  manager.PushState(a);
  EXPECT_EQ(a->GetManager(), &manager);
  manager.PushState(make("B"));
  manager.PopState(nullptr);
  // The codes frame the work: 1 before a push with the state not yet on the stack, 2 after its
  // Init, 3 before the Exit, 4 once it is off the stack but not yet deleted. The resume of A
  // follows last.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"cb1 A off", "A Init", "cb2 A on", "cb1 B off", "A Suspend", "B Init",
                                                 "cb2 B on", "cb3 B on", "B Exit", "cb4 B off", "A Resume"}));
  // While resumes are suppressed a pop leaves the state below as it is.
  Journal().clear();
  {
    // Counts up for the length of this block and down at its end, as the two checks of the counter
    // show.
    Manager::ResumeSuppression change(manager);
    EXPECT_EQ(manager.GetSuppressResume(), 1);
    manager.PushState(make("C"));
    manager.PopState(nullptr);
  }
  EXPECT_EQ(manager.GetSuppressResume(), 0);
  // The push of C still suspends A. Only the resume is left out, so A is on top again but remains
  // suspended.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"cb1 C off", "A Suspend", "C Init", "cb2 C on", "cb3 C on", "C Exit",
                                                 "cb4 C off"}));
  // Every pop of PopAllStates resumes the state it uncovers.
  manager.RemoveStateChangeCallback(callback);
  manager.PushState(make("D"));
  Journal().clear();
  manager.PopAllStates();
  // A is resumed when D goes, only to be exited right after; states must expect a resume even
  // while the whole stack is being cleared.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"D Exit", "A Resume", "A Exit"}));
  EventQueue::Instance()->ProcessEvents();
}
