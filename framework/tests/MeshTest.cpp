// XMesh and Mesh::Face: editing and renumbering, builders, normals, bounds, line tests, bad indices.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "framework/XMesh.h"
#include "interfaces/XTexture.h"
#include "testsupport/LogCapture.h"

namespace {

using Indices = std::vector<uint32_t>;

// Copies the corners into a list so that a whole face compares at once. A face number outside the
// mesh yields the dummy's 0, 1, 2, which looks like a real face, so the face count has to be
// checked separately where that matters.
Indices FaceIndices(const XMesh& mesh, int face) {
  const Mesh::Face& f = mesh.Face(face);
  return {f.Index[0], f.Index[1], f.Index[2]};
}

// The corners run counter-clockwise seen from +z: edges (1,0,0) and (0,1,0) have the cross product
// (0,0,1), which is the normal that NormalsAndBounds expects.
XMesh Triangle() {
  XMesh mesh;
  mesh.AddVertex(0.0f, 0.0f, 0.0f);
  mesh.AddVertex(1.0f, 0.0f, 0.0f);
  mesh.AddVertex(0.0f, 1.0f, 0.0f);
  mesh.AddFace(Mesh::Face(0, 1, 2));
  return mesh;
}

TEST(MeshFace, DefaultsAndLayout) {
  const Mesh::Face face;
  EXPECT_EQ(Indices(face.Index, face.Index + 3), (Indices{0, 1, 2}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(face.Reserved[k], 0xFFFFFFFFu);
    EXPECT_EQ(face.Colour[k], 0xFFFFFFFFu);
    EXPECT_EQ(face.Normal[k], Vector3());
  }
  EXPECT_EQ(face.Reserved4, 0u);
  // TU and TV hold u and v apart, so the default corners are (0,0), (1,0) and (1,1).
  EXPECT_EQ(std::vector<float>(face.TU, face.TU + 3), (std::vector<float>{0, 1, 1}));
  EXPECT_EQ(std::vector<float>(face.TV, face.TV + 3), (std::vector<float>{0, 0, 1}));
  const Mesh::Face given(7, 8, 9);
  EXPECT_EQ(Indices(given.Index, given.Index + 3), (Indices{7, 8, 9}));
  EXPECT_EQ(given.Colour[2], 0xFFFFFFFFu);
}

TEST(MeshVertices, AddInsertSetDeleteRenumberFaces) {
  XMesh mesh;
  Mesh::Vertex record;
  record.X = 4;
  // A nonzero Extra tells a vertex stored from a whole record from one made from a position, whose
  // Extra is 0.
  record.Extra = 77;
  EXPECT_EQ(mesh.AddVertex(Vector3(1, 2, 3)), 0);
  EXPECT_EQ(mesh.AddVertex(record), 1);
  EXPECT_EQ(mesh.AddVertex(5, 6, 7), 2);
  EXPECT_EQ(mesh.Vertex(0).Extra, 0u);
  EXPECT_EQ(mesh.Vertex(1).Extra, 77u);
  EXPECT_FLOAT_EQ(mesh.Vertex(2).Z, 7.0f);

  mesh.AddFace(Mesh::Face(0, 1, 2));
  // Corners at or above the insertion point move up with their vertices, so the face keeps its
  // shape: 0, 1, 2 become 1, 2, 3.
  mesh.InsertVertex(0, 9, 9, 9);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{1, 2, 3}));
  EXPECT_EQ(mesh.VertexCount(), 4);
  EXPECT_FLOAT_EQ(mesh.Vertex(0).X, 9.0f);
  // Corner 1 lies below the insertion point and stays, while 2 and 3 become 3 and 4.
  mesh.InsertVertex(2, record);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{1, 3, 4}));
  EXPECT_EQ(mesh.Vertex(2).Extra, 77u);

  // At or past the end, and below zero, nothing changes.
  for (int index : {5, 6, -1, -100}) {
    // Five vertices exist here, so 5 is the first index past the end: InsertVertex does not append
    // even there, which is left to AddVertex and SetVertex.
    mesh.InsertVertex(index, Vector3(1, 1, 1));
    mesh.DeleteVertex(index);
  }
  EXPECT_EQ(mesh.VertexCount(), 5);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{1, 3, 4}));
}

