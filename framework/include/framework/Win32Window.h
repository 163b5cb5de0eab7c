// Trevane::Win32Window, the "Window" service: the main window's handle and message chain.
#pragma once

#include <windows.h>

#include "foundation/Service.h"
#include "framework/SubclassManager.h"

namespace Trevane {

class IAppWindow : public Zor::IService {
 public:
  ~IAppWindow() override = default;
  // Invalidates the whole window without erasing it.
  virtual void Invalidate() = 0;
  // Null until the window exists.
  virtual HWND GetHWND() = 0;
};

// Its constructor registers the embedded manager as "SubclassManager" and itself as
// "Window"; the destructor removes "Window" (the owner of the window removes
// "SubclassManager").
class Win32Window : public Zor::Service::ServiceImpl<IAppWindow> {
 public:
  Win32Window();
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void Invalidate() override;
  HWND GetHWND() override { return m_Window; }

  void SetHWND(HWND window) { m_Window = window; }
  HMENU GetMenu() const { return m_Menu; }
  // Destroys the window's menu when it has one.
  void DestroyMenu();
  HINSTANCE GetInstance() const { return m_Instance; }
  HCURSOR GetCursor() const { return m_Cursor; }
  SubclassManager& GetSubclassManager() { return m_Subclass; }

 private:
  HWND m_Window = nullptr;
  HMENU m_Menu = nullptr;
  HINSTANCE m_Instance = nullptr;
  HCURSOR m_Cursor = nullptr;
  SubclassManager m_Subclass;
};

}  // namespace Trevane
