// Vertex buffers: the system-memory triangle array (XBasicVertexBuffer), its Direct3D 9
// mirror (CDX9VertexBuffer) and the renderer operations that create, draw and destroy them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "interfaces/IMesh.h"
#include "CDX9RenderClass.h"
#include "CDX9VertexBuffer.h"

namespace {

// The engine's level mesh format: position, normal, diffuse colour, one texture pair.
constexpr uint32_t kMeshFormat = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1;

void Zero(float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = 0.0f;
}

}  // namespace

// --------------------------------------------------------------------------------------
// XBasicVertexBuffer

XBasicVertexBuffer::XBasicVertexBuffer(CDX9RenderClass* owner) : m_pOwner(owner) {}

XBasicVertexBuffer::~XBasicVertexBuffer() { FreeData(); }

// The vertex and triangle counts are not touched; Create and CopyFrom reset them themselves. Until
// then Attribute sees the null array and refuses every index.
void XBasicVertexBuffer::FreeData() {
  std::free(m_pData);
  m_pData = nullptr;
  m_DataSize = 0;
}

// Attributes are packed in the order Direct3D prescribes for its vertex formats, and absent ones
// get offset -1. Position, normal, diffuse and one texture pair land at 0, 12, 24 and 28, for a
// vertex of 36 bytes. If both position bits are set, FVF_XYZ wins.
int XBasicVertexBuffer::ComputeLayout(uint32_t format, int offsets[ATTR_COUNT]) {
  // Only the low 16 bits describe the layout here; anything above them is ignored.
  format &= 0xFFFF;
  for (int i = 0; i < ATTR_COUNT; ++i) offsets[i] = -1;
  int size = 0;
  if (format & FVF_XYZ) {
    offsets[ATTR_POSITION] = 0;
    size = 12;
  } else if (format & FVF_XYZRHW) {
    offsets[ATTR_POSITION] = 0;
    offsets[ATTR_RHW] = 12;
    size = 16;
  }
  if (format & FVF_NORMAL) {
    offsets[ATTR_NORMAL] = size;
    size += 12;
  }
  if (format & FVF_DIFFUSE) {
    offsets[ATTR_DIFFUSE] = size;
    size += 4;
  }
  if (format & FVF_SPECULAR) {
    offsets[ATTR_SPECULAR] = size;
    size += 4;
  }
  if (format & FVF_TEX1) {
    offsets[ATTR_TEXCOORD] = size;
    size += 8;
  }
  return size;
}

// Zero stands for the buffer's own format. Create and CopyFrom rely on that call to refresh
// m_Offsets right after setting m_Format, before any attribute is accessed.
int XBasicVertexBuffer::CalcVertexSize(uint32_t format) {
  // Only the buffer's own layout is kept: asking about another format must not change
  // where this buffer's attributes are read.
  if (format == 0 || format == m_Format) return ComputeLayout(m_Format, m_Offsets);
  int scratch[ATTR_COUNT];
  return ComputeLayout(format, scratch);
}

bool XBasicVertexBuffer::Create(uint32_t format) { return Create(0, format); }

// The old contents are lost. Zero triangles is a valid request: no memory is taken, but format and
// vertex size are set, so AddVertex can grow the buffer later. The counts are filled in last, so a
// failed call leaves an empty buffer.
bool XBasicVertexBuffer::Create(int primitiveCount, uint32_t format) {
  FreeData();
  m_Format = format;
  m_VertexSize = CalcVertexSize(0);
  m_PrimitiveCount = 0;
  m_VertexCount = 0;
  if (primitiveCount < 0) return false;
  // Computed in 64 bits because the product can pass INT_MAX: at 36 bytes a vertex, 20 million
  // triangles need 2,160,000,000 bytes.
  const int64_t bytes = int64_t(primitiveCount) * 3 * m_VertexSize;
  if (bytes > INT_MAX) {
    DebugError("XBasicVertexBuffer::Create %d triangles are too many", primitiveCount);
    return false;
  }
  if (bytes > 0) {
    // Zeroed memory means that vertices never written read as zeros.
    m_pData = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!m_pData) return false;
  }
  m_PrimitiveCount = primitiveCount;
  m_VertexCount = primitiveCount * 3;
  m_DataSize = static_cast<int>(bytes);
  return true;
}

