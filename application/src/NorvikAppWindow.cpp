// CNorvikApp: the main window, its procedure, the console keys and the cursor.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application/NorvikApp.h"
#include "foundation/Log.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"

using Zor::Gamebase::NE_CONSOLE_COMMAND;
using Zor::Gamebase::NE_DISPLAY_CHANGED;

namespace {
const char* const kWindowTitle = "Kestrun";
// WS_VISIBLE | WS_CAPTION | WS_SYSMENU.
const DWORD kWindowStyle = 0x10C80000;
const int kStartWidth = 800;
const int kStartHeight = 600;

// Far more than any "[set]key=value" line.
const size_t kMaxCopyDataText = 64 * 1024;
// The smallest client area the window takes: below it the menus' text cannot be read.
const int kMinClientWidth = 480;
const int kMinClientHeight = 360;

bool IsEmptyRect(const RECT& rect) { return rect.right == rect.left || rect.bottom == rect.top; }

// The desktop minus the task bar; the screen where the system gives none.
RECT WorkArea() {
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT work;
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && !IsEmptyRect(work)) area = work;
  return area;
}

// The frame the window adds around its client area.
SIZE FrameSize(DWORD style, bool menu, DWORD exStyle) {
  RECT area = {0, 0, 0, 0};
  AdjustWindowRectEx(&area, style, menu ? TRUE : FALSE, exStyle);
  return SIZE{area.right - area.left, area.bottom - area.top};
}

// Named after the window class: every program of the class keeps its settings in the same
// per-user file. "Local\" keeps it to the session.
HANDLE s_InstanceMutex = nullptr;
}  // namespace

bool CNorvikApp::ClaimSingleInstance(const char* windowClass) {
  const std::string name = std::string("Local\\") + windowClass + ".Running";
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
    s_InstanceMutex = mutex;
    return true;
  }
  if (mutex) CloseHandle(mutex);
  // The copy that runs keeps the settings; this one only brings it to the front.
  HWND running = FindWindowA(windowClass, nullptr);
  if (running) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
  }
  DebugLog("NorvikApp: already running%s, this start ends",
           running ? ", its window brought to the front" : "");
  return false;
}

void CNorvikApp::ReleaseSingleInstance() {
  if (s_InstanceMutex) CloseHandle(s_InstanceMutex);
  s_InstanceMutex = nullptr;
}

bool CNorvikApp::ClientFitsWorkArea(int width, int height, DWORD style, bool menu,
                                    DWORD exStyle) const {
  const RECT work = WorkArea();
  const SIZE frame = FrameSize(style, menu, exStyle);
  return width + frame.cx <= work.right - work.left && height + frame.cy <= work.bottom - work.top;
}

void CNorvikApp::WindowRectOnScreen(int& width, int& height, DWORD style, bool menu,
                                    DWORD exStyle, RECT& out) const {
  const RECT work = WorkArea();
  if (!ClientFitsWorkArea(width, height, style, menu, exStyle)) {
    // A size saved on a larger screen: the largest 4:3 picture the work area holds, not a
    // window whose title bar is off the screen.
    const SIZE frame = FrameSize(style, menu, exStyle);
    int w = std::min(width, static_cast<int>(work.right - work.left - frame.cx));
    int h = std::min(height, static_cast<int>(work.bottom - work.top - frame.cy));
    if (w * 3 > h * 4)
      w = h * 4 / 3;
    else
      h = w * 3 / 4;
    width = std::max(w, kMinClientWidth);
    height = std::max(h, kMinClientHeight);
  }
  ClientAreaToScreenCentre(width, height, style, menu, exStyle, out);
  // Centred on the screen, but never under the task bar or off the work area's top left.
  const int dx = std::max(static_cast<int>(work.left - out.left),
                          std::min(0, static_cast<int>(work.right - out.right)));
  const int dy = std::max(static_cast<int>(work.top - out.top),
                          std::min(0, static_cast<int>(work.bottom - out.bottom)));
  OffsetRect(&out, dx, dy);
}

