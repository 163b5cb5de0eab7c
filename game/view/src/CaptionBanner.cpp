// The caption banner: its geometry, its slide along the chain and its drawing.
#include "game/CaptionBanner.h"

#include "framework/AppAssets.h"
#include "game/GUIFrame.h"
#include "interfaces/XFont.h"
#include "interfaces/XRenderer.h"

namespace {

// Fixes a banner's size when it is constructed and afterwards changes only its left edge. Both
// constructors measure the text in the "GUI" font; Update then advances the chain and turns its
// value into m_CurrentX, where frame and text are drawn. Draw hands a single banner to DrawApart,
// which sets the render mode before the frames and again before the texts, so a part called on its
// own draws in whatever mode is current.
const uint32_t kWhite = 0xFFFFFFFF;
const float kSlideSeconds = 0.5f;

int TextLength(const std::string& text) {
  // Without the font the width counts as 0, so a plain banner still gets a frame of two units, 64
  // or 128 pixels.
  XFont* font = NorvikApp::Font("GUI");
  return font ? font->TextLength(text.c_str()) : 0;
}

}  // namespace

CaptionBanner::CaptionBanner(const std::string& text, const std::string& icon, int x)
    : m_Text(text),
      m_X(x),
      m_Y(6),
      m_Big(true),
      m_RightAligned(true),
      m_TextWidth(2 * TextLength(text)),
      m_BoxWidth(192),
      m_CurrentX(x),
      m_Icon(icon) {}

CaptionBanner::CaptionBanner(const std::string& text, int y, bool animated, bool big, int x,
                             float holdSeconds)
    : m_Text(text), m_Y(y), m_Animated(animated), m_Big(big) {
  m_TextWidth = TextLength(text) * (big ? 2 : 1);
  const int unit = big ? 64 : 32;
  // Rounds the text down to whole units and adds two, so the frame painters' divisions by 32 and
  // 16 leave no remainder. A small text of 100 pixels gives 100 + 64 - 4 = 160, an inset of 30
  // and, when centred, x = 320.
  m_BoxWidth = m_TextWidth + 2 * unit - (m_TextWidth % unit);
  m_X = x == Centred ? (ScreenWidth - m_BoxWidth) / 2 : x;
  m_Inset = (m_BoxWidth - m_TextWidth) / 2;
  const float target = static_cast<float>(m_X);
  // Each step starts where the one before it ends: from the right screen edge to the target, the
  // hold, then to minus the box width, where the last pixel column has left the screen.
  m_Chain.Add(0, 0, new math::Iterator::SlowingIterator(ScreenWidth, target, kSlideSeconds));
  m_Chain.Add(0, 0, new math::Iterator::NullIterator(target, holdSeconds));
  m_Chain.Add(0, 0,
              new math::Iterator::AcceleratingIterator(target, static_cast<float>(-m_BoxWidth),
                                                       kSlideSeconds));
  // A sliding banner starts just off the right edge, so a Draw before the first Update doesn't
  // show it at its resting place.
  m_CurrentX = animated ? ScreenWidth : m_X;
}

void CaptionBanner::Update(float seconds) {
  if (!m_Animated) return;
  m_Chain.Advance(seconds, m_Position);
  m_CurrentX = static_cast<int>(m_Chain.Value(m_Position));
}

bool CaptionBanner::IsFinished() const {
  if (!m_Animated) return false;
  return m_Chain.Count() == 0 || m_Position.Index >= m_Chain.Count();
}

void CaptionBanner::Draw(XRenderer* renderer) const { DrawApart(renderer, {this}); }

void CaptionBanner::DrawApart(XRenderer* renderer,
                              std::initializer_list<const CaptionBanner*> banners) {
  if (!renderer) return;
  renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  for (const CaptionBanner* banner : banners)
    if (banner) banner->DrawFrame(renderer);
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  for (const CaptionBanner* banner : banners)
    if (banner) banner->DrawCaption(renderer);
  for (const CaptionBanner* banner : banners)
    if (banner) banner->DrawIcon(renderer);
}

void CaptionBanner::DrawFrame(XRenderer* renderer) const {
  if (!renderer) return;
  if (m_Big)
    DrawGUIFrame(renderer, m_CurrentX, m_Y, m_BoxWidth / 32, 2);
  else
    DrawGUIFrameSmall(renderer, m_CurrentX, m_Y, m_BoxWidth / 16);
}

void CaptionBanner::DrawCaption(XRenderer* renderer) const {
  if (!renderer) return;
  XFont* font = NorvikApp::Font("GUI");
  if (font) {
    // The text ends 10 pixels inside the box: 60 pixels of text in a 192-pixel box start at 122
    // and end at 182. Text wider than 182 pixels would start left of the frame.
    if (m_RightAligned)
      renderer->RenderTextScaled(font, m_CurrentX - 10 + m_BoxWidth - m_TextWidth, m_Y + 8,
                                 m_Text.c_str(), 2.0f, 2.0f, kWhite, kWhite, kWhite, kWhite, 0.0f);
    else if (m_Big)
      renderer->RenderTextScaled(font, m_CurrentX + m_Inset, m_Y + 5, m_Text.c_str(), 2.0f, 2.0f,
                                 kWhite, kWhite, kWhite, kWhite, 0.0f);
    else
      renderer->RenderText(font, m_CurrentX + m_Inset, m_Y + 4, m_Text.c_str(), kWhite, 0.0f);
  }
}

void CaptionBanner::DrawIcon(XRenderer* renderer) const {
  if (!renderer) return;
  XTextureSection icon;
  // Placed by m_X, not m_CurrentX; the two are equal here because only the static counter
  // constructor sets an icon.
  if (!m_Icon.empty() && NorvikApp::Section(m_Icon, icon))
    renderer->RenderSection2d(m_X, m_Y, &icon, kWhite, icon.Width * 2, icon.Height * 2, -1, 0.0f);
}