TEST(MeshVertices, DeleteVertexMarksCornersOnIt) {
  XMesh mesh = Triangle();
  // Corner 0 lies below the deleted vertex and stays, corner 1 loses its vertex and gets the mark
  // 0xFFFFFFFF, and corner 2 drops to 1.
  mesh.DeleteVertex(1);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{0, 0xFFFFFFFFu, 1}));
  EXPECT_FALSE(mesh.IsFaceValid(0));
  // The mark survives later edits instead of wrapping round to a real vertex.
  mesh.InsertVertex(0, 3, 3, 3);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{1, 0xFFFFFFFFu, 2}));
  // Removing the vertex just inserted brings 1 and 2 back to 0 and 1. The mark must be left out of
  // this step too, or it would turn into 0xFFFFFFFE.
  mesh.DeleteVertex(0);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{0, 0xFFFFFFFFu, 1}));
}

TEST(MeshVertices, SetVertexGrowsWithCopiesOfThePosition) {
  XMesh mesh;
  mesh.AddVertex(1, 1, 1);
  Mesh::Vertex second;
  second.Extra = 5;
  mesh.AddVertex(second);
  // With two vertices present, index 5 appends four, numbers 2 to 5. The gap is filled with the
  // given position rather than with zeros.
  mesh.SetVertex(5, 2, 3, 4);
  ASSERT_EQ(mesh.VertexCount(), 6);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(mesh.Vertex(i).X, 2.0f) << i;
    EXPECT_FLOAT_EQ(mesh.Vertex(i).Y, 3.0f) << i;
    EXPECT_FLOAT_EQ(mesh.Vertex(i).Z, 4.0f) << i;
    EXPECT_EQ(mesh.Vertex(i).Extra, 0u) << i;
  }
  // On an existing vertex only the position is replaced, so other data in the record survives.
  mesh.SetVertex(1, 8, 8, 8);
  EXPECT_FLOAT_EQ(mesh.Vertex(1).X, 8.0f);
  EXPECT_EQ(mesh.Vertex(1).Extra, 5u);  // kept
  mesh.SetVertex(-1, 0, 0, 0);
  EXPECT_EQ(mesh.VertexCount(), 6);
}

TEST(MeshFaces, AddLogsBadCornersAndKeepsTheFace) {
  XMesh mesh;
  mesh.AddVertex(0, 0, 0);
  TestSupport::LogCapture capture;
  // With one vertex only corner 0 is in range. The face is stored all the same and its index
  // returned, so callers learn of bad corners from the log or IsFaceValid, not from the result.
  EXPECT_EQ(mesh.AddFace(Mesh::Face(0, 1, 0xFFFFFFFFu)), 0);
  EXPECT_TRUE(capture.Contains("XMesh::AddFace Vertex Index out of bounds Nr 1 - 1 > 1\n"));
  // The index is printed as a signed number, so the mark 0xFFFFFFFF shows up as -1.
  EXPECT_TRUE(capture.Contains("XMesh::AddFace Vertex Index out of bounds Nr 2 - -1 > 1\n"));
  EXPECT_FALSE(capture.Contains("Nr 0"));
  EXPECT_EQ(mesh.FaceCount(), 1);
  EXPECT_FALSE(mesh.IsFaceValid(0));
  // Validity follows the current vertex count: corner 1 now has its vertex, but corner 2 still
  // holds the mark and keeps the face invalid.
  mesh.AddVertex(1, 0, 0);
  EXPECT_FALSE(mesh.IsFaceValid(0));
  EXPECT_FALSE(mesh.IsFaceValid(1));
  EXPECT_FALSE(mesh.IsFaceValid(-1));
}

TEST(MeshFaces, InsertAndDeleteFace) {
  XMesh mesh = Triangle();
  mesh.AddFace(Mesh::Face(2, 1, 0));
  mesh.InsertFace(1, Mesh::Face(1, 1, 1));
  ASSERT_EQ(mesh.FaceCount(), 3);
  EXPECT_EQ(FaceIndices(mesh, 1), (Indices{1, 1, 1}));
  EXPECT_EQ(FaceIndices(mesh, 2), (Indices{2, 1, 0}));
  // Index 3 equals the face count, so InsertFace refuses to append, just as InsertVertex does.
  for (int index : {3, -1}) mesh.InsertFace(index, Mesh::Face());
  EXPECT_EQ(mesh.FaceCount(), 3);

  Mesh::Face outside;
  // The face is found by its address, not its content: this one has the same corners 0, 1, 2 as
  // face 0, yet nothing is deleted.
  mesh.DeleteFace(&outside);
  mesh.DeleteFace(nullptr);
  EXPECT_EQ(mesh.FaceCount(), 3);
  mesh.DeleteFace(&mesh.Face(1));
  ASSERT_EQ(mesh.FaceCount(), 2);
  EXPECT_EQ(FaceIndices(mesh, 1), (Indices{2, 1, 0}));
}