bool CNorvikApp::InitializeRenderer(int depth) {
  // The saved size is the window's, also when the game ended in full screen: full screen
  // takes the mode nearest it, as Alt+Enter does.
  const int wantedWidth = m_Frame.Width, wantedHeight = m_Frame.Height;
  int width = wantedWidth, height = wantedHeight;
  if (m_Frame.FullScreen && m_WindowedWidth > 0 && m_WindowedHeight > 0) {
    // A renderer replaced in full screen: the window the player left comes back with it.
    width = m_WindowedWidth;
    height = m_WindowedHeight;
  } else if ((m_Frame.FullScreen || m_SavedFullScreen) && m_Frame.Window &&
             !ClientFitsWorkArea(width, height,
                                 static_cast<DWORD>(GetWindowLongA(m_Frame.Window, GWL_STYLE)),
                                 GetMenu(m_Frame.Window) != nullptr,
                                 static_cast<DWORD>(GetWindowLongA(m_Frame.Window, GWL_EXSTYLE)))) {
    // An older file saved the full-screen mode there, which is no window size.
    width = kStartWidth;
    height = kStartHeight;
  }
  m_SavedFullScreen = false;
  m_WindowedWidth = m_WindowedHeight = 0;
  SetDisplayMode(width, height, depth);
  const int windowWidth = m_Frame.Width, windowHeight = m_Frame.Height;
  if (m_Frame.FullScreen) {
    if (m_Renderer->Initialize(wantedWidth, wantedHeight, depth, m_Frame.Window, true,
                               GetRegistry())) {
      m_WindowedWidth = windowWidth;
      m_WindowedHeight = windowHeight;
      return true;
    }
    // Only a started renderer lists its modes: the window comes first, full screen after it.
    DebugWarning(
        "NorvikApp: full-screen start at %dx%d failed, starting in a window at %dx%d to switch "
        "to the listed mode nearest it",
        wantedWidth, wantedHeight, windowWidth, windowHeight);
  }
  if (!m_Renderer->Initialize(windowWidth, windowHeight, depth, m_Frame.Window, false,
                              GetRegistry())) {
    if (m_Frame.FullScreen)
      DebugWarning("NorvikApp: the start in a window at %dx%d failed too", windowWidth,
                   windowHeight);
    m_Frame.FullScreen = false;
    return false;
  }
  if (!m_Frame.FullScreen) return true;
  tDisplayMode mode =
      NearestFullScreenMode(wantedWidth, wantedHeight, m_Renderer->GetBackBufferFormat());
  if (!mode.Width || !mode.Height) {
    DebugWarning("NorvikApp: no full-screen mode near %dx%d, going on in a window at %dx%d",
                 wantedWidth, wantedHeight, windowWidth, windowHeight);
  } else if (m_Renderer->SetMode(&mode) && m_Renderer->IsFullscreen()) {
    m_WindowedWidth = windowWidth;
    m_WindowedHeight = windowHeight;
    DebugLog("NorvikApp: full screen at %ux%u, the mode nearest %dx%d", mode.Width, mode.Height,
             wantedWidth, wantedHeight);
    return true;
  } else {
    DebugWarning(
        "NorvikApp: full screen at %ux%u, the mode nearest %dx%d, failed too, going on in a "
        "window at %dx%d",
        mode.Width, mode.Height, wantedWidth, wantedHeight, windowWidth, windowHeight);
  }
  // The window always works, and is what gets saved.
  m_Frame.FullScreen = false;
  return true;
}

bool CNorvikApp::CreateAppWindow() {
  CNorvikApp* app = GetApp();
  if (!app) return false;
  app->m_IconId = 106;
  app->m_LoadingBitmapId = 0;
  HINSTANCE instance = app->m_Window.GetInstance();

  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &CNorvikApp::WndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(app->m_IconId));
  windowClass.hCursor = app->m_Window.GetCursor();
  windowClass.lpszClassName = app->m_WindowClassName.c_str();
  if (!RegisterClassA(&windowClass)) {
    DebugError("NorvikApp: window class %s not registered (error %lu)",
               app->m_WindowClassName.c_str(), GetLastError());
    return false;
  }

  RECT area;
  app->ClientAreaToScreenCentre(kStartWidth, kStartHeight, kWindowStyle, false, WS_EX_WINDOWEDGE,
                                area);
  app->m_Frame.Width = kStartWidth;
  app->m_Frame.Height = kStartHeight;
  HWND window = CreateWindowExA(0, app->m_WindowClassName.c_str(), kWindowTitle, kWindowStyle,
                                area.left, area.top, area.right - area.left,
                                area.bottom - area.top, nullptr, app->m_Window.GetMenu(),
                                instance, app);
  if (window)
    app->m_Window.GetSubclassManager().AddHandler("MainApp", app, &CNorvikApp::MainAppHandler);
  else
    app->m_Window.DestroyMenu();
  app->m_Window.SetHWND(window);
  // The window shows from here on, and loading the asset project takes a while.
  if (window) app->PaintLoadingScreen();
  app->LoadAssets();
  app->SetupLoadedAssets();
  return window != nullptr;
}

