// The text menu: selection, highlight fade and drawing.
#include "game/TextMenu.h"

#include <algorithm>

#include "foundation/Log.h"
#include "framework/AppAssets.h"
#include "game/GameServices.h"
#include "game/GUIFrame.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XFont.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

// Keeps one selected line in a vertical list and shows it by brightness. Update fades the
// highlights first and reads the keys afterwards, so a new selection starts to brighten on the
// next call. Draw changes nothing and takes its greys from Highlight, so the picture follows the
// fade and not Selected itself.
void TextMenu::Update(float seconds) {
  const int count = static_cast<int>(Items.size());
  if (Selected == -1 && count > 0) Selected = 0;
  for (int i = 0; i < count; ++i) {
    float& h = Items[i].Highlight;
    h = i == Selected ? std::min(1.0f, h + seconds * 10.0f) : std::max(0.0f, h - seconds * 10.0f);
  }
  if (count == 0) return;
  XInputDevice* input = GameServices::Input();
  if (!input) return;
  const int before = Selected;
  if (input->IsKeyPressed(ScanCode::Up) || GameServices::IsActionPressed(ACTION_MOVE_UP)) {
    // Adding count keeps the value from going negative: with 3 items, Up on item 0 gives (0 - 1 +
    // 3) % 3 = 2.
    Selected = (Selected - 1 + count) % count;
    GameServices::PlaySound("Menu");
  }
  if (input->IsKeyPressed(ScanCode::Down) || GameServices::IsActionPressed(ACTION_MOVE_DOWN)) {
    Selected = (Selected + 1) % count;
    GameServices::PlaySound("Menu");
  }
  if (Selected != before) DebugLog("TextMenu: %s selected", Items[Selected].Text.c_str());
}

void TextMenu::Draw(XRenderer* renderer) const {
  if (!renderer) return;
  DrawGUIFrame(renderer, Left, Top, (Right - Left) / 32, (Bottom - Top) / 32);
  XFont* font = NorvikApp::Font("GUI");
  if (!font) return;
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  const int count = static_cast<int>(Items.size());
  const int lineHeight = font->TextHeight("Ay") + 10;
  // The gap of 10 below the last line is not visible, so it is added back before centring.
  int y = Top + ((Bottom - Top) + 10 - count * lineHeight) / 2;
  for (const tMenuItem& item : Items) {
    const uint32_t grey = static_cast<uint32_t>(item.Highlight * 255.0f);
    // Repeats the grey in all three colour bytes under full alpha: 127 (0x7F) gives 0xFF7F7F7F.
    const uint32_t colour = 0xFF000000u + grey * 0x10101u;
    const int x = Left + ((Right - Left) - font->TextLength(item.Text.c_str())) / 2;
    renderer->RenderText(font, x, y, item.Text.c_str(), colour, 0.0f);
    y += lineHeight;
  }
}
