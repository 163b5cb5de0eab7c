// ReadMeshFile: the reader of mesh files (magic 0xABCD, a little-endian chunk list).
#pragma once

#include <cstdint>

class IIOStream;
class XMesh;

// Chunk ids. Face chunks name their face k counted from 1 among the faces read so far.
enum class MeshChunk : uint16_t {
  Info = 0xA100,                // two float triples and a u32, dropped
  Vertices = 0xA200,            // u32 n, n x (float x, y, z)
  Faces = 0xA300,               // u32 n, n x (u32 a, b, c, value), corners one-based
  Name = 0xA600,                // u32, u32, u32 length, length bytes; dropped
  FaceTexCoordsNamed = 0xF001,  // u32 k, six floats TU0 TV0 TU1 TV1 TU2 TV2, u32 length, bytes
  FaceRGB = 0xF002,             // u32 k, three (u8 red, green, blue)
  FaceNormals = 0xF004,         // u32 k, nine floats
  FaceTexCoords = 0xF006,       // u32 k, six floats TU0 TV0 TU1 TV1 TU2 TV2
  FaceColors = 0xF012,          // u32 k, three u32 0xAARRGGBB
  FaceValues = 0xF013,          // u32 k, three u32
  End = 0xFFFF,
};

constexpr uint16_t kMeshFileMagic = 0xABCD;

// Reads a mesh from a stream opened for reading (a Zor::IO::FileStream in the renderer)
// and closes the stream. Returns a new mesh the caller owns, or null for a stream that is
// not open and for malformed data: a count or text longer than its chunk, or a face corner
// that names no vertex (each with a log line). A wrong magic number gives an empty mesh.
// A chunk that claims more bytes than the file holds ends the list; what came before it
// is kept. Unknown chunks are skipped by their length, and face chunks naming a face that
// does not exist are skipped.
XMesh* ReadMeshFile(IIOStream& stream);
