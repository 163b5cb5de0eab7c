// Mesh file reading: the chunk list walked by declared lengths, each payload read whole and
// parsed within its own bounds.
#include "MeshFile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/IIOStream.h"
#include "foundation/Log.h"
#include "framework/XMesh.h"

namespace {

// Little-endian reads within one payload; reads past its end give 0, as a short file
// always did.
class PayloadReader {
 public:
  // Keeps a reference, so the payload must outlive the reader and must not be resized while it is
  // in use.
  explicit PayloadReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
  uint8_t U8() {
    if (m_Position >= m_Bytes.size()) {
      m_Position = m_Bytes.size();
      return 0;
    }
    return m_Bytes[m_Position++];
  }
  // Separate statements fix the order of the four reads, lowest byte first. A payload that ends
  // inside the number leaves the upper bytes 0.
  uint32_t U32() {
    uint32_t v = U8();
    v |= uint32_t(U8()) << 8;
    v |= uint32_t(U8()) << 16;
    v |= uint32_t(U8()) << 24;
    return v;
  }
  // Copies the bit pattern instead of casting a pointer, which the aliasing rules of C++ forbid.
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // Cannot wrap below 0, because U8 does not move m_Position past the size.
  size_t Left() const { return m_Bytes.size() - m_Position; }

 private:
  const std::vector<uint8_t>& m_Bytes;
  size_t m_Position = 0;
};

// The face a chunk names (k counted from 1), or null when there is none.
Mesh::Face* NamedFace(std::vector<Mesh::Face>& faces, uint32_t k) {
  // With three faces read, k = 3 gives faces[2], while 0 and 4 give null. The pointer holds until
  // the vector next grows, so it is used within one chunk.
  if (k < 1 || k > faces.size()) return nullptr;
  return &faces[k - 1];
}

// Parses one payload into the mesh's vertices and the faces read so far; false for a
// count or text that does not fit the payload.
bool ReadChunk(uint16_t id, const std::vector<uint8_t>& payload, XMesh& mesh,
               std::vector<Mesh::Face>& faces) {
  PayloadReader in(payload);
  switch (static_cast<MeshChunk>(id)) {
    case MeshChunk::Vertices: {
      const uint32_t count = in.U32();
      // Dividing the bytes left avoids the overflow of count * 12: in 32 bits 0x15555556 * 12
      // wraps to 8 and would pass. A chunk of 28 bytes has 24 left after the count and so holds at
      // most 2 vertices.
      if (count > in.Left() / 12) {
        DebugLog("ReadMeshFile: %u vertices do not fit a chunk of %u bytes", count,
                 static_cast<unsigned>(payload.size()));
        return false;
      }
      for (uint32_t i = 0; i < count; ++i) {
        Mesh::Vertex v;
        v.X = in.F32();
        v.Y = in.F32();
        v.Z = in.F32();
        v.Extra = 0;
        mesh.AddVertex(v);
      }
      return true;
    }
    case MeshChunk::Faces: {
      const uint32_t count = in.U32();
      // A face takes four u32, 16 bytes. The test also bounds the reserve below by the size of the
      // chunk.
      if (count > in.Left() / 16) {
        DebugLog("ReadMeshFile: %u faces do not fit a chunk of %u bytes", count,
                 static_cast<unsigned>(payload.size()));
        return false;
      }
      // A further Faces chunk appends, so the numbering used by NamedFace runs on across chunks.
      faces.reserve(faces.size() + count);
      for (uint32_t i = 0; i < count; ++i) {
        Mesh::Face face;
        // Corners are one-based in the file; 0 wraps to a value that names no vertex and
        // is refused once all vertices are known.
        for (uint32_t& index : face.Index) index = in.U32() - 1;
        face.Reserved4 = in.U32();
        faces.push_back(face);
      }
      return true;
    }
    // The name is not stored; the fields are read just to check that its length fits.
    case MeshChunk::Name: {
      in.U32();
      in.U32();
      const uint32_t length = in.U32();
      if (length > in.Left()) {
        DebugLog("ReadMeshFile: a name of %u bytes does not fit its chunk", length);
        return false;
      }
      return true;
    }
    case MeshChunk::FaceTexCoordsNamed:
    case MeshChunk::FaceTexCoords: {
      // The lookup may give null, yet parsing goes on: a texture name that overruns its chunk
      // fails the whole read even when the face does not exist.
      Mesh::Face* face = NamedFace(faces, in.U32());
      float tuv[6];
      for (float& f : tuv) f = in.F32();
      if (static_cast<MeshChunk>(id) == MeshChunk::FaceTexCoordsNamed) {
        const uint32_t length = in.U32();
        if (length > in.Left()) {
          DebugLog("ReadMeshFile: a texture name of %u bytes does not fit its chunk", length);
          return false;
        }
      }
      if (!face) return true;
      for (int i = 0; i < 3; ++i) {
        // The floats come in pairs, so corner 1 takes tuv[2] as TU and tuv[3] as TV.
        face->TU[i] = tuv[2 * i];
        face->TV[i] = tuv[2 * i + 1];
      }
      return true;
    }
    case MeshChunk::FaceRGB: {
      Mesh::Face* face = NamedFace(faces, in.U32());
      if (!face) return true;
      for (uint32_t& colour : face->Colour) {
        // The initialisers of one declaration run from left to right, which keeps the reads in
        // red, green, blue order. The bytes 255, 128, 0 become 0xFFFF8000, with alpha set to full.
        const uint32_t r = in.U8(), g = in.U8(), b = in.U8();
        colour = 0xFF000000u + r * 0x10000u + g * 0x100u + b;
      }
      return true;
    }
    case MeshChunk::FaceNormals: {
      Mesh::Face* face = NamedFace(faces, in.U32());
      if (!face) return true;
      for (Vector3& n : face->Normal) {
        n.x = in.F32();
        n.y = in.F32();
        n.z = in.F32();
      }
      return true;
    }
    // Unlike FaceRGB, the alpha comes from the file. Both write face->Colour, so the later chunk
    // wins.
    case MeshChunk::FaceColors: {
      Mesh::Face* face = NamedFace(faces, in.U32());
      if (!face) return true;
      for (uint32_t& colour : face->Colour) colour = in.U32();
      return true;
    }
    case MeshChunk::FaceValues: {
      Mesh::Face* face = NamedFace(faces, in.U32());
      if (!face) return true;
      for (uint32_t& value : face->Reserved) value = in.U32();
      return true;
    }
    default:  // Info and unknown ids: nothing to keep
      return true;
  }
}

}  // namespace

