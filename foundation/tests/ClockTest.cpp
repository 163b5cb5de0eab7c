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

  // Every bound below follows from the order of the readings alone, so a busy machine that
  // stops the thread between two of them cannot fail it: only lower bounds after a sleep and
  // readings held between two kind-4 readings.
  Sleep(50);
  const double before = GetTime(4);
  const double elapsed = GetTime(6);
  const double now = GetTime(4);
  EXPECT_GE(elapsed, 0.045);
  // Measured from the first call: between the kind-4 readings on either side of it.
  EXPECT_GE(elapsed, before - start - 1e-6);
  EXPECT_LE(elapsed, now - start + 1e-6);
  EXPECT_GT(start, 0.0);

  // Later kind-6 readings measure from the previous kind-6 reading only: the second from
  // after `before` (not from the start, 50 ms further back), the next from after
  // `beforeSecond`.
  Sleep(30);
  const double beforeSecond = GetTime(4);
  const double second = GetTime(6);
  const double afterSecond = GetTime(4);
  EXPECT_GE(second, 0.025);
  EXPECT_LE(second, afterSecond - before + 1e-6);
  const double immediate = GetTime(6);
  const double afterImmediate = GetTime(4);
  EXPECT_GE(immediate, 0.0);
  EXPECT_LE(immediate, afterImmediate - beforeSecond + 1e-6);

  for (int kind : {0, 1, 3, 5, 7, -1}) EXPECT_EQ(GetTime(kind), -1.0) << kind;
  EXPECT_GE(GetTime(4), now);
}
