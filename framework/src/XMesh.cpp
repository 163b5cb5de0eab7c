// XMesh: vertex and face editing, quad and triangle builders, normals, bounds and line tests.
#include "framework/XMesh.h"

#include <cfloat>
#include <functional>

#include "foundation/Log.h"

namespace {

// Squared distances at or beyond this are never reported as hits.
const float kFarthestHit = 6e9f;

Vector3 Position(const Mesh::Vertex& vertex) { return Vector3(vertex.X, vertex.Y, vertex.Z); }

}  // namespace

template <class Array>
void XMesh::Grow(Array& array) {
  // Grow by half the size when full, so long runs of appends stay amortised without
  // doubling the process-heap blocks.
  if (array.size() < array.capacity()) return;
  // Full arrays ask for 12 after 8, then 18, then 27. Half of a capacity of 0 or 1 is 0, so
  // without the floor of 8 such an array would ask for no more than it has.
  size_t capacity = array.capacity() + array.capacity() / 2;
  if (capacity < 8) capacity = 8;
  array.reserve(capacity);
}

void XMesh::AppendVertex(const Mesh::Vertex& vertex) {
  Grow(m_Vertices);
  m_Vertices.push_back(vertex);
}

int XMesh::AddVertex(const Vector3& position) { return AddVertex(position.x, position.y, position.z); }

int XMesh::AddVertex(const Mesh::Vertex& vertex) {
  AppendVertex(vertex);
  return VertexCount() - 1;
}

int XMesh::AddVertex(float x, float y, float z) {
  Mesh::Vertex vertex;
  vertex.X = x;
  vertex.Y = y;
  vertex.Z = z;
  return AddVertex(vertex);
}

void XMesh::InsertVertexAt(int index, const Mesh::Vertex& vertex) {
  if (index < 0 || index >= VertexCount()) return;
  Grow(m_Vertices);
  m_Vertices.insert(m_Vertices.begin() + index, vertex);
  const uint32_t at = static_cast<uint32_t>(index);
  // Corners at or past the insertion point move up so that each face keeps its vertices: inserting
  // at 2 turns corners (1, 2, 3) into (1, 3, 4).
  for (Mesh::Face& face : m_Faces)
    for (uint32_t& corner : face.Index)
      // The no-vertex mark stays a mark instead of wrapping round to vertex 0.
      if (corner >= at && corner != Mesh::Face::kNoVertex) ++corner;
}

void XMesh::InsertVertex(int index, const Vector3& position) {
  InsertVertex(index, position.x, position.y, position.z);
}

void XMesh::InsertVertex(int index, const Mesh::Vertex& vertex) { InsertVertexAt(index, vertex); }

void XMesh::InsertVertex(int index, float x, float y, float z) {
  Mesh::Vertex vertex;
  vertex.X = x;
  vertex.Y = y;
  vertex.Z = z;
  InsertVertexAt(index, vertex);
}

void XMesh::SetVertex(int index, float x, float y, float z) {
  if (index < 0) return;
  // An index past the end grows the mesh: with 2 vertices, index 4 adds vertices 2, 3 and 4, all
  // at the given position. An existing vertex has only its position changed.
  if (index >= VertexCount()) {
    Mesh::Vertex fill;
    fill.X = x;
    fill.Y = y;
    fill.Z = z;
    while (VertexCount() <= index) AppendVertex(fill);
  }
  Mesh::Vertex& vertex = m_Vertices[static_cast<size_t>(index)];
  vertex.X = x;
  vertex.Y = y;
  vertex.Z = z;
}

void XMesh::DeleteVertex(int index) {
  if (index < 0 || index >= VertexCount()) return;
  m_Vertices.erase(m_Vertices.begin() + index);
  const uint32_t at = static_cast<uint32_t>(index);
  // Faces stay in the array even when they lose a corner, so the numbering of the faces does not
  // change: deleting vertex 2 turns corners (1, 2, 3) into (1, kNoVertex, 2).
  for (Mesh::Face& face : m_Faces)
    for (uint32_t& corner : face.Index) {
      // Skipped first because the mark compares greater than a vertex index and would be counted
      // down into a plain number.
      if (corner == Mesh::Face::kNoVertex) continue;
      if (corner == at)
        corner = Mesh::Face::kNoVertex;
      else if (corner > at)
        --corner;
    }
}

