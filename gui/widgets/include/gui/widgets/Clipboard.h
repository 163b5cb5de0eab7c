// The text clipboard of the edit box: the Windows clipboard (CF_TEXT) unless a test put its
// own in place.
#pragma once

#include <cstddef>
#include <string>

namespace WidgetClipboard {

// Pastes longer than this are cut (with a log line): a clipboard filled by another program
// must not make one edit box line grow without bound.
constexpr size_t kMaxPasteBytes = 1u << 20;

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // False when the clipboard could not be opened or written; the old contents may be gone.
  virtual bool SetText(const std::string& text) = 0;
  // False when the clipboard holds no text or could not be opened; out is then unchanged.
  virtual bool GetText(std::string& out) = 0;
};

// The clipboard in use; never null.
IClipboard* Get();
// Replaces the clipboard in use (not owned); null restores the Windows clipboard.
void Set(IClipboard* clipboard);
// The Windows clipboard. It opens the clipboard with a hidden window of its own, since a
// clipboard opened without a window cannot be written.
IClipboard* Windows();

}  // namespace WidgetClipboard
