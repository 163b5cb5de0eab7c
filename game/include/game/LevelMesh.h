// LevelMesh: the level's tiles as one static mesh, and the drawing of a level with its
// camera, shadows and object sprites.
#pragma once

#include <cstdint>

class GameObject;
class Level;
class XMesh;
class XRenderer;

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
