// Vertex buffers: layouts of the format bits, the triangle array, its split into Direct3D
// buffers by the device limits, filling from a mesh, drawing, copies, destruction and the
// reset; then a mesh drawn through Pentarch.dll on a real device, before and after a reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "DrawingDoubles.h"
#include "framework/XMesh.h"
#include "CDX9VertexBuffer.h"
#include "testsupport/LogCapture.h"

using Strings = std::vector<std::string>;
using A = XBasicVertexBuffer;

namespace {

// Members are destroyed in reverse order of declaration, so the renderer goes first, while the
// device and the Direct3D double given to it in SetUp still exist. Keep the renderer declared
// last.
class VertexBuffers : public ::testing::Test {
 protected:
  void SetUp() override { renderer.Attach(&device, &d3d); }
  // The cast exposes Chunks(), which the tests use to look into the split. A static_cast of null
  // stays null, so a refused creation can still be compared with nullptr.
  CDX9VertexBuffer* Make(int triangles, uint32_t format) {
    return static_cast<CDX9VertexBuffer*>(renderer.CreateVertexBuffer(triangles, format));
  }
  DrawingDevice device;
  FormatDirect3D d3d;
  DoubleRenderer renderer;
};

// Two faces over four vertices, each corner with its own normal, colour and texture pair.
XMesh TwoFaceMesh() {
  XMesh mesh;
  mesh.AddVertex(0.0f, 0.0f, 0.0f);
  mesh.AddVertex(1.0f, 0.0f, 0.0f);
  mesh.AddVertex(0.0f, 1.0f, 0.0f);
  mesh.AddVertex(1.0f, 1.0f, 2.0f);
  // Every corner can be told apart: the colour's low bits are f * 3 + k, which is also the
  // corner's place in the triangle array. Corner 2 of face 1 gets 0xFF000005 and is read back as
  // vertex 5.
  for (int f = 0; f < 2; ++f) {
    Mesh::Face face = f == 0 ? Mesh::Face(0, 1, 2) : Mesh::Face(2, 1, 3);
    for (int k = 0; k < 3; ++k) {
      face.Normal[k] = Vector3(float(f), float(k), 1.0f);
      face.Colour[k] = 0xFF000000u | uint32_t(f * 3 + k);
      face.TU[k] = 0.25f * k;
      face.TV[k] = 0.5f * f;
    }
    mesh.AddFace(face);
  }
  return mesh;
}

}  // namespace

TEST(VertexLayout, OffsetsAndSizesOfTheFormatBits) {
  struct Row {
    uint32_t Format;
    int Size;
    // -1 marks an attribute the format does not have. The others follow one another without gaps:
    // for 0x152, 12 bytes of position, 12 of normal, 4 of diffuse and 8 of texcoord give offsets
    // 0, 12, 24 and 28 and a size of 36.
    int Offsets[A::ATTR_COUNT];  // position, rhw, normal, diffuse, specular, texcoord
  };
  const Row rows[] = {
      {0x42, 16, {0, -1, -1, 12, -1, -1}},
      {0x44, 20, {0, 12, -1, 16, -1, -1}},
      {0x144, 28, {0, 12, -1, 16, -1, 20}},
      {0x152, 36, {0, -1, 12, 24, -1, 28}},
      {0x1C2, 28, {0, -1, -1, 12, 16, 20}},
      {0x006, 12, {0, -1, -1, -1, -1, -1}},   // with both position bits the plain one wins
      {0x140, 12, {-1, -1, -1, 0, -1, 4}},    // no position: attributes start at 0
      {0x0, 0, {-1, -1, -1, -1, -1, -1}},
      {0x30152, 36, {0, -1, 12, 24, -1, 28}},  // only the low 16 bits count
  };
  for (const Row& row : rows) {
    // The object is held and deleted through the base class, so the base needs a virtual
    // destructor.
    XBasicVertexBuffer* buffer = new CDX9VertexBuffer(nullptr);
    buffer->Create(0, row.Format);  // no device: the array part still forms
    // An argument of 0 asks for the size of the buffer's own format; a nonzero one is taken as the
    // format to measure, as with 0x44 below, which gives 20 whatever the row.
    EXPECT_EQ(buffer->CalcVertexSize(0), row.Size) << std::hex << row.Format;
    for (int a = 0; a < A::ATTR_COUNT; ++a)
      EXPECT_EQ(buffer->AttributeOffset(A::eAttribute(a)), row.Offsets[a])
          << std::hex << row.Format << " attribute " << a;
    // Asking about another format leaves this buffer's layout alone.
    EXPECT_EQ(buffer->CalcVertexSize(0x44), 20);
    for (int a = 0; a < A::ATTR_COUNT; ++a)
      EXPECT_EQ(buffer->AttributeOffset(A::eAttribute(a)), row.Offsets[a]);
    delete buffer;
  }
}

