// LevelSource: the text description of a level, parsed into the game's Level.
#include "LevelSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "game/KestrunRules.h"

namespace {

// Heights run from 0 to 63, for layers and units alike. The error texts in Parse and ParseUnit
// spell out 63 and 64, so they have to change together with this value.
constexpr int kMaxLayers = 64;
// Every stack the tool makes fits in a cell of a level file; the whole level is checked.
static_assert(kMaxLayers <= Level::MaxStackTiles, "a stack of the tool past a cell's bound");

struct Unit {
  std::string Type;
  int X = 0;
  int Y = 0;
  // ToInt accepts digits only, so no height written in the source can collide with -1.
  int K = -1;  // -1: the top tile of the stack
  std::string Parameter;
  // Kept because Build places units after all lines are read and still has to report the line a
  // unit came from.
  int Line = 0;
};

// Works in two passes. Parse reads the lines in order and gathers legend, layers and units in the
// members; Build then turns them into the Level once the whole text is known. The members are
// never reset, so one object parses one text.
class Source {
 public:
  Source(const std::string& file, KestrunRules& rules) : m_File(file), m_Rules(rules) {}

  bool Parse(const std::string& text, Level& level);
  std::string Error;

 private:
  bool Fail(int line, const std::string& message) {
    Error = m_File + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  bool ParseTile(int line, std::istringstream& words);
  bool ParseUnit(int line, std::istringstream& words);
  bool Build(Level& level);

  std::string m_File;
  KestrunRules& m_Rules;
  std::string m_Title;
  std::string m_Next;
  bool m_HaveTitle = false;
  bool m_HaveNext = false;
  // 0 means that no size line has been read yet; Parse relies on this to refuse layers and units
  // before it and a second size after it.
  int m_Width = 0;
  int m_Height = 0;
  std::map<char, tLevelTile> m_Legend;
  // m_Layers[k][y] is row y of layer k; an absent layer is all '.'.
  std::map<int, std::vector<std::string>> m_Layers;
  std::vector<Unit> m_Units;
};

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes plain decimal digits without a sign, so a result is never negative and callers test only
// the upper bound where 0 is allowed. Six digits at most keep the value within an int: "007" gives
// 7, "-1" and "1000000" are refused.
bool ToInt(const std::string& word, int& out) {
  if (word.empty() || word.size() > 6) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  out = std::atoi(word.c_str());
  return true;
}

bool Source::ParseTile(int line, std::istringstream& words) {
  std::string key, preset;
  if (!(words >> key >> preset) || key.size() != 1)
    return Fail(line, "expected: tile <character> <preset> [Face=Section ...] [barrier]");
  const char c = key[0];
  // '.' marks a cell without a tile in a layer row, and '#' starts a comment line. The range '!'
  // to '~' also shuts out blanks, which Trim would cut from the ends of a row.
  if (c == '.' || c == '#' || c < '!' || c > '~')
    return Fail(line, "a legend character is printable and neither '.' nor '#'");
  if (m_Legend.count(c)) return Fail(line, std::string("legend character defined twice: ") + c);
  auto found = m_Rules.GetTileTypes().find(preset);
  if (found == m_Rules.GetTileTypes().end()) return Fail(line, "unknown tile preset " + preset);
  // A copy: the options below change this legend entry and leave the preset as it is for other
  // tile lines.
  tLevelTile tile = found->second;
  std::string option;
  // Options apply from left to right and a later one wins: "Sides=Tile.A North=none" leaves Tile.A
  // on three sides and clears North.
  while (words >> option) {
    if (option == "barrier") {
      tile.Barrier = true;
      continue;
    }
    const size_t eq = option.find('=');
    if (eq == std::string::npos) return Fail(line, "unknown tile option " + option);
    const std::string face = option.substr(0, eq);
    std::string section = option.substr(eq + 1);
    // An empty section is how a face without a picture is stored, and it skips the "Tile." check
    // below.
    if (section == "none") section.clear();
    static const char* const kFaces[] = {"Top",  "Bottom", "North", "South",
                                         "West", "East",   "Sides"};
    if (std::find(std::begin(kFaces), std::end(kFaces), face) == std::end(kFaces))
      return Fail(line, "unknown face " + face);
    // The level mesh takes every face from "Tiles.1", whose sections are all "Tile.*".
    if (!section.empty() && (section.size() <= 5 || section.compare(0, 5, "Tile.") != 0))
      return Fail(line, "a face is a Tile.* section or none: " + section);
    if (face == "Top")
      tile.Top = section;
    else if (face == "Bottom")
      tile.Bottom = section;
    else if (face == "North")
      tile.North = section;
    else if (face == "South")
      tile.South = section;
    else if (face == "West")
      tile.West = section;
    else if (face == "East")
      tile.East = section;
    else
      tile.North = tile.South = tile.West = tile.East = section;
  }
  m_Legend[c] = tile;
  return true;
}

bool Source::ParseUnit(int line, std::istringstream& words) {
  Unit unit;
  unit.Line = line;
  std::string x, y, k;
  if (!(words >> unit.Type >> x >> y >> k))
    return Fail(line, "expected: unit <type> <x> <y> <height|top> [parameter]");
  if (!m_Rules.FindUnitType(unit.Type)) return Fail(line, "unknown unit type " + unit.Type);
  // Needs the size, which Parse makes sure of before it calls this.
  if (!ToInt(x, unit.X) || !ToInt(y, unit.Y) || unit.X >= m_Width || unit.Y >= m_Height)
    return Fail(line, "unit cell lies outside the grid");
  // "top" leaves K at -1; which tile that is can be settled only in Build, when the stacks exist.
  if (k != "top" && (!ToInt(k, unit.K) || unit.K >= kMaxLayers))
    return Fail(line, "unit height is a number below 64 or \"top\"");
  // The parameter is the whole remainder of the line, so it may contain spaces; without one it
  // stays empty.
  std::string rest;
  std::getline(words, rest);
  unit.Parameter = Trim(rest);
  m_Units.push_back(unit);
  return true;
}

bool Source::Parse(const std::string& text, Level& level) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    lines.push_back(raw);
  }
  // The index is shared with the layer branch, which moves it past the rows it reads, so rows are
  // never taken for keywords.
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string content = Trim(lines[i]);
    if (content.empty() || content[0] == '#') continue;
    std::istringstream words(content);
    std::string keyword;
    words >> keyword;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    std::istringstream args(rest);
    if (keyword == "title") {
      m_Title = rest;
      m_HaveTitle = true;
    } else if (keyword == "next") {
      if (!Level::IsValidName(rest)) return Fail(line, "next level is not a valid level name");
      m_Next = rest;
      m_HaveNext = true;
    } else if (keyword == "size") {
      std::string w, h, extra;
      if (m_Width) return Fail(line, "size given twice");
      // The third read must fail, or the line has a word too many. Both sides are checked against
      // MaxSide before they are multiplied, which keeps the product small.
      if (!(args >> w >> h) || (args >> extra) || !ToInt(w, m_Width) || !ToInt(h, m_Height) ||
          m_Width < 1 || m_Height < 1 || m_Width > Level::MaxSide || m_Height > Level::MaxSide ||
          m_Width * m_Height > Level::MaxCells)
        return Fail(line, "size is two numbers from 1 to 256 (at most 65536 cells)");
    } else if (keyword == "tile") {
      if (!ParseTile(line, args)) return false;
    } else if (keyword == "layer") {
      int k = 0;
      if (!m_Width) return Fail(line, "layer before size");
      if (!ToInt(rest, k) || k >= kMaxLayers) return Fail(line, "layer height is 0 to 63");
      if (m_Layers.count(k)) return Fail(line, "layer given twice");
      std::vector<std::string> rows;
      // Exactly m_Height lines follow, with no skipping of blank or comment lines. The legend is
      // checked here, so a tile line must come before the first layer that uses its character.
      for (int y = 0; y < m_Height; ++y) {
        ++i;
        if (i >= lines.size()) return Fail(line, "layer ends before its last row");
        const std::string row = Trim(lines[i]);
        if (static_cast<int>(row.size()) != m_Width)
          return Fail(static_cast<int>(i) + 1, "a layer row holds exactly one character per column");
        for (char c : row)
          if (c != '.' && !m_Legend.count(c))
            return Fail(static_cast<int>(i) + 1, std::string("character not in the legend: ") + c);
        rows.push_back(row);
      }
      m_Layers[k] = rows;
    } else if (keyword == "unit") {
      if (!m_Width) return Fail(line, "unit before size");
      if (!ParseUnit(line, args)) return false;
    } else {
      return Fail(line, "unknown keyword " + keyword);
    }
  }
  if (!m_Width) return Fail(0, "no size");
  if (!m_HaveTitle) return Fail(0, "no title");
  if (!m_HaveNext) return Fail(0, "no next level");
  return Build(level);
}

