// Plug-in loading: the renderer fall-back list, the silent services, refused names and the
// renderer switch, with stand-in plug-in DLLs staged under the real names.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/TestApp.h"
#include "foundation/Environment.h"
#include "framework/AppAssets.h"
#include "framework/NullMusic.h"
#include "gui/GUIComponentDisplayer.h"
#include "framework/NullSound.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XMusic.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XSound.h"
#include "testsupport/LogCapture.h"

using namespace FrameworkTest;
using Zor::Gamebase::NE_FULLSCREEN_TOGGLED;
using Zor::Gamebase::NE_FULLSCREEN_TOGGLING;
using Zor::Gamebase::NE_INPUT_CHANGED;
using Zor::Gamebase::NE_MUSIC_CHANGED;
using Zor::Gamebase::NE_RENDERER_CHANGED;
using Zor::Gamebase::NE_SOUND_CHANGED;

namespace {

using PluginList = std::vector<std::pair<std::string, std::string>>;

// Pairs of plug-in kind and DLL name for the two plug-ins that the full starts here are given
// beside a renderer. Input has to be there for a start to succeed; without a sound plug-in the
// start goes on with the silent sound. Tests that want one of them missing build their own list.
const PluginList kInputAndSound = {{"input", "Harrowgate.dll"}, {"sound", "Tindral.dll"}};

// Takes the first list by value, so the shared constant stays as it is. The added entries follow
// the old ones, and a kind may occur more than once, as with several renderers.
PluginList With(PluginList list, const PluginList& more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

// Looks a service up in the environment by its name. The tests count a null answer as "not
// registered", which is how they see that a failed load or an exit left no entry behind.
Zor::IService* Service(const char* name) {
  return Zor::Service::Environment::Instance()->GetService(name);
}

// The stand-ins' calls of one DLL, in order, without the DLL's name.
std::vector<std::string> CallsOf(const std::string& dll) {
  std::vector<std::string> calls;
  std::istringstream in(FakeCalls());
  // The colon belongs to the prefix, so the DLL name has to match as a whole.
  // "Marrowby.dll:Release" is kept as "Release" when Marrowby.dll is asked for.
  const std::string prefix = dll + ":";
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) calls.push_back(line.substr(prefix.size()));
  return calls;
}

// Every line of the stand-ins that starts with one of the words, in order.
std::vector<std::string> CallsNamed(const std::vector<std::string>& words) {
  std::vector<std::string> calls;
  std::istringstream in(FakeCalls());
  for (std::string line; std::getline(in, line);) {
    // The words are compared right after the DLL name, so "Initialize 640" finds
    // "Marrowby.dll:Initialize 640x480 16 window" but neither the input's bare "Initialize" nor
    // the sound's "Initialize 16". In a line without a colon, npos + 1 wraps to 0 and the
    // comparison starts at the beginning of the line. A line is added once for every word it
    // matches, so overlapping words would list it twice.
    const size_t colon = line.find(':');
    for (const std::string& word : words)
      if (line.compare(colon + 1, word.size(), word) == 0) calls.push_back(line);
  }
  return calls;
}

class Plugins : public ::testing::Test {
 protected:
  void Stage(const std::string& folder, const PluginList& plugins) {
    // The old stage lets go of the plug-in folder before the new one takes it.
    m_Stage.reset();
    // A single reset with the new object would construct the new stage before destroying the old
    // one, and both would hold the folder at once. That is why the pointer is emptied in a step of
    // its own.
    m_Stage.reset(new PluginStage(folder, plugins));
    ASSERT_TRUE(m_Stage->Ok);
  }
  void SetUp() override {
    // The application listens to its own events, which the music test depends on for the volume.
    // The cast picks the listener base for this event type.
    m_App.AddListener(static_cast<EventListener<Zor::Gamebase::tNorvikEvent>*>(&m_App));
    m_App.AddListener(&m_Events);
  }
  // The plug-ins go before the stage, so their DLLs are let go while the stage still exists. The
  // recorder is taken off the list because it is declared after the application and so is
  // destroyed before it. Tests that already called ExitPlugins come through here too, so a second
  // exit has to do no harm.
  void TearDown() override {
    m_App.ExitPlugins();
    m_App.RemoveListener(&m_Events);
    m_Stage.reset();
  }
  // The plug-in start, answering the message box if one comes.
  bool Start() {
    // The watcher has to exist before InitPlugins runs, since a message box would hold the thread
    // until it is answered. The texts are copied into the fixture before the watcher goes, and a
    // later Start replaces them.
    MessageBoxWatcher watcher;
    const bool started = m_App.InitPlugins();
    m_BoxTexts = watcher.Texts();
    return started;
  }