// Only logs: a face with corners out of range stays stored, and IntersectFaces skips it through
// IsFaceValid.
void XMesh::CheckFaceIndices(const Mesh::Face& face) const {
  const uint32_t count = static_cast<uint32_t>(m_Vertices.size());
  for (int k = 0; k < 3; ++k)
    if (face.Index[k] >= count)
      DebugLog("XMesh::AddFace Vertex Index out of bounds Nr %d - %d > %d", k,
               static_cast<int>(face.Index[k]), static_cast<int>(count));
}

int XMesh::AddFace(const Mesh::Face& face) {
  Grow(m_Faces);
  m_Faces.push_back(face);
  CheckFaceIndices(face);
  return FaceCount() - 1;
}

void XMesh::InsertFace(int index, const Mesh::Face& face) {
  if (index < 0 || index >= FaceCount()) return;
  Grow(m_Faces);
  m_Faces.insert(m_Faces.begin() + index, face);
  CheckFaceIndices(face);
}

void XMesh::DeleteFace(Mesh::Face* face) {
  if (!face || m_Faces.empty()) return;
  const Mesh::Face* first = m_Faces.data();
  const Mesh::Face* end = first + m_Faces.size();
  // std::less orders pointers into unrelated arrays, which the built-in comparison does not
  // promise, so a face from elsewhere is turned away before the subtraction, which is defined only
  // within one array.
  std::less<const Mesh::Face*> before;
  if (before(face, first) || !before(face, end)) return;
  const size_t index = static_cast<size_t>(face - first);
  // Refuses a pointer that lies inside the array but not at the start of a face.
  if (&m_Faces[index] != face) return;
  m_Faces.erase(m_Faces.begin() + static_cast<std::ptrdiff_t>(index));
}

int XMesh::AddFaceUV(uint32_t i0, uint32_t i1, uint32_t i2, const float* uv0, const float* uv1,
                     const float* uv2) {
  Mesh::Face face(i0, i1, i2);
  const float* uv[3] = {uv0, uv1, uv2};
  for (int k = 0; k < 3; ++k)
    if (uv[k]) {
      face.TU[k] = uv[k][0];
      face.TV[k] = uv[k][1];
    }
  return AddFace(face);
}

int XMesh::AddQuad(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1, float v1,
                   const Vector3& p2, float u2, float v2, const Vector3& p3, float u3,
                   float v3) {
  const float uv[4][2] = {{u0, v0}, {u1, v1}, {u2, v2}, {u3, v3}};
  // Corners come in the order top left, top right, bottom left, bottom right, as GetCornerUV
  // delivers them. With n = 4 the faces are (4, 5, 6) and (6, 5, 7): they share the edge from 5 to
  // 6 and wind the same way, so in a flat quad both face the same side.
  const uint32_t n = static_cast<uint32_t>(AddVertex(p0));
  AddVertex(p1);
  AddVertex(p2);
  AddVertex(p3);
  AddFaceUV(n, n + 1, n + 2, uv[0], uv[1], uv[2]);
  AddFaceUV(n + 2, n + 1, n + 3, uv[2], uv[1], uv[3]);
  return static_cast<int>(n);
}

int XMesh::AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                   const XTextureSection& section) {
  float uv[4][2];
  section.GetCornerUV(uv);
  return AddQuad(p0, uv[0][0], uv[0][1], p1, uv[1][0], uv[1][1], p2, uv[2][0], uv[2][1], p3,
                 uv[3][0], uv[3][1]);
}

int XMesh::AddQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const uint32_t n = static_cast<uint32_t>(AddVertex(p0));
  AddVertex(p1);
  AddVertex(p2);
  AddVertex(p3);
  AddFace(Mesh::Face(n, n + 1, n + 2));
  AddFace(Mesh::Face(n + 2, n + 1, n + 3));
  return static_cast<int>(n);
}

