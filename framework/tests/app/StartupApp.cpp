// The smallest program on the framework: a CNorvikApp whose start is the plug-in start, run
// by the start-up tests as a player would start the game.
#include "framework/NorvikApp.h"

namespace {

class StartupApp : public CNorvikApp {
 public:
  StartupApp() { Setup("Kestrun.assetproject", "Zor Games\\Plovenda V"); }
  bool InitInstance() override { return InitPlugins(); }
  void UpdateFrame(float) override {}
};

StartupApp g_App;

}  // namespace
