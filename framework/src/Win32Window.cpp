// The window service.
#include "framework/Win32Window.h"

#include "foundation/Environment.h"

namespace Trevane {

Win32Window::Win32Window() {
  m_Instance = GetModuleHandleA(nullptr);
  m_Cursor = LoadCursorA(nullptr, IDC_ARROW);
  auto* registry = Zor::Service::Environment::Instance();
  registry->SetService("SubclassManager", &m_Subclass);
  registry->SetService("Window", this);
}

Win32Window::~Win32Window() {
  auto* registry = Zor::Service::Environment::Instance();
  // Only our own entry: a name registered earlier by someone else keeps its service.
  if (registry->GetService("Window") == this) registry->RemoveService("Window");
  if (registry->GetService("SubclassManager") == &m_Subclass)
    registry->RemoveService("SubclassManager");
}

void Win32Window::Invalidate() {
  if (m_Window) InvalidateRect(m_Window, nullptr, FALSE);
}

void Win32Window::DestroyMenu() {
  if (m_Menu) ::DestroyMenu(m_Menu);
  m_Menu = nullptr;
}

}  // namespace Trevane
