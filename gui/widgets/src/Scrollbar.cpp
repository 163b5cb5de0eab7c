// The scroll bar: its arrows and slider, the mapping of slider positions to Min .. Max,
// keys and wheel, and its document attributes.
#include "gui/widgets/Scrollbar.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"

#include "WidgetUtil.h"
#include "interfaces/ScanCodes.h"

using WidgetUtil::IsSectionPresent;
using WidgetUtil::Scale;
namespace {

// Builds a scroll bar from two arrow buttons and a slider, and maps the slider's position, counted
// from zero, to values between Min and Max. Wheel, keys and arrow clicks move the slider; when the
// slider reports a position, the bar adds Min and raises OET_SCROLLED. The slider holds the
// position, while the bar holds Min, Max, step and visible area. A part can close on its own, so
// code that runs after building checks the part pointers first. GUIScrollBar adds the forwarding
// of skin sections to the parts.
int32_t Edge(int32_t width, int32_t height) { return std::min({width, height, 20}); }

}  // namespace

template <class Base, class Button, class Slider>
AbstractScrollbar<Base, Button, Slider>::AbstractScrollbar(int32_t x, int32_t y, int32_t width,
                                                           int32_t height, uint32_t style, int32_t id)
    : Base(x, y, width, height, id) {
  this->SetName("Scrollbar");
  m_Flags |= CFT_TAB_STOP;
  m_Style = style;
  this->RecalcClientRect();
  BuildParts();
}