bool Source::Build(Level& level) {
  // The tiles the stacks will hold, counted before any is made: a level file holds no more
  // than Level::MaxTiles, so the game would refuse a larger one.
  std::vector<int> heights(size_t(m_Width) * size_t(m_Height), 0);
  // The map yields layers from the lowest up, so the last one with a tile in a cell sets its
  // height: tiles in layers 0 and 3 give 4.
  for (const auto& layer : m_Layers)
    for (int y = 0; y < m_Height; ++y)
      for (int x = 0; x < m_Width; ++x)
        if (layer.second[size_t(y)][size_t(x)] != '.')
          heights[size_t(x) + size_t(m_Width) * size_t(y)] = layer.first + 1;
  for (const Unit& unit : m_Units) {
    int& height = heights[size_t(unit.X) + size_t(m_Width) * size_t(unit.Y)];
    // A unit above the stack makes it grow: K 5 over a height of 4 gives 6. For "top", K + 1 is 0
    // and changes nothing.
    height = std::max(height, unit.K + 1);
  }
  uint64_t tiles = 0;
  for (int height : heights) tiles += uint64_t(height);
  if (tiles > uint64_t(Level::MaxTiles))
    return Fail(0, "the level holds " + std::to_string(tiles) + " tiles, more than the " +
                       std::to_string(Level::MaxTiles) + " of a level file");
  // From here on a failure leaves the level half built; ParseLevelSource clears it.
  level.Clear();
  level.Resize(m_Width, m_Height);
  level.Title = m_Title;
  level.NextLevel = m_Next;
  for (int y = 0; y < m_Height; ++y) {
    for (int x = 0; x < m_Width; ++x) {
      TileStack& stack = *level.GetStack(x, y);
      // Ascending order matters: the resize below then only ever lengthens the stack. In the other
      // order it would cut off tiles already placed.
      for (const auto& layer : m_Layers) {
        const char c = layer.second[size_t(y)][size_t(x)];
        if (c == '.') continue;
        // Lower heights without a tile of their own hold empty tiles.
        stack.resize(size_t(layer.first), tLevelTile());
        stack.push_back(m_Legend[c]);
      }
    }
  }
  int players = 0;
  // Units are placed in source order, and each may lengthen its stack. "top" therefore means the
  // top at that moment, including empty tiles added for an earlier unit.
  for (const Unit& unit : m_Units) {
    TileStack& stack = *level.GetStack(unit.X, unit.Y);
    int k = unit.K;
    if (k < 0) {
      if (stack.empty()) return Fail(unit.Line, "\"top\" of a cell without tiles");
      k = static_cast<int>(stack.size()) - 1;
    }
    if (static_cast<int>(stack.size()) <= k) stack.resize(size_t(k) + 1, tLevelTile());
    tLevelTile& tile = stack[size_t(k)];
    // Two units may share a cell at different heights, but not the same tile. A "top" after a unit
    // that was placed on the highest tile ends here.
    if (!tile.UnitType.empty()) return Fail(unit.Line, "a tile carries one unit only");
    tile.UnitType = unit.Type;
    tile.UnitParameter = unit.Parameter;
    players += unit.Type == "player";
  }
  // Every use of a level places its camera from the player: play, menu and closing screen.
  if (players != 1) return Fail(0, "a level has exactly one player");
  // The stored Solid bytes then match what the game computes from the faces.
  level.PrepareFaces();
  return true;
}

}  // namespace

// On success error is left as it was. On failure the level is emptied, whatever it held before,
// and error reads "file:line: message".
bool ParseLevelSource(const std::string& fileName, const std::string& text, KestrunRules& rules,
                      Level& level, std::string& error) {
  Source source(fileName, rules);
  if (source.Parse(text, level)) return true;
  error = source.Error;
  level.Clear();
  return false;
}
