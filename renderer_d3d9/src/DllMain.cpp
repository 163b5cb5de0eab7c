// The plug-in's entry points: the one renderer object and the two exports.
#include <windows.h>

#include <new>

#include "CDX9RenderClass.h"

namespace {
XRenderer* g_Renderer = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: g_Renderer = new (std::nothrow) CDX9RenderClass(instance); break;
    case DLL_PROCESS_DETACH:
      // A non-null reserved means the process is ending: other modules (d3d9, the
      // executable's services) may be gone and the loader lock is held, so the full
      // clean-up is skipped and the system reclaims everything.
      if (g_Renderer && !reserved) delete g_Renderer;
      g_Renderer = nullptr;
      break;
    default: break;
  }
  return TRUE;
}

extern "C" XRenderer* GetInterface() { return g_Renderer; }

extern "C" int GetInterfaceType() { return PLUGIN_RENDERER; }