TEST_F(VertexBuffers, CreationGivesAZeroFilledArrayMirroredIntoOneDeviceBuffer) {
  CDX9VertexBuffer* vb = Make(4, 0x152);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->GetPrimitiveCount(), 4);
  EXPECT_EQ(vb->GetVertexCount(), 12);
  EXPECT_EQ(vb->GetFormat(), 0x152u);
  // Four triangles take 4 * 3 = 12 vertices, and at 36 bytes each the array is 432 bytes long. The
  // single device buffer has to have the same length.
  EXPECT_EQ(vb->GetDataSize(), 12 * 36);
  const uint8_t* data = static_cast<const uint8_t*>(vb->GetData());
  for (int i = 0; i < 12 * 36; ++i) ASSERT_EQ(data[i], 0) << i;
  ASSERT_EQ(vb->Chunks().size(), 1u);
  ASSERT_EQ(device.Buffers.size(), 1u);
  FakeVertexBuffer9& d = *device.Buffers[0];
  EXPECT_EQ(d.Length, 12u * 36u);
  // A write-only buffer is not meant to be read back, so the array behind GetData() is the copy
  // that getters, copies and rebuilds depend on.
  EXPECT_EQ(d.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
  EXPECT_EQ(d.Fvf, 0x152u);
  // Direct3D 9 resources in the default pool must be released before a device reset and created
  // again afterwards. The release and restore calls tested further down exist for that.
  EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(renderer.VertexBuffers(), std::vector<XVertexBuffer*>{vb});

  // No triangles: no device buffer, and drawing draws nothing.
  XVertexBuffer* empty = renderer.CreateVertexBuffer(0x44);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetVertexCount(), 0);
  EXPECT_EQ(device.Buffers.size(), 1u);
  // A count of 0 means all triangles, and having none of them still counts as success. A false
  // result is kept for a null buffer or a renderer that cannot draw.
  EXPECT_TRUE(renderer.RenderVertexBuffer(empty, 0, 0));
  EXPECT_TRUE(device.Draws.empty());
  EXPECT_EQ(renderer.CreateVertexBuffer(-1, 0x152), nullptr);
  // The two created buffers are listed, the empty one included; the refused negative count leaves
  // no entry behind.
  EXPECT_EQ(renderer.VertexBuffers().size(), 2u);
}

