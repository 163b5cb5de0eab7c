// The level's static tile mesh, its upload, and the drawing of the level and its sprites.
#include "game/LevelMesh.h"

#include <cmath>
#include <map>
#include <string>

#include "foundation/Environment.h"
#include "foundation/Log.h"
#include "foundation/Matrix4.h"
#include "framework/AppAssets.h"
#include "framework/XMesh.h"
#include "game/GameObject.h"
#include "game/Level.h"
#include "interfaces/XRenderer.h"
#include "interfaces/XVertexBuffer.h"

namespace LevelMesh {

namespace {

constexpr float kPi = 3.1415925f;

// A given renderer wins; otherwise the registered "Renderer" service is used. A null service stays
// null through the cast, so callers test the result before drawing or freeing anything with it.
XRenderer* RendererOrService(XRenderer* renderer) {
  if (renderer) return renderer;
  Zor::IService* service = Zor::Service::Environment::Instance()->GetService("Renderer");
  return static_cast<XRenderer*>(service);
}

// Each section is looked up (and, when missing, logged) once per build however many faces
// use it.
class SectionCache {
 public:
  const XTextureSection& Get(const std::string& name) {
    auto it = m_Sections.find(name);
    // A map never moves its entries when others are added, so references handed out earlier stay
    // valid until the cache is destroyed.
    if (it == m_Sections.end()) it = m_Sections.emplace(name, NorvikApp::Section(name)).first;
    return it->second;
  }

 private:
  std::map<std::string, XTextureSection> m_Sections;
};

// Looks only within one stack and ignores gaps. In a stack of three where just tile 2 is solid,
// tiles 0 and 1 give true and tile 2 gives false.
bool AnySolidAbove(const TileStack& stack, size_t k) {
  for (size_t above = k + 1; above < stack.size(); ++above)
    if (stack[above].Solid) return true;
  return false;
}

// Corners come as upper left, upper right, lower left, lower right of the image. The tint goes to
// the last two faces of the mesh, the triangles AddQuad has just appended, so nothing may be added
// in between. White returns early and keeps the colour AddQuad gave.
void AddFace(XMesh& mesh, const XTextureSection& s, const Vector3 (&c)[4], uint32_t colour) {
  mesh.AddQuad(c[0], s.U0, s.V0, c[1], s.U1, s.V0, c[2], s.U0, s.V1, c[3], s.U1, s.V1);
  if (colour == 0xFFFFFFFFu) return;
  for (int f = mesh.FaceCount() - 2; f < mesh.FaceCount(); ++f)
    for (uint32_t& corner : mesh.Face(f).Colour) corner = colour;
}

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

// Left-handed, 90 degrees vertically, 4:3, near 0.01, far 100.
matrix4 Projection() {
  const float zNear = 0.01f, zFar = 100.0f;
  const float yScale = 1.0f;  // 1 / tan(45 degrees)
  matrix4 m;
  m.at(0, 0) = yScale / 1.3333334f;
  m.at(1, 1) = yScale;
  // Maps view depth to 0..1 after the divide by w, which the 1 in (2, 3) sets to the view z: z =
  // 0.01 gives 0, z = 100 gives 100 / 100 = 1.
  m.at(2, 2) = zFar / (zFar - zNear);
  m.at(2, 3) = 1.0f;
  m.at(3, 2) = -zNear * zFar / (zFar - zNear);
  return m;
}

}  // namespace

// Vertices are in cell units and world position, so the mesh needs no world transform. Hidden
// flags are read as they stand, which is why Build calls PrepareFaces first.
void FillMesh(const Level& level, XMesh& mesh) {
  SectionCache sections;
  for (int x = 0; x < level.Width; ++x) {
    for (int y = 0; y < level.Height; ++y) {
      const TileStack* stack = level.GetStack(x, y);
      if (!stack) continue;
      for (size_t k = 0; k < stack->size(); ++k) {
        const tLevelTile& tile = (*stack)[k];
        const float x0 = float(x), x1 = float(x + 1), y0 = float(y), y1 = float(y + 1);
        // Tile k fills the height from k - 1 to k, so the top of the lowest tile lies at z = 0.
        const float top = float(k), bottom = float(k) - 1.0f;
        struct FaceSpec {
          const std::string& name;
          bool hidden;
          Vector3 corners[4];
        };
        // Each face lists its corners as seen from outside the tile, which keeps the winding alike
        // for culling. Top must stay at index 0, because the shading test below picks it by that
        // index.
        const FaceSpec faces[6] = {
            {tile.Top, tile.Hidden[tLevelTile::HiddenTop],
             {{x0, y0, top}, {x1, y0, top}, {x0, y1, top}, {x1, y1, top}}},
            {tile.Bottom, tile.Hidden[tLevelTile::HiddenBottom],
             {{x0, y1, bottom}, {x1, y1, bottom}, {x0, y0, bottom}, {x1, y0, bottom}}},
            {tile.South, tile.Hidden[tLevelTile::HiddenSouth],
             {{x0, y1, top}, {x1, y1, top}, {x0, y1, bottom}, {x1, y1, bottom}}},
            {tile.West, tile.Hidden[tLevelTile::HiddenWest],
             {{x0, y0, top}, {x0, y1, top}, {x0, y0, bottom}, {x0, y1, bottom}}},
            {tile.East, tile.Hidden[tLevelTile::HiddenEast],
             {{x1, y1, top}, {x1, y0, top}, {x1, y1, bottom}, {x1, y0, bottom}}},
            {tile.North, tile.Hidden[tLevelTile::HiddenNorth],
             {{x1, y0, top}, {x0, y0, top}, {x1, y0, bottom}, {x0, y0, bottom}}},
        };
        for (int f = 0; f < 6; ++f) {
          if (faces[f].name.empty() || faces[f].hidden) continue;
          uint32_t colour = 0xFFFFFFFFu;
          // The shade is baked into the vertices, so a change to the solid tiles above shows only
          // after a rebuild.
          if (f == 0 && AnySolidAbove(*stack, k)) colour = ShadedTop;
          AddFace(mesh, sections.Get(faces[f].name), faces[f].corners, colour);
        }
      }
    }
  }
}

// The pointer is cleared even when no renderer is found to destroy the buffer, so a second call
// does nothing.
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
  // Runs before the renderer check, so a level without a renderer still has its faces prepared.
  level.PrepareFaces();
  if (!renderer) return;
  XMesh mesh;
  FillMesh(level, mesh);
  if (mesh.FaceCount() == 0) return;
  const int vertexCount = mesh.VertexCount();
  // Render draws the mesh with lighting on, which needs these normals.
  for (int f = 0; f < mesh.FaceCount(); ++f)
    mesh.Face(f).CalculateNormal(&mesh.Vertex(0), vertexCount);
  // If creation fails, MeshBuffer stays null and Render draws no tiles. Render does not retry
  // either, since it rebuilds only when a buffer from another generation is present.
  level.MeshBuffer = renderer->CreateVertexBufferFromMesh(&mesh, VertexFormat);
  level.MeshGeneration = NorvikApp::RendererGeneration();
  if (!level.MeshBuffer)
    DebugError("Level: no vertex buffer for the mesh of %d faces", mesh.FaceCount());
}

