// Small helpers shared by the widgets' sources.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/Log.h"
#include "foundation/StringUtil.h"

#include "gui/Component.h"
#include "interfaces/XTextureSection.h"

namespace WidgetUtil {

// Held to the 32-bit range instead of wrapping around it.
inline int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a * b / c with the product in 64 bits, held to the 32-bit range; 0 for c == 0.
inline int32_t Scale(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // |a|, |b| and |c| stay below 2^32 here, so the product fits.
  return Saturate(a * b / c);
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

// A length or count from a document, held to lo .. hi; a value outside is logged with the
// widget and attribute names, so that one attribute cannot hang the program.
inline int32_t BoundedAttribute(const char* widget, const char* name, const std::string& text, int64_t lo,
                                int64_t hi) {
  const int64_t v = StringToInt(text);
  if (v >= lo && v <= hi) return static_cast<int32_t>(v);
  DebugWarning("%s::ParseXML %s (%s) out of range %lld .. %lld", widget, name, text.c_str(),
               static_cast<long long>(lo), static_cast<long long>(hi));
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace WidgetUtil
