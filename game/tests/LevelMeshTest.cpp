// The level mesh (visible faces, corners, UVs, shading, upload and release) and the level
// drawing (one mesh call, shadows, sprites in y order facing the camera or at a fixed angle).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "PlayTestSupport.h"
#include "framework/AppAssets.h"
#include "game/LevelCamera.h"
#include "game/LevelMesh.h"

using namespace GameTest;
using PlayTest::MeshRenderer;
using PlayTest::SectionLoader;

namespace {

// The test world with image sections and a renderer registered as the services.
struct DrawWorld {
  World Base;
  SectionLoader Sections{Base.Assets};
  MeshRenderer Renderer;
  DrawWorld() {
    Zor::IEnvironment* env = Zor::Service::Environment::Instance();
    env->RemoveService("AssetLoader");  // the world's, which has no sections
    env->SetService("AssetLoader", &Sections);
    env->SetService("Renderer", &Renderer);
  }
  ~DrawWorld() { Zor::Service::Environment::Instance()->RemoveService("Renderer"); }
};

// Faces with these names and the UVs (index / 8 .. index / 8 + 1 / 8, 0 .. 1 / 4).
const char* kFaceNames[6] = {"Tile.T", "Tile.B", "Tile.S", "Tile.W", "Tile.E", "Tile.N"};

tLevelTile NamedTile() {
  tLevelTile t;
  t.Top = kFaceNames[0];
  t.Bottom = kFaceNames[1];
  t.South = kFaceNames[2];
  t.West = kFaceNames[3];
  t.East = kFaceNames[4];
  t.North = kFaceNames[5];
  return t;
}

void AddNamedSections(SectionLoader& sections) {
  for (int i = 0; i < 6; ++i) sections.Add(kFaceNames[i], 32, 32, i / 8.0f, (i + 1) / 8.0f, 0.0f, 0.25f);
}

int QuadCount(const Level& level) {
  XMesh mesh;
  LevelMesh::FillMesh(level, mesh);
  EXPECT_EQ(mesh.FaceCount() % 2, 0);
  return mesh.FaceCount() / 2;
}

Vector3 Corner(const XMesh& mesh, int quad, int corner) {
  const Mesh::Vertex& v = mesh.Vertex(quad * 4 + corner);
  return Vector3(v.X, v.Y, v.Z);
}

}  // namespace

TEST(LevelMesh, OnlyFacesNotCoveredBySolidNeighboursBecomeQuads) {
  DrawWorld w;
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    int barrierAt;  // height of a tile in cell (0, 0) made a Barrier, -1 none
    int quads;
  };
  const std::vector<Case> cases = {
      {"one tile keeps all six faces", {{"G"}}, -1, 6},
      {"stacked: lower Top and upper Bottom hidden", {{"GG"}}, -1, 10},
      // A barrier keeps the face of its neighbour; its own face stays covered.
      {"upper tile a barrier: the lower Top stays", {{"GG"}}, 1, 11},
      {"lower tile a barrier: the upper Bottom stays", {{"GG"}}, 0, 11},
      {"neighbours in a row hide the shared sides", {{"G", "G"}}, -1, 10},
      {"neighbours in a column hide the shared sides", {{"G"}, {"G"}}, -1, 10},
      {"a 2x2 block at the grid edge keeps its outer sides", {{"G", "G"}, {"G", "G"}}, -1, 16},
      {"different heights hide only the level they share", {{"GG", "G"}}, -1, 14},
      {"an empty tile between hides nothing", {{"G.G"}}, -1, 12},
      {"no tiles, no quads", {{"", ""}}, -1, 0},
  };
  for (const Case& c : cases) {
    Level level;
    MakeLevel(level, c.rows);
    if (c.barrierAt >= 0) (*level.GetStack(0, 0))[size_t(c.barrierAt)].Barrier = true;
    level.PrepareFaces();
    EXPECT_EQ(QuadCount(level), c.quads) << c.what;
  }
}

TEST(LevelMesh, AFaceIsHiddenOnlyByANeighbourWithTheFacingFace) {
  DrawWorld w;
  Level level;
  MakeLevel(level, {{"G", "G"}});
  // The east tile has no West face, so the west tile's East face stays; its own West
  // face is covered by the west tile's East face.
  (*level.GetStack(1, 0))[0].West.clear();
  level.PrepareFaces();
  EXPECT_EQ(QuadCount(level), 11);
}