LRESULT CALLBACK CNorvikApp::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    s_WindowApp = create ? static_cast<CNorvikApp*>(create->lpCreateParams) : nullptr;
    if (s_WindowApp) s_WindowApp->m_Frame.Window = window;
  }
  CNorvikApp* app = s_WindowApp;
  // Messages that come before WM_NCCREATE, or for another window of the class, are not
  // the application's.
  if (!app || app->m_Frame.Window != window) return DefWindowProcA(window, message, wParam, lParam);
  SubclassManager& chain = app->m_Window.GetSubclassManager();
  if (chain.IsEmpty()) return app->WindowProc(message, wParam, lParam);
  return chain.CallFirst(window, message, wParam, lParam);
}

LRESULT CNorvikApp::MainAppHandler(void* object, HWND, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  return static_cast<CNorvikApp*>(object)->WindowProc(message, wParam, lParam);
}

LRESULT CNorvikApp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = m_Frame.Window;
  switch (message) {
    case WM_DESTROY:
      ExitInstance();
      RemoveListener(static_cast<EventListener<Zor::Gamebase::tNorvikEvent>*>(this));
      PostQuitMessage(0);
      return 0;

    case WM_SIZE:
    case WM_EXITSIZEMOVE:
      if (message == WM_SIZE) SetMinimised(wParam == SIZE_MINIMIZED);
      // A minimised window has nothing to draw into: the device keeps its buffers, the
      // mode kept (and saved) stays the last usable one and the GUI keeps its size, all
      // for the restore.
      if (m_Renderer && !m_Minimised) {
        m_Renderer->OnResize();
        // Made again on demand; the old one goes back to the renderer, not just forgotten.
        DropConsoleFont();
        if (TakeRendererSize()) {
          // The GUI takes the new target size before it hears of the new frame.
          if (m_GUI) m_GUI->SetSize(m_Frame.Width, m_Frame.Height);
          m_Frame.Send(1, m_Frame.Width, m_Frame.Height, 0);
        }
        SendFrameworkEvent(NE_DISPLAY_CHANGED);
      }
      break;

    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        RECT least = {0, 0, kMinClientWidth, kMinClientHeight};
        AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                           GetMenu(window) != nullptr,
                           static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
        info->ptMinTrackSize.x = least.right - least.left;
        info->ptMinTrackSize.y = least.bottom - least.top;
      }
      return 0;

    case WM_ACTIVATE: {
      m_Active = LOWORD(wParam) != WA_INACTIVE;
      DebugLog("NorvikApp: %s%s", m_Active ? "active" : "inactive",
               HIWORD(wParam) ? " (minimised)" : "");
      if (!IsEmptyRect(m_ClipRect)) {
        if (m_Active)
          ClipCursorToWindow({0, 0, m_ClipRect.right - m_ClipRect.left,
                              m_ClipRect.bottom - m_ClipRect.top});
        else
          ClipCursor(nullptr);
      }
      if (m_GUI) {
        if (m_Active)
          m_GUI->ActivateAll();
        else
          m_GUI->DeactivateAll();
      }
      break;
    }

    case WM_PAINT:
      if (m_Renderer) {
        if (!m_Minimised && m_Renderer->BeginScene()) PaintFrame();
        ValidateRect(window, nullptr);
        break;
      }
      if (m_ConsoleOpen) {
        DrawConsole();
        ValidateRect(window, nullptr);
        break;
      } else {
        // Until the renderer draws its first frame the loading screen stays: the first
        // WM_PAINT comes after the start-up painted it.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        PaintLoadingScreen();
        EndPaint(window, &paint);
        return 0;
      }

    case WM_CLOSE:
      // The window stays until the shutdown sequence destroys it; a state may keep it open
      // (unsaved work in the editor).
      if (m_GUI && !m_GUI->AllowClose()) return 0;
      RequestQuit(0);
      return 0;

    case WM_ERASEBKGND:
      if (m_Renderer) return 1;
      break;

    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(m_CursorShown && !m_SoftwareCursor ? m_Window.GetCursor() : nullptr);
        return 1;
      }
      break;

    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (copy && copy->lpData && copy->cbData) ApplyCopyData(copy->lpData, copy->cbData);
      return 1;
    }

    case WM_GETICON:
      return 0;

    case WM_KEYDOWN:
      if (wParam == VK_F11) {
        ToggleConsole();
        if (!m_Renderer) m_Window.Invalidate();
      }
      break;

    case WM_CHAR:
      if (m_ConsoleOpen) {
        if (wParam == 13) {
          const std::string line = m_ConsoleLine;
          SendFrameworkEvent(NE_CONSOLE_COMMAND, line);
          m_ConsoleLine.clear();
        } else if (wParam == 8) {
          if (!m_ConsoleLine.empty()) m_ConsoleLine.pop_back();
        } else if (wParam >= 32) {
          m_ConsoleLine += static_cast<char>(wParam);
        }
        if (!m_Renderer) InvalidateRect(window, nullptr, FALSE);
      }
      break;

    case WM_SYSCHAR:
      if (wParam == 13 && m_Renderer) {
        ToggleFullscreen();
        if (!IsEmptyRect(m_ClipRect))
          ClipCursorToWindow({0, 0, m_ClipRect.right - m_ClipRect.left,
                              m_ClipRect.bottom - m_ClipRect.top});
        return 0;
      }
      break;

    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool CNorvikApp::ApplyCopyData(const void* data, size_t size) {
  if (!data || size == 0) return false;
  // Exactly the bytes sent: the sender's terminating zero, when there is one, ends the text,
  // and nothing past size is read. Only the text is copied, and a setting line is short:
  // a huge message is refused before anything of it is allocated.
  const auto* bytes = static_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
  if (length > kMaxCopyDataText) {
    DebugWarning("NorvikApp: WM_COPYDATA text of %llu bytes ignored",
                 static_cast<unsigned long long>(length));
    return false;
  }
  const std::string text(bytes, length);
  if (text.compare(0, 5, "[set]") != 0) return false;
  const size_t equals = text.find('=', 5);
  if (equals == std::string::npos) return false;
  Set(text.substr(5, equals - 5), text.substr(equals + 1));
  if (m_Frame.Window) InvalidateRect(m_Frame.Window, nullptr, FALSE);
  return true;
}

