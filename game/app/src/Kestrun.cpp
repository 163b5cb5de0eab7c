// The game's application class: start, lights, registries, first-run bindings and music.
#include "game/Kestrun.h"

#include "application/AppGUI.h"
#include "game/GSMenu.h"
#include "game/GameMusic.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

namespace {

// Starts the game and ties shared services to one application object. The constructor hands out
// the key bindings and the music player; InitInstance then brings up plug-ins, renderer, game
// types, bindings and menu in that order, and UpdateFrame advances the music and the GUI
// displayer. The setup helpers take their framework, input device or renderer as arguments, so
// they also work without a live Kestrun. SetFirstRunDefaults stores one of the two codes below for
// each action.
struct tDefaultBinding {
  uint32_t Action;
  int Key;          // keyboard scan code
  int Alternative;  // the code when the device has alternative keys
};

// In the order they are stored.
const tDefaultBinding kDefaultBindings[] = {
    {ACTION_MOVE_LEFT, ScanCode::Left, 219},   {ACTION_MOVE_RIGHT, ScanCode::Right, 220},
    {ACTION_MOVE_UP, ScanCode::Up, 221},       {ACTION_MOVE_DOWN, ScanCode::Down, 222},
    {ACTION_JUMP, ScanCode::LeftCtrl, 223},    {ACTION_MENU, ScanCode::Escape, 224},
    {ACTION_RESTART, ScanCode::R, 225},        {ACTION_ROTATE_LEFT, ScanCode::Key1, 226},
    {ACTION_ROTATE_RIGHT, ScanCode::Key2, 227},
};

}  // namespace

// Both lambdas ask the application at each call, so a changed Music.Volume counts from the next
// step of a fade-in.
Kestrun::Kestrun()
    : m_Music([this] { return GetMusic(); }, [this] { return GetInt("Music.Volume"); }),
      m_Bindings(*this) {
  GameServices::SetKeyBindings(&m_Bindings);
  // PlayMusic finds the live application itself, so the player outlives this object.
  GameMusic::SetPlayer([](const std::string& name) { PlayMusic(name); });
  Setup("Kestrun.assetproject", "Zor Games\\Plovenda V");
}

// m_Bindings is destroyed after this body, so the shared pointer is cleared while its target still
// exists.
Kestrun::~Kestrun() { GameServices::SetKeyBindings(nullptr); }

// The cast also gives null when the live application is a CNorvikApp of another class.
Kestrun* Kestrun::GetKestrun() { return dynamic_cast<Kestrun*>(CNorvikApp::GetApp()); }

bool Kestrun::InitInstance() {
  SetLayoutDisplayMode(*this);
  // Whatever size the window takes, the screens keep their 800 x 600 layout, scaled to it.
  GetAppGUI().SetLayoutSize(800, 600);
  // A failure ends the start before any state is pushed.
  if (!InitPlugins()) return false;
  SetupLoadedAssets();
  SetupRenderer(m_Renderer);
  GUIComponentDisplayer::Instance()->AddListener(&GetAppGUI().GetStateManager());
  RegisterGameTypes();
  SetFirstRunDefaults(*this, GetInput());
  // Pushed last, so the menu opens with the renderer set up, the game types registered and the
  // keys bound.
  GetAppGUI().GetStateManager().PushState(new CGSMenu());
  return true;
}

void Kestrun::ExitInstance() {
  if (Zor::Gamebase::IAppGUI* gui = GetGUI()) gui->PopAllStates();
}

void Kestrun::UpdateFrame(float elapsedSeconds) {
  m_Music.Update(elapsedSeconds);
  GUIComponentDisplayer::Instance()->Update(elapsedSeconds);
}

bool Kestrun::ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) {
  return CNorvikApp::ProcessEvent(event);
}

void Kestrun::OnRendererSwitched(XRenderer* renderer) { SetupRenderer(renderer); }

void Kestrun::PlayMusic(const std::string& name) {
  if (Kestrun* app = GetKestrun()) app->m_Music.Play(name);
}

bool Kestrun::SetFirstRunDefaults(Zor::Gamebase::Framework& framework, XInputDevice* input) {
  // The left key stands for the whole set: once it is bound, no other binding or volume is
  // touched.
  if (framework.GetKeyBinding(ACTION_MOVE_LEFT) != 0) return false;
  const bool alternative = input && input->HasAlternativeKeys();
  for (const tDefaultBinding& binding : kDefaultBindings) {
    // For ACTION_JUMP a device with alternative keys maps 223, another device maps LeftCtrl, and
    // without a device LeftCtrl is stored unmapped.
    const int key = alternative ? binding.Alternative : binding.Key;
    framework.SetKeyBinding(binding.Action,
                            static_cast<uint32_t>(input ? input->MapKey(key) : key));
  }
  framework.SetInt("FX.Volume", 100);
  framework.SetInt("Music.Volume", 80);
  return true;
}

bool Kestrun::SetLayoutDisplayMode(Zor::Gamebase::Framework& framework) {
  Zor::RenderFrame& frame = framework.GetFrame();
  // FullScreen is not part of the test, so a usable mode keeps its own setting.
  if (IsUsableDisplayMode(frame.Width, frame.Height, frame.Format)) return false;
  frame.Width = 800;
  frame.Height = 600;
  frame.Format = Zor::Graphic::IF_R5G6B5;
  frame.FullScreen = false;
  return true;
}

void Kestrun::SetupRenderer(XRenderer* renderer) {
  if (!renderer) return;
  renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_LINEAR, 0);
  renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_LINEAR, 0);

  tLight light = {};
  light.Type = LIGHT_DIRECTIONAL;
  light.Diffuse = 0xFFC0C0C0;
  light.Ambient = 0xFF101010;
  light.Direction[0] = 0.75f;
  light.Direction[1] = -0.75f;
  light.Direction[2] = -2.0f;
  renderer->SetLight(0, &light);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 0);

  // Starts from a fresh tLight, so nothing carries over from light 0. This light points exactly
  // the opposite way, with weaker diffuse (0x10 against 0xC0) and stronger ambient (0x70 against
  // 0x10).
  light = tLight();
  light.Type = LIGHT_DIRECTIONAL;
  light.Diffuse = 0xFF101010;
  light.Ambient = 0xFF707070;
  light.Direction[0] = -0.75f;
  light.Direction[1] = 0.75f;
  light.Direction[2] = 2.0f;
  renderer->SetLight(1, &light);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1);

  tMaterial material = {};
  material.Ambient = 0xFF404040;
  renderer->SetMaterial(&material);
  // RS_AMBIENT takes the colour itself in place of a state code.
  renderer->SetState(XRenderer::RS_AMBIENT, static_cast<XRenderer::eStateValue>(0xFF404040u), 0);
}
