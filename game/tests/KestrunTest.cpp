// The application class: first-run bindings and volumes, renderer lights, the music fade,
// and the closing screen.
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenTestSupport.h"
#include "foundation/MemoryStream.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XMusic.h"

using ScreenTest::App;
using ScreenTest::Services;

namespace {

// Stands in for the music service and reports success throughout. SetVolume, Open and Play go into
// Calls in the order they arrive, so a test can check sequence as well as values; the other
// methods leave no trace.
class RecordingMusic : public XMusic {
 public:
  bool Initialize(Zor::IEnvironment*, HWND) override { return true; }
  bool Release() override { return true; }
  bool Op10() override { return true; }
  bool SetVolume(int volume) override {
    Calls.push_back("SetVolume " + std::to_string(volume));
    Volume = volume;
    return true;
  }
  int Op12() override { return 0; }
  bool Op13(intptr_t) override { return true; }
  bool Open(const char* file) override {
    Calls.push_back(std::string("Open ") + file);
    return true;
  }
  bool Play(bool loop) override {
    Calls.push_back(loop ? "Play loop" : "Play");
    return true;
  }
  void Op16() override {}
  bool Op17() override { return true; }
  bool Op18() override { return true; }
  bool Op19() override { return true; }

  std::vector<std::string> Calls;
  // The last volume set. It starts at -1, which no test expects, so a volume that was never sent
  // can't pass for silence.
  int Volume = -1;
};

// A fader wired to the recorder, with 80 as the volume to reach. Both lambdas capture this, so a
// Track must stay where it was built: a copy's fader would still talk to the first one's Music and
// Target.
struct Track {
  RecordingMusic Music;
  int Target = 80;
  KestrunMusic Fader{[this] { return &Music; }, [this] { return Target; }};
  // Runs seconds in steps of 0.1 s.
  void Run(float seconds) {
    // Rounded, not truncated, so that a product falling just below a whole number doesn't lose a
    // step: 0.6 s must give 6 updates.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 10)); ++i) Fader.Update(0.1f);
  }
};

TEST(Music, FirstTrackOpensSilentAndFadesUpToTheMusicVolume) {
  Track t;
  t.Fader.Play("title");
  // The volume goes to 0 before the file is opened and played, otherwise the track would be heard
  // for a moment at the old volume.
  const std::vector<std::string> start = {"SetVolume 0", "Open " + KestrunMusic::TrackPath("title"),
                                          "Play loop"};
  EXPECT_EQ(t.Music.Calls, start);
  EXPECT_NE(KestrunMusic::TrackPath("title").find("sounds/title.ogg"), std::string::npos)
      << KestrunMusic::TrackPath("title");
  // The fade runs at 50 a second, so ten updates of 5 give 50, and six more reach the target of
  // 80, where the fade ends.
  t.Run(1.0f);
  EXPECT_EQ(t.Music.Volume, 50);
  EXPECT_TRUE(t.Fader.IsFadingIn());
  t.Run(0.6f);
  EXPECT_EQ(t.Music.Volume, 80);
  EXPECT_FALSE(t.Fader.IsFadingIn());
  // The count is taken after the fade has ended. It must not grow, so neither the repeated Play
  // nor an update at the target volume may reach the service.
  const size_t calls = t.Music.Calls.size();
  t.Fader.Play("title");  // the same name: nothing
  t.Run(1.0f);
  EXPECT_EQ(t.Music.Calls.size(), calls);
}

TEST(Music, AChangeFadesTheOldTrackOutBeforeTheNewOneStarts) {
  Track t;
  t.Fader.Play("title");
  t.Run(2.0f);
  // The title's own start and fade-in are dropped here, so the counts below begin with the change.
  t.Music.Calls.clear();
  t.Fader.Play("ingame");
  // Play with another name just queues it: the old track stays current until its fade-out has run
  // down.
  EXPECT_EQ(t.Fader.CurrentMusic(), "title");
  EXPECT_EQ(t.Fader.NextMusic(), "ingame");
  t.Run(1.0f);
  EXPECT_EQ(t.Music.Volume, 30);  // 50 a second down from 80
  // Ten updates make ten calls, one SetVolume for each, so nothing has been opened yet.
  EXPECT_EQ(t.Music.Calls.size(), 10u);
  t.Run(0.6f);
  EXPECT_EQ(t.Fader.CurrentMusic(), "ingame");
  EXPECT_EQ(t.Fader.NextMusic(), "");
  // The switch happens in the last of these six updates, as 30 runs out in steps of 5. Its three
  // calls must be the latest ones, with no further volume change after the new track starts.
  const std::vector<std::string> tail(t.Music.Calls.end() - 3, t.Music.Calls.end());
  const std::vector<std::string> start = {"SetVolume 0",
                                          "Open " + KestrunMusic::TrackPath("ingame"), "Play loop"};
  EXPECT_EQ(tail, start);
  t.Run(1.6f);
  EXPECT_EQ(t.Music.Volume, 80);
}

// Long frames take the fade-out below 0; the new track still comes in from silence, one
// step of 50 a second at a time.
TEST(Music, TheNextTrackFadesInFromSilenceAfterLongFrames) {
  Track t;
  t.Fader.Play("title");
  t.Run(2.0f);
  t.Fader.Play("ingame");
  for (int i = 0; i < 6; ++i) t.Fader.Update(0.25f);  // 80 down to 5
  EXPECT_EQ(t.Music.Volume, 5);
  EXPECT_EQ(t.Fader.CurrentMusic(), "title");
  t.Fader.Update(0.25f);  // -7.5: the switch
  EXPECT_EQ(t.Fader.CurrentMusic(), "ingame");
  EXPECT_EQ(t.Music.Volume, 0);
  t.Fader.Update(0.25f);
  // 0 + 12.5 reaches the service as the whole number 12. Had the fade gone on from -7.5, the
  // volume would be 5 here.
  EXPECT_EQ(t.Music.Volume, 12);
}

TEST(Music, AnEmptyNameFadesOutAndStillAsksForItsPath) {
  Track t;
  t.Fader.Play("title");
  t.Run(2.0f);
  // An empty name differs from the current one and so counts as a change. The fade-out from 80
  // takes 1.6 s, so the switch falls within the 2 s run.
  t.Fader.Play("");
  t.Run(2.0f);
  EXPECT_EQ(t.Fader.CurrentMusic(), "");
  EXPECT_NE(
      std::find(t.Music.Calls.begin(), t.Music.Calls.end(), "Open " + KestrunMusic::TrackPath("")),
      t.Music.Calls.end());
}

// The getter may return null, and the fader must then skip the calls but keep its own state
// moving. Twenty updates would add up to 100, so the 80 also shows that the fade stops at its
// target.
TEST(Music, WithoutAMusicServiceTheFieldsStillRun) {
  KestrunMusic fader([] { return static_cast<XMusic*>(nullptr); }, [] { return 80; });
  fader.Play("title");
  for (int i = 0; i < 20; ++i) fader.Update(0.1f);
  EXPECT_EQ(fader.CurrentMusic(), "title");
  EXPECT_FLOAT_EQ(fader.FadeVolume(), 80.0f);
}

TEST(Music, ThePlayMusicOfTheApplicationDrivesItsTrack) {
  App app;
  // The static call is given no game object, so the App has to exist first for the request to
  // reach its track. Half a second at 50 a second then makes 25.
  Kestrun::PlayMusic("title");
  EXPECT_EQ(app.Game.GetMusicTrack().CurrentMusic(), "title");
  app.Game.UpdateFrame(0.5f);
  EXPECT_FLOAT_EQ(app.Game.GetMusicTrack().FadeVolume(), 25.0f);
}

// An input whose keys need mapping. Adding 1000 makes it visible that a code went through MapKey:
// 219 must arrive as 1219.
class AlternativeInput : public ScreenTest::ScriptedInput {
 public:
  bool HasAlternativeKeys() override { return true; }
  int MapKey(int code) override { return code + 1000; }
};

TEST(FirstRun, AnEmptyConfigurationGetsTheDefaultBindingsAndVolumes) {
  Services services;
  Kestrun game;
  // A volume without any key binding does not make the configuration count as set up, so this 30
  // is overwritten with 100.
  game.SetInt("FX.Volume", 30);
  ASSERT_TRUE(Kestrun::SetFirstRunDefaults(game, &services.Input));
  const uint32_t keys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};
  for (uint32_t action = 0; action < 9; ++action)
    EXPECT_EQ(game.GetKeyBinding(action), keys[action]);
  EXPECT_EQ(game.GetInt("FX.Volume"), 100);
  EXPECT_EQ(game.GetInt("Music.Volume"), 80);

