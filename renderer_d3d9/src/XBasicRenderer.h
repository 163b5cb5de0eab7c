// XBasicRenderer: the Direct3D-independent layer of the renderer (resource lists, state
// cache, transforms, lights, material, display-mode list, projection and picking).
#pragma once

#include <windows.h>
// Win32's LoadImage macro would give LoadImage below another name in sources that include
// the imaging headers (which drop the macro) than in those that do not.
#ifdef LoadImage
#undef LoadImage
#endif

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/Service.h"
#include "interfaces/XRenderer.h"

class IDebugService;

class XBasicRenderer : public Zor::Service::ServiceImpl<XRenderer> {
 public:
  // Render-state cache key: (state type, stage), ordered type first, then stage.
  using StateKey = std::pair<uint32_t, uint32_t>;
  using StateCache = std::map<StateKey, uint32_t>;

  XBasicRenderer();
  ~XBasicRenderer() override;

  // Resource lists. Appending never checks for duplicates; the renderer owns every
  // listed object and deletes it only through the Destroy operations.
  void AddTexture(XTexture* texture) override;
  void AddVertexBuffer(XVertexBuffer* buffer) override;
  void AddFont(XFont* font) override;
  void ReleaseAllTextures() override;
  void DestroyTexture(XTexture* texture) override;
  void DestroyAllTextures() override;
  // The generic layer has no device data to rebuild.
  void RestoreAllTextures() override {}
  void RestoreStates() override;
  void DestroyAllVertexBuffers() override;
  void ReleaseAllVertexBuffers() override;
  void RestoreAllVertexBuffers() override;
  void RestoreAllFonts() override;
  void DestroyFont(XFont* font) override;
  void DestroyAllFonts() override;

  // Stores the matrix; types outside 0-4 are ignored. The device layer also sends it.
  void SetTransform(int type, const matrix4* matrix) override;
  tViewport GetViewport() override;
  tViewport GetInitialViewport() override;
  // Types outside 0-4 (or a null out) leave out untouched.
  matrix4* GetTransform(matrix4* out, int type) override;

  // Window styles for a window/full-screen switch; the windowed branch restores what the
  // last full-screen branch kept.
  void AdjustWindowForMode(HWND window, bool windowed) override;

  float* Project(float point[3]) override;
  float* ProjectWith(float point[3], const tViewport* viewport, const matrix4* projection,
                     const matrix4* view, const matrix4* world) override;
  float* Unproject(float point[3], const tViewport* viewport, const matrix4* projection,
                   const matrix4* view, const matrix4* world) override;
  void GetPickRay(int x, int y, float nearPoint[3], float farPoint[3], float nearZ) override;

  int GetDisplayModeCount() override;
  bool GetDisplayModes(tDisplayMode* buffer, int capacityBytes) override;
  tPixelOffset GetPixelOffset() override;

  // Sorts the display-mode list by width, height and format and drops repeats.
  void SortDisplayModes();
  // printf-style line for a named channel of the "Logger" service; dropped while no
  // channel logger is attached (the system attaches none).
  void LogChannel(const char* channel, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  // An image through the executable's "ImageLoader" service, optionally converted and
  // given an alpha channel for a colour key; null without a registry, service or file.
  // The caller deletes the image.
  Zor::Graphic::ImageData* LoadImage(const char* file, Zor::Graphic::ImageFormat format,
                                     uint32_t colorKey);

  // Read access for the device layer and tests.
  const StateCache& GetStateCache() const { return m_StateCache; }
  uint32_t GetClearColor() const { return m_ClearColor; }
  const tMaterial& GetMaterial() const { return m_Material; }
  const tLight& GetLight(int index) const { return m_Lights[index & 7]; }
  const std::vector<XTexture*>& Textures() const { return m_Textures; }
  const std::vector<XVertexBuffer*>& VertexBuffers() const { return m_VertexBuffers; }
  const std::vector<XFont*>& Fonts() const { return m_Fonts; }

  static constexpr int kTransformCount = 5;
  static constexpr int kLightCount = 8;

 protected:
  matrix4 m_Transforms[kTransformCount];  // world, projection, view, texture 0, texture 1
  tViewport m_Viewport;
  uint32_t m_ClearColor = 0xFF000000;  // set through RS_CLEARCOLOR
  std::vector<XTexture*> m_Textures;
  std::vector<XVertexBuffer*> m_VertexBuffers;
  std::vector<XFont*> m_Fonts;
  StateCache m_StateCache;
  tMaterial m_Material{};
  tLight m_Lights[kLightCount]{};  // type 0: unused
  std::vector<tDisplayMode> m_DisplayModes;
  tViewport m_InitialViewport;
  tPixelOffset m_PixelOffset{0.0f, 0.0f};  // added to 2-D vertex positions
  HWND m_hWnd = nullptr;                   // the device window
  // Kept by AdjustWindowForMode on the way to full screen.
  HMENU m_SavedMenu = nullptr;
  WINDOWPLACEMENT m_SavedPlacement{};
  LONG m_SavedStyle = 0;
  LONG m_SavedExStyle = 0;
  IDebugService* m_ChannelLogger = nullptr;  // null: channel lines are not output
};
