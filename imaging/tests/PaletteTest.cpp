// Tests of the palette: entries and copies, accessor failures, nearest-colour search and
// loading from a stream (short reads included).
#include "imaging/Palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/MemoryStream.h"
#include "testsupport/LogCapture.h"

namespace {

// Checks the palette by reading its count and raw entry bytes directly as well as through its
// accessors, so storage and interface are tested against each other. Entries lie as three bytes
// each, red, green, blue, so entry i starts at byte i * 3. The tests share no palette: each builds
// its own, and those that expect messages set up a log capture before the failing calls. This
// helper serves the entry test, and a failed ASSERT in it leaves the helper, not the calling test.
void ExpectBlack(const Palette& p, uint32_t from) {
  for (uint32_t i = from; i < p.m_Count; ++i) {
    ASSERT_EQ(p.m_pEntries[i * 3], 0) << i;
    ASSERT_EQ(p.m_pEntries[i * 3 + 1], 0) << i;
    ASSERT_EQ(p.m_pEntries[i * 3 + 2], 0) << i;
  }
}

TEST(PaletteEntries, ConstructionCreateAndCopies) {
  Palette p;
  ASSERT_EQ(p.m_Count, 256u);
  ASSERT_NE(p.m_pEntries, nullptr);
  ExpectBlack(p, 0);

  Palette empty(0u);
  EXPECT_EQ(empty.m_Count, 0u);
  EXPECT_EQ(empty.m_pEntries, nullptr);

  p.Create(16);
  EXPECT_EQ(p.m_Count, 16u);
  ExpectBlack(p, 0);
  // Three different channel values, so that a copy that swaps channels shows up in the checks
  // below.
  ASSERT_TRUE(p.SetColor(3, 1, 2, 3));

  Palette copy;
  copy = p;
  ASSERT_EQ(copy.m_Count, 16u);
  EXPECT_NE(copy.m_pEntries, p.m_pEntries);  // deep
  EXPECT_EQ(copy.Red(3), 1);
  EXPECT_EQ(copy.Green(3), 2);
  EXPECT_EQ(copy.Blue(3), 3);
  // Changing the source after the copy proves that the bytes are separate, which unequal pointers
  // alone would not show for the contents.
  p.SetColor(3, 9, 9, 9);
  EXPECT_EQ(copy.Red(3), 1);

  Palette constructed(copy);
  EXPECT_EQ(constructed.m_Count, 16u);
  EXPECT_EQ(constructed.Blue(3), 3);

  copy = copy;  // self-assignment keeps the entries
  EXPECT_EQ(copy.m_Count, 16u);
  EXPECT_EQ(copy.Green(3), 2);

  copy = empty;  // an empty source empties
  EXPECT_EQ(copy.m_Count, 0u);
  EXPECT_EQ(copy.m_pEntries, nullptr);

  constructed.Empty();
  EXPECT_EQ(constructed.m_Count, 0u);
  EXPECT_EQ(constructed.m_pEntries, nullptr);
}

TEST(PaletteEntries, AccessorFailuresLogAndAnswerZero) {
  TestSupport::LogCapture log;
  Palette p;
  // 256 is the first index past the 256 default entries. The setter's message has no spaces around
  // the sign and ends in a line break, unlike the getters' messages, so the texts must match to
  // the character.
  EXPECT_FALSE(p.SetColor(256, 1, 2, 3));
  EXPECT_TRUE(log.Contains("Palette::SetColor Index out of bounds (256>256)\n"));

  EXPECT_EQ(p.Red(300), 0);
  EXPECT_TRUE(log.Contains("Palette::Red Index out of bounds (300 > 256)"));
  EXPECT_EQ(p.Green(256), 0);
  EXPECT_TRUE(log.Contains("Palette::Green Index out of bounds (256 > 256)"));
  EXPECT_EQ(p.Blue(1000), 0);
  EXPECT_TRUE(log.Contains("Palette::Blue Index out of bounds (1000 > 256)"));

  Palette empty(0u);
  // Clearing drops the four messages above, so the count of 2 below covers one line from SetColor
  // and one from Red. With no entries, even index 0 is out of bounds.
  log.Clear();
  EXPECT_FALSE(empty.SetColor(0, 1, 1, 1));
  EXPECT_EQ(empty.Red(0), 0);
  EXPECT_EQ(log.Lines().size(), 2u);

  ASSERT_TRUE(p.SetColor(255, 10, 20, 30));
  EXPECT_EQ(p.Red(255), 10);
  EXPECT_EQ(p.Green(255), 20);
  EXPECT_EQ(p.Blue(255), 30);
}

struct NearestCase {
  const char* name;
  std::vector<std::vector<int>> entries;  // {index, r, g, b}; the rest stay black
  uint32_t count;
  uint32_t rgb;
  uint32_t expected;
};

TEST(PaletteNearest, Table) {
  // The distance is the sum of the three channel differences, and it must be below 315. For
  // 0x696969, black is 3 * 105 = 315 away and white 450, so the answer falls back to 0; for
  // 0x696968 black is 314 away and wins. Black sits at index 1 there so that a match differs from
  // the fallback. In the tie case (5, 5, 0) is 10 away from all three entries, and index 0 stays.
  const NearestCase cases[] = {
      {"exact match wins over an earlier close one", {{3, 250, 0, 0}, {7, 255, 0, 0}}, 256,
       0x00FF0000, 7},
      {"closest entry at distance 15", {{3, 250, 0, 0}}, 256, 0x00FF0000, 3},
      // White is 565 and 765 away from the two entries: nothing is near, so index 0.
      {"nothing within the limit gives 0", {{1, 0, 0, 200}}, 2, 0x00FFFFFF, 0},
      {"summed difference 315 is too far", {{0, 255, 255, 255}, {1, 0, 0, 0}}, 2, 0x00696969,
       0},
      {"summed difference 314 is near enough", {{0, 255, 255, 255}, {1, 0, 0, 0}}, 2,
       0x00696968, 1},
      {"ties keep the first index", {{1, 10, 0, 0}, {2, 0, 10, 0}}, 3, 0x00050500, 0},
      {"a later index must be strictly closer", {{0, 100, 100, 100}, {1, 110, 100, 100},
                                                 {2, 90, 100, 100}}, 3, 0x00646464 + 0x050000, 0},
      {"strictly closer later entry replaces", {{0, 100, 100, 100}, {1, 108, 100, 100}}, 2,
       0x006A6464, 1},
      {"first of two exact entries", {{4, 1, 2, 3}, {9, 1, 2, 3}}, 16, 0x00010203, 4},
      {"high byte of the colour is ignored", {{5, 1, 2, 3}}, 16, 0xFF010203, 5},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries that a case does not set stay black and take part in the search, so an unset index 0
    // can be the answer.
    Palette p(c.count);
    for (const auto& e : c.entries)
      p.SetColor(e[0], static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]),
                 static_cast<uint8_t>(e[3]));
    EXPECT_EQ(p.FindNearestColor(c.rgb), c.expected);
  }
  // An empty palette also answers 0, although it has no entry 0; the result alone does not tell a
  // match from a failure.
  EXPECT_EQ(Palette(0u).FindNearestColor(0x123456), 0u);
}

