// Palette: the colour table of the indexed pixel formats (red, green, blue per entry).
#pragma once

#include <cstdint>

class IIOStream;

// Embedded in Zor::Graphic::ImageData, which both the executable and the renderer plug-in
// build from the same sources: the two fields and their order are part of that shared
// layout, so the class stays without virtual operations.
class Palette {
 public:
  uint8_t* m_pEntries = nullptr;  // m_Count x 3 bytes: red, green, blue; null when empty
  uint32_t m_Count = 0;

  // 256 black entries.
  Palette();
  // count black entries; 0 gives an empty palette.
  explicit Palette(uint32_t count);
  Palette(const Palette& other);  // deep copy
  ~Palette();

  // Deep copy; an empty source leaves this palette empty.
  Palette& operator=(const Palette& other);

  // Frees the entries: the palette is empty afterwards (null, 0).
  void Empty();
  // count black entries, the old ones freed; 0 empties the palette.
  void Create(uint32_t count);
  // 256 entries from 768 bytes of the stream. False only when the stream is not open; a
  // short read still answers true and leaves the entries it did not reach black.
  bool LoadAt(IIOStream& stream);

  // Out-of-range indices and empty palettes log and answer false or 0.
  bool SetColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b);
  uint8_t Red(uint32_t index) const;
  uint8_t Green(uint32_t index) const;
  uint8_t Blue(uint32_t index) const;

  // The first entry equal to rgb (0x00RRGGBB); else the first of the closest entries by
  // 3 x summed channel difference when that is below 945; else 0. Empty palette: 0.
  uint32_t FindNearestColor(uint32_t rgb) const;

  uint32_t Count() const { return m_Count; }
};
