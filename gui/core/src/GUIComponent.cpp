// GUIComponent: the skin taken from the GUI root, edge sizes, the XML skin attributes and
// the drawing of the non-client part.
#include "gui/GUIComponent.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/XMLElement.h"
#include "framework/CloneFactory.h"
#include "gui/GUIComponentDisplayer.h"
#include "interfaces/IAssetLoader.h"
#include "interfaces/XRenderer.h"

namespace {

// Gives a component its skin and draws its background and edge. Each constructor copies font,
// colours and sections from the GUI root, then ParseXML replaces those that an element names, and
// SetSection carries an edge or background piece on to the children. The client rectangle is
// derived from the size, the edge bits and the corner pieces, so the code here that changes pieces
// after construction ends with RecalcClientRect. Drawing reads that rectangle for the background
// and custom drawing. The order of this table is the piece index: eight raised pieces, eight
// sunken ones, then the background.
const char* const kPieceAttributes[GUIComponent::kSectionCount] = {
    "EdgeTopLeft",           "EdgeTop",           "EdgeTopRight",          "EdgeLeft",
    "EdgeRight",             "EdgeBottomLeft",    "EdgeBottom",            "EdgeBottomRight",
    "SunkenEdgeTopLeft",     "SunkenEdgeTop",     "SunkenEdgeTopRight",    "SunkenEdgeLeft",
    "SunkenEdgeRight",       "SunkenEdgeBottomLeft", "SunkenEdgeBottom",   "SunkenEdgeBottomRight",
    "Background",
};

// Key may be null for an index without an attribute name. With FromXML false, ParseXML ignores the
// attribute even when the element has it, though CustomSectionKey still returns the name.
struct tCustomKey {
  const char* Key;
  bool FromXML;
};

// The position in the table is the custom section index, so entries can't be reordered or removed.
// Index 13 has no key and keeps the later ones in place: CustomSection.RadioUnchecked stays 14.
const tCustomKey kCustomKeys[GUIComponent::kCustomSectionCount] = {
    {"CustomSection.ArrowUp", true},
    {"CustomSection.ArrowDown", true},
    {"CustomSection.ArrowLeft", false},
    {"CustomSection.ArrowRight", false},
    {"CustomSection.ToggleMinus", true},
    {"CustomSection.TogglePlus", true},
    {"CustomSection.CheckboxUnchecked", true},
    {"CustomSection.CheckboxChecked", true},
    {"CustomSection.CheckboxCheck", true},
    {"CustomSection.Slider", false},
    {"CustomSection.Button", true},
    {"CustomSection.ButtonMouseOver", true},
    {"CustomSection.ButtonPushed", true},
    {nullptr, false},
    {"CustomSection.RadioUnchecked", true},
    {"CustomSection.RadioChecked", true},
    {"CustomSection.ButtonDisabled", true},
    {"CustomSection.ArrowUpMouseOver", true},
    {"CustomSection.ArrowUpPushed", true},
    {"CustomSection.ArrowUpDisabled", true},
    {"CustomSection.ArrowDownMouseOver", true},
    {"CustomSection.ArrowDownPushed", true},
    {"CustomSection.ArrowDownDisabled", true},
    {"CustomSection.ArrowLeftMouseOver", false},
    {"CustomSection.ArrowLeftPushed", false},
    {"CustomSection.ArrowLeftDisabled", false},
    {"CustomSection.ArrowRightMouseOver", false},
    {"CustomSection.ArrowRightPushed", false},
    {"CustomSection.ArrowRightDisabled", false},
    {"CustomSection.Slider.Top", false},
    {"CustomSection.Slider.VCenter", false},
    {"CustomSection.Slider.Bottom", false},
    {"CustomSection.Slider.Left", false},
    {"CustomSection.Slider.HCenter", false},
    {"CustomSection.Slider.Right", false},
};

// Piece returns a reference, so its answer for a bad index needs an object that outlives the call.
const XTextureSection kEmptySection{};

constexpr uint32_t kAnyEdge = EDGE_SUNKEN | EDGE_THIN | EDGE_RAISED;

const ClassRegistration<GUIComponent> kRegistration(GUIComponentDisplayer::Instance(),
                                                   "GUI.Component",
                                                   [] { return new GUIComponent(0); });

}  // namespace

