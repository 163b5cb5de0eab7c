// GUI text layout: line splitting, word wrap and alignment.
#include "gui/GUIText.h"

#include <algorithm>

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
    // The kept characters of the line, and where each came from, so that a wrap can restart
    // the scan right after the space it broke at. They are read only as far as needed.
    std::string line;
    std::vector<size_t> source;
    size_t i = pos;
    size_t next = std::string::npos;  // after the break that ends the line, if any
    bool ended = false;
    auto fill = [&](size_t want) {
      while (!ended && line.size() < want) {
        if (i >= n) {
          ended = true;
          break;
        }
        const char c = text[i];
        if (c == '\n') {
          next = i + 1;
          ended = true;
          break;
        }
        if (c == '\\' && i + 1 < n && text[i + 1] == 'n') {
          next = i + 2;
          ended = true;
          break;
        }
        if (static_cast<unsigned char>(c) >= 32) {
          line.push_back(c);
          source.push_back(i);
        }
        ++i;
      }
    };

    // Before each further character j, a line whose first j characters already reach the
    // width is broken: the smallest such j. Widths never shrink as a text grows, so the
    // search gallops and then halves; asking for the width of every prefix in turn made one
    // long line cost the square of its length.
    size_t j = std::string::npos;
    if (area) {
      auto has = [&](size_t k) {
        fill(k + 1);
        return line.size() > k;
      };
      auto reaches = [&](size_t k) { return font->TextLength(line.substr(0, k).c_str()) >= width; };
      if (has(1)) {
        size_t low = 0;  // known not to reach
        size_t high = 1;
        bool found = true;
        while (!reaches(high)) {
          low = high;
          size_t up = high * 2;
          if (!has(up)) up = line.size() - 1;
          if (up <= high) {
            found = false;
            break;
          }
          high = up;
        }
        if (found) {
          while (high - low > 1) {
            const size_t mid = low + (high - low) / 2;
            if (reaches(mid))
              high = mid;
            else
              low = mid;
          }
          j = high;
        }
      }
    }
    if (j != std::string::npos) {
      size_t space = 0;
      for (size_t k = j - 1; k >= 1; --k) {
        if (line[k] == ' ') {
          space = k;
          break;
        }
      }
      if (space > 0) {
        pos = source[space + 1];
        lines.push_back(line.substr(0, space));
      } else {
        pos = source[j];
        lines.push_back(line.substr(0, j));
      }
      continue;
    }
    fill(std::string::npos);
    if (next != std::string::npos) {
      lines.push_back(line);
      pos = next;
      continue;
    }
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
