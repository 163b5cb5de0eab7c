// Mesh files: every chunk kind, chunk lengths that the reader does not consume, wrong magic,
// and malformed files (lengths past the end, counts and texts past their chunk, bad face
// corners) with truncated and byte-flipped sweeps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/MemoryStream.h"
#include "framework/XMesh.h"
#include "MeshFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

namespace {

// Builds file images in memory. Each call returns the same object, so fields can be chained in
// file order, and numbers go in low byte first whatever the host does.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Low byte first: 0xABCD becomes CD AB.
  Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  // The low half goes first, so 0x11223344 becomes 44 33 22 11.
  Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  Bytes& F32(float f) {
    uint32_t v;
    // Copies the bit pattern rather than converting the value: 1.0f is written as 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& Append(const Bytes& other) {
    // The other builder must be a different object, since a vector may not insert a range of
    // itself.
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
  // u16 id, u32 length of the payload, the payload.
  Bytes& Chunk(uint16_t id, const Bytes& payload) {
    // The length leaves out the six bytes of id and length. A payload of 8 bytes therefore takes
    // 14 bytes in the file, and a reader moves on by 6 plus the length.
    return U16(id).U32(uint32_t(payload.b.size())).Append(payload);
  }
  // Public so that tests can cut or patch the finished bytes.
  std::vector<uint8_t> b;
};

// Ten bytes. The magic number comes first and is stored as CD AB, so changing byte 0 is enough to
// spoil it.
Bytes Header() { return Bytes().U16(0xABCD).U32(0x11111111).U32(0x22222222); }

// The smallest useful mesh, 82 bytes: the header (10), a vertex chunk of 6 + 4 + 3 * 12 (46) and a
// face chunk of 6 + 4 + 16 (26). It has no end chunk, so tests can add more chunks behind it.
Bytes Triangle() {
  Bytes vertices;
  vertices.U32(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
  Bytes faces;
  // One face: corners 1, 2 and 3, then a word that ends up in Reserved4. Corners count from 1 in
  // the file and from 0 in the mesh.
  faces.U32(1).U32(1).U32(2).U32(3).U32(0);
  return Header().Chunk(0xA200, vertices).Chunk(0xA300, faces);
}

Bytes End() { return Bytes().U16(0xFFFF).U32(0); }

// The caller owns the returned mesh, which is null when the reader gives up. Callers often pass a
// temporary vector that is gone by the time they look at the mesh, so the mesh must not point into
// these bytes.
std::unique_ptr<XMesh> Read(const std::vector<uint8_t>& bytes) {
  MemoryStream stream;
  // Open takes a non-const pointer, hence the cast. Mode 1 is also the mode used for reading files
  // below.
  stream.Open(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 1);
  return std::unique_ptr<XMesh>(ReadMeshFile(stream));
}

}  // namespace

TEST(MeshFile, TriangleWithDefaultFaceContents) {
  auto mesh = Read(Triangle().Append(End()).b);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->VertexCount(), 3);
  ASSERT_EQ(mesh->FaceCount(), 1);
  EXPECT_EQ(mesh->Vertex(1).X, 1.0f);
  EXPECT_EQ(mesh->Vertex(2).Y, 1.0f);
  // The file holds just three floats per vertex, so this field has to be filled in by the reader.
  EXPECT_EQ(mesh->Vertex(2).Extra, 0u);
  const Mesh::Face& f = mesh->Face(0);
  EXPECT_EQ(f.Index[0], 0u);
  EXPECT_EQ(f.Index[1], 1u);
  EXPECT_EQ(f.Index[2], 2u);
  EXPECT_EQ(f.Reserved4, 0u);
  // With no colour or value chunk, a face starts out opaque white with all bits set in Reserved.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.Colour[i], 0xFFFFFFFFu);
    EXPECT_EQ(f.Reserved[i], 0xFFFFFFFFu);
  }
  // Texture coordinates have defaults too: corner 1 gets U = 1 and corner 2 gets V = 1.
  EXPECT_EQ(f.TU[1], 1.0f);
  EXPECT_EQ(f.TV[2], 1.0f);
}

