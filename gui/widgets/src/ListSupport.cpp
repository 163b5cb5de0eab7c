// The list widgets' shared re-skinning of arrow buttons.
#include "ListSupport.h"

namespace ListSupport {

// Passes a list owner's skin on to its scroll bar, either as button sections on the arrow buttons
// or as sections of the bar itself, and shifts events into the bar's coordinates. All three
// functions accept a null bar. The first one returns true once it has reached a button, even if it
// only cleared a section there.
bool ReskinArrow(GUIComponent& owner, GUIScrollBar* bar, int32_t index, bool clearOwnIndex) {
  if (!bar) return false;
  GUIButton* button = nullptr;
  int32_t target = 0;
  switch (index) {
    case 0: button = bar->GetDecreaseButton(); target = 10; break;
    case 1: button = bar->GetIncreaseButton(); target = 10; break;
    case 17: button = bar->GetDecreaseButton(); target = 11; break;
    case 18: button = bar->GetDecreaseButton(); target = 12; break;
    case 19: button = bar->GetDecreaseButton(); target = 16; break;
    case 20: button = bar->GetIncreaseButton(); target = 11; break;
    case 21: button = bar->GetIncreaseButton(); target = 12; break;
    case 22: button = bar->GetIncreaseButton(); target = 16; break;
    default: return false;
  }
  if (!button) return false;
  const XTextureSection section = owner.GetCustomSection(index);
  if (section.Texture) {
    button->SetCustomSection(target, section);
    button->ModifyStyle(BUTTON_STYLE_FLAT, 0);
    button->ModifyEdge(0, EDGE_SUNKEN | EDGE_RAISED);
  } else {
    button->SetCustomSection(clearOwnIndex ? index : target, XTextureSection{});
  }
  return true;
}

void ForwardSkin(GUIComponent& owner, GUIScrollBar* bar, int32_t index, bool arrows) {
  if (!bar) return;
  const bool thumb = index == CUSTOM_SECTION_SLIDER ||
                     (index >= CUSTOM_SECTION_SLIDER_TOP && index <= CUSTOM_SECTION_SLIDER_RIGHT);
  const bool arrow = index >= CUSTOM_SECTION_ARROW_UP && index <= CUSTOM_SECTION_ARROW_RIGHT;
  if (thumb || (arrows && arrow)) bar->SetCustomSection(index, owner.GetCustomSection(index));
}

// Works on a copy, so the caller's event keeps its own position: with the bar at x 180, an event
// at x 185 reaches it as x 5. For a null bar the copy is returned unshifted.
GUI::ComponentEvent ForBar(const GUI::ComponentEvent& e, GUI::Component* bar) {
  GUI::ComponentEvent copy = e;
  if (bar) {
    copy.Position.x -= bar->GetX();
    copy.Position.y -= bar->GetY();
  }
  return copy;
}

}  // namespace ListSupport
