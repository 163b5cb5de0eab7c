// The check box and the radio button: toggling, the radio group, and their drawing.
#include "gui/widgets/CheckBox.h"

#include <algorithm>

#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/XRenderer.h"

#include "WidgetUtil.h"

using WidgetUtil::IsSectionPresent;

namespace {

// Draws and runs the two toggling widgets, the radio button being built on the check box and
// sharing its CHECKED and PUSHED bits in m_Style. The check box is pushed on button down and
// toggles on button up, unless the pointer left in between. The radio button works from mouse
// moves instead: a move with the button held pushes it, the next one without it selects it and
// unchecks its siblings. OET_CLICKED follows the state change in both, so its handlers see the new
// state. Each DisplayClient uses the skin sections when both are present and otherwise falls back
// to DrawPlainBox.
bool IsGone(const GUI::Component& c) {
  return !c.IsVisible() || !c.IsUsable();
}

// The fallback box of both widgets: a filled square and, when checked, a cross.
void DrawPlainBox(GUIComponentDisplayer* displayer, int32_t left, int32_t top, int32_t size,
                  uint32_t fill, bool checked, uint32_t crossColour) {
  // The quad below is drawn straight through the renderer, so colour mode and an empty texture
  // slot must be set first. Callers that draw a textured section afterwards have to set their own
  // mode again.
  XRenderer* renderer = displayer->GetRenderer();
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  renderer->SetTexture(0, nullptr);
  int32_t x = left, y = top, w = size, h = size;
  // Converts the four values in place for RenderQuad2d. The cross further down starts again from
  // left and top, since DrawLineScaled is given virtual coordinates.
  displayer->VirtualToScreenRect(x, y, w, h);
  renderer->RenderQuad2d(x, y, w, h, fill, fill, fill, fill, 0.0f);
  if (!checked) return;
  // The last pixel inside the box: with size 16 the cross runs from 0 to 15.
  const int32_t last = size - 1;
  displayer->DrawLineScaled(GUI::tPoint{left, top}, GUI::tPoint{left + last, top + last}, crossColour);
  displayer->DrawLineScaled(GUI::tPoint{left + last, top}, GUI::tPoint{left, top + last}, crossColour);
}

}  // namespace

// --- check box ---------------------------------------------------------------------------

template <class Base>
AbstractCheckBox<Base>::AbstractCheckBox() : Base(0, 0, 0, 0, 0) {
  this->SetName("CheckBox");
  m_Flags |= CFT_TAB_STOP;
  m_Style = 0;
  this->m_TextAlignment = TXA_LEFT | TXA_VCENTER;
  this->RecalcClientRect();
}

template <class Base>
bool AbstractCheckBox<Base>::IsChecked() {
  return (m_Style & CHECKBOX_STYLE_CHECKED) != 0;
}

template <class Base>
bool AbstractCheckBox<Base>::IsPushed() {
  return (m_Style & CHECKBOX_STYLE_PUSHED) != 0;
}

// Changes this one button and raises no OET_CLICKED itself. The early return keeps a call that
// changes nothing from sending a style change, which the radio group relies on when it unchecks
// all siblings.
template <class Base>
void AbstractCheckBox<Base>::SetChecked(bool checked) {
  if (checked == IsChecked()) return;
  if (checked)
    this->ModifyStyle(CHECKBOX_STYLE_CHECKED, 0);
  else
    this->ModifyStyle(0, CHECKBOX_STYLE_CHECKED);
}

// Ends a press without toggling. As PUSHED is gone, a button up that comes later does nothing, and
// coming back with the button held does not resume the press.
template <class Base>
void AbstractCheckBox<Base>::ReleaseOnLeave() {
  if (!IsPushed()) return;
  this->RaiseGlobalEvent(OET_RELEASED, 0);
  m_Style &= ~CHECKBOX_STYLE_PUSHED;
}

template <class Base>
bool AbstractCheckBox<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  switch (e.Type) {
    case CET_MOUSE_LEAVE: ReleaseOnLeave(); break;
    case CET_LBUTTON_DOWN:
      // Swallowed before the base handler sees it, and no push begins.
      if (IsGone(*this)) return true;
      if (!IsPushed()) {
        this->RaiseGlobalEvent(OET_PUSHED, 0);
        m_Style |= CHECKBOX_STYLE_PUSHED;
      }
      break;
    case CET_LBUTTON_UP:
      if (IsPushed()) {
        // Toggled before the event is raised, so its parameter is the new state: 1 for checked, 0
        // for unchecked.
        m_Style ^= CHECKBOX_STYLE_CHECKED;
        m_Style &= ~CHECKBOX_STYLE_PUSHED;
        this->RaiseGlobalEvent(OET_CLICKED, IsChecked() ? 1 : 0);
      }
      break;
    default: break;
  }
  return Base::ProcessEvent(e);
}

