// The one rectangle clip of the engine: the GUI root's clip rectangle and the image
// conversion's source rectangle are cut to their bounds the same way.
#pragma once

#include <cstdint>

// Cuts the rectangle x, y, w, h (w, h its size) to 0, 0, width, height: what lies left of
// or above the origin is cut off and the size shrinks to what lies inside. A rectangle
// wholly past the right or bottom edge starts at that edge with no size there; no size is
// ever negative. The sums are never formed, so a huge size cannot overflow.
inline void ClipRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t width,
                     int32_t height) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x > width) x = width;
  if (y > height) y = height;
  if (w > width - x) w = width - x;
  if (h > height - y) h = height - y;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
}
