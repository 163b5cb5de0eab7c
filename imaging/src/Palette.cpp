// Palette: entries, stream loading, accessors and nearest-colour search.
#include "imaging/Palette.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/IIOStream.h"
#include "foundation/Log.h"

namespace {
// Entry counts come from code and from capped file headers, but a failed allocation must
// leave an empty palette rather than end the process.
uint8_t* AllocateEntries(uint32_t count) {
  // Three bytes per entry, in the order red, green, blue; the count is widened before the
  // multiplication.
  size_t bytes = static_cast<size_t>(count) * 3;
  uint8_t* entries = new (std::nothrow) uint8_t[bytes];
  if (!entries) {
    DebugLog("Palette::Create new failed to alloc %u entries", count);
    return nullptr;
  }
  // Entries that nobody sets stay black instead of holding random bytes.
  std::memset(entries, 0, bytes);
  return entries;
}

int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }
}  // namespace

Palette::Palette() { Create(256); }

Palette::Palette(uint32_t count) { Create(count); }

Palette::Palette(const Palette& other) { *this = other; }

Palette::~Palette() { Empty(); }

// Deep copy. The self-test is needed because Empty() would otherwise free the very entries about
// to be copied.
Palette& Palette::operator=(const Palette& other) {
  if (this == &other) return *this;
  Empty();
  if (other.m_pEntries && other.m_Count) {
    m_pEntries = AllocateEntries(other.m_Count);
    if (m_pEntries) {
      std::memcpy(m_pEntries, other.m_pEntries, static_cast<size_t>(other.m_Count) * 3);
      // The count is set only once the entries exist, so a failed allocation leaves a consistent
      // empty palette.
      m_Count = other.m_Count;
    }
  }
  return *this;
}

void Palette::Empty() {
  delete[] m_pEntries;
  m_pEntries = nullptr;
  m_Count = 0;
}

// Discards the old colours even when the count stays the same; a count of 0 just leaves the
// palette empty.
void Palette::Create(uint32_t count) {
  Empty();
  if (count == 0) return;
  m_pEntries = AllocateEntries(count);
  if (m_pEntries) m_Count = count;
}

// Reads 256 raw entries of 3 bytes, 768 in all, from the stream's current position, replacing a
// palette of whatever size.
bool Palette::LoadAt(IIOStream& stream) {
  if (!stream.IsOpen()) {
    DebugLog("Fehler: Palette.LoadAt Could'nt load Palette.");
    return false;
  }
  Create(256);
  if (m_pEntries) stream.ReadBlock(m_pEntries, 768);
  return true;
}

bool Palette::SetColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b) {
  // An empty palette has a count of 0, so this test already turns down every index for it.
  if (index >= m_Count) {
    DebugLog("Palette::SetColor Index out of bounds (%d>%d)\n", static_cast<int>(index),
             static_cast<int>(m_Count));
    return false;
  }
  if (!m_pEntries) {
    DebugLog("Fehler: Palette.SetColor Keine Palette da.");
    return false;
  }
  uint8_t* entry = m_pEntries + static_cast<size_t>(index) * 3;
  entry[0] = r;
  entry[1] = g;
  entry[2] = b;
  return true;
}

// An index past the end is logged and reads as 0, as in Green and Blue. ImageData::GetPixelARGB
// thus shows a pixel without a palette entry as black.
uint8_t Palette::Red(uint32_t index) const {
  if (index >= m_Count) {
    DebugLog("Palette::Red Index out of bounds (%d > %d)", static_cast<int>(index),
             static_cast<int>(m_Count));
    return 0;
  }
  if (!m_pEntries) {
    DebugLog("Fehler: Palette.GetRed Keine Palette da.");
    return 0;
  }
  return m_pEntries[static_cast<size_t>(index) * 3];
}

uint8_t Palette::Green(uint32_t index) const {
  if (index >= m_Count) {
    DebugLog("Palette::Green Index out of bounds (%d > %d)", static_cast<int>(index),
             static_cast<int>(m_Count));
    return 0;
  }
  if (!m_pEntries) {
    DebugLog("Fehler: Palette.GetGreen Keine Palette da.");
    return 0;
  }
  return m_pEntries[static_cast<size_t>(index) * 3 + 1];
}

uint8_t Palette::Blue(uint32_t index) const {
  if (index >= m_Count) {
    DebugLog("Palette::Blue Index out of bounds (%d > %d)", static_cast<int>(index),
             static_cast<int>(m_Count));
    return 0;
  }
  if (!m_pEntries) {
    DebugLog("Fehler: Palette.GetBlue Keine Palette da.");
    return 0;
  }
  return m_pEntries[static_cast<size_t>(index) * 3 + 2];
}

// Looks for an exact match first, then for the smallest sum of channel differences. The top byte
// of rgb is ignored. A result of 0 can also mean an empty palette or no close colour.
uint32_t Palette::FindNearestColor(uint32_t rgb) const {
  if (!m_pEntries || m_Count == 0) return 0;
  int r = (rgb >> 16) & 0xFF;
  int g = (rgb >> 8) & 0xFF;
  int b = rgb & 0xFF;
  for (uint32_t i = 0; i < m_Count; ++i) {
    const uint8_t* e = m_pEntries + static_cast<size_t>(i) * 3;
    // Among duplicate colours the lowest index wins.
    if (e[0] == r && e[1] == g && e[2] == b) return i;
  }
  // Nothing closer than this limit counts as a match; index 0 is the fallback then.
  int best = 945;
  uint32_t bestIndex = 0;
  for (uint32_t i = 0; i < m_Count; ++i) {
    const uint8_t* e = m_pEntries + static_cast<size_t>(i) * 3;
    // With the factor 3, the limit of 945 means the differences must add up to less than 315.
    // Entry (10, 20, 30) against (12, 20, 27) gives 3 * 5 = 15, while black against white gives
    // 2295 and is passed over.
    int distance = 3 * (AbsDiff(e[0], r) + AbsDiff(e[1], g) + AbsDiff(e[2], b));
    // The strict comparison keeps the earlier entry on a tie.
    if (distance < best) {
      best = distance;
      bestIndex = i;
    }
  }
  return bestIndex;
}
