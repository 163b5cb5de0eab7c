// The asset objects the renderer builds for the asset project: image, section, font, mesh.
#pragma once

#include "framework/XMesh.h"
#include "interfaces/XAsset.h"
#include "interfaces/XTextureSection.h"

class XTexture;
class XFont;
class XVertexBuffer;

namespace Trevane::Asset {

// Every Get key is compared without regard to letter case. The textures, fonts and
// vertex buffers the assets point at belong to the renderer's lists; an asset's
// destructor frees only what it holds by value.
class XAssetImage : public XAsset {
 public:
  explicit XAssetImage(XTexture* texture) : m_pTexture(texture) {}
  bool Unload() override { return false; }
  // "Texture": the XTexture*.
  void* Get(const char* key) override;
  XTexture* Texture() const { return m_pTexture; }

 private:
  XTexture* m_pTexture;
};

class XAssetImageSection : public XAsset {
 public:
  explicit XAssetImageSection(const XTextureSection& section) : m_Section(section) {}
  bool Unload() override { return false; }
  // "Section": pointer to the held XTextureSection.
  void* Get(const char* key) override;
  const XTextureSection& Section() const { return m_Section; }

 private:
  XTextureSection m_Section;
};

class XAssetFont : public XAsset {
 public:
  explicit XAssetFont(XFont* font) : m_pFont(font) {}
  bool Unload() override { return false; }
  // "Font": the XFont*.
  void* Get(const char* key) override;

 private:
  XFont* m_pFont;
};

class XAssetMesh : public XAsset {
 public:
  // Copies the mesh and computes the copy's bounding box.
  explicit XAssetMesh(const XMesh& mesh);
  bool Unload() override { return false; }
  // "VertexBuffer": the XVertexBuffer*; "Mesh": pointer to the held XMesh;
  // "BoundingBox": pointer to the held mesh's BoundingBox.
  void* Get(const char* key) override;
  XMesh& Mesh() { return m_Mesh; }
  void SetVertexBuffer(XVertexBuffer* buffer) { m_pVertexBuffer = buffer; }

 private:
  XMesh m_Mesh;
  XVertexBuffer* m_pVertexBuffer = nullptr;
};

}  // namespace Trevane::Asset
