// Log helpers and the debug-window sink.
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "testsupport/LogCapture.h"

TEST(LogHelpers, NoWindowDropsTheLine) { EXPECT_FALSE(DebugLog("nobody listens %d", 1)); }

TEST(LogHelpers, ErrorLineCarriesPrefixNewlineAndZero) {
  TestSupport::LogCapture capture;
  EXPECT_TRUE(DebugError("%d", 5));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "[Error]5\n");
  EXPECT_EQ(capture.Sizes()[0], 10u);
}