// The definitions above are visible only in this source file; a different Base must be
// instantiated here too.
template class AbstractCheckBox<GUIComponent>;

namespace {
// The string given here is separate from the component name set by the constructor, which is
// spelled "CheckBox".
const ClassRegistration<GUICheckBox> kCheckBoxRegistration(
    GUIComponentDisplayer::Instance(), "Checkbox");
const ClassRegistration<GUIRadioButton> kRadioRegistration(
    GUIComponentDisplayer::Instance(), "RadioButton");
}  // namespace

ICloneAble* GUICheckBox::Create() { return kCheckBoxRegistration.Create(); }

ICloneAble* GUICheckBox::Clone() const { return kCheckBoxRegistration.Clone(*this); }

void GUICheckBox::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (!displayer || !displayer->GetRenderer()) return;
  const int32_t H = m_Height;
  const XTextureSection unchecked = GetCustomSection(CUSTOM_SECTION_CHECKBOX_UNCHECKED);
  const XTextureSection checked = GetCustomSection(CUSTOM_SECTION_CHECKBOX_CHECKED);
  // Both sections are needed; with only one of them the plain box is drawn for both states.
  const bool skinned = IsSectionPresent(unchecked) && IsSectionPresent(checked);
  // A box of no size for a check box lower than 4 pixels, never a negative one.
  int32_t b = std::max(0, std::min(H - 4, 20));
  // The skin sets the box size, whatever the height of the widget. Without one, a height of 20
  // gives b = 16 and a margin of 2, and a height of 30 gives b = 20 and a margin of 5.
  if (skinned) b = checked.Height;
  const bool boxRight = (m_Style & CHECKBOX_STYLE_BOX_RIGHT) != 0;
  const int32_t clientW = m_ClientRect.right - m_ClientRect.left;
  const int32_t clientH = m_ClientRect.bottom - m_ClientRect.top;

  if (m_Font) {
    const int32_t width = clientW - (H - b) / 2 - b - 2;
    // With H = 20 and b = 16 the box covers 2 to 18 and the text begins at 22, four pixels after
    // it. With the box on the right the text begins at 0.
    const int32_t left = boxRight ? 0 : 4 + (H - b) / 2 + b;
    const GUI::tRect area{left, 0, left + width, clientH};
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), m_TextAlignment,
                        GetColour(GUI_COLOR_WINDOWTEXT), &area);
  }

  int32_t boxLeft = x + (H - b) / 2;
  if (boxRight) boxLeft += m_Width - b - (skinned ? checked.Width : 0);
  const int32_t boxTop = y + (H - b) / 2;
  if (skinned) {
    displayer->GetRenderer()->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
    displayer->DrawSection(boxLeft, boxTop, IsChecked() ? checked : unchecked, 0xFFFFFFFFu);
    return;
  }
  // Drawn without its cross: the edge comes next, and the mark, a section or two lines, must lie
  // on top of both. The fill changes while the box is pushed.
  DrawPlainBox(displayer, boxLeft, boxTop, b, GetColour(IsPushed() ? GUI_COLOR_BTNFACE : 5), false, 0);
  displayer->DrawEdge(this, EDGE_SUNKEN, GUI::tRect{boxLeft, boxTop, boxLeft + b, boxTop + b}, false);
  if (!IsChecked()) return;
  const XTextureSection mark = GetCustomSection(CUSTOM_SECTION_CHECKBOX_CHECK);
  if (IsSectionPresent(mark)) {
    // DrawPlainBox left the renderer in colour mode.
    displayer->GetRenderer()->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
    // Centred on the widget's height by the mark's own height, not the box's: H = 20 and a mark of
    // 12 put it at y + 4.
    displayer->DrawSection(boxLeft, y + (H - mark.Height) / 2, mark, 0xFFFFFFFFu);
  } else {
    const uint32_t ink = GetColour(GUI_COLOR_WINDOWTEXT);
    displayer->DrawLineScaled(GUI::tPoint{boxLeft, boxTop}, GUI::tPoint{boxLeft + b - 1, boxTop + b - 1}, ink);
    displayer->DrawLineScaled(GUI::tPoint{boxLeft + b - 1, boxTop}, GUI::tPoint{boxLeft, boxTop + b - 1}, ink);
  }
}

