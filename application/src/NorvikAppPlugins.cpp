// CNorvikApp: the renderer plug-in with its fall-back list, and the display mode.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "application/NorvikApp.h"
#include "foundation/Log.h"
#include "framework/AppAssets.h"
#include "imaging/ImageData.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

using Zor::Gamebase::NE_FULLSCREEN_TOGGLED;
using Zor::Gamebase::NE_FULLSCREEN_TOGGLING;
using Zor::Gamebase::NE_RENDERER_CHANGED;
using Zor::Graphic::ImageData;

namespace {
const char* const kSetupMessage = "An error occurred. Please rerun the setup.";
const char* const kSetupTitle = "Initialisation Error!";
}  // namespace

bool CNorvikApp::LoadRenderer(const char* dllName) {
  Zor::IEnvironment* registry = GetRegistry();
  if (m_Renderer) {
    registry->RemoveService("Renderer");
    m_Renderer->Release();
    // Its vertex buffers and textures are gone: their holders must not hand them to the
    // next renderer.
    AppAssets::RendererDropped();
  }
  m_Renderer = nullptr;
  // The font belongs to the renderer's list, which goes with its DLL.
  m_ConsoleFont = nullptr;
  if (m_RendererDll) FreeLibrary(m_RendererDll);
  m_RendererDll = nullptr;

  if (!dllName) {
    SendFrameworkEvent(NE_RENDERER_CHANGED);
    return false;
  }
  HMODULE dll = nullptr;
  if (auto* renderer = static_cast<XRenderer*>(LoadPluginOfKind(dllName, PLUGIN_RENDERER, dll))) {
    m_Renderer = renderer;
    m_RendererDll = dll;
    registry->SetService("Renderer", renderer);
  }
  SendFrameworkEvent(NE_RENDERER_CHANGED);
  if (m_Renderer) m_Frame.Send(1, m_Renderer->Width(), m_Renderer->Height(), 0);
  return m_Renderer != nullptr;
}

bool CNorvikApp::StartRenderer() {
  if (!m_Renderer) return false;
  const int depth = ImageData::DepthFromFormat(static_cast<uint32_t>(m_Frame.Format));
  const bool started = InitializeRenderer(depth);
  if (!started) {
    DebugError("RenderClass Initialize failed");
    return false;
  }
  m_Frame.Width = m_Renderer->Width();
  m_Frame.Height = m_Renderer->Height();
  if (m_GUI) m_GUI->SetSize(m_Frame.Width, m_Frame.Height);
  return true;
}

bool CNorvikApp::InitPlugins() {
  if (m_Frame.Width == 0 || !IsUsableDisplayMode(m_Frame.Width, m_Frame.Height, m_Frame.Format)) {
    // A damaged mode would fail every renderer on every start, and the file that holds it
    // is only rewritten after a successful one.
    if (m_Frame.Width != 0)
      DebugWarning("NorvikApp: display mode %dx%d format %d is unusable, using 640x480",
                   m_Frame.Width, m_Frame.Height, m_Frame.Format);
    m_Frame.Width = 640;
    m_Frame.Height = 480;
    m_Frame.Format = Zor::Graphic::IF_R5G6B5;
    m_Frame.FullScreen = false;
  }
  Framework::InitPlugins();
  if (m_RendererName.empty()) m_RendererName = DefaultRenderer;
  std::vector<std::string> fallback;
  for (const char* name : {"Marrowby.dll", "Pentarch.dll", "Quillet.dll"})
    if (m_RendererName != name) fallback.push_back(name);

  for (;;) {
    LoadRenderer(m_RendererName.c_str());
    if (m_Renderer) {
      if (!m_Input || !m_Sound) {
        MessageBoxA(m_Frame.Window, kSetupMessage, kSetupTitle, MB_OK);
        return false;
      }
      if (StartRenderer()) return true;
      if (fallback.empty()) {
        DebugError("-no fallback left");
        return false;
      }
    } else if (fallback.empty()) {
      DebugError("-no fallback left");
      MessageBoxA(m_Frame.Window, kSetupMessage, kSetupTitle, MB_OK);
      return false;
    }
    // The name that finally works is the one saved with the configuration.
    m_RendererName = fallback.front();
    fallback.erase(fallback.begin());
  }
}

void CNorvikApp::OnRendererSwitched(XRenderer*) {}

