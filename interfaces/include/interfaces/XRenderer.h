// The renderer interface: the one contract between Kestrun.exe and a renderer plug-in
// (records, state codes and the ordered operation table). Both modules include this header;
// the order of the operations is binding.
#pragma once

#include <windows.h>

#include <cstdint>

#include "foundation/BoundingBox.h"
#include "foundation/IEnvironment.h"
#include "foundation/IService.h"
#include "foundation/Matrix4.h"
#include "imaging/ImageData.h"
#include "interfaces/PluginKind.h"
#include "interfaces/XFont.h"
#include "interfaces/XTexture.h"
#include "interfaces/XTextureSection.h"
#include "interfaces/XVertexBuffer.h"

namespace Mesh {
class IMesh;
}
struct tViewport {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

enum : uint32_t { LIGHT_UNUSED = 0, LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

struct tLight {
  uint32_t Type;  // 0 marks an unused light
  uint32_t Diffuse, Specular, Ambient;  // 0xAARRGGBB
  float Position[3];
  float Direction[3];
  float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct tMaterial {
  uint32_t Diffuse, Ambient, Specular, Emissive;  // 0xAARRGGBB
  float Power;
};

struct tDisplayMode {
  uint32_t Width, Height;
  uint32_t Format;  // a Zor::Graphic::ImageFormat
  uint8_t FullScreen;
  uint8_t Pad[3];
};

static_assert(sizeof(tViewport) == 24, "tViewport is a shared record");
static_assert(sizeof(tLight) == 68, "tLight is a shared record");
static_assert(sizeof(tMaterial) == 20, "tMaterial is a shared record");
static_assert(sizeof(tDisplayMode) == 16, "tDisplayMode is a shared record");
static_assert(sizeof(matrix4) == 64, "matrix4 is sixteen floats");

struct tPixelOffset {
  float X, Y;
};

class XRenderer : public Zor::IService {
 public:
  // Engine render-state types; the numbers are shared with every renderer plug-in.
  enum eState : uint32_t {
    RS_ZENABLE = 0, RS_ZWRITEENABLE, RS_LIGHTING, RS_ALPHABLENDENABLE, RS_ALPHATESTENABLE,
    RS_SRCBLEND, RS_DESTBLEND, RS_COLOROP, RS_COLORARG1, RS_COLORARG2, RS_ALPHAOP,
    RS_ALPHAARG1, RS_ALPHAARG2, RS_CULLMODE, RS_ALPHAREF, RS_ALPHAFUNC, RS_AMBIENT,
    RS_TEXTUREFACTOR, RS_FILLMODE, RS_SHADEMODE, RS_NORMALIZENORMALS, RS_CLEARCOLOR,
    RS_MINFILTER, RS_MAGFILTER, RS_MIPFILTER, RS_LIGHT, RS_SPECULARENABLE, RS_DITHERENABLE,
    RS_ADDRESSU, RS_ADDRESSV, RS_DIFFUSEMATERIALSOURCE, RS_AMBIENTMATERIALSOURCE,
    RS_SPECULARMATERIALSOURCE, RS_EMISSIVEMATERIALSOURCE, RS_TEXTURETRANSFORMFLAGS,
    RS_COLORWRITEENABLE, RS_FOGCOLOR, RS_FOGSTART, RS_FOGEND, RS_FOGENABLE, RS_FOGDENSITY,
    RS_FOGTABLEMODE, RS_FOGVERTEXMODE  // 42
  };
  // Engine state values. Note RSV_TRUE is 0 and RSV_FALSE 1, the reverse of Direct3D.
  // Some state types take a raw number in place of a code.
  enum eStateValue : uint32_t {
    RSV_TRUE = 0, RSV_FALSE, RSV_ONE, RSV_ZERO, RSV_SRCALPHA, RSV_INVSRCALPHA, RSV_CULL_NONE,
    RSV_CULL_CCW, RSV_CULL_CW, RSV_CURRENT, RSV_DIFFUSE, RSV_TEXTURE, RSV_MODULATE,
    RSV_SELECTARG1, RSV_SELECTARG2, RSV_TFACTOR, RSV_BLENDFACTORALPHA, RSV_GREATEREQUAL,
    RSV_LESSEQUAL, RSV_EQUAL, RSV_GREATER, RSV_NOTEQUAL, RSV_LESS, RSV_NEVER, RSV_ALWAYS,
    RSV_POINT, RSV_LINEAR, RSV_WRAP, RSV_CLAMP, RSV_COUNT2, RSV_MATERIAL, RSV_COLOR1,
    RSV_COLOR2, RSV_SOLID, RSV_WIREFRAME, RSV_FILL_POINT, RSV_FLAT, RSV_GOURAUD, RSV_FOG_NONE,
    RSV_FOG_EXP, RSV_FOG_EXP2, RSV_FOG_LINEAR  // 41
  };
  enum eRenderMode : uint32_t {
    RM_TEXTURED = 1, RM_COLORED, RM_TEXTURED_ALPHATEST, RM_ALPHABLEND, RM_ADDITIVE,
    RM_ALPHABLEND_ALPHATEST, RM_ADDITIVE_ALPHA, RM_COLORED_ALPHATEST
  };
  // Transform slots of SetTransform/GetTransform.
  enum { TS_WORLD = 0, TS_PROJECTION, TS_VIEW, TS_TEXTURE0, TS_TEXTURE1 };

