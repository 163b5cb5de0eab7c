// CNorvikApp: construction, the run operation, the main loop, the frame and the shutdown.
#include "application/NorvikApp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "GDITextScreen.h"
#include "application/AppGUI.h"
#include "foundation/Clock.h"
#include "foundation/Environment.h"
#include "foundation/EventQueue.h"
#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtil.h"
#include "framework/AppAssets.h"
#include "imaging/ImageFormatManager.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XMusic.h"
#include "interfaces/XRenderer.h"

using Zor::Gamebase::IAppGUI;
using Zor::Gamebase::tNorvikEvent;

// Carries the application from service registration through the main loop to the destruction of
// its window. Run reads the command line and configuration, calls InitInstance and enters
// MainLoop, which handles window messages, fixed steps, updates and drawing in turn. RequestQuit
// only sets a flag; the loop sees it and runs Shutdown, which writes the configuration before the
// window goes. State requests arrive as global events and are forwarded to m_GUI, which can be
// null and is tested before use.
CNorvikApp* CNorvikApp::s_App = nullptr;
CNorvikApp* CNorvikApp::s_WindowApp = nullptr;
// Shared by the whole process and replaced through SetMessageSource, where null brings GetMessageA
// back. PeekMessageA is called directly and does not go through it.
CNorvikApp::MessageSource CNorvikApp::s_GetMessage = &GetMessageA;

