// The level grid, its tiles and the level file "data/%s.dat".
#include "game/Level.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/WinUtil.h"
#include "game/GameObject.h"

namespace {

// Reads little-endian fields from a byte range and never past its end: a value cut short
// reads its available bytes with a zero tail, as the file format allows.
class BoundedReader {
 public:
  // Holds the level grid and moves it between memory and the file, which is a row of chunks, each
  // with id, length and payload: a header, then one chunk per cell with its tile chunks inside.
  // Loading goes over the bytes twice: CheckLevelBytes tests structure and sizes, then
  // LoadFromMemory builds a new grid beside the old one and swaps it in, so a refused file leaves
  // the level as it was. Saving writes a temporary file and renames it over the old one. The other
  // methods resize, clear and look up cells, which lie row by row in one vector.
  BoundedReader(const unsigned char* data, size_t size) : m_Data(data), m_Size(size) {}

  size_t Left() const { return m_Size - m_Pos; }
  bool AtEnd() const { return m_Pos >= m_Size; }

  uint32_t U32() {
    unsigned char bytes[4] = {0, 0, 0, 0};
    Take(bytes, 4);
    // The low byte comes first. If just the bytes 05 01 are left, the missing two count as 0 and
    // the value is 0x0105 = 261.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
  }
  // False when the byte was not there.
  bool U8(unsigned char& value) {
    value = 0;
    return Take(&value, 1) == 1;
  }
  // A u32 count and that many bytes; the count is never trusted beyond the bytes left.
  std::string String() {
    const uint32_t count = U32();
    const size_t n = std::min<size_t>(count, Left());
    std::string text(reinterpret_cast<const char*>(m_Data + m_Pos), n);
    m_Pos += n;
    return text;
  }
  // One chunk: false when its 6-byte header is incomplete. The payload is clamped to the
  // bytes that are there, so a huge length never allocates or reads beyond the data.
  bool Chunk(uint16_t& id, const unsigned char*& payload, size_t& length, bool& cut) {
    if (Left() < 6) {
      // Jumps to the end, so a tail too short for a header also ends the caller's loop.
      m_Pos = m_Size;
      return false;
    }
    id = uint16_t(m_Data[m_Pos] | m_Data[m_Pos + 1] << 8);
    m_Pos += 2;
    const uint32_t declared = U32();
    // Left() is asked after the header has been read, so it counts payload bytes alone: 100
    // declared with 40 left sets cut and gives a length of 40.
    cut = declared > Left();
    length = std::min<size_t>(declared, Left());
    // Points into the reader's own data without a copy, so the payload is valid no longer than
    // that buffer.
    payload = m_Data + m_Pos;
    m_Pos += length;
    return true;
  }

 private:
  size_t Take(unsigned char* out, size_t count) {
    const size_t n = std::min(count, Left());
    if (n) std::memcpy(out, m_Data + m_Pos, n);
    m_Pos += n;
    return n;
  }

