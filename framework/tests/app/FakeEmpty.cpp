// A DLL that is no plug-in: it exports no GetInterface.
extern "C" __attribute__((dllexport)) int NotAPlugin() { return 0; }
