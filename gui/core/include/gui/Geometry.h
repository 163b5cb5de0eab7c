// GUI::tPoint and GUI::tRect: points, sizes and rectangles in GUI coordinates.
#pragma once

#include <cstdint>

namespace GUI {

// A point, or a size (x = width, y = height).
struct tPoint {
  int32_t x = 0;
  int32_t y = 0;
};

inline bool operator==(const tPoint& a, const tPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const tPoint& a, const tPoint& b) { return !(a == b); }

// Right and bottom are exclusive.
struct tRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

inline bool operator==(const tRect& a, const tRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const tRect& a, const tRect& b) { return !(a == b); }

}  // namespace GUI