// Joins existing vertices, so the vertex array does not grow; one bad index returns -1 before
// either face is stored. A good call returns i0, not a face index.
int XMesh::AddQuadByIndex(int i0, int i1, int i2, int i3, const XTextureSection& section) {
  const int count = VertexCount();
  for (int index : {i0, i1, i2, i3})
    if (index < 0 || index >= count) return -1;
  float uv[4][2];
  section.GetCornerUV(uv);
  const uint32_t a = static_cast<uint32_t>(i0), b = static_cast<uint32_t>(i1),
                 c = static_cast<uint32_t>(i2), d = static_cast<uint32_t>(i3);
  AddFaceUV(a, b, c, uv[0], uv[1], uv[2]);
  AddFaceUV(c, b, d, uv[2], uv[1], uv[3]);
  return i0;
}

int XMesh::AddTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                       const XTextureSection& section, int corner0, int corner1, int corner2) {
  // Checked before the first AddVertex, so a refused triangle leaves the mesh unchanged. Corners 0
  // to 3 pick top left, top right, bottom left and bottom right from the table GetCornerUV fills.
  for (int corner : {corner0, corner1, corner2})
    if (corner < 0 || corner > 3) {
      DebugLog("XMesh::AddTriangle Corner %d out of range", corner);
      return -1;
    }
  float uv[4][2];
  section.GetCornerUV(uv);
  const uint32_t n = static_cast<uint32_t>(AddVertex(p0));
  AddVertex(p1);
  AddVertex(p2);
  AddFaceUV(n, n + 1, n + 2, uv[corner0], uv[corner1], uv[corner2]);
  return static_cast<int>(n);
}

int XMesh::AddTriangle(const Vector3& p0, float u0, float v0, const Vector3& p1, float u1,
                       float v1, const Vector3& p2, float u2, float v2) {
  const float uv[3][2] = {{u0, v0}, {u1, v1}, {u2, v2}};
  const uint32_t n = static_cast<uint32_t>(AddVertex(p0));
  AddVertex(p1);
  AddVertex(p2);
  AddFaceUV(n, n + 1, n + 2, uv[0], uv[1], uv[2]);
  return static_cast<int>(n);
}

void XMesh::Clear() {
  m_Vertices.clear();
  m_Faces.clear();
}

void XMesh::CalculateNormals() {
  for (Mesh::Face& face : m_Faces) face.CalculateNormal(m_Vertices.data(), VertexCount());
}

void XMesh::CalculateBoundingBox() {
  m_Bounds.Oriented = false;
  // Min starts at the largest float and Max at the lowest, so the first vertex sets both. A mesh
  // without vertices keeps this inverted box, Min above Max.
  m_Bounds.Min = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
  m_Bounds.Max = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const Mesh::Vertex& vertex : m_Vertices) {
    if (vertex.X < m_Bounds.Min.x) m_Bounds.Min.x = vertex.X;
    if (vertex.Y < m_Bounds.Min.y) m_Bounds.Min.y = vertex.Y;
    if (vertex.Z < m_Bounds.Min.z) m_Bounds.Min.z = vertex.Z;
    if (vertex.X > m_Bounds.Max.x) m_Bounds.Max.x = vertex.X;
    if (vertex.Y > m_Bounds.Max.y) m_Bounds.Max.y = vertex.Y;
    if (vertex.Z > m_Bounds.Max.z) m_Bounds.Max.z = vertex.Z;
  }
}

void XMesh::Reserve(int vertices, int faces) {
  if (vertices > 0) m_Vertices.reserve(static_cast<size_t>(vertices));
  if (faces > 0) m_Faces.reserve(static_cast<size_t>(faces));
}

bool XMesh::IsFaceValid(int index) const {
  if (index < 0 || index >= FaceCount()) return false;
  return m_Faces[static_cast<size_t>(index)].HasValidIndices(VertexCount());
}