GUIComponent::GUIComponent(int32_t id) : GUI::Component(id) { TakeRootDefaults(); }

GUIComponent::GUIComponent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id)
    : GUI::Component(x, y, width, height, id) {
  TakeRootDefaults();
}

GUIComponent::GUIComponent(const std::string& caption) : GUI::Component(caption) {
  TakeRootDefaults();
}

// Sections and colours are copied into the component, so replacing them here later leaves the
// root's own unchanged. The colours are not marked in m_ColourSet, which the base ParseXML does
// for those given in a document.
void GUIComponent::TakeRootDefaults() {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  m_Font = root->GetDefaultFont();
  m_CustomSections = root->GetDefaultCustomSections();
  for (int i = 0; i < kColourCount; ++i) m_Colours[i] = root->GetColor(i);
  const std::vector<XTextureSection>& defaults = root->GetDefaultEdgeSections();
  // The root's list may be shorter or longer than the piece array. With 8 defaults, pieces 0 to 7
  // are filled and 8 to 16 stay as constructed; entries past 16 are ignored.
  const size_t count = std::min(defaults.size(), static_cast<size_t>(kSectionCount));
  for (size_t i = 0; i < count; ++i) m_EdgeSections[i] = defaults[i];
}

ICloneAble* GUIComponent::Clone() const { return kRegistration.Clone(*this); }

const char* GUIComponent::PieceAttribute(int32_t index) {
  return index >= 0 && index < kSectionCount ? kPieceAttributes[index] : nullptr;
}

// Null means either an index out of range or the entry without a key, so callers must test the
// result before using it as a string.
const char* GUIComponent::CustomSectionKey(int32_t index) {
  return index >= 0 && index < kCustomSectionCount ? kCustomKeys[index].Key : nullptr;
}

bool GUIComponent::IsCustomSectionFromXML(int32_t index) {
  return index >= 0 && index < kCustomSectionCount && kCustomKeys[index].FromXML;
}

// The reference points into the component's own array, so a later SetSection on that index changes
// what the caller sees.
const XTextureSection& GUIComponent::Piece(int32_t index) const {
  return index >= 0 && index < kSectionCount ? m_EdgeSections[index] : kEmptySection;
}

// --- edge sizes -----------------------------------------------------------------------

int32_t GUIComponent::GetEdgeWidth(int32_t piece) {
  // An edge without a skin is drawn as plain lines, 1 thick when thin and 2 otherwise. Piece 0
  // decides this for all edge pieces, while the background keeps its section's size.
  if ((m_Edge & kAnyEdge) && m_EdgeSections[0].Width == 0 && piece != kBackgroundPiece)
    return (m_Edge & EDGE_THIN) ? 1 : 2;
  return Piece(piece).Width;
}

int32_t GUIComponent::GetEdgeHeight(int32_t piece) {
  // Tests the width of piece 0, not its height, so that both getters agree on whether the edge is
  // skinned.
  if ((m_Edge & kAnyEdge) && m_EdgeSections[0].Width == 0 && piece != kBackgroundPiece)
    return (m_Edge & EDGE_THIN) ? 1 : 2;
  return Piece(piece).Height;
}

