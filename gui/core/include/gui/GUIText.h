// GUI text layout: splitting a caption into lines, word wrap and alignment in an area.
#pragma once

#include <string>
#include <vector>

#include "gui/Geometry.h"

class XFont;

namespace GUI {

// A line feed, and the two characters backslash and n, end a line; other characters below
// 32 are dropped. A text that ends with a break has no empty last line; an empty text is
// one empty line. Nothing (no lines) without a font.
void SplitLines(XFont* font, const std::string& text, std::vector<std::string>& lines);
// As SplitLines, and a line whose start already reaches the area's width is broken before
// the next character: after its last space (dropped), or right there when it has none. A
// line always keeps at least one character, so an area without width still ends.
void WrapText(XFont* font, const std::string& text, const tRect& area,
              std::vector<std::string>& lines);
// The position of one line of text in the area by the TXA_* bits: left and top unless the
// bits say centre, right or bottom.
void AlignText(tPoint& out, XFont* font, const std::string& text, uint32_t flags, const tRect& area);

}  // namespace GUI
