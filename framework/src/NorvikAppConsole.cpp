// CNorvikApp: the console's typed commands and its drawing.
#include <string>

#include "framework/NorvikApp.h"
#include "interfaces/XRenderer.h"

namespace {
// Runs typed console lines and draws the console, through the renderer when there is one and
// through GDI otherwise. Both drawing paths walk m_Lines from the newest entry upwards and then
// add the line being typed.
const int kLineStep = 14;
const int kInputLineY = 465;
}  // namespace

void CNorvikApp::ExecuteConsoleCommand(const std::string& line) {
  if (line == "quit") {
    RequestQuit(0);
    return;
  }
  const size_t equals = line.find('=');
  if (equals != std::string::npos) {
    // A line such as "=5" has no key and is dropped.
    if (equals == 0) return;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    Set(key, value);
    Print("%s set to %s", key.c_str(), value.c_str());
    return;
  }
  // Tested after the '=' case, so a renderer name containing '=' would be stored as a setting
  // instead.
  static const std::string kSwitch = "SwitchRenderer ";
  if (line.compare(0, kSwitch.size(), kSwitch) == 0) {
    SwitchRenderer(line.substr(kSwitch.size()));
    return;
  }
  // Matches "set" anywhere in the line, so "reset" lists the values too.
  if (line.find("set") != std::string::npos) {
    for (const std::string& key : RegistryKeys()) Print("%s=%s", key.c_str(), Get(key).c_str());
  }
}

void CNorvikApp::DrawConsole() {
  if (!m_Renderer) {
    DrawConsoleGDI();
    return;
  }
  if (!m_ConsoleFont) {
    m_ConsoleFont = m_Renderer->CreateDefaultFont();
    // Text first appears on the next call, once the font exists.
    return;
  }
  m_Renderer->SetRenderMode(XRenderer::RM_TEXTURED_ALPHATEST);
  int y = m_Frame.Height - 30;
  for (auto line = m_Lines.rbegin(); line != m_Lines.rend(); ++line) {
    m_Renderer->RenderText(m_ConsoleFont, 4, y, line->c_str(), 0xFFFFFFFF, 0.0f);
    // Stops once y is negative. With height 480, y runs 450, 436, ... 2, -12, so the last line is
    // cut by the top edge.
    if (y - kLineStep < -kLineStep) break;
    y -= kLineStep;
  }
  const std::string input = m_ConsoleLine + "_";
  m_Renderer->RenderText(m_ConsoleFont, 4, kInputLineY, input.c_str(), 0xFFFFFFFF, 0.0f);
}

void CNorvikApp::DrawConsoleGDI() {
  HWND window = m_Frame.Window;
  if (!window) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  int y = client.bottom - 30;
  for (auto line = m_Lines.rbegin(); line != m_Lines.rend(); ++line) {
    RECT box = {0, y, client.right, y + kLineStep};
    DrawTextA(dc, line->c_str(), -1, &box, DT_SINGLELINE);
    if (y - kLineStep < -kLineStep) break;
    y -= kLineStep;
  }
  const std::string input = m_ConsoleLine + "_";
  RECT box = {0, kInputLineY, client.right, kInputLineY + kLineStep};
  DrawTextA(dc, input.c_str(), -1, &box, DT_SINGLELINE);
  // The device context gets its own font back before release; stock objects need no deleting.
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
}
