// A stand-in renderer plug-in: records its calls (FakeLog.h) and starts without a device.
#include <windows.h>

#include <string>
#include <vector>

#include "FakeLog.h"
#include "foundation/Service.h"
#include "interfaces/XRenderer.h"

namespace {

class FakeFont : public XFont {
 public:
  void Reload() override {}
  void ReleaseLetters() override {}
  std::string Owner;
};

class FakeRenderer : public Zor::Service::ServiceImpl<XRenderer> {
 public:
  ~FakeRenderer() override { DestroyAllFonts(); }

  void AddTexture(XTexture* texture) override {}
  void AddVertexBuffer(XVertexBuffer* buffer) override {}
  void AddFont(XFont* font) override {}
  void ReleaseAllTextures() override {}
  void DestroyTexture(XTexture* texture) override {}
  void DestroyAllTextures() override {}
  void RestoreAllTextures() override {}
  void RestoreStates() override {}
  void DestroyAllVertexBuffers() override {}
  void ReleaseAllVertexBuffers() override {}
  void RestoreAllVertexBuffers() override {}
  void RestoreAllFonts() override {}
  void DestroyFont(XFont* font) override {
    for (size_t i = 0; i < m_Fonts.size(); ++i)
      if (m_Fonts[i] == font) {
        delete m_Fonts[i];
        m_Fonts.erase(m_Fonts.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  void DestroyAllFonts() override {
    for (XFont* font : m_Fonts) delete font;
    m_Fonts.clear();
  }
  bool Initialize(int width, int height, int depthBits, HWND window, bool fullScreen,
                  Zor::IEnvironment* registry) override {
    FakePlugin::Log("Initialize " + std::to_string(width) + "x" + std::to_string(height) + " " +
                    std::to_string(depthBits) + (fullScreen ? " full" : " window"));
    if (FakePlugin::Fails("Initialize")) return false;
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    m_Ready = true;
    return true;
  }
  bool Release() override {
    FakePlugin::Log("Release");
    DestroyAllFonts();
    m_Ready = false;
    m_Width = m_Height = 0;
    return true;
  }
  void ReleaseAssets() override { FakePlugin::Log("ReleaseAssets"); }
  bool OnResize() override {
    FakePlugin::Log("OnResize");
    return m_Ready;
  }
  bool IsReady() override { return m_Ready; }
  void SetTransform(int type, const matrix4* matrix) override {}
  bool BeginScene() override { return m_Ready; }
  void EndScene() override {}
  void Present(const RECT* source, const RECT* destination) override { FakePlugin::Log("Present"); }
  bool ToggleFullscreen() override { return false; }
  bool SetMode(const tDisplayMode* mode) override {
    FakePlugin::Log("SetMode " + std::to_string(mode->Width) + "x" + std::to_string(mode->Height) +
                    " format " + std::to_string(mode->Format) +
                    (mode->FullScreen ? " full" : " window"));
    if (FakePlugin::Fails("SetMode")) return false;
    m_Width = static_cast<int>(mode->Width);
    m_Height = static_cast<int>(mode->Height);
    m_FullScreen = mode->FullScreen != 0;
    return true;
  }
  bool IsFullscreen() override { return m_FullScreen; }
  bool GetVSync() override { return false; }
  void SetVSync(bool on) override {}
  void AdjustWindowForMode(HWND window, bool windowed) override {}
  bool SetState(eState type, eStateValue value, uint32_t stage) override {
    FakePlugin::Log("SetState " + std::to_string(type) + " " + std::to_string(value));
    return true;
  }
  bool SetViewport(const tViewport* viewport) override { return false; }
  bool SetViewportRect(const tViewport* viewport) override { return false; }
  tViewport GetViewport() override { return tViewport(); }
  tViewport GetInitialViewport() override { return tViewport(); }
  matrix4* GetTransform(matrix4* out, int type) override { return out; }
  int Width() override { return m_Width; }
  int Height() override { return m_Height; }
  Zor::Graphic::ImageFormat GetBackBufferFormat() override { return Zor::Graphic::IF_R5G6B5; }
  void Clear(bool target, bool zBuffer) override { FakePlugin::Log("Clear"); }
  bool IsTextureFormatSupported(Zor::Graphic::ImageFormat format, bool renderTarget) override {
    return false;
  }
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
  XFont* CreateDefaultFont() override {
    auto* font = new FakeFont;
    font->Owner = FakePlugin::ModuleName() + "#" + std::to_string(++m_FontCount);
    m_Fonts.push_back(font);
    FakePlugin::Log("CreateDefaultFont " + font->Owner);
    return font;
  }
  void RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX, float scaleY,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z) override {}
  void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour, float z) override {
    // The owner is read through the font, so a font of a freed module would fault here.
    const auto* fake = dynamic_cast<FakeFont*>(font);
    FakePlugin::Log("RenderText " + (fake ? fake->Owner : std::string("?")) + " " +
                    std::to_string(x) + "," + std::to_string(y) + " " + (text ? text : ""));
  }
  void RenderText3d(XFont* font, const float position[3], const char* text, const float scale[2],
                    uint32_t colour) override {}
  float* Project(float point[3]) override { return point; }
  float* ProjectWith(float point[3], const tViewport* viewport, const matrix4* projection,
                     const matrix4* view, const matrix4* world) override {
    return point;
  }
  float* Unproject(float point[3], const tViewport* viewport, const matrix4* projection,
                   const matrix4* view, const matrix4* world) override {
    return point;
  }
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
  void SetRenderMode(eRenderMode mode) override {
    FakePlugin::Log("SetRenderMode " + std::to_string(mode));
  }
  bool SaveScreenshot(const char* file) override {
    FakePlugin::Log(std::string("SaveScreenshot ") + (file ? file : ""));
    return true;
  }
  void EmptyHook(intptr_t value) override {}
  int GetDisplayModeCount() override { return 0; }
  bool GetDisplayModes(tDisplayMode* buffer, int capacityBytes) override { return false; }
  tPixelOffset GetPixelOffset() override { return tPixelOffset(); }

 private:
  int m_Width = 0;
  int m_Height = 0;
  bool m_FullScreen = false;
  bool m_Ready = false;
  int m_FontCount = 0;
  std::vector<XFont*> m_Fonts;
};

}  // namespace

extern "C" __attribute__((dllexport)) XRenderer* GetInterface() {
  static FakeRenderer renderer;
  return &renderer;
}
