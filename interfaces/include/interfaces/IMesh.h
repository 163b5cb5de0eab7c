// Mesh::Vertex, Mesh::Face and Mesh::IMesh: the triangle mesh records and interface both modules share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Vector3.h"
#include "interfaces/XTextureSection.h"

namespace Mesh {

// Layouts are shared with the renderer plug-in, which turns faces into vertex buffers.
struct Vertex {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
  uint32_t Extra = 0;  // 0 for vertices made from positions; nothing reads it
};

struct Face {
  // Corner indices at or above this mark no vertex (a deleted vertex's corners get it).
  static constexpr uint32_t kNoVertex = 0xFFFFFFFFu;

  Face();
  Face(uint32_t index0, uint32_t index1, uint32_t index2);

  // True when all three corner indices lie below vertexCount.
  bool HasValidIndices(int vertexCount) const;
  // Writes the face normal (V0 - V1) x (V0 - V2), normalised, to all three corners. Returns
  // false, with a log line and the face unchanged, when an index is not below vertexCount.
  bool CalculateNormal(const Vertex* vertices, int vertexCount);

  Vector3 Normal[3];    // per corner
  uint32_t Index[3];    // vertex indices of corners 0, 1, 2
  uint32_t Reserved[3]; // 0xFFFFFFFF each
  uint32_t Colour[3];   // 0xAARRGGBB per corner, opaque white by default
  uint32_t Reserved4;   // 0
  float TU[3];          // 0, 1, 1
  float TV[3];          // 0, 0, 1
};

static_assert(sizeof(Vertex) == 16, "Mesh::Vertex is a shared record");
static_assert(sizeof(Face) == 100, "Mesh::Face is a shared record");
static_assert(offsetof(Face, Index) == 36 && offsetof(Face, Colour) == 60 &&
                  offsetof(Face, TU) == 76 && offsetof(Face, TV) == 88,
              "Mesh::Face fields are 4-byte fields without gaps");

// The mesh as the renderer plug-in and the game reach it. Out-of-range indices never fail
// an operation: adds log and keep the face, reads return a static dummy, inserts and
// deletes at a bad position do nothing. Face corners may hold indices that name no
// vertex (Face::kNoVertex after DeleteVertex); readers check Face::HasValidIndices.
class IMesh {
 public:
  virtual ~IMesh() = default;
  // Appends; returns the new vertex's index.
  virtual int AddVertex(const Vector3& position) = 0;
  virtual int AddVertex(const Mesh::Vertex& vertex) = 0;
  virtual int AddVertex(float x, float y, float z) = 0;
  // Inserts before index and renumbers the faces; nothing when index is not a vertex.
  virtual void InsertVertex(int index, const Vector3& position) = 0;
  virtual void InsertVertex(int index, const Mesh::Vertex& vertex) = 0;
  virtual void InsertVertex(int index, float x, float y, float z) = 0;
  // Grows the array up to index with copies of the position first; a negative index does
  // nothing.
  virtual void SetVertex(int index, float x, float y, float z) = 0;
  // Removes the vertex; corners on it get Face::kNoVertex, later indices move down.
  virtual void DeleteVertex(int index) = 0;
  // Appends a copy and returns its index; corners past the vertices are logged.
  virtual int AddFace(const Mesh::Face& face) = 0;
  virtual void InsertFace(int index, const Mesh::Face& face) = 0;
  // Removes the face stored at that address; any other pointer does nothing.
  virtual void DeleteFace(Mesh::Face* face) = 0;
  // Two faces (n, n+1, n+2) and (n+2, n+1, n+3) over four new vertices; returns n.
  virtual int AddQuad(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1,
                      float v1, const Vector3& p2, float u2, float v2, const Vector3& p3,
                      float u3, float v3) = 0;
  // Corners in argument order top-left, top-right, bottom-left, bottom-right of section.
  virtual int AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                      const Vector3& p3, const XTextureSection& section) = 0;
  virtual int AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                      const Vector3& p3) = 0;
  // Faces over existing vertices; -1 (nothing added) when an index names no vertex.
  virtual int AddQuadByIndex(int i0, int i1, int i2, int i3,
                             const XTextureSection& section) = 0;
  // Corner numbers 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; -1 (nothing
  // added) for any other number.
  virtual int AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                          const XTextureSection& section, int corner0, int corner1,
                          int corner2) = 0;
  virtual int AddTriangle(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1,
                          float v1, const Vector3& p2, float u2, float v2) = 0;
  // Empties both arrays; the bounding box stays.
  virtual void Clear() = 0;
  virtual void CalculateNormals() = 0;
  virtual void CalculateBoundingBox() = 0;
  // The nearest face hit by the line through from and to (within 6e9 squared distance of
  // from, from not behind the face); normal, when given, gets the face's first corner normal.
  virtual bool Intersect(const Vector3& from, const Vector3& to, Vector3& hit,
                         Vector3* normal) = 0;
  // As Intersect, limited to the segment by the fraction of the x coordinates.
  virtual bool IntersectSegment(const Vector3& from, const Vector3& to, Vector3& hit,
                                Vector3* normal) = 0;
  virtual int FaceCount() const = 0;
  // Out of range: an error line and a static default face (indices 0, 1, 2).
  virtual Mesh::Face& Face(int index) = 0;
  virtual const Mesh::Face& Face(int index) const = 0;
  virtual int VertexCount() const = 0;
  // Out of range: a static zero vertex, without a message.
  virtual Mesh::Vertex& Vertex(int index) = 0;
  virtual const Mesh::Vertex& Vertex(int index) const = 0;
};

}  // namespace Mesh
