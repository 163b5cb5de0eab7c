// The Direct3D 9 device: enumeration, mode choice, creation, frames, resets after loss or
// resize, window/full-screen switching and clean-up.
#include <algorithm>

#include "foundation/Log.h"
#include "imaging/ImageData.h"
#include "CDX9RenderClass.h"

namespace {

// Turns a requested size, depth and window mode into a running Direct3D device, and keeps it
// usable afterwards. Initialize enumerates adapters, device types and modes, picks one, creates
// the device and then builds the assets. Later changes of size, window mode or vertical sync, and
// recovery from loss, go through Resize3DEnvironment, which drops the textures and vertex buffers,
// resets the device and restores them. m_DeviceState decides whether a frame may start, and
// BeginScene retries a reset that failed. m_Windowed and m_CurrentMode hold the wanted mode, so
// they must be set before a reset.
const D3DFORMAT kDisplayFormats[] = {D3DFMT_A1R5G5B5, D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8,
                                     D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,    D3DFMT_X8R8G8B8};

// Gives 0 x 0 both on failure and for a minimised window, so callers test the size alone and may
// ignore the result.
bool ClientSize(HWND window, UINT& width, UINT& height) {
  RECT rc{};
  if (!window || !GetClientRect(window, &rc)) {
    width = height = 0;
    return false;
  }
  width = static_cast<UINT>(std::max<LONG>(0, rc.right - rc.left));
  height = static_cast<UINT>(std::max<LONG>(0, rc.bottom - rc.top));
  return true;
}

}  // namespace

CDX9RenderClass::CDX9RenderClass(HINSTANCE instance) {
  m_hInstance = instance ? instance : GetModuleHandleA(nullptr);
  // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves. Moving
  // screen-space vertices by half a pixel lines the two up, so a texture drawn at its own size is
  // not blurred.
  m_PixelOffset = tPixelOffset{-0.5f, -0.5f};
}

// Assets go first, while the device that their textures and buffers belong to still exists. After
// an earlier Release the device pointers are null, and the clean-up then skips those parts.
CDX9RenderClass::~CDX9RenderClass() {
  ReleaseAssets();
  Cleanup3DEnvironment();
  NotifyService("Renderer", "Released");
}

bool CDX9RenderClass::Initialize(int width, int height, int depthBits, HWND window, bool fullScreen,
                                 Zor::IEnvironment* registry) {
  // A second start replaces the first device rather than leaking it.
  if (m_pd3dDevice || m_pD3D) Cleanup3DEnvironment();
  // Set before any step that can fail.
  m_Environment = registry;
  m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_pD3D) {
    DebugLog("Create: Direct3DCreate8 failed");
    return false;
  }
  m_Transforms[TS_WORLD].identity();
  m_Transforms[TS_VIEW].identity();
  m_Transforms[TS_PROJECTION].identity();
  // The requested values and m_Windowed must be in place before BuildDeviceList, because
  // SelectDefaultMode reads them during the enumeration.
  m_RequestedWidth = width;
  m_RequestedHeight = height;
  m_RequestedDepth = depthBits;
  m_Windowed = fullScreen ? 0 : 1;

  BuildDeviceList();
  // m_Windowed is read again here rather than fullScreen: BuildDeviceList may have turned a
  // windowed request into a full-screen one, and the search must then match the exact size.
  if (!FindMode(width, height, depthBits, m_Windowed != 0)) {
    m_pD3D->Release();
    m_pD3D = nullptr;
    DebugLog("Create: failed to find suitable mode");
    return false;
  }
  if (!window) {
    m_pD3D->Release();
    m_pD3D = nullptr;
    DebugLog("Create: no valid window handle");
    return false;
  }
  m_hWnd = window;
  m_hWndFocus = window;
  SortDisplayModes();
  if (FAILED(Initialize3DEnvironment())) {
    // Nothing of a failed start stays behind: the next renderer gets a clean window.
    if (m_pd3dDevice) {
      m_pd3dDevice->Release();
      m_pd3dDevice = nullptr;
    }
    m_pD3D->Release();
    m_pD3D = nullptr;
    DebugLog("Create: Initialize3DEnvironment failed");
    return false;
  }
  // Initialize3DEnvironment leaves the state at DS_NEEDS_RESET; only this line lets frames start
  // without a further reset.
  m_DeviceState = DS_READY;
  // Without a registry the renderer runs with no project assets.
  if (registry) BuildAssets();
  NotifyService("Renderer", "Initialised");
  return true;
}

bool CDX9RenderClass::Release() {
  ReleaseAssets();
  Cleanup3DEnvironment();
  NotifyService("Renderer", "Released");
  return true;
}

