// The main window, its procedure, the handler chain, WM_COPYDATA settings and the console keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "foundation/Environment.h"
#include "framework/SubclassManager.h"
#include "interfaces/XRenderer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NullRenderer.h"

using namespace FrameworkTest;

namespace {

// A plain window whose default procedure answers WM_GETTEXTLENGTH with 5.
class PlainWindow {
 public:
  // The system's STATIC class supplies the procedure at the end of the chain, and "hello" has the
  // five characters it reports. Without WS_VISIBLE the window stays hidden.
  PlainWindow()
      : m_Window(CreateWindowExA(0, "STATIC", "hello", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr)) {}
  ~PlainWindow() { DestroyWindow(m_Window); }
  HWND Get() const { return m_Window; }

 private:
  HWND m_Window;
};

// A handler that records its name and then does what its step says.
struct Step {
  // Trace and Chain are borrowed from the fixture or the test, which must outlive the calls made
  // through this step.
  std::vector<std::string>* Trace = nullptr;
  SubclassManager* Chain = nullptr;
  std::string Name;
  enum { Answer, Next, RemoveSelf, RemoveOther, NextThenRemoveFirst } Action = Answer;
  std::string Other;
};

// The result shows which path a call took: Answer ends it with 100, and each Next on the way back
// adds 1 to what it received. The removing actions pass the result through unchanged, so they
// leave no mark on the number.
LRESULT RunStep(void* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Step& step = *static_cast<Step*>(object);
  // Recorded before the action runs, so the trace lists handlers in the order they were entered,
  // not the order they returned.
  step.Trace->push_back(step.Name);
  switch (step.Action) {
    case Step::Answer:
      return 100;
    case Step::Next:
      return step.Chain->CallNext(window, message, wParam, lParam) + 1;
    case Step::RemoveSelf:
      // Removal comes before CallNext on purpose: the chain must still find the handler after this
      // one although this one has just been taken off.
      step.Chain->RemoveHandler(step.Name.c_str());
      return step.Chain->CallNext(window, message, wParam, lParam);
    case Step::RemoveOther:
      step.Chain->RemoveHandler(step.Other.c_str());
      return step.Chain->CallNext(window, message, wParam, lParam);
    case Step::NextThenRemoveFirst: {
      // The rest of the chain runs first, so the removal happens while this handler is the
      // outermost one still running.
      const LRESULT result = step.Chain->CallNext(window, message, wParam, lParam);
      step.Chain->RemoveHandler(step.Other.c_str());
      return result;
    }
  }
  return 0;
}

class Chain : public ::testing::Test {
 protected:
  // Steps are allocated one by one because the chain is handed their address, which must stay the
  // same while m_Steps grows. The returned reference lets a test change a step after it was
  // registered; the chain's own name for it was given at that moment and does not follow.
  Step& Add(const std::string& name, decltype(Step::Action) action, const std::string& other = "") {
    m_Steps.push_back(new Step{&m_Trace, &m_Chain, name, action, other});
    m_Chain.AddHandler(name.c_str(), m_Steps.back(), &RunStep);
    return *m_Steps.back();
  }
  LRESULT Call() { return m_Chain.CallFirst(m_Window.Get(), WM_GETTEXTLENGTH, 0, 0); }
  // m_Steps also keeps steps that were replaced or removed in the chain, so they are freed here
  // too.
  void TearDown() override {
    for (Step* step : m_Steps) delete step;
  }

