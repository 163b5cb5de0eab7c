// GUIPullIn: placement against an edge, the slide in and out, and the caption strip.
#include "gui/widgets/PullIn.h"

#include <algorithm>

#include "WidgetUtil.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"

namespace {

// Holds a panel against one edge of its root's client area, with a caption strip left showing
// while it is closed. The edge bits of the style pick the branch throughout: 0 is the bottom, 1
// the top, 2 the left and the rest the right. Place sets the starting position when the panel
// joins a parent, and Update then slides it by hover unless the open style holds it.
// RecalcClientRect takes the strip out of the client rectangle and GetStripRect finds it again for
// drawing, so both must agree on its side.
const ClassRegistration<GUIPullIn> kRegistration(GUIComponentDisplayer::Instance(), "PullIn");

}  // namespace

AbstractPullIn::AbstractPullIn() : GUIComponent(std::string()) {
  SetName("PullIn");
  m_Style = 0;
  AbstractPullIn::RecalcClientRect();
  m_Colours[GUI_COLOR_BACKGROUND] = GUIComponentDisplayer::Instance()->GetColor(GUI_COLOR_BTNFACE) | 0xFF000000u;
  m_ColourSet[GUI_COLOR_BACKGROUND] = true;
}

void AbstractPullIn::SetCaptionSize(int32_t size) {
  m_CaptionSize = size;
  RecalcClientRect();
}

void AbstractPullIn::RecalcClientRect() {
  // The base works out the rectangle first and the caption is then taken off the side that stays
  // in view: for edge 0 with a caption of 20, a top of 2 becomes 22.
  GUIComponent::RecalcClientRect();
  switch (m_Style & PULLIN_STYLE_EDGE) {
    case 0: m_ClientRect.top += m_CaptionSize; break;
    case 1: m_ClientRect.bottom -= m_CaptionSize; break;
    case 2: m_ClientRect.right -= m_CaptionSize; break;
    default: m_ClientRect.left += m_CaptionSize; break;
  }
}

// The strip lies just outside the client rectangle. For edges 1 and 2 it starts where the client
// area ends, so a bottom of 90 and a caption of 20 give 90 to 110; for the others it starts right
// after the panel's border.
GUI::tRect AbstractPullIn::GetStripRect() const {
  const GUI::tRect& c = m_ClientRect;
  auto* self = const_cast<AbstractPullIn*>(this);
  switch (m_Style & PULLIN_STYLE_EDGE) {
    case 0: {
      const int32_t top = self->GetEdgeHeight(1);
      return GUI::tRect{c.left, top, c.right, top + m_CaptionSize};
    }
    case 1: return GUI::tRect{c.left, c.bottom, c.right, c.bottom + m_CaptionSize};
    case 2: return GUI::tRect{c.right, c.top, c.right + m_CaptionSize, c.bottom};
    default: {
      const int32_t left = self->GetEdgeWidth(3);
      return GUI::tRect{left, c.top, left + m_CaptionSize, c.bottom};
    }
  }
}

void AbstractPullIn::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  GUIComponent::ParseXML(element, environment);
  if (!element || !element->HasAttribute("CaptionSize")) return;
  const int64_t size = StringToInt(element->GetAttribute("CaptionSize"));
  if (size < 0 || size > 0xFFFF)
    DebugLog("PullIn::ParseXML CaptionSize (%s) out of range", element->GetAttribute("CaptionSize").c_str());
  // A size out of range is logged but still used after clamping: -5 becomes 0 and 70000 becomes
  // 65535. Clamping in 64 bits comes before the cast, so the narrowing cannot wrap.
  SetCaptionSize(static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(size, 0xFFFF))));
}

void AbstractPullIn::Place() {
  GUI::tRect screen;
  GetScreenRect(screen);
  const int32_t px = screen.left;
  const int32_t py = screen.top;
  const GUI::tRect& area = GetRoot()->GetClientArea();
  const int32_t L = area.left, T = area.top, R = area.right, B = area.bottom;
  m_SlideProgress = 0.0f;
  int32_t x = px, y = py;
  const bool open = (m_Style & PULLIN_STYLE_OPEN) != 0;
  switch (m_Style & PULLIN_STYLE_EDGE) {
    // Only the axis across the edge changes. In a root area 600 high, a panel of height 200 with a
    // caption of 20 gets y 400 open and 580 closed at the bottom, or 0 and -180 at the top.
    case 0: y = open ? B - m_Height - T : B - m_CaptionSize - T; break;
    case 1: y = open ? 0 : m_CaptionSize - m_Height; break;
    case 2: x = open ? 0 : m_CaptionSize - m_Width; break;
    default: x = open ? R - m_Width - L : R - m_CaptionSize - L; break;
  }
  SetPosition(x, y);
}

bool AbstractPullIn::ProcessEvent(const GUI::ComponentEvent& e) {
  if (WidgetUtil::IgnoresEvents(*this)) return false;
  // Place measures against the root's client area, so it waits until the panel has a parent.
  if (e.Type == CET_ADDED_TO_PARENT) Place();
  return GUIComponent::ProcessEvent(e);
}

