// The slider: thumb and position arithmetic, dragging, paging and the wheel, its drawing.
#include "gui/widgets/Slider.h"

#include <algorithm>

#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "imaging/ImageData.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XTexture.h"

#include "WidgetUtil.h"

using WidgetUtil::IsSectionPresent;
using WidgetUtil::Scale;

// Two linked values drive the slider: m_Position, in units of m_FullLength, and m_ThumbOffset, in
// pixels of Travel(). SetPosition derives the pixels from the position and SetThumbOffset derives
// the position from the pixels, so a change to either value has to go through one of the two or
// they drift apart.
template <class Base>
AbstractSlider<Base>::AbstractSlider(int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t style, int32_t id)
    : Base(x, y, width, height, id) {
  this->SetName("Slider");
  m_Flags |= CFT_TAB_STOP;
  m_Style = style;
  // A height of 0 gives no usable thumb length, so 20 stands in for it.
  m_SliderLength = height == 0 ? 20 : height;
  m_FullLength = height;
  // A page is a tenth of the size along the slider and at least 1: a width of 200 gives 20, while
  // a length of 5 would divide down to 0 and make paging do nothing.
  m_PageStep = std::max<int32_t>(1, ((style & SCROLLBAR_STYLE_HORIZONTAL) ? width : height) / 10);
  this->RecalcClientRect();
}

// The rectangle is relative to the component's corner, not to the client area, so ProcessEvent and
// DisplayClient both convert before they use it. With a range of 0 there is nowhere to move, and
// the thumb fills the whole component.
template <class Base>
void AbstractSlider<Base>::GetThumbRect(GUI::tRect& out) {
  if (m_FullLength == 0)
    out = GUI::tRect{0, 0, m_Width, m_Height};
  else if (IsHorizontal())
    out = GUI::tRect{m_ThumbOffset, 0, m_ThumbOffset + ThumbLength(), m_Height};
  else
    out = GUI::tRect{0, m_ThumbOffset, m_Width, m_ThumbOffset + ThumbLength()};
}

template <class Base>
void AbstractSlider<Base>::SetPosition(int32_t position) {
  // A range may be negative: -100 allows positions from -100 to 0, hence the min and max instead
  // of a plain 0 as lower bound.
  const int32_t lo = std::min(0, m_FullLength);
  const int32_t hi = std::max(0, m_FullLength);
  position = std::clamp(position, lo, hi);
  const bool changed = position != m_Position;
  m_Position = position;
  // The offset is recomputed even for an unchanged position, because Travel() or the range may
  // have changed since. Position 25 in a range of 100 with 180 pixels of travel puts the thumb at
  // 45. Both fields are set before the event, so a listener reads matching values.
  m_ThumbOffset = Scale(m_Position, Travel(), m_FullLength);
  if (changed) this->RaiseGlobalEvent(OET_SLIDER_POSITION, m_Position);
}

// The pixel offset is kept as given within the travel, not snapped to the position, so a dragged
// thumb moves smoothly even where one position covers many pixels. The event is raised when the
// derived position changes, not for each pixel.
template <class Base>
void AbstractSlider<Base>::SetThumbOffset(int32_t pixels) {
  const int32_t travel = Travel();
  if (pixels < 0) pixels = 0;
  if (pixels > travel) pixels = IsHorizontal() ? travel : std::max(0, travel);
  m_ThumbOffset = pixels;
  // Without travel there is nothing to divide by, so the position is 0. Otherwise offset 90 of 180
  // in a range of 10 gives position 5.
  const int32_t position = travel == 0 ? 0 : Scale(pixels, m_FullLength, travel);
  if (position != m_Position) {
    m_Position = position;
    this->RaiseGlobalEvent(OET_SLIDER_POSITION, m_Position);
  }
}

// SetPosition bounds the result, so scrolling on at either end leaves the position unchanged and
// raises no event.
template <class Base>
void AbstractSlider<Base>::ScrollBy(int32_t delta) {
  SetPosition(WidgetUtil::AddClamped(m_Position, delta));
}

template <class Base>
int32_t AbstractSlider<Base>::GetPosition() {
  return m_Position;
}

template <class Base>
int32_t AbstractSlider<Base>::GetThumbLength() {
  return ThumbLength();
}

template <class Base>
void AbstractSlider<Base>::SetStep(int32_t step) {
  m_Step = step;
}

template <class Base>
int32_t AbstractSlider<Base>::GetStep() {
  return m_Step;
}

// A thumbLength of 0 asks for a default: 20 pixels, or no thumb length at all when the range is 0
// too. Range and length are stored first because Travel() and SetThumbOffset work from them.
template <class Base>
void AbstractSlider<Base>::SetRange(int32_t range, int32_t thumbLength) {
  m_FullLength = range;
  if (thumbLength != 0) {
    // Kept as asked (a track that grows gets it back), used only up to the track's length.
    m_SliderLength = std::max(0, thumbLength);
  } else if (range == 0) {
    m_SliderLength = 0;
    SetThumbOffset(0);
    // Leaves before the scaling below, which would divide by a range of 0.
    return;
  } else {
    m_SliderLength = 20;
  }
  // Keeps the old position where the new range allows it. Position 50 in a new range of 25 with
  // 180 pixels of travel scales to 360, SetThumbOffset cuts that to 180, and the position ends at
  // 25.
  SetThumbOffset(Scale(Travel(), m_Position, range));
}

