// GUI text layout: line splitting, word wrap and alignment.
#include "gui/GUIText.h"

#include "gui/GUIConstants.h"
#include "interfaces/XFont.h"

namespace GUI {

namespace {

void Layout(XFont* font, const std::string& text, const tRect* area, std::vector<std::string>& lines) {
  lines.clear();
  if (!font) return;
  const int32_t width = area ? area->right - area->left : 0;
  const size_t n = text.size();
  size_t pos = 0;
  for (;;) {
    std::string line;
    // Where each kept character of the line came from, so that a break can restart the
    // scan right after the space it broke at.
    std::vector<size_t> source;
    size_t i = pos;
    bool broke = false;
    while (i < n) {
      const char c = text[i];
      if (c == '\n') {
        lines.push_back(line);
        pos = i + 1;
        broke = true;
        break;
      }
      if (c == '\\' && i + 1 < n && text[i + 1] == 'n') {
        lines.push_back(line);
        pos = i + 2;
        broke = true;
        break;
      }
      if (static_cast<unsigned char>(c) < 32) {
        ++i;
        continue;
      }
      if (area && !line.empty() && font->TextLength(line.c_str()) >= width) {
        size_t space = 0;
        for (size_t k = line.size() - 1; k >= 1; --k) {
          if (line[k] == ' ') {
            space = k;
            break;
          }
        }
        if (space > 0) {
          pos = space + 1 < source.size() ? source[space + 1] : i;
          lines.push_back(line.substr(0, space));
        } else {
          pos = i;
          lines.push_back(line);
        }
        broke = true;
        break;
      }
      line.push_back(c);
      source.push_back(i);
      ++i;
    }
    if (broke) continue;
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return;
  }
}

}  // namespace

void SplitLines(XFont* font, const std::string& text, std::vector<std::string>& lines) {
  Layout(font, text, nullptr, lines);
}

void WrapText(XFont* font, const std::string& text, const tRect& area, std::vector<std::string>& lines) {
  Layout(font, text, &area, lines);
}

void AlignText(tPoint& out, XFont* font, const std::string& text, uint32_t flags, const tRect& area) {
  out = tPoint{area.left, area.top};
  const int32_t h = font ? font->TextHeight(nullptr) : 0;
  if ((flags & TXA_VCENTER) == TXA_VCENTER)
    out.y = (area.bottom - area.top - h) / 2 + area.top;
  else if (flags & TXA_BOTTOM)
    out.y = area.bottom - h;
  const int32_t l = font ? font->TextLength(text.c_str()) : 0;
  if ((flags & TXA_HCENTER) == TXA_HCENTER)
    out.x = (area.right - area.left - l) / 2 + area.left;
  else if (flags & TXA_RIGHT)
    out.x = area.right - l;
}

}  // namespace GUI
