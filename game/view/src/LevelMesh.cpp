// The level's static tile mesh, its upload, and the drawing of the level and its sprites.
#include "game/LevelMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/Matrix4.h"
#include "framework/AppAssets.h"
#include "framework/XMesh.h"
#include "game/GameObject.h"
#include "game/Level.h"
#include "game/LevelCamera.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XVertexBuffer.h"

namespace LevelMesh {

namespace {

float ToTiles(float pixels) { return LevelCamera::ToTiles(pixels); }

constexpr float kPi = 3.1415925f;

XRenderer* RendererOrService(XRenderer* renderer) {
  return renderer ? renderer : RendererOf(Zor::Service::Environment::Instance());
}

// Each section is looked up (and, when missing, logged) once per build however many faces
// use it. Neighbouring faces mostly share a name, so the last one is tried first.
class SectionCache {
 public:
  const XTextureSection& Get(const std::string& name) {
    if (m_Last && m_LastName.size() == name.size() && m_LastName == name) return *m_Last;
    auto it = m_Sections.find(name);
    if (it == m_Sections.end()) it = m_Sections.emplace(name, NorvikApp::Section(name)).first;
    m_LastName = name;
    m_Last = &it->second;
    return *m_Last;
  }

 private:
  std::map<std::string, XTextureSection> m_Sections;
  std::string m_LastName;
  const XTextureSection* m_Last = nullptr;
};

// Calls emit(face name, corners, colour, face kind) for every visible named face of the
// stack at (x, y), tiles bottom up, faces in the order Top, Bottom, South, West, East, North
// (kinds 0 to 5).
template <class Emit>
void ForEachFace(const Level& level, int x, int y, Emit emit) {
  const TileStack* stack = level.GetStack(x, y);
  if (!stack) return;
  const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
  // The highest solid tile: a Top below it is shaded.
  size_t highestSolid = 0;
  bool anySolid = false;
  for (size_t k = stack->size(); k-- > 0;)
    if ((*stack)[k].Solid) {
      highestSolid = k;
      anySolid = true;
      break;
    }
  for (size_t k = 0; k < stack->size(); ++k) {
    const tLevelTile& tile = (*stack)[k];
    const float top = float(k), bottom = float(k) - 1.0f;
    struct FaceSpec {
      const std::string& name;
      bool hidden;
    };
    const FaceSpec faces[6] = {
        {tile.Top, tile.Hidden[tLevelTile::HiddenTop]},
        {tile.Bottom, tile.Hidden[tLevelTile::HiddenBottom]},
        {tile.South, tile.Hidden[tLevelTile::HiddenSouth]},
        {tile.West, tile.Hidden[tLevelTile::HiddenWest]},
        {tile.East, tile.Hidden[tLevelTile::HiddenEast]},
        {tile.North, tile.Hidden[tLevelTile::HiddenNorth]},
    };
    for (int f = 0; f < 6; ++f) {
      if (faces[f].name.empty() || faces[f].hidden) continue;
      Vector3 c[4];
      switch (f) {
        case 0: c[0] = {x0, y0, top}, c[1] = {x1, y0, top}, c[2] = {x0, y1, top}, c[3] = {x1, y1, top}; break;
        case 1: c[0] = {x0, y1, bottom}, c[1] = {x1, y1, bottom}, c[2] = {x0, y0, bottom}, c[3] = {x1, y0, bottom}; break;
        case 2: c[0] = {x0, y1, top}, c[1] = {x1, y1, top}, c[2] = {x0, y1, bottom}, c[3] = {x1, y1, bottom}; break;
        case 3: c[0] = {x0, y0, top}, c[1] = {x0, y1, top}, c[2] = {x0, y0, bottom}, c[3] = {x0, y1, bottom}; break;
        case 4: c[0] = {x1, y1, top}, c[1] = {x1, y0, top}, c[2] = {x1, y1, bottom}, c[3] = {x1, y0, bottom}; break;
        default: c[0] = {x1, y0, top}, c[1] = {x0, y0, top}, c[2] = {x1, y0, bottom}, c[3] = {x0, y0, bottom}; break;
      }
      const uint32_t colour = (f == 0 && anySolid && highestSolid > k) ? ShadedTop : 0xFFFFFFFFu;
      emit(faces[f].name, c, colour, f);
    }
  }
}

// The quads ForEachFace would emit for the stack, without making them.
int StackQuads(const TileStack& stack) {
  int quads = 0;
  for (const tLevelTile& tile : stack) {
    quads += !tile.Top.empty() && !tile.Hidden[tLevelTile::HiddenTop];
    quads += !tile.Bottom.empty() && !tile.Hidden[tLevelTile::HiddenBottom];
    quads += !tile.South.empty() && !tile.Hidden[tLevelTile::HiddenSouth];
    quads += !tile.West.empty() && !tile.Hidden[tLevelTile::HiddenWest];
    quads += !tile.East.empty() && !tile.Hidden[tLevelTile::HiddenEast];
    quads += !tile.North.empty() && !tile.Hidden[tLevelTile::HiddenNorth];
  }
  return quads;
}

void AddFace(XMesh& mesh, const XTextureSection& s, const Vector3 (&c)[4], uint32_t colour) {
  mesh.AddQuad(c[0], s.U0, s.V0, c[1], s.U1, s.V0, c[2], s.U0, s.V1, c[3], s.U1, s.V1);
  if (colour == 0xFFFFFFFFu) return;
  for (int f = mesh.FaceCount() - 2; f < mesh.FaceCount(); ++f)
    for (uint32_t& corner : mesh.Face(f).Colour) corner = colour;
}

// The normal the mesh gives a triangle: (a - b) x (a - c), normalised.
Vector3 TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 n = (a - b).Cross(a - c);
  if (n.Length() > 0.0f) n = n.Normalised();
  return n;
}

// The face's two triangle normals as the mesh gives them, by face kind (Top, Bottom, South,
// West, East, North): the corners' differences are whole numbers, so a face's normals are
// the same wherever it stands.
struct FaceNormals {
  Vector3 n[6][2];
  FaceNormals() {
    const float x0 = 0, x1 = 1, y0 = 0, y1 = 1, top = 0, bottom = -1;
    const Vector3 c[6][4] = {
        {{x0, y0, top}, {x1, y0, top}, {x0, y1, top}, {x1, y1, top}},
        {{x0, y1, bottom}, {x1, y1, bottom}, {x0, y0, bottom}, {x1, y0, bottom}},
        {{x0, y1, top}, {x1, y1, top}, {x0, y1, bottom}, {x1, y1, bottom}},
        {{x0, y0, top}, {x0, y1, top}, {x0, y0, bottom}, {x0, y1, bottom}},
        {{x1, y1, top}, {x1, y0, top}, {x1, y1, bottom}, {x1, y0, bottom}},
        {{x1, y0, top}, {x0, y0, top}, {x1, y0, bottom}, {x0, y0, bottom}},
    };
    for (int f = 0; f < 6; ++f) {
      n[f][0] = TriangleNormal(c[f][0], c[f][1], c[f][2]);
      n[f][1] = TriangleNormal(c[f][2], c[f][1], c[f][3]);
    }
  }
};

const FaceNormals& Normals() {
  static const FaceNormals normals;
  return normals;
}

// Writes quads into a buffer of the level format: triangles (1, 2, 3) and (3, 2, 4), each
// corner with its triangle's normal, UV and colour, as the mesh upload writes them. While
// the buffer shows its memory in the format's own 36-byte layout the vertices go straight
// into it; otherwise one SetVertex call each.
class QuadWriter {
 public:
  explicit QuadWriter(XVertexBuffer* buffer) : m_Buffer(buffer) {
    m_Vertices = buffer->GetVertexCount();
    if (buffer->GetFormat() == VertexFormat && buffer->CalcVertexSize(0) == kVertexBytes)
      m_Data = static_cast<unsigned char*>(buffer->GetData());
  }

