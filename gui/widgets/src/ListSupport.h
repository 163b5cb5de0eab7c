// What the list widgets share: row arithmetic and the re-skinning of a
// scroll bar's arrow buttons from the owner's custom sections.
#pragma once

#include <cstdint>

#include "gui/GUIComponent.h"
#include "gui/widgets/Scrollbar.h"

namespace ListSupport {

// Rounds towards minus infinity, so that rows above the top stay above it.
inline int32_t FloorDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  int32_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

inline int32_t FloorMod(int32_t a, int32_t b) { return b == 0 ? 0 : a - FloorDiv(a, b) * b; }

// Gives the bar's arrow button the owner's custom section named by index (0, 1, 17-22) as
// the button's own section (10, 11, 12 or 16), flat and without 3-D edge. Without the
// section the button's section emptyIndex is cleared: 10 for the lists, index itself for
// the tree. False for an index that names no arrow section.
bool ReskinArrow(GUIComponent& owner, GUIScrollBar* bar, int32_t index, bool clearOwnIndex);

// Hands the owner's skin section named by index on to an inner bar, which draws its thumb
// (9, 29-34) and, with arrows, its arrow images (0-3) from its own sections. The lists that
// re-skin their arrow buttons themselves pass arrows false.
void ForwardSkin(GUIComponent& owner, GUIScrollBar* bar, int32_t index, bool arrows);

// The event's position moved into the bar's coordinates, for wheel events.
GUI::ComponentEvent ForBar(const GUI::ComponentEvent& e, GUI::Component* bar);

}  // namespace ListSupport