// Converts between client and outer size by adding or removing both opposite edges at once. Only
// the size changes; no position is involved.
void GUIComponent::AdjustRect(GUI::tPoint& size, bool grow) {
  if (!(m_Edge & kAnyEdge)) return;
  int32_t horizontal;
  int32_t vertical;
  if (m_EdgeSections[0].Width != 0) {
    horizontal = m_EdgeSections[0].Width + m_EdgeSections[7].Width;
    vertical = m_EdgeSections[0].Height + m_EdgeSections[7].Height;
  } else {
    // Twice the line thickness, one for each side: a raised edge without a skin grows 100 by 50 to
    // 104 by 54.
    horizontal = vertical = (m_Edge & EDGE_THIN) ? 2 : 4;
  }
  if (grow) {
    size.x += horizontal;
    size.y += vertical;
  } else {
    size.x -= horizontal;
    size.y -= vertical;
  }
}

void GUIComponent::RecalcClientRect() {
  // The rectangle is relative to the component's own corner, and without an edge it stays the full
  // size.
  m_ClientRect = GUI::tRect{0, 0, m_Width, m_Height};
  if (!(m_Edge & kAnyEdge)) return;
  // The sunken rule never looks at the raised pieces; the raised and thin rules share
  // piece 0. The sizes are the sections' own, not their turned ones.
  const int first = (m_Edge & EDGE_SUNKEN) ? 8 : 0;
  const XTextureSection& topLeft = m_EdgeSections[first];
  // The bottom right corner lies seven after the top left one: 0 and 7, or 8 and 15 when sunken.
  // The two corners stand for all four sides.
  const XTextureSection& bottomRight = m_EdgeSections[first + 7];
  if (topLeft.Width != 0) {
    // For a 100 by 40 component with corners of 6 by 5 and 4 by 3, the result is left 6, top 5,
    // right 96, bottom 37.
    m_ClientRect.left += topLeft.Width;
    m_ClientRect.top += topLeft.Height;
    m_ClientRect.right -= bottomRight.Width;
    m_ClientRect.bottom -= bottomRight.Height;
    return;
  }
  const int32_t inset = (m_Edge & EDGE_THIN) ? 1 : 2;
  m_ClientRect.left += inset;
  m_ClientRect.top += inset;
  m_ClientRect.right -= inset;
  m_ClientRect.bottom -= inset;
}

// --- XML ------------------------------------------------------------------------------

XTextureSection GUIComponent::Section(Trevane::Asset::IAssetLoader* loader, const std::string& name) {
  Trevane::Asset::XAsset* asset =
      loader ? loader->GetAsset(Trevane::Asset::AT_IMAGESECTION, name.c_str()) : nullptr;
  const XTextureSection* section =
      asset ? static_cast<const XTextureSection*>(asset->Get("Section")) : nullptr;
  // A missing loader, asset or section all end here with an empty section. ParseXML still stores
  // it, so an unknown name clears the piece, whereas an absent attribute leaves it alone.
  if (!section) {
    DebugLog("GUIComponent::Section Section (%s) not found", name.c_str());
    return XTextureSection{};
  }
  return *section;
}

void GUIComponent::ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) {
  // The base goes first because it sets the size and edge bits that RecalcClientRect reads when
  // SetSection runs below. Without an environment those plain attributes are still taken.
  GUI::Component::ParseXML(element, environment);
  if (!element || !environment) return;
  // The asset loader is registered through its IAssetLoader part.
  auto* loader = Trevane::Asset::AssetLoaderOf(environment);
  if (!loader) return;
  if (element->HasAttribute("Font")) {
    const std::string name = element->GetAttribute("Font");
    Trevane::Asset::XAsset* asset = loader->GetAsset(Trevane::Asset::AT_FONT, name.c_str());
    XFont* font = asset ? static_cast<XFont*>(asset->Get("Font")) : nullptr;
    // Unlike a section, a font that isn't found leaves the current one in use.
    if (font)
      SetFont(font);
    else
      DebugLog("GUIComponent::ParseXML Font (%s) not found", name.c_str());
  }
  for (int i = 0; i < kSectionCount; ++i) {
    if (element->HasAttribute(kPieceAttributes[i]))
      SetSection(i, Section(loader, element->GetAttribute(kPieceAttributes[i])));
  }
  for (int i = 0; i < kCustomSectionCount; ++i) {
    // FromXML is tested first, which keeps the null key away from HasAttribute.
    if (!kCustomKeys[i].FromXML || !element->HasAttribute(kCustomKeys[i].Key)) continue;
    SetCustomSection(i, Section(loader, element->GetAttribute(kCustomKeys[i].Key)));
  }
}