TEST(LevelMesh, QuadCornersAndUVsFollowTheFaceAndItsSection) {
  DrawWorld w;
  AddNamedSections(w.Sections);
  Level level;
  level.Resize(3, 3);
  level.GetStack(1, 2)->push_back(tLevelTile());
  level.GetStack(1, 2)->push_back(NamedTile());  // tile k = 1: the cube 1..2, 2..3, 0..1
  level.PrepareFaces();
  XMesh mesh;
  LevelMesh::FillMesh(level, mesh);
  ASSERT_EQ(mesh.FaceCount(), 12);

  const float x = 1, y = 2, k = 1;
  // In mesh order: Top, Bottom, South, West, East, North.
  const Vector3 expected[6][4] = {
      {{x, y, k}, {x + 1, y, k}, {x, y + 1, k}, {x + 1, y + 1, k}},
      {{x, y + 1, k - 1}, {x + 1, y + 1, k - 1}, {x, y, k - 1}, {x + 1, y, k - 1}},
      {{x, y + 1, k}, {x + 1, y + 1, k}, {x, y + 1, k - 1}, {x + 1, y + 1, k - 1}},
      {{x, y, k}, {x, y + 1, k}, {x, y, k - 1}, {x, y + 1, k - 1}},
      {{x + 1, y + 1, k}, {x + 1, y, k}, {x + 1, y + 1, k - 1}, {x + 1, y, k - 1}},
      {{x + 1, y, k}, {x, y, k}, {x + 1, y, k - 1}, {x, y, k - 1}},
  };
  const int sectionOf[6] = {0, 1, 2, 3, 4, 5};
  for (int q = 0; q < 6; ++q) {
    for (int c = 0; c < 4; ++c) {
      const Vector3 p = Corner(mesh, q, c);
      EXPECT_FLOAT_EQ(p.x, expected[q][c].x) << "quad " << q << " corner " << c;
      EXPECT_FLOAT_EQ(p.y, expected[q][c].y) << "quad " << q << " corner " << c;
      EXPECT_FLOAT_EQ(p.z, expected[q][c].z) << "quad " << q << " corner " << c;
    }
    // Triangles (1, 2, 3) and (3, 2, 4) with (U0, V0), (U1, V0), (U0, V1), (U1, V1).
    const float u0 = sectionOf[q] / 8.0f, u1 = (sectionOf[q] + 1) / 8.0f;
    const Mesh::Face& a = mesh.Face(q * 2);
    const Mesh::Face& b = mesh.Face(q * 2 + 1);
    EXPECT_EQ(a.Index[0], uint32_t(q * 4));
    EXPECT_EQ(a.Index[1], uint32_t(q * 4 + 1));
    EXPECT_EQ(a.Index[2], uint32_t(q * 4 + 2));
    EXPECT_EQ(b.Index[0], uint32_t(q * 4 + 2));
    EXPECT_EQ(b.Index[1], uint32_t(q * 4 + 1));
    EXPECT_EQ(b.Index[2], uint32_t(q * 4 + 3));
    EXPECT_FLOAT_EQ(a.TU[0], u0);
    EXPECT_FLOAT_EQ(a.TU[1], u1);
    EXPECT_FLOAT_EQ(a.TU[2], u0);
    EXPECT_FLOAT_EQ(a.TV[0], 0.0f);
    EXPECT_FLOAT_EQ(a.TV[2], 0.25f);
    EXPECT_FLOAT_EQ(b.TU[2], u1);
    EXPECT_FLOAT_EQ(b.TV[2], 0.25f);
  }
}

TEST(LevelMesh, UploadedNormalsPointOutOfTheirCube) {
  DrawWorld w;
  Level level;
  level.Resize(1, 1);
  level.GetStack(0, 0)->push_back(NamedTile());  // the cube 0..1, 0..1, -1..0
  LevelMesh::Build(level);
  ASSERT_EQ(w.Renderer.Meshes.size(), 1u);
  EXPECT_EQ(w.Renderer.Formats[0], 0x152u);
  const XMesh& mesh = w.Renderer.Meshes[0];
  ASSERT_EQ(mesh.FaceCount(), 12);
  const Vector3 centre(0.5f, 0.5f, -0.5f);
  for (int f = 0; f < mesh.FaceCount(); ++f) {
    const Mesh::Face& face = mesh.Face(f);
    Vector3 mid;
    for (int c = 0; c < 3; ++c) {
      const Mesh::Vertex& v = mesh.Vertex(int(face.Index[c]));
      mid = mid + Vector3(v.X, v.Y, v.Z) * (1.0f / 3.0f);
    }
    EXPECT_GT(face.Normal[0].Dot(mid - centre), 0.1f) << "face " << f;
  }
}

TEST(LevelMesh, ATopUnderAnySolidTileIsShaded) {
  DrawWorld w;
  struct Case {
    const char* stack;
    std::vector<uint32_t> topColours;  // per visible Top quad, bottom up
  };
  const std::vector<Case> cases = {
      {"G", {0xFFFFFFFFu}},
      {"G.G", {LevelMesh::ShadedTop, 0xFFFFFFFFu}},
      {"G..G", {LevelMesh::ShadedTop, 0xFFFFFFFFu}},
      {"G..", {0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    Level level;
    MakeLevel(level, {{c.stack}});
    level.PrepareFaces();
    XMesh mesh;
    LevelMesh::FillMesh(level, mesh);
    std::vector<uint32_t> tops;
    // Top quads are the first of each tile; a grass tile has six quads.
    for (int q = 0; q < mesh.FaceCount() / 2; q += 6) {
      const Mesh::Face& a = mesh.Face(q * 2);
      const Mesh::Face& b = mesh.Face(q * 2 + 1);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.Colour[i], a.Colour[0]) << c.stack;
        EXPECT_EQ(b.Colour[i], a.Colour[0]) << c.stack;
      }
      tops.push_back(a.Colour[0]);
      // The sides and the bottom are never shaded.
      for (int f = q * 2 + 2; f < q * 2 + 12; ++f) EXPECT_EQ(mesh.Face(f).Colour[0], 0xFFFFFFFFu);
    }
    EXPECT_EQ(tops, c.topColours) << c.stack;
  }
}

TEST(LevelMesh, EachBuildReleasesTheOldBufferAndAnEmptyLevelHasNone) {
  DrawWorld w;
  Level level;
  MakeLevel(level, {{"G", "G"}});
  LevelMesh::Build(level);
  XVertexBuffer* first = level.MeshBuffer;
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 5; ++i) LevelMesh::Build(level);
  EXPECT_EQ(w.Renderer.Alive.size(), 1u);
  EXPECT_EQ(w.Renderer.Alive[0], level.MeshBuffer);
  EXPECT_EQ(w.Renderer.Unknown, 0);

  MakeLevel(level, {{"", ""}});
  LevelMesh::Build(level);
  EXPECT_EQ(level.MeshBuffer, nullptr);
  EXPECT_TRUE(w.Renderer.Alive.empty());
  EXPECT_EQ(w.Renderer.Meshes.size(), 6u);  // nothing uploaded for the empty level

  // The drawing then sets the texture but draws no mesh.
  LevelMesh::Render(level, &w.Renderer);
  EXPECT_TRUE(w.Renderer.Drawn.empty());
}

