// The command line: splitting into arguments, switches and the logging-channel switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestApp.h"
#include "framework/Framework.h"

namespace {

// LoadRenderer fails at once, so the tests need no renderer plug-in.
class TestFramework : public Zor::Gamebase::Framework {
 public:
  bool LoadRenderer(const char*) override { return false; }
};

using Args = std::vector<std::string>;

}  // namespace

// Blanks split, tabs do not. A quote opens a part in which blanks are text, even in the middle of
// a word, and the closing quote ends the argument: x"y z"w gives "xy z" and then "w". An empty
// pair of quotes still makes an argument, and an open quote runs to the end of the line.
TEST(CommandLine, Splitting) {
  struct Case {
    std::string line;
    Args args;
  } cases[] = {
      {"\"C:\\Program Files\\Kestrun\\Kestrun.exe\" \"a b\" -f /w",
       {"C:\\Program Files\\Kestrun\\Kestrun.exe", "a b", "-f", "/w"}},
      {"Kestrun.exe \"two words\" -f /w", {"Kestrun.exe", "two words", "-f", "/w"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"\" \"\"", {"prog", "", ""}},
      {"prog \"open to the end", {"prog", "open to the end"}},
      {"  prog   a b  ", {"prog", "a", "b"}},
      {"prog a\tb\t", {"prog", "a\tb\t"}},
      {"prog x\"y z\"w", {"prog", "xy z", "w"}},
      {"prog /log:gui,level", {"prog", "/log:gui,level"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    TestFramework framework;
    framework.ParseCommandLineText(c.line);
    EXPECT_EQ(framework.GetArguments(), c.args) << c.line;
    // The text is kept as given, with its quotes and extra blanks.
    EXPECT_EQ(framework.GetCommandLineText(), c.line);
  }
}

TEST(CommandLine, ParseReplacesTheEarlierArguments) {
  TestFramework framework;
  framework.ParseCommandLineText("a b c");
  framework.ParseCommandLineText("d");
  EXPECT_EQ(framework.GetArguments(), Args{"d"});
  // The process's own line starts with the program path.
  framework.ParseCommandLine();
  ASSERT_FALSE(framework.GetArguments().empty());
  // The test looks for its own program name, so renaming the executable breaks it.
  EXPECT_NE(framework.GetArguments()[0].find("CommandLineTest"), std::string::npos);
}

TEST(CommandLine, Switches) {
  TestFramework framework;
  // HasSwitch ignores the leading - or / and compares the rest as a whole, case included. -Fx is
  // thus one switch that answers neither to F nor to x, and -- is the switch "-".
  framework.ParseCommandLineText("prog -f /w -Fx /window w -- \"-q\"");
  EXPECT_TRUE(framework.HasSwitch("f"));
  EXPECT_TRUE(framework.HasSwitch("w"));
  EXPECT_TRUE(framework.HasSwitch("Fx"));
  EXPECT_TRUE(framework.HasSwitch("window"));
  EXPECT_TRUE(framework.HasSwitch("-"));
  // A quoted part is an argument like any other.
  EXPECT_TRUE(framework.HasSwitch("q"));
  EXPECT_FALSE(framework.HasSwitch("F"));
  EXPECT_FALSE(framework.HasSwitch("wind"));
  EXPECT_FALSE(framework.HasSwitch("x"));
  EXPECT_FALSE(framework.HasSwitch(nullptr));
}

TEST(CommandLine, WindowedSwitchWinsOverFullScreen) {
  // Plug-ins are looked for in a folder that holds none, so the start uses the silent
  // services only.
  Zor::Gamebase::Framework::SetPluginFolder(FrameworkTest::FullPath("no_plugins_here"));
  // before is the setting ahead of InitPlugins, after the one it leaves. /w wins in either order
  // with -f, and the last row keeps its setting for want of a switch.
  struct Case {
    std::string line;
    bool before, after;
  } cases[] = {
      {"prog -f", false, true},
      {"prog /w", true, false},
      {"prog -f /w", false, false},
      {"prog /w -f", true, false},
      {"prog", true, true},
  };
  for (const Case& c : cases) {
    TestFramework framework;
    framework.ParseCommandLineText(c.line);
    framework.m_Frame.FullScreen = c.before;
    framework.InitPlugins();
    EXPECT_EQ(framework.m_Frame.FullScreen, c.after) << c.line;
    framework.ExitPlugins();
  }
  // The folder is static and would carry over into later tests.
  Zor::Gamebase::Framework::SetPluginFolder("");
}

TEST(CommandLine, LogSwitchesSwitchChannelsOn) {
  FrameworkTest::TestApp app;
  // The empty name between two commas is skipped. /LOG: and -log: do not count as log switches, so
  // upper and dash stay off, and /log: without a name switches nothing on.
  app.ParseCommandLineText("prog /log:gui,level,,sound /logtofile:net /LOG:upper -log:dash /log:");
  app.ApplyLogSwitches();
  DebugService& logger = app.GetLogger();
  for (const char* channel : {"gui", "level", "sound", "net"})
    EXPECT_TRUE(logger.IsLoggingToWindow(channel)) << channel;
  // /logtofile turns on both the file and the window for its channel, /log the window alone.
  EXPECT_TRUE(logger.IsLoggingToFile("net"));
  EXPECT_FALSE(logger.IsLoggingToFile("gui"));
  for (const char* channel : {"upper", "dash", ""})
    EXPECT_FALSE(logger.IsLoggingToWindow(channel)) << channel;
}
