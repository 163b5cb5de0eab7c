// CNorvikApp: the main window, its procedure, the console keys and the cursor.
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
}  // namespace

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
      // The window stays until the shutdown sequence destroys it.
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
