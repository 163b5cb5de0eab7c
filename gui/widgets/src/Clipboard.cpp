// The Windows text clipboard: CF_TEXT blocks written and read with their sizes checked.
#include "gui/widgets/Clipboard.h"

#include <windows.h>

#include <cstring>

#include "foundation/Log.h"

namespace WidgetClipboard {

namespace {

// Another program (under Wine, the desktop's thread that hands the clipboard to X) may hold
// the clipboard open for a moment: a few tries before giving up.
bool OpenClipboardSoon(HWND owner) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

class WindowsClipboard : public IClipboard {
 public:
  ~WindowsClipboard() override {
    if (m_Owner) DestroyWindow(m_Owner);
  }

  bool SetText(const std::string& text) override {
    HWND owner = Owner();
    if (!OpenClipboardSoon(owner)) return false;
    EmptyClipboard();
    bool ok = false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    if (block) {
      if (void* p = GlobalLock(block)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
      }
      // The clipboard owns the block only once SetClipboardData took it.
      if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok;
  }

  bool GetText(std::string& out) override {
    if (!IsClipboardFormatAvailable(CF_TEXT)) return false;
    if (!OpenClipboardSoon(Owner())) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(GlobalLock(data))) {
        // Another program's block need not end in a zero: read no further than its size.
        const size_t size = GlobalSize(data);
        size_t n = 0;
        while (n < size && n < kMaxPasteBytes && p[n] != '\0') ++n;
        if (n == kMaxPasteBytes && n < size && p[n] != '\0')
          DebugLog("GUIEdit paste cut to %u bytes", static_cast<unsigned>(kMaxPasteBytes));
        out.assign(p, n);
        GlobalUnlock(data);
        ok = true;
      }
    }
    CloseClipboard();
    return ok;
  }

 private:
  HWND Owner() {
    if (!m_Owner)
      m_Owner = CreateWindowExA(0, "STATIC", "Kestrun clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    return m_Owner;
  }

  HWND m_Owner = nullptr;
};

IClipboard* g_Override = nullptr;

}  // namespace

IClipboard* Windows() {
  static WindowsClipboard clipboard;
  return &clipboard;
}

IClipboard* Get() { return g_Override ? g_Override : Windows(); }

void Set(IClipboard* clipboard) { g_Override = clipboard; }

}  // namespace WidgetClipboard