  // Colours c are 0xAARRGGBB; uv arguments point at a (u, v) float pair; 2-D positions are
  // const int[2] in render-target pixels, 3-D ones const float[3] in world units.

  // Resource lists: the renderer owns every listed object.
  virtual void AddTexture(XTexture* texture) = 0;
  virtual void AddVertexBuffer(XVertexBuffer* buffer) = 0;
  virtual void AddFont(XFont* font) = 0;
  virtual void ReleaseAllTextures() = 0;
  // Releases, deletes and unlinks a listed texture; an unlisted or null one is ignored.
  virtual void DestroyTexture(XTexture* texture) = 0;
  virtual void DestroyAllTextures() = 0;
  virtual void RestoreAllTextures() = 0;
  // Replays cached states, transforms, material and the used lights (after a reset).
  virtual void RestoreStates() = 0;
  virtual void DestroyAllVertexBuffers() = 0;
  virtual void ReleaseAllVertexBuffers() = 0;
  virtual void RestoreAllVertexBuffers() = 0;
  virtual void RestoreAllFonts() = 0;
  virtual void DestroyFont(XFont* font) = 0;
  virtual void DestroyAllFonts() = 0;

  // Creates the device and builds the renderer assets; false leaves no device.
  virtual bool Initialize(int width, int height, int depthBits, HWND window, bool fullScreen,
                          Zor::IEnvironment* registry) = 0;
  // Assets, resources and device released; the object stays until the library unloads.
  virtual bool Release() = 0;
  virtual void ReleaseAssets() = 0;
  // The window's size changed. Safe (false) before Initialize.
  virtual bool OnResize() = 0;
  virtual bool IsReady() = 0;
  virtual void SetTransform(int type, const matrix4* matrix) = 0;
  // False while the device is lost (the caller skips drawing this pass) or before Initialize.
  virtual bool BeginScene() = 0;
  virtual void EndScene() = 0;
  // Writes a pending screenshot, then presents. Null rectangles mean the whole surface.
  virtual void Present(const RECT* source, const RECT* destination) = 0;
  virtual bool ToggleFullscreen() = 0;
  virtual bool SetMode(const tDisplayMode* mode) = 0;
  virtual bool IsFullscreen() = 0;
  virtual bool GetVSync() = 0;
  virtual void SetVSync(bool on) = 0;
  virtual void AdjustWindowForMode(HWND window, bool windowed) = 0;
  // Cached state change; stage is the texture stage, sampler or light index, else 0.
  virtual bool SetState(eState type, eStateValue value, uint32_t stage) = 0;
  virtual bool SetViewport(const tViewport* viewport) = 0;
  virtual bool SetViewportRect(const tViewport* viewport) = 0;
  virtual tViewport GetViewport() = 0;
  virtual tViewport GetInitialViewport() = 0;
  virtual matrix4* GetTransform(matrix4* out, int type) = 0;
  // Back-buffer size; 0 before Initialize.
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual Zor::Graphic::ImageFormat GetBackBufferFormat() = 0;
  virtual void Clear(bool target, bool zBuffer) = 0;