  Kestrun other;
  AlternativeInput alternative;
  ASSERT_TRUE(Kestrun::SetFirstRunDefaults(other, &alternative));
  for (uint32_t action = 0; action < 9; ++action) {
    const uint32_t codes[9] = {219, 220, 221, 222, 226, 227, 223, 224, 225};
    EXPECT_EQ(other.GetKeyBinding(action), codes[action] + 1000);
  }
}

TEST(FirstRun, AConfigurationWithABindingKeepsEverything) {
  Services services;
  Kestrun game;
  // One binding is enough to keep the defaults out altogether. The other actions are not filled
  // in, which is why ACTION_JUMP still reads 0 below.
  game.SetKeyBinding(ACTION_MOVE_LEFT, 30);
  game.SetInt("FX.Volume", 40);
  game.SetInt("Music.Volume", 20);
  EXPECT_FALSE(Kestrun::SetFirstRunDefaults(game, &services.Input));
  EXPECT_EQ(game.GetKeyBinding(ACTION_MOVE_LEFT), 30u);
  EXPECT_EQ(game.GetKeyBinding(ACTION_JUMP), 0u);
  EXPECT_EQ(game.GetInt("FX.Volume"), 40);
  EXPECT_EQ(game.GetInt("Music.Volume"), 20);
}

