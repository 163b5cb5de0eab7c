// The label and the image: double clicks, the caption's and the section's drawing, and the
// image's section attribute.
#include "gui/widgets/Label.h"

#include "foundation/Log.h"
#include "foundation/Environment.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/WidgetClock.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XAsset.h"
#include "interfaces/XRenderer.h"

#include "WidgetUtil.h"

using WidgetUtil::IsSectionPresent;

// Puts a caption or a texture section on screen and reports double clicks on it. AbstractLabel
// holds the shared part: it watches bit 0 of mouse-move events to recognise a press and raises
// OET_DOUBLE_CLICKED for two that come close together. GUILabel draws the caption within its
// insets. GUIImage takes its section from SetImage() or the Image attribute, sizes itself to it
// and later fits the section to its client area.
template <class Base>
AbstractLabel<Base>::AbstractLabel(const std::string& caption) : Base(0, 0, 0, 0, 0) {
  this->SetCaption(caption);
  this->SetName("Label");
  this->m_TextAlignment = TXA_HCENTER | TXA_VCENTER;
  this->m_Edge &= ~(EDGE_SUNKEN | EDGE_RAISED);
  m_Flags = (m_Flags & ~CFT_TAB_STOP) | CFT_NO_FOCUS_ON_CLICK;
  GUI::ComponentContainer::DeliverEvent(this, GUI::ComponentEvent(CET_FLAGS_CHANGED, GUI::ToParam(this)));
  this->RecalcClientRect();
}

template <class Base>
bool AbstractLabel<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  // A deleted label, or one both hidden and disabled (itself or through an ancestor), swallows the
  // event; one that is only hidden or only disabled still goes on.
  if ((m_Flags & CFT_DELETED) ||
      (this->IsHidden() && ((m_Flags & CFT_DISABLED) || this->IsAncestorDisabled())))
    return true;
  if (e.Type == CET_MOUSE_MOVE) {
    // Only the step from clear to set counts: moves with bit 0 clear, set, set, clear, set give
    // two presses, and the repeated set goes on to the base class. A press is compared with the
    // one before it.
    if (!(e.Flags & 1)) {
      m_ClickArmed = true;
    } else if (m_ClickArmed) {
      m_ClickArmed = false;
      const uint64_t now = WidgetClock::Now();
      if (WidgetClock::IsDoubleClick(m_LastClickTime, now)) this->RaiseGlobalEvent(OET_DOUBLE_CLICKED);
      m_LastClickTime = now;
      return true;
    }
  }
  return Base::ProcessEvent(e);
}

// The member bodies live in this source file, so other files link against the instantiation made
// here; a further Base needs its own line.
template class AbstractLabel<GUIComponent>;

namespace {
const ClassRegistration<GUILabel> kLabelRegistration(GUIComponentDisplayer::Instance(), "Label",
    [] { return new GUILabel(""); });
const ClassRegistration<GUIImage> kImageRegistration(GUIComponentDisplayer::Instance(), "Image");
}  // namespace

// --- label -------------------------------------------------------------------------------

GUILabel::GUILabel(const std::string& caption) : AbstractLabel<GUIComponent>(caption) {}

ICloneAble* GUILabel::Create() { return kLabelRegistration.Create(); }

ICloneAble* GUILabel::Clone() const { return kLabelRegistration.Clone(*this); }

void GUILabel::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (!displayer || !displayer->GetRenderer()) return;
  displayer->GetRenderer()->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  if (!m_Font) return;
  GUI::tRect area;
  GetClientRect(area);
  // Insets of 4 on the left and right turn a client area of 0 to 100 into 4 to 96.
  area.left += m_TextInsets.left;
  area.top += m_TextInsets.top;
  area.right -= m_TextInsets.right;
  area.bottom -= m_TextInsets.bottom;
  const uint32_t colour = GetColour(GUI_COLOR_WINDOWTEXT);
  if (m_Style & LABEL_STYLE_SCALED)
    displayer->DrawTextScaled(m_Font, x, y, m_Caption.c_str(), m_TextAlignment, colour, &area, m_TextScale);
  else
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), m_TextAlignment, colour, &area);
}

// --- image -------------------------------------------------------------------------------

GUIImage::GUIImage() : AbstractLabel<GUIComponent>("") { m_Edge |= EDGE_NO_BACKGROUND; }

ICloneAble* GUIImage::Create() { return kImageRegistration.Create(); }

ICloneAble* GUIImage::Clone() const { return kImageRegistration.Clone(*this); }

void GUIImage::SetImage(const XTextureSection& section) {
  // With 1 or 3 in the low two flag bits the sides swap: a 64 by 32 section gives a 32 by 64
  // component.
  const bool turned = (section.Flags & 3) == 1 || (section.Flags & 3) == 3;
  const int32_t w = turned ? section.Height : section.Width;
  const int32_t h = turned ? section.Width : section.Height;
  SetSize(w, h);
  // The client area is asked for at the same size as well, because DisplayClient() fits the
  // section to m_ClientRect and not to the outer size.
  GUI::ComponentEvent client(CET_SET_CLIENT_SIZE);
  client.Position = GUI::tPoint{w, h};
  GUI::ComponentContainer::DeliverEvent(this, client);
  m_ImageSection = section;
}

void GUIImage::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  AbstractLabel<GUIComponent>::ParseXML(element, environment);
  if (!element) return;
  const std::string name = element->GetAttribute("Image");
  auto* loader = environment
                     ? Trevane::Asset::AssetLoaderOf(environment)
                     : nullptr;
  if (!loader || name.empty()) return;
  Trevane::Asset::XAsset* asset = loader->GetAsset(Trevane::Asset::AT_IMAGESECTION, name.c_str());
  const auto* section = asset ? static_cast<const XTextureSection*>(asset->Get("Section")) : nullptr;
  if (!section) {
    DebugError("GUIImage::ParseXML Section (%s) not found", name.c_str());
    return;
  }
  SetImage(*section);
}

void GUIImage::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (!displayer || !displayer->GetRenderer()) return;
  displayer->GetRenderer()->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  if (!IsSectionPresent(m_ImageSection)) return;
  const int32_t W = m_ClientRect.right - m_ClientRect.left;
  const int32_t H = m_ClientRect.bottom - m_ClientRect.top;
  const uint32_t colour = GetColour(GUI_COLOR_BTNFACE);
  const uint32_t turn = m_ImageSection.Flags & 3;
  // SetImage() swapped the sides for a turned section, so they are swapped back here: a 32 by 64
  // client area draws the section as 64 by 32 and passes its flags along.
  if (turn == 1 || turn == 3)
    displayer->DrawSection(x, y, m_ImageSection, colour, H, W, static_cast<int32_t>(m_ImageSection.Flags));
  else
    displayer->DrawSection(x, y, m_ImageSection, colour, W, H, -1);
}
