// XBasicVertexBuffer: the system-memory half of a vertex buffer (layout from the vertex
// format bits, the triangle array, vertex access and filling from a mesh).
#pragma once

#include <cstdint>

#include "interfaces/XVertexBuffer.h"

class CDX9RenderClass;

class XBasicVertexBuffer : public XVertexBuffer {
 public:
  // Attributes in the order they sit in a vertex.
  enum eAttribute { ATTR_POSITION = 0, ATTR_RHW, ATTR_NORMAL, ATTR_DIFFUSE, ATTR_SPECULAR,
                    ATTR_TEXCOORD, ATTR_COUNT };

  explicit XBasicVertexBuffer(CDX9RenderClass* owner);
  XBasicVertexBuffer(const XBasicVertexBuffer&) = delete;
  XBasicVertexBuffer& operator=(const XBasicVertexBuffer&) = delete;
  ~XBasicVertexBuffer() override;

  bool Create(uint32_t format) override;
  // A zero-filled array of primitiveCount triangles; false for a negative count, a size
  // beyond what an int can address, or a failed allocation.
  bool Create(int primitiveCount, uint32_t format) override;
  bool CopyFrom(XVertexBuffer* source) override;
  // Corner k of face f becomes vertex 3f + k; corners naming no vertex are logged and the
  // vertex is left as it was. A null mesh does nothing.
  void FillFromMesh(Mesh::IMesh* mesh) override;
  // Append one vertex: the primitive count follows as vertex count / 3.
  void AddVertex(const float position[3], float rhw, uint32_t diffuse, const float uv[2]) override;
  void AddVertex(const float position[3], uint32_t diffuse, const float uv[2]) override;
  // Writes the attributes the format has (never the specular colour); an index outside the
  // vertices is logged and ignored.
  void SetVertex(int index, const float position[3], const float normal[3], float rhw,
                 uint32_t diffuse, const float uv[2]) override;
  // The layout of the buffer's own format is kept in the attribute offsets.
  int CalcVertexSize(uint32_t format) override;
  int GetVertexCount() override { return m_VertexCount; }
  int GetPrimitiveCount() override { return m_PrimitiveCount; }
  uint32_t GetFormat() override { return m_Format; }
  // Zeros for an index outside the vertices or an attribute the format lacks.
  float* GetPosition(float out[3], int index) override;
  float* GetNormal(float out[3], int index) override;
  float GetRHW(int index) override;
  uint32_t GetDiffuse(int index) override;
  float* GetTexCoord(float out[2], int index) override;
  void* GetData() override { return m_pData; }

  // Byte offset of an attribute within a vertex, -1 when the format lacks it.
  int AttributeOffset(eAttribute attribute) const { return m_Offsets[attribute]; }
  int GetVertexSize() const { return m_VertexSize; }
  int GetDataSize() const { return m_DataSize; }
  // Layout of a format (only its low 16 bits count): offsets (-1 for absent attributes)
  // and the vertex size.
  static int ComputeLayout(uint32_t format, int offsets[ATTR_COUNT]);

 protected:
  void FreeData();
  // Start of vertex index's attribute, or null when either is missing.
  uint8_t* Attribute(int index, eAttribute attribute) const;
  void WriteVertex(int index, const float position[3], const float normal[3], float rhw,
                   uint32_t diffuse, const float uv[2]);
  // Grows the data by one zeroed vertex; false, with nothing changed, when the format has no
  // vertex size, the size would pass INT_MAX or memory is short.
  bool AppendVertex();

  CDX9RenderClass* m_pOwner;
  uint32_t m_Format = 0;
  int m_Offsets[ATTR_COUNT] = {-1, -1, -1, -1, -1, -1};
  int m_DataSize = 0;
  int m_VertexSize = 0;
  int m_VertexCount = 0;
  int m_PrimitiveCount = 0;
  uint8_t* m_pData = nullptr;  // owned; malloc'd so that a failed allocation is a result
};
