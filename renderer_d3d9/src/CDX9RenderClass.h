// CDX9RenderClass: the Direct3D 9 renderer (device, modes, states, textures, vertex buffers,
// drawing, fonts, screenshots, lost-device recovery). README.md says which source holds what.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XBasicRenderer.h"

// One display mode of a device type, with what CreateDevice needs for it.
struct tD3DModeInfo {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BehaviorFlags = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;  // display format
  D3DFORMAT DepthStencilFormat = D3DFMT_UNKNOWN;
};

// One device type (HAL or REF) of an adapter.
struct tD3DDeviceInfo {
  D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
  D3DCAPS9 Caps{};
  const char* Name = "HAL";
  uint8_t CanDoWindowed = 0;
  std::vector<tD3DModeInfo> Modes;
  uint32_t CurrentMode = 0;
  uint8_t Windowed = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
};

struct tD3DAdapterInfo {
  UINT Ordinal = 0;  // Direct3D's adapter number (adapters without devices are not kept)
  D3DADAPTER_IDENTIFIER9 Identifier{};
  D3DDISPLAYMODE DesktopMode{};
  std::vector<tD3DDeviceInfo> Devices;
  uint32_t CurrentDevice = 0;
};

// One Direct3D call that an engine render state maps to (see MapRenderState).
struct tD3DStateCall {
  enum Kind : uint8_t {
    RenderState,        // SetRenderState(State, Value)
    TextureStageState,  // SetTextureStageState(stage, State, Value)
    SamplerState,       // SetSamplerState(stage, State, Value)
    LightEnable,        // LightEnable(stage, Value)
    ClearColor,         // no call: Value becomes the clear colour
  };
  Kind Call = RenderState;
  uint32_t State = 0;
  uint32_t Value = 0;
};

// A screen-space vertex (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, in that byte order).
struct tScreenVertex {
  float X, Y, Z, Rhw;
  uint32_t Colour;
  float U, V;
};

// The Direct3D call for an engine (type, value) pair; false for a pair the renderer does
// not support (nothing is sent then). Pure: no device involved.
bool MapRenderState(uint32_t type, uint32_t value, tD3DStateCall& call);

class CDX9RenderClass : public XBasicRenderer {
 public:
  // A null instance handle is replaced by the executable's.
  explicit CDX9RenderClass(HINSTANCE instance);
  // Assets, resources and the device are released; only DllMain deletes the object.
  ~CDX9RenderClass() override;

  // --- Device, modes and frames (DX9Device.cpp) ---
  bool Initialize(int width, int height, int depthBits, HWND window, bool fullScreen,
                  Zor::IEnvironment* registry) override;
  bool Release() override;
  bool OnResize() override;
  bool IsReady() override;
  bool BeginScene() override;
  void EndScene() override;
  void Present(const RECT* source, const RECT* destination) override;
  bool ToggleFullscreen() override;
  bool SetMode(const tDisplayMode* mode) override;
  bool IsFullscreen() override;
  bool GetVSync() override;
  void SetVSync(bool on) override;
  int Width() override;
  int Height() override;
  Zor::Graphic::ImageFormat GetBackBufferFormat() override;
  void Clear(bool target, bool zBuffer) override;

  // --- Render states and modes (DX9States.cpp) ---
  bool SetState(eState type, eStateValue value, uint32_t stage) override;
  void SetRenderMode(eRenderMode mode) override;

  // --- Transforms, viewport, lights, material (DX9Transforms.cpp) ---
  void SetTransform(int type, const matrix4* matrix) override;
  bool SetViewport(const tViewport* viewport) override;
  bool SetViewportRect(const tViewport* viewport) override;
  bool SetLight(int index, const tLight* light) override;
  bool SetMaterial(const tMaterial* material) override;

  // --- Screenshots (DX9Screenshot.cpp) ---
  bool SaveScreenshot(const char* file) override;

