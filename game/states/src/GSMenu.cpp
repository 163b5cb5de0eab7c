// The main menu state.
#include "game/GSMenu.h"

#include "application/GameStateManager.h"
#include "foundation/EventQueue.h"
#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "framework/AppAssets.h"
#include "game/GameKeys.h"
#include "game/GameMusic.h"
#include "game/GameServices.h"
#include "game/LevelMesh.h"
#include "game/TitleBackdrop.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

namespace {
// Made and copied under a name of their own.
const ClassRegistration<CGSMenu> kRegistration(CCloneFactory::Instance(), "GSMenu", nullptr,
                                               "GSMENU");

// The options as the menu opens them: without "Resume Game", over the menu.
const char* const kOptionsFromMenu = "GSOptions( Menu=1 )";
}  // namespace

ICloneAble* CGSMenu::Create() { return kRegistration.Create(); }

ICloneAble* CGSMenu::Clone() const { return kRegistration.Clone(*this); }

void CGSMenu::Init() {
  // Starting from an empty menu keeps a repeated Init from appending the three lines a second
  // time.
  m_Menu = TextMenu();
  m_Menu.Left = 200;
  m_Menu.Top = 400;
  m_Menu.Right = 600;
  m_Menu.Bottom = 560;
  // The order matters: Update's switch acts on the positions 0, 1 and 2 of these lines.
  m_Menu.Add("Play Game");
  m_Menu.Add("Options");
  m_Menu.Add("Quit");
  GameMusic::Play("title");
  TitleBackdrop::Load(m_Backdrop);
  m_Notice = CaptionBanner();
  const auto level = GetParams().find(LevelParam);
  const auto fault = GetParams().find(FaultParam);
  // The level parameter alone decides whether there is a notice. Without a fault parameter the
  // text falls back to "could not be read", and an empty level name gives an empty text, which
  // Render does not draw.
  if (level != GetParams().end()) {
    const std::string text =
        NoticeText(level->second, fault != GetParams().end() ? fault->second : "");
    m_Notice = CaptionBanner(text, NoticeY, false, false, CaptionBanner::Centred, 0.0f);
    DebugLog("CGSMenu: %s", text.c_str());
  }
  DebugLog("CGSMenu::Init main menu");
}

// For the level "cave" and the fault "missing" this gives: Level "cave" is missing
// (data/cave.dat). A fault it does not recognise gets the last wording, and the file is left out
// when only the player is absent.
std::string CGSMenu::NoticeText(const std::string& level, const std::string& fault) {
  if (level.empty()) return std::string();
  const std::string quoted = "Level \"" + level + "\"";
  const std::string file = " (data/" + level + ".dat)";
  if (fault == FaultMissing) return quoted + " is missing" + file;
  if (fault == FaultNoPlayer) return quoted + " has no player";
  return quoted + " could not be read" + file;
}

void CGSMenu::ChangeTo(const char* name) {
  if (!CCloneFactory::Instance()->IsRegistered(name)) {
    DebugWarning("CGSMenu: %s is not there yet", name);
    return;
  }
  ChangeState(name);
}

void CGSMenu::Update(float seconds) {
  if (GetManager() && GetManager()->GetTopActiveState() != this) return;
  XInputDevice* input = GameServices::Input();
  EventQueue* queue = EventQueue::Instance();
  // Checked first and ends the pass, so neither the letter keys nor the menu line can act along
  // with the shutdown.
  if (input && input->IsKeyPressed(ScanCode::Escape)) {
    queue->PostEvent("App.ShutDown", 0, 0, 0, 0);
    return;
  }
  if (input) {
    if (input->IsKeyPressed(ScanCode::P)) ChangeTo("GSGame");
    if (input->IsKeyPressed(ScanCode::E)) ChangeTo("GSEdit");
    if (input->IsKeyPressed(ScanCode::D)) ChangeTo("GSDone");
    // Pushed over the menu as its "Options" line does: a change would leave the options
    // alone on the stack, and their way back would empty it.
    if (input->IsKeyPressed(ScanCode::O))
      queue->PostTextEvent("App.PushState", kOptionsFromMenu, 0, 0, 0, 0);
  }
  m_Menu.Update(seconds);
  if (!input || !GameKeys::ConfirmPressed(input)) return;
  switch (m_Menu.Selected) {
    case 0: queue->PostTextEvent("App.ChangeState", "GSGame", 0, 0, 0, 0); break;
    case 1: queue->PostTextEvent("App.PushState", kOptionsFromMenu, 0, 0, 0, 0); break;
    case 2: queue->PostEvent("App.ShutDown", 0, 0, 0, 0); break;
    default: break;
  }
  GameServices::PlaySound("Menu");
}

void CGSMenu::Render(XRenderer* renderer) {
  if (!renderer) return;
  // Point filtering takes the nearest texel, so scaled graphics keep hard edges instead of being
  // blended. It is set before anything here is drawn.
  renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  // The title spans x 20 to 780 and y 100 to 227, above the notice at 340 and the menu frame at
  // 400. It is drawn before the level, so the level's mesh comes after it.
  XTextureSection title;
  if (NorvikApp::Section("Title.1", title))
    renderer->RenderSection2d(20, 100, &title, 0xFFFFFFFF, 760, 127, -1, 0.0f);
  LevelMesh::Render(m_Backdrop, renderer);
  if (!m_Notice.Text().empty()) m_Notice.Draw(renderer);
  m_Menu.Draw(renderer);
}
