// GUI root drawing: clip and viewport, the tree walk with its clipping, edges, strips and
// tiles, text layout and drawing, and the background picture.
#include <gtest/gtest.h>

#include <memory>

#include "gui/GUIScreen.h"
#include "gui/GUIText.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "testsupport/GUIRootTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace GUIRootTest;
using GUI::tPoint;
using GUI::tRect;

namespace {

class GUIDrawingTest : public RootFixture {};

std::vector<int64_t> Viewport(const tRecordedCall& c) { return {c.Ints[0], c.Ints[1], c.Ints[2], c.Ints[3]}; }

// Draws what it is asked to at its client origin: records the offset and clip it saw.
class Recorder : public GUIComponent {
 public:
  Recorder(int x, int y, int w, int h) : GUIComponent(x, y, w, h, 0) {}
  void DisplayClient(GUIComponentDisplayer* d, int32_t x, int32_t y) override {
    origins.push_back(tPoint{x, y});
    clips.push_back(d->GetCurrentClip());
  }
  void Update(float elapsed) override { updates.push_back(elapsed); }
  std::vector<tPoint> origins;
  std::vector<tRect> clips;
  std::vector<float> updates;
};

}  // namespace

TEST_F(GUIDrawingTest, ClipIsClampedToTheTarget) {
  RecordingRenderer renderer(800, 600);
  Root()->SetRenderer(&renderer);
  struct Case {
    int x, y, w, h;
    tRect clip;
    bool empty;
  } cases[] = {
      {10, 20, 100, 50, {10, 20, 110, 70}, false},
      {-10, -5, 100, 50, {0, 0, 90, 45}, false},
      {750, 580, 100, 50, {750, 580, 800, 600}, false},
      {900, 700, 10, 10, {800, 600, 800, 600}, true},
      {-200, 0, 100, 50, {0, 0, 0, 50}, true},
      {10, 10, 0, 30, {10, 10, 10, 40}, true},
  };
  for (const Case& c : cases) {
    renderer.Clear();
    Root()->SetClipRect(c.x, c.y, c.w, c.h);
    EXPECT_EQ(Root()->GetCurrentClip(), c.clip) << c.x << "," << c.y;
    EXPECT_EQ(Root()->IsClipEmpty(), c.empty) << c.x << "," << c.y;
    // An empty clip leaves the viewport as it was.
    ASSERT_EQ(renderer.Count("SetViewport"), c.empty ? 0u : 1u);
    if (!c.empty) {
      const tRect& r = c.clip;
      EXPECT_EQ(Viewport(renderer.CallsOf("SetViewport")[0]),
                (std::vector<int64_t>{r.left, r.top, r.right - r.left, r.bottom - r.top}));
      // The depth range of the current viewport is kept.
      EXPECT_EQ(renderer.CallsOf("SetViewport")[0].Floats[1], 1.0f);
    }
  }
}

TEST_F(GUIDrawingTest, ClipStackRestoresClipAndOffset) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  Root()->SetClipRect(1, 2, 3, 4);
  Root()->SetOffset(5, 6);
  Root()->PushCurrentClip();
  Root()->SetClipRect(100, 100, 10, 10);
  Root()->SetOffset(7, 8);
  int x = -1, y = -1, w = -1, h = -1, ox = -1, oy = -1;
  Root()->GetClipRect(x, y, w, h, ox, oy);
  EXPECT_EQ((std::vector<int>{x, y, w, h, ox, oy}), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  Root()->PopClipRect();
  EXPECT_EQ(Root()->GetCurrentClip(), (tRect{1, 2, 4, 6}));
  EXPECT_EQ(Root()->GetOffset(), (tPoint{5, 6}));
  EXPECT_EQ(Root()->ClipDepth(), 0u);
  // Popping an empty stack and reading it change nothing.
  Root()->PopClipRect();
  x = 42;
  Root()->GetClipRect(x, y, w, h, ox, oy);
  EXPECT_EQ(x, 42);
}

TEST_F(GUIDrawingTest, ChildrenAreClippedToTheirParentsClientArea) {
  RecordingRenderer renderer(800, 600);
  Root()->SetRenderer(&renderer);
  auto* parent = new Recorder(100, 100, 200, 100);
  parent->ModifyEdge(EDGE_RAISED, 0);  // client (102, 102) to (298, 198)
  auto* child = new Recorder(150, 50, 100, 100);  // reaches past the parent's client area
  auto* outside = new Recorder(300, 0, 10, 10);   // wholly outside it
  Root()->Add(parent);
  parent->Add(child);
  parent->Add(outside);
  Root()->Display();

  ASSERT_EQ(parent->origins.size(), 1u);
  EXPECT_EQ(parent->origins[0], (tPoint{102, 102}));
  ASSERT_EQ(child->origins.size(), 1u);
  EXPECT_EQ(child->origins[0], (tPoint{253, 153}));  // 102 + 150 + 1, 102 + 50 + 1
  EXPECT_EQ(child->clips[0], (tRect{253, 153, 298, 198}));
  EXPECT_TRUE(outside->origins.empty());
  // Children are updated while drawn, even when not visible on the page.
  EXPECT_EQ(outside->updates.size(), 1u);
  // The non-client part of the child is clipped the same way: its edge boxes never leave
  // the parent's client area.
  for (const tRecordedCall& v : renderer.CallsOf("SetViewport")) {
    EXPECT_GE(v.Ints[0], 0);
    EXPECT_LE(v.Ints[0] + v.Ints[2], 800);
  }
  EXPECT_EQ(Root()->ClipDepth(), 0u);
  EXPECT_EQ(Root()->OffsetDepth(), 0u);
}