  virtual bool IsTextureFormatSupported(Zor::Graphic::ImageFormat format, bool renderTarget) = 0;
  // Textures are owned by the renderer; null on failure.
  virtual XTexture* CreateTextureFromImage(Zor::Graphic::ImageData* image, int mipLevels,
                                           uint32_t reserved) = 0;
  virtual XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat format,
                                  int mipLevels, bool renderTarget) = 0;
  virtual XTexture* LoadTexture(const char* file, Zor::Graphic::ImageFormat forced,
                                uint32_t colorKey, int mipLevels) = 0;
  virtual void SetTexture(int stage, XTexture* texture) = 0;
  virtual bool CopyDataToTexture(XTexture* texture, Zor::Graphic::ImageData* image,
                                 uint32_t colorKey, int level) = 0;
  virtual bool ImageDataFromTexture(XTexture* texture, Zor::Graphic::ImageData* out,
                                    int level) = 0;
  // Index 0-7.
  virtual bool SetLight(int index, const tLight* light) = 0;
  virtual bool SetMaterial(const tMaterial* material) = 0;

  virtual XVertexBuffer* CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) = 0;
  virtual XVertexBuffer* CreateVertexBufferCopy(XVertexBuffer* source) = 0;
  virtual XVertexBuffer* CreateVertexBuffer(uint32_t format) = 0;
  virtual XVertexBuffer* CreateVertexBuffer(int primitiveCount, uint32_t format) = 0;
  virtual void DestroyVertexBuffer(XVertexBuffer* buffer) = 0;
  virtual bool RenderVertexBuffer(XVertexBuffer* buffer, int start, int count) = 0;
  virtual bool RenderMesh(Mesh::IMesh* mesh) = 0;