bool XBasicVertexBuffer::CopyFrom(XVertexBuffer* source) {
  // Copying onto itself would free the very array it reads.
  if (source == this) return Restore();
  // The device copies and the old array go first, and the counts drop to 0, so any early return
  // below leaves an empty buffer. The final Restore also decides the result, so false can be
  // returned although the array was copied.
  Release();
  FreeData();
  m_VertexCount = 0;
  m_PrimitiveCount = 0;
  if (!source) return false;
  m_Format = source->GetFormat();
  m_VertexSize = CalcVertexSize(0);
  const int primitives = source->GetPrimitiveCount();
  const int64_t bytes = int64_t(primitives) * 3 * m_VertexSize;
  if (primitives < 0 || bytes > INT_MAX) return false;
  if (bytes > 0) {
    const void* from = source->GetData();
    if (!from) return false;
    m_pData = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (!m_pData) return false;
    std::memcpy(m_pData, from, static_cast<size_t>(bytes));
  }
  m_VertexCount = primitives * 3;
  m_PrimitiveCount = primitives;
  m_DataSize = static_cast<int>(bytes);
  return Restore();
}

// Returns null for a missing array, a bad index or an attribute the format lacks, which lets
// readers fall back to zeros and writers skip the field. Vertex 2 of a 36-byte format with diffuse
// at 24 lies at byte 2 * 36 + 24 = 96.
uint8_t* XBasicVertexBuffer::Attribute(int index, eAttribute attribute) const {
  if (!m_pData || index < 0 || index >= m_VertexCount || m_Offsets[attribute] < 0)
    return nullptr;
  return m_pData + size_t(index) * size_t(m_VertexSize) + size_t(m_Offsets[attribute]);
}

// Fields the format lacks are skipped, and a null pointer leaves the stored bytes as they were.
// Only the system-memory array changes here.
void XBasicVertexBuffer::WriteVertex(int index, const float position[3], const float normal[3],
                                     float rhw, uint32_t diffuse, const float uv[2]) {
  if (uint8_t* p = Attribute(index, ATTR_POSITION); p && position)
    std::memcpy(p, position, 12);
  if (uint8_t* p = Attribute(index, ATTR_RHW)) std::memcpy(p, &rhw, 4);
  if (uint8_t* p = Attribute(index, ATTR_NORMAL); p && normal) std::memcpy(p, normal, 12);
  if (uint8_t* p = Attribute(index, ATTR_DIFFUSE)) std::memcpy(p, &diffuse, 4);
  if (uint8_t* p = Attribute(index, ATTR_TEXCOORD); p && uv) std::memcpy(p, uv, 8);
}

// The device copy does not see the change until Update is called, so many vertices can be set for
// a single upload.
void XBasicVertexBuffer::SetVertex(int index, const float position[3], const float normal[3],
                                   float rhw, uint32_t diffuse, const float uv[2]) {
  if (m_VertexSize == 0) return;
  if (index < 0 || index >= m_VertexCount) {
    DebugLog("XBasicVertexBuffer::SetVertex Vertex out of bounds! (%d > %d)", index,
             m_VertexCount);
    return;
  }
  WriteVertex(index, position, normal, rhw, diffuse, uv);
}

bool XBasicVertexBuffer::AppendVertex() {
  if (m_VertexSize == 0) return false;
  const int64_t bytes = int64_t(m_VertexCount + 1) * m_VertexSize;
  if (bytes > INT_MAX) return false;
  // The result goes into a separate pointer because a failed realloc leaves the old block valid,
  // and m_pData must keep pointing to it.
  uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_pData, static_cast<size_t>(bytes)));
  if (!grown) return false;
  m_pData = grown;
  // realloc leaves the added bytes undefined; clearing them gives zeros to fields the caller does
  // not supply, such as the normal.
  std::memset(m_pData + m_DataSize, 0, static_cast<size_t>(bytes - m_DataSize));
  m_DataSize = static_cast<int>(bytes);
  ++m_VertexCount;
  // Rounds down: with 7 vertices there are 2 triangles, and the seventh vertex is not drawn until
  // two more complete its triangle.
  m_PrimitiveCount = m_VertexCount / 3;
  return true;
}

void XBasicVertexBuffer::AddVertex(const float position[3], float rhw, uint32_t diffuse,
                                   const float uv[2]) {
  if (!AppendVertex()) return;
  WriteVertex(m_VertexCount - 1, position, nullptr, rhw, diffuse, uv);
}

