// EditBoxBench: a 1 MiB single line pasted through the clipboard into the real editor's
// level-name box, in the game as it runs (its services, asset project, "Editor" document
// and renderer): frames a second before and after the paste, and the time of End and Home
// on that line, each with the frame that shows it. Not a test: run it from dist/ under
// Wine and read what it prints.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/GSEdit.h"
#include "foundation/EventQueue.h"
#include "application/AppGUI.h"
#include "game/Kestrun.h"
#include "gui/GUIComponentDisplayer.h"
#include "gui/widgets/Clipboard.h"
#include "gui/widgets/Edit.h"
#include "interfaces/InputEvent.h"
#include "interfaces/XInputDevice.h"
#include "interfaces/XRenderer.h"
#include "testsupport/BenchWindow.h"
#include "GameBench.h"

namespace {

constexpr int kFrames = 120;
constexpr int kScanV = 47, kScanHome = 199, kScanEnd = 207;

using GameBench::Frame;

double FrameMs(Kestrun& app) { return GameBench::TimeFrames(app, kFrames); }

// A key pressed and let go through the GUI, as the input plug-in sends it, then the frame
// that shows its effect.
double KeyMs(Kestrun& app, int scan, int modifiers) {
  GUIComponentDisplayer* root = GUIComponentDisplayer::Instance();
  const double start = TestSupport::NowMs();
  root->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_DOWN, int16_t(scan), 0, modifiers));
  root->ProcessInputEvent(Trevane::tInputEvent(Trevane::IET_KEY_UP, int16_t(scan), 0, modifiers));
  Frame(app);
  return TestSupport::NowMs() - start;
}

}  // namespace

int main(int, char**) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Kestrun app;
  CNorvikApp::CreateAppWindow();
  if (!app.InitInstance()) {
    std::printf("bench: the game did not start (run from dist/)\n");
    return 1;
  }
  app.ExitInstance();  // the menu goes: the editor is pushed alone
  EventQueue::Instance()->ProcessEvents();
  XRenderer* renderer = app.GetRenderer();
  renderer->SetVSync(false);

  auto* editor = new CGSEdit();
  app.GetAppGUI().GetStateManager().PushState(editor);
  Frame(app);
  GUI::Component* dialog = editor->GetDialog();
  auto* box = dialog ? dynamic_cast<GUIEdit*>(dialog->FindChildByID(CGSEdit::ID_LEVEL_NAME)) : nullptr;
  if (!box) {
    std::printf("bench: the editor has no level-name box\n");
    return 1;
  }
  box->Focus();
  box->SetText("");
  const double idle = FrameMs(app);

  // One line of 1 MiB of letters, through the clipboard and Ctrl+V.
  std::string line(size_t(1) << 20, 'a');
  for (size_t i = 0; i < line.size(); ++i) line[i] = char('a' + i % 26);
  if (!WidgetClipboard::Get()->SetText(line)) {
    std::printf("bench: the clipboard took no text\n");
    return 1;
  }
  const double paste = KeyMs(app, kScanV, Trevane::IEV_CTRL);
  const std::vector<std::string>& lines = box->GetLines();
  size_t arrived = 0;
  for (const std::string& l : lines) arrived += l.size();
  const bool whole = lines.size() == 1 && lines[0] == line;
  const double after = FrameMs(app);
  double home = 1e30, end = 1e30;
  for (int i = 0; i < 5; ++i) {
    home = std::min(home, KeyMs(app, kScanHome, 0));
    end = std::min(end, KeyMs(app, kScanEnd, 0));
  }
  const int caretAtEnd = box->GetCaretColumn();

  std::printf("the editor's level-name box, %d x %d, %d frames each\n", renderer->Width(), renderer->Height(),
              kFrames);
  std::printf("empty box: %8.2f ms a frame (%6.1f fps)\n", idle, 1000.0 / idle);
  std::printf("paste of %zu bytes with its frame: %.2f ms; %zu bytes arrived in %zu line(s)%s\n", line.size(),
              paste, arrived, lines.size(), whole ? ", the line whole" : ", NOT the line pasted");
  std::printf("1 MiB line: %8.2f ms a frame (%6.1f fps)\n", after, 1000.0 / after);
  std::printf("End %.2f ms, Home %.2f ms (each with its frame, best of 5); caret after End at column %d\n", end,
              home, caretAtEnd);

  app.GetAppGUI().GetStateManager().PopAllStates();
  EventQueue::Instance()->ProcessEvents();
  if (renderer) renderer->ReleaseAssets();
  app.ExitPlugins();
  DestroyWindow(app.GetFrame().Window);
  return whole ? 0 : 1;
}
