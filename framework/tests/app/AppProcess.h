// Starting the framework's start-up program as a player would: staged in a folder of its
// own with the plug-ins a case wants, found by its window, waited for by its exit.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestApp.h"

namespace FrameworkTest {

// Handles the messages sent to this thread (log lines from the other process arrive as
// sent WM_COPYDATA) for about ms milliseconds.
inline void Pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount64() < end);
}

// Runs call on a thread of its own while this one keeps handling its messages, and returns
// its result. A program's log line is sent with a short time-out and lost when this thread
// does not take it in time; calls that can block for long on a busy machine (starting a
// process under Wine) must not keep it from doing so.
template <class Call>
bool WhilePumping(Call call) {
  std::atomic<int> result{-1};
  std::thread worker([&] { result = call() ? 1 : 0; });
  while (result == -1) Pump(5);
  worker.join();
  return result == 1;
}

// The system's text of a Windows error code, without its line end ("" when it has none).
inline std::string ErrorText(DWORD error) {
  char text[256] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, sizeof text, nullptr);
  std::string out(text, length);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

class AppProcess {
 public:
  // files: (source path, name in the folder), copied beside the program (plug-ins, data).
  // program: the executable's path, copied into the folder under its own file name.
  AppProcess(const std::string& folder,
             const std::vector<std::pair<std::string, std::string>>& files,
             const std::string& program = "KestrunStartup.exe")
      : m_Folder(FullPath(folder)), m_Program(program.substr(program.find_last_of("\\/") + 1)) {
    CreateDirectoryA(m_Folder.c_str(), nullptr);
    Ok = CopyFileA(FullPath(program).c_str(), (m_Folder + "\\" + m_Program).c_str(), FALSE) != 0;
    for (const auto& file : files) {
      // Names may lie in sub-folders ("fonts\\GUI.tga").
      for (size_t slash = file.second.find('\\'); slash != std::string::npos;
           slash = file.second.find('\\', slash + 1))
        CreateDirectoryA((m_Folder + "\\" + file.second.substr(0, slash)).c_str(), nullptr);
      Ok =
          CopyFileA(FullPath(file.first).c_str(), (m_Folder + "\\" + file.second).c_str(), FALSE) &&
          Ok;
    }
  }
  ~AppProcess() {
    if (m_Process.hProcess) {
      // Gone before the next case starts one: a copy still ending holds the game's
      // one-copy lock, and the next start would hand over to it and end.
      if (WaitForSingleObject(m_Process.hProcess, 0) == WAIT_TIMEOUT &&
          TerminateProcess(m_Process.hProcess, 99))
        WaitForSingleObject(m_Process.hProcess, 30000);
      CloseHandle(m_Process.hProcess);
      CloseHandle(m_Process.hThread);
    }
  }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // Starts the program in its folder (the current directory there too) with arguments. A
  // start that fails is tried once more: Wine fails CreateProcess when the new process dies
  // in its own start-up, before it has reported to the wineserver (now and then on a busy
  // machine), so the program never ran and cannot run twice. Each failure is named, with
  // its error, in the result and on the test's output.
  testing::AssertionResult Start(const std::string& arguments = "") {
    std::string line = "\"" + m_Folder + "\\" + m_Program + "\"";
    if (!arguments.empty()) line += " " + arguments;
    std::string failures;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      DWORD error = 0;
      ULONGLONG took = 0;
      const bool started = WhilePumping([&] {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        const ULONGLONG begin = GetTickCount64();
        const bool created = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                            m_Folder.c_str(), &startup, &m_Process) != 0;
        error = created ? 0 : GetLastError();
        took = GetTickCount64() - begin;
        return created;
      });
      if (started) {
        if (attempt > 1) std::fprintf(stderr, "AppProcess: started on the second attempt\n");
        return testing::AssertionSuccess();
      }
      const std::string failure = "CreateProcess of " + line + " failed after " +
                                  std::to_string(took) + " ms with error " + std::to_string(error) +
                                  " (" + ErrorText(error) + ")";
      std::fprintf(stderr, "AppProcess: %s%s\n", failure.c_str(),
                   attempt == 1 ? "; starting it once more" : "");
      std::fflush(stderr);
      failures += (failures.empty() ? "" : "; then ") + failure;
      m_Process = {};
      // A moment for whatever failed the start (the machine's load) to pass, this thread
      // taking the log lines meanwhile.
      if (attempt == 1) Pump(500);
    }
    return testing::AssertionFailure() << failures;
  }

  // The program's main window, once it exists (null after timeoutMs).
  HWND WaitForWindow(DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
      HWND window = FindWindowA("NorvikWndClass", nullptr);
      if (window) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == m_Process.dwProcessId) return window;
      }
      Pump(50);
    }
    return nullptr;
  }

  // The exit code, or STILL_ACTIVE after timeoutMs.
  DWORD WaitForExit(DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
      if (WaitForSingleObject(m_Process.hProcess, 0) == WAIT_OBJECT_0) break;
      Pump(50);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_Process.hProcess, &code);
    return code;
  }

  std::string Path(const std::string& file) const { return m_Folder + "\\" + file; }
  // The running program's process handle (null before Start).
  HANDLE Process() const { return m_Process.hProcess; }

  bool Ok = true;

 private:
  std::string m_Folder;
  std::string m_Program;
  PROCESS_INFORMATION m_Process = {};
};

}  // namespace FrameworkTest
