// GUIComponent: defaults from the root, edge sizes, XML skin attributes, sections and the
// drawing of background and edge.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/XML.h"
#include "foundation/XMLElement.h"
#include "gui/GUIComponent.h"
#include "testsupport/GUIRootTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace GUIRootTest;
using Zor::Strings::XMLElement;

namespace {

// Checks how a GUIComponent gets its looks and what it makes of them: defaults copied from the
// root on construction, changes by setters or XML, then the client area, colours and draw calls
// that follow. Components are built on the fixture's root, and the drawing tests give that root a
// RecordingRenderer whose logged arguments they compare. Set-up order matters, because root
// defaults count only for components built afterwards. Textures belong to a vector local to each
// test, and sections merely point to them.
class GUIComponentTest : public RootFixture {};

// EXPECT is used because a fatal assertion may only stand in a function returning void. A failed
// parse is therefore reported with its text, and the null still reaches the caller.
std::unique_ptr<XMLElement> Parse(const std::string& text) {
  auto element = ParseXml(text);
  EXPECT_NE(element, nullptr) << text;
  return element;
}

// COLORREF keeps red in the lowest byte, while the GUI colours keep blue there, so the bytes are
// reordered and the alpha set to opaque: 0x00112233 becomes 0xFF332211.
uint32_t Argb(COLORREF c) {
  return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

TEST_F(GUIComponentTest, TakesTheRootDefaultsWhenBuilt) {
  FixedFont font;
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  Root()->SetDefaultFont(&font);
  Root()->SetDefaultEdgeSection(2, Section(t, 0, 0, 5, 6));
  Root()->SetDefaultCustomSection(10, Section(t, 8, 0, 16, 16));
  Root()->SetColor(15, 0xFF123456);

  GUIComponent c(1, 2, 30, 40, 7);
  EXPECT_EQ(c.GetFont(), &font);
  EXPECT_EQ(c.GetEdgeSection(2).Width, 5);
  EXPECT_EQ(c.GetEdgeSection(0).Width, 0);
  EXPECT_EQ(c.GetCustomSection(10).Width, 16);
  EXPECT_EQ(c.GetColour(15), 0xFF123456u);
  // A colour taken over from the root does not count as set, although GetColour returns it.
  // Setting one through XML does count, as the asset loader test shows.
  EXPECT_FALSE(c.IsColourSet(15));
  // Later changes of the defaults stay with the root.
  Root()->SetColor(15, 0xFF654321);
  EXPECT_EQ(c.GetColour(15), 0xFF123456u);
  // The client area is the one the base computed: 1 pixel inside without edge.
  EXPECT_EQ(c.GetClientArea(), (GUI::tRect{1, 1, 29, 39}));
}

TEST_F(GUIComponentTest, DefaultColoursAreSystemColoursWithAlpha) {
  struct Case {
    int index;
    // Indices up to 24 match the system's own. From 25 to 29 they are one lower, since Windows
    // defines no system colour 25. 30 and 31 are fixed white and black, and 32 and 33 both borrow
    // system colour 8, unless the flag moves 33 to 14.
    uint32_t expected;
  } cases[] = {
      {0, Argb(GetSysColor(0))},    {15, Argb(GetSysColor(15))},  {24, Argb(GetSysColor(24))},
      {25, Argb(GetSysColor(26))},  {29, Argb(GetSysColor(30))},  {30, 0xFFFFFFFFu},
      {31, 0xFF000000u},            {32, Argb(GetSysColor(8))},   {33, Argb(GetSysColor(8))},
  };
  for (const Case& c : cases) EXPECT_EQ(GUIComponentDisplayer::DefaultColor(c.index, false), c.expected) << c.index;
  EXPECT_EQ(GUIComponentDisplayer::DefaultColor(33, true), Argb(GetSysColor(14)));
  GUIComponent c;
  // The component already exists here and still sees the change: its GetSysColor asks the root at
  // the time of the call, while GetColour answers from the copy made on construction. The alpha of
  // 00 comes back as FF.
  Root()->SetColor(3, 0x00ABCDEF);
  EXPECT_EQ(c.GetSysColor(3), 0xFFABCDEFu);
  // The valid indices are 0 to 33; outside them the answer is opaque black.
  EXPECT_EQ(c.GetSysColor(34), 0xFF000000u);
  EXPECT_EQ(c.GetSysColor(-1), 0xFF000000u);
}

TEST_F(GUIComponentTest, EdgeSizesWithoutSkin) {
  struct Case {
    uint32_t edge;
    GUI::tRect client;
    GUI::tPoint adjusted;  // 100 x 50 shrunk
  } cases[] = {
      {0, {0, 0, 100, 50}, {100, 50}},
      {EDGE_RAISED, {2, 2, 98, 48}, {96, 46}},
      {EDGE_SUNKEN, {2, 2, 98, 48}, {96, 46}},
      {EDGE_THIN, {1, 1, 99, 49}, {98, 48}},
      {EDGE_THIN | EDGE_RAISED, {1, 1, 99, 49}, {98, 48}},
  };
  for (const Case& c : cases) {
    GUIComponent k(0, 0, 100, 50, 0);
    // The second argument names the bits to clear before the first is added, so all ones leaves
    // exactly c.edge. The call also recomputes the client area: even edge 0 replaces the 1 pixel
    // inset of a new component.
    k.ModifyEdge(c.edge, 0xFFFFFFFF);
    EXPECT_EQ(k.GetClientArea(), c.client) << c.edge;
    GUI::tPoint size{100, 50};
    k.AdjustRect(size, false);
    EXPECT_EQ(size, c.adjusted) << c.edge;
    // Works on the size shrunk just above, so the two directions must be exact inverses: 96 x 46
    // grows back to 100 x 50.
    k.AdjustRect(size, true);
    EXPECT_EQ(size, (GUI::tPoint{100, 50})) << c.edge;
  }
}

TEST_F(GUIComponentTest, EdgeSizesFromTheSkin) {
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  GUIComponent k(0, 0, 100, 50, 0);
  k.SetSection(0, Section(t, 0, 0, 4, 3));
  k.SetSection(7, Section(t, 0, 0, 6, 5));
  // Only the corner pieces 0 and 7 decide the client area: left and top are 4 and 3, right and
  // bottom 100 - 6 = 94 and 50 - 5 = 45. The larger piece 3 must not influence it.
  k.SetSection(3, Section(t, 0, 0, 9, 9));
  k.ModifyEdge(EDGE_RAISED, 0xFFFFFFFF);
  EXPECT_EQ(k.GetClientArea(), (GUI::tRect{4, 3, 94, 45}));
  EXPECT_EQ(k.GetEdgeWidth(3), 9);
  EXPECT_EQ(k.GetEdgeHeight(7), 5);
  GUI::tPoint size{100, 50};
  k.AdjustRect(size, false);
  EXPECT_EQ(size, (GUI::tPoint{90, 42}));
  // Thin shares the raised pieces.
  k.ModifyEdge(EDGE_THIN, 0xFFFFFFFF);
  EXPECT_EQ(k.GetClientArea(), (GUI::tRect{4, 3, 94, 45}));
  // Sunken looks only at its own pieces: empty here, so 2 pixels although 0 is set.
  k.ModifyEdge(EDGE_SUNKEN, 0xFFFFFFFF);
  EXPECT_EQ(k.GetClientArea(), (GUI::tRect{2, 2, 98, 48}));
  // Pieces 8 and 15 are the sunken counterparts of 0 and 7. Setting them recomputes the client
  // area at once, without another ModifyEdge: 1 pixel off at the left and top, 3 at the right and
  // bottom.
  k.SetSection(8, Section(t, 0, 0, 1, 1));
  k.SetSection(15, Section(t, 0, 0, 3, 3));
  EXPECT_EQ(k.GetClientArea(), (GUI::tRect{1, 1, 97, 47}));
}

TEST_F(GUIComponentTest, SetSectionReachesTheWholeSubtree) {
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  auto* parent = new GUIComponent(0, 0, 100, 100, 1);
  auto* child = new GUIComponent(0, 0, 50, 50, 2);
  auto* grandchild = new GUIComponent(0, 0, 20, 20, 3);
  // A base Component has no sections, so the pass through the subtree has to cope with a child
  // that is not a GUIComponent.
  auto* plain = new GUI::Component(0, 0, 10, 10, 4);
  Root()->Add(parent);
  parent->Add(child);
  parent->Add(plain);
  child->Add(grandchild);
  // With a raised edge the client area depends on piece 0, so the later left of 3 proves that the
  // new section also triggered a new layout two levels down.
  grandchild->ModifyEdge(EDGE_RAISED, 0);
  parent->SetSection(0, Section(t, 0, 0, 3, 3));
  EXPECT_EQ(child->GetEdgeSection(0).Width, 3);
  EXPECT_EQ(grandchild->GetEdgeSection(0).Width, 3);
  EXPECT_EQ(grandchild->GetClientArea().left, 3);
  parent->SetSection(17, Section(t, 0, 0, 9, 9));  // no such piece: ignored
  parent->SetSection(-1, Section(t, 0, 0, 9, 9));
}

TEST_F(GUIComponentTest, CustomSectionsAnnounceThemselves) {
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  // Records the event and still passes it to the base class, so the component reacts as it would
  // without the watcher.
  class Watcher : public GUIComponent {
   public:
    bool ProcessEvent(const GUI::ComponentEvent& e) override {
      if (e.Type == CET_CUSTOM_SECTION_CHANGED) events.push_back(e);
      return GUIComponent::ProcessEvent(e);
    }
    std::vector<GUI::ComponentEvent> events;
  } w;
  w.SetCustomSection(12, Section(t, 1, 2, 3, 4));
  ASSERT_EQ(w.events.size(), 1u);
  EXPECT_EQ(w.events[0].Param, 12);
  // The cast to the base comes before the conversion to a parameter, because a base pointer may
  // hold another address than the derived one, and the receiver reads it back as a Component.
  EXPECT_EQ(w.events[0].Param2, GUI::ToParam(static_cast<GUI::Component*>(&w)));
  EXPECT_EQ(w.GetCustomSection(12).X, 1);
  // A section that was never set reads as empty, with no texture and zero size and coordinates.
  const XTextureSection none = w.GetCustomSection(13);
  EXPECT_EQ(none.Texture, nullptr);
  EXPECT_EQ(none.Width, 0);
  EXPECT_EQ(none.U0, 0.0f);
  EXPECT_EQ(none.V1, 0.0f);
}

TEST_F(GUIComponentTest, FactoryAndClone) {
  ICloneAble* made = Root()->Create("GUI.Component");
  auto* c = dynamic_cast<GUIComponent*>(made);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetName(), "GUI.Component");
  EXPECT_EQ(c->GetID(), 0);
  c->SetCaption("copy me");
  // The copy is an object of its own, owned by the unique_ptr, and k only looks into it. The
  // original was never added to a tree, so the test deletes it itself.
  std::unique_ptr<ICloneAble> copy(c->Clone());
  auto* k = dynamic_cast<GUIComponent*>(copy.get());
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->GetName(), "GUI.Component");
  EXPECT_EQ(k->GetCaption(), "copy me");
  delete c;
}

