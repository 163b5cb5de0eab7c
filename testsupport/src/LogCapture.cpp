// The test capture window for log lines.
#include "testsupport/LogCapture.h"

#include <cstdio>

namespace TestSupport {

LogCapture::LogCapture() {
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &LogCapture::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestrunTestLogCapture";
    return RegisterClassA(&wc);
  }();
  (void)atom;
  // Log lines go to the first window of that title: one that another program of this
  // wineserver still holds (a program of the test before, ending) would take them. Such a
  // window goes within moments; the capture waits for it rather than miss lines.
  for (int waited = 0; waited < 10000; waited += 20) {
    HWND other = FindWindowA(nullptr, "Lumbrix V2");
    DWORD process = 0;
    if (!other || (GetWindowThreadProcessId(other, &process), process == GetCurrentProcessId()))
      break;
    if (waited + 20 >= 10000)
      std::fprintf(stderr, "LogCapture: process %lu still holds a \"Lumbrix V2\" window\n",
                   static_cast<unsigned long>(process));
    Sleep(20);
  }
  // A hidden top-level window: FindWindowA finds it by title; sends from this thread
  // are plain calls, so no message loop is needed.
  window_ = CreateWindowExA(0, "KestrunTestLogCapture", "Lumbrix V2", WS_OVERLAPPED, 0, 0, 10,
                            10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LogCapture::~LogCapture() {
  if (window_) DestroyWindow(window_);
}

bool LogCapture::Contains(const std::string& text) const {
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  lines_.clear();
  sizes_.clear();
}

LRESULT CALLBACK LogCapture::Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* self = reinterpret_cast<LogCapture*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (self && data) {
      self->sizes_.push_back(data->cbData);
      const char* text = static_cast<const char*>(data->lpData);
      size_t n = data->cbData;
      if (n > 0 && text[n - 1] == 0) --n;
      self->lines_.emplace_back(text, n);
    }
    return TRUE;
  }
  return DefWindowProcA(window, msg, wp, lp);
}

}  // namespace TestSupport
