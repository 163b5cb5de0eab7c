// The level grid, its tiles and the level file "data/%s.dat".
#include "game/Level.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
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
  BoundedReader(const unsigned char* data, size_t size) : m_Data(data), m_Size(size) {}

  size_t Left() const { return m_Size - m_Pos; }
  bool AtEnd() const { return m_Pos >= m_Size; }

  uint32_t U32() {
    unsigned char bytes[4] = {0, 0, 0, 0};
    Take(bytes, 4);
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
      m_Pos = m_Size;
      return false;
    }
    id = uint16_t(m_Data[m_Pos] | m_Data[m_Pos + 1] << 8);
    m_Pos += 2;
    const uint32_t declared = U32();
    cut = declared > Left();
    length = std::min<size_t>(declared, Left());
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
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutString(std::vector<unsigned char>& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void PutChunk(std::vector<unsigned char>& out, uint16_t id,
              const std::vector<unsigned char>& payload) {
  PutU16(out, id);
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// Fills a default tile in place from a tile chunk's payload.
void ReadTile(const unsigned char* data, size_t size, tLevelTile& tile) {
  BoundedReader reader(data, size);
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
    Clear();
    CopyFrom(other);
  }
  return *this;
}

Level::~Level() { Clear(); }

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
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  // Windows opens a device, not a file, for these names whatever their extension:
  // "data/con.dat" would be the console, and a level saved there would be lost.
  std::string upper;
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (upper == device) return false;
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
      upper[3] >= '0' && upper[3] <= '9')
    return false;
  return true;
}

void Level::Load(const std::string& name) {
  Clear();
  if (!IsValidName(name)) {
    DebugWarning("Level::Load refused level name \"%s\"", name.c_str());
    return;
  }
  const std::string path = AppPath("data/%s.dat", name.c_str());
  ByteBuffer file = Win::Util::LoadFile(path.c_str());
  if (file.Size == 0) return;
  if (!LoadFromMemory(file.Data, file.Size))
    DebugWarning("Level::Load level file %s is malformed; the level stays empty", path.c_str());
}

bool Level::LoadFromMemory(const unsigned char* data, size_t size) {
  Clear();
  if (!data || size == 0) return true;
  BoundedReader reader(data, size);
  bool haveHeader = false;
  bool failed = false;
  bool droppedCells = false;
  int cellX = 0, cellY = 0;
  uint16_t id = 0;
  const unsigned char* payload = nullptr;
  size_t length = 0;
  bool cut = false;
  while (!failed && reader.Chunk(id, payload, length, cut)) {
    // A chunk that claims more bytes than the file holds is a broken file, not a short tail.
    if (cut) {
      DebugWarning("Level file: chunk %u claims more bytes than the file holds", id);
      failed = true;
      break;
    }
    if (id == LevelChunk::Header) {
      if (haveHeader) {
        DebugWarning("Level file: a second header chunk");
        failed = true;
        break;
      }
      BoundedReader header(payload, length);
      const uint32_t w = header.U32();
      const uint32_t h = header.U32();
      std::string title = header.String();
      std::string next = header.String();
      // A grid of width or height 0 is what an empty level saves: it loads as one.
      if (w > uint32_t(MaxSide) || h > uint32_t(MaxSide) ||
          uint64_t(w) * h > uint64_t(MaxCells)) {
        DebugWarning("Level file: grid size %u x %u refused", w, h);
        failed = true;
        break;
      }
      haveHeader = true;
      Title = title;
      NextLevel = next;
      Resize(static_cast<int>(w), static_cast<int>(h));
    } else if (id == LevelChunk::Cell) {
      // Cells before the header or beyond the grid are read and dropped.
      if (!haveHeader || cellY >= Height || cellX >= Width) {
        if (!droppedCells) DebugWarning("Level file: cell chunks outside the grid are dropped");
        droppedCells = true;
        continue;
      }
      TileStack& stack = Cells[size_t(cellX) + size_t(Width) * size_t(cellY)];
      BoundedReader cell(payload, length);
      // The stored count is not trusted: the tile chunks are. It only sizes the stack once,
      // never beyond the tile chunks the payload has room for.
      const uint32_t count = cell.U32();
      stack.reserve(std::min<size_t>(count, cell.Left() / 6));
      uint16_t tileId = 0;
      const unsigned char* tileData = nullptr;
      size_t tileLength = 0;
      bool tileCut = false;
      while (cell.Chunk(tileId, tileData, tileLength, tileCut)) {
        if (tileCut) {
          DebugWarning("Level file: a tile chunk claims more bytes than its cell holds");
          failed = true;
          break;
        }
        if (tileId == LevelChunk::Tile) {
          stack.emplace_back();
          ReadTile(tileData, tileLength, stack.back());
        }
      }
      if (++cellX >= Width) {
        cellX = 0;
        ++cellY;
      }
    }
  }
  if (failed) {
    Clear();
    return false;
  }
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
      PutU32(cell, stack ? static_cast<uint32_t>(stack->size()) : 0);
      if (stack) {
        for (const tLevelTile& tile : *stack) {
          std::vector<unsigned char> t;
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

bool Level::Save(const std::string& name) const {
  if (!IsValidName(name)) {
    DebugError("Level::Save refused level name \"%s\"", name.c_str());
    return false;
  }
  const std::string path = AppPath("data/%s.dat", name.c_str());
  const std::string temp = path + ".tmp";
  const std::vector<unsigned char> bytes = ToBytes();
  bool written = false;
  {
    Zor::IO::FileStream stream;
    if (stream.Open(temp, 2)) {
      const uint32_t count = static_cast<uint32_t>(bytes.size());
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
  BuildMesh();
}

void Level::Clear() {
  ReleaseMesh();
  Cells.clear();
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
  return &Cells[size_t(x) + size_t(Width) * size_t(y)];
}

const TileStack* Level::GetStack(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
  return &Cells[size_t(x) + size_t(Width) * size_t(y)];
}

tLevelTile Level::GetTile(int x, int y, int z) const {
  const TileStack* stack = GetStack(x, y);
  if (!stack || z < 0 || z >= static_cast<int>(stack->size())) return tLevelTile();
  return (*stack)[size_t(z)];
}

const tLevelTile& Level::TileAt(int x, int y, int z) const {
  static const tLevelTile empty;
  const TileStack* stack = GetStack(x, y);
  if (!stack || z < 0 || z >= static_cast<int>(stack->size())) return empty;
  return (*stack)[size_t(z)];
}

int Level::GroundHeight(int px, int py, int pz) const {
  if (px < 0 || px > Width * 32 - 1 || py < 0 || py > Height * 32 - 1) return 0;
  const TileStack* stack = GetStack(px / 32, py / 32);
  if (!stack || stack->empty()) return 0;
  for (int n = std::min(pz / 32, static_cast<int>(stack->size()) - 1); n >= 0; --n)
    if ((*stack)[size_t(n)].Solid) return n * 32;
  return 0;
}