namespace {

// The order is fixed: OnGlobalEvent casts indexes 0 to 3 to eStateRequest and treats index 4 as
// the quit request.
const char* const kAppEvents[5] = {"App.ChangeState", "App.PushState", "App.PopState",
                                   "App.PopAnyState", "App.ShutDown"};

void RemoveOwnService(const char* name, Zor::IService* service) {
  auto* registry = Zor::Service::Environment::Instance();
  // A service that someone else has since registered under the same name stays in place.
  if (registry->GetService(name) == service) registry->RemoveService(name);
}

// Only spaces and tabs are cut, line breaks stay; a text of blanks alone becomes empty.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

CNorvikApp::CNorvikApp() : m_AppGUI(std::make_unique<CAppGUI>()) {
  m_WindowClassName = "NorvikWndClass";
  m_CursorSection.UpdateUV();

  Zor::Service::Environment* registry = Zor::Service::Environment::Instance();
  registry->AddListener(EnvironmentCallback(this, &CNorvikApp::OnEnvironmentEvent));
  registry->SetService("GlobalRegistry", static_cast<LocalRegistry*>(this));
  registry->SetService("GlobalQueue", static_cast<IEventQueue*>(EventQueue::Instance()));
  registry->SetService("ImageLoader", ImageFormatManager::Instance());
  registry->SetService("Logger", &m_Logger);
  registry->SetService("WindowFrame", m_Frame.ServicePart());

  EventQueue* queue = EventQueue::Instance();
  for (int i = 0; i < 5; ++i) m_EventIds[i] = queue->RegisterEvent(kAppEvents[i]);
  s_App = this;
  SetGUI(m_AppGUI.get());
  // Comes after the event ids are stored and the GUI is attached, since OnGlobalEvent compares
  // against the ids and forwards to the GUI.
  queue->AddGlobalListener(this);
}

CNorvikApp::~CNorvikApp() {
  // m_AppGUI is destroyed after this body. Detaching first clears its application pointer, so its
  // destructor does not call back into an object half destroyed.
  if (m_GUI) m_GUI->Detach(this);
  m_GUI = nullptr;
  EventQueue* queue = EventQueue::Instance();
  // The queue outlives the application; a listener left in it would dangle.
  queue->RemoveGlobalListener(this);
  for (int id : m_EventIds)
    if (id > 0) queue->UnregisterEvent(id);
  RemoveOwnService("GlobalRegistry", static_cast<LocalRegistry*>(this));
  RemoveOwnService("GlobalQueue", static_cast<IEventQueue*>(queue));
  RemoveOwnService("ImageLoader", ImageFormatManager::Instance());
  RemoveOwnService("SubclassManager", &m_Window.GetSubclassManager());
  RemoveOwnService("Logger", &m_Logger);
  RemoveOwnService("WindowFrame", m_Frame.ServicePart());
  Zor::Service::Environment::Instance()->RemoveListener(
      EnvironmentCallback(this, &CNorvikApp::OnEnvironmentEvent));
  // Cleared only while they still point here, so another application that has taken the place
  // keeps it.
  if (s_WindowApp == this) s_WindowApp = nullptr;
  if (s_App == this) s_App = nullptr;
}

CNorvikApp* CNorvikApp::GetApp() { return s_App; }

bool CNorvikApp::InitInstance() { return true; }

void CNorvikApp::ExitInstance() {}

void CNorvikApp::FixedStep() {}

void CNorvikApp::DeactivateStates() {
  if (m_GUI) m_GUI->DeactivateAll();
}

void CNorvikApp::ActivateStates() {
  if (m_GUI) m_GUI->ActivateAll();
}

void CNorvikApp::SetGUI(IAppGUI* gui) {
  // Setting the same GUI again is a no-op; otherwise the old one would be detached and lose its
  // pictures. The pointer does not own: the default GUI belongs to m_AppGUI.
  if (m_GUI == gui) return;
  if (m_GUI) m_GUI->Detach(this);
  m_GUI = gui;
  if (m_GUI) m_GUI->Attach(this);
}

// The current pass of the main loop still finishes its work, and with several calls the last exit
// code wins.
void CNorvikApp::RequestQuit(int exitCode) {
  m_ExitCode = exitCode;
  m_Quit = true;
}

void CNorvikApp::SetupLoadedAssets() {
  AppAssets::SetupLoadedAssets(
      m_TextDatabase, m_TextTable,
      [this](Zor::Strings::XMLElement& group, Zor::Database::Table* table) {
        if (m_GUI) m_GUI->InitLoader(group, table);
      });
}

void CNorvikApp::UpdateTilesetAnimations(float elapsedSeconds) {
  AppAssets::UpdateTilesetAnimations(m_Animations, elapsedSeconds);
}

void CNorvikApp::OnEnvironmentEvent(int event, const char* name, const char* text,
                                    Zor::IService*) {
  AppAssets::tGuiSkin skin;
  // Without a GUI both callbacks stay empty, so the lambdas never run with a null m_GUI from this
  // point.
  if (m_GUI) {
    skin.SetDefaultFont = [this](XFont* font) { m_GUI->SetDefaultFont(font); };
    skin.SetDefaultEdgeSection = [this](int index, const XTextureSection& section) {
      m_GUI->SetDefaultEdgeSection(index, section);
    };
  }
  AppAssets::OnEnvironmentEvent(event, name, text, skin);
}

void CNorvikApp::ApplyLogSwitches() {
  // Splits at commas and skips empty names: "Net,,Gui" applies to Net and Gui. At the last name
  // comma equals the size, so start passes it and the loop ends.
  auto forEachChannel = [](const std::string& list, auto apply) {
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string channel = list.substr(start, comma - start);
      if (!channel.empty()) apply(channel);
      start = comma + 1;
    }
  };
  for (const std::string& argument : m_Arguments) {
    // "/logtofile:" does not match here, as its fifth character is 't' and not ':'. Both switches
    // are case-sensitive.
    if (argument.compare(0, 5, "/log:") == 0) {
      forEachChannel(argument.substr(5), [this](const std::string& channel) {
        m_Logger.SetLogToWindow(channel.c_str(), true);
      });
    } else if (argument.compare(0, 11, "/logtofile:") == 0) {
      forEachChannel(argument.substr(11), [this](const std::string& channel) {
        m_Logger.SetLogToWindow(channel.c_str(), true);
        m_Logger.SetLogToFile(channel.c_str(), true);
      });
    }
  }
}

