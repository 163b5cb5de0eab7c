// The closing screen.
#include "GSDone.h"

#include "application/GameStateManager.h"
#include "foundation/EventQueue.h"
#include "foundation/Log.h"
#include "framework/CloneFactory.h"
#include "framework/AppAssets.h"
#include "game/GameKeys.h"
#include "game/GameServices.h"
#include "game/LevelMesh.h"
#include "game/TitleBackdrop.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XFont.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

namespace {
// Draws the closing texts over a still level and waits for a key that leads back to the main menu.
// Init loads the backdrop that Render draws first, with the bands and the text lines on top of it.
// Update only posts the state change; the event queue carries it onward.
const ClassRegistration<CGSDone> kRegistration(CCloneFactory::Instance(), "GSDone");

const uint32_t kWhite = 0xFFFFFFFF;

// A section that is not found leaves its band out, and the rest of the screen is still drawn.
void Band(XRenderer* renderer, const char* name, int y, int height) {
  XTextureSection section;
  if (NorvikApp::Section(name, section))
    renderer->RenderSection2d(0, y, &section, kWhite, 800, height, -1, 0.0f);
}
}  // namespace

ICloneAble* CGSDone::Create() { return kRegistration.Create(); }

ICloneAble* CGSDone::Clone() const { return kRegistration.Clone(*this); }

void CGSDone::Init() {
  TitleBackdrop::Load(m_Backdrop);
  DebugLog("CGSDone::Init closing screen");
}

void CGSDone::Update(float seconds) {
  // Without a manager this check is skipped and the keys are read regardless.
  if (GetManager() && GetManager()->GetTopActiveState() != this) return;
  XInputDevice* input = GameServices::Input();
  if (!input) return;
  if (input->IsKeyPressed(ScanCode::Escape) || GameKeys::ConfirmPressed(input))
    EventQueue::Instance()->PostTextEvent("App.ChangeState", "GSMenu", 0, 0, 0, 0);
}

void CGSDone::Render(XRenderer* renderer) {
  if (!renderer) return;
  LevelMesh::Render(m_Backdrop, renderer);
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  // The three bands join without a gap: 60 to 92, 92 to 220 and 220 to 252.
  Band(renderer, "GUI.T", 60, 32);
  Band(renderer, "GUI.M", 92, 128);
  Band(renderer, "GUI.B", 220, 32);
  DrawCentredText(renderer, 95, "WELL DONE, that's all for now!");
  DrawCentredText(renderer, 140, "That's all folks, hope you liked it!");
  DrawCentredText(renderer, 195, "BTW, there's an editor, press E in the main menu");
}

void CGSDone::DrawCentredText(XRenderer* renderer, int y, const std::string& text) {
  XFont* font = NorvikApp::Font("GUI");
  if (!renderer || !font) return;
  // A text 300 pixels long starts at x = 250; one longer than 800 gets a negative start and runs
  // over both edges.
  renderer->RenderText(font, (800 - font->TextLength(text.c_str())) / 2, y, text.c_str(), kWhite,
                       0.0f);
}