  // Null until the test calls Stage; tests that need no DLL leave it so.
  std::unique_ptr<PluginStage> m_Stage;
  TestApp m_App;
  EventRecorder m_Events;
  std::vector<std::string> m_BoxTexts;
};

}  // namespace

// Neither the configured Quillet.dll nor Marrowby.dll is staged, so the start has to walk past two
// names before it reaches one that loads.
TEST_F(Plugins, ConfiguredRendererFirstThenTheOthersInOrder) {
  Stage("stage_order", With(kInputAndSound, {{"renderer", "Pentarch.dll"}}));
  m_App.m_RendererName = "Quillet.dll";
  TestSupport::LogCapture log;
  ASSERT_TRUE(Start());
  EXPECT_TRUE(m_BoxTexts.empty());
  // The configured name is overwritten by the one that worked.
  EXPECT_EQ(m_App.m_RendererName, "Pentarch.dll");
  std::vector<std::string> tried;
  // The log is read in the order it was written, so the list shows the order of the attempts.
  // Pentarch.dll must not appear in it, because it did load.
  for (const std::string& line : log.Lines())
    for (const char* name : {"Quillet.dll", "Marrowby.dll", "Pentarch.dll"})
      if (line.find(std::string("plug-in ") + name + " not loaded") != std::string::npos)
        tried.push_back(name);
  EXPECT_EQ(tried, (std::vector<std::string>{"Quillet.dll", "Marrowby.dll"}));
  // An attempt that fails sends the event as well: Quillet.dll, Marrowby.dll and Pentarch.dll make
  // three.
  EXPECT_EQ(m_Events.Count(NE_RENDERER_CHANGED), 3);
  EXPECT_EQ(CallsOf("Pentarch.dll"), std::vector<std::string>{"Initialize 640x480 16 window"});
  EXPECT_EQ(Service("Renderer"), m_App.GetRenderer());
  // The frame takes the renderer's size.
  EXPECT_EQ(m_App.m_Frame.Width, 640);
  EXPECT_EQ(m_App.m_Frame.Height, 480);
}

TEST_F(Plugins, FailedInitialiseFallsBackAndTheWorkingNameIsKept) {
  Stage("stage_initfail",
        With(kInputAndSound, {{"renderer", "Marrowby.dll"}, {"renderer", "Pentarch.dll"}}));
  // Here the DLL loads and its renderer refuses to start, which is a different way to fail than
  // the missing file of the test before.
  FailFakeCall("Marrowby.dll", "Initialize");
  TestSupport::LogCapture log;
  ASSERT_TRUE(Start());
  EXPECT_TRUE(log.Contains("RenderClass Initialize failed"));
  EXPECT_EQ(m_App.m_RendererName, "Pentarch.dll");
  // The failed renderer is released before the next one is initialised, so two renderers are not
  // alive together. "Initialize 640" leaves out the start calls of input and sound.
  EXPECT_EQ(
      CallsNamed({"Initialize 640", "Release"}),
      (std::vector<std::string>{"Marrowby.dll:Initialize 640x480 16 window", "Marrowby.dll:Release",
                                "Pentarch.dll:Initialize 640x480 16 window"}));
  EXPECT_FALSE(m_Stage->IsLoaded("Marrowby.dll"));
  EXPECT_TRUE(m_Stage->IsLoaded("Pentarch.dll"));
}

