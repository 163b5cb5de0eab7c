// CrowdBench: levels crowded with units, played through the play state with the real
// renderer. For each crowd it writes a generated level to data/crowdbench.dat, loads it as
// a test play would, plays frames and prints the update and draw milliseconds per frame,
// then the time the play state takes to go away. Run it from dist/ under Wine; an optional
// argument caps the seconds spent on each measurement (default 20), a second one keeps only
// the crowds whose names contain it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Database.h"
#include "foundation/Environment.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "framework/AppAssets.h"
#include "framework/Framework.h"
#include "GSGame.h"
#include "game/Kestrun.h"
#include "game/KestrunRules.h"
#include "game/Level.h"
#include "interfaces/PluginKind.h"
#include "interfaces/XRenderer.h"
#include "testsupport/BenchWindow.h"
#include "GameBench.h"

namespace {

constexpr int kFrames = 60;
constexpr int kWidth = 640, kHeight = 480;
constexpr const char* kLevelName = "crowdbench";


struct Crowd {
  const char* name;
  int width, height;
  const char* unit;       // in every cell but the player's
  const char* parameter;  // the unit's parameter (a guard's patrol)
};

// A grass floor under every cell with the crowd's unit on it. The player stands in the
// middle on a tower of seven tiles: guards below it never see it (the elevation is too
// steep), so the level is never restarted by a capture while it is measured.
void WriteLevel(KestrunRules& rules, const Crowd& crowd) {
  const tLevelTile floor = rules.GetTileTypes().at("Floor.Grass");
  Level level;
  level.Resize(crowd.width, crowd.height);
  level.Title = crowd.name;
  level.NextLevel = "done";
  const int px = crowd.width / 2, py = crowd.height / 2;
  for (int y = 0; y < crowd.height; ++y) {
    for (int x = 0; x < crowd.width; ++x) {
      TileStack& stack = *level.GetStack(x, y);
      const bool tower = x == px && y == py && std::string(crowd.unit) != "player";
      stack.assign(tower ? 7 : 1, floor);
      stack.back().UnitType = tower ? "player" : crowd.unit;
      stack.back().UnitParameter = tower ? "" : crowd.parameter;
    }
  }
  level.Save(kLevelName);
}

struct Timing {
  double total = 0;
  int frames = 0;
  double PerFrame() const { return frames ? total / frames : 0; }
};

void Measure(XRenderer* renderer, KestrunRules& rules, const Crowd& crowd, double budget) {
  WriteLevel(rules, crowd);
  auto* game = new CGSGame();
  game->GetParams()["level"] = kLevelName;
  double start = TestSupport::NowMs();
  game->Init();
  const double load = TestSupport::NowMs() - start;
  const int objects = int(game->GetLevel().Objects.size());
  const bool player = game->GetLevel().Player != nullptr;

  // A level starts with a half-second camera turn during which play waits: skip it.
  game->Update(0.5f);

  // Play without drawing first, then drawing without play, each for up to kFrames frames
  // within the budget: a frame of one does not eat the other's budget.
  Timing update, draw;
  double began = TestSupport::NowMs();
  for (int i = 0; i < kFrames && TestSupport::NowMs() - began < budget; ++i) {
    TestSupport::PumpMessages();
    start = TestSupport::NowMs();
    game->Update(1.0f / 60.0f);
    update.total += TestSupport::NowMs() - start;
    ++update.frames;
  }
  began = TestSupport::NowMs();
  for (int i = 0; i < kFrames && TestSupport::NowMs() - began < budget; ++i) {
    TestSupport::PumpMessages();
    if (!renderer->BeginScene()) continue;
    renderer->Clear(true, true);
    start = TestSupport::NowMs();
    game->Render(renderer);
    draw.total += TestSupport::NowMs() - start;
    ++draw.frames;
    renderer->EndScene();
    renderer->Present(nullptr, nullptr);
  }

  start = TestSupport::NowMs();
  game->Exit();
  delete game;
  const double teardown = TestSupport::NowMs() - start;
  // Closing the program: the frame that reads the key, then the state going away.
  const double close = update.PerFrame() + draw.PerFrame() + teardown;

  std::printf("%-22s %3d x %3d, %6d objects%s: load %8.1f ms | update %9.2f ms/frame (%d frames) | "
              "draw %9.2f ms/frame (%d frames) | teardown %8.1f ms | close %9.1f ms\n",
              crowd.name, crowd.width, crowd.height, objects, player ? "" : " (no player!)", load,
              update.PerFrame(), update.frames, draw.PerFrame(), draw.frames, teardown, close);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double budget = (argc > 1 ? std::atof(argv[1]) : 20.0) * 1000.0;
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  GameBench::Assets assets;
  if (!assets.Load()) return 1;

  HWND window = TestSupport::CreateBenchWindow("CrowdBench", kWidth, kHeight);
  HMODULE dll = nullptr;
  XRenderer* renderer = GameBench::StartRenderer(registry, window, kWidth, kHeight, dll);
  if (!renderer) return 1;
  KestrunRules rules;
  rules.RegisterGameTypes();

  const Crowd crowds[] = {
      {"players 64x64", 64, 64, "player", ""},
      {"players 256x256", 256, 256, "player", ""},
      {"trinkets 256x256", 256, 256, "trinket", ""},
      {"guards 256x256", 256, 256, "guard", ""},
      {"walking guards 256x256", 256, 256, "guard", "ESWN"},
  };
  const std::string only = argc > 2 ? argv[2] : "";
  for (const Crowd& crowd : crowds)
    if (std::string(crowd.name).find(only) != std::string::npos)
      Measure(renderer, rules, crowd, budget);

  DeleteFileW(Win::Util::NormalizePath(AppPath("data/%s.dat", kLevelName)).c_str());
  registry->RemoveService("Renderer");
  renderer->Release();
  FreeLibrary(dll);
  DestroyWindow(window);
  return 0;
}