  // --- Textures (DX9Textures.cpp) ---
  void RestoreAllTextures() override;
  bool IsTextureFormatSupported(Zor::Graphic::ImageFormat format, bool renderTarget) override;
  XTexture* CreateTextureFromImage(Zor::Graphic::ImageData* image, int mipLevels,
                                   uint32_t reserved) override;
  XTexture* CreateTexture(int width, int height, Zor::Graphic::ImageFormat format, int mipLevels,
                          bool renderTarget) override;
  XTexture* LoadTexture(const char* file, Zor::Graphic::ImageFormat forced, uint32_t colorKey,
                        int mipLevels) override;
  void SetTexture(int stage, XTexture* texture) override;
  bool CopyDataToTexture(XTexture* texture, Zor::Graphic::ImageData* image, uint32_t colorKey,
                         int level) override;
  bool ImageDataFromTexture(XTexture* texture, Zor::Graphic::ImageData* out, int level) override;

  // --- Vertex buffers and meshes (DX9VertexBuffers.cpp) ---
  XVertexBuffer* CreateVertexBufferFromMesh(Mesh::IMesh* mesh, uint32_t format) override;
  XVertexBuffer* CreateVertexBufferCopy(XVertexBuffer* source) override;
  XVertexBuffer* CreateVertexBuffer(uint32_t format) override;
  XVertexBuffer* CreateVertexBuffer(int primitiveCount, uint32_t format) override;
  void DestroyVertexBuffer(XVertexBuffer* buffer) override;
  bool RenderVertexBuffer(XVertexBuffer* buffer, int start, int count) override;
  bool RenderMesh(Mesh::IMesh* mesh) override;

  // --- Fonts (DX9Fonts.cpp) ---
  XFont* LoadFontSquare(const char* file, uint32_t flags, uint32_t colorKey) override;
  XFont* LoadFont(const char* file, uint32_t colorKey) override;
  XFont* CreateDefaultFont() override;
  // A listed font goes with the page textures it made: they belong to no one else, and
  // left in the texture list each would be kept and restored at every later reset.
  void DestroyFont(XFont* font) override;

  // --- Drawing: text, lines, quads, sections, boxes (DX9Drawing.cpp) ---
  void RenderTextScaled(XFont* font, int x, int y, const char* text, float scaleX, float scaleY,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float z) override;
  void RenderText(XFont* font, int x, int y, const char* text, uint32_t colour, float z) override;
  void RenderText3d(XFont* font, const float position[3], const char* text, const float scale[2],
                    uint32_t colour) override;
  void RenderLine2d(const int p1[2], const int p2[2], uint32_t c1, uint32_t c2, float z) override;
  void RenderLine3d(const float p1[3], const float p2[3], uint32_t c1, uint32_t c2) override;
  void RenderRect2d(const int position[2], const int size[2], uint32_t colour, float z) override;
  void RenderRect3d(const float position[3], const float size[2], uint32_t colour) override;
  void RenderQuadOutline3d(const float p1[3], const float p2[3], const float p3[3],
                           const float p4[3], uint32_t colour) override;
  void RenderTriangle3dUV(const float p1[3], const float p2[3], const float p3[3],
                          const float uv1[2], const float uv2[2], const float uv3[2], uint32_t c1,
                          uint32_t c2, uint32_t c3) override;
  void RenderTriangle3d(const float p1[3], const float p2[3], const float p3[3], uint32_t c1,
                        uint32_t c2, uint32_t c3) override;
  void RenderTriangle2dUV(const int p1[2], const int p2[2], const int p3[2], const float uv1[2],
                          const float uv2[2], const float uv3[2], uint32_t c1, uint32_t c2,
                          uint32_t c3, float z) override;
  void RenderTriangle2d(const int p1[2], const int p2[2], const int p3[2], uint32_t c1, uint32_t c2,
                        uint32_t c3, float z) override;
  void RenderQuad2d(int x, int y, int width, int height, uint32_t c1, uint32_t c2, uint32_t c3,
                    uint32_t c4, float z) override;
  void RenderQuad2dUV(int x, int y, int width, int height, const float uv1[2], const float uv2[2],
                      const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4, float z) override;
  void RenderQuad2dCorners(const float p1[2], const float p2[2], const float p3[2],
                           const float p4[2], const float uv1[2], const float uv2[2],
                           const float uv3[2], const float uv4[2], uint32_t c1, uint32_t c2,
                           uint32_t c3, uint32_t c4, float z) override;
  void RenderQuad2dFloat(float x, float y, float width, float height, const float uv1[2],
                         const float uv2[2], const float uv3[2], const float uv4[2], uint32_t c1,
                         uint32_t c2, uint32_t c3, uint32_t c4, float z) override;
  void RenderQuad3dUV(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                      const float uv1[2], const float uv2[2], const float uv3[2],
                      const float uv4[2], uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4) override;
  void RenderQuad3dSized(const float position[3], const float size[2], float tu0, float tv0,
                         float tu1, float tv1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) override;
  void RenderQuad3dSizedPlain(const float position[3], const float size[2], uint32_t c1,
                              uint32_t c2, uint32_t c3, uint32_t c4) override;
  void RenderQuad3d(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                    float tu0, float tv0, float tu1, float tv1, uint32_t c1, uint32_t c2,
                    uint32_t c3, uint32_t c4) override;
  void RenderQuad3dFull(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) override;
  void RenderSection3d(const float p1[3], const float p2[3], const float p3[3], const float p4[3],
                       const XTextureSection* section, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t c4, int flags) override;
  void RenderSection2dSized(int x, int y, const XTextureSection* section, uint32_t c1, uint32_t c2,
                            uint32_t c3, uint32_t c4, int width, int height, int flags,
                            float z) override;
  void RenderSection2d(int x, int y, const XTextureSection* section, uint32_t colour, int width,
                       int height, int flags, float z) override;
  void RenderBoxOutline(const float min[3], const float max[3], uint32_t colour) override;
  void RenderBoundingBox(const BoundingBox* box, uint32_t colour) override;
  void RenderBox(const float position[3], const float size[3], uint32_t colour) override;

