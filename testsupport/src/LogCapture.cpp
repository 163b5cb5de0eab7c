// The test capture window for log lines.
#include "testsupport/LogCapture.h"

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
