// The smallest program on the framework: a CNorvikApp whose start is the plug-in start, run
// by the start-up tests as a player would start the game.
#include <algorithm>

#include "application/AppGUI.h"
#include "application/GameState.h"
#include "application/NorvikApp.h"
#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponent.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"

namespace {

// With the argument "/gui" the program pushes the state "GSProbe" through the state events:
// its screen holds the GUI document "Notice", and the state draws a green square of its own
// through the screen's custom drawing.
const char* const kGUIArgument = "/gui";
const uint32_t kProbeSquare = 0xFF00FF00;

class ProbeState : public GUIGameState<XRenderer> {
 public:
  ICloneAble* Clone() const override { return new ProbeState(*this); }
  void Init() override {
    auto* app = CNorvikApp::GetApp();
    GUIComponent* screen = GetScreen();
    if (!app || !screen) return;
    GUI::Loader& loader = app->GetAppGUI().GetLoader();
    // Added to its parent, the tree takes its texts, tooltips and the defaults.
    if (GUI::Component* notice = loader.CreateComponent("Notice")) screen->Add(notice);
  }
  void Render(XRenderer* renderer) override {
    renderer->SetRenderMode(XRenderer::RM_COLORED);
    renderer->RenderQuad2d(40, 40, 80, 80, kProbeSquare, 0, 0, 0, 0.0f);
  }

  static ICloneAble* Make() { return new ProbeState(); }
};

CloneFactoryRegistration g_ProbeRegistration(CCloneFactory::Instance(), "GSProbe", &ProbeState::Make);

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
    if (!InitPlugins()) return false;
    // As the game does: the stack hears the GUI root's output events.
    GUIComponentDisplayer::Instance()->AddListener(&GetAppGUI().GetStateManager());
    if (std::find(arguments.begin(), arguments.end(), kGUIArgument) != arguments.end())
      GUIGameState<XRenderer>::PushState("GSProbe");
    return true;
  }
  void UpdateFrame(float seconds) override { GUIComponentDisplayer::Instance()->Update(seconds); }
  void Display(XRenderer* renderer) override {
    // So a test can tell that the loop runs rather than wait a while.
    if (++m_Frames == 3) DebugLog("StartupApp: frames drawn");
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
  int m_Frames = 0;
};

StartupApp g_App;

}  // namespace