bool XMesh::IntersectFaces(const Vector3& from, const Vector3& to, Vector3& hit,
                           Vector3* normal, bool segment) const {
  // best holds a squared distance, so the limit of 6e9 drops hits about 77,460 units away or
  // farther. hit and normal are written only when a face is found.
  float best = kFarthestHit;
  bool found = false;
  // Without segment, from and to just define a line that has no end either way, so a face beyond
  // to or behind from can be hit.
  const Vector3 direction = to - from;
  for (int i = 0; i < FaceCount(); ++i) {
    // A face whose corners name no vertex cannot be hit.
    if (!IsFaceValid(i)) continue;
    const Mesh::Face& face = m_Faces[static_cast<size_t>(i)];
    const Vector3 v0 = Position(m_Vertices[face.Index[0]]);
    const Vector3 v1 = Position(m_Vertices[face.Index[1]]);
    const Vector3 v2 = Position(m_Vertices[face.Index[2]]);
    Vector3 n = (v1 - v0).Cross(v2 - v0);
    // A triangle without area has a zero cross product; it stays zero here and is dropped by the
    // denom test below, which also drops lines parallel to the face.
    if (n.Length() > 0.0f) n = n.Normalised();
    const float d = -n.Dot(v0);
    const float denom = n.Dot(direction);
    if (denom == 0.0f) continue;
    const float side = n.Dot(from) + d;
    if (side < 0.0f) continue;  // the start lies behind the face
    // For a face in the plane z = 0 with n = (0, 0, 1), a start at (0.25, 0.25, 2) and direction
    // (0, 0, -1) give side 2 and denom -1, so the point is the start plus twice the direction:
    // (0.25, 0.25, 0).
    const Vector3 point = from - direction * (side / denom);
    if (segment) {
      // FIXME: the fraction along the segment is taken from x alone, so a segment without
      // extent in x never hits (nothing calls the segment test).
      const float t = (point.x - from.x) / (to.x - from.x);
      if (!(t >= 0.0f && t < 1.0f)) continue;
    }
    const Vector3* corners[3] = {&v0, &v1, &v2};
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      const Vector3& a = *corners[k];
      const Vector3& b = *corners[(k + 1) % 3];
      // The plane through the edge, parallel to n; its normal points into the triangle.
      const Vector3 inward = n.Cross(b - a);
      // A point exactly on an edge gives 0 and counts as inside, so an edge shared by two
      // triangles belongs to both.
      if ((point - a).Dot(inward) < 0.0f) inside = false;
    }
    if (!inside) continue;
    const Vector3 offset = point - from;
    const float distance = offset.Dot(offset);
    // Strictly less, so among faces hit at the same distance the first in the array wins.
    if (distance < best) {
      best = distance;
      hit = point;
      found = true;
      // The stored normal is handed out rather than n, so it reflects the last time it was set and
      // not later vertex moves.
      if (normal) *normal = face.Normal[0];
    }
  }
  return found;
}

bool XMesh::Intersect(const Vector3& from, const Vector3& to, Vector3& hit, Vector3* normal) {
  return IntersectFaces(from, to, hit, normal, false);
}

bool XMesh::IntersectSegment(const Vector3& from, const Vector3& to, Vector3& hit,
                             Vector3* normal) {
  return IntersectFaces(from, to, hit, normal, true);
}

Mesh::Face& XMesh::Face(int index) {
  if (index >= 0 && index < FaceCount()) return m_Faces[static_cast<size_t>(index)];
  DebugError("XMesh::Face: Accessing Face index out of bounds");
  // Handed out writable: restored each time, so a caller's write never reaches the next.
  static Mesh::Face dummy;
  dummy = Mesh::Face();
  return dummy;
}

const Mesh::Face& XMesh::Face(int index) const {
  if (index >= 0 && index < FaceCount()) return m_Faces[static_cast<size_t>(index)];
  DebugError("XMesh::Face: Accessing Face index out of bounds");
  static const Mesh::Face dummy;
  return dummy;
}

Mesh::Vertex& XMesh::Vertex(int index) {
  if (index >= 0 && index < VertexCount()) return m_Vertices[static_cast<size_t>(index)];
  // Shared by all bad indices and reset on each such call, so a write through it is lost by the
  // next one. Unlike Face, this reports nothing.
  static Mesh::Vertex zero;
  zero = Mesh::Vertex();
  return zero;
}

const Mesh::Vertex& XMesh::Vertex(int index) const {
  if (index >= 0 && index < VertexCount()) return m_Vertices[static_cast<size_t>(index)];
  static const Mesh::Vertex zero;
  return zero;
}
