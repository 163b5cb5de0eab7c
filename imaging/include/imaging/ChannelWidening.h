// Widening of 5-bit colour channels to 8 bits: the one rule of every path that reads a
// 5-5-5 or 5-6-5 pixel as 8-bit channels (pixel reads, drawing, conversions, colour maps,
// screenshots), so a colour reads the same whichever path it takes.
#pragma once

#include <cstdint>

namespace Zor::Graphic {

// c * 255 / 31 rounded down, for c below 32: 0 gives 0, 16 gives 131 and 31 gives 255.
constexpr uint32_t Widen5(uint32_t c) { return c * 255 / 31; }

// The vector loops widen 16-bit lanes as (c * kWiden5Multiplier) >> kWiden5Shift, which
// gives Widen5 for every 5-bit value (checked below), without a division.
constexpr uint32_t kWiden5Multiplier = 1053;
constexpr int kWiden5Shift = 7;

constexpr bool Widen5ByMultiplyAndShift() {
  for (uint32_t c = 0; c < 32; ++c) {
    if (((c * kWiden5Multiplier) >> kWiden5Shift) != Widen5(c)) return false;
    if (c * kWiden5Multiplier > 0xFFFF) return false;  // one 16-bit lane
  }
  return true;
}
static_assert(Widen5ByMultiplyAndShift(), "the vector widening must give Widen5");

}  // namespace Zor::Graphic