  void Write(int quad, const XTextureSection& s, const Vector3 (&c)[4], uint32_t colour, int face) {
    if (quad < 0 || int64_t(quad) * 6 + 6 > m_Vertices) return;
    const float uv[4][2] = {{s.U0, s.V0}, {s.U1, s.V0}, {s.U0, s.V1}, {s.U1, s.V1}};
    static const int kCorners[6] = {0, 1, 2, 2, 1, 3};
    const Vector3* normals = Normals().n[face];
    for (int v = 0; v < 6; ++v) {
      const Vector3& p = c[kCorners[v]];
      const Vector3& n = normals[v / 3];
      const float* t = uv[kCorners[v]];
      if (m_Data) {
        float* out = reinterpret_cast<float*>(m_Data + (size_t(quad) * 6 + size_t(v)) * kVertexBytes);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        out[3] = n.x, out[4] = n.y, out[5] = n.z;
        std::memcpy(out + 6, &colour, 4);
        out[7] = t[0], out[8] = t[1];
      } else {
        const float position[3] = {p.x, p.y, p.z};
        const float normal[3] = {n.x, n.y, n.z};
        m_Buffer->SetVertex(quad * 6 + v, position, normal, 1.0f, colour, t);
      }
    }
  }

  // Degenerate triangles, every corner at the origin: nothing is drawn.
  void Blank(int quad) {
    if (quad < 0 || int64_t(quad) * 6 + 6 > m_Vertices) return;
    if (m_Data) {
      std::memset(m_Data + size_t(quad) * 6 * kVertexBytes, 0, 6 * kVertexBytes);
      return;
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    for (int v = 0; v < 6; ++v) m_Buffer->SetVertex(quad * 6 + v, zero, zero, 1.0f, 0u, zero);
  }

 private:
  static constexpr int kVertexBytes = 36;  // position, normal, colour, UV
  XVertexBuffer* m_Buffer;
  unsigned char* m_Data = nullptr;
  int64_t m_Vertices = 0;
};

// A local point (u, v, w) turned by degrees about the vertical axis, then moved by (x, y, z).
matrix4 TurnAndMove(float degrees, float x, float y, float z) {
  const float a = degrees * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  matrix4 m;
  m.identity();
  m.at(0, 0) = c;
  m.at(0, 1) = s;
  m.at(1, 0) = -s;
  m.at(1, 1) = c;
  m.at(3, 0) = x;
  m.at(3, 1) = y;
  m.at(3, 2) = z;
  return m;
}

// False only when a sprite standing at (x, y, z) in tiles lies wholly outside the view of
// LevelCamera::Projection(): a sphere of kSpriteReach tiles around its middle is tested
// against the frustum's planes in view space. A degenerate camera sees everything. depth:
// distance along the view.
constexpr float kSpriteReach = 2.5f;
// Sprites drawn at most in one frame; a level's own handful never comes near it.
constexpr size_t kMostSprites = 200;

bool MayBeSeen(const matrix4& view, float x, float y, float z, float& depth) {
  z += 1.0f;  // about the middle of a standing sprite
  const float vx = x * view.at(0, 0) + y * view.at(1, 0) + z * view.at(2, 0) + view.at(3, 0);
  const float vy = x * view.at(0, 1) + y * view.at(1, 1) + z * view.at(2, 1) + view.at(3, 1);
  const float vz = x * view.at(0, 2) + y * view.at(1, 2) + z * view.at(2, 2) + view.at(3, 2);
  depth = 0.0f;
  if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vz)) return true;
  depth = vz;
  const float r = kSpriteReach;
  if (vz < 0.01f - r || vz > 100.0f + r) return false;
  // Side planes: |x| * 0.75 <= z (x scale 1 / 1.3333334) and |y| <= z, as unit normals.
  if ((0.75f * std::fabs(vx) - vz) * 0.8f > r) return false;
  if ((std::fabs(vy) - vz) * 0.70710678f > r) return false;
  return true;
}

}  // namespace