void XBasicVertexBuffer::AddVertex(const float position[3], uint32_t diffuse, const float uv[2]) {
  // The rhw slot, when the format has one, stays zero as the second form gives none.
  if (!AppendVertex()) return;
  const int index = m_VertexCount - 1;
  if (uint8_t* p = Attribute(index, ATTR_POSITION); p && position) std::memcpy(p, position, 12);
  if (uint8_t* p = Attribute(index, ATTR_DIFFUSE)) std::memcpy(p, &diffuse, 4);
  if (uint8_t* p = Attribute(index, ATTR_TEXCOORD); p && uv) std::memcpy(p, uv, 8);
}

// Like the other getters, gives zeros when the index is out of range or the format lacks the
// attribute, so a caller cannot tell that from stored zeros.
float* XBasicVertexBuffer::GetPosition(float out[3], int index) {
  if (!out) return out;
  if (const uint8_t* p = Attribute(index, ATTR_POSITION)) std::memcpy(out, p, 12);
  else Zero(out, 3);
  return out;
}

float* XBasicVertexBuffer::GetNormal(float out[3], int index) {
  if (!out) return out;
  if (const uint8_t* p = Attribute(index, ATTR_NORMAL)) std::memcpy(out, p, 12);
  else Zero(out, 3);
  return out;
}

float XBasicVertexBuffer::GetRHW(int index) {
  float rhw = 0.0f;
  if (const uint8_t* p = Attribute(index, ATTR_RHW)) std::memcpy(&rhw, p, 4);
  return rhw;
}

uint32_t XBasicVertexBuffer::GetDiffuse(int index) {
  uint32_t colour = 0;
  if (const uint8_t* p = Attribute(index, ATTR_DIFFUSE)) std::memcpy(&colour, p, 4);
  return colour;
}

float* XBasicVertexBuffer::GetTexCoord(float out[2], int index) {
  if (!out) return out;
  if (const uint8_t* p = Attribute(index, ATTR_TEXCOORD)) std::memcpy(out, p, 8);
  else Zero(out, 2);
  return out;
}

// Each face gets three vertices of its own, since normals, colours and texture pairs belong to the
// corner rather than the shared vertex. Corner 1 of face 2 goes to vertex 7. The buffer must
// already hold FaceCount triangles; SetVertex logs and drops what lies beyond its end.
void XBasicVertexBuffer::FillFromMesh(Mesh::IMesh* mesh) {
  if (!mesh) return;
  const int faces = mesh->FaceCount();
  const int vertices = mesh->VertexCount();
  // Indices are unsigned: a corner of a deleted vertex holds 0xFFFFFFFF, which a signed
  // comparison would let through.
  const uint32_t vertexCount = vertices > 0 ? static_cast<uint32_t>(vertices) : 0u;
  for (int f = 0; f < faces; ++f) {
    const Mesh::Face& face = mesh->Face(f);
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = face.Index[k];
      if (i >= vertexCount) {
        DebugLog("XBasicVertexBuffer::FillFromMesh Vertex index out of bounds! (%d >= %d)",
                 static_cast<int>(i), vertices);
        // The skipped corner keeps its previous contents, which are zeros in a newly created
        // buffer, and the later corners keep their places.
        continue;
      }
      const Mesh::Vertex& v = mesh->Vertex(static_cast<int>(i));
      const float position[3] = {v.X, v.Y, v.Z};
      const float normal[3] = {face.Normal[k].x, face.Normal[k].y, face.Normal[k].z};
      const float uv[2] = {face.TU[k], face.TV[k]};
      SetVertex(3 * f + k, position, normal, 1.0f, face.Colour[k], uv);
    }
  }
  Update();
}

// --------------------------------------------------------------------------------------
// CDX9VertexBuffer

CDX9VertexBuffer::CDX9VertexBuffer(CDX9RenderClass* owner) : XBasicVertexBuffer(owner) {}

// Only the device buffers are released here; the base destructor then frees the array.
CDX9VertexBuffer::~CDX9VertexBuffer() { ReleaseBuffers(); }

bool CDX9VertexBuffer::Create(int primitiveCount, uint32_t format) {
  if (!XBasicVertexBuffer::Create(primitiveCount, format)) return false;
  // Write-only is possible because all reads use the system-memory array. Default-pool buffers do
  // not survive a device reset, so Restore must be able to rebuild them from that array.
  m_Usage = D3DUSAGE_WRITEONLY;
  m_Pool = D3DPOOL_DEFAULT;
  return CreateBuffers(m_pOwner ? m_pOwner->GetDevice() : nullptr);
}

void CDX9VertexBuffer::ReleaseBuffers() {
  for (tChunk& chunk : m_Buffers)
    if (chunk.Buffer) chunk.Buffer->Release();
  m_Buffers.clear();
}