template <class Base>
int32_t AbstractSlider<Base>::GetRange() {
  return m_FullLength;
}

template <class Base>
void AbstractSlider<Base>::EndDrag() {
  // The dragging bit goes before the event, so a listener already sees the drag as over. Capture
  // is given back only if this slider holds it, so another component's capture is left alone.
  m_Style &= ~SLIDER_STYLE_DRAGGING;
  if (this->GetCapture() == this) this->GetRoot()->ReleaseCapture();
  this->RaiseEvent(OET_SLIDER_RELEASED);
}

template <class Base>
bool AbstractSlider<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  if (!this->IsUsable() || !this->IsVisible()) {
    // A slider disabled or hidden during a drag still lets go of the mouse.
    if (e.Type == CET_LBUTTON_UP && IsDragging()) EndDrag();
    return true;
  }
  // Captured mouse events come relative to the top-left corner, routed ones relative to
  // the client area; the thumb is kept relative to the corner.
  GUI::tPoint p = e.Position;
  if (this->GetCapture() != this) {
    p.x += this->m_ClientRect.left;
    p.y += this->m_ClientRect.top;
  }
  const int32_t along = IsHorizontal() ? p.x : p.y;
  switch (e.Type) {
    case CET_MOUSE_MOVE:
      // Subtracting the grab offset keeps the pressed point of the thumb under the pointer: a
      // press at 57 on a thumb at 50 stores 7, and a move to 90 then puts the thumb at 83.
      if ((e.Flags & 1) && IsDragging()) SetThumbOffset(along - m_GrabOffset);
      break;
    case CET_MOUSE_WHEEL:
      if (this->IsMouseInside()) ScrollBy(m_Step * static_cast<int32_t>(e.Param));
      break;
    case CET_LBUTTON_DOWN:
      if (this->IsMouseInside() && !IsDragging()) {
        GUI::tRect thumb;
        GetThumbRect(thumb);
        // Right and bottom edges are exclusive. A press on the thumb starts a drag; a press beside
        // it pages towards the pointer and starts none.
        if (p.x >= thumb.left && p.x < thumb.right && p.y >= thumb.top && p.y < thumb.bottom) {
          this->GetRoot()->SetCapture(this);
          m_Style |= SLIDER_STYLE_DRAGGING;
          m_GrabOffset = m_FullLength == 0 ? 0 : along - m_ThumbOffset;
        } else if (IsHorizontal() ? p.x < thumb.left : p.y < thumb.top) {
          ScrollBy(-m_PageStep);
        } else {
          ScrollBy(m_PageStep);
        }
      }
      break;
    case CET_LBUTTON_UP:
      if (IsDragging()) EndDrag();
      break;
    default: break;
  }
  return Base::ProcessEvent(e);
}

template <class Base>
void AbstractSlider<Base>::ParseXML(const Zor::Strings::XMLElement* element,
                                    Zor::IEnvironment* environment) {
  Base::ParseXML(element, environment);
  if (!element) return;
  if (element->HasAttribute("FullLength"))
    m_FullLength = WidgetUtil::BoundedAttribute("Slider", "FullLength", element->GetAttribute("FullLength"),
                                                INT32_MIN, INT32_MAX);
  // A thumb longer than the track would only be cut to it when drawn.
  if (element->HasAttribute("SliderLength"))
    m_SliderLength = WidgetUtil::BoundedAttribute("Slider", "SliderLength", element->GetAttribute("SliderLength"),
                                                  0, TrackLength());
  // Runs even when both attributes are absent, so position and thumb offset are worked out again
  // for whatever Base::ParseXML changed. A SliderLength of 0 picks the default length in here.
  SetRange(m_FullLength, m_SliderLength);
}

template <class Base>
void AbstractSlider<Base>::SaveXML(Zor::Strings::XMLElement& element) {
  Base::SaveXML(element);
  element.SetAttribute("FullLength", Int64ToString(m_FullLength));
  // Writes the length in use rather than the one asked for, which keeps the value inside the 0 to
  // TrackLength() bound that ParseXML applies. The position is not written here.
  element.SetAttribute("SliderLength", Int64ToString(ThumbLength()));
}

// The member bodies live in this source file, so other sources can link only to instantiations
// made here. A further Base needs its own line.
template class AbstractSlider<GUIComponent>;

// --- GUISlider ---------------------------------------------------------------------------

namespace {
const ClassRegistration<GUISlider> kRegistration(GUIComponentDisplayer::Instance(), "Slider",
    [] { return new GUISlider(0, 0, 20, 20, 0, 0); });
}  // namespace