  const unsigned char* m_Data;
  size_t m_Size;
  size_t m_Pos = 0;
};

void PutU16(std::vector<unsigned char>& out, uint16_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
  // Low byte first, as BoundedReader::U32 reads it: 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutString(std::vector<unsigned char>& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void PutChunk(std::vector<unsigned char>& out, uint16_t id,
              const std::vector<unsigned char>& payload) {
  PutU16(out, id);
  // The length covers the payload without the 6 header bytes, which is what Chunk expects.
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// Fills a default tile in place from a tile chunk's payload.
void ReadTile(const unsigned char* data, size_t size, tLevelTile& tile) {
  BoundedReader reader(data, size);
  // The fields have no tags, so their order is the format and must stay the same as in ToBytes. A
  // payload that ends early leaves the remaining names empty and the flags false.
  tile.Top = reader.String();
  tile.South = reader.String();
  tile.West = reader.String();
  tile.East = reader.String();
  tile.North = reader.String();
  tile.Bottom = reader.String();
  unsigned char flag = 0;
  tile.Solid = reader.U8(flag) && flag != 0;
  tile.Barrier = reader.U8(flag) && flag != 0;
  tile.UnitType = reader.String();
  tile.UnitParameter = reader.String();
}

}  // namespace

Level::Level() = default;

Level::Level(const Level& other) { CopyFrom(other); }

Level& Level::operator=(const Level& other) {
  if (this != &other) {
    // Clear would empty the source too if a level were assigned to itself, hence the test above.
    Clear();
    CopyFrom(other);
  }
  return *this;
}

Level::~Level() { Clear(); }

// Copies the grid, texts, camera, counters and the coin callback. Player, the objects and the mesh
// are left out, so the copy does not point at things the other level deletes.
void Level::CopyFrom(const Level& other) {
  Width = other.Width;
  Height = other.Height;
  Cells = other.Cells;
  NextLevel = other.NextLevel;
  Title = other.Title;
  for (int i = 0; i < 3; ++i) {
    CameraEye[i] = other.CameraEye[i];
    CameraTarget[i] = other.CameraTarget[i];
    EyeOffset[i] = other.EyeOffset[i];
    UpVector[i] = other.UpVector[i];
  }
  StepAccumulator = other.StepAccumulator;
  TrinketsCollected = other.TrinketsCollected;
  TrinketTotal = other.TrinketTotal;
  ViewRotation = other.ViewRotation;
  ExitReached = other.ExitReached;
  UserData = other.UserData;
  OnCoins = other.OnCoins;
}

bool Level::IsValidName(const std::string& name) {
  if (name.empty() || name.size() > MaxNameLength) return false;
  for (char c : name) {
    // No dot, slash or colon gets through, so the path built from the name stays a plain file in
    // the data folder.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  // Windows opens a device, not a file, for these names whatever their extension:
  // "data/con.dat" would be the console, and a level saved there would be lost.
  std::string upper;
  // Device names match in either case, so "con" is compared as "CON". The letters are plain ASCII
  // by now, where 32 separates the cases.
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (upper == device) return false;
  // Takes in COM0 to COM9 and LPT0 to LPT9; "COM10" has five characters and is an ordinary name.
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
      upper[3] >= '0' && upper[3] <= '9')
    return false;
  return true;
}

bool Level::Load(const std::string& name) {
  if (!IsValidName(name)) {
    DebugWarning("Level::Load refused level name \"%s\"; the level is kept", name.c_str());
    return false;
  }
  const std::string path = AppPath("data/%s.dat", name.c_str());
  ByteBuffer file;
  if (!ReadFile(path, file)) return false;
  return LoadFromMemory(file.Data, file.Size, path.c_str());
}

bool Level::ReadFile(const std::string& path, ByteBuffer& bytes) {
  // Emptied here and again after a failure, so the caller finds bytes in the buffer only when the
  // result is true.
  bytes.Clear();
  Zor::IO::FileStream stream;
  if (!stream.Open(path, 5)) return false;
  // The size is checked before the buffer is made for it.
  const uint64_t size = stream.GetSize();
  bool read = false;
  if (size == 0) {
    DebugWarning("Level file %s is empty; the level is kept", path.c_str());
  } else if (size > MaxFileBytes) {
    DebugWarning("Level file %s refused: %llu bytes, more than the %u of a level file; the "
                 "level is kept", path.c_str(), static_cast<unsigned long long>(size),
                 unsigned(MaxFileBytes));
  } else {
    const uint32_t count = static_cast<uint32_t>(size);
    bytes.Truncate(count);
    // The size is compared first, so the block is not read into a buffer of another size; a short
    // read counts as a failure.
    read = bytes.Size == count && stream.ReadBlock(bytes.Data, count) == count;
    if (!read)
      DebugWarning("Level file %s could not be read (%u bytes); the level is kept", path.c_str(),
                   unsigned(count));
  }
  stream.Close();
  if (!read) bytes.Clear();
  return read;
}

namespace {

// The tile chunks of a cell's payload, counted up to limit + 1; false when a chunk claims
// more bytes than the cell holds.
bool CountTiles(const unsigned char* payload, size_t length, size_t limit, size_t& tiles) {
  BoundedReader cell(payload, length);
  cell.U32();  // the stored count, which nothing trusts
  tiles = 0;
  uint16_t id = 0;
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool cut = false;
  // Stops at limit + 1, which is enough for the caller to see that the cell is too full without
  // walking the rest. Chunks with another id are passed over and not counted.
  while (tiles <= limit && cell.Chunk(id, data, size, cut)) {
    if (cut) return false;
    if (id == LevelChunk::Tile) ++tiles;
  }
  return true;
}

// The whole file's structure and sizes, before anything is allocated for it: false, with
// the fault, for a malformed file or one past a bound.
bool CheckLevelBytes(const unsigned char* data, size_t size, std::string& fault) {
  BoundedReader reader(data, size);
  bool haveHeader = false;
  uint64_t gridCells = 0, cells = 0, tiles = 0;
  uint32_t width = 0;
  uint16_t id = 0;
  const unsigned char* payload = nullptr;
  size_t length = 0;
  bool cut = false;
  char text[160];
  while (reader.Chunk(id, payload, length, cut)) {
    // A chunk that claims more bytes than the file holds is a broken file, not a short tail.
    if (cut) {
      std::snprintf(text, sizeof text, "chunk %u claims more bytes than the file holds", id);
      fault = text;
      return false;
    }
    if (id == LevelChunk::Header) {
      // The loading pass sizes its grid at the header and fills it from there on, so it relies on
      // there being one header at most.
      if (haveHeader) {
        fault = "a second header chunk";
        return false;
      }
      BoundedReader header(payload, length);
      const uint32_t w = header.U32();
      const uint32_t h = header.U32();
      // A grid of width or height 0 is what an empty level saves: it loads as one.
      if (w > uint32_t(Level::MaxSide) || h > uint32_t(Level::MaxSide) ||
          uint64_t(w) * h > uint64_t(Level::MaxCells)) {
        std::snprintf(text, sizeof text, "grid size %u x %u, more than %d a side or %d cells", w,
                      h, Level::MaxSide, Level::MaxCells);
        fault = text;
        return false;
      }
      haveHeader = true;
      width = w;
      // A side of 0 makes this 0. No cell then gets into the branch below, so its division by
      // width never meets a 0.
      gridCells = uint64_t(w) * h;
    } else if (id == LevelChunk::Cell && haveHeader && cells < gridCells) {
      // Cells before the header or beyond the grid are dropped unread, so they cost nothing.
      const unsigned x = unsigned(cells % width), y = unsigned(cells / width);
      size_t count = 0;
      if (!CountTiles(payload, length, size_t(Level::MaxStackTiles), count)) {
        std::snprintf(text, sizeof text, "a tile chunk of cell %u,%u claims more bytes than "
                      "the cell holds", x, y);
        fault = text;
        return false;
      }
      if (count > size_t(Level::MaxStackTiles)) {
        std::snprintf(text, sizeof text, "cell %u,%u holds more than %d tiles", x, y,
                      Level::MaxStackTiles);
        fault = text;
        return false;
      }
      // Summed over the whole file, because many cells that are each within their own limit can
      // still be too much together.
      tiles += count;
      if (tiles > uint64_t(Level::MaxTiles)) {
        std::snprintf(text, sizeof text, "more than %d tiles (passed at cell %u,%u)",
                      Level::MaxTiles, x, y);
        fault = text;
        return false;
      }
      ++cells;
    }
  }
  // A file of chunks without a header also passes; it then loads as a level of size 0 x 0.
  return true;
}

}  // namespace

bool Level::LoadFromMemory(const unsigned char* data, size_t size, const char* file) {
  const std::string source = file ? std::string("Level file ") + file : std::string("Level file");
  // No bytes mean an empty level here and count as success. Load does not come this way with an
  // empty file, as ReadFile has already refused it.
  if (!data || size == 0) {
    Clear();
    return true;
  }
  std::string fault;
  if (!CheckLevelBytes(data, size, fault)) {
    DebugWarning("%s refused: %s; the level is kept", source.c_str(), fault.c_str());
    return false;
  }
  // Read beside the level, which is replaced only once the whole file is in.
  BoundedReader reader(data, size);
  bool haveHeader = false;
  bool droppedCells = false;
  int width = 0, height = 0;
  std::vector<TileStack> cells;
  std::string title, next;
  int cellX = 0, cellY = 0;
  uint16_t id = 0;
  const unsigned char* payload = nullptr;
  size_t length = 0;
  bool cut = false;
  while (reader.Chunk(id, payload, length, cut)) {
    if (id == LevelChunk::Header) {
      BoundedReader header(payload, length);
      // CheckLevelBytes has bounded both sides and their product, so the casts to int and the
      // resize below stay in range.
      width = static_cast<int>(header.U32());
      height = static_cast<int>(header.U32());
      title = header.String();
      next = header.String();
      haveHeader = true;
      cells.resize(size_t(width) * size_t(height));
    } else if (id == LevelChunk::Cell) {
      // Cells before the header or beyond the grid are read and dropped.
      if (!haveHeader || cellY >= height || cellX >= width) {
        if (!droppedCells)
          DebugWarning("%s: cell chunks outside the grid are dropped", source.c_str());
        droppedCells = true;
        continue;
      }
      TileStack& stack = cells[size_t(cellX) + size_t(width) * size_t(cellY)];
      // The stored count is not trusted: the stack is sized by the tile chunks there are,
      // which the check above has bounded.
      size_t count = 0;
      CountTiles(payload, length, size_t(MaxStackTiles), count);
      stack.reserve(count);
      BoundedReader cell(payload, length);
      // Steps over the stored count; otherwise the first chunk header would be read four bytes too
      // early.
      cell.U32();
      uint16_t tileId = 0;
      const unsigned char* tileData = nullptr;
      size_t tileLength = 0;
      bool tileCut = false;
      while (cell.Chunk(tileId, tileData, tileLength, tileCut)) {
        if (tileId == LevelChunk::Tile) {
          stack.emplace_back();
          ReadTile(tileData, tileLength, stack.back());
        }
      }
      // Cell chunks carry no coordinates, so their order alone places them: with width 3 the
      // fourth chunk is cell 0,1. One left out would shift those after it.
      if (++cellX >= width) {
        cellX = 0;
        ++cellY;
      }
    }
  }
  // Has to come before the assignments, since it sets the size to 0 and empties the title. The
  // mesh and the objects are gone after this and are not rebuilt here.
  Clear();
  Width = width;
  Height = height;
  Cells.swap(cells);
  Title.swap(title);
  // Without a header the next-level name stays, as Clear keeps it.
  if (haveHeader) NextLevel.swap(next);
  return true;
}

std::vector<unsigned char> Level::ToBytes() const {
  std::vector<unsigned char> out;
  std::vector<unsigned char> header;
  PutU32(header, static_cast<uint32_t>(Width));
  PutU32(header, static_cast<uint32_t>(Height));
  PutString(header, Title);
  PutString(header, NextLevel);
  PutChunk(out, LevelChunk::Header, header);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      const TileStack* stack = GetStack(x, y);
      std::vector<unsigned char> cell;
      // An empty cell still gets its chunk, 6 header bytes and a count of 0, because the reader
      // places cells by order.
      PutU32(cell, stack ? static_cast<uint32_t>(stack->size()) : 0);
      if (stack) {
        for (const tLevelTile& tile : *stack) {
          std::vector<unsigned char> t;
          // Same order as in ReadTile; a change in one needs the same change in the other, and
          // files already saved would no longer read correctly.
          PutString(t, tile.Top);
          PutString(t, tile.South);
          PutString(t, tile.West);
          PutString(t, tile.East);
          PutString(t, tile.North);
          PutString(t, tile.Bottom);
          t.push_back(tile.Solid ? 1 : 0);
          t.push_back(tile.Barrier ? 1 : 0);
          PutString(t, tile.UnitType);
          PutString(t, tile.UnitParameter);
          PutChunk(cell, LevelChunk::Tile, t);
        }
      }
      PutChunk(out, LevelChunk::Cell, cell);
    }
  }
  return out;
}