void CNorvikApp::SetMinimised(bool minimised) {
  if (minimised == m_Minimised) return;
  m_Minimised = minimised;
  // The main loop waits for messages meanwhile, as it does while the window is inactive.
  DebugLog("NorvikApp: %s after %d passes, %d frames",
           minimised ? "minimised, drawing stops" : "restored", m_Passes, m_FramesDrawn);
}

bool CNorvikApp::TakeRendererSize() {
  if (!m_Renderer) return false;
  const int width = m_Renderer->Width();
  const int height = m_Renderer->Height();
  if (width <= 0 || height <= 0) return false;
  m_Frame.Width = width;
  m_Frame.Height = height;
  return true;
}

void CNorvikApp::DropConsoleFont() {
  if (m_ConsoleFont && m_Renderer) m_Renderer->DestroyFont(m_ConsoleFont);
  m_ConsoleFont = nullptr;
}

void CNorvikApp::ToggleConsole() {
  m_ConsoleOpen = !m_ConsoleOpen;
  DebugLog("NorvikApp: console %s", m_ConsoleOpen ? "open" : "closed");
  if (m_ConsoleOpen) {
    // Keys now reach the console as character messages.
    if (m_Input) m_Input->Release();
    if (!m_Renderer) m_Window.Invalidate();
  } else if (m_Input) {
    m_Input->Initialize(GetRegistry());
  }
}

void CNorvikApp::DrawCursor(const POINT& position) {
  if (!m_CursorShown || !m_SoftwareCursor || !m_Renderer) return;
  if (const XTexture* texture = m_CursorSection.Texture) {
    const uint32_t format = texture->Format;
    if (format == 2 || format == 7 || format == 8 || format == 9)
      m_Renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  }
  m_Renderer->RenderSection2d(position.x - m_CursorHotX, position.y - m_CursorHotY,
                              &m_CursorSection, m_CursorColour, m_CursorSection.Width,
                              m_CursorSection.Height, static_cast<int>(m_CursorSection.Flags), 0);
}

void CNorvikApp::ClipCursorToWindow(RECT clientRect) {
  m_ClipRect = clientRect;
  if (IsEmptyRect(clientRect)) {
    ClipCursor(nullptr);
    return;
  }
  POINT origin = {0, 0};
  if (m_Frame.Window) ClientToScreen(m_Frame.Window, &origin);
  OffsetRect(&m_ClipRect, origin.x, origin.y);
  ClipCursor(&m_ClipRect);
}