// The console switched the renderer: the old one took its buffers with it. The level never
// hands its old buffer to the new renderer (neither to draw nor to destroy); its next
// drawing builds one through the new renderer and draws that.
TEST(LevelMesh, AfterARendererSwitchTheNextDrawingBuildsANewBuffer) {
  DrawWorld w;
  Level level;
  MakeLevel(level, {{"G", "G"}});
  LevelMesh::Build(level);
  ASSERT_NE(level.MeshBuffer, nullptr);
  // The old renderer is released and its buffers with it; another one takes its place.
  AppAssets::RendererDropped();
  MeshRenderer fresh;
  Zor::Service::Environment::Instance()->SetService("Renderer", &fresh);
  LevelMesh::Render(level, &fresh);
  EXPECT_EQ(w.Renderer.Destroyed, 0);
  EXPECT_TRUE(w.Renderer.Drawn.empty());
  EXPECT_EQ(fresh.Destroyed, 0);
  ASSERT_EQ(fresh.Alive.size(), 1u);
  EXPECT_EQ(level.MeshBuffer, fresh.Alive[0]);
  EXPECT_EQ(fresh.Drawn, std::vector<XVertexBuffer*>{level.MeshBuffer});
  // Once made by this renderer, the buffer is kept from frame to frame and given back to it.
  LevelMesh::Render(level, &fresh);
  EXPECT_EQ(fresh.Alive.size(), 1u);
  LevelMesh::Build(level, &fresh);
  EXPECT_EQ(fresh.Destroyed, 1);
  EXPECT_EQ(fresh.Unknown, 0);

  // A level cleared after a switch forgets the old buffer without a call.
  AppAssets::RendererDropped();
  level.Clear();
  EXPECT_EQ(level.MeshBuffer, nullptr);
  EXPECT_EQ(fresh.Destroyed, 1);
  Zor::Service::Environment::Instance()->SetService("Renderer", &w.Renderer);
}

TEST(LevelMesh, ClearingTheLevelGivesTheBufferBack) {
  DrawWorld w;
  {
    Level level;
    MakeLevel(level, {{"G"}});
    LevelMesh::Build(level);
    EXPECT_EQ(w.Renderer.Alive.size(), 1u);
  }
  EXPECT_TRUE(w.Renderer.Alive.empty());
}

TEST(LevelDrawing, TheMeshIsOneCallThenShadowsThenSpritesInOrderOfY) {
  DrawWorld w;
  w.Sections.Add("Unit.Shadow", 32, 16);
  w.Sections.Add("Unit.Player.R.1", 24, 44);
  w.Sections.Add("Unit.Door", 32, 60);
  w.Sections.Add("Unit.Trinket", 16, 12);
  Level level;
  MakeLevel(level, {{"G", "G", "GG"}, {"G", "G", "G"}});
  PlaceUnit(level, 0, 1, 0, "player");
  PlaceUnit(level, 1, 0, 0, "door", "90");
  PlaceUnit(level, 2, 0, 1, "trinket");
  w.Base.Spawn(level);
  LevelMesh::Build(level);
  level.CameraTarget[0] = 1.0f;
  level.CameraTarget[1] = 1.0f;
  level.CameraEye[0] = 1.0f;
  level.CameraEye[1] = 4.0f;
  level.CameraEye[2] = 1.8f;
  level.UpVector[2] = 3.0f;

  LevelMesh::Render(level, &w.Renderer);
  ASSERT_EQ(w.Renderer.Drawn.size(), 1u);
  EXPECT_EQ(w.Renderer.Drawn[0], level.MeshBuffer);
  // The shadows lie face down as the sprites' corners go, so they are drawn unculled.
  EXPECT_EQ(w.Renderer.Order,
            std::vector<std::string>({"texture", "mesh", "cull none", "quad", "quad", "quad",
                                      "cull on", "quad", "quad", "quad"}));

  // Three shadows, then three sprites; door (y 15) and trinket (y 15) in spawn order
  // before the player (y 47).
  const auto& q = w.Renderer.Quads;
  ASSERT_EQ(q.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q[size_t(i)].Width, 32) << "shadow " << i;
  EXPECT_EQ(q[3].Height, 60);
  EXPECT_EQ(q[4].Height, 12);
  EXPECT_EQ(q[5].Height, 44);

  // The trinket floats one tile up; its shadow lies on the tile below it, the upper grass.
  EXPECT_FLOAT_EQ(q[1].World.at(3, 2), 1.0f);
  EXPECT_FLOAT_EQ(q[4].World.at(3, 2), 1.0f);
  // A shadow is flat: (-w/2, h, 0) .. (w/2, 0, 0) with w, h the section's size in tiles.
  EXPECT_FLOAT_EQ(q[0].Corners[0][0], -0.5f);
  EXPECT_FLOAT_EQ(q[0].Corners[0][1], 0.5f);
  EXPECT_FLOAT_EQ(q[0].Corners[3][2], 0.0f);
  // The player's sprite: 24 / 32 wide, (44 + 4) / 32 high, at its pixel position.
  EXPECT_FLOAT_EQ(q[5].Corners[0][0], -0.375f);
  EXPECT_FLOAT_EQ(q[5].Corners[0][2], 1.5f);
  EXPECT_FLOAT_EQ(q[5].Corners[3][2], 0.0f);
  EXPECT_FLOAT_EQ(q[5].World.at(3, 0), 15 / 32.0f);
  EXPECT_FLOAT_EQ(q[5].World.at(3, 1), 47 / 32.0f);
  EXPECT_EQ(q[5].Colour, 0xFFFFFFFFu);
}