TEST(FirstRun, TheDefaultsGoIntoTheConfigurationChunk) {
  Services services;
  Kestrun game;
  Kestrun::SetFirstRunDefaults(game, &services.Input);
  MemoryStream saved;
  saved.Open(nullptr, 0, 2);
  ASSERT_TRUE(game.SaveConfig(saved));
  MemoryStream reading;
  // Reads back the bytes the first stream collected. The second game never gets the defaults
  // directly, so its bindings must come through the saved configuration.
  reading.Open(saved.OwnBuffer.Data, saved.OwnBuffer.Size, 1);
  Kestrun again;
  ASSERT_TRUE(again.LoadConfig(reading));
  for (uint32_t action = 0; action < 9; ++action)
    EXPECT_EQ(again.GetKeyBinding(action), game.GetKeyBinding(action)) << action;
  EXPECT_EQ(again.GetSoundVolume(), 100);
  EXPECT_EQ(again.GetMusicVolume(), 80);
}

TEST(FirstRun, WithoutAUsableDisplayModeTheGameStartsAtItsLayoutSize) {
  struct Case {
    int Width, Height, Format;
    bool Changed;
  } cases[] = {
      {0, 0, 0, true},        // no configuration
      {800, 600, 0, true},    // the window's size, no format
      {70000, 600, 4, true},  // damaged
      {1024, 768, 6, false},  // the player's own choice stays
      {640, 480, 4, false},
  };
  for (const Case& c : cases) {
    Kestrun game;
    Zor::RenderFrame& frame = game.GetFrame();
    frame.Width = c.Width;
    frame.Height = c.Height;
    frame.Format = c.Format;
    EXPECT_EQ(Kestrun::SetLayoutDisplayMode(game), c.Changed) << c.Width;
    EXPECT_EQ(frame.Width, c.Changed ? 800 : c.Width);
    EXPECT_EQ(frame.Height, c.Changed ? 600 : c.Height);
    EXPECT_EQ(frame.Format, c.Changed ? 4 : c.Format);
    EXPECT_FALSE(frame.FullScreen);
  }
}