  // Fonts are owned by the renderer; null on failure.
  virtual XFont* LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) = 0;
  virtual XFont* LoadFont(const char* file, uint32_t colorKey) = 0;
  virtual XFont* CreateDefaultFont() = 0;
  virtual void RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX,
                                float scaleY, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float z) = 0;
  virtual void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour,
                          float z) = 0;
  virtual void RenderText3d(XFont* font, const float position[3], const char* text,
                            const float scale[2], uint32_t colour) = 0;

  // World to screen with the stored viewport and transforms; returns point.
  virtual float* Project(float point[3]) = 0;
  virtual float* ProjectWith(float point[3], const tViewport* viewport,
                             const matrix4* projection, const matrix4* view,
                             const matrix4* world) = 0;
  virtual float* Unproject(float point[3], const tViewport* viewport, const matrix4* projection,
                           const matrix4* view, const matrix4* world) = 0;
  virtual void GetPickRay(int x, int y, float nearPoint[3], float farPoint[3], float nearZ) = 0;

  virtual void RenderLine2d(const int p1[2], const int p2[2], uint32_t c1, uint32_t c2,
                            float z) = 0;
  virtual void RenderLine3d(const float p1[3], const float p2[3], uint32_t c1, uint32_t c2) = 0;
  virtual void RenderRect2d(const int position[2], const int size[2], uint32_t colour,
                            float z) = 0;
  virtual void RenderRect3d(const float position[3], const float size[2], uint32_t colour) = 0;
  virtual void RenderQuadOutline3d(const float p1[3], const float p2[3], const float p3[3],
                                   const float p4[3], uint32_t colour) = 0;
  virtual void RenderTriangle3dUV(const float p1[3], const float p2[3], const float p3[3],
                                  const float uv1[2], const float uv2[2], const float uv3[2],
                                  uint32_t c1, uint32_t c2, uint32_t c3) = 0;
  virtual void RenderTriangle3d(const float p1[3], const float p2[3], const float p3[3],
                                uint32_t c1, uint32_t c2, uint32_t c3) = 0;
  virtual void RenderTriangle2dUV(const int p1[2], const int p2[2], const int p3[2],
                                  const float uv1[2], const float uv2[2], const float uv3[2],
                                  uint32_t c1, uint32_t c2, uint32_t c3, float z) = 0;
  virtual void RenderTriangle2d(const int p1[2], const int p2[2], const int p3[2], uint32_t c1,
                                uint32_t c2, uint32_t c3, float z) = 0;
  virtual void RenderQuad2d(int x, int y, int width, int height, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, float z) = 0;
  virtual void RenderQuad2dUV(int x, int y, int width, int height, const float uv1[2],
                              const float uv2[2], const float uv3[2], const float uv4[2],
                              uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z) = 0;
  // Corners as (x, y) float pairs.
  virtual void RenderQuad2dCorners(const float p1[2], const float p2[2], const float p3[2],
                                   const float p4[2], const float uv1[2], const float uv2[2],
                                   const float uv3[2], const float uv4[2], uint32_t c1,
                                   uint32_t c2, uint32_t c3, uint32_t c4, float z) = 0;
  virtual void RenderQuad2dFloat(float x, float y, float width, float height, const float uv1[2],
                                 const float uv2[2], const float uv3[2], const float uv4[2],
                                 uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                 float z) = 0;
  virtual void RenderQuad3dUV(const float p1[3], const float p2[3], const float p3[3],
                              const float p4[3], const float uv1[2], const float uv2[2],
                              const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2,
                              uint32_t c3, uint32_t c4) = 0;
  virtual void RenderQuad3dSized(const float position[3], const float size[2], float tu0,
                                 float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2,
                                 uint32_t c3, uint32_t c4) = 0;
  virtual void RenderQuad3dSizedPlain(const float position[3], const float size[2], uint32_t c1,
                                      uint32_t c2, uint32_t c3, uint32_t c4) = 0;
  virtual void RenderQuad3d(const float p1[3], const float p2[3], const float p3[3],
                            const float p4[3], float tu0, float tv0, float tu1, float tv1,
                            uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) = 0;
  virtual void RenderQuad3dFull(const float p1[3], const float p2[3], const float p3[3],
                                const float p4[3], uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4) = 0;
  // flags -1 means the section's own flags; width/height -1 its own size.
  virtual void RenderSection3d(const float p1[3], const float p2[3], const float p3[3],
                               const float p4[3], const XTextureSection* section, uint32_t c1,
                               uint32_t c2, uint32_t c3, uint32_t c4, int flags) = 0;
  virtual void RenderSection2dSized(int x, int y, const XTextureSection* section, uint32_t c1,
                                    uint32_t c2, uint32_t c3, uint32_t c4, int width, int height,
                                    int flags, float z) = 0;
  virtual void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour,
                               int width, int height, int flags, float z) = 0;
  virtual void RenderBoxOutline(const float min[3], const float max[3], uint32_t colour) = 0;
  virtual void RenderBoundingBox(const BoundingBox* box, uint32_t colour) = 0;
  virtual void RenderBox(const float position[3], const float size[3], uint32_t colour) = 0;
  virtual void SetRenderMode(eRenderMode mode) = 0;
  // Schedules a screenshot written at the next Present.
  virtual bool SaveScreenshot(const char* file) = 0;
  virtual void EmptyHook(intptr_t value) = 0;
  virtual int GetDisplayModeCount() = 0;
  // Copies the mode list, 16 bytes a record; false (partial copy) when it does not fit.
  virtual bool GetDisplayModes(tDisplayMode* buffer, int capacityBytes) = 0;
  virtual tPixelOffset GetPixelOffset() = 0;
  // Screen-space drawing (the 2-D lines, quads, triangles, sections and text) multiplies
  // its positions and sizes by these factors from now on; 1, 1 draws in target pixels.
  // A picture laid out for one frame size is drawn at another this way.
  virtual void Set2dScale(float scaleX, float scaleY) {}
  // Added to every screen-space position after the scale, in target pixels (0, 0 by
  // default): a picture narrower or lower than the back buffer stands centred in it.
  virtual void Set2dOrigin(float x, float y) {}
};

// The "Renderer" service of registry; null without a registry or a renderer.
inline XRenderer* RendererOf(Zor::IEnvironment* registry) {
  return registry ? static_cast<XRenderer*>(registry->GetService("Renderer")) : nullptr;
}

// The plug-in's exports (plain C names).
extern "C" {
typedef XRenderer* (*GetRendererInterfaceFn)();
}
// GetInterfaceType returns PLUGIN_RENDERER.
