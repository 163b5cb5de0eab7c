// The push button's pressing, tracking and clicking, and its drawing.
#include "gui/widgets/Button.h"

#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/ScanCodes.h"
#include "interfaces/XRenderer.h"

#include "WidgetUtil.h"

using WidgetUtil::IsSectionPresent;

// Turns mouse and key input into pushed, released and clicked events, and paints the button to
// match. ProcessEvent keeps the state in m_Style: PUSHED is whether the button is down now,
// TRACKING that a mouse press on it is still held, so dragging off lifts it and dragging back
// pushes it again. Clicks from mouse and keys alike go through Activate, whose CET_ACTIVATE comes
// back to ProcessEvent and raises OET_CLICKED there. The capture taken on a press is given back on
// the release. DisplayClient reads the same state, and may change the edge while drawing.
template <class Base>
AbstractButton<Base>::AbstractButton(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id)
    : Base(x, y, width, height, id) {
  this->SetName("Button");
  m_Flags |= CFT_TAB_STOP;
  m_Style = 0;
  this->m_TextAlignment = TXA_HCENTER | TXA_VCENTER;
  this->SetColour(GUI_COLOR_BACKGROUND,
                  GUIComponentDisplayer::Instance()->GetColor(GUI_COLOR_BTNFACE) | 0xFF000000u, true);
  this->RecalcClientRect();
}

template <class Base>
bool AbstractButton<Base>::IsPushed() {
  return (m_Style & BUTTON_STYLE_PUSHED) != 0;
}

template <class Base>
bool AbstractButton<Base>::TakesKeys() {
  return this->IsVisible() && this->IsUsable();
}

// Delivers an event instead of raising OET_CLICKED directly, so a CET_ACTIVATE delivered from
// elsewhere makes the same click.
template <class Base>
void AbstractButton<Base>::Activate() {
  GUI::ComponentContainer::DeliverEvent(this, GUI::ComponentEvent(CET_ACTIVATE));
}

template <class Base>
bool AbstractButton<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  const bool ready = this->IsUsable() && this->IsVisible();
  switch (e.Type) {
    case CET_MOUSE_ENTER:
      if (e.Flags & 1)
        m_Style &= ~BUTTON_STYLE_HOVER;
      else
        m_Style |= BUTTON_STYLE_HOVER;
      // The pointer came back during a held press. A push made with the space bar sets no TRACKING
      // and is not resumed here.
      if ((m_Style & BUTTON_STYLE_TRACKING) && ready && !IsPushed()) {
        this->RaiseGlobalEvent(OET_PUSHED, m_UserData);
        m_Style |= BUTTON_STYLE_PUSHED | BUTTON_STYLE_HOVER | BUTTON_STYLE_TRACKING;
      }
      break;
    case CET_MOUSE_LEAVE:
      if (IsPushed()) {
        this->RaiseGlobalEvent(OET_RELEASED, m_UserData);
        // TRACKING stays set, or CET_MOUSE_ENTER could not push the button again.
        m_Style &= ~BUTTON_STYLE_PUSHED;
      }
      break;
    case CET_LBUTTON_DOWN:
    case CET_NC_LBUTTON_DOWN:
      if (ready && !IsPushed()) {
        this->RaiseGlobalEvent(OET_PUSHED, m_UserData);
        m_Style |= BUTTON_STYLE_PUSHED | BUTTON_STYLE_TRACKING;
        // With the capture the release arrives here even when the pointer is outside the button by
        // then.
        this->GetRoot()->SetCapture(this);
      }
      break;
    case CET_LBUTTON_UP:
    case CET_NC_LBUTTON_UP:
      // The capture goes also when the button was disabled or hidden while held, or all
      // mouse input would stay with it.
      if (this->GetCapture() == this) this->GetRoot()->ReleaseCapture();
      if (ready && IsPushed()) {
        if (this->IsMouseInside())
          Activate();
        else
          this->RaiseGlobalEvent(OET_RELEASED, m_UserData);
      }
      // Cleared after the events above, and also when the button was disabled or hidden meanwhile;
      // in that case the press ends without an event.
      m_Style &= ~(BUTTON_STYLE_PUSHED | BUTTON_STYLE_TRACKING);
      break;
    case CET_KEY_DOWN:
      if (!TakesKeys()) break;
      if (e.Key == ScanCode::Space) {
        // Further key-down events of a held space bar raise no second OET_PUSHED.
        if (!IsPushed()) {
          this->RaiseGlobalEvent(OET_PUSHED, m_UserData);
          m_Style |= BUTTON_STYLE_PUSHED;
        }
      } else if (e.Key == ScanCode::Return || e.Key == ScanCode::PadEnter) {
        // Return clicks on key down and never sets PUSHED; space clicks on key up.
        Activate();
      }
      break;
    case CET_KEY_UP:
      if (TakesKeys() && e.Key == ScanCode::Space && IsPushed()) {
        Activate();
        m_Style &= ~(BUTTON_STYLE_PUSHED | BUTTON_STYLE_TRACKING);
      }
      break;
    case CET_STYLE_CHANGED:
      if (m_Style & BUTTON_STYLE_FLAT) this->ModifyEdge(0, EDGE_SUNKEN | EDGE_THIN | EDGE_RAISED);
      break;
    case CET_ACTIVATE:
      this->RaiseGlobalEvent(OET_CLICKED, m_UserData);
      break;
    default: break;
  }
  return Base::ProcessEvent(e);
}