TEST_F(VertexBuffers, TrianglesAreSplitByTheDeviceLimitsAndDrawnBufferByBuffer) {
  struct Row {
    DWORD MaxPrimitives, MaxIndex;
    int Triangles;
    std::vector<int> Chunks;
  };
  // Five triangles at two a buffer become 2, 2 and 1, the last buffer taking the remainder. The
  // index limit is turned into whole triangles by integer division, so 7 gives 2 and one index
  // stays unused.
  const std::vector<Row> rows = {
      {0xFFFFF, 0xFFFFF, 5, {5}},
      {2, 0xFFFFF, 5, {2, 2, 1}},
      {0xFFFFF, 7, 5, {2, 2, 1}},  // 7 < 15 vertices: 7 / 3 triangles a buffer
      {0, 0, 3, {1, 1, 1}},        // a device claiming no room still gets one a buffer
  };
  for (const Row& row : rows) {
    // Attach already ran in SetUp, so the split has to follow the limits the device reports when
    // the buffer is created, not values remembered from attaching.
    device.Caps.MaxPrimitiveCount = row.MaxPrimitives;
    device.Caps.MaxVertexIndex = row.MaxIndex;
    CDX9VertexBuffer* vb = Make(row.Triangles, 0x44);
    ASSERT_NE(vb, nullptr);
    std::vector<int> chunks;
    for (const CDX9VertexBuffer::tChunk& c : vb->Chunks()) chunks.push_back(c.Triangles);
    EXPECT_EQ(chunks, row.Chunks) << row.MaxPrimitives << " " << row.MaxIndex;
    renderer.DestroyVertexBuffer(vb);
  }

  device.Caps.MaxPrimitiveCount = 2;
  device.Caps.MaxVertexIndex = 0xFFFFF;
  // The fake device still lists the released buffers of the rows above, so from here on the device
  // buffers are reached through Chunks() and not by their place in device.Buffers.
  CDX9VertexBuffer* vb = Make(5, 0x44);
  // Each vertex gets its own position and colour, so a run copied from the wrong offset cannot
  // compare equal. Normal and texture pair may be null here because 0x44 stores neither.
  for (int i = 0; i < 15; ++i) {
    const float p[3] = {float(i), float(2 * i), 0.5f};
    vb->SetVertex(i, p, nullptr, 1.0f, 0xFF000000u | uint32_t(i), nullptr);
  }
  // The comparison below reads the device buffers, so the new vertices have to be uploaded first.
  vb->Update();
  // Each device buffer holds its own run of the array.
  for (size_t c = 0, offset = 0; c < vb->Chunks().size(); ++c) {
    const FakeVertexBuffer9* d = static_cast<FakeVertexBuffer9*>(vb->Chunks()[c].Buffer);
    ASSERT_EQ(d->Bytes.size(), size_t(vb->Chunks()[c].Triangles) * 3 * 20);
    // With 20-byte vertices the runs start at bytes 0, 120 and 240 and are 120, 120 and 60 bytes
    // long. The device buffers together cover the 300 bytes of the array once, in order.
    EXPECT_EQ(std::memcmp(d->Bytes.data(), static_cast<uint8_t*>(vb->GetData()) + offset,
                          d->Bytes.size()), 0) << c;
    offset += d->Bytes.size();
  }

  struct Draw {
    int Start, Count;
    std::vector<std::pair<int, int>> Calls;  // (chunk, triangles)
    std::vector<UINT> StartVertices;
  };
  // Count 0 runs to the end, and a count past the end is cut: 9 draws the 5 there are. Start 3
  // skips the two triangles of buffer 0 and one of buffer 1, so that buffer draws one triangle
  // from vertex (3 - 2) * 3 = 3, and buffer 2 begins at vertex 0 again.
  const std::vector<Draw> draws = {
      {0, 0, {{0, 2}, {1, 2}, {2, 1}}, {0, 0, 0}},
      {0, 3, {{0, 2}, {1, 1}}, {0, 0}},
      {0, 1, {{0, 1}}, {0}},
      {0, 9, {{0, 2}, {1, 2}, {2, 1}}, {0, 0, 0}},
      {3, 0, {{1, 1}, {2, 1}}, {3, 0}},  // start counts triangles across the buffers
  };
  for (const Draw& d : draws) {
    device.Draws.clear();
    EXPECT_TRUE(renderer.RenderVertexBuffer(vb, d.Start, d.Count));
    // The sizes must agree before the loop indexes device.Draws, so a mismatch ends the test here.
    ASSERT_EQ(device.Draws.size(), d.Calls.size()) << d.Start << "," << d.Count;
    for (size_t i = 0; i < d.Calls.size(); ++i) {
      const DrawingDevice::tDraw& call = device.Draws[i];
      EXPECT_EQ(call.Type, D3DPT_TRIANGLELIST);
      EXPECT_EQ(call.Fvf, 0x44u);
      EXPECT_EQ(call.Stride, 20u);
      EXPECT_EQ(call.Stream, vb->Chunks()[d.Calls[i].first].Buffer);
      EXPECT_EQ(call.Count, UINT(d.Calls[i].second));
      EXPECT_EQ(call.StartVertex, d.StartVertices[i]);
    }
  }
}

TEST_F(VertexBuffers, FailedDeviceBufferUndoesTheWholeCreation) {
  // One triangle a buffer makes three device buffers necessary, but the device grants only two.
  // The third request fails after two have succeeded, which is the case where something has to be
  // undone.
  device.Caps.MaxPrimitiveCount = 1;
  device.VertexBuffersLeft = 2;
  TestSupport::LogCapture log;
  EXPECT_EQ(Make(3, 0x152), nullptr);
  EXPECT_EQ(log.Lines(), Strings{"CD3DViewer::CreateVertexBuffer: CreateVertexBuffer failed\n"});
  EXPECT_TRUE(renderer.VertexBuffers().empty());
  ASSERT_EQ(device.Buffers.size(), 2u);
  // The two buffers already made must be released again, and the half-built vertex buffer is
  // neither returned nor left in the renderer's list.
  for (const auto& b : device.Buffers) EXPECT_EQ(b->Refs, 0u);
}