TEST_F(Plugins, NoRendererStartsWithoutAMessageBox) {
  Stage("stage_allfail", With(kInputAndSound, {{"renderer", "Marrowby.dll"},
                                               {"renderer", "Pentarch.dll"},
                                               {"renderer", "Quillet.dll"}}));
  // The three DLLs are present and load, but none of their renderers starts. The start fails
  // without the setup box, unlike the next test, where there is no renderer DLL to load.
  for (const char* name : {"Marrowby.dll", "Pentarch.dll", "Quillet.dll"})
    FailFakeCall(name, "Initialize");
  TestSupport::LogCapture log;
  EXPECT_FALSE(Start());
  EXPECT_TRUE(log.Contains("-no fallback left"));
  EXPECT_TRUE(m_BoxTexts.empty());
}

TEST_F(Plugins, NoRendererDllShowsTheSetupBox) {
  Stage("stage_nodll", kInputAndSound);
  TestSupport::LogCapture log;
  EXPECT_FALSE(Start());
  EXPECT_TRUE(log.Contains("-no fallback left"));
  EXPECT_EQ(m_BoxTexts, std::vector<std::string>{"An error occurred. Please rerun the setup."});
  EXPECT_EQ(m_App.GetRenderer(), nullptr);
}

// Input decides before the renderer is initialised: Marrowby.dll is staged and would work, yet its
// log shows no "Initialize 640".
TEST_F(Plugins, RendererWithoutInputShowsTheSetupBoxAndStartsNothing) {
  Stage("stage_noinput", {{"sound", "Tindral.dll"}, {"renderer", "Marrowby.dll"}});
  EXPECT_FALSE(Start());
  EXPECT_EQ(m_BoxTexts, std::vector<std::string>{"An error occurred. Please rerun the setup."});
  EXPECT_EQ(m_App.GetInput(), nullptr);
  EXPECT_TRUE(CallsNamed({"Initialize 640"}).empty());
  EXPECT_EQ(m_Events.Count(NE_INPUT_CHANGED), 0);
}

TEST_F(Plugins, DamagedDisplayModeFallsBackTo640x480Windowed) {
  // The first four modes have a value out of range. One bad value throws away the whole mode:
  // 800x600 with format 77 loses its good size too, and 640x0 loses its full screen. The last two
  // are valid and reach the renderer unchanged, format 6 as 32 bit and format 4 as 16 bit.
  struct Case {
    int width, height, format;
    bool fullScreen;
    std::string initialised;
  } cases[] = {
      {640, 0, 4, true, "Initialize 640x480 16 window"},
      {800, 600, 77, false, "Initialize 640x480 16 window"},
      {100000, 600, 6, false, "Initialize 640x480 16 window"},
      {0, 0, 0, false, "Initialize 640x480 16 window"},
      {800, 600, 6, false, "Initialize 800x600 32 window"},
      {1024, 768, 4, true, "Initialize 1024x768 16 full"},
  };
  for (const Case& c : cases) {
    Stage("stage_mode", With(kInputAndSound, {{"renderer", "Marrowby.dll"}}));
    m_App.m_Frame.Width = c.width;
    m_App.m_Frame.Height = c.height;
    m_App.m_Frame.Format = c.format;
    m_App.m_Frame.FullScreen = c.fullScreen;
    ASSERT_TRUE(Start());
    // Exactly one call is expected in every round, although the round before ended with a Release.
    // The check relies on a new stage starting with an empty call log.
    EXPECT_EQ(CallsOf("Marrowby.dll"), std::vector<std::string>{c.initialised}) << c.width;
    // The DLL has to be let go before the next round replaces the stage.
    m_App.ExitPlugins();
  }
}

TEST_F(Plugins, SilentSoundWhenNoSoundPluginStarts) {
  // The first round has no sound DLL at all, the second has one whose Initialize fails. Both must
  // end the same way.
  for (bool present : {false, true}) {
    Stage("stage_nosound", present ? PluginList{{"sound", "Tindral.dll"}} : PluginList{});
    if (present) FailFakeCall("Tindral.dll", "Initialize");
    // The recorder keeps its events across the rounds, so without this the second round would
    // count 2.
    m_Events.Events.clear();
    // The loader returns null to report the failure, while GetSound hands out the silent sound, so
    // callers of GetSound need no null check. The silent sound is not registered as a service. The
    // change event is sent even so, which the music loader does not do on failure.
    EXPECT_EQ(m_App.LoadSound("Tindral.dll"), nullptr);
    EXPECT_EQ(m_App.GetSound(), XNullSound::Instance());
    EXPECT_EQ(m_Events.Count(NE_SOUND_CHANGED), 1);
    EXPECT_EQ(Service("Sound"), nullptr);
    EXPECT_FALSE(m_Stage->IsLoaded("Tindral.dll"));
    if (present) {
      EXPECT_EQ(CallsOf("Tindral.dll"), (std::vector<std::string>{"Initialize 16", "Release"}));
    }
    m_App.ExitPlugins();
  }
}