bool Level::WithinBounds(std::string* fault) const {
  char text[160];
  text[0] = 0;
  // The product is taken in 64 bits so that it can't overflow before it is compared.
  if (Width < 0 || Height < 0 || Width > MaxSide || Height > MaxSide ||
      int64_t(Width) * Height > MaxCells) {
    std::snprintf(text, sizeof text, "grid size %d x %d, more than %d a side or %d cells", Width,
                  Height, MaxSide, MaxCells);
  } else {
    size_t tiles = 0;
    // text doubles as the stop sign: the first fault written to it ends both loops. GetStack can't
    // give null here, as x and y stay inside the grid.
    for (int y = 0; y < Height && !text[0]; ++y)
      for (int x = 0; x < Width && !text[0]; ++x) {
        const size_t count = GetStack(x, y)->size();
        tiles += count;
        if (count > size_t(MaxStackTiles))
          std::snprintf(text, sizeof text, "cell %d,%d holds %llu tiles, more than %d", x, y,
                        static_cast<unsigned long long>(count), MaxStackTiles);
        else if (tiles > size_t(MaxTiles))
          std::snprintf(text, sizeof text, "more than %d tiles (passed at cell %d,%d)", MaxTiles,
                        x, y);
      }
  }
  // On success this sets the caller's string to empty, so an older message does not linger.
  if (fault) *fault = text;
  return !text[0];
}

