// The level text description: what it builds, its error lines and malformed sources.
#include <gtest/gtest.h>

#include "LevelSource.h"
#include "game/KestrunRules.h"

namespace {

// Ends with the player, so every shorter prefix lacks it or cuts a statement.
const char* const kSample =
    "# sample\n"
    "title  A \"quoted\" title \n"
    "next done\n"
    "size 3 2\n"
    "tile G Floor.Grass\n"
    "tile N Brick.Wall Sides=Tile.Brick.Wall.Window Top=none\n"
    "tile b Empty.Barrier barrier\n"
    "layer 2\n"
    "..N\n"
    "...\n"
    "layer 0\n"
    "GGG\n"
    "Gb.\n"
    "unit door 1 0 top 90\n"
    "unit guard 0 1 top EW. e\n"
    "unit trinket 2 1 3\n"
    "unit player 0 0 top\n";

struct Rules {
  KestrunRules Registry;
  Rules() { Registry.RegisterGameTypes(); }
};

bool Parse(const std::string& text, Level& level, std::string& error) {
  static Rules rules;
  return ParseLevelSource("f", text, rules.Registry, level, error);
}

}  // namespace

TEST(LevelSource, BuildsStacksUnitsAndFlags) {
  Level level;
  std::string error;
  ASSERT_TRUE(Parse(kSample, level, error)) << error;
  EXPECT_EQ(level.Width, 3);
  EXPECT_EQ(level.Height, 2);
  EXPECT_EQ(level.Title, "A \"quoted\" title");
  EXPECT_EQ(level.NextLevel, "done");
  // Layer 2 above grass: an empty filler tile at height 1.
  const TileStack& tall = *level.GetStack(2, 0);
  ASSERT_EQ(tall.size(), 3u);
  EXPECT_FALSE(tall[1].HasAnyFace());
  EXPECT_FALSE(tall[1].Solid);
  EXPECT_EQ(tall[2].Top, "");
  EXPECT_EQ(tall[2].Bottom, "Tile.Brick.Floor");
  EXPECT_EQ(tall[2].North, "Tile.Brick.Wall.Window");
  EXPECT_EQ(tall[2].East, "Tile.Brick.Wall.Window");
  EXPECT_TRUE(tall[2].Solid);
  EXPECT_EQ(tall[0].Top, "Tile.Grass");
  EXPECT_EQ(tall[0].Bottom, "Tile.Earth.Ceiling");
  // Units on the top tile, and one placed above an empty cell.
  EXPECT_EQ(level.GetTile(1, 0, 0).UnitType, "door");
  EXPECT_EQ(level.GetTile(1, 0, 0).UnitParameter, "90");
  EXPECT_EQ(level.GetTile(0, 1, 0).UnitParameter, "EW. e");
  EXPECT_EQ(level.GetTile(0, 0, 0).UnitType, "player");
  const TileStack& air = *level.GetStack(2, 1);
  ASSERT_EQ(air.size(), 4u);
  EXPECT_EQ(air[3].UnitType, "trinket");
  EXPECT_FALSE(air[0].Solid);
  // The barrier tile has no face and so is not solid.
  EXPECT_TRUE(level.GetTile(1, 1, 0).Barrier);
  EXPECT_FALSE(level.GetTile(1, 1, 0).Solid);
  // The level survives its own file.
  Level loaded;
  const std::vector<unsigned char> bytes = level.ToBytes();
  ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(loaded.ToBytes(), bytes);
}

