// Memory soaks of the real program, run by scripts/soak.sh and never by CTest: the game's
// private memory read again and again while the window is resized or a level is played,
// judged by the slope of the least-squares line through every reading. Wine's and the GL
// driver's own pools move the figure by tens of megabytes at random, so one run of these
// is a measurement for a person to read, not a gate (the gate counts what the renderer
// holds, WindowAppTest).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KestrunProcess.h"

using KestrunTest::KestrunProcess;
using KestrunTest::LogTail;
using KestrunTest::ResizeClient;

namespace {

// The game process's committed private memory in kB; 0 when it cannot be read.
double PrivateKB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return double(counters.PagefileUsage) / 1024.0;
}

// The slope of the least-squares line through the points (x, y).
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = double(x.size());
  double sx = 0, sy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i];
  const double mx = sx / n, my = sy / n;
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
  }
  return sxx > 0 ? sxy / sxx : 0;
}

double EnvNumber(const char* name, double fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atof(value) : fallback;
}

void Report(const char* what, const std::vector<double>& x, const std::vector<double>& y,
            const char* unit, double slope) {
  double low = y.front(), high = y.front();
  for (double v : y) low = v < low ? v : low, high = v > high ? v : high;
  std::printf("%s: %zu readings, %.0f to %.0f kB, least-squares slope %.1f kB per %s\n", what,
              y.size(), low, high, slope, unit);
  std::string all;
  for (size_t i = 0; i < y.size(); ++i) all += " " + std::to_string(long(y[i]));
  std::printf("readings (kB):%s\n", all.c_str());
  std::fflush(stdout);
}

}  // namespace

// 600 resizes with the console open (the path that once left a font page behind at every
// reset, 256 kB each), a reading every 5. KESTRUN_SOAK_RESIZE_SLOPE_KB sets the slope that
// fails (kB per resize): the figure jumps between two floors some 130 MB apart at random,
// which alone tilts the line by tens of kB per resize either way.
TEST(Soak, SixHundredResizesWithTheConsoleOpen) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("soak_resize");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_GT(game.Shot().Width, 0);
  ASSERT_TRUE(game.Press("F11"));
  ASSERT_TRUE(game.WaitForLog(log, "NorvikApp: console open")) << LogTail(log);
  std::vector<double> resizes, kb;
  for (int i = 1; i <= 600; ++i) {
    const int width = i % 2 ? 800 : 760, height = i % 2 ? 600 : 570;
    ASSERT_TRUE(ResizeClient(game.Window(), width, height)) << i << LogTail(log);
    if (i % 5) continue;
    const double reading = PrivateKB(game.Process());
    ASSERT_GT(reading, 0.0);
    resizes.push_back(i);
    kb.push_back(reading);
  }
  const double slope = Slope(resizes, kb);
  Report("resize soak", resizes, kb, "resize", slope);
  EXPECT_LT(slope, EnvNumber("KESTRUN_SOAK_RESIZE_SLOPE_KB", 128.0));
  ASSERT_TRUE(game.Press("F11"));
  EXPECT_TRUE(game.PressUntilExit("Escape"));
}

// A level played for KESTRUN_SOAK_MINUTES minutes (3 by default): walked right and
// restarted with R again and again, a reading after each restart.
// KESTRUN_SOAK_PLAY_SLOPE_KB sets the slope that fails (kB per minute).
TEST(Soak, PlayingAndRestartingALevel) {
  SKIP_WITHOUT_GAME();
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("soak_play");
  ASSERT_TRUE(game.Ok());
  ASSERT_TRUE(game.Start(log));
  ASSERT_TRUE(game.PressFor(log, "p", "GSGame: level tutdoor started")) << game.Failure();
  const double minutes = EnvNumber("KESTRUN_SOAK_MINUTES", 3.0);
  const ULONGLONG start = GetTickCount64();
  std::vector<double> at, kb;
  int restarts = 0;
  while (GetTickCount64() - start < ULONGLONG(minutes * 60000.0)) {
    ASSERT_FALSE(game.Exited()) << LogTail(log);
    game.Press("Right Right Right");
    // R counts only in play, not in the pass that starts the level: pressed until taken.
    if (!game.PressFor(log, "r", " started with ", 5000)) continue;
    ++restarts;
    at.push_back(double(GetTickCount64() - start) / 60000.0);
    kb.push_back(PrivateKB(game.Process()));
    ASSERT_GT(kb.back(), 0.0);
  }
  ASSERT_GE(at.size(), 3u) << "the level was hardly restarted" << LogTail(log);
  const double slope = Slope(at, kb);
  std::printf("%d restarts in %.1f minutes\n", restarts, minutes);
  Report("play soak", at, kb, "minute", slope);
  EXPECT_LT(slope, EnvNumber("KESTRUN_SOAK_PLAY_SLOPE_KB", 4096.0));
  EXPECT_TRUE(game.QuitFromPlay(log)) << game.Failure() << LogTail(log);
}