TEST(MeshFaces, OutOfRangeReadsGiveFreshDummies) {
  XMesh mesh = Triangle();
  TestSupport::LogCapture capture;
  Mesh::Face& dummy = mesh.Face(-1);
  EXPECT_TRUE(capture.Contains("[Error]XMesh::Face: Accessing Face index out of bounds\n"));
  EXPECT_EQ(Indices(dummy.Index, dummy.Index + 3), (Indices{0, 1, 2}));
  dummy.Index[0] = 99;  // a caller's write does not reach the next dummy
  EXPECT_EQ(mesh.Face(1).Index[0], 0u);
  const XMesh& constMesh = mesh;
  EXPECT_EQ(constMesh.Face(5).Index[2], 2u);

  capture.Clear();
  Mesh::Vertex& zero = mesh.Vertex(3);
  // Unlike Face, Vertex logs nothing for an index out of range and quietly hands out a zero
  // vertex.
  EXPECT_TRUE(capture.Lines().empty());
  zero.X = 5;
  EXPECT_FLOAT_EQ(mesh.Vertex(-2).X, 0.0f);
  EXPECT_FLOAT_EQ(constMesh.Vertex(100).Y, 0.0f);
}

TEST(MeshBuilders, QuadWithCoordinates) {
  XMesh mesh;
  EXPECT_EQ(mesh.AddQuad(Vector3(0, 0, 0), 0, 0, Vector3(1, 0, 0), 1, 0, Vector3(0, 1, 0), 0, 1,
                         Vector3(1, 1, 0), 1, 1),
            0);
  ASSERT_EQ(mesh.FaceCount(), 2);
  // The triangles share the edge between vertices 1 and 2. Starting the second at 2 gives both the
  // same winding, so both face the same way.
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{0, 1, 2}));
  EXPECT_EQ(FaceIndices(mesh, 1), (Indices{2, 1, 3}));
  const Mesh::Face& second = mesh.Face(1);
  // Coordinates follow the vertices, not the argument order: vertices 2, 1, 3 carry (0,1), (1,0)
  // and (1,1).
  EXPECT_EQ(std::vector<float>(second.TU, second.TU + 3), (std::vector<float>{0, 1, 1}));
  EXPECT_EQ(std::vector<float>(second.TV, second.TV + 3), (std::vector<float>{1, 0, 1}));
  // A second quad starts at the next vertex.
  EXPECT_EQ(mesh.AddQuad(Vector3(), Vector3(), Vector3(), Vector3()), 4);
  EXPECT_EQ(FaceIndices(mesh, 3), (Indices{6, 5, 7}));
  EXPECT_EQ(mesh.Face(3).TU[0], 0.0f);  // default coordinates
  EXPECT_EQ(mesh.Face(3).TU[1], 1.0f);
}

