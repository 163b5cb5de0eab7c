// CNorvikApp: the application base class (start-up, main loop, window procedure, console commands).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "foundation/DebugService.h"
#include "foundation/EventListener.h"
#include "foundation/IEventQueue.h"
#include "framework/Console.h"
#include "framework/Framework.h"
#include "framework/NorvikEvent.h"
#include "interfaces/XTextureSection.h"

class CAppGUI;
class CNorvikApp;
class XFont;
struct tDisplayMode;
class XRenderer;
namespace Zor::Database {
class Table;
}
namespace Zor::Strings {
class XMLElement;
}

namespace Zor::Gamebase {

// What the application asks of the GUI root, the GUI loader and the game-state stack. The
// application owns one (CAppGUI) from its construction; another may be set in its place
// with CNorvikApp::SetGUI. With none set the application has no game states and draws no
// GUI (only the console), and the state events are not applied.
class IAppGUI {
 public:
  // The state requests that arrive through the event queue.
  enum eStateRequest { SR_CHANGE = 0, SR_PUSH = 1, SR_POP = 2, SR_POP_ANY = 3 };

  virtual ~IAppGUI() = default;
  // Once, when set: the GUI root takes the framework (its background listens to framework
  // events).
  virtual void Attach(CNorvikApp* app) = 0;
  // Once, when the application is destroyed: the background image gives back its tiles.
  virtual void Detach(CNorvikApp* app) = 0;
  // IGameState::FixedStep of the top active state, if any.
  virtual void FixedStepTopState() = 0;
  virtual void UpdateStates(float elapsedSeconds) = 0;
  // Every state exits and is deleted.
  virtual void PopAllStates() = 0;
  virtual void ActivateAll() = 0;
  virtual void DeactivateAll() = 0;
  // "App.ChangeState", "App.PushState", "App.PopState" or "App.PopAnyState".
  virtual void OnStateEvent(eStateRequest request, const tGlobalEvent& event) = 0;
  // The GUI part of a frame, between the clear and the end of scene: the root takes the
  // renderer, resizes to width x height, draws its background, then the state screens from
  // the bottom of the stack up and the other top-level components, each from the viewport
  // kept at the start, which is restored at the end.
  virtual void Display(XRenderer* renderer, int width, int height) = 0;
  // The GUI root's size; its position stays.
  virtual void SetSize(int width, int height) = 0;
  // The root deletes all its top-level components (shutdown).
  virtual void DeleteAllTopLevel() = 0;
  // GUI::Loader::Init with the asset project's "GUIComponent" group, the GUI text table
  // (null when absent) and the "GlobalRegistry".
  virtual void InitLoader(Zor::Strings::XMLElement& group, Zor::Database::Table* textTable) = 0;
  // The skin named by the project, once the renderer has built its assets.
  virtual void SetDefaultFont(XFont* font) = 0;
  virtual void SetDefaultEdgeSection(int index, const XTextureSection& section) = 0;
  // Before the renderer goes: every picture gives back its tiles through it and forgets it.
  virtual void ForgetRenderer() = 0;
  // WM_CLOSE: false when a state keeps the game running (IGameState::OnCloseRequest).
  virtual bool AllowClose() { return true; }
};

}  // namespace Zor::Gamebase