TEST_F(GUIComponentTest, XmlSkinAttributesThroughTheAssetLoader) {
  // Nothing passes this loader to the component: its existence is enough for ParseXML to find it
  // through the environment. The next test leaves it out and gets no font.
  FakeAssetLoader assets;
  FixedFont font;
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 128, 128);
  assets.AddFont("Small", &font);
  assets.AddSection("Skin.TL", t, 0, 0, 4, 4);
  assets.AddSection("Skin.BR", t, 4, 4, 4, 4);
  assets.AddSection("Skin.Back", t, 8, 8, 16, 16);
  assets.AddSection("Skin.Button", t, 0, 32, 32, 16);
  assets.AddSection("Skin.ArrowLeft", t, 0, 48, 8, 8);
  TestSupport::LogCapture log;
  auto xml = Parse(
      "<Component Class=\"GUI.Component\" X=\"5\" Y=\"6\" W=\"50\" H=\"20\" Edge=\"4\" Font=\"Small\" "
      "EdgeTopLeft=\"Skin.TL\" EdgeBottomRight=\"Skin.BR\" Background=\"Skin.Back\" "
      "EdgeTop=\"Skin.Missing\" CustomSection.Button=\"Skin.Button\" "
      "CustomSection.ArrowLeft=\"Skin.ArrowLeft\" Color.ButtonFace=\"80FF0000\"/>");
  GUIComponent c;
  c.ParseXML(xml.get(), Zor::Service::Environment::Instance());
  EXPECT_EQ(c.GetX(), 5);
  EXPECT_EQ(c.GetWidth(), 50);
  EXPECT_EQ(c.GetFont(), &font);
  EXPECT_EQ(c.GetEdgeSection(0).Width, 4);
  EXPECT_EQ(c.GetEdgeSection(16).Width, 16);
  EXPECT_EQ(c.GetEdgeSection(1).Texture, nullptr);
  // Piece 0 takes 4 pixels off the left and top, piece 7 takes 4 off the right and bottom: 50 - 4
  // = 46 and 20 - 4 = 16. The missing top piece plays no part.
  EXPECT_EQ(c.GetClientArea(), (GUI::tRect{4, 4, 46, 16}));
  EXPECT_EQ(c.GetCustomSection(10).Height, 16);
  // Not a section a component's own document may set.
  EXPECT_EQ(c.GetCustomSection(2).Texture, nullptr);
  // The eight hex digits are read as alpha, red, green and blue, and the alpha of 80 is kept
  // rather than forced to opaque.
  EXPECT_EQ(c.GetColour(15), 0x80FF0000u);
  EXPECT_TRUE(c.IsColourSet(15));
  EXPECT_TRUE(log.Contains("GUIComponent::Section Section (Skin.Missing) not found"));

  // A missing font keeps the one the component has.
  auto other = Parse("<Component Class=\"GUI.Component\" Font=\"Nope\"/>");
  c.ParseXML(other.get(), Zor::Service::Environment::Instance());
  EXPECT_EQ(c.GetFont(), &font);
  EXPECT_TRUE(log.Contains("GUIComponent::ParseXML Font (Nope) not found"));
}