TEST_F(VertexBuffers, MeshCornersBecomeVerticesThreeAFace) {
  XMesh mesh = TwoFaceMesh();
  CDX9VertexBuffer* vb =
      static_cast<CDX9VertexBuffer*>(renderer.CreateVertexBufferFromMesh(&mesh, 0x152));
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->GetPrimitiveCount(), 2);
  EXPECT_EQ(vb->GetVertexCount(), 6);
  // The mesh index behind each array vertex. Mesh vertices 1 and 2 are used by both faces and
  // appear twice, because normal, colour and texture pair belong to the corner and can differ
  // between faces.
  const int corners[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    // Vertex 4, for example, is face 1, corner 1: position of mesh vertex 1, normal (1, 1, 1),
    // colour 0xFF000004 and texture pair (0.25, 0.5).
    const int f = i / 3, k = i % 3;
    float p[3], n[3], uv[2];
    vb->GetPosition(p, i);
    const Mesh::Vertex& v = mesh.Vertex(corners[i]);
    EXPECT_EQ(p[0], v.X);
    EXPECT_EQ(p[1], v.Y);
    EXPECT_EQ(p[2], v.Z);
    vb->GetNormal(n, i);
    EXPECT_EQ(n[0], float(f));
    EXPECT_EQ(n[1], float(k));
    EXPECT_EQ(n[2], 1.0f);
    EXPECT_EQ(vb->GetDiffuse(i), 0xFF000000u | uint32_t(i));
    vb->GetTexCoord(uv, i);
    EXPECT_EQ(uv[0], 0.25f * k);
    EXPECT_EQ(uv[1], 0.5f * f);
    EXPECT_EQ(vb->GetRHW(i), 0.0f);  // the format has none
  }
  // Filled and uploaded.
  const FakeVertexBuffer9* d = static_cast<FakeVertexBuffer9*>(vb->Chunks()[0].Buffer);
  EXPECT_EQ(std::memcmp(d->Bytes.data(), vb->GetData(), 6 * 36), 0);

  EXPECT_EQ(renderer.CreateVertexBufferFromMesh(nullptr, 0x152), nullptr);
}

TEST_F(VertexBuffers, CornersNamingNoVertexAreLoggedAndLeftZero) {
  XMesh mesh = TwoFaceMesh();
  mesh.Face(0).Index[1] = 4;  // equal to the vertex count
  // The unset index is negative and would pass a plain signed test against the vertex count, so it
  // has to be caught as well. The log uses the same wording for both cases, hence the odd "-1 >=
  // 4".
  mesh.Face(1).Index[2] = Mesh::Face::kNoVertex;
  TestSupport::LogCapture log;
  XVertexBuffer* vb = renderer.CreateVertexBufferFromMesh(&mesh, 0x152);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(log.Lines(),
            (Strings{"XBasicVertexBuffer::FillFromMesh Vertex index out of bounds! (4 >= 4)\n",
                     "XBasicVertexBuffer::FillFromMesh Vertex index out of bounds! (-1 >= 4)\n"}));
  // Face 0 corner 1 is vertex 1, and face 1 corner 2 is vertex 5. Only these stay zero.
  for (int i : {1, 5}) {
    float p[3];
    vb->GetPosition(p, i);
    EXPECT_EQ(p[0] + p[1] + p[2], 0.0f) << i;
    EXPECT_EQ(vb->GetDiffuse(i), 0u) << i;
  }
  // A bad corner does not drop its face: the other corners are still filled, the triangle count
  // stays the same, and the creation succeeds.
  EXPECT_EQ(vb->GetDiffuse(0), 0xFF000000u);
  EXPECT_EQ(vb->GetDiffuse(4), 0xFF000004u);
}