TEST_F(GUIDrawingTest, HiddenTopLevelIsUpdatedNotDrawnAndStateRestored) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* hidden = new Recorder(0, 0, 50, 50);
  auto* shown = new Recorder(60, 0, 50, 50);
  Root()->Add(hidden);
  Root()->Add(shown);
  hidden->Hide();
  Root()->SetOffset(3, 4);
  Root()->Display();
  EXPECT_EQ(hidden->updates.size(), 1u);
  EXPECT_TRUE(hidden->origins.empty());
  EXPECT_EQ(shown->origins.size(), 1u);
  EXPECT_EQ(Root()->GetOffset(), (tPoint{3, 4}));
  EXPECT_EQ(Root()->GetCurrentClip(), (tRect{0, 0, 800, 600}));

  renderer.Clear();
  shown->origins.clear();
  Root()->DisplayTopLevelComponent(hidden);
  Root()->DisplayTopLevelComponent(shown);
  EXPECT_TRUE(hidden->origins.empty());
  ASSERT_EQ(shown->origins.size(), 1u);
  EXPECT_EQ(shown->origins[0], (tPoint{64, 5}));  // the saved offset is the origin
}

TEST_F(GUIDrawingTest, RemovalDuringDrawingEndsTheSiblingWalk) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* parent = new Recorder(0, 0, 300, 300);
  auto* first = new Recorder(0, 0, 10, 10);
  auto* second = new Recorder(20, 0, 10, 10);
  Root()->Add(parent);
  parent->Add(first);
  parent->Add(second);
  class Remover : public Recorder {
   public:
    using Recorder::Recorder;
    void Update(float e) override {
      Recorder::Update(e);
      if (auto* p = GetParentComponent()) p->Remove(this);
    }
  };
  auto* remover = new Remover(40, 0, 10, 10);
  parent->Add(remover);
  auto* last = new Recorder(60, 0, 10, 10);
  parent->Add(last);
  Root()->Display();
  EXPECT_EQ(first->origins.size(), 1u);
  EXPECT_EQ(second->origins.size(), 1u);
  EXPECT_TRUE(remover->origins.empty());
  EXPECT_TRUE(last->updates.empty());
  delete remover;
  EXPECT_EQ(Root()->ClipDepth(), 0u);
}

TEST_F(GUIDrawingTest, AComponentDeletingItselfInItsUpdateLivesUntilTheFrameEnds) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  static bool destroyed;
  static bool destroyedInUpdate;
  destroyed = destroyedInUpdate = false;
  // Deletes itself and then adds a sibling: the Add destroys pending siblings at once.
  class Quitter : public Recorder {
   public:
    using Recorder::Recorder;
    ~Quitter() override { destroyed = true; }
    void Update(float e) override {
      Recorder::Update(e);
      if (GetFlags() & CFT_DELETED) return;
      GUI::Component* parent = GetParentComponent();
      if (!parent) {
        GUIComponentDisplayer::Instance()->Delete(this);
        GUIComponentDisplayer::Instance()->Add(new Recorder(0, 0, 5, 5));
      } else {
        parent->Delete(this);
        parent->Add(new Recorder(0, 0, 5, 5));
      }
      destroyedInUpdate = destroyed;
    }
  };
  auto* parent = new Recorder(0, 0, 300, 300);
  Root()->Add(parent);
  auto* child = new Quitter(10, 0, 10, 10);
  parent->Add(child);
  auto* after = new Recorder(40, 0, 10, 10);
  parent->Add(after);
  Root()->Display();
  EXPECT_FALSE(destroyedInUpdate);
  EXPECT_TRUE(destroyed);  // after the frame
  // The deleted child is skipped by the drawing; the walk goes on after it.
  EXPECT_EQ(after->origins.size(), 1u);
  ASSERT_EQ(parent->GetChildren().size(), 2u);

  // The same for a top-level component.
  destroyed = destroyedInUpdate = false;
  Root()->Add(new Quitter(0, 0, 10, 10));
  Root()->Display();
  EXPECT_FALSE(destroyedInUpdate);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Root()->ClipDepth(), 0u);
}

