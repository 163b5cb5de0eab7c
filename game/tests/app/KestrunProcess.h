// Kestrun.exe started as a player starts it: a copy of the built game folder of its own,
// keys pressed on its window through xdotool, its log lines and F3 screenshots waited for.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../../framework/tests/app/AppProcess.h"
#include "../../../framework/tests/app/XInput.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Skip.h"

namespace KestrunTest {

using FrameworkTest::Pump;
using FrameworkTest::Screenshot;

// The built game folder (dist), relative to the test's folder; set by the build.
#ifndef KESTRUN_DIST_FOLDER
#define KESTRUN_DIST_FOLDER "..\\..\\..\\dist"
#endif

using FrameworkTest::Exists;

// "trevane.cfg" in the per-user folder the game uses.
inline std::string ConfigPath() {
  return PathJoin(PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V"), "trevane.cfg");
}

// Every file under folder as (full path, path relative to folder), screenshots and the
// benchmark programs (a hundred megabytes a copy, never started by a case) left out.
inline void ListFiles(const std::string& folder, const std::string& relative,
                      std::vector<std::pair<std::string, std::string>>& out) {
  WIN32_FIND_DATAA found;
  const std::string here = relative.empty() ? folder : folder + "\\" + relative;
  HANDLE search = FindFirstFileA((here + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder, path, out);
    else if (name != "Kestrun.exe" && name.compare(0, 4, "shot") != 0 &&
             !(name.size() > 9 && name.compare(name.size() - 9, 9, "Bench.exe") == 0))
      out.emplace_back(folder + "\\" + path, path);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

class KestrunProcess {
 public:
  // A copy of the game folder in folder (screenshots of earlier runs removed). Cases that
  // need a first start delete the configuration themselves (DeleteConfig).
  // leaveOut: files of the game folder not copied (paths as "data\\tutdoor.dat").
  // dist: the game folder copied (the built one when empty; the soak runs the zip's).
  explicit KestrunProcess(const std::string& folder,
                          const std::vector<std::string>& leaveOut = {},
                          const std::string& dist = "")
      : m_Dist(FrameworkTest::FullPath(dist.empty() ? KESTRUN_DIST_FOLDER : dist)),
        m_App(folder, Files(leaveOut), Program()) {
    RemoveShots();
  }
  KestrunProcess(const KestrunProcess&) = delete;
  KestrunProcess& operator=(const KestrunProcess&) = delete;

  // Whether the game, its two plug-ins and xdotool are there to run a case.
  static std::string Missing() {
    const std::string dist = FrameworkTest::FullPath(KESTRUN_DIST_FOLDER);
    for (const char* file :
         {"Kestrun.exe", "Pentarch.dll", "Harrowgate.dll", "Kestrun.assetproject"})
      if (!Exists(dist + "\\" + file)) return std::string(file) + " is not built in " + dist;
    if (FrameworkTest::FindXdotool().empty()) return "xdotool is not installed";
    return "";
  }
  static void DeleteConfig() { DeleteFileA(ConfigPath().c_str()); }

  bool Ok() const { return m_App.Ok; }
  // Starts the game and waits for its window and the first log line that contains
  // firstLine (the main menu's by default).
  testing::AssertionResult Start(TestSupport::LogCapture& log,
                                 const std::string& firstLine = "CGSMenu::Init") {
    testing::AssertionResult launched = Launch();
    if (!launched) return launched;
    if (!WaitForLog(log, firstLine, 1, 30000))
      return testing::AssertionFailure() << "the game's window came, but no line \"" << firstLine
                                         << "\"" << (Exited() ? " (the game ended)" : "");
    return testing::AssertionSuccess();
  }
  // Starts the game and waits only for its window: the start-up goes on meanwhile.
  testing::AssertionResult Launch() {
    m_Xdotool = FrameworkTest::FindXdotool();
    testing::AssertionResult started = m_App.Start(m_Arguments);
    if (!started) return started;
    m_Window = m_App.WaitForWindow(30000);
    if (!m_Window)
      return testing::AssertionFailure() << "the game started, but its window did not come"
                                         << (Exited() ? " (the game ended)" : "");
    return testing::AssertionSuccess();
  }
  // Until the capture holds at least count lines containing text.
  bool WaitForLog(TestSupport::LogCapture& log, const std::string& text, int count = 1,
                  DWORD timeoutMs = 15000) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
      if (CountLines(log, text) >= count) return true;
      if (Exited()) return CountLines(log, text) >= count;
      Pump(50);
    }
    return false;
  }
  static int CountLines(const TestSupport::LogCapture& log, const std::string& text) {
    return TestSupport::CountLines(log, text);
  }
  // Presses one key (an xdotool key name) and waits until the game has logged one more line
  // holding effect than before: the press was taken, exactly once. False when the line did
  // not come within timeoutMs (long: a level can take seconds to load on a busy machine).
  bool PressFor(TestSupport::LogCapture& log, const std::string& key, const std::string& effect,
                DWORD timeoutMs = 30000) {
    const int before = CountLines(log, effect);
    if (!Press(key)) {
      m_Failure =
          "xdotool failed to press " + key + " (exit code " + std::to_string(m_XdotoolResult) + ")" +
          (FrameworkTest::XdotoolStartFailure().empty() ? ""
                                                        : ": " + FrameworkTest::XdotoolStartFailure());
      return false;
    }
    if (WaitForLog(log, effect, before + 1, timeoutMs)) return true;
    m_Failure = key + " pressed, but no new line \"" + effect + "\" came" +
                (Exited() ? " (the game ended)" : "") +
                (GetForegroundWindow() != m_Window ? " (its window is not in front)" : "");
    return false;
  }
  // Why the last PressFor failed.
  const std::string& Failure() const { return m_Failure; }
  // Moves a menu's selection with key (Up or Down) until the line starting with text is
  // selected, one press at a time, each waited for (at most tries presses).
  bool SelectLine(TestSupport::LogCapture& log, const std::string& key, const std::string& text,
                  int tries = 16) {
    for (int i = 0; i < tries; ++i) {
      if (!PressFor(log, key, "TextMenu: ")) return false;
      if (LastLine(log, "TextMenu: ").find("TextMenu: " + text) != std::string::npos) return true;
    }
    return false;
  }
  // The newest line that holds text ("" when none does).
  static std::string LastLine(const TestSupport::LogCapture& log, const std::string& text) {
    const std::vector<std::string>& lines = log.Lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
      if (line->find(text) != std::string::npos) return *line;
    return "";
  }
  // xdotool key names pressed 80 ms apart. A press in a burst can fall in the same pass as
  // the one before (on a busy machine) and be seen once for two: where each press counts,
  // use PressFor.
  bool Press(const std::string& keys) {
    const unsigned long x = FrameworkTest::XWindowOf(m_Window);
    const std::string focus = x ? "windowfocus --sync " + std::to_string(x) + " " : "";
    m_XdotoolResult =
        FrameworkTest::RunXdotool(m_Xdotool, focus + "key --clearmodifiers --delay 80 " + keys);
    return m_XdotoolResult == 0;
  }
  // Presses key until the game ends (or tries times); true when it did with exit code 0.
  bool PressUntilExit(const std::string& key, int tries = 4) {
    for (int i = 0; i < tries && !Exited(); ++i) {
      Press(key);
      if (m_App.WaitForExit(3000) != STILL_ACTIVE) break;
    }
    return m_App.WaitForExit(15000) == 0;
  }
  // The command line's switches of the next start ("-w").
  void SetArguments(const std::string& arguments) { m_Arguments = arguments; }
  // Starts the game without waiting for anything (a copy that is to end at once).
  testing::AssertionResult StartProcess() { return m_App.Start(m_Arguments); }
  bool Exited() { return m_App.WaitForExit(0) != STILL_ACTIVE; }
  DWORD WaitForExit(DWORD timeoutMs) { return m_App.WaitForExit(timeoutMs); }
  // Esc opens the options, Up wraps to "Back to Main Menu", Return goes there, Esc in the
  // menu quits: each press waited for, each taken once. False (with Failure) otherwise.
  bool QuitFromPlay(TestSupport::LogCapture& log) {
    const int options = CountLines(log, "CGSOptions::Init with Resume Game");
    const int menus = CountLines(log, "CGSMenu::Init");
    if (!PressFor(log, "Escape", "CGSOptions::Init with Resume Game")) {
      m_Failure = "Esc did not open the options: " + m_Failure;
      return false;
    }
    if (!PressFor(log, "Up", "TextMenu: Back to Main Menu selected")) {
      m_Failure = "Up did not select Back to Main Menu: " + m_Failure;
      return false;
    }
    if (!PressFor(log, "Return", "CGSMenu::Init")) {
      m_Failure = "Return did not go back to the menu: " + m_Failure;
      return false;
    }
    if (!PressUntilExit("Escape")) {
      m_Failure = "Esc in the menu did not quit";
      return false;
    }
    if (CountLines(log, "CGSOptions::Init with Resume Game") != options + 1 ||
        CountLines(log, "CGSMenu::Init") != menus + 1) {
      m_Failure = "a press was taken twice";
      return false;
    }
    return true;
  }

  // The next F3 screenshot; Width 0 when none came. The key is pressed again while the
  // file does not appear, since a press may fall before the window takes keys.
  Screenshot Shot() {
    Screenshot shot;
    for (int attempt = 0; attempt < 5 && !Exited(); ++attempt) {
      const std::string name = m_App.Path("shot" + std::to_string(m_Shots + 1) + ".tga");
      Press("F3");
      for (DWORD waited = 0; waited < 6000; waited += 50) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow > 18 && shot.Parse(FrameworkTest::ReadBytes(name))) {
          ++m_Shots;
          return shot;
        }
        Pump(50);
      }
    }
    return Screenshot();
  }
  // Shots until one satisfies accept (at most tries).
  Screenshot ShotUntil(const std::function<bool(const Screenshot&)>& accept, int tries = 6) {
    Screenshot shot;
    for (int i = 0; i < tries; ++i) {
      shot = Shot();
      if (shot.Width == 0 || accept(shot)) return shot;
    }
    return shot;
  }
  std::string Path(const std::string& file) const { return m_App.Path(file); }
  HWND Window() const { return m_Window; }
  HANDLE Process() const { return m_App.Process(); }