// Splits the triangles over as many buffers as the device limits demand. The new buffers are
// unfilled; Update has to follow before they are drawn.
bool CDX9VertexBuffer::CreateBuffers(IDirect3DDevice9* device) {
  D3DCAPS9 caps{};
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return false;
  ReleaseBuffers();
  // The limit is counted in triangles. With a MaxVertexIndex of 65535 it becomes 21845, so 50000
  // triangles are split into buffers of 21845, 21845 and 6310.
  int64_t maximum = caps.MaxPrimitiveCount;
  if (int64_t(caps.MaxVertexIndex) < int64_t(m_PrimitiveCount) * 3)
    maximum = caps.MaxVertexIndex / 3;
  // A device reporting tiny limits must still make progress, one triangle a buffer.
  maximum = std::max<int64_t>(1, std::min<int64_t>(maximum, INT_MAX));
  m_MaxTriangles = static_cast<int>(maximum);

  int remaining = m_PrimitiveCount;
  while (remaining > 0) {
    const int n = static_cast<int>(std::min<int64_t>(maximum, remaining));
    IDirect3DVertexBuffer9* buffer = nullptr;
    HRESULT hr = device->CreateVertexBuffer(static_cast<UINT>(m_VertexSize * 3 * n), m_Usage,
                                            m_Format, m_Pool, &buffer, nullptr);
    if (FAILED(hr) || !buffer) {
      DebugLog("CD3DViewer::CreateVertexBuffer: CreateVertexBuffer failed");
      // Buffers already made are released too, so a failure never leaves part of the triangles on
      // the device.
      ReleaseBuffers();
      return false;
    }
    m_Buffers.push_back(tChunk{buffer, n});
    remaining -= n;
  }
  return true;
}

// Copies the array into the buffers in order, one consecutive slice each.
void CDX9VertexBuffer::Update() {
  size_t offset = 0;
  for (const tChunk& chunk : m_Buffers) {
    const size_t bytes = size_t(m_VertexSize) * 3 * size_t(chunk.Triangles);
    void* target = nullptr;
    if (offset + bytes <= size_t(m_DataSize) &&
        SUCCEEDED(chunk.Buffer->Lock(0, 0, &target, 0)) && target) {
      std::memcpy(target, m_pData + offset, bytes);
      chunk.Buffer->Unlock();
    }
    // Advances even when a buffer could not be locked, so the following ones still receive their
    // own slice.
    offset += bytes;
  }
}

void CDX9VertexBuffer::Release() { ReleaseBuffers(); }

// Replaces whatever device buffers exist and fills the new ones from the array, so it can be used
// after a reset or after CopyFrom. Without a device nothing is changed and false is returned.
bool CDX9VertexBuffer::Restore() {
  IDirect3DDevice9* device = m_pOwner ? m_pOwner->GetDevice() : nullptr;
  if (!device) return false;
  ReleaseBuffers();
  if (!CreateBuffers(device)) return false;
  Update();
  return true;
}

// The device buffers have a fixed size, so each added vertex rebuilds and refills all of them; the
// cost of a call grows with the vertices already present.
void CDX9VertexBuffer::AddVertex(const float position[3], float rhw, uint32_t diffuse,
                                 const float uv[2]) {
  if (m_VertexSize == 0) return;
  XBasicVertexBuffer::AddVertex(position, rhw, diffuse, uv);
  if (CreateBuffers(m_pOwner ? m_pOwner->GetDevice() : nullptr)) Update();
}

void CDX9VertexBuffer::AddVertex(const float position[3], uint32_t diffuse, const float uv[2]) {
  if (m_VertexSize == 0) return;
  XBasicVertexBuffer::AddVertex(position, diffuse, uv);
  if (CreateBuffers(m_pOwner ? m_pOwner->GetDevice() : nullptr)) Update();
}

