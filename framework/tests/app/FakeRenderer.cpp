// A stand-in renderer plug-in: records its calls (FakeLog.h) and starts without a device.
#include <windows.h>

#include <string>
#include <vector>

#include "FakeLog.h"
#include "interfaces/PluginKind.h"
#include "testsupport/NullRenderer.h"

namespace {

// Answers the renderer interface without drawing: some calls are written to the shared log, start
// and mode changes can be told to fail by name, and the others return fixed or remembered values.
// Initialize and SetMode store the size and full-screen flag that the getters report; Release ends
// the ready state. Fonts belong to the renderer from CreateDefaultFont until DestroyFont, Release
// or the destructor deletes them.
class FakeFont : public XFont {
 public:
  void Reload() override {}
  void ReleaseLetters() override {}
  std::string Owner;
};

class FakeRenderer : public TestSupport::NullRenderer {
 public:
  ~FakeRenderer() override { DestroyAllFonts(); }

  // Only a font still in m_Fonts is deleted, so null or an already destroyed pointer is ignored.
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
    // Logged before the failure checks, so a refused start shows too, as in "Initialize 640x480 16
    // window".
    FakePlugin::Log("Initialize " + std::to_string(width) + "x" + std::to_string(height) + " " +
                    std::to_string(depthBits) + (fullScreen ? " full" : " window"));
    // Both refusals return before a member is written, so the earlier size and ready state stay.
    if (FakePlugin::Fails("Initialize")) return false;
    // A machine that cannot set the mode: only full-screen starts fail.
    if (fullScreen && FakePlugin::Fails("InitializeFullScreen")) return false;
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    m_Ready = true;
    return true;
  }
  bool Release() override {
    FakePlugin::Log("Release");
    // Empties the list as well, so a second Release or the destructor deletes nothing twice.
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
  bool BeginScene() override { return m_Ready; }
  void Present(const RECT* source, const RECT* destination) override { FakePlugin::Log("Present"); }
  // The mode is read at once and must not be null. A refused change is logged but keeps the old
  // size and flag.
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
  // A display of three 16-bit modes and one 32-bit one.
  int GetDisplayModeCount() override { return 4; }
  bool GetDisplayModes(tDisplayMode* buffer, int capacityBytes) override {
    const tDisplayMode modes[4] = {{640, 480, 4, 0, {}}, {720, 576, 6, 0, {}},
                                   {800, 600, 4, 0, {}}, {1024, 768, 4, 0, {}}};
    for (int i = 0; i < 4; ++i) {
      // Capacity counts bytes and is checked before each entry: room for two modes fills 640x480
      // and 720x576, then returns false. A null buffer fails at the first entry.
      if (!buffer || capacityBytes < (i + 1) * static_cast<int>(sizeof(tDisplayMode))) return false;
      buffer[i] = modes[i];
    }
    return true;
  }
  bool SetState(eState type, eStateValue value, uint32_t stage) override {
    FakePlugin::Log("SetState " + std::to_string(type) + " " + std::to_string(value));
    return true;
  }
  matrix4* GetTransform(matrix4* out, int type) override { return out; }
  int Width() override { return m_Width; }
  int Height() override { return m_Height; }
  Zor::Graphic::ImageFormat GetBackBufferFormat() override { return Zor::Graphic::IF_R5G6B5; }
  void Clear(bool target, bool zBuffer) override { FakePlugin::Log("Clear"); }
  XFont* CreateDefaultFont() override {
    auto* font = new FakeFont;
    // The count starts at 1 and Release leaves it alone, so a font made after a restart gets a new
    // number.
    font->Owner = FakePlugin::ModuleName() + "#" + std::to_string(++m_FontCount);
    m_Fonts.push_back(font);
    FakePlugin::Log("CreateDefaultFont " + font->Owner);
    return font;
  }
  // A null font, or one that is not a FakeFont, is logged as "?", and null text as nothing.
  void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour, float z) override {
    // The owner is read through the font, so a font of a freed module would fault here.
    const auto* fake = dynamic_cast<FakeFont*>(font);
    FakePlugin::Log("RenderText " + (fake ? fake->Owner : std::string("?")) + " " +
                    std::to_string(x) + "," + std::to_string(y) + " " + (text ? text : ""));
  }
  // Hands back the caller's own array with its coordinates unchanged, as do the two below.
  float* Project(float point[3]) override { return point; }
  float* ProjectWith(float point[3], const tViewport* viewport, const matrix4* projection,
                     const matrix4* view, const matrix4* world) override {
    return point;
  }
  float* Unproject(float point[3], const tViewport* viewport, const matrix4* projection,
                   const matrix4* view, const matrix4* world) override {
    return point;
  }
  void SetRenderMode(eRenderMode mode) override {
    FakePlugin::Log("SetRenderMode " + std::to_string(mode));
  }
  bool SaveScreenshot(const char* file) override {
    FakePlugin::Log(std::string("SaveScreenshot ") + (file ? file : ""));
    return true;
  }

 private:
  int m_Width = 0;
  int m_Height = 0;
  bool m_FullScreen = false;
  bool m_Ready = false;
  int m_FontCount = 0;
  // Owning pointers, each listed once; DestroyFont relies on that when it stops at the first
  // match.
  std::vector<XFont*> m_Fonts;
};

}  // namespace

extern "C" __attribute__((dllexport)) XRenderer* GetInterface() {
  // Built on the first call and shared by later ones, so its state outlives a Release; callers
  // must not delete it.
  static FakeRenderer renderer;
  return &renderer;
}

extern "C" __attribute__((dllexport)) int GetInterfaceType() { return PLUGIN_RENDERER; }