TEST_F(GUIDrawingTest, DeletedDuringTheFrameIsDestroyedAfterIt) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  auto* c = new Recorder(0, 0, 10, 10);
  Root()->Add(c);
  Root()->Delete(c);
  EXPECT_EQ(Root()->GetChildren().size(), 1u);
  Root()->Display();
  EXPECT_TRUE(Root()->GetChildren().empty());
}

TEST_F(GUIDrawingTest, ThreeDEdgesInTheRootsColours) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  for (int i = 0; i < 34; ++i) Root()->SetColor(i, 0xFF000000u + static_cast<uint32_t>(i));
  GUIComponent c(0, 0, 10, 10, 0);
  c.SetColour(21, 0xFFABCDEF, false);
  struct Case {
    uint32_t edge;
    std::vector<std::vector<int64_t>> boxes;  // x, y, w, h, colour
  } cases[] = {
      {EDGE_SUNKEN,
       {{0, 0, 9, 1, 0xFF000015}, {0, 0, 1, 9, 0xFF000015}, {1, 1, 8, 1, 0xFF000010}, {1, 1, 1, 8, 0xFF000010},
        {8, 2, 1, 8, 0xFF000016}, {2, 8, 8, 1, 0xFF000016}, {9, 1, 1, 9, 0xFF000014}, {1, 9, 9, 1, 0xFF000014}}},
      {EDGE_RAISED | EDGE_SUNKEN,
       {{0, 0, 9, 1, 0xFF000016}, {0, 0, 1, 9, 0xFF000016}, {1, 1, 8, 1, 0xFF000014}, {1, 1, 1, 8, 0xFF000014},
        {8, 2, 1, 8, 0xFF000010}, {2, 8, 8, 1, 0xFF000010}, {9, 1, 1, 9, 0xFF000015}, {1, 9, 9, 1, 0xFF000015}}},
      // Thin uses the component's own colour 21.
      {EDGE_THIN,
       {{0, 0, 10, 1, 0xFFABCDEF}, {0, 1, 1, 8, 0xFFABCDEF}, {9, 1, 1, 8, 0xFFABCDEF}, {0, 9, 10, 1, 0xFFABCDEF}}},
      {0, {}},
  };
  for (const Case& k : cases) {
    renderer.Clear();
    Root()->DrawEdge(&c, k.edge, tRect{0, 0, 10, 10}, true);
    const auto quads = renderer.CallsOf("RenderQuad2d");
    ASSERT_EQ(quads.size(), k.boxes.size()) << k.edge;
    for (size_t i = 0; i < quads.size(); ++i) {
      const std::vector<int64_t> got{quads[i].Ints[0], quads[i].Ints[1], quads[i].Ints[2],
                                     quads[i].Ints[3], quads[i].Ints[4]};
      EXPECT_EQ(got, k.boxes[i]) << k.edge << " box " << i;
    }
  }
}

TEST_F(GUIDrawingTest, SkinnedEdgeStretchedOrTiled) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  GUIComponent c(0, 0, 40, 30, 0);
  for (int i = 0; i < 8; ++i) c.SetSection(i, Section(t, 0, 0, 4, 4));
  c.SetSection(1, Section(t, 8, 0, 16, 4));  // top piece 16 wide
  c.SetColour(30, 0xFFEEEEEE, false);
  Root()->DrawEdge(&c, EDGE_RAISED, tRect{10, 20, 50, 50}, true);
  auto sections = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(sections.size(), 8u);
  // Top-left corner at its own size, the top stretched between the corners.
  EXPECT_EQ(sections[0].Ints, (std::vector<int64_t>{10, 20, 0xFFEEEEEE, -1, -1, -1}));
  EXPECT_EQ(sections[1].Ints, (std::vector<int64_t>{14, 20, 0xFFEEEEEE, 32, -1, -1}));
  EXPECT_EQ(sections[2].Ints, (std::vector<int64_t>{46, 20, 0xFFEEEEEE, -1, -1, -1}));
  // Left edge from under the corner over H - 2 x the top's height.
  EXPECT_EQ(sections[3].Ints, (std::vector<int64_t>{10, 24, 0xFFEEEEEE, -1, 22, -1}));
  EXPECT_EQ(sections[7].Ints, (std::vector<int64_t>{46, 46, 0xFFEEEEEE, -1, -1, -1}));

  renderer.Clear();
  Root()->DrawEdge(&c, EDGE_RAISED | EDGE_TILED_EDGES, tRect{10, 20, 50, 50}, true);
  // Top: 32 pixels of a 16-pixel piece: two pieces; left: 22 of 4: five and a cut one of 2.
  sections = renderer.CallsOf("RenderSection2d");
  size_t top = 0, left = 0;
  for (const tRecordedCall& s : sections) {
    if (s.Ints[1] == 20 && s.Ints[0] >= 14 && s.Ints[0] < 46) ++top;
    if (s.Ints[0] == 10 && s.Ints[1] >= 24 && s.Ints[1] < 46) ++left;
  }
  EXPECT_EQ(top, 2u);
  EXPECT_EQ(left, 6u);
  EXPECT_EQ(sections.back().Ints[0], 46);

  // Without skin the boxes are drawn.
  renderer.Clear();
  Root()->DrawEdge(&c, EDGE_RAISED, tRect{10, 20, 50, 50}, false);
  EXPECT_EQ(renderer.Count("RenderSection2d"), 0u);
  EXPECT_EQ(renderer.Count("RenderQuad2d"), 8u);
}

