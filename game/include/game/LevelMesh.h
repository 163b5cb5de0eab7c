// LevelMesh: the level's tiles as one static mesh, and the drawing of a level with its
// camera, shadows and object sprites.
#pragma once

#include <cstdint>
#include <vector>

class GameObject;
class Level;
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

// Where each stack's quads lie in the level's buffer, so that an edit rewrites only the
// stacks it touched and the level stays one buffer drawn in one call. Quads of cell
// (x, y) own the slots First .. First + Slots - 1 (a slot is one quad, two triangles);
// slots a stack does not fill are degenerate triangles that draw nothing. A stack that
// outgrows its slots moves to the spare slots at the end of the buffer.
struct Layout {
  XVertexBuffer* Buffer = nullptr;  // the buffer described; null: describes nothing
  XRenderer* Renderer = nullptr;
  int Width = 0;
  int Height = 0;
  std::vector<int> First;  // per cell, x + Width * y
  std::vector<int> Slots;
  int Used = 0;      // slots handed out, from 0
  int Capacity = 0;  // slots of the buffer

  // True while this describes the level's current buffer of that renderer.
  bool Describes(const Level& level, const XRenderer* renderer) const;
};

// Number of quads the stack at (x, y) adds to the mesh; the level's flags must be current.
int CountQuads(const Level& level, int x, int y);

// As Build, into a buffer with spare slots, filling layout. Falls back to Build (layout
// then describes nothing) when the renderer makes no such buffer.
void Build(Level& level, Layout& layout, XRenderer* renderer = nullptr);

// After an edit that changed only stacks inside x0..x1, y0..y1 (clipped to the grid; the
// caller includes the neighbours whose hidden faces the edit may change): PrepareFaces,
// then those stacks' quads rewritten in place and the buffer updated. A layout that no
// longer describes the level's buffer, or a level that outgrows the spare slots, gets the
// full Build. True when the stacks were rewritten in place.
bool UpdateStacks(Level& level, Layout& layout, int x0, int y0, int x1, int y1,
                  XRenderer* renderer = nullptr);

// Releases the level's buffer through renderer (or the "Renderer" service) and forgets it.
void Release(Level& level, XRenderer* renderer = nullptr);

// The level with its camera (eye, target and up vector of the level), its mesh in one
// draw call with the "Tiles.1" texture, then the shadows and sprites of its objects in
// order of their pixel y. Leaves the renderer in the alpha-tested textured mode, lighting
// off.
void Render(Level& level, XRenderer* renderer);

// One object's sprite (and overlay quads) in its local frame; the caller sets the world
// transform. Nothing when the object has no section.
void RenderSprite(const GameObject& object, XRenderer* renderer);

// The sprite's turn in degrees: its fixed angle, or the angle that faces the camera whose
// offset (target minus eye) is given.
float SpriteAngle(const GameObject& object, const float cameraOffset[3]);

}  // namespace LevelMesh
