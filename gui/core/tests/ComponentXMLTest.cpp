// A component's GUI-document attributes: reading them from an element, the values that clear
// constructor defaults, the colour attributes, writing them back, and odd values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/XMLElement.h"
#include "gui/Component.h"

using GUI::Component;
using GUI::tRect;
using Zor::Strings::XMLElement;

namespace {

// Checks how a component takes its state from an XML element and writes it back. The parsing tests
// build an element in memory with Fill, hand it to ParseXML with a null environment and compare
// the getters with expected values. The saving test goes the other way, through SaveXML, and then
// feeds the result to a second component to prove the round trip. Expected values are written out
// as numbers where the stored encoding itself matters.
void Fill(XMLElement& e, const std::vector<std::pair<std::string, std::string>>& attributes) {
  for (const auto& a : attributes) e.SetAttribute(a.first, a.second);
}

// A component class whose constructor sets edge, flags, style and alignment.
class Defaults : public Component {
 public:
  // The members are written directly after the base constructor has run. Parsing an element
  // without these attributes later clears edge, flags and alignment but leaves the style, which is
  // why the style needs a value that is easy to recognise.
  Defaults() : Component(0) {
    m_Edge = EDGE_RAISED;
    m_Flags = CFT_TAB_STOP;
    m_Style = 0x44;
    m_TextAlignment = TXA_LEFT;
  }
};

}  // namespace

TEST(ComponentXML, ReadsTheAttributes) {
  XMLElement e("Component");
  // Plain numbers are decimal, while a leading "0x" or "#" makes them hexadecimal: "0x10" is 16
  // and "#20" is 32. Colours are hexadecimal with or without a prefix, so "FF102030" needs none.
  Fill(e, {{"X", "0x10"},
                          {"Y", "-5"},
                          {"Width", "120"},
                          {"Height", "40"},
                          {"Caption", "OK"},
                          {"ID", "17"},
                          {"HottipID", "#20"},
                          {"Edge", "4"},
                          {"Flags", "128"},
                          {"Style", "3"},
                          {"TextAlignment", "13"},
                          {"Color.ButtonFace", "FF102030"},
                          {"Color.HotlightText", "0xFF0000FF"},
                          {"Color.3dLight", "#80FFFFFF"}});
  Component c(0);
  c.ParseXML(&e, nullptr);
  EXPECT_EQ(c.GetX(), 16);
  EXPECT_EQ(c.GetY(), -5);
  EXPECT_EQ(c.GetWidth(), 120);
  EXPECT_EQ(c.GetHeight(), 40);
  EXPECT_EQ(c.GetCaption(), "OK");
  EXPECT_EQ(c.GetID(), 17);
  EXPECT_EQ(c.GetHottipID(), 32);
  EXPECT_EQ(c.GetEdge(), static_cast<uint32_t>(EDGE_RAISED));
  EXPECT_EQ(c.GetFlags(), static_cast<uint32_t>(CFT_TAB_STOP));
  EXPECT_EQ(c.GetStyle(), 3u);
  EXPECT_EQ(c.GetTextAlignment(), 13u);
  // The final SetSize applies the new edge: raised without skin is 2 pixels.
  EXPECT_EQ(c.GetClientArea(), (tRect{2, 2, 118, 38}));
  // Each colour name selects a fixed slot: ButtonFace is 15, HotlightText 33 and 3dLight 22. The
  // loop below then proves that no other slot was marked as set.
  EXPECT_EQ(c.GetColour(15), 0xFF102030u);
  EXPECT_EQ(c.GetColour(33), 0xFF0000FFu);
  EXPECT_EQ(c.GetColour(22), 0x80FFFFFFu);
  for (int i = 0; i < Component::kColourCount; ++i)
    EXPECT_EQ(c.IsColourSet(i), i == 15 || i == 22 || i == 33) << i;
}

