// The tooltip: following its target's mouse events, the show delay, sizing to its text,
// placing above the target and drawing.
#include "gui/widgets/Hottip.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "foundation/Log.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/GUIText.h"
#include "gui/ProbeCounters.h"
#include "interfaces/XFont.h"
#include "interfaces/XRenderer.h"

namespace {

// atoi's reading, clamped to the 32-bit range as a component's "ID" is: "2147483648" names
// the component whose ID reads as 2147483647.
int32_t Decimal(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

template <class Base>
AbstractHottip<Base>::AbstractHottip(const std::string& caption) : Base(0, 0, 0, 0, 0) {
  this->SetCaption(caption);
  this->SetName("Hottip");
  this->m_TextAlignment = TXA_MULTILINE;
  this->m_Style = 0;
  this->RecalcClientRect();
  this->Hide();
}

template <class Base>
AbstractHottip<Base>::AbstractHottip(const AbstractHottip& other)
    : Base(other), GUI::ITooltip(), GUI::Component::IDestroyWatcher(), m_AttachToID(other.m_AttachToID),
      m_ShowDelay(other.m_ShowDelay) {}

template <class Base>
std::vector<AbstractHottip<Base>*> AbstractHottip<Base>::s_PlacementQueue;
template <class Base>
bool AbstractHottip<Base>::s_Placing = false;

template <class Base>
AbstractHottip<Base>::~AbstractHottip() {
  SetTarget(nullptr);
  if (m_PlacementQueued)
    std::replace(s_PlacementQueue.begin(), s_PlacementQueue.end(), this, static_cast<AbstractHottip*>(nullptr));
}

template <class Base>
bool AbstractHottip<Base>::LeadsBack(GUI::Component* target) const {
  // A tooltip places itself whenever its target moves, and placing moves it: one that
  // describes itself, or a tooltip whose targets come back to it, would do so without end.
  // The way back ends in a tooltip that describes this one; without one there is none, and
  // a chain built link by link is not walked again for every link.
  if (m_TooltipsOnThis == 0 && target != static_cast<const GUI::Component*>(this)) return false;
  std::unordered_set<const GUI::Component*> seen;
  for (GUI::Component* c = target; c;) {
    ++GUI::ProbeCounters::TooltipChainSteps;
    if (c == static_cast<const GUI::Component*>(this)) return true;
    if (!seen.insert(c).second) return false;
    auto* tip = dynamic_cast<AbstractHottip*>(c);
    c = tip ? tip->m_Target : nullptr;
  }
  return false;
}

template <class Base>
void AbstractHottip<Base>::SetTarget(GUI::Component* target) {
  if (target && LeadsBack(target)) {
    DebugLog("Hottip %d: its target %d leads back to the tooltip; attached to nothing", this->GetID(),
             target->GetID());
    target = nullptr;
  }
  if (m_Target == target) return;
  if (m_Target) {
    m_Target->RemoveListener(this);
    GUI::Component::UnwatchDestruction(m_Target, this);
    if (auto* tip = dynamic_cast<AbstractHottip*>(m_Target)) --tip->m_TooltipsOnThis;
  }
  m_Target = target;
  if (m_Target) {
    if (auto* tip = dynamic_cast<AbstractHottip*>(m_Target)) ++tip->m_TooltipsOnThis;
    m_Target->AddListener(this);
    // Only the target's end matters here: a watcher of every component made tearing down
    // a GUI with many tooltips quadratic.
    GUI::Component::WatchDestruction(m_Target, this);
  }
}

template <class Base>
void AbstractHottip<Base>::AttachTooltip(GUI::Component* target) {
  SetTarget(target);
  SetFont(this->m_Font);
}

template <class Base>
void AbstractHottip<Base>::OnComponentDestroyed(GUI::Component* c) {
  // A target destroyed without closing (deleted directly) must not be reached again.
  if (c == m_Target) {
    // The count of a dying tooltip no longer matters.
    GUI::Component::UnwatchDestruction(m_Target, this);
    m_Target = nullptr;
    m_Pending = false;
  }
}

template <class Base>
void AbstractHottip<Base>::Conceal() {
  if (!this->IsHidden()) this->Hide();
  m_Pending = false;
}

template <class Base>
bool AbstractHottip<Base>::ProcessEvent(const GUI::OutputEvent& e) {
  if (!m_Target || e.Sender != m_Target) return false;
  switch (e.Type) {
    case OET_MOUSE_ENTER:
      m_Pending = true;
      m_HoverMilliseconds = 0.0f;
      break;
    case OET_MOUSE_LEAVE: Conceal(); break;
    case OET_MOVED:
      // A hidden tooltip is placed when it shows: following every move of its target would
      // make each move of a chain's end move every link.
      if (!this->IsHidden()) Place();
      break;
    case OET_CLOSING:
      Conceal();
      SetTarget(nullptr);
      break;
    default: break;
  }
  return false;
}

template <class Base>
bool AbstractHottip<Base>::ProcessEvent(const GUI::ComponentEvent& e) {
  switch (e.Type) {
    case CET_ADDED_TO_PARENT:
      if (m_AttachToID != 0) {
        // Both searches read the containers' ID indexes: a plain search walked the tree
        // built so far for every link of a document's chain of tooltips.
        GUI::Component* target = GUIComponentDisplayer::Instance()->FindComponentByIDIndexed(m_AttachToID);
        // A document's tooltip is added while its tree is still being built, before the
        // tree reaches the root: its target is then a component of that tree.
        if (!target) {
          GUI::ComponentContainer* top = this->GetParent();
          while (top && top->GetParent()) top = top->GetParent();
          auto* topComponent = dynamic_cast<GUI::Component*>(top);
          if (topComponent && topComponent->GetID() == m_AttachToID)
            target = topComponent;
          else if (top)
            target = top->FindComponentByIDIndexed(m_AttachToID);
        }
        SetTarget(target);
        SetFont(this->m_Font);
      }
      break;
    case CET_REMOVED_FROM_PARENT:
      if (m_AttachToID != 0 && m_Target) SetTarget(nullptr);
      break;
    case CET_SET_CAPTION: {
      const bool result = Base::ProcessEvent(e);
      SizeToText();
      Place();
      return result;
    }
    default: break;
  }
  return Base::ProcessEvent(e);
}

template <class Base>
void AbstractHottip<Base>::SetTextAlignment(uint32_t alignment) {
  Base::SetTextAlignment(alignment);
  SizeToText();
  Place();
}

template <class Base>
void AbstractHottip<Base>::SetFont(XFont* font) {
  Base::SetFont(font);
  if (!font) return;
  SizeToText();
  Place();
}

template <class Base>
bool AbstractHottip<Base>::IsInside(GUI::tPoint) {
  return false;
}

template <class Base>
void AbstractHottip<Base>::ParseXML(const Zor::Strings::XMLElement* element,
                                    Zor::IEnvironment* environment) {
  Base::ParseXML(element, environment);
  if (!element) return;
  m_AttachToID = Decimal(element->GetAttribute("AttachTo"));
  // The document's "Flags" replace every flag, the hidden one too: a tooltip shows only
  // once its target has been hovered.
  if (!m_Pending) m_Flags |= CFT_HIDDEN;
}

template <class Base>
void AbstractHottip<Base>::SizeToText() {
  XFont* font = this->m_Font;
  if (!font) return;
  const std::string& caption = this->m_Caption;
  const uint32_t alignment = this->m_TextAlignment;
  if (alignment == (TXA_HCENTER | TXA_VCENTER)) {
    this->SetSize(font->TextLength(caption.c_str()) + 4, font->TextHeight(caption.c_str()) + 4);
  } else if (alignment & TXA_MULTILINE) {
    if (caption.empty()) {
      this->SetSize(0, 2);
      return;
    }
    std::vector<std::string> lines;
    GUI::SplitLines(font, caption, lines);
    int32_t width = 0, height = 2;
    for (const std::string& line : lines) {
      width = std::max(width, font->TextLength(line.c_str()));
      height += font->TextHeight(line.c_str()) + 2;
    }
    this->SetSize(width + 4, height);
  }
}

template <class Base>
void AbstractHottip<Base>::Place() {
  if (s_Placing) {
    // Reached from an outer placement (this tooltip's target moved): placed after it.
    if (!m_PlacementQueued) {
      m_PlacementQueued = true;
      s_PlacementQueue.push_back(this);
    }
    return;
  }
  s_Placing = true;
  PlaceNow();
  for (size_t i = 0; i < s_PlacementQueue.size(); ++i) {
    AbstractHottip* next = s_PlacementQueue[i];
    if (!next) continue;
    next->m_PlacementQueued = false;
    next->PlaceNow();
  }
  s_PlacementQueue.clear();
  s_Placing = false;
}

template <class Base>
void AbstractHottip<Base>::PlaceNow() {
  if (!m_Target) return;
  GUI::tRect target;
  m_Target->GetScreenRect(target);
  GUI::tPoint origin{target.left, target.top};
  if (GUI::Component* parent = this->GetParentComponent()) this->GetRoot()->ScreenToClient(origin, parent);
  GUI::ComponentEvent move(CET_SET_POSITION);
  move.Position = GUI::tPoint{origin.x + (m_Target->GetWidth() - m_Width) / 2, origin.y - m_Height - 2};
  GUI::ComponentContainer::DeliverEvent(this, move);

  GUI::tRect area;
  GUIComponentDisplayer::Instance()->GetClientRect(area);
  const int32_t W = area.right - area.left, H = area.bottom - area.top;
  int32_t x = this->m_X, y = this->m_Y;
  x = std::max(x, 10);
  y = std::max(y, 10);
  if (x + m_Width > W - 10) x = W - m_Width - 10;
  if (y + m_Height > H - 20) y = H - m_Height - 20;
  this->m_X = x;
  this->m_Y = y;
}

template <class Base>
void AbstractHottip<Base>::Update(float elapsedSeconds) {
  Base::Update(elapsedSeconds);
  if (m_Flags & CFT_DELETED) return;
  if ((m_Flags & CFT_DISABLED) || this->IsAncestorDisabled()) {
    if (!this->IsHidden()) this->Hide();
    return;
  }
  if (m_Target && (m_Target->IsHidden() || !m_Target->IsUsable())) {
    if (m_Pending) Conceal();
    return;
  }
  if (!m_Pending || !m_Target) return;
  if (m_Flags & CFT_HIDDEN) {
    if (elapsedSeconds > 0.0f) m_HoverMilliseconds += elapsedSeconds * 1000.0f;
    if (m_HoverMilliseconds < static_cast<float>(m_ShowDelay)) return;
    GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
    if (this->GetParent() != root) {
      if (GUI::ComponentContainer* parent = this->GetParent()) parent->Remove(this);
      root->Add(this);
    }
    // Re-parenting looks the target up again; one that is gone leaves the tooltip hidden.
    if (!m_Target) return;
    m_Flags &= ~CFT_HIDDEN;
    Place();
  } else {
    Place();
  }
}

template class AbstractHottip<GUIComponent>;

// --- GUIHottip ---------------------------------------------------------------------------

namespace {
const ClassRegistration<GUIHottip> kRegistration(GUIComponentDisplayer::Instance(), "Hottip");
}  // namespace

GUIHottip::GUIHottip() : AbstractHottip<GUIComponent>("") { m_Edge |= EDGE_NO_BACKGROUND; }

ICloneAble* GUIHottip::Create() { return kRegistration.Create(); }

ICloneAble* GUIHottip::Clone() const { return kRegistration.Clone(*this); }

void GUIHottip::DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  const int32_t W = m_ClientRect.right - m_ClientRect.left;
  const int32_t H = m_ClientRect.bottom - m_ClientRect.top;
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND);
  displayer->DrawBox(x, y, W, H, 0xC0FFFFFFu);
  renderer->SetRenderMode(XRenderer::RM_COLORED);
  displayer->DrawBox(x, y, W, 1, 0xFF000000u);
  displayer->DrawBox(x, y + H - 1, W, 1, 0xFF000000u);
  displayer->DrawBox(x, y, 1, H, 0xFF000000u);
  displayer->DrawBox(x + W - 1, y, 1, H, 0xFF000000u);
  if (!m_Font) return;
  if (!m_Wrapped || m_WrappedFont != m_Font || m_WrappedWidth != W || m_WrappedText != m_Caption) {
    GUI::WrapText(m_Font, m_Caption, GUI::tRect{0, 0, W, H}, m_Lines);
    m_WrappedText = m_Caption;
    m_WrappedFont = m_Font;
    m_WrappedWidth = W;
    m_Wrapped = true;
  }
  const int32_t lineHeight = m_Font->TextHeight(nullptr);
  // Lines outside the visible area are not drawn: a tall tooltip costs what shows.
  const GUI::tRect visible = displayer->VisibleArea();
  int32_t top = 2;
  for (const std::string& line : m_Lines) {
    if (y + top >= visible.bottom) break;
    if (y + top + std::max(lineHeight, 1) > visible.top) {
      const GUI::tRect area{0, top, W, top + lineHeight};
      displayer->DrawText(m_Font, x, y, line.c_str(), TXA_HCENTER, GetColour(GUI_COLOR_WINDOWTEXT), &area);
    }
    top += lineHeight;
  }
}

void GUIHottip::SetFont(XFont* font) {
  // A font may be rebuilt at the same address (a renderer switch): wrap again.
  m_Wrapped = false;
  AbstractHottip<GUIComponent>::SetFont(font);
}
