// Pressing keys on the program's window as a player would, through xdotool on the X display
// that Wine draws on, and reading back the screenshots the program writes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "AppProcess.h"

namespace FrameworkTest {

// The xdotool program as a Unix path, or empty when it or the shell that runs it is missing
// (Wine maps the Unix root to Z:).
inline std::string FindXdotool() {
  if (GetFileAttributesA("Z:\\bin\\sh") == INVALID_FILE_ATTRIBUTES) return "";
  for (const char* path : {"/usr/bin/xdotool", "/usr/local/bin/xdotool"}) {
    std::string windowsPath = std::string("Z:") + path;
    for (char& c : windowsPath) c = c == '/' ? '\\' : c;
    if (GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  }
  return "";
}

// A file name in the shared Unix /tmp that no other test uses: tests run side by side, each
// under a wineserver of its own, so Windows process ids repeat between them.
inline std::string UniqueTempName(const std::string& prefix) {
  static const std::string process = [] {
    std::random_device random;
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    char text[48];
    std::snprintf(text, sizeof text, "%08x%08x%llx", random(), random(),
                  static_cast<unsigned long long>(now.QuadPart));
    return std::string(text);
  }();
  static int files = 0;
  return prefix + process + "-" + std::to_string(++files);
}

// How many more Unix programs this process may start itself. Wine keeps two descriptors
// open for each one it starts (the program's file and the working folder), so a long run
// (the soaks press keys for an hour) would reach the descriptor limit and every start would
// fail: a quarter of the limit in /proc/self/limits (1024 when unread) is left to this
// process. A test may set it.
inline int& DirectUnixStarts() {
  static int starts = [] {
    long limit = 1024;
    std::ifstream in("Z:\\proc\\self\\limits");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Max open files", 0) == 0) {
        std::sscanf(line.c_str() + 14, "%ld", &limit);
        break;
      }
    }
    return int(limit / 4);
  }();
  return starts;
}

// Why the last RunXdotool could not start its shell ("" when it could).
inline std::string& XdotoolStartFailure() {
  static std::string failure;
  return failure;
}

// Runs xdotool with arguments and returns its exit code (-1 when it did not start or did not
// end within timeoutMs). Wine starts a Unix program but hands back no handle to wait on, so
// a shell around it leaves the exit code in a file, renamed into place once complete. This
// thread keeps handling its messages meanwhile.
inline int RunXdotool(const std::string& xdotool, const std::string& arguments,
                      DWORD timeoutMs = 60000) {
  const std::string name = UniqueTempName("kestrun-xdotool-");
  const std::string unixResult = "/tmp/" + name, windowsResult = "Z:\\tmp\\" + name;
  DeleteFileA(windowsResult.c_str());
  const std::string script = "\"" + xdotool + " " + arguments + "; echo $? > " + unixResult +
                             ".part; mv " + unixResult + ".part " + unixResult + "\"";
  // Past its share of starts the shell is started by Wine's start, whose own process takes
  // the two descriptors with it when it ends.
  const bool direct = DirectUnixStarts() > 0;
  if (direct) --DirectUnixStarts();
  std::string line = direct ? "Z:\\bin\\sh -c " + script
                            : "C:\\windows\\system32\\start.exe /b /unix /bin/sh -c " + script;
  // A start that fails never ran (Wine fails it only before the program's start-up is done),
  // so it is tried once more; each failure is named on the test's output.
  bool started = false;
  XdotoolStartFailure().clear();
  for (int attempt = 1; attempt <= 2 && !started; ++attempt) {
    DWORD error = 0;
    started = WhilePumping([&] {
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process = {};
      if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        error = GetLastError();
        return false;
      }
      if (process.hProcess) CloseHandle(process.hProcess);
      if (process.hThread) CloseHandle(process.hThread);
      return true;
    });
    if (started) break;
    const std::string failure = "CreateProcess of " + line.substr(0, line.find(' ')) +
                                " failed with error " + std::to_string(error) + " (" +
                                ErrorText(error) + ")";
    std::fprintf(stderr, "RunXdotool: %s%s\n", failure.c_str(),
                 attempt == 1 ? "; starting it once more" : "");
    std::fflush(stderr);
    XdotoolStartFailure() += (XdotoolStartFailure().empty() ? "" : "; then ") + failure;
  }
  if (!started) return -1;
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    if (GetFileAttributesA(windowsResult.c_str()) != INVALID_FILE_ATTRIBUTES) {
      std::ifstream in(windowsResult);
      int code = -1;
      in >> code;
      in.close();
      DeleteFileA(windowsResult.c_str());
      return code;
    }
    Pump(20);
  }
  return -1;
}

// The X window behind a top-level window of any Wine process (0 when unknown).
inline unsigned long XWindowOf(HWND window) {
  return static_cast<unsigned long>(
      reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window")));
}

// The xdotool command that focuses window's X window first ("" when it has none).
inline std::string FocusCommand(HWND window) {
  const unsigned long x = XWindowOf(window);
  return x ? "windowfocus --sync " + std::to_string(x) + " " : "";
}

// Focuses window's X window and presses keys (xdotool names, "F3", "alt+Return").
inline int PressKeys(const std::string& xdotool, HWND window, const std::string& keys) {
  return RunXdotool(xdotool, FocusCommand(window) + "key --clearmodifiers " + keys);
}

// Focuses window's X window and types text (no single quotes in it) as a player would.
inline int TypeText(const std::string& xdotool, HWND window, const std::string& text) {
  return RunXdotool(xdotool, FocusCommand(window) + "type --delay 30 '" + text + "'");
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A file of exactly size bytes, once another process has finished writing it.
inline bool WaitForFile(const std::string& path, size_t size, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow == size)
      return true;
    Pump(50);
  }
  return false;
}

// An uncompressed 24-bit TGA as the screenshots are written: rows from the bottom up, each
// pixel blue, green, red.
struct Screenshot {
  bool Parse(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 18) return false;
    Header.assign(bytes.begin(), bytes.begin() + 18);
    Width = bytes[12] | bytes[13] << 8;
    Height = bytes[14] | bytes[15] << 8;
    if (bytes.size() != 18 + 3u * Width * Height) return false;
    Pixels.assign(bytes.begin() + 18, bytes.end());
    return true;
  }
  // 0xRRGGBB of the pixel at (x, y), y counted from the top as on the screen.
  uint32_t Pixel(int x, int y) const {
    const uint8_t* p = &Pixels[3 * (static_cast<size_t>(Height - 1 - y) * Width + x)];
    return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
  }
  std::vector<uint8_t> Header;
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

}  // namespace FrameworkTest
