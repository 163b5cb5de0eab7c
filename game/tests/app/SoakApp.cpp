// Memory soaks of the real program, run by scripts/soak.sh and never by CTest: the game's
// private memory read again and again while the window is resized or a level is played,
// judged by the slope of the least-squares line through every reading. Wine's and the GL
// driver's own pools move the figure by tens of megabytes at random, so one run of these
// is a measurement for a person to read, not a gate (the gate counts what the renderer
// holds, WindowAppTest).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KestrunProcess.h"
#include "SoakHeapFigures.h"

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

// The least-squares slope through the points whose x is at least from (the warm-up left out).
double SlopeFrom(const std::vector<double>& x, const std::vector<double>& y, double from) {
  std::vector<double> xs, ys;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] >= from) xs.push_back(x[i]), ys.push_back(y[i]);
  return xs.size() >= 2 ? Slope(xs, ys) : 0;
}

// The same through each whole minute's median reading from from on (minutes of fewer than
// three readings left out): a full-screen switch lets the driver drop tens of megabytes for
// a moment, and those dips would tilt the line through every reading.
double MedianSlopeFrom(const std::vector<double>& x, const std::vector<double>& y, double from) {
  std::vector<double> xs, ys;
  for (size_t i = 0; i < x.size();) {
    size_t end = i;
    std::vector<double> minute;
    while (end < x.size() && int(x[end]) == int(x[i])) minute.push_back(y[end++]);
    if (x[i] >= from && minute.size() >= 3) {
      std::sort(minute.begin(), minute.end());
      xs.push_back(int(x[i]) + 0.5);
      ys.push_back(minute[minute.size() / 2]);
    }
    i = end;
  }
  return xs.size() >= 2 ? Slope(xs, ys) : 0;
}

// The base of the module called name (no folder) in process; null when it is not loaded.
HMODULE RemoteModule(HANDLE process, const char* name) {
  HMODULE modules[1024];
  DWORD needed = 0;
  if (!K32EnumProcessModulesEx(process, modules, sizeof modules, &needed, LIST_MODULES_ALL))
    return nullptr;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    char base[MAX_PATH] = {};
    if (K32GetModuleBaseNameA(process, modules[i], base, MAX_PATH) && _stricmp(base, name) == 0)
      return modules[i];
  }
  return nullptr;
}

// The game's heaps walked from inside it: soak_heapprobe.dll (beside this program) loaded
// into the game by a remote thread, its walk run by another remote thread per reading.
class HeapProbe {
 public:
  HeapProbe(HANDLE process) : m_Process(process) {}
  ~HeapProbe() {
    if (m_Local) FreeLibrary(m_Local);
  }
  // False with why when the probe could not be loaded; the soak then reads no heaps.
  bool Attach(std::string& why) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dll = self;
    dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "soak_heapprobe.dll";
    m_Local = LoadLibraryA(dll.c_str());
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const HMODULE remoteKernel = RemoteModule(m_Process, "kernel32.dll");
    if (!m_Local || !kernel || !remoteKernel) return why = "no probe or no kernel32", false;
    const char* load = reinterpret_cast<const char*>(GetProcAddress(kernel, "LoadLibraryA"));
    const char* walk = reinterpret_cast<const char*>(GetProcAddress(m_Local, "SoakHeapWalk"));
    if (!load || !walk) return why = "no LoadLibraryA or SoakHeapWalk", false;
    m_Memory = VirtualAllocEx(m_Process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!m_Memory || dll.size() >= 4096 ||
        !WriteProcessMemory(m_Process, m_Memory, dll.c_str(), dll.size() + 1, nullptr))
      return why = "no memory in the game", false;
    DWORD result = 0;
    const char* remoteLoad = reinterpret_cast<const char*>(remoteKernel) +
                             (load - reinterpret_cast<const char*>(kernel));
    if (!RunRemote(remoteLoad, result)) return why = "the remote LoadLibraryA did not run", false;
    const HMODULE remoteProbe = RemoteModule(m_Process, "soak_heapprobe.dll");
    if (!remoteProbe) return why = "the game did not load the probe", false;
    m_Walk = reinterpret_cast<const char*>(remoteProbe) +
             (walk - reinterpret_cast<const char*>(m_Local));
    return true;
  }
  bool Read(SoakHeapFigures& figures) {
    DWORD result = 0;
    return m_Walk && RunRemote(m_Walk, result) && result == 1 &&
           ReadProcessMemory(m_Process, m_Memory, &figures, sizeof figures, nullptr);
  }

 private:
  bool RunRemote(const char* start, DWORD& result) {
    HANDLE thread = CreateRemoteThread(
        m_Process, nullptr, 0,
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<uintptr_t>(start)), m_Memory, 0,
        nullptr);
    if (!thread) return false;
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) KestrunTest::Pump(20);
    const bool ok = GetExitCodeThread(thread, &result) != 0;
    CloseHandle(thread);
    return ok;
  }

  HANDLE m_Process;
  HMODULE m_Local = nullptr;
  void* m_Memory = nullptr;
  const char* m_Walk = nullptr;
};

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