TEST(LevelSource, ErrorsNameTheLine) {
  const std::string head = "title t\nnext done\nsize 2 1\ntile G Floor.Grass\n";
  const std::string ok = "layer 0\nGG\nunit player 0 0 top\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"title t\nnext done\ntile G Floor.Grass\n" + ok, "f:4: layer before size"},
      {"size 0 1\n", "f:1: size"},
      {"size 257 1\n", "f:1: size"},
      {"size 2 1 3\n", "f:1: size"},
      {"size -2 1\n", "f:1: size"},
      {"next ../up\n", "f:1: next level"},
      {"next \n", "f:1: next level"},
      {head + "tile G Hedge\n", "f:5: legend character defined twice"},
      {head + "tile . Hedge\n", "f:5: a legend character"},
      {head + "tile Q Marble\n", "f:5: unknown tile preset"},
      {head + "tile Q Hedge Up=x\n", "f:5: unknown face"},
      {head + "tile Q Hedge Top=Unit.Door\n", "f:5: a face is a Tile.* section"},
      {head + "tile Q Hedge Sides=Tile.\n", "f:5: a face is a Tile.* section"},
      {head + "tile Q Hedge shiny\n", "f:5: unknown tile option"},
      {head + "layer 0\nGGG\n", "f:6: a layer row"},
      {head + "layer 0\nGx\n", "f:6: character not in the legend"},
      {head + "layer 0\n", "f:5: layer ends"},
      {head + "layer 64\nGG\n", "f:5: layer height"},
      {head + ok + "layer 0\nGG\n", "f:8: layer given twice"},
      {head + ok + "unit dragon 0 0 top\n", "f:8: unknown unit type"},
      {head + ok + "unit door 2 0 top\n", "f:8: unit cell lies outside"},
      {head + ok + "unit door 0 0 high\n", "f:8: unit height"},
      {head + ok + "unit door 0 0 top\n", "f:8: a tile carries one unit"},
      {head + "unit player 0 0 top\n", "f:5: \"top\" of a cell without tiles"},
      {head + ok + "unit player 1 0 top\n", "f:0: a level has exactly one player"},
      {head + "layer 0\nGG\n", "f:0: a level has exactly one player"},
      {head + ok + "colour red\n", "f:8: unknown keyword"},
      {"size 2 1\nnext done\ntile G Floor.Grass\n" + ok, "f:0: no title"},
      {"size 2 1\ntitle t\ntile G Floor.Grass\n" + ok, "f:0: no next level"},
      {"", "f:0: no size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Level level;
    std::string error;
    EXPECT_FALSE(Parse(c.first, level, error));
    EXPECT_EQ(error.compare(0, c.second.size(), c.second), 0) << error;
    EXPECT_EQ(level.Width, 0);
  }
}

TEST(LevelSource, TruncatedAndFlippedSourcesFailCleanly) {
  const std::string sample = kSample;
  // Every prefix that drops at least the final newline's statement fails.
  for (size_t n = 0; n + 1 < sample.size(); ++n) {
    Level level;
    std::string error;
    EXPECT_FALSE(Parse(sample.substr(0, n), level, error)) << n;
    EXPECT_FALSE(error.empty());
  }
  // Flipped bytes give either a level or an error, never a crash or a half-built level.
  for (size_t i = 0; i < sample.size(); ++i) {
    for (char flip : {'\0', '\n', '\xFF', '9', '.'}) {
      std::string text = sample;
      text[i] = flip;
      Level level;
      std::string error;
      if (Parse(text, level, error))
        EXPECT_EQ(level.Cells.size(), size_t(level.Width) * size_t(level.Height));
      else
        EXPECT_EQ(level.Width, 0) << error;
    }
  }
}

// A level file holds at most Level::MaxTiles tiles: the tool makes no level the game would
// refuse. A grid at its largest with layer 15 full holds exactly that many (16 a cell, the
// lower ones empty); layer 16 is one tile a cell past it.
TEST(LevelSource, NoLevelPastTheTilesOfALevelFile) {
  const int side = Level::MaxSide;
  ASSERT_EQ(side * side * 16, Level::MaxTiles);
  std::string row(size_t(side), 'G');
  std::string layer;
  for (int y = 0; y < side; ++y) layer += row + "\n";
  const std::string head = "title t\nnext done\nsize 256 256\ntile G Floor.Grass\n";
  const std::string player = "unit player 0 0 top\n";
  {
    Level level;
    std::string error;
    ASSERT_TRUE(Parse(head + "layer 15\n" + layer + player, level, error)) << error;
    size_t tiles = 0;
    for (const TileStack& stack : level.Cells) tiles += stack.size();
    EXPECT_EQ(tiles, size_t(Level::MaxTiles));
    EXPECT_TRUE(level.WithinBounds());
  }
  Level level;
  std::string error;
  EXPECT_FALSE(Parse(head + "layer 16\n" + layer + player, level, error));
  EXPECT_EQ(error, "f:0: the level holds 1114112 tiles, more than the 1048576 of a level file");
  EXPECT_EQ(level.Width, 0);
  // A unit above the stack grows it just as much.
  EXPECT_FALSE(Parse(head + "layer 15\n" + layer + player + "unit trinket 3 3 16\n", level, error));
  EXPECT_EQ(error, "f:0: the level holds 1048577 tiles, more than the 1048576 of a level file");
}
