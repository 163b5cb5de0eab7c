// CDX9VertexBuffer: a vertex buffer mirrored into Direct3D 9 vertex buffers, each holding
// a run of whole triangles, so that it can be dropped before a reset and rebuilt after it.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <vector>

#include "XBasicVertexBuffer.h"

class CDX9VertexBuffer : public XBasicVertexBuffer {
 public:
  // One Direct3D buffer and the triangles it holds.
  struct tChunk {
    IDirect3DVertexBuffer9* Buffer;
    int Triangles;
  };

  explicit CDX9VertexBuffer(CDX9RenderClass* owner);
  ~CDX9VertexBuffer() override;

  using XBasicVertexBuffer::Create;
  // The array, then the Direct3D buffers on the owner's device; false when either fails.
  bool Create(int primitiveCount, uint32_t format) override;
  void Release() override;
  // False without a device or when a Direct3D buffer cannot be made.
  bool Restore() override;
  // Each call re-creates the Direct3D buffers and uploads: meant for small buffers.
  void AddVertex(const float position[3], float rhw, uint32_t diffuse, const float uv[2]) override;
  void AddVertex(const float position[3], uint32_t diffuse, const float uv[2]) override;
  void Update() override;

  // Splits the triangles into Direct3D buffers within the device's limits. True also for
  // 0 triangles (no buffer then).
  bool CreateBuffers(IDirect3DDevice9* device);
  void ReleaseBuffers();
  // Draws count triangles (0: all) from triangle start on; draw failures are logged only.
  bool Display(int start, int count);

  const std::vector<tChunk>& Chunks() const { return m_Buffers; }
  int MaxTrianglesPerBuffer() const { return m_MaxTriangles; }

 protected:
  std::vector<tChunk> m_Buffers;
  D3DPRIMITIVETYPE m_PrimitiveType = D3DPT_TRIANGLELIST;
  int m_MaxTriangles = 0;
  DWORD m_Usage = D3DUSAGE_WRITEONLY;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
};