// The member templates are defined in this source file, so another Base needs its own
// instantiation here to link.
template class AbstractButton<GUIComponent>;

// --- GUIButton ---------------------------------------------------------------------------

namespace {
// The lambda supplies the constructor's arguments: a prototype of 20 by 20 at the origin with id
// 0.
const ClassRegistration<GUIButton> kRegistration(GUIComponentDisplayer::Instance(), "Button",
    [] { return new GUIButton(0, 0, 20, 20, 0); });
}  // namespace

GUIButton::GUIButton(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id)
    : AbstractButton<GUIComponent>(x, y, width, height, id) {
  SetColour(GUI_COLOR_HIGHLIGHTTEXT, GetColour(GUI_COLOR_WINDOWTEXT), false);
  if (!(m_Style & BUTTON_STYLE_FLAT)) ModifyEdge(EDGE_RAISED, 0);
}

ICloneAble* GUIButton::Create() { return kRegistration.Create(); }

ICloneAble* GUIButton::Clone() const { return kRegistration.Clone(*this); }

void GUIButton::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  if (!displayer) return;
  const bool pushed = IsPushed();
  if (!(m_Style & BUTTON_STYLE_FLAT) && !(m_Edge & EDGE_THIN)) {
    // Only a real change: each ModifyEdge sends an event and sizes the button again.
    const uint32_t want = pushed ? EDGE_SUNKEN : EDGE_RAISED;
    const uint32_t other = pushed ? EDGE_RAISED : EDGE_SUNKEN;
    // Both bits are compared at once. Pushed with only EDGE_RAISED set, the masked value is
    // EDGE_RAISED, not EDGE_SUNKEN, so the edge is swapped; on the next draw they match and
    // nothing is sent.
    if ((m_Edge & (want | other)) != want) ModifyEdge(want, other);
  }

  const bool disabled = !IsUsable();
  const XTextureSection normal = GetCustomSection(CUSTOM_SECTION_BUTTON);
  const XTextureSection grey = GetCustomSection(CUSTOM_SECTION_BUTTON_DISABLED);
  // A disabled button without a grey section falls through to the normal one.
  if (disabled && IsSectionPresent(grey)) {
    displayer->DrawSection(x, y, grey, 0xFFFFFFFFu);
  } else if (IsSectionPresent(normal)) {
    const XTextureSection over = GetCustomSection(CUSTOM_SECTION_BUTTON_MOUSE_OVER);
    const XTextureSection down = GetCustomSection(CUSTOM_SECTION_BUTTON_PUSHED);
    const XTextureSection* chosen = &normal;
    // The hover and pushed pictures count only as a pair; with one missing, the normal section
    // serves all states.
    if (IsSectionPresent(over) && IsSectionPresent(down)) {
      if (pushed)
        chosen = &down;
      else if (IsMouseInside())
        chosen = &over;
    }
    displayer->DrawSection(x, y, *chosen, 0xFFFFFFFFu);
  }

  if (m_Font) {
    GUI::tRect area;
    GetClientRect(area);
    if (pushed) {
      // Both sides move by the same offset, so the text shifts without being squeezed: 0 to 20
      // with an offset of 1 becomes 1 to 21.
      area.left += m_PushOffsetX;
      area.right += m_PushOffsetX;
      area.top += m_PushOffsetY;
      area.bottom += m_PushOffsetY;
    }
    uint32_t colour = GetColour(GUI_COLOR_BTNTEXT);
    if (disabled)
      colour = GetColour(GUI_COLOR_GRAYTEXT);
    else if (IsMouseInside() || (m_Flags & CFT_FOCUSED))
      colour = GetColour(GUI_COLOR_BTNHIGHLIGHT);
    displayer->DrawText(m_Font, x, y, m_Caption.c_str(), TXA_HCENTER | TXA_VCENTER, colour, &area);
  }

  const XTextureSection image = GetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE);
  if (IsSectionPresent(image)) {
    if (pushed)
      displayer->DrawSection(x + 1, y + 1, image, 0xFFFFFFFFu);
    else
      displayer->DrawSection(x, y, image, 0xFFFFFFFFu);
  }

  if (m_Flags & CFT_FOCUSED) {
    GUI::tRect frame;
    GetClientRect(frame);
    frame.left += 1;
    frame.top += 1;
    frame.right -= 1;
    frame.bottom -= 1;
    // A fresh component is passed, so the focus frame does not depend on this button's own colours
    // or edge.
    GUIComponent defaults(0);
    displayer->DrawFrame(&defaults, x, y, frame);
  }
}
