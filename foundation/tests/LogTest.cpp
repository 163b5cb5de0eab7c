// Log helpers and the debug-window sink.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Log.h"
#include "testsupport/LogCapture.h"

// Checks which text the log helpers send to a debug window and what they return. A LogCapture
// receives the lines while it is in scope and keeps the text and byte size of each; the first test
// creates none, so its calls return false. DebugSettings outlives a single test, so the tests that
// change Prefix or Flags put the starting values back before they end.
TEST(LogHelpers, NoWindowDropsTheLine) {
  EXPECT_FALSE(DebugLog("nobody listens %d", 1));
  EXPECT_FALSE(DebugWarning("nobody listens"));
  EXPECT_FALSE(DebugError("nobody listens"));
}

TEST(LogHelpers, ErrorLineCarriesPrefixNewlineAndZero) {
  TestSupport::LogCapture capture;
  EXPECT_TRUE(DebugError("%d", 5));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "[Error]5\n");
  // The size includes the terminating zero: 7 characters of prefix, 1 digit, 1 line feed and the
  // zero make 10.
  EXPECT_EQ(capture.Sizes()[0], 10u);
}

TEST(LogHelpers, PrefixesPerKind) {
  TestSupport::LogCapture capture;
  EXPECT_TRUE(DebugLog("info %s", "a"));
  EXPECT_TRUE(DebugWarning("careful %d%%", 50));
  EXPECT_TRUE(DebugError("%s", "100% sure"));  // outside text goes in as an argument
  EXPECT_EQ(capture.Lines(),
            (std::vector<std::string>{"info a\n", "[Warning]careful 50%\n", "[Error]100% sure\n"}));
  EXPECT_EQ(capture.Sizes(), (std::vector<unsigned long>{8, 22, 18}));
}

// Fixed buffers cut long output instead of failing: 24999 characters for information lines,
// 4999 for warnings and errors, before the prefix and the line feed.
TEST(LogHelpers, LongLinesAreCut) {
  TestSupport::LogCapture capture;
  std::string longText(30000, 'w');
  EXPECT_TRUE(DebugLog("%s", longText.c_str()));
  EXPECT_TRUE(DebugWarning("%s", longText.c_str()));
  EXPECT_TRUE(DebugError("%s", longText.c_str()));
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(capture.Lines()[0], std::string(24999, 'w') + "\n");
  EXPECT_EQ(capture.Lines()[1], "[Warning]" + std::string(4999, 'w') + "\n");
  EXPECT_EQ(capture.Lines()[2], "[Error]" + std::string(4999, 'w') + "\n");
  EXPECT_EQ(capture.Sizes()[0], 25001u);
  // 9 for the prefix, 4999 of text, the line feed and the zero: the prefix does not use up room
  // for the text.
  EXPECT_EQ(capture.Sizes()[1], 5010u);
}

TEST(LogHelpers, PrefixSettingGoesBeforeEveryWindowLine) {
  EXPECT_EQ(DebugSettings().Flags, 11u);
  EXPECT_TRUE(DebugSettings().Prefix.empty());
  TestSupport::LogCapture capture;
  DebugSettings().Prefix = "P:";
  DebugWarning("w");
  DebugSettings().Prefix.clear();
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"P:[Warning]w\n"}));
}

TEST(LogHelpers, FlagsGateEachKind) {
  TestSupport::LogCapture capture;
  // 8 lets only information lines through and 3 only warnings and errors; together they give the
  // default 11.
  DebugSettings().Flags = 8;
  EXPECT_TRUE(DebugLog("i"));
  EXPECT_FALSE(DebugWarning("w"));
  EXPECT_FALSE(DebugError("e"));
  DebugSettings().Flags = 3;
  EXPECT_FALSE(DebugLog("i"));
  EXPECT_TRUE(DebugWarning("w"));
  EXPECT_TRUE(DebugError("e"));
  DebugSettings().Flags = 11;
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"i\n", "[Warning]w\n", "[Error]e\n"}));
}

TEST(DebugOutput, SendsTheLineAsGiven) {
  TestSupport::LogCapture capture;
  EXPECT_TRUE(DebugOutput("raw line"));
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"raw line"}));
  // No prefix and no line feed are added, so 8 characters and the zero make 9.
  EXPECT_EQ(capture.Sizes(), (std::vector<unsigned long>{9}));
}