TEST_F(Plugins, SoundPluginIsRegisteredWithItsServicePart) {
  Stage("stage_sound", {{"sound", "Tindral.dll"}});
  XSound* sound = m_App.LoadSound("Tindral.dll");
  ASSERT_NE(sound, nullptr);
  // The environment holds the Service base of the sound object. That part may lie at another
  // address than the XSound pointer, so the cast is needed before the two are compared.
  EXPECT_EQ(Service("Sound"), static_cast<Zor::Service::Service*>(sound));
  EXPECT_EQ(m_Events.Count(NE_SOUND_CHANGED), 1);
  // A changed setting travels from the application to the running plug-in: storing "35" shows up
  // as a SetVolume call.
  m_App.Set("FX.Volume", "35");
  EXPECT_EQ(CallsOf("Tindral.dll"), (std::vector<std::string>{"Initialize 16", "SetVolume 35 1"}));
  m_App.ExitPlugins();
  EXPECT_EQ(Service("Sound"), nullptr);
  EXPECT_FALSE(m_Stage->IsLoaded("Tindral.dll"));
}

TEST_F(Plugins, SilentSoundAnswersEveryOperation) {
  XNullSound* sound = XNullSound::Instance();
  // The sevens show that Op13 really writes its four outputs. The second call passes null for all
  // of them, which the silent sound has to accept.
  int out[4] = {7, 7, 7, 7};
  EXPECT_TRUE(sound->Op13(1, 2, 3, &out[0], &out[1], &out[2], &out[3]));
  EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 0);
  EXPECT_TRUE(sound->Op13(1, 2, 3, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(sound->Initialize(nullptr, 16));
  EXPECT_TRUE(sound->Play(1, 0));
  // The silent sound does not answer everything with success: these three return false, 1 and 0.
  EXPECT_FALSE(sound->Op28(0));
  EXPECT_EQ(sound->Op34(0), 1);
  EXPECT_EQ(sound->Op18(), 0);
}

TEST_F(Plugins, MusicIsRegisteredBeforeItStarts) {
  Stage("stage_music", {{"music", "Vesperon.dll"}});
  XMusic* music = m_App.LoadMusic("Vesperon.dll");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(Service("Music"), music);
  EXPECT_EQ(m_Events.Count(NE_MUSIC_CHANGED), 1);
  // The application's handler stores the volume and applies it.
  EXPECT_EQ(m_App.Get("Music.Volume"), "80");
  EXPECT_EQ(CallsOf("Vesperon.dll"),
            (std::vector<std::string>{"Initialize registered", "SetVolume 80", "SetVolume 80"}));
}

TEST_F(Plugins, SilentMusicWhenTheMusicPluginFails) {
  Stage("stage_nomusic", {{"music", "Vesperon.dll"}, {"empty", "Empty.dll"}});
  FailFakeCall("Vesperon.dll", "Initialize");
  // Three ways to get no music: a DLL whose Initialize fails, a staged DLL of another kind, and a
  // name that was not staged. Each leaves the silent music in place, which refuses to open a file,
  // and no service.
  for (const char* name : {"Vesperon.dll", "Empty.dll", "Missing.dll"}) {
    EXPECT_EQ(m_App.LoadMusic(name), nullptr) << name;
    EXPECT_EQ(m_App.GetMusic(), XNullMusic::Instance());
    EXPECT_EQ(Service("Music"), nullptr);
    EXPECT_FALSE(m_App.GetMusic()->Open("sounds/title.ogg"));
  }
  // No event came from any of the three attempts.
  EXPECT_EQ(m_Events.Count(NE_MUSIC_CHANGED), 0);
  EXPECT_FALSE(m_Stage->IsLoaded("Vesperon.dll"));
  EXPECT_FALSE(m_Stage->IsLoaded("Empty.dll"));
}

TEST_F(Plugins, InputThatFailsToStartIsNoInput) {
  Stage("stage_input", {{"input", "Harrowgate.dll"}});
  FailFakeCall("Harrowgate.dll", "Initialize");
  EXPECT_EQ(m_App.LoadInput("Harrowgate.dll"), nullptr);
  EXPECT_EQ(Service("Input"), nullptr);
  EXPECT_EQ(m_Events.Count(NE_INPUT_CHANGED), 0);
  // The failed input object is released again and is not kept, registered or announced.
  EXPECT_EQ(CallsOf("Harrowgate.dll"), (std::vector<std::string>{"Initialize", "Release"}));
  // Besides emptying the log, this has to lift the arranged failure, since the same DLL is
  // expected to start in the next load.
  FrameworkTest::ClearFakeCalls();
  XInputDevice* input = m_App.LoadInput("Harrowgate.dll");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(Service("Input"), static_cast<Zor::IService*>(input));
  EXPECT_EQ(m_Events.Count(NE_INPUT_CHANGED), 1);
}

TEST_F(Plugins, LoadRendererReportsWhetherARendererCame) {
  Stage("stage_load", {{"renderer", "Pentarch.dll"}, {"empty", "Empty.dll"}});
  // A good name comes first and last, so the failures between run with a renderer already in place
  // and the last load shows that the loader recovers from them.
  struct Case {
    const char* name;
    bool loaded;
  } cases[] = {{"Pentarch.dll", true},
               {"Empty.dll", false},
               {"Missing.dll", false},
               {nullptr, false},
               {"Pentarch.dll", true}};
  int events = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(m_App.LoadRenderer(c.name), c.loaded) << (c.name ? c.name : "null");
    // The event is sent for failed loads too, so the count rises by one per case and ends at 5.
    EXPECT_EQ(m_Events.Count(NE_RENDERER_CHANGED), ++events);
    // A failed load does not keep the old renderer. After Pentarch.dll, loading Empty.dll leaves
    // neither a renderer nor a service.
    EXPECT_EQ(m_App.GetRenderer() != nullptr, c.loaded);
    EXPECT_EQ(Service("Renderer") != nullptr, c.loaded);
  }
  EXPECT_FALSE(m_Stage->IsLoaded("Empty.dll"));
  // Loading does not initialise.
  EXPECT_TRUE(CallsNamed({"Initialize"}).empty());
  // Pentarch.dll is loaded twice but released once so far: the second case drops the first
  // renderer, and the one from the last case is still held.
  EXPECT_EQ(CallsOf("Pentarch.dll"), std::vector<std::string>{"Release"});
}