TEST_F(VertexBuffers, VertexAccessOutsideTheArrayIsRefused) {
  XVertexBuffer* vb = renderer.CreateVertexBuffer(2, 0x144);
  ASSERT_NE(vb, nullptr);
  const float p[3] = {1, 2, 3}, uv[2] = {0.5f, 0.25f}, n[3] = {9, 9, 9};
  // Two triangles give vertices 0 to 5, so this is the last valid one. The normal passed in is
  // ignored, since the format has no place for it.
  vb->SetVertex(5, p, n, 0.75f, 0xFF123456u, uv);
  float got[3], t[2];
  vb->GetPosition(got, 5);
  EXPECT_EQ(got[0], 1.0f);
  EXPECT_EQ(got[2], 3.0f);
  EXPECT_EQ(vb->GetRHW(5), 0.75f);
  EXPECT_EQ(vb->GetDiffuse(5), 0xFF123456u);
  vb->GetTexCoord(t, 5);
  EXPECT_EQ(t[1], 0.25f);
  // The array still holds the position read above, so the getter has to write zeros for an absent
  // attribute; leaving its output untouched would fail the sum.
  vb->GetNormal(got, 5);  // 0x144 has no normal
  EXPECT_EQ(got[0] + got[1] + got[2], 0.0f);

  // A snapshot of all 168 bytes, so that a refused write is shown to change nothing anywhere in
  // the array.
  const std::vector<uint8_t> before(static_cast<uint8_t*>(vb->GetData()),
                                    static_cast<uint8_t*>(vb->GetData()) + 6 * 28);
  TestSupport::LogCapture log;
  vb->SetVertex(6, p, n, 1.0f, 1, uv);
  vb->SetVertex(-1, p, n, 1.0f, 1, uv);
  EXPECT_EQ(log.Lines(), (Strings{"XBasicVertexBuffer::SetVertex Vertex out of bounds! (6 > 6)\n",
                                  "XBasicVertexBuffer::SetVertex Vertex out of bounds! (-1 > 6)\n"}));
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(vb->GetData()),
                                 static_cast<uint8_t*>(vb->GetData()) + 6 * 28),
            before);
  // Reads outside the array give zeros: just past the end, below the start and far beyond.
  for (int i : {6, -1, 1000}) {
    vb->GetPosition(got, i);
    EXPECT_EQ(got[0] + got[1] + got[2], 0.0f);
    EXPECT_EQ(vb->GetDiffuse(i), 0u);
    EXPECT_EQ(vb->GetRHW(i), 0.0f);
  }
}

TEST_F(VertexBuffers, AddedVerticesFormTrianglesAndReachTheDevice) {
  XVertexBuffer* vb = renderer.CreateVertexBuffer(0x144);
  ASSERT_NE(vb, nullptr);
  for (int i = 0; i < 5; ++i) {
    const float p[3] = {float(i), 1.0f, 0.0f}, uv[2] = {float(i) / 4, 0.0f};
    vb->AddVertex(p, 0.5f, 0xFF000000u | uint32_t(i), uv);
  }
  EXPECT_EQ(vb->GetVertexCount(), 5);
  // Only whole triangles count: 5 / 3 = 1. Vertices 3 and 4 wait in the array, where they can be
  // read, until a sixth completes the second triangle.
  EXPECT_EQ(vb->GetPrimitiveCount(), 1);
  EXPECT_EQ(vb->GetRHW(4), 0.5f);
  EXPECT_EQ(vb->GetDiffuse(3), 0xFF000003u);
  const auto& chunks = static_cast<CDX9VertexBuffer*>(vb)->Chunks();
  ASSERT_EQ(chunks.size(), 1u);
  const FakeVertexBuffer9* d = static_cast<FakeVertexBuffer9*>(chunks[0].Buffer);
  // The device buffer covers complete triangles only, 84 bytes, while the array already holds 140.
  // No Update() is called here; adding a vertex uploads by itself.
  ASSERT_EQ(d->Bytes.size(), 3u * 28u);
  EXPECT_EQ(std::memcmp(d->Bytes.data(), vb->GetData(), 3 * 28), 0);
  // Every add rebuilt the device buffers; the earlier ones are let go.
  for (size_t i = 0; i + 1 < device.Buffers.size(); ++i) EXPECT_EQ(device.Buffers[i]->Refs, 0u);

  // The second form has no rhw; a 3-D format keeps its normal zero.
  XVertexBuffer* lit = renderer.CreateVertexBuffer(0x152);
  const float p[3] = {1, 2, 3}, uv[2] = {0.5f, 1.0f};
  lit->AddVertex(p, 0xFFABCDEFu, uv);
  float n[3];
  lit->GetNormal(n, 0);
  EXPECT_EQ(n[0] + n[1] + n[2], 0.0f);
  EXPECT_EQ(lit->GetDiffuse(0), 0xFFABCDEFu);
  EXPECT_EQ(lit->GetPrimitiveCount(), 0);

  // A buffer that was never created has no layout to add to.
  CDX9VertexBuffer bare(&renderer);
  bare.AddVertex(p, 1.0f, 1u, uv);
  EXPECT_EQ(bare.GetVertexCount(), 0);
}