namespace {

bool InMix(const std::string& mix, const char* part) {
  return ("," + mix + ",").find(std::string(",") + part + ",") != std::string::npos;
}

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

// A player's whole round again and again for KESTRUN_SOAK_MINUTES minutes (3): the menu, a
// level played, restarted (R) and skipped (N), the options from play and from the menu, the
// editor, the closing screen, and once a minute a resize there and back and an Alt+Enter
// pair. A reading after each round: the private memory and what the game's heaps hold (a
// probe walks them inside the game), so growth of ours shows apart from Wine's and the GL
// driver's pools. KESTRUN_SOAK_MIX names the parts played (menu, play, restart, next,
// options, editor, closing, resize, altenter; all by default), to find which one grows;
// KESTRUN_SOAK_GAME the game folder (the zip's unpacked game; the built one by default);
// KESTRUN_SOAK_WARMUP_MINUTES the minutes left out of the slopes after warm-up (2);
// KESTRUN_SOAK_WINDOW_MINUTES the minutes between the window's resize and Alt+Enter pairs
// (1; 0: every round);
// KESTRUN_SOAK_MIX_SLOPE_KB the private slope after warm-up (through each minute's median
// reading) that fails (kB per minute).
TEST(Soak, APlayersWholeRoundAgainAndAgain) {
  const std::string dist = Env("KESTRUN_SOAK_GAME", "");
  if (dist.empty()) SKIP_WITHOUT_GAME();
  const std::string mix =
      Env("KESTRUN_SOAK_MIX", "menu,play,restart,next,options,editor,closing,resize,altenter");
  const double minutes = EnvNumber("KESTRUN_SOAK_MINUTES", 3.0);
  const double warmup = EnvNumber("KESTRUN_SOAK_WARMUP_MINUTES", 2.0);
  std::printf("game %s, mix %s, %.1f minutes\n", dist.empty() ? "(built)" : dist.c_str(),
              mix.c_str(), minutes);
  KestrunProcess::DeleteConfig();
  TestSupport::LogCapture log;
  KestrunProcess game("soak_mix", {}, dist);
  ASSERT_TRUE(game.Ok()) << "no game in " << dist;
  ASSERT_TRUE(game.Start(log));
  HeapProbe probe(game.Process());
  std::string why;
  const bool heaps = probe.Attach(why);
  if (!heaps) std::printf("no heap figures: %s\n", why.c_str());

  const ULONGLONG start = GetTickCount64();
  auto now = [&] { return double(GetTickCount64() - start) / 60000.0; };
  auto press = [&](const char* key, const char* effect) {
    return game.PressFor(log, key, effect);
  };
  std::vector<double> at, kb, crtKB, crtBlocks, otherKB, globalKB, crtCommittedKB, committedKB;
  // The window's pair of resizes and of Alt+Enter once in so many minutes (0: each round).
  const double windowEvery = EnvNumber("KESTRUN_SOAK_WINDOW_MINUTES", 1.0);
  int rounds = 0, lastSlot = -1, resizePairs = 0, switchPairs = 0;
  while (now() < minutes) {
    ASSERT_FALSE(game.Exited()) << LogTail(log);
    if (InMix(mix, "menu")) {
      ASSERT_TRUE(press("Down", "TextMenu: ")) << game.Failure() << LogTail(log);
      ASSERT_TRUE(press("Up", "TextMenu: ")) << game.Failure() << LogTail(log);
    }
    if (InMix(mix, "play")) {
      ASSERT_TRUE(press("p", "GSGame: level tutdoor started")) << game.Failure() << LogTail(log);
      game.Press("Right Right Right");
      // R and N count only in play, not in the pass that starts the level: pressed until
      // taken.
      for (const char* key : {"r", "n"}) {
        if (!InMix(mix, key[0] == 'r' ? "restart" : "next")) continue;
        bool taken = false;
        for (int i = 0; i < 10 && !taken; ++i) taken = game.PressFor(log, key, " started with ", 5000);
        ASSERT_TRUE(taken) << key << " " << game.Failure() << LogTail(log);
      }
      ASSERT_TRUE(press("Escape", "CGSOptions::Init with Resume Game")) << game.Failure() << LogTail(log);
      ASSERT_TRUE(press("Up", "TextMenu: Back to Main Menu selected")) << game.Failure() << LogTail(log);
      ASSERT_TRUE(press("Return", "CGSMenu::Init")) << game.Failure() << LogTail(log);
    }
    if (InMix(mix, "options")) {
      ASSERT_TRUE(press("o", "CGSOptions::Init from the menu")) << game.Failure() << LogTail(log);
      // Esc takes the options off the menu, which logs nothing: back once Down moves the
      // menu's own selection.
      ASSERT_TRUE(game.Press("Escape"));
      bool back = false;
      for (int i = 0; i < 20 && !back; ++i) {
        ASSERT_TRUE(press("Down", "TextMenu: ")) << game.Failure() << LogTail(log);
        const std::string line = KestrunProcess::LastLine(log, "TextMenu: ");
        back = line.find("TextMenu: Play Game") != std::string::npos ||
               line.find("TextMenu: Options selected") != std::string::npos ||
               line.find("TextMenu: Quit") != std::string::npos;
        if (!back && i % 5 == 4) game.Press("Escape");
      }
      ASSERT_TRUE(back) << "Esc did not close the options" << LogTail(log);
    }
    if (InMix(mix, "editor")) {
      ASSERT_TRUE(press("e", "CGSEdit::Init editor")) << game.Failure() << LogTail(log);
      game.Press("shift+Right shift+Down Right Next Prior Left");
      ASSERT_TRUE(press("Escape", "CGSMenu::Init")) << game.Failure() << LogTail(log);
    }
    if (InMix(mix, "closing")) {
      ASSERT_TRUE(press("d", "CGSDone::Init")) << game.Failure() << LogTail(log);
      ASSERT_TRUE(press("Return", "CGSMenu::Init")) << game.Failure() << LogTail(log);
    }
    if (windowEvery <= 0 || int(now() / windowEvery) != lastSlot) {
      lastSlot = windowEvery <= 0 ? 0 : int(now() / windowEvery);
      if (InMix(mix, "resize")) {
        ASSERT_TRUE(ResizeClient(game.Window(), 760, 570)) << LogTail(log);
        ASSERT_TRUE(ResizeClient(game.Window(), 800, 600)) << LogTail(log);
        ++resizePairs;
      }
      if (InMix(mix, "altenter")) {
        ASSERT_TRUE(press("alt+Return", "full screen after the switch")) << game.Failure() << LogTail(log);
        ASSERT_TRUE(press("alt+Return", "in a window after the switch")) << game.Failure() << LogTail(log);
        ++switchPairs;
      }
      // What the renderer holds after its last reset: the same counts each time show that
      // nothing of ours piles up on the device.
      const std::string held = KestrunProcess::LastLine(log, "Renderer: reset to ");
      if (!held.empty()) std::printf("%s", held.c_str());
    }
    ++rounds;
    at.push_back(now());
    kb.push_back(PrivateKB(game.Process()));
    ASSERT_GT(kb.back(), 0.0);
    SoakHeapFigures figures;
    if (heaps && probe.Read(figures)) {
      crtKB.push_back(double(figures.CrtBytes) / 1024.0);
      crtBlocks.push_back(double(figures.CrtBlocks));
      otherKB.push_back(double(figures.OtherBytes) / 1024.0);
      globalKB.push_back(double(figures.GlobalBytes) / 1024.0);
      crtCommittedKB.push_back(double(figures.CrtCommitted) / 1024.0);
      committedKB.push_back(double(figures.OtherCommitted) / 1024.0);
    }
    std::printf("round %d at %.2f min: private %.0f kB, runtime heap %.0f kB in %.0f blocks, "
                "other heaps %.0f kB (ours through GlobalAlloc %+.1f kB); committed: runtime heap "
                "%.0f kB, other heaps %.0f kB\n",
                rounds, at.back(), kb.back(), crtKB.empty() ? 0.0 : crtKB.back(),
                crtBlocks.empty() ? 0.0 : crtBlocks.back(), otherKB.empty() ? 0.0 : otherKB.back(),
                globalKB.empty() ? 0.0 : globalKB.back(),
                crtCommittedKB.empty() ? 0.0 : crtCommittedKB.back(),
                committedKB.empty() ? 0.0 : committedKB.back());
    std::fflush(stdout);
  }
  ASSERT_GE(at.size(), 3u) << "hardly a round was played" << LogTail(log);
  std::printf("%d rounds in %.1f minutes, %d resize pairs, %d Alt+Enter pairs\n", rounds,
              minutes, resizePairs, switchPairs);
  const double slope = MedianSlopeFrom(at, kb, warmup);
  Report("mix soak, private memory", at, kb, "minute", Slope(at, kb));
  std::printf("after %.1f minutes of warm-up: private %.1f kB per minute (%.1f through every "
              "reading)", warmup, slope, SlopeFrom(at, kb, warmup));
  if (crtKB.size() == at.size())
    std::printf(", runtime heap %.1f kB and %.1f blocks per minute, other heaps %.1f kB per "
                "minute (ours through GlobalAlloc %.1f); committed: runtime heap %.1f kB, other "
                "heaps %.1f kB per minute",
                SlopeFrom(at, crtKB, warmup), SlopeFrom(at, crtBlocks, warmup),
                SlopeFrom(at, otherKB, warmup), SlopeFrom(at, globalKB, warmup),
                SlopeFrom(at, crtCommittedKB, warmup), SlopeFrom(at, committedKB, warmup));
  std::printf("\n");
  if (crtKB.size() == at.size()) {
    Report("mix soak, runtime heap", at, crtKB, "minute", Slope(at, crtKB));
    Report("mix soak, other heaps", at, otherKB, "minute", Slope(at, otherKB));
  }
  EXPECT_LT(slope, EnvNumber("KESTRUN_SOAK_MIX_SLOPE_KB", 4096.0));
  EXPECT_TRUE(game.PressUntilExit("Escape")) << LogTail(log);
}