TEST(LevelDrawing, ADoorKeepsItsAngleWhileOtherSpritesFaceTheCamera) {
  DrawWorld w;
  w.Sections.Add("Unit.Player.R.1", 24, 44);
  w.Sections.Add("Unit.Door", 32, 60);
  Level level;
  MakeLevel(level, {{"G", "G"}});
  PlaceUnit(level, 0, 0, 0, "door", "90");
  PlaceUnit(level, 1, 0, 0, "player");
  w.Base.Spawn(level);
  for (GameObject* o : level.Objects) o->CastsShadow = false;
  // Camera offsets (target - eye) for the view turned by 0, 90, 180 and 270 degrees.
  struct Case {
    float offsetX, offsetY;
    float playerAngle;
  };
  const std::vector<Case> cases = {{0, -3, 0}, {3, 0, 90}, {0, 3, 180}, {-3, 0, 270}};
  for (const Case& c : cases) {
    w.Renderer.Quads.clear();
    level.CameraTarget[0] = 1;
    level.CameraTarget[1] = 0;
    level.CameraEye[0] = 1 - c.offsetX;
    level.CameraEye[1] = 0 - c.offsetY;
    level.CameraEye[2] = 1.8f;
    level.UpVector[2] = 3;
    LevelMesh::Render(level, &w.Renderer);
    ASSERT_EQ(w.Renderer.Quads.size(), 2u);
    const matrix4& door = w.Renderer.Quads[0].World;
    const matrix4& player = w.Renderer.Quads[1].World;
    // Row 0 is the turned local x axis: (cos a, sin a).
    EXPECT_NEAR(door.at(0, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(door.at(0, 1), 1.0f, 1e-5f);
    const float a = c.playerAngle * 3.1415925f / 180.0f;
    EXPECT_NEAR(player.at(0, 0), std::cos(a), 1e-4f) << c.playerAngle;
    EXPECT_NEAR(player.at(0, 1), std::sin(a), 1e-4f) << c.playerAngle;
    EXPECT_NEAR(player.at(1, 0), -std::sin(a), 1e-4f) << c.playerAngle;
  }
}

TEST(LevelDrawing, AnOverlayIsDrawnBehindAndInFrontAtTheMainImagesSize) {
  DrawWorld w;
  w.Sections.Add("Unit.Guard.D.1", 28, 40);
  w.Sections.Add("Halo", 8, 8);
  GameObject object;
  object.Section = "Unit.Guard.D.1";
  object.Overlay = "Halo";
  object.HasOverlay = true;
  object.Colour = 0xFF112233u;
  LevelMesh::RenderSprite(object, &w.Renderer);
  const auto& q = w.Renderer.Quads;
  ASSERT_EQ(q.size(), 3u);
  const float v[3] = {-0.25f, 0.0f, 0.25f};
  const int widths[3] = {8, 28, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(q[size_t(i)].Width, widths[i]);
    EXPECT_EQ(q[size_t(i)].Colour, 0xFF112233u);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(q[size_t(i)].Corners[c][1], v[i]);
    EXPECT_FLOAT_EQ(q[size_t(i)].Corners[1][0], 28 / 64.0f);
    EXPECT_FLOAT_EQ(q[size_t(i)].Corners[0][2], 44 / 32.0f);
  }
  w.Renderer.Quads.clear();
  object.Section.clear();
  LevelMesh::RenderSprite(object, &w.Renderer);
  EXPECT_TRUE(w.Renderer.Quads.empty());
}

namespace {

// A vertex buffer in memory: 36-byte vertices of the level format, read back by the test.
class MemoryBuffer : public PlayTest::LevelFormatBuffer {
 public:
  explicit MemoryBuffer(int primitives) : Vertices(size_t(primitives) * 3) {}
  struct tVertex {
    float Position[3] = {0, 0, 0};
    float Normal[3] = {0, 0, 0};
    uint32_t Diffuse = 0;
    float UV[2] = {0, 0};
  };
  void SetVertex(int index, const float position[3], const float normal[3], float, uint32_t diffuse,
                 const float uv[2]) override {
    ASSERT_GE(index, 0);
    ASSERT_LT(size_t(index), Vertices.size());
    tVertex& v = Vertices[size_t(index)];
    std::copy(position, position + 3, v.Position);
    std::copy(normal, normal + 3, v.Normal);
    v.Diffuse = diffuse;
    std::copy(uv, uv + 2, v.UV);
  }
  int GetVertexCount() override { return int(Vertices.size()); }
  int GetPrimitiveCount() override { return int(Vertices.size() / 3); }
  uint32_t GetFormat() override { return LevelMesh::VertexFormat; }
  void Update() override { ++Updates; }
  void* GetData() override { return Vertices.data(); }

  std::vector<tVertex> Vertices;
  int Updates = 0;
};

class BufferRenderer : public MeshRenderer {
 public:
  ~BufferRenderer() override {
    for (MemoryBuffer* b : Buffers) delete b;
  }
  XVertexBuffer* CreateVertexBuffer(int primitives, uint32_t format) override {
    Formats.push_back(format);
    Buffers.push_back(new MemoryBuffer(primitives));
    return Buffers.back();
  }
  void DestroyVertexBuffer(XVertexBuffer* buffer) override {
    for (auto it = Buffers.begin(); it != Buffers.end(); ++it)
      if (*it == buffer) {
        delete *it;
        Buffers.erase(it);
        return;
      }
    MeshRenderer::DestroyVertexBuffer(buffer);
  }
  std::vector<MemoryBuffer*> Buffers;
};

// A triangle as text: corners with position, UV and colour, then the normal.
using Triangles = std::multiset<std::string>;

std::string Key(const float p[3], const float uv[2], uint32_t colour) {
  char text[160];
  std::snprintf(text, sizeof text, "(%.3f %.3f %.3f | %.4f %.4f | %08X)", p[0], p[1], p[2], uv[0], uv[1],
                unsigned(colour));
  return text;
}

Triangles FromBuffer(const MemoryBuffer& buffer) {
  Triangles out;
  for (size_t t = 0; t + 2 < buffer.Vertices.size(); t += 3) {
    const MemoryBuffer::tVertex* v = &buffer.Vertices[t];
    bool degenerate = true;
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < 3; ++j) degenerate &= v[i].Position[j] == v[0].Position[j];
    if (degenerate) continue;
    std::string key;
    for (int i = 0; i < 3; ++i) key += Key(v[i].Position, v[i].UV, v[i].Diffuse);
    char normal[64];
    std::snprintf(normal, sizeof normal, " n(%.3f %.3f %.3f)", v[0].Normal[0], v[0].Normal[1], v[0].Normal[2]);
    out.insert(key + normal);
  }
  return out;
}

// What a full build of the level as it now is uploads.
Triangles FromFullBuild(Level& level) {
  level.PrepareFaces();
  XMesh mesh;
  LevelMesh::FillMesh(level, mesh);
  Triangles out;
  for (int f = 0; f < mesh.FaceCount(); ++f) {
    Mesh::Face& face = mesh.Face(f);
    face.CalculateNormal(&mesh.Vertex(0), mesh.VertexCount());
    std::string key;
    for (int i = 0; i < 3; ++i) {
      const Mesh::Vertex& v = mesh.Vertex(int(face.Index[i]));
      const float p[3] = {v.X, v.Y, v.Z}, uv[2] = {face.TU[i], face.TV[i]};
      key += Key(p, uv, face.Colour[i]);
    }
    char normal[64];
    std::snprintf(normal, sizeof normal, " n(%.3f %.3f %.3f)", face.Normal[0].x, face.Normal[0].y, face.Normal[0].z);
    out.insert(key + normal);
  }
  return out;
}

}  // namespace

Triangles FromChunks(const LevelMesh::Layout& layout) {
  Triangles out;
  for (XVertexBuffer* chunk : layout.Chunks)
    if (chunk) {
      const Triangles t = FromBuffer(*static_cast<MemoryBuffer*>(chunk));
      out.insert(t.begin(), t.end());
    }
  return out;
}

// The editor's builds: the level in chunks of cells, one buffer each. After every edit of
// a stack, building again the chunks of that stack and its neighbours gives exactly what a
// full build would, and the other chunks keep their buffers.
TEST(LevelMesh, AnEditBuildsOnlyItsChunksAndTheyMatchAFullBuild) {
  DrawWorld w;
  BufferRenderer renderer;
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  AddNamedSections(w.Sections);
  Level level;
  MakeLevel(level, {{"G", "GG", "", "G", "G"}, {"", "G", "GGG", "G", ""}, {"G", "G", "G", "", "GG"}});
  LevelMesh::Layout layout;
  layout.ChunkSide = 2;  // chunks of 2 x 2 cells: 3 x 2 of them
  LevelMesh::Build(level, layout, &renderer);
  ASSERT_EQ(layout.Chunks.size(), 6u);
  EXPECT_EQ(level.MeshBuffer, nullptr);
  EXPECT_EQ(renderer.Buffers.size(), 6u);
  EXPECT_EQ(FromChunks(layout), FromFullBuild(level));

  // Edits a designer makes: a tile added, a face changed, a stack emptied, a Barrier, a tile
  // on top shading the one below, named tiles with six faces, on chunk edges and inside.
  const struct {
    int X, Y;
    std::function<void(TileStack&)> Edit;
  } edits[] = {
      {0, 0, [](TileStack& s) { s.push_back(s.back()); }},
      {1, 1, [](TileStack& s) { s[0].North.clear(); }},
      {2, 1, [](TileStack& s) { s.clear(); }},
      {3, 0, [](TileStack& s) { s[0].Barrier = true; s.push_back(s[0]); }},
      {1, 0, [](TileStack& s) { s.push_back(tLevelTile()); s.push_back(s[0]); }},
      {2, 0, [](TileStack& s) { s.push_back(NamedTile()); }},
      {4, 2, [](TileStack& s) { for (int i = 0; i < 4; ++i) s.push_back(NamedTile()); }},
  };
  for (const auto& e : edits) {
    const std::vector<XVertexBuffer*> before = layout.Chunks;
    e.Edit(*level.GetStack(e.X, e.Y));
    EXPECT_TRUE(LevelMesh::UpdateStacks(level, layout, e.X - 1, e.Y - 1, e.X + 1, e.Y + 1, &renderer))
        << e.X << "," << e.Y;
    EXPECT_EQ(FromChunks(layout), FromFullBuild(level)) << e.X << "," << e.Y;
    // Chunks away from the edit and its neighbours keep their buffers.
    for (int i = 0; i < layout.ChunksX; ++i)
      for (int j = 0; j < layout.ChunksY; ++j) {
        const bool touched = i * 2 <= e.X + 1 && e.X - 1 < i * 2 + 2 && j * 2 <= e.Y + 1 && e.Y - 1 < j * 2 + 2;
        if (!touched && before[size_t(i + 3 * j)]) {
          EXPECT_EQ(layout.Chunks[size_t(i + 3 * j)], before[size_t(i + 3 * j)]) << e.X << "," << e.Y;
        }
      }
  }
  // An edit whose chunk still fits its buffer writes it in place, and sends only it.
  XVertexBuffer* inPlace = layout.Chunks[0];
  ASSERT_NE(inPlace, nullptr);
  const int updates = static_cast<MemoryBuffer*>(inPlace)->Updates;
  level.GetStack(0, 0)->pop_back();
  EXPECT_TRUE(LevelMesh::UpdateStacks(level, layout, -1, -1, 1, 1, &renderer));
  EXPECT_EQ(layout.Chunks[0], inPlace);
  EXPECT_EQ(static_cast<MemoryBuffer*>(inPlace)->Updates, updates + 1);
  EXPECT_EQ(FromChunks(layout), FromFullBuild(level));

  // The drawing draws the chunks, one call each that has faces.
  w.Renderer.Drawn.clear();
  renderer.Drawn.clear();
  LevelMesh::Render(level, &renderer, &layout);
  size_t withFaces = 0;
  for (XVertexBuffer* chunk : layout.Chunks) withFaces += chunk != nullptr;
  EXPECT_EQ(renderer.Drawn.size(), withFaces);

  // A buffer the level built of its own (a load, a resize, a renderer switch) ends the
  // layout: the next edit builds it all again, in chunks.
  level.BuildMesh();
  EXPECT_FALSE(layout.Describes(level, &renderer));
  level.GetStack(0, 0)->clear();
  EXPECT_FALSE(LevelMesh::UpdateStacks(level, layout, 0, 0, 0, 0, &renderer));
  EXPECT_EQ(level.MeshBuffer, nullptr);
  EXPECT_EQ(FromChunks(layout), FromFullBuild(level));
  LevelMesh::Release(layout);
  EXPECT_TRUE(renderer.Buffers.empty());
  EXPECT_EQ(renderer.Unknown, 0);
}

// A level no bigger than a chunk is one buffer drawn in one call.
TEST(LevelMesh, ASmallLevelInTheEditorIsOneBufferAndOneCall) {
  DrawWorld w;
  BufferRenderer renderer;
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  Level level;
  MakeLevel(level, {{"G", "GG"}, {"G", "G"}});
  LevelMesh::Layout layout;
  LevelMesh::Build(level, layout);
  EXPECT_EQ(renderer.Buffers.size(), 1u);
  LevelMesh::Render(level, &renderer, &layout);
  EXPECT_EQ(renderer.Drawn.size(), 1u);
  LevelMesh::Release(layout);
}

// A renderer switched in may sit at the old one's address (the same DLL loaded again): the
// editor's chunks went with the old renderer, so the next drawing builds them anew and
// never hands the old ones to the new renderer.
TEST(LevelMesh, AfterARendererSwitchTheEditorsChunksAreBuiltAgain) {
  DrawWorld w;
  BufferRenderer renderer;
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  Level level;
  MakeLevel(level, {{"G", "GG"}, {"G", "G"}});
  LevelMesh::Layout layout;
  LevelMesh::Build(level, layout);
  ASSERT_EQ(renderer.Buffers.size(), 1u);
  XVertexBuffer* old = renderer.Buffers[0];
  // The old renderer's release took its buffers; this object now stands for the new one.
  renderer.Buffers.clear();
  delete static_cast<MemoryBuffer*>(old);
  AppAssets::RendererDropped();
  EXPECT_FALSE(layout.Describes(level, &renderer));
  LevelMesh::Render(level, &renderer, &layout);
  ASSERT_EQ(renderer.Buffers.size(), 1u);
  EXPECT_EQ(renderer.Drawn, std::vector<XVertexBuffer*>{renderer.Buffers[0]});
  EXPECT_EQ(renderer.Unknown, 0);
  EXPECT_TRUE(layout.Describes(level, &renderer));
  // Edits after the switch write into the new buffers.
  EXPECT_TRUE(LevelMesh::UpdateStacks(level, layout, 0, 0, 0, 0, &renderer));
  LevelMesh::Release(layout);
  EXPECT_TRUE(renderer.Buffers.empty());
  EXPECT_EQ(renderer.Unknown, 0);
}

namespace {

// The corners of the level's projection (90 degrees, 4:3, 0.01 to 100) in clip space.
bool InView(const matrix4& view, const float p[3]) {
  float v[4];
  for (int c = 0; c < 4; ++c) v[c] = p[0] * view.at(0, c) + p[1] * view.at(1, c) + p[2] * view.at(2, c) + view.at(3, c);
  const float x = v[0] * 0.75f, y = v[1], z = v[2] * 100.0f / 99.99f - 0.01f * 100.0f / 99.99f, w = v[2];
  return w > 0.0f && x >= -w && x <= w && y >= -w && y <= w && z >= 0.0f && z <= w;
}

// Points of the chunk's drawn triangles: the corners and the middle of each.
bool ChunkHasPointInView(MemoryBuffer& buffer, int used, const matrix4& view) {
  for (int t = 0; t < used * 2; ++t) {
    const MemoryBuffer::tVertex* v = &buffer.Vertices[size_t(t) * 3];
    float mid[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      if (InView(view, v[i].Position)) return true;
      for (int j = 0; j < 3; ++j) mid[j] += v[i].Position[j] / 3.0f;
    }
    if (InView(view, mid)) return true;
  }
  return false;
}

// A side x side level of one tile a cell, with towers of tower more tiles and empty cells
// here and there, so chunks have different heights; shaded: some Tops darkened by a tile
// two above them.
void FillWithTowers(Level& level, int side, int tower, bool shaded) {
  level.Resize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      TileStack& stack = *level.GetStack(x, y);
      stack.push_back(NamedTile());
      if ((x * 7 + y * 3) % 11 == 0)
        for (int k = 0; k < tower; ++k) stack.push_back(NamedTile());
      if ((x + y * 5) % 13 == 0) stack.clear();
      if (shaded && x % 9 == 4 && y % 6 == 1) {
        stack.push_back(tLevelTile());
        stack.push_back(NamedTile());
      }
    }
}

}  // namespace