TEST_F(VertexBuffers, CopyHasTheSameFormatDataAndDeviceBuffers) {
  XMesh mesh = TwoFaceMesh();
  XVertexBuffer* source = renderer.CreateVertexBufferFromMesh(&mesh, 0x152);
  XVertexBuffer* copy = renderer.CreateVertexBufferCopy(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->GetFormat(), 0x152u);
  EXPECT_EQ(copy->GetPrimitiveCount(), 2);
  EXPECT_EQ(copy->GetVertexCount(), 6);
  // The copy carries the contents as well as the layout, and the check on its chunk shows that
  // they are uploaded without a further Update().
  EXPECT_EQ(std::memcmp(copy->GetData(), source->GetData(), 6 * 36), 0);
  const auto& chunks = static_cast<CDX9VertexBuffer*>(copy)->Chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(std::memcmp(static_cast<FakeVertexBuffer9*>(chunks[0].Buffer)->Bytes.data(),
                        source->GetData(), 6 * 36), 0);
  EXPECT_EQ(renderer.VertexBuffers().size(), 2u);

  EXPECT_EQ(renderer.CreateVertexBufferCopy(nullptr), nullptr);
  // A failed copy is not a no-op: the target gives up its old contents and ends with no vertices.
  EXPECT_FALSE(copy->CopyFrom(nullptr));
  EXPECT_EQ(copy->GetVertexCount(), 0);
  // Onto itself: the data stays.
  EXPECT_TRUE(source->CopyFrom(source));
  EXPECT_EQ(source->GetDiffuse(5), 0xFF000005u);
}

TEST_F(VertexBuffers, DestroyReleasesUnlinksAndIgnoresWhatIsNotListed) {
  XVertexBuffer* a = renderer.CreateVertexBuffer(1, 0x44);
  XVertexBuffer* b = renderer.CreateVertexBuffer(1, 0x44);
  renderer.DestroyVertexBuffer(a);
  EXPECT_EQ(renderer.VertexBuffers(), std::vector<XVertexBuffer*>{b});
  // One triangle needs one device buffer, so the entries of device.Buffers follow the order of
  // creation: 0 belongs to a, 1 to b.
  EXPECT_EQ(device.Buffers[0]->Refs, 0u);
  EXPECT_EQ(device.Buffers[1]->Refs, 1u);
  renderer.DestroyVertexBuffer(a);  // already gone: nothing happens
  renderer.DestroyVertexBuffer(nullptr);
  // Constructing a buffer with a renderer does not list it; the renderer's create calls do. This
  // one lives on the stack, so destroying it by delete would be undefined behaviour, and being
  // absent from the list must protect it.
  CDX9VertexBuffer stranger(&renderer);
  renderer.DestroyVertexBuffer(&stranger);
  EXPECT_EQ(renderer.VertexBuffers(), std::vector<XVertexBuffer*>{b});
}