  // --- Renderer assets (RendererAssets.cpp) ---
  // Deletes the renderer-made assets and notifies "AssetsUnloaded".
  void ReleaseAssets() override;

  // Does nothing.
  void EmptyHook(intptr_t value) override;
  // Factors of 0 or below (or not finite) are taken as 1.
  void Set2dScale(float scaleX, float scaleY) override;
  void Set2dOrigin(float x, float y) override;

  // --- Operations of this class only (DX9Device.cpp) ---
  virtual bool InitDeviceObjects();        // RestoreDeviceObjects; true
  virtual bool InvalidateDeviceObjects();  // true
  // States, vertex buffers, textures and fonts, in this order; true.
  virtual bool RestoreDeviceObjects();
  virtual bool DeleteDeviceObjects();  // true
  // S_OK for every device.
  virtual HRESULT ConfirmDevice(const D3DCAPS9* caps, uint32_t behavior, D3DFORMAT format);
  virtual bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT format,
                                      D3DFORMAT* depthFormat);
  virtual void SelectDefaultMode(UINT adapterIndex, tD3DAdapterInfo* adapter,
                                 tD3DDeviceInfo* device);
  // The window's size changed: resets the device to the new client size when windowed.
  virtual bool MsgProc();

  // Null before Initialize and after Release.
  IDirect3DDevice9* GetDevice() const { return m_pd3dDevice; }

  // Screen-space quads wait in one triangle strip while nothing changes how they are
  // drawn: under Wine each DrawPrimitiveUP costs more than the pixels of a letter or a
  // frame piece, and a line of text or a banner is tens of quads of one texture. Every
  // operation that draws anything else, changes a state, texture, transform or viewport,
  // clears, writes a texture, ends the scene or presents draws the waiting quads first, so
  // the device sees the draws in the order they were asked for.
  void FlushQuads();
  // Vertices waiting (six a quad after the first, which has four).
  size_t QueuedQuadVertices() const { return m_QuadStrip.size(); }
  IDirect3D9* GetDirect3D() const { return m_pD3D; }
  // Display format of the current adapter's desktop, or of the full-screen mode.
  D3DFORMAT GetDisplayFormat() const;

  // Engine pixel formats to Direct3D and back; unknown ones give 0 with a log line.
  static D3DFORMAT MapFormat(Zor::Graphic::ImageFormat format);
  static Zor::Graphic::ImageFormat MapFormat(D3DFORMAT format);

  // Format descending, then width, then height ascending (qsort order: <0, 0, >0).
  static int CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

  // Converts a locked surface of the given format into a screenshot file image (the
  // 18-byte TGA header followed by bottom-up B, G, R rows). Formats without a pixel
  // conversion give the header only and false.
  static bool EncodeScreenshot(const uint8_t* bits, int pitch, int width, int height,
                               D3DFORMAT format, std::vector<uint8_t>& out);

 protected:
  void BuildDeviceList();
  void BuildModeList(tD3DAdapterInfo& adapter, UINT adapterIndex, D3DFORMAT displayFormat);
  bool FindMode(int width, int height, int depth, bool windowed);
  HRESULT Initialize3DEnvironment();
  HRESULT Resize3DEnvironment();
  // To the window (1) or full screen (0); a failed switch to full screen goes back to the
  // window. False when the wanted mode was not reached.
  bool SwitchWindowed(int windowed);
  void Cleanup3DEnvironment();
  // Reads the back buffer's description and size; the surface is released again.
  bool ReadBackBufferDesc();
  // Builds the asset project's images, sections, fonts and meshes (RendererAssets.cpp).
  void BuildAssets();
  // Writes the back buffer to a TGA file; nothing on any failure (DX9Screenshot.cpp).
  bool WriteScreenshot(const char* file);
  // Adds a quad (corners top-left, top-right, bottom-left, bottom-right, a strip's order)
  // to the waiting ones, or draws it at once while the fill mode is not solid.
  void QueueQuad(const tScreenVertex (&corners)[4]);
  // A new device, a reset or no device: nothing is known bound, and no quad waits.
  void ForgetDeviceBindings();

  tDisplayMode m_CurrentMode{};  // the mode used in full screen
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pd3dDevice = nullptr;
  D3DPRESENT_PARAMETERS m_d3dpp{};
  D3DCAPS9 m_d3dCaps{};
  D3DSURFACE_DESC m_d3dsdBackBuffer{};
  HINSTANCE m_hInstance = nullptr;
  HWND m_hWndFocus = nullptr;
  uint32_t m_CurrentAdapter = 0;
  uint32_t m_DeviceAdapter = 0;
  uint32_t m_CurrentDevice = 0;
  uint32_t m_CurrentModeIndex = 0;
  uint32_t m_BehaviorFlags = 0;
  uint32_t m_MinDepthBits = 16;
  uint32_t m_MinStencilBits = 0;
  int m_RequestedWidth = 0;
  int m_RequestedHeight = 0;
  int m_RequestedDepth = 0;
  // Where the device stands, in one place: every change of it goes through these values.
  enum eDeviceState : uint8_t {
    DS_NONE = 0,         // no device, or its objects are not restored yet
    DS_READY = 1,        // frames may be drawn
    DS_RESETTING = 2,    // a window-size change is resetting it (no frame, no second reset)
    DS_NEEDS_RESET = 3,  // a reset failed; the next BeginScene tries again
  };
  eDeviceState m_DeviceState = DS_NONE;
  uint8_t m_WindowedCompatible = 0;  // a HAL device renders in the desktop's format
  uint8_t m_UseDepthBuffer = 1;
  uint8_t m_Windowed = 1;
  uint8_t m_VSync = 0;
  uint8_t m_Multithreaded = 0;  // the device is never created multithreaded
  // The window wears the full-screen styles (AdjustWindowForMode(false) ran last). Kept
  // apart from the presentation parameters, which a failed reset has already changed.
  uint8_t m_WindowStyledFullScreen = 0;
  int m_BackBufferWidth = 0;
  int m_BackBufferHeight = 0;
  // Applied to screen-space positions before the pixel offset.
  float m_Scale2dX = 1.0f;
  float m_Scale2dY = 1.0f;
  float m_Origin2dX = 0.0f;
  float m_Origin2dY = 0.0f;
  bool m_ScreenshotPending = false;
  std::string m_ScreenshotFile;
  std::vector<tD3DAdapterInfo> m_Adapters;
  std::vector<tScreenVertex> m_QuadStrip;
  // What SetTexture last gave the device per stage: a texture the device holds bound cannot
  // be freed, so while known, the same pointer is the same texture and the call is left out.
  static constexpr int kBoundStages = 8;
  IDirect3DBaseTexture9* m_BoundTexture[kBoundStages] = {};
  bool m_BoundKnown[kBoundStages] = {};
  bool m_SolidFill = true;  // RS_FILLMODE: joined quads show their seams in the others
};
