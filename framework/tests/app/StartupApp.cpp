// The smallest program on the framework: a CNorvikApp whose start is the plug-in start, run
// by the start-up tests as a player would start the game.
#include <algorithm>

#include "framework/NorvikApp.h"
#include "interfaces/XRenderer.h"

namespace {

// With the argument "/marks" every frame is cleared to yellow and its top band is blue, so
// a screenshot shows both its colours and its row order.
const char* const kMarksArgument = "/marks";
const uint32_t kMarkClear = 0xFFFFFF00;
const uint32_t kMarkBand = 0xFF0000FF;
const int kMarkBandHeight = 120;

class StartupApp : public CNorvikApp {
 public:
  StartupApp() { Setup("Kestrun.assetproject", "Zor Games\\Plovenda V"); }
  bool InitInstance() override {
    const auto& arguments = GetArguments();
    m_Marks = std::find(arguments.begin(), arguments.end(), kMarksArgument) != arguments.end();
    return InitPlugins();
  }
  void UpdateFrame(float) override {}
  void Display(XRenderer* renderer) override {
    if (renderer && m_Marks)
      renderer->SetState(XRenderer::RS_CLEARCOLOR,
                         static_cast<XRenderer::eStateValue>(kMarkClear), 0);
    CNorvikApp::Display(renderer);
    if (!renderer || !m_Marks) return;
    renderer->SetRenderMode(XRenderer::RM_COLORED);
    renderer->SetState(XRenderer::RS_CULLMODE, XRenderer::RSV_CULL_NONE, 0);
    renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
    renderer->SetState(XRenderer::RS_ZENABLE, XRenderer::RSV_FALSE, 0);
    renderer->RenderQuad2d(0, 0, renderer->Width(), kMarkBandHeight, kMarkBand, 0, 0, 0, 0.0f);
  }

 private:
  bool m_Marks = false;
};

StartupApp g_App;

}  // namespace
