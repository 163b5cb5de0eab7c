// Transforms, the clamped viewport, lights and the material on the Direct3D 9 device.
#include "CDX9RenderClass.h"

#include <cstring>

namespace {

// SetTransform indexes this table with its type argument, so the order is part of the interface:
// type 0 is the world matrix, 1 the projection and 2 the view.
const D3DTRANSFORMSTATETYPE kTransformStates[XBasicRenderer::kTransformCount] = {
    D3DTS_WORLD, D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_TEXTURE0, D3DTS_TEXTURE1};

// Maps each byte to the range 0 to 1, with alpha in the top byte: 0x80FF0000 gives r 1.0, g 0, b 0
// and a of about 0.502.
D3DCOLORVALUE ToColorValue(uint32_t argb) {
  D3DCOLORVALUE c;
  c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  c.b = static_cast<float>(argb & 0xFF) / 255.0f;
  c.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  return c;
}

}  // namespace

void CDX9RenderClass::SetTransform(int type, const matrix4* matrix) {
  if (type < 0 || type >= kTransformCount || !matrix) return;
  // The base class receives the matrix before the device check, so it gets it even while no device
  // exists.
  XBasicRenderer::SetTransform(type, matrix);
  if (!m_pd3dDevice) return;
  FlushQuads();
  // matrix4 and D3DMATRIX are both sixteen row-major floats for row vectors.
  static_assert(sizeof(D3DMATRIX) == sizeof(matrix4), "matrix layouts must agree");
  D3DMATRIX m;
  std::memcpy(&m, matrix->m, sizeof m);
  m_pd3dDevice->SetTransform(kTransformStates[type], &m);
}

bool CDX9RenderClass::SetViewport(const tViewport* viewport) {
  if (!viewport || !m_pd3dDevice) return false;
  const uint32_t w = static_cast<uint32_t>(m_BackBufferWidth);
  const uint32_t h = static_cast<uint32_t>(m_BackBufferHeight);
  tViewport v = *viewport;
  // Origins are clamped before sizes, so that w - v.X below cannot wrap around. With an 800 pixel
  // wide back buffer, X 700 and Width 200 become a width of 100, while X 900 becomes X 800 with
  // width 0. The caller's structure is left unchanged.
  if (v.X >= w) {
    v.X = w;
    v.Width = 0;
  }
  if (v.Y >= h) {
    v.Y = h;
    v.Height = 0;
  }
  // Compared as 64-bit sums so that a huge width cannot wrap past the check.
  if (uint64_t(v.X) + v.Width > w) v.Width = w - v.X;
  if (uint64_t(v.Y) + v.Height > h) v.Height = h - v.Y;
  FlushQuads();
  D3DVIEWPORT9 d3d;
  d3d.X = v.X;
  d3d.Y = v.Y;
  d3d.Width = v.Width;
  d3d.Height = v.Height;
  d3d.MinZ = v.MinZ;
  d3d.MaxZ = v.MaxZ;
  if (FAILED(m_pd3dDevice->SetViewport(&d3d))) return false;
  // Stored only once the device has accepted it, and in clamped form.
  m_Viewport = v;
  return true;
}

bool CDX9RenderClass::SetViewportRect(const tViewport* viewport) { return SetViewport(viewport); }

bool CDX9RenderClass::SetLight(int index, const tLight* light) {
  if (index < 0 || index >= kLightCount || !light) return false;
  // Kept before the device check, so a light set without a device is remembered although the call
  // returns false. Only the properties are set here; Direct3D switches a light on through a
  // separate call.
  m_Lights[index] = *light;
  if (!m_pd3dDevice) return false;
  FlushQuads();
  D3DLIGHT9 d3d{};
  d3d.Type = static_cast<D3DLIGHTTYPE>(light->Type);
  d3d.Diffuse = ToColorValue(light->Diffuse);
  d3d.Specular = ToColorValue(light->Specular);
  d3d.Ambient = ToColorValue(light->Ambient);
  d3d.Position = D3DVECTOR{light->Position[0], light->Position[1], light->Position[2]};
  d3d.Direction = D3DVECTOR{light->Direction[0], light->Direction[1], light->Direction[2]};
  d3d.Range = light->Range;
  d3d.Falloff = light->Falloff;
  d3d.Attenuation0 = light->Attenuation0;
  d3d.Attenuation1 = light->Attenuation1;
  d3d.Attenuation2 = light->Attenuation2;
  d3d.Theta = light->Theta;
  d3d.Phi = light->Phi;
  return SUCCEEDED(m_pd3dDevice->SetLight(static_cast<DWORD>(index), &d3d));
}

bool CDX9RenderClass::SetMaterial(const tMaterial* material) {
  if (!material) return false;
  // As with lights, the material is stored even when there is no device and the result is false.
  m_Material = *material;
  if (!m_pd3dDevice) return false;
  FlushQuads();
  D3DMATERIAL9 d3d;
  d3d.Diffuse = ToColorValue(material->Diffuse);
  d3d.Ambient = ToColorValue(material->Ambient);
  d3d.Specular = ToColorValue(material->Specular);
  d3d.Emissive = ToColorValue(material->Emissive);
  d3d.Power = material->Power;
  return SUCCEEDED(m_pd3dDevice->SetMaterial(&d3d));
}