// The editor draws only the chunks that reach into its view. For cameras a designer uses
// (every quarter turn, over the middle, at the edges and corners, raised and lowered), a
// chunk with any point of its triangles in view is always drawn, and a camera over one
// part of a big level leaves far chunks out. A camera with no direction draws them all.
TEST(LevelMesh, TheEditorDrawsEveryChunkInViewAndLeavesFarOnesOut) {
  DrawWorld w;
  BufferRenderer renderer;
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  AddNamedSections(w.Sections);
  Level level;
  FillWithTowers(level, 40, 5, false);
  LevelMesh::Layout layout;
  layout.ChunkSide = 4;
  LevelMesh::Build(level, layout, &renderer);
  ASSERT_EQ(layout.Chunks.size(), 100u);

  const float kOffsets[4][3] = {{0, -3, -1.8f}, {3, 0, -1.8f}, {0, 3, -1.8f}, {-3, 0, -1.8f}};
  const float kTargets[][3] = {{20, 20, 0}, {0.5f, 0.5f, 0}, {39.5f, 39.5f, 0}, {0, 20, 0}, {20, 39, 0},
                               {7.47f, 0.47f, 0}, {20, 20, 4}, {20, 20, -3}, {-5, -5, 0}, {45, 20, 2}};
  int culledSomewhere = 0;
  for (const auto& target : kTargets)
    for (int r = 0; r < 4; ++r) {
      for (int i = 0; i < 3; ++i) {
        level.CameraTarget[i] = target[i];
        level.CameraEye[i] = target[i] - kOffsets[r][i];
      }
      level.UpVector[0] = level.UpVector[1] = 0;
      level.UpVector[2] = 3;
      renderer.Drawn.clear();
      LevelMesh::Render(level, &renderer, &layout);
      const std::set<XVertexBuffer*> drawn(renderer.Drawn.begin(), renderer.Drawn.end());
      int withFaces = 0;
      for (size_t c = 0; c < layout.Chunks.size(); ++c) {
        if (!layout.Chunks[c] || layout.Used[c] == 0) continue;
        ++withFaces;
        auto* buffer = static_cast<MemoryBuffer*>(layout.Chunks[c]);
        if (ChunkHasPointInView(*buffer, layout.Used[c], renderer.View)) {
          EXPECT_TRUE(drawn.count(buffer)) << "chunk " << c << " in view of target " << target[0] << ","
                                           << target[1] << "," << target[2] << " turn " << r;
        }
      }
      culledSomewhere += int(drawn.size()) < withFaces;
      if (target[0] == 20 && target[1] == 20 && target[2] == 0) {
        EXPECT_LT(drawn.size() * 2, size_t(withFaces)) << "turn " << r << ": most of the level is out of view";
      }
    }
  EXPECT_GT(culledSomewhere, 0);

  // Eye on the target: no view to cull against.
  for (int i = 0; i < 3; ++i) level.CameraEye[i] = level.CameraTarget[i] = 20;
  renderer.Drawn.clear();
  LevelMesh::Render(level, &renderer, &layout);
  size_t withFaces = 0;
  for (size_t c = 0; c < layout.Chunks.size(); ++c) withFaces += layout.Chunks[c] && layout.Used[c] > 0;
  EXPECT_EQ(renderer.Drawn.size(), withFaces);
  LevelMesh::Release(layout);
}

