// The table of bulk row loops behind the pixel conversions and the PNG reader's byte
// swaps, chosen once for the instruction sets the processor has (SSE2, SSSE3, AVX2,
// AVX-512; each in a file of its own, ConvertRowsSse2.h to ConvertRowsAvx512.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zor::Graphic::ConvertRows {

// What the processor offers beyond SSE2, which every x86-64 processor has.
struct CpuFeatures {
  bool ssse3;
  bool avx2;
  bool avx512vbmi;   // with AVX-512 BW
  bool fastStrings;  // "rep movsb" copies at full speed (ERMS)
};

// The features of the processor this runs on, asked once.
CpuFeatures ThisProcessor();

// Each row loop converts the leading pixels of a row (s, d: its first source and target
// pixel; n pixels) in groups and returns how many it did; the caller's pixel loop does the
// rest with the same rules, so every table gives the same bytes (the tests compare each
// level with a per-pixel copy of the rules on every pair). A loop that a level lacks does
// 0 pixels.
using Row = int (*)(const uint8_t* s, uint8_t* d, int n);
// The key is in the form the entry names: key555 against the low 15 bits of a 5-5-5 pixel
// (0xFFFF matches none), key565 against a whole 5-6-5 pixel (0x10000 none), keyRgb
// against the 24 colour bits (0xFFFFFFFF none).
using KeyedRow = int (*)(const uint8_t* s, uint8_t* d, int n, uint32_t key);

// The 256 target values of an 8-bit palette, and the same values as byte planes for the
// loops that look bytes up (RowTable::palettePlanes; planes[k][i] is byte k of value i).
struct PaletteValues {
  const uint32_t* values;
  alignas(64) uint8_t planes[4][256];
  PaletteValues(const uint32_t* v, bool withPlanes) : values(v) {
    if (!withPlanes) return;
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 4; ++k) planes[k][i] = uint8_t(v[i] >> (8 * k));
  }
};
using PaletteRow = int (*)(const uint8_t* s, uint8_t* d, int n, const PaletteValues& palette);

// 4- and 1-bit sources: s points at the source byte whose high bits hold the first pixel;
// planes[k][i] is byte k of the target value of index i (unused to INDEXED8).
using IndexRow = int (*)(const uint8_t* s, uint8_t* d, int n, const uint8_t (*planes)[16]);
struct IndexRows {
  IndexRow toIndexed8;
  IndexRow to16;  // X1R5G5B5 and R5G6B5
  IndexRow toR8G8B8;
  IndexRow toX8R8G8B8;  // fourth byte 255
};

// In place over n pixels of a decoded PNG row.
using SwapRow = int (*)(uint8_t* p, int n);
using SwapSplitRow = int (*)(uint8_t* p, uint8_t* alpha, int n);

// A copy of a whole picture's bytes (the two blocks apart).
using CopyBlock = void (*)(uint8_t* d, const uint8_t* s, size_t n);

// Raw copies by how much of the cache the two blocks take (this machine's last level holds
// 32 MB, shared with the other processors). Up to kCachedCopyUpTo "rep movsb", where the
// processor has fast strings, ran well ahead of the C library's memcpy; from kStreamFrom,
// where the two no longer fit, stores that bypass the cache did; in between neither beat
// memcpy reliably.
constexpr size_t kCachedCopyUpTo = size_t(8) << 20;
constexpr size_t kStreamFrom = size_t(16) << 20;

// One entry per pair of formats (the pixel formats' names without "IF_"), each at the
// widest level the table was made for.
struct RowTable {
  // From A1R5G5B5, key555.
  KeyedRow A1R5G5B5ToA1R5G5B5Keyed;  // keyed 0, the others with bit 15 set
  KeyedRow A1R5G5B5ToX1R5G5B5;       // keyed 0, bit 15 kept
  KeyedRow A1R5G5B5ToR5G6B5;         // 0 where bit 15 is clear or keyed
  KeyedRow A1R5G5B5ToA8R8G8B8;       // alpha 255 where bit 15 is set and not keyed

  // From X1R5G5B5, key555.
  KeyedRow X1R5G5B5ToA1R5G5B5;       // bit 15 set unless keyed
  KeyedRow X1R5G5B5ToX1R5G5B5Keyed;  // keyed 0
  Row X1R5G5B5ToR5G6B5;
  Row X1R5G5B5ToR8G8B8;
  Row X1R5G5B5ToX8R8G8B8;      // the fourth byte of every target pixel kept
  KeyedRow X1R5G5B5ToA8R8G8B8;  // alpha 255, keyed 0 (X8R8G8B8 with a key too)
  Row X1R5G5B5ToA4R4G4B4;

  // From R5G6B5.
  Row R5G6B5ToA1R5G5B5;
  KeyedRow R5G6B5ToA1R5G5B5Keyed;  // key565: a keyed pixel 0
  Row R5G6B5ToX1R5G5B5;

  // From R8G8B8.
  KeyedRow R8G8B8ToA1R5G5B5;  // key555: bit 15 set unless the 5-5-5 value is keyed
  Row R8G8B8ToX1R5G5B5;
  Row R8G8B8ToR5G6B5;
  KeyedRow R8G8B8ToA8R8G8B8;  // keyRgb: alpha 0 where keyed, else 255 (X8R8G8B8: no key)

  // From X8R8G8B8 and A8R8G8B8 alike (only the colour bits are read), keyRgb.
  KeyedRow Rgb32ToA1R5G5B5;  // bit 15 set unless keyed
  Row Rgb32ToX1R5G5B5;
  Row Rgb32ToR5G6B5;
  Row Rgb32ToR8G8B8;
  KeyedRow X8R8G8B8ToA8R8G8B8;       // alpha 255 unless keyed, then 0
  KeyedRow A8R8G8B8ToA8R8G8B8Keyed;  // alpha 0 where keyed
  KeyedRow X8R8G8B8ToA8;             // 255 unless keyed, then 0
  KeyedRow A8R8G8B8ToA8;             // the alpha byte unless keyed, then 0
  KeyedRow X8R8G8B8ToA4R4G4B4;       // alpha 0xF unless keyed
  Row A8R8G8B8ToA4R4G4B4;

  // From A8: the value where the alpha byte is non-zero, else 0.
  Row A8ToX1R5G5B5;  // 0x7FFF
  Row A8ToR5G6B5;    // 0xF81F
  Row A8ToA8R8G8B8;  // white with the alpha

  // From INDEXED8, by the palette's target values.
  PaletteRow Indexed8To16;  // A1R5G5B5, X1R5G5B5 and R5G6B5
  PaletteRow Indexed8ToR8G8B8;
  PaletteRow Indexed8ToX8R8G8B8;  // the fourth byte of every target pixel kept
  PaletteRow Indexed8ToA8R8G8B8;
  bool palettePlanes;  // the palette rows read PaletteValues::planes

  // From INDEXED4 and INDEXED1.
  IndexRows Indexed4;
  IndexRows Indexed1;

  // The PNG reader's rows: red and blue change places (RGB to BGR, RGBA to BGRA), and
  // the alpha bytes of RGBA pixels are copied out.
  SwapRow SwapRedBlue24;
  SwapRow SwapRedBlue32;
  SwapSplitRow SwapRedBlue32SplitAlpha;

  CopyBlock Copy;
};

// The loops a processor with these features may run: tests make tables for processors
// narrower than the one they run on.
RowTable MakeTable(const CpuFeatures& features);

}  // namespace Zor::Graphic::ConvertRows
