// The process entry of a program built on CNorvikApp: its global application object runs.
#include <windows.h>

#include "application/NorvikApp.h"
#include "foundation/Log.h"

// The program links the framework whole so that this entry is kept.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CNorvikApp* app = CNorvikApp::GetApp();
  if (!app) {
    DebugError("WinMain: no application object");
    return 1;
  }
  // A second copy would overwrite the settings of the first when it ends: it hands over to
  // the running one before it opens a window or reads the settings.
  if (!CNorvikApp::ClaimSingleInstance(app->GetWindowClassName().c_str())) return 0;
  // A window that failed to open still runs the start, which then fails and says so.
  CNorvikApp::CreateAppWindow();
  const int exitCode = app->Run();
  CNorvikApp::ReleaseSingleInstance();
  // An orderly end always reports 0, whatever code the quit request carried; only a start
  // that failed tells whoever started the program.
  return app->StartFailed() ? exitCode : 0;
}
