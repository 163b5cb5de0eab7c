// The console: its lines, the typed commands and the drawing of lines and input.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "application/NorvikApp.h"
#include "foundation/MemoryStream.h"
#include "framework/Console.h"
#include "framework/NullSound.h"
#include "interfaces/XRenderer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

using FrameworkTest::EventRecorder;
using FrameworkTest::FakeCalls;
using FrameworkTest::PluginStage;
using FrameworkTest::TestApp;

namespace {

// Stops a console line one step short of execution. ExecuteLine still does the tokenising and then
// calls this override, so the tests see exactly what the base class passes on and no command runs.
class RecordingConsole : public Console {
 public:
  // Copies both arguments, because the tests look at them after ExecuteLine has returned. Tokens
  // and Line hold the latest call alone, while Calls keeps counting.
  void ProcessCommand(const Zor::tTokenList& tokens, const std::string& line) override {
    ++Calls;
    Tokens = tokens;
    Line = line;
  }
  // Gives access to the base class's own array of command symbols; the pointer is valid no longer
  // than the console itself.
  const int* Ids() const { return m_CommandIds; }
  int Calls = 0;
  Zor::tTokenList Tokens;
  std::string Line;
};

// Picks the lines of a call record that start with the prefix and returns the rest of each, in
// call order. A line shorter than the prefix compares unequal and is passed over, and no match
// gives an empty list.
std::vector<std::string> Lines(const std::string& calls, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(calls);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

}  // namespace

TEST(Console, KeepsTheNewest49Lines) {
  Console console;
  for (int i = 1; i <= 60; ++i) console.Print("line %d", i);
  ASSERT_EQ(console.GetLines().size(), 49u);
  EXPECT_EQ(console.GetLines().front(), "line 12");
  EXPECT_EQ(console.GetLines().back(), "line 60");
}

TEST(Console, LongTextIsCutNotFatal) {
  Console console;
  // The key alone overfills the print buffer, so the " set to v" behind it is lost. One place of
  // the buffer goes to the terminating zero, which leaves PrintBufferSize - 1 characters.
  const std::string key(5000, 'k');
  console.Print("%s set to %s", key.c_str(), "v");
  ASSERT_EQ(console.GetLines().size(), 1u);
  EXPECT_EQ(console.GetLines().back(), std::string(Console::PrintBufferSize - 1, 'k'));
  // Printing an empty text still adds a line; it is not dropped.
  console.Print("%s", "");
  EXPECT_EQ(console.GetLines().back(), "");
}

TEST(Console, CommandWordsAreSymbolsInOrder) {
  RecordingConsole console;
  // The twenty default symbols take 8 to 27.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(console.Ids()[i], 28 + i) << i;
  // Registering a known word returns the symbol it already has and uses up no number. The twelve
  // command words hold 28 to 39, so the first new word gets 40.
  EXPECT_EQ(console.RegisterCommand("set"), 28);
  EXPECT_EQ(console.RegisterCommand("extra"), 40);
}

TEST(Console, ExecuteLineTokenisesAndHandsOn) {
  RecordingConsole console;
  // A null line is ignored before ProcessCommand is reached, hence no call.
  console.ExecuteLine(nullptr);
  EXPECT_EQ(console.Calls, 0);
  console.ExecuteLine("set volume 5");
  EXPECT_EQ(console.Calls, 1);
  EXPECT_EQ(console.Line, "set volume 5");
  ASSERT_FALSE(console.Tokens.empty());
  // The first token carries the symbol of the command word "set" as its type, which is how a
  // command is told from other words.
  EXPECT_EQ(console.Tokens[0].Type, console.Ids()[0]);
}

TEST(Console, MalformedLinesAreHandedOnWhole) {
  RecordingConsole console;
  // Unclosed strings, lone escapes, bytes outside ASCII, an oversized number, bare white space and
  // very long lines. No entry holds a zero byte, so passing c_str() loses nothing and Line can be
  // compared whole.
  const std::vector<std::string> lines = {
      "\"unterminated", "\\", "set \"a\\", "\"\\\"", "'", "\xff\xfe\x80", "==== ;;; ((",
      "0x", "1e999999 -", "\t\r\n", std::string(100000, 'x'), std::string(5000, '"'),
      "%s%n%x"};
  int calls = 0;
  for (const std::string& line : lines) {
    console.ExecuteLine(line.c_str());
    // Exactly one call per line: a line the tokeniser cannot read is neither swallowed nor split
    // into several commands.
    EXPECT_EQ(console.Calls, ++calls);
    EXPECT_EQ(console.Line, line) << line.substr(0, 20);
  }
  // Outside text is printed as text, never used as a format.
  console.Print("%s", "%s%n%x");
  EXPECT_EQ(console.GetLines().back(), "%s%n%x");
}

// Each test gets its own TestApp, so registry keys, printed lines and the quit flag of one test do
// not reach the next.
class ConsoleCommands : public ::testing::Test {
 protected:
  TestApp m_App;
};

// The word is compared whole and with its case. A leading space, a capital or a trailing space is
// enough to make it something else.
TEST_F(ConsoleCommands, QuitExactlyQuits) {
  m_App.ExecuteConsoleCommand(" quit");
  m_App.ExecuteConsoleCommand("Quit");
  m_App.ExecuteConsoleCommand("quit ");
  EXPECT_FALSE(m_App.IsQuitting());
  m_App.ExecuteConsoleCommand("quit");
  EXPECT_TRUE(m_App.IsQuitting());
  EXPECT_EQ(m_App.GetExitCode(), 0);
}

TEST_F(ConsoleCommands, KeyValueSetsTheRegistry) {
  // One line has three effects: the registry entry, the volume the app works with, and a printed
  // confirmation.
  m_App.ExecuteConsoleCommand("Music.Volume=25");
  EXPECT_EQ(m_App.Get("Music.Volume"), "25");
  EXPECT_EQ(m_App.GetMusicVolume(), 25);
  EXPECT_EQ(m_App.GetLines().back(), "Music.Volume set to 25");

  // The line is split at its first "=", and neither side is trimmed. The key is therefore " a "
  // with both spaces, and the value " b=c" keeps the second "=".
  m_App.ExecuteConsoleCommand(" a = b=c");
  EXPECT_EQ(m_App.Get(" a "), " b=c");

  // With an empty key nothing is stored and nothing is printed, so the line count must stay where
  // it is.
  const size_t printed = m_App.GetLines().size();
  m_App.ExecuteConsoleCommand("=5");
  EXPECT_FALSE(m_App.Has(""));
  EXPECT_EQ(m_App.GetLines().size(), printed);
  // An "=" anywhere stops the later tests: this is no quit, no switch, no listing.
  m_App.ExecuteConsoleCommand("=quit set");
  EXPECT_FALSE(m_App.IsQuitting());
  EXPECT_EQ(m_App.GetLines().size(), printed);
}

namespace {

// A sound that keeps the volumes it is given.
class VolumeSound : public XNullSound {
 public:
  // The second argument is ignored. Every call is appended, so a test can tell a volume set once
  // from one set twice.
  bool SetVolume(int volume, int) override {
    Volumes.push_back(volume);
    return true;
  }
  std::vector<int> Volumes;
};

}  // namespace

// Volumes enter by console line, WM_COPYDATA and the configuration file; whatever comes in,
// the plug-in, the registry and the saved file see 0..100.
TEST_F(ConsoleCommands, VolumesAreClampedWhereverTheyEnter) {
  VolumeSound sound;
  // The app is given the address of a local object, so the pointer has to be cleared again before
  // this test returns.
  m_App.m_Sound = &sound;
  // The value 4294967291 is 2^32 - 5: narrowed to 32 bits before clamping it would turn into -5
  // and end as 0. Expecting 100 requires the range check to come before the narrowing. 99999999999
  // does not fit into 32 bits either.
  struct Case {
    std::string given;
    int applied;
  } cases[] = {{"-5", 0}, {"250", 100}, {"100", 100}, {"0", 0}, {"42", 42},
               {"4294967291", 100}, {"99999999999", 100}};
  for (const Case& c : cases) {
    // Emptied for each case, so that the comparison below also proves that the plug-in was called
    // exactly once.
    sound.Volumes.clear();
    m_App.ExecuteConsoleCommand("FX.Volume=" + c.given);
    EXPECT_EQ(m_App.GetSoundVolume(), c.applied) << c.given;
    EXPECT_EQ(m_App.GetInt("FX.Volume"), c.applied) << c.given;
    EXPECT_EQ(sound.Volumes, std::vector<int>{c.applied}) << c.given;
    // The confirmation names the clamped value, not the typed one: "FX.Volume=250" prints
    // "FX.Volume set to 100".
    EXPECT_EQ(m_App.GetLines().back(), "FX.Volume set to " + std::to_string(c.applied));

    // The same values now go in as a message text with the "[set]" prefix. The size passed
    // includes the terminating zero, hence size() + 1.
    const std::string text = "[set]Music.Volume=" + c.given;
    EXPECT_TRUE(m_App.ApplyCopyData(text.c_str(), text.size() + 1));
    EXPECT_EQ(m_App.GetMusicVolume(), c.applied) << c.given;
    EXPECT_EQ(m_App.Get("Music.Volume"), std::to_string(c.applied)) << c.given;
  }
  // The sound dies at the end of this test, before the app does.
  m_App.m_Sound = nullptr;

  // A file written with -5 and 250 (as earlier runs saved them) loads as 0 and 100, and
  // what is saved again holds those.
  MemoryStream out;
  out.Open(nullptr, 0, 2);
  // The members are written directly, past the clamping that commands go through. What lands in
  // the file then depends on SaveConfig alone.
  m_App.m_SoundVolume = -5;
  m_App.m_MusicVolume = 250;
  ASSERT_TRUE(m_App.SaveConfig(out));
  const std::vector<uint8_t> saved(out.OwnBuffer.Data, out.OwnBuffer.Data + out.OwnBuffer.Size);
  // Payload: count 0, then the two volumes.
  ASSERT_GE(saved.size(), 18u);
  // The volumes are stored low byte first, the sound volume at bytes 10 to 13 and the music volume
  // at 14 to 17. That is why at least 18 bytes are required above.
  EXPECT_EQ(saved[10] | saved[11] << 8 | saved[12] << 16 | saved[13] << 24, 0);
  EXPECT_EQ(saved[14] | saved[15] << 8 | saved[16] << 16 | saved[17] << 24, 100);

  std::vector<uint8_t> file = saved;
  // As an unsigned number -5 is 0xFFFFFFFB, which gives the bytes FB FF FF FF in the file.
  const uint32_t minusFive = static_cast<uint32_t>(-5);
  // Overwrites just the two volumes of a file SaveConfig produced, in the same byte order. The
  // rest stays valid, so loading has nothing but the range to correct.
  for (int i = 0; i < 4; ++i) {
    file[10 + i] = static_cast<uint8_t>(minusFive >> (8 * i));
    file[14 + i] = static_cast<uint8_t>(250u >> (8 * i));
  }
  MemoryStream in;
  in.Open(file.data(), static_cast<uint32_t>(file.size()), 1);
  // Loading has to clamp twice over: in the volumes the app uses and in the registry entries that
  // mirror them.
  ASSERT_TRUE(m_App.LoadConfig(in));
  EXPECT_EQ(m_App.GetSoundVolume(), 0);
  EXPECT_EQ(m_App.GetMusicVolume(), 100);
  EXPECT_EQ(m_App.Get("FX.Volume"), "0");
  EXPECT_EQ(m_App.Get("Music.Volume"), "100");
}

TEST_F(ConsoleCommands, FormatCharactersInKeysAndValuesArePlainText) {
  // Key "%s%n%x", value "%s%n". Were either used as the format of a print, it would ask for
  // arguments that do not exist.
  m_App.ExecuteConsoleCommand("%s%n%x=%s%n");
  EXPECT_EQ(m_App.Get("%s%n%x"), "%s%n");
  EXPECT_EQ(m_App.GetLines().back(), "%s%n%x set to %s%n");
  m_App.ExecuteConsoleCommand("set");
  bool listed = false;
  // The confirmation printed by the first command stands before the listing, so all lines are
  // searched rather than a fixed position.
  for (const std::string& line : m_App.GetLines()) listed = listed || line == "%s%n%x=%s%n";
  EXPECT_TRUE(listed);
}

TEST_F(ConsoleCommands, LongKeyAndValueArePrintedCut) {
  const std::string key(4000, 'k');
  // The full confirmation would have 4000 + 8 + 4000 = 8008 characters. The registry keeps the
  // value whole; only the printed line is cut.
  m_App.ExecuteConsoleCommand(key + "=" + std::string(4000, 'v'));
  EXPECT_EQ(m_App.Get(key).size(), 4000u);
  EXPECT_EQ(m_App.GetLines().back().size(), Console::PrintBufferSize - 1);
}

TEST_F(ConsoleCommands, AnyLineWithSetListsTheRegistryInKeyOrder) {
  m_App.Set("b", "2");
  m_App.Set("A", "1");
  m_App.Set("a", "3");
  // The listing is triggered by "set" anywhere in the line, so "reset" and "settings" list as
  // well.
  for (const char* line : {"set", "reset", "settings"}) {
    // The listing is addressed from the old line count. This works while the console stays below
    // its 49 lines, because a dropped line would shift the indexes; three listings add just nine.
    const size_t before = m_App.GetLines().size();
    m_App.ExecuteConsoleCommand(line);
    const auto& lines = m_App.GetLines();
    ASSERT_EQ(lines.size(), before + 3) << line;
    // Keys are ordered by character code and with their case: "A" comes before "a", and "a" before
    // "b".
    EXPECT_EQ(lines[before], "A=1");
    EXPECT_EQ(lines[before + 1], "a=3");
    EXPECT_EQ(lines[before + 2], "b=2");
  }
  const size_t before = m_App.GetLines().size();
  // The match is case-sensitive, and an unknown word is not answered with a message.
  m_App.ExecuteConsoleCommand("SET");
  m_App.ExecuteConsoleCommand("help");
  EXPECT_EQ(m_App.GetLines().size(), before);
}

TEST_F(ConsoleCommands, TypedLinesArriveAsFrameworkEvents) {
  // The app listens to its own events: what SendEvent sends out below comes back to it and is run
  // as a console command. The cast names the listener base that handles this event type.
  m_App.AddListener(static_cast<EventListener<Zor::Gamebase::tNorvikEvent>*>(&m_App));
  m_App.SendEvent(Zor::Gamebase::tNorvikEvent(Zor::Gamebase::NE_CONSOLE_COMMAND, "x=1"));
  EXPECT_EQ(m_App.Get("x"), "1");
  m_App.SendEvent(Zor::Gamebase::tNorvikEvent(Zor::Gamebase::NE_CONSOLE_COMMAND, "quit"));
  EXPECT_TRUE(m_App.IsQuitting());
}

// "/log:Console" sends every line the console prints to the debug window, as printed; without
// it the console keeps them to itself.
TEST_F(ConsoleCommands, PrintedLinesReachTheLogOnlyThroughTheirChannel) {
  {
    // The inner block ends this capture before the next one begins, so the two records cannot mix.
    TestSupport::LogCapture log;
    m_App.ExecuteConsoleCommand("Quiet.Key=1");
    EXPECT_EQ(m_App.GetLines().back(), "Quiet.Key set to 1");
    EXPECT_FALSE(log.Contains("Quiet.Key"));
  }
  // The switch takes effect in two steps: parsing reads it from the text, applying opens the
  // channel. "prog" fills the place of the program name.
  m_App.ParseCommandLineText("prog /log:Console");
  m_App.ApplyLogSwitches();
  TestSupport::LogCapture log;
  m_App.ExecuteConsoleCommand("Loud.Key=2");
  m_App.ExecuteConsoleCommand("FX.Volume=250");
  m_App.ExecuteConsoleCommand("set");
  // Each printed line reaches the log with a line break added, and in its final form: the volume
  // appears as 100, not as the typed 250.
  std::vector<std::string> expected = {"Loud.Key set to 2\n", "FX.Volume set to 100\n"};
  for (const std::string& key : m_App.RegistryKeys())
    expected.push_back(key + "=" + m_App.Get(key) + "\n");
  EXPECT_EQ(log.Lines(), expected);
  // Keys set before the channel was open are listed too. This also makes sure that the expected
  // listing is not simply empty.
  EXPECT_NE(std::find(expected.begin(), expected.end(), "Quiet.Key=1\n"), expected.end());
}

TEST_F(ConsoleCommands, SwitchRendererRefusesPaths) {
  // Parent folder, full path, subfolder, drive without a folder, stream suffix, bare ".." and an
  // empty name. The command takes a plain file name and nothing that leads elsewhere.
  for (const char* name : {"..\\Pentarch.dll", "C:\\Windows\\evil.dll", "sub/Pentarch.dll",
                           "C:Pentarch.dll", "Pentarch.dll:stream", "..", ""}) {
    // A new capture for each name, so that an earlier refusal cannot satisfy the check for a later
    // one.
    TestSupport::LogCapture log;
    m_App.ExecuteConsoleCommand(std::string("SwitchRenderer ") + name);
    EXPECT_TRUE(log.Contains("refused")) << name;
    EXPECT_EQ(m_App.GetRenderer(), nullptr);
  }
}

// The console drawn through a renderer (a stand-in that records the text it is given).
class ConsoleDrawing : public ::testing::Test {
 protected:
  // The frame size is set first because the renderer starts with it, and a renderer must be loaded
  // before it can be started. If an assertion fails here the test body is skipped, but TearDown
  // still runs.
  void SetUp() override {
    ASSERT_TRUE(m_Stage.Ok);
    m_App.m_Frame.Width = 640;
    m_App.m_Frame.Height = 480;
    m_App.m_Frame.Format = 4;
    ASSERT_TRUE(m_App.LoadRenderer("Pentarch.dll"));
    ASSERT_TRUE(m_App.StartRenderer());
    m_App.m_ConsoleOpen = true;
  }
  void TearDown() override { m_App.ExitPlugins(); }