TEST_F(Plugins, NamesWithFoldersAreRefused) {
  Stage("stage_refuse", With(kInputAndSound, {{"renderer", "Pentarch.dll"}}));
  // Some of these names lead to a DLL by way of a folder, a drive, a share or a colon suffix. The
  // loaders take bare file names. The log is checked for "refused" because a name that was merely
  // not found would return the same false or null.
  for (const char* name : {"..\\stage_refuse\\Pentarch.dll", "./Pentarch.dll", "C:Pentarch.dll",
                           "\\\\server\\share\\Pentarch.dll", "Pentarch.dll:x", ".", ""}) {
    TestSupport::LogCapture log;
    EXPECT_FALSE(m_App.LoadRenderer(name)) << name;
    EXPECT_EQ(m_App.LoadInput(name), nullptr);
    EXPECT_TRUE(log.Contains("refused")) << name;
  }
  // A configured name with a folder is refused and the start goes on with the fall-backs.
  m_App.m_RendererName = m_Stage->Path("Pentarch.dll");
  // The sound name is refused as well, but for sound that is no reason to stop: the start succeeds
  // with the silent sound.
  m_App.m_SoundName = "..\\Tindral.dll";
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_App.m_RendererName, "Pentarch.dll");
  EXPECT_EQ(m_App.GetSound(), XNullSound::Instance());
}