// Tears down in the reverse order of creation: device resources, then the device, then the
// Direct3D object. Each pointer is nulled after its release, so a second call finds nothing to
// release.
void CDX9RenderClass::Cleanup3DEnvironment() {
  // Set before anything is released: with DS_NONE a size message that arrives during the teardown
  // does not start a reset.
  m_DeviceState = DS_NONE;
  ForgetDeviceBindings();
  if (m_pd3dDevice) {
    DestroyAllTextures();
    DestroyAllVertexBuffers();
    DestroyAllFonts();
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    m_pd3dDevice->Release();
    m_pd3dDevice = nullptr;
  }
  if (m_pD3D) {
    m_pD3D->Release();
    m_pD3D = nullptr;
  }
  // Width and Height report 0 from here on, and Resize3DEnvironment refuses to reset while either
  // is 0.
  m_BackBufferWidth = 0;
  m_BackBufferHeight = 0;
}

// Rebuilds the adapter and mode lists from nothing, so indices kept from an earlier enumeration
// are no longer valid. FindMode sets new ones.
void CDX9RenderClass::BuildDeviceList() {
  m_WindowedCompatible = 0;
  m_Adapters.clear();
  m_DisplayModes.clear();
  const UINT count = m_pD3D->GetAdapterCount();
  for (UINT index = 0; index < count; ++index) {
    tD3DAdapterInfo adapter;
    // The position in m_Adapters can differ from Direct3D's number. If adapter 0 has no usable
    // device, adapter 1 is stored at position 0 with Ordinal 1, and later Direct3D calls must use
    // that 1.
    adapter.Ordinal = index;
    m_pD3D->GetAdapterIdentifier(index, 0, &adapter.Identifier);
    m_pD3D->GetAdapterDisplayMode(index, &adapter.DesktopMode);
    // Each pass can add a HAL and a REF entry of its own, so one adapter may hold several HAL
    // devices, one per display format. Their order follows kDisplayFormats, and FindMode takes the
    // first that fits.
    for (D3DFORMAT format : kDisplayFormats) BuildModeList(adapter, index, format);
    if (!adapter.Devices.empty()) m_Adapters.push_back(std::move(adapter));
  }
  // When no check found a device that can render on the desktop's format, the start continues in
  // full screen.
  if (m_Windowed && !m_WindowedCompatible) m_Windowed = 0;
}

// The order is by the numeric format value first. For one format, 640 x 480 comes before 800 x
// 600, and 1280 x 720 before 1280 x 1024.
int CDX9RenderClass::CompareModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  if (a.Format != b.Format) return a.Format > b.Format ? -1 : 1;
  if (a.Width != b.Width) return a.Width < b.Width ? -1 : 1;
  if (a.Height != b.Height) return a.Height < b.Height ? -1 : 1;
  return 0;
}

