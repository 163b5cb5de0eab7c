// The 8-bit value of every 5-bit colour channel, c * 255 / 31 rounded down, written out:
// the one table the tests of every path that widens 5-bit channels check against (pixel
// reads, drawing contexts, the converter's rows at each processor level, TGA colour maps,
// and the renderer's screenshots).
#pragma once

#include <cstdint>

namespace WidenedFiveBits {

inline constexpr uint8_t kValue[32] = {
    0,   8,   16,  24,  32,  41,  49,  57,  65,  74,  82,  90,  98,  106, 115, 123,
    131, 139, 148, 156, 164, 172, 180, 189, 197, 205, 213, 222, 230, 238, 246, 255,
};

// A 5-5-5 pixel with the channel c in red, green and blue (bit 15 clear).
inline constexpr uint16_t Grey555(uint32_t c) { return uint16_t(c << 10 | c << 5 | c); }
// A 5-6-5 pixel with c in red and blue and green 0.
inline constexpr uint16_t RedBlue565(uint32_t c) { return uint16_t(c << 11 | c); }

}  // namespace WidenedFiveBits
