// GUIComponent: the skinned, drawable component and base of every widget: edge and
// background sections, custom sections, colours and fonts from the GUI root and from XML.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gui/Component.h"
#include "interfaces/XTextureSection.h"

class GUIComponentDisplayer;

namespace Trevane::Asset {
class IAssetLoader;
}

// Colour indices of the table every component and the GUI root keep.
enum : int {
  GUI_COLOR_SCROLLBAR = 0,
  GUI_COLOR_BACKGROUND = 1,
  GUI_COLOR_WINDOWTEXT = 8,
  GUI_COLOR_HIGHLIGHT = 13,
  GUI_COLOR_HIGHLIGHTTEXT = 14,
  GUI_COLOR_BTNFACE = 15,
  GUI_COLOR_BTNSHADOW = 16,
  GUI_COLOR_GRAYTEXT = 17,
  GUI_COLOR_BTNTEXT = 18,
  GUI_COLOR_BTNHIGHLIGHT = 20,
  GUI_COLOR_3DDKSHADOW = 21,
  GUI_COLOR_3DLIGHT = 22,
  GUI_COLOR_NC_AREA = 30,
  GUI_COLOR_THIN_BORDER = 31,
  GUI_COLOR_CURSOR = 32,
  GUI_COLOR_HOTLIGHTTEXT = 33,
};

class GUIComponent : public GUI::Component {
 public:
  // Pieces 0-7 of the raised edge, 8-15 of the sunken edge, 16 the background.
  static constexpr int kSectionCount = 17;
  static constexpr int kBackgroundPiece = 16;
  // Custom-section indices run 0 to kCustomSectionCount - 1 (13 has no key).
  static constexpr int kCustomSectionCount = 35;

  // Each takes the GUI root's defaults (creating the root on first use): its font, a copy
  // of its custom sections and colours, and its default edge pieces from piece 0 up.
  explicit GUIComponent(int32_t id = 0);
  GUIComponent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id);
  explicit GUIComponent(const std::string& caption);
  GUIComponent(const GUIComponent& other) = default;
  ~GUIComponent() override = default;

  // A detached copy named "GUI.Component".
  ICloneAble* Clone() const override;

  void AdjustRect(GUI::tPoint& size, bool grow) override;
  void RecalcClientRect() override;
  int32_t GetEdgeWidth(int32_t piece) override;
  int32_t GetEdgeHeight(int32_t piece) override;
  // The component attributes, then (with an "AssetLoader" service) "Font", the 17 piece
  // attributes and the custom sections a component's own document may set.
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;

  // Operations added here, in this order.
  // With CFT_CUSTOM_DRAW raises OET_CUSTOM_DRAW for the client area, else DisplayClient,
  // both at the displayer's current offset.
  virtual void Display(GUIComponentDisplayer* displayer);
  // Draws the client area with its top-left corner at (x, y); empty here.
  virtual void DisplayClient(GUIComponentDisplayer* displayer, int32_t x, int32_t y);
  virtual void DisplayNonClientAtOffset(GUIComponentDisplayer* displayer);
  // Background and edge with the component's top-left corner at (x, y).
  virtual void DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y);
  // Alpha blending on for a colour that is not fully opaque, off otherwise.
  virtual void SetRenderStates(GUIComponentDisplayer* displayer, uint32_t colour);
  // Stores the piece (0-16) here and in the whole subtree, then recomputes the client area.
  virtual void SetSection(int32_t index, const XTextureSection& section);
  // Stores the entry and sends CET_CUSTOM_SECTION_CHANGED to the component.
  virtual void SetCustomSection(int32_t index, const XTextureSection& section);

  // The renderer deleted its fonts and textures: the font and every section are dropped
  // (the client area follows the empty skin).
  void ForgetRendererAssets();
  // Once a renderer has built its assets again: what the component lacks (its font, an edge
  // section, a custom section) is taken from the GUI root's defaults, so that a renderer
  // switch brings the skin back.
  void TakeMissingDefaults();

  // An empty section (no texture, size 0, UV 0) when the index has none.
  XTextureSection GetCustomSection(int32_t index) const;
  XTextureSection GetEdgeSection(int32_t index) const;
  // The GUI root's colour with alpha 0xFF; 0xFF000000 for an index outside the table.
  uint32_t GetSysColor(int32_t index) const;
  // The "Section" of the image-section asset of that name; an empty section, with a log
  // line, when there is none.
  static XTextureSection Section(Trevane::Asset::IAssetLoader* loader, const std::string& name);

  const std::map<int32_t, XTextureSection>& GetCustomSections() const { return m_CustomSections; }

  // The XML attribute of a piece (0-16) and the key of a custom section; null when the
  // index has none.
  static const char* PieceAttribute(int32_t index);
  static const char* CustomSectionKey(int32_t index);
  // Whether a component's own document may set that custom section.
  static bool IsCustomSectionFromXML(int32_t index);

 protected:
  XTextureSection m_EdgeSections[kSectionCount];
  std::map<int32_t, XTextureSection> m_CustomSections;

 private:
  void TakeRootDefaults();
  const XTextureSection& Piece(int32_t index) const;
};