TEST_F(Plugins, ExitPluginsTwiceReleasesOnce) {
  Stage("stage_exit",
        With(kInputAndSound, {{"renderer", "Marrowby.dll"}, {"music", "Vesperon.dll"}}));
  ASSERT_TRUE(Start());
  // Drops the calls of the start, so the log holds just what the two exits cause.
  FrameworkTest::ClearFakeCalls();
  m_App.ExitPlugins();
  m_App.ExitPlugins();
  // The order is part of the check: renderer, sound, music, input last. Four lines for two exits
  // show that the second exit found nothing left to release.
  EXPECT_EQ(CallsNamed({"Release"}),
            (std::vector<std::string>{"Marrowby.dll:Release", "Tindral.dll:Release",
                                      "Vesperon.dll:Release", "Harrowgate.dll:Release"}));
  for (const char* name : {"Renderer", "Sound", "Music", "Input"})
    EXPECT_EQ(Service(name), nullptr) << name;
  for (const char* dll : {"Marrowby.dll", "Tindral.dll", "Vesperon.dll", "Harrowgate.dll"})
    EXPECT_FALSE(m_Stage->IsLoaded(dll)) << dll;
}

TEST_F(Plugins, SwitchRendererLeavesNothingOfTheOldOne) {
  Stage("stage_switch",
        With(kInputAndSound, {{"renderer", "Pentarch.dll"}, {"renderer", "Quillet.dll"}}));
  m_App.m_RendererName = "Pentarch.dll";
  ASSERT_TRUE(Start());
  m_App.m_ConsoleOpen = true;
  // The drawing makes the application hold things that belong to Pentarch.dll, such as the console
  // font, so that the switch has something to clean up. The log line names first the DLL that
  // draws and then the DLL whose object it draws with.
  m_App.DrawConsole();
  m_App.DrawConsole();
  ASSERT_NE(FakeCalls().find("Pentarch.dll:RenderText Pentarch.dll#1"), std::string::npos);

  // The GUI root draws with the old renderer until the switch; the switch takes it away
  // before the old DLL goes (the next frame hands the root the new one).
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  root->SetRenderer(m_App.GetRenderer());

  FrameworkTest::ClearFakeCalls();
  // Read before the switch; a holder compares its remembered value with the current one, and a
  // difference tells it that its resources are gone.
  const unsigned generation = NorvikApp::RendererGeneration();
  m_App.ExecuteConsoleCommand("SwitchRenderer Quillet.dll");
  // Holders of the old renderer's buffers and textures see that they are gone.
  EXPECT_NE(NorvikApp::RendererGeneration(), generation);
  EXPECT_EQ(root->GetRenderer(), nullptr);
  EXPECT_EQ(m_App.GetConsoleFont(), nullptr);
  EXPECT_FALSE(m_Stage->IsLoaded("Pentarch.dll"));
  // The assets are released while the renderer still lives, then the renderer itself. The new one
  // starts in the mode the old one had.
  EXPECT_EQ(CallsOf("Pentarch.dll"), (std::vector<std::string>{"ReleaseAssets", "Release"}));
  EXPECT_EQ(CallsOf("Quillet.dll"), std::vector<std::string>{"Initialize 640x480 16 window"});
  EXPECT_EQ(Service("Renderer"), m_App.GetRenderer());

  m_App.DrawConsole();
  m_App.DrawConsole();
  EXPECT_NE(FakeCalls().find("Quillet.dll:RenderText Quillet.dll#1"), std::string::npos);
  // The log was cleared before the switch, so a hit here would mean that text was drawn with an
  // object left from the old renderer.
  EXPECT_EQ(FakeCalls().find("RenderText Pentarch"), std::string::npos);
}

