// Vertex buffers: created, filled and drawn only inside the renderer; the executable keeps
// the pointer (level mesh) and hands it back.
#pragma once

#include <cstdint>

namespace Mesh {
class IMesh;
}

// Flexible vertex format bits used by the system (Direct3D's values).
enum : uint32_t {
  FVF_XYZ = 0x002,
  FVF_XYZRHW = 0x004,
  FVF_NORMAL = 0x010,
  FVF_DIFFUSE = 0x040,
  FVF_SPECULAR = 0x080,
  FVF_TEX1 = 0x100,
};

class XVertexBuffer {
 public:
  virtual ~XVertexBuffer() = default;
  virtual bool Create(uint32_t format) = 0;
  virtual bool Create(int primitiveCount, uint32_t format) = 0;
  virtual bool CopyFrom(XVertexBuffer* source) = 0;
  // Frees the device buffers, keeping the system-memory copy.
  virtual void Release() = 0;
  // Rebuilds the device buffers from the system-memory copy.
  virtual bool Restore() = 0;
  virtual void FillFromMesh(Mesh::IMesh* mesh) = 0;
  virtual void AddVertex(const float position[3], float rhw, uint32_t diffuse,
                         const float uv[2]) = 0;
  virtual void AddVertex(const float position[3], uint32_t diffuse, const float uv[2]) = 0;
  virtual void SetVertex(int index, const float position[3], const float normal[3], float rhw,
                         uint32_t diffuse, const float uv[2]) = 0;
  // Vertex size in bytes of the format; 0 means the buffer's own.
  virtual int CalcVertexSize(uint32_t format) = 0;
  virtual int GetVertexCount() = 0;
  virtual int GetPrimitiveCount() = 0;
  virtual uint32_t GetFormat() = 0;
  virtual float* GetPosition(float out[3], int index) = 0;
  virtual float* GetNormal(float out[3], int index) = 0;
  virtual float GetRHW(int index) = 0;
  virtual uint32_t GetDiffuse(int index) = 0;
  virtual float* GetTexCoord(float out[2], int index) = 0;
  // Copies the system-memory vertices into the device buffers.
  virtual void Update() = 0;
  virtual void* GetData() = 0;
};