void CNorvikApp::ExitPlugins() {
  if (m_Renderer) {
    m_Renderer->Release();
    AppAssets::RendererDropped();
    GetRegistry()->RemoveService("Renderer");
    m_Renderer = nullptr;
    m_ConsoleFont = nullptr;
  }
  if (m_RendererDll) FreeLibrary(m_RendererDll);
  m_RendererDll = nullptr;
  Framework::ExitPlugins();
}

bool CNorvikApp::SwitchRenderer(const std::string& dllName) {
  if (!IsPlainFileName(dllName)) {
    DebugError(
        "NorvikApp: SwitchRenderer \"%s\" refused: only file names in the application folder are "
        "loaded",
        dllName.c_str());
    Print("SwitchRenderer refused: %s", dllName.c_str());
    return false;
  }
  // The renderer drawing now, by its file name: the first to try when the new one fails.
  std::string previous;
  if (m_RendererDll) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(m_RendererDll, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      previous = path;
      const size_t slash = previous.find_last_of("\\/");
      if (slash != std::string::npos) previous.erase(0, slash + 1);
    }
  }
  // Whatever the old renderer made dies with its DLL: its assets go first, and the new
  // renderer is started at once so that it builds them again and the GUI takes its fonts
  // and sections anew.
  m_ConsoleFont = nullptr;
  if (m_GUI) m_GUI->ForgetRenderer();
  if (m_Renderer) m_Renderer->ReleaseAssets();
  const bool switched = LoadRenderer(dllName.c_str()) && StartRenderer();
  std::string drawing = switched ? dllName : std::string();
  if (!switched) {
    // The old DLL is already gone: without another renderer no frame would be drawn until
    // a good name is typed. The one before comes back, else the next of the start-up list.
    std::vector<std::string> candidates;
    for (const std::string& name : {previous, m_RendererName, std::string(DefaultRenderer),
                                    std::string("Pentarch.dll"), std::string("Quillet.dll")}) {
      if (name.empty() || _stricmp(name.c_str(), dllName.c_str()) == 0) continue;
      if (std::none_of(candidates.begin(), candidates.end(),
                       [&](const std::string& c) { return _stricmp(c.c_str(), name.c_str()) == 0; }))
        candidates.push_back(name);
    }
    for (const std::string& name : candidates) {
      if (LoadRenderer(name.c_str()) && StartRenderer()) {
        drawing = name;
        break;
      }
    }
    if (drawing.empty()) LoadRenderer(nullptr);
  }
  if (!drawing.empty()) {
    // The game-side assets hold the new renderer's objects again, and the game puts its
    // own states on the renderer, before the next frame is drawn.
    SetupLoadedAssets();
    OnRendererSwitched(m_Renderer);
  }
  if (switched) {
    DebugLog("NorvikApp: renderer %s started", dllName.c_str());
    Print("Renderer %s started", dllName.c_str());
  } else if (!drawing.empty()) {
    DebugWarning("NorvikApp: SwitchRenderer %s failed, renderer %s drawing again", dllName.c_str(),
                 drawing.c_str());
    Print("Renderer %s failed, %s drawing", dllName.c_str(), drawing.c_str());
  } else {
    DebugError("NorvikApp: SwitchRenderer %s failed, and no other renderer starts", dllName.c_str());
    Print("Renderer %s failed, no renderer left", dllName.c_str());
  }
  DebugLog("NorvikApp: SwitchRenderer %s %s", dllName.c_str(), switched ? "done" : "failed");
  return switched;
}

void CNorvikApp::ClientAreaToScreenCentre(int width, int height, DWORD style, bool menu,
                                          DWORD exStyle, RECT& out) const {
  RECT area = {0, 0, width, height};
  AdjustWindowRectEx(&area, style, menu ? TRUE : FALSE, exStyle);
  const int windowWidth = area.right - area.left;
  const int windowHeight = area.bottom - area.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - windowWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - windowHeight) / 2;
  out = {x, y, x + windowWidth, y + windowHeight};
}

void CNorvikApp::SetDisplayMode(int width, int height, int depth) {
  if (m_Renderer && m_Renderer->IsFullscreen()) {
    tDisplayMode mode = {};
    mode.Width = static_cast<uint32_t>(width);
    mode.Height = static_cast<uint32_t>(height);
    mode.Format = depth >= 1 && depth <= 32 ? ImageData::FormatFromDepth(depth) : 0;
    mode.FullScreen = 1;
    m_Renderer->SetMode(&mode);
  } else if (HWND window = m_Frame.Window) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    RECT wanted;
    WindowRectOnScreen(width, height, style, GetMenu(window) != nullptr, exStyle, wanted);
    RECT current;
    GetWindowRect(window, &current);
    if (!EqualRect(&current, &wanted))
      SetWindowPos(window, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                   wanted.bottom - wanted.top, 0);
  }
  m_Frame.Width = width;
  m_Frame.Height = height;
  if (m_GUI) m_GUI->SetSize(width, height);
}