TEST(Renderer, TwoDirectionalLightsMaterialAmbientAndLinearFiltering) {
  std::vector<tLight> lights;
  tMaterial material = {};
  // Copies the light and material structures during the call, as the caller's pointers need not
  // stay valid after it, then passes them on so the base class still records the calls.
  struct Capture : ScreenTest::SectionRenderer {
    using SectionRenderer::SectionRenderer;
    std::vector<tLight>* Lights = nullptr;
    tMaterial* Material = nullptr;
    bool SetLight(int index, const tLight* light) override {
      Lights->push_back(*light);
      return RecordingRenderer::SetLight(index, light);
    }
    bool SetMaterial(const tMaterial* m) override {
      *Material = *m;
      return RecordingRenderer::SetMaterial(m);
    }
  };
  ScreenTest::FakeAssets assets;
  Capture capture(assets);
  // Both pointers start as null and are dereferenced by the overrides, so they must be set before
  // SetupRenderer runs.
  capture.Lights = &lights;
  capture.Material = &material;
  Kestrun::SetupRenderer(&capture);

  ASSERT_EQ(lights.size(), 2u);
  EXPECT_EQ(lights[0].Type, LIGHT_DIRECTIONAL);
  EXPECT_EQ(lights[0].Diffuse, 0xFFC0C0C0u);
  EXPECT_EQ(lights[0].Ambient, 0xFF101010u);
  EXPECT_EQ(lights[0].Specular, 0u);
  EXPECT_FLOAT_EQ(lights[0].Direction[2], -2.0f);
  EXPECT_EQ(lights[1].Diffuse, 0xFF101010u);
  EXPECT_EQ(lights[1].Ambient, 0xFF707070u);
  EXPECT_FLOAT_EQ(lights[1].Direction[0], -0.75f);
  EXPECT_FLOAT_EQ(lights[1].Range, 0.0f);
  EXPECT_EQ(material.Ambient, 0xFF404040u);
  EXPECT_EQ(material.Diffuse, 0u);
  const auto states = capture.CallsOf("SetState");
  const std::vector<std::vector<int64_t>> expected = {
      {XRenderer::RS_MINFILTER, XRenderer::RSV_LINEAR, 0},
      {XRenderer::RS_MAGFILTER, XRenderer::RSV_LINEAR, 0},
      {XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 0},
      {XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1},
      {XRenderer::RS_AMBIENT, 0xFF404040, 0}};
  // Stops the test on a different count, as the loop below indexes both lists together. The
  // comparison is by position, so the order of the SetState calls matters too.
  ASSERT_EQ(states.size(), expected.size());
  for (size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i].Ints, expected[i]) << i;
}

// The App base is complete before this body runs, so its state stack is ready to take the closing
// screen.
struct Closing : App {
  Closing() { Stack().PushState(new CGSDone()); }
};

TEST(ClosingScreen, DrawsTheBandAndThreeCentredLines) {
  Closing app;
  app.Top<CGSDone>()->Render(&app.Renderer);
  // The three pieces join without a gap: 60 + 32 = 92 and 92 + 128 = 220.
  const std::vector<ScreenTest::tDrawnSection> band = {
      {"GUI.T", 0, 60, 800, 32}, {"GUI.M", 0, 92, 800, 128}, {"GUI.B", 0, 220, 800, 32}};
  ASSERT_GE(app.Renderer.Sections.size(), 3u);
  // Compares the last three sections, so anything drawn before the band is ignored. The size check
  // above keeps end() - 3 inside the list.
  EXPECT_EQ(std::vector<ScreenTest::tDrawnSection>(app.Renderer.Sections.end() - 3,
                                                   app.Renderer.Sections.end()),
            band);
  const auto lines = app.Renderer.CallsOf("RenderText");
  ASSERT_EQ(lines.size(), 3u);
  const char* texts[] = {"WELL DONE, that's all for now!", "That's all folks, hope you liked it!",
                         "BTW, there's an editor, press E in the main menu"};
  const int ys[] = {95, 140, 195};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].Text, texts[i]);
    // Centred on a width of 800 with 10 pixels a character: the first line has 30 characters, so
    // it starts at (800 - 300) / 2 = 250.
    EXPECT_EQ(lines[i].Ints[0], (800 - 10 * static_cast<int>(std::string(texts[i]).size())) / 2);
    EXPECT_EQ(lines[i].Ints[1], ys[i]);
  }
}

TEST(ClosingScreen, ConfirmOrEscapeGoesBackToTheMenu) {
  for (int key : {int(ScanCode::Return), int(ScanCode::Escape), int(ScanCode::Space),
                  int(ScanCode::PadEnter), int(ScanCode::LeftCtrl)}) {
    Closing app;
    // A pass without keys comes first, to show that the screen stays until a key is pressed and
    // doesn't close by itself.
    app.Pass();
    EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Done"});
    app.Pass({key});
    EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"}) << key;
  }
  // Both in one pass post the change twice: still one menu.
  Closing app;
  app.Pass({ScanCode::Escape, ScanCode::Return});
  EXPECT_EQ(app.StateClasses(), std::vector<std::string>{"Menu"});
}

}  // namespace