TEST(MeshFile, EveryFaceChunkKind) {
  Bytes file = Triangle();
  Bytes info;
  info.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U32(7);
  file.Chunk(0xA100, info);
  Bytes name;
  // Two words, then the text length and the characters, with no terminating zero.
  name.U32(1).U32(2).U32(4).U8('c').U8('u').U8('b').U8('e');
  file.Chunk(0xA600, name);
  Bytes named;
  // The six floats are U and V in turn for each corner, so 0.5 and 0.6 belong to corner 2. The
  // text that follows has its own length.
  named.U32(1).F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f).F32(0.5f).F32(0.6f).U32(3).U8('a').U8('b').U8('c');
  file.Chunk(0xF001, named);
  Bytes rgb;
  // The first word is a face number counted from 1, followed by red, green and blue for each
  // corner. The reader adds full alpha: 0, 128, 0 becomes 0xFF008000.
  rgb.U32(1).U8(255).U8(0).U8(0).U8(0).U8(128).U8(0).U8(1).U8(2).U8(3);
  file.Chunk(0xF002, rgb);
  Bytes normals;
  normals.U32(1);
  // Nine floats with the values 0 to 8, three to a corner, so the value names its position: corner
  // 1 starts at 3 and corner 2 ends at 8.
  for (int i = 0; i < 9; ++i) normals.F32(float(i));
  file.Chunk(0xF004, normals);
  Bytes values;
  values.U32(1).U32(10).U32(11).U32(12);
  file.Chunk(0xF013, values);
  auto mesh = Read(file.Append(End()).b);
  ASSERT_NE(mesh, nullptr);
  const Mesh::Face& f = mesh->Face(0);
  EXPECT_EQ(f.Colour[0], 0xFFFF0000u);
  EXPECT_EQ(f.Colour[1], 0xFF008000u);
  EXPECT_EQ(f.Colour[2], 0xFF010203u);
  EXPECT_FLOAT_EQ(f.TU[0], 0.1f);
  EXPECT_FLOAT_EQ(f.TV[0], 0.2f);
  EXPECT_FLOAT_EQ(f.TU[2], 0.5f);
  EXPECT_FLOAT_EQ(f.TV[2], 0.6f);
  EXPECT_EQ(f.Normal[1].x, 3.0f);
  EXPECT_EQ(f.Normal[2].z, 8.0f);
  EXPECT_EQ(f.Reserved[0], 10u);
  EXPECT_EQ(f.Reserved[2], 12u);

  // A second mesh is needed because these two chunks set the same face fields as 0xF001 and
  // 0xF002, and in a single file one would hide the other.
  Bytes second = Triangle();
  Bytes uv;
  uv.U32(1).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
  second.Chunk(0xF006, uv);
  Bytes colours;
  // These colours are whole 32-bit values and keep their own alpha. The zero shows that a stored 0
  // is taken as given and not replaced by the white default.
  colours.U32(1).U32(0x80112233).U32(0x01020304).U32(0);
  second.Chunk(0xF012, colours);
  mesh = Read(second.Append(End()).b);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->Face(0).TU[1], 3.0f);
  EXPECT_EQ(mesh->Face(0).TV[1], 4.0f);
  EXPECT_EQ(mesh->Face(0).Colour[0], 0x80112233u);
  EXPECT_EQ(mesh->Face(0).Colour[2], 0u);
}

TEST(MeshFile, ChunksAreWalkedByTheirLength) {
  // An unknown chunk of 8 bytes and a colour chunk longer than its reader needs.
  Bytes file = Header();
  // The payload holds the bytes 00 A2 at offset 2, which read as the vertex chunk id. A reader
  // that wandered into unknown data instead of skipping all 8 bytes could mistake them for a
  // chunk.
  file.Chunk(0xA000, Bytes().U32(0xA2000000).U32(0xDEADBEEF));
  Bytes vertices;
  vertices.U32(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
  // The count accounts for 40 of the 48 payload bytes. The next chunk is found only if the reader
  // moves on by the stated length and not by what it used.
  vertices.U32(0xFFFFFFFF).U32(0xFFFFFFFF);  // slack the reader does not consume
  file.Chunk(0xA200, vertices);
  file.Chunk(0xA300, Bytes().U32(1).U32(3).U32(2).U32(1).U32(99));
  // A payload of five bytes puts the following chunk at an odd distance, so lengths must not be
  // rounded up.
  file.Chunk(0xF003, Bytes().U32(1).U8(1));
  // A face number outside the mesh, above it here and zero in the next chunk, makes the reader
  // ignore the colours. This is milder than a bad corner in a face chunk, which fails the whole
  // file.
  file.Chunk(0xF002, Bytes().U32(2).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9));
  file.Chunk(0xF002, Bytes().U32(0).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9));
  auto mesh = Read(file.Append(End()).U32(0xBADBAD).b);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 3);
  ASSERT_EQ(mesh->FaceCount(), 1);
  EXPECT_EQ(mesh->Face(0).Index[0], 2u);
  EXPECT_EQ(mesh->Face(0).Reserved4, 99u);
  EXPECT_EQ(mesh->Face(0).Colour[0], 0xFFFFFFFFu);  // faces 2 and 0 do not exist

  // Without an end chunk the data's end closes the list.
  mesh = Read(Triangle().b);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->FaceCount(), 1);
}

