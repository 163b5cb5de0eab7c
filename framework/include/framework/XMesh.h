// XMesh: the triangle mesh (vertex and face arrays on the process heap, bounding box).
#pragma once

#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/GlobalAllocator.h"
#include "interfaces/IMesh.h"

// Compiled into the executable and the renderer plug-in from this one source. The arrays
// live on the process heap so either module may grow or free a mesh the other made.
class XMesh : public Mesh::IMesh {
 public:
  using VertexArray = std::vector<Mesh::Vertex, Zor::GlobalAllocator<Mesh::Vertex>>;
  using FaceArray = std::vector<Mesh::Face, Zor::GlobalAllocator<Mesh::Face>>;

  XMesh() = default;
  XMesh(const XMesh&) = default;
  XMesh& operator=(const XMesh&) = default;
  ~XMesh() override = default;

  int AddVertex(const Vector3& position) override;
  int AddVertex(const Mesh::Vertex& vertex) override;
  int AddVertex(float x, float y, float z) override;
  void InsertVertex(int index, const Vector3& position) override;
  void InsertVertex(int index, const Mesh::Vertex& vertex) override;
  void InsertVertex(int index, float x, float y, float z) override;
  void SetVertex(int index, float x, float y, float z) override;
  void DeleteVertex(int index) override;
  int AddFace(const Mesh::Face& face) override;
  void InsertFace(int index, const Mesh::Face& face) override;
  void DeleteFace(Mesh::Face* face) override;
  int AddQuad(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1, float v1,
              const Vector3& p2, float u2, float v2, const Vector3& p3, float u3,
              float v3) override;
  int AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
              const XTextureSection& section) override;
  int AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2,
              const Vector3& p3) override;
  int AddQuadByIndex(int i0, int i1, int i2, int i3, const XTextureSection& section) override;
  int AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                  const XTextureSection& section, int corner0, int corner1,
                  int corner2) override;
  int AddTriangle(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1, float v1,
                  const Vector3& p2, float u2, float v2) override;
  void Clear() override;
  void CalculateNormals() override;
  void CalculateBoundingBox() override;
  bool Intersect(const Vector3& from, const Vector3& to, Vector3& hit,
                 Vector3* normal) override;
  bool IntersectSegment(const Vector3& from, const Vector3& to, Vector3& hit,
                        Vector3* normal) override;
  int FaceCount() const override { return static_cast<int>(m_Faces.size()); }
  Mesh::Face& Face(int index) override;
  const Mesh::Face& Face(int index) const override;
  int VertexCount() const override { return static_cast<int>(m_Vertices.size()); }
  Mesh::Vertex& Vertex(int index) override;
  const Mesh::Vertex& Vertex(int index) const override;

  // True when the face exists and all its corners name vertices; the renderer's buffer
  // build and the intersection tests skip every other face.
  bool IsFaceValid(int index) const;
  // Room for that many vertices and faces in one allocation each, for a caller that knows
  // the size before it adds.
  void Reserve(int vertices, int faces);

  BoundingBox& GetBoundingBox() { return m_Bounds; }
  const BoundingBox& GetBoundingBox() const { return m_Bounds; }

 private:
  template <class Array>
  static void Grow(Array& array);
  void AppendVertex(const Mesh::Vertex& vertex);
  void InsertVertexAt(int index, const Mesh::Vertex& vertex);
  void CheckFaceIndices(const Mesh::Face& face) const;
  int AddFaceUV(uint32_t i0, uint32_t i1, uint32_t i2, const float* uv0, const float* uv1,
                const float* uv2);
  bool IntersectFaces(const Vector3& from, const Vector3& to, Vector3& hit, Vector3* normal,
                      bool segment) const;

  VertexArray m_Vertices;
  FaceArray m_Faces;
  BoundingBox m_Bounds;
};