TEST_F(GUIDrawingTest, EmptySkinPiecesEndTheirStrips) {
  // Piece 0 set but the edges missing (a section name without asset): a tiled edge of
  // empty pieces must neither hang nor draw them.
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  GUIComponent c(0, 0, 40, 30, 0);
  c.SetSection(0, Section(t, 0, 0, 4, 4));
  Root()->DrawEdge(&c, EDGE_RAISED | EDGE_TILED_EDGES, tRect{0, 0, 40, 30}, true);
  Root()->DrawSectionStripH(0, 0, 100, XTextureSection{}, 0xFFFFFFFF);
  Root()->DrawSectionStripV(0, 0, 100, XTextureSection{}, 0xFFFFFFFF);
  Root()->DrawSectionTiled(0, 0, tRect{0, 0, 100, 100}, 0xFFFFFFFF, XTextureSection{});
  Root()->DrawSectionTiled(0, 0, tRect{0, 0, 100, 100}, 0xFFFFFFFF, Section(t, 0, 0, 0, 8));
  // Only the four corners (three of them empty sections drawn at their own size).
  EXPECT_EQ(renderer.Count("RenderSection2d"), 4u);
}

TEST_F(GUIDrawingTest, StripsCutTheirLastPiece) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  Root()->DrawSectionStripH(5, 7, 25, Section(t, 0, 0, 10, 4), 0xFF00FF00);
  auto pieces = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].Ints, (std::vector<int64_t>{5, 7, 0xFF00FF00, 10, 4, 0}));
  EXPECT_EQ(pieces[1].Ints, (std::vector<int64_t>{15, 7, 0xFF00FF00, 10, 4, 0}));
  EXPECT_EQ(pieces[2].Ints, (std::vector<int64_t>{25, 7, 0xFF00FF00, 5, 4, 0}));

  // A turned section runs by its height and is cut in its height.
  renderer.Clear();
  Root()->DrawSectionStripH(0, 0, 10, Section(t, 0, 0, 2, 8, 1), 0xFF00FF00);
  pieces = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].Ints, (std::vector<int64_t>{0, 0, 0xFF00FF00, 2, 8, 1}));
  EXPECT_EQ(pieces[1].Ints, (std::vector<int64_t>{8, 0, 0xFF00FF00, 2, 2, 1}));

  renderer.Clear();
  Root()->DrawSectionStripV(0, 0, 9, Section(t, 0, 0, 4, 6), 0xFF00FF00);
  pieces = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].Ints, (std::vector<int64_t>{0, 6, 0xFF00FF00, 4, 3, 0}));
}

TEST_F(GUIDrawingTest, TilesFillTheAreaWithPartialEdges) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  Root()->DrawSectionTiled(100, 200, tRect{10, 20, 35, 40}, 0xFF0000FF, Section(t, 0, 0, 10, 8));
  // 25 x 20: 2 x 2 full tiles, a 5-wide column of 2, a 4-high row of 2 and a 5 x 4 corner.
  const auto tiles = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_EQ(tiles[0].Ints, (std::vector<int64_t>{110, 220, 0xFF0000FF, 10, 8, 0}));
  EXPECT_EQ(tiles[3].Ints, (std::vector<int64_t>{120, 228, 0xFF0000FF, 10, 8, 0}));
  EXPECT_EQ(tiles[4].Ints, (std::vector<int64_t>{130, 220, 0xFF0000FF, 5, 8, 0}));
  EXPECT_EQ(tiles[6].Ints, (std::vector<int64_t>{110, 236, 0xFF0000FF, 10, 4, 0}));
  EXPECT_EQ(tiles[8].Ints, (std::vector<int64_t>{130, 236, 0xFF0000FF, 5, 4, 0}));
}

