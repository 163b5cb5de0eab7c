// What one level load may allocate: hostile level files made here by script (many empty tile
// chunks in a cell or across the level, stored counts of 0 or four billion, sizes past the
// file bound) are refused before their tiles are allocated, with a log line naming the file
// and the fault, and the level loaded before is kept; levels at the bounds load.
// Every operator new of this program is counted.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/AllocationMeter.h"
#include "testsupport/LogCapture.h"
#include "testsupport/SparseFile.h"

using namespace GameTest;

namespace {

using TestSupport::Allocations;
using TestSupport::MeasureAllocations;

// Level file bytes, written by hand.
struct Bytes {
  std::vector<unsigned char> b;

  Bytes& U16(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& Chunk(uint16_t id, const std::vector<unsigned char>& payload) {
    U16(id).U32(uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return *this;
  }
  Bytes& Header(uint32_t w, uint32_t h) { return Chunk(LevelChunk::Header, Bytes().U32(w).U32(h).U32(0).U32(0).b); }
  // A cell with the stored count and that many empty tile chunks (6 bytes each).
  Bytes& Cell(uint32_t stored, size_t tiles) {
    Bytes payload;
    payload.U32(stored);
    for (size_t i = 0; i < tiles; ++i) payload.U16(LevelChunk::Tile).U32(0);
    return Chunk(LevelChunk::Cell, payload.b);
  }
};

// A level of w x h cells of `tiles` empty tiles each, every stored count `stored`.
std::vector<unsigned char> Grid(uint32_t w, uint32_t h, size_t tiles, uint32_t stored) {
  Bytes f;
  f.Header(w, h);
  for (uint32_t i = 0; i < w * h; ++i) f.Cell(stored, tiles);
  return f.b;
}

size_t CountTiles(const Level& level) {
  size_t tiles = 0;
  for (const TileStack& stack : level.Cells) tiles += stack.size();
  return tiles;
}

// The level in play before a load: tiles, a title, a spawned player.
void MakeKept(Level& level) {
  MakeLevel(level, {{"G", "GB"}});
  PlaceUnit(level, 0, 0, 0, "player");
  level.Title = "Kept";
  level.NextLevel = "next";
  level.SpawnObjects();
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

}  // namespace

// Each file passes one bound, by a little or by far; none of its tiles is allocated before
// the load refuses it, and the level loaded before stays as it was, objects and all.
TEST(LevelBudget, FilesPastTheBoundsAreRefusedBeforeTheirTilesAreAllocated) {
  World world;
  const size_t cellMax = size_t(Level::MaxStackTiles);
  // One more cell of MaxStackTiles tiles than the level bound has room for: 1025 cells.
  static_assert(Level::MaxTiles / Level::MaxStackTiles + 1 == 41 * 25, "the grid below");
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* fault;
  };
  Bytes lateCell;
  lateCell.Header(2, 1).Cell(1, 1).Cell(1, cellMax + 1);
  Bytes mixed;  // tile chunks among chunks of other ids, which do not count
  {
    Bytes payload;
    payload.U32(0);
    for (size_t i = 0; i <= cellMax; ++i) payload.U16(0x12).U32(0).U16(LevelChunk::Tile).U32(0);
    mixed.Header(1, 1).Chunk(LevelChunk::Cell, payload.b);
  }
  const std::vector<Case> cases = {
      {"one tile past the cell bound", Grid(1, 1, cellMax + 1, uint32_t(cellMax + 1)), "cell 0,0 holds more than 1024 tiles"},
      {"stored count 0, far past the cell bound", Grid(1, 1, 100000, 0), "cell 0,0 holds more than 1024 tiles"},
      {"stored count of four billion", Grid(1, 1, cellMax + 1, 0xFFFFFFFFu), "more than 1024 tiles"},
      {"the second cell past the bound", lateCell.b, "cell 1,0 holds more than 1024 tiles"},
      {"tile chunks among other chunks", mixed.b, "cell 0,0 holds more than 1024 tiles"},
      {"the level one cell past its bound", Grid(41, 25, cellMax, 0), "more than 1048576 tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    MakeKept(level);
    const std::vector<unsigned char> before = level.ToBytes();
    GameObject* player = level.Player;
    TestSupport::LogCapture log;
    bool loaded = true;
    const Allocations a = MeasureAllocations([&] {
      loaded = level.LoadFromMemory(c.bytes.data(), c.bytes.size(), "data/hostile.dat");
    });
    EXPECT_FALSE(loaded);
    // Nothing the size of the file's tiles, nor of its grid: a log line's worth.
    EXPECT_LT(a.Peak, 16 * 1024);
    EXPECT_TRUE(log.Contains("Level file data/hostile.dat refused")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(c.fault)) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(level.ToBytes(), before);
    EXPECT_EQ(level.Player, player);
    EXPECT_EQ(level.Objects.size(), 1u);
  }
}

// A stored count sizes nothing: the stack gets room for the tile chunks there are, however
// large the count and however many bytes of other chunks the cell holds.
TEST(LevelBudget, AStoredCountNeverSizesAnAllocation) {
  World world;
  for (uint32_t stored : {0u, 2u, 1025u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(stored);
    Bytes payload;
    payload.U32(stored);
    payload.U16(LevelChunk::Tile).U32(0);
    payload.Chunk(0x12, std::vector<unsigned char>(60000, 0));  // room for 10,000 tiles
    payload.U16(LevelChunk::Tile).U32(0);
    Bytes file;
    file.Header(1, 1).Chunk(LevelChunk::Cell, payload.b);
    Level level;
    bool loaded = false;
    const Allocations a = MeasureAllocations(
        [&] { loaded = level.LoadFromMemory(file.b.data(), file.b.size()); });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(level.GetStack(0, 0)->size(), 2u);
    EXPECT_EQ(level.GetStack(0, 0)->capacity(), 2u);
    EXPECT_LE(a.Largest, 2 * sizeof(tLevelTile));
  }
}

// As a fuzzer would: every count and length of a small level file set to hostile values.
// Whatever each copy loads to, the load allocates no more than its grid and a small multiple
// of its bytes, and no block larger than the grid or one full stack.
TEST(LevelBudget, HostileCountsStayWithinTheBudget) {
  World world;
  Level sample;
  MakeLevel(sample, {{"GB", "G"}, {"", "GGG"}});
  PlaceUnit(sample, 1, 1, 2, "guard", "EW.");
  sample.Title = "Sample";
  sample.NextLevel = "next";
  const std::vector<unsigned char> good = sample.ToBytes();
  // Where the counts and lengths lie: every chunk's length, the header's sizes and string
  // counts, each cell's tile count and each tile's string counts.
  std::vector<size_t> fields;
  auto walk = [&](size_t from, size_t to, int depth, auto& self) -> void {
    size_t at = from;
    while (at + 6 <= to) {
      const uint16_t id = uint16_t(good[at] | good[at + 1] << 8);
      const uint32_t length = uint32_t(good[at + 2]) | uint32_t(good[at + 3]) << 8 |
                              uint32_t(good[at + 4]) << 16 | uint32_t(good[at + 5]) << 24;
      fields.push_back(at + 2);
      const size_t p = at + 6;
      if (id == LevelChunk::Header) {
        const size_t title = good[p + 8];
        for (size_t f : {p, p + 4, p + 8, p + 12 + title}) fields.push_back(f);
      } else if (id == LevelChunk::Cell && depth == 0) {
        fields.push_back(p);
        self(p + 4, p + length, 1, self);
      } else if (id == LevelChunk::Tile) {
        size_t s = p;
        for (int i = 0; i < 8 && s + 4 <= p + length; ++i) {
          fields.push_back(s);
          const uint32_t n = uint32_t(good[s]) | uint32_t(good[s + 1]) << 8;
          s += 4 + n + (i == 5 ? 2 : 0);
        }
      }
      at = p + length;
    }
  };
  walk(0, good.size(), 0, walk);
  ASSERT_GT(fields.size(), 40u);
  const int64_t gridBytes = int64_t(Level::MaxCells) * int64_t(sizeof(TileStack));
  const size_t stackBytes = size_t(Level::MaxStackTiles) * sizeof(tLevelTile);
  for (size_t field : fields) {
    for (uint32_t value : {0u, 1u, 255u, 256u, 257u, 1025u, 0x10000u, 0x10001u, 0x7FFFFFFFu,
                           0x80000000u, 0xFFFFFFFFu}) {
      std::vector<unsigned char> bytes = good;
      for (int i = 0; i < 4; ++i) bytes[field + i] = uint8_t(value >> (8 * i));
      Level level;
      const Allocations a =
          MeasureAllocations([&] { level.LoadFromMemory(bytes.data(), bytes.size()); });
      EXPECT_LE(a.Peak, gridBytes + 64 * int64_t(bytes.size())) << field << " " << value;
      EXPECT_LE(a.Largest, size_t(gridBytes) > stackBytes ? size_t(gridBytes) : stackBytes)
          << field << " " << value;
      EXPECT_EQ(level.Cells.size(), size_t(level.Width) * size_t(level.Height));
    }
  }
}

// The legal side of each bound loads, and saves and loads again; one tile more is not
// saved, as no load would take it back, and the old file stays.
TEST(LevelBudget, LevelsAtTheBoundsLoadAndOneTileMoreIsNotSaved) {
  World world;
  Win::Util::CreateSubDir(AppPath("data"));
  const size_t cellMax = size_t(Level::MaxStackTiles);
  struct Case {
    const char* name;
    uint32_t w, h;
    size_t tiles;
  };
  const Case cases[] = {
      {"a cell at its bound", 1, 1, cellMax},
      {"every cell of the level at the cell bound, the level at its own", 32, 32, cellMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> bytes = Grid(c.w, c.h, c.tiles, 0);
    Level level;
    TestSupport::LogCapture log;
    ASSERT_TRUE(level.LoadFromMemory(bytes.data(), bytes.size(), "data/atthebound.dat"));
    EXPECT_FALSE(log.Contains("refused"));
    EXPECT_EQ(level.GetStack(int(c.w) - 1, int(c.h) - 1)->size(), c.tiles);
    EXPECT_EQ(CountTiles(level), size_t(c.w) * c.h * c.tiles);
    EXPECT_TRUE(level.WithinBounds());

    ASSERT_TRUE(level.Save("budgettest_bound"));
    const size_t saved = CountTiles(level);

    level.GetStack(0, 0)->emplace_back();
    std::string fault;
    EXPECT_FALSE(level.WithinBounds(&fault));
    EXPECT_NE(fault.find("more than"), std::string::npos) << fault;
    EXPECT_FALSE(level.Save("budgettest_bound"));
    EXPECT_TRUE(log.Contains("Level::Save refused level budgettest_bound"));
    level.Clear();  // one level of this size at a time

    Level again;
    ASSERT_TRUE(again.Load("budgettest_bound"));
    EXPECT_EQ(CountTiles(again), saved);
    EXPECT_FALSE(log.Contains("Level file"));
  }
  DeleteFileA(AppPath("data/budgettest_bound.dat").c_str());
}

// Through the file: each fault is logged with the file's path, and the level in play is
// kept, its objects and player with it. A file larger than a level file may be is refused
// by its size, before it is read.
TEST(LevelBudget, AFailedLoadKeepsTheLevelAndNamesTheFile) {
  World world;
  Win::Util::CreateSubDir(AppPath("data"));
  const std::string huge = AppPath("data/budgettest_huge.dat");
  // Past the size bound by one byte, without the bytes written.
  ASSERT_TRUE(TestSupport::WriteSparseFile(huge, {}, uint64_t(Level::MaxFileBytes) + 1));
  WriteFileBytes(AppPath("data/budgettest_cell.dat"), Grid(1, 1, size_t(Level::MaxStackTiles) + 1, 0));
  WriteFileBytes(AppPath("data/budgettest_empty.dat"), {});
  WriteFileBytes(AppPath("data/budgettest_cut.dat"), {1, 0, 200, 0, 0, 0, 1, 0});
  struct Case {
    const char* name;
    const char* logged;
  };
  const Case cases[] = {
      {"budgettest_huge", "bytes, more than the 268435456 of a level file"},
      {"budgettest_cell", "refused: cell 0,0 holds more than 1024 tiles"},
      {"budgettest_empty", "is empty"},
      {"budgettest_cut", "refused: chunk 1 claims more bytes than the file holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level;
    MakeKept(level);
    const std::vector<unsigned char> before = level.ToBytes();
    GameObject* player = level.Player;
    TestSupport::LogCapture log;
    EXPECT_FALSE(level.Load(c.name));
    EXPECT_EQ(level.ToBytes(), before);
    EXPECT_EQ(level.Player, player);
    EXPECT_EQ(level.Objects.size(), 1u);
    const std::string path = AppPath("data/%s.dat", c.name);
    EXPECT_TRUE(log.Contains("Level file " + path)) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Lines());
  }
  for (const char* name : {"budgettest_huge", "budgettest_cell", "budgettest_empty", "budgettest_cut"})
    DeleteFileA(AppPath("data/%s.dat", name).c_str());
}