  PlainWindow m_Window;
  SubclassManager m_Chain;
  std::vector<Step*> m_Steps;
  std::vector<std::string> m_Trace;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Chain, EmptyChainIsTheDefaultProcedure) {
  EXPECT_TRUE(m_Chain.IsEmpty());
  EXPECT_EQ(Call(), 5);
}

TEST_F(Chain, NewestRunsFirstAndNextEndsInTheDefault) {
  Add("MainApp", Step::Next);
  Add("Spy", Step::Next);
  EXPECT_EQ(m_Chain.HandlerNames(), (Names{"Spy", "MainApp"}));
  // The default answers 5 and both handlers add 1 on the way back: 5 + 1 + 1 = 7.
  EXPECT_EQ(Call(), 7);
  EXPECT_EQ(m_Trace, (Names{"Spy", "MainApp"}));
}

TEST_F(Chain, SameNameReplacesInPlace) {
  Add("MainApp", Step::Answer);
  Add("Other", Step::Next);
  // Only the step's own name changes, after registration. The chain still lists "MainApp", while
  // "MainApp2" in the trace proves that the second step runs. Had the first one stayed, its 100
  // would have made the result 101 instead of 7.
  Add("MainApp", Step::Next).Name = "MainApp2";
  // A replacement keeps the old position: added as new, MainApp would stand before Other.
  EXPECT_EQ(m_Chain.HandlerNames(), (Names{"Other", "MainApp"}));
  EXPECT_EQ(Call(), 7);
  EXPECT_EQ(m_Trace, (Names{"Other", "MainApp2"}));
}

// The calls nest as First, Middle, Last. Middle takes Last off and First takes itself off after
// its CallNext returned, yet the running call still reaches all three. Once it has returned, both
// removals show in the list.
TEST_F(Chain, RemovalDuringACallWaitsForTheOutermostReturn) {
  Add("Last", Step::Answer);
  Add("Middle", Step::RemoveOther, "Last");
  Add("First", Step::NextThenRemoveFirst, "First");
  // Middle removes Last while it runs; Last still answers this call.
  EXPECT_EQ(Call(), 100);
  EXPECT_EQ(m_Trace, (Names{"First", "Middle", "Last"}));
  EXPECT_EQ(m_Chain.HandlerNames(), (Names{"Middle"}));
  m_Trace.clear();
  // Middle asks again for the removal of Last, which is gone by now; that must do nothing. It is
  // then the last handler, so its CallNext reaches the default procedure and 5 comes back without
  // an added 1.
  EXPECT_EQ(Call(), 5);
  EXPECT_EQ(m_Trace, (Names{"Middle"}));
}

TEST_F(Chain, RemovingItselfTakesEffectAfterwards) {
  Add("Base", Step::Answer);
  Add("Once", Step::RemoveSelf);
  // Once is off the list before it calls on, and Base still gets the message and answers 100.
  EXPECT_EQ(Call(), 100);
  EXPECT_EQ(m_Chain.HandlerNames(), (Names{"Base"}));
  // A name that is not in the chain is ignored.
  m_Chain.RemoveHandler("unknown");
  m_Chain.RemoveHandler("Base");
  EXPECT_TRUE(m_Chain.IsEmpty());
}

// CallNext needs a call in progress to know its place. Outside one it returns 0, not the default
// procedure's 5, and the log tells an empty list from a list with no handler running.
TEST_F(Chain, NextOutsideAHandlerIsLogged) {
  TestSupport::LogCapture log;
  EXPECT_EQ(m_Chain.CallNext(m_Window.Get(), WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_TRUE(log.Contains("Callnext - List is empty!"));
  Add("A", Step::Answer);
  EXPECT_EQ(m_Chain.CallNext(m_Window.Get(), WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_TRUE(log.Contains("Ran out of current handlers!"));
}

// The application's own window, created as the game creates it.
class AppWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainMessages();
    // The application listens to its own events. The cast names the base class meant, and the
    // recorder comes second.
    m_App.AddListener(static_cast<EventListener<Zor::Gamebase::tNorvikEvent>*>(&m_App));
    m_App.AddListener(&m_Events);
    ASSERT_TRUE(CNorvikApp::CreateAppWindow());
    m_Window = m_App.GetMainWindow();
    ASSERT_NE(m_Window, nullptr);
  }
  // The order matters: Windows refuses to unregister a class while one of its windows exists, and
  // the next test registers the same class name again. A test may have destroyed the window
  // already, hence the IsWindow check.
  void TearDown() override {
    m_App.ExitPlugins();
    if (IsWindow(m_Window)) DestroyWindow(m_Window);
    UnregisterClassA("NorvikWndClass", GetModuleHandleA(nullptr));
    m_App.ReleaseAssets();
    m_App.RemoveListener(&m_Events);
    DrainMessages();
  }
  // Size is what the receiver is told, independent of how much memory lies behind data; the cases
  // use this to send too little or a null pointer. The window belongs to this thread, so
  // SendMessage calls its procedure directly and returns its result.
  LRESULT CopyData(const void* data, DWORD size) {
    COPYDATASTRUCT copy = {0, size, const_cast<void*>(data)};
    return SendMessageA(m_Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  }
  // The cast keeps characters above 0x7F from being sign-extended into a huge wParam.
  void Type(const std::string& keys) {
    for (char c : keys) SendMessageA(m_Window, WM_CHAR, static_cast<unsigned char>(c), 0);
  }

  TestApp m_App;
  EventRecorder m_Events;
  HWND m_Window = nullptr;
};

TEST_F(AppWindow, ClassTitleAndCentred800x600ClientArea) {
  char text[64] = {};
  GetClassNameA(m_Window, text, sizeof text);
  EXPECT_STREQ(text, "NorvikWndClass");
  GetWindowTextA(m_Window, text, sizeof text);
  EXPECT_STREQ(text, "Kestrun");
  RECT client;
  GetClientRect(m_Window, &client);
  EXPECT_EQ(client.right - client.left, 800);
  EXPECT_EQ(client.bottom - client.top, 600);
  RECT frame;
  GetWindowRect(m_Window, &frame);
  // The outer size follows from the wanted client area plus borders and caption. It is this outer
  // frame that must be centred on the screen, not the client area.
  RECT expected = {0, 0, 800, 600};
  AdjustWindowRectEx(&expected, 0x10C80000, FALSE, WS_EX_WINDOWEDGE);
  const int width = expected.right - expected.left;
  const int height = expected.bottom - expected.top;
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  // The mask demands that these style bits are set and lets others be set as well.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_Window, GWL_STYLE)) & 0x10C80000u, 0x10C80000u);
  EXPECT_EQ(m_App.m_Frame.Width, 800);
  EXPECT_EQ(m_App.m_Frame.Height, 600);
  EXPECT_EQ(m_App.GetWindow().GetHWND(), m_Window);
  EXPECT_EQ(m_App.GetWindow().GetSubclassManager().HandlerNames(), (Names{"MainApp"}));
}

TEST_F(AppWindow, CopyDataSetsExactlyTheBytesSent) {
  // The rows cover text with and without a closing zero, an empty key, a value that itself
  // contains '=' (the first one splits) and bytes after a zero, which are dropped: 13 bytes of
  // "[set]z=1\0junk" set z to 1.
  struct Case {
    std::string bytes;
    std::string key, value;
  } cases[] = {
      {std::string("[set]Music.Volume=40", 21), "Music.Volume", "40"},  // with its zero
      {"[set]FX.Volume=55", "FX.Volume", "55"},                          // without one
      {std::string("[set]=5\0", 8), "", "5"},
      {"[set]k=a=b", "k", "a=b"},
      {std::string("[set]z=1\0junk", 13), "z", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyData(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), 1);
    EXPECT_TRUE(m_App.Has(c.key)) << c.bytes;
    EXPECT_EQ(m_App.Get(c.key), c.value) << c.bytes;
  }
  // Settings also reach the application's typed values, not just its string registry.
  EXPECT_EQ(m_App.GetMusicVolume(), 40);
  EXPECT_EQ(m_App.GetSoundVolume(), 55);

  // Only the declared bytes count, whatever follows them in memory.
  const char longer[] = "[set]cut=12345";
  // Eleven bytes end after "[set]cut=12", so 345 must not be read although it follows in memory.
  EXPECT_EQ(CopyData(longer, 11), 1);
  EXPECT_EQ(m_App.Get("cut"), "12");
}

TEST_F(AppWindow, CopyDataWithoutASettingChangesNothing) {
  // The prefix must be complete, in lower case and at the first byte, and an '=' must follow it. A
  // zero inside the prefix breaks it too. The message is still answered with 1.
  const std::vector<std::string> ignored = {"", std::string(1, '\0'), "[", "[set]", "[set]abc",
                                            "[SET]a=1", " [set]a=1", "set]a=1",
                                            std::string("[set\0]a=1", 9)};
  // Counting keys before and after catches a setting stored under an unexpected name as well.
  const size_t keys = m_App.RegistryKeys().size();
  for (const std::string& bytes : ignored)
    EXPECT_EQ(CopyData(bytes.data(), static_cast<DWORD>(bytes.size())), 1) << bytes;
  // Size and pointer can disagree: a null pointer with a length and good text with length zero
  // must both be ignored.
  EXPECT_EQ(CopyData(nullptr, 5), 1);
  EXPECT_EQ(CopyData("[set]a=1", 0), 1);
  EXPECT_EQ(m_App.RegistryKeys().size(), keys);
}

TEST_F(AppWindow, ConsoleTypingSendsTheLine) {
  // A closed console drops what is typed, so the line is still empty when F11 opens it.
  Type("x");
  EXPECT_EQ(m_App.GetConsoleLine(), "");
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  ASSERT_TRUE(m_App.IsConsoleOpen());
  // The line grows as a, ab, back to a, then ac.
  Type("ab\bc");
  EXPECT_EQ(m_App.GetConsoleLine(), "ac");
  Type(std::string(1, '\x07'));
  // These backspaces must leave an empty line: anything left over would stand before "ac" in the
  // event checked below.
  SendMessageA(m_Window, WM_CHAR, 8, 0);
  SendMessageA(m_Window, WM_CHAR, 8, 0);
  SendMessageA(m_Window, WM_CHAR, 8, 0);
  Type("ab\bc\r");
  ASSERT_EQ(m_Events.Count(Zor::Gamebase::NE_CONSOLE_COMMAND), 1);
  EXPECT_EQ(m_Events.Events.back().Text, "ac");
  EXPECT_EQ(m_App.GetConsoleLine(), "");
  // The line went through the console commands.
  Type("Music.Volume=25\r");
  EXPECT_EQ(m_App.GetMusicVolume(), 25);
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  EXPECT_FALSE(m_App.IsConsoleOpen());
}

TEST_F(AppWindow, F11ReleasesAndRestartsTheInput) {
  PluginStage stage("stage_f11", {{"input", "Harrowgate.dll"}});
  ASSERT_NE(m_App.LoadInput("Harrowgate.dll"), nullptr);
  // Loading the plug-in may record calls of its own; they are cleared so that the exact comparison
  // sees just what the two key presses cause.
  ClearFakeCalls();
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  // Opening the console releases the input device, and closing it initializes the device again.
  EXPECT_EQ(FakeCalls(), "Harrowgate.dll:Release\nHarrowgate.dll:Initialize\n");
}

TEST_F(AppWindow, MessageResultsWithAndWithoutARenderer) {
  TestSupport::NullRenderer renderer;
  // The last two columns are the results expected without and with a renderer. Only erasing
  // differs: with a renderer the window claims to have erased its background.
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT without, with;
  } cases[] = {
      {WM_GETICON, ICON_BIG, 0, 0, 0},
      {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), 1, 1},
      // No class brush: the default procedure erases nothing.
      {WM_ERASEBKGND, 0, 0, 0, 1},
  };
  for (bool withRenderer : {false, true}) {
    m_App.m_Renderer = withRenderer ? &renderer : nullptr;
    for (const Case& c : cases) {
      // Erasing needs a real device context as wParam. It exists only while the message runs, so
      // the table holds 0 and the handle is put in here.
      HDC dc = c.message == WM_ERASEBKGND ? GetDC(m_Window) : nullptr;
      const LRESULT result =
          SendMessageA(m_Window, c.message, dc ? reinterpret_cast<WPARAM>(dc) : c.wParam, c.lParam);
      if (dc) ReleaseDC(m_Window, dc);
      EXPECT_EQ(result, withRenderer ? c.with : c.without) << c.message << " " << withRenderer;
    }
  }
  // The renderer is local to this test and is gone before TearDown runs, so the application must
  // let go of it first.
  m_App.m_Renderer = nullptr;
  // Over the client area the system arrow shows.
  SendMessageA(m_Window, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_Window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(AppWindow, ConsoleAndSettingsRepaintWithoutARenderer) {
  // Reports whether an area waits for painting and then validates the window, so the next call
  // sees only what was invalidated in between.
  auto needsPaint = [this] {
    RECT area;
    const bool invalid = GetUpdateRect(m_Window, &area, FALSE) != 0;
    ValidateRect(m_Window, nullptr);
    return invalid;
  };
  // Clears what creating the window left to paint, which would make the first check pass for
  // nothing.
  ValidateRect(m_Window, nullptr);
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  EXPECT_TRUE(needsPaint());
  SendMessageA(m_Window, WM_CHAR, 'a', 0);
  EXPECT_TRUE(needsPaint());
  SendMessageA(m_Window, WM_KEYDOWN, VK_F11, 0);
  EXPECT_TRUE(needsPaint());
  // A closed console takes no characters and asks for nothing.
  SendMessageA(m_Window, WM_CHAR, 'a', 0);
  EXPECT_FALSE(needsPaint());
  const char set[] = "[set]Repaint=1";
  COPYDATASTRUCT copy = {0, sizeof set, const_cast<char*>(set)};
  SendMessageA(m_Window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  EXPECT_TRUE(needsPaint());
}

// The default procedure would destroy the window on WM_CLOSE. Here the message just marks the
// application as quitting.
TEST_F(AppWindow, CloseAsksToQuitAndKeepsTheWindow) {
  SendMessageA(m_Window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(m_App.IsQuitting());
  EXPECT_EQ(m_App.GetExitCode(), 0);
  EXPECT_TRUE(IsWindow(m_Window));
}

TEST_F(AppWindow, ActivationFollowsWmActivate) {
  SendMessageA(m_Window, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(m_App.IsActive());
  // WA_CLICKACTIVE differs from WA_ACTIVE, so the test also covers activation by mouse.
  SendMessageA(m_Window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_TRUE(m_App.IsActive());
}

TEST_F(AppWindow, MessagesRunThroughTheChain) {
  std::vector<std::string> trace;
  SubclassManager& chain = m_App.GetWindow().GetSubclassManager();
  // The spy sits before MainApp as the newest handler and passes the message on, so the quit
  // request must still arrive. It lives on the stack and has to be removed before the test ends,
  // because TearDown destroys the window and that sends more messages.
  Step spy{&trace, &chain, "Spy", Step::Next, ""};
  chain.AddHandler("Spy", &spy, &RunStep);
  SendMessageA(m_Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(trace, Names{"Spy"});
  EXPECT_TRUE(m_App.IsQuitting());
  chain.RemoveHandler("Spy");
}

TEST_F(AppWindow, DestroyRunsExitInstanceAndLeavesTheEventList) {
  // Destroying the window is enough to run the exit code once and to post WM_QUIT. PM_REMOVE takes
  // that message out, so it cannot end a later message loop on this thread.
  DestroyWindow(m_Window);
  EXPECT_EQ(m_App.ExitCalls, 1);
  MSG message;
  EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The application no longer hears framework events.
  m_App.SendEvent(Zor::Gamebase::tNorvikEvent(Zor::Gamebase::NE_CONSOLE_COMMAND, "quit"));
  EXPECT_FALSE(m_App.IsQuitting());
}

TEST_F(AppWindow, DisplayModeResizesAndCentresTheWindow) {
  m_App.SetDisplayMode(1024, 768, 32);
  RECT client;
  GetClientRect(m_Window, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  RECT frame;
  GetWindowRect(m_Window, &frame);
  // Centring is checked with the frame's actual width, borders included, not with 1024.
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2);
  EXPECT_EQ(m_App.m_Frame.Width, 1024);
  EXPECT_EQ(m_App.m_Frame.Height, 768);
}

// Keeps the render frame's events while it lives.
struct FrameSpy {
  // Frame and Seen are references, so both must outlive the spy. The destructor builds the
  // callback anew; removal therefore relies on two callbacks with the same object and method
  // comparing equal.
  FrameSpy(Zor::RenderFrame& frame, std::vector<Zor::tRenderFrameEvent>& seen)
      : Frame(frame), Seen(seen) {
    Frame.AddHandler(EventHandlerCallback<Zor::tRenderFrameEvent>(this, &FrameSpy::On));
  }
  ~FrameSpy() {
    Frame.RemoveHandler(EventHandlerCallback<Zor::tRenderFrameEvent>(this, &FrameSpy::On));
  }
  void On(const Zor::tRenderFrameEvent& event) { Seen.push_back(event); }
  Zor::RenderFrame& Frame;
  std::vector<Zor::tRenderFrameEvent>& Seen;
};

TEST_F(AppWindow, ResizeWithARendererForgetsTheConsoleFont) {
  PluginStage stage("stage_resize", {{"renderer", "Pentarch.dll"}});
  m_App.m_Frame.Format = 4;
  ASSERT_TRUE(m_App.LoadRenderer("Pentarch.dll"));
  ASSERT_TRUE(m_App.StartRenderer());
  m_App.m_ConsoleOpen = true;
  // Drawing creates the console font, which gives the resize below something to drop.
  m_App.DrawConsole();
  ASSERT_NE(m_App.GetConsoleFont(), nullptr);
  // Starting the renderer may send events too; cleared here, the count below belongs to the resize
  // alone.
  m_Events.Events.clear();
  std::vector<Zor::tRenderFrameEvent> frames;
  // Declared after frames, so it is destroyed first and cannot write into a vector that is gone.
  FrameSpy spy(m_App.GetFrame(), frames);
  SendMessageA(m_Window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(m_App.GetConsoleFont(), nullptr);
  EXPECT_NE(FakeCalls().find("Pentarch.dll:OnResize"), std::string::npos);
  // The size first, then the mode change that the display event brings.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Type, 1);
  EXPECT_EQ(frames[0].A, 800);
  EXPECT_EQ(frames[0].B, 600);
  EXPECT_EQ(frames[1].Type, 3);
  EXPECT_EQ(m_Events.Count(Zor::Gamebase::NE_DISPLAY_CHANGED), 1);
}

namespace {

// A renderer whose fonts are counted while they live, and whose frame can be emptied as a
// minimised window's is.
class FontCountingRenderer : public TestSupport::NullRenderer {
 public:
  struct Font : XFont {
    void Reload() override {}
    void ReleaseLetters() override {}
  };
  // Frees the fonts nobody gave back, so a test may end with a font still alive.
  ~FontCountingRenderer() override {
    for (XFont* font : Live) delete font;
  }
  XFont* CreateDefaultFont() override {
    Live.push_back(new Font);
    ++Made;
    return Live.back();
  }
  // Only a font still in Live is deleted; a pointer that is not there is ignored. Erasing shifts
  // the elements, so the loop ends right after it.
  void DestroyFont(XFont* font) override {
    for (size_t i = 0; i < Live.size(); ++i)
      if (Live[i] == font) {
        delete font;
        Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  bool BeginScene() override {
    ++Scenes;
    return true;
  }
  bool OnResize() override {
    ++Resizes;
    return true;
  }
  // Reads W and H at each call, so a test can change the frame's size between two messages.
  int Width() override { return W; }
  int Height() override { return H; }
  std::vector<XFont*> Live;
  int Scenes = 0;
  int Resizes = 0;
  int Made = 0;
  int W = 800, H = 600;
};

}  // namespace

// Every resize with the console open makes the console font again; the old one goes back to
// the renderer, so 300 resizes leave one font alive, not 300.
TEST_F(AppWindow, ResizesGiveTheOldConsoleFontBack) {
  FontCountingRenderer renderer;
  m_App.m_Renderer = &renderer;
  m_App.m_ConsoleOpen = true;
  // Even rounds end a sizing by the user, odd ones report a size directly; both must drop the
  // font. The size stays 800 x 600 throughout, so the font is made again even when nothing
  // changed.
  for (int i = 0; i < 300; ++i) {
    SendMessageA(m_Window, i % 2 ? WM_SIZE : WM_EXITSIZEMOVE, SIZE_RESTORED, MAKELPARAM(800, 600));
    m_App.DrawConsole();  // the frame after: the font is made on demand
  }
  // One font per round: Made counts all that were created, Live those not yet given back. The one
  // left must be the font the application uses now.
  EXPECT_EQ(renderer.Made, 300);
  EXPECT_EQ(renderer.Live.size(), 1u);
  EXPECT_EQ(renderer.Live.front(), m_App.GetConsoleFont());
  m_App.m_Renderer = nullptr;
}

// Below 480 x 360 the menus' text cannot be read: the window takes no smaller client area,
// whoever sizes it.
TEST_F(AppWindow, TheClientAreaIsNeverSmallerThan480x360) {
  MINMAXINFO info = {};
  SendMessageA(m_Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The limit applies to the client area while Windows asks for the outer size, so the borders of
  // the window's actual styles are added.
  RECT least = {0, 0, 480, 360};
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongA(m_Window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(m_Window, GWL_EXSTYLE)));
  EXPECT_EQ(info.ptMinTrackSize.x, least.right - least.left);
  EXPECT_EQ(info.ptMinTrackSize.y, least.bottom - least.top);
  // 200 x 100 is below the limit and is requested by code, not by dragging; the window must still
  // end with a 480 x 360 client area.
  SetWindowPos(m_Window, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
  RECT client;
  ASSERT_TRUE(GetClientRect(m_Window, &client));
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 360);
}

// Minimised, the frame is 0 x 0: the kept display mode (what is saved) stays the last
// usable one, and the GUI is not sized to nothing.
TEST_F(AppWindow, MinimisedFrameKeepsTheLastUsableSize) {
  FontCountingRenderer renderer;
  m_App.m_Renderer = &renderer;
  // A size other than the window's 800 x 600 shows that the old values are kept and not taken
  // afresh from the window.
  m_App.m_Frame.Width = 640;
  m_App.m_Frame.Height = 480;
  std::vector<Zor::tRenderFrameEvent> frames;
  FrameSpy spy(m_App.GetFrame(), frames);
  // The window itself is not minimised; the empty renderer frame and the message stand for it.
  renderer.W = renderer.H = 0;
  SendMessageA(m_Window, WM_SIZE, SIZE_MINIMIZED, 0);
  SendMessageA(m_Window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(m_App.IsMinimised());
  EXPECT_EQ(m_App.m_Frame.Width, 640);
  EXPECT_EQ(m_App.m_Frame.Height, 480);
  for (const auto& event : frames) EXPECT_NE(event.Type, 1) << "sized to " << event.A;
  // Minimised, the device is left alone: no reset to nothing, no frame for a paint.
  InvalidateRect(m_Window, nullptr, FALSE);
  // Sends WM_PAINT at once, but only if something is invalid, hence the InvalidateRect before it.
  // A scene begun for that paint would be counted.
  UpdateWindow(m_Window);
  EXPECT_EQ(renderer.Resizes, 0);
  EXPECT_EQ(renderer.Scenes, 0);
  // Restored, the size is taken again.
  renderer.W = 1024;
  renderer.H = 768;
  SendMessageA(m_Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
  EXPECT_FALSE(m_App.IsMinimised());
  // The count was 0 while minimised, so exactly one resize belongs to the restore.
  EXPECT_EQ(renderer.Resizes, 1);
  EXPECT_EQ(m_App.m_Frame.Width, 1024);
  EXPECT_EQ(m_App.m_Frame.Height, 768);
  m_App.m_Renderer = nullptr;
}