// --- radio button ------------------------------------------------------------------------

template <class Base>
AbstractRadioButton<Base>::AbstractRadioButton() {
  // Replaces the name the check box constructor gave. ProcessEvent finds the group by this name,
  // so a radio button renamed later is no longer unchecked by its siblings.
  this->SetName("RadioButton");
  this->SetPosition(0, 0);
  this->SetSize(20, 20);
  this->m_TextAlignment = TXA_HCENTER | TXA_VCENTER;
  this->RecalcClientRect();
}

template <class Base>
bool AbstractRadioButton<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  if (IsGone(*this)) return true;
  switch (e.Type) {
    case CET_MOUSE_LEAVE: this->ReleaseOnLeave(); break;
    case CET_MOUSE_MOVE:
      if (!this->IsMouseInside()) break;
      // Bit 0 of Flags tells that the button is held. A press begun elsewhere and dragged in
      // pushes this one as well.
      if (e.Flags & 1) {
        if (!this->IsPushed()) {
          this->RaiseGlobalEvent(OET_PUSHED, 0);
          m_Style |= CHECKBOX_STYLE_PUSHED;
        }
      } else if (this->IsPushed()) {
        m_Style &= ~CHECKBOX_STYLE_PUSHED;
        // Choosing the selected button again only ends the push: it is never unchecked by a click
        // and raises no event.
        if (!this->IsChecked()) {
          m_Style |= CHECKBOX_STYLE_CHECKED;
          // The group is every radio button of the same parent. The list is copied: a
          // sibling's style change may run handlers that change the children.
          if (GUI::ComponentContainer* parent = this->GetParent()) {
            const std::vector<GUI::Component*> siblings = parent->GetChildren();
            for (GUI::Component* k : siblings) {
              if (k == this || k->GetName() != "RadioButton") continue;
              // The name alone does not prove the type, hence the cast. SetChecked returns at once
              // for siblings that are already unchecked.
              if (auto* radio = dynamic_cast<AbstractRadioButton*>(k)) radio->SetChecked(false);
            }
          }
          // Raised last, when the siblings are already unchecked.
          this->RaiseGlobalEvent(OET_CLICKED, 1);
        }
      }
      break;
    default: break;
  }
  // The GUI::Component handler, not the check box's.
  return Base::ProcessEvent(e);
}

template class AbstractRadioButton<GUIComponent>;

GUIRadioButton::GUIRadioButton() { SetColour(GUI_COLOR_WINDOWTEXT, 0xFF000000u, true); }

ICloneAble* GUIRadioButton::Create() { return kRadioRegistration.Create(); }

ICloneAble* GUIRadioButton::Clone() const { return kRadioRegistration.Clone(*this); }

void GUIRadioButton::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (!displayer || !displayer->GetRenderer()) return;
  const int32_t clientW = m_ClientRect.right - m_ClientRect.left;
  const int32_t clientH = m_ClientRect.bottom - m_ClientRect.top;
  const XTextureSection unchecked = GetCustomSection(CUSTOM_SECTION_RADIO_UNCHECKED);
  const XTextureSection checked = GetCustomSection(CUSTOM_SECTION_RADIO_CHECKED);
  const bool skinned = IsSectionPresent(unchecked) && IsSectionPresent(checked);
  // The plain box fills the client height, at most 20 pixels and never negative.
  int32_t c = std::max(0, std::min(clientH, 20));
  if (skinned) c = checked.Height;

  if (m_Font) {
    // A client height of 30 gives c = 20 and a margin of 5, so the box ends at 25 and the text
    // begins at 29.
    const GUI::tRect area{4 + c + (clientH - c) / 2, 0, clientW + 2, clientH};
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), TXA_LEFT | TXA_VCENTER,
                        GetColour(GUI_COLOR_WINDOWTEXT), &area);
  }
  if (skinned) {
    displayer->GetRenderer()->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
    displayer->DrawSection(x + (m_Height - c) / 2, y + (m_Height - c) / 2, IsChecked() ? checked : unchecked,
                           0xFFFFFFFFu);
    return;
  }
  // The same margin is used on the left as on top. The fill comes from the displayer's colours,
  // not this widget's, with the top byte set to FF, and the cross is left to DrawPlainBox as there
  // is no mark section here.
  DrawPlainBox(displayer, x + (clientH - c) / 2, y + (clientH - c) / 2, c,
               GUIComponentDisplayer::Instance()->GetColor(5) | 0xFF000000u, IsChecked(),
               GetColour(GUI_COLOR_WINDOWTEXT));
}
