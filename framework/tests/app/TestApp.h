// Test doubles around the application: a CNorvikApp with open hooks, a framework-event
// recorder, the stand-in plug-in staging and a watcher that answers message boxes.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeLog.h"
#include "application/NorvikApp.h"

namespace FrameworkTest {

class TestApp : public CNorvikApp {
 public:
  using CNorvikApp::ApplyLogSwitches;
  using CNorvikApp::m_ClipRect;
  using CNorvikApp::m_ConsoleOpen;
  using CNorvikApp::m_Renderer;

  bool InitInstance() override {
    ++InitCalls;
    return StartPlugins ? InitPlugins() : InitResult;
  }
  void ExitInstance() override { ++ExitCalls; }
  void UpdateFrame(float elapsedSeconds) override {
    ++Frames;
    LastElapsed = elapsedSeconds;
    if (OnFrame) OnFrame(Frames);
  }
  void FixedStep() override { ++FixedSteps; }
  void SetConsoleLine(const std::string& line) { m_ConsoleLine = line; }

  bool InitResult = true;
  bool StartPlugins = false;
  int InitCalls = 0;
  int ExitCalls = 0;
  int Frames = 0;
  int FixedSteps = 0;
  float LastElapsed = -1.0f;
  // Called at the end of every frame update with the frame's number (from 1).
  std::function<void(int)> OnFrame;
};

class EventRecorder : public EventListener<Zor::Gamebase::tNorvikEvent> {
 public:
  bool ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) override {
    Events.push_back(event);
    return false;
  }
  int Count(int type) const {
    int n = 0;
    for (const auto& event : Events) n += event.Type == type ? 1 : 0;
    return n;
  }
  std::vector<Zor::Gamebase::tNorvikEvent> Events;
};

// The lines the stand-ins logged since the last Clear.
inline std::string FakeCalls() { return FakePlugin::Variable("FAKE_PLUGIN_LOG"); }
inline void ClearFakeCalls() {
  SetEnvironmentVariableA("FAKE_PLUGIN_LOG", nullptr);
  SetEnvironmentVariableA("FAKE_PLUGIN_FAIL", nullptr);
}
inline void FailFakeCall(const std::string& dll, const std::string& call) {
  const std::string list = FakePlugin::Variable("FAKE_PLUGIN_FAIL") + dll + ":" + call + ";";
  SetEnvironmentVariableA("FAKE_PLUGIN_FAIL", list.c_str());
}

inline std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// Copies stand-in plug-ins (built as fakeplugins/fake_<kind>.dll beside the tests) under the
// names a case wants into a folder of its own, and has the framework load plug-ins from
// there while it lives.
class PluginStage {
 public:
  // plugins: (kind, file name) with kind renderer, input, sound, music or empty.
  PluginStage(const std::string& folder,
              const std::vector<std::pair<std::string, std::string>>& plugins)
      : m_Folder(FullPath(folder)) {
    CreateDirectoryA(m_Folder.c_str(), nullptr);
    // What an earlier run left there would be loaded too.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_Folder + "\\*.dll").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((m_Folder + "\\" + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    for (const auto& plugin : plugins) {
      const std::string source = FullPath("fakeplugins\\fake_" + plugin.first + ".dll");
      const std::string target = m_Folder + "\\" + plugin.second;
      Ok = CopyFileA(source.c_str(), target.c_str(), FALSE) && Ok;
    }
    Zor::Gamebase::Framework::SetPluginFolder(m_Folder);
    ClearFakeCalls();
  }
  ~PluginStage() { Zor::Gamebase::Framework::SetPluginFolder(""); }
  PluginStage(const PluginStage&) = delete;
  PluginStage& operator=(const PluginStage&) = delete;

  std::string Path(const std::string& file) const { return m_Folder + "\\" + file; }
  // Whether the copy named file is loaded in this process now.
  bool IsLoaded(const std::string& file) const {
    return GetModuleHandleA(Path(file).c_str()) != nullptr;
  }

  bool Ok = true;

 private:
  std::string m_Folder;
};

// Answers every message box with the given title (any process) while it lives, and keeps
// what the boxes said.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(std::string title = "Initialisation Error!")
      : m_Title(std::move(title)), m_Thread([this] { Watch(); }) {}
  ~MessageBoxWatcher() {
    m_Stop = true;
    m_Thread.join();
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Texts;
  }
  // Waits up to timeoutMs for the first box.
  bool WaitForBox(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      if (!Texts().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !Texts().empty();
  }

 private:
  static BOOL CALLBACK CollectText(HWND child, LPARAM param) {
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    char text[512] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &length);
    if (text[0]) *reinterpret_cast<std::string*>(param) = text;
    return TRUE;
  }

  void Watch() {
    while (!m_Stop) {
      if (HWND box = FindWindowA("#32770", m_Title.c_str())) {
        std::string text;
        EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&text));
        {
          std::lock_guard<std::mutex> lock(m_Mutex);
          m_Texts.push_back(text);
        }
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Until the box is gone, so one box is counted once.
        for (int i = 0; i < 250 && IsWindow(box); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string m_Title;
  std::mutex m_Mutex;
  std::vector<std::string> m_Texts;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

inline bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads and writes configuration files without being a second application.
class ConfigReader : public Zor::Gamebase::Framework {
 public:
  bool LoadRenderer(const char*) override { return false; }
};

// Removes every message waiting for this thread (a WM_QUIT left by a destroyed window would
// end the next main loop at once).
inline void DrainMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace FrameworkTest
