// A stand-in for the external debug-output window: a top-level window titled "Lumbrix V2"
// that records every WM_COPYDATA line sent to it while the capture lives.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace TestSupport {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines as received, each with its trailing "\n" and without the terminating zero.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Byte counts (cbData) of the messages, in arrival order.
  const std::vector<unsigned long>& Sizes() const { return sizes_; }
  // True when some line contains the text.
  bool Contains(const std::string& text) const;
  void Clear();
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND window_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<unsigned long> sizes_;
};

// Lines of the capture that contain the text.
inline int CountLines(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const std::string& line : log.Lines()) n += line.find(text) != std::string::npos;
  return n;
}

// Test programs run side by side and every capture window has the same title, so a line
// can land in another program's window: repeats the action until this capture receives it.
template <class Action>
bool LogsLine(LogCapture& capture, const std::string& text, Action action) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    capture.Clear();
    action();
    if (capture.Contains(text)) return true;
    Sleep(50);
  }
  return false;
}

}  // namespace TestSupport