class CNorvikApp : public Console,
                   public EventListener<Zor::Gamebase::tNorvikEvent>,
                   public IGlobalEventListener,
                   public Zor::Gamebase::Framework {
 public:
  CNorvikApp();
  // Unregisters the application events, removes the services it registered, its registry
  // callback and its queue listener.
  ~CNorvikApp() override;

  // The application object built last (the global one in the game); null when none lives.
  static CNorvikApp* GetApp();

  // Slots after the Console ones, in order.
  // The game's start; true in the base.
  virtual bool InitInstance();
  // Runs from WM_DESTROY, the last step of the shutdown.
  virtual void ExitInstance();
  // Everything after the window exists; returns the exit code (never 0 after a failed start).
  virtual int Run();
  // One frame between the renderer's begin and end of scene.
  virtual void Display(XRenderer* renderer);
  virtual void UpdateFrame(float elapsedSeconds) = 0;
  virtual void FixedStep();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The console switched to a new renderer and started it: the states, lights and material
  // the game keeps on its renderer are set again here. Empty in the base.
  virtual void OnRendererSwitched(XRenderer* renderer);

  bool LoadRenderer(const char* dllName) override;
  bool InitPlugins() override;
  void ExitPlugins() override;
  void DeactivateStates() override;
  void ActivateStates() override;

  // Framework events; always false.
  bool ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) override;
  // The application events of the queue.
  void OnGlobalEvent(const tGlobalEvent& event) override;

  // Creates the main window of the application object and builds the game-side assets.
  static bool CreateAppWindow();
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The "MainApp" handler of the subclass chain.
  static LRESULT MainAppHandler(void* object, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam);

  void MainLoop();
  void ShowLoadingScreen();
  // The loading screen's picture alone, without UpdateWindow (also what WM_PAINT draws
  // before a renderer does).
  void PaintLoadingScreen();
  void Present();
  // Applies a display mode while a renderer is loaded. In a window, a size that does not fit
  // the work area becomes the largest 4:3 one that does, and the frame takes that size.
  void SetDisplayMode(int width, int height, int depth);
  // Returns the new full-screen state. Full screen takes the renderer's mode nearest the
  // window's size; the window comes back at the size it had.
  bool ToggleFullscreen();
  // The listed mode nearest width x height, in format where one is listed in it; the
  // desktop's size when the renderer lists none.
  tDisplayMode NearestFullScreenMode(int width, int height, uint32_t format) const;
  void ToggleConsole();
  void DrawConsole();
  void DrawCursor(const POINT& position);
  void ClipCursorToWindow(RECT clientRect);
  // GUI text table, GUI loader defaults and the tileset animation cursors (again after the
  // renderer has started).
  void SetupLoadedAssets();
  void UpdateTilesetAnimations(float elapsedSeconds);
  // The lines typed into the console (NE_CONSOLE_COMMAND).
  void ExecuteConsoleCommand(const std::string& line);
  // The renderer start of InitPlugins for the loaded renderer: display mode, Initialize,
  // frame and GUI size. False with "RenderClass Initialize failed" logged.
  bool StartRenderer();
  // Initialize of the loaded renderer for the frame's mode, the window sized first. A
  // full-screen size that is no display mode starts in the window, then takes the nearest
  // mode; a start that cannot go full screen goes on in the window. False when even the
  // window failed.
  bool InitializeRenderer(int depth);
  // One running copy per session: false, with the running window brought to the front,
  // when another one holds the lock; the caller then ends before touching the settings.
  static bool ClaimSingleInstance(const char* windowClass);
  // Lets the next start run (the settings are written).
  static void ReleaseSingleInstance();
  // The console's "SwitchRenderer": the current renderer's assets and the console font are
  // dropped, the named renderer is loaded and initialised with the current display mode.
  // A name that is not a plain file name is refused and the current renderer stays. When
  // the named one does not load or start, the renderer before is started again (else the
  // next of the start-up list that starts); false then.
  bool SwitchRenderer(const std::string& dllName);
  // The text of a WM_COPYDATA message: exactly size bytes, up to the first zero byte.
  // "[set]key=value" stores the value in the "GlobalRegistry"; true when it did.
  bool ApplyCopyData(const void* data, size_t size);

  // The text of a state request: "Name( key=value, ... )" gives the name before "(" and the
  // pairs between the brackets, added to params (replacing); without "(" the whole text is
  // the name.
  static std::string ParseStateText(const std::string& text,
                                    std::map<std::string, std::string>& params);
  // A state's address as the decimal text of the state events, and back; 0 for none. Both
  // keep every bit of a 64-bit address.
  static std::string StateAddressText(const void* state);
  static intptr_t StateAddressFromText(const std::string& text);

  // Where the main loop takes its messages: GetMessageA, or what a test sets (null restores
  // GetMessageA).
  using MessageSource = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
  static void SetMessageSource(MessageSource source);

  void SetGUI(Zor::Gamebase::IAppGUI* gui);
  Zor::Gamebase::IAppGUI* GetGUI() const { return m_GUI; }
  // The application's own GUI side: the GUI root, its loader and the game-state stack.
  CAppGUI& GetAppGUI() { return *m_AppGUI; }
  XRenderer* GetRenderer() const { return m_Renderer; }
  const std::string& GetWindowClassName() const { return m_WindowClassName; }
  bool IsQuitting() const { return m_Quit; }
  void RequestQuit(int exitCode);
  int GetExitCode() const { return m_ExitCode; }
  // Set when the last Run ended because InitInstance failed.
  bool StartFailed() const { return m_StartFailed; }
  bool IsConsoleOpen() const { return m_ConsoleOpen; }
  const std::string& GetConsoleLine() const { return m_ConsoleLine; }
  XFont* GetConsoleFont() const { return m_ConsoleFont; }
  bool IsActive() const { return m_Active; }
  // The window is minimised: nothing is updated or drawn, the device is not touched.
  bool IsMinimised() const { return m_Minimised; }
  int GetScreenshotCounter() const { return m_ScreenshotCounter; }
  DebugService& GetLogger() { return m_Logger; }
  int GetEventId(int request) const { return m_EventIds[request]; }

 protected:
  // The registry callback; builds on the asset set-up.
  void OnEnvironmentEvent(int event, const char* name, const char* text, Zor::IService* service);
  void ClientAreaToScreenCentre(int width, int height, DWORD style, bool menu, DWORD exStyle,
                                RECT& out) const;
  // Whether a window of that client size fits the work area.
  bool ClientFitsWorkArea(int width, int height, DWORD style, bool menu, DWORD exStyle) const;
  // The window rectangle for a client area centred on the screen and within the work area;
  // a size that does not fit becomes the largest 4:3 one that does.
  void WindowRectOnScreen(int& width, int& height, DWORD style, bool menu, DWORD exStyle,
                          RECT& out) const;
  void DrawConsoleGDI();
  // The frame size becomes the renderer's unless that is empty (a minimised window reports
  // 0 x 0); true when it was taken.
  bool TakeRendererSize();
  // The console font goes back to the renderer; the next drawing makes a new one.
  void DropConsoleFont();
  // The number after the highest "shot%d.tga" in the application folder or of this run.
  int NextScreenshotNumber();
  void PaintFrame();
  // Logs the change; the main loop blocks in GetMessage while minimised.
  void SetMinimised(bool minimised);
  void ApplyLogSwitches();
  // The console's lines also go to the logging channel "Console" ("/log:Console").
  void OnPrinted(const std::string& line) override;
  // The shutdown sequence at the end of the main loop.
  void Shutdown();
  // After GetMessage returned -1: true to go on; false, with the quit flag set so that the
  // shutdown sequence runs, once it has failed kMaxMessageFailures times in a row.
  bool GoOnAfterMessageFailure();

  // In declaration order.
  std::unique_ptr<CAppGUI> m_AppGUI;
  // The GUI side in use: m_AppGUI unless another was set.
  Zor::Gamebase::IAppGUI* m_GUI = nullptr;
  std::string m_WindowClassName;
  // "App.ChangeState", "App.PushState", "App.PopState", "App.PopAnyState", "App.ShutDown".
  int m_EventIds[5] = {};
  DebugService m_Logger;
  double m_LastFrameTime = 0;
  double m_FixedStepReference = 0;
  // The single-precision 0.05 widened, as the step has always been measured.
  double m_FixedStep = static_cast<double>(0.05f);
  int m_ExitCode = 0;
  bool m_StartFailed = false;
  int m_ScreenshotCounter = 0;
  std::string m_ConsoleLine;
  bool m_Active = false;
  bool m_Minimised = false;
  // Frames drawn since the start (logged when the window is minimised and restored).
  int m_FramesDrawn = 0;
  // Passes of the main loop that updated the game (and drew, where the renderer could).
  int m_Passes = 0;
  // The window's client size before the switch to full screen, for the return (0: none).
  int m_WindowedWidth = 0;
  int m_WindowedHeight = 0;
  // The configuration read at start said full screen: its size stands for the window only
  // where a window of it fits (older files kept the full-screen mode there).
  bool m_SavedFullScreen = false;
  int m_IconId = 106;
  int m_LoadingBitmapId = 0;
  XTextureSection m_CursorSection;
  int m_CursorHotX = 0;
  int m_CursorHotY = 0;
  uint32_t m_CursorColour = 0xFFFFFFFF;
  bool m_CursorShown = true;
  bool m_SoftwareCursor = false;
  // The renderer's default font, made on first use and forgotten on resize and renderer
  // changes.
  XFont* m_ConsoleFont = nullptr;
  RECT m_ClipRect = {0, 0, 0, 0};
  bool m_ConsoleOpen = false;
  bool m_Quit = false;
  XRenderer* m_Renderer = nullptr;
  RECT m_PresentSource = {0, 0, 0, 0};
  RECT m_PresentDestination = {0, 0, 0, 0};
  static constexpr int kMaxMessageFailures = 100;
  // GetMessage failures since the last message it gave.
  int m_MessageFailures = 0;

 private:
  static CNorvikApp* s_App;
  // The application the window procedure serves; set at WM_NCCREATE.
  static CNorvikApp* s_WindowApp;
  static MessageSource s_GetMessage;
};