// A count of 0 means all triangles, and a negative start is taken as 0. With buffers of 21845,
// 21845 and 6310, start 30000 and count 20000 pass over the first, draw 13690 triangles from
// triangle 8155 of the second, then 6310 from the third.
bool CDX9VertexBuffer::Display(int start, int count) {
  IDirect3DDevice9* device = m_pOwner ? m_pOwner->GetDevice() : nullptr;
  if (!device) return false;
  if (FAILED(device->SetFVF(m_Format))) DebugLog("SetVertexShader failed");
  int remaining = count != 0 ? count : m_PrimitiveCount;
  // start counts triangles from the first one of the first buffer on.
  int skip = std::max(0, start);
  for (const tChunk& chunk : m_Buffers) {
    if (remaining <= 0) break;
    if (skip >= chunk.Triangles) {
      skip -= chunk.Triangles;
      continue;
    }
    const int n = std::min(chunk.Triangles - skip, remaining);
    HRESULT hr = device->SetStreamSource(0, chunk.Buffer, 0, static_cast<UINT>(m_VertexSize));
    if (FAILED(hr)) DebugLog("Display failed %x", static_cast<unsigned>(hr));
    // The start is given in vertices, three to a triangle. Failed draws are only logged, so a true
    // result means that there was a device, not that everything was drawn.
    hr = device->DrawPrimitive(m_PrimitiveType, static_cast<UINT>(skip * 3), static_cast<UINT>(n));
    if (FAILED(hr)) DebugLog("Display failed %x", static_cast<unsigned>(hr));
    remaining -= n;
    // Only the first buffer drawn starts part-way; the following ones start at their first
    // triangle.
    skip = 0;
  }
  return true;
}

// --------------------------------------------------------------------------------------
// Renderer operations

XVertexBuffer* CDX9RenderClass::CreateVertexBuffer(uint32_t format) {
  if (!m_pd3dDevice) {
    DebugLog("CD3DViewer::CreateVertexBuffer: no Device");
    return nullptr;
  }
  CDX9VertexBuffer* buffer = new CDX9VertexBuffer(this);
  if (!buffer->Create(format)) {
    delete buffer;
    return nullptr;
  }
  // Listed only once creation has succeeded. DestroyVertexBuffer deletes nothing that is not in
  // this list.
  AddVertexBuffer(buffer);
  return buffer;
}

XVertexBuffer* CDX9RenderClass::CreateVertexBuffer(int primitiveCount, uint32_t format) {
  if (!m_pd3dDevice) {
    DebugLog("CD3DViewer::CreateVertexBuffer: no Device");
    return nullptr;
  }
  CDX9VertexBuffer* buffer = new CDX9VertexBuffer(this);
  if (!buffer->Create(primitiveCount, format)) {
    delete buffer;
    return nullptr;
  }
  AddVertexBuffer(buffer);
  return buffer;
}

XVertexBuffer* CDX9RenderClass::CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) {
  if (!mesh) return nullptr;
  XVertexBuffer* buffer = CreateVertexBuffer(mesh->FaceCount(), format);
  // The buffer was sized from the face count, so each corner has a slot, and FillFromMesh also
  // uploads the result.
  if (buffer) buffer->FillFromMesh(mesh);
  return buffer;
}

XVertexBuffer* CDX9RenderClass::CreateVertexBufferCopy(XVertexBuffer* source) {
  if (!source) return nullptr;
  XVertexBuffer* buffer = CreateVertexBuffer(source->GetPrimitiveCount(), source->GetFormat());
  if (buffer) buffer->CopyFrom(source);
  return buffer;
}

void CDX9RenderClass::DestroyVertexBuffer(XVertexBuffer* buffer) {
  if (!buffer) return;
  // Only buffers of this renderer's list are deleted, so a second destroy of the same
  // pointer does nothing.
  auto it = std::find(m_VertexBuffers.begin(), m_VertexBuffers.end(), buffer);
  if (it == m_VertexBuffers.end()) return;
  buffer->Release();
  m_VertexBuffers.erase(it);
  delete buffer;
}

bool CDX9RenderClass::RenderVertexBuffer(XVertexBuffer* buffer, int start, int count) {
  if (!m_pd3dDevice || m_DeviceState != DS_READY || !buffer) return false;
  // Quads queued earlier are drawn first, which keeps the drawing in the order it was requested.
  // The cast below requires the buffer to be a CDX9VertexBuffer.
  FlushQuads();
  return static_cast<CDX9VertexBuffer*>(buffer)->Display(start, count);
}

bool CDX9RenderClass::RenderMesh(Mesh::IMesh* mesh) {
  if (!m_pd3dDevice || !mesh) return false;
  // The temporary lives on the stack and never enters m_VertexBuffers, so DestroyVertexBuffer must
  // not be used on it. Buffers are created, filled and released again on each call.
  CDX9VertexBuffer temporary(this);
  temporary.Create(mesh->FaceCount(), kMeshFormat);
  temporary.FillFromMesh(mesh);
  const bool drawn = RenderVertexBuffer(&temporary, 0, 0);
  temporary.Release();
  return drawn;
}
