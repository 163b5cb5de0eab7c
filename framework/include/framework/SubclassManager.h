// SubclassManager, the "SubclassManager" service: the chain of window-message handlers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/Service.h"

// A handler gets its own object back with the message; it returns the message result.
typedef LRESULT (*SubclassHandlerFn)(void* object, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam);

class ISubclassManager : public Zor::IService {
 public:
  ~ISubclassManager() override = default;
  // A known name gets the new object and function in place; a new one runs before all
  // others. Always true.
  virtual bool AddHandler(const char* name, void* object, SubclassHandlerFn handler) = 0;
  // While a handler runs the removal waits until the outermost call returns. Always true.
  virtual bool RemoveHandler(const char* name) = 0;
  virtual bool IsEmpty() = 0;
  // The newest handler; DefWindowProcA when there is none.
  virtual LRESULT CallFirst(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // For a running handler that wants the next one's processing; DefWindowProcA after the
  // last handler.
  virtual LRESULT CallNext(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class SubclassManager : public Zor::Service::ServiceImpl<ISubclassManager> {
 public:
  struct SubclassHandler {
    std::string Name;
    void* Object = nullptr;
    SubclassHandlerFn Function = nullptr;
  };

  SubclassManager() = default;
  ~SubclassManager() override = default;

  bool AddHandler(const char* name, void* object, SubclassHandlerFn handler) override;
  bool RemoveHandler(const char* name) override;
  bool IsEmpty() override;
  LRESULT CallFirst(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT CallNext(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Handler names, newest first.
  std::vector<std::string> HandlerNames() const;

 private:
  // Index of the named handler, -1 when unknown.
  int Find(const std::string& name) const;
  void ApplyPendingRemovals();

  std::vector<SubclassHandler> m_Handlers;
  std::vector<std::string> m_Running;
  std::vector<std::string> m_PendingRemoval;
  int m_Depth = 0;
};