namespace {

// The recorded RenderSection2d arguments {x, y, colour, w, h, flags} of every piece that the
// full tiling (or strip) has, in drawing order, kept where it reaches into the clip.
using Pieces = std::vector<std::vector<int64_t>>;

bool Reaches(const std::vector<int64_t>& p, const tRect& clip) {
  return p[0] < clip.right && p[0] + p[3] > clip.left && p[1] < clip.bottom && p[1] + p[4] > clip.top;
}

Pieces AllTiles(int x, int y, const tRect& area, int tw, int th, uint32_t colour, const tRect& clip) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  const int columns = w / tw, rows = h / th, rw = w % tw, rh = h % th;
  Pieces all;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) all.push_back({area.left + i * tw + x, area.top + j * th + y, colour, tw, th, 0});
  if (rw > 0)
    for (int j = 0; j < rows; ++j) all.push_back({area.left + columns * tw + x, area.top + j * th + y, colour, rw, th, 0});
  if (rh > 0)
    for (int i = 0; i < columns; ++i) all.push_back({area.left + i * tw + x, area.top + rows * th + y, colour, tw, rh, 0});
  if (rw > 0 && rh > 0) all.push_back({area.left + columns * tw + x, area.top + rows * th + y, colour, rw, rh, 0});
  Pieces kept;
  for (const auto& p : all)
    if (Reaches(p, clip)) kept.push_back(p);
  return kept;
}

Pieces Drawn(const RecordingRenderer& r) {
  Pieces out;
  for (const tRecordedCall& c : r.CallsOf("RenderSection2d")) out.push_back(c.Ints);
  return out;
}

}  // namespace

// A tiled area far bigger than the screen draws only the tiles that reach into the clip,
// partial ones included, in the order the whole tiling has them.
TEST_F(GUIDrawingTest, TilesOnlyWhereTheyCanBeSeen) {
  RecordingRenderer renderer(800, 600);
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  struct Case {
    int x, y;
    tRect area;
    int tw, th;
    tRect clip;  // as SetClipRect(left, top, width, height) takes it; empty: no clip set
  } cases[] = {
      {0, 0, {0, 0, 4000, 3000}, 16, 16, {100, 50, 300, 150}},
      {100, 200, {10, 20, 35, 40}, 10, 8, {125, 225, 175, 275}},  // the partial column, row, corner
      {100, 200, {10, 20, 35, 40}, 10, 8, {100, 100, 109, 700}},  // left of everything
      {0, 0, {-1000, -990, 1005, 1003}, 7, 9, {0, 0, 800, 600}},
      {-3, 5, {-2000, -2000, 2000, 2000}, 13, 11, {0, 0, 0, 0}},  // no clip: the target
  };
  for (const Case& c : cases) {
    renderer.Clear();
    const bool clipped = c.clip.right > c.clip.left;
    Root()->SetClipRect(c.clip.left, c.clip.top, c.clip.right - c.clip.left, c.clip.bottom - c.clip.top);
    const tRect visible = clipped ? c.clip : tRect{0, 0, 800, 600};
    Root()->DrawSectionTiled(c.x, c.y, c.area, 0xFF0000FF, Section(t, 0, 0, c.tw, c.th));
    const Pieces drawn = Drawn(renderer);
    EXPECT_EQ(drawn, AllTiles(c.x, c.y, c.area, c.tw, c.th, 0xFF0000FF, visible)) << c.tw << "x" << c.th;
    const int w = visible.right - visible.left, h = visible.bottom - visible.top;
    EXPECT_LE(drawn.size(), static_cast<size_t>((w / c.tw + 2) * (h / c.th + 2)));
  }
}

// The same through the tree walk: a huge component with a tiled background costs the
// screenful of tiles, and so do its tiled edge strips.
TEST_F(GUIDrawingTest, HugeTiledComponentDrawsAScreenful) {
  RecordingRenderer renderer(800, 600);
  Root()->SetRenderer(&renderer);
  std::vector<std::unique_ptr<XTexture>> textures;
  XTexture* t = MakeTexture(textures, 64, 64);
  auto* c = new GUIComponent(-50000, -40000, 200000, 150000, 0);
  for (int i = 0; i < 8; ++i) c->SetSection(i, Section(t, 0, 0, 4, 4));
  c->SetSection(16, Section(t, 0, 0, 16, 16));
  c->ModifyEdge(EDGE_RAISED | EDGE_TILED_BACKGROUND | EDGE_TILED_EDGES, 0);
  Root()->Add(c);
  Root()->Display();
  const Pieces drawn = Drawn(renderer);
  // The edge strips lie off screen, and the four corners are single pieces; the background
  // covers the screen: 50 x 37.5 tiles of 16, plus those cut by the screen's edges.
  EXPECT_GE(drawn.size(), 50u * 38u);
  EXPECT_LE(drawn.size(), 52u * 40u + 4u);
  size_t unseen = 0;
  for (const auto& p : drawn)
    if (!Reaches(p, tRect{0, 0, 800, 600})) ++unseen;
  EXPECT_LE(unseen, 4u);

  // A strip a million pixels long, seen through the clip.
  renderer.Clear();
  Root()->SetClipRect(0, 0, 800, 600);
  Root()->DrawSectionStripH(-5003, 100, 1000000, Section(t, 0, 0, 10, 4), 0xFF00FF00);
  Root()->DrawSectionStripV(30, -7001, 1000005, Section(t, 0, 0, 4, 10), 0xFF00FF00);
  Root()->DrawSectionStripH(0, 700, 1000000, Section(t, 0, 0, 10, 4), 0xFF00FF00);  // below the clip
  Pieces strips = Drawn(renderer);
  Pieces expected;
  for (int64_t x = -5003; x < -5003 + 1000000; x += 10)
    if (x < 800 && x + 10 > 0) expected.push_back({x, 100, 0xFF00FF00, 10, 4, 0});
  for (int64_t y = -7001; y + 10 <= -7001 + 1000005; y += 10)
    if (y < 600 && y + 10 > 0) expected.push_back({30, y, 0xFF00FF00, 4, 10, 0});
  EXPECT_EQ(strips, expected);
  Root()->SetRenderer(nullptr);
}

