// Mesh::Face: the face record's defaults and its normal, compiled into both modules.
#include "interfaces/IMesh.h"

#include "foundation/Log.h"

namespace Mesh {

// Sets up a triangle's default indices, colours and texture coordinates, and computes one flat
// normal for its three corners after checking the indices against the vertex count.
Face::Face() : Face(0, 1, 2) {}

Face::Face(uint32_t index0, uint32_t index1, uint32_t index2)
    : Index{index0, index1, index2},
      Reserved{kNoVertex, kNoVertex, kNoVertex},
      Colour{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
      Reserved4(0),
      TU{0.0f, 1.0f, 1.0f},
      TV{0.0f, 0.0f, 1.0f} {}

// The count is checked for sign first, since -1 cast to unsigned would let nearly any index pass.
bool Face::HasValidIndices(int vertexCount) const {
  if (vertexCount <= 0) return false;
  const uint32_t count = static_cast<uint32_t>(vertexCount);
  return Index[0] < count && Index[1] < count && Index[2] < count;
}

bool Face::CalculateNormal(const Vertex* vertices, int vertexCount) {
  if (!vertices || !HasValidIndices(vertexCount)) {
    DebugLog("Vertex Index out of bounds %d,%d,%d > %d", static_cast<int>(Index[0]),
             static_cast<int>(Index[1]), static_cast<int>(Index[2]), vertexCount);
    return false;
  }
  const Vertex& a = vertices[Index[0]];
  const Vertex& b = vertices[Index[1]];
  const Vertex& c = vertices[Index[2]];
  const Vector3 v0(a.X, a.Y, a.Z);
  const Vector3 v1(b.X, b.Y, b.Z);
  const Vector3 v2(c.X, c.Y, c.Z);
  // Corners (0,0,0), (1,0,0), (0,1,0) give (-1,0,0) x (0,-1,0) = (0,0,1). A face without area
  // keeps a zero normal and still succeeds.
  Vector3 n = (v0 - v1).Cross(v0 - v2);
  if (n.Length() > 0.0f) n = n.Normalised();
  Normal[0] = Normal[1] = Normal[2] = n;
  return true;
}

}  // namespace Mesh