TEST(MeshFile, WrongMagicGivesAnEmptyMeshAndAClosedStreamGivesNone) {
  TestSupport::LogCapture log;
  std::vector<uint8_t> bytes = Triangle().Append(End()).b;
  // Turns the magic number from 0xABCD into 0xABCE.
  bytes[0] = 0xCE;
  auto mesh = Read(bytes);
  // A wrong magic number is reported by a log line and an empty mesh, not by null, so callers must
  // look at the counts to notice it.
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 0);
  EXPECT_EQ(mesh->FaceCount(), 0);
  EXPECT_TRUE(log.Contains("ReadMeshFile: not a mesh file"));
  EXPECT_NE(Read({}), nullptr);  // an empty file reads as a wrong magic number

  // Never opened, unlike the empty stream above, and this does give null. The file stream below
  // ends up the same way because its file does not exist.
  MemoryStream closed;
  EXPECT_EQ(ReadMeshFile(closed), nullptr);
  Zor::IO::FileStream missing;
  missing.Open("no_such_mesh.mesh", 1);
  EXPECT_EQ(ReadMeshFile(missing), nullptr);
}

TEST(MeshFile, AFileStreamIsReadAndClosed) {
  const std::vector<uint8_t> bytes = Triangle().Append(End()).b;
  {
    Zor::IO::FileStream out;
    ASSERT_TRUE(out.Open("mesh_file_test.mesh", 2));
    out.WriteBlock(bytes.data(), uint32_t(bytes.size()));
    // Closed before the file is opened again, so that all bytes are on hand for the reader.
    out.Close();
  }
  Zor::IO::FileStream in;
  ASSERT_TRUE(in.Open("mesh_file_test.mesh", 1));
  std::unique_ptr<XMesh> mesh(ReadMeshFile(in));
  // The reader closes the stream it was given, so a caller cannot go on reading from it. This also
  // lets the file be deleted below.
  EXPECT_FALSE(in.IsOpen());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->FaceCount(), 1);
  DeleteFileA("mesh_file_test.mesh");
}

TEST(MeshFile, MalformedFilesFailWithALogLine) {
  TestSupport::LogCapture log;
  // The numbers aim at 32-bit arithmetic. 0x40000000 vertices of 12 bytes are exactly 3 * 2^32,
  // which wraps to 0 and would seem to fit. Corner 0 would turn into 0xFFFFFFFF once 1 is taken
  // off. The second face chunk claims two faces, 32 bytes, but holds only 16.
  struct Case {
    const char* What;
    Bytes File;
    const char* Line;
  } cases[] = {
      {"vertex count past the chunk",
       Header().Chunk(0xA200, Bytes().U32(0x40000000).F32(1).F32(2).F32(3)), "vertices do not fit"},
      {"face count past the chunk", Triangle().Chunk(0xA300, Bytes().U32(2).U32(1).U32(2).U32(3).U32(0)),
       "faces do not fit"},
      {"name past the chunk", Triangle().Chunk(0xA600, Bytes().U32(0).U32(0).U32(0xFFFFFFF0)),
       "a name of"},
      {"texture name past the chunk",
       Triangle().Chunk(0xF001, Bytes().U32(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).U32(5).U8('x')),
       "a texture name of"},
      {"corner 0", Triangle().Chunk(0xA300, Bytes().U32(1).U32(0).U32(1).U32(2).U32(0)),
       "names a vertex outside"},
      {"corner past the vertices", Triangle().Chunk(0xA300, Bytes().U32(1).U32(1).U32(2).U32(4).U32(0)),
       "names a vertex outside"},
  };
  // Not const, because the end chunk is appended to the case's own bytes.
  for (Case& c : cases) {
    // Otherwise a line left by an earlier case could satisfy this one; two of the cases expect the
    // same text.
    log.Clear();
    EXPECT_EQ(Read(c.File.Append(End()).b), nullptr) << c.What;
    EXPECT_TRUE(log.Contains(c.Line)) << c.What;
  }
}