TEST_F(GUIDrawingTest, FrameInColourOneUnlessNoFrame) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  GUIComponent c;
  c.SetColour(1, 0xFF010203, false);
  Root()->DrawFrame(&c, 100, 50, tRect{2, 3, 12, 8});
  const auto quads = renderer.CallsOf("RenderQuad2d");
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0].Ints, (std::vector<int64_t>{102, 53, 1, 5, 0xFF010203, 0, 0, 0}));
  EXPECT_EQ(quads[1].Ints, (std::vector<int64_t>{102, 53, 10, 1, 0xFF010203, 0, 0, 0}));
  EXPECT_EQ(quads[2].Ints, (std::vector<int64_t>{111, 53, 1, 5, 0xFF010203, 0, 0, 0}));
  EXPECT_EQ(quads[3].Ints, (std::vector<int64_t>{102, 57, 10, 1, 0xFF010203, 0, 0, 0}));
  renderer.Clear();
  c.ModifyEdge(EDGE_NO_FRAME, 0);
  Root()->DrawFrame(&c, 100, 50, tRect{2, 3, 12, 8});
  EXPECT_EQ(renderer.Count("RenderQuad2d"), 0u);
}

// --- text -------------------------------------------------------------------------------

TEST(GUITextLayout, SplitLines) {
  FixedFont font;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\\ntwo", {"one", "two"}},
      {"one\n", {"one"}},
      {"a\n\nb", {"a", "", "b"}},
      {"c\ra\tb", {"cab"}},
      {"\xE4\xF6", {"\xE4\xF6"}},  // bytes from 128 up stay
      {"back\\slash", {"back\\slash"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines{"stale"};
    GUI::SplitLines(&font, c.text, lines);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  std::vector<std::string> lines{"stale"};
  GUI::SplitLines(nullptr, "x", lines);
  EXPECT_TRUE(lines.empty());
}

TEST(GUITextLayout, WrapText) {
  FixedFont font;  // 8 pixels a character
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"hello world", 100, {"hello world"}},
      // 48 pixels: six characters reach the width before the seventh.
      {"hello world", 48, {"hello", "world"}},
      {"abcdefghij", 32, {"abcd", "efgh", "ij"}},
      {"ab cdefghij", 40, {"ab", "cdefg", "hij"}},
      {"one two\nthree", 48, {"one", "two", "three"}},
      // A space at index 0 is not a break point.
      {" abcdef", 32, {" abc", "def"}},
      // No width at all: one character a line, and the wrapping ends.
      {"abc", 0, {"a", "b", "c"}},
      {"abc", -20, {"a", "b", "c"}},
      {"", 0, {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    GUI::WrapText(&font, c.text, tRect{0, 0, c.width, 100}, lines);
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
  }
}

namespace {

// Letters of different widths (a space 2, others 3 to 9), counting how often it is asked.
class UnevenFont : public XFont {
 public:
  int TextLength(const char* text) override {
    ++calls;
    int w = 0;
    for (const char* p = text; p && *p; ++p) w += *p == ' ' ? 2 : 3 + static_cast<unsigned char>(*p) % 7;
    return w;
  }
  int TextHeight(const char*) override { return 16; }
  void Reload() override {}
  void ReleaseLetters() override {}
  long calls = 0;
};

// The wrap rule done the plain way, asking for the width before every character.
std::vector<std::string> WrapByEveryPrefix(XFont* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t pos = 0;
  const size_t n = text.size();
  for (;;) {
    std::string line;
    std::vector<size_t> source;
    size_t i = pos;
    bool broke = false;
    while (i < n) {
      const char c = text[i];
      if (c == '\n' || (c == '\\' && i + 1 < n && text[i + 1] == 'n')) {
        lines.push_back(line);
        pos = i + (c == '\n' ? 1 : 2);
        broke = true;
        break;
      }
      if (static_cast<unsigned char>(c) < 32) {
        ++i;
        continue;
      }
      if (!line.empty() && font->TextLength(line.c_str()) >= width) {
        size_t space = 0;
        for (size_t k = line.size() - 1; k >= 1; --k)
          if (line[k] == ' ') {
            space = k;
            break;
          }
        if (space > 0) {
          pos = space + 1 < source.size() ? source[space + 1] : i;
          lines.push_back(line.substr(0, space));
        } else {
          pos = i;
          lines.push_back(line);
        }
        broke = true;
        break;
      }
      line.push_back(c);
      source.push_back(i);
      ++i;
    }
    if (broke) continue;
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }
}

}  // namespace

// The wrap gives what asking before every character gives, for generated texts with
// spaces, both line breaks and control characters, in widths from none to wide.
TEST(GUITextLayout, WrapMatchesThePlainRuleAndMeasuresLittle) {
  UnevenFont font;
  const char alphabet[] = "abcdefg  hij k\n\\n\t\r";
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t length = next() % 80;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % (sizeof(alphabet) - 1)]);
    const int width = static_cast<int>(next() % 120) - 10;
    std::vector<std::string> lines;
    GUI::WrapText(&font, text, tRect{0, 0, width, 0}, lines);
    EXPECT_EQ(lines, WrapByEveryPrefix(&font, text, width)) << "\"" << text << "\" in " << width;
  }

  // One line of 20,000 characters in 400 pixels: a few widths per line, not one per character.
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText.push_back(i % 9 == 8 ? ' ' : static_cast<char>('a' + i % 7));
  std::vector<std::string> lines;
  font.calls = 0;
  GUI::WrapText(&font, longText, tRect{0, 0, 400, 0}, lines);
  const long calls = font.calls;
  EXPECT_EQ(lines, WrapByEveryPrefix(&font, longText, 400));
  EXPECT_GT(lines.size(), 100u);
  EXPECT_LT(calls, static_cast<long>(lines.size() * 24));
}