 private:
  std::vector<std::pair<std::string, std::string>> Files(
      const std::vector<std::string>& leaveOut) const {
    std::vector<std::pair<std::string, std::string>> files;
    ListFiles(m_Dist, "", files);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::pair<std::string, std::string>& f) {
                                 return std::find(leaveOut.begin(), leaveOut.end(), f.second) !=
                                        leaveOut.end();
                               }),
                files.end());
    return files;
  }
  std::string Program() const { return m_Dist + "\\Kestrun.exe"; }
  void RemoveShots() {
    for (int i = 1; i < 100; ++i)
      DeleteFileA(m_App.Path("shot" + std::to_string(i) + ".tga").c_str());
  }

  std::string m_Dist;
  FrameworkTest::AppProcess m_App;
  std::string m_Xdotool;
  std::string m_Arguments;
  HWND m_Window = nullptr;
  int m_Shots = 0;
  std::string m_Failure;
  int m_XdotoolResult = 0;
};

// The first-run configuration the game writes: the nine default keys, volumes 100 and 80,
// the plug-ins it ran with and its 800 x 600 16-bit window (or the window size given), in
// the file's layout.
inline std::vector<uint8_t> FirstRunConfig(const uint32_t keys[9], uint32_t width = 800,
                                           uint32_t height = 600, bool fullScreen = false) {
  std::vector<uint8_t> payload;
  auto u32 = [&payload](uint32_t v) {
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto str = [&](const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    payload.insert(payload.end(), s.begin(), s.end());
  };
  u32(9);
  for (uint32_t action = 0; action < 9; ++action) {
    u32(action);
    u32(keys[action]);
  }
  u32(100);
  u32(80);
  str("Harrowgate.dll");
  str("Tindral.dll");
  str("Vesperon.dll");
  str("Pentarch.dll");
  for (uint32_t v : {width, height, 4u, fullScreen ? 1u : 0u, 0u}) u32(v);
  std::vector<uint8_t> file = {0x00, 0xF1};
  const uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(n >> (8 * i)));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// Writes the configuration the next start reads; false when it could not be written (the
// game of the case before may still be writing it on its way out, so this waits a while).
inline bool WriteConfig(const std::vector<uint8_t>& bytes) {
  Win::Util::CreateSubDir(PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V"));
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileA(ConfigPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Pump(50);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The last lines the game logged, for a failure message.
inline std::string LogTail(const TestSupport::LogCapture& log, size_t count = 25) {
  const std::vector<std::string>& lines = log.Lines();
  std::string out = "\n--- the game's last log lines:\n";
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    out += lines[i];
  return out;
}

// The game's log lines, shown when a case fails.
class LogOnFailure : public TestSupport::LogCapture {
 public:
  ~LogOnFailure() {
    if (!::testing::Test::HasFailure()) return;
    std::string all;
    for (const std::string& line : Lines()) all += line;
    ADD_FAILURE() << "the game logged:\n" << all;
  }
};

// The client area resized from here: SetWindowPos on another program's window returns once
// that program has handled it. Two messages after it come back once a pass of its main loop
// has gone by, so a frame has been drawn at the new size.
inline bool ResizeClient(HWND window, int width, int height) {
  RECT area = {0, 0, width, height};
  AdjustWindowRectEx(&area, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  if (!SetWindowPos(window, nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    return false;
  DWORD_PTR result = 0;
  for (int i = 0; i < 2; ++i)
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result)) return false;
  RECT client;
  return GetClientRect(window, &client) && client.right == width && client.bottom == height;
}

}  // namespace KestrunTest

// Skips a case when the built game folder or xdotool is not there (fails it in CI).
#define SKIP_WITHOUT_GAME()                                            \
  do {                                                                 \
    const std::string missing = KestrunTest::KestrunProcess::Missing(); \
    if (!missing.empty()) SKIP_MISSING(missing);                       \
  } while (0)