TEST_F(Plugins, ToggleFullscreenSendsBothEventsOnlyOnSuccess) {
  Stage("stage_toggle", With(kInputAndSound, {{"renderer", "Marrowby.dll"}}));
  ASSERT_TRUE(Start());
  FrameworkTest::ClearFakeCalls();
  // The return value is the state after the call, true for full screen, and not whether the switch
  // worked.
  EXPECT_TRUE(m_App.ToggleFullscreen());
  EXPECT_TRUE(m_App.m_Frame.FullScreen);
  EXPECT_EQ(CallsOf("Marrowby.dll"), std::vector<std::string>{"SetMode 640x480 format 4 full"});
  EXPECT_EQ(m_Events.Count(NE_FULLSCREEN_TOGGLING), 1);
  EXPECT_EQ(m_Events.Count(NE_FULLSCREEN_TOGGLED), 1);

  // The way back to the window now fails. The application stays in full screen, so the result is
  // still true. The toggling event has already gone out and reaches 2, while the toggled event
  // stays at 1.
  FailFakeCall("Marrowby.dll", "SetMode");
  EXPECT_TRUE(m_App.ToggleFullscreen());
  EXPECT_EQ(m_Events.Count(NE_FULLSCREEN_TOGGLING), 2);
  EXPECT_EQ(m_Events.Count(NE_FULLSCREEN_TOGGLED), 1);
}

