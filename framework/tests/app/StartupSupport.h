// What the start-up tests share: the per-user configuration, the program's screenshots, an
// X screenshot of its window, and waits on what the program shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "XInput.h"
#include "foundation/Paths.h"
#include "testsupport/LogCapture.h"

namespace FrameworkTest {

inline std::string UserFolder() { return PathJoin(GetAppDataFolder(), "Zor Games\\Plovenda V"); }
inline std::string UserConfig() { return PathJoin(UserFolder(), "trevane.cfg"); }

// The screenshot files in the program's folder.
inline std::vector<std::string> Shots(const AppProcess& app) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(app.Path("shot*.tga").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// The client size once the renderer has applied its display mode (or whatever it is after
// 30 seconds).
inline RECT WaitForClientSize(HWND window, int width, int height) {
  RECT client = {};
  for (int waited = 0; waited < 30000; waited += 50) {
    GetClientRect(window, &client);
    if (client.right == width && client.bottom == height) break;
    Pump(50);
  }
  return client;
}

const size_t kShotSize = 18 + 3u * 640 * 480;

// Presses F3 until the program writes the named 640 x 480 screenshot: the key may arrive
// before the window is first activated, so it is pressed again until the loop runs frames.
inline bool PressF3Until(const std::string& xdotool, HWND window, const std::string& path) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (PressKeys(xdotool, window, "F3") != 0) return false;
    if (WaitForFile(path, kShotSize, 15000)) return true;
  }
  return false;
}

// Presses keys on window and waits until the program has logged one more line holding
// effect than before (the keys taken); false when xdotool failed or no line came.
inline bool PressKeysFor(const std::string& xdotool, HWND window, const std::string& keys,
                         TestSupport::LogCapture& log, const std::string& effect,
                         DWORD timeoutMs = 30000) {
  const int before = TestSupport::CountLines(log, effect);
  if (PressKeys(xdotool, window, keys) != 0) return false;
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (TestSupport::CountLines(log, effect) > before) return true;
    Pump(50);
  }
  return TestSupport::CountLines(log, effect) > before;
}

// Until a line holds text (false after timeoutMs), taking the program's lines meanwhile.
inline bool WaitForLogLine(TestSupport::LogCapture& log, const std::string& text,
                           DWORD timeoutMs = 30000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (log.Contains(text)) return true;
    Pump(50);
  }
  return log.Contains(text);
}

// The plug-ins of this build, as the program finds them beside it.
inline std::string BuiltRenderer() { return FullPath("..\\renderer_d3d9\\Pentarch.dll"); }
inline std::string BuiltInput() { return FullPath("..\\plugins\\input\\Harrowgate.dll"); }

// What the X server shows of a window (its whole X window, frame included when there is
// one), taken with ImageMagick's import as a binary PPM; false when that is not installed
// or the picture is not complete.
inline bool CaptureXWindow(HWND window, Screenshot& out) {
  if (GetFileAttributesA("Z:\\usr\\bin\\import") == INVALID_FILE_ATTRIBUTES) return false;
  const unsigned long x = XWindowOf(window);
  if (!x) return false;
  const std::string name = UniqueTempName("kestrun-capture-") + ".ppm";
  const std::string unixPath = "/tmp/" + name, windowsPath = "Z:\\tmp\\" + name;
  DeleteFileA(windowsPath.c_str());
  const int code =
      RunXdotool("/usr/bin/import", "-window " + std::to_string(x) + " -depth 8 ppm:" + unixPath, 20000);
  if (code != 0) {
    std::fprintf(stderr, "import ended with %d\n", code);
    return false;
  }
  const std::vector<uint8_t> bytes = ReadBytes(windowsPath);
  DeleteFileA(windowsPath.c_str());
  // "P6 <width> <height> 255" and one white-space character, then rows top down, RGB.
  std::string header;
  size_t at = 0;
  int fields = 0;
  int values[3] = {};
  while (at < bytes.size() && fields < 4) {
    while (at < bytes.size() && isspace(bytes[at])) ++at;
    size_t end = at;
    while (end < bytes.size() && !isspace(bytes[end])) ++end;
    const std::string field(bytes.begin() + at, bytes.begin() + end);
    if (fields == 0 && field != "P6") return false;
    if (fields > 0) values[fields - 1] = std::atoi(field.c_str());
    ++fields;
    at = end + 1;
  }
  out.Width = values[0];
  out.Height = values[1];
  if (fields != 4 || values[2] != 255 || out.Width <= 0 || out.Height <= 0 ||
      bytes.size() < at + 3u * out.Width * out.Height)
    return false;
  // Kept as the program's TGA files are: rows from the bottom up, blue, green, red.
  out.Pixels.assign(3u * out.Width * out.Height, 0);
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x) {
      const uint8_t* p = &bytes[at + 3u * (static_cast<size_t>(y) * out.Width + x)];
      uint8_t* q = &out.Pixels[3u * (static_cast<size_t>(out.Height - 1 - y) * out.Width + x)];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  return true;
}

// The start-up program's "/gui" frame with the game's content: the probe state's green
// square through its screen, and the GUI document "Notice" in the skin's colours and edges.
inline void ExpectNoticeDrawnWithTheSkin(const Screenshot& shot, const std::string& when = "") {
  const uint32_t kFace = 0xD4D0C8;  // Color.BTNFACE of the GUI defaults
  const struct {
    int X, Y;
    uint32_t Colour;
  } probes[] = {
      {80, 80, 0x00FF00},    // the state's square, drawn through its screen
      {20, 20, 0x000000},    // the cleared frame: the root has no background picture
      {200, 300, 0x000000},  // beside the notice
      {255, 300, kFace},     // the notice, inside its raised edge
      {545, 335, kFace},
      {400, 300, kFace},  // its child, inside the sunken edge
  };
  for (const auto& probe : probes)
    EXPECT_EQ(shot.Pixel(probe.X, probe.Y), probe.Colour)
        << when << std::hex << " at " << std::dec << probe.X << "," << probe.Y;
  // The skin's raised edge: light on the top and left, dark on the bottom and right.
  auto brightness = [&](int x, int y) {
    const uint32_t p = shot.Pixel(x, y);
    return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
  };
  EXPECT_GT(brightness(250, 300), 0xE0u) << when;
  EXPECT_GT(brightness(400, 260), 0xE0u) << when;
  EXPECT_LT(brightness(549, 300), 0x50u) << when;
  EXPECT_LT(brightness(400, 339), 0x50u) << when;
}

// The content files the "/gui" frame needs, as (source, name) pairs for AppProcess.
inline std::vector<std::pair<std::string, std::string>> GUIContent() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* content : {"Kestrun.assetproject", "fonts\\GUI.tga", "images\\GUISkin.png",
                              "data\\Kestrun.db"})
    files.emplace_back(std::string("..\\dist\\") + content, content);
  return files;
}

}  // namespace FrameworkTest