TEST(ComponentXML, AbsentAttributesClearConstructorDefaults) {
  Defaults c;
  XMLElement e("Component");
  Fill(e, {{"W", "10"}});
  c.ParseXML(&e, nullptr);
  EXPECT_EQ(c.GetEdge(), 0u);
  EXPECT_EQ(c.GetFlags(), 0u);
  EXPECT_EQ(c.GetTextAlignment(), 0u);
  EXPECT_EQ(c.GetStyle(), 0x44u);  // only replaced when given
  EXPECT_EQ(c.GetHottipID(), 0);
  EXPECT_EQ(c.GetCaption(), "");
  // "W" without "H" gives height 0, even with "Height" present.
  XMLElement both("Component");
  Fill(both, {{"W", "30"}, {"Height", "25"}, {"Width", "99"}});
  c.ParseXML(&both, nullptr);
  EXPECT_EQ(c.GetWidth(), 30);
  EXPECT_EQ(c.GetHeight(), 0);
  // A null element changes nothing.
  c.SetCaption("kept");
  c.ParseXML(nullptr, nullptr);
  EXPECT_EQ(c.GetCaption(), "kept");
}

// Focus, hover, a move and a pending deletion are the tree's to record: a document can
// neither claim them nor take them away. The other bits are the document's.
TEST(ComponentXML, FlagsLeaveTheTreesOwnBitsAlone) {
  const uint32_t own = CFT_FOCUSED | CFT_MOUSE_INSIDE | CFT_MOVING | CFT_DELETED;
  // Bits 4, 8, 32 and 64 belong to the tree, so alone they give 0. In mixed values only the rest
  // survives: 65 is 64 + 1 and leaves CFT_HIDDEN, 66 is 64 + 2 and leaves CFT_DISABLED, and 4224
  // is 4096 + 128, both kept.
  struct Case {
    const char* flags;
    uint32_t expected;
  } cases[] = {
      {"64", 0},
      {"4", 0},
      {"8", 0},
      {"32", 0},
      {"65", CFT_HIDDEN},
      {"66", CFT_DISABLED},
      {"4224", CFT_TAB_STOP | CFT_TEXT_FROM_TABLE},
      {"4294967295", 0xFFFFFFFFu & ~own},
      {"-1", 0xFFFFFFFFu & ~own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Component fresh(0);
    XMLElement e("Component");
    Fill(e, {{"Flags", c.flags}});
    fresh.ParseXML(&e, nullptr);
    EXPECT_EQ(fresh.GetFlags(), c.expected);
    EXPECT_EQ(fresh.GetFlags() & CFT_DELETED, 0u);
    // Read again into a component the tree marked focused and hovered: those stay.
    Component marked(0);
    marked.ModifyFlags(CFT_FOCUSED | CFT_MOUSE_INSIDE | CFT_HIDDEN, 0);
    marked.ParseXML(&e, nullptr);
    // CFT_HIDDEN was set beforehand too, but it is the document's bit: for "64" it disappears,
    // while focus and hover remain.
    EXPECT_EQ(marked.GetFlags(), c.expected | CFT_FOCUSED | CFT_MOUSE_INSIDE);
  }
}

TEST(ComponentXML, EnabledAndVisibleWords) {
  // Only the whole words "no", "n" and "false" switch something off, in upper or lower case.
  // Prefixes such as "f", longer words such as "nope", a trailing space, "0" and an empty value
  // all leave the component enabled and visible.
  struct Case {
    const char* value;
    bool no;
  } cases[] = {{"no", true},   {"NO", true},   {"n", true},  {"False", true}, {"FALSE", true},
               {"0", false},   {"yes", false}, {"", false},  {"nope", false}, {"f", false},
               {"No ", false}};
  for (const Case& k : cases) {
    Component c(0);
    XMLElement e("Component");
  Fill(e, {{"Enabled", k.value}, {"Visible", k.value}});
    c.ParseXML(&e, nullptr);
    EXPECT_EQ((c.GetFlags() & CFT_DISABLED) != 0, k.no) << k.value;
    EXPECT_EQ((c.GetFlags() & CFT_HIDDEN) != 0, k.no) << k.value;
  }
}

TEST(ComponentXML, SavesAndReadsBack) {
  Component c(3, 4, 50, 60, 9);
  c.SetCaption("A & <b>");
  c.ModifyEdge(EDGE_SUNKEN, 0);
  // The top bit is set on purpose: the style must be written as the unsigned 2147483649, where a
  // signed conversion would give a negative number.
  c.ModifyStyle(0x80000001u, 0);
  c.ModifyFlags(CFT_TAB_STOP | CFT_DROP_TARGET, 0);
  c.SetTextAlignment(TXA_LEFT | TXA_VCENTER);
  c.SetHottipID(12);
  XMLElement out("Component");
  c.SaveXML(out);
  EXPECT_EQ(out.GetAttribute("Class"), "Component");
  EXPECT_EQ(out.GetAttribute("ID"), "9");
  EXPECT_EQ(out.GetAttribute("HottipID"), "12");
  EXPECT_EQ(out.GetAttribute("Width"), "50");
  // The element holds the caption as plain text, so "&" and "<" appear here unescaped.
  EXPECT_EQ(out.GetAttribute("Caption"), "A & <b>");
  EXPECT_EQ(out.GetAttribute("Style"), "2147483649");
  EXPECT_EQ(out.GetAttribute("Flags"), std::to_string(CFT_TAB_STOP | CFT_DROP_TARGET));
  Component back(0);
  back.ParseXML(&out, nullptr);
  EXPECT_EQ(back.GetX(), 3);
  EXPECT_EQ(back.GetY(), 4);
  EXPECT_EQ(back.GetWidth(), 50);
  EXPECT_EQ(back.GetHeight(), 60);
  EXPECT_EQ(back.GetCaption(), "A & <b>");
  EXPECT_EQ(back.GetEdge(), c.GetEdge());
  EXPECT_EQ(back.GetFlags(), c.GetFlags());
  EXPECT_EQ(back.GetTextAlignment(), c.GetTextAlignment());
  EXPECT_EQ(back.GetHottipID(), 12);
  // Equal client areas show that reading applied the edge to the size as well as storing its
  // value.
  EXPECT_EQ(back.GetClientArea(), c.GetClientArea());
  // A class already named stays.
  XMLElement named("Component");
  named.SetAttribute("Class", "Button");
  c.SaveXML(named);
  EXPECT_EQ(named.GetAttribute("Class"), "Button");
}

TEST(ComponentXML, OddValuesReadAsNumbersWithoutHarm) {
  // The list mixes bare signs and prefixes, an overflow, an exponent, a leading space, trailing
  // letters and bytes above 127, which are negative where char is signed.
  const char* values[] = {"",     "-",   "0x",  "#",          "abc", "99999999999999999999",
                          "-0x5", "1e9", " 42", "0X10", "\x80\xff", "12abc"};
  for (const char* v : values) {
    Component c(0);
    XMLElement e("Component");
  Fill(e, {{"X", v},     {"Y", v},     {"Width", v}, {"Height", v},
                            {"ID", v},    {"Edge", v},  {"Flags", v}, {"Style", v},
                            {"HottipID", v}, {"TextAlignment", v}, {"Color.Window", v}});
    c.ParseXML(&e, nullptr);
    XMLElement out("Component");
    c.SaveXML(out);
    // No particular number is demanded for these inputs; parsing and saving must simply finish and
    // leave some text for the ID.
    EXPECT_FALSE(out.GetAttribute("ID").empty()) << v;
  }
  Component c(0);
  XMLElement e("Component");
  Fill(e, {{"ID", "99999999999"}});
  c.ParseXML(&e, nullptr);
  // A number too large for 32 bits stops at the maximum instead of wrapping round.
  EXPECT_EQ(c.GetID(), INT32_MAX);
  EXPECT_EQ(Component::ParseColor("ff00ff00"), 0xFF00FF00u);
  // Six digits leave the alpha byte at 0; they are not completed to an opaque colour.
  EXPECT_EQ(Component::ParseColor("#FF0000"), 0x00FF0000u);
}

TEST(ComponentXML, TextEqualNoCase) {
  EXPECT_TRUE(Component::IsTextEqualNoCase("Visible", "vISIBLE"));
  EXPECT_TRUE(Component::IsTextEqualNoCase("", ""));
  // "no" is a prefix of "non", so the comparison has to check that both texts end together.
  EXPECT_FALSE(Component::IsTextEqualNoCase("no", "non"));
  EXPECT_FALSE(Component::IsTextEqualNoCase("\xe4", "\xc4"));  // bytes above ASCII differ
}