bool Level::Save(const std::string& name) const {
  if (!IsValidName(name)) {
    DebugError("Level::Save refused level name \"%s\"", name.c_str());
    return false;
  }
  const std::string path = AppPath("data/%s.dat", name.c_str());
  std::string fault;
  // Tests the limits that loading enforces, so that a level is not saved in a size that Load would
  // then refuse.
  if (!WithinBounds(&fault)) {
    DebugError("Level::Save refused level %s: %s; the old file is kept", name.c_str(),
               fault.c_str());
    return false;
  }
  // The new bytes go to a file beside the old one, which stays untouched until the complete file
  // is renamed over it.
  const std::string temp = path + ".tmp";
  const std::vector<unsigned char> bytes = ToBytes();
  if (bytes.size() > MaxFileBytes) {
    DebugError("Level::Save refused level %s: %llu bytes, more than the %u of a level file; "
               "the old file is kept", name.c_str(), static_cast<unsigned long long>(bytes.size()),
               unsigned(MaxFileBytes));
    return false;
  }
  bool written = false;
  {
    Zor::IO::FileStream stream;
    if (stream.Open(temp, 2)) {
      const uint32_t count = static_cast<uint32_t>(bytes.size());
      // Counts as written only if the full length went out and the flush succeeded; a full disk
      // must not lead to the rename.
      written = stream.WriteBlock(bytes.data(), count) == count && stream.Flush();
      stream.Close();
    }
  }
  const std::wstring wideTemp = Win::Util::NormalizePath(temp);
  if (!written) {
    DeleteFileW(wideTemp.c_str());
    DebugError("Level::Save could not write %s", temp.c_str());
    return false;
  }
  const std::wstring widePath = Win::Util::NormalizePath(path);
  // Replaces the old file in one call and, with write-through, returns once the move has reached
  // the disk.
  if (!MoveFileExW(wideTemp.c_str(), widePath.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(wideTemp.c_str());
    DebugError("Level::Save could not replace %s (error %lu)", path.c_str(), GetLastError());
    return false;
  }
  return true;
}

void Level::Resize(int newWidth, int newHeight) {
  newWidth = std::max(0, newWidth);
  newHeight = std::max(0, newHeight);
  std::vector<TileStack> cells(size_t(newWidth) * size_t(newHeight));
  // Keeps the corner at 0,0 that both sizes share; stacks beyond it are lost. A cell's index
  // depends on the width, so each is moved to a new place: cell 1,2 goes from 9 at width 4 to 13
  // at width 6.
  const int keepW = std::min(Width, newWidth);
  const int keepH = std::min(Height, newHeight);
  for (int y = 0; y < keepH; ++y)
    for (int x = 0; x < keepW; ++x)
      cells[size_t(x) + size_t(newWidth) * y] = std::move(Cells[size_t(x) + size_t(Width) * y]);
  Cells.swap(cells);
  Width = newWidth;
  Height = newHeight;
  // Objects outside the new grid stay until the next spawn.
  m_ObjectsAsSpawned = false;
  // Comes last because the mesh has to be built from the new grid and size.
  BuildMesh();
}

void Level::Clear() {
  ReleaseMesh();
  Cells.clear();
  // Cleared before the objects are deleted, so that it does not point at one that is gone.
  Player = nullptr;
  DeleteObjects();
  Width = 0;
  Height = 0;
  Title.clear();
  TrinketsCollected = 0;
  TrinketTotal = 0;
  ViewRotation = 0;
  ExitReached = false;
}

TileStack* Level::GetStack(int x, int y) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
  // The pointer is good until Cells is replaced, as Resize, Clear and a successful load do.
  return &Cells[size_t(x) + size_t(Width) * size_t(y)];
}