TEST_F(VertexBuffers, ResetDropsTheDeviceBuffersAndRebuildsThemFromTheArray) {
  XMesh mesh = TwoFaceMesh();
  CDX9VertexBuffer* vb =
      static_cast<CDX9VertexBuffer*>(renderer.CreateVertexBufferFromMesh(&mesh, 0x152));
  XVertexBuffer* empty = renderer.CreateVertexBuffer(0x42);
  ASSERT_NE(vb, nullptr);
  ASSERT_NE(empty, nullptr);
  // The fake device keeps its buffers after their release, so this pointer stays readable, and its
  // address cannot be reused by the fresh buffer it is compared with later.
  FakeVertexBuffer9* old = static_cast<FakeVertexBuffer9*>(vb->Chunks()[0].Buffer);
  renderer.ReleaseAllVertexBuffers();
  EXPECT_TRUE(vb->Chunks().empty());
  EXPECT_EQ(old->Refs, 0u);
  device.Draws.clear();
  // Between release and restore the buffer is valid but has nothing on the device, so drawing
  // succeeds without a draw call, as for an empty buffer.
  EXPECT_TRUE(renderer.RenderVertexBuffer(vb, 0, 0));
  EXPECT_TRUE(device.Draws.empty());

  renderer.RestoreAllVertexBuffers();
  // Releasing drops device buffers only. Both vertex buffers stay listed, so pointers held by
  // callers survive a reset, and the empty one has nothing to rebuild.
  EXPECT_EQ(renderer.VertexBuffers().size(), 2u);
  ASSERT_EQ(vb->Chunks().size(), 1u);
  const FakeVertexBuffer9* fresh = static_cast<FakeVertexBuffer9*>(vb->Chunks()[0].Buffer);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(std::memcmp(fresh->Bytes.data(), vb->GetData(), 6 * 36), 0);
  EXPECT_TRUE(renderer.RenderVertexBuffer(vb, 0, 0));
  EXPECT_EQ(device.Draws.size(), 1u);

  // With no renderer there is no device to rebuild on, so Restore() reports failure even though
  // the array was formed.
  CDX9VertexBuffer orphan(nullptr);
  orphan.Create(1, 0x44);
  EXPECT_FALSE(orphan.Restore());
}

TEST_F(VertexBuffers, MeshDrawsThroughATemporaryBuffer) {
  XMesh mesh = TwoFaceMesh();
  EXPECT_TRUE(renderer.RenderMesh(&mesh));
  ASSERT_EQ(device.Draws.size(), 1u);
  EXPECT_EQ(device.Draws[0].Fvf, 0x152u);
  EXPECT_EQ(device.Draws[0].Count, 2u);
  EXPECT_EQ(device.Draws[0].Stride, 36u);
  // The temporary buffer lives for one call: it is unlisted and its device buffer released before
  // RenderMesh returns, so repeated calls do not pile up.
  EXPECT_TRUE(renderer.VertexBuffers().empty());
  ASSERT_EQ(device.Buffers.size(), 1u);
  EXPECT_EQ(device.Buffers[0]->Refs, 0u);
  EXPECT_FALSE(renderer.RenderMesh(nullptr));
}

TEST_F(VertexBuffers, DrawFailuresAreLoggedAndDrawingGoesOn) {
  XVertexBuffer* vb = renderer.CreateVertexBuffer(1, 0x44);
  device.FvfResult = D3DERR_INVALIDCALL;
  device.DrawResult = D3DERR_INVALIDCALL;
  TestSupport::LogCapture log;
  // The return value tells whether drawing could be attempted, not whether the device accepted it.
  // A failed format call does not stop the draw call, and the failures show only in the log, here
  // with D3DERR_INVALIDCALL in hexadecimal.
  EXPECT_TRUE(renderer.RenderVertexBuffer(vb, 0, 0));
  EXPECT_EQ(log.Lines(), (Strings{"SetVertexShader failed\n", "Display failed 8876086c\n"}));
  EXPECT_EQ(device.Draws.size(), 1u);
}

TEST_F(VertexBuffers, WithoutDeviceOrReadinessNothingIsMadeOrDrawn) {
  XVertexBuffer* vb = renderer.CreateVertexBuffer(1, 0x44);
  renderer.SetReady(false);
  EXPECT_FALSE(renderer.RenderVertexBuffer(vb, 0, 0));
  // Ready again, so the null buffer alone is the cause of the next refusal.
  renderer.SetReady(true);
  EXPECT_FALSE(renderer.RenderVertexBuffer(nullptr, 0, 0));

  // This renderer is never attached to a device. The valid buffer from the other one is passed in
  // so that the refusals come from the absent device and not from a bad argument.
  DoubleRenderer bare;
  XMesh mesh = TwoFaceMesh();
  TestSupport::LogCapture log;
  EXPECT_EQ(bare.CreateVertexBuffer(0x44), nullptr);
  EXPECT_EQ(bare.CreateVertexBuffer(2, 0x44), nullptr);
  EXPECT_EQ(bare.CreateVertexBufferFromMesh(&mesh, 0x152), nullptr);
  EXPECT_EQ(bare.CreateVertexBufferCopy(vb), nullptr);
  EXPECT_FALSE(bare.RenderVertexBuffer(vb, 0, 0));
  EXPECT_FALSE(bare.RenderMesh(&mesh));
  bare.ReleaseAllVertexBuffers();
  bare.RestoreAllVertexBuffers();
  // The four create calls log one line each. Drawing, releasing and restoring without a device are
  // silent.
  EXPECT_EQ(log.Lines(), Strings(4, "CD3DViewer::CreateVertexBuffer: no Device\n"));
}