// A FixedAngle of -1 means "turn to the camera"; 359 gives that same facing as a fixed one. Only
// the horizontal view direction counts, so sprites stay upright and all turning ones share one
// angle. Looking along (1, 0) gives 0 + 90 = 90 degrees, which lays the sprite's width along y,
// across the view.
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
  // 32 pixels make one cell. The four extra pixels stretch the image upwards: 32 x 32 becomes 1
  // wide and 1.125 high.
  const float w = main.Width / 32.0f, h = (main.Height + 4) / 32.0f;
  // Corners are local, centred on the object with the feet at height 0, so the world transform
  // must already be set. The overlay is drawn at the main image's size, whatever its own.
  auto quad = [&](float v, const XTextureSection& image) {
    const float p1[3] = {-w / 2, v, h}, p2[3] = {w / 2, v, h};
    const float p3[3] = {-w / 2, v, 0}, p4[3] = {w / 2, v, 0};
    renderer->RenderSection3d(p1, p2, p3, p4, &image, object.Colour, 0, 0, 0, -1);
  };
  // For a sprite turned to the camera, local -v points away from the viewer, so the quads go from
  // far to near: overlay, sprite, overlay. The quarter-cell gaps keep them from sharing one depth.
  if (overlay) quad(-0.25f, overlayImage);
  quad(0.0f, main);
  if (overlay) quad(0.25f, overlayImage);
}