bool BoxMayBeSeen(const matrix4& view, float x0, float y0, float z0, float x1, float y1, float z1) {
  const matrix4 projection = LevelCamera::Projection();
  // The corners in clip space: the box is out when all of them lie beyond one plane
  // (-w <= x, y <= w, 0 <= z <= w), a little wider so rounding never drops an edge.
  unsigned all = 0x3F;
  for (int corner = 0; corner < 8; ++corner) {
    const float p[3] = {corner & 1 ? x1 : x0, corner & 2 ? y1 : y0, corner & 4 ? z1 : z0};
    float v[4], c[4];
    for (int col = 0; col < 4; ++col)
      v[col] = p[0] * view.at(0, col) + p[1] * view.at(1, col) + p[2] * view.at(2, col) + view.at(3, col);
    for (int col = 0; col < 4; ++col)
      c[col] = v[0] * projection.at(0, col) + v[1] * projection.at(1, col) + v[2] * projection.at(2, col) +
               v[3] * projection.at(3, col);
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]) || !std::isfinite(c[3]))
      return true;
    const float w = c[3] + std::fabs(c[3]) * 1e-3f + 1e-3f;
    unsigned out = 0;
    if (c[0] < -w) out |= 1;
    if (c[0] > w) out |= 2;
    if (c[1] < -w) out |= 4;
    if (c[1] > w) out |= 8;
    if (c[2] < -1e-3f) out |= 16;
    if (c[2] > w) out |= 32;
    all &= out;
    if (!all) return true;
  }
  return false;
}