// The copy gets new parts that report to it and not to the original. Only the slider's
// orientation, range, thumb length and position are then carried over.
template <class Base, class Button, class Slider>
AbstractScrollbar<Base, Button, Slider>::AbstractScrollbar(const AbstractScrollbar& other)
    : Base(other), m_Min(other.m_Min), m_Max(other.m_Max), m_Step(other.m_Step),
      m_VisibleArea(other.m_VisibleArea) {
  BuildParts();
  if (other.m_TrackSlider && m_TrackSlider) {
    if (other.m_TrackSlider->GetStyle() & SCROLLBAR_STYLE_HORIZONTAL)
      m_TrackSlider->ModifyStyle(SCROLLBAR_STYLE_HORIZONTAL, 0);
    m_TrackSlider->SetRange(other.m_TrackSlider->GetRange(), other.m_TrackSlider->GetThumbLength());
    m_TrackSlider->SetPosition(other.m_TrackSlider->GetPosition());
  }
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::BuildParts() {
  // Edge gives the arrow length, at most 20 and less on a small bar. A vertical bar of 16 by 200
  // has arrows 16 long and a slider of 168 between them.
  const int32_t w = m_Width, h = m_Height, e = Edge(w, h);
  if (IsHorizontal()) {
    m_DecreaseButton = new Button(0, 0, e, h, SCROLLBAR_ID_DECREASE);
    m_IncreaseButton = new Button(w - e, 0, e, h, SCROLLBAR_ID_INCREASE);
    m_TrackSlider = new Slider(e, 0, w - 2 * e, h, SCROLLBAR_STYLE_HORIZONTAL, SCROLLBAR_ID_SLIDER);
  } else {
    m_DecreaseButton = new Button(0, 0, w, e, SCROLLBAR_ID_DECREASE);
    m_IncreaseButton = new Button(0, h - e, w, e, SCROLLBAR_ID_INCREASE);
    m_TrackSlider = new Slider(0, e, w, h - 2 * e, 0, SCROLLBAR_ID_SLIDER);
  }
  GUI::Component* parts[] = {m_DecreaseButton, m_IncreaseButton, m_TrackSlider};
  // The bar itself is the tab stop, so its parts give theirs up.
  for (GUI::Component* part : parts) part->ModifyFlags(CFT_SUB_CONTROL, CFT_TAB_STOP);
  m_TrackSlider->ModifyEdge(EDGE_NO_BACKGROUND, 0);
  for (GUI::Component* part : parts) {
    this->Add(part);
    // Listening brings clicks, slider moves and the closing of a part to the OutputEvent overload
    // of ProcessEvent.
    part->AddListener(this);
  }
  // The thumb length of 0 holds until SetRange or ApplyContentRange works one out.
  m_TrackSlider->SetRange(m_Max - m_Min, 0);
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::LayoutParts(int32_t w, int32_t h) {
  // One missing part stops the whole layout, and the others keep their size and place.
  if (!m_DecreaseButton || !m_IncreaseButton || !m_TrackSlider) return;
  const int32_t e = Edge(w, h);
  if (IsHorizontal()) {
    // The decrease button stays at 0, 0, so only its size changes.
    m_DecreaseButton->SetSize(e, h);
    m_IncreaseButton->SetPosition(w - e, 0);
    m_IncreaseButton->SetSize(e, h);
    m_TrackSlider->SetPosition(e, 0);
    m_TrackSlider->SetSize(w - 2 * e, h);
  } else {
    m_DecreaseButton->SetSize(w, e);
    m_IncreaseButton->SetPosition(0, h - e);
    m_IncreaseButton->SetSize(w, e);
    m_TrackSlider->SetPosition(0, e);
    m_TrackSlider->SetSize(w, h - 2 * e);
  }
}

// Takes Max - Min as the whole content, of which the visible area is one part, so the slider runs
// over the difference. Min 0, Max 100 and a visible area of 25 give a range of 75 and, on a track
// of 160, a thumb of 40. When Max equals Min the slider is left as it was.
template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::ApplyContentRange() {
  if (!m_TrackSlider || m_Max == m_Min) return;
  // In 64 bits: Min and Max may lie 2^32 apart. The slider cuts the thumb to its track.
  const int64_t content = int64_t{m_Max} - m_Min;
  m_TrackSlider->SetRange(WidgetUtil::Saturate(content - m_VisibleArea),
                          ThumbFor(m_VisibleArea, content < 0 ? -content : content));
}

// The content must not be negative, since clamp needs its bounds in order; ApplyContentRange
// passes the absolute difference for that reason.
template <class Base, class Button, class Slider>
int32_t AbstractScrollbar<Base, Button, Slider>::ThumbFor(int64_t visible, int64_t content) const {
  if (!m_TrackSlider || content == 0) return 0;
  const int64_t track = m_TrackSlider->TrackLength();
  // A visible part larger than the content fills the track, never more.
  visible = std::clamp<int64_t>(visible, 0, content);
  // Multiplying comes before dividing, as 25 / 100 alone would already be 0 in whole numbers.
  return static_cast<int32_t>(static_cast<__int128>(visible) * track / content);
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SetSize(int32_t width, int32_t height) {
  Base::SetSize(width, height);
  LayoutParts(width, height);
  // This has to follow LayoutParts, because the thumb is computed from the slider's new track
  // length.
  ApplyContentRange();
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SetRange(int32_t min, int32_t max, int32_t visibleArea) {
  m_Min = min;
  m_Max = max;
  // Zero asks for the default of 20 here, whereas SetVisibleArea stores a zero as given.
  m_VisibleArea = visibleArea == 0 ? 20 : visibleArea;
  if (!m_TrackSlider) return;
  const int64_t range = int64_t{max} - min;
  // A bar running backwards has a negative range; its thumb is as long as forwards.
  const int64_t content = (range < 0 ? -range : range) + m_VisibleArea;
  // Here Max - Min is the distance to scroll, and the visible area is added to get the content.
  // Min 0, Max 100 and the default 20 give a range of 100 and a content of 120, so a track of 168
  // gets a thumb of 28.
  if (content != 0)
    m_TrackSlider->SetRange(WidgetUtil::Saturate(range), ThumbFor(m_VisibleArea, content));
  else
    m_TrackSlider->SetRange(0, 0);
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SetVisibleArea(int32_t visibleArea) {
  m_VisibleArea = visibleArea;
  ApplyContentRange();
}

template <class Base, class Button, class Slider>
int32_t AbstractScrollbar<Base, Button, Slider>::GetVisibleArea() {
  return m_VisibleArea;
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SetPosition(int32_t position) {
  // Min may be larger than Max, so the bounds are put in order for clamp. The slider gets the
  // distance from Min: with Min 10 and Max 50, position 70 is held at 50 and passed on as 40; with
  // Min 50 and Max 10, position 20 becomes -30.
  position = std::clamp(position, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
  if (m_TrackSlider) m_TrackSlider->SetPosition(WidgetUtil::Saturate(int64_t{position} - m_Min));
}

template <class Base, class Button, class Slider>
int32_t AbstractScrollbar<Base, Button, Slider>::GetPosition() {
  // The reverse of SetPosition; without a slider the answer is Min.
  return WidgetUtil::Saturate(int64_t{m_TrackSlider ? m_TrackSlider->GetPosition() : 0} + m_Min);
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SetStep(int32_t step) {
  m_Step = step;
}

template <class Base, class Button, class Slider>
int32_t AbstractScrollbar<Base, Button, Slider>::GetStep() {
  return m_Step;
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::ScrollBy(int32_t delta) {
  // The delta is added as it is, without Direction, and SetPosition holds the result between Min
  // and Max.
  SetPosition(WidgetUtil::AddClamped(GetPosition(), delta));
}

template <class Base, class Button, class Slider>
bool AbstractScrollbar<Base, Button, Slider>::ProcessEvent(const GUI::ComponentEvent& e) {
  if ((m_Flags & CFT_DELETED) ||
      (this->IsHidden() && ((m_Flags & CFT_DISABLED) || this->IsAncestorDisabled())))
    return true;
  switch (e.Type) {
    case CET_MOUSE_WHEEL:
      // The wheel counts as handled even when Min equals Max and nothing moves.
      if (m_Min != m_Max && m_TrackSlider)
        m_TrackSlider->ScrollBy(m_Step * static_cast<int32_t>(e.Param) * Direction());
      return true;
    case CET_KEY_DOWN: {
      // Home and End set the position themselves and leave delta at 0, so ScrollBy is skipped for
      // them. The other keys move by 1 or 10 slider units, whatever m_Step is.
      int32_t delta = 0;
      if (ScanCode::Is(e.Key, ScanCode::Home, ScanCode::PadHome)) {
        // Home goes to the smaller value, which on a bar with Min 50 and Max 10 is Max.
        SetPosition(std::min(m_Min, m_Max));
      } else if (ScanCode::Is(e.Key, ScanCode::End, ScanCode::PadEnd)) {
        SetPosition(std::max(m_Min, m_Max));
      } else if (ScanCode::Is(e.Key, ScanCode::Up, ScanCode::PadUp)) {
        delta = -1;
      } else if (ScanCode::Is(e.Key, ScanCode::Down, ScanCode::PadDown)) {
        delta = 1;
      } else if (ScanCode::Is(e.Key, ScanCode::PageUp, ScanCode::PadPageUp)) {
        delta = -10;
      } else if (ScanCode::Is(e.Key, ScanCode::PageDown, ScanCode::PadPageDown)) {
        delta = 10;
      } else {
        // This break leaves the switch, so a key not listed above goes on to the base, while a
        // listed one ends with true.
        break;
      }
      if (delta && m_TrackSlider) m_TrackSlider->ScrollBy(delta * Direction());
      return true;
    }
    default: break;
  }
  return Base::ProcessEvent(e);
}

template <class Base, class Button, class Slider>
bool AbstractScrollbar<Base, Button, Slider>::ProcessEvent(const GUI::OutputEvent& e) {
  GUI::Component* sender = e.Sender;
  if (!sender) return false;
  if (e.Type == OET_CLOSING) {
    // A part deleted on its own must not be reached through the bar afterwards.
    if (sender == m_DecreaseButton) m_DecreaseButton = nullptr;
    if (sender == m_IncreaseButton) m_IncreaseButton = nullptr;
    if (sender == m_TrackSlider) m_TrackSlider = nullptr;
    return false;
  }
  // An arrow click moves the slider by a single unit, not by m_Step.
  if (e.Type == OET_CLICKED && m_TrackSlider) {
    if (sender == m_DecreaseButton)
      m_TrackSlider->ScrollBy(-Direction());
    else if (sender == m_IncreaseButton)
      m_TrackSlider->ScrollBy(Direction());
  } else if (e.Type == OET_SLIDER_POSITION && sender == m_TrackSlider) {
    // The slider's position is relative to Min and may be negative on a bar running backwards, so
    // the cast keeps it signed: Min 50 and -30 report 20.
    this->RaiseGlobalEvent(OET_SCROLLED, WidgetUtil::Saturate(int64_t{m_Min} + static_cast<int32_t>(e.Param1)));
  }
  return false;
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::ParseXML(const Zor::Strings::XMLElement* element,
                                                       Zor::IEnvironment* environment) {
  Base::ParseXML(element, environment);
  if (!element) return;
  // The parts already exist when the document is read, so a bar that is horizontal by now has to
  // pass that on to its slider.
  if (IsHorizontal() && m_TrackSlider) m_TrackSlider->ModifyStyle(SCROLLBAR_STYLE_HORIZONTAL, 0);
  // Min and Max come first because they bound VisibleArea below. The 0 selects the default visible
  // area, which stays if the attribute is absent.
  SetRange(static_cast<int32_t>(StringToInt(element->GetAttribute("Min"))),
           static_cast<int32_t>(StringToInt(element->GetAttribute("Max"))), 0);
  // The visible part of the content cannot be more than the content (Max - Min) nor less
  // than nothing; a value outside is logged and held, never used to size the thumb.
  if (element->HasAttribute("VisibleArea")) {
    // The difference can exceed 32 bits, so the upper bound is also held at INT32_MAX to fit
    // SetVisibleArea.
    const int64_t content = std::abs(int64_t{m_Max} - m_Min);
    SetVisibleArea(WidgetUtil::BoundedAttribute("Scrollbar", "VisibleArea", element->GetAttribute("VisibleArea"), 0,
                                                std::min<int64_t>(content, INT32_MAX)));
  }
}

template <class Base, class Button, class Slider>
void AbstractScrollbar<Base, Button, Slider>::SaveXML(Zor::Strings::XMLElement& element) {
  // Neither the slider's position nor the step is written here.
  Base::SaveXML(element);
  element.SetAttribute("Min", Int64ToString(m_Min));
  element.SetAttribute("Max", Int64ToString(m_Max));
  element.SetAttribute("VisibleArea", Int64ToString(m_VisibleArea));
}

// The template's members are defined in this source file, so this line generates them for the
// types GUIScrollBar builds on. Another set of types would need its own instantiation.
template class AbstractScrollbar<GUIComponent, GUIButton, GUISlider>;

// --- GUIScrollBar ------------------------------------------------------------------------

namespace {
// Create passes no arguments, so the lambda supplies them: a 20 by 20 bar at 0, 0 with style 0.
const ClassRegistration<GUIScrollBar> kRegistration(GUIComponentDisplayer::Instance(), "Scrollbar",
    [] { return new GUIScrollBar(0, 0, 20, 20, 0, 0); });
}  // namespace

GUIScrollBar::GUIScrollBar(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                           int32_t id)
    : AbstractScrollbar(x, y, width, height, style, id) {
  // Runs once the base constructor has built the buttons that take the images.
  ApplyArrowImages();
}

GUIScrollBar::GUIScrollBar(const GUIScrollBar& other) : AbstractScrollbar(other) {
  // The copy's buttons are new, so the images are put on them again from the bar's sections.
  ApplyArrowImages();
}

ICloneAble* GUIScrollBar::Create() { return kRegistration.Create(); }

ICloneAble* GUIScrollBar::Clone() const { return kRegistration.Clone(*this); }

void GUIScrollBar::ApplyArrowImages() {
  const bool horizontal = IsHorizontal();
  const XTextureSection less =
      GetCustomSection(horizontal ? CUSTOM_SECTION_ARROW_LEFT : CUSTOM_SECTION_ARROW_UP);
  const XTextureSection more =
      GetCustomSection(horizontal ? CUSTOM_SECTION_ARROW_RIGHT : CUSTOM_SECTION_ARROW_DOWN);
  // An arrow section that is not present is skipped, and the button keeps the image it has.
  if (m_DecreaseButton && IsSectionPresent(less))
    m_DecreaseButton->SetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE, less);
  if (m_IncreaseButton && IsSectionPresent(more))
    m_IncreaseButton->SetCustomSection(CUSTOM_SECTION_BUTTON_IMAGE, more);
}

bool GUIScrollBar::ProcessEvent(const GUI::ComponentEvent& e) {
  // The bar's skin reaches its parts: its arrow sections become the buttons' images (as
  // on a style change), its thumb sections the slider's.
  if (e.Type == CET_STYLE_CHANGED ||
      (e.Type == CET_CUSTOM_SECTION_CHANGED && e.Param >= CUSTOM_SECTION_ARROW_UP &&
       e.Param <= CUSTOM_SECTION_ARROW_RIGHT))
    ApplyArrowImages();
  // Unlike an arrow section, a thumb section is passed on without a presence check, so an emptied
  // one reaches the slider as well.
  if (e.Type == CET_CUSTOM_SECTION_CHANGED && m_TrackSlider &&
      (e.Param == CUSTOM_SECTION_SLIDER ||
       (e.Param >= CUSTOM_SECTION_SLIDER_TOP && e.Param <= CUSTOM_SECTION_SLIDER_RIGHT))) {
    const int32_t index = static_cast<int32_t>(e.Param);
    m_TrackSlider->SetCustomSection(index, GetCustomSection(index));
  }
  return AbstractScrollbar::ProcessEvent(e);
}