TEST_F(GUIComponentTest, WithoutAssetLoaderTheSkinAttributesAreIgnored) {
  auto xml = Parse("<Component Class=\"GUI.Component\" W=\"10\" H=\"10\" Font=\"Small\" EdgeTopLeft=\"A\"/>");
  GUIComponent c;
  c.ParseXML(xml.get(), Zor::Service::Environment::Instance());
  EXPECT_EQ(c.GetWidth(), 10);
  EXPECT_EQ(c.GetFont(), nullptr);
  // A null element is accepted and leaves the component as it was.
  c.ParseXML(nullptr, Zor::Service::Environment::Instance());
  EXPECT_EQ(c.GetWidth(), 10);
}

TEST_F(GUIComponentTest, BackgroundBoxThenThreeDEdge) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIComponent c(0, 0, 20, 10, 0);
  c.ModifyEdge(EDGE_RAISED, 0xFFFFFFFF);
  c.SetColour(15, 0xFF00FF00, false);
  c.DisplayOnPage(Root(), 100, 200);
  const auto quads = renderer.CallsOf("RenderQuad2d");
  // One background box plus eight edge boxes, an outer and an inner line for each of the four
  // sides.
  ASSERT_EQ(quads.size(), 9u);
  // The box fills the client area (2 pixels in) in colour 15, the rest take colour 1.
  EXPECT_EQ(quads[0].Ints, (std::vector<int64_t>{102, 202, 16, 6, 0xFF00FF00, 0, 0, 0}));
  EXPECT_EQ(renderer.CallsOf("SetRenderMode")[1].Ints[0], XRenderer::RM_COLORED);
  // Raised: outer top and left in the root's colour 22.
  EXPECT_EQ(quads[1].Ints, (std::vector<int64_t>{100, 200, 19, 1, Root()->GetColor(22), 0, 0, 0}));
  EXPECT_EQ(quads[8].Ints, (std::vector<int64_t>{101, 209, 19, 1, Root()->GetColor(21), 0, 0, 0}));

  // A translucent box blends; no box at all with EDGE_NO_BACKGROUND.
  renderer.Clear();
  c.SetColour(15, 0x8000FF00, false);
  c.DisplayOnPage(Root(), 0, 0);
  EXPECT_EQ(renderer.CallsOf("SetRenderMode")[1].Ints[0], XRenderer::RM_ALPHABLEND);
  renderer.Clear();
  // Clearing no bits keeps the raised edge, so only the background box disappears and the eight
  // edge boxes remain.
  c.ModifyEdge(EDGE_NO_BACKGROUND, 0);
  c.DisplayOnPage(Root(), 0, 0);
  EXPECT_EQ(renderer.Count("RenderQuad2d"), 8u);
}