namespace {

// The triangles of a buffer's stretch (first triangle, count) that have a point in view.
Triangles InViewOf(const MemoryBuffer& buffer, int first, int count, const matrix4& view) {
  MemoryBuffer part(0);
  for (int t = first; t < first + count; ++t) {
    const MemoryBuffer::tVertex* v = &buffer.Vertices[size_t(t) * 3];
    float mid[3] = {0, 0, 0};
    bool seen = false;
    for (int i = 0; i < 3; ++i) {
      seen |= InView(view, v[i].Position);
      for (int j = 0; j < 3; ++j) mid[j] += v[i].Position[j] / 3.0f;
    }
    if (seen || InView(view, mid)) part.Vertices.insert(part.Vertices.end(), v, v + 3);
  }
  return FromBuffer(part);
}

}  // namespace

// Play keeps a big level in chunks that are built when they first come into view: a load
// sets out the chunks and builds none until the camera is placed. From the cameras of play
// (every quarter turn, raised and lowered, in the middle, at the edges and in the corners)
// the triangles drawn that land in the view are exactly those of the whole level's mesh
// that land in it, with a part of the level's triangles; once every chunk was in view they
// are the whole level's mesh.
TEST(LevelMesh, PlayBuildsAndDrawsWhatTheWholeMeshShowsInView) {
  DrawWorld w;
  BufferRenderer renderer;
  Zor::Service::Environment::Instance()->RemoveService("Renderer");
  Zor::Service::Environment::Instance()->SetService("Renderer", &renderer);
  AddNamedSections(w.Sections);
  Level level;
  FillWithTowers(level, 70, 4, true);
  // The whole level's one buffer, as play drew it before.
  LevelMesh::Build(level, &renderer);
  ASSERT_EQ(renderer.Buffers.size(), 1u);
  MemoryBuffer& whole = *renderer.Buffers[0];
  renderer.Buffers.clear();  // kept by the test from here on
  level.MeshBuffer = nullptr;

  LevelMesh::Layout layout;
  layout.OnSight = true;
  LevelMesh::Build(level, layout, &renderer);
  ASSERT_EQ(layout.ChunksX * layout.ChunksY, 25);
  EXPECT_TRUE(renderer.Buffers.empty());

  const float kTargets[][3] = {{35, 35, 1}, {0.5f, 0.5f, 1}, {69.5f, 69.5f, 1}, {0.5f, 40, 1},
                               {40, 69.5f, 1}, {16.02f, 15.98f, 1}, {35, 35, 5}, {35, 35, -1}};
  int64_t drawnAll = 0;
  int cameras = 0;
  for (const auto& target : kTargets)
    for (int r = 0; r < 4; ++r) {
      LevelCamera camera(level);
      camera.Turn(r * 90.0f);
      for (int i = 0; i < 3; ++i) level.CameraTarget[i] = target[i];
      camera.PlaceEye();
      if (cameras == 0) {
        // The first view builds only what it shows, each chunk sized to its faces.
        EXPECT_GT(LevelMesh::BuildInView(level, layout, &renderer), 0);
        EXPECT_LT(renderer.Buffers.size(), 25u);
        for (size_t c = 0; c < layout.Chunks.size(); ++c)
          if (layout.Chunks[c]) {
            EXPECT_EQ(layout.Room[c], layout.Used[c]);
            EXPECT_EQ(layout.Chunks[c]->GetPrimitiveCount(), layout.Used[c] * 2);
          }
        EXPECT_EQ(LevelMesh::BuildInView(level, layout, &renderer), 0);
      }
      renderer.Drawn.clear();
      renderer.DrawnRanges.clear();
      LevelMesh::Render(level, &renderer, &layout);
      const std::string where = std::to_string(target[0]) + "," + std::to_string(target[1]) + "," +
                                std::to_string(target[2]) + " turn " + std::to_string(r);
      Triangles drawn;
      int triangles = 0;
      for (size_t d = 0; d < renderer.Drawn.size(); ++d) {
        auto* buffer = static_cast<MemoryBuffer*>(renderer.Drawn[d]);
        ASSERT_NE(std::find(renderer.Buffers.begin(), renderer.Buffers.end(), buffer), renderer.Buffers.end());
        const auto [first, count] = renderer.DrawnRanges[d];
        ASSERT_EQ(first, 0);
        ASSERT_GT(count, 0);
        ASSERT_LE(count, buffer->GetPrimitiveCount());
        const Triangles part = InViewOf(*buffer, first, count, renderer.View);
        drawn.insert(part.begin(), part.end());
        triangles += count;
      }
      EXPECT_EQ(drawn, InViewOf(whole, 0, whole.GetPrimitiveCount(), renderer.View)) << where;
      EXPECT_LT(triangles, whole.GetPrimitiveCount()) << where;
      drawnAll += triangles;
      ++cameras;
    }
  // Most of the level lies behind or beside the eye, or beyond the far plane.
  EXPECT_LT(drawnAll * 2, int64_t(cameras) * whole.GetPrimitiveCount());

  // Eye on the target: no view to cull against; every chunk is built and drawn.
  for (int i = 0; i < 3; ++i) level.CameraEye[i] = level.CameraTarget[i] = 20;
  LevelMesh::Render(level, &renderer, &layout);
  EXPECT_EQ(FromChunks(layout), FromBuffer(whole));
  delete &whole;
  LevelMesh::Release(layout);
  EXPECT_TRUE(renderer.Buffers.empty());
  EXPECT_EQ(renderer.Unknown, 0);
}

