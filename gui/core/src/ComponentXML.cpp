// GUI::Component's GUI-document attributes: reading a component from an element, writing
// its attributes back, and the colour attribute values.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/StringUtil.h"
#include "foundation/XMLElement.h"
#include "gui/Component.h"

namespace GUI {

namespace {

// Component attributes of the 34 colours, by index.
const char* const kColourAttributes[Component::kColourCount] = {
    "Color.Scrollbar",
    "Color.Background",
    "Color.ActiveCaption",
    "Color.InactiveCaption",
    "Color.Menu",
    "Color.Window",
    "Color.WindowFrame",
    "Color.MenuText",
    "Color.WindowText",
    "Color.CaptionText",
    "Color.ActiveBorder",
    "Color.InactiveBorder",
    "Color.AppWorkspace",
    "Color.Highlight",
    "Color.HighlightText",
    "Color.ButtonFace",
    "Color.ButtonShadow",
    "Color.GrayText",
    "Color.ButtonText",
    "Color.InactiveCaptionText",
    "Color.ButtonHighlight",
    "Color.3dDarkShadow",
    "Color.3dLight",
    "Color.InfoText",
    "Color.InfoBack",
    "Color.Hotlight",
    "Color.GradientActiveCaption",
    "Color.GradientInactiveCaption",
    "Color.MenuHighlight",
    "Color.MenuBar",
    "Color.NCArea",
    "Color.ThinBorder",
    "Color.Cursor",
    "Color.HotlightText",
};

int32_t Base10(const std::string& text) { return static_cast<int32_t>(StringToIntBase(text, 10)); }

// atoi's reading, without its undefined result on values out of range.
int32_t Decimal(const std::string& text) {
  errno = 0;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool IsNo(const std::string& value) {
  return Component::IsTextEqualNoCase(value, "FALSE") || Component::IsTextEqualNoCase(value, "NO") ||
         Component::IsTextEqualNoCase(value, "N");
}

}  // namespace

uint32_t Component::ParseColor(const std::string& text) {
  return static_cast<uint32_t>(StringToIntBase(text, 16));
}

void Component::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment*) {
  if (!element) return;
  const Zor::Strings::XMLElement& xml = *element;
  SetPosition(static_cast<int32_t>(StringToInt(xml.GetAttribute("X"))),
              static_cast<int32_t>(StringToInt(xml.GetAttribute("Y"))));
  if (xml.HasAttribute("W"))
    SetSize(Base10(xml.GetAttribute("W")), Base10(xml.GetAttribute("H")));
  else
    SetSize(Base10(xml.GetAttribute("Width")), Base10(xml.GetAttribute("Height")));
  SetCaption(xml.GetAttribute("Caption"));
  SetID(Decimal(xml.GetAttribute("ID")));
  m_HottipID = static_cast<int32_t>(StringToInt(xml.GetAttribute("HottipID")));
  // Edge, flags and alignment are replaced, so an absent attribute clears what the
  // constructor set; the style is replaced only when given.
  ModifyEdge(static_cast<uint32_t>(Base10(xml.GetAttribute("Edge"))), 0xFFFFFFFFu);
  // Focus, hover, moves and deletion are the tree's own record: a document that set the
  // deleted bit made a component that no parent had pending, which DeleteAll then skipped
  // for ever. Those bits are neither taken from the document nor cleared by it.
  const uint32_t flags = static_cast<uint32_t>(Base10(xml.GetAttribute("Flags")));
  ModifyFlags(flags & ~kTreeStateFlags, ~kTreeStateFlags);
  if (xml.HasAttribute("Style"))
    ModifyStyle(static_cast<uint32_t>(Base10(xml.GetAttribute("Style"))), 0xFFFFFFFFu);
  SetTextAlignment(static_cast<uint32_t>(Base10(xml.GetAttribute("TextAlignment"))));
  if (IsNo(xml.GetAttribute("Enabled"))) Enable(false);
  if (IsNo(xml.GetAttribute("Visible"))) Hide();
  SetSize(m_Width, m_Height);
  for (int i = 0; i < kColourCount; ++i) {
    if (!xml.HasAttribute(kColourAttributes[i])) continue;
    m_Colours[i] = ParseColor(xml.GetAttribute(kColourAttributes[i]));
    m_ColourSet[i] = true;
  }
}

void Component::SaveXML(Zor::Strings::XMLElement& element) {
  element.SetAttribute("ID", Int64ToString(m_ID));
  element.SetAttribute("HottipID", Int64ToString(m_HottipID));
  if (element.GetAttribute("Class").empty()) element.SetAttribute("Class", "Component");
  element.SetAttribute("X", Int64ToString(m_X));
  element.SetAttribute("Y", Int64ToString(m_Y));
  element.SetAttribute("Width", Int64ToString(m_Width));
  element.SetAttribute("Height", Int64ToString(m_Height));
  element.SetAttribute("Caption", GetCaption());
  element.SetAttribute("Edge", Int64ToString(m_Edge));
  element.SetAttribute("Style", Int64ToString(m_Style));
  element.SetAttribute("Flags", Int64ToString(m_Flags));
  element.SetAttribute("TextAlignment", Int64ToString(m_TextAlignment));
}

}  // namespace GUI
