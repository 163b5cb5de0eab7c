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

#include "../../gui/core/tests/RecordingRenderer.h"
#include "app/TestApp.h"
#include "foundation/EventQueue.h"
#include "foundation/KeyTable.h"
#include "framework/AppGUI.h"
#include "framework/CloneFactory.h"
#include "framework/GUIGameStateManager.h"
#include "gui/GUIScreen.h"
#include "testsupport/LogCapture.h"

using FrameworkTest::TestApp;
using Params = std::map<std::string, std::string>;

namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A state that writes every call it gets into the journal, prefixed with its name.
class TestState : public GUIGameState<XRenderer> {
 public:
  ICloneAble* Clone() const override { return new TestState(*this); }
  void Init() override {
    Note("Init");
    if (OnInit) OnInit(this);
  }
  void Exit() override { Note("Exit"); }
  void Render(XRenderer* renderer) override {
    Note("Render");
    LastRenderer = renderer;
  }
  void Update(float elapsed) override { Note("Update " + std::to_string(static_cast<int>(elapsed * 1000))); }
  void FixedStep() override { Note("FixedStep"); }
  void OnSuspend() override { Note("Suspend"); }
  void OnResumeWithParams(const Params& params) override {
    std::string text = "ResumeWithParams";
    for (const auto& p : params) text += " " + p.first + "=" + p.second;
    Note(text);
    GUIGameState<XRenderer>::OnResumeWithParams(params);
  }
  void OnResume() override { Note("Resume"); }
  void OnAppDeactivate() override { Note("Deactivate"); }
  void OnAppActivate() override { Note("Activate"); }
  bool OnGUIEvent(const GUI::OutputEvent& e) override {
    Note("GUI " + std::to_string(e.Type));
    return true;
  }
  void Note(const std::string& what) { Journal().push_back(GetName() + " " + what); }

  XRenderer* LastRenderer = nullptr;
  void (*OnInit)(TestState*) = nullptr;
};

// Memory above 4 GB, so that a state's address does not fit 32 bits.
void* HighAlloc(size_t size) {
  for (uint64_t base = 0x500000000ull; base < 0x40000000000ull; base += 0x100000000ull) {
    if (void* p = VirtualAlloc(reinterpret_cast<void*>(base), size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
      return p;
  }
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
}

class HighState : public TestState {
 public:
  static void* operator new(size_t size) { return HighAlloc(size); }
  static void operator delete(void* p) { VirtualFree(p, 0, MEM_RELEASE); }
};

ICloneAble* MakeA() { return new TestState; }
ICloneAble* MakeHigh() { return new HighState; }

const CloneFactoryRegistration kA(CCloneFactory::Instance(), "GSTestA", &MakeA);
const CloneFactoryRegistration kB(CCloneFactory::Instance(), "GSTestB", &MakeA);
const CloneFactoryRegistration kC(CCloneFactory::Instance(), "GSTestC", &MakeA);
const CloneFactoryRegistration kOptions(CCloneFactory::Instance(), "GSOptions", &MakeA);
const CloneFactoryRegistration kHigh(CCloneFactory::Instance(), "GSHigh", &MakeHigh);

// The queue's notices, by name.
class Notices : public IGlobalEventListener {
 public:
  Notices() { EventQueue::Instance()->AddGlobalListener(this); }
  ~Notices() override { EventQueue::Instance()->RemoveGlobalListener(this); }
  void OnGlobalEvent(const tGlobalEvent& e) override {
    EventQueue* q = EventQueue::Instance();
    if (e.Id == q->GetEventId("App.StateInitialized")) Seen.push_back("Initialized " + e.Text);
    if (e.Id == q->GetEventId("App.StateExited")) Seen.push_back("Exited " + e.Text);
  }
  std::vector<std::string> Seen;
};

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    m_App.m_Frame.Width = 640;
    m_App.m_Frame.Height = 480;
    m_App.SetGUI(&m_GUI);
    Dispatch();
    Journal().clear();
  }
  void TearDown() override {
    m_GUI.PopAllStates();
    Dispatch();
    GUIComponentDisplayer::Instance()->DeleteAll(false);
  }
  static void Dispatch() { EventQueue::Instance()->ProcessEvents(); }
  static void Post(const char* name, const std::string& text, intptr_t p1 = 0, const Params& params = {}) {
    tGlobalEvent e(text.c_str(), p1);
    e.Params = params;
    EventQueue::Instance()->PostEventRecord(name, e);
  }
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
  CAppGUI m_GUI;
};

}  // namespace

TEST(StateFactory, MakesStatesByNameAndReplacesRegistrations) {
  std::unique_ptr<ICloneAble> a(CCloneFactory::Instance()->Create("GSTestA"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), "GSTestA");
  EXPECT_NE(dynamic_cast<IGameState<XRenderer>*>(a.get()), nullptr);
  EXPECT_EQ(CCloneFactory::Instance()->Create("GSNothing"), nullptr);
  CCloneFactory local;
  local.Register("X", &MakeA);
  local.Register("X", &MakeHigh);
  std::unique_ptr<ICloneAble> x(local.Create("X"));
  EXPECT_NE(dynamic_cast<HighState*>(x.get()), nullptr);
  // The GUI root is a factory of its own.
  EXPECT_EQ(GUIComponentDisplayer::Instance()->Create("GSTestA"), nullptr);
}

TEST_F(GameStateTest, PushSuspendsPopResumesAndTheNoticesFollow) {
  Notices notices;
  Post("App.PushState", "GSTestA");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
  Post("App.PushState", "GSTestB");
  Dispatch();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestA Init", "GSTestA Suspend", "GSTestB Init"}));
  Journal().clear();
  Stack().back()->PopState();
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
  // Popped by Param1: the state below resumes with the event's parameters.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestB Exit", "GSTestA ResumeWithParams", "GSTestA Resume"}));
  Dispatch();
  EXPECT_EQ(notices.Seen,
            (std::vector<std::string>{"Initialized GSTestA", "Initialized GSTestB", "Exited GSTestB"}));
}