int CountQuads(const Level& level, int x, int y) {
  const TileStack* stack = level.GetStack(x, y);
  return stack ? StackQuads(*stack) : 0;
}

namespace {

int64_t CountQuadsIn(const Level& level, int x0, int y0, int x1, int y1) {
  int64_t quads = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) quads += CountQuads(level, x, y);
  return quads;
}

}  // namespace

void FillMesh(const Level& level, XMesh& mesh) {
  // The arrays are sized once from the count of visible faces: growing them face by face
  // on a big level costs more in page faults than the faces themselves.
  const int64_t quads = CountQuadsIn(level, 0, 0, level.Width, level.Height);
  const int64_t limit = INT32_MAX / 4;
  if (quads > 0 && quads < limit)
    mesh.Reserve(mesh.VertexCount() + int(quads) * 4, mesh.FaceCount() + int(quads) * 2);
  SectionCache sections;
  for (int x = 0; x < level.Width; ++x)
    for (int y = 0; y < level.Height; ++y)
      ForEachFace(level, x, y, [&](const std::string& name, const Vector3 (&c)[4], uint32_t colour, int) {
        AddFace(mesh, sections.Get(name), c, colour);
      });
}

void PrepareFacesIn(Level& level, int x0, int y0, int x1, int y1) { level.PrepareFaces(x0, y0, x1, y1); }

bool Layout::Describes(const Level& level, const XRenderer* renderer) const {
  const size_t chunks = size_t(ChunksX) * size_t(ChunksY);
  return Renderer && Renderer == renderer && Generation == NorvikApp::RendererGeneration() &&
         !level.MeshBuffer && Width == level.Width && Height == level.Height &&
         Chunks.size() == chunks && Used.size() == chunks && Room.size() == chunks &&
         Tallest.size() == chunks;
}