int CNorvikApp::Run() {
  ParseCommandLine();
  std::string configFile;
  UserPath(configFile, ConfigFileName);
  ReadConfigFile(configFile);
  // Keeps the mode as the configuration gave it, before anything later in the run changes m_Frame.
  m_SavedFullScreen = m_Frame.FullScreen;
  ApplyLogSwitches();
  ShowLoadingScreen();
  Print("NorvikApp Trevane 1.0 InitInstance done");
  AddListener(static_cast<EventListener<tNorvikEvent>*>(this));

  m_StartFailed = false;
  if (!InitInstance()) {
    m_StartFailed = true;
    // Assets are released before the renderer, input, sound and music are replaced by null.
    // MainLoop and Shutdown do not run on this path, so no configuration is written.
    ReleaseAssets();
    LoadRenderer(nullptr);
    LoadInput(nullptr);
    LoadSound(nullptr);
    LoadMusic(nullptr);
    s_WindowApp = nullptr;
    // A failed start is a failure for whoever started the program, whatever was set.
    return m_ExitCode != 0 ? m_ExitCode : 1;
  }

  // Taken after InitInstance, so the time spent starting up is not made good with fixed steps.
  m_LastFrameTime = GetTime(4);
  m_FixedStepReference = m_LastFrameTime;
  MainLoop();
  m_Window.DestroyMenu();
  // Shutdown has called this already when the quit flag ended the loop; a loop ended by a quit
  // message arrives here without that call. It therefore has to bear being called twice.
  ExitPlugins();
  return m_ExitCode;
}

void CNorvikApp::SetMessageSource(MessageSource source) {
  s_GetMessage = source ? source : &GetMessageA;
}

bool CNorvikApp::GoOnAfterMessageFailure() {
  // Another program can make GetMessage fail (two huge WM_COPYDATA messages under Wine);
  // that must not end the game without its configuration. Only a queue that keeps failing
  // ends it, and then in order.
  if (++m_MessageFailures < kMaxMessageFailures) {
    DebugWarning("NorvikApp: GetMessage failed (error %lu), going on", GetLastError());
    return true;
  }
  DebugError("NorvikApp: GetMessage failed %d times in a row, quitting", m_MessageFailures);
  m_Quit = true;
  return false;
}