TEST(GUITextLayout, AlignText) {
  FixedFont font;
  const tRect area{10, 20, 110, 60};  // 100 x 40; "abc" is 24 x 16
  struct Case {
    uint32_t flags;
    tPoint at;
  } cases[] = {
      {0, {10, 20}},
      {TXA_LEFT | TXA_TOP, {10, 20}},
      {TXA_HCENTER | TXA_VCENTER, {48, 32}},
      {TXA_RIGHT | TXA_BOTTOM, {86, 44}},
      {TXA_HCENTER | TXA_BOTTOM, {48, 44}},
  };
  for (const Case& c : cases) {
    tPoint p;
    GUI::AlignText(p, &font, "abc", c.flags, area);
    EXPECT_EQ(p, c.at) << c.flags;
  }
}

TEST_F(GUIDrawingTest, TextAlignedWithShadowFirst) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  FixedFont font;
  const tRect area{0, 0, 100, 40};
  Root()->DrawText(&font, 5, 6, "abc", TXA_HCENTER | TXA_VCENTER | TXA_SHADOW, 0xFFFF0000, &area);
  const auto texts = renderer.CallsOf("RenderText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Ints, (std::vector<int64_t>{44, 19, 0xFF000000}));
  EXPECT_EQ(texts[1].Ints, (std::vector<int64_t>{43, 18, 0xFFFF0000}));
  EXPECT_EQ(texts[1].Text, "abc");
  EXPECT_EQ(renderer.CallsOf("SetRenderMode").back().Ints[0], XRenderer::RM_ALPHABLEND_ALPHATEST);

  // Without a font nothing is drawn; without an area the root's client area is used.
  renderer.Clear();
  Root()->DrawText(nullptr, 0, 0, "abc", 0, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(renderer.Count("RenderText"), 0u);
  Root()->DrawText(&font, 0, 0, "abc", TXA_RIGHT, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(renderer.CallsOf("RenderText")[0].Ints[0], 800 - 24);
}

TEST_F(GUIDrawingTest, MultiLineBlockIsTwentyALineAdvanceIsTheFont) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  FixedFont font;
  const tRect area{0, 0, 100, 100};
  Root()->DrawText(&font, 0, 0, "ab\nabcd\nx", TXA_MULTILINE | TXA_HCENTER | TXA_VCENTER, 0xFFFFFFFF, &area);
  auto texts = renderer.CallsOf("RenderText");
  ASSERT_EQ(texts.size(), 3u);
  // Block 60 high centred: top 20; lines 16 apart; each centred on its own width.
  EXPECT_EQ(texts[0].Ints[0], 42);
  EXPECT_EQ(texts[0].Ints[1], 20);
  EXPECT_EQ(texts[1].Ints[0], 34);
  EXPECT_EQ(texts[1].Ints[1], 36);
  EXPECT_EQ(texts[2].Ints[1], 52);

  renderer.Clear();
  const tRect narrow{0, 0, 40, 100};
  Root()->DrawText(&font, 10, 0, "aaaa bbbb", TXA_MULTILINE | TXA_WORDWRAP | TXA_BOTTOM, 0xFFFFFFFF, &narrow);
  texts = renderer.CallsOf("RenderText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "aaaa");
  EXPECT_EQ(texts[0].Ints[1], 60);  // 100 - 2 x 20
  EXPECT_EQ(texts[1].Ints[0], 10);
}

TEST_F(GUIDrawingTest, ScaledTextScalesOffsetsAndAdvance) {
  RecordingRenderer renderer;
  Root()->SetRenderer(&renderer);
  FixedFont font;
  const tRect area{0, 0, 100, 100};
  Root()->DrawTextScaled(&font, 1, 2, "ab\ncd", TXA_MULTILINE | TXA_HCENTER | TXA_VCENTER, 0xFFFFFFFF,
                         &area, 2.0f);
  const auto texts = renderer.CallsOf("RenderTextScaled");
  ASSERT_EQ(texts.size(), 2u);
  // Top: 0 + trunc(((100 - 40) / 2) x 2) = 60; x: trunc(((100 - 16) / 2) x 2) = 84.
  EXPECT_EQ(texts[0].Ints[0], 85);
  EXPECT_EQ(texts[0].Ints[1], 62);
  EXPECT_EQ(texts[1].Ints[1], 94);  // advance 16 x 2
  EXPECT_EQ(texts[0].Floats[0], 2.0f);
  EXPECT_EQ(renderer.Count("RenderText"), 0u);
}

// --- background picture -------------------------------------------------------------------

TEST_F(GUIDrawingTest, FirstScreensPictureIsTheBackgroundLoadedOnce) {
  {
    Zor::Graphic::ImageData picture;
    ASSERT_TRUE(picture.CreateData(300, 20, Zor::Graphic::IF_X8R8G8B8));
    ASSERT_TRUE(ImageFormatManager::Instance()->SaveImage("gui_background.bmp", &picture));
  }
  TextureRenderer renderer;
  FakeAssetLoader assets;
  assets.AddImage("Title", "gui_background.bmp");
  Root()->SetRenderer(&renderer);
  auto* first = new GUIScreen();
  first->SetImage("Title");
  first->SetSize(800, 600);
  auto* second = new GUIScreen();
  second->SetImage("Title");
  second->SetPosition(10, 20);
  second->SetSize(100, 100);
  Root()->Add(first);
  Root()->Add(second);

  Root()->DisplayBackground();
  EXPECT_EQ(Root()->GetBackground().Tiles().size(), 2u);  // 300 wide: two columns
  auto drawn = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].Ints[0], 256);
  renderer.Clear();
  Root()->DisplayBackground();
  EXPECT_EQ(renderer.Count("CreateTexture"), 0u);  // not loaded again

  // The first screen draws no picture of its own; the second one does, at its place.
  renderer.Clear();
  Root()->Display();
  EXPECT_EQ(first->GetPicture().Tiles().size(), 0u);
  EXPECT_EQ(second->GetPicture().Tiles().size(), 2u);
  drawn = renderer.CallsOf("RenderSection2d");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].Ints[0], 10);
  EXPECT_EQ(drawn[0].Ints[1], 20);

  // A clone keeps the name but not the tiles (they would be destroyed twice).
  std::unique_ptr<ICloneAble> copy(second->Clone());
  auto* clone = dynamic_cast<GUIScreen*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetImage(), "Title");
  EXPECT_TRUE(clone->GetPicture().Tiles().empty());
  EXPECT_EQ(clone->GetName(), "Screen");
  copy.reset();
  EXPECT_EQ(renderer.UnknownDestroys, 0);

  Root()->ReleaseBackground();
  second->ReleasePicture();
  EXPECT_TRUE(renderer.Live.empty());
  DeleteFileA("gui_background.bmp");
}

TEST_F(GUIDrawingTest, MissingBackgroundImageIsLoggedEveryFrame) {
  TextureRenderer renderer;
  FakeAssetLoader assets;
  Root()->SetRenderer(&renderer);
  auto* screen = new GUIScreen();
  screen->SetImage("Nowhere");
  Root()->Add(screen);
  auto* other = new GUIScreen();
  other->SetImage("Nowhere");
  other->SetSize(10, 10);
  Root()->Add(other);
  TestSupport::LogCapture log;
  Root()->DisplayBackground();
  Root()->DisplayBackground();
  size_t n = 0;
  for (const std::string& line : log.Lines())
    if (line == "GUIComponentDisplayer::DisplayBackground Image (Nowhere) not found\n") ++n;
  EXPECT_EQ(n, 2u);
  Root()->Display();
  EXPECT_TRUE(log.Contains("GUIScreen::DisplayOnPage Image (Nowhere) not found"));
  // A screen that is nobody's child draws no picture and asks for none.
  log.Clear();
  GUIScreen lonely;
  lonely.SetImage("Nowhere");
  lonely.DisplayOnPage(Root(), 0, 0);
  EXPECT_FALSE(log.Contains("not found"));
}