TEST(MeshFile, LengthsPastTheEndEndTheList) {
  TestSupport::LogCapture log;
  // A length that would wrap a 32-bit position: the list ends, what came before stays.
  Bytes file = Triangle();
  // The payload would start at byte 88, and 88 + 0xFFFFFFF8 wraps to 80, which lies before the
  // chunk. A reader that compared the wrapped sum with the file size would step backwards.
  file.U16(0xA000).U32(0xFFFFFFF8).U32(0);
  auto mesh = Read(file.b);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->FaceCount(), 1);
  EXPECT_TRUE(log.Contains("the list ends here"));

  // A vertex chunk cut short claims more than is left: not read at all.
  Bytes cut = Header().Chunk(0xA200, Bytes().U32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6));
  // The chunk claims 28 bytes and 24 are left. The first vertex is complete, yet it is not kept
  // either.
  cut.b.resize(cut.b.size() - 4);
  mesh = Read(cut.b);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 0);
}

TEST(MeshFile, TruncatedAndFlippedFilesFailCleanly) {
  Bytes file = Triangle();
  file.Chunk(0xF002, Bytes().U32(1).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9));
  file.Chunk(0xA600, Bytes().U32(0).U32(0).U32(2).U8('n').U8('m'));
  file.Chunk(0xF001, Bytes().U32(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).U32(1).U8('t'));
  const std::vector<uint8_t> valid = file.Append(End()).b;
  // Every prefix of the 166-byte file, from empty to whole.
  for (size_t n = 0; n <= valid.size(); ++n) {
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
    auto mesh = Read(cut);
    // Null is a fair answer for a damaged file. If there is a mesh, its faces must stay inside its
    // vertices.
    if (mesh) {
      EXPECT_LE(mesh->VertexCount(), 3) << n;
      for (int i = 0; i < mesh->FaceCount(); ++i)
        EXPECT_TRUE(mesh->Face(i).HasValidIndices(mesh->VertexCount())) << n;
    }
  }
  for (size_t i = 0; i < valid.size(); ++i) {
    // One low bit, one higher bit and all bits, for each byte in turn, which covers ids, lengths,
    // counts and corners alike.
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x40), uint8_t(0xFF)}) {
      std::vector<uint8_t> bad = valid;
      bad[i] ^= flip;
      auto mesh = Read(bad);
      if (!mesh) continue;
      // The count itself may be flipped here, so the limit is what the file could hold at 12 bytes
      // a vertex: 13 for 166 bytes. A huge count taken on trust would break it.
      EXPECT_LE(size_t(mesh->VertexCount()) * 12, valid.size()) << i;
      for (int k = 0; k < mesh->FaceCount(); ++k)
        EXPECT_TRUE(mesh->Face(k).HasValidIndices(mesh->VertexCount())) << i;
    }
  }
}

TEST(MeshFile, ReadsTheMeshToolsCube) {
  // Written at build time by tools/meshtool from its example source.
  Zor::IO::FileStream in;
  if (!in.Open("meshtool_cube.mesh", 1)) SKIP_MISSING("meshtool_cube.mesh was not built");
  std::unique_ptr<XMesh> mesh(ReadMeshFile(in));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 8);
  // Two triangles for each of the six sides.
  ASSERT_EQ(mesh->FaceCount(), 12);
  EXPECT_EQ(mesh->Vertex(6).X, 0.5f);
  EXPECT_EQ(mesh->Vertex(6).Z, 0.5f);
  const Mesh::Face& top = mesh->Face(2);
  EXPECT_EQ(top.Index[0], 4u);
  EXPECT_EQ(top.Reserved4, 1u);
  EXPECT_EQ(top.Colour[1], 0xFFFF0000u);
  EXPECT_EQ(top.Normal[0].z, 1.0f);  // the "flat" statement's outward normal
  EXPECT_EQ(mesh->Face(0).Normal[2].z, -1.0f);
  EXPECT_EQ(top.TU[1], 1.0f);
  EXPECT_EQ(top.TV[1], 0.0f);
  // This face shows the default colour, while the top face above has one of its own.
  EXPECT_EQ(mesh->Face(5).Colour[0], 0xFFFFFFFFu);
}