void Render(Level& level, XRenderer* renderer) {
  if (!renderer) return;
  // The renderer was switched since the buffer was made: the new one builds its own.
  if (level.MeshBuffer && level.MeshGeneration != NorvikApp::RendererGeneration())
    Build(level, renderer);
  renderer->SetState(XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_MINFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MAGFILTER, XRenderer::RSV_POINT, 0);
  renderer->SetState(XRenderer::RS_MIPFILTER, XRenderer::RSV_POINT, 0);

  matrix4 world, view, projection = Projection();
  // The object loops below leave their own world transform behind, so it is reset before the mesh
  // is drawn.
  world.identity();
  const Vector3 eye(level.CameraEye[0], level.CameraEye[1], level.CameraEye[2]);
  const Vector3 target(level.CameraTarget[0], level.CameraTarget[1], level.CameraTarget[2]);
  const Vector3 up(level.UpVector[0], level.UpVector[1], level.UpVector[2]);
  view.lookAt(eye, target, up);
  renderer->SetTransform(XRenderer::TS_WORLD, &world);
  renderer->SetTransform(XRenderer::TS_VIEW, &view);
  renderer->SetTransform(XRenderer::TS_PROJECTION, &projection);

  renderer->SetRenderMode(XRenderer::RM_TEXTURED);
  renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 0);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_TRUE, 1);
  renderer->SetState(XRenderer::RS_LIGHT, XRenderer::RSV_FALSE, 2);

  // One texture serves the whole buffer, so the tile faces' sections must all lie on it.
  renderer->SetTexture(0, NorvikApp::Texture("Tiles.1"));
  if (level.MeshBuffer) renderer->RenderVertexBuffer(level.MeshBuffer, 0, 0);

  renderer->SetState(XRenderer::RS_LIGHTING, XRenderer::RSV_FALSE, 0);
  // Equal y keep their spawn order.
  std::multimap<int, GameObject*> byY;
  // The order follows world y alone and does not change when the camera turns.
  for (GameObject* object : level.Objects) byY.emplace(object->PixelY, object);
  renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);

  const XTextureSection shadow = byY.empty() ? XTextureSection() : NorvikApp::Section("Unit.Shadow");
  const float sw = shadow.Width / 32.0f, sh = shadow.Height / 32.0f;
  // The shadow quad's corners run the other way round from the sprites' as seen from
  // above, so with the device's default culling not one shadow would show.
  if (!byY.empty()) renderer->SetState(XRenderer::RS_CULLMODE, XRenderer::RSV_CULL_NONE, 0);
  for (const auto& entry : byY) {
    const GameObject& object = *entry.second;
    if (!object.CastsShadow) continue;
    // The shadow takes its height from the ground and not from PixelZ, so it stays down while the
    // object is in the air.
    const int ground = level.GroundHeight(object.PixelX, object.PixelY, object.PixelZ);
    const matrix4 at = TurnAndMove(0.0f, object.PixelX / 32.0f, object.PixelY / 32.0f, ground / 32.0f);
    renderer->SetTransform(XRenderer::TS_WORLD, &at);
    // The quad lies flat and reaches from the object's y towards larger y; a 32 x 16 section
    // covers 1 by 0.5 cells.
    const float p1[3] = {-sw / 2, sh, 0}, p2[3] = {sw / 2, sh, 0};
    const float p3[3] = {-sw / 2, 0, 0}, p4[3] = {sw / 2, 0, 0};
    renderer->RenderSection3d(p1, p2, p3, p4, &shadow, 0xFFFFFFFFu, 0, 0, 0, -1);
  }
  // Restores culling for the sprites and for the mesh of the next frame.
  if (!byY.empty()) renderer->SetState(XRenderer::RS_CULLMODE, XRenderer::RSV_CULL_CCW, 0);

  const float offset[3] = {level.CameraTarget[0] - level.CameraEye[0],
                           level.CameraTarget[1] - level.CameraEye[1],
                           level.CameraTarget[2] - level.CameraEye[2]};
  for (const auto& entry : byY) {
    GameObject& object = *entry.second;
    // Positions are in pixels, 32 to a cell: PixelX 47 is 1.47 cells, near the middle of cell 1.
    const matrix4 at = TurnAndMove(SpriteAngle(object, offset), object.PixelX / 32.0f,
                                   object.PixelY / 32.0f, object.PixelZ / 32.0f);
    renderer->SetTransform(XRenderer::TS_WORLD, &at);
    object.Render(renderer);
  }
}

}  // namespace LevelMesh