namespace {

// Solid and the six hidden flags of every tile, as text, cell by cell.
std::string Flags(const Level& level) {
  std::string out;
  for (int y = 0; y < level.Height; ++y)
    for (int x = 0; x < level.Width; ++x) {
      out += std::to_string(x) + "," + std::to_string(y) + ":";
      for (const tLevelTile& t : *level.GetStack(x, y)) {
        out += t.Solid ? 'S' : '-';
        for (bool h : t.Hidden) out += h ? 'h' : '.';
        out += ' ';
      }
      out += '\n';
    }
  return out;
}

}  // namespace

// An edit recomputes the faces of its stacks and their neighbours only: on edits at chunk
// borders, at the level's edges and corners and in stacked layers, that gives the flags a
// recompute of the whole level gives.
TEST(LevelMesh, FacesRecomputedAroundAnEditMatchAWholeRecompute) {
  World w;
  Level level;
  MakeLevel(level, {{"GG", "B", "GBG", "G", "", "GG", "G", "B"},
                    {"G", "GG", "B", "GGG", "G", "B", "GB", "G"},
                    {"B", "G", "", "G", "GG", "GGG", "G", "G"},
                    {"G", "B", "G", "GB", "G", "", "G", "GG"},
                    {"GG", "G", "G", "G", "B", "G", "GGG", "G"},
                    {"G", "", "GB", "G", "G", "G", "G", "B"}});
  level.PrepareFaces();
  const struct {
    const char* what;
    int X, Y;
    std::function<void(TileStack&)> Edit;
  } edits[] = {
      {"corner 0,0 emptied", 0, 0, [](TileStack& s) { s.clear(); }},
      {"corner 7,5 a layer on top", 7, 5, [](TileStack& s) { s.push_back(TileFor('G')); }},
      {"west edge, the lowest of two removed", 0, 4, [](TileStack& s) { s.erase(s.begin()); }},
      {"east edge, a face cleared", 7, 2, [](TileStack& s) { s[0].West.clear(); }},
      {"north edge, a barrier on top", 3, 0, [](TileStack& s) { s.push_back(TileFor('G')); s.back().Barrier = true; }},
      {"south edge, an empty layer between", 4, 5, [](TileStack& s) { s.insert(s.begin(), tLevelTile()); }},
      {"chunk border 3|4, three stacked", 3, 1, [](TileStack& s) { s.push_back(TileFor('B')); }},
      {"chunk border 4, bottom face cleared", 4, 2, [](TileStack& s) { s[1].Bottom.clear(); }},
      {"chunk corner 4,4, all faces cleared", 4, 4, [](TileStack& s) { s[0] = tLevelTile(); }},
      {"middle of a tall stack made a barrier", 5, 2, [](TileStack& s) { s[1].Barrier = true; }},
      {"an empty cell filled", 2, 2, [](TileStack& s) { s.assign(3, TileFor('G')); }},
      {"a stack emptied next to tall ones", 6, 4, [](TileStack& s) { s.clear(); }},
  };
  for (const auto& e : edits) {
    e.Edit(*level.GetStack(e.X, e.Y));
    Level whole = level;
    whole.PrepareFaces();
    level.PrepareFaces(e.X - 1, e.Y - 1, e.X + 1, e.Y + 1);
    EXPECT_EQ(Flags(level), Flags(whole)) << e.what;
  }
}