// Works in two steps for each device type: first it finds which formats the type can use and with
// what behaviour flags and depth format, then it joins these with the sorted modes. A type that
// ends up with no mode is not stored.
void CDX9RenderClass::BuildModeList(tD3DAdapterInfo& adapter, UINT adapterIndex,
                                    D3DFORMAT displayFormat) {
  std::vector<D3DDISPLAYMODE> modes;
  std::vector<D3DFORMAT> formats;
  const UINT modeCount = m_pD3D->GetAdapterModeCount(adapterIndex, displayFormat);
  for (UINT k = 0; k < modeCount; ++k) {
    D3DDISPLAYMODE mode{};
    if (FAILED(m_pD3D->EnumAdapterModes(adapterIndex, displayFormat, k, &mode))) continue;
    // One entry per size and format; refresh rates are not offered.
    bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
      return m.Width == mode.Width && m.Height == mode.Height && m.Format == mode.Format;
    });
    if (!seen) modes.push_back(mode);
    if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end())
      formats.push_back(mode.Format);
  }
  std::stable_sort(
      modes.begin(), modes.end(),
      [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return CompareModes(a, b) < 0; });

  const D3DDEVTYPE types[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
  for (D3DDEVTYPE type : types) {
    tD3DDeviceInfo device;
    device.DeviceType = type;
    m_pD3D->GetDeviceCaps(adapterIndex, type, &device.Caps);
    device.Name = type == D3DDEVTYPE_HAL ? "HAL" : "REF";

    struct tKept {
      D3DFORMAT Format;
      uint32_t Behavior;
      D3DFORMAT Depth;
    };
    std::vector<tKept> kept;
    for (D3DFORMAT f : formats) {
      // The same format serves as display and back buffer here. A format that fails in full screen
      // is dropped even if it would work in a window.
      if (FAILED(m_pD3D->CheckDeviceType(adapterIndex, type, f, f, FALSE))) continue;
      if (SUCCEEDED(m_pD3D->CheckDeviceType(adapterIndex, type, f, f, TRUE))) {
        device.CanDoWindowed = 1;
        device.Windowed = 1;
      }
      if (type == D3DDEVTYPE_HAL && device.CanDoWindowed &&
          SUCCEEDED(m_pD3D->CheckDeviceType(adapterIndex, D3DDEVTYPE_HAL,
                                            adapter.DesktopMode.Format, f, FALSE)))
        m_WindowedCompatible = 1;

      // Candidates run from the fastest vertex processing to the slowest, and the first one
      // confirmed is kept. ConfirmDevice accepts everything, so hardware with transform and
      // lighting and pure-device support gets both of those flags. An override that refuses some
      // flags moves the choice down the list.
      std::vector<uint32_t> candidates;
      if (device.Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (device.Caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
          candidates.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
        candidates.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        candidates.push_back(D3DCREATE_MIXED_VERTEXPROCESSING);
      }
      candidates.push_back(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
      bool confirmed = false;
      uint32_t behavior = 0;
      for (uint32_t flags : candidates) {
        if (FAILED(ConfirmDevice(&device.Caps, flags, f))) continue;
        behavior = flags;
        confirmed = true;
        break;
      }
      if (!confirmed) continue;
      D3DFORMAT depth = D3DFMT_UNKNOWN;
      // A format without a matching depth buffer is left out completely, since a device created
      // with it could not have the automatic depth buffer.
      if (m_UseDepthBuffer && !FindDepthStencilFormat(adapterIndex, type, f, &depth)) continue;
      kept.push_back(tKept{f, behavior, depth});
    }

    // Walking the sorted modes rather than the kept formats keeps device.Modes in CompareModes
    // order.
    for (const D3DDISPLAYMODE& mode : modes) {
      auto it = std::find_if(kept.begin(), kept.end(),
                             [&](const tKept& k) { return k.Format == mode.Format; });
      if (it == kept.end()) continue;
      device.Modes.push_back(
          tD3DModeInfo{mode.Width, mode.Height, it->Behavior, mode.Format, it->Depth});
      // The public list is filled once per device type, so a mode that both HAL and REF support
      // appears in it twice. SetMode accepts only what is listed here.
      tDisplayMode listed{};
      listed.Width = mode.Width;
      listed.Height = mode.Height;
      listed.Format = MapFormat(mode.Format);
      listed.FullScreen = 0;
      m_DisplayModes.push_back(listed);
    }
    SelectDefaultMode(adapterIndex, &adapter, &device);
    if (!device.Modes.empty()) adapter.Devices.push_back(std::move(device));
  }
}

// Tries the candidates in order and returns the first that has enough bits and that the device
// supports. With the defaults of 16 depth and 0 stencil bits, D16 is tried first, D15S1 is ruled
// out because 16 is more than 15, and the 24 and 32 bit formats follow. On failure *depthFormat is
// left as it was.
bool CDX9RenderClass::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT format,
                                             D3DFORMAT* depthFormat) {
  const uint32_t d = m_MinDepthBits;
  const uint32_t s = m_MinStencilBits;
  struct tCandidate {
    bool Allowed;
    D3DFORMAT Format;
  };
  const tCandidate candidates[] = {
      {d <= 16 && s == 0, D3DFMT_D16},     {d <= 15 && s < 2, D3DFMT_D15S1},
      {d <= 24 && s == 0, D3DFMT_D24X8},   {d <= 24 && s <= 8, D3DFMT_D24S8},
      {d <= 24 && s <= 4, D3DFMT_D24X4S4}, {d <= 32 && s == 0, D3DFMT_D32}};
  for (const tCandidate& c : candidates) {
    if (!c.Allowed) continue;
    // Two checks are needed: this one asks whether the format exists as a depth surface at all,
    // the next whether it can be used together with a render target of the given format.
    if (FAILED(m_pD3D->CheckDeviceFormat(adapter, deviceType, format, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, c.Format)))
      continue;
    if (FAILED(m_pD3D->CheckDepthStencilMatch(adapter, deviceType, format, format, c.Format)))
      continue;
    if (depthFormat) *depthFormat = c.Format;
    return true;
  }
  return false;
}

HRESULT CDX9RenderClass::ConfirmDevice(const D3DCAPS9*, uint32_t, D3DFORMAT) { return S_OK; }

// Picks a starting mode for one device: 640 x 480 in the requested depth, or else the requested
// size. FindMode overrides the choice for a full-screen start. For a windowed start it leaves
// m_CurrentMode alone, so the mode found here is the one that a later ToggleFullscreen uses.
void CDX9RenderClass::SelectDefaultMode(UINT adapterIndex, tD3DAdapterInfo* adapter,
                                        tD3DDeviceInfo* device) {
  if (!device || !adapter) {
    DebugLog("no device\n");
    return;
  }
  device->CurrentMode = 0;
  const bool deep = m_RequestedDepth == 24 || m_RequestedDepth == 32;
  const bool shallow = m_RequestedDepth == 16;
  for (size_t i = 0; i < device->Modes.size(); ++i) {
    const tD3DModeInfo& mode = device->Modes[i];
    if (mode.Width != 640 || mode.Height != 480) continue;
    const D3DFORMAT f = mode.Format;
    bool fits = (deep && (f == D3DFMT_R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8)) ||
                (shallow && (f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5));
    if (!fits) continue;
    device->CurrentMode = static_cast<uint32_t>(i);
    m_CurrentMode = tDisplayMode{640, 480, static_cast<uint32_t>(MapFormat(f)), 1, {0, 0, 0}};
    break;
  }
  // m_CurrentMode is shared by all devices of the enumeration. Once one of them has set it, the
  // search by requested size is skipped for the rest.
  if (m_CurrentMode.Width == 0) {
    for (size_t i = 0; i < device->Modes.size(); ++i) {
      const tD3DModeInfo& mode = device->Modes[i];
      LogChannel("Renderer.Full", "SelectDefaultMode  mode %dx%dx%d", static_cast<int>(mode.Width),
                 static_cast<int>(mode.Height), static_cast<int>(mode.Format));
      if (static_cast<int>(mode.Width) != m_RequestedWidth ||
          static_cast<int>(mode.Height) != m_RequestedHeight)
        continue;
      // A range test on the numeric format values: it lets through the 24, 32 and 16 bit formats
      // from R8G8B8 to A1R5G5B5 and rejects A2R10G10B10, whose value is higher.
      if (mode.Format < D3DFMT_R8G8B8 || mode.Format > D3DFMT_A1R5G5B5) continue;
      device->CurrentMode = static_cast<uint32_t>(i);
      m_CurrentMode = tDisplayMode{static_cast<uint32_t>(m_RequestedWidth),
                                   static_cast<uint32_t>(m_RequestedHeight),
                                   static_cast<uint32_t>(MapFormat(mode.Format)),
                                   1,
                                   {0, 0, 0}};
      LogChannel("Renderer.Full", "Keep this mode 16/24/32");
      break;
    }
  }
  if (m_Windowed) {
    if (device->CurrentMode < device->Modes.size()) {
      if (SUCCEEDED(m_pD3D->CheckDeviceType(adapterIndex, device->DeviceType,
                                            adapter->DesktopMode.Format,
                                            device->Modes[device->CurrentMode].Format, FALSE)))
        m_WindowedCompatible = 1;
    } else if (!device->Modes.empty()) {
      DebugLog("CurrentMode out of bounds (%d > %d)", static_cast<int>(device->CurrentMode),
               static_cast<int>(device->Modes.size()));
    }
  }
}

// Takes the first mode of a HAL device that fits, in enumeration order. In a window the size is
// not compared, because the back buffer follows the client area. When nothing fits, the current
// indices stay unchanged.
bool CDX9RenderClass::FindMode(int width, int height, int depth, bool windowed) {
  for (size_t a = 0; a < m_Adapters.size(); ++a) {
    tD3DAdapterInfo& adapter = m_Adapters[a];
    for (size_t d = 0; d < adapter.Devices.size(); ++d) {
      tD3DDeviceInfo& device = adapter.Devices[d];
      if (device.DeviceType != D3DDEVTYPE_HAL) continue;
      if (windowed && !device.CanDoWindowed) continue;
      for (size_t m = 0; m < device.Modes.size(); ++m) {
        const tD3DModeInfo& mode = device.Modes[m];
        if (!windowed &&
            (static_cast<int>(mode.Width) != width || static_cast<int>(mode.Height) != height))
          continue;
        // In a window the desktop decides the depth, so each mode counts with its own.
        const int bits =
            windowed ? Zor::Graphic::ImageData::DepthFromFormat(MapFormat(mode.Format)) : depth;
        const D3DFORMAT f = mode.Format;
        bool accepted = (f == D3DFMT_R8G8B8 && (bits == 24 || bits == 32)) ||
                        f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 ||
                        (f == D3DFMT_R5G6B5 && bits == 16) || f == D3DFMT_X1R5G5B5 ||
                        f == D3DFMT_A1R5G5B5;
        if (!accepted) continue;
        // The choice is stored twice: in the adapter and device entries, which
        // Initialize3DEnvironment follows to find the mode, and in the members.
        m_CurrentAdapter = static_cast<uint32_t>(a);
        adapter.CurrentDevice = static_cast<uint32_t>(d);
        m_CurrentDevice = static_cast<uint32_t>(d);
        device.CurrentMode = static_cast<uint32_t>(m);
        m_CurrentModeIndex = static_cast<uint32_t>(m);
        if (!windowed)
          m_CurrentMode = tDisplayMode{static_cast<uint32_t>(width),
                                       static_cast<uint32_t>(height),
                                       static_cast<uint32_t>(MapFormat(f)),
                                       1,
                                       {0, 0, 0}};
        return true;
      }
    }
  }
  return false;
}

bool CDX9RenderClass::ReadBackBufferDesc() {
  if (!m_pd3dDevice) return false;
  IDirect3DSurface9* backBuffer = nullptr;
  if (FAILED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
      !backBuffer)
    return false;
  HRESULT hr = backBuffer->GetDesc(&m_d3dsdBackBuffer);
  // GetBackBuffer adds a reference. If it were kept, the next Reset would fail, because Direct3D
  // does not reset while a back buffer is still held.
  backBuffer->Release();
  return SUCCEEDED(hr);
}

// Creates the device for the mode that the current indices point to. When a HAL device cannot be
// created it selects the reference device of the first adapter and calls itself once more. That
// second pass has a REF type, so it cannot recurse again.
HRESULT CDX9RenderClass::Initialize3DEnvironment() {
  if (!m_pD3D) return E_FAIL;
  if (m_CurrentAdapter >= m_Adapters.size()) {
    DebugWarning("[DX9][Initialize3DEnvironment] Adapter out of bounds (%d > %d)",
                 static_cast<int>(m_CurrentAdapter), static_cast<int>(m_Adapters.size()));
    return E_FAIL;
  }
  tD3DAdapterInfo& adapter = m_Adapters[m_CurrentAdapter];
  if (adapter.CurrentDevice >= adapter.Devices.size()) {
    DebugWarning("[DX9][Initialize3DEnvironment] Device out of bounds (%d > %d)",
                 static_cast<int>(adapter.CurrentDevice), static_cast<int>(adapter.Devices.size()));
    return E_FAIL;
  }
  tD3DDeviceInfo& device = adapter.Devices[adapter.CurrentDevice];
  if (device.CurrentMode >= device.Modes.size()) return E_FAIL;
  const tD3DModeInfo mode = device.Modes[device.CurrentMode];
  const D3DDEVTYPE deviceType = device.DeviceType;

  // m_DeviceAdapter records the adapter that the device is created on; resets use it to find the
  // right desktop format.
  m_DeviceAdapter = m_CurrentAdapter;
  m_CurrentDevice = adapter.CurrentDevice;
  m_CurrentModeIndex = device.CurrentMode;
  device.Windowed = m_Windowed;

  m_d3dpp = D3DPRESENT_PARAMETERS{};
  m_d3dpp.BackBufferCount = 1;
  m_d3dpp.MultiSampleType = device.MultiSampleType;
  m_d3dpp.SwapEffect = D3DSWAPEFFECT_FLIP;
  m_d3dpp.hDeviceWindow = m_hWnd;
  m_d3dpp.Windowed = m_Windowed ? TRUE : FALSE;
  m_d3dpp.EnableAutoDepthStencil = m_UseDepthBuffer ? TRUE : FALSE;
  m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
  m_d3dpp.PresentationInterval =
      m_VSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  // In a window the back buffer takes the client size and the desktop's format, so the chosen mode
  // supplies only the depth format and the behaviour flags.
  if (m_Windowed) {
    ClientSize(m_hWnd, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);
    m_d3dpp.BackBufferFormat = adapter.DesktopMode.Format;
  } else {
    m_d3dpp.BackBufferWidth = mode.Width;
    m_d3dpp.BackBufferHeight = mode.Height;
    m_d3dpp.BackBufferFormat = mode.Format;
    // Once only: a second pass (the reference device's retry) would keep the full-screen
    // styles as the ones to restore.
    if (!m_WindowStyledFullScreen) {
      m_WindowStyledFullScreen = 1;
      AdjustWindowForMode(m_hWnd, false);
    }
  }
  // A minimised window has no client area, so a windowed start fails here before Direct3D is
  // asked.
  if (m_d3dpp.BackBufferWidth == 0 || m_d3dpp.BackBufferHeight == 0) return E_FAIL;

  ForgetDeviceBindings();
  HRESULT hr = m_pD3D->CreateDevice(adapter.Ordinal, deviceType, m_hWndFocus, mode.BehaviorFlags,
                                    &m_d3dpp, &m_pd3dDevice);
  if (FAILED(hr)) {
    m_pd3dDevice = nullptr;
    DebugLog("Initialize3DEnvironment: CreateDevice failed");
    if (deviceType == D3DDEVTYPE_HAL && !m_Adapters.empty()) {
      m_CurrentAdapter = 0;
      tD3DAdapterInfo& first = m_Adapters[0];
      for (size_t i = 0; i < first.Devices.size(); ++i) {
        if (first.Devices[i].DeviceType != D3DDEVTYPE_REF) continue;
        first.CurrentDevice = static_cast<uint32_t>(i);
        m_Windowed = first.Devices[i].Windowed;
        break;
      }
      // Tested again because the loop may have found no reference device. CurrentDevice would then
      // still name another type, and a retry could repeat the same failure without end.
      if (first.CurrentDevice < first.Devices.size() &&
          first.Devices[first.CurrentDevice].DeviceType == D3DDEVTYPE_REF) {
        hr = Initialize3DEnvironment();
        if (FAILED(hr)) DebugLog("Initialize3DEnvironment: 2nd time failed");
      }
    }
    // "Initialised" is sent by Initialize alone, once the whole start has succeeded.
    return hr;
  }

  m_BackBufferWidth = static_cast<int>(m_d3dpp.BackBufferWidth);
  m_BackBufferHeight = static_cast<int>(m_d3dpp.BackBufferHeight);
  // Matches the viewport that Direct3D itself sets on a new or reset device: the whole back buffer
  // with depth from 0 to 1.
  m_Viewport = tViewport{0, 0, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight, 0.0f, 1.0f};
  m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
  m_BehaviorFlags = mode.BehaviorFlags;
  ReadBackBufferDesc();
  InitDeviceObjects();
  RestoreDeviceObjects();
  // Drawn on once Initialize has built the assets.
  if (m_DeviceState == DS_NONE) m_DeviceState = DS_NEEDS_RESET;
  return S_OK;
}

// Resets the device to the mode in m_Windowed and m_CurrentMode. The caller must first store a
// back buffer size above 0, which is only a check: the real size is read from the window or the
// mode. On failure the textures and buffers stay released until a later reset succeeds.
// m_DeviceState is left to the callers.
HRESULT CDX9RenderClass::Resize3DEnvironment() {
  if (!m_pd3dDevice) {
    DebugLog("Resize3DEnvironment: no device");
    return E_FAIL;
  }
  // A reset unbinds everything; the textures released here may come back elsewhere.
  ForgetDeviceBindings();
  InvalidateDeviceObjects();
  // Direct3D refuses a Reset while resources in the default pool exist, and the vertex buffers are
  // created there. The objects keep what they need to be rebuilt.
  ReleaseAllTextures();
  ReleaseAllVertexBuffers();
  if (m_BackBufferWidth == 0 || m_BackBufferHeight == 0) {
    DebugLog("Resize3DEnvironment: invalid backbuffer size");
    return E_FAIL;
  }
  // The styles follow the window's own state rather than the last parameters: after a
  // failed reset back to the window those already say windowed, and the retry must still
  // bring the frame and the menu back.
  if (!m_Windowed && !m_WindowStyledFullScreen) {
    m_WindowStyledFullScreen = 1;
    AdjustWindowForMode(m_hWnd, false);
  }

  m_d3dpp.Windowed = m_Windowed ? TRUE : FALSE;
  if (m_Windowed) {
    ClientSize(m_hWnd, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);
    if (m_DeviceAdapter < m_Adapters.size())
      m_d3dpp.BackBufferFormat = m_Adapters[m_DeviceAdapter].DesktopMode.Format;
    m_d3dpp.PresentationInterval =
        m_VSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  } else {
    m_d3dpp.BackBufferWidth = m_CurrentMode.Width;
    m_d3dpp.BackBufferHeight = m_CurrentMode.Height;
    m_d3dpp.BackBufferFormat =
        MapFormat(static_cast<Zor::Graphic::ImageFormat>(m_CurrentMode.Format));
    m_d3dpp.PresentationInterval =
        m_VSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  }
  m_d3dpp.hDeviceWindow = m_hWnd;

  // Every light that is on goes off before the reset. Direct3D keeps a light switched on
  // across a reset in one of its few active-light places (Wine does), and the restore below
  // switches it on again in another: from about the fourth reset no place is left, and the
  // level is drawn without its lights.
  for (uint32_t i = 0; i < static_cast<uint32_t>(kLightCount); ++i) {
    // The lookup uses find, so that no entries are added for lights that were never set. The
    // cached value stays RSV_TRUE although the device's light goes off, because it records which
    // lights have to come back.
    auto light = m_StateCache.find(StateKey(RS_LIGHT, i));
    if (light != m_StateCache.end() && light->second == RSV_TRUE)
      m_pd3dDevice->LightEnable(static_cast<DWORD>(i), FALSE);
  }

  HRESULT hr = m_pd3dDevice->Reset(&m_d3dpp);
  if (FAILED(hr)) {
    DebugLog("Resize3DEnvironment: m_pd3dDevice->Reset failed");
    return hr;
  }
  // The size is taken from the surface that was really made, not from the request, so Width,
  // Height and the viewport agree with the device.
  ReadBackBufferDesc();
  m_BackBufferWidth = static_cast<int>(m_d3dsdBackBuffer.Width);
  m_BackBufferHeight = static_cast<int>(m_d3dsdBackBuffer.Height);
  m_Viewport = tViewport{0, 0, m_d3dsdBackBuffer.Width, m_d3dsdBackBuffer.Height, 0.0f, 1.0f};
  if (m_Windowed && m_WindowStyledFullScreen) {
    // Cleared first: restoring the placement sends a size message, whose reset must not
    // restore the styles a second time.
    m_WindowStyledFullScreen = 0;
    AdjustWindowForMode(m_hWnd, true);
  }
  RestoreDeviceObjects();
  // What the renderer holds, once a reset: equal counts over many resets show that nothing
  // made again on a reset (the console's font and its page) is left behind.
  DebugLog("Renderer: reset to %d x %d, holding %u textures, %u vertex buffers, %u fonts",
           m_BackBufferWidth, m_BackBufferHeight, static_cast<unsigned>(m_Textures.size()),
           static_cast<unsigned>(m_VertexBuffers.size()), static_cast<unsigned>(m_Fonts.size()));
  return S_OK;
}

bool CDX9RenderClass::InitDeviceObjects() {
  RestoreDeviceObjects();
  return true;
}

bool CDX9RenderClass::InvalidateDeviceObjects() { return true; }

// Returns true whatever the single steps achieve: one texture or font that does not come back must
// not make the whole reset count as failed.
bool CDX9RenderClass::RestoreDeviceObjects() {
  RestoreStates();
  RestoreAllVertexBuffers();
  RestoreAllTextures();
  RestoreAllFonts();
  return true;
}

bool CDX9RenderClass::DeleteDeviceObjects() { return true; }

// Acts only in a window. In full screen, or before a device is ready, it returns true without
// doing anything. It also serves as a retry when an earlier reset failed.
bool CDX9RenderClass::MsgProc() {
  // The reset below moves the window, which sends the size message again.
  if (m_DeviceState == DS_RESETTING) return true;
  if (!m_hWnd || !IsWindow(m_hWnd)) return false;
  if (m_DeviceState != DS_NONE && m_Windowed) {
    UINT w = 0, h = 0;
    ClientSize(m_hWnd, w, h);
    // Minimised: no buffer of no size; the old ones stay for the restore.
    if (w == 0 || h == 0) return true;
    m_BackBufferWidth = static_cast<int>(w);
    m_BackBufferHeight = static_cast<int>(h);
    // Set around the reset only, so that messages sent from inside it return at the top and
    // BeginScene starts no frame meanwhile.
    m_DeviceState = DS_RESETTING;
    if (FAILED(Resize3DEnvironment())) {
      // BeginScene tries the reset again.
      m_DeviceState = DS_NEEDS_RESET;
      DebugLog("MsgProc: Failed to Resize3DEnvironment");
      return false;
    }
    m_DeviceState = DS_READY;
  }
  return true;
}

bool CDX9RenderClass::OnResize() { return MsgProc(); }

bool CDX9RenderClass::IsReady() { return m_DeviceState == DS_READY; }

// Returns true only when a scene is open. A false return means that this frame should not be
// drawn; the next call checks everything again.
bool CDX9RenderClass::BeginScene() {
  // No frame while a size change is resetting the device.
  if (!m_pd3dDevice || m_DeviceState == DS_RESETTING) return false;
  HRESULT level = m_pd3dDevice->TestCooperativeLevel();
  // A lost device cannot be reset yet, for example while another program owns the screen. Direct3D
  // reports D3DERR_DEVICENOTRESET once it can be.
  if (level == D3DERR_DEVICELOST) return false;
  if (m_DeviceState != DS_READY) {
    // A reset after a resize failed earlier: retry it now rather than waiting for the
    // next size message, which may never come.
    if (m_Windowed) {
      UINT w = 0, h = 0;
      ClientSize(m_hWnd, w, h);
      if (w == 0 || h == 0) return false;  // minimised: nothing to draw into
      m_BackBufferWidth = static_cast<int>(w);
      m_BackBufferHeight = static_cast<int>(h);
      // The desktop's colour depth may have changed since the enumeration. Resize3DEnvironment
      // copies the stored desktop format into the back buffer format, so it has to be fresh.
      if (m_DeviceAdapter < m_Adapters.size() && m_pD3D)
        m_pD3D->GetAdapterDisplayMode(m_Adapters[m_DeviceAdapter].Ordinal,
                                      &m_Adapters[m_DeviceAdapter].DesktopMode);
    }
    if (FAILED(Resize3DEnvironment())) return false;
    m_DeviceState = DS_READY;
  } else if (level == D3DERR_DEVICENOTRESET) {
    if (m_Windowed && m_DeviceAdapter < m_Adapters.size() && m_pD3D)
      m_pD3D->GetAdapterDisplayMode(m_Adapters[m_DeviceAdapter].Ordinal,
                                    &m_Adapters[m_DeviceAdapter].DesktopMode);
    if (FAILED(Resize3DEnvironment())) return false;
  }
  FlushQuads();
  return SUCCEEDED(m_pd3dDevice->BeginScene());
}

void CDX9RenderClass::EndScene() {
  // Must come before the device's EndScene, since Direct3D accepts drawing only between BeginScene
  // and EndScene.
  FlushQuads();
  if (m_pd3dDevice) m_pd3dDevice->EndScene();
}

void CDX9RenderClass::Present(const RECT* source, const RECT* destination) {
  FlushQuads();
  // The picture is taken before Present, while the back buffer still holds the finished frame. The
  // request is cleared before the file is written, so a failed write is not repeated on every
  // later frame.
  if (m_ScreenshotPending) {
    std::string file;
    file.swap(m_ScreenshotFile);
    m_ScreenshotPending = false;
    WriteScreenshot(file.c_str());
  }
  if (m_pd3dDevice) m_pd3dDevice->Present(source, destination, nullptr, nullptr);
}

// A false return can still leave a working window: it says that the wanted mode was not reached,
// not that the device is unusable. When switching from full screen to the window fails, m_Windowed
// stays 1 and later frames retry the window.
bool CDX9RenderClass::SwitchWindowed(int windowed) {
  const int wasWindowed = m_Windowed;
  m_Windowed = windowed;
  if (SUCCEEDED(Resize3DEnvironment())) return true;
  if (wasWindowed && !m_Windowed) {
    // A display that cannot take the mode: back to the window, or every frame would retry
    // the full-screen reset and nothing would be drawn again.
    DebugLog("CDX9RenderClass: full screen failed, back to the window");
    m_Windowed = 1;
    if (FAILED(Resize3DEnvironment())) m_DeviceState = DS_NEEDS_RESET;
  }
  return false;
}

bool CDX9RenderClass::ToggleFullscreen() { return SwitchWindowed(m_Windowed ? 0 : 1); }

// FullScreen takes no part in the search, since the listed modes all carry 0 there; it only
// chooses the direction of the switch. With 0 the given size is not applied, because the window's
// client area decides, and the stored full-screen mode is kept.
bool CDX9RenderClass::SetMode(const tDisplayMode* mode) {
  if (!mode) return false;
  auto found =
      std::find_if(m_DisplayModes.begin(), m_DisplayModes.end(), [&](const tDisplayMode& m) {
        return m.Width == mode->Width && m.Height == mode->Height && m.Format == mode->Format;
      });
  if (found == m_DisplayModes.end()) {
    DebugLog("CDX9RenderClass::SetMode Try to set invalid mode %dx%d,%d",
             static_cast<int>(mode->Width), static_cast<int>(mode->Height),
             static_cast<int>(mode->Format));
    return false;
  }
  if (mode->FullScreen != 0) m_CurrentMode = *mode;
  return SwitchWindowed(mode->FullScreen == 0 ? 1 : 0);
}

bool CDX9RenderClass::IsFullscreen() { return m_Windowed == 0; }

bool CDX9RenderClass::GetVSync() { return m_VSync != 0; }

void CDX9RenderClass::SetVSync(bool on) {
  // The presentation interval is fixed when a device is created or reset, so a change costs a full
  // reset. An unchanged value avoids it. Without a device only the flag is stored, and the next
  // creation uses it.
  if (on == (m_VSync != 0)) return;
  m_VSync = on ? 1 : 0;
  Resize3DEnvironment();
}

int CDX9RenderClass::Width() { return m_BackBufferWidth; }

int CDX9RenderClass::Height() { return m_BackBufferHeight; }

Zor::Graphic::ImageFormat CDX9RenderClass::GetBackBufferFormat() {
  if (!m_pd3dDevice) return Zor::Graphic::IF_UNKNOWN;
  return MapFormat(m_d3dpp.BackBufferFormat);
}

D3DFORMAT CDX9RenderClass::GetDisplayFormat() const {
  if (!m_Windowed) return MapFormat(static_cast<Zor::Graphic::ImageFormat>(m_CurrentMode.Format));
  if (m_DeviceAdapter < m_Adapters.size()) return m_Adapters[m_DeviceAdapter].DesktopMode.Format;
  return D3DFMT_UNKNOWN;
}

void CDX9RenderClass::Clear(bool target, bool zBuffer) {
  if (!m_pd3dDevice) return;
  DWORD flags = 0;
  if (target) flags |= D3DCLEAR_TARGET;
  // Direct3D rejects a clear that names a depth or stencil buffer the device does not have, so
  // both flags depend on the configuration. With the defaults, target and zBuffer together give 1
  // | 2 = 3 and no stencil flag.
  if (m_UseDepthBuffer && zBuffer) flags |= D3DCLEAR_ZBUFFER;
  if (m_MinStencilBits != 0) flags |= D3DCLEAR_STENCIL;
  if (!flags) return;
  // Placed after the early return, so that a call that clears nothing does not split the waiting
  // strip into two draws.
  FlushQuads();
  m_pd3dDevice->Clear(0, nullptr, flags, m_ClearColor, 1.0f, 0);
}

void CDX9RenderClass::EmptyHook(intptr_t) {}

void CDX9RenderClass::ForgetDeviceBindings() {
  // Quads of a device that is going (or being reset) are drawn while it still can.
  FlushQuads();
  for (int i = 0; i < kBoundStages; ++i) {
    m_BoundTexture[i] = nullptr;
    // Unknown is different from a known null: it makes the next SetTexture call the device even
    // when the wanted texture is null.
    m_BoundKnown[i] = false;
  }
}