namespace {

// The chunk's cells, x outer and y inner as in the whole mesh, into the chunk's buffer:
// written over in place while its quads fit (no allocation, and only this buffer goes to
// the device), else into a new one with room to grow. No buffer for a chunk without faces.
void BuildChunk(const Level& level, Layout& layout, int i, int j, XRenderer* renderer,
                SectionCache& sections) {
  const size_t index = size_t(i) + size_t(layout.ChunksX) * size_t(j);
  const int x0 = i * layout.ChunkSide, x1 = std::min(level.Width, x0 + layout.ChunkSide);
  const int y0 = j * layout.ChunkSide, y1 = std::min(level.Height, y0 + layout.ChunkSide);
  const int64_t quads = CountQuadsIn(level, x0, y0, x1, y1);
  int tallest = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) tallest = std::max(tallest, int(level.GetStack(x, y)->size()));
  layout.Tallest[index] = tallest;
  XVertexBuffer*& buffer = layout.Chunks[index];
  const int used = layout.Used[index];
  if (buffer && (quads == 0 || quads > layout.Room[index])) {
    renderer->DestroyVertexBuffer(buffer);
    buffer = nullptr;
  }
  layout.Used[index] = 0;
  if (quads == 0) {
    layout.Room[index] = 0;
    return;
  }
  bool fresh = false;
  if (!buffer) {
    // Play never edits: its chunks get no room to grow.
    const int64_t room = layout.OnSight ? quads : quads + quads / 4 + 16;
    if (room * 2 >= INT32_MAX / 3) return;
    buffer = renderer->CreateVertexBuffer(int(room * 2), VertexFormat);
    if (!buffer) {
      DebugError("Level: no vertex buffer for a chunk of %d faces", int(room * 2));
      return;
    }
    layout.Room[index] = int(room);
    fresh = true;
  }
  QuadWriter writer(buffer);
  if (fresh)
    for (int q = int(quads); q < layout.Room[index]; ++q) writer.Blank(q);
  int quad = 0;
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y)
      ForEachFace(level, x, y, [&](const std::string& name, const Vector3 (&c)[4], uint32_t colour, int face) {
        writer.Write(quad++, sections.Get(name), c, colour, face);
      });
  // What the chunk no longer fills draws nothing.
  if (!fresh)
    for (int q = quad; q < used; ++q) writer.Blank(q);
  layout.Used[index] = quad;
  buffer->Update();
}

}  // namespace

void Release(Layout& layout, XRenderer* renderer) {
  renderer = layout.Renderer ? layout.Renderer : RendererOrService(renderer);
  if (layout.Generation == NorvikApp::RendererGeneration() && renderer) {
    for (XVertexBuffer* chunk : layout.Chunks)
      if (chunk) renderer->DestroyVertexBuffer(chunk);
  }
  const int side = layout.ChunkSide;
  const bool onSight = layout.OnSight;
  layout = Layout();
  layout.ChunkSide = side;
  layout.OnSight = onSight;
}

void Build(Level& level, Layout& layout, XRenderer* renderer) {
  renderer = RendererOrService(renderer);
  Release(layout, renderer);
  Release(level, renderer);
  PrepareFacesIn(level, 0, 0, level.Width - 1, level.Height - 1);
  if (!renderer || level.Width <= 0 || level.Height <= 0) return;
  if (layout.ChunkSide < 1) layout.ChunkSide = 1;
  layout.Renderer = renderer;
  layout.Generation = NorvikApp::RendererGeneration();
  layout.Width = level.Width;
  layout.Height = level.Height;
  layout.ChunksX = (level.Width + layout.ChunkSide - 1) / layout.ChunkSide;
  layout.ChunksY = (level.Height + layout.ChunkSide - 1) / layout.ChunkSide;
  const size_t chunks = size_t(layout.ChunksX) * size_t(layout.ChunksY);
  layout.Chunks.assign(chunks, nullptr);
  layout.Used.assign(chunks, 0);
  layout.Room.assign(chunks, 0);
  layout.Tallest.assign(chunks, 0);
  SectionCache sections;
  if (layout.OnSight) {
    // Only the chunks' heights now, for culling; each is built when it first comes into view.
    std::fill(layout.Room.begin(), layout.Room.end(), -1);
    for (int j = 0; j < layout.ChunksY; ++j)
      for (int i = 0; i < layout.ChunksX; ++i) {
        int tallest = 0;
        const int x0 = i * layout.ChunkSide, x1 = std::min(level.Width, x0 + layout.ChunkSide);
        const int y0 = j * layout.ChunkSide, y1 = std::min(level.Height, y0 + layout.ChunkSide);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) tallest = std::max(tallest, int(level.GetStack(x, y)->size()));
        layout.Tallest[size_t(i) + size_t(layout.ChunksX) * size_t(j)] = tallest;
      }
    return;
  }
  for (int i = 0; i < layout.ChunksX; ++i)
    for (int j = 0; j < layout.ChunksY; ++j) BuildChunk(level, layout, i, j, renderer, sections);
}

