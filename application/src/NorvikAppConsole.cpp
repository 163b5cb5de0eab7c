// CNorvikApp: the console's typed commands and its drawing.
#include <string>

#include "GDITextScreen.h"
#include "application/NorvikApp.h"
#include "interfaces/XRenderer.h"

namespace {
const int kLineStep = 14;
const int kInputLineY = 465;
// The logging channel of the console's lines: the window and "log.txt" get them only when
// it is switched on.
const char* const kConsoleChannel = "Console";
}  // namespace

// The tests run in order and the first match wins. An equals sign anywhere makes the line a
// setting, even after "SwitchRenderer ". A line that matches nothing is dropped without a message.
void CNorvikApp::ExecuteConsoleCommand(const std::string& line) {
  if (line == "quit") {
    RequestQuit(0);
    return;
  }
  const size_t equals = line.find('=');
  if (equals != std::string::npos) {
    if (equals == 0) return;
    const std::string key = line.substr(0, equals);
    // Only the first equals sign splits, so "a=b=c" sets a to "b=c"; "a=" passes an empty value.
    const std::string value = line.substr(equals + 1);
    Set(key, value);
    // What the registry holds now: a setting may correct what it was given (volumes).
    Print("%s set to %s", key.c_str(), Get(key).c_str());
    return;
  }
  static const std::string kSwitch = "SwitchRenderer ";
  if (line.compare(0, kSwitch.size(), kSwitch) == 0) {
    SwitchRenderer(line.substr(kSwitch.size()));
    return;
  }
  // Matches anywhere in the line, so "reset" lists the registry too.
  if (line.find("set") != std::string::npos) {
    for (const std::string& key : RegistryKeys()) Print("%s=%s", key.c_str(), Get(key).c_str());
  }
}

void CNorvikApp::OnPrinted(const std::string& line) { m_Logger.Log(kConsoleChannel, line.c_str()); }

void CNorvikApp::DrawConsole() {
  if (!m_Renderer) {
    DrawConsoleGDI();
    return;
  }
  // The font is made on demand, since a renderer change or a resize clears it. The call that
  // creates it draws no text; a failed creation is tried again on the next call.
  if (!m_ConsoleFont) {
    m_ConsoleFont = m_Renderer->CreateDefaultFont();
    return;
  }
  m_Renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  int y = m_Frame.Height - 30;
  for (auto line = m_Lines.rbegin(); line != m_Lines.rend(); ++line) {
    m_Renderer->RenderText(m_ConsoleFont, 4, y, line->c_str(), 0xFFFFFFFF, 0.0f);
    // Stops after the first line starting above the top edge: at height 480, y runs 450, 436 ...
    // 2, -12, so at most 34 lines are drawn.
    if (y - kLineStep < -kLineStep) break;
    y -= kLineStep;
  }
  const std::string input = m_ConsoleLine + "_";
  m_Renderer->RenderText(m_ConsoleFont, 4, kInputLineY, input.c_str(), 0xFFFFFFFF, 0.0f);
}

void CNorvikApp::DrawConsoleGDI() {
  GDITextScreen screen(m_Frame.Window);
  if (!screen.IsOpen()) return;
  const RECT& client = screen.Client();
  int y = client.bottom - 30;
  // Newest line first, going upwards, as in DrawConsole.
  for (auto line = m_Lines.rbegin(); line != m_Lines.rend(); ++line) {
    screen.Text(*line, {0, y, client.right, y + kLineStep});
    if (y - kLineStep < -kLineStep) break;
    y -= kLineStep;
  }
  screen.Text(m_ConsoleLine + "_", {0, kInputLineY, client.right, kInputLineY + kLineStep});
}