// A window of any size goes full screen in the listed mode nearest it (of its own format,
// 16-bit here), never "an invalid mode", and comes back at the size it had.
TEST_F(Plugins, FullScreenTakesTheNearestListedModeAndTheWindowComesBackAtItsSize) {
  Stage("stage_nearest", With(kInputAndSound, {{"renderer", "Marrowby.dll"}}));
  // Width and height both count for the distance. 1200x500 is 176 and 268 away from 1024x768, but
  // 400 and 100 from 800x600, so the larger mode wins although the height alone would favour the
  // smaller. 740x560 is 60 and 40 from 800x600 against 100 and 80 from 640x480.
  struct Case {
    int width, height;
    const char* mode;
  } cases[] = {{640, 480, "640x480"},  {333, 222, "640x480"}, {800, 587, "800x600"},
               {1200, 500, "1024x768"}, {1100, 900, "1024x768"}, {740, 560, "800x600"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // All rounds share one stage, so the plug-ins of the round before are ended here. In the first
    // round there is nothing to end.
    m_App.ExitPlugins();
    m_App.m_Frame.Width = c.width;
    m_App.m_Frame.Height = c.height;
    m_App.m_Frame.Format = Zor::Graphic::IF_R5G6B5;
    m_App.m_Frame.FullScreen = false;
    ASSERT_TRUE(Start());
    FrameworkTest::ClearFakeCalls();
    EXPECT_TRUE(m_App.ToggleFullscreen());
    EXPECT_EQ(CallsOf("Marrowby.dll"),
              std::vector<std::string>{std::string("SetMode ") + c.mode + " format 4 full"});
    EXPECT_EQ(std::to_string(m_App.m_Frame.Width) + "x" + std::to_string(m_App.m_Frame.Height),
              c.mode);
    FrameworkTest::ClearFakeCalls();
    EXPECT_FALSE(m_App.ToggleFullscreen());
    // The call that returns to the window still carries the size of the listed mode. The window's
    // own size comes back through m_Frame, as the next checks show.
    EXPECT_EQ(CallsOf("Marrowby.dll"),
              std::vector<std::string>{std::string("SetMode ") + c.mode + " format 4 window"});
    EXPECT_EQ(m_App.m_Frame.Width, c.width);
    EXPECT_EQ(m_App.m_Frame.Height, c.height);
    EXPECT_FALSE(m_App.m_Frame.FullScreen);
  }
}

// A saved full-screen size that is no display mode (the window's size, as the file keeps
// it): the renderer starts in the window at that size, then takes the listed mode nearest
// it, and Alt+Enter brings the window back at the saved size. Where no mode can be set the
// game goes on in the window. The log says which of these happened, and nothing else.
TEST_F(Plugins, FullScreenStartAtNoModeTakesTheNearestModeAfterTheWindow) {
  // The first log line of the three cases that are saved at 800x587.
  const std::string failed = "[Warning]NorvikApp: full-screen start at 800x587 failed, starting in a "
                             "window at 800x587 to switch to the listed mode nearest it";
  struct Case {
    int width, height;
    bool setModeFails, windowFails;
    std::vector<std::string> calls;
    bool fullScreen;
    int frameWidth, frameHeight;
    // What the log says of the start, in order: each line what was done and what came of it.
    std::vector<std::string> lines;
  } cases[] = {
      {800, 587, false, false,
       {"Initialize 800x587 16 full", "Initialize 800x587 16 window", "SetMode 800x600 format 4 full"},
       true, 800, 600,
       {failed, "NorvikApp: full screen at 800x600, the mode nearest 800x587"}},
      {1100, 900, false, false,
       {"Initialize 1100x900 16 full", "Initialize 1100x900 16 window",
        "SetMode 1024x768 format 4 full"},
       true, 1024, 768,
       {"[Warning]NorvikApp: full-screen start at 1100x900 failed, starting in a window at "
        "1100x900 to switch to the listed mode nearest it",
        "NorvikApp: full screen at 1024x768, the mode nearest 1100x900"}},
      {800, 587, true, false,
       {"Initialize 800x587 16 full", "Initialize 800x587 16 window", "SetMode 800x600 format 4 full"},
       false, 800, 587,
       {failed, "[Warning]NorvikApp: full screen at 800x600, the mode nearest 800x587, failed too, "
                "going on in a window at 800x587"}},
      // No renderer starts at all: the start fails (no other renderer is there), and the
      // one that failed goes when the next name is tried.
      {800, 587, false, true,
       {"Initialize 800x587 16 full", "Initialize 800x587 16 window", "Release"},
       false, 0, 0, {failed, "[Warning]NorvikApp: the start in a window at 800x587 failed too"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                 (c.setModeFails ? ", no mode can be set" : "") +
                 (c.windowFails ? ", no start at all" : ""));
    Stage("stage_fullstart", With(kInputAndSound, {{"renderer", "Marrowby.dll"}}));
    // A failing "Initialize" hits both the full-screen and the windowed attempt.
    // "InitializeFullScreen" fails the first one alone, though the log writes both as
    // "Initialize", so the start in the window can follow.
    FailFakeCall("Marrowby.dll", c.windowFails ? "Initialize" : "InitializeFullScreen");
    if (c.setModeFails) FailFakeCall("Marrowby.dll", "SetMode");
    m_App.m_Frame.Width = c.width;
    m_App.m_Frame.Height = c.height;
    m_App.m_Frame.Format = Zor::Graphic::IF_R5G6B5;
    m_App.m_Frame.FullScreen = true;
    TestSupport::LogCapture log;
    ASSERT_EQ(Start(), !c.windowFails);
    EXPECT_EQ(CallsOf("Marrowby.dll"), c.calls);
    std::vector<std::string> lines;
    // Keeps the lines about full screen or the window, cut at the line end, so that an extra or a
    // missing message of this kind fails the comparison as well as a wrong one.
    for (const std::string& line : log.Lines())
      if (line.find("full screen") != std::string::npos ||
          line.find("full-screen") != std::string::npos ||
          line.find("in a window") != std::string::npos)
        lines.push_back(line.substr(0, line.find('\n')));
    EXPECT_EQ(lines, c.lines);
    // Without a running renderer there is no frame to compare, so the round ends here, after the
    // exit that frees the DLL for the next stage.
    if (c.windowFails) {
      m_App.ExitPlugins();
      continue;
    }
    // A full-screen start that was rescued in the window must not be reported as a failed
    // renderer.
    EXPECT_FALSE(log.Contains("RenderClass Initialize failed"));
    EXPECT_EQ(m_App.m_Frame.FullScreen, c.fullScreen);
    EXPECT_EQ(m_App.m_Frame.Width, c.frameWidth);
    EXPECT_EQ(m_App.m_Frame.Height, c.frameHeight);
    // The frame now holds the listed mode, for example 800x600, and leaving full screen has to
    // bring back the saved 800x587. Where SetMode fails, the frame has the saved size already.
    if (c.fullScreen) {
      FrameworkTest::ClearFakeCalls();
      EXPECT_FALSE(m_App.ToggleFullscreen());
      EXPECT_EQ(m_App.m_Frame.Width, c.width);
      EXPECT_EQ(m_App.m_Frame.Height, c.height);
    }
    m_App.ExitPlugins();
  }
}