bool UpdateStacks(Level& level, Layout& layout, int x0, int y0, int x1, int y1, XRenderer* renderer) {
  renderer = RendererOrService(renderer);
  if (!renderer || !layout.Describes(level, renderer) || layout.OnSight) {
    Build(level, layout, renderer);
    return false;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, level.Width - 1);
  y1 = std::min(y1, level.Height - 1);
  if (x0 > x1 || y0 > y1) return true;
  PrepareFacesIn(level, x0, y0, x1, y1);
  SectionCache sections;
  for (int i = x0 / layout.ChunkSide; i <= x1 / layout.ChunkSide; ++i)
    for (int j = y0 / layout.ChunkSide; j <= y1 / layout.ChunkSide; ++j) {
      BuildChunk(level, layout, i, j, renderer, sections);
    }
  return true;
}

void Release(Level& level, XRenderer* renderer) {
  if (!level.MeshBuffer) return;
  // A buffer of a renderer that was switched away is already gone with it.
  if (level.MeshGeneration == NorvikApp::RendererGeneration())
    if (XRenderer* r = RendererOrService(renderer)) r->DestroyVertexBuffer(level.MeshBuffer);
  level.MeshBuffer = nullptr;
}

void Build(Level& level, XRenderer* renderer) {
  renderer = RendererOrService(renderer);
  Release(level, renderer);
  level.PrepareFaces();
  if (!renderer) return;
  // Counted first, then written straight into the one buffer: no mesh in between, and no
  // array grown face by face.
  const int64_t quads = CountQuadsIn(level, 0, 0, level.Width, level.Height);
  if (quads == 0) return;
  if (quads * 2 >= INT32_MAX / 3) {
    DebugError("Level: %lld faces are too many for one vertex buffer", static_cast<long long>(quads * 2));
    return;
  }
  XVertexBuffer* buffer = renderer->CreateVertexBuffer(int(quads * 2), VertexFormat);
  if (!buffer) {
    DebugError("Level: no vertex buffer for the mesh of %d faces", int(quads * 2));
    return;
  }
  QuadWriter writer(buffer);
  SectionCache sections;
  int quad = 0;
  for (int x = 0; x < level.Width; ++x)
    for (int y = 0; y < level.Height; ++y)
      ForEachFace(level, x, y, [&](const std::string& name, const Vector3 (&c)[4], uint32_t colour, int face) {
        writer.Write(quad++, sections.Get(name), c, colour, face);
      });
  buffer->Update();
  level.MeshBuffer = buffer;
  level.MeshGeneration = NorvikApp::RendererGeneration();
}

float SpriteAngle(const GameObject& object, const float cameraOffset[3]) {
  if (object.FixedAngle != -1) return float(object.FixedAngle);
  return std::atan2(cameraOffset[1], cameraOffset[0]) * 180.0f / kPi + 90.0f;
}

void RenderSprite(const GameObject& object, XRenderer* renderer) {
  if (object.Section.empty()) return;
  const XTextureSection main = object.AnimationName.empty()
                                   ? NorvikApp::Section(object.Section)
                                   : CNorvikApp2d::AnimationSection(object.AnimationPosition);
  const bool overlay = object.HasOverlay && !object.Overlay.empty();
  const XTextureSection overlayImage = overlay ? NorvikApp::Section(object.Overlay) : XTextureSection();
  const float w = ToTiles(main.Width), h = ToTiles(main.Height + 4);
  auto quad = [&](float v, const XTextureSection& image) {
    const float p1[3] = {-w / 2, v, h}, p2[3] = {w / 2, v, h};
    const float p3[3] = {-w / 2, v, 0}, p4[3] = {w / 2, v, 0};
    renderer->RenderSection3d(p1, p2, p3, p4, &image, object.Colour, 0, 0, 0, -1);
  };
  if (overlay) quad(-0.25f, overlayImage);
  quad(0.0f, main);
  if (overlay) quad(0.25f, overlayImage);
}

namespace {

void BuildWithService(Level& level) { Build(level); }
void ReleaseWithService(Level& level) { Release(level); }

// The rules build, release and draw through these from the start of the program on.
const bool kHandedIn = [] {
  Level::SetMeshFunctions(&BuildWithService, &ReleaseWithService);
  GameObject::SetSpritePainter(&RenderSprite);
  return true;
}();

}  // namespace