  // Clears the call record, draws once and returns the texts in drawing order. The other calls of
  // that drawing stay in the record, so a test can look at them afterwards.
  std::vector<std::string> DrawnText() {
    FrameworkTest::ClearFakeCalls();
    m_App.DrawConsole();
    return Lines(FakeCalls(), "Pentarch.dll:RenderText ");
  }

  // Declared before the app on purpose: members are destroyed in reverse order, so the plug-in
  // stage outlasts the app that loaded from it.
  PluginStage m_Stage{"stage_console", {{"renderer", "Pentarch.dll"}}};
  TestApp m_App;
};

TEST_F(ConsoleDrawing, FirstCallOnlyMakesTheFont) {
  EXPECT_TRUE(DrawnText().empty());
  EXPECT_NE(FakeCalls().find("CreateDefaultFont"), std::string::npos);
  // The font is kept by the app, which is why the other drawing tests make one idle DrawConsole
  // call before they compare any text.
  EXPECT_NE(m_App.GetConsoleFont(), nullptr);
}

TEST_F(ConsoleDrawing, NewestLineLowestAndInputAt465) {
  m_App.DrawConsole();
  m_App.Print("one");
  m_App.Print("two");
  m_App.Print("three");
  m_App.SetConsoleLine("ab");
  // Lines start 30 above the bottom (480 - 30 = 450) and climb by 14, newest first. The input line
  // is drawn last, with "_" added as its cursor.
  const std::vector<std::string> expected = {"Pentarch.dll#1 4,450 three",
                                             "Pentarch.dll#1 4,436 two",
                                             "Pentarch.dll#1 4,422 one",
                                             "Pentarch.dll#1 4,465 ab_"};
  EXPECT_EQ(DrawnText(), expected);
  // The font's glyphs are drawn with alpha testing.
  EXPECT_EQ(Lines(FakeCalls(), "Pentarch.dll:SetRenderMode "),
            std::vector<std::string>{std::to_string(XRenderer::RM_TEXTURED_ALPHATEST)});
}

TEST_F(ConsoleDrawing, StopsAboveTheTop) {
  m_App.DrawConsole();
  for (int i = 0; i < 60; ++i) m_App.Print("line %d", i);
  const std::vector<std::string> drawn = DrawnText();
  // Lines at 450, 436, ... down to -12; the one there is the last (-26 is past -14).
  ASSERT_EQ(drawn.size(), 35u);
  EXPECT_EQ(drawn[0], "Pentarch.dll#1 4,450 line 59");
  EXPECT_EQ(drawn[33], "Pentarch.dll#1 4,-12 line 26");
  EXPECT_EQ(drawn[34], "Pentarch.dll#1 4,465 _");
}

TEST_F(ConsoleDrawing, InputLineStaysAt465WhateverTheFrame) {
  m_App.DrawConsole();
  // The printed lines follow the frame height (1000 - 30 = 970), while the input line keeps its
  // fixed place and so ends up far above them.
  m_App.m_Frame.Height = 1000;
  m_App.Print("x");
  const std::vector<std::string> expected = {"Pentarch.dll#1 4,970 x", "Pentarch.dll#1 4,465 _"};
  EXPECT_EQ(DrawnText(), expected);
}

namespace {

// A plain visible window whose client area the GDI console paints; the pixels are read back.
class ConsoleWindow {
 public:
  // A popup without a border has a client area as large as the window, so the sizes given here are
  // also the pixel range to read. The class has no background brush, so Windows does not paint
  // over what a test has drawn.
  ConsoleWindow(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "fwconsole_gdi";
    RegisterClassA(&windowClass);
    m_Window = CreateWindowExA(0, "fwconsole_gdi", "console", WS_POPUP | WS_VISIBLE, 0, 0, width,
                               height, nullptr, nullptr, windowClass.hInstance, nullptr);
    // Handles the messages left from creating the window, so that none of them is still waiting
    // when the drawing starts.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  ~ConsoleWindow() {
    if (m_Window) DestroyWindow(m_Window);
  }
  HWND Get() const { return m_Window; }
  // True when a pixel of the band (all x below maxX) is lit.
  bool AnyLit(int top, int bottom, int maxX) const {
    HDC dc = GetDC(m_Window);
    bool lit = false;
    // Both loops end at the first lit pixel instead of returning, so the device context is always
    // released.
    for (int y = top; y < bottom && !lit; ++y)
      for (int x = 0; x < maxX && !lit; ++x) {
        const COLORREF colour = GetPixel(dc, x, y);
        // GetPixel returns CLR_INVALID for a point it cannot read. That value is not 0 and would
        // otherwise count as lit.
        lit = colour != CLR_INVALID && colour != 0;
      }
    ReleaseDC(m_Window, dc);
    return lit;
  }
  COLORREF Pixel(int x, int y) const {
    HDC dc = GetDC(m_Window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(m_Window, dc);
    return colour;
  }

 private:
  HWND m_Window = nullptr;
};

}  // namespace

TEST(ConsoleGDI, WithoutRendererLinesAndInputArePaintedOnBlack) {
  ConsoleWindow window(200, 600);
  ASSERT_NE(window.Get(), nullptr);
  // Paint the client white first, so that the console's black fill shows.
  {
    // The context is released at the end of this block, before the console paints into the same
    // window.
    HDC dc = GetDC(window.Get());
    RECT all = {0, 0, 200, 600};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window.Get(), dc);
  }
  // If white does not read back as white, this desktop gives no usable pixels and the checks below
  // would mean nothing, so the test is skipped.
  if (window.Pixel(100, 300) != RGB(255, 255, 255)) SKIP_MISSING("window pixels not readable");

