// The kind a plug-in DLL declares through its optional "GetInterfaceType" export.
#pragma once

// A DLL that exports "GetInterfaceType" is only used as the kind it names; one without the
// export (outside plug-ins) is taken as whatever kind it is loaded for.
enum ePluginKind : int {
  PLUGIN_RENDERER = 0,
  PLUGIN_SOUND = 1,
  PLUGIN_MUSIC = 2,
  PLUGIN_INPUT = 3,
};

typedef int (*GetInterfaceTypeFn)();
