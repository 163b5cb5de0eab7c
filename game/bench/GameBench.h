// What the game's benchmarks share: one pass of the game's main loop as the game runs it,
// and the renderer plug-in started on a bench window the way the game sets it up.
#pragma once

#include <cstdio>

#include "application/AppGUI.h"
#include "foundation/Environment.h"
#include "foundation/Database.h"
#include "foundation/EventQueue.h"
#include "framework/AppAssets.h"
#include "framework/Framework.h"
#include "game/Kestrun.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"
#include "testsupport/BenchWindow.h"

namespace GameBench {

constexpr float kStep = 1.0f / 60.0f;

// One pass of the game's main loop at a fixed step: input, the states, the application's
// frame, the event queue, and the frame drawn and presented as the game draws it.
inline void Frame(Kestrun& app) {
  TestSupport::PumpMessages();
  if (XInputDevice* input = app.GetInput()) input->Update(kStep);
  app.GetGUI()->UpdateStates(kStep);
  app.UpdateFrame(kStep);
  app.UpdateTilesetAnimations(kStep);
  EventQueue::Instance()->ProcessEvents();
  XRenderer* renderer = app.GetRenderer();
  if (!renderer->BeginScene()) return;
  app.Display(renderer);
  renderer->EndScene();
  app.Present();
}

// Milliseconds a pass, over frames passes.
inline double TimeFrames(Kestrun& app, int frames) {
  const double start = TestSupport::NowMs();
  for (int i = 0; i < frames; ++i) Frame(app);
  return (TestSupport::NowMs() - start) / frames;
}

// The game's asset project from the working folder (dist/) with its text base and
// animations, kept while the benchmark runs; false (and a line printed) when it is not there.
struct Assets {
  Zor::Database::Database texts;
  tAnimationList animations;
  bool Load() {
    if (!AppAssets::LoadProject("Kestrun.assetproject", true, "")) {
      std::printf("bench: Kestrun.assetproject not loaded (run from dist/)\n");
      return false;
    }
    AppAssets::LoadAssets(texts, animations);
    return true;
  }
};

// Pentarch.dll loaded, registered as "Renderer" and started on window without vertical
// sync, with the game's lights and material; null (and a line printed) when it cannot be.
inline XRenderer* StartRenderer(Zor::IEnvironment* registry, HWND window, int width, int height,
                                HMODULE& dll) {
  auto* renderer = static_cast<XRenderer*>(
      Zor::Gamebase::Framework::LoadPluginOfKind("Pentarch.dll", PLUGIN_RENDERER, dll));
  if (!renderer) {
    std::printf("bench: Pentarch.dll not loaded\n");
    return nullptr;
  }
  registry->SetService("Renderer", renderer);
  if (!renderer->Initialize(width, height, 32, window, false, registry)) {
    std::printf("bench: the renderer did not start\n");
    return nullptr;
  }
  renderer->SetVSync(false);
  Kestrun::SetupRenderer(renderer);
  return renderer;
}

}  // namespace GameBench
