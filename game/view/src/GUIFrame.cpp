// The painters of the game's GUI frames, from the nine "GUI.*" sections.
#include "game/GUIFrame.h"

#include "framework/AppAssets.h"
#include "interfaces/XRenderer.h"

namespace {

// Assembles frames from corner pieces at fixed places and edge pieces stretched between them. Both
// painters draw through one helper that skips a section it can't find, and neither sets a render
// mode, so that is left to the caller.
const uint32_t kWhite = 0xFFFFFFFF;

// width or height 0 keeps the section's own size.
void Piece(XRenderer* renderer, const char* name, int x, int y, int width, int height) {
  XTextureSection section;
  if (!NorvikApp::Section(name, section)) return;
  if (width == 0) width = section.Width;
  if (height == 0) height = section.Height;
  renderer->RenderSection2d(x, y, &section, kWhite, width, height, -1, 0.0f);
}

}  // namespace

void DrawGUIFrame(XRenderer* renderer, int x, int y, int w, int h) {
  if (!renderer) return;
  // Left edge of the last column: x = 100 and w = 5 give 228, and that column ends at 260.
  const int right = x + w * 32 - 32;
  const int bottom = y + h * 32 - 32;
  Piece(renderer, "GUI.TL", x, y, 32, 32);
  Piece(renderer, "GUI.TR", right, y, 32, 32);
  Piece(renderer, "GUI.BL", x, bottom, 32, 32);
  Piece(renderer, "GUI.BR", right, bottom, 32, 32);
  // With two tiles the corners already meet. The stretched width would be 0, which Piece takes as
  // the section's own size, so the edge would be painted over the corners.
  if (w > 2) {
    Piece(renderer, "GUI.T", x + 32, y, w * 32 - 64, 32);
    Piece(renderer, "GUI.B", x + 32, bottom, w * 32 - 64, 32);
  }
  if (h > 2) {
    Piece(renderer, "GUI.L", x, y + 32, 32, h * 32 - 64);
    Piece(renderer, "GUI.R", right, y + 32, 32, h * 32 - 64);
    if (w > 2) Piece(renderer, "GUI.M", x + 32, y + 32, w * 32 - 64, h * 32 - 64);
  }
}

void DrawGUIFrameSmall(XRenderer* renderer, int x, int y, int w) {
  if (!renderer) return;
  const int right = x + w * 16 - 16;
  Piece(renderer, "GUI.TL", x, y, 0, 0);
  Piece(renderer, "GUI.TR", right, y, 0, 0);
  Piece(renderer, "GUI.BL", x, y + 16, 0, 0);
  Piece(renderer, "GUI.BR", right, y + 16, 0, 0);
  if (w > 2) {
    Piece(renderer, "GUI.T", x + 16, y, w * 16 - 32, 16);
    Piece(renderer, "GUI.B", x + 16, y + 16, w * 16 - 32, 16);
  }
}