TEST_F(GUIComponentTest, BackgroundSectionStretchedTurnedOrTiled) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  GUIComponent c(0, 0, 40, 30, 0);
  c.SetColour(15, 0xFF112233, false);
  c.SetSection(16, Section(t, 0, 0, 16, 16));
  c.DisplayOnPage(Root(), 10, 10);
  auto sections = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(sections.size(), 1u);
  // Without edge the client area is the whole component; the section is stretched over it.
  EXPECT_EQ(sections[0].Ints, (std::vector<int64_t>{10, 10, 0xFF112233, 40, 30, -1}));

  renderer.Clear();
  c.SetSection(16, Section(t, 0, 0, 16, 16, 1));
  c.DisplayOnPage(Root(), 10, 10);
  sections = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(sections.size(), 1u);
  // The turned section gets its width and height swapped, so that after turning it covers the 40 x
  // 30 client area.
  EXPECT_EQ(sections[0].Ints[3], 30);
  EXPECT_EQ(sections[0].Ints[4], 40);

  renderer.Clear();
  c.SetSection(16, Section(t, 0, 0, 16, 16));
  c.ModifyEdge(EDGE_TILED_BACKGROUND, 0);
  c.DisplayOnPage(Root(), 10, 10);
  // 40 x 30: 2 x 1 full tiles, one 8-wide tile, two 14-high tiles and a corner.
  EXPECT_EQ(renderer.Count("RenderSection2d"), 6u);
}

