// The level model and the level file: golden bytes, round trips, malformed files, names, Save.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <fstream>
#include <iterator>

#include "GameTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "testsupport/LogCapture.h"

using namespace GameTest;

namespace {

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string DataPath(const std::string& name) { return AppPath("data/%s.dat", name.c_str()); }

void EnsureDataFolder() { Win::Util::CreateSubDir(AppPath("data")); }

// A 3 x 2 level with stacks of several heights, units, a Barrier and odd bytes in names.
void MakeSample(Level& level) {
  MakeLevel(level, {{"G", "GBB", ""}, {"W", "GM", "H"}});
  PlaceUnit(level, 0, 0, 0, "player");
  PlaceUnit(level, 1, 1, 1, "guard", "EW.");
  level.GetStack(2, 1)->at(0).Barrier = true;
  level.GetStack(1, 0)->at(2).East = std::string("Tile.\xE9\0x", 8);
  level.Title = "Sample \"one\"";
  level.NextLevel = "next";
}

}  // namespace

TEST(LevelFile, GoldenBytesOfTheSmallestLevel) {
  World world;
  Level level;
  level.Resize(1, 1);
  level.Title = "T";
  level.NextLevel = "done";
  const std::vector<unsigned char> expected = {
      0x01, 0x00, 0x15, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x54, 0x04, 0x00, 0x00, 0x00, 0x64, 0x6F, 0x6E,
      0x65, 0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(level.ToBytes(), expected);

  // One default tile: a cell of length 0x2C holding a tile chunk of 34 payload bytes.
  level.GetStack(0, 0)->push_back(tLevelTile());
  const std::vector<unsigned char> bytes = level.ToBytes();
  ASSERT_EQ(bytes.size(), 27u + 6u + 4u + 6u + 34u);
  EXPECT_EQ(bytes[29], 0x2C);
  EXPECT_EQ(bytes[33], 0x01);  // u32 tile count
  EXPECT_EQ(bytes[37], 0x11);
  EXPECT_EQ(bytes[39], 34);
}

TEST(LevelFile, TileFieldsAreWrittenInFileOrder) {
  World world;
  Level level;
  level.Resize(1, 1);
  tLevelTile t;
  t.Top = "t";
  t.South = "s";
  t.West = "w";
  t.East = "e";
  t.North = "n";
  t.Bottom = "b";
  t.Solid = true;
  t.Barrier = true;
  t.UnitType = "u";
  t.UnitParameter = "p";
  level.GetStack(0, 0)->push_back(t);
  const std::vector<unsigned char> bytes = level.ToBytes();
  // The tile payload starts after the header chunk (6 + 8 + 4 + 4), the cell header and
  // count (10) and the tile chunk header (6).
  std::string payload(bytes.begin() + 6 + 16 + 10 + 6, bytes.end());
  const std::string expected = std::string("\x01\0\0\0t\x01\0\0\0s\x01\0\0\0w\x01\0\0\0e", 20) +
                               std::string("\x01\0\0\0n\x01\0\0\0b\x01\x01", 12) +
                               std::string("\x01\0\0\0u\x01\0\0\0p", 10);
  EXPECT_EQ(payload, expected);
}

TEST(LevelFile, SaveThenLoadGivesBackTheSameBytesAndFields) {
  World world;
  EnsureDataFolder();
  Level level;
  MakeSample(level);
  level.BuildMesh();
  ASSERT_TRUE(level.Save("gametest_round"));
  const std::vector<unsigned char> written = ReadFileBytes(DataPath("gametest_round"));
  EXPECT_EQ(written, level.ToBytes());

  Level loaded;
  loaded.Load("gametest_round");
  EXPECT_EQ(loaded.Width, 3);
  EXPECT_EQ(loaded.Height, 2);
  EXPECT_EQ(loaded.Title, "Sample \"one\"");
  EXPECT_EQ(loaded.NextLevel, "next");
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const TileStack& a = *level.GetStack(x, y);
      const TileStack& b = *loaded.GetStack(x, y);
      ASSERT_EQ(a.size(), b.size()) << x << "," << y;
      for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].Top, b[k].Top);
        EXPECT_EQ(a[k].Bottom, b[k].Bottom);
        EXPECT_EQ(a[k].North, b[k].North);
        EXPECT_EQ(a[k].South, b[k].South);
        EXPECT_EQ(a[k].West, b[k].West);
        EXPECT_EQ(a[k].East, b[k].East);
        EXPECT_EQ(a[k].UnitType, b[k].UnitType);
        EXPECT_EQ(a[k].UnitParameter, b[k].UnitParameter);
        EXPECT_EQ(a[k].Barrier, b[k].Barrier);
        EXPECT_EQ(a[k].Solid, b[k].Solid);
        for (int f = 0; f < 6; ++f) EXPECT_FALSE(b[k].Hidden[f]);
      }
    }
  }
  // Byte for byte: saving the loaded level writes the same file again.
  ASSERT_TRUE(loaded.Save("gametest_round2"));
  EXPECT_EQ(ReadFileBytes(DataPath("gametest_round2")), written);
  EXPECT_EQ(GetFileAttributesA(DataPath("gametest_round").append(".tmp").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(LevelFile, AMissingFileFailsAndKeepsTheLevel) {
  World world;
  Level level;
  MakeSample(level);
  const std::vector<unsigned char> before = level.ToBytes();
  EXPECT_FALSE(level.Load("gametest_does_not_exist"));
  EXPECT_EQ(level.ToBytes(), before);
}

TEST(LevelFile, TileCountIsIgnoredAndShortTilesStillLoad) {
  World world;
  Level level;
  level.Resize(1, 1);
  level.GetStack(0, 0)->push_back(TileFor('B'));
  level.GetStack(0, 0)->push_back(TileFor('G'));
  std::vector<unsigned char> bytes = level.ToBytes();
  bytes[22 + 6] = 7;  // the cell's u32 count says 7
  Level loaded;
  ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(loaded.GetStack(0, 0)->size(), 2u);
  // A count that claims four billion tiles (it sizes the stack) allocates for no more than
  // the cell's bytes can hold, and loads the two that are there.
  for (int i = 0; i < 4; ++i) bytes[22 + 6 + i] = 0xFF;
  ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(loaded.GetStack(0, 0)->size(), 2u);
  EXPECT_LE(loaded.GetStack(0, 0)->capacity(), bytes.size() / 6);
  // A count below the tiles present still loads them all.
  bytes[22 + 6] = 1;
  bytes[22 + 7] = bytes[22 + 8] = bytes[22 + 9] = 0;
  ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
  ASSERT_EQ(loaded.GetStack(0, 0)->size(), 2u);
  EXPECT_EQ(loaded.GetTile(0, 0, 1).Top, "Tile.Grass");

  // Chunks of other ids inside a cell are skipped.
  std::vector<unsigned char> other = level.ToBytes();
  other[22 + 10] = 0x12;
  ASSERT_TRUE(loaded.LoadFromMemory(other.data(), other.size()));
  ASSERT_EQ(loaded.GetStack(0, 0)->size(), 1u);
  EXPECT_EQ(loaded.GetTile(0, 0, 0).Top, "Tile.Grass");

  // A tile chunk holding only its Top string still becomes a tile.
  std::vector<unsigned char> shortTile = {
      0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x10, 0x00, 0x0F, 0x00, 0x00, 0x00, 1, 0, 0, 0,
      0x11, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'A'};
  ASSERT_TRUE(loaded.LoadFromMemory(shortTile.data(), shortTile.size()));
  ASSERT_EQ(loaded.GetStack(0, 0)->size(), 1u);
  EXPECT_EQ(loaded.GetTile(0, 0, 0).Top, "A");
  EXPECT_EQ(loaded.GetTile(0, 0, 0).South, "");
  EXPECT_FALSE(loaded.GetTile(0, 0, 0).Solid);
}

TEST(LevelFile, ExtraCellsAndCellsBeforeTheHeaderAreDropped) {
  World world;
  Level one;
  one.Resize(1, 1);
  one.GetStack(0, 0)->push_back(TileFor('G'));
  const std::vector<unsigned char> base = one.ToBytes();
  const std::vector<unsigned char> cell(base.begin() + 22, base.end());
  std::vector<unsigned char> bytes = cell;  // a cell before the header
  bytes.insert(bytes.end(), base.begin(), base.end());
  bytes.insert(bytes.end(), cell.begin(), cell.end());  // and one too many
  TestSupport::LogCapture log;
  Level loaded;
  EXPECT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(loaded.Width, 1);
  EXPECT_EQ(loaded.Cells.size(), 1u);
  EXPECT_EQ(loaded.GetStack(0, 0)->size(), 1u);
  EXPECT_TRUE(log.Contains("dropped"));
}

// Each malformed file is refused with a log line, without a crash or a huge allocation, and
// the level loaded before stays as it was.
TEST(LevelFile, MalformedFilesAreRefusedAndTheLevelIsKept) {
  World world;
  Level sample;
  MakeSample(sample);
  const std::vector<unsigned char> good = sample.ToBytes();
  const size_t cellAt = 6 + 16 + sample.Title.size() + sample.NextLevel.size();
  auto header = [](uint32_t w, uint32_t h) {
    std::vector<unsigned char> b = {0x01, 0x00, 16, 0, 0, 0};
    for (uint32_t v : {w, h, 0u, 0u})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return b;
  };
  auto with = [](std::vector<unsigned char> b, size_t at, std::vector<unsigned char> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    return b;
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> secondHeader = header(2, 2);
  const std::vector<unsigned char> smaller = header(1, 1);
  secondHeader.insert(secondHeader.end(), smaller.begin(), smaller.end());
  const std::vector<Case> cases = {
      {"huge width", header(0x80000000u, 1)},
      {"huge height", header(1, 0xFFFFFFFFu)},
      {"too many cells", header(256, 257)},
      {"product above the cap", header(256, 256 + 1)},
      {"header length past the data", with(good, 2, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"cell length past the data", with(good, cellAt + 2, {0xF0, 0xFF, 0xFF, 0x7F})},
      {"tile length past its cell", with(good, cellAt + 10 + 2, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a second header", secondHeader},
      {"truncated in the last chunk", std::vector<unsigned char>(good.begin(), good.end() - 3)},
  };
  for (const Case& c : cases) {
    TestSupport::LogCapture log;
    Level level;
    MakeSample(level);
    EXPECT_FALSE(level.LoadFromMemory(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(level.ToBytes(), good) << c.name;
    EXPECT_TRUE(log.Contains("Level file refused")) << c.name;
  }
}

// The largest grids the editor can make: each side at its limit, and both at once, which is
// also exactly the cell cap. A marker in each far corner shows every cell came back in place.
TEST(LevelFile, GridsAtTheSizeLimitSaveAndLoad) {
  World world;
  EnsureDataFolder();
  struct Case {
    int width, height;
  };
  const Case cases[] = {{Level::MaxSide, 1}, {1, Level::MaxSide}, {Level::MaxSide, 3},
                        {Level::MaxSide, Level::MaxSide}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Level level;
    level.Resize(c.width, c.height);
    level.Title = "Edge";
    const int corners[][2] = {{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}};
    for (const auto& at : corners)
      PlaceUnit(level, at[0], at[1], 0, "trinket", std::to_string(at[0] * 1000 + at[1]));
    ASSERT_TRUE(level.Save("gametest_limit"));

    Level loaded;
    TestSupport::LogCapture log;
    loaded.Load("gametest_limit");
    EXPECT_FALSE(log.Contains("Level file"));
    ASSERT_EQ(loaded.Width, c.width);
    ASSERT_EQ(loaded.Height, c.height);
    EXPECT_EQ(loaded.Title, "Edge");
    for (const auto& at : corners) {
      const TileStack* stack = loaded.GetStack(at[0], at[1]);
      ASSERT_NE(stack, nullptr);
      ASSERT_EQ(stack->size(), 1u) << at[0] << "," << at[1];
      EXPECT_EQ(stack->at(0).UnitParameter, std::to_string(at[0] * 1000 + at[1]));
    }
    EXPECT_EQ(loaded.ToBytes(), level.ToBytes());
  }
}

// An empty level saves as a header of a 0-wide or 0-high grid; those bytes load back as
// the same empty level, through memory and through the file.
TEST(LevelFile, EmptyLevelsSaveAndLoadAlike) {
  World world;
  EnsureDataFolder();
  struct Case {
    int width, height;
    const char* title;
    const char* next;
  };
  const std::vector<Case> cases = {{0, 0, "", ""}, {0, 5, "Wide", "done"}, {7, 0, "", "n"}};
  for (const Case& c : cases) {
    Level level;
    level.Resize(c.width, c.height);
    level.Title = c.title;
    level.NextLevel = c.next;
    const std::vector<unsigned char> bytes = level.ToBytes();
    ASSERT_EQ(bytes.size(), 22u + level.Title.size() + level.NextLevel.size());

    Level loaded;
    loaded.NextLevel = "stale";
    EXPECT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size())) << c.width << "x" << c.height;
    EXPECT_EQ(loaded.Width, c.width);
    EXPECT_EQ(loaded.Height, c.height);
    EXPECT_TRUE(loaded.Cells.empty());
    EXPECT_EQ(loaded.Title, c.title);
    EXPECT_EQ(loaded.NextLevel, c.next);
    EXPECT_EQ(loaded.ToBytes(), bytes);

    ASSERT_TRUE(level.Save("gametest_empty"));
    Level fromFile;
    TestSupport::LogCapture log;
    fromFile.Load("gametest_empty");
    EXPECT_FALSE(log.Contains("malformed")) << c.width << "x" << c.height;
    EXPECT_EQ(fromFile.ToBytes(), bytes);
    fromFile.SpawnObjects();
    EXPECT_EQ(fromFile.Player, nullptr);
  }
  // No header at all is an empty level too, and it saves as the 0 x 0 header.
  Level none;
  EXPECT_TRUE(none.LoadFromMemory(nullptr, 0));
  EXPECT_EQ(none.ToBytes().size(), 22u);
  // Cells after a grid without cells are dropped, not written anywhere.
  Level zero;
  zero.Resize(0, 3);
  std::vector<unsigned char> bytes = zero.ToBytes();
  Level one;
  one.Resize(1, 1);
  one.GetStack(0, 0)->push_back(TileFor('G'));
  const std::vector<unsigned char> oneBytes = one.ToBytes();
  bytes.insert(bytes.end(), oneBytes.begin() + 22, oneBytes.end());  // its cell chunk
  EXPECT_TRUE(none.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_TRUE(none.Cells.empty());
}

// Every truncation and every single-byte flip of a valid file loads or fails cleanly and
// stays inside the grid.
TEST(LevelFile, TruncatedAndFlippedFilesFailCleanly) {
  World world;
  Level sample;
  MakeSample(sample);
  const std::vector<unsigned char> good = sample.ToBytes();
  for (size_t n = 0; n < good.size(); ++n) {
    Level level;
    level.LoadFromMemory(good.data(), n);
    EXPECT_EQ(level.Cells.size(), size_t(level.Width) * size_t(level.Height));
  }
  for (size_t i = 0; i < good.size(); ++i) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::vector<unsigned char> bytes = good;
      bytes[i] ^= flip;
      Level level;
      level.LoadFromMemory(bytes.data(), bytes.size());
      ASSERT_LE(level.Width, Level::MaxSide);
      ASSERT_LE(level.Height, Level::MaxSide);
      EXPECT_EQ(level.Cells.size(), size_t(level.Width) * size_t(level.Height));
      level.BuildMesh();
      level.SpawnObjects();
    }
  }
}

TEST(LevelFile, LevelNamesThatWouldLeaveTheDataFolderAreRefused) {
  World world;
  EnsureDataFolder();
  const std::vector<std::string> bad = {"", "..", "../x", "a/b", "a\\b", "C:x", "c:\\x",
                                        "\\\\server\\x", "a..b", "a b", std::string(65, 'a'),
                                        "name.dat", std::string("a\0b", 3), "con", "NUL",
                                        "Aux", "prn", "com1", "LPT9"};
  for (const std::string& name : bad) {
    EXPECT_FALSE(Level::IsValidName(name)) << name;
    Level level;
    level.Resize(1, 1);
    TestSupport::LogCapture log;
    EXPECT_FALSE(level.Save(name)) << name;
    EXPECT_TRUE(log.Contains("refused")) << name;
    EXPECT_FALSE(level.Load(name)) << name;
    EXPECT_EQ(level.Width, 1);
  }
  for (const std::string& name :
       std::vector<std::string>{"tutdoor", "done", "Level_2-b", std::string(64, 'z'), "console",
                               "com", "com10", "lpt", "nul1"})
    EXPECT_TRUE(Level::IsValidName(name)) << name;
}

TEST(LevelFile, FailedSaveReportsAndKeepsTheOldFile) {
  World world;
  EnsureDataFolder();
  const std::string path = DataPath("gametest_keep");
  const std::vector<unsigned char> old = {1, 2, 3, 4};
  WriteFileBytes(path, old);
  Level level;
  MakeSample(level);

  // The temporary file cannot be created: a folder stands in its place.
  CreateDirectoryA((path + ".tmp").c_str(), nullptr);
  {
    TestSupport::LogCapture log;
    EXPECT_FALSE(level.Save("gametest_keep"));
    EXPECT_TRUE(log.Contains("Level::Save"));
  }
  RemoveDirectoryA((path + ".tmp").c_str());
  EXPECT_EQ(ReadFileBytes(path), old);

  // The old file is held open without delete sharing: it cannot be replaced.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(level.Save("gametest_keep"));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(GetFileAttributesA((path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(level.Save("gametest_keep"));
  EXPECT_EQ(ReadFileBytes(path), level.ToBytes());
}

TEST(LevelModel, ResizeKeepsTheOverlap) {
  World world;
  Level level;
  level.Resize(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) PlaceUnit(level, x, y, 0, "trinket", std::to_string(x * 100 + y));
  level.Resize(12, 8);
  EXPECT_EQ(level.Width, 12);
  EXPECT_EQ(level.Height, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const TileStack& s = *level.GetStack(x, y);
      if (x < 10) {
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].UnitParameter, std::to_string(x * 100 + y));
      } else {
        EXPECT_TRUE(s.empty());
      }
    }
}

TEST(LevelModel, GetTileAndGroundHeightOutsideAndAbove) {
  World world;
  Level level;
  MakeLevel(level, {{"G.G", "G"}});
  level.BuildMesh();
  EXPECT_TRUE(level.GetTile(0, 0, 0).Solid);
  EXPECT_FALSE(level.GetTile(0, 0, 1).Solid);
  EXPECT_TRUE(level.GetTile(0, 0, 2).Solid);
  for (auto p : {std::array<int, 3>{0, 0, 3}, {2, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}) {
    const tLevelTile t = level.GetTile(p[0], p[1], p[2]);
    EXPECT_FALSE(t.Solid);
    EXPECT_TRUE(t.Top.empty());
  }
  // Solid tiles at levels 0 and 2: 64 from pz 64 upward, 0 below.
  for (int pz : {64, 95, 200}) EXPECT_EQ(level.GroundHeight(15, 15, pz), 64) << pz;
  for (int pz : {0, 31, 63}) EXPECT_EQ(level.GroundHeight(15, 15, pz), 0) << pz;
  EXPECT_EQ(level.GroundHeight(-1, 15, 100), 0);
  EXPECT_EQ(level.GroundHeight(64, 15, 100), 0);
}

TEST(LevelModel, PresetsAndUnitTypes) {
  World world;
  auto& tiles = world.Rules.GetTileTypes();
  ASSERT_EQ(tiles.size(), 11u);
  EXPECT_EQ(tiles["Floor.Grass"].Bottom, "Tile.Earth.Ceiling");
  EXPECT_EQ(tiles["Floor.Grass"].West, "Tile.Earth");
  EXPECT_EQ(tiles["Water"].Bottom, "Tile.Water.Floor");
  EXPECT_TRUE(tiles["Empty.Barrier"].Barrier);
  EXPECT_FALSE(tiles["Empty"].Barrier);
  EXPECT_FALSE(tiles["Brick.Wall"].Solid);
  auto& units = world.Rules.GetUnitTypes();
  ASSERT_EQ(units.size(), 4u);
  EXPECT_TRUE(units["trinket"].Floating);
  EXPECT_FALSE(units["door"].Floating);
  EXPECT_EQ(units["guard"].Section, "Unit.Guard.D.1");
  EXPECT_EQ(units["player"].Box.x, -10);
  EXPECT_EQ(units["player"].Box.Depth, 20);
}

TEST(LevelModel, PrepareFacesHidesCoveredFacesExceptAcrossBarriers) {
  World world;
  Level level;
  MakeLevel(level, {{"BB", "B"}});
  level.BuildMesh();
  const tLevelTile low = level.GetTile(0, 0, 0), high = level.GetTile(0, 0, 1);
  EXPECT_TRUE(low.Hidden[tLevelTile::HiddenTop]);
  EXPECT_TRUE(high.Hidden[tLevelTile::HiddenBottom]);
  EXPECT_TRUE(low.Hidden[tLevelTile::HiddenEast]);
  EXPECT_FALSE(high.Hidden[tLevelTile::HiddenEast]);
  EXPECT_FALSE(low.Hidden[tLevelTile::HiddenWest]);  // grid edge
  EXPECT_TRUE(level.GetTile(1, 0, 0).Hidden[tLevelTile::HiddenWest]);
  // A Barrier on top keeps the Top face below it; a Barrier below keeps the Bottom above.
  level.GetStack(0, 0)->at(1).Barrier = true;
  level.BuildMesh();
  EXPECT_FALSE(level.GetTile(0, 0, 0).Hidden[tLevelTile::HiddenTop]);
  level.GetStack(0, 0)->at(1).Barrier = false;
  level.GetStack(0, 0)->at(0).Barrier = true;
  level.BuildMesh();
  EXPECT_FALSE(level.GetTile(0, 0, 1).Hidden[tLevelTile::HiddenBottom]);
}

// The stored Solid byte is read as it is (any non-zero value is true) until the next build.
TEST(LevelFile, SolidByteAsStored) {
  World world;
  for (unsigned char stored : {0, 1, 2}) {
    Level level;
    level.Resize(1, 1);
    level.GetStack(0, 0)->push_back(TileFor('B'));
    std::vector<unsigned char> bytes = level.ToBytes();
    // The Solid byte follows the six face strings of the tile chunk.
    const size_t at = 22 + 10 + 6 + 6 * 4 + 2 * 16 + 4 * 15;
    ASSERT_EQ(bytes[at], 0);  // not built: the flag is false
    bytes[at] = stored;
    Level loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(loaded.GetTile(0, 0, 0).Solid, stored != 0) << int(stored);
    EXPECT_FALSE(loaded.GetTile(0, 0, 0).Barrier);
    loaded.BuildMesh();
    EXPECT_TRUE(loaded.GetTile(0, 0, 0).Solid);
  }
}
