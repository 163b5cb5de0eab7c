// A renderer that does nothing: every operation returns null, 0, false or an empty record.
// Test doubles derive from it and override only what they record or fake.
#pragma once

#include "foundation/Service.h"
#include "interfaces/XRenderer.h"

namespace TestSupport {

// Answers renderer calls with fixed values: each body is empty or returns a constant, and no
// argument is read, so null pointers, negative sizes and odd enumerators pass through without
// effect. The class has no fields, which means calls may come in any order and a setter never
// shows in the matching getter. Out parameters stay as the caller left them. A derived double
// changes one answer at a time, and since every method is marked override, a signature changed in
// the interface stops compiling here instead of quietly becoming a separate method.
class NullRenderer : public Zor::Service::ServiceImpl<XRenderer> {
 public:
  // The pointer is dropped, not kept, so registering a texture, buffer or font here builds no
  // list, and the bulk release, restore and destroy calls below have nothing to walk. Lifetime
  // stays with whoever made the object.
  void AddTexture(XTexture* texture) override {}
  void AddVertexBuffer(XVertexBuffer* buffer) override {}
  void AddFont(XFont* font) override {}
  void ReleaseAllTextures() override {}
  // Nothing is deleted: a texture passed in still exists afterwards, and a test that allocated it
  // has to free it by another route. DestroyFont and DestroyVertexBuffer behave the same way.
  void DestroyTexture(XTexture* texture) override {}
  void DestroyAllTextures() override {}
  void RestoreAllTextures() override {}
  void RestoreStates() override {}
  void DestroyAllVertexBuffers() override {}
  void ReleaseAllVertexBuffers() override {}
  void RestoreAllVertexBuffers() override {}
  void RestoreAllFonts() override {}
  void DestroyFont(XFont* font) override {}
  void DestroyAllFonts() override {}
  bool Initialize(int width, int height, int depthBits, HWND window, bool fullScreen,
                  Zor::IEnvironment* registry) override {
    // False sends a caller that checks the result down its failure path. A double for code that
    // must get past start-up has to override this with true, as RecordingRenderer does.
    return false;
  }
  bool Release() override { return false; }
  void ReleaseAssets() override {}
  bool OnResize() override { return false; }
  // Together with the false from BeginScene this describes a device that can't draw, so a caller
  // that draws only inside a successful scene issues no drawing calls against this class.
  bool IsReady() override { return false; }
  void SetTransform(int type, const matrix4* matrix) override {}
  bool BeginScene() override { return false; }
  void EndScene() override {}
  void Present(const RECT* source, const RECT* destination) override {}
  bool ToggleFullscreen() override { return false; }
  bool SetMode(const tDisplayMode* mode) override { return false; }
  bool IsFullscreen() override { return false; }
  bool GetVSync() override { return false; }
  void SetVSync(bool on) override {}
  void AdjustWindowForMode(HWND window, bool windowed) override {}
  bool SetState(eState type, eStateValue value, uint32_t stage) override { return false; }
  // The viewport is not kept, so GetViewport still gives the value-initialised record after this
  // call, and the false result says that nothing was set.
  bool SetViewport(const tViewport* viewport) override { return false; }
  bool SetViewportRect(const tViewport* viewport) override { return false; }
  tViewport GetViewport() override { return {}; }
  tViewport GetInitialViewport() override { return {}; }
  // Returns null rather than out, and out isn't filled. A caller that chains on the returned
  // pointer would dereference null, so a double for such code has to return out itself.
  matrix4* GetTransform(matrix4* out, int type) override { return nullptr; }
  // Zero size: code under test that divides by it, for an aspect ratio for instance, needs a
  // double with real dimensions, since an integer division by zero is undefined.
  int Width() override { return 0; }
  int Height() override { return 0; }
  Zor::Graphic::ImageFormat GetBackBufferFormat() override { return {}; }
  void Clear(bool target, bool zBuffer) override {}
  // A caller that probes a list of formats for the first supported one gets through the whole list
  // without a match here.
  bool IsTextureFormatSupported(Zor::Graphic::ImageFormat format, bool renderTarget) override {
    return false;
  }
  // The image is neither read nor freed, so this call leaves its ownership with the caller. The
  // other creation and loading calls also give null, which means there is no object to destroy
  // later, and the loading calls never touch the file system.
  XTexture* CreateTextureFromImage(Zor::Graphic::ImageData* image, int mipLevels,
                                   uint32_t reserved) override {
    return nullptr;
  }
  XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat format, int mipLevels,
                          bool renderTarget) override {
    return nullptr;
  }
  XTexture* LoadTexture(const char* file, Zor::Graphic::ImageFormat forced, uint32_t colorKey,
                        int mipLevels) override {
    return nullptr;
  }
  void SetTexture(int stage, XTexture* texture) override {}
  bool CopyDataToTexture(XTexture* texture, Zor::Graphic::ImageData* image, uint32_t colorKey,
                         int level) override {
    return false;
  }
  bool ImageDataFromTexture(XTexture* texture, Zor::Graphic::ImageData* out, int level) override {
    return false;
  }
  bool SetLight(int index, const tLight* light) override { return false; }
  bool SetMaterial(const tMaterial* material) override { return false; }
  XVertexBuffer* CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) override {
    return nullptr;
  }
  XVertexBuffer* CreateVertexBufferCopy(XVertexBuffer* source) override { return nullptr; }
  XVertexBuffer* CreateVertexBuffer(uint32_t format) override { return nullptr; }
  // Overload of the one above that also takes a primitive count. In C++ a derived class that
  // declares just one of the two hides the other for calls made through the derived type, so
  // override both or neither.
  XVertexBuffer* CreateVertexBuffer(int primitiveCount, uint32_t format) override {
    return nullptr;
  }
  void DestroyVertexBuffer(XVertexBuffer* buffer) override {}
  bool RenderVertexBuffer(XVertexBuffer* buffer, int start, int count) override { return false; }
  bool RenderMesh(Mesh::IMesh* mesh) override { return false; }
  XFont* LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) override {
    return nullptr;
  }
  XFont* LoadFont(const char* file, uint32_t colorKey) override { return nullptr; }
  XFont* CreateDefaultFont() override { return nullptr; }
  void RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX, float scaleY,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z) override {}
  void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour, float z) override {}
  void RenderText3d(XFont* font, const float position[3], const char* text, const float scale[2],
                    uint32_t colour) override {}
  // Null instead of point, with the coordinates unchanged. The same holds for ProjectWith and
  // Unproject; code that reads the result without a check needs a double that returns the array.
  float* Project(float point[3]) override { return nullptr; }
  float* ProjectWith(float point[3], const tViewport* viewport, const matrix4* projection,
                     const matrix4* view, const matrix4* world) override {
    return nullptr;
  }
  float* Unproject(float point[3], const tViewport* viewport, const matrix4* projection,
                   const matrix4* view, const matrix4* world) override {
    return nullptr;
  }
  // Neither end of the ray is written, so a caller must have set both arrays beforehand or it
  // reads indeterminate values.
  void GetPickRay(int x, int y, float nearPoint[3], float farPoint[3], float nearZ) override {}
  void RenderLine2d(const int p1[2], const int p2[2], uint32_t c1, uint32_t c2, float z) override {}
  void RenderLine3d(const float p1[3], const float p2[3], uint32_t c1, uint32_t c2) override {}
  void RenderRect2d(const int position[2], const int size[2], uint32_t colour, float z) override {}
  void RenderRect3d(const float position[3], const float size[2], uint32_t colour) override {}
  void RenderQuadOutline3d(const float p1[3], const float p2[3], const float p3[3],
                           const float p4[3], uint32_t colour) override {}
  void RenderTriangle3dUV(const float p1[3], const float p2[3], const float p3[3],
                          const float uv1[2], const float uv2[2], const float uv3[2], uint32_t c1,
                          uint32_t c2, uint32_t c3) override {}
  void RenderTriangle3d(const float p1[3], const float p2[3], const float p3[3], uint32_t c1,
                        uint32_t c2, uint32_t c3) override {}
  void RenderTriangle2dUV(const int p1[2], const int p2[2], const int p3[2], const float uv1[2],
                          const float uv2[2], const float uv3[2], uint32_t c1, uint32_t c2,
                          uint32_t c3, float z) override {}
  void RenderTriangle2d(const int p1[2], const int p2[2], const int p3[2], uint32_t c1, uint32_t c2,
                        uint32_t c3, float z) override {}
  void RenderQuad2d(int x, int y, int width, int height, uint32_t c1, uint32_t c2, uint32_t c3,
                    uint32_t c4, float z) override {}
  void RenderQuad2dUV(int x, int y, int width, int height, const float uv1[2], const float uv2[2],
                      const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4, float z) override {}
  void RenderQuad2dCorners(const float p1[2], const float p2[2], const float p3[2],
                           const float p4[2], const float uv1[2], const float uv2[2],
                           const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2,
                           uint32_t c3, uint32_t c4, float z) override {}
  void RenderQuad2dFloat(float x, float y, float width, float height, const float uv1[2],
                         const float uv2[2], const float uv3[2], const float uv4[2], uint32_t c1,
                         uint32_t c2, uint32_t c3, uint32_t c4, float z) override {}
  void RenderQuad3dUV(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                      const float uv1[2], const float uv2[2], const float uv3[2],
                      const float uv4[2], uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4) override {}
  void RenderQuad3dSized(const float position[3], const float size[2], float tu0, float tv0,
                         float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) override {}
  void RenderQuad3dSizedPlain(const float position[3], const float size[2], uint32_t c1,
                              uint32_t c2, uint32_t c3, uint32_t c4) override {}
  void RenderQuad3d(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                    float tu0, float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2,
                    uint32_t c3, uint32_t c4) override {}
  void RenderQuad3dFull(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) override {}
  void RenderSection3d(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                       const XTextureSection* section, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t c4, int flags) override {}
  void RenderSection2dSized(int x, int y, const XTextureSection* section, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, int width, int height, int flags,
                            float z) override {}
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width,
                       int height, int flags, float z) override {}
  void RenderBoxOutline(const float min[3], const float max[3], uint32_t colour) override {}
  void RenderBoundingBox(const BoundingBox* box, uint32_t colour) override {}
  void RenderBox(const float position[3], const float size[3], uint32_t colour) override {}
  void SetRenderMode(eRenderMode mode) override {}
  bool SaveScreenshot(const char* file) override { return false; }
  void EmptyHook(intptr_t value) override {}
  // Zero agrees with GetDisplayModes, which fills nothing and returns false: a caller that sizes
  // its buffer from this count asks for no entries.
  int GetDisplayModeCount() override { return 0; }
  bool GetDisplayModes(tDisplayMode* buffer, int capacityBytes) override { return false; }
  tPixelOffset GetPixelOffset() override { return {}; }
};

}  // namespace TestSupport
