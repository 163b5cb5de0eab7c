// The GDI screens of the main window before a renderer draws it (the loading screen, the
// console): the client area filled black, white text in the default GUI font.
#pragma once

#include <windows.h>

#include <string>

class GDITextScreen {
 public:
  // Takes the window's DC and fills the client area; IsOpen is false without a DC.
  explicit GDITextScreen(HWND window) : m_Window(window), m_DC(window ? GetDC(window) : nullptr) {
    if (!m_DC) return;
    GetClientRect(window, &m_Client);
    FillRect(m_DC, &m_Client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    m_OldFont = SelectObject(m_DC, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(m_DC, RGB(255, 255, 255));
    SetBkMode(m_DC, TRANSPARENT);
  }
  ~GDITextScreen() {
    if (!m_DC) return;
    SelectObject(m_DC, m_OldFont);
    ReleaseDC(m_Window, m_DC);
  }
  GDITextScreen(const GDITextScreen&) = delete;
  GDITextScreen& operator=(const GDITextScreen&) = delete;

  bool IsOpen() const { return m_DC != nullptr; }
  const RECT& Client() const { return m_Client; }
  // One line in box, DT_SINGLELINE and the given alignment flags.
  void Text(const std::string& text, RECT box, UINT flags = 0) {
    if (m_DC) DrawTextA(m_DC, text.c_str(), -1, &box, DT_SINGLELINE | flags);
  }

 private:
  HWND m_Window;
  HDC m_DC;
  HGDIOBJ m_OldFont = nullptr;
  RECT m_Client = {0, 0, 0, 0};
};