const TileStack* Level::GetStack(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
  return &Cells[size_t(x) + size_t(Width) * size_t(y)];
}

tLevelTile Level::GetTile(int x, int y, int z) const {
  const TileStack* stack = GetStack(x, y);
  // Returns a copy, which the caller may keep or change without touching the level; TileAt avoids
  // the copy.
  if (!stack || z < 0 || z >= static_cast<int>(stack->size())) return tLevelTile();
  return (*stack)[size_t(z)];
}

const tLevelTile& Level::TileAt(int x, int y, int z) const {
  // One tile shared by the calls that miss the grid or the stack. Its Solid is false, so objects
  // fall there and a guard's ray passes through.
  static const tLevelTile empty;
  const TileStack* stack = GetStack(x, y);
  if (!stack || z < 0 || z >= static_cast<int>(stack->size())) return empty;
  return (*stack)[size_t(z)];
}

int Level::GroundHeight(int px, int py, int pz) const {
  if (px < 0 || px > Width * 32 - 1 || py < 0 || py > Height * 32 - 1) return 0;
  const TileStack* stack = GetStack(px / 32, py / 32);
  if (!stack || stack->empty()) return 0;
  // Searches down from the level that holds pz, or from the top of a lower stack. With pz 70 it
  // starts at level 2; if that is open and level 1 is solid, the result is 32. This agrees with
  // SnapToTile, where an object on level 1 has TileZ 2 and PixelZ 32.
  for (int n = std::min(pz / 32, static_cast<int>(stack->size()) - 1); n >= 0; --n)
    if ((*stack)[size_t(n)].Solid) return n * 32;
  // 0 is also the height of solid ground at level 0, so the caller can't tell the two cases apart
  // by the result.
  return 0;
}
