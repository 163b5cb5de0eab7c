// LevelMesh: the level's tiles as one static mesh, and the drawing of a level with its
// camera, shadows and object sprites.
#pragma once

#include <cstdint>
#include <vector>

class GameObject;
class Level;
struct matrix4;
class XMesh;
class XRenderer;
class XVertexBuffer;

namespace LevelMesh {

// Vertex format of the level buffer: position, normal, diffuse colour, one UV pair.
constexpr uint32_t VertexFormat = 0x152;
// Corner colour of a Top face with any solid tile above it in the same stack.
constexpr uint32_t ShadedTop = 0xFFC0C0C0u;

// One quad per named face that PrepareFaces left visible, x outer, then y, then height,
// faces in the order Top, Bottom, South, West, East, North, UVs from the faces' sections.
// The level's flags must be current (PrepareFaces). Appends to mesh.
void FillMesh(const Level& level, XMesh& mesh);

// Releases the level's mesh buffer, recomputes its faces and uploads the new mesh; a level
// without faces keeps no buffer. renderer null means the "Renderer" service; without one
// only the faces are recomputed. Call once per load or edit, not per frame. Level's own
// BuildMesh and ReleaseMesh go through these.
void Build(Level& level, XRenderer* renderer = nullptr);

// The level's mesh in square chunks of cells, one vertex buffer each, so that a frame draws
// only the chunks that reach into the view. In the editor an edit writes again only the
// chunks of the stacks it touched, in place while they fit. In play (OnSight) a chunk is
// built, its buffer sized to its faces, when it first comes into view: a load of a big
// level builds the few chunks that can be seen, not all of them. A level of up to ChunkSide
// cells a side is one buffer drawn in one call. The layout owns its buffers; the level's
// own buffer is released while a layout describes it.
struct Layout {
  int ChunkSide = 16;
  // Set before Build: chunks built when first in view, without room for edits (an edit
  // builds the layout again).
  bool OnSight = false;
  XRenderer* Renderer = nullptr;  // the buffers' renderer; null: describes nothing
  // NorvikApp::RendererGeneration when the buffers were made: a switched renderer may sit
  // at the old one's address, and the old buffers went with the old renderer.
  unsigned Generation = 0;
  int Width = 0;
  int Height = 0;
  int ChunksX = 0;
  int ChunksY = 0;
  std::vector<XVertexBuffer*> Chunks;  // chunk (i, j) at i + ChunksX * j; null: no faces
  std::vector<int> Used;  // quads a chunk's buffer holds, from its start
  // Quads it has room for; the rest are degenerate and not drawn. -1: not built yet.
  std::vector<int> Room;
  // Tiles in the chunk's highest stack: its faces lie between heights -1 and Tallest - 1,
  // so a chunk whose box is wholly outside the view is not drawn.
  std::vector<int> Tallest;

  // True while this describes the level's grid with that renderer and the level has no
  // buffer of its own (a load, resize or renderer switch that built one needs a new layout).
  bool Describes(const Level& level, const XRenderer* renderer) const;
};

// Level::PrepareFaces for the stacks of x0..x1, y0..y1 only (clipped to the grid), for an
// edit that changed nothing outside them but their neighbours' view of them.
void PrepareFacesIn(Level& level, int x0, int y0, int x1, int y1);

// Number of quads the stack at (x, y) adds to the mesh; the level's flags must be current.
int CountQuads(const Level& level, int x, int y);

// PrepareFaces, the level's own buffer released, and every chunk built (OnSight: none yet).
void Build(Level& level, Layout& layout, XRenderer* renderer = nullptr);

// OnSight: the chunks in view of the level's camera that are not built yet are built; the
// number built. The drawing calls it; a load calls it once its camera is placed.
int BuildInView(Level& level, Layout& layout, XRenderer* renderer = nullptr);

// After an edit that changed only stacks inside x0..x1, y0..y1 (clipped to the grid; the
// caller includes the neighbours whose hidden faces the edit may change): their faces
// prepared again (PrepareFacesIn) and the chunks holding them written again. A layout that
// no longer describes the level gets the full Build. True when only touched chunks were.
bool UpdateStacks(Level& level, Layout& layout, int x0, int y0, int x1, int y1,
                  XRenderer* renderer = nullptr);

// Gives the layout's buffers back to its renderer (or renderer, or the service).
void Release(Layout& layout, XRenderer* renderer = nullptr);

// Releases the level's buffer through renderer (or the "Renderer" service) and forgets it.
void Release(Level& level, XRenderer* renderer = nullptr);

// The level with its camera (eye, target and up vector of the level), its mesh in one
// draw call with the "Tiles.1" texture, then the shadows and sprites of its objects in
// order of their pixel y. Leaves the renderer in the alpha-tested textured mode, lighting
// off.
void Render(Level& level, XRenderer* renderer);
// The same with the mesh of layout's chunks while it describes the level: only the chunks
// whose boxes reach into the view are drawn (OnSight: built first where they are new).
void Render(Level& level, XRenderer* renderer, Layout* layout);

// A stretch of quads of one buffer that a frame draws in one call.
struct Run {
  XVertexBuffer* Buffer = nullptr;
  int First = 0;  // first quad
  int Quads = 0;
};
// The runs of the layout a frame draws with the level's camera: the built chunks whose
// boxes reach into the view, one run each.
void RunsInView(const Level& level, const Layout& layout, std::vector<Run>& out);
void RunsInView(const Level& level, const Layout& layout, const matrix4& view, std::vector<Run>& out);

// False only when the box x0..x1, y0..y1, z0..z1 (tiles) lies wholly outside the view of
// the level's projection with that view matrix. Non-finite figures count as seen.
bool BoxMayBeSeen(const matrix4& view, float x0, float y0, float z0, float x1, float y1, float z1);

// One object's sprite (and overlay quads) in its local frame; the caller sets the world
// transform. Nothing when the object has no section.
void RenderSprite(const GameObject& object, XRenderer* renderer);

// The sprite's turn in degrees: its fixed angle, or the angle that faces the camera whose
// offset (target minus eye) is given.
float SpriteAngle(const GameObject& object, const float cameraOffset[3]);

}  // namespace LevelMesh