GUISlider::GUISlider(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, int32_t id)
    : AbstractSlider<GUIComponent>(x, y, width, height, style, id) {}

ICloneAble* GUISlider::Create() { return kRegistration.Create(); }

ICloneAble* GUISlider::Clone() const { return kRegistration.Clone(*this); }

// Draws the middle of a thumb by repeating one piece along its length. The length is what the two
// end pieces leave over and can be negative for a short thumb, in which case nothing is drawn.
void GUISlider::DrawStrip(GUIComponentDisplayer* displayer, bool horizontal, int32_t x, int32_t y, int32_t length,
                          const XTextureSection& piece) {
  // Only the pieces over the screen are drawn: a thumb as long as a document may make its
  // track costs what it covers. Whole pieces are skipped, so the pattern stays in place.
  const int32_t step = horizontal ? piece.DisplayWidth() : piece.DisplayHeight();
  if (step <= 0 || length <= 0) return;
  const GUI::tRect& root = displayer->GetClientArea();
  const int64_t screen = horizontal ? root.right - root.left : root.bottom - root.top;
  // 64 bits, so that adding a very long length to the start cannot overflow.
  int64_t start = horizontal ? x : y;
  int64_t end = start + length;
  // Integer division skips whole pieces and leaves the start less than one piece before the screen
  // edge: a start of -100 with pieces of 16 skips 6 and becomes -4.
  if (start < 0) start += (-start / step) * step;
  // The inner max covers a strip that begins past the screen: with start 900 and screen 800 the
  // end becomes 900, the strip is empty and the next line returns.
  end = std::min(end, std::max(start, screen));
  if (end <= start) return;
  const int32_t shown = static_cast<int32_t>(end - start);
  if (horizontal)
    displayer->DrawSectionStripH(static_cast<int32_t>(start), y, shown, piece, 0xFFFFFFFFu);
  else
    displayer->DrawSectionStripV(x, static_cast<int32_t>(start), shown, piece, 0xFFFFFFFFu);
}

// Tries three looks in order: one section for the whole thumb, then two ends with a repeated
// middle, then a plain box. A set of three with a piece absent counts as no set and falls through
// to the box.
void GUISlider::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  GUI::tRect thumb;
  GetThumbRect(thumb);
  // The thumb is relative to the corner, the origin passed is the client area's.
  const int32_t left = x - m_ClientRect.left + thumb.left;
  const int32_t top = y - m_ClientRect.top + thumb.top;
  const int32_t length = IsHorizontal() ? thumb.right - thumb.left : thumb.bottom - thumb.top;

  const XTextureSection whole = GetCustomSection(CUSTOM_SECTION_SLIDER);
  if (IsSectionPresent(whole)) {
    const auto format = whole.Texture->Format;
    if (format == Zor::Graphic::IF_A8R8G8B8 || format == Zor::Graphic::IF_A4R4G4B4)
      renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
    displayer->DrawSection(left, top, whole, 0xFFFFFFFFu);
    return;
  }
  if (IsHorizontal()) {
    const XTextureSection a = GetCustomSection(CUSTOM_SECTION_SLIDER_LEFT);
    const XTextureSection m = GetCustomSection(CUSTOM_SECTION_SLIDER_HCENTER);
    const XTextureSection b = GetCustomSection(CUSTOM_SECTION_SLIDER_RIGHT);
    if (IsSectionPresent(a) && IsSectionPresent(m) && IsSectionPresent(b)) {
      renderer->SetRenderMode(XRenderer::RM_TEXTURED);
      displayer->DrawSection(left, top, a, 0xFFFFFFFFu);
      // The far end piece is placed back from the thumb's end. For a length of 100 and ends of 8
      // pixels, it starts at 92 and the strip fills the 84 pixels from 8.
      displayer->DrawSection(left + length - b.DisplayWidth(), top, b, 0xFFFFFFFFu);
      DrawStrip(displayer, true, left + a.DisplayWidth(), top, length - a.DisplayWidth() - b.DisplayWidth(), m);
      return;
    }
  } else {
    const XTextureSection a = GetCustomSection(CUSTOM_SECTION_SLIDER_TOP);
    const XTextureSection m = GetCustomSection(CUSTOM_SECTION_SLIDER_VCENTER);
    const XTextureSection b = GetCustomSection(CUSTOM_SECTION_SLIDER_BOTTOM);
    if (IsSectionPresent(a) && IsSectionPresent(m) && IsSectionPresent(b)) {
      renderer->SetRenderMode(XRenderer::RM_TEXTURED);
      displayer->DrawSection(left, top, a, 0xFFFFFFFFu);
      displayer->DrawSection(left, top + length - b.DisplayHeight(), b, 0xFFFFFFFFu);
      DrawStrip(displayer, false, left, top + a.DisplayHeight(), length - a.DisplayHeight() - b.DisplayHeight(), m);
      return;
    }
  }
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  displayer->DrawBox(left, top, thumb.right - thumb.left, thumb.bottom - thumb.top,
                     GetColour(GUI_COLOR_HIGHLIGHT));
}
