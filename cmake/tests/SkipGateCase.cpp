// The cases skip_gate.sh runs through wine-run.sh to check the gate on skipped cases.
#include <gtest/gtest.h>

#include "testsupport/Skip.h"

TEST(SkipGate, Runs) { EXPECT_EQ(2 + 2, 4); }

TEST(SkipGate, SkipsForAMissingTool) { SKIP_MISSING("kestrun-absent-tool is not installed"); }

TEST(SkipGate, SkipsPlainly) { GTEST_SKIP() << "a plain skip"; }
