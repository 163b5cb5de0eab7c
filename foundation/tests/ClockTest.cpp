// The high-resolution clock.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/Clock.h"

// One test, because only the first call of the process pins the thread and starts the
// kind-6 reference.
TEST(GetTime, FirstCallPinsTheThreadAndStartsTheElapsedReference) {
  double start = GetTime(4);

  DWORD_PTR processMask = 0, systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
  DWORD_PTR lowest = processMask & (~processMask + 1);
  // Setting the mask again hands back the one in force.
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest), lowest);

  Sleep(50);
  double elapsed = GetTime(6);
  double now = GetTime(4);
  EXPECT_GE(elapsed, 0.045);
  EXPECT_LE(elapsed, now - start + 1e-6);
  EXPECT_GE(elapsed, now - start - 0.01);
  EXPECT_GT(start, 0.0);

  // Later kind-6 readings measure from the previous kind-6 reading only.
  Sleep(30);
  GetTime(4);
  double second = GetTime(6);
  EXPECT_GE(second, 0.025);
  EXPECT_LT(second, 1.0);
  double immediate = GetTime(6);
  EXPECT_GE(immediate, 0.0);
  EXPECT_LT(immediate, 0.01);

  for (int kind : {0, 1, 3, 5, 7, -1}) EXPECT_EQ(GetTime(kind), -1.0) << kind;
  EXPECT_GE(GetTime(4), now);
}
