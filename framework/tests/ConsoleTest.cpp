// The console: its lines, the typed commands and the drawing of lines and input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/TestApp.h"
#include "framework/Console.h"
#include "framework/NorvikApp.h"
#include "testsupport/LogCapture.h"

using FrameworkTest::EventRecorder;
using FrameworkTest::FakeCalls;
using FrameworkTest::PluginStage;
using FrameworkTest::TestApp;

namespace {

class RecordingConsole : public Console {
 public:
  void ProcessCommand(const Zor::tTokenList& tokens, const std::string& line) override {
    ++Calls;
    Tokens = tokens;
    Line = line;
  }
  const int* Ids() const { return m_CommandIds; }
  int Calls = 0;
  Zor::tTokenList Tokens;
  std::string Line;
};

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
  const std::string key(5000, 'k');
  console.Print("%s set to %s", key.c_str(), "v");
  ASSERT_EQ(console.GetLines().size(), 1u);
  EXPECT_EQ(console.GetLines().back(), std::string(Console::PrintBufferSize - 1, 'k'));
  console.Print("%s", "");
  EXPECT_EQ(console.GetLines().back(), "");
}

TEST(Console, CommandWordsAreSymbolsInOrder) {
  RecordingConsole console;
  // The twenty default symbols take 8 to 27.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(console.Ids()[i], 28 + i) << i;
  EXPECT_EQ(console.RegisterCommand("set"), 28);
  EXPECT_EQ(console.RegisterCommand("extra"), 40);
}

TEST(Console, ExecuteLineTokenisesAndHandsOn) {
  RecordingConsole console;
  console.ExecuteLine(nullptr);
  EXPECT_EQ(console.Calls, 0);
  console.ExecuteLine("set volume 5");
  EXPECT_EQ(console.Calls, 1);
  EXPECT_EQ(console.Line, "set volume 5");
  ASSERT_FALSE(console.Tokens.empty());
  EXPECT_EQ(console.Tokens[0].Type, console.Ids()[0]);
}

class ConsoleCommands : public ::testing::Test {
 protected:
  TestApp m_App;
};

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
  m_App.ExecuteConsoleCommand("Music.Volume=25");
  EXPECT_EQ(m_App.Get("Music.Volume"), "25");
  EXPECT_EQ(m_App.GetMusicVolume(), 25);
  EXPECT_EQ(m_App.GetLines().back(), "Music.Volume set to 25");

  m_App.ExecuteConsoleCommand(" a = b=c");
  EXPECT_EQ(m_App.Get(" a "), " b=c");

  const size_t printed = m_App.GetLines().size();
  m_App.ExecuteConsoleCommand("=5");
  EXPECT_FALSE(m_App.Has(""));
  EXPECT_EQ(m_App.GetLines().size(), printed);
  // An "=" anywhere stops the later tests: this is no quit, no switch, no listing.
  m_App.ExecuteConsoleCommand("=quit set");
  EXPECT_FALSE(m_App.IsQuitting());
  EXPECT_EQ(m_App.GetLines().size(), printed);
}

TEST_F(ConsoleCommands, LongKeyAndValueArePrintedCut) {
  const std::string key(4000, 'k');
  m_App.ExecuteConsoleCommand(key + "=" + std::string(4000, 'v'));
  EXPECT_EQ(m_App.Get(key).size(), 4000u);
  EXPECT_EQ(m_App.GetLines().back().size(), Console::PrintBufferSize - 1);
}

TEST_F(ConsoleCommands, AnyLineWithSetListsTheRegistryInKeyOrder) {
  m_App.Set("b", "2");
  m_App.Set("A", "1");
  m_App.Set("a", "3");
  for (const char* line : {"set", "reset", "settings"}) {
    const size_t before = m_App.GetLines().size();
    m_App.ExecuteConsoleCommand(line);
    const auto& lines = m_App.GetLines();
    ASSERT_EQ(lines.size(), before + 3) << line;
    EXPECT_EQ(lines[before], "A=1");
    EXPECT_EQ(lines[before + 1], "a=3");
    EXPECT_EQ(lines[before + 2], "b=2");
  }
  const size_t before = m_App.GetLines().size();
  m_App.ExecuteConsoleCommand("SET");
  m_App.ExecuteConsoleCommand("help");
  EXPECT_EQ(m_App.GetLines().size(), before);
}

TEST_F(ConsoleCommands, TypedLinesArriveAsFrameworkEvents) {
  m_App.AddListener(static_cast<EventListener<Zor::Gamebase::tNorvikEvent>*>(&m_App));
  m_App.SendEvent(Zor::Gamebase::tNorvikEvent(Zor::Gamebase::NE_CONSOLE_COMMAND, "x=1"));
  EXPECT_EQ(m_App.Get("x"), "1");
  m_App.SendEvent(Zor::Gamebase::tNorvikEvent(Zor::Gamebase::NE_CONSOLE_COMMAND, "quit"));
  EXPECT_TRUE(m_App.IsQuitting());
}

TEST_F(ConsoleCommands, SwitchRendererRefusesPaths) {
  for (const char* name : {"..\\Pentarch.dll", "C:\\Windows\\evil.dll", "sub/Pentarch.dll",
                           "C:Pentarch.dll", "Pentarch.dll:stream", "..", ""}) {
    TestSupport::LogCapture log;
    m_App.ExecuteConsoleCommand(std::string("SwitchRenderer ") + name);
    EXPECT_TRUE(log.Contains("refused")) << name;
    EXPECT_EQ(m_App.GetRenderer(), nullptr);
  }
}

// The console drawn through a renderer (a stand-in that records the text it is given).
class ConsoleDrawing : public ::testing::Test {
 protected:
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

  std::vector<std::string> DrawnText() {
    FrameworkTest::ClearFakeCalls();
    m_App.DrawConsole();
    return Lines(FakeCalls(), "Pentarch.dll:RenderText ");
  }

  PluginStage m_Stage{"stage_console", {{"renderer", "Pentarch.dll"}}};
  TestApp m_App;
};

TEST_F(ConsoleDrawing, FirstCallOnlyMakesTheFont) {
  EXPECT_TRUE(DrawnText().empty());
  EXPECT_NE(FakeCalls().find("CreateDefaultFont"), std::string::npos);
  EXPECT_NE(m_App.GetConsoleFont(), nullptr);
}

TEST_F(ConsoleDrawing, NewestLineLowestAndInputAt465) {
  m_App.DrawConsole();
  m_App.Print("one");
  m_App.Print("two");
  m_App.Print("three");
  m_App.SetConsoleLine("ab");
  const std::vector<std::string> expected = {"Pentarch.dll#1 4,450 three",
                                             "Pentarch.dll#1 4,436 two",
                                             "Pentarch.dll#1 4,422 one",
                                             "Pentarch.dll#1 4,465 ab_"};
  EXPECT_EQ(DrawnText(), expected);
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
  m_App.m_Frame.Height = 1000;
  m_App.Print("x");
  const std::vector<std::string> expected = {"Pentarch.dll#1 4,970 x", "Pentarch.dll#1 4,465 _"};
  EXPECT_EQ(DrawnText(), expected);
}
