// GUIProgressBar: value and maximum, and the bar drawn solid or as tiled image pieces.
#include "gui/widgets/ProgressBar.h"

#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XTexture.h"

namespace {

// Keeps a value between 0 and a maximum and draws the matching share of the client width from the
// left. SetMax and SetValue hold the value at or below the maximum and raise OET_PROGRESS_CHANGED
// only when it changes. Drawing goes from DisplayClient to DisplayBar, which reads that state
// without changing it and fills the share with one quad or with repeated copies of the bar
// section.
const ClassRegistration<GUIProgressBar> kRegistration(GUIComponentDisplayer::Instance(),
                                                     "GUI.ProgressBar");

}  // namespace

namespace GUI {

AbstractProgressBar::AbstractProgressBar() : GUIComponent(0, 0, 0, 0, 0) {
  SetName("ProgressBar");
  RecalcClientRect();
}

void AbstractProgressBar::SetMax(uint32_t max) {
  m_MaxValue = max;
  // Lowering the maximum to 50 pulls a value of 80 down to 50 and tells the listeners; raising it
  // leaves the value alone.
  if (m_Value > max) {
    m_Value = max;
    RaiseGlobalEvent(OET_PROGRESS_CHANGED, static_cast<intptr_t>(m_Value));
  }
}

void AbstractProgressBar::SetValue(uint32_t value) {
  if (value > m_MaxValue) value = m_MaxValue;
  if (value == m_Value) return;
  m_Value = value;
  RaiseGlobalEvent(OET_PROGRESS_CHANGED, static_cast<intptr_t>(value));
}

}  // namespace GUI

GUIProgressBar::GUIProgressBar() = default;

ICloneAble* GUIProgressBar::Clone() const { return kRegistration.Clone(*this); }

void GUIProgressBar::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (displayer && displayer->GetRenderer()) DisplayBar(displayer->GetRenderer(), x, y);
}

void GUIProgressBar::DisplayBar(XRenderer* renderer, int32_t x, int32_t y) {
  if (!renderer) return;
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  if (m_MaxValue == 0) return;
  const int32_t width = m_ClientRect.right - m_ClientRect.left;
  const int32_t height = m_ClientRect.bottom - m_ClientRect.top;
  if (width <= 0) return;
  // The product is formed in 64 bits before dividing and rounds down: width 100, value 50 and
  // maximum 80 give 62 pixels.
  const int32_t d = static_cast<int32_t>(static_cast<int64_t>(width) * m_Value / m_MaxValue);
  if (d <= 0) return;
  const uint32_t colour = m_Colours[GUI_COLOR_BTNFACE];
  const int32_t w = m_BarSection.Width;
  if (w <= 0) {
    renderer->SetTexture(0, nullptr);
    renderer->RenderQuad2d(x, y, d, height, colour, 0, 0, 0, 0.0f);
    return;
  }
  int32_t k = 0;
  // With d at 62 and a section 25 wide, two whole pieces are drawn, k ends at 2 and 12 pixels
  // remain.
  for (; (k + 1) * w <= d; ++k)
    renderer->RenderSection2d(x + k * w, y, &m_BarSection, colour, m_BarSection.Width,
                              m_BarSection.Height, static_cast<int>(m_BarSection.Flags), 0.0f);
  const int32_t rest = d - k * w;
  if (rest <= 0) return;
  // The last piece shows only the left part of the picture, not a squeezed whole one.
  XTextureSection piece = m_BarSection;
  piece.Width = rest;
  const XTexture* texture = piece.Texture;
  if (texture && texture->Width > 0 && texture->Height > 0) {
    // The copied coordinates still span the full picture, so they are derived again: X 40 and rest
    // 12 on a texture 128 wide give U from 40/128 to 52/128.
    piece.U0 = static_cast<float>(piece.X) / static_cast<float>(texture->Width);
    piece.U1 = static_cast<float>(piece.X + rest) / static_cast<float>(texture->Width);
    piece.V0 = static_cast<float>(piece.Y) / static_cast<float>(texture->Height);
    piece.V1 = static_cast<float>(piece.Y + piece.Height) / static_cast<float>(texture->Height);
  }
  renderer->RenderSection2d(x + k * w, y, &piece, colour, piece.Width, piece.Height,
                            static_cast<int>(piece.Flags), 0.0f);
}