namespace {

// Calls visit(chunk index) for every chunk whose box may reach into the view. A camera
// without a direction (eye on the target, or up along the view) has no view to cull
// against: every chunk is visited.
template <class Visit>
void ForEachChunkInView(const Level& level, const Layout& layout, const matrix4& view, Visit visit) {
  const size_t chunks = size_t(layout.ChunksX) * size_t(layout.ChunksY);
  if (layout.Chunks.size() < chunks || layout.Used.size() < chunks || layout.Room.size() < chunks ||
      layout.Tallest.size() < chunks)
    return;
  const float side = float(layout.ChunkSide);
  const Vector3 eye(level.CameraEye[0], level.CameraEye[1], level.CameraEye[2]);
  const Vector3 target(level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]);
  const Vector3 up(level.UpVector[0], level.UpVector[1], level.UpVector[2]);
  const Vector3 forward = target - eye;
  const bool cull = forward.Length() > 0.0f && forward.Cross(up).Length() > 0.0f;
  for (int j = 0; j < layout.ChunksY; ++j)
    for (int i = 0; i < layout.ChunksX; ++i) {
      const size_t c = size_t(i) + size_t(layout.ChunksX) * size_t(j);
      const float x0 = i * side, y0 = j * side;
      const float x1 = std::min(float(level.Width), x0 + side), y1 = std::min(float(level.Height), y0 + side);
      if (cull && !BoxMayBeSeen(view, x0, y0, -1.0f, x1, y1, float(layout.Tallest[c]) - 1.0f)) continue;
      visit(c);
    }
}

}  // namespace

void RunsInView(const Level& level, const Layout& layout, const matrix4& view, std::vector<Run>& out) {
  out.clear();
  ForEachChunkInView(level, layout, view, [&](size_t c) {
    if (layout.Chunks[c] && layout.Used[c] > 0) out.push_back(Run{layout.Chunks[c], 0, layout.Used[c]});
  });
}

int BuildInView(Level& level, Layout& layout, XRenderer* renderer) {
  renderer = RendererOrService(renderer);
  if (!renderer || !layout.Describes(level, renderer)) return 0;
  const matrix4 view = LevelCamera(level).View();
  SectionCache sections;
  int built = 0;
  ForEachChunkInView(level, layout, view, [&](size_t c) {
    if (layout.Room[c] >= 0) return;
    BuildChunk(level, layout, int(c % size_t(layout.ChunksX)), int(c / size_t(layout.ChunksX)), renderer, sections);
    ++built;
  });
  return built;
}

void RunsInView(const Level& level, const Layout& layout, std::vector<Run>& out) {
  RunsInView(level, layout, LevelCamera(const_cast<Level&>(level)).View(), out);
}

void Render(Level& level, XRenderer* renderer) { Render(level, renderer, nullptr); }