TEST(MeshBuilders, QuadsAndTrianglesFromASection) {
  XTextureSection section;
  section.U0 = 0.25f;
  section.U1 = 0.5f;
  section.V0 = 0.0f;
  section.V1 = 0.75f;
  section.Flags = 0x4;  // mirrored: left and right swap
  XMesh mesh;
  EXPECT_EQ(mesh.AddQuad(Vector3(), Vector3(), Vector3(), Vector3(), section), 0);
  const Mesh::Face& a = mesh.Face(0);
  const Mesh::Face& b = mesh.Face(1);
  // Face (0,1,2) takes TL, TR, BL; face (2,1,3) BL, TR, BR.
  EXPECT_EQ(std::vector<float>(a.TU, a.TU + 3), (std::vector<float>{0.5f, 0.25f, 0.5f}));
  EXPECT_EQ(std::vector<float>(a.TV, a.TV + 3), (std::vector<float>{0.0f, 0.0f, 0.75f}));
  EXPECT_EQ(std::vector<float>(b.TU, b.TU + 3), (std::vector<float>{0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(std::vector<float>(b.TV, b.TV + 3), (std::vector<float>{0.75f, 0.0f, 0.75f}));

  section.Flags = 0;
  // This variant builds on vertices already in the mesh, so it adds two faces and no vertices.
  EXPECT_EQ(mesh.AddQuadByIndex(0, 1, 2, 3, section), 0);
  EXPECT_EQ(FaceIndices(mesh, 2), (Indices{0, 1, 2}));
  EXPECT_EQ(FaceIndices(mesh, 3), (Indices{2, 1, 3}));
  EXPECT_EQ(mesh.Face(3).TU[2], 0.5f);
  EXPECT_EQ(mesh.Face(3).TV[2], 0.75f);
  // Each list has one index outside 0..3. All four are checked before a face is added, so a
  // refused quad leaves no half behind and the count stays at 4.
  for (const auto& bad : std::vector<std::vector<int>>{{0, 1, 2, 4}, {-1, 1, 2, 3}, {0, 9, 2, 3}})
    EXPECT_EQ(mesh.AddQuadByIndex(bad[0], bad[1], bad[2], bad[3], section), -1);
  EXPECT_EQ(mesh.FaceCount(), 4);

  // The last three arguments pick section corners, numbered TL 0, TR 1, BL 2, BR 3. Here 3, 0, 1
  // give (0.5, 0.75), (0.25, 0) and (0.5, 0).
  EXPECT_EQ(mesh.AddTriangle(Vector3(), Vector3(), Vector3(), section, 3, 0, 1), 4);
  const Mesh::Face& t = mesh.Face(4);
  EXPECT_EQ(FaceIndices(mesh, 4), (Indices{4, 5, 6}));
  EXPECT_EQ(std::vector<float>(t.TU, t.TU + 3), (std::vector<float>{0.5f, 0.25f, 0.5f}));
  EXPECT_EQ(std::vector<float>(t.TV, t.TV + 3), (std::vector<float>{0.75f, 0.0f, 0.0f}));
  // Corner numbers outside 0..3 would read past the four corners.
  EXPECT_EQ(mesh.AddTriangle(Vector3(), Vector3(), Vector3(), section, 0, 4, 1), -1);
  EXPECT_EQ(mesh.AddTriangle(Vector3(), Vector3(), Vector3(), section, -1, 0, 1), -1);
  // The refused triangles left no vertices behind either: 4 from the quad and 3 from the one good
  // triangle.
  EXPECT_EQ(mesh.VertexCount(), 7);
  EXPECT_EQ(mesh.FaceCount(), 5);

  EXPECT_EQ(mesh.AddTriangle(Vector3(), 0.1f, 0.2f, Vector3(), 0.3f, 0.4f, Vector3(), 0.5f, 0.6f), 7);
  EXPECT_FLOAT_EQ(mesh.Face(5).TV[2], 0.6f);

  mesh.CalculateBoundingBox();
  mesh.Clear();
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_EQ(mesh.FaceCount(), 0);
  EXPECT_FLOAT_EQ(mesh.GetBoundingBox().Max.x, 0.0f);  // the box stays
}

TEST(MeshGeometry, NormalsAndBounds) {
  XMesh mesh = Triangle();
  // Corner 7 does not exist among three vertices. CalculateNormals logs such a face and goes on,
  // leaving its normals at zero.
  mesh.AddFace(Mesh::Face(0, 1, 7));
  TestSupport::LogCapture capture;
  mesh.CalculateNormals();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.Face(0).Normal[k], Vector3(0, 0, 1)) << k;
  EXPECT_TRUE(capture.Contains("Vertex Index out of bounds 0,1,7 > 3\n"));
  EXPECT_EQ(mesh.Face(1).Normal[0], Vector3());

  // A degenerate face keeps its zero normal.
  XMesh flat;
  flat.AddVertex(1, 1, 1);
  flat.AddFace(Mesh::Face(0, 0, 0));
  flat.CalculateNormals();
  EXPECT_EQ(flat.Face(0).Normal[1], Vector3());

  // This point stretches the box at x downwards and at y and z upwards, so both ends are put to
  // the test.
  mesh.AddVertex(-2, 5, 3);
  mesh.CalculateBoundingBox();
  EXPECT_EQ(mesh.GetBoundingBox().Min, Vector3(-2, 0, 0));
  EXPECT_EQ(mesh.GetBoundingBox().Max, Vector3(1, 5, 3));
  EXPECT_FALSE(mesh.GetBoundingBox().Oriented);
  XMesh empty;
  empty.GetBoundingBox().Min = Vector3(1, 1, 1);
  // The calculation starts from an inverted box and grows it by each vertex. Without vertices it
  // stays inverted, Min above Max, and the earlier (1,1,1) is lost.
  empty.CalculateBoundingBox();
  EXPECT_EQ(empty.GetBoundingBox().Min, Vector3(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_EQ(empty.GetBoundingBox().Max, Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
}

// Two squares facing +z at heights 0 and 2, each of two triangles.
XMesh TwoFloors() {
  // Faces 0 and 1 with vertices 0 to 3 form the lower floor, faces 2 and 3 with vertices 4 to 7
  // the upper one; later tests pick faces by these numbers.
  XMesh mesh;
  for (float z : {0.0f, 2.0f})
    mesh.AddQuad(Vector3(0, 0, z), 0, 0, Vector3(4, 0, z), 1, 0, Vector3(0, 4, z), 0, 1,
                 Vector3(4, 4, z), 1, 1);
  mesh.CalculateNormals();
  return mesh;
}

// Intersect takes its two points as an endless line and reports the hit nearest to the first
// point, counting only faces whose front that point sees.
TEST(MeshIntersect, NearestFaceInFront) {
  XMesh mesh = TwoFloors();
  ASSERT_EQ(mesh.Face(0).Normal[0], Vector3(0, 0, 1));
  struct Case {
    Vector3 from, to;
    bool found;
    Vector3 hit;
  };
  // In the corner case the line moves by (0.5, 0.5, -0.5) and needs two such steps from (3,3,3) to
  // reach height 2, which lands exactly on (4,4,2).
  const Case cases[] = {
      {{1, 1, 5}, {1, 1, 4}, true, {1, 1, 2}},        // nearest of two floors
      {{1, 1, 1}, {1, 1, 0.5f}, true, {1, 1, 0}},     // between them: only the lower is in front
      {{1, 1, -1}, {1, 1, 0}, false, {}},             // behind both faces
      {{5, 1, 5}, {5, 1, 4}, false, {}},              // beside the squares
      {{1, 1, 5}, {2, 1, 5}, false, {}},              // parallel to the faces
      {{3, 3, 3}, {3.5f, 3.5f, 2.5f}, true, {4, 4, 2}},  // a corner counts as inside
      {{1, 1, 5}, {1, 1, 6}, true, {1, 1, 2}},        // a line, not a ray: away still hits
  };
  for (const Case& c : cases) {
    // The -7 values stand out from real results, so a miss that wrote to the hit point would show.
    Vector3 hit(-7, -7, -7), normal(-7, -7, -7);
    EXPECT_EQ(mesh.Intersect(c.from, c.to, hit, &normal), c.found) << c.from.z << " " << c.to.x;
    if (c.found) {
      EXPECT_NEAR(hit.x, c.hit.x, 1e-5);
      EXPECT_NEAR(hit.y, c.hit.y, 1e-5);
      EXPECT_NEAR(hit.z, c.hit.z, 1e-5);
      EXPECT_EQ(normal, Vector3(0, 0, 1));
    } else {
      EXPECT_EQ(hit, Vector3(-7, -7, -7));
    }
  }
  Vector3 hit;
  EXPECT_TRUE(mesh.Intersect(Vector3(1, 1, 5), Vector3(1, 1, 4), hit, nullptr));
  // Hits 6e9 or more away (squared) are never reported.
  EXPECT_FALSE(mesh.Intersect(Vector3(1, 1, 80000), Vector3(1, 1, 79999), hit, nullptr));
  // From 70000 the upper floor is 69998 away, about 4.9e9 squared and under the limit; from 80000
  // it is about 6.4e9 and over it.
  EXPECT_TRUE(mesh.Intersect(Vector3(1, 1, 70000), Vector3(1, 1, 69999), hit, nullptr));
}

TEST(MeshIntersect, SegmentUsesTheXFraction) {
  XMesh mesh;
  // A wall facing -x at x = 2.
  mesh.AddQuad(Vector3(2, 0, 0), 0, 0, Vector3(2, 0, 4), 0, 0, Vector3(2, 4, 0), 0, 0,
               Vector3(2, 4, 4), 0, 0);
  Vector3 hit;
  // The fraction is (2 - 0) / (4 - 0) = 0.5, inside the segment. Ending at x = 1 gives 2, and
  // ending on the wall gives exactly 1, which no longer counts.
  EXPECT_TRUE(mesh.IntersectSegment(Vector3(0, 1, 1), Vector3(4, 1, 1), hit, nullptr));
  EXPECT_NEAR(hit.x, 2.0f, 1e-6);
  EXPECT_FALSE(mesh.IntersectSegment(Vector3(0, 1, 1), Vector3(1, 1, 1), hit, nullptr));  // short
  EXPECT_FALSE(mesh.IntersectSegment(Vector3(0, 1, 1), Vector3(2, 1, 1), hit, nullptr));  // t = 1
  // The same points that failed as a segment hit as a line, so it is the fraction alone that
  // turned them down.
  EXPECT_TRUE(mesh.Intersect(Vector3(0, 1, 1), Vector3(1, 1, 1), hit, nullptr));
  // A floor hit by a vertical segment: no extent in x, so the fraction is no number and
  // the segment test never hits (the line test does).
  XMesh floor = TwoFloors();
  // Here the fraction is 0 / 0, and a NaN fails every ordered comparison.
  EXPECT_FALSE(floor.IntersectSegment(Vector3(1, 1, 5), Vector3(1, 1, -5), hit, nullptr));
  EXPECT_TRUE(floor.Intersect(Vector3(1, 1, 5), Vector3(1, 1, -5), hit, nullptr));
}

TEST(MeshIntersect, FacesWithBadIndicesAreSkipped) {
  XMesh mesh = TwoFloors();
  // Face returns a reference into the mesh, so this write goes past the check and the log in
  // AddFace.
  mesh.Face(2).Index[0] = 1000;        // upper floor, first triangle
  mesh.Face(3).Index[1] = 0xFFFFFFFFu;  // upper floor, second triangle
  Vector3 hit;
  // The point (1,1) lies over the first triangle of each floor and (3,3) over the second, so each
  // damaged face is tried and the hit falls through to height 0.
  for (const Vector3& from : {Vector3(1, 1, 5), Vector3(3, 3, 5)}) {
    ASSERT_TRUE(mesh.Intersect(from, from + Vector3(0, 0, -1), hit, nullptr));
    EXPECT_NEAR(hit.z, 0.0f, 1e-6);
  }
  // Face 0 used vertex 0 and gets the mark, while face 1 only moves from 2, 1, 3 to 1, 0, 2 and
  // stays valid.
  mesh.DeleteVertex(0);  // the lower floor's first triangle loses a corner
  EXPECT_FALSE(mesh.IsFaceValid(0));
  EXPECT_TRUE(mesh.IsFaceValid(1));
  // Only first triangles lie under this point, and both are now broken, so nothing is left to hit.
  EXPECT_FALSE(mesh.Intersect(Vector3(0.5f, 0.5f, 5), Vector3(0.5f, 0.5f, 4), hit, nullptr));
  mesh.CalculateNormals();  // logs, and touches nothing out of range
}

TEST(MeshCopies, CopyIsIndependent) {
  XMesh mesh = TwoFloors();
  XMesh copy(mesh);
  // Deleting renumbers the faces of the copy; shared arrays would change the original's counts and
  // corners as well.
  copy.DeleteVertex(0);
  EXPECT_EQ(mesh.VertexCount(), 8);
  EXPECT_EQ(copy.VertexCount(), 7);
  EXPECT_EQ(FaceIndices(mesh, 0), (Indices{0, 1, 2}));
  // Many appends grow the arrays without losing content.
  for (int i = 0; i < 1000; ++i) copy.AddVertex(static_cast<float>(i), 0, 0);
  // Seven vertices were left after the deletion, so append number i lands at 7 + i.
  EXPECT_FLOAT_EQ(copy.Vertex(7 + 999).X, 999.0f);
}

}  // namespace