void CNorvikApp::MainLoop() {
  if (m_Quit) return;
  m_MessageFailures = 0;
  for (;;) {
    MSG message;
    // A minimised window stays the active one when no other window takes the activation
    // (a lone window, under Wine always): minimised, the loop waits as when inactive.
    if (m_Active && !m_Minimised) {
      // Peeking without removal shows that a message is waiting, so the GetMessage below does not
      // block the frame while its result still tells a quit message (0) from a failure (-1).
      while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        const BOOL got = s_GetMessage(&message, nullptr, 0, 0);
        if (got == 0) return;
        if (got == -1) {
          // The pass goes on either way; its end runs the shutdown once the flag is set.
          GoOnAfterMessageFailure();
          break;
        }
        m_MessageFailures = 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      // Minimised by one of these messages: the rest of the pass would draw into nothing.
      if (m_Minimised) {
        // continue skips the quit test at the end of the pass, and the next pass would block in
        // GetMessage with the flag already set.
        if (m_Quit) break;
        continue;
      }
    } else {
      // Blocks until a message arrives, so an inactive or minimised application runs no steps and
      // draws no frames.
      const BOOL got = s_GetMessage(&message, nullptr, 0, 0);
      if (got == 0) return;
      if (got == -1) {
        if (!GoOnAfterMessageFailure()) break;
        continue;
      }
      m_MessageFailures = 0;
      HWND parent = message.hwnd ? GetParent(message.hwnd) : nullptr;
      // Keyboard handling for controls in a dialog. A message that IsDialogMessageA has processed
      // must not be translated or dispatched again.
      if (!parent || !IsDialogMessageA(parent, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (m_Quit) break;
      continue;
    }

    ++m_Passes;
    const double now = GetTime(4);
    float elapsed = static_cast<float>(GetTime(6));
    float pending = static_cast<float>(now - m_FixedStepReference);
    // After a long wait the updates get 0 instead of one huge step: 12 seconds becomes 0, while 9
    // seconds is passed on whole.
    if (elapsed > 10.0f) elapsed = 0.0f;
    if (m_ConsoleOpen) {
      elapsed = 0.0f;
      m_LastFrameTime = now;
      m_FixedStepReference = now;
    }

    int steps = 0;
    while (pending >= m_FixedStep) {
      // At most 25 steps run in a pass. With a step of 0.02 and 1.0 pending, 50 are due; 25 run
      // and the rest are dropped by moving the reference to now, so a slow machine does not fall
      // ever further behind.
      if (++steps > 25) {
        m_FixedStepReference = now;
        break;
      }
      if (m_GUI) m_GUI->FixedStepTopState();
      FixedStep();
      EventProducer<tNorvikEvent>::ProcessQueuedEvents();
      pending -= static_cast<float>(m_FixedStep);
      // Moves by whole steps and not to now, so the remainder carries over: 0.05 pending with a
      // step of 0.02 runs two steps and leaves 0.01 for the next pass.
      m_FixedStepReference += m_FixedStep;
    }
    m_LastFrameTime = now;

    if (m_Input) m_Input->Update(elapsed);
    if (m_Renderer && m_Input && m_Input->IsKeyPressed(ScanCode::F3)) {
      m_ScreenshotCounter = NextScreenshotNumber();
      char name[32];
      std::snprintf(name, sizeof name, "shot%d.tga", m_ScreenshotCounter);
      m_Renderer->SaveScreenshot(name);
    }

    if (m_GUI) m_GUI->UpdateStates(elapsed);
    UpdateFrame(elapsed);
    UpdateTilesetAnimations(elapsed);
    EventProducer<tNorvikEvent>::ProcessQueuedEvents();
    // Events are handled after the updates and before drawing, so a state change made here already
    // shows in this pass's frame.
    EventQueue::Instance()->ProcessEvents();

    // PaintFrame ends the scene, so it may run only after BeginScene has succeeded; otherwise this
    // pass draws nothing.
    if (m_Renderer && m_Renderer->BeginScene()) PaintFrame();
    if (m_Quit) break;
  }
  Shutdown();
}

// With a counter of 0 and shot3.tga and shot12.tga on disk the result is 13; with no match it is
// the counter plus 1.
int CNorvikApp::NextScreenshotNumber() {
  // Screenshots of earlier runs stay: the count goes on after the highest number present.
  int highest = m_ScreenshotCounter;
  std::string pattern;
  m_ValueStorage.AppPath(pattern, "shot*.tga");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Utf8ToUtf16(pattern).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = Utf16ToUtf8(found.cFileName);
      // Exactly "shot", decimal digits and ".tga" (any case, as the file system compares).
      if (name.size() < 9 || name.size() > 17) continue;
      // The length test leaves one to nine digits: "shot7.tga" has 9 characters and yields "7".
      // That keeps stoll from throwing on an empty or oversized number.
      const std::string digits = name.substr(4, name.size() - 8);
      if (_strnicmp(name.c_str(), "shot", 4) != 0 ||
          _stricmp(name.c_str() + name.size() - 4, ".tga") != 0 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      const long long number = std::stoll(digits);
      if (number > highest && number < INT32_MAX) highest = static_cast<int>(number);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return highest + 1;
}

// States are popped and listeners told while window and renderer still exist. The configuration is
// written before components, assets and plugins go, and the window is destroyed last.
void CNorvikApp::Shutdown() {
  if (m_GUI) m_GUI->PopAllStates();
  SendFrameworkEvent(Zor::Gamebase::NE_SHUTDOWN);
  std::string configFile;
  UserPath(configFile, ConfigFileName);
  // In full screen the file keeps the window's size, for the way back (Alt+Enter, or a start
  // in a window): full screen is the mode nearest it again at the next start.
  const int frameWidth = m_Frame.Width, frameHeight = m_Frame.Height;
  if (m_Frame.FullScreen && m_WindowedWidth > 0 && m_WindowedHeight > 0) {
    m_Frame.Width = m_WindowedWidth;
    m_Frame.Height = m_WindowedHeight;
  }
  WriteConfigFile(configFile);
  // The swap was for the file alone: at 1920x1080 with a window size of 800x600, the file gets
  // 800x600 and m_Frame is 1920x1080 again.
  m_Frame.Width = frameWidth;
  m_Frame.Height = frameHeight;
  ReleaseSingleInstance();
  if (m_GUI) m_GUI->DeleteAllTopLevel();
  if (m_Renderer) m_Renderer->ReleaseAssets();
  ExitPlugins();
  ReleaseAssets();
  // WM_DESTROY runs ExitInstance and posts the quit message.
  if (m_Frame.Window) DestroyWindow(m_Frame.Window);
}

void CNorvikApp::PaintFrame() {
  ++m_FramesDrawn;
  Display(m_Renderer);
  if (m_Input) {
    POINT position = {0, 0};
    m_Input->GetMousePos(&position);
    // Drawn after the GUI so the cursor lies over it; the console comes later still and covers
    // both.
    DrawCursor(position);
  }
  if (m_ConsoleOpen) DrawConsole();
  m_Renderer->EndScene();
  Present();
}

void CNorvikApp::Display(XRenderer* renderer) {
  if (!renderer) return;
  renderer->Clear(true, true);
  renderer->SetState(XRenderer::RS_ZWRITEENABLE, XRenderer::RSV_TRUE, 0);
  if (m_GUI) m_GUI->Display(renderer, m_Frame.Width, m_Frame.Height);
}

void CNorvikApp::Present() {
  if (!m_Renderer) return;
  // Equal left and right edges mean that no rectangle was set, and null is passed in its place.
  const RECT* source = m_PresentSource.right != m_PresentSource.left ? &m_PresentSource : nullptr;
  const RECT* destination =
      m_PresentDestination.right != m_PresentDestination.left ? &m_PresentDestination : nullptr;
  m_Renderer->Present(source, destination);
}

void CNorvikApp::ShowLoadingScreen() {
  if (!m_Frame.Window) return;
  PaintLoadingScreen();
  // The message loop is not running yet, so a pending paint is carried out at once instead of
  // waiting for it.
  UpdateWindow(m_Frame.Window);
}

void CNorvikApp::PaintLoadingScreen() {
  HWND window = m_Frame.Window;
  if (!window) return;
  HBITMAP bitmap = m_LoadingBitmapId
                       ? LoadBitmapA(m_Window.GetInstance(), MAKEINTRESOURCEA(m_LoadingBitmapId))
                       : nullptr;
  // An id of 0 or a failed load falls back to the text. The bitmap is stretched over the client
  // area without keeping its shape.
  if (bitmap) {
    if (HDC dc = GetDC(window)) {
      RECT client;
      GetClientRect(window, &client);
      HDC source = CreateCompatibleDC(dc);
      BITMAP info;
      GetObjectA(bitmap, sizeof info, &info);
      HGDIOBJ old = SelectObject(source, bitmap);
      StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, info.bmWidth,
                 info.bmHeight, SRCCOPY);
      // A bitmap still selected into a DC cannot be deleted, so the old object goes back in before
      // DeleteDC and the DeleteObject below.
      SelectObject(source, old);
      DeleteDC(source);
      ReleaseDC(window, dc);
    }
    DeleteObject(bitmap);
  } else {
    GDITextScreen screen(window);
    screen.Text("loading...", screen.Client(), DT_CENTER | DT_VCENTER);
  }
}

bool CNorvikApp::ProcessEvent(const tNorvikEvent& event) {
  using namespace Zor::Gamebase;
  switch (event.Type) {
    case NE_RENDERER_CHANGED: {
      // A width of 0 counts as no usable size: the window is still repainted, but m_Frame keeps
      // its values and no size is sent.
      const bool sized = m_Renderer && m_Renderer->Width() != 0;
      if (sized) {
        TakeRendererSize();
        m_Frame.FullScreen = m_Renderer->IsFullscreen();
      }
      m_Window.Invalidate();
      if (sized) m_Frame.Send(1, m_Frame.Width, m_Frame.Height, 0);
      break;
    }
    case NE_DISPLAY_CHANGED:
      if (m_Renderer && m_Renderer->Width() != 0) {
        m_Frame.FullScreen = m_Renderer->IsFullscreen();
        TakeRendererSize();
        m_Frame.Send(3, 0, 0, 0);
      }
      break;
    case NE_CONSOLE_COMMAND:
      ExecuteConsoleCommand(event.Text);
      break;
    case NE_MUSIC_CHANGED:
      // A volume already in the registry is left alone; only a missing entry is filled from
      // m_MusicVolume.
      if (!Has("Music.Volume")) SetInt("Music.Volume", m_MusicVolume);
      if (m_Music) m_Music->SetVolume(m_MusicVolume);
      break;
    default:
      break;
  }
  return false;
}

void CNorvikApp::OnGlobalEvent(const tGlobalEvent& event) {
  // The destructor treats only ids above 0 as registered, so an event without a valid id must not
  // match a failed entry in m_EventIds.
  if (event.Id <= 0) return;
  if (event.Id == m_EventIds[4]) {
    RequestQuit(static_cast<int>(event.Param1));
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (event.Id != m_EventIds[i]) continue;
    if (m_GUI)
      m_GUI->OnStateEvent(static_cast<IAppGUI::eStateRequest>(i), event);
    else
      DebugWarning("NorvikApp: %s ignored, there is no game-state manager", kAppEvents[i]);
    return;
  }
}

// "Play( Level=3 , Hard=1)" returns "Play" and sets Level=3 and Hard=1. Existing keys are
// overwritten, and parts without '=' are skipped. Without a closing bracket the name is still
// returned but no parameters are read.
std::string CNorvikApp::ParseStateText(const std::string& text,
                                       std::map<std::string, std::string>& params) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return text;
  const size_t close = text.find(')', open + 1);
  if (close != std::string::npos) {
    const std::string inner = text.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= inner.size()) {
      size_t comma = inner.find(',', start);
      if (comma == std::string::npos) comma = inner.size();
      const std::string pair = TrimBlanks(inner.substr(start, comma - start));
      const size_t equals = pair.find('=');
      // Splits at the first '=', so "a=b=c" gives a the value "b=c". Blanks beside the '=' stay in
      // the key and the value.
      if (equals != std::string::npos) params[pair.substr(0, equals)] = pair.substr(equals + 1);
      start = comma + 1;
    }
  }
  return text.substr(0, open);
}

// Writes the address as a decimal number, the form StateAddressFromText reads back when
// ChangeState looks up its "OldState" parameter.
std::string CNorvikApp::StateAddressText(const void* state) {
  return StringFormat("%1%").Arg(static_cast<int64_t>(reinterpret_cast<intptr_t>(state))).Str();
}

intptr_t CNorvikApp::StateAddressFromText(const std::string& text) {
  static_assert(sizeof(int64_t) >= sizeof(intptr_t), "addresses fit the text conversion");
  return static_cast<intptr_t>(StringToIntBase(text, 10));
}