void Render(Level& level, XRenderer* renderer, Layout* layout) {
  if (!renderer) return;
  // The renderer was switched since the buffers were made: the new one builds its own.
  if (layout && layout->Renderer && layout->Generation != NorvikApp::RendererGeneration())
    Build(level, *layout, renderer);
  else if (level.MeshBuffer && level.MeshGeneration != NorvikApp::RendererGeneration())
    Build(level, renderer);
  renderer->SetState(XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT, 0);

  matrix4 world, view = LevelCamera(level).View(), projection = LevelCamera::Projection();
  world.identity();
  renderer->SetTransform(XRenderer::TS_WORLD, &world);
  renderer->SetTransform(XRenderer::TS_VIEW, &view);
  renderer->SetTransform(XRenderer::TS_PROJECTION, &projection);

  renderer->SetRenderMode(XRenderer::RM_TEXTURED);
  renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_FALSE, 2);

  renderer->SetTexture(0, NorvikApp::Texture("Tiles.1"));
  if (layout && layout->Describes(level, renderer)) {
    // Only the triangles a chunk fills, its spare room left out, and only the chunks that
    // reach into the view: the editor and play look at a part of a big level.
    if (layout->OnSight) BuildInView(level, *layout, renderer);
    std::vector<Run> runs;
    RunsInView(level, *layout, view, runs);
    for (const Run& run : runs) renderer->RenderVertexBuffer(run.Buffer, run.First * 2, run.Quads * 2);
  } else if (level.MeshBuffer) {
    renderer->RenderVertexBuffer(level.MeshBuffer, 0, 0);
  }

  renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
  // Only what may reach the view is sorted and drawn, and of that the kMostSprites nearest
  // the eye: a level crowded with units has tens of thousands of objects, thousands of them
  // inside the view up to its far plane. Equal y keep their spawn order.
  struct Sprite {
    GameObject* object;
    size_t order;
    int ground;
    bool shadow, sprite;
    float depth;
  };
  std::vector<Sprite> byY;
  size_t order = 0;
  for (GameObject* object : level.Objects) {
    Sprite entry{object, order++, 0, false, false, 0.0f};
    const float x = ToTiles(object->PixelX), y = ToTiles(object->PixelY);
    entry.sprite = MayBeSeen(view, x, y, ToTiles(object->PixelZ), entry.depth);
    if (object->CastsShadow) {
      entry.ground = level.GroundHeight(object->PixelX, object->PixelY, object->PixelZ);
      float depth = 0.0f;
      entry.shadow = MayBeSeen(view, x, y, ToTiles(entry.ground), depth);
      if (entry.shadow && (!entry.sprite || std::fabs(depth) < std::fabs(entry.depth)))
        entry.depth = depth;
    }
    if (entry.sprite || entry.shadow) byY.push_back(entry);
  }
  if (byY.size() > kMostSprites) {
    std::nth_element(byY.begin(), byY.begin() + kMostSprites, byY.end(),
                     [](const Sprite& a, const Sprite& b) {
                       const float da = std::fabs(a.depth), db = std::fabs(b.depth);
                       return da != db ? da < db : a.order < b.order;
                     });
    byY.resize(kMostSprites);
  }
  std::sort(byY.begin(), byY.end(), [](const Sprite& a, const Sprite& b) {
    return a.object->PixelY != b.object->PixelY ? a.object->PixelY < b.object->PixelY
                                                : a.order < b.order;
  });
  renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);

  const bool any = !level.Objects.empty();
  const XTextureSection shadow = any ? NorvikApp::Section("Unit.Shadow") : XTextureSection();
  const float sw = ToTiles(shadow.Width), sh = ToTiles(shadow.Height);
  // The shadow quad's corners run the other way round from the sprites' as seen from
  // above, so with the device's default culling not one shadow would show.
  if (any) renderer->SetState(XRenderer::RS_CULLMODE, XRenderer::RSV_CULL_NONE, 0);
  for (const Sprite& entry : byY) {
    const GameObject& object = *entry.object;
    if (!entry.shadow) continue;
    const matrix4 at =
        TurnAndMove(0.0f, ToTiles(object.PixelX), ToTiles(object.PixelY), ToTiles(entry.ground));
    renderer->SetTransform(XRenderer::TS_WORLD, &at);
    const float p1[3] = {-sw / 2, sh, 0}, p2[3] = {sw / 2, sh, 0};
    const float p3[3] = {-sw / 2, 0, 0}, p4[3] = {sw / 2, 0, 0};
    renderer->RenderSection3d(p1, p2, p3, p4, &shadow, 0xFFFFFFFFu, 0, 0, 0, -1);
  }
  if (any) renderer->SetState(XRenderer::RS_CULLMODE, XRenderer::RSV_CULL_CCW, 0);

  const float offset[3] = {level.CameraTarget[0] - level.CameraEye[0],
                           level.CameraTarget[1] - level.CameraEye[1],
                           level.CameraTarget[2] - level.CameraEye[2]};
  for (const Sprite& entry : byY) {
    if (!entry.sprite) continue;
    GameObject& object = *entry.object;
    const matrix4 at = TurnAndMove(SpriteAngle(object, offset), ToTiles(object.PixelX),
                                   ToTiles(object.PixelY), ToTiles(object.PixelZ));
    renderer->SetTransform(XRenderer::TS_WORLD, &at);
    object.Render(renderer);
  }
}

}  // namespace LevelMesh