  TestApp app;
  // No renderer is loaded and the frame has a window: this is what sends DrawConsole to GDI. Here
  // the first call already paints; no extra call for a font is needed.
  app.m_Frame.Window = window.Get();
  app.Print("MMMM");
  app.Print("WWWW");
  app.SetConsoleLine("HH");
  app.DrawConsole();
  // Both points were white and lie to the right of the short texts, so black there comes from the
  // fill. The second one tests the last column near the top edge.
  EXPECT_EQ(window.Pixel(100, 300), RGB(0, 0, 0));
  EXPECT_EQ(window.Pixel(199, 5), RGB(0, 0, 0));
  // The newest line in the band from 570 down, the older one 14 pixels higher, the input
  // line from 465 to 479 whatever the client height; nothing in between.
  EXPECT_TRUE(window.AnyLit(570, 584, 60));
  // 600 - 30 = 570 is the top of the newest line, and 570 - 14 = 556 that of the older one.
  EXPECT_TRUE(window.AnyLit(556, 570, 60));
  EXPECT_TRUE(window.AnyLit(465, 479, 60));
  EXPECT_FALSE(window.AnyLit(480, 550, 200));
  EXPECT_FALSE(window.AnyLit(0, 460, 200));
  // The handle belongs to the ConsoleWindow, so the app drops it before it is destroyed.
  app.m_Frame.Window = nullptr;
}