TEST_F(GameStateTest, TextParametersAndUnknownNames) {
  TestSupport::LogCapture log;
  Post("App.PushState", "GSOptions( Menu=1 )", 0, Params{{"From", "menu"}, {"Menu", "0"}});
  Dispatch();
  ASSERT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Stack()[0]->GetParams(), (Params{{"From", "menu"}, {"Menu", "1"}}));
  // A blank before the bracket belongs to the name.
  Post("App.PushState", "GSOptions ( Menu=1 )");
  Dispatch();
  EXPECT_TRUE(log.Contains("NorvikApp: Trying to push unregistered state GSOptions \n"));
  Post("App.ChangeState", "GSNothing( a=1 )");
  Dispatch();
  EXPECT_TRUE(log.Contains("NorvikApp: Trying to change to unregistered state GSNothing( a=1 )"));
  Post("App.ChangeState", "");
  Dispatch();
  EXPECT_TRUE(log.Contains("[Error]NorvikApp: ChangeState event without set state encountered!"));
  Post("App.PushState", "");
  Dispatch();
  EXPECT_EQ(Stack().size(), 1u);
}

TEST_F(GameStateTest, AStateAsksToLeaveOnce) {
  Post("App.PushState", "GSTestA");
  Dispatch();
  TestState* a = Stack()[0];
  a->ChangeState("GSTestB");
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
  auto* made = new TestState;
  made->SetName("Made");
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
  EXPECT_EQ(pushed->GetParams(), (Params{{"j", "1"}, {"k", "own"}}));
}

TEST_F(GameStateTest, PopsByParameterAndPopsOfStrangersDoNothing) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Post("App.PushState", "GSTestC");
  Dispatch();
  TestState* b = Stack()[1];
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
  Post("App.PopAnyState", "");
  Dispatch();
  EXPECT_TRUE(Names().empty());
  Post("App.PopState", "");
  Post("App.PopAnyState", "");
  Dispatch();
}

TEST_F(GameStateTest, StatesAboveFourGigabytesAreFoundByTheirAddress) {
  Post("App.PushState", "GSHigh");
  Dispatch();
  ASSERT_EQ(Stack().size(), 1u);
  TestState* high = Stack()[0];
  const uint64_t address = reinterpret_cast<uintptr_t>(static_cast<IGameState<XRenderer>*>(high));
  ASSERT_GT(address, 0xFFFFFFFFull) << "no memory above 4 GB to test with";
  EXPECT_EQ(high->AddressText(), std::to_string(address));
  // Its change request names it by the full address, so it is the one replaced.
  high->ChangeState("GSTestA");
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));

  Post("App.PushState", "GSHigh");
  Post("App.PushState", "GSHigh");
  Dispatch();
  TestState* lower = Stack()[1];
  Stack()[2]->PopState();
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA", "GSHigh"}));
  Post("App.PopAnyState", "", 0, Params{{"State", lower->AddressText()}});
  Dispatch();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GSTestA"}));
}

TEST_F(GameStateTest, EveryStateGetsTheElapsedTimeTopFirst) {
  Post("App.PushState", "GSTestA");
  Post("App.PushState", "GSTestB");
  Dispatch();
  Journal().clear();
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

  GUIComponent* screen = b->GetScreen();
  b->PopState();
  Dispatch();
  EXPECT_TRUE(screen->GetFlags() & CFT_DELETED);
  root->Update(0.0f);
  EXPECT_EQ(std::count(root->GetChildren().begin(), root->GetChildren().end(), screen), 0);
}

TEST_F(GameStateTest, AStateThatBuildsItsOwnScreenKeepsIt) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  static GUIComponent* own = nullptr;
  static GUIComponent* focused = nullptr;
  auto* state = new TestState;
  state->SetName("Own");
  state->OnInit = [](TestState* s) {
    own = new GUIScreen();
    focused = new GUIComponent(0, 0, 10, 10, 5);
    own->Add(focused);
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
  Stack()[1]->GetScreen()->Add(button);
  Journal().clear();
  button->RaiseGlobalEvent(OET_CLICKED);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GSTestB GUI " + std::to_string(OET_CLICKED)}));
  // Detaching the application lets go of the root's listener.
  m_App.SetGUI(nullptr);
  Journal().clear();
  button->RaiseGlobalEvent(OET_CLICKED);
  EXPECT_TRUE(Journal().empty());
  m_App.SetGUI(&m_GUI);
}

TEST_F(GameStateTest, TheLoaderListensToTheApplicationsRegistry) {
  auto group = std::make_unique<Zor::Strings::XMLElement>("AssetGroup");
  Zor::Database::KeyTable table;
  table.SetByKey("1", "one", 1);
  table.SetByKey("1", "eins", 2);
  table.SetCurrentColumn(1);
  m_GUI.InitLoader(*group, &table);
  EXPECT_EQ(m_GUI.GetLoader().GetRegistry(), static_cast<LocalRegistry*>(&m_App));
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
    manager.PushState(nullptr);
    ASSERT_NE(a->GetScreen(), nullptr);
    EXPECT_EQ(root->GetChildren().size(), 1u);
  }
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A Init", "A Exit"}));
  ASSERT_EQ(root->GetChildren().size(), 1u);
  EXPECT_TRUE(root->GetChildren()[0]->GetFlags() & CFT_DELETED);
  root->Update(0.0f);
  EXPECT_TRUE(root->GetChildren().empty());
  EventQueue::Instance()->ProcessEvents();
}