// --- skin -----------------------------------------------------------------------------

void GUIComponent::SetSection(int32_t index, const XTextureSection& section) {
  if (index < 0 || index >= kSectionCount) return;
  m_EdgeSections[index] = section;
  // The walk uses a copy, so a change to m_Children during a child's SetSection can't break the
  // loop. A child that has left is skipped by comparing pointers alone, before anything reads the
  // object; one added meanwhile isn't visited.
  const std::vector<GUI::Component*> children = m_Children;
  for (size_t i = 0; i < children.size(); ++i) {
    GUI::Component* child = children[i];
    // Still a child: in its place (no search), or anywhere.
    if (!(i < m_Children.size() && m_Children[i] == child) &&
        std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
      continue;
    // A child of another type ends the descent, so skinned components below it keep their pieces.
    if (auto* skinned = dynamic_cast<GUIComponent*>(child)) skinned->SetSection(index, section);
  }
  RecalcClientRect();
}

void GUIComponent::SetCustomSection(int32_t index, const XTextureSection& section) {
  // Any index is accepted and creates its entry. Unlike SetSection, nothing is passed to the
  // children; the component is told through an event that carries the index.
  m_CustomSections[index] = section;
  GUI::ComponentEvent e(CET_CUSTOM_SECTION_CHANGED, GUI::ToParam(this));
  e.Param = index;
  DeliverEvent(this, e);
}

// With all pieces empty, the client rectangle falls back to the plain line insets.
// TakeMissingDefaults can fill the emptied pieces and custom sections again from the root.
void GUIComponent::ForgetRendererAssets() {
  SetFont(nullptr);
  for (XTextureSection& piece : m_EdgeSections) piece = XTextureSection{};
  m_CustomSections.clear();
  RecalcClientRect();
}

void GUIComponent::TakeMissingDefaults() {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  if (!m_Font) m_Font = root->GetDefaultFont();
  const std::vector<XTextureSection>& defaults = root->GetDefaultEdgeSections();
  const size_t count = std::min(defaults.size(), static_cast<size_t>(kSectionCount));
  // A piece counts as missing only if it has neither texture nor width, so one that merely
  // reserves space is kept.
  for (size_t i = 0; i < count; ++i)
    if (!m_EdgeSections[i].Texture && m_EdgeSections[i].Width == 0) m_EdgeSections[i] = defaults[i];
  // Keys the component has keep their sections.
  for (const auto& entry : root->GetDefaultCustomSections()) m_CustomSections.insert(entry);
  RecalcClientRect();
}

XTextureSection GUIComponent::GetCustomSection(int32_t index) const {
  // Uses find so that a miss adds no entry; an empty entry would stop TakeMissingDefaults from
  // filling that key.
  auto it = m_CustomSections.find(index);
  return it == m_CustomSections.end() ? XTextureSection{} : it->second;
}

XTextureSection GUIComponent::GetEdgeSection(int32_t index) const { return Piece(index); }

uint32_t GUIComponent::GetSysColor(int32_t index) const {
  // The colour comes from the root, not from m_Colours, and is made opaque: 0x00C0C0C0 gives
  // 0xFFC0C0C0. A bad index gives opaque black.
  if (index < 0 || index >= kColourCount) return 0xFF000000u;
  return GUIComponentDisplayer::Instance()->GetColor(index) | 0xFF000000u;
}

// --- drawing --------------------------------------------------------------------------

void GUIComponent::Display(GUIComponentDisplayer* displayer) {
  if (!displayer) return;
  const GUI::tPoint offset = displayer->GetOffset();
  // The event replaces DisplayClient instead of adding to it. The draw info is a local, so a
  // handler must not keep its address after the call.
  if (m_Flags & CFT_CUSTOM_DRAW) {
    GUI::tDrawInfo info;
    info.Component = this;
    info.X = offset.x;
    info.Y = offset.y;
    info.Item = -1;
    info.Left = 0;
    info.Top = 0;
    info.Width = m_ClientRect.right - m_ClientRect.left;
    info.Height = m_ClientRect.bottom - m_ClientRect.top;
    info.Renderer = displayer->GetRenderer();
    RaiseEvent(OET_CUSTOM_DRAW, GUI::ToParam(&info));
    return;
  }
  DisplayClient(displayer, offset.x, offset.y);
}

void GUIComponent::DisplayClient(GUIComponentDisplayer*, int32_t, int32_t) {}

void GUIComponent::DisplayNonClientAtOffset(GUIComponentDisplayer* displayer) {
  if (!displayer) return;
  const GUI::tPoint offset = displayer->GetOffset();
  DisplayOnPage(displayer, offset.x, offset.y);
}

void GUIComponent::DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetRenderMode(XRenderer::RM_ALPHABLEND_ALPHATEST);
  if (!(m_Edge & EDGE_NO_BACKGROUND)) {
    int32_t left = x + m_ClientRect.left;
    int32_t top = y + m_ClientRect.top;
    int32_t width = m_ClientRect.right - m_ClientRect.left;
    int32_t height = m_ClientRect.bottom - m_ClientRect.top;
    const uint32_t colour = m_Colours[GUI_COLOR_BTNFACE];
    const XTextureSection& background = m_EdgeSections[kBackgroundPiece];
    if (background.Texture) {
      if (m_Edge & EDGE_TILED_BACKGROUND) {
        // The tiled call takes absolute right and bottom edges, while DrawSection takes a size.
        displayer->DrawSectionTiled(0, 0, GUI::tRect{left, top, left + width, top + height}, colour,
                                    background);
      } else if (background.Flags & 1) {
        // A turned section is sized before its turn.
        displayer->DrawSection(left, top, background, colour, height, width, -1);
      } else {
        displayer->DrawSection(left, top, background, colour, width, height, -1);
      }
    } else {
      // Without a texture, the fill is blended only when the colour's top byte is below 0xFF.
      renderer->SetRenderMode((colour >> 24) == 0xFF ? XRenderer::RM_COLORED : XRenderer::RM_ALPHABLEND);
      renderer->SetTexture(0, nullptr);
      // Converts the four locals in place for the renderer; the section calls above pass theirs to
      // the displayer unconverted.
      displayer->VirtualToScreenRect(left, top, width, height);
      renderer->RenderQuad2d(left, top, width, height, colour, 0, 0, 0, 0.0f);
    }
  }
  // Drawn last so that it lies over the background, and also when the background is turned off. It
  // covers the whole component, not just the client rectangle.
  displayer->DrawEdge(this, m_Edge, GUI::tRect{x, y, x + m_Width, y + m_Height}, true);
}

void GUIComponent::SetRenderStates(GUIComponentDisplayer* displayer, uint32_t colour) {
  XRenderer* renderer = displayer ? displayer->GetRenderer() : nullptr;
  if (!renderer) return;
  // An opaque colour needs no blending, so the blend factors are left as they were. Otherwise
  // source alpha weighs the two: 0x80 mixes about half of the new colour with half of what is
  // already there.
  if ((colour >> 24) == 0xFF) {
    renderer->SetState(XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_FALSE, 0);
  } else {
    renderer->SetState(XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_TRUE, 0);
    renderer->SetState(XRenderer::RS_SRCBLEND, XRenderer::RSV_SRCALPHA, 0);
    renderer->SetState(XRenderer::RS_DESTBLEND, XRenderer::RSV_INVSRCALPHA, 0);
  }
}