TEST(PaletteLoad, ClosedStreamFails) {
  TestSupport::LogCapture log;
  MemoryStream closed;
  Palette p(4);
  EXPECT_FALSE(p.LoadAt(closed));
  EXPECT_TRUE(log.Contains("Fehler: Palette.LoadAt Could'nt load Palette."));
  EXPECT_EQ(p.m_Count, 4u);
}

TEST(PaletteLoad, FullRead) {
  // 32 bytes more than a palette needs, so the position check at the end can catch a load that
  // reads too far.
  std::vector<uint8_t> bytes(800);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  MemoryStream stream;
  ASSERT_TRUE(stream.Open(bytes.data(), static_cast<uint32_t>(bytes.size()), 1));
  // Starting with 2 entries shows that loading brings the palette to 256 whatever its size was.
  Palette p(2);
  ASSERT_TRUE(p.LoadAt(stream));
  ASSERT_EQ(p.m_Count, 256u);
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(p.Red(i), bytes[i * 3]);
    ASSERT_EQ(p.Green(i), bytes[i * 3 + 1]);
    ASSERT_EQ(p.Blue(i), bytes[i * 3 + 2]);
  }
  EXPECT_EQ(stream.Tell(), 768u);  // exactly the 768 bytes are consumed
}

// Every truncation of the block still loads: what was read is kept, the rest is black.
TEST(PaletteLoad, ShortReadSweep) {
  std::vector<uint8_t> bytes(768);
  // Values run from 0x80 to 0xFE and are never 0, so a byte that was read cannot be mistaken for a
  // black one.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x80 | (i % 127));
  // Sizes go one by one up to 10, then in steps of 37 up to 750. As 37 is no multiple of 3, the
  // cuts fall after a whole entry as well as inside one.
  for (uint32_t size = 0; size <= 768; size += (size < 10 ? 1 : 37)) {
    SCOPED_TRACE(size);
    MemoryStream stream;
    ASSERT_TRUE(stream.Open(bytes.data(), size, 1));
    Palette p;
    // A colour left in the last entry must turn black, since no size in the sweep reaches bytes
    // 765 to 767.
    p.SetColor(255, 9, 9, 9);
    ASSERT_TRUE(p.LoadAt(stream));
    ASSERT_EQ(p.m_Count, 256u);
    for (uint32_t i = 0; i < 768; ++i)
      ASSERT_EQ(p.m_pEntries[i], i < size ? bytes[i] : 0) << i;
  }
}

}  // namespace