TEST_F(GUIComponentTest, CustomDrawRaisesTheDrawRecord) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* c = new GUIComponent(10, 20, 100, 50, 3);
  c->ModifyEdge(EDGE_RAISED, 0);
  c->ModifyFlags(CFT_CUSTOM_DRAW, 0);
  Root()->Add(c);
  GUI::tDrawInfo seen;
  int calls = 0;
  struct Handler {
    GUI::tDrawInfo* seen;
    int* calls;
    // Copies the record during the call, so the checks after Display do not depend on how long the
    // sender keeps it.
    void On(const GUI::OutputEvent& e) {
      *seen = *GUI::FromParam<GUI::tDrawInfo>(e.Param1);
      ++*calls;
    }
  } handler{&seen, &calls};
  c->AddEventHandler(OET_CUSTOM_DRAW, &handler, &Handler::On);
  Root()->Display();
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(seen.Component, c);
  // The record describes the client area in page coordinates: 10 + 2 and 20 + 2, with 4 pixels
  // less in each direction for the raised edge.
  EXPECT_EQ(seen.X, 12);
  EXPECT_EQ(seen.Y, 22);
  EXPECT_EQ(seen.Item, -1);
  EXPECT_EQ(seen.Width, 96);
  EXPECT_EQ(seen.Height, 46);
  EXPECT_EQ(seen.Renderer, &renderer);
}

TEST_F(GUIComponentTest, RenderStatesFollowTheColoursAlpha) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIComponent c;
  // Full alpha only switches blending off, with a single state. A lower alpha switches it on and
  // also needs both blend factors, hence three states below.
  c.SetRenderStates(Root(), 0xFF000000);
  ASSERT_EQ(renderer.Count("SetState"), 1u);
  EXPECT_EQ(renderer.CallsOf("SetState")[0].Ints,
            (std::vector<int64_t>{XRenderer::RS_ALPHABLENDENABLE, XRenderer::RSV_FALSE, 0}));
  renderer.Clear();
  c.SetRenderStates(Root(), 0x7F000000);
  const auto states = renderer.CallsOf("SetState");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].Ints[1], XRenderer::RSV_TRUE);
  EXPECT_EQ(states[1].Ints, (std::vector<int64_t>{XRenderer::RS_SRCBLEND, XRenderer::RSV_SRCALPHA, 0}));
  EXPECT_EQ(states[2].Ints, (std::vector<int64_t>{XRenderer::RS_DESTBLEND, XRenderer::RSV_INVSRCALPHA, 0}));
}