void AbstractPullIn::Update(float dt) {
  if (!m_Parent || (m_Style & PULLIN_STYLE_OPEN)) return;
  GUI::ComponentContainer* root = GetRoot();
  if (root->IsBlockedByModal(this)) return;
  GUI::tRect screen;
  GetScreenRect(screen);
  const int32_t px = screen.left;
  const int32_t py = screen.top;
  const GUI::tRect& area = root->GetClientArea();
  const int32_t L = area.left, T = area.top, R = area.right, B = area.bottom;
  GUI::Component* hoverChild = root->GetHoverChild();
  const bool inside = IsMouseInside();
  // With no hovered component and the mouse outside, the panel stops where it is, even half way.
  // It retracts only while some component not related to it is hovered.
  if (!hoverChild && !inside) return;
  const bool hovered = inside || (hoverChild && hoverChild->IsRelated(this));
  const float height = static_cast<float>(m_Height);
  const float caption = static_cast<float>(m_CaptionSize);
  switch (m_Style & PULLIN_STYLE_EDGE) {
    case 0: {
      const int32_t openY = B - m_Height - T;
      const int32_t closedY = B - m_CaptionSize - T;
      if (hovered && py > openY) {
        // If the next step would reach or pass the end, the exact end position is set. Height 200,
        // caption 20, speed 320 and dt 0.125 give steps of 40, so the fifth one lands on 180
        // instead of 200.
        if (m_ExtendSpeed * dt >= height - caption - m_SlideProgress) {
          m_SlideProgress = height - caption;
          SetPosition(px, openY);
        } else {
          m_SlideProgress += m_ExtendSpeed * dt;
          // The progress keeps the fraction that the whole pixel position drops, so steps below
          // one pixel still add up.
          SetPosition(px, closedY - static_cast<int32_t>(m_SlideProgress));
        }
      } else if (!hovered && py < closedY) {
        if (m_SlideProgress <= m_RetractSpeed * dt) {
          m_SlideProgress = 0.0f;
          SetPosition(px, closedY);
        } else {
          m_SlideProgress -= m_RetractSpeed * dt;
          SetPosition(px, closedY - static_cast<int32_t>(m_SlideProgress));
        }
      }
      break;
    }
    case 1: {
      const int32_t closedY = m_CaptionSize - m_Height;
      if (hovered && py < 0) {
        if (m_ExtendSpeed * dt >= height - caption - m_SlideProgress) {
          m_SlideProgress = height - caption;
          SetPosition(px, 0);
        } else {
          m_SlideProgress += m_ExtendSpeed * dt;
          // At progress 40, with height 200 and caption 20, the top lies at -140; the full
          // progress of 180 would bring it to 0.
          SetPosition(px, static_cast<int32_t>(caption + m_SlideProgress - height));
        }
      } else if (!hovered && py > closedY) {
        if (m_SlideProgress <= m_RetractSpeed * dt) {
          m_SlideProgress = 0.0f;
          SetPosition(px, closedY);
        } else {
          m_SlideProgress -= m_RetractSpeed * dt;
          SetPosition(px, static_cast<int32_t>(caption + m_SlideProgress - height));
        }
      }
      break;
    }
    case 2: {
      const float closedX = static_cast<float>(m_CaptionSize - m_Width);
      if (hovered && px < 0) {
        // The side edges move a position rather than a distance, and the limit is built into the
        // step: from -10 a step of 40 stops at 0.
        m_SlidePosition = std::min(m_SlidePosition + m_ExtendSpeed * dt, 0.0f);
      } else if (!hovered && static_cast<float>(px) > closedX) {
        m_SlidePosition = std::max(m_SlidePosition - m_RetractSpeed * dt, closedX);
      } else {
        // Nothing to move, so the break leaves the switch before SetPosition is reached.
        break;
      }
      SetPosition(static_cast<int32_t>(m_SlidePosition), py);
      break;
    }
    default: {
      // Mirrors the left edge: in an area 800 wide, width 200 and caption 20 put x at 600 open and
      // 780 closed, so opening subtracts and retracting adds.
      const float openX = static_cast<float>(R - m_Width - L);
      const float closedX = static_cast<float>(R - m_CaptionSize - L);
      if (hovered && static_cast<float>(px) > openX) {
        m_SlidePosition = std::max(m_SlidePosition - m_ExtendSpeed * dt, openX);
      } else if (!hovered && static_cast<float>(px) < closedX) {
        m_SlidePosition = std::min(m_SlidePosition + m_RetractSpeed * dt, closedX);
      } else {
        break;
      }
      SetPosition(static_cast<int32_t>(m_SlidePosition), py);
      break;
    }
  }
}

GUIPullIn::GUIPullIn() {
  m_Edge |= EDGE_RAISED;
  // The base constructor worked out the client rectangle before the raised edge was set, so it is
  // worked out again.
  RecalcClientRect();
}

ICloneAble* GUIPullIn::Clone() const { return kRegistration.Clone(*this); }

void GUIPullIn::DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (renderer) {
    GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
    GUI::tRect strip = GetStripRect();
    int32_t sx = strip.left + x, sy = strip.top + y;
    int32_t sw = strip.right - strip.left, sh = strip.bottom - strip.top;
    // The quad takes the strip shifted by x and y and converted to the screen, while DrawText
    // below gets the unconverted strip with x and y passed apart.
    displayer->VirtualToScreenRect(sx, sy, sw, sh);
    const uint32_t left = root->GetColor(2);
    const uint32_t right = root->GetColor(26);
    renderer->SetTexture(0, nullptr);
    renderer->RenderQuad2d(sx, sy, sw, sh, left, right, left, right, 0.0f);
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), TXA_HCENTER | TXA_VCENTER, root->GetColor(9),
                        &strip);
  }
  // The base draws after the strip and so paints over it where they overlap; it is called even
  // without a renderer.
  GUIComponent::DisplayOnPage(displayer, x, y);
}
