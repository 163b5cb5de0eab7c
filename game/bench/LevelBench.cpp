// KestrunBench: the cost of a level with the real renderer. Loads the largest level of
// data/ (or the one named on the command line), builds its mesh, and plays it for a few
// hundred frames, beside the same number of empty frames. Run it from dist/ under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Database.h"
#include "foundation/Environment.h"
#include "foundation/Paths.h"
#include "framework/AppAssets.h"
#include "framework/Framework.h"
#include "game/GSGame.h"
#include "game/Kestrun.h"
#include "game/KestrunRules.h"
#include "game/Level.h"
#include "game/LevelMesh.h"
#include "interfaces/PluginKind.h"
#include "interfaces/XRenderer.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWidth = 640, kHeight = 480;

// Milliseconds of the engine's high-resolution clock.
double Now() { return GetTime(4) * 1000.0; }

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The level of data/ with the most tiles.
std::string LargestLevel(int& tiles) {
  std::string best;
  tiles = -1;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(AppPath("data\\*.dat").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return best;
  do {
    std::string name = found.cFileName;
    name = name.substr(0, name.size() - 4);
    Level level;
    level.Load(name);
    int count = 0;
    for (const TileStack& stack : level.Cells) count += int(stack.size());
    if (count > tiles) tiles = count, best = name;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return best;
}

HWND CreateBenchWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KestrunBench";
  RegisterClassA(&windowClass);
  RECT r = {0, 0, kWidth, kHeight};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowA("KestrunBench", "KestrunBench", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  Pump();
  return window;
}

// Milliseconds per frame over kFrames frames of draw (and, for play, update first).
template <class Draw>
double TimeFrames(XRenderer* renderer, Draw draw) {
  const double start = Now();
  for (int i = 0; i < kFrames; ++i) {
    Pump();
    if (!renderer->BeginScene()) continue;
    renderer->Clear(true, true);
    draw();
    renderer->EndScene();
    renderer->Present(nullptr, nullptr);
  }
  return (Now() - start) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  if (!AppAssets::LoadProject("Kestrun.assetproject", true, "")) {
    std::printf("bench: Kestrun.assetproject not loaded (run from dist/)\n");
    return 1;
  }
  Zor::Database::Database texts;
  tAnimationList animations;
  AppAssets::LoadAssets(texts, animations);

  HWND window = CreateBenchWindow();
  HMODULE dll = nullptr;
  auto* renderer = static_cast<XRenderer*>(
      Zor::Gamebase::Framework::LoadPluginOfKind("Pentarch.dll", PLUGIN_RENDERER, dll));
  if (!renderer) {
    std::printf("bench: Pentarch.dll not loaded\n");
    return 1;
  }
  registry->SetService("Renderer", renderer);
  if (!renderer->Initialize(kWidth, kHeight, 32, window, false, registry)) {
    std::printf("bench: the renderer did not start\n");
    return 1;
  }
  renderer->SetVSync(false);
  Kestrun::SetupRenderer(renderer);
  KestrunRules rules;
  rules.RegisterGameTypes();

  int tiles = 0;
  const std::string name = argc > 1 ? argv[1] : LargestLevel(tiles);
  const double emptyFrame = TimeFrames(renderer, [] {});

  double loadStart = Now();
  Level probe;
  probe.Load(name);
  probe.SpawnObjects();
  LevelMesh::Build(probe);
  const double loadAndMesh = Now() - loadStart;
  const int faces = probe.MeshBuffer ? probe.MeshBuffer->GetPrimitiveCount() : 0;
  probe.Clear();

  // The same for a level without tiles: what a load costs apart from the level's size.
  loadStart = Now();
  Level empty;
  empty.Resize(1, 1);
  empty.SpawnObjects();
  LevelMesh::Build(empty);
  const double emptyLoadAndMesh = Now() - loadStart;

  // The play state as a test play of that level: loading, mesh, camera, banners.
  auto* game = new CGSGame();
  game->GetParams()["level"] = name;
  loadStart = Now();
  game->Init();
  const double stateLoad = Now() - loadStart;
  if (!game->GetLevel().Player) {
    std::printf("bench: level %s has no player\n", name.c_str());
    return 1;
  }
  const double playFrame = TimeFrames(renderer, [&] {
    game->Update(1.0f / 60.0f);
    game->Render(renderer);
  });
  const double emptyAgain = TimeFrames(renderer, [] {});

  std::printf("level %s: %d x %d, %d tiles, %d triangles, %d objects\n", name.c_str(),
              game->GetLevel().Width, game->GetLevel().Height, tiles, faces,
              int(game->GetLevel().Objects.size()));
  std::printf("load + mesh build: %.2f ms (play state load: %.2f ms); empty level: %.3f ms\n",
              loadAndMesh, stateLoad, emptyLoadAndMesh);
  std::printf("play frame: %.3f ms over %d frames\n", playFrame, kFrames);
  std::printf("empty frame: %.3f ms before, %.3f ms after\n", emptyFrame, emptyAgain);

  delete game;
  registry->RemoveService("Renderer");
  renderer->Release();
  FreeLibrary(dll);
  DestroyWindow(window);
  return 0;
}