tDisplayMode CNorvikApp::NearestFullScreenMode(int width, int height, uint32_t format) const {
  tDisplayMode nearest = {};
  nearest.Format = format;
  nearest.FullScreen = 1;
  std::vector<tDisplayMode> modes;
  if (m_Renderer) {
    const int count = m_Renderer->GetDisplayModeCount();
    if (count > 0 && count < 65536) {
      modes.resize(static_cast<size_t>(count));
      if (!m_Renderer->GetDisplayModes(modes.data(), count * static_cast<int>(sizeof(tDisplayMode))))
        modes.clear();
    }
  }
  // The window's own format where the renderer lists it, else any.
  const bool formatListed = std::any_of(modes.begin(), modes.end(),
                                        [&](const tDisplayMode& m) { return m.Format == format; });
  int64_t best = -1;
  for (const tDisplayMode& m : modes) {
    if (m.Width == 0 || m.Height == 0 || (formatListed && m.Format != format)) continue;
    // Nearest in both sides; of two as near, the larger (nothing of the picture is lost).
    const int64_t distance = std::llabs(int64_t(m.Width) - width) + std::llabs(int64_t(m.Height) - height);
    const bool larger = int64_t(m.Width) * m.Height > int64_t(nearest.Width) * nearest.Height;
    if (best < 0 || distance < best || (distance == best && larger)) {
      best = distance;
      nearest.Width = m.Width;
      nearest.Height = m.Height;
      nearest.Format = m.Format;
    }
  }
  if (best < 0) {
    // No list: the desktop's own size.
    nearest.Width = static_cast<uint32_t>(std::max(0, GetSystemMetrics(SM_CXSCREEN)));
    nearest.Height = static_cast<uint32_t>(std::max(0, GetSystemMetrics(SM_CYSCREEN)));
  }
  return nearest;
}

bool CNorvikApp::ToggleFullscreen() {
  if (!m_Renderer) return m_Frame.FullScreen;
  SendFrameworkEvent(NE_FULLSCREEN_TOGGLING);
  const bool toFullScreen = !m_Renderer->IsFullscreen();
  const int width = m_Renderer->Width(), height = m_Renderer->Height();
  const uint32_t format = m_Renderer->GetBackBufferFormat();
  tDisplayMode mode = {};
  if (toFullScreen) {
    // The window can have any size, full screen only a mode the display offers.
    mode = NearestFullScreenMode(width, height, format);
  } else {
    mode.Width = static_cast<uint32_t>(width);
    mode.Height = static_cast<uint32_t>(height);
    mode.Format = format;
    mode.FullScreen = 0;
  }
  // Back in the window, the size it had before full screen.
  const bool kept = !toFullScreen && m_WindowedWidth > 0 && m_WindowedHeight > 0;
  DebugLog("NorvikApp: switching to %s at %dx%d", toFullScreen ? "full screen" : "the window",
           kept ? m_WindowedWidth : static_cast<int>(mode.Width),
           kept ? m_WindowedHeight : static_cast<int>(mode.Height));
  if (m_Renderer->SetMode(&mode)) {
    if (toFullScreen && m_Renderer->IsFullscreen()) {
      // The window's size comes back with the window.
      m_WindowedWidth = width;
      m_WindowedHeight = height;
    }
    if (!m_Renderer->IsFullscreen()) {
      // Sizes the window (its size message resets the device to it), the frame and the GUI.
      const bool back = m_WindowedWidth > 0 && m_WindowedHeight > 0;
      SetDisplayMode(back ? m_WindowedWidth : static_cast<int>(mode.Width),
                     back ? m_WindowedHeight : static_cast<int>(mode.Height),
                     ImageData::DepthFromFormat(mode.Format));
      m_WindowedWidth = m_WindowedHeight = 0;
    } else if (TakeRendererSize() && m_GUI) {
      m_GUI->SetSize(m_Frame.Width, m_Frame.Height);
    }
    SendFrameworkEvent(NE_FULLSCREEN_TOGGLED);
  }
  m_Frame.FullScreen = m_Renderer->IsFullscreen();
  DebugLog("NorvikApp: %s after the switch, %dx%d", m_Frame.FullScreen ? "full screen" : "in a window",
           m_Frame.Width, m_Frame.Height);
  return m_Frame.FullScreen;
}
