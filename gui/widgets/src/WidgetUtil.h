// Small helpers shared by the widgets' sources.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/Component.h"
#include "interfaces/XTextureSection.h"

namespace WidgetUtil {

// a * b / c with the product in 64 bits; 0 for c == 0.
inline int32_t Scale(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

// a + b held to the 32-bit range.
inline int32_t AddClamped(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// A section counts as present when it has a texture: only then is it drawn.
inline bool IsSectionPresent(const XTextureSection& section) { return section.Texture != nullptr; }

// Pending deletion, or hidden itself while disabled or under a disabled ancestor: such a
// widget lets every event pass untouched.
inline bool IgnoresEvents(const GUI::Component& c) {
  return (c.GetFlags() & CFT_DELETED) ||
         ((c.GetFlags() & CFT_HIDDEN) && ((c.GetFlags() & CFT_DISABLED) || c.IsAncestorDisabled()));
}

}  // namespace WidgetUtil