// --------------------------------------------------------------------------------------
// On a real device

namespace {

// A square of clip space from (-0.5, -0.5) to (0.5, 0.5) as two faces, red on the lower left
// triangle and blue on the upper right one.
XMesh SquareMesh() {
  XMesh mesh;
  mesh.AddVertex(-0.5f, 0.5f, 0.5f);   // top left
  mesh.AddVertex(0.5f, 0.5f, 0.5f);    // top right
  mesh.AddVertex(-0.5f, -0.5f, 0.5f);  // bottom left
  mesh.AddVertex(0.5f, -0.5f, 0.5f);   // bottom right
  // Both faces run clockwise on screen, the winding that Direct3D 9's default culling keeps. The
  // lower one is added first, so drawing a single triangle shows only the red half.
  Mesh::Face lower(0, 3, 2), upper(0, 1, 3);
  for (int k = 0; k < 3; ++k) {
    lower.Colour[k] = 0xFFFF0000;
    upper.Colour[k] = 0xFF0000FF;
  }
  mesh.AddFace(lower);
  mesh.AddFace(upper);
  return mesh;
}

class MeshDevice : public DllHarness::PentarchDevice {
 protected:
  // The square covers pixels 64-191 across and 48-143 down; its diagonal runs from the
  // top left to the bottom right.
  void ExpectSquare(const DllHarness::Tga& t, bool upper = true) {
    // A failed ASSERT leaves only this helper, before any pixel is read; the calling test carries
    // on with its next frame.
    ASSERT_EQ(t.Width, kWidth);
    // Clip space -0.5 to 0.5 is the middle half of the frame. At x = 80 the diagonal is at y = 48
    // + 16 * 0.75 = 60, so y = 130 is well below it; at x = 175 it is near y = 131, so y = 60 is
    // above.
    EXPECT_EQ(t.Pixel(80, 130), 0xFF0000u);                    // lower left
    EXPECT_EQ(t.Pixel(175, 60), upper ? 0x0000FFu : 0u);       // upper right
    EXPECT_EQ(t.Pixel(66, 140), 0xFF0000u);
    // Black on the left, above and below shows that the square has not grown or moved in those
    // directions.
    EXPECT_EQ(t.Pixel(40, 100), 0u);
    EXPECT_EQ(t.Pixel(128, 30), 0u);
    EXPECT_EQ(t.Pixel(128, 160), 0u);
  }
};

}  // namespace

TEST_F(MeshDevice, MeshBufferDrawsItsTrianglesAndComesBackAfterAReset) {
  XMesh mesh = SquareMesh();
  XVertexBuffer* vb = renderer->CreateVertexBufferFromMesh(&mesh, 0x152);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->GetPrimitiveCount(), 2);
  ExpectSquare(Frame("vb_all.tga", [&] {
    Plain();
    EXPECT_TRUE(renderer->RenderVertexBuffer(vb, 0, 0));
  }));
  ExpectSquare(Frame("vb_one.tga", [&] {
    Plain();
    EXPECT_TRUE(renderer->RenderVertexBuffer(vb, 0, 1));
  }), false);
  // Drawing the mesh directly must give the same picture as drawing the buffer made from it.
  ExpectSquare(Frame("vb_mesh.tga", [&] {
    Plain();
    EXPECT_TRUE(renderer->RenderMesh(&mesh));
  }));

  // Two resets: away from the size and back, so the frame is compared at the same size.
  DllHarness::SetClientSize(window, kWidth, kHeight + 8);
  // Pending window messages are handled before OnResize(), so that the window has taken its new
  // size by then.
  DllHarness::Pump();
  ASSERT_TRUE(renderer->OnResize());
  DllHarness::SetClientSize(window, kWidth, kHeight);
  DllHarness::Pump();
  ASSERT_TRUE(renderer->OnResize());
  // The same pointer is drawn without refilling or updating it: its device buffers have to come
  // back from the array during the resets.
  ExpectSquare(Frame("vb_after_reset.tga", [&] {
    Plain();
    EXPECT_TRUE(renderer->RenderVertexBuffer(vb, 0, 0));
  }));
  renderer->DestroyVertexBuffer(vb);
}