// Faces are gathered in a local list and reach the mesh once the whole file has been read and
// their corners checked. The unique_ptr frees the mesh on the failing returns.
XMesh* ReadMeshFile(IIOStream& stream) {
  if (!stream.IsOpen()) return nullptr;
  auto mesh = std::make_unique<XMesh>();
  const uint16_t magic = stream.ReadU16();
  if (magic != kMeshFileMagic) {
    DebugLog("ReadMeshFile: not a mesh file (magic 0x%04X)", magic);
    stream.Close();
    return mesh.release();
  }
  stream.ReadU32();
  stream.ReadU32();

  const uint64_t size = stream.GetSize();
  std::vector<Mesh::Face> faces;
  std::vector<uint8_t> payload;
  bool ok = true;
  for (;;) {
    const uint64_t header = stream.Tell();
    const uint16_t id = stream.ReadU16();
    const uint32_t length = stream.ReadU32();
    // A header is 6 bytes, a u16 id and a u32 length. This test also guarantees start <= size, so
    // the subtraction size - start below cannot wrap.
    if (stream.IsEOF() || header + 6 > size) break;
    if (id == static_cast<uint16_t>(MeshChunk::End)) break;
    const uint64_t start = header + 6;
    // In 64 bits: a length that wraps a 32-bit position would seek backwards for ever.
    if (uint64_t(length) > size - start) {
      DebugLog("ReadMeshFile: chunk 0x%04X claims %u bytes, %u are left; the list ends here",
               id, length, static_cast<unsigned>(size - start));
      break;
    }
    payload.resize(length);
    // A failed read ends the list without clearing ok, so the chunks before it are kept, whereas a
    // malformed payload discards the mesh.
    if (length && stream.ReadBlock(payload.data(), length) != length) {
      DebugLog("ReadMeshFile: chunk 0x%04X could not be read", id);
      break;
    }
    if (!ReadChunk(id, payload, *mesh, faces)) {
      ok = false;
      break;
    }
    const uint64_t next = start + length;
    stream.Seek(static_cast<uint32_t>(next), static_cast<int32_t>(next >> 32), 0);
    // If the seek did not land on the next header, the loop stops rather than parse from a wrong
    // place.
    if (stream.Tell() != next) break;
  }
  stream.Close();
  if (!ok) return nullptr;

  // Corners are checked after the last chunk because a Faces chunk may come before the Vertices
  // chunk it refers to.
  const int vertexCount = mesh->VertexCount();
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!faces[i].HasValidIndices(vertexCount)) {
      DebugLog("ReadMeshFile: face %u names a vertex outside 1 to %d", static_cast<unsigned>(i + 1),
               vertexCount);
      return nullptr;
    }
  }
  for (const Mesh::Face& face : faces) mesh->AddFace(face);
  return mesh.release();
}
